/*
 * Tests SettingsWindow as the application builds it: one window is made from the QML module on the
 * first open and reused on later opens. Its width stays 420 while its height and title follow the
 * model's tab. CountingHotKeys counts suspend and resume calls, so tests can check that hot keys
 * are resumed once when a recording ends because the window closed or the tab changed. init builds
 * the model, the engine and the window for each test, and cleanup destroys the window before the
 * engine and the model.
 */
#include "app/model/AppModel.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/PermissionsModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShortcutRecorderModel.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/seams/Beep.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Accepts every combination and only counts suspend and resume calls.
class CountingHotKeys final : public LauncherHotKeys {
public:
    void suspendHotKeys() override { ++suspensions; }
    void resumeHotKeys() override { ++resumes; }
    std::optional<QString> setLauncherHotKey(const KeyCombo&) override { return std::nullopt; }
    int suspensions = 0;
    int resumes = 0;
};

} // namespace

// The window as the application makes it: its QML from the module, its size from the tab.
class SettingsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AppModel> m_model;
    CountingHotKeys m_hotKeys;
    platform::FakeBeep m_beep;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<SettingsWindow> m_settings;

private Q_SLOTS:
    void initTestCase() {
        auto keys = std::make_shared<platform::FakeHotKeys>();
        keys->setKeyText(40, QStringLiteral("k"));
        platform::HotKeys::setShared(keys);
    }

    void init() {
        m_model = test::modelIn(m_dir.path());
        // The member lives across tests, so its counters are reset by assigning a fresh object.
        m_hotKeys = CountingHotKeys();
        m_engine = std::make_unique<QQmlEngine>();
        SettingsServices services;
        services.hotKeys = &m_hotKeys;
        services.beep = &m_beep;
        // Window access and notifications are both reported as denied.
        services.hasWindowAccess = [] { return false; };
        services.notificationsAllowed = [] { return false; };
        m_settings = std::make_unique<SettingsWindow>(*m_model, *m_engine, services);
    }

    void cleanup() {
        m_settings.reset();
        m_engine.reset();
        m_model.reset();
    }

    void madeOnceAndSizedByTheTab() {
        m_model->setSettingsTab(AppModel::SettingsTab::about);
        m_settings->open();
        QQuickWindow* window = m_settings->window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QStringLiteral("About"));
        QCOMPARE(window->width(), 420);
        const int aboutHeight = window->height();

        m_model->setSettingsTab(AppModel::SettingsTab::general);
        // QTRY because the window takes its new height only after the view reports its new size.
        QTRY_VERIFY(window->height() > aboutHeight);
        QCOMPARE(window->width(), 420);
        QCOMPARE(window->title(), QStringLiteral("General"));
        QVERIFY(m_settings->context()->permissionsModel().isActive());

        // A hidden window reads nothing.
        window->close();
        // Closing deactivates the permissions model after a delay, hence QTRY.
        QTRY_VERIFY(!m_settings->context()->permissionsModel().isActive());
        m_settings->open();
        // The same pointer shows that a second open reuses the window instead of making another.
        QCOMPARE(m_settings->window(), window);
        QVERIFY(window->isVisible());
    }

    void closingTheWindowWhileRecordingResumesOnce() {
        m_model->setSettingsTab(AppModel::SettingsTab::general);
        m_settings->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings->window()));
        m_settings->context()->shortcutModel().startRecording();
        QCOMPARE(m_hotKeys.suspensions, 1);
        m_settings->window()->close();
        // Closing while recording must stop the recording and resume hot keys exactly once.
        QCOMPARE(m_hotKeys.resumes, 1);
        QVERIFY(!m_settings->context()->shortcutModel().isRecording());
    }

    void changingTheTabWhileRecordingResumesOnce() {
        m_model->setSettingsTab(AppModel::SettingsTab::general);
        m_settings->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings->window()));
        m_settings->context()->shortcutModel().startRecording();
        m_model->setSettingsTab(AppModel::SettingsTab::about);
        QTRY_COMPARE(m_hotKeys.resumes, 1);
        QVERIFY(!m_settings->context()->shortcutModel().isRecording());
        QCOMPARE(m_hotKeys.suspensions, 1);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
