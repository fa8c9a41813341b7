// What other programs (links, calls on the bus) may ask of the model, and what the panel asks
// the person first: adding a folder, and launching, switching to or closing a workspace that came
// from another program.

#include "app/model/DesktopActions.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceExport.h"
#include "core/model/WorkspaceQueries.h"
#include "tests/app/model/model_runs.h"

#include <QFile>
#include <QTest>

using namespace tovik;
using test::fileLines;
using test::makeWorkspace;
using test::ModelRuns;
using test::runStep;
using test::runTimeout;

namespace {

// A clock the test moves by hand.
struct TestClock {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    AppModel::Clock function() {
        return [this] { return now; };
    }
};

const QString requestKind(const AppModel& model) {
    return model.pendingRequest()
               ? model.pendingRequestValue().toMap().value(QStringLiteral("kind")).toString()
               : QString();
}

} // namespace

class TestAppModelRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelRuns> m_runs;

    // A folder with a package.json whose dev script leaves `marker` when it runs.
    QString plantedProject(const QString& name, const QString& marker) const {
        const QString folder = m_runs->folder(name).localPath();
        QFile package(folder + QStringLiteral("/package.json"));
        if (!package.open(QIODevice::WriteOnly))
            return {};
        package.write("{\"scripts\":{\"dev\":\"touch " + marker.toUtf8() + "\"}}");
        return folder;
    }

    // A workspace whose one step appends a line to `marker`.
    Workspace marking(const QString& name, const QString& marker) const {
        return makeWorkspace(name, {runStep(QStringLiteral("echo ran >> '") + marker + QLatin1Char('\''))});
    }

private Q_SLOTS:
    void init() { m_runs = std::make_unique<ModelRuns>(); }
    void cleanup() { m_runs.reset(); }

    // A folder is added only on the person's answer, with the workspace its template builds; the
    // answer no adds nothing. Either way, nothing of the folder runs.
    void addingAFolderAsksFirst_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Add") << true;
        QTest::newRow("Cancel") << false;
    }
    void addingAFolderAsksFirst() {
        QFETCH(bool, accepted);
        const QString marker = m_runs->path(QStringLiteral("dev-ran"));
        const QString folder = plantedProject(QStringLiteral("planted"), marker);
        auto model = m_runs->makeModel();
        model->proposeWorkspace(FileUrl::fromLocalPath(folder, true));
        QTRY_VERIFY(model->pendingRequest().has_value());
        QCOMPARE(requestKind(*model), QStringLiteral("add"));
        QCOMPARE(model->pendingRequest()->folder, folder);
        QVERIFY(model->isMenuPresented());
        QVERIFY(model->workspaces().isEmpty());
        // The workspace the folder's template builds: its dev script among its steps.
        const Workspace proposed = model->pendingRequest()->workspace;
        QStringList summaries;
        for (const Step& step : proposed.steps)
            summaries.append(summary(step.kind));
        QVERIFY2(summaries.join(QLatin1Char('\n')).contains(QStringLiteral("npm run dev")),
                 qPrintable(summaries.join(QLatin1Char('\n'))));

        model->answerRequest(accepted);
        QVERIFY(!model->pendingRequest());
        if (accepted) {
            QCOMPARE(model->workspaces(), QList<Workspace>{proposed});
            QCOMPARE(model->editingWorkspaceID(), std::optional<QUuid>(proposed.id));
            QCOMPARE(m_runs->notificationTitles(), QStringList{QStringLiteral("Added ") + proposed.name});
            // Kept, but not yet the person's own: another program cannot run it.
            QVERIFY(!model->isConfirmed(proposed.id));
        } else {
            QVERIFY(model->workspaces().isEmpty());
            QVERIFY(m_runs->notificationTitles().isEmpty());
        }
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    }

    // A question on screen is never replaced under the person's eyes, and links add no more than
    // a few workspaces a minute.
    void addRequestsAreLimited() {
        TestClock clock;
        auto model = m_runs->makeModel();
        model->setClock(clock.function());
        const auto propose = [&](const QString& name) { model->proposeWorkspace(m_runs->folder(name)); };
        propose(QStringLiteral("first"));
        QTRY_VERIFY(model->pendingRequest().has_value());
        const OutsideRequest first = *model->pendingRequest();
        propose(QStringLiteral("second"));
        QCOMPARE(model->lastFailure(), AppModel::requestWaitingFailure);
        QTest::qWait(200);
        QCOMPARE(*model->pendingRequest(), first);
        model->answerRequest(false);
        model->clearLastFailure();

        // The one refused while the question waited counted: two more make the limit.
        for (const char* name : {"third", "fourth"}) {
            propose(QString::fromLatin1(name));
            QTRY_VERIFY(model->pendingRequest().has_value());
            model->answerRequest(true);
        }
        QVERIFY(!model->hasLastFailure());
        propose(QStringLiteral("fifth"));
        QCOMPARE(model->lastFailure(), AppModel::tooManyAddsFailure);
        QTest::qWait(200);
        QVERIFY(!model->pendingRequest());
        QCOMPARE(model->workspaces().size(), 2);

        clock.now = clock.now.addSecs(61);
        model->clearLastFailure();
        propose(QStringLiteral("sixth"));
        QTRY_VERIFY(model->pendingRequest().has_value());
        QVERIFY(!model->hasLastFailure());
    }

    // A workspace that came from another program is launched, switched to or closed for another
    // program only once the person has answered for it; one of the person's own is acted on at
    // once.
    void actingForOthers_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("kind");
        QTest::newRow("launch") << int(AppModel::OutsideAction::launch) << "launch";
        QTest::newRow("switch") << int(AppModel::OutsideAction::switchTo) << "switchTo";
        QTest::newRow("close") << int(AppModel::OutsideAction::close) << "close";
    }
    void actingForOthers() {
        QFETCH(int, action);
        QFETCH(QString, kind);
        const QString marker = m_runs->path(QStringLiteral("ran"));
        const Workspace own = marking(QStringLiteral("Own"), m_runs->path(QStringLiteral("own-ran")));
        const Workspace foreign = marking(QStringLiteral("Foreign"), marker);
        auto model = m_runs->makeModel({own, foreign});
        model->markUnconfirmed(foreign.id);

        QVERIFY(!model->actForOthers(AppModel::OutsideAction(action), foreign));
        QCOMPARE(requestKind(*model), kind);
        QVERIFY(model->isMenuPresented());
        QCOMPARE(model->selectedWorkspace()->id, foreign.id);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!model->launchedThisSession().contains(foreign.id));

        // Return right away, as a key pressed for something else, does not answer.
        QVERIFY(model->answerRequestByKey());
        QVERIFY(model->pendingRequest().has_value());
        QTest::qWait(AppModel::requestKeyDelayMilliseconds + 100);
        QVERIFY(model->answerRequestByKey());
        QVERIFY(!model->pendingRequest());
        QVERIFY(model->isConfirmed(foreign.id));
        if (kind != QLatin1String("close")) {
            QTRY_COMPARE_WITH_TIMEOUT(fileLines(marker).size(), 1, runTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(!model->runProgress() || model->runProgress()->isFinished, runTimeout);
        }
        // From now on it is acted on at once.
        QVERIFY(model->actForOthers(AppModel::OutsideAction(action), foreign));
        QVERIFY(model->actForOthers(AppModel::OutsideAction::launch, own));
        QVERIFY(!model->pendingRequest());
    }

    // Escape answers no; the panel going away drops the question too.
    void questionsGoAwayUnanswered() {
        const QString marker = m_runs->path(QStringLiteral("ran"));
        const Workspace foreign = marking(QStringLiteral("Foreign"), marker);
        auto model = m_runs->makeModel({foreign});
        model->markUnconfirmed(foreign.id);
        model->actForOthers(AppModel::OutsideAction::launch, foreign);
        model->handleEscape();
        QVERIFY(!model->pendingRequest());
        QVERIFY(!model->isConfirmed(foreign.id));
        model->actForOthers(AppModel::OutsideAction::launch, foreign);
        model->setIsMenuPresented(false);
        QVERIFY(!model->pendingRequest());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    }

    // The person's own launch from the panel makes it theirs.
    void launchingInThePanelConfirms() {
        const Workspace foreign = marking(QStringLiteral("Foreign"), m_runs->path(QStringLiteral("ran")));
        auto model = m_runs->makeModel({foreign});
        model->markUnconfirmed(foreign.id);
        model->launch(foreign);
        QVERIFY(model->isConfirmed(foreign.id));
        QTRY_VERIFY_WITH_TIMEOUT(model->runProgress() && model->runProgress()->isFinished, runTimeout);
    }

    // The marks outlive the application, and go with the workspaces they belong to.
    void marksOutliveARestart() {
        const Workspace kept = marking(QStringLiteral("Kept"), m_runs->path(QStringLiteral("a")));
        const Workspace gone = marking(QStringLiteral("Gone"), m_runs->path(QStringLiteral("b")));
        {
            auto model = m_runs->makeModel({kept, gone});
            model->startUp();
            model->setWorkspaces({kept, gone});
            model->markUnconfirmed(kept.id);
            model->markUnconfirmed(gone.id);
            // Gone from the file as a hand edit would take it away.
            model->setWorkspaces({kept});
            model->save();
            // Written beside the GUI thread; this model ends without the application's quit,
            // which would wait for it.
            QTRY_VERIFY(!model->isFileSyncBusy());
        }
        auto model = m_runs->makeModel();
        model->startUp();
        // The file is read beside the GUI thread.
        QTRY_COMPARE(model->workspaces().size(), 1);
        QVERIFY(!model->isConfirmed(kept.id));
        QCOMPARE(model->unconfirmedWorkspaces(), QSet<QUuid>{kept.id});
        QCOMPARE(UserDefaults::readUuidSet(UserDefaults::value(UserDefaults::unconfirmedWorkspacesKey)),
                 QSet<QUuid>{kept.id});
    }

    // A shared file's workspace is someone else's until the person acts on it.
    void importedWorkspacesAreMarked() {
        Workspace shared = marking(QStringLiteral("Shared"), m_runs->path(QStringLiteral("ran")));
        const QString file = m_runs->path(QStringLiteral("Shared.tovik"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(WorkspaceExport(shared, QDir::homePath()).encoded());
        out.close();
        auto model = m_runs->makeModel();
        model->importWorkspace(file);
        // The file is read beside the GUI thread.
        QTRY_COMPARE(model->workspaces().size(), 1);
        QVERIFY(!model->isConfirmed(model->workspaces().first().id));
    }

    // The desktop's actions answer for the workspace the panel asks about with an error, and
    // echo no more than a short piece of what they were sent.
    void desktopActionsForOthers() {
        const QString marker = m_runs->path(QStringLiteral("ran"));
        const Workspace foreign = marking(QStringLiteral("Foreign"), marker);
        auto model = m_runs->makeModel({foreign});
        model->markUnconfirmed(foreign.id);
        DesktopActions actions(*model);
        const DesktopActions::Reply reply =
            actions.perform(DesktopActions::Action::launch, uuidText(foreign.id));
        QVERIFY(!reply.succeeded);
        QCOMPARE(reply.errorName, DesktopActions::needsConfirmationError);
        QCOMPARE(reply.text, DesktopActions::needsConfirmationText(QStringLiteral("Foreign")));
        QCOMPARE(requestKind(*model), QStringLiteral("launch"));

        const QString huge(10'000'000, QLatin1Char('x'));
        const DesktopActions::Reply missing = actions.perform(DesktopActions::Action::close, huge);
        QCOMPARE(missing.errorName, DesktopActions::workspaceMissingError);
        QVERIFY2(missing.text.size() < 200, qPrintable(QString::number(missing.text.size())));
        const DesktopActions::Reply unknown = actions.activateAction(huge, {});
        QVERIFY(unknown.text.size() < 200);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_MAIN(TestAppModelRequests)
#include "tst_appmodelrequests.moc"
