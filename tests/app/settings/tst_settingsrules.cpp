/*
 * Checks the text and placement rules behind the settings screens through their static helpers and
 * small models. Data-driven cases cover the import report sentence, the version text built from a
 * constants map, and permission rows for each state. They also cover where the command line tool
 * runs from, the settings window position, and the tool's footer. Two cases give PermissionsModel
 * counting lambdas instead of real checks, to see when it reads the permission states. The local
 * stateFrom helper turns the words "on", "off" and anything else into true, false and no value.
 */
#include "app/settings/AboutInfo.h"
#include "app/settings/CommandLineToolModel.h"
#include "app/settings/GeneralSettingsModel.h"
#include "app/settings/PermissionsModel.h"
#include "app/settings/SettingsWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

std::optional<bool> stateFrom(const QString& text) {
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    // Any other text, including "unknown", means the state has not been read.
    return std::nullopt;
}

} // namespace

class SettingsRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importReportText_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("alreadyHere");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing found")
            << 0 << 0 << QStringList() << "No Tovik 1 projects found on this computer.";
        // Missing folders alone still count as nothing found, so their list is not reported.
        QTest::newRow("only missing folders still found nothing")
            << 0 << 0 << QStringList{"/home/me/gone"} << "No Tovik 1 projects found on this computer.";
        QTest::newRow("the zero is written out") << 2 << 0 << QStringList() << "Added 2, 0 already here.";
        QTest::newRow("only already here") << 0 << 3 << QStringList() << "Added 0, 3 already here.";
        // The missing folders are joined with ", " and end with a full stop, after the counts.
        QTest::newRow("missing folders joined")
            << 1 << 1 << QStringList{"/home/me/a", "/home/me/b c"}
            << "Added 1, 1 already here. Missing folders: /home/me/a, /home/me/b c.";
    }
    void importReportText() {
        QFETCH(int, added);
        QFETCH(int, alreadyHere);
        QFETCH(QStringList, missing);
        QFETCH(QString, text);
        ImportReport report;
        report.added = added;
        report.alreadyHere = alreadyHere;
        report.missing = missing;
        QCOMPARE(GeneralSettingsModel::importReportText(report), text);
    }

    void noReportNoText() { QVERIFY(GeneralSettingsModel::importReportText(std::nullopt).isEmpty()); }

    void layoutFooterFollowsLayout() {
        QVERIFY(
            GeneralSettingsModel::layoutFooter("full").startsWith("Full: every project listed on the left"));
        QVERIFY(GeneralSettingsModel::layoutFooter("slim").startsWith("Slim: a search field"));
    }

    void versionText_data() {
        QTest::addColumn<QVariantMap>("constants");
        QTest::addColumn<QString>("text");
        QTest::newRow("version and build") << QVariantMap{{"version", "2.1"}, {"build", "57"}} << "2.1 (57)";
        // A missing key shows as "?" in its place.
        QTest::newRow("missing build") << QVariantMap{{"version", "2.1"}} << "2.1 (?)";
        QTest::newRow("missing version") << QVariantMap{{"build", "57"}} << "? (57)";
        // Only string values count. A number or a list shows "?" just as a missing key does, while
        // empty strings are kept, which gives " ()".
        QTest::newRow("a number is not text") << QVariantMap{{"version", "2.1"}, {"build", 57}} << "2.1 (?)";
        QTest::newRow("a list is not text")
            << QVariantMap{{"version", QStringList{"2.1"}}, {"build", "57"}} << "? (57)";
        QTest::newRow("nothing at all") << QVariantMap() << "? (?)";
        QTest::newRow("empty text is text") << QVariantMap{{"version", ""}, {"build", ""}} << " ()";
    }
    void versionText() {
        QFETCH(QVariantMap, constants);
        QFETCH(QString, text);
        QCOMPARE(AboutInfo::versionText(constants), text);
    }

    void versionLineUsesTheBuildConstants() {
        QCOMPARE(AboutInfo().versionLine(),
                 QStringLiteral("Version " TOVIK_VERSION " (" TOVIK_BUILD_NUMBER ")"));
    }

    void permissionRow_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("title");
        QTest::newRow("not read yet") << "unknown"
                                      << "xmark.circle.fill"
                                      << "unknown"
                                      << "Notifications";
        // Off and unknown share the cross symbol, and only off adds "(off)" to the title. The tone
        // tells all three apart.
        QTest::newRow("off") << "off"
                             << "xmark.circle.fill"
                             << "refused"
                             << "Notifications (off)";
        QTest::newRow("on") << "on"
                            << "checkmark.circle.fill"
                            << "allowed"
                            << "Notifications";
    }
    void permissionRow() {
        QFETCH(QString, state);
        QFETCH(QString, symbol);
        QFETCH(QString, tone);
        QFETCH(QString, title);
        const QVariantMap row = PermissionsModel::row("Notifications", "What happened.", stateFrom(state));
        QCOMPARE(row.value("symbol").toString(), symbol);
        QCOMPARE(row.value("tone").toString(), tone);
        QCOMPARE(row.value("title").toString(), title);
        QCOMPARE(row.value("description").toString(), QStringLiteral("What happened."));
    }

    void permissionsFooterOnlyWithoutWindowAccess() {
        bool access = false;
        // The first lambda reports window access and the second notifications. The window access
        // result is read back only after refresh().
        PermissionsModel permissions([&] { return access; }, [] { return true; });
        QCOMPARE(permissions.footer(),
                 QStringLiteral("Window access needs an X11 session with a window manager."));
        QCOMPARE(permissions.windowAccessRow().value("title").toString(),
                 QStringLiteral("Window access (off)"));
        access = true;
        permissions.refresh();
        QVERIFY(permissions.footer().isEmpty());
        QCOMPARE(permissions.windowAccessRow().value("title").toString(), QStringLiteral("Window access"));
    }

    // The states are read at once when the section comes on screen, then every 1.5 s while it
    // shows, and never while it does not.
    void permissionsReadOnlyWhileShown() {
        int windowReads = 0;
        int notificationReads = 0;
        PermissionsModel permissions([&] { return ++windowReads, true; },
                                     [&] { return ++notificationReads, false; });
        // Window access is read once when the model is made. Notifications are read only on
        // activation, so their tone stays "unknown" until then.
        QCOMPARE(windowReads, 1); // the first value, when the section is made
        QCOMPARE(notificationReads, 0);
        QCOMPARE(permissions.notificationsRow().value("tone").toString(), QStringLiteral("unknown"));

        permissions.setActive(true);
        QCOMPARE(notificationReads, 1);
        QCOMPARE(permissions.notificationsRow().value("title").toString(),
                 QStringLiteral("Notifications (off)"));
        // A second read arrives by timer while active. The 3 s timeout leaves room for one refresh
        // interval.
        QTRY_COMPARE_WITH_TIMEOUT(notificationReads, 2, 3000);

        permissions.setActive(false);
        const int readsWhenHidden = notificationReads;
        // Waiting longer than one interval while inactive must produce no read.
        QTest::qWait(PermissionsModel::refreshIntervalMs + 300);
        QCOMPARE(notificationReads, readsWhenHidden);

        permissions.setActive(true);
        // Coming back on screen reads again at once, without waiting for the timer.
        QCOMPARE(notificationReads, readsWhenHidden + 1);
    }

    void placeProblem_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("appImage");
        QTest::addColumn<bool>("buildFolder");
        QTest::addColumn<QString>("problem");
        // Each relative path is made under a fresh temporary root, and root/tmp is passed as the
        // only temporary folder.
        QTest::newRow("lasting place") << "opt/tovik/dozadazazevav" << false << false << "";
        QTest::newRow("temporary folder")
            << "tmp/x/dozadazazevav" << false << false
            << "Runs from a temporary folder: move Tovik Launcher 2 to a lasting place first";
        // This path also lies under tmp, yet the AppImage message wins, so the AppImage check
        // comes before the temporary folder check.
        QTest::newRow("AppImage mount")
            << "tmp/.mount_TovikAb12/usr/bin/dozadazazevav" << false << false
            << "Runs from an AppImage: extract Tovik Launcher 2 to a lasting place first";
        // The appImage flag alone gives the AppImage message, even from a lasting path.
        QTest::newRow("AppImage by its variable")
            << "opt/tovik/dozadazazevav" << true << false
            << "Runs from an AppImage: extract Tovik Launcher 2 to a lasting place first";
        QTest::newRow("build folder") << "opt/tovik/dozadazazevav" << false << true
                                      << "Runs from a build folder: install Tovik Launcher 2 first";
    }
    void placeProblem() {
        QFETCH(QString, relative);
        QFETCH(bool, appImage);
        QFETCH(bool, buildFolder);
        QFETCH(QString, problem);
        QTemporaryDir root;
        const QString executable = root.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(executable).path()));
        QFile file(executable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (buildFolder) {
            // A CMakeCache.txt two folders above the executable marks it as running from a build
            // folder.
            QFile cache(root.filePath("opt/CMakeCache.txt"));
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CommandLineToolModel::placeProblem(executable, {root.filePath("tmp")}, appImage), problem);
    }

    void placeProblemWithoutExecutable() {
        QCOMPARE(CommandLineToolModel::placeProblem(QString(), {}, false),
                 QStringLiteral("Can't tell where Tovik Launcher 2 runs from"));
    }

    void settingsWindowPlacement_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::optional<QRect>>("current");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");

        // Worked example for "opens centred": x = 0 + (1280 − 420) / 2 = 430 and y = 24 + (776 −
        // 600) / 2 = 112.
        const QRect screen(0, 24, 1280, 776); // under a 24 px panel
        // Frame margins as left, top, right, bottom: a 21 px title bar and thin borders.
        const QMargins openbox(1, 21, 1, 5);
        const auto none = std::optional<QRect>();
        QTest::newRow("opens centred")
            << QSize(420, 600) << none << screen << QMargins() << QRect(430, 112, 420, 600);
        // With the frame the outer size is 762 × 613, so x = (1280 − 762) / 2 + 1 = 260 and y = 24
        // + 81 + 21 = 126. The content sits inside the centred frame.
        QTest::newRow("opens centred with its frame")
            << QSize(760, 587) << none << screen << openbox << QRect(260, 126, 760, 587);
        QTest::newRow("on a second screen") << QSize(420, 300) << none << QRect(1280, 0, 1920, 1080)
                                            << QMargins() << QRect(2030, 390, 420, 300);
        // The old centre x is 430 + 210 = 640, and the new width keeps it: 640 − 380 = 260. The
        // top stays at 100.
        QTest::newRow("another tab keeps the top and the centre")
            << QSize(760, 587) << std::optional<QRect>(QRect(430, 100, 420, 600)) << screen << openbox
            << QRect(260, 100, 760, 587);
        // The outer bottom would be 300 + 700 + 5 = 1005, past 800, so the window moves up until
        // it ends there: 800 − 5 − 700 = 95.
        QTest::newRow("growing past the bottom moves up")
            << QSize(420, 700) << std::optional<QRect>(QRect(430, 300, 420, 300)) << screen << openbox
            << QRect(430, 95, 420, 700);
        // The right edge is held at 1280: 1280 − 1 − 760 = 519.
        QTest::newRow("growing past the right edge moves left")
            << QSize(760, 300) << std::optional<QRect>(QRect(1100, 200, 100, 300)) << screen << openbox
            << QRect(519, 200, 760, 300);
        // When the window cannot fit, the title bar stays on screen: y = 24 + 21 = 45, and the
        // bottom overflows.
        QTest::newRow("taller than the screen keeps its title bar on it")
            << QSize(420, 900) << none << screen << openbox << QRect(430, 45, 420, 900);
        // The window is pulled back to the top left of the available area, inside its frame: x = 0
        // + 1 and y = 24 + 21.
        QTest::newRow("moved off the screen comes back")
            << QSize(420, 300) << std::optional<QRect>(QRect(-500, -200, 420, 300)) << screen << openbox
            << QRect(1, 45, 420, 300);
    }

    void settingsWindowPlacement() {
        QFETCH(QSize, size);
        QFETCH(std::optional<QRect>, current);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        QCOMPARE(SettingsPlacement::contentArea(size, current, available, frame), expected);
    }

    void footerNamesTheInstalledCommand_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("tovik") << "tovik";
        QTest::newRow("tl") << "tl";
    }
    void footerNamesTheInstalledCommand() {
        QFETCH(QString, name);
        const QString footer = CommandLineToolModel::footerText(name);
        // The installed command's name is put into every example and into the zsh completion line.
        QVERIFY(footer.startsWith(QStringLiteral("Then: `%1 stomp`, `%1 list`, `%1 open`.").arg(name)));
        QVERIFY(
            footer.contains(QStringLiteral("add `eval \"$(%1 completions zsh)\"` to ~/.zshrc.").arg(name)));
        const QString other =
            name == QLatin1String("tl") ? QStringLiteral("`tovik ") : QStringLiteral("`tl ");
        // The other command name must not appear in any backtick example.
        QVERIFY(!footer.contains(other));
    }
};

QTEST_MAIN(SettingsRulesTest)
#include "tst_settingsrules.moc"
