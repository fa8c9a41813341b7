// The rule for every file the program reads whole, and the writer of every file it keeps: what
// is read (only regular files of a sane size, never blocking), and what a write leaves behind
// (permissions, links, what it replaced).

#include "platform/system/AtomicFile.h"
#include "platform/system/DataFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovik;

namespace {

// Uses lstat, so for a link this is the link's own mode, not its target's. Masking with 07777
// keeps the permission, setuid, setgid and sticky bits and drops the file type. It returns -1 when
// nothing is there, which never equals a real mode, so a comparison fails instead of passing.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// lstat does not follow the link, so this is true even for a dangling link and false when the path
// does not exist.
bool isLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A file that cannot be opened gives marker text rather than empty bytes, so it can never match an
// expected empty result by accident.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// chmod runs after the write, so the file ends with exactly `mode` whatever the umask is. A
// write-only mode such as 0200 is still applied, because the writing is already done.
void put(const QString& path, const QByteArray& bytes, int mode = 0644) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// What reading gave: the bytes, "missing", or "error: <reason>". A read that does not come back
// within a few seconds is "blocked" (its thread is left behind; the process ends regardless).
QString readWithin(const QString& path, qint64 limit, QByteArray* bytes = nullptr) {
    // The promise sits in a shared_ptr copied into the detached thread. If the wait times out,
    // readWithin returns, but the thread can still call set_value on a live promise.
    auto outcome = std::make_shared<std::promise<std::pair<QString, QByteArray>>>();
    std::future<std::pair<QString, QByteArray>> result = outcome->get_future();
    // path and limit are captured by value because the thread may outlive this call.
    std::thread([outcome, path, limit] {
        try {
            const std::optional<QByteArray> read = dataFile::read(path, limit);
            // An empty optional maps to "missing" with empty bytes through value_or. A FileError
            // maps to "error: " plus its reason. So every non-hanging read lands on one of three
            // outcome shapes.
            outcome->set_value(
                {read ? QStringLiteral("read") : QStringLiteral("missing"), read.value_or("")});
        } catch (const FileError& error) {
            outcome->set_value({QStringLiteral("error: ") + error.reason(), {}});
        }
    }).detach();
    // A FIFO with no writer can block on open. That case ends here as "blocked", which matches no
    // expected outcome, so the row fails instead of hanging the suite.
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return QStringLiteral("blocked");
    auto [what, content] = result.get();
    if (bytes)
        *bytes = content;
    return what;
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // All rows share one temporary folder, so every row must use its own file name.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Makes the thing a row names at `at`.
    void plant(const QString& kind, const QString& at) {
        // Kinds are matched by exact text against the data columns; an unknown kind fails the row.
        if (kind == QLatin1String("regular file")) {
            put(at, "[1, 2]");
        } else if (kind == QLatin1String("empty file")) {
            put(at, "");
        } else if (kind == QLatin1String("nothing")) {
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(at));
        } else if (kind == QLatin1String("FIFO")) {
            // No writer is ever attached, so a plain open for reading would wait forever. That is
            // the case readWithin guards against.
            QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        } else if (kind == QLatin1String("link to a FIFO")) {
            // The FIFO sits beside the link as a sibling named with ".fifo", so only the link is
            // at `at` itself.
            QCOMPARE(::mkfifo(QFile::encodeName(at + ".fifo").constData(), 0600), 0);
            QVERIFY(QFile::link(at + ".fifo", at));
        } else if (kind.startsWith(QLatin1String("link to /dev/"))) {
            // mid(8) drops the eight characters "link to ", so "link to /dev/zero" links to
            // "/dev/zero".
            QVERIFY(QFile::link(kind.mid(8), at));
        } else if (kind == QLatin1String("link to a regular file")) {
            put(at + ".target", "[1, 2]");
            QVERIFY(QFile::link(at + ".target", at));
        } else if (kind == QLatin1String("dangling link")) {
            // The ".gone" target is never created, so the link dangles.
            QVERIFY(QFile::link(at + ".gone", at));
        } else if (kind == QLatin1String("eleven bytes")) {
            // Eleven bytes: one over the 10-byte limit its row passes.
            put(at, "01234567890");
        } else if (kind == QLatin1String("ten bytes")) {
            // Exactly ten bytes, so this row shows the limit is inclusive.
            put(at, "0123456789");
        } else if (kind == QLatin1String("file without read permission")) {
            // Owner write only, so reading fails for anyone but root.
            put(at, "[]", 0200);
        } else {
            QFAIL(qPrintable("unknown kind " + kind));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // What is read, what is missing, and what is refused, without blocking and without reading
    // a device's endless bytes.
    void readsOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QByteArray>("bytes");

        // Every row except the two size rows uses the program-wide limit.
        const qint64 normal = dataFile::sizeLimit;
        QTest::newRow("regular file") << "regular file" << normal << "read" << QByteArray("[1, 2]");
        // An empty file reads as present with no bytes, which is distinct from "missing".
        QTest::newRow("empty file") << "empty file" << normal << "read" << QByteArray();
        QTest::newRow("link to a regular file")
            << "link to a regular file" << normal << "read" << QByteArray("[1, 2]");
        QTest::newRow("nothing there") << "nothing" << normal << "missing" << QByteArray();
        // A link to nothing counts as absent, like no file at all, rather than as an error.
        QTest::newRow("dangling link") << "dangling link" << normal << "missing" << QByteArray();
        // A folder gets its own reason, unlike the other non-regular kinds.
        QTest::newRow("folder") << "folder" << normal << "error: it is a folder, not a file" << QByteArray();
        QTest::newRow("FIFO") << "FIFO" << normal << "error: it is not a regular file" << QByteArray();
        QTest::newRow("link to a FIFO")
            << "link to a FIFO" << normal << "error: it is not a regular file" << QByteArray();
        // Device links are refused by type rather than by size. A size check alone would not stop
        // /dev/zero, whose bytes never end.
        QTest::newRow("link to /dev/zero")
            << "link to /dev/zero" << normal << "error: it is not a regular file" << QByteArray();
        QTest::newRow("link to /dev/ptmx")
            << "link to /dev/ptmx" << normal << "error: it is not a regular file" << QByteArray();
        QTest::newRow("link to /dev/null")
            << "link to /dev/null" << normal << "error: it is not a regular file" << QByteArray();
        // With a byte count as the limit, the reason states the count in bytes.
        QTest::newRow("one byte over the limit")
            << "eleven bytes" << qint64(10) << "error: it is larger than 10 bytes" << QByteArray();
        QTest::newRow("at the limit") << "ten bytes" << qint64(10) << "read" << QByteArray("0123456789");
        // The system's own reason text for the failed open.
        QTest::newRow("no read permission")
            << "file without read permission" << normal << "error: Permission denied" << QByteArray();
    }
    void readsOnlyRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, bytes);
        // Root bypasses permission bits, so the read would succeed and the row cannot hold.
        if (kind == QLatin1String("file without read permission") && ::geteuid() == 0)
            QSKIP("root reads every file");
        // Data tags contain spaces and slashes, as in "link to /dev/zero". Replacing them gives
        // one flat name per row, so the ".fifo" and ".target" siblings of different rows never
        // clash.
        const QString at =
            path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').replace('/', '-'));
        plant(kind, at);

        QByteArray read;
        // If the read blocked, `read` stays empty and the outcome "blocked" fails the comparison.
        QCOMPARE(readWithin(at, limit, &read), outcome);
        QCOMPARE(read, bytes);
        // The look before handing a path on says the same, without opening anything.
        const std::optional<QString> problem = dataFile::problem(at, limit);
        // problem must have a value exactly when the read threw. Both "read" and "missing"
        // outcomes give no problem, and the reason text must match the thrown one.
        QCOMPARE(problem.has_value(), outcome.startsWith(QLatin1String("error: ")));
        if (problem)
            QCOMPARE(QStringLiteral("error: ") + *problem, outcome);
    }

    void refusalNamesTheFile() {
        const QString at = path("named.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        try {
            // Uses the default limit. The message wraps the reason with "Couldn't read <path>: ".
            dataFile::read(at);
            QFAIL("a FIFO was read");
        } catch (const FileError& error) {
            QCOMPARE(error.message(), QStringLiteral("Couldn't read %1: it is not a regular file").arg(at));
        }
    }

    void megabytesInTheLimitsWords() {
        // The limit is pinned at 64 MiB.
        QCOMPARE(dataFile::sizeLimit, qint64(64) * 1024 * 1024);
        const QString at = path("sparse");
        QFile file(at);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize makes a sparse file, one byte over the limit, without writing 64 MiB to disk.
        QVERIFY(file.resize(dataFile::sizeLimit + 1));
        file.close();
        // At this limit the reason is worded in megabytes, unlike the 10-byte row.
        QCOMPARE(readWithin(at, dataFile::sizeLimit), QStringLiteral("error: it is larger than 64 MB"));
    }

    // The program's own files hold workspace scripts, and scripts hold tokens.
    void newPrivateFilesAndFoldersAreThePersonsAlone() {
        const QString file = path("fresh/deeper/data.json");
        // Two missing folder levels must be created on the way.
        writeFileAtomically(file, "[]", privateData);
        QCOMPARE(contentOf(file), QByteArray("[]"));
        // privateData gives a new file 0600 and each folder it creates 0700.
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(path("fresh/deeper")), 0700);
        QCOMPARE(modeOf(path("fresh")), 0700);
    }

    // Someone who opened a file up (or shut it further) keeps it that way through every write.
    void existingFilesKeepTheirMode_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("readable by everyone") << 0644;
        QTest::newRow("shared with the group") << 0660;
        QTest::newRow("owner only") << 0600;
        QTest::newRow("read-only for the owner") << 0400;
    }
    void existingFilesKeepTheirMode() {
        QFETCH(int, mode);
        // The mode is written in octal into the name, so 0644 gives "mode-644.json".
        const QString file = path(QStringLiteral("mode-%1.json").arg(mode, 0, 8));
        put(file, "old", mode);
        writeFileAtomically(file, "new", privateData);
        QCOMPARE(contentOf(file), QByteArray("new"));
        // The file's earlier mode survives both ways: looser than privateData (0644) and tighter
        // (0400, where the owner cannot even write).
        QCOMPARE(modeOf(file), mode);
    }

    // A link placed where the file goes: followed for the person's own files (a dotfiles
    // folder), replaced for a file that must never land anywhere else.
    void linksAreFollowedOnlyWhenAsked_data() {
        QTest::addColumn<bool>("follow");
        QTest::newRow("followed") << true;
        QTest::newRow("replaced") << false;
    }
    void linksAreFollowedOnlyWhenAsked() {
        QFETCH(bool, follow);
        const QString target = path(QStringLiteral("elsewhere-%1").arg(follow));
        const QString link = path(QStringLiteral("status-%1.json").arg(follow));
        put(target, "someone's file", 0600);
        QVERIFY(QFile::link(target, link));

        AtomicWrite how = privateData;
        how.followLinks = follow;
        writeFileAtomically(link, "report", how);
        // When followed, the link stays a link and its target gets the bytes. When not, the link
        // itself is replaced by a regular file and the target keeps its old content.
        QCOMPARE(isLink(link), follow);
        QCOMPARE(contentOf(link), QByteArray("report"));
        QCOMPARE(contentOf(target), follow ? QByteArray("report") : QByteArray("someone's file"));
    }

    void replacedBytesAreHandedBack() {
        const QString file = path("replaced.json");
        AtomicWrite how = privateData;
        how.keepReplaced = true;
        // The first write replaces nothing, so nothing comes back; the second hands back the bytes
        // it replaced.
        QCOMPARE(writeFileAtomically(file, "first", how), std::nullopt);
        QCOMPARE(writeFileAtomically(file, "second", how), std::optional<QByteArray>("first"));
        QCOMPARE(contentOf(file), QByteArray("second"));
        // Without asking, nothing comes back.
        QCOMPARE(writeFileAtomically(file, "third", privateData), std::nullopt);
        QCOMPARE(contentOf(file), QByteArray("third"));
        // Hidden entries are listed too, so any leftover copy or temporary file with "replaced" in
        // its name would show up here.
        QCOMPARE(QDir(path("")).entryList({"*replaced*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList{"replaced.json"});
    }

    // A path someone typed: a mistyped folder is a failure with the system's reason, not a new
    // folder on disk.
    void missingFoldersAreMadeOnlyWhenAsked() {
        const QString file = path("typed/by/hand.tovik");
        try {
            // Only createFolders is set and every other field keeps its default. The reason must
            // be the system's text for ENOENT.
            writeFileAtomically(file, "x", AtomicWrite{.createFolders = false});
            QFAIL("a write into a missing folder succeeded");
        } catch (const FileError& error) {
            QCOMPARE(error.reason(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        }
        // Not even the first missing level may be left behind.
        QVERIFY(!QFileInfo::exists(path("typed")));
    }

    void folderInThePlaceIsNotReplaced() {
        const QString file = path("a-folder.json");
        QVERIFY(QDir().mkpath(file + "/inside"));
        // Both with and without keeping the replaced bytes, the write must throw and leave the
        // folder and its contents in place.
        for (bool keep : {false, true}) {
            AtomicWrite how = privateData;
            how.keepReplaced = keep;
            QVERIFY_THROWS_EXCEPTION(FileError, writeFileAtomically(file, "x", how));
            QVERIFY(QFileInfo(file + "/inside").isDir());
        }
        // No stray file named after the target is left beside it.
        QCOMPARE(QDir(path("")).entryList({"*a-folder*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList{"a-folder.json"});
    }

    // A FIFO (or a device: /dev/null, when a link leads there and the program runs as root) at
    // the place stays what it is; the write fails and says why.
    void specialFilesAreNotReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("keepReplaced");
        // Two kinds, each with and without keepReplaced, give four rows.
        for (const char* kind : {"FIFO", "link to a FIFO"}) {
            QTest::addRow("%s", kind) << kind << false;
            QTest::addRow("%s, keeping what it replaces", kind) << kind << true;
        }
    }
    void specialFilesAreNotReplaced() {
        QFETCH(QString, kind);
        QFETCH(bool, keepReplaced);
        const QString file = path(QStringLiteral("special-%1.json").arg(QTest::currentDataTag()));
        plant(kind, file);
        // For the link kind the FIFO itself is the ".fifo" sibling; that is what must survive.
        const QString fifo = kind == QLatin1String("FIFO") ? file : file + ".fifo";
        AtomicWrite how = privateData;
        how.keepReplaced = keepReplaced;
        try {
            writeFileAtomically(file, "x", how);
            QFAIL("a write replaced a FIFO");
        } catch (const FileError& error) {
            QCOMPARE(error.reason(), QStringLiteral("it is not a regular file"));
        }
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        // No file ending in ".part" may remain in the folder after the failed write.
        QCOMPARE(QDir(path("")).entryList({"*.part"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
