// The tool's installer and uninstaller, against folders of the test's own in place of
// /usr/local and the home folder, with a stand-in pkexec first on the search path and a login
// shell whose search path the test chooses. The stand-in "grants rights" by taking away the
// blockers that made the unprivileged attempt fail (the tests run as root, so plain file
// permissions would not stop anything), or cancels with pkexec's status 126.

#include "app/install/Completions.h"
#include "app/install/Installer.h"
#include "core/engine/ShellEnvironment.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace tovik;
using TovikCLI::InstallError;
using TovikCLI::InstallLocations;
using TovikCLI::ToolInstaller;

namespace {

const char* const fakePkexec =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$3\" >> \"$FAKE_PKEXEC_LOG\"\n"
    "if [ -n \"$FAKE_PKEXEC_CANCEL\" ]; then exit 126; fi\n"
    "if [ -n \"$FAKE_PKEXEC_REFUSE\" ]; then\n"
    "  echo 'Error executing command as another user: Not authorized' >&2; exit 127\n"
    "fi\n"
    "if [ -f \"$FAKE_PKEXEC_UNBLOCK\" ]; then\n"
    "  while IFS= read -r blocker; do rm -f -- \"$blocker\"; done < \"$FAKE_PKEXEC_UNBLOCK\"\n"
    "fi\n"
    "exec \"$@\"\n";

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                            QFileDevice::ExeOther);
    return true;
}

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One machine in a folder: /usr/local, a home with fish configured, bash-completion, a
// temporary folder, a login shell and the stand-in pkexec.
class Machine final {
public:
    explicit Machine(const QString& rootName = QStringLiteral("machine")) {
        m_root = m_dir.filePath(rootName);
        locations.installDirectory = path("usr/local/bin");
        locations.zshDirectory = path("usr/local/share/zsh/site-functions");
        locations.bashDirectory = path("home/.local/share/bash-completion/completions");
        locations.bashCompletionFile = path("usr/share/bash-completion/bash_completion");
        locations.fishConfigDirectory = path("home/.config/fish");
        locations.executable = test::appExecutable();
        locations.temporaryDirectory = path("tmp");
        for (const QString& folder :
             {locations.installDirectory, locations.zshDirectory, locations.fishConfigDirectory,
              locations.temporaryDirectory, path("otherbin")})
            QDir().mkpath(folder);
        writeFile(locations.bashCompletionFile, "# loader\n");
        writeFile(path("fakebin/pkexec"), fakePkexec, true);
        setLoginPath({path("otherbin"), locations.installDirectory, "/usr/bin", "/bin"});
        m_log = path("pkexec.log");
    }

    QString path(const QString& relative) const { return m_root + '/' + relative; }

    // The login shell's PATH, through a login shell that prints the PATH it is told.
    void setLoginPath(const QStringList& folders) {
        const QString shell = path("loginshell");
        writeFile(shell,
                  ("#!/bin/sh\nPATH=" + folders.join(':').replace("'", "'\\''").prepend('\'').append('\'') +
                   "\nexport PATH\neval \"$2\"\n")
                      .toUtf8(),
                  true);
        ShellEnvironment::Options options;
        options.recordedShell = shell;
        m_environment = std::make_shared<ShellEnvironment>(options);
    }

    ToolInstaller installer() const { return ToolInstaller(locations, m_environment); }

    // A regular file where a folder must go: the unprivileged attempt fails there, and the
    // stand-in pkexec removes it.
    void block(const QString& folder) {
        QDir(folder).removeRecursively();
        writeFile(folder, "blocker\n");
        QFile list(path("blockers"));
        list.open(QIODevice::Append);
        list.write(folder.toUtf8() + '\n');
    }

    QStringList administratorCommands() const { return readFile(m_log).split('\n', Qt::SkipEmptyParts); }

    // Leftovers of staging in the temporary folder.
    QStringList temporaryEntries() const {
        return QDir(locations.temporaryDirectory)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    const QString& logPath() const { return m_log; }
    QString blockersPath() const { return path("blockers"); }

    InstallLocations locations;

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_log;
    std::shared_ptr<ShellEnvironment> m_environment;
};

// The stand-in pkexec first on the search path for the life of the object.
class FakePkexec final {
public:
    explicit FakePkexec(const Machine& machine, const char* mode = nullptr)
        : m_path("PATH", (machine.path("fakebin") + ':' + qEnvironmentVariable("PATH")).toUtf8()),
          m_log("FAKE_PKEXEC_LOG", machine.logPath().toUtf8()),
          m_unblock("FAKE_PKEXEC_UNBLOCK", machine.blockersPath().toUtf8()),
          m_cancel("FAKE_PKEXEC_CANCEL",
                   mode && qstrcmp(mode, "cancel") == 0 ? std::optional<QByteArray>("1") : std::nullopt),
          m_refuse("FAKE_PKEXEC_REFUSE",
                   mode && qstrcmp(mode, "refuse") == 0 ? std::optional<QByteArray>("1") : std::nullopt) {}

private:
    test::ScopedEnv m_path;
    test::ScopedEnv m_log;
    test::ScopedEnv m_unblock;
    test::ScopedEnv m_cancel;
    test::ScopedEnv m_refuse;
};

QString quoted(const QString& path) {
    return QString(path).replace("'", "'\\''").prepend('\'').append('\'');
}

QString installError(const std::function<void()>& action) {
    try {
        action();
    } catch (const InstallError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestInstaller : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installsWhereItMayWrite() {
        Machine machine;
        FakePkexec pkexec(machine);
        const ToolInstaller installer = machine.installer();
        QCOMPARE(installer.installedCommandName(), QStringLiteral("tovik"));
        QVERIFY(!installer.isInstalled());

        installer.installCommandLineTool();
        const QString link = machine.path("usr/local/bin/tovik");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(test::appExecutable()).canonicalFilePath());
        const QString zshFile = machine.path("usr/local/share/zsh/site-functions/_tovik");
        QCOMPARE(readFile(zshFile), TovikCLI::zshSiteFunction("tovik"));
        // rw-r--r--, as Qt writes it: owner, this user, group, others.
        QCOMPARE(QFile::permissions(zshFile) & 0x7777, QFileDevice::Permissions(0x6644));
        QCOMPARE(readFile(machine.path("home/.config/fish/completions/tovik.fish")),
                 TovikCLI::completionScript("fish", "tovik"));
        QCOMPARE(readFile(machine.path("home/.local/share/bash-completion/completions/tovik")),
                 TovikCLI::completionScript("bash", "tovik"));
        QVERIFY(machine.administratorCommands().isEmpty());
        QVERIFY(installer.isInstalled());
        QVERIFY(installer.isZshCompletionInstalled());

        // Installing again changes nothing and asks nobody.
        installer.installCommandLineTool();
        QVERIFY(installer.isInstalled());
        QVERIFY(machine.administratorCommands().isEmpty());

        installer.uninstallCommandLineTool();
        for (const QString& file : {link, zshFile, machine.path("home/.config/fish/completions/tovik.fish"),
                                    machine.path("home/.local/share/bash-completion/completions/tovik")})
            QVERIFY2(!QFileInfo(file).exists() && !QFileInfo(file).isSymLink(), qPrintable(file));
        QVERIFY(!installer.isInstalled());
        QVERIFY(machine.administratorCommands().isEmpty());

        // Nothing installed: nothing removed, nobody asked.
        installer.uninstallCommandLineTool();
        QVERIFY(machine.administratorCommands().isEmpty());
    }

    void writesShellFilesOnlyWhereTheShellLooks() {
        Machine machine;
        QDir(machine.locations.fishConfigDirectory).removeRecursively();
        QFile::remove(machine.locations.bashCompletionFile);
        machine.installer().installCommandLineTool();
        QVERIFY(!QFileInfo::exists(machine.path("home/.config/fish")));
        QVERIFY(!QFileInfo::exists(machine.locations.bashDirectory));

        // bash's own folder alone is enough for bash.
        QDir().mkpath(machine.locations.bashDirectory);
        machine.installer().installCommandLineTool();
        QVERIFY(QFileInfo::exists(machine.locations.bashDirectory + "/tovik"));
    }

    void choosesTheName() {
        Machine machine;
        QVERIFY(writeFile(machine.path("otherbin/tovik"), "#!/bin/sh\necho other\n", true));
        QCOMPARE(machine.installer().conflictingCommandPath(), std::optional(machine.path("otherbin/tovik")));
        QCOMPARE(machine.installer().installedCommandName(), QStringLiteral("tl"));
        machine.installer().installCommandLineTool();
        QVERIFY(machine.installer().isLinkToThisApp(machine.path("usr/local/bin/tl")));
        QVERIFY(QFileInfo::exists(machine.path("usr/local/share/zsh/site-functions/_tl")));
        QCOMPARE(readFile(machine.path("home/.config/fish/completions/tl.fish")),
                 TovikCLI::completionScript("fish", "tl"));
        QVERIFY(machine.installer().isInstalled());
        QCOMPARE(readFile(machine.path("otherbin/tovik")), QStringLiteral("#!/bin/sh\necho other\n"));

        // An installed link keeps its name, also when another tovik is on the path.
        Machine installed;
        QVERIFY(QFile::link(test::appExecutable(), installed.path("usr/local/bin/tovik")));
        QVERIFY(writeFile(installed.path("otherbin/tovik"), "#!/bin/sh\n", true));
        QCOMPARE(installed.installer().installedCommandName(), QStringLiteral("tovik"));

        // Our own link on the path, even through a second link, is no conflict; a file that
        // can't be run is none either.
        Machine ours;
        QVERIFY(QFile::link(test::appBinDir() + "/tovik", ours.path("otherbin/tovik")));
        QVERIFY(writeFile(ours.path("usr/local/bin/tovik.txt"), "text"));
        QCOMPARE(ours.installer().conflictingCommandPath(), std::nullopt);
        QCOMPARE(ours.installer().installedCommandName(), QStringLiteral("tovik"));
    }

    void recognisesItsOwnLink() {
        Machine machine;
        const ToolInstaller installer = machine.installer();
        QVERIFY(QFile::link(test::appExecutable(), machine.path("direct")));
        QVERIFY(QFile::link(machine.path("direct"), machine.path("indirect")));
        QVERIFY(QFile::copy(test::appExecutable(), machine.path("copy/dozadazazevav")) ||
                (QDir().mkpath(machine.path("copy")) &&
                 QFile::copy(test::appExecutable(), machine.path("copy/dozadazazevav"))));
        QVERIFY(QFile::link(machine.path("copy/dozadazazevav"), machine.path("tocopy")));
        QVERIFY(QFile::link(machine.path("nowhere"), machine.path("dangling")));
        QVERIFY(installer.isLinkToThisApp(machine.path("direct")));
        QVERIFY(installer.isLinkToThisApp(machine.path("indirect")));
        QVERIFY(!installer.isLinkToThisApp(machine.path("tocopy")));
        QVERIFY(!installer.isLinkToThisApp(machine.path("dangling")));
        QVERIFY(!installer.isLinkToThisApp(test::appExecutable()));

        // Without a known executable nothing is ours and nothing is installed.
        InstallLocations unknown = machine.locations;
        unknown.executable.clear();
        QVERIFY(!ToolInstaller(unknown).isLinkToThisApp(machine.path("direct")));
        ToolInstaller(unknown).installCommandLineTool();
        QVERIFY(!QFileInfo::exists(machine.path("usr/local/bin/tovik")));
    }

    void replacesADanglingLink() {
        Machine machine;
        QVERIFY(QFile::link(machine.path("gone/dozadazazevav"), machine.path("usr/local/bin/tovik")));
        machine.installer().installCommandLineTool();
        QVERIFY(machine.installer().isInstalled());

        Machine leftover;
        QVERIFY(QFile::link(leftover.path("gone/dozadazazevav"), leftover.path("usr/local/bin/tovik")));
        leftover.installer().uninstallCommandLineTool();
        QVERIFY(!QFileInfo(leftover.path("usr/local/bin/tovik")).isSymLink());
    }

    // The folders need rights: one administrator command does what the installer could not.
    void asksForRightsOnce_data() {
        QTest::addColumn<QString>("rootName");
        QTest::newRow("plain path") << "machine";
        QTest::newRow("path with a single quote") << "it's mine";
    }
    void asksForRightsOnce() {
        QFETCH(QString, rootName);
        Machine machine(rootName);
        FakePkexec pkexec(machine);
        machine.block(machine.path("usr/local/bin"));
        machine.block(machine.path("usr/local/share/zsh"));
        const ToolInstaller installer = machine.installer();
        installer.installCommandLineTool();

        QVERIFY(installer.isInstalled());
        const QString zshFile = machine.path("usr/local/share/zsh/site-functions/_tovik");
        QCOMPARE(readFile(zshFile), TovikCLI::zshSiteFunction("tovik"));
        // rw-r--r--, as Qt writes it: owner, this user, group, others.
        QCOMPARE(QFile::permissions(zshFile) & 0x7777, QFileDevice::Permissions(0x6644));
        const QStringList commands = machine.administratorCommands();
        QCOMPARE(commands.size(), 1);
        const QString bin = machine.path("usr/local/bin");
        const QString zshFolder = machine.path("usr/local/share/zsh/site-functions");
        const QString exe = QFileInfo(test::appExecutable()).canonicalFilePath();
        const QRegularExpression shape(
            "^" +
            QRegularExpression::escape("mkdir -p " + quoted(bin) + " && ln -sf " + quoted(exe) + " " +
                                       quoted(bin + "/tovik") + " && mkdir -p " + quoted(zshFolder) +
                                       " && cp ") +
            "(.+)" + QRegularExpression::escape(" " + quoted(zshFile) + " && chmod 644 " + quoted(zshFile)) +
            "$");
        const QRegularExpressionMatch match = shape.match(commands.first());
        QVERIFY2(match.hasMatch(), qPrintable(commands.first()));
        // Staged in a private folder of its own, which is gone afterwards.
        const QString staged = match.captured(1);
        const QString prefix = quoted(machine.locations.temporaryDirectory + "/tovik-zsh-").chopped(1);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(prefix) + "[^/]{6}/_tovik'$")
                     .match(staged)
                     .hasMatch(),
                 qPrintable(staged));
        QCOMPARE(machine.temporaryEntries(), QStringList());
    }

    void reportsACancelledRequest() {
        Machine machine;
        FakePkexec pkexec(machine, "cancel");
        machine.block(machine.path("usr/local/bin"));
        const ToolInstaller installer = machine.installer();
        QCOMPARE(installError([&] { installer.installCommandLineTool(); }), QStringLiteral("Cancelled"));
        QVERIFY(!installer.isInstalled());
        QCOMPARE(machine.administratorCommands().size(), 1);
        // What needed no rights is done.
        QVERIFY(QFileInfo::exists(machine.path("usr/local/share/zsh/site-functions/_tovik")));
        QVERIFY(QFileInfo::exists(machine.path("home/.config/fish/completions/tovik.fish")));
        QCOMPARE(machine.temporaryEntries(), QStringList());
    }

    void reportsARefusal() {
        Machine machine;
        FakePkexec pkexec(machine, "refuse");
        machine.block(machine.path("usr/local/share/zsh"));
        QCOMPARE(installError([&] { machine.installer().installCommandLineTool(); }),
                 QStringLiteral("Error executing command as another user: Not authorized"));
        QCOMPARE(machine.temporaryEntries(), QStringList());
    }

    // Another program's file under the tool's name is never replaced or removed.
    void leavesForeignFilesAlone() {
        Machine machine;
        FakePkexec pkexec(machine);
        // Not executable, so not a conflict on the path: the name stays tovik, and the file is
        // in the way.
        const QString foreign = machine.path("usr/local/bin/tovik");
        QVERIFY(writeFile(foreign, "someone else's\n"));
        const QString expected = foreign + " belongs to another program, so Tovik Launcher left it alone.";
        QCOMPARE(installError([&] { machine.installer().installCommandLineTool(); }), expected);
        QCOMPARE(readFile(foreign), QStringLiteral("someone else's\n"));
        QCOMPARE(installError([&] { machine.installer().uninstallCommandLineTool(); }), expected);
        QCOMPARE(readFile(foreign), QStringLiteral("someone else's\n"));
        QVERIFY(machine.administratorCommands().isEmpty());

        // A zsh file of another program stays as it is; the rest installs and uninstalls.
        Machine zsh;
        const QString zshFile = zsh.path("usr/local/share/zsh/site-functions/_tovik");
        QVERIFY(writeFile(zshFile, "#compdef tovik\n_arguments '*:file:_files'\n"));
        zsh.installer().installCommandLineTool();
        QVERIFY(zsh.installer().isInstalled());
        QVERIFY(!zsh.installer().isZshCompletionInstalled());
        zsh.installer().uninstallCommandLineTool();
        QVERIFY(!zsh.installer().isInstalled());
        QCOMPARE(readFile(zshFile), QStringLiteral("#compdef tovik\n_arguments '*:file:_files'\n"));

        // Another tovik on the path in the install folder itself: we are tl, and uninstalling
        // removes tl only.
        Machine taken;
        const QString theirs = taken.path("usr/local/bin/tovik");
        QVERIFY(writeFile(theirs, "#!/bin/sh\n", true));
        taken.installer().installCommandLineTool();
        QVERIFY(taken.installer().isLinkToThisApp(taken.path("usr/local/bin/tl")));
        taken.installer().uninstallCommandLineTool();
        QVERIFY(!QFileInfo(taken.path("usr/local/bin/tl")).isSymLink());
        QCOMPARE(readFile(theirs), QStringLiteral("#!/bin/sh\n"));
    }
};

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
