// Which libraries the tool maps: the desktop's heavy libraries (the sound server's client, X, GIO,
// D-Bus, the GUI and network modules of Qt) only when a step needs one, and a sound module that
// cannot be used behaves like a system without a sound server.

#include "cli_sandbox.h"

#include <QRegularExpression>
#include <QTest>

using tovik::test::ToolRun;
using tovik::test::ToolSandbox;

namespace {

const QByteArray audioWorkspaces =
    "[{\"name\": \"Audio\", \"steps\": [{\"kind\": {\"type\": \"setAudio\", \"output\": \"No Such "
    "Speaker\"}}]},"
    " {\"name\": \"Muted\", \"steps\": [{\"enabled\": false, \"kind\": {\"type\": \"setAudio\", "
    "\"output\": \"No Such Speaker\"}}]},"
    " {\"name\": \"Plain\", \"steps\": [{\"kind\": {\"type\": \"runCommand\", \"script\": \"true\"}}]}]";

struct MappedRun {
    ToolRun run;
    QStringList libraries; // the file names the dynamic loader mapped into the tool's process
};

// Runs the tool with the loader's file log on and collects what it mapped, from its own log only
// (the commands it starts write logs of their own).
MappedRun runMapped(ToolSandbox& sandbox, const QStringList& arguments) {
    const QString logBase = sandbox.path(QStringLiteral("loader"));
    QProcessEnvironment environment = sandbox.environment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), logBase);
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setWorkingDirectory(sandbox.path(QStringLiteral("work")));
    tool.start(QDir(tovik::test::appBinDir()).filePath(QStringLiteral("tovik")), arguments);
    MappedRun result;
    if (!tool.waitForStarted())
        return result;
    const qint64 pid = tool.processId();
    if (!tool.waitForFinished(60000))
        return result;
    result.run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    result.run.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.run.err = QString::fromUtf8(tool.readAllStandardError());
    const QString log = tovik::test::readText(logBase + QLatin1Char('.') + QString::number(pid));
    static const QRegularExpression mapped(QStringLiteral("file=(\\S+)"));
    for (auto it = mapped.globalMatch(log); it.hasNext();) {
        const QString library = QFileInfo(it.next().captured(1)).fileName();
        if (!result.libraries.contains(library))
            result.libraries.append(library);
    }
    return result;
}

const QStringList heavyLibraries{"libpulse", "libxcb", "libgio", "libQt6DBus", "libQt6Gui", "libQt6Network"};

QStringList heavyAmong(const QStringList& libraries) {
    QStringList found;
    for (const QString& library : libraries) {
        for (const QString& heavy : heavyLibraries) {
            if (library.startsWith(heavy + QLatin1Char('.')) || library.startsWith(heavy + QLatin1Char('-')))
                found.append(library);
        }
    }
    return found;
}

} // namespace

class TestCliModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quickCommandsMapNoDesktopLibrary_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("version") << QStringList{"version"};
        QTest::newRow("list") << QStringList{"list"};
        QTest::newRow("list as JSON") << QStringList{"list", "--json"};
        QTest::newRow("names for completion") << QStringList{"__names"};
    }
    void quickCommandsMapNoDesktopLibrary() {
        QFETCH(QStringList, arguments);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces(audioWorkspaces));
        const MappedRun mapped = runMapped(sandbox, arguments);
        QCOMPARE(mapped.run.exitCode, 0);
        // The log is really read: the tool's own runtime is in it.
        QVERIFY2(mapped.libraries.filter(QStringLiteral("libQt6Core")).size() == 1,
                 qPrintable(mapped.libraries.join(' ')));
        QCOMPARE(heavyAmong(mapped.libraries), QStringList());
    }

    // The loader looks for libraries in the system's folders only: a file in the working folder
    // that bears a library's name is never loaded in its place.
    void librariesAreNotTakenFromTheWorkingFolder() {
        ToolSandbox sandbox;
        QFile planted(sandbox.path(QStringLiteral("work/libQt6Core.so.6")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        const MappedRun mapped = runMapped(sandbox, {QStringLiteral("version")});
        QVERIFY2(mapped.run.exitCode == 0, qPrintable(mapped.run.err));
        QVERIFY(mapped.run.out.startsWith(QStringLiteral("Tovik Launcher ")));
    }

    void soundLibraryOnlyWhenASoundStepRuns_data() {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<bool>("mapsSound");
        QTest::newRow("sound step") << "Audio" << true;
        QTest::newRow("disabled sound step") << "Muted" << false;
        QTest::newRow("command step") << "Plain" << false;
    }
    void soundLibraryOnlyWhenASoundStepRuns() {
        QFETCH(QString, workspace);
        QFETCH(bool, mapsSound);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces(audioWorkspaces));
        const MappedRun mapped = runMapped(sandbox, {QStringLiteral("launch"), workspace});
        QVERIFY2(mapped.run.out.startsWith(QStringLiteral("Launching ") + workspace),
                 qPrintable(mapped.run.out));
        QVERIFY2(mapped.libraries.filter(QStringLiteral("libQt6Core")).size() == 1,
                 qPrintable(mapped.libraries.join(' ')));
        const QStringList heavy = heavyAmong(mapped.libraries);
        QCOMPARE(heavy.filter(QStringLiteral("libpulse")).size() == 1, mapsSound);
        // No step here needs a GUI. (The bus is used: a launch tells the running application about
        // itself; and the sound server's client brings X's client library with it.)
        QCOMPARE(heavy.filter(QRegularExpression(QStringLiteral("^libQt6"))), QStringList());
    }

    // A launch tells the running application about itself over the session bus; when the bus's
    // address names a socket that is not there, the bus's libraries are not even loaded.
    void busLibrariesOnlyWhenABusMayBeReached_data() {
        QTest::addColumn<bool>("busThere");
        QTest::newRow("socket missing") << false;
        QTest::newRow("the test session's bus") << true;
    }
    void busLibrariesOnlyWhenABusMayBeReached() {
        QFETCH(bool, busThere);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces(audioWorkspaces));
        // The sandbox starts with an address nothing listens on.
        if (busThere) {
            const QString sessionBus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
            if (sessionBus.isEmpty())
                QSKIP("this test session has no session bus");
            sandbox.setBus(sessionBus);
        }
        const MappedRun mapped = runMapped(sandbox, {QStringLiteral("launch"), QStringLiteral("Plain")});
        QVERIFY2(mapped.run.out.startsWith(QStringLiteral("Launching Plain")), qPrintable(mapped.run.out));
        QCOMPARE(mapped.run.exitCode, 0);
        QCOMPARE(heavyAmong(mapped.libraries).filter(QStringLiteral("libgio")).size() == 1, busThere);
    }

    // A module that is missing, is no library, or is another facility's module leaves the tool
    // as it is on a system without a sound server, with one line that says why.
    void unusableSoundModuleIsNoSoundServer_data() {
        QTest::addColumn<QString>("soundModule");
        QTest::newRow("missing") << "";
        QTest::newRow("not a library") << "garbage";
        QTest::newRow("another facility's module") << "windows";
    }
    void unusableSoundModuleIsNoSoundServer() {
        QFETCH(QString, soundModule);
        ToolSandbox sandbox;
        QVERIFY(sandbox.writeWorkspaces(audioWorkspaces));

        sandbox.environment().insert(QStringLiteral("PULSE_SERVER"),
                                     QStringLiteral("unix:") +
                                         sandbox.path(QStringLiteral("no-server-here")));
        sandbox.environment().remove(QStringLiteral("TOVIK_MODULE_DIR"));
        const ToolRun withoutServer = sandbox.run({QStringLiteral("launch"), QStringLiteral("Audio")});
        QVERIFY2(withoutServer.out.contains(QStringLiteral("No Such Speaker")),
                 qPrintable(withoutServer.out));
        QCOMPARE(withoutServer.err, QString());

        const QString modules = sandbox.path(QStringLiteral("modules"));
        QVERIFY(QDir().mkpath(modules));
        const QDir built(tovik::test::appBinDir());
        for (const char* name : {"windows", "applications", "bus"}) {
            const QString file = QStringLiteral("dozadazazevav-%1.so").arg(QLatin1String(name));
            QVERIFY(QFile::link(built.filePath(file), QDir(modules).filePath(file)));
        }
        const QString soundFile = QDir(modules).filePath(QStringLiteral("dozadazazevav-sound.so"));
        if (soundModule == QLatin1String("garbage"))
            QVERIFY(tovik::test::writeBytes(soundFile, "not a shared object\n"));
        else if (!soundModule.isEmpty())
            QVERIFY(QFile::link(built.filePath(QStringLiteral("dozadazazevav-%1.so").arg(soundModule)),
                                soundFile));
        sandbox.environment().insert(QStringLiteral("TOVIK_MODULE_DIR"), modules);
        const ToolRun withoutModule = sandbox.run({QStringLiteral("launch"), QStringLiteral("Audio")});

        QCOMPARE(withoutModule.exitCode, withoutServer.exitCode);
        QCOMPARE(withoutModule.out, withoutServer.out);
        const QStringList told = withoutModule.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Tovik Launcher: sound devices unavailable: ")),
                 qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("dozadazazevav-sound.so")), qPrintable(told.first()));
    }
};

QTEST_GUILESS_MAIN(TestCliModules)
#include "tst_climodules.moc"
