/*
 * Checks GitStatus three ways: parse against hand-written porcelain v2 style output, summary and
 * isClean against built values, and read against real repositories that the git command line
 * builds in temporary folders. The helper sh runs every setup line. makeClone gives each real case
 * the same start, a clone that tracks a bare upstream. gitStatus is checked to take the first step
 * folder that is a repository. initTestCase must run first: it gives the setup commits a git
 * identity and skips everything when git is missing. The last test watches the index file's inode
 * to show that read leaves the index alone.
 */
#include "core/engine/CommandRunner.h"
#include "core/engine/GitStatus.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tovik;

Q_DECLARE_METATYPE(GitStatus)
Q_DECLARE_METATYPE(std::optional<GitStatus>)

namespace {

// Builds a GitStatus in field order: the branch (nullopt when detached or unknown), changed files,
// commits ahead, commits behind, and whether an upstream is set.
GitStatus status(std::optional<QString> branch, qint64 changed, qint64 ahead, qint64 behind, bool upstream) {
    return GitStatus{std::move(branch), changed, ahead, behind, upstream};
}

// Runs a shell line in a folder, for setting repositories up; git's identity comes from the
// environment set in initTestCase.
bool sh(const QString& folder, const QString& line) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -e stops the line at its first failing command and -c runs the text, so one exit code
    // reports the whole chain; a setup that hangs is given up after 30 seconds.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), line});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        // Because the channels are merged, git's error text lands in this warning, so a failed
        // setup shows its reason.
        qWarning().noquote() << line << "failed:" << process.readAll();
        return false;
    }
    return true;
}

quint64 inodeOf(const QString& path) {
    struct stat info {};
    // Returns 0 when stat fails, which the caller treats as no answer. Git writes a new index file
    // and renames it into place, so a rewrite shows up as a new inode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

Step stepIn(const QString& folder) {
    Step s;
    s.id = QUuid::createUuid();
    // gitStatus looks at each step's folder, so a RunCommand step is enough to point it at one.
    s.kind = kind::RunCommand{QStringLiteral("make"), FileUrl::fromLocalPath(folder, true)};
    return s;
}

} // namespace

class TestGitStatus : public QObject {
    Q_OBJECT

private:
    // One runner, shared by every test that calls read or gitStatus.
    CommandRunner m_runner;

    // A bare upstream with one commit on main, and a clone of it that tracks it.
    bool makeClone(const QTemporaryDir& root) {
        // Cloning the empty upstream prints a warning on stderr, hence the redirect, and seed
        // creates main itself before pushing. work is cloned after the push, so its main tracks
        // origin/main and starts clean and even.
        return sh(root.path(), "git init -q --bare -b main upstream.git"
                               " && git clone -q upstream.git seed 2>/dev/null"
                               " && cd seed && git checkout -q -b main && echo one > readme && git add readme"
                               " && git commit -qm one && git push -q origin main"
                               " && cd .. && git clone -q upstream.git work");
    }

private Q_SLOTS:
    void initTestCase() {
        // The setup commits need an author and a committer; setting them in the environment keeps
        // the user's git config out of it, and GIT_CONFIG_NOSYSTEM does the same for the system
        // config.
        qputenv("GIT_AUTHOR_NAME", "Test");
        qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
        qputenv("GIT_COMMITTER_NAME", "Test");
        qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // A skip in initTestCase skips every test in the class.
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            QSKIP("git is not installed");
    }

    void parse_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<GitStatus>("expected");
        // Empty output gives no branch, no counts and no upstream.
        QTest::newRow("empty output") << QString() << status(std::nullopt, 0, 0, 0, false);
        QTest::newRow("branch without upstream") << "# branch.oid 1234abcd\n# branch.head main\n"
                                                 << status("main", 0, 0, 0, false);
        QTest::newRow("detached") << "# branch.oid 1234abcd\n# branch.head (detached)\n"
                                  << status(std::nullopt, 0, 0, 0, false);
        // A head line with nothing after it gives an empty branch, which differs from the nullopt
        // of a detached head.
        QTest::newRow("empty branch name is not detached") << "# branch.head \n"
                                                           << status("", 0, 0, 0, false);
        QTest::newRow("upstream and counts")
            << "# branch.head dev\n# branch.upstream origin/dev\n# branch.ab +3 -0\n"
            << status("dev", 0, 3, 0, true);
        // Lines ending in CRLF parse the same as LF: "-12" still gives behind 12.
        QTest::newRow("behind")
            << "# branch.head dev\r\n# branch.upstream origin/dev\r\n# branch.ab +0 -12\r\n"
            << status("dev", 0, 0, 12, true);
        // With no number, ahead and behind both read as 0, and with no upstream line, upstream
        // stays false.
        QTest::newRow("unreadable counts are zero") << "# branch.ab +x -\n"
                                                    << status(std::nullopt, 0, 0, 0, false);
        // The ordinary, renamed, unmerged and untracked entries each add one, giving 4; the
        // ignored "!" entry adds none.
        QTest::newRow("changed, moved, unmerged and untracked count; ignored does not")
            << "1 .M N... 100644 100644 100644 a a a.txt\n"
               "2 R. N... 100644 100644 100644 a a R100 new.txt\told.txt\n"
               "u UU N... 100644 100644 100644 100644 a a a c.txt\n"
               "? new.txt\n"
               "! build/\n"
            << status(std::nullopt, 4, 0, 0, false);
        QTest::newRow("a later head line wins") << "# branch.head one\n# branch.head two\n"
                                                << status("two", 0, 0, 0, false);
        // U+2028, U+2029, U+0085, vertical tab and form feed each end a line, so all four "?"
        // entries are counted: changed is 4.
        QTest::newRow("every Unicode line break splits")
            << QString("# branch.head main\u2028? a\u2029? b\u0085? c\x0b? d\x0c")
            << status("main", 4, 0, 0, false);
    }
    void parse() {
        QFETCH(QString, output);
        QFETCH(GitStatus, expected);
        QCOMPARE(GitStatus::parse(output), expected);
    }

    void summary_data() {
        QTest::addColumn<GitStatus>("status");
        QTest::addColumn<QString>("summary");
        // Parts are joined by " · ", and each one is left out when its count is zero; a set
        // upstream adds no text.
        QTest::newRow("clean and even") << status("main", 0, 0, 0, true) << "main";
        QTest::newRow("no upstream") << status("main", 0, 0, 0, false) << "main · no upstream";
        // A detached head reads as "detached HEAD" and still gets the no-upstream part.
        QTest::newRow("detached") << status(std::nullopt, 0, 0, 0, false) << "detached HEAD · no upstream";
        QTest::newRow("everything") << status("dev", 2, 3, 1, true) << "dev · 2 changed · 3 ahead · 1 behind";
        QTest::newRow("ahead only") << status("dev", 0, 3, 0, true) << "dev · 3 ahead";
    }
    void summary() {
        QFETCH(GitStatus, status);
        QFETCH(QString, summary);
        QCOMPARE(status.summary(), summary);
        // isClean depends on changed files alone, not on ahead or behind.
        QCOMPARE(status.isClean(), status.changedFiles == 0);
    }

    void realRepositories_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<std::optional<GitStatus>>("expected");
        // An empty setup leaves the fresh clone as makeClone made it.
        QTest::newRow("clean, even with upstream")
            << QString() << std::optional(status("main", 0, 0, 0, true));
        QTest::newRow("two commits ahead")
            << "echo a > a && git add a && git commit -qm a && echo b > b && git add b && git commit -qm b"
            << std::optional(status("main", 0, 2, 0, true));
        // The new commit reaches upstream through a second clone. The fetch updates work's
        // remote-tracking branch, and the behind count comes from that branch.
        QTest::newRow("one commit behind")
            << "cd .. && git clone -q upstream.git other && cd other && echo c > c && git add c"
               " && git commit -qm c && git push -q origin main && cd ../work && git fetch -q"
            << std::optional(status("main", 0, 0, 1, true));
        // The changed readme, the staged new file and the untracked file count once each: 3.
        QTest::newRow("changed, staged and untracked")
            << "echo changed >> readme && echo new > staged && git add staged && echo x > untracked"
            << std::optional(status("main", 3, 0, 0, true));
        // A detached head loses both the branch and the upstream.
        QTest::newRow("detached head")
            << "git checkout -q --detach" << std::optional(status(std::nullopt, 0, 0, 0, false));
        QTest::newRow("branch without upstream")
            << "git checkout -q -b feature" << std::optional(status("feature", 0, 0, 0, false));
        // Removing .git makes read return nullopt instead of a status.
        QTest::newRow("not a repository") << "rm -rf .git" << std::optional<GitStatus>();
    }
    void realRepositories() {
        QFETCH(QString, setup);
        QFETCH(std::optional<GitStatus>, expected);
        QTemporaryDir root;
        QVERIFY(makeClone(root));
        const QString work = root.filePath(QStringLiteral("work"));
        // The setup runs inside work, the tracking clone.
        if (!setup.isEmpty())
            QVERIFY(sh(work, setup));
        QCOMPARE(GitStatus::read(FileUrl::fromLocalPath(work, true), m_runner), expected);
    }

    void missingFolderHasNoStatus() {
        QTemporaryDir root;
        QCOMPARE(GitStatus::read(FileUrl::fromLocalPath(root.filePath("gone"), true), m_runner),
                 std::nullopt);
    }

    void workspaceAsksItsFoldersInTurn() {
        QTemporaryDir root;
        QVERIFY(makeClone(root));
        QVERIFY(sh(root.path(), "mkdir plain && cd work && git checkout -q -b second"));
        Workspace site;
        site.steps = {stepIn(root.filePath("plain")), stepIn(root.filePath("work")),
                      stepIn(root.filePath("seed"))};
        // plain is not a repository and is passed over. work answers with its new branch and no
        // upstream, so the first folder that is a repository decides, ahead of seed.
        QCOMPARE(gitStatus(site, m_runner), std::optional(status("second", 0, 0, 0, false)));

        site.steps = {stepIn(root.filePath("plain"))};
        // No repository folder, or no steps at all, gives nullopt.
        QCOMPARE(gitStatus(site, m_runner), std::nullopt);
        site.steps.clear();
        QCOMPARE(gitStatus(site, m_runner), std::nullopt);
    }

    void statusNeverRewritesTheIndex() {
        // A file whose recorded stat data is stale makes a plain "git status" refresh and
        // rewrite the index; the launcher asks every few seconds and must never hold that lock.
        QTemporaryDir root;
        QVERIFY(makeClone(root));
        const QString work = root.filePath(QStringLiteral("work"));
        const QString index = work + QStringLiteral("/.git/index");
        // Setting readme's modification time to a fixed past instant makes the stat data in the
        // index stale while the file's content stays the same.
        QVERIFY(sh(work, "touch -d @1600000000 readme"));
        const quint64 before = inodeOf(index);
        QVERIFY(before != 0);

        // read still reports a clean tree, since the content is unchanged.
        QCOMPARE(GitStatus::read(FileUrl::fromLocalPath(work, true), m_runner),
                 std::optional(status("main", 0, 0, 0, true)));
        // The same inode shows that read wrote no new index.
        QCOMPARE(inodeOf(index), before);

        QVERIFY(sh(work, "git status --porcelain >/dev/null"));
        QVERIFY2(inodeOf(index) != before, "a plain status does rewrite it, or this test shows nothing");
    }
};

QTEST_GUILESS_MAIN(TestGitStatus)
#include "tst_gitstatus.moc"
