#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/model/WorkspaceEditor.h"
#include "core/common/Json.h"
#include "core/model/WorkspaceJson.h"
#include "support/TestSupport.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace tovik;
using test::ScopedEnv;

namespace {

// Longer than the 300 ms reload and the 400 ms autosave together, with room for a busy machine.
constexpr int settleMs = 1200;
constexpr int waitMs = 5000;

Workspace workspaceNamed(const QString& name) {
    return test::workspaceNamed(name, 1);
}

using test::names;

// Lets the event loop run for a while, so watches, reloads and autosaves that are due happen.
void settle(int ms = settleMs) {
    QTest::qWait(ms);
}

} // namespace

class TestWorkspaceFileSync : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_dataDir;
    std::unique_ptr<AppModel> m_model;
    int m_autosaves = 0;

    QString filePath() const { return m_dir->filePath("workspaces.json"); }

    void write(const QByteArray& bytes) {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The way editors and the store replace a file: a new one renamed over it.
    void replace(const QByteArray& bytes) {
        const QString temporary = m_dir->filePath("workspaces.json.new");
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QCOMPARE(
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(filePath()).constData()),
            0);
    }

    QByteArray read() const {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the file holds now; a file that does not decode reads as one workspace named so.
    QList<Workspace> decodedFile() const {
        try {
            return coding::decodeWorkspaces(json::parse(read()));
        } catch (const json::DecodingError&) {
            return {workspaceNamed("<not decodable>")};
        }
    }

    void start() {
        AppModelServices services;
        services.afterAutosave = [this](AppModel&) { ++m_autosaves; };
        m_model = test::modelIn(m_dir->path(), std::move(services));
        m_model->startUp();
    }

    void editFirstName(const QString& name) {
        QList<Workspace> list = m_model->workspaces();
        list[0].name = name;
        m_model->setWorkspaces(list);
    }

private Q_SLOTS:
    void init() {
        UserDefaults::open()->clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_dataDir = std::make_unique<ScopedEnv>("TOVIK_DATA_DIR", m_dir->path().toUtf8());
        m_autosaves = 0;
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
        settle();
        QCOMPARE(m_autosaves, 0);

        editFirstName("Site 2");
        editFirstName("Site 3");
        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), (QStringList{"Site 3", "Notes"}), waitMs);
        settle();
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
        QCOMPARE(m_model->lastFailure(), QString("Couldn't read workspaces.json: Is a directory"));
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
            settle();
            QCOMPARE(read(), bytes);
            // Fixing the file loads it; the start-up failure stays, only the mistake text clears
            // itself.
            const QString startFailure = m_model->lastFailure();
            replace(WorkspaceStore::encoded({workspaceNamed("Fixed")}));
            QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Fixed"}, waitMs);
            QVERIFY(m_model->canSave());
            QCOMPARE(m_model->lastFailure(), startFailure);
        }
    }

    void missingIdsAreWrittenBackAtStartAndAfterAReload() {
        write(R"([{"name":"Site","steps":[{"kind":{"type":"delay","seconds":1}}]}])");
        start();
        const Workspace loaded = m_model->workspaces().first();
        QVERIFY(!WorkspaceStore::needsIDs(read()));
        QCOMPARE(decodedFile(), QList<Workspace>{loaded});

        replace(R"([{"name":"Notes"}])");
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Notes"}, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!WorkspaceStore::needsIDs(read()), waitMs);
        QCOMPARE(decodedFile(), m_model->workspaces());
    }

    void ownSaveCausesNoReassignment() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        editFirstName("Renamed");
        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), QStringList{"Renamed"}, waitMs);

        QSignalSpy changes(m_model.get(), &AppModel::workspacesChanged);
        settle();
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
        QTRY_COMPARE_WITH_TIMEOUT(m_model->syncedData(), std::optional<QByteArray>(compact), waitMs);
        settle();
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
        QTRY_COMPARE_WITH_TIMEOUT(m_model->lastFailure(), expected, waitMs);
        QVERIFY(
            expected.startsWith("workspaces.json has a mistake, so Tovik kept your projects as they were and "
                                "won't save until it's fixed. Not valid JSON: "));
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
        QVERIFY(!m_model->canSave());

        // Edits in the application go on, but nothing is written over the person's half-done file.
        m_model->addWorkspace();
        settle();
        QCOMPARE(read(), broken);

        const QList<Workspace> fixed{workspaceNamed("Fixed"), workspaceNamed("Other")};
        write(WorkspaceStore::encoded(fixed));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->workspaces(), fixed, waitMs);
        QVERIFY(!m_model->hasLastFailure());
        QVERIFY(m_model->canSave());

        // Saving works again.
        editFirstName("Fixed 2");
        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), (QStringList{"Fixed 2", "Other"}), waitMs);
    }

    void emptyingTheFileWhileRunningIsAMistake() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        write("");
        QTRY_VERIFY_WITH_TIMEOUT(m_model->lastFailure().startsWith(AppModel::mistakePrefix), waitMs);
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
    }

    void otherFailuresStayWhenTheFileIsFixed() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        m_model->setLastFailure("Couldn't save: disk full");
        replace(WorkspaceStore::encoded({workspaceNamed("Notes")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Notes"}, waitMs);
        QCOMPARE(m_model->lastFailure(), QString("Couldn't save: disk full"));
    }

    void replacingTheFileByRenameIsNoticedEveryTime() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();

        replace(WorkspaceStore::encoded({workspaceNamed("First")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"First"}, waitMs);
        replace(WorkspaceStore::encoded({workspaceNamed("Second")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Second"}, waitMs);
        // An edit in place changes nothing in the folder: only a watch on the new file sees it.
        settle();
        write(WorkspaceStore::encoded({workspaceNamed("In place")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"In place"}, waitMs);
    }

    void fileCreatedAfterStartIsLoaded() {
        start();
        QVERIFY(m_model->workspaces().isEmpty());
        replace(WorkspaceStore::encoded({workspaceNamed("New")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"New"}, waitMs);
        settle();
        write(WorkspaceStore::encoded({workspaceNamed("Edited")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Edited"}, waitMs);
    }

    // An outside write that lands while the model's own change waits for its autosave: the
    // outside write must survive and be loaded. Written 100 ms after the change, its reload and
    // the autosave fall due together; at 250 ms the autosave comes first.
    void outsideWriteInsideTheAutosaveWindowWins_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("100 ms after the change") << 100;
        QTest::newRow("250 ms after the change") << 250;
    }

    void outsideWriteInsideTheAutosaveWindowWins() {
        QFETCH(int, delayMs);
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        editFirstName("Mine");
        QTest::qWait(delayMs);
        const QByteArray theirs = WorkspaceStore::encoded({workspaceNamed("Theirs"), workspaceNamed("Also")});
        write(theirs);

        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), (QStringList{"Theirs", "Also"}), waitMs);
        settle();
        QCOMPARE(read(), theirs);
        QCOMPARE(names(m_model->workspaces()), (QStringList{"Theirs", "Also"}));
    }

    // An edit right after a reload falls into the delivery that a reload's own list skips; it
    // must be saved all the same.
    void editRightAfterAReloadIsSaved() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        replace(WorkspaceStore::encoded({workspaceNamed("Theirs")}));
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Theirs"}, waitMs);
        QTest::qWait(100);
        editFirstName("Mine after");

        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), QStringList{"Mine after"}, waitMs);
        settle();
        QCOMPARE(names(decodedFile()), QStringList{"Mine after"});
    }

    void reloadedListIsNotSavedBack() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        // Other keys and spacing than the store writes: a save would rewrite them.
        const QByteArray theirs =
            R"([ { "name" : "Theirs", "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" } ])";
        replace(theirs);
        QTRY_COMPARE_WITH_TIMEOUT(names(m_model->workspaces()), QStringList{"Theirs"}, waitMs);
        settle();
        QCOMPARE(read(), theirs);
        QCOMPARE(m_autosaves, 1);
    }

    void savingCreatesAMissingFile() {
        write(WorkspaceStore::encoded({workspaceNamed("Site")}));
        start();
        QFile::remove(filePath());
        settle();
        QCOMPARE(names(m_model->workspaces()), QStringList{"Site"});
        editFirstName("Again");
        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), QStringList{"Again"}, waitMs);
    }

    void failedSaveIsReported() {
        start();
        // A folder where the file should be: the atomic rename cannot replace it.
        QVERIFY(QDir().mkpath(filePath()));
        m_model->addWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->lastFailure().startsWith(AppModel::saveFailurePrefix), waitMs);
        QCOMPARE(m_model->workspaces().size(), 1);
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

        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), (QStringList{"Original 2", "Copy by an agent"}),
                                  waitMs);
        m_model->deleteWorkspace(QUuid(id));
        QCOMPARE(names(m_model->workspaces()), QStringList{"Copy by an agent"});
        QTRY_COMPARE_WITH_TIMEOUT(names(decodedFile()), QStringList{"Copy by an agent"}, waitMs);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceFileSync)
#include "tst_workspacefilesync.moc"
