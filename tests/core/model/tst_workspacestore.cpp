/*
 * Exercises WorkspaceStore on real files in temporary folders: load and rawData on absent, empty
 * and broken files, the error texts built by describe and pathText, and save and replace writing
 * exactly encoded(list). Writes are checked for what survives them: new files and folders are
 * private, existing permissions and symbolic links stay, a failed or clashing write leaves the old
 * content, and no side file remains. Two tests run loads beside saves on other threads and require
 * every load to see a whole list. needsIDs is checked on raw bytes, and dataDirectory on the
 * TOVIK_DATA_DIR, XDG_DATA_HOME and HOME variables.
 */
#include "core/common/Json.h"
#include "core/model/WorkspaceJson.h"
#include "core/model/WorkspaceStore.h"
#include "support/TestSupport.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovik;
using test::ScopedEnv;

// Registers the two types used as QTest columns below, which QTest can only hold once the
// meta-type system knows them.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(tovik::json::CodingPath)

namespace {

// Ends the whole run with qFatal when the setup write fails or is short, so no test goes on with a
// file it did not get.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Returns an empty array when the file cannot be opened, so a missing file reads here like an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

FileUrl fileIn(const QTemporaryDir& dir, const QString& relative) {
    return FileUrl::fromLocalPath(dir.filePath(relative), false);
}

// Every call draws new random ids, so two workspaces with the same name still differ; each step
// opens a distinct path built from the name and the step's index.
Workspace workspaceNamed(const QString& name, int steps = 1) {
    Workspace w;
    w.id = QUuid::createUuid();
    w.name = name;
    for (int i = 0; i < steps; ++i) {
        Step s;
        s.id = QUuid::createUuid();
        s.kind =
            kind::OpenPath{FileUrl::fromLocalPath(QStringLiteral("/home/me/%1/%2").arg(name).arg(i), true)};
        w.steps.append(s);
    }
    return w;
}

// Wraps the fixture's content in brackets, making it the single element of a JSON array.
QByteArray fixture() {
    QFile file(test::sourcePath(QStringLiteral("tests/core/model/fixtures/every-kind-workspace.json")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return "[" + file.readAll() + "]";
}

// Lowers the largest file this process may write, so that a write fails for real even for
// root, whom permissions do not stop.
class FileSizeLimit final {
public:
    // The old limit is saved and SIGXFSZ ignored before the limit drops, so a write past the limit
    // fails with an error instead of the signal ending the process. Only the soft limit changes;
    // the hard limit stays.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores both the saved limit and the previous signal handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Not copyable, so exactly one object restores the saved state.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestWorkspaceStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyFiles_data() {
        QTest::addColumn<std::optional<QByteArray>>("content"); // none: no file
        // Each row must load as an empty list: no file, no bytes, or an empty array with white
        // space around it.
        QTest::newRow("no file") << std::optional<QByteArray>();
        QTest::newRow("zero bytes") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("empty array") << std::optional<QByteArray>("[]");
        QTest::newRow("empty array with blanks around it") << std::optional<QByteArray>(" \n\t[ ]\n\n");
    }

    void emptyFiles() {
        QFETCH(std::optional<QByteArray>, content);
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        if (content)
            writeFile(url.localPath(), *content);
        WorkspaceStore store(url);
        QVERIFY(store.load().isEmpty());
        // rawData gives back exactly the bytes that were read, white space included, and nothing
        // at all when there was no file.
        QCOMPARE(store.rawData(), content);
    }

    void brokenFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

        // Messages name the failing value by path: the first index shows as "workspace N" counting
        // from 1, later indexes as plain numbers counting from 1, all joined by " › ".
        QTest::newRow("third workspace without a name")
            << QByteArray(R"([{"name":"a"},{"name":"b"},{"steps":[]}])")
            << QStringLiteral("workspace 3 › name: missing");
        QTest::newRow("step kind without a type")
            << QByteArray(R"([{"name":"a","steps":[{"kind":{"type":"delay","seconds":1}},{"kind":{}}]}])")
            << QStringLiteral("workspace 1 › steps › 2 › kind › type: missing");
        QTest::newRow("step without a kind")
            << QByteArray(R"([{"name":"a"},{"name":"b","steps":[{"enabled":true}]}])")
            << QStringLiteral("workspace 2 › steps › 1 › kind: missing");
        QTest::newRow("unknown step type")
            << QByteArray(R"([{"name":"a","steps":[{"kind":{"type":"openWindow"}}]}])")
            << QStringLiteral("workspace 1 › steps › 1 › kind › type: Unknown Step.Kind type 'openWindow'");
        QTest::newRow("unknown condition type inside a waitFor")
            << QByteArray(
                   R"([{"name":"a","steps":[{"kind":{"type":"waitFor","condition":{"type":"cpuIdle"}}}]}])")
            << QStringLiteral(
                   "workspace 1 › steps › 1 › kind › condition › type: Unknown Condition type 'cpuIdle'");
        QTest::newRow("name of the wrong type")
            << QByteArray(R"([{"name":12}])")
            << QStringLiteral("workspace 1 › name: Expected to decode String but found number instead.");
        QTest::newRow("null where a value is required")
            << QByteArray(R"([{"name":null}])")
            << QStringLiteral("workspace 1 › name: Expected String value but found null instead.");
        QTest::newRow("invalid UUID")
            << QByteArray(R"([{"id":"not-a-uuid","name":"a"}])")
            << QStringLiteral("workspace 1 › id: Attempted to decode UUID from invalid UUID string.");
        QTest::newRow("invalid URL text")
            << QByteArray(R"([{"name":"a","steps":[{"kind":{"type":"openPath","path":"not a url"}}]}])")
            << QStringLiteral("workspace 1 › steps › 1 › kind › path: Invalid URL string.");
        QTest::newRow("application of a quitApps step without a value")
            << QByteArray(R"([{"name":"a"},{"name":"b","steps":[{"kind":{"type":"delay","seconds":1}},)"
                          R"({"kind":{"type":"quitApps","applications":[{"type":"name","value":"x"},)"
                          R"({"type":"name"}]}}]}])")
            << QStringLiteral("workspace 2 › steps › 2 › kind › applications › 2 › value: missing");
        QTest::newRow("argument that is not a string")
            << QByteArray(R"([{"name":"a","steps":[{"kind":{"type":"openApp","application":)"
                          R"({"type":"name","value":"x"},"args":["-v",3]}}]}])")
            << QStringLiteral(
                   "workspace 1 › steps › 1 › kind › args › 2: Expected to decode String but found "
                   "number instead.");
        QTest::newRow("window frame of a later step")
            << QByteArray(
                   R"([{"name":"a","steps":[{"kind":{"type":"delay","seconds":1}},)"
                   R"({"kind":{"type":"delay","seconds":1},"windowFrame":{"x":0,"y":0,"width":"w"}}]}])")
            << QStringLiteral(
                   "workspace 1 › steps › 2 › windowFrame › width: Expected to decode Double but found "
                   "a string instead.");
        // A failure at the top level has an empty path, so the message starts with ": ".
        QTest::newRow("object instead of an array")
            << QByteArray(R"({"name":"a"})")
            << QStringLiteral(": Expected to decode Array but found a dictionary instead.");
        // Text that is not JSON at all gets a "Not valid JSON" message with a character position
        // instead of a path.
        QTest::newRow("not JSON at all")
            << QByteArray("{nope")
            << QStringLiteral("Not valid JSON: unterminated object around character 2.");
        // Blank input is not read as an empty list, unlike the blank-padded empty array in
        // emptyFiles.
        QTest::newRow("only blanks and a newline")
            << QByteArray("   \n") << QStringLiteral("Not valid JSON: illegal value around character 4.");
    }

    void brokenFiles() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        writeFile(url.localPath(), content);
        WorkspaceStore store(url);
        try {
            store.load();
            QFAIL("a broken file loaded");
        } catch (const json::DecodingError& error) {
            QCOMPARE(WorkspaceStore::describe(error), message);
        }
        // Even after a failed decode the store keeps the bytes it read.
        QCOMPARE(store.rawData(), std::optional<QByteArray>(content));
    }

    void pathText_data() {
        QTest::addColumn<json::CodingPath>("path");
        QTest::addColumn<QString>("text");
        using C = json::PathComponent;
        // An empty path gives a null QString.
        QTest::newRow("empty") << json::CodingPath{} << QString();
        // index(0) becomes "workspace 1" and index(9) becomes "10": only the first component gets
        // the word, and every index is shown counting from 1.
        QTest::newRow("later indexes stay bare numbers")
            << json::CodingPath{C::index(0), C::key("steps"), C::index(9)}
            << QStringLiteral("workspace 1 › steps › 10");
        // A first key that reads as a number, sign included, is shown like a workspace index but
        // as written, so "-7" stays -7.
        QTest::newRow("a first key that reads as a number")
            << json::CodingPath{C::key("-7"), C::key("x")} << QStringLiteral("workspace -7 › x");
        QTest::newRow("a first key that is a word")
            << json::CodingPath{C::key("workspace"), C::key("name")} << QStringLiteral("workspace › name");
        // A sign without digits is not a number, so the key is printed alone.
        QTest::newRow("a lone sign is no number") << json::CodingPath{C::key("+")} << QStringLiteral("+");
    }

    void pathText() {
        QFETCH(json::CodingPath, path);
        QFETCH(QString, text);
        QCOMPARE(WorkspaceStore::pathText(path), text);
    }

    void folderWhereTheFileShouldBe() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        // mkpath makes a folder at the exact path of the file, so the store finds something there
        // that it cannot read as a file.
        QVERIFY(QDir().mkpath(url.localPath()));
        WorkspaceStore store(url);
        // A folder gives no raw data even before any load.
        QVERIFY(!store.rawData());
        try {
            store.load();
            QFAIL("a folder loaded as a workspace file");
        } catch (const json::DecodingError&) {
            // A read failure must surface as FileError; a DecodingError would mean the folder was
            // handled as unreadable JSON.
            QFAIL("a read failure was reported as a decoding failure");
        } catch (const FileError& error) {
            const QString text = WorkspaceStore::describe(error);
            // The description must name the path and must not read like a JSON error.
            QVERIFY2(text.contains(url.localPath()), qPrintable(text));
            QVERIFY2(!text.startsWith(QLatin1String("Not valid JSON")), qPrintable(text));
        }
    }

    void describeOtherErrors() {
        // describe falls back to what() for a plain std::runtime_error and passes a FileError's
        // text through unchanged.
        QCOMPARE(WorkspaceStore::describe(std::runtime_error("disk on fire")),
                 QStringLiteral("disk on fire"));
        QCOMPARE(WorkspaceStore::describe(FileError(QStringLiteral("Couldn't read x."))),
                 QStringLiteral("Couldn't read x."));
    }

    void saveCreatesFoldersAndRoundTrips() {
        QTemporaryDir dir;
        // None of the three folders exists yet; save must create them.
        const FileUrl url = fileIn(dir, QStringLiteral("deep/er/DozadAzazevav/workspaces.json"));
        WorkspaceStore store(url);
        const QList<Workspace> first = coding::decodeWorkspaces(json::parse(fixture()));
        store.save(first);
        QCOMPARE(store.load(), first);

        const QByteArray bytes = readFile(url.localPath());
        // After load, rawData holds the file's bytes, and those equal encoded(first), so save
        // writes exactly what encoded returns.
        QCOMPARE(store.rawData(), std::optional<QByteArray>(bytes));
        QCOMPARE(bytes, WorkspaceStore::encoded(first));
        // Slashes escaped, keys in ascending order, no nulls, upper-case ids.
        QVERIFY(bytes.contains(R"("path" : "file:\/\/\/home\/me\/Notes\/todo.md")"));
        QVERIFY(!bytes.contains("null"));
        QVERIFY(bytes.contains("5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C"));
        QVERIFY(bytes.indexOf("\"closeCommand\"") < bytes.indexOf("\"color\""));

        // A second, smaller save replaces the whole file; a fresh store reading it sees only the
        // new list.
        const QList<Workspace> second{workspaceNamed(QStringLiteral("Only"))};
        store.save(second);
        QCOMPARE(readFile(url.localPath()), WorkspaceStore::encoded(second));
        QCOMPARE(WorkspaceStore(url).load(), second);
        // Nothing but the file itself is left in its folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("deep/er/DozadAzazevav")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("workspaces.json")});
    }

    // Scripts in workspaces hold tokens: a new data folder and a new file are the person's
    // alone; an existing file keeps the permissions someone gave it.
    void newFilesAndFoldersArePrivate() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("made/DozadAzazevav/workspaces.json"));
        WorkspaceStore store(url);
        store.save({workspaceNamed(QStringLiteral("Site"))});
        // lstat reports the entry itself, not what a link points to; & 07777 keeps the permission
        // bits, and -1 marks a missing path.
        const auto modeOf = [](const QString& path) {
            struct stat info {};
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        // 0600 for the file and 0700 for both folders that save created.
        QCOMPARE(modeOf(url.localPath()), 0600);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("made/DozadAzazevav"))), 0700);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("made"))), 0700);

        // After the owner widens the mode to 0640, the next save must keep it.
        QCOMPARE(::chmod(QFile::encodeName(url.localPath()).constData(), 0640), 0);
        store.save({workspaceNamed(QStringLiteral("Again"))});
        QCOMPARE(modeOf(url.localPath()), 0640);
    }

    // A writer that must know whether it wrote over someone's edit gets that edit back, taken
    // in the same step as the write.
    void replaceHandsBackWhatItReplaced() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        WorkspaceStore store(url);
        const QList<Workspace> first{workspaceNamed(QStringLiteral("First"))};
        // With no file yet, replace reports nothing replaced and returns the bytes it wrote.
        const WorkspaceStore::Replacement created = store.replace(first);
        QCOMPARE(created.written, WorkspaceStore::encoded(first));
        QCOMPARE(created.replaced, std::nullopt);

        // Another writer changes the file between saves; the next replace returns those bytes,
        // read in the same step as its write.
        writeFile(url.localPath(), "[ ] ");
        const QList<Workspace> second{workspaceNamed(QStringLiteral("Second"))};
        const WorkspaceStore::Replacement replaced = store.replace(second);
        QCOMPARE(replaced.replaced, std::optional<QByteArray>("[ ] "));
        QCOMPARE(readFile(url.localPath()), WorkspaceStore::encoded(second));
    }

    // Someone writing the file in place (truncated, then written) when a save lands: the save
    // would move their file out of reach of the writes still to come. Their file goes back
    // whole, nothing is written, and the rest of their writes land in workspaces.json.
    void aFileBeingWrittenInPlaceGoesBack_data() {
        // Bytes of the other writer's file already on disk when the save runs.
        QTest::addColumn<int>("writtenBeforeTheSave");
        QTest::newRow("truncated, nothing written yet") << 0;
        QTest::newRow("half written") << 20;
    }
    void aFileBeingWrittenInPlaceGoesBack() {
        QFETCH(int, writtenBeforeTheSave);
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        WorkspaceStore store(url);
        store.save({workspaceNamed(QStringLiteral("Before"))});

        const QByteArray theirs = WorkspaceStore::encoded({workspaceNamed(QStringLiteral("Theirs"))});
        QFile inPlace(url.localPath());
        // Unbuffered makes each write reach the file at once, so the store sees exactly the bytes
        // written so far.
        QVERIFY(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        QCOMPARE(inPlace.write(theirs.left(writtenBeforeTheSave)), qint64(writtenBeforeTheSave));

        const WorkspaceStore::Replacement save = store.replace({workspaceNamed(QStringLiteral("Mine"))});
        // putBack marks a save that stepped back: the bytes it found are returned and nothing of
        // its own was written.
        QVERIFY(save.putBack);
        QCOMPARE(save.replaced, std::optional<QByteArray>(theirs.left(writtenBeforeTheSave)));
        QVERIFY(save.written.isEmpty());

        // The other writer goes on through its still-open handle; since the rest must land in
        // workspaces.json, the file at the path has to be the one that handle writes to.
        QCOMPARE(inPlace.write(theirs.mid(writtenBeforeTheSave)),
                 qint64(theirs.size() - writtenBeforeTheSave));
        inPlace.close();
        QCOMPARE(readFile(url.localPath()), theirs);
        QCOMPARE(dir.path() + QStringLiteral("/workspaces.json"), url.localPath());
        // No temporary or backup file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"workspaces.json"});
    }

    void failedWriteLeavesTheOldFile() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        WorkspaceStore store(url);
        const QList<Workspace> old{workspaceNamed(QStringLiteral("Old"))};
        store.save(old);
        const QByteArray before = readFile(url.localPath());

        // 200 workspaces of five steps each make a file far larger than the old size plus 100
        // bytes, so writing it must hit the limit.
        QList<Workspace> bigger;
        for (int i = 0; i < 200; ++i)
            bigger.append(workspaceNamed(QStringLiteral("New %1").arg(i), 5));
        {
            // The limit is lifted when this block ends, before the checks below read and load the
            // file.
            FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 100);
            QVERIFY_THROWS_EXCEPTION(FileError, store.save(bigger));
        }
        // The old bytes are intact and still load, and no leftover temporary file sits in the
        // folder.
        QCOMPARE(readFile(url.localPath()), before);
        QCOMPARE(store.load(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("workspaces.json")});
    }

    // People keep their workspaces in a dotfiles folder behind a link, or make the file
    // private; a save replaces the content, not the link or the permissions.
    void saveKeepsLinkAndPermissions() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("dotfiles/workspaces.json"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dotfiles"))));
        writeFile(target, "[]");
        // Owner-only read and write, so the check below would catch group or other bits added by
        // the save.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString link = dir.filePath(QStringLiteral("workspaces.json"));
        QVERIFY(QFile::link(target, link));

        WorkspaceStore store(FileUrl::fromLocalPath(link, false));
        const QList<Workspace> list{workspaceNamed(QStringLiteral("Linked"))};
        store.save(list);
        // The link is still a link, the target holds the new list, and the target's owner-only
        // permissions are kept.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), WorkspaceStore::encoded(list));
        const QFileDevice::Permissions mode = QFileInfo(target).permissions();
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther)));
    }

    void folderThatCannotBeCreated() {
        QTemporaryDir dir;
        // A regular file named blocker stands where save needs a folder.
        writeFile(dir.filePath(QStringLiteral("blocker")), "a file, not a folder");
        WorkspaceStore store(fileIn(dir, QStringLiteral("blocker/DozadAzazevav/workspaces.json")));
        try {
            store.save({workspaceNamed(QStringLiteral("A"))});
            QFAIL("saved below a file");
        } catch (const FileError& error) {
            // The error text names the blocking path, and the file itself is left unchanged.
            QVERIFY2(WorkspaceStore::describe(error).contains(QLatin1String("blocker")), error.what());
        }
        QCOMPARE(readFile(dir.filePath(QStringLiteral("blocker"))), QByteArray("a file, not a folder"));
    }

    // A second store on the same file stands for the tool running beside the application:
    // every read must see one whole list, never a half-written file.
    void readersNeverSeeAPartialFile() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        QList<QList<Workspace>> versions;
        // The versions hold 40, 80, 120 and 160 workspaces of three steps each, so each version's
        // file has its own length and a torn read shows up as a failure.
        for (int v = 0; v < 4; ++v) {
            QList<Workspace> list;
            for (int i = 0; i < 40 * (v + 1); ++i)
                list.append(workspaceNamed(QStringLiteral("v%1 w%2").arg(v).arg(i), 3));
            versions.append(list);
        }
        WorkspaceStore writer(url);
        writer.save(versions[0]);

        std::atomic<bool> done{false};
        std::atomic<int> failures{0};
        std::atomic<int> reads{0};
        // The reader uses its own store on the same file; a load that throws, or returns a list
        // that is none of the versions, counts as a failure.
        std::thread reader([&] {
            WorkspaceStore store(url);
            while (!done) {
                try {
                    const QList<Workspace> seen = store.load();
                    if (!versions.contains(seen))
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
                ++reads;
            }
        });
        // 60 saves cycle through the versions; round 5, for example, writes versions[1].
        for (int round = 0; round < 60; ++round)
            writer.save(versions[round % versions.size()]);
        // Waits until the reader has done at least 20 loads, so something was checked even if the
        // writer finished first.
        while (reads < 20)
            std::this_thread::yield();
        done = true;
        // done ends the reader's loop, and join waits for it before failures is read.
        reader.join();
        QCOMPARE(failures.load(), 0);
    }

    void needsIDs_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("expected");
        const char* id = R"("id":"5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C")";
        // Builds a one-workspace array whose workspace has a valid id, followed by the given
        // fields.
        auto ws = [&](const char* rest) { return QByteArray("[{") + id + rest + "}]"; };
        // needsIDs is true only when a workspace or a step object has a missing or null id; bytes
        // that are not a JSON array of objects give false.
        QTest::newRow("not JSON") << QByteArray("{nope") << false;
        QTest::newRow("top-level object") << QByteArray(R"({"name":"a"})") << false;
        // One non-object element is enough for false, even though the workspace before it has no
        // id.
        QTest::newRow("array with a number in it") << QByteArray(R"([{"name":"a"}, 3])") << false;
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("workspace without id") << QByteArray(R"([{"name":"a"}])") << true;
        QTest::newRow("workspace with a null id") << QByteArray(R"([{"id":null,"name":"a"}])") << true;
        // Any non-null id counts as present, whether or not it is a valid UUID.
        QTest::newRow("workspace with an id that is no UUID counts as present")
            << QByteArray(R"([{"id":"x","name":"a"}])") << false;
        QTest::newRow("complete file")
            << ws(R"(,"name":"a","steps":[{"id":"11111111-1111-1111-1111-111111111111"}])") << false;
        // Steps are only examined when they form an array of objects; otherwise the answer is
        // false.
        QTest::newRow("steps is an object") << ws(R"(,"name":"a","steps":{"kind":1})") << false;
        QTest::newRow("steps is a string") << ws(R"(,"name":"a","steps":"none")") << false;
        QTest::newRow("steps with a non-object are not examined")
            << ws(R"(,"name":"a","steps":[{}, 1])") << false;
        QTest::newRow("step without id")
            << ws(R"(,"name":"a","steps":[{"id":"11111111-1111-1111-1111-111111111111"},{}])") << true;
        QTest::newRow("step with a null id") << ws(R"(,"name":"a","steps":[{"id":null}])") << true;
        QTest::newRow("second workspace without id")
            << QByteArray("[{") + id + R"(,"name":"a"},{"name":"b"}])" << true;
    }

    void needsIDs() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, expected);
        QCOMPARE(WorkspaceStore::needsIDs(bytes), expected);
    }

    // Objects without ids (or with null ones) get ids on loading; writing them back once must
    // keep those ids for good, or time tracking and shortcuts lose the workspace.
    void idsGivenOnLoadSurviveOneRewrite() {
        QTemporaryDir dir;
        const FileUrl url = fileIn(dir, QStringLiteral("workspaces.json"));
        // The workspace's id is null and its step has none, so the raw bytes need ids.
        writeFile(url.localPath(),
                  R"([{"id":null,"name":"a","steps":[{"kind":{"type":"delay","seconds":1}}]}])");
        WorkspaceStore store(url);
        QVERIFY(WorkspaceStore::needsIDs(*store.rawData()));
        const QList<Workspace> loaded = store.load();
        // Saving the loaded list writes the ids load gave out; afterwards the file needs no ids,
        // and loading it again gives the same ids.
        store.save(loaded);
        QVERIFY(!WorkspaceStore::needsIDs(*store.rawData()));
        QCOMPARE(store.load(), loaded);
    }

    void dataDirectory_data() {
        QTest::addColumn<std::optional<QByteArray>>("variable");
        QTest::addColumn<QString>("expected"); // "HOME", "CWD", "DATA" stand for the folders
        QTest::addColumn<bool>("isOverride");
        using V = std::optional<QByteArray>;
        // An unset or empty TOVIK_DATA_DIR is no override: the folder is DozadAzazevav under the
        // XDG data folder.
        QTest::newRow("unset") << V() << "DATA/DozadAzazevav/" << false;
        QTest::newRow("empty") << V("") << "DATA/DozadAzazevav/" << false;
        // An override path comes back with exactly one trailing slash, whether or not it had one.
        QTest::newRow("absolute") << V("/srv/tovik data") << "/srv/tovik data/" << true;
        QTest::newRow("absolute with a trailing slash") << V("/srv/t/") << "/srv/t/" << true;
        // A leading ~, alone or followed by /, stands for the HOME folder.
        QTest::newRow("tilde slash") << V("~/Sync/Tovik") << "HOME/Sync/Tovik/" << true;
        QTest::newRow("tilde alone") << V("~") << "HOME/" << true;
        // Relative paths are resolved against the current folder with their blanks kept, and ~
        // followed by an unknown user is only a relative name.
        QTest::newRow("relative") << V("rel/dir") << "CWD/rel/dir/" << true;
        QTest::newRow("blanks are not trimmed") << V("  ") << "CWD/  /" << true;
        QTest::newRow("tilde of an unknown user stays relative")
            << V("~no-such-user-tovik/x") << "CWD/~no-such-user-tovik/x/" << true;
    }

    void dataDirectory() {
        QFETCH(std::optional<QByteArray>, variable);
        QFETCH(QString, expected);
        QFETCH(bool, isOverride);
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString data = dir.filePath(QStringLiteral("xdg-data"));
        // HOME and XDG_DATA_HOME point into the temporary folder, so the placeholders in expected
        // can be filled with known paths.
        ScopedEnv homeEnv("HOME", home.toUtf8());
        ScopedEnv dataEnv("XDG_DATA_HOME", data.toUtf8());
        ScopedEnv overrideEnv("TOVIK_DATA_DIR", variable);
        expected.replace(QLatin1String("HOME"), home)
            .replace(QLatin1String("CWD"), QDir::currentPath())
            .replace(QLatin1String("DATA"), data);

        QCOMPARE(WorkspaceStore::dataDirectory().path(), expected);
        QCOMPARE(WorkspaceStore::overrideDirectory().has_value(), isOverride);
        // A store built without a URL uses workspaces.json in that folder.
        QCOMPARE(WorkspaceStore().fileURL().path(), expected + QStringLiteral("workspaces.json"));
    }

    void dataDirectoryWithoutXdgDataHome() {
        QTemporaryDir dir;
        ScopedEnv homeEnv("HOME", dir.path().toUtf8());
        ScopedEnv dataEnv("XDG_DATA_HOME", std::nullopt);
        ScopedEnv overrideEnv("TOVIK_DATA_DIR", std::nullopt);
        // Without XDG_DATA_HOME, the data folder is .local/share/DozadAzazevav under HOME.
        QCOMPARE(WorkspaceStore::dataDirectory().path(),
                 dir.path() + QStringLiteral("/.local/share/DozadAzazevav/"));
        // A relative XDG_DATA_HOME is invalid and ignored.
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        QCOMPARE(WorkspaceStore::dataDirectory().path(),
                 dir.path() + QStringLiteral("/.local/share/DozadAzazevav/"));
    }

    void tildeOfANamedUser() {
        // Reads the current user's entry from the password database; the expected path is built
        // from its name and home folder.
        const passwd* me = getpwuid(getuid());
        if (!me || !me->pw_name || !me->pw_dir)
            QSKIP("this user has no entry in the password database");
        ScopedEnv overrideEnv("TOVIK_DATA_DIR", QByteArray("~") + me->pw_name + "/Tovik");
        // ~name/Tovik expands to the named user's home folder; localPath is compared without the
        // trailing slash that path() shows in the rows above.
        QCOMPARE(WorkspaceStore::dataDirectory().localPath(), QString::fromLocal8Bit(me->pw_dir) + "/Tovik");
    }

    // The store is shared by the application's threads; interleaved saves and loads on one
    // store must each see a whole list.
    void oneStoreFromManyThreads() {
        QTemporaryDir dir;
        WorkspaceStore store(fileIn(dir, QStringLiteral("workspaces.json")));
        const QList<Workspace> a{workspaceNamed(QStringLiteral("A"), 4)};
        const QList<Workspace> b{workspaceNamed(QStringLiteral("B"), 2),
                                 workspaceNamed(QStringLiteral("C"), 9)};
        store.save(a);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // Four threads each run 50 rounds; a thread saves when (i + t) % 3 == 0, a for odd i and b
        // for even, so t = 1 saves at i = 2 (b), 5 (a) and 8 (b).
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 50; ++i) {
                    try {
                        if ((i + t) % 3 == 0)
                            store.save((i % 2) ? a : b);
                        // Every load, whether or not this thread just saved, must see a or b
                        // whole.
                        const QList<Workspace> seen = store.load();
                        if (seen != a && seen != b)
                            ++failures;
                    } catch (const std::exception&) {
                        ++failures;
                    }
                }
            });
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);
    }
};

// Runs the slots under a QCoreApplication; the .moc include carries the meta-object code of the
// Q_OBJECT class above.
QTEST_GUILESS_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
