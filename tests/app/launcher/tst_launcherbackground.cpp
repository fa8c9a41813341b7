// The launcher view while nobody looks and when its work fails: with the window hidden no
// animation or timer of the view runs and no frame is drawn, whatever state the view is in; a
// servers page whose scan fails says so in the banner and goes on scanning.

#include "app/launcher/PaneControllers.h"
#include "app/launcher/RunningController.h"
#include "platform/processes/ProcessesFake.h"
#include "tests/app/launcher/launcher_fixture.h"
#include "tests/app/model/ManualTimers.h"

#include <QQmlProperty>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// Every object of the view's tree, QML animations and timers included: those hang off the
// items they animate or the object that declares them.
void collect(QObject* object, QList<QObject*>& into) {
    into.append(object);
    for (QObject* child : object->children())
        collect(child, into);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems()) {
            if (child->parent() != object)
                collect(child, into);
        }
    }
}

// "Spinner's NumberAnimation" for each animation or QML timer that runs.
QStringList runningTickers(QQuickItem* root) {
    QList<QObject*> objects;
    collect(root, objects);
    QStringList running;
    for (QObject* object : std::as_const(objects)) {
        const bool ticks = object->inherits("QQuickAbstractAnimation") || object->inherits("QQmlTimer");
        if (ticks && object->property("running").toBool()) {
            QObject* owner = object->parent();
            running.append((owner ? QString::fromLatin1(owner->metaObject()->className()) : QString()) +
                           QStringLiteral("'s ") + QString::fromLatin1(object->metaObject()->className()));
        }
    }
    running.removeDuplicates();
    return running;
}

} // namespace

class LauncherBackgroundTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { platform::Processes::setShared(nullptr); }

    // Shown, the view animates what is under way; hidden, nothing ticks and nothing is drawn.
    void nothingTicksWhileHidden_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("animatesWhenShown");
        // Whether it moves again once shown again (a banner that arrived stays where it is).
        QTest::addColumn<bool>("movesAgain");
        QTest::newRow("nothing under way") << QStringLiteral("idle") << false << false;
        QTest::newRow("a launch under way") << QStringLiteral("launch") << true << true;
        QTest::newRow("listening for a spoken command") << QStringLiteral("voice") << true << true;
        QTest::newRow("a banner moving in as the panel hides") << QStringLiteral("banner") << true << false;
    }
    void nothingTicksWhileHidden() {
        QFETCH(QString, state);
        QFETCH(bool, animatesWhenShown);
        QFETCH(bool, movesAgain);
        LauncherFixture f;
        f.model->setWorkspaces({f.workspace(QStringLiteral("Site")), f.workspace(QStringLiteral("Mail"))});
        if (state == QLatin1String("launch")) {
            RunProgress progress;
            progress.workspaceName = QStringLiteral("Site");
            progress.steps.append({QUuid::createUuid(), QStringLiteral("Run npm run dev"),
                                   RunProgress::State::pending(), std::nullopt});
            f.model->setRunProgress(progress);
        } else if (state == QLatin1String("voice")) {
            f.model->setVoiceTranscript(QStringLiteral(""));
        }
        QVERIFY(f.load());
        if (state == QLatin1String("banner"))
            f.model->setLastFailure(QStringLiteral("Couldn't save: disk full"));
        QCOMPARE(!runningTickers(f.view).isEmpty(), animatesWhenShown);

        int frames = 0;
        connect(f.shot.window(), &QQuickWindow::frameSwapped, this, [&] { ++frames; });
        f.shot.window()->hide();
        QCoreApplication::processEvents();
        QVERIFY2(runningTickers(f.view).isEmpty(),
                 qPrintable(runningTickers(f.view).join(QStringLiteral(", "))));
        frames = 0;
        QTest::qWait(300);
        QCOMPARE(frames, 0);

        // Shown again, the work under way turns again.
        f.shot.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.shot.window()));
        QCOMPARE(!runningTickers(f.view).isEmpty(), movesAgain);
    }

    // A failure that stays until it is dismissed (a broken workspaces.json) sets no timer: the
    // banner would otherwise wake the application every second for as long as it shows.
    void aFailureThatStaysWakesNothing() {
        LauncherFixture f;
        BannerController banners;
        banners.setModelObject(f.model.get());
        f.model->setLastFailure(AppModel::mistakePrefix + QStringLiteral("line 3"));
        QVERIFY(!banners.isWaitingToClear());
        banners.checkFailure();
        QVERIFY(!banners.isWaitingToClear());
        f.model->setLastFailure(QStringLiteral("Couldn't save: disk full"));
        QVERIFY(banners.isWaitingToClear());
    }

    // The scan of the servers page fails (the socket tables can't be read): the page lists
    // nothing, the banner says why, and the page goes on scanning, so the servers come back when
    // the tables can be read again.
    void aFailingServersScanIsAMessage() {
        auto processes = std::make_shared<platform::FakeProcesses>();
        processes->add(4242, {1, QStringLiteral("node"), {5173}, QStringLiteral("/srv/site"), 12.0});
        platform::Processes::setShared(processes);
        // The scans' rests pass on the test's clock.
        auto timers = std::make_shared<test::ManualTimers>();
        AppModelServices services;
        services.timers = timers;
        LauncherFixture f(services);
        f.model->setWorkspaces({f.workspace(QStringLiteral("Site"))});
        f.model->setShowsRunning(true);
        QVERIFY(f.load());
        auto* running =
            f.item(QStringLiteral("runningView"))->property("controller").value<RunningController*>();
        QVERIFY(running);
        QTRY_COMPARE_WITH_TIMEOUT(running->groups().rows().size(), 1, 10000);

        processes->setListingFails(true);
        QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
        QTRY_VERIFY_WITH_TIMEOUT(f.model->hasLastFailure(), 10000);
        QCOMPARE(f.model->lastFailure(), RunningController::scanFailurePrefix +
                                             QStringLiteral("Could not start the command: the listening "
                                                            "sockets can't be read"));
        QVERIFY(running->groups().rows().isEmpty());
        f.fit();
        QQuickItem* text = f.anywhere(QStringLiteral("failureText"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), f.model->lastFailure());

        processes->setListingFails(false);
        QVERIFY(timers->advance(std::chrono::milliseconds(RunningController::scanIntervalMilliseconds)));
        QTRY_COMPARE_WITH_TIMEOUT(running->groups().rows().size(), 1, 10000);
    }
};

QTEST_MAIN(LauncherBackgroundTest)
#include "tst_launcherbackground.moc"
