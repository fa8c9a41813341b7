/*
 * Checks LinuxProcesses against real listener processes started through test::PortsListener, and
 * against /proc-shaped folders that the tests write themselves for states real processes cannot
 * show. Owners are looked up by pid with ownerOf, since listeningSocketOwners returns a pid-sorted
 * list. A sentinel listener is started once in initTestCase and must outlive every test, which
 * cleanup checks after each one. A test that signals a process it did not start therefore fails.
 * Signal tests use only this process, the sentinel, init and pids that name process groups.
 */
#include "helpers/ports_listener_client.h"
#include "platform/processes/ProcessesLinux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovik;
using namespace tovik::platform;

namespace {

// Linear scan that returns the first owner with this pid, or nullopt when the pid holds no
// listening socket in the list.
std::optional<ListeningSocketOwner> ownerOf(const QList<ListeningSocketOwner>& owners, qint32 pid) {
    for (const ListeningSocketOwner& owner : owners) {
        if (owner.pid == pid)
            return owner;
    }
    return std::nullopt;
}

// Binds a TCP socket to ::1 with port zero, so the kernel picks any free port, and reports whether
// that bind succeeded; the socket is closed at once either way.
bool ipv6LoopbackWorks() {
    // SOCK_CLOEXEC keeps the probe from being inherited by any process started while it is open.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool works = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return works;
}

// Parent folders are created first, since the prepared trees nest files such as net/tcp and
// 100/stat under folders that do not exist yet. A failed open makes QVERIFY return from this
// helper only; the failure is still recorded against the running test.
void writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

// QTest runs initTestCase once, each test slot with cleanup after it, then cleanupTestCase; a slot
// with a _data partner runs once per row.
class TestProcesses : public QObject {
    Q_OBJECT

private:
    // A process of our own that no test may ever stop.
    test::PortsListener m_sentinel;

private Q_SLOTS:
    // A system without procfs fails the whole run here instead of in every test separately.
    void initTestCase() {
        QVERIFY(QFileInfo::exists(QStringLiteral("/proc/self/stat")));
        // The sentinel opens no listening socket, which lets the first listing test check that a
        // process without sockets is left out.
        QVERIFY(m_sentinel.start({QStringLiteral("--name"), QStringLiteral("sentinel")}));
    }
    void cleanup() { QVERIFY2(m_sentinel.isRunning(), "the sentinel process must survive every test"); }

    // Two listeners share one temporary folder: one with two IPv4 ports and a given name, one that
    // also forks a child holding a port of its own. The child must appear as a separate owner with
    // only its own port, and the parent with only its own ports.
    void realListenersAreFoundWithTheirPortsAndCommand() {
        QTemporaryDir folder;
        test::PortsListener twoPorts;
        QVERIFY(twoPorts.start({"--v4", "--v4", "--name", "two ports"}, folder.path()));
        test::PortsListener withChild;
        QVERIFY(withChild.start({"--v4", "--child"}, folder.path()));

        const auto owners = LinuxProcesses().listeningSocketOwners();
        QVERIFY(owners);
        const auto two = ownerOf(*owners, twoPorts.pid);
        QVERIFY(two);
        QCOMPARE(two->command, QStringLiteral("two ports"));
        QCOMPARE(two->ports, twoPorts.ports); // descriptor order is the order they were opened
        const auto parent = ownerOf(*owners, withChild.pid);
        QVERIFY(parent);
        QCOMPARE(parent->ports, withChild.ports);
        const auto child = ownerOf(*owners, *withChild.childPid);
        QVERIFY(child);
        QCOMPARE(child->ports, QList<qint64>{*withChild.childPort});
        // The whole listing must be in ascending pid order, not only the entries this test
        // started.
        QVERIFY(std::is_sorted(owners->cbegin(), owners->cend(),
                               [](const auto& a, const auto& b) { return a.pid < b.pid; }));
        QVERIFY2(!ownerOf(*owners, m_sentinel.pid), "a process without sockets is no listener");
    }

    // Skipped rather than failed where ::1 cannot be bound, since a --v6 listener could not start
    // there.
    void ipv6ListenerIsFound() {
        if (!ipv6LoopbackWorks())
            QSKIP("this machine has no IPv6 loopback address");
        test::PortsListener listener;
        QVERIFY(listener.start({"--v6"}));
        const auto owners = LinuxProcesses().listeningSocketOwners();
        QVERIFY(owners);
        const auto owner = ownerOf(*owners, listener.pid);
        QVERIFY(owner);
        QCOMPARE(owner->ports, listener.ports);
    }

    // The kernel's socket diagnostics and the socket tables describe the same listeners.
    void kernelAndTablesAgree() {
        test::PortsListener v4;
        QVERIFY(v4.start({"--v4", "--v4"}));
        test::PortsListener v6;
        if (ipv6LoopbackWorks())
            QVERIFY(v6.start({"--v6"}));
        // Both sources read the same /proc and differ only in how sockets are found, so ports and
        // commands must match owner for owner.
        const auto fromKernel =
            LinuxProcesses("/proc", LinuxProcesses::SocketSource::Kernel).listeningSocketOwners();
        const auto fromTables =
            LinuxProcesses("/proc", LinuxProcesses::SocketSource::ProcTables).listeningSocketOwners();
        QVERIFY(fromKernel && fromTables);
        // A pid of zero or less names no started listener and is passed over rather than looked
        // up.
        for (qint32 pid : {v4.pid, v6.pid}) {
            if (pid <= 0)
                continue;
            const auto kernelOwner = ownerOf(*fromKernel, pid);
            const auto tableOwner = ownerOf(*fromTables, pid);
            QVERIFY(kernelOwner && tableOwner);
            QCOMPARE(kernelOwner->ports, tableOwner->ports);
            QCOMPARE(kernelOwner->command, tableOwner->command);
        }
    }

    // The timer starts before the listener, so the process cannot be older than sinceStart; the
    // 0.1 s slack covers uptime being counted in clock ticks. With 0.35 s elapsed, an uptime up to
    // 0.45 s passes.
    void folderUptimeAndStartMarkOfARealProcess() {
        QTemporaryDir folder;
        QElapsedTimer sinceStart;
        sinceStart.start();
        test::PortsListener listener;
        QVERIFY(listener.start({"--v4"}, folder.path()));
        LinuxProcesses processes;

        // canonicalPath is compared because the process's cwd link holds the resolved path, while
        // the temporary folder's path may pass through a symbolic link.
        QCOMPARE(processes.workingDirectory(listener.pid), QDir(folder.path()).canonicalPath());
        const auto uptime = processes.uptime(listener.pid);
        QVERIFY(uptime);
        QVERIFY2(*uptime >= 0 && *uptime <= sinceStart.elapsed() / 1000.0 + 0.1,
                 qPrintable(QString::number(*uptime)));
        const auto mark = processes.startMark(listener.pid);
        QVERIFY(mark);
        // The start mark comes from the stat line's start time (5000 in the prepared stat below),
        // which stays the same while the process lives, so two reads must agree.
        QCOMPARE(processes.startMark(listener.pid), mark);
        QVERIFY(processes.isAlive(listener.pid));

        // Once the listener is stopped, every query on its old pid must answer false or nullopt.
        listener.stop();
        QVERIFY(!processes.isAlive(listener.pid));
        QCOMPARE(processes.workingDirectory(listener.pid), std::nullopt);
        QCOMPARE(processes.uptime(listener.pid), std::nullopt);
        QCOMPARE(processes.startMark(listener.pid), std::nullopt);
    }

    // The listener's forked child is its only child, the child has none, and the listener itself
    // is among this test process's children.
    void childrenOfARealProcess() {
        test::PortsListener listener;
        QVERIFY(listener.start({"--child"}));
        LinuxProcesses processes;
        QCOMPARE(processes.children(listener.pid), QList<qint32>{*listener.childPid});
        QCOMPARE(processes.children(*listener.childPid), QList<qint32>{});
        QVERIFY(processes.children(static_cast<qint32>(::getpid())).contains(listener.pid));
    }

    void zombieCountsAsGone() {
        // A child of ours that has ended and not been reaped yet: its pid still answers signal 0.
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0)
            ::_exit(0);
        LinuxProcesses processes;
        // Polls for up to 5000 ms, since the child may not have exited yet when isAlive is first
        // asked.
        QTRY_VERIFY_WITH_TIMEOUT(!processes.isAlive(pid), 5000);
        // Signal 0 still succeeds on the unreaped pid, so isAlive must look past what kill
        // reports.
        QCOMPARE(::kill(pid, 0), 0);
        int status = 0;
        // Reaping the child here keeps the zombie from outliving the test.
        QCOMPARE(::waitpid(pid, &status, 0), pid);
    }

    // Zero, minus one and negative pids make kill reach more than one process; together with init
    // and this process they must all be refused, while the sentinel, a single other process, may
    // be signalled.
    void onlySingleForeignProcessesAreSignallable_data() {
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<bool>("signallable");
        QTest::newRow("zero: our own process group") << 0 << false;
        QTest::newRow("minus one: every process") << -1 << false;
        QTest::newRow("negative: a process group") << -static_cast<qint32>(::getpid()) << false;
        QTest::newRow("init") << 1 << false;
        QTest::newRow("ourselves") << static_cast<qint32>(::getpid()) << false;
        QTest::newRow("the sentinel") << m_sentinel.pid << true;
    }
    void onlySingleForeignProcessesAreSignallable() {
        QFETCH(qint32, pid);
        QFETCH(bool, signallable);
        QCOMPARE(Processes::isSignallable(pid), signallable);
    }

    void signallingOurselvesIsRefused() {
        // Were this sent, the test would end here.
        QVERIFY(!LinuxProcesses().sendSignal(static_cast<qint32>(::getpid()), ProcessSignal::Terminate));
    }

    void preparedTablesOwnersAndStat() {
        // A prepared /proc tree for what real processes here cannot show: a socket whose owner
        // is out of sight, rows in other states, and a stat line whose name holds ") ".
        QTemporaryDir root;
        const QString r = root.path();
        // Rows in state 0A are listening sockets and state 01 is a connection. Inode 999 is linked
        // from no fd, row 3 cannot be parsed, and row 4 has inode 0; none of them may add an
        // owner.
        writeFile(r + "/net/tcp", "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                                  "retrnsmt   uid  timeout inode\n"
                                  "   0: 0100007F:0BB8 00000000:0000 0A 00000000:00000000 00:00000000 "
                                  "00000000  1000        0 111 1 0\n"
                                  "   1: 0100007F:0BB8 0100007F:D431 01 00000000:00000000 00:00000000 "
                                  "00000000  1000        0 112 1 0\n"
                                  "   2: 00000000:07E8 00000000:0000 0A 00000000:00000000 00:00000000 "
                                  "00000000     0        0 999 1 0\n"
                                  "   3: garbage\n"
                                  "   4: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 "
                                  "00000000  1000        0 0 1 0\n");
        // Inode 113 is linked from fd 3 of pid 100, before inode 111 on fd 4, so its port comes
        // first in the expected {5173, 3000}: ports follow descriptor order, not table order.
        writeFile(
            r + "/net/tcp6",
            "  sl  local_address                         remote_address                        st tx_queue "
            "rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: 00000000000000000000000001000000:1435 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000  1000        0 113 1 0\n");
        writeFile(r + "/uptime", "1000.50 7000.00\n");
        writeFile(r + "/100/comm", "node\n");
        // The name "a) b" holds ") ", so fields must be counted from the last ')': state S, parent
        // 1 and start time 5000 ticks.
        writeFile(r + "/100/stat", "100 (a) b) S 1 100 100 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5000 0 0\n");
        writeFile(r + "/200/comm", "idle\n");
        // The parent field 100 is what makes pid 200 the only child of pid 100 below.
        writeFile(r + "/200/stat", "200 (idle) S 100 200 200 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 6000 0 0\n");
        QDir().mkpath(r + "/100/fd");
        QDir().mkpath(r + "/200/fd");
        QVERIFY(QFile::link("/dev/null", r + "/100/fd/0"));
        QVERIFY(QFile::link("socket:[113]", r + "/100/fd/3"));
        QVERIFY(QFile::link("socket:[111]", r + "/100/fd/4"));
        QVERIFY(QFile::link("socket:[112]", r + "/100/fd/5"));
        // A pipe with the number 111 must not be taken for socket inode 111, and /dev/null on fd 0
        // is no socket at all.
        QVERIFY(QFile::link("pipe:[111]", r + "/100/fd/6"));
        // Inode 555 appears in no table, so pid 200 is not an owner.
        QVERIFY(QFile::link("socket:[555]", r + "/200/fd/3"));
        QVERIFY(QFile::link("/srv/web", r + "/100/cwd"));
        // A cwd link that starts with "(unreachable)" must read as no working directory, as
        // checked for pid 200 below.
        QVERIFY(QFile::link("(unreachable)/srv", r + "/200/cwd"));

        LinuxProcesses processes(QFile::encodeName(r));
        const auto owners = processes.listeningSocketOwners();
        QVERIFY(owners);
        // 2024 has no owner in sight and is left out; 112 is a connection, 0 a socket being torn down.
        QCOMPARE(*owners, (QList<ListeningSocketOwner>{{100, QStringLiteral("node"), {5173, 3000}}}));
        QCOMPARE(processes.workingDirectory(100), QStringLiteral("/srv/web"));
        QCOMPARE(processes.workingDirectory(200), std::nullopt);
        QCOMPARE(processes.startMark(100), std::optional<quint64>(5000));
        const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
        // Uptime is system uptime less the start time in seconds: at 100 ticks a second, 1000.5 -
        // 5000/100 = 950.5.
        QCOMPARE(processes.uptime(100), std::optional(1000.5 - 5000 / ticks));
        QCOMPARE(processes.children(100), QList<qint32>{200});
    }

    void processWithUnreadableDescriptorsIsPassedOver() {
        // A folder that may be listed but not searched lets its names be read and refuses every
        // link, as /proc does for a process in another user namespace. The scan passes over that
        // process and goes on with the next.
        QTemporaryDir root;
        const QString r = root.path();
        // Port 3000 is held through inode 111, port 8080 through inode 222.
        QByteArray table =
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
            "timeout inode\n";
        for (const auto& [row, port, inode] : {std::tuple{0, "0BB8", 111}, std::tuple{1, "1F90", 222}})
            table +=
                QStringLiteral("   %1: 0100007F:%2 00000000:0000 0A 00000000:00000000 00:00000000 00000000  "
                               "1000        0 %3 1 0\n")
                    .arg(row)
                    .arg(QLatin1StringView(port))
                    .arg(inode)
                    .toLatin1();
        writeFile(r + "/net/tcp", table);
        writeFile(r + "/100/comm", "guarded\n");
        writeFile(r + "/200/comm", "open\n");
        QDir().mkpath(r + "/100/fd");
        QDir().mkpath(r + "/200/fd");
        // Pid 100 holds the listening inode on five descriptors, so it would be an owner if any of
        // its links could be read.
        for (int fd = 0; fd < 5; ++fd)
            QVERIFY(QFile::link(QStringLiteral("socket:[111]"), r + "/100/fd/" + QString::number(fd)));
        QVERIFY(QFile::link("socket:[222]", r + "/200/fd/3"));
        // The file group stays root's, so group and others get the same rights.
        QVERIFY(QFile(r).setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Read without search lets the names 0 to 4 be listed while every readlink under the
        // folder fails.
        QVERIFY(
            QFile(r + "/100/fd")
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Root reads past any mode; on this thread, file access then counts as nobody's.
        const uid_t previous = static_cast<uid_t>(::setfsuid(65534));
        const auto owners = LinuxProcesses(QFile::encodeName(r)).listeningSocketOwners();
        ::setfsuid(previous);
        // Search rights are given back so QTemporaryDir can remove the tree when it goes out of
        // scope.
        QFile(r + "/100/fd")
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(owners);
        // Only pid 200 is listed, so the scan went on past the process whose links it could not
        // read.
        QCOMPARE(*owners, (QList<ListeningSocketOwner>{{200, QStringLiteral("open"), {8080}}}));
    }

    // The children of pid 2 are passed by when pid 2 is the kernel's kthreadd (a kernel thread with
    // no parent), and looked at like any other process when it is not.
    void kernelThreadsArePassedBy_data() {
        QTest::addColumn<QByteArray>("pid2Stat");
        QTest::addColumn<QList<qint32>>("owners");
        // Field 9 holds the flags; 0x208040 has the kernel-thread flag.
        QTest::newRow("kthreadd") << QByteArray(
                                         "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 1 0 0\n")
                                  << QList<qint32>{100};
        // Without the kernel-thread flag in field 9, pid 2 is an ordinary process and its child 30
        // is scanned like any other.
        QTest::newRow("ordinary process as pid 2")
            << QByteArray("2 (kthreadd) S 0 0 0 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 1 0 0\n")
            << QList<qint32>{30, 100};
        // Same flags but parent 1: a kernel thread that has a parent does not count as kthreadd.
        QTest::newRow("kernel thread with a parent")
            << QByteArray("2 (kthreadd) S 1 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 1 0 0\n")
            << QList<qint32>{30, 100};
        // With no folder for pid 2 there are no children to pass by.
        QTest::newRow("no pid 2") << QByteArray() << QList<qint32>{30, 100};
    }
    void kernelThreadsArePassedBy() {
        QFETCH(QByteArray, pid2Stat);
        QFETCH(QList<qint32>, owners);
        QTemporaryDir root;
        const QString r = root.path();
        writeFile(r + "/net/tcp", "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                                  "retrnsmt   uid  timeout inode\n"
                                  "   0: 0100007F:0BB8 00000000:0000 0A 00000000:00000000 00:00000000 "
                                  "00000000  1000        0 111 1 0\n");
        if (!pid2Stat.isEmpty()) {
            writeFile(r + "/2/stat", pid2Stat);
            // The children file names 3 and 30; pid 3 has no folder of its own, and the scan must
            // still succeed.
            writeFile(r + "/2/task/2/children", "3 30 \n");
        }
        // Pids 30 and 100 both hold inode 111, so each is listed unless it is passed by.
        for (const char* pid : {"30", "100"}) {
            writeFile(r + "/" + pid + "/comm", "listener\n");
            QDir().mkpath(r + "/" + pid + "/fd");
            QVERIFY(QFile::link("socket:[111]", r + "/" + pid + "/fd/3"));
        }
        const auto found = LinuxProcesses(QFile::encodeName(r)).listeningSocketOwners();
        QVERIFY(found);
        QList<qint32> pids;
        for (const ListeningSocketOwner& owner : *found)
            pids.append(owner.pid);
        QCOMPARE(pids, owners);
    }

    // An empty root has no net/tcp, and the listing answers nullopt for that rather than an empty
    // list of owners.
    void unreadableTablesAreNoListing() {
        QTemporaryDir root;
        QCOMPARE(LinuxProcesses(QFile::encodeName(root.path())).listeningSocketOwners(), std::nullopt);
    }

    // Checked once more after the last test function and its cleanup have run.
    void cleanupTestCase() { QVERIFY(m_sentinel.isRunning()); }
};

// Runs the slots with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
