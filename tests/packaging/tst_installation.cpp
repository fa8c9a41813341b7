// The program as `cmake --install` and the Debian package lay it out: the executable with the
// tool's links, the modules it finds relative to itself, the desktop entry, the file type, the
// bus service, the icon and the completions; the installed tool answers, and the installed
// application starts on the test desktop and takes its name on the session bus.

#include "support/AppWindows.h"
#include "support/ApplicationCall.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tovik;

namespace {

const QString appId = QStringLiteral("com.dorvane.dozadazazevav");
const QString toolVersionLine = QStringLiteral("Tovik Launcher %1 (%2)\n")
                                    .arg(QLatin1String(TOVIK_VERSION), QLatin1String(TOVIK_BUILD_NUMBER));
const int iconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The environment of an installed program: a home of its own, and none of the variables that
// point the build's tests at the build tree's modules.
QProcessEnvironment installedEnvironment(const QString& home) {
    QProcessEnvironment environment = test::privateHomeEnvironment(home);
    environment.remove(QStringLiteral("TOVIK_MODULE_DIR"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral(".cache")));
    // An existing (empty) list: no first-run welcome opens the panel on the test desktop.
    writeText(QDir(home).filePath(QStringLiteral("data/workspaces.json")), "[]\n");
    return environment;
}

// Every file and link below the folder, as paths relative to it.
QStringList treeOf(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

// The files an installation under the prefix holds, relative to the prefix.
QStringList expectedFiles(const QString& zshFolder) {
    const QString modules = QStringLiteral(TOVIK_INSTALL_LIBDIR "/dozadazazevav/");
    QStringList files = {QStringLiteral("bin/dozadazazevav"),
                         QStringLiteral("bin/tovik"),
                         QStringLiteral("bin/tl"),
                         modules + QStringLiteral("libdozadazazevav-app.so"),
                         modules + QStringLiteral("libdozadazazevav-engine.so"),
                         QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"),
                         QStringLiteral("share/dbus-1/services/") + appId + QStringLiteral(".service"),
                         QStringLiteral("share/mime/packages/") + appId + QStringLiteral(".xml"),
                         QStringLiteral("share/icons/hicolor/scalable/apps/") + appId +
                             QStringLiteral(".svg")};
    for (const char* facility : {"sound", "windows", "applications", "bus"})
        files.append(modules + QStringLiteral("dozadazazevav-%1.so").arg(QLatin1String(facility)));
    for (const int side : iconSides)
        files.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + appId +
                     QStringLiteral(".png"));
    for (const QString& name : {QStringLiteral("tovik"), QStringLiteral("tl")}) {
        files.append(QStringLiteral("share/bash-completion/completions/") + name);
        files.append(QStringLiteral("share/zsh/") + zshFolder + QStringLiteral("/_") + name);
        files.append(QStringLiteral("share/fish/vendor_completions.d/") + name + QStringLiteral(".fish"));
    }
    files.sort();
    return files;
}

// Checks the installed tree under `root` (the prefix's folder as it lies on disk) for a program
// installed to run from `prefix`.
void checkTree(const QString& root, const QString& prefix, const QString& zshFolder) {
    QCOMPARE(treeOf(root), expectedFiles(zshFolder));
    const QDir tree(root);

    // The tool is a link beside the executable under each name, relative, so it moves with it.
    for (const char* name : {"tovik", "tl"})
        QCOMPARE(QFile::symLinkTarget(tree.filePath(QStringLiteral("bin/") + QLatin1String(name))),
                 tree.filePath(QStringLiteral("bin/dozadazazevav")));
    QVERIFY(QFileInfo(tree.filePath(QStringLiteral("bin/dozadazazevav"))).isExecutable());

    const QString entry =
        tree.filePath(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"));
    const test::ProgramResult validation = test::runProgram(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validation.exitCode == 0 && !validation.output.contains(QLatin1String("error")),
             qPrintable(validation.output));
    const QString entryText = readText(entry);
    const QString executable = prefix + QStringLiteral("/bin/dozadazazevav");
    // A path with a space is quoted, as the entry's Exec key requires.
    const QString exec =
        executable.contains(QLatin1Char(' ')) ? QLatin1Char('"') + executable + QLatin1Char('"') : executable;
    for (const QString& line :
         {QStringLiteral("Exec=") + exec + QStringLiteral(" %U"), QStringLiteral("Icon=") + appId,
          QStringLiteral("MimeType=x-scheme-handler/dozadazazevav;application/x-tovik-workspace;"),
          QStringLiteral("[Desktop Action show-launcher]"), QStringLiteral("Name=Show Tovik Launcher"),
          QStringLiteral("Exec=") + exec + QStringLiteral(" dozadazazevav://show")})
        QVERIFY2(entryText.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(line));

    const QString service = readText(
        tree.filePath(QStringLiteral("share/dbus-1/services/") + appId + QStringLiteral(".service")));
    QVERIFY2(service.contains(QStringLiteral("\nName=") + appId + QLatin1Char('\n')), qPrintable(service));
    QVERIFY2(service.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(service));

    // The file type as the shared MIME database compiles it.
    QTemporaryDir mime;
    QVERIFY(QDir().mkpath(mime.filePath(QStringLiteral("packages"))));
    QVERIFY(
        QFile::copy(tree.filePath(QStringLiteral("share/mime/packages/") + appId + QStringLiteral(".xml")),
                    mime.filePath(QStringLiteral("packages/") + appId + QStringLiteral(".xml"))));
    const test::ProgramResult compiled =
        test::runProgram(QStringLiteral("update-mime-database"), {mime.path()});
    QVERIFY2(compiled.exitCode == 0, qPrintable(compiled.output));
    QVERIFY(readText(mime.filePath(QStringLiteral("globs2")))
                .contains(QLatin1String(":application/x-tovik-workspace:*.tovik")));

    for (const int side : iconSides) {
        const QImage icon(tree.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + appId +
                                        QStringLiteral(".png")));
        QCOMPARE(icon.size(), QSize(side, side));
    }

    // Each shell takes its file and registers the completion for the name.
    for (const QString& name : {QStringLiteral("tovik"), QStringLiteral("tl")}) {
        const test::ProgramResult bash = test::runProgram(
            QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("source \"$0\" && complete -p %1").arg(name),
             tree.filePath(QStringLiteral("share/bash-completion/completions/") + name)});
        QVERIFY2(bash.exitCode == 0 && bash.output.contains(QStringLiteral("-F _%1 %1").arg(name)),
                 qPrintable(bash.output));
        const QString zshFile =
            tree.filePath(QStringLiteral("share/zsh/") + zshFolder + QStringLiteral("/_") + name);
        QVERIFY(readText(zshFile).startsWith(QStringLiteral("#compdef ") + name + QLatin1Char('\n')));
        if (!QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
            QCOMPARE(test::runProgram(QStringLiteral("zsh"), {QStringLiteral("-n"), zshFile}).exitCode, 0);
        const QString fishFile = tree.filePath(QStringLiteral("share/fish/vendor_completions.d/") + name +
                                               QStringLiteral(".fish"));
        QVERIFY(
            readText(fishFile).startsWith(QStringLiteral("complete -c ") + name + QStringLiteral(" -f\n")));
        if (!QStandardPaths::findExecutable(QStringLiteral("fish")).isEmpty())
            QCOMPARE(
                test::runProgram(QStringLiteral("fish"), {QStringLiteral("--no-execute"), fishFile}).exitCode,
                0);
    }
}

// A session bus of the test's own, started with the application's environment, so a program it
// starts for a service gets that environment too.
class Bus final {
public:
    explicit Bus(const QProcessEnvironment& environment) : m_bus(environment) {}
    ~Bus() { QDBusConnection::disconnectFromBus(m_name); }

    const QString& address() const { return m_bus.address(); }
    QDBusConnection connection() { return QDBusConnection::connectToBus(address(), m_name); }
    // The process that owns the application's name; 0 while nobody does.
    qint64 applicationPid() {
        const QDBusReply<uint> pid = connection().interface()->servicePid(appId);
        return pid.isValid() ? pid.value() : 0;
    }

private:
    test::PrivateBus m_bus;
    QString m_name = QStringLiteral("installation-test-bus");
};

bool isRunning(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) &&
           !readText(QStringLiteral("/proc/%1/stat").arg(pid))
                .section(QLatin1Char(')'), 1)
                .startsWith(QLatin1String(" Z"));
}

// The application's windows of the process carry its icon, at every size.
bool windowsCarryTheIcon(qint64 pid) {
    const test::ProgramResult windows = test::runProgram(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
         QStringLiteral("--classname"), QStringLiteral("dozadazazevav")});
    const QStringList ids = windows.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return false;
    for (const QString& id : ids) {
        const test::ProgramResult icon = test::runProgram(
            QStringLiteral("xprop"), {QStringLiteral("-id"), id.trimmed(), QStringLiteral("_NET_WM_ICON")});
        // The window system takes the sizes up to 128 pixels.
        for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
            if (!icon.output.contains(QStringLiteral("Icon (%1 x %1):").arg(side)))
                return false;
        }
    }
    return true;
}

// Starts the installed application on the test desktop with a bus of its own, checks that it
// takes the application's name there, loads its modules from the installation and gives its
// windows the icon, and quits it.
void startsAndTakesItsName(const QString& executable) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the test desktop (scripts/with-desktop.sh)");
    QTemporaryDir home;
    const QProcessEnvironment environment = installedEnvironment(home.path());
    Bus bus(environment);
    QVERIFY(!bus.address().isEmpty());
    QProcess app;
    QProcessEnvironment appEnvironment = environment;
    appEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.setProcessEnvironment(appEnvironment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(executable, {});
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(bus.applicationPid() == app.processId() || app.state() != QProcess::Running,
                             30'000);
    QVERIFY2(app.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(app.readAll())));
    QTRY_VERIFY_WITH_TIMEOUT(windowsCarryTheIcon(app.processId()), 10'000);
    // It answers on its bus once it has started. Ended before, a slow start (a loaded machine, the
    // sanitizers) could outlast the time the application gives itself to quit.
    const QDBusMessage answer = bus.connection().call(
        test::applicationCall(QStringLiteral("Activate"), {QVariantMap()}), QDBus::Block, 60'000);
    QVERIFY2(answer.type() == QDBusMessage::ReplyMessage, qPrintable(answer.errorMessage()));
    app.terminate();
    QVERIFY(app.waitForFinished(15'000));
    const QString output = QString::fromLocal8Bit(app.readAll());
    QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, qPrintable(output));
    // Every facility module it loaded came from the installation.
    QVERIFY2(!output.contains(QLatin1String("unavailable")) && !output.contains(QLatin1String("missing")),
             qPrintable(output));
}

// The bus starts the installed application through its service file, for a link or a desktop
// action that arrives while it does not run.
void busStartsIt(const QString& executable) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the test desktop (scripts/with-desktop.sh)");
    QTemporaryDir home;
    QProcessEnvironment environment = installedEnvironment(home.path());
    // The bus reads the services of the installation's data folder.
    const QString share = QFileInfo(executable).absolutePath() + QStringLiteral("/../share");
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), QDir::cleanPath(share));
    Bus bus(environment);
    QVERIFY(!bus.address().isEmpty());
    const QDBusReply<void> started = bus.connection().interface()->startService(appId);
    QVERIFY2(started.isValid(), qPrintable(started.error().message()));
    const qint64 pid = bus.applicationPid();
    QVERIFY(pid > 0);
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
             QFileInfo(executable).canonicalFilePath());
    // The bus's own child, known by the pid the bus gave: quit it as the session's end would.
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(pid), 15'000);
}

test::ProgramResult tool(const QString& bin, const QString& home, const QStringList& arguments) {
    return test::runProgram(bin + QStringLiteral("/tovik"), arguments, installedEnvironment(home));
}

} // namespace

class InstallationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedTree_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("zshFolder");
        // As a package builds it: the system's prefix, staged in a folder of its own.
        QTest::newRow("system prefix, staged") << "/usr" << true << false << "vendor-completions";
        // A prefix of the person's choosing, with a space in its path.
        QTest::newRow("own prefix with a space")
            << "%1/opt/tovik launcher" << false << false << "site-functions";
        // Moved elsewhere as a whole after installing: the modules are still found.
        QTest::newRow("own prefix, moved") << "%1/before" << false << true << "site-functions";
    }
    void installedTree() {
        QFETCH(QString, prefix);
        QFETCH(bool, staged);
        QFETCH(bool, moved);
        QFETCH(QString, zshFolder);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        prefix.replace(QStringLiteral("%1"), folder.path());
        const QString stage = folder.filePath(QStringLiteral("stage"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (staged)
            environment.insert(QStringLiteral("DESTDIR"), stage);
        const test::ProgramResult installed =
            test::runProgram(QStringLiteral(TOVIK_CMAKE_COMMAND),
                             {QStringLiteral("--install"), QStringLiteral(TOVIK_BUILD_DIR),
                              QStringLiteral("--prefix"), prefix},
                             environment, 120'000);
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));

        QString root = staged ? stage + prefix : prefix;
        checkTree(root, prefix, zshFolder);
        if (QTest::currentTestFailed())
            return;
        if (staged)
            QCOMPARE(treeOf(stage).filter(QRegularExpression(QStringLiteral("^usr/"))).size(),
                     treeOf(stage).size());
        if (moved) {
            const QString after = folder.filePath(QStringLiteral("after"));
            QVERIFY(QDir().rename(root, after));
            root = after;
        }

        QTemporaryDir home;
        const test::ProgramResult version =
            tool(root + QStringLiteral("/bin"), home.path(), {QStringLiteral("version")});
        QCOMPARE(version.output, toolVersionLine);
        QCOMPARE(version.exitCode, 0);
        startsAndTakesItsName(root + QStringLiteral("/bin/dozadazazevav"));
        if (QTest::currentTestFailed())
            return;
        if (!staged && !moved)
            busStartsIt(root + QStringLiteral("/bin/dozadazazevav"));
    }

#ifndef TOVIK_SANITIZE_BUILD
    // The Debian package of this build: its dependencies are computed, it installs into a root
    // of its own with dpkg and runs from there, and its removal leaves nothing behind. It is made
    // from the normal build only.
    void debianPackage() {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("needs dpkg-dev (scripts/install-deps.sh installs it)");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString packages = folder.filePath(QStringLiteral("packages"));
        QProcess cpack;
        cpack.setWorkingDirectory(QStringLiteral(TOVIK_BUILD_DIR));
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(QStringLiteral(TOVIK_CPACK_COMMAND),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages});
        QVERIFY(cpack.waitForFinished(240'000));
        QVERIFY2(cpack.exitCode() == 0, cpack.readAll().constData());
        const QStringList debs = QDir(packages).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(packages).filePath(debs.first());

        const test::ProgramResult fields = test::runProgram(
            QStringLiteral("dpkg-deb"),
            {QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Depends")});
        QVERIFY2(fields.exitCode == 0, qPrintable(fields.output));
        QVERIFY2(fields.output.contains(QLatin1String("Package: tovik-launcher")), qPrintable(fields.output));
        // From the libraries the executable and its modules link.
        for (const char* library :
             {"libqt6core6", "libqt6quick6", "libpulse0", "libxcb1", "libwayland-client0", "libc6"})
            QVERIFY2(fields.output.contains(QLatin1String(library)), library);
        QVERIFY2(fields.output.contains(QLatin1String("qml6-module-qtquick-controls")),
                 qPrintable(fields.output));
        // A root of its own with an empty package database. The package's scripts (the library
        // cache's refresh that packaging adds for anything under /usr/lib) run outside it, with
        // a stand-in for ldconfig first on the search path, so the machine's own cache is not
        // touched.
        const QString root = folder.filePath(QStringLiteral("root"));
        for (const char* path : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
            QVERIFY(QDir().mkpath(QDir(root).filePath(QLatin1String(path))));
        for (const char* path : {"var/lib/dpkg/status", "var/lib/dpkg/available"})
            QVERIFY(writeText(QDir(root).filePath(QLatin1String(path)), ""));
        const QString standIns = folder.filePath(QStringLiteral("bin"));
        QVERIFY(writeText(standIns + QStringLiteral("/ldconfig"), "#!/bin/sh\nexit 0\n"));
        QVERIFY(QFile::setPermissions(standIns + QStringLiteral("/ldconfig"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment dpkgEnvironment = QProcessEnvironment::systemEnvironment();
        dpkgEnvironment.insert(QStringLiteral("PATH"),
                               standIns + QLatin1Char(':') + dpkgEnvironment.value(QStringLiteral("PATH")));
        const QStringList dpkg = {QStringLiteral("--root=") + root, QStringLiteral("--force-depends"),
                                  QStringLiteral("--force-script-chrootless"),
                                  QStringLiteral("--log=/dev/null")};
        const test::ProgramResult install =
            test::runProgram(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--install"), deb},
                             dpkgEnvironment, 60'000);
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        checkTree(root + QStringLiteral("/usr"), QStringLiteral("/usr"),
                  QStringLiteral("vendor-completions"));
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir home;
        QCOMPARE(tool(root + QStringLiteral("/usr/bin"), home.path(), {QStringLiteral("version")}).output,
                 toolVersionLine);
        startsAndTakesItsName(root + QStringLiteral("/usr/bin/dozadazazevav"));
        if (QTest::currentTestFailed())
            return;

        const test::ProgramResult purge =
            test::runProgram(QStringLiteral("dpkg"),
                             dpkg + QStringList{QStringLiteral("--purge"), QStringLiteral("tovik-launcher")},
                             QProcessEnvironment::systemEnvironment(), 60'000);
        QVERIFY2(purge.exitCode == 0, qPrintable(purge.output));
        const QStringList left =
            treeOf(root).filter(QRegularExpression(QStringLiteral("^(?!var/lib/dpkg/)")));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        const QStringList folders =
            QDir(root + QStringLiteral("/usr")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(folders.isEmpty(), qPrintable(folders.join(QLatin1Char(' '))));
    }
#endif
};

QTEST_GUILESS_MAIN(InstallationTest)
#include "tst_installation.moc"
