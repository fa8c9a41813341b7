#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/model/WorkspaceEditor.h"
#include "core/common/Json.h"
#include "core/model/WorkspaceJson.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"
#include "tests/app/model/ManualTimers.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tovik;
using test::ScopedEnv;

namespace {

// Longer than the 300 ms reload and the 400 ms autosave together.
constexpr int settleMs = 1200;
constexpr int waitMs = 5000;
constexpr int stepMs = 50;

Workspace workspaceNamed(const QString& name) {
    return test::workspaceNamed(name, 1);
}

using test::names;

// A limit on the size of files this process writes, for the life of the object: writes beyond it
// fail with EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Moves the model's clock on in small steps until the condition holds, for up to waitMs of the
// model's time; the watches, reloads, autosaves and file work that come due meanwhile happen.
#define SYNCED_VERIFY(condition)                                                                             \
    do {                                                                                                     \
        for (int elapsed = 0; elapsed < waitMs && !(condition); elapsed += stepMs)                           \
            QVERIFY(m_timers->advance(std::chrono::milliseconds(stepMs)));                                   \
        QVERIFY(condition);                                                                                  \
    } while (false)
#define SYNCED_COMPARE(actual, expected)                                                                     \
    do {                                                                                                     \
        for (int elapsed = 0; elapsed < waitMs && !((actual) == (expected)); elapsed += stepMs)              \
            QVERIFY(m_timers->advance(std::chrono::milliseconds(stepMs)));                                   \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)

} // namespace

class TestWorkspaceFileSync : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_dataDir;
    std::unique_ptr<AppModel> m_model;
    std::shared_ptr<test::ManualTimers> m_timers;
    int m_autosaves = 0;

    // Lets the model's clock run on, so the reloads and autosaves that come due happen, and with
    // them the file work they start. False when that work did not end.
    bool settle(int ms = settleMs) { return m_timers->advance(std::chrono::milliseconds(ms)); }

    QString filePath() const { return m_dir->filePath("workspaces.json"); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    void write(const QByteArray& bytes) { writeFile(filePath(), bytes); }

    // The way editors and the store replace a file: a new one renamed over it.
    static void replaceFile(const QString& path, const QByteArray& bytes) {
        const QString temporary = path + ".new";
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
                 0);
    }
    void replace(const QByteArray& bytes) { replaceFile(filePath(), bytes); }

    // A careful editor's save in place: it reads and writes through one open file, writes only
    // while that file is still workspaces.json, and makes its edit again when a save of the
    // application's renamed its file aside during the write (what it wrote there may never have
    // been read). It never writes over a save it has not read. A plain check of the bytes before
    // opening for writing is not enough: a save landing between the check and the open is
    // written over with the list as it was before. False when the file never held still.
    static bool addInPlace(const QString& path, const Workspace& added) {
        const QByteArray native = QFile::encodeName(path);
        const auto stillTheFile = [&native](const struct stat& opened) {
            struct stat now {};
            return ::stat(native.constData(), &now) == 0 && now.st_dev == opened.st_dev &&
                   now.st_ino == opened.st_ino;
        };
        for (int attempt = 0; attempt < 100; ++attempt) {
            QFile file;
            const int descriptor = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
                return false;
            struct stat opened {};
            if (::fstat(descriptor, &opened) != 0)
                return false;
            QList<Workspace> list = decodedBytes(file.readAll());
            if (std::any_of(list.cbegin(), list.cend(),
                            [&added](const Workspace& workspace) { return workspace.id == added.id; }))
                return true;
            list.append(added);
            const QByteArray edited = WorkspaceStore::encoded(list);
            if (!stillTheFile(opened))
                continue;
            if (!file.resize(0) || !file.seek(0) || file.write(edited) != edited.size() || !file.flush())
                return false;
            if (stillTheFile(opened))
                return true;
        }
        return false;
    }

    // A new file swapped in for the old one, which is read and removed; returns what it held.
    static QByteArray exchangeFile(const QString& path, const QByteArray& bytes) {
        const QString temporary = path + ".new";
        writeFile(temporary, bytes);
        if (::renameat2(AT_FDCWD, QFile::encodeName(temporary).constData(), AT_FDCWD,
                        QFile::encodeName(path).constData(), RENAME_EXCHANGE) != 0)
            return {};
        const QByteArray replaced = readFile(temporary);
        QFile::remove(temporary);
        return replaced;
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray read() const { return readFile(filePath()); }

    // The workspaces in a file's bytes; bytes that do not decode read as one workspace named so.
    static QList<Workspace> decodedBytes(const QByteArray& bytes) {
        try {
            return coding::decodeWorkspaces(json::parse(bytes));
        } catch (const json::DecodingError&) {
            return {workspaceNamed("<not decodable>")};
        }
    }
    // What the file holds now.
    static QList<Workspace> decodedFileAt(const QString& path) { return decodedBytes(readFile(path)); }
    QList<Workspace> decodedFile() const { return decodedFileAt(filePath()); }

    // Puts something that is no readable file where workspaces.json goes.
    void plantInstead(const QString& kind) {
        QFile::remove(filePath());
        if (kind == QLatin1String("FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(filePath()).constData(), 0600), 0);
        else if (kind == QLatin1String("link to /dev/ptmx"))
            QVERIFY(QFile::link("/dev/ptmx", filePath()));
        else
            QVERIFY(QDir().mkpath(filePath()));
    }

    void removeThePlanted(const QString& kind) {
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(filePath()).removeRecursively());
        else
            QVERIFY(QFile::remove(filePath()));
    }

    void start() {
        AppModelServices services;
        services.afterAutosave = [this](AppModel&) { ++m_autosaves; };
        services.timers = m_timers;
        m_model = test::modelIn(m_dir->path(), std::move(services));
        m_model->startUp();
    }

    void editFirstName(const QString& name) {
        QList<Workspace> list = m_model->workspaces();
        list[0].name = name;
        m_model->setWorkspaces(list);
    }

    // What the application and its file held once hand edits and the application's own changes
    // had settled, per way of hand editing (in place or not).
    struct HandEditRun {
        QStringList expected;
        QStringList inApplication;
        QStringList inFile;
    };
    bool m_handEditRunsStarted = false;
    QString m_handEditSkip;
    QHash<bool, HandEditRun> m_handEditRuns;

    // Rounds of the application process adding a workspace and, at times around its autosave,
    // someone adding one by hand. The rounds are timed by the application's own timers, so they
    // take real time: both ways of hand editing run at once, each beside an application of its
    // own, and each row checks its own.
    void runHandEditsBesideApplicationProcesses() {
        m_handEditRunsStarted = true;
        struct Side {
            bool inPlace = false;
            QTemporaryDir dir;
            test::PrivateBus session;
            test::PrivateBus system;
            QProcess host;
            QStringList expected{"Base"};

            QString filePath() const { return dir.filePath("workspaces.json"); }
            QByteArray ask(const QByteArray& line) {
                // A reply that came after its question was given up on is not this one's.
                while (host.canReadLine())
                    host.readLine();
                host.write(line + "\n");
                QDeadlineTimer deadline(10000);
                while (host.state() == QProcess::Running && !host.canReadLine() && !deadline.hasExpired())
                    host.waitForReadyRead(50);
                return host.readLine().trimmed();
            }
            QJsonObject state() { return QJsonDocument::fromJson(ask("state")).object(); }
        };
        std::vector<std::unique_ptr<Side>> sides;
        for (bool inPlace : {false, true}) {
            sides.push_back(std::make_unique<Side>());
            Side& side = *sides.back();
            side.inPlace = inPlace;
            if (!side.session.isRunning() || !side.system.isRunning()) {
                m_handEditSkip = QStringLiteral("dbus-daemon is not available");
                return;
            }
            writeFile(side.filePath(), WorkspaceStore::encoded({workspaceNamed("Base")}));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TOVIK_DATA_DIR", side.dir.path());
            environment.insert("DBUS_SESSION_BUS_ADDRESS", side.session.address());
            environment.insert("DBUS_SYSTEM_BUS_ADDRESS", side.system.address());
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            side.host.setProcessEnvironment(environment);
            side.host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            side.host.start(test::helperPath("model_apphost"), {});
        }
        for (const auto& side : sides) {
            QDeadlineTimer started(15000);
            while (side->host.state() != QProcess::NotRunning && !side->host.canReadLine() &&
                   !started.hasExpired())
                side->host.waitForReadyRead(50);
            QCOMPARE(side->host.readLine().trimmed(), QByteArray("ready"));
        }

        const int delays[] = {0, 100, 200, 350};
        for (int round = 0; round < 20; ++round) {
            const QString mine = QStringLiteral("App %1").arg(round);
            for (const auto& side : sides)
                QCOMPARE(side->ask("add " + mine.toUtf8()), QByteArray("added"));
            QTest::qWait(delays[round % 4]);
            const QString theirs = QStringLiteral("Hand %1").arg(round);
            for (const auto& side : sides) {
                // A careful editor's save: without its care the hand's write could throw the
                // application's save away, a loss of the hand's own making.
                if (side->inPlace) {
                    QVERIFY2(addInPlace(side->filePath(), workspaceNamed(theirs)),
                             "the file never held still long enough to edit it");
                } else {
                    // The new file is exchanged with the old one, so the editor sees what it
                    // replaced: when that was a save of the application's from the instant
                    // before, the edit is made again on top of it.
                    QByteArray base = readFile(side->filePath());
                    QByteArray there = base;
                    for (int attempt = 0;; ++attempt) {
                        QVERIFY2(attempt < 100, "the application's saves never let the edit land");
                        QList<Workspace> file = decodedBytes(base);
                        if (!names(file).contains(theirs))
                            file.append(workspaceNamed(theirs));
                        const QByteArray edited = WorkspaceStore::encoded(file);
                        const QByteArray replaced = exchangeFile(side->filePath(), edited);
                        if (replaced == there)
                            break;
                        // The application's save is what the edit builds on now, and the
                        // edit just swapped in is what the next exchange should find.
                        base = replaced;
                        there = edited;
                    }
                }
                side->expected << mine << theirs;
            }
            QTest::qWait(300);
        }

        // Settled: nothing under way, nothing due, the file as the application holds it.
        QByteArray lastStates;
        const auto settled = [&sides, &lastStates] {
            lastStates.clear();
            bool busy = false;
            for (const auto& side : sides) {
                const QJsonObject state = side->state();
                busy = busy || state.value("fileBusy").toBool();
                lastStates += QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n';
            }
            return !busy;
        };
        // Two applications on real timers, in a sanitizer build on a machine they share with
        // other tests: their last reloads and saves can take several seconds.
        // What counts is the answer that found them settled: asked once more, an application can
        // already be reloading the file its last save changed.
        const auto waitUntilSettled = [&settled] {
            QDeadlineTimer deadline(6 * waitMs);
            for (;;) {
                if (settled())
                    return true;
                if (deadline.hasExpired())
                    return false;
                QTest::qWait(50);
            }
        };
        QVERIFY2(waitUntilSettled(), lastStates.constData());
        // The application runs on its own timers: it gets time for every reload and autosave
        // that may still be due.
        QTest::qWait(2000);
        QVERIFY2(waitUntilSettled(), lastStates.constData());
        for (const auto& side : sides) {
            HandEditRun run;
            run.expected = side->expected;
            run.inFile = names(decodedFileAt(side->filePath()));
            for (const QJsonValue& name : side->state().value("names").toArray())
                run.inApplication.append(name.toString());
            m_handEditRuns.insert(side->inPlace, run);
        }
        for (const auto& side : sides) {
            side->host.terminate();
            QVERIFY(side->host.waitForFinished(10000));
        }
    }

private Q_SLOTS:
    void init() {
        UserDefaults::open()->clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<ScopedEnv>("TOVIK_DATA_DIR", m_dir->path().toUtf8());
        m_autosaves = 0;
        m_timers = std::make_shared<test::ManualTimers>();
    }

    void cleanup() {
        m_model.reset();
        m_dataDir.reset();
        m_dir.reset();
    }

    void startUpLoadsAndArmsTheAutosave() {
        write(WorkspaceStore::encoded({workspaceNamed("Site"), workspaceNamed("Notes")}));
        start();
        QCOMPARE(names(m_model->workspaces()), (QStringList{"Site", "Notes"}));
        QCOMPARE(m_model->syncedData(), std::optional<QByteArray>(read()));
        // The loaded list itself is not saved back.
        QVERIFY(settle());
        QCOMPARE(m_autosaves, 0);

        editFirstName("Site 2");
        editFirstName("Site 3");
        SYNCED_COMPARE(names(decodedFile()), (QStringList{"Site 3", "Notes"}));
        QVERIFY(settle());
        QCOMPARE(m_autosaves, 1);
    }

    // What start-up makes of the file, per row: the bytes (invalid: no file), the names loaded,
    // the failure text's beginning, and whether saving is allowed.
    void startUpLoad_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("canSave");

        QTest::newRow("no file") << QByteArray() << QStringList() << "" << true;
        QTest::newRow("empty file") << QByteArray("") << QStringList() << "" << true;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList()
                                  << "Couldn't read workspaces.json: Not valid JSON: " << false;
        QTest::newRow("wrong type") << QByteArray(R"([{"name": 3}])") << QStringList()
                                    << "Couldn't read workspaces.json: workspace 1 \u203a name: " << false;
    }

    // A file that cannot be read at all: the sentence names workspaces.json once, then says why.
    void startUpReadFailureNamesTheFileOnce() {
        QVERIFY(QDir().mkpath(filePath()));
        start();
        QCOMPARE(m_model->lastFailure(),
                 QString("Couldn't read workspaces.json: it is a folder, not a file"));
        QVERIFY(!m_model->canSave());
        QVERIFY(m_model->workspaces().isEmpty());
    }

    void startUpLoad() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, loaded);
        QFETCH(QString, failure);
        QFETCH(bool, canSave);
        if (!bytes.isNull())
            write(bytes);
        start();
        QCOMPARE(names(m_model->workspaces()), loaded);
        QVERIFY2(failure.isEmpty() || m_model->lastFailure().startsWith(failure),
                 qPrintable(m_model->lastFailure()));
        QCOMPARE(m_model->hasLastFailure(), !failure.isEmpty());
        QCOMPARE(m_model->canSave(), canSave);
        if (!canSave) {
            // Nothing is written over a file that did not read.
            m_model->addWorkspace();
            QVERIFY(settle());
            QCOMPARE(read(), bytes);
            // Fixing the file loads it; the start-up failure stays, only the mistake text clears
            // itself.
            // The workspace added meanwhile is kept beside the file's, and written.
            const QString startFailure = m_model->lastFailure();
            replace(WorkspaceStore::encoded({workspaceNamed("Fixed")}));
            SYNCED_COMPARE(names(m_model->workspaces()), (QStringList{"Fixed", "New Workspace"}));
            QVERIFY(m_model->canSave());
            QCOMPARE(m_model->lastFailure(), startFailure);
            SYNCED_COMPARE(names(decodedFile()), (QStringList{"Fixed", "New Workspace"}));
        }
    }

    void missingIdsAreWrittenBackAtStartAndAfterAReload() {
        write(R"([{"name":"Site","steps":[{"kind":{"type":"delay","seconds":1}}]}])");
        start();
        const Workspace loaded = m_model->workspaces().first();
        QVERIFY(!WorkspaceStore::needsIDs(read()));
        QCOMPARE(decodedFile(), QList<Workspace>{loaded});

        replace(R"([{"name":"Notes"}])");
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Notes"});
        SYNCED_VERIFY(!WorkspaceStore::needsIDs(read()));
        QCOMPARE(decodedFile(), m_model->workspaces());
    }

    void ownSaveCausesNoReassignment() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        editFirstName("Renamed");
        SYNCED_COMPARE(names(decodedFile()), QStringList{"Renamed"});

        QSignalSpy changes(m_model.get(), &AppModel::workspacesChanged);
        QVERIFY(settle());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!m_model->hasLastFailure());
        QCOMPARE(m_autosaves, 1);
    }

    void whitespaceOnlyEditChangesNothing() {
        const QList<Workspace> list{workspaceNamed("Site"), workspaceNamed("Notes")};
        write(WorkspaceStore::encoded(list));
        start();
        QSignalSpy changes(m_model.get(), &AppModel::workspacesChanged);

        // Compact, as a person's tool might write it: the same list in other bytes.
        const QByteArray compact = QJsonDocument(coding::encode(list)).toJson(QJsonDocument::Compact);
        write(compact);
        SYNCED_COMPARE(m_model->syncedData(), std::optional<QByteArray>(compact));
        QVERIFY(settle());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_autosaves, 0);
        QCOMPARE(read(), compact);
        QCOMPARE(m_model->workspaces(), list);
    }

    void brokenFileIsLeftAloneUntilFixed() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();

        const QByteArray broken = R"([{"name": "Site", )";
        write(broken);
        QString expected = AppModel::mistakePrefix;
        try {
            json::parse(broken);
        } catch (const json::DecodingError& error) {
            expected += WorkspaceStore::describe(error);
        }
        SYNCED_COMPARE(m_model->lastFailure(), expected);
        QVERIFY(
            expected.startsWith("workspaces.json has a mistake, so Tovik kept your projects as they were and "
                                "won't save until it's fixed. Not valid JSON: "));
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
        QVERIFY(!m_model->canSave());

        // Edits in the application go on, but nothing is written over the person's half-done file.
        m_model->addWorkspace();
        QVERIFY(settle());
        QCOMPARE(read(), broken);

        // The fixed file's workspaces come in; the one added here meanwhile stays and is written.
        const QList<Workspace> fixed{workspaceNamed("Fixed"), workspaceNamed("Other")};
        write(WorkspaceStore::encoded(fixed));
        SYNCED_COMPARE(names(m_model->workspaces()), (QStringList{"Fixed", "Other", "New Workspace"}));
        QCOMPARE(m_model->workspaces().mid(0, 2), fixed);
        QVERIFY(!m_model->hasLastFailure());
        QVERIFY(m_model->canSave());
        SYNCED_COMPARE(names(decodedFile()), (QStringList{"Fixed", "Other", "New Workspace"}));

        // Saving works again.
        editFirstName("Fixed 2");
        SYNCED_COMPARE(names(decodedFile()), (QStringList{"Fixed 2", "Other", "New Workspace"}));
    }

    void emptyingTheFileWhileRunningIsAMistake() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        write("");
        SYNCED_VERIFY(m_model->lastFailure().startsWith(AppModel::mistakePrefix));
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
    }

    void otherFailuresStayWhenTheFileIsFixed() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        m_model->setLastFailure("Couldn't save: disk full");
        replace(WorkspaceStore::encoded({workspaceNamed("Notes")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Notes"});
        QCOMPARE(m_model->lastFailure(), QString("Couldn't save: disk full"));
    }

    void replacingTheFileByRenameIsNoticedEveryTime() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();

        replace(WorkspaceStore::encoded({workspaceNamed("First")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"First"});
        replace(WorkspaceStore::encoded({workspaceNamed("Second")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Second"});
        // An edit in place changes nothing in the folder: only a watch on the new file sees it.
        QVERIFY(settle());
        write(WorkspaceStore::encoded({workspaceNamed("In place")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"In place"});
    }

    void fileCreatedAfterStartIsLoaded() {
        start();
        QVERIFY(m_model->workspaces().isEmpty());
        replace(WorkspaceStore::encoded({workspaceNamed("New")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"New"});
        QVERIFY(settle());
        write(WorkspaceStore::encoded({workspaceNamed("Edited")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Edited"});
    }

    // An outside write that lands while the model's own change waits for its autosave: the
    // outside write must survive and be loaded, and so must the change. Written 100 ms after
    // the change, its reload and the autosave fall due together; at 250 ms the autosave comes
    // first. Here the outside write drops the workspace the application renamed: the renamed
    // one stays, with a word about it.
    void outsideWriteInsideTheAutosaveWindowIsMerged_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("100 ms after the change") << 100;
        QTest::newRow("250 ms after the change") << 250;
    }

    void outsideWriteInsideTheAutosaveWindowIsMerged() {
        QFETCH(int, delayMs);
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        editFirstName("Mine");
        QVERIFY(m_timers->advance(std::chrono::milliseconds(delayMs)));
        const QByteArray theirs = WorkspaceStore::encoded({workspaceNamed("Theirs"), workspaceNamed("Also")});
        write(theirs);

        const QStringList both{"Theirs", "Also", "Mine"};
        SYNCED_COMPARE(names(m_model->workspaces()), both);
        SYNCED_COMPARE(names(decodedFile()), both);
        QVERIFY(settle());
        QCOMPARE(names(decodedFile()), both);
        QCOMPARE(names(m_model->workspaces()), both);
        QCOMPARE(m_model->lastFailure(),
                 QString("Mine was removed from workspaces.json while you changed it here: Tovik kept your "
                         "version."));
    }

    // The case that lost 34 of 40 in-app additions: the application adds a workspace, a person
    // or an agent edits another one in the file a moment later. Both are in the list and the
    // file, whichever way the file is written and whoever comes first.
    void changesToDifferentWorkspacesBothSurvive_data() {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("inPlace");
        for (const int delay : {0, 100, 250, 450}) {
            QTest::addRow("renamed over, %d ms after", delay) << delay << false;
            QTest::addRow("written in place, %d ms after", delay) << delay << true;
        }
    }

    void changesToDifferentWorkspacesBothSurvive() {
        QFETCH(int, delayMs);
        QFETCH(bool, inPlace);
        write(WorkspaceStore::encoded({workspaceNamed("Site"), workspaceNamed("Notes")}));
        start();

        m_model->setWorkspaces(m_model->workspaces() + QList<Workspace>{workspaceNamed("In app")});
        QVERIFY(m_timers->advance(std::chrono::milliseconds(delayMs)));
        // As a person's editor or an agent does it: the file as it is now, one workspace changed.
        QList<Workspace> file = decodedFile();
        file[1].name = "Notes by hand";
        const QByteArray theirs = WorkspaceStore::encoded(file);
        if (inPlace)
            write(theirs);
        else
            replace(theirs);

        const QStringList both{"Site", "Notes by hand", "In app"};
        SYNCED_COMPARE(names(decodedFile()), both);
        SYNCED_COMPARE(names(m_model->workspaces()), both);
        QVERIFY(settle());
        QCOMPARE(names(decodedFile()), both);
        QCOMPARE(decodedFile(), m_model->workspaces());
        QVERIFY2(!m_model->hasLastFailure(), qPrintable(m_model->lastFailure()));
    }

    // Someone keeps editing the file, each edit within the autosave's 400 ms of the last: a
    // change made in the application is in the file once it has been merged with the first edit,
    // not only when the edits stop (until then it would live in memory alone, and an edit based
    // on an older read would take it for removed).
    void changeIsSavedWhileTheFileKeepsChanging() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        m_model->setWorkspaces(m_model->workspaces() + QList<Workspace>{workspaceNamed("In app")});
        QVERIFY(m_timers->advance(std::chrono::milliseconds(100)));
        QStringList expected{"Site"};
        for (int round = 0; round < 5; ++round) {
            QList<Workspace> file = decodedFile();
            file.append(workspaceNamed(QStringLiteral("Hand %1").arg(round)));
            replace(WorkspaceStore::encoded(file));
            expected.append(QStringLiteral("Hand %1").arg(round));
            QVERIFY(m_timers->advance(std::chrono::milliseconds(350)));
            if (round > 0)
                QVERIFY2(names(decodedFile()).contains("In app"), qPrintable(QString::number(round)));
        }
        expected.append("In app");
        QVERIFY(settle());
        QStringList inFile = names(decodedFile());
        inFile.sort();
        expected.sort();
        QCOMPARE(inFile, expected);
        QCOMPARE(decodedFile(), m_model->workspaces());
    }

    // Both sides changed the same workspace: the file's version stays under its id, this side's
    // is kept as a copy, and the banner says so.
    void sameWorkspaceChangedOnBothSides() {
        Workspace site = test::workspaceNamed("Site", 1);
        write(WorkspaceStore::encoded({site}));
        start();
        editFirstName("Site mine");
        QVERIFY(m_timers->advance(std::chrono::milliseconds(100)));
        site.name = "Site theirs";
        replace(WorkspaceStore::encoded({site}));

        const QStringList kept{"Site theirs", "Site mine copy"};
        SYNCED_COMPARE(names(decodedFile()), kept);
        QCOMPARE(m_model->workspaces().first(), site);
        QVERIFY(m_model->workspaces().at(1).id != site.id);
        QCOMPARE(
            m_model->lastFailure(),
            QString("Site theirs was changed in workspaces.json while you changed it here: Tovik kept the "
                    "file's version and saved yours as Site mine copy."));
        QVERIFY(settle());
        QCOMPARE(names(decodedFile()), kept);
    }

    // Keys this version does not know (a person's notes, a newer version's fields) stay in the
    // file through the application's saves, on workspaces and on steps.
    void unknownKeysSurviveTheApplicationsSaves() {
        const QString id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
        write(QString(R"([{"id":"%1","name":"Site","notes":"call Ann first","future":{"mode":[1,2]},
                        "steps":[{"id":"5C3A1C52-8F0E-4A43-9B0E-2D3F4E5A6B7C","kind":{"type":"delay","seconds":1},
                                  "owner":"ops","retries":3}]}])")
                  .arg(id)
                  .toUtf8());
        start();
        editFirstName("Site 2");
        SYNCED_COMPARE(names(decodedFile()), QStringList{"Site 2"});
        const QJsonObject workspace = QJsonDocument::fromJson(read()).array().first().toObject();
        QCOMPARE(workspace.value("notes"), QJsonValue("call Ann first"));
        QCOMPARE(workspace.value("future"), QJsonValue(QJsonObject{{"mode", QJsonArray{1, 2}}}));
        const QJsonObject step = workspace.value("steps").toArray().first().toObject();
        QCOMPARE(step.value("owner"), QJsonValue("ops"));
        QCOMPARE(step.value("retries"), QJsonValue(3));
    }

    // workspaces.json is something other than a readable file while the application runs (a
    // FIFO or a terminal device would block the read for good): the list stays, the banner says
    // why, nothing is written over it, and a good file brings saving back.
    void unreadableFileWhileRunning_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "FIFO"
                              << "it is not a regular file";
        QTest::newRow("link to /dev/ptmx") << "link to /dev/ptmx"
                                           << "it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
    }

    void unreadableFileWhileRunning() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        plantInstead(kind);

        const QString expected = AppModel::mistakePrefix + "Couldn't read " + filePath() + ": " + reason;
        SYNCED_COMPARE(m_model->lastFailure(), expected);
        QVERIFY(!m_model->canSave());
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
        m_model->addWorkspace();
        QVERIFY(settle());
        QVERIFY(!QFileInfo(filePath()).isFile());
        QCOMPARE(m_model->lastFailure(), expected);

        removeThePlanted(kind);
        replace(WorkspaceStore::encoded({workspaceNamed("Back")}));
        SYNCED_COMPARE(names(decodedFile()), (QStringList{"Back", "New Workspace"}));
        QVERIFY(m_model->canSave());
        QVERIFY(!m_model->hasLastFailure());
    }

    // The same at start: the application starts (and can be quit) instead of hanging, says why,
    // and never writes over what is there.
    void unreadableFileAtStart_data() { unreadableFileWhileRunning_data(); }

    void unreadableFileAtStart() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        plantInstead(kind);
        start();
        QCOMPARE(m_model->lastFailure(), AppModel::readFailurePrefix + reason);
        QVERIFY(!m_model->canSave());
        m_model->addWorkspace();
        QVERIFY(settle());
        QVERIFY(!QFileInfo(filePath()).isFile());
    }

    // A new data folder and workspaces.json are the person's alone (scripts hold tokens); a file
    // someone opened up keeps its permissions.
    void newFilesArePrivateAndOldOnesKeepTheirMode() {
        const QString folder = m_dir->filePath("fresh");
        const ScopedEnv data("TOVIK_DATA_DIR", folder.toUtf8());
        AppModelServices services;
        services.timers = m_timers;
        m_model = test::modelIn(folder, std::move(services));
        m_model->startUp();
        QCOMPARE(modeOf(folder), 0700);
        m_model->addWorkspace();
        const QString file = folder + "/workspaces.json";
        SYNCED_VERIFY(QFileInfo(file).isFile());
        QCOMPARE(modeOf(file), 0600);

        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        QVERIFY(settle());
        editFirstName("Renamed");
        SYNCED_COMPARE(names(WorkspaceStore(FileUrl::fromLocalPath(file, false)).load()),
                       QStringList{"Renamed"});
        QCOMPARE(modeOf(file), 0644);
    }

    // The application as a process of its own (its model, watches and autosave; no views), a
    // person or an agent editing workspaces.json beside it: round after round the application
    // adds a workspace and, a moment later, the file gets one by hand (read, changed, written
    // back, as an agent does). At the end every workspace of both sides is in the file and in
    // the application.
    void applicationProcessAndHandEditsKeepEveryWorkspace_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("hand edits renamed over the file") << false;
        QTest::newRow("hand edits written in place") << true;
    }

    void applicationProcessAndHandEditsKeepEveryWorkspace() {
        QFETCH(bool, inPlace);
        if (!m_handEditRunsStarted)
            runHandEditsBesideApplicationProcesses();
        if (!m_handEditSkip.isEmpty())
            QSKIP(qPrintable(m_handEditSkip));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_handEditRuns.contains(inPlace), "the run of both rows did not finish");
        const HandEditRun& run = m_handEditRuns[inPlace];
        QCOMPARE(run.inApplication, run.inFile);
        QStringList inFile = run.inFile;
        QStringList expected = run.expected;
        inFile.sort();
        expected.sort();
        QStringList missing;
        for (const QString& name : std::as_const(expected)) {
            if (!inFile.contains(name))
                missing.append(name);
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("lost: ") + missing.join(QStringLiteral(", "))));
        QCOMPARE(inFile, expected);
    }

    // An edit right after a reload falls into the delivery that a reload's own list skips; it
    // must be saved all the same.
    void editRightAfterAReloadIsSaved() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        replace(WorkspaceStore::encoded({workspaceNamed("Theirs")}));
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Theirs"});
        QVERIFY(m_timers->advance(std::chrono::milliseconds(100)));
        editFirstName("Mine after");

        SYNCED_COMPARE(names(decodedFile()), QStringList{"Mine after"});
        QVERIFY(settle());
        QCOMPARE(names(decodedFile()), QStringList{"Mine after"});
    }

    void reloadedListIsNotSavedBack() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        // Other keys and spacing than the store writes: a save would rewrite them.
        const QByteArray theirs =
            R"([ { "name" : "Theirs", "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" } ])";
        replace(theirs);
        SYNCED_COMPARE(names(m_model->workspaces()), QStringList{"Theirs"});
        QVERIFY(settle());
        QCOMPARE(read(), theirs);
        QCOMPARE(m_autosaves, 1);
    }

    void savingCreatesAMissingFile() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        QFile::remove(filePath());
        QVERIFY(settle());
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
        editFirstName("Again");
        SYNCED_COMPARE(names(decodedFile()), QStringList{"Again"});
    }

    void failedSaveIsReported() {
        start();
        // A file system that takes no more bytes: the write fails, and says so.
        {
            const FileSizeLimit full(0);
            m_model->addWorkspace();
            SYNCED_VERIFY(m_model->lastFailure().startsWith(AppModel::saveFailurePrefix));
        }
        QCOMPARE(m_model->workspaces().size(), 1);
        QVERIFY(!QFile::exists(filePath()));
        // The next change tries again.
        editFirstName("Saved");
        SYNCED_COMPARE(names(decodedFile()), QStringList{"Saved"});
    }

    void duplicateIdsStayInTheListAndTheFile() {
        const QString id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
        write(QString(R"([{"id":"%1","name":"Original"},{"id":"%1","name":"Copy by an agent"}])")
                  .arg(id)
                  .toUtf8());
        start();
        QCOMPARE(names(m_model->workspaces()), (QStringList{"Original", "Copy by an agent"}));
        QCOMPARE(m_model->workspaceList()->rowCount(), 2);
        QCOMPARE(m_model->visibleList()->rowCount(), 2);

        // The first with the id is the one edited by id.
        auto editor = m_model->binding(QUuid(id));
        QVERIFY(editor);
        Workspace edited = editor->workspace();
        QCOMPARE(edited.name, QString("Original"));
        edited.name = "Original 2";
        editor->setWorkspace(edited);
        m_model->setOpenStatus({{QUuid(id), {"Terminal"}}});
        QCOMPARE(m_model->openWorkspaces().size(), 2);

        SYNCED_COMPARE(names(decodedFile()), (QStringList{"Original 2", "Copy by an agent"}));
        m_model->deleteWorkspace(QUuid(id));
        QCOMPARE(names(m_model->workspaces()), QStringList{"Copy by an agent"});
        SYNCED_COMPARE(names(decodedFile()), QStringList{"Copy by an agent"});
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceFileSync)
#include "tst_workspacefilesync.moc"
