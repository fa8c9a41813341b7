/*
 * Drives the Settings QML view with clicks and key presses against a real AppModel. That model's
 * launch-at-login switch writes an autostart entry into a temporary folder made for each test, and
 * the tests check the model, the entry on disk, the reveal service and rendered pixels. init makes
 * the folder, the login item and the model; show then builds the SettingsContext and the ViewShot
 * that loads the view with that context as "fixture". cleanup tears them down in reverse, so the
 * views go before the context and model they bind to. Reveal requests arrive on another thread, so
 * their record sits behind a mutex and is read through reveals().
 */
#include "app/model/AppModel.h"
#include "app/model/BackgroundJob.h"
#include "app/settings/CommandLineToolModel.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/PermissionsModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShortcutRecorderModel.h"
#include "platform/desktop/autostart/LoginItemLinux.h"
#include "platform/desktop/hotkeys/HotKeysFake.h"
#include "platform/desktop/seams/Beep.h"
#include "support/TestSupport.h"
#include "support/views/ViewShot.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;
using namespace tovik::test;

namespace {

// The global shortcuts of a test: nothing to switch, every combination taken.
class QuietHotKeys final : public LauncherHotKeys {
public:
    void suspendHotKeys() override {}
    void resumeHotKeys() override {}
    // Every combination is refused with this text; the screenshots test records Ctrl+Alt+B so that
    // the recorder shows the refusal message.
    std::optional<QString> setLauncherHotKey(const KeyCombo&) override { return refusal; }
    QString refusal = QStringLiteral("Ctrl+Alt+B is already Blender's shortcut.");
};

// QML source handed to ViewShot; "fixture" must already be a context property when it loads, and
// sizing the root by its implicit size lets the window follow what the content asks for.
QByteArray settingsView() {
    return "import QtQuick\nimport Tovik\n"
           "SettingsView { width: implicitWidth; height: implicitHeight; settings: fixture }\n";
}

// A file that cannot be opened reads as an empty array, so a missing entry and an empty one
// compare equal; tests that care check existence separately.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Writes its entry under autostartFolder(); the model reaches it only through the
    // AppModelServices lambdas set in init.
    std::unique_ptr<platform::LinuxLoginItem> m_loginItem;
    // Counts every call to setLaunchAtLoginEnabled, failed ones included, so a test can prove that
    // opening the view writes nothing and that each click writes once.
    int m_loginWrites = 0;
    std::unique_ptr<AppModel> m_model;
    QuietHotKeys m_hotKeys;
    platform::FakeBeep m_beep;
    // Reveals come from a worker thread.
    QMutex m_revealLock;
    // Every path handed to the reveal service, in call order.
    QStringList m_reveals;
    // ORed on each call, so a single reveal made on the GUI thread leaves it true.
    bool m_revealedOnMainThread = false;
    // Empty means each reveal succeeds; otherwise this text is returned as the failure.
    QString m_revealFailure;
    // Returns a copy taken under the lock, so QTRY polling from the GUI thread never reads the
    // list while the worker appends.
    QStringList reveals() {
        const QMutexLocker locker(&m_revealLock);
        return m_reveals;
    }
    // Read by the hasWindowAccess lambda on every call, so a change takes effect at the next
    // permissions refresh.
    bool m_windowAccess = true;
    std::unique_ptr<SettingsContext> m_context;
    // Last: its views bind to the context.
    std::unique_ptr<ViewShot> m_shot;

    // Inside the temporary folder, so each test starts with no autostart entry.
    QString autostartFolder() const { return m_dir->filePath("autostart"); }

    // The Settings view on the tab, around a model whose login item is a real autostart entry in
    // a temporary folder.
    QQuickItem* show(AppModel::SettingsTab tab) {
        // The tab is set before the view exists, so the view opens on it rather than switching to
        // it.
        m_model->setSettingsTab(tab);
        SettingsServices services;
        services.hotKeys = &m_hotKeys;
        services.beep = &m_beep;
        // May run on a worker thread, so every touch of the shared reveal state happens under
        // m_revealLock.
        services.reveal = [this](const QString& path) {
            const QMutexLocker locker(&m_revealLock);
            m_reveals.append(path);
            m_revealedOnMainThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
            return m_revealFailure.isEmpty() ? platform::Outcome::success()
                                             : platform::Outcome::failure(m_revealFailure);
        };
        services.hasWindowAccess = [this] { return m_windowAccess; };
        services.notificationsAllowed = [] { return true; };
        TovikCLI::InstallLocations locations;
        // Install locations point into the temporary folder, so the command-line tool model never
        // sees system paths.
        locations.installDirectory = m_dir->filePath("usr/local/bin");
        locations.zshDirectory = m_dir->filePath("usr/local/share/zsh/site-functions");
        locations.executable = appExecutable();
        m_context = std::make_unique<SettingsContext>(
            *m_model, services, new CommandLineToolModel(TovikCLI::ToolInstaller(locations), QString()));
        m_shot = std::make_unique<ViewShot>();
        // Must come before load: the view's settings binding reads fixture while the view is being
        // created.
        m_shot->engine().rootContext()->setContextProperty("fixture", m_context.get());
        QQuickItem* root = m_shot->load(settingsView());
        // On a load failure the QML errors go to the log and null is returned, so the caller's
        // QVERIFY(show(...)) fails with the reason beside it.
        if (!root)
            qWarning("%s", qPrintable(m_shot->errors()));
        return root;
    }

    // After a tab change the view asks for another size; the window follows, as the real one does.
    QImage grabAtSize() {
        // Each pass rounds the implicit size up, applies it to the root and the window, and grabs
        // to force a render; it stops once the size applied equals the implicit size, or after 10
        // passes.
        QQuickItem* root = m_shot->root();
        // Rows that just appeared settle their heights over a few layout passes.
        QSize size;
        // A default QSize is invalid (-1 by -1), so the first pass always runs; an implicit 420 by
        // 300.2 gives 420 by 301, and if the next pass reads the same the loop ends.
        for (int pass = 0;
             pass < 10 && size != QSize(qCeil(root->implicitWidth()), qCeil(root->implicitHeight()));
             ++pass) {
            size = QSize(qCeil(root->implicitWidth()), qCeil(root->implicitHeight()));
            root->setSize(size);
            m_shot->window()->resize(size);
            m_shot->grab();
        }
        return m_shot->grab();
    }

    void click(const char* objectName) {
        QQuickItem* item = m_shot->item(QString::fromLatin1(objectName));
        QVERIFY2(item, objectName);
        // Clicks the centre of the item in window coordinates, so the click reaches whatever is on
        // top at that point.
        QTest::mouseClick(m_shot->window(), Qt::LeftButton, {}, windowCentre(item));
    }

    bool switchIsOn(const char* objectName) {
        QQuickItem* item = m_shot->item(QString::fromLatin1(objectName));
        // A missing item reads as off.
        return item && item->property("checked").toBool();
    }

    bool shown(const char* objectName) {
        QQuickItem* item = m_shot->item(QString::fromLatin1(objectName));
        // isVisible is the item's effective visibility, so an item inside a hidden parent counts
        // as not shown.
        return item && item->isVisible();
    }

private Q_SLOTS:
    void initTestCase() {
        // Key code 40 is given the text "k" once for the whole run; desktopDecidesTheShortcut
        // swaps this shared object and puts it back.
        auto keys = std::make_shared<platform::FakeHotKeys>();
        keys->setKeyText(40, QStringLiteral("k"));
        platform::HotKeys::setShared(keys);
    }

    void init() {
        // A fresh folder per test, so no entry, workspace file or tool install carries over.
        m_dir = std::make_unique<QTemporaryDir>();
        m_loginItem = std::make_unique<platform::LinuxLoginItem>(appExecutable(), autostartFolder());
        m_loginWrites = 0;
        AppModelServices services;
        // The switch's state comes from the file on disk, not from anything the model remembers.
        services.isLaunchAtLoginEnabled = [this] { return m_loginItem->isEnabled(); };
        services.setLaunchAtLoginEnabled = [this](bool enabled) -> std::optional<QString> {
            ++m_loginWrites;
            const platform::LoginItemResult result =
                enabled ? m_loginItem->registerItem() : m_loginItem->unregisterItem();
            // No value means success; a failure hands the login item's reason back to the model.
            return result.succeeded ? std::nullopt : std::optional<QString>(result.reason);
        };
        // The model keeps its data in the temporary folder; storedInRevealsTheFile expects
        // workspaces.json there.
        m_model = modelIn(m_dir->path(), services);
        m_windowAccess = true;
        {
            // Reset under the lock, like every other access to the reveal record.
            const QMutexLocker locker(&m_revealLock);
            m_reveals.clear();
            m_revealedOnMainThread = false;
            m_revealFailure.clear();
        }
    }

    void cleanup() {
        // Reverse order of creation: the view goes before the context and model it binds to, and
        // the folder is removed last.
        m_shot.reset();
        m_context.reset();
        m_model.reset();
        m_loginItem.reset();
        m_dir.reset();
    }

    void openingTheGeneralTabWritesNothing_data() {
        QTest::addColumn<bool>("enabledBefore");
        QTest::newRow("login item off") << false;
        QTest::newRow("login item on") << true;
    }
    void openingTheGeneralTabWritesNothing() {
        QFETCH(bool, enabledBefore);
        // Registered before the view exists, so the view must read an existing entry without
        // writing it again.
        if (enabledBefore)
            QVERIFY(m_loginItem->registerItem().succeeded);
        const QString entry = m_loginItem->entryPath();
        // Snapshot of content and modification time; with no entry these are an empty array and an
        // invalid time, which must stay that way.
        const QByteArray before = readFile(entry);
        const QDateTime modified = QFileInfo(entry).lastModified();
        QVERIFY(show(AppModel::SettingsTab::general));
        QCOMPARE(switchIsOn("loginSwitch"), enabledBefore);
        // Showing the state may only go through isLaunchAtLoginEnabled, never through the setter.
        QCOMPARE(m_loginWrites, 0);
        QCOMPARE(QFileInfo::exists(entry), enabledBefore);
        QCOMPARE(readFile(entry), before);
        QCOMPARE(QFileInfo(entry).lastModified(), modified);
        QVERIFY(!shown("failureSection"));
    }

    void togglingWritesAndRemovesTheEntry() {
        QVERIFY(show(AppModel::SettingsTab::general));
        const QString entry = m_loginItem->entryPath();
        // The first click registers an entry with an Exec= line; the second removes the file; each
        // click calls the setter exactly once.
        click("loginSwitch");
        QCOMPARE(m_loginWrites, 1);
        QVERIFY(QFileInfo(entry).isFile());
        QVERIFY(readFile(entry).contains("Exec="));
        QVERIFY(switchIsOn("loginSwitch"));
        click("loginSwitch");
        QCOMPARE(m_loginWrites, 2);
        QVERIFY(!QFileInfo::exists(entry));
        QVERIFY(!switchIsOn("loginSwitch"));
        QVERIFY(!shown("failureSection"));
    }

    // A folder where the entry must go: the change fails, the failure shows in red, and the
    // switch shows the login item as it is, off.
    void aFailedChangeShowsTheRealState() {
        // A directory at the entry's path makes writing the entry fail.
        QVERIFY(QDir().mkpath(m_loginItem->entryPath()));
        QVERIFY(show(AppModel::SettingsTab::general));
        click("loginSwitch");
        QCOMPARE(m_loginWrites, 1);
        // Off, as on disk, not the value the click asked for.
        QVERIFY(!switchIsOn("loginSwitch"));
        QVERIFY(shown("failureSection"));
        const QString failure = m_shot->item("failureText")->property("text").toString();
        // The text must hold the model's prefix followed by a non-empty reason.
        QVERIFY2(failure.startsWith(AppModel::loginItemFailurePrefix), qPrintable(failure));
        QVERIFY(failure.size() > AppModel::loginItemFailurePrefix.size());
        // The section grows in over a few layout passes: grab again until it has settled.
        QTRY_VERIFY_WITH_TIMEOUT(
            containsNear(grabAtSize(), windowRect(m_shot->item("failureText")), QColor(0xFF, 0x45, 0x3A), 40),
            3000);
    }

    void theWindowOpensOnTheModelsTab_data() {
        QTest::addColumn<AppModel::SettingsTab>("tab");
        QTest::addColumn<QString>("inside");
        // Each row pairs a tab with an object only that tab shows.
        QTest::newRow("about") << AppModel::SettingsTab::about << "versionLine";
        QTest::newRow("general") << AppModel::SettingsTab::general << "loginSwitch";
    }
    void theWindowOpensOnTheModelsTab() {
        QFETCH(AppModel::SettingsTab, tab);
        QFETCH(QString, inside);
        QVERIFY(show(tab));
        QVERIFY(m_shot->item(inside));
    }

    void tabsWriteTheModelAndPermissionsReadOnlyOnGeneral() {
        QVERIFY(show(AppModel::SettingsTab::general));
        // The permissions model is active only while the General tab is showing.
        QVERIFY(m_context->permissionsModel().isActive());
        click("tab-about");
        QCOMPARE(m_model->settingsTab(), AppModel::SettingsTab::about);
        QVERIFY(m_shot->item("versionLine"));
        QVERIFY(!m_context->permissionsModel().isActive());
        click("tab-workspaces");
        QCOMPARE(m_model->settingsTab(), AppModel::SettingsTab::workspaces);
    }

    void layoutPickerWritesTheModel() {
        // Starts slim, so the first click is a real change.
        m_model->setLauncherLayout(AppModel::LauncherLayout::slim);
        QVERIFY(show(AppModel::SettingsTab::general));
        click("segment-full");
        QCOMPARE(m_model->launcherLayout(), AppModel::LauncherLayout::full);
        click("segment-slim");
        QCOMPARE(m_model->launcherLayout(), AppModel::LauncherLayout::slim);
    }

    void storedInRevealsTheFile_data() {
        QTest::addColumn<QString>("refusal");
        // An empty refusal makes the reveal succeed.
        QTest::newRow("the file manager shows it") << QString();
        QTest::newRow("nothing can show it") << QStringLiteral("No application is set to open /somewhere/.");
    }

    void storedInRevealsTheFile() {
        QFETCH(QString, refusal);
        m_revealFailure = refusal;
        QVERIFY(show(AppModel::SettingsTab::general));
        // The link shows only the file name; the path handed to the reveal is the full one in the
        // temporary folder.
        QCOMPARE(m_shot->item("storedInLink")->property("text").toString(),
                 QStringLiteral("workspaces.json"));
        click("storedInLink");
        // The file manager answers over the session bus when it likes: it is asked beside the
        // GUI thread.
        QTRY_COMPARE(reveals(), QStringList{m_dir->filePath("workspaces.json")});
        QVERIFY(!m_revealedOnMainThread);
        // A refusal is told on the section's failure line; a success leaves it hidden.
        if (refusal.isEmpty()) {
            // Waiting for background jobs to finish and then handling posted events lets the job's
            // result reach the view before the hidden check.
            QTRY_COMPARE(BackgroundJob::runningCount(), 0);
            QCoreApplication::processEvents();
            QVERIFY(!shown("failureSection"));
        } else {
            QTRY_VERIFY(shown("failureSection"));
            QCOMPARE(m_shot->item("failureText")->property("text").toString(), refusal);
        }
    }

    void showWelcomeOpensTheLauncherUnderTheTrayIcon() {
        QVERIFY(show(AppModel::SettingsTab::general));
        // Set first, so the test can see the click clear it.
        m_model->setOpenedFromHotKey(true);
        click("welcomeButton");
        QVERIFY(m_model->showsWelcome());
        QVERIFY(!m_model->openedFromHotKey());
        QVERIFY(m_model->isMenuPresented());
    }

    void screenshots() {
        // Colour used to find the selected tab's highlight; containsNear allows a tolerance of 30
        // around it.
        const QColor accent(0x0A, 0x84, 0xFF);
        QVERIFY(show(AppModel::SettingsTab::general));
        QImage general = grabAtSize();
        QVERIFY(!isBlank(general));
        QVERIFY(containsNear(general, windowRect(m_shot->item("tab-general")), accent, 30));
        QVERIFY(!ViewShot::save(general, "settings-general").isEmpty());

        // Everything the tab can show at once: a refused shortcut, the import report, a failure,
        // no window access.
        m_windowAccess = false;
        // The refresh makes the permissions row read the new window-access value.
        m_context->permissionsModel().refresh();
        m_context->shortcutModel().startRecording();
        // QuietHotKeys refuses this combination, so the recorder shows its refusal message.
        QTest::keyClick(m_shot->window(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        m_model->setLastFailure(AppModel::loginItemFailurePrefix + QStringLiteral("Permission denied"));
        // Makes the import report show, so the grab holds every message at once.
        m_model->importLegacyProjects();
        QVERIFY(shown("importReport"));
        QVERIFY(m_shot->item("recorderMessage")->isVisible());
        const QImage busy = grabAtSize();
        QVERIFY(!ViewShot::save(busy, "settings-general-messages").isEmpty());

        click("tab-about");
        const QImage about = grabAtSize();
        QVERIFY(!isBlank(about));
        QVERIFY(containsNear(about, windowRect(m_shot->item("tab-about")), accent, 30));
        // The application's icon itself: its dark card, not an empty frame.
        const QQuickItem* icon = m_shot->item("applicationIcon");
        QVERIFY(containsNear(about, windowRect(icon), QColor(0x1C, 0x1C, 0x1E), 12));
        QVERIFY(!ViewShot::save(about, "settings-about").isEmpty());

        click("tab-workspaces");
        const QImage workspaces = grabAtSize();
        QVERIFY(!isBlank(workspaces));
        QVERIFY(!ViewShot::save(workspaces, "settings-workspaces").isEmpty());
    }

    // A desktop whose shortcut service bound the launcher to other keys than those recorded: the
    // recorder shows the keys that work, says who decides them and opens the desktop's dialog.
    void desktopDecidesTheShortcut_data() {
        QTest::addColumn<bool>("configurable");
        QTest::newRow("desktop with a dialog") << true;
        QTest::newRow("desktop without one") << false;
    }
    void desktopDecidesTheShortcut() {
        QFETCH(bool, configurable);
        const std::shared_ptr<platform::HotKeys> before = platform::HotKeys::shared();
        auto desktop = std::make_shared<platform::FakeHotKeys>();
        // Key codes 40 and 38 are given texts, so bindings built from them can be shown as keys.
        desktop->setKeyText(40, QStringLiteral("k"));
        desktop->setKeyText(38, QStringLiteral("j"));
        desktop->decideLikeADesktop(configurable);
        platform::HotKeys::setShared(desktop);
        // The launcher's combination is registered, and the desktop answers with keys of its own
        // choosing.
        m_model->registerHotKey();
        const KeyCombo launcher = m_model->hotKeyCombo();
        QVERIFY(desktop->answer(launcher.keyCode, launcher.modifiers,
                                platform::HotKeys::Binding{false, QStringLiteral("CTRL+ALT+LOGO+j")}));
        QVERIFY(show(AppModel::SettingsTab::general));
        // QTRY because the desktop's answer reaches the view later; the record button shows the
        // answered keys, not the recorded ones.
        QTRY_COMPARE(m_shot->item("recordButton")->property("text").toString(),
                     QStringLiteral("Meta+Ctrl+Alt+J"));
        QVERIFY(shown("desktopNote"));
        QCOMPARE(m_shot->item("desktopNote")->property("text").toString(),
                 ShortcutRecorderModel::desktopDecidesNote);
        QCOMPARE(shown("configureButton"), configurable);
        const QImage image = grabAtSize();
        QVERIFY(!isBlank(image));
        if (configurable) {
            QVERIFY(!ViewShot::save(image, "settings-general-desktop-shortcuts").isEmpty());
            click("configureButton");
            QCOMPARE(desktop->configured(), 1);
        }
        // The view, context and model are torn down while the desktop object is still shared; only
        // then is the earlier object restored for later tests.
        m_shot.reset();
        m_context.reset();
        m_model.reset();
        platform::HotKeys::setShared(before);
    }
};

QTEST_MAIN(SettingsViewsTest)
#include "tst_settingsviews.moc"
