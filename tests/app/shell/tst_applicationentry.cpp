// How the one executable starts the application: the tool never maps a GUI library, and a
// missing module or a missing display ends in one line and exit status 1.

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace tovik;

namespace {

struct Result {
    int exitCode = -1;
    QString output;
};

Result run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20'000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

class ApplicationEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toolMapsNoGuiLibrary() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The dynamic loader names every object it maps, also those loaded later by name.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        const Result result =
            run(test::appBinDir() + QStringLiteral("/tovik"), {QStringLiteral("version")}, environment);
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.output.contains(QLatin1String("file=libQt6Core.so")));
        for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Quick", "libQt6Qml", "libfontconfig",
                                    "libGL", "libEGL", "libOpenGL", "libdozadazazevav-app"})
            QVERIFY2(!result.output.contains(QLatin1String("file=") + QLatin1String(library)), library);
    }

    void missingModuleIsOneLine() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The executable with its engine library where it looks for it, and no module.
        const QString bin = folder.filePath(QStringLiteral("bin"));
        const QFileInfo engine(QStringLiteral(TOVIK_ENGINE_LIBRARY));
        const QString engineFolder =
            QDir(bin).filePath(QDir(test::appBinDir()).relativeFilePath(engine.absolutePath()));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(engineFolder));
        QVERIFY(QFile::copy(engine.absoluteFilePath(), QDir(engineFolder).filePath(engine.fileName())));
        const QString copy = QDir(bin).filePath(QStringLiteral("dozadazazevav"));
        QVERIFY(QFile::copy(test::appExecutable(), copy));
        const Result result = run(copy, {}, QProcessEnvironment::systemEnvironment());
        QCOMPARE(result.exitCode, 1);
        // Beside the executable, then the installed tree's module folder, found from its own.
        const QString start =
            QStringLiteral("Tovik Launcher: the application module libdozadazazevav-app.so is "
                           "missing from ") +
            bin + QStringLiteral(" and ") + folder.path() + QLatin1Char('/');
        QVERIFY2(result.output.startsWith(start), qPrintable(result.output));
        QVERIFY2(result.output.endsWith(QStringLiteral("/dozadazazevav.\n")), qPrintable(result.output));
        QCOMPARE(result.output.count(QLatin1Char('\n')), 1);
    }

    void noDisplayIsOneLine() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        const Result result = run(test::appExecutable(), {}, environment);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(
            result.output,
            QStringLiteral("Tovik Launcher needs a graphical session: no X11 display (DISPLAY) is set.\n"));
    }

    void withoutSessionBusItRunsAlone() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(test::appExecutable(), {QStringLiteral("dozadazazevav://show")});
        QVERIFY(app.waitForStarted());
        // It goes on to catch SIGTERM for its quit path, and is still running: nobody to hand
        // over to, so it is the application. (A slow start under load takes a while to get there.)
        QTRY_VERIFY_WITH_TIMEOUT(
            test::catchesSignal(app.processId(), SIGTERM) || app.state() != QProcess::Running, 30'000);
        QCOMPARE(app.state(), QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished(10'000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }

    void unreachableDisplayIsOneLine() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
        const Result result = run(test::appExecutable(), {}, environment);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.output, QStringLiteral("Tovik Launcher can't reach the X11 display \":4711\".\n"));
    }
};

QTEST_GUILESS_MAIN(ApplicationEntryTest)
#include "tst_applicationentry.moc"
