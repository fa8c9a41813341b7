/*
 * Tests the settings row that installs the command-line tool by running CommandLineToolModel
 * against a fake machine laid out inside a temporary folder. Machine points every InstallLocations
 * path into that folder and writes a login shell script that sets PATH. It gives each
 * ToolInstaller it makes a ShellEnvironment recorded on that script. Each test first calls prepare
 * with a setup phrase to lay down links and files, and only then builds the row. It then reads the
 * row's name, status, button and footer, or presses the button and checks the files left behind.
 */
#include "app/settings/CommandLineToolModel.h"
#include "core/engine/ShellEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using TovikCLI::InstallLocations;
using TovikCLI::ToolInstaller;

namespace {

// Passed as the row's second argument when the program is not at a lasting place; the status rows
// expect this sentence back as the status, with Install disabled.
const QString temporaryPlace =
    QStringLiteral("Runs from a temporary folder: move Tovik Launcher 2 to a lasting place first");
// The status expected whenever another program's tovik is found, whether it is found on the search
// path ("other tovik") or as a plain file in the install folder ("foreign").
const QString tlSentence = QStringLiteral("`tovik` is taken by the tovik terminal, so this installs as `tl`");

// Creates the parent folders first; a failed QVERIFY records the failure and returns from this
// helper only, so the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Adds only the owner's execute bit, which is enough for the login shell and the fake tovik
    // programs to run for the user running the test.
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// A machine in a temporary folder: the install folders, the application's executable, and a
// login shell whose search path the test chooses.
class Machine final {
public:
    // Only the install, temporary and otherbin folders are made up front; the other folders come
    // into being when writeFile puts a file in them.
    Machine() {
        locations.installDirectory = path("usr/local/bin");
        locations.zshDirectory = path("usr/local/share/zsh/site-functions");
        locations.bashDirectory = path("home/.local/share/bash-completion/completions");
        locations.bashCompletionFile = path("usr/share/bash-completion/bash_completion");
        locations.fishConfigDirectory = path("home/.config/fish");
        locations.temporaryDirectory = path("tmp");
        locations.executable = path("opt/tovik/dozadazazevav");
        writeFile(locations.executable, "#!/bin/sh\n", true);
        for (const QString& folder :
             {locations.installDirectory, locations.temporaryDirectory, path("otherbin")})
            QDir().mkpath(folder);
        // Gives every Machine an environment from the start, so installer() never hands out an
        // empty environment pointer.
        setLoginPath({});
    }

    // The login shell's PATH: another program's folder, the install folder, the system's, and
    // the given folders after them.
    void setLoginPath(const QStringList& more) {
        // The script sets PATH, exports it and evaluates its second argument, so a command passed
        // as that argument runs under exactly this search path.
        const QString shell = path("loginshell");
        // Order matters: otherbin comes before the install folder, so an "other tovik" answers
        // first, and the extra folders are searched last.
        const QStringList folders =
            QStringList{path("otherbin"), locations.installDirectory, "/usr/bin", "/bin"} + more;
        writeFile(shell, ("#!/bin/sh\nPATH='" + folders.join(':') + "'\nexport PATH\neval \"$2\"\n").toUtf8(),
                  true);
        // Each call builds a new environment on the rewritten script, so installers made
        // afterwards see the new PATH.
        ShellEnvironment::Options options;
        options.recordedShell = shell;
        m_environment = std::make_shared<ShellEnvironment>(options);
    }

    // Joins a relative path onto the temporary folder; the tests also use path("") to get the
    // folder itself.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // A fresh installer on every call, built from the current locations and environment.
    ToolInstaller installer() const { return ToolInstaller(locations, m_environment); }

    // Setup phrases are matched by substring, so pieces separated by commas combine. "program zsh"
    // also contains "zsh", so it writes the row's own completion file as well.
    void prepare(const QString& setup) {
        if (setup.contains(QLatin1String("other tovik")))
            writeFile(path("otherbin/tovik"), "#!/bin/sh\n", true);
        // What the row's own Install leaves behind: a link named tovik in the install folder that
        // points at the executable.
        if (setup.contains(QLatin1String("linked")))
            QVERIFY(QFile::link(locations.executable, locations.installDirectory + "/tovik"));
        if (setup.contains(QLatin1String("zsh")))
            writeFile(locations.zshDirectory + "/_tovik",
                      "#compdef tovik\n_tovik() { command tovik __names; }\n");
        // A regular executable under the tool's name, not a link to this program.
        if (setup.contains(QLatin1String("foreign")))
            writeFile(locations.installDirectory + "/tovik", "#!/bin/sh\necho another\n", true);
        // A regular file where the tl link would go, so installing as tl meets a file the
        // installer does not own.
        if (setup.contains(QLatin1String("blocked tl")))
            writeFile(locations.installDirectory + "/tl", "#!/bin/sh\necho another\n", true);
        // What a package or `cmake --install` lays out: the tool's link beside the executable,
        // and the completion file in the installation's zsh folder.
        if (setup.contains(QLatin1String("program link")))
            QVERIFY(QFile::link("dozadazazevav", path("opt/tovik/tovik")));
        // Appends opt/tovik to the end of the login PATH and replaces the environment.
        if (setup.contains(QLatin1String("program on path")))
            setLoginPath({path("opt/tovik")});
        if (setup.contains(QLatin1String("program zsh")))
            writeFile(path("opt/share/zsh/vendor-completions/_tovik"),
                      "#compdef tovik\n_tovik() { command tovik __names; }\n");
    }

    InstallLocations locations;

private:
    // Owns the whole fake machine; QTemporaryDir removes it when the Machine is destroyed, so each
    // data row starts from empty folders.
    QTemporaryDir m_dir;
    std::shared_ptr<ShellEnvironment> m_environment;
};

} // namespace

class CommandLineToolRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // For lastingPlace, false means the row gets temporaryPlace. In the status column, %1 stands
    // for the machine's folder.
    void status_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("lastingPlace");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not installed") << "" << true << "tovik"
                                       << "Not installed"
                                       << "Install" << true;
        QTest::newRow("not at a lasting place")
            << "" << false << "tovik" << temporaryPlace << "Install" << false;
        QTest::newRow("taken, so tl") << "other tovik" << true << "tl" << tlSentence << "Install" << true;
        // When both conditions hold, the tl sentence is shown, but Install stays disabled.
        QTest::newRow("taken, so tl, from a temporary folder")
            << "other tovik" << false << "tl" << tlSentence << "Install" << false;
        QTest::newRow("installed without completion") << "linked" << true << "tovik"
                                                      << "Installed at %1/usr/local/bin/tovik"
                                                      << "Uninstall" << true;
        QTest::newRow("installed with completion")
            << "linked zsh" << true << "tovik"
            << "Installed at %1/usr/local/bin/tovik, with tab completion"
            << "Uninstall" << true;
        QTest::newRow("installed, and Uninstall stays possible from a temporary folder")
            << "linked" << false << "tovik"
            << "Installed at %1/usr/local/bin/tovik"
            << "Uninstall" << true;
        // Another program's "tovik" on the search path is what makes the name tl.
        QTest::newRow("another program under the name is not installed")
            << "foreign" << true << "tl" << tlSentence << "Install" << true;
        // The installation's link is the package's to remove, not the row's.
        QTest::newRow("installed with the program") << "program link, program on path" << true << "tovik"
                                                    << "Installed at %1/opt/tovik/tovik"
                                                    << "Uninstall" << false;
        QTest::newRow("installed with the program and its completion")
            << "program link, program on path, program zsh" << true << "tovik"
            << "Installed at %1/opt/tovik/tovik, with tab completion"
            << "Uninstall" << false;
        // Without "program on path", opt/tovik is not in the login PATH, so the link beside the
        // program is not found.
        QTest::newRow("the program's link off the search path is not installed")
            << "program link" << true << "tovik"
            << "Not installed"
            << "Install" << true;
        // The install folder comes before the appended opt/tovik in PATH, so the row's own link
        // answers first: that path is reported, and Uninstall stays enabled.
        QTest::newRow("the row's link beside the program's")
            << "linked, program link, program on path" << true << "tovik"
            << "Installed at %1/usr/local/bin/tovik"
            << "Uninstall" << true;
    }
    void status() {
        QFETCH(QString, setup);
        QFETCH(bool, lastingPlace);
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        Machine machine;
        machine.prepare(setup);
        // An empty sentence means the program sits at a lasting place.
        CommandLineToolModel row(machine.installer(), lastingPlace ? QString() : temporaryPlace);
        QCOMPARE(row.commandName(), name);
        QCOMPARE(row.statusText(),
                 status.contains("%1") ? status.arg(machine.path("")).replace("//", "/") : status);
        // None of these prepared states is a failure; a failure status comes only from a pressed
        // button.
        QVERIFY(!row.statusIsFailure());
        QCOMPARE(row.buttonLabel(), button);
        QCOMPARE(row.buttonEnabled(), enabled);
        QCOMPARE(row.footer(), CommandLineToolModel::footerText(name));
    }

    // A failed Install shows the installer's sentence in red and keeps Install; the next
    // success clears it and the row tells where the link is; Uninstall takes it away again.
    void failureThenSuccess() {
        Machine machine;
        // "other tovik" forces the name tl, and "blocked tl" puts a foreign file where that link
        // would go.
        machine.prepare("other tovik, blocked tl");
        CommandLineToolModel row(machine.installer(), QString());
        QSignalSpy changed(&row, &CommandLineToolModel::changed);
        row.pressButton();
        // Exactly one changed signal per press.
        QCOMPARE(changed.count(), 1);
        QVERIFY(row.statusIsFailure());
        QCOMPARE(row.statusText(), machine.locations.installDirectory +
                                       "/tl belongs to another program, so Tovik Launcher left it alone.");
        QCOMPARE(row.buttonLabel(), QStringLiteral("Install"));

        // Taking away the blocking file lets the same row's next press succeed, without rebuilding
        // the row.
        QVERIFY(QFile::remove(machine.locations.installDirectory + "/tl"));
        row.pressButton();
        QVERIFY(!row.statusIsFailure());
        QVERIFY(row.isInstalled());
        QVERIFY(QFileInfo(machine.locations.installDirectory + "/tl").isSymLink());
        QCOMPARE(row.statusText(),
                 "Installed at " + machine.locations.installDirectory + "/tl, with tab completion");

        row.pressButton();
        QVERIFY(!row.isInstalled());
        QVERIFY(!QFileInfo::exists(machine.locations.installDirectory + "/tl"));
        // After Uninstall the other tovik is still on PATH, so the status falls back to the tl
        // sentence.
        QCOMPARE(row.statusText(), tlSentence);
    }

    // Installing while another "tovik" answers makes the link as tl, and the footer follows.
    void installsAsTl() {
        Machine machine;
        machine.prepare("other tovik");
        CommandLineToolModel row(machine.installer(), QString());
        row.pressButton();
        QVERIFY(row.isInstalled());
        QCOMPARE(row.commandName(), QStringLiteral("tl"));
        QVERIFY(QFileInfo(machine.locations.installDirectory + "/tl").isSymLink());
        QVERIFY(row.footer().startsWith(QStringLiteral("Then: `tl stomp`")));
    }

    // Neither the row nor the installer ever removes the link the installation brought.
    void theProgramsOwnLinkStays() {
        Machine machine;
        machine.prepare("program link, program on path, program zsh");
        CommandLineToolModel row(machine.installer(), QString());
        // The status data shows Uninstall disabled for this setup; the press and a second
        // installer's uninstall both leave the program's link and completion file in place.
        row.pressButton();
        machine.installer().uninstallCommandLineTool();
        QVERIFY(QFileInfo(machine.path("opt/tovik/tovik")).isSymLink());
        QVERIFY(QFileInfo::exists(machine.path("opt/share/zsh/vendor-completions/_tovik")));
        QVERIFY(row.isInstalled());
        QVERIFY(!row.statusIsFailure());
    }

    // Install does nothing from a place the link would not outlive.
    void installRefusedAwayFromALastingPlace() {
        Machine machine;
        CommandLineToolModel row(machine.installer(), temporaryPlace);
        // Nothing is installed, because the row was given a temporary-place sentence.
        row.pressButton();
        QVERIFY(!row.isInstalled());
        QVERIFY(!QFileInfo::exists(machine.locations.installDirectory + "/tovik"));
    }
};

QTEST_MAIN(CommandLineToolRowTest)
#include "tst_commandlinetoolrow.moc"
