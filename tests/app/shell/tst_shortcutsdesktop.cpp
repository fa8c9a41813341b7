// The real application's global shortcuts under the test desktop, pressed through XTest as a
// person would: the launcher shortcut toggles the panel, holding it listens (once, however long
// the key repeats), a spoken name launches its workspace, and a workspace's own shortcut launches
// it. The application records from a sound server of the test's own whose microphone is a pipe.

#include "core/model/WorkspaceStore.h"
#include "support/SoundServer.h"
#include "support/TestSupport.h"
#include "support/desktop/JourneyDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tovik;

namespace {

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Whether the application shows a window bigger than its tray icon: the launcher panel.
bool panelShown() {
    const QList<QRect> frames = test::visibleAppWindows();
    return std::any_of(frames.begin(), frames.end(), [](const QRect& frame) { return frame.width() > 100; });
}

const QString launcherKeys = QStringLiteral("super+ctrl+alt+k");
// Well inside the hold that starts listening.
constexpr int quickPressMs = 50;
// A press the X server has played in full within this long, from before its first key went down
// to after its release, lasted less than the application's hold of 350 ms, whenever the
// application read it.
constexpr qint64 surelyQuickMs = 250;
// Rounds of presses tried before the test gives up on an X server that keeps playing them late.
constexpr int roundsAtMost = 4;
// Ctrl+Alt+J: key code 38 with command and option.
const QString siteKeys = QStringLiteral("ctrl+alt+j");

Step touching(const QString& path) {
    Step step;
    step.id = QUuid::createUuid();
    step.kind = kind::RunCommand{QStringLiteral("touch '%1'").arg(path), std::nullopt};
    return step;
}

Workspace workspace(const QString& name, const QString& marker) {
    Workspace result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.steps = {touching(marker)};
    return result;
}

} // namespace

class ShortcutsDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<test::PrivateSoundServer> m_sound;
    QProcess m_app;
    // The sound server's events: every recording the application opens is a new source output.
    QProcess m_soundEvents;

    QString marker(const QString& name) const { return m_home.filePath(name + QStringLiteral(".launched")); }
    QString microphone() const { return m_home.filePath(QStringLiteral("microphone")); }

    int recordingsOpened() {
        m_soundEvents.waitForReadyRead(50);
        return int(m_soundEvents.peek(1 << 20).count("'new' on source-output"));
    }

    // Presses the X server took longer than `surelyQuickMs` to play. A machine busy enough to hold
    // the server back can make it play a quick press's release after the hold, and the
    // application then rightly listens: a round with such a press proves nothing either way.
    int m_latePresses = 0;

    // A quick press, as the X server times it: xdotool sends the press and the release as
    // separate requests, which a busy machine can hold apart for longer than the hold.
    bool pressFor(const QString& keys, int holdMs) {
        QElapsedTimer played;
        played.start();
        const bool done = test::input::pressFor(keys, holdMs);
        if (played.elapsed() >= surelyQuickMs)
            ++m_latePresses;
        return done;
    }
    void press(const QString& keys, int holdMs = quickPressMs) { QVERIFY(pressFor(keys, holdMs)); }

    void hidePanel() {
        if (!panelShown())
            return;
        QTest::qWait(300);
        press(launcherKeys);
        QVERIFY(QTest::qWaitFor([] { return !panelShown(); }, 5000));
    }

    // After a round with a late press: the panel hidden again for the next round; false when the
    // test failed or has tried enough rounds.
    bool readyForAnotherRound(int round) {
        hidePanel();
        if (QTest::currentTestFailed())
            return false;
        if (round >= roundsAtMost) {
            QTest::qFail("the X server played every round's presses late", __FILE__, __LINE__);
            return false;
        }
        // A recording a late press started is counted before the next round begins.
        QTest::qWait(500);
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");
        QVERIFY(m_home.isValid());
        m_sound = std::make_unique<test::PrivateSoundServer>(QStringList{
            QStringLiteral(
                "module-pipe-source source_name=microphone file=%1 format=s16le rate=16000 channels=1")
                .arg(QDir(m_home.path()).filePath(QStringLiteral("microphone")))});
        QVERIFY(m_sound->runs());
        m_soundEvents.start(
            QStringLiteral("pactl"),
            {QStringLiteral("-s"), QString::fromUtf8(m_sound->address()), QStringLiteral("subscribe")});
        QVERIFY(m_soundEvents.waitForStarted());
        // Held keys repeat, as on a person's desktop.
        QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("on")});

        Workspace site = workspace(QStringLiteral("Site"), marker(QStringLiteral("site")));
        site.hotKey = KeyCombo{38, KeyCombo::command | KeyCombo::option};
        const QList<Workspace> workspaces{
            workspace(QStringLiteral("Website"), marker(QStringLiteral("website"))),
            workspace(QStringLiteral("Mail"), marker(QStringLiteral("mail"))), site};
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("data"))));
        QFile list(m_home.filePath(QStringLiteral("data/workspaces.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(WorkspaceStore::encoded(workspaces));
        list.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("TOVIK_DATA_DIR"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(m_sound->address()));
        m_app.setProcessEnvironment(environment);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(test::appExecutable(), {});
        QVERIFY(m_app.waitForStarted());
        // The shortcut is registered once the tray icon is up; the first press proves it.
        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         pressFor(launcherKeys, quickPressMs);
                         return QTest::qWaitFor([] { return panelShown(); }, 1000);
                     },
                     15'000),
                 "the launcher shortcut never showed the panel");
        hidePanel();
    }

    void cleanupTestCase() {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(5000)) {
                m_app.kill();
                m_app.waitForFinished();
            }
        }
        if (m_soundEvents.state() != QProcess::NotRunning) {
            m_soundEvents.kill();
            m_soundEvents.waitForFinished();
        }
        m_sound.reset();
    }

    void pressShowsAndPressAgainHides() {
        // The short presses of the start, the first of which loaded the panel's views, did not
        // listen either, however long that kept the application busy.
        if (m_latePresses == 0)
            QCOMPARE(recordingsOpened(), 0);
        for (int round = 1;; ++round) {
            const int latePresses = m_latePresses;
            const int before = recordingsOpened();
            press(launcherKeys);
            QVERIFY(QTest::qWaitFor([] { return panelShown(); }, 5000));
            QTest::qWait(300);
            press(launcherKeys);
            if (m_latePresses == latePresses) {
                QVERIFY(QTest::qWaitFor([] { return !panelShown(); }, 5000));
                QCOMPARE(recordingsOpened(), before);
                return;
            }
            if (!readyForAnotherRound(round))
                return;
        }
    }

    // Longer than the server's repeat delay, so the key repeats while held.
    void holdingListensOnceAndDoesNotToggle() {
        const int before = recordingsOpened();
        QVERIFY(xdotool({QStringLiteral("keydown"), launcherKeys}));
        QTest::qWait(1000);
        QVERIFY(xdotool({QStringLiteral("keyup"), launcherKeys}));
        QVERIFY(QTest::qWaitFor([&] { return recordingsOpened() == before + 1; }, 5000));
        QTest::qWait(800);
        QCOMPARE(recordingsOpened(), before + 1);
        QVERIFY(panelShown());
        hidePanel();
    }

    void releaseBeforeTheHoldDoesNotListen() {
        for (int round = 1;; ++round) {
            const int latePresses = m_latePresses;
            const int before = recordingsOpened();
            press(launcherKeys, 100);
            QVERIFY(QTest::qWaitFor([] { return panelShown(); }, 5000));
            QTest::qWait(800);
            if (m_latePresses == latePresses) {
                QCOMPARE(recordingsOpened(), before);
                QVERIFY(panelShown());
                hidePanel();
                return;
            }
            if (!readyForAnotherRound(round))
                return;
        }
    }

    void spokenNameLaunchesItsWorkspace() {
        const QString phrase = test::spokenPhrase(m_home.path(), QStringLiteral("launch website"));
        QVERIFY(!phrase.isEmpty());
        const int before = recordingsOpened();
        QVERIFY(xdotool({QStringLiteral("keydown"), launcherKeys}));
        QVERIFY(QTest::qWaitFor([&] { return recordingsOpened() == before + 1; }, 5000));
        QProcess speaker;
        speaker.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), phrase, microphone()});
        QVERIFY(speaker.waitForFinished(10'000));
        QCOMPARE(speaker.exitCode(), 0);
        QTest::qWait(1500);
        QVERIFY(xdotool({QStringLiteral("keyup"), launcherKeys}));
        QVERIFY2(QTest::qWaitFor([this] { return QFile::exists(marker(QStringLiteral("website"))); }, 10'000),
                 "Website was not launched");
        QVERIFY(!QFile::exists(marker(QStringLiteral("mail"))));
        // A launch hides the panel.
        QVERIFY(QTest::qWaitFor([] { return !panelShown(); }, 5000));
    }

    void workspaceShortcutLaunchesAClosedWorkspace() {
        QVERIFY(!QFile::exists(marker(QStringLiteral("site"))));
        press(siteKeys);
        QVERIFY2(QTest::qWaitFor([this] { return QFile::exists(marker(QStringLiteral("site"))); }, 10'000),
                 "Site was not launched");
    }
};

QTEST_GUILESS_MAIN(ShortcutsDesktopTest)
#include "tst_shortcutsdesktop.moc"
