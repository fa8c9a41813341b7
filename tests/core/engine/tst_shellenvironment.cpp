/*
 * Checks how ShellEnvironment picks a login shell and learns PATH by running that shell as a login
 * shell. Each test points an environment at a generated script whose profile lines are chosen per
 * test, and whose runs are counted in a log file beside it. The test then compares
 * readLoginPath(), path(), knownPath() and environment() with what that profile produces. The run
 * count shows how often the query really ran: once per cache lifetime, again after invalidate(),
 * and once in total for readers that arrive while a startPathQuery() is under way. cleanup()
 * clears the process-wide shared instance after every test.
 */
#include "core/engine/ShellEnvironment.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <thread>
#include <vector>

using namespace tovik;

// Lets QTest columns hold std::optional<QString>, so a row can say "no value" apart from an empty
// string.
Q_DECLARE_METATYPE(std::optional<QString>)

// Found by argument-dependent lookup, so failures print the value.
char* toString(const std::optional<QString>& value) {
    // QTest frees the returned string, so both branches hand back a fresh heap copy; an empty
    // optional prints as (none) so it cannot be mistaken for an empty QString.
    return value ? QTest::toString(*value) : qstrdup("(none)");
}

namespace {

using namespace std::chrono_literals;

// A stand-in for a login shell, started as "<shell> -lc <command>": it counts its runs in
// "<shell>.runs", runs profileLines as a profile would, then the command. It refuses any other
// way of being started, so a wrong call shows as the default PATH.
QString writeFakeShell(const QTemporaryDir& dir, const QString& profileLines) {
    // The script lives in the temporary folder and goes with it; its run log sits beside it as
    // "<path>.runs".
    const QString path = dir.filePath(QStringLiteral("shell"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n");
    // Each run appends one line before anything else, so even a run that exits or is killed at
    // once is counted by runsOf.
    file.write(QStringLiteral("echo run >> '%1.runs'\n").arg(path).toUtf8());
    // Any call other than exactly "-lc <command>" exits nonzero before the profile runs, so the
    // query gets no answer and path() falls back to defaultPath().
    file.write("[ \"$#\" = 2 ] && [ \"$1\" = -lc ] || exit 64\n");
    file.write(profileLines.toUtf8());
    // exec replaces the script with a plain sh that runs the command, so the command sees whatever
    // PATH the profile set; the leading newline ends profile text that lacks its own.
    file.write("\nexec /bin/sh -c \"$2\"\n");
    file.close();
    // Without the execute bit, loginShellFrom would reject the script and the default login shell
    // would run instead, as the "file that is not executable" row shows.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

int runsOf(const QString& shell) {
    QFile file(shell + QStringLiteral(".runs"));
    // No log means the shell never ran, which counts as 0 runs.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // One newline per run, so two runs give 2.
    return int(file.readAll().count('\n'));
}

std::shared_ptr<ShellEnvironment> environmentWith(const QString& shell,
                                                  std::chrono::milliseconds limit = 10'000ms) {
    return std::make_shared<ShellEnvironment>(
        ShellEnvironment::Options{.recordedShell = shell, .pathQueryTimeLimit = limit});
}

// What count readers of path() on threads of their own were given.
std::vector<QString> readAtOnce(const ShellEnvironment& environment, size_t count) {
    // Each thread writes only its own slot, so no lock is needed.
    std::vector<QString> seen(count);
    std::vector<std::thread> readers;
    for (QString& slot : seen)
        readers.emplace_back([&environment, &slot] { slot = environment.path(); });
    for (std::thread& reader : readers)
        reader.join();
    return seen;
}

} // namespace

class TestShellEnvironment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so a shared instance set by one test never reaches the next.
    void cleanup() { ShellEnvironment::setShared(nullptr); }

    void loginShellFromTheRecordedShell_data();
    void loginShellFromTheRecordedShell();
    void userLoginShellIsAnExecutable();
    void pathFromTheLoginShell_data();
    void pathFromTheLoginShell();
    void hangingProfileGivesTheDefaultPath();
    void pathIsComputedOnce();
    void failedQueryIsNotRetried();
    void concurrentFirstReadersAgree();
    void startedQueryServesEveryReader();
    void invalidateDropsAQueryUnderWay();
    void environmentDiffersOnlyInPath();
    void sharedInstanceIsReplaceable();
};

void TestShellEnvironment::loginShellFromTheRecordedShell_data() {
    // "%1" is filled in inside the test function, because the temporary folder exists only there.
    QTest::addColumn<std::optional<QString>>("recorded"); // "%1" = a temporary folder
    QTest::addColumn<QString>("expected");

    const QString fallback = ShellEnvironment::defaultLoginShell();
    QTest::newRow("no entry") << std::optional<QString>() << fallback;
    QTest::newRow("empty shell field") << std::optional<QString>(QString()) << fallback;
    // The ".." segment stays in the expected value: a usable path is returned as given, not
    // normalised.
    QTest::newRow("executable file, used unchanged")
        << std::optional<QString>(QStringLiteral("%1/bin/../bin/fish"))
        << QStringLiteral("%1/bin/../bin/fish");
    // A symbolic link is kept as the link's own path, not resolved to its target.
    QTest::newRow("link to an executable, used unchanged")
        << std::optional<QString>(QStringLiteral("%1/bin/link")) << QStringLiteral("%1/bin/link");
    QTest::newRow("missing file") << std::optional<QString>(QStringLiteral("%1/bin/zsh")) << fallback;
    QTest::newRow("file that is not executable")
        << std::optional<QString>(QStringLiteral("%1/bin/plain")) << fallback;
    QTest::newRow("folder") << std::optional<QString>(QStringLiteral("%1/bin")) << fallback;
    // A relative path is rejected even if it would name a file relative to the working folder.
    QTest::newRow("relative path") << std::optional<QString>(QStringLiteral("bin/sh")) << fallback;
}

void TestShellEnvironment::loginShellFromTheRecordedShell() {
    QFETCH(std::optional<QString>, recorded);
    QFETCH(QString, expected);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // bin/fish is a copy of /bin/sh, so it is a real executable; bin/link points at it, bin/plain
    // is empty with no execute bit, and bin itself serves the "folder" row.
    QVERIFY(QDir(temporary.path()).mkdir(QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), temporary.filePath(QStringLiteral("bin/fish"))));
    QVERIFY(QFile::link(temporary.filePath(QStringLiteral("bin/fish")),
                        temporary.filePath(QStringLiteral("bin/link"))));
    QFile plain(temporary.filePath(QStringLiteral("bin/plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(plain.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // arg() is applied only where "%1" appears, because QString::arg on text without placeholders
    // warns and leaves the text unchanged.
    if (recorded && recorded->contains(QLatin1String("%1")))
        recorded = recorded->arg(temporary.path());
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(temporary.path());
    // The static lookup and the constructor must agree on every row that has a recorded shell.
    QCOMPARE(ShellEnvironment::loginShellFrom(recorded), expected);
    // Without a recorded shell of its own, an environment asks the password database instead.
    if (recorded)
        QCOMPARE(ShellEnvironment(ShellEnvironment::Options{.recordedShell = recorded}).loginShell(),
                 expected);
}

void TestShellEnvironment::userLoginShellIsAnExecutable() {
    const QString shell = ShellEnvironment::userLoginShell();
    // The shell must be absolute and executable; its text is printed if either check fails.
    QVERIFY2(shell.startsWith(QLatin1Char('/')), qPrintable(shell));
    QVERIFY2(QFileInfo(shell).isExecutable(), qPrintable(shell));
    // A default-constructed environment must use the same shell as the static lookup.
    QCOMPARE(ShellEnvironment().loginShell(), shell);
}

void TestShellEnvironment::pathFromTheLoginShell_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<std::optional<QString>>("answer"); // of readLoginPath(); "%1" = this process's PATH

    // Wraps a UTF-8 literal as an answer, which keeps the rows short.
    const auto path = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("profile sets PATH")
        << QStringLiteral("PATH=/opt/tool/bin:/usr/bin:/bin") << path("/opt/tool/bin:/usr/bin:/bin");
    // An empty profile leaves the PATH the script inherited, so the answer is this process's own
    // PATH.
    QTest::newRow("profile leaves this process's PATH") << QString() << path("%1");
    // Output printed before PATH is set must not become part of the answer, with or without a line
    // break of its own.
    QTest::newRow("profile prints a greeting first")
        << QStringLiteral("echo 'Welcome back!'; echo; PATH=/opt/tool/bin:/bin")
        << path("/opt/tool/bin:/bin");
    QTest::newRow("greeting without a line break")
        << QStringLiteral("printf 'Hello '; PATH=/a:/b") << path("/a:/b");
    // Standard error output is not mixed into the answer.
    QTest::newRow("profile writes to standard error")
        << QStringLiteral("echo 'no such file' >&2; PATH=/a") << path("/a");
    // Blanks around the value are trimmed: " /a:/b " gives "/a:/b".
    QTest::newRow("blanks around PATH removed") << QStringLiteral("PATH=' /a:/b '") << path("/a:/b");
    // read gets end of input at once, so $answer is empty and the query never waits on input.
    QTest::newRow("profile reading input gets end of input")
        << QStringLiteral("read answer; PATH=\"/answer-$answer\"") << path("/answer-");
    QTest::newRow("PATH in UTF-8") << QString::fromUtf8("PATH=\"/home/j\xC3\xB6rg/bin:/bin\"")
                                   << path("/home/j\xC3\xB6rg/bin:/bin");
    // Each remaining row gives no answer, and then path() must give defaultPath().
    QTest::newRow("shell exits with 1") << QStringLiteral("exit 1") << std::optional<QString>();
    QTest::newRow("shell prints nothing") << QStringLiteral("exit 0") << std::optional<QString>();
    QTest::newRow("empty PATH") << QStringLiteral("PATH=") << std::optional<QString>();
    QTest::newRow("PATH that is not UTF-8")
        << QStringLiteral("PATH=\"$(printf '/b\\377d')\"") << std::optional<QString>();
    // $$ is the script's own process, so the shell dies by signal before running the command.
    QTest::newRow("shell ended by a signal") << QStringLiteral("kill -KILL $$") << std::optional<QString>();
}

void TestShellEnvironment::pathFromTheLoginShell() {
    QFETCH(QString, profile);
    QFETCH(std::optional<QString>, answer);
    // The PATH is read at the time of the test, since that is what the script inherits.
    if (answer && answer->contains(QLatin1String("%1")))
        answer = answer->arg(qEnvironmentVariable("PATH"));

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const auto environment = environmentWith(writeFakeShell(temporary, profile));
    // readLoginPath() gives the raw answer; path() must equal it or, when there is none,
    // defaultPath().
    QCOMPARE(environment->readLoginPath(), answer);
    QCOMPARE(environment->path(), answer.value_or(ShellEnvironment::defaultPath()));
}

void TestShellEnvironment::hangingProfileGivesTheDefaultPath() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // A 30-second sleep against a 300 ms limit: path() must give up and return the default.
    const auto environment = environmentWith(writeFakeShell(temporary, QStringLiteral("sleep 30")), 300ms);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(environment->path(), ShellEnvironment::defaultPath());
    // A bound of 10 s is well under the 30 s sleep, so a path() that waited for the shell fails
    // here, while slow scheduling still passes.
    QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
}

void TestShellEnvironment::pathIsComputedOnce() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString shell = writeFakeShell(temporary, QStringLiteral("PATH=/first"));
    const auto environment = environmentWith(shell);

    // Two path() calls and one environment() call must share one run: the answer is cached.
    QCOMPARE(environment->path(), QStringLiteral("/first"));
    QCOMPARE(environment->path(), QStringLiteral("/first"));
    QCOMPARE(environment->environment().value(QStringLiteral("PATH")), QStringLiteral("/first"));
    QCOMPARE(runsOf(shell), 1);

    // invalidate() empties the cache, so the next path() runs the shell again, making 2 runs.
    environment->invalidate();
    QCOMPARE(environment->path(), QStringLiteral("/first"));
    QCOMPARE(runsOf(shell), 2);
}

void TestShellEnvironment::failedQueryIsNotRetried() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString shell = writeFakeShell(temporary, QStringLiteral("exit 1"));
    const auto environment = environmentWith(shell);

    // A failed query is cached as well: the second call returns the default without a second run.
    QCOMPARE(environment->path(), ShellEnvironment::defaultPath());
    QCOMPARE(environment->path(), ShellEnvironment::defaultPath());
    QCOMPARE(runsOf(shell), 1);
}

void TestShellEnvironment::concurrentFirstReadersAgree() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString shell = writeFakeShell(temporary, QStringLiteral("PATH=/shared"));
    const auto environment = environmentWith(shell);

    // Eight readers start together on a cold cache.
    for (const QString& value : readAtOnce(*environment, 8))
        QCOMPARE(value, QStringLiteral("/shared"));
    // Readers that all found the cache empty may each have asked; afterwards nobody asks again.
    const int runs = runsOf(shell);
    // Between 1 run, if the first query served everyone, and 8, one per reader.
    QVERIFY(runs >= 1 && runs <= 8);
    QCOMPARE(environment->path(), QStringLiteral("/shared"));
    QCOMPARE(runsOf(shell), runs);
}

void TestShellEnvironment::startedQueryServesEveryReader() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString shell = writeFakeShell(temporary, QStringLiteral("sleep 0.2; PATH=/begun"));
    const auto environment = environmentWith(shell);

    // The second call while the first query is still running starts no second shell, as the single
    // run below confirms.
    environment->startPathQuery();
    environment->startPathQuery();
    // knownPath() reads the cache without waiting, so it is still empty while the profile sleeps
    // 0.2 s.
    QCOMPARE(environment->knownPath(), std::nullopt);
    // Readers arriving mid-query wait for that query instead of starting their own.
    for (const QString& value : readAtOnce(*environment, 4))
        QCOMPARE(value, QStringLiteral("/begun"));
    QCOMPARE(environment->knownPath(), QStringLiteral("/begun"));
    QCOMPARE(runsOf(shell), 1);
}

// A profile changed while the query runs: the answer begun before invalidate() is not kept.
void TestShellEnvironment::invalidateDropsAQueryUnderWay() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // "value" holds the PATH the profile will set; "read" appears once the running shell has read
    // it.
    const QString value = temporary.filePath(QStringLiteral("value"));
    const QString read = temporary.filePath(QStringLiteral("read"));
    QFile file(value);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/old");
    file.close();
    // The profile reads the value, signals by appending to "read", then sleeps 0.3 s before
    // setting PATH, so the test can change the file after it was read but before the answer is
    // ready.
    const QString shell = writeFakeShell(
        temporary, QStringLiteral("v=$(cat '%1'); echo >> '%2'; sleep 0.3; PATH=$v").arg(value, read));
    const auto environment = environmentWith(shell);

    environment->startPathQuery();
    // Waits until the first run has read "/old", so the change below comes after that read.
    QTRY_VERIFY(QFile::exists(read));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("/new");
    file.close();
    // invalidate() during the run empties knownPath(), and path() runs the shell again, which
    // reads "/new".
    environment->invalidate();
    QCOMPARE(environment->knownPath(), std::nullopt);
    QCOMPARE(environment->path(), QStringLiteral("/new"));
    // Two runs: the dropped one and the new one.
    QCOMPARE(runsOf(shell), 2);
}

void TestShellEnvironment::environmentDiffersOnlyInPath() {
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    // The probe value has '=', a space and bytes beyond ASCII, to show that values pass to
    // children unchanged.
    const test::ScopedEnv probe("TOVIK_SHELL_PROBE", QByteArray("x=y \xE2\x9C\x93"));
    const auto environment = environmentWith(writeFakeShell(temporary, QStringLiteral("PATH=/login/bin")));

    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment children = environment->environment();
    QCOMPARE(children.value(QStringLiteral("PATH")), QStringLiteral("/login/bin"));
    QCOMPARE(children.value(QStringLiteral("TOVIK_SHELL_PROBE")), QStringLiteral("x=y \u2713"));
    // Apart from PATH, the keys and values must match this process's environment exactly.
    QStringList ownKeys = own.keys();
    ownKeys.removeAll(QStringLiteral("PATH"));
    QStringList childKeys = children.keys();
    childKeys.removeAll(QStringLiteral("PATH"));
    QCOMPARE(childKeys, ownKeys);
    for (const QString& key : ownKeys)
        QCOMPARE(children.value(key), own.value(key));

    // Without PATH of its own, this process's children still get the login PATH.
    const test::ScopedEnv noPath("PATH", std::nullopt);
    // The cached login PATH is still used after this process's own PATH is removed.
    QCOMPARE(environment->environment().value(QStringLiteral("PATH")), QStringLiteral("/login/bin"));
}

void TestShellEnvironment::sharedInstanceIsReplaceable() {
    // shared() creates an instance on first use and returns that same instance afterwards.
    const std::shared_ptr<ShellEnvironment> original = ShellEnvironment::shared();
    QCOMPARE(ShellEnvironment::shared(), original);

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const auto fake = environmentWith(writeFakeShell(temporary, QStringLiteral("PATH=/fake")));
    // A replacement set with setShared() is what shared() returns, along with its PATH.
    ShellEnvironment::setShared(fake);
    QCOMPARE(ShellEnvironment::shared(), fake);
    QCOMPARE(ShellEnvironment::shared()->path(), QStringLiteral("/fake"));

    // Clearing the override makes the next shared() build a new instance, which uses the user's
    // login shell.
    ShellEnvironment::setShared(nullptr);
    const std::shared_ptr<ShellEnvironment> fresh = ShellEnvironment::shared();
    QVERIFY(fresh != fake);
    QCOMPARE(fresh->loginShell(), ShellEnvironment::userLoginShell());
}

QTEST_GUILESS_MAIN(TestShellEnvironment)
#include "tst_shellenvironment.moc"
