/*
 * Tests LatestFile's version parsing, pattern parsing and its search for the best matching file or
 * folder under a root, mostly through table-driven QTest slots. The search tests build a small
 * tree in a fresh QTemporaryDir with make, give chosen files fixed modification times with
 * setModified, then call relativeFound. relativeFound runs LatestFile::find and turns the hit back
 * into a path relative to the root, so each row can state its expected result as a short string.
 * The rows pin down the ranking: a higher version number beats a later date, any version beats
 * none, and a later date settles equal or absent versions. The rows also fix the depth limit,
 * skipped folder names, hidden entries, links, and the inputs that find nothing.
 */
#include "core/model/LatestFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Creates a file (and its folders) below root; a name ending in "/" makes a folder.
void make(const QString& root, const QString& relative) {
    // A relative name ending in "/" is made as a folder together with all its parents. Otherwise
    // the parent folders are made first, because opening a QFile does not create missing folders.
    // QVERIFY failing here returns only from this helper, but QTest still records the failure for
    // the running test.
    const QString path = root + QLatin1Char('/') + relative;
    if (relative.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    // Opening for writing creates an empty file, which is closed when the QFile leaves scope.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    // setFileTime works only on an open file, so the file is opened first. This is done after
    // make, because creating a file stamps it with the current time.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

FileUrl folderUrl(const QString& path) {
    // Built with the folder flag set, as for every root passed to find in these tests.
    return FileUrl::fromLocalPath(path, true);
}

// The found entry relative to root ("a/Song.als", "Song.logicx/"), or "" for none.
QString relativeFound(const QString& root, const QString& pattern, int depth) {
    const std::optional<FileUrl> found = LatestFile::find(folderUrl(root), pattern, depth);
    if (!found)
        return {};
    // Example: with root "/tmp/r" and a hit "/tmp/r/a/Song.als", the prefix "/tmp/r/" is cut off
    // and "a/Song.als" is returned. A hit outside the root keeps its full path behind "outside: ",
    // so it can never equal an expected relative name.
    const QString prefix = root + QLatin1Char('/');
    const QString path = found->path();
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QStringLiteral("outside: ") + path;
}

// The times are fixed and in UTC, so the order of older and newer never depends on the clock or
// time zone of the test machine.
const QDateTime older = QDateTime(QDate(2023, 1, 1), QTime(10, 0), Qt::UTC);
const QDateTime newer = QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);

} // namespace

class TestLatestFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows show two rules. An ASCII number right after "v" or "V", anywhere in the name, wins,
    // and the last such number counts ("take_v2_v3" gives 3). Only when no v number exists is a
    // trailing number after "_", ".", " " or "-" taken. If a v number overflows qint64, the result
    // is none and the trailing rule is not tried.
    void versionNumber_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("expected"); // -1 for none

        QTest::newRow("underscore and leading zero") << "take_07" << qint64(7);
        QTest::newRow("full stop left in the name without extension") << "take.2" << qint64(2);
        QTest::newRow("space before the trailing number") << "mix 12" << qint64(12);
        QTest::newRow("hyphen before the trailing number") << "mix-3" << qint64(3);
        QTest::newRow("word after the separator") << "take-final" << qint64(-1);
        QTest::newRow("digits without a separator") << "demo2" << qint64(-1);
        QTest::newRow("no digits") << "mix" << qint64(-1);
        QTest::newRow("last v number wins") << "take_v2_v3" << qint64(3);
        QTest::newRow("v inside a word counts") << "dev2 mix" << qint64(2);
        QTest::newRow("upper-case V") << "Song_V10_old" << qint64(10);
        QTest::newRow("v number beats a trailing number") << "Song_v4_final_9" << qint64(4);
        QTest::newRow("v without digits leaves the trailing rule") << "vocals_5" << qint64(5);
        // This is the largest qint64. The row below adds one to it, so that v number overflows.
        QTest::newRow("largest signed 64-bit number")
            << "v9223372036854775807" << qint64(9223372036854775807);
        QTest::newRow("v number too large is none, trailing rule not tried")
            << "take_v9223372036854775808_3" << qint64(-1);
        QTest::newRow("trailing number too large") << "take_99999999999999999999" << qint64(-1);
        QTest::newRow("non-ASCII digits are no version") << QString::fromUtf8("take_v\u0663") << qint64(-1);
        QTest::newRow("empty name") << "" << qint64(-1);
    }
    void versionNumber() {
        QFETCH(QString, name);
        QFETCH(qint64, expected);
        // value_or(-1) maps "no version" onto the -1 used in the expected column.
        QCOMPARE(LatestFile::versionNumber(name).value_or(-1), expected);
    }

    // The text is split at commas. Each piece is trimmed and lower-cased, and empty pieces are
    // dropped, while spaces inside a piece are kept ("Take *.wav" becomes "take *.wav").
    void patterns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("only a comma") << "," << QStringList();
        QTest::newRow("blank pieces") << " , \t, " << QStringList();
        QTest::newRow("two patterns with spaces") << "*.blend, *.c4d" << QStringList{"*.blend", "*.c4d"};
        QTest::newRow("lower-cased") << "*.WAV" << QStringList{"*.wav"};
        QTest::newRow("empty pieces between commas") << "*.als,,*.rpp," << QStringList{"*.als", "*.rpp"};
        QTest::newRow("inner spaces stay") << " Take *.wav " << QStringList{"take *.wav"};
    }
    void patterns() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(LatestFile::patterns(text), expected);
    }

    // Matching is checked through find on a tree holding only the named file, so the expected hit
    // is the file name itself. The rows show that wildcards must cover the whole name, that "?"
    // and bracket sets work, that any pattern in the list may match, and that both sides are
    // lower-cased, including non-ASCII letters.
    void matchesPattern_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("found");

        QTest::newRow("pattern and name compared in lower case") << "*.WAV"
                                                                 << "Take.wav" << true;
        QTest::newRow("upper-case name") << "*.als"
                                         << "SONG.ALS" << true;
        QTest::newRow("question mark") << "take?.wav"
                                       << "take1.wav" << true;
        QTest::newRow("bracket expression") << "take[0-4].wav"
                                            << "take7.wav" << false;
        QTest::newRow("second pattern of a list") << "*.blend, *.c4d"
                                                  << "scene.c4d" << true;
        QTest::newRow("extension must end the name") << "*.als"
                                                     << "song.als.bak" << false;
        QTest::newRow("no pattern finds nothing") << " , "
                                                  << "song.als" << false;
        QTest::newRow("non-ASCII name lower-cased")
            << QString::fromUtf8("\u00c9t\u00e9*.als") << QString::fromUtf8("\u00e9T\u00c9 mix.als") << true;
    }
    void matchesPattern() {
        QFETCH(QString, pattern);
        QFETCH(QString, fileName);
        QFETCH(bool, found);
        QTemporaryDir root;
        make(root.path(), fileName);
        // A depth of 2 is enough here, since every file sits directly in the root.
        QCOMPARE(relativeFound(root.path(), pattern, 2), found ? fileName : QString());
    }

    // Depth counts the folders entered below the root: 0 looks only at the root's own entries, and
    // 2 reaches "a/b/x.als" but not "a/b/c/x.als". A negative depth acts like 0. The listed folder
    // names are skipped at any level and in any letter case, but only as whole names. Entries
    // starting with "." are skipped as well.
    void depthAndSkippedFolders_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("found");

        QTest::newRow("own entry at depth 0") << "x.als" << 0 << true;
        QTest::newRow("subfolder at depth 0") << "a/x.als" << 0 << false;
        QTest::newRow("two subfolders down at depth 2") << "a/b/x.als" << 2 << true;
        QTest::newRow("three subfolders down at depth 2") << "a/b/c/x.als" << 2 << false;
        QTest::newRow("three subfolders down at depth 3") << "a/b/c/x.als" << 3 << true;
        QTest::newRow("negative depth keeps to the folder") << "a/x.als" << -1 << false;
        QTest::newRow("Backups") << "Backups/x.als" << 2 << false;
        QTest::newRow("LIBRARY in upper case") << "LIBRARY/x.als" << 2 << false;
        QTest::newRow("skipped name deeper down") << "a/Autosave/x.als" << 2 << false;
        QTest::newRow("node_modules") << "node_modules/x.als" << 2 << false;
        QTest::newRow("name with a space") << "Freeze Files/x.als" << 2 << false;
        QTest::newRow("render") << "render/x.als" << 2 << false;
        QTest::newRow("only whole names are skipped") << "renders2/x.als" << 2 << true;
        QTest::newRow("hidden folder") << ".stash/x.als" << 2 << false;
        QTest::newRow("hidden file") << ".x.als" << 2 << false;
    }
    void depthAndSkippedFolders() {
        QFETCH(QString, file);
        QFETCH(int, depth);
        QFETCH(bool, found);
        QTemporaryDir root;
        make(root.path(), file);
        QCOMPARE(relativeFound(root.path(), QStringLiteral("*.als"), depth), found ? file : QString());
    }

    // The first file gets the older time and the second the newer one. In the third row a trailing
    // "3" and a "v3" count as the same version, so the date decides, even though the older file
    // lies one folder deeper.
    void newest_data() {
        QTest::addColumn<QString>("olderFile");
        QTest::addColumn<QString>("newerFile");
        QTest::addColumn<QString>("expected");

        QTest::newRow("higher version wins over a later date") << "Song_v10_old.als"
                                                               << "Song_v2.als"
                                                               << "Song_v10_old.als";
        QTest::newRow("any version beats none") << "mix_v1.als"
                                                << "mix.als"
                                                << "mix_v1.als";
        QTest::newRow("same version, later date wins") << "a/take_3.als"
                                                       << "take_v3.als"
                                                       << "take_v3.als";
        QTest::newRow("no versions, later date wins") << "first.als"
                                                      << "b/second.als"
                                                      << "b/second.als";
    }
    void newest() {
        QFETCH(QString, olderFile);
        QFETCH(QString, newerFile);
        QFETCH(QString, expected);
        QTemporaryDir root;
        make(root.path(), olderFile);
        make(root.path(), newerFile);
        setModified(root.filePath(olderFile), older);
        setModified(root.filePath(newerFile), newer);
        QCOMPARE(relativeFound(root.path(), QStringLiteral("*.als"), 2), expected);
    }

    // All four files have no version and the same time, so only their listing order can decide.
    // The expected name is taken from a QDirIterator listing rather than assumed to be
    // alphabetical.
    void fullTieKeepsTheFirstListed() {
        QTemporaryDir root;
        const QStringList names = {"one.als", "two.als", "three.als", "four.als"};
        for (const QString& name : names) {
            make(root.path(), name);
            setModified(root.filePath(name), older);
        }
        // The scan takes entries in the file system's own order, as this listing does.
        QDirIterator listing(root.path(), QDir::Files | QDir::NoDotAndDotDot);
        QVERIFY(listing.hasNext());
        const QString first = QFileInfo(listing.next()).fileName();
        QCOMPARE(relativeFound(root.path(), QStringLiteral("*.als"), 2), first);
    }

    // The inner "Song_v9.logicx" would win on its version if the scan went into the matching
    // folder. The outer folder is found instead, and it comes back as a folder URL.
    void matchingFolderIsACandidateAndNotEntered() {
        QTemporaryDir root;
        make(root.path(), QStringLiteral("Song.logicx/Alternatives/Song_v9.logicx"));
        const std::optional<FileUrl> found =
            LatestFile::find(folderUrl(root.path()), QStringLiteral("*.logicx"), 2);
        QVERIFY(found);
        QCOMPARE(found->text(), FileUrl::fromLocalPath(root.filePath("Song.logicx"), true).text());
    }

    // Neither link may be followed: "linked" leads to a tree holding x.als, and "loop" points back
    // at the root. So the expected result is empty.
    void linkedFolderIsNotEntered() {
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        make(elsewhere.path(), QStringLiteral("x.als"));
        QVERIFY(QFile::link(elsewhere.path(), root.filePath("linked")));
        // A link back up the tree would loop without this rule.
        QVERIFY(QFile::link(root.path(), root.filePath("loop")));
        QCOMPARE(relativeFound(root.path(), QStringLiteral("*.als"), 2), QString());
    }

    void unusableFolderFindsNothing_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");

        QTest::newRow("missing folder") << "missing/"
                                        << "*.als";
        QTest::newRow("folder is a file") << "x.als"
                                          << "*.als";
        QTest::newRow("empty pattern text") << ""
                                            << "";
        QTest::newRow("pattern text of blanks and commas") << ""
                                                           << " , ";
    }
    // The root always holds x.als, so each row fails only because of its folder or its pattern
    // text. Here the URL is built with the folder flag unset, and an empty folder column means the
    // root itself.
    void unusableFolderFindsNothing() {
        QFETCH(QString, folder);
        QFETCH(QString, pattern);
        QTemporaryDir root;
        make(root.path(), QStringLiteral("x.als"));
        const QString path = folder.isEmpty() ? root.path() : root.filePath(folder);
        QCOMPARE(LatestFile::find(FileUrl::fromLocalPath(path, false), pattern, 2), std::nullopt);
    }

    void nonFileUrlFindsNothing() {
        // fromText returns an optional URL, which is checked before use. A web address finds
        // nothing even with the pattern "*", which would match any name.
        const std::optional<FileUrl> web = FileUrl::fromText(QStringLiteral("https://example.com/"));
        QVERIFY(web);
        QCOMPARE(LatestFile::find(*web, QStringLiteral("*"), 2), std::nullopt);
    }
};

// The test class is declared in this .cpp file with Q_OBJECT, so the generated moc file must be
// included at its end.
QTEST_GUILESS_MAIN(TestLatestFile)
#include "tst_latestfile.moc"
