// Texts that come from files, links and other programs (workspace names, commands and their
// output, paths, process names, branch names) in every view of the launcher and the Settings
// window: shown as they are, one line where one line is meant, without a file opened or a request
// sent for what they name. And every view's QML says how its texts are read, so a new view cannot
// fall back to Qt's guess that a text is markup.

#include "app/launcher/EngineModel.h"
#include "app/launcher/LauncherController.h"
#include "app/launcher/Look.h"
#include "app/launcher/ViewEngine.h"
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/settings/HotKeySwitch.h"
#include "app/settings/SettingsWindow.h"
#include "core/common/Text.h"
#include "platform/desktop/seams/Beep.h"
#include "support/TestSupport.h"
#include "support/views/ViewShot.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace tovik;
using namespace tovik::test;

namespace {

class QuietHotKeys final : public LauncherHotKeys {
public:
    void suspendHotKeys() override {}
    void resumeHotKeys() override {}
    std::optional<QString> setLauncherHotKey(const KeyCombo&) override { return std::nullopt; }
};

// Tells whether anything opened a file since the watch began (the kernel's word, not the
// file's access time, which most mounts do not keep).
class OpenWatch final {
public:
    explicit OpenWatch(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isWatching() const { return m_watch >= 0; }
    bool wasOpened() {
        alignas(inotify_event) char buffer[4096];
        while (true) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_opened = true;
            if (n <= 0)
                return m_opened;
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    bool m_opened = false;
};

QList<QQuickItem*> allItems(QQuickItem* root) {
    QList<QQuickItem*> items{root};
    for (QQuickItem* child : root->childItems())
        items += allItems(child);
    return items;
}

bool isText(const QQuickItem* item) {
    return qstrcmp(item->metaObject()->className(), "QQuickText") == 0;
}

// The Text items that show the text, or a line of it.
QList<QQuickItem*> textsShowing(QQuickItem* root, const QString& text) {
    QList<QQuickItem*> found;
    for (QQuickItem* item : allItems(root)) {
        if (isText(item) && item->isVisible() && item->property("text").toString().contains(text))
            found.append(item);
    }
    return found;
}

// Texts that would take their text for markup: any format but plain text, apart from the
// program's own two styled sentences.
QStringList textsReadAsMarkup(QQuickItem* root) {
    static const QStringList styled{QStringLiteral("welcomeShortcut"), QStringLiteral("agentHint")};
    QStringList found;
    for (QQuickItem* item : allItems(root)) {
        if (!isText(item))
            continue;
        const int format = item->property("textFormat").toInt();
        // QQuickText::StyledText, which has no Qt::TextFormat counterpart.
        constexpr int styledText = 4;
        if (format == Qt::PlainText || (format == styledText && styled.contains(item->objectName())))
            continue;
        found.append(item->objectName() + QStringLiteral(": ") + item->property("text").toString().left(80));
    }
    return found;
}

QString pngFile(const QString& path) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(path, "PNG");
    return path;
}

} // namespace

class HostileTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTcpServer m_server;
    // Requests for an image the rows name.
    int m_connections = 0;
    QString m_probe;

    // "{server}" and "{file}" in a row stand for the test's own server and image file.
    QString expand(QString text) const {
        return text
            .replace(QLatin1String("{server}"), QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()))
            .replace(QLatin1String("{file}"), m_probe);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        // The servers page probes every listening port, this one too, for a web server: only a
        // request for one of the rows' images counts as a fetch.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().contains(".png"))
                        ++m_connections;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_probe = pngFile(m_dir.filePath(QStringLiteral("probe.png")));
    }

    void init() { UserDefaults::open()->clear(); }

    // Every Text and Label in the program's QML says how to read its text; only the program's
    // own styled sentences, which name no data, are read as markup.
    void everyTextSaysHowItIsRead() {
        const QStringList styledAllowed{QStringLiteral("app/launcher/WelcomeStrip.qml"),
                                        QStringLiteral("app/launcher/FirstProjectActions.qml")};
        const QRegularExpression opening(
            QStringLiteral("^\\s*(?:[\\w.]+\\s*:\\s*)?(?:\\w+\\.)?(Text|Label)\\s*\\{\\s*$"));
        const QRegularExpression format(QStringLiteral("^\\s*textFormat\\s*:\\s*Text\\.(\\w+)"));
        QStringList problems;
        int texts = 0;
        QDirIterator files(QStringLiteral(TOVIK_SOURCE_DIR "/app"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = QDir(QStringLiteral(TOVIK_SOURCE_DIR)).relativeFilePath(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (!opening.match(lines.at(i)).hasMatch())
                    continue;
                ++texts;
                int depth = 0;
                QString chosen;
                for (qsizetype j = i; j < lines.size(); ++j) {
                    if (j > i && depth == 1) {
                        if (const QRegularExpressionMatch m = format.match(lines.at(j)); m.hasMatch())
                            chosen = m.captured(1);
                    }
                    depth += int(lines.at(j).count(QLatin1Char('{')) - lines.at(j).count(QLatin1Char('}')));
                    if (j > i && depth <= 0)
                        break;
                }
                const QString where = relative + QLatin1Char(':') + QString::number(i + 1);
                if (chosen.isEmpty())
                    problems.append(where + QStringLiteral(" has no textFormat"));
                else if (chosen == QLatin1String("StyledText") && !styledAllowed.contains(relative))
                    problems.append(where + QStringLiteral(" reads its text as markup"));
                else if (chosen != QLatin1String("PlainText") && chosen != QLatin1String("StyledText"))
                    problems.append(where + QStringLiteral(" reads its text as ") + chosen);
            }
        }
        QVERIFY(texts > 100);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void hostileTextIsShownAsItIs_data() {
        QTest::addColumn<QString>("hostile");
        QTest::newRow("an image on a server") << R"(<img src="http://{server}/track.png">Site)";
        QTest::newRow("an image file") << R"(<img src="file://{file}" width=400 height=400>Site)";
        QTest::newRow("a link, big red type and line breaks")
            << R"(<a href="http://{server}/"><font size=7 color=red>BIG</font></a><br><br>Site)";
        QTest::newRow("a table") << R"(<table><tr><td><img src="http://{server}/t.png"></td></tr></table>)";
        QTest::newRow("right-to-left override") << QStringLiteral("\u202Egnp.exe Site");
        QTest::newRow("line breaks and escapes") << QStringLiteral("Site\nsecond line\r\x1B[31mred\t");
        QTest::newRow("a tower of combining marks") << QStringLiteral("Site") + QString(1600, QChar(0x0301));
        // Longer than the longest text any view shows (16,384 code units), so every cut is taken.
        QTest::newRow("a name as long as a book") << QString(20'000, QLatin1Char('w'));
    }

    // The hostile text as a workspace's name and step, a process's command and folder, a branch,
    // a failure and a run's output, shown by every screen of the launcher and by the workspace
    // editor: nothing it names is opened or fetched, what shows is the text itself, and rows keep
    // the height of a row with a plain name.
    void hostileTextIsShownAsItIs() {
        QFETCH(QString, hostile);
        hostile = expand(hostile);
        OpenWatch probe(m_probe);
        QVERIFY(probe.isWatching());
        const quint64 refusedBefore = ViewEngine::refusedRequests();
        m_connections = 0;

        const QString folder = m_dir.filePath(QStringLiteral("site"));
        QDir().mkpath(folder);
        auto model = modelIn(m_dir.path());
        const auto unshare = qScopeGuard([] { LauncherController::setEnvironment({}); });
        Workspace plain = workspaceNamed(QStringLiteral("Plain"));
        Workspace evil = workspaceNamed(hostile);
        for (Workspace* w : {&plain, &evil}) {
            Step step;
            step.id = QUuid::createUuid();
            step.kind = kind::RunCommand{w == &evil ? hostile : QStringLiteral("true"),
                                         FileUrl::fromLocalPath(folder, true)};
            w->steps.append(step);
        }
        model->setWorkspaces({plain, evil});
        model->setOpenStatus({{evil.id, {hostile}}});
        model->setListeningProcesses({{4321, hostile, {3000}, FileUrl::fromLocalPath(folder, true), 60.0}});
        model->setGitStatuses({{evil.id, GitStatus{hostile, 1, 1, 0, true}}});
        RunProgress run;
        run.workspaceName = hostile;
        run.steps = {{evil.steps.first().id, hostile, RunProgress::State::failed(hostile), hostile}};
        model->setRunProgress(run);
        run.isFinished = true;
        model->setLastRuns({{evil.id, run}});
        model->setLastFailure(hostile);
        model->setPendingClose(evil);
        model->setPortConflict(PortConflict{evil, {{99, hostile, {3000}, std::nullopt, 1.0}}});
        model->markUnconfirmed(evil.id);
        model->actForOthers(AppModel::OutsideAction::launch, evil);
        SessionLog log;
        const QDateTime now = QDateTime::currentDateTime();
        log.update({{evil.id, hostile}}, now.addSecs(-3600));
        log.update({}, now.addSecs(-60));
        model->setSessionLog(log);

        ViewShot shot;
        EngineModel::set(shot.engine(), model.get());
        QQuickItem* view = shot.load("import QtQuick\nimport Tovik\nLauncherView {}\n");
        QVERIFY2(view, qPrintable(shot.errors()));
        const auto settle = [&] {
            const QSize size(qCeil(view->implicitWidth()), qCeil(view->implicitHeight()));
            shot.window()->resize(size);
            view->setSize(size);
            shot.grab();
            QTest::qWait(150);
        };
        const auto check = [&](const QString& screen) {
            settle();
            QVERIFY2(!probe.wasOpened(), qPrintable(screen + QStringLiteral(": the image file was opened")));
            QVERIFY2(m_connections == 0, qPrintable(screen + QStringLiteral(": the image was fetched")));
            QVERIFY2(ViewEngine::refusedRequests() == refusedBefore,
                     qPrintable(screen + QStringLiteral(": a request was made")));
            const QStringList markup = textsReadAsMarkup(shot.window()->contentItem());
            QVERIFY2(markup.isEmpty(),
                     qPrintable(screen + QStringLiteral(": ") + markup.join(QLatin1String(", "))));
        };

        // The full layout: the rows, the detail pane, every banner.
        model->setLauncherLayout(AppModel::LauncherLayout::full);
        const int evilIndex = int(model->visibleWorkspaces().indexOf(evil));
        model->setSelectionIndex(evilIndex);
        check(QStringLiteral("full layout"));
        QQuickItem* plainRow = shot.item(QStringLiteral("row%1").arg(1 - evilIndex));
        QQuickItem* evilRow = shot.item(QStringLiteral("row%1").arg(evilIndex));
        QVERIFY(plainRow && evilRow);
        QCOMPARE(evilRow->height(), plainRow->height());
        QQuickItem* plainName = shot.item(plainRow, QStringLiteral("name"));
        QQuickItem* evilName = shot.item(evilRow, QStringLiteral("name"));
        QCOMPARE(evilName->property("text").toString(), Look().shownName(hostile));
        QCOMPARE(evilName->property("lineCount").toInt(), 1);
        QCOMPARE(evilName->implicitHeight(), plainName->implicitHeight());
        // What a person reads: the text itself, its markup and all.
        const QString start = Look().shownLine(hostile.left(12));
        QVERIFY(!textsShowing(shot.window()->contentItem(), start).isEmpty());
        QCOMPARE(shot.item(QStringLiteral("detailName"))->property("text").toString(),
                 Look().shownName(hostile));
        for (const char* banner :
             {"requestBanner", "closeBanner", "portBanner", "failureBanner", "runProgress"})
            QVERIFY2(shot.item(QString::fromLatin1(banner))->isVisible(), banner);
        // The run's tool tip, shown as a person's pointer shows it.
        QTest::mouseMove(shot.window(), windowCentre(shot.item(QStringLiteral("runProgress"))));
        check(QStringLiteral("run tool tip"));

        model->setShowsActions(true);
        check(QStringLiteral("actions"));
        model->setShowsActions(false);
        model->setShowsRunning(true);
        check(QStringLiteral("running"));
        model->setShowsHistory(true);
        check(QStringLiteral("history"));
        model->setShowsHistory(false);
        model->setLauncherLayout(AppModel::LauncherLayout::slim);
        check(QStringLiteral("slim layout"));
        model->setShowsAllWorkspaces(true);
        check(QStringLiteral("slim list"));

        // The workspace editor, on the hostile workspace.
        QuietHotKeys hotKeys;
        platform::FakeBeep beep;
        SettingsServices services;
        services.hotKeys = &hotKeys;
        services.beep = &beep;
        services.reveal = [](const QString&) { return platform::Outcome::success(); };
        services.hasWindowAccess = [] { return true; };
        services.notificationsAllowed = [] { return true; };
        model->setEditingWorkspaceID(evil.id);
        model->setWorkspaceHotKeyProblems({{evil.id, hostile}});
        model->setSettingsTab(AppModel::SettingsTab::workspaces);
        SettingsContext context(*model, services);
        ViewShot settings;
        settings.engine().rootContext()->setContextProperty("testSettings", &context);
        QQuickItem* editor =
            settings.load("import QtQuick\n"
                          "Item { width: 760; height: 600\n"
                          "  Loader { anchors.fill: parent\n"
                          "    Component.onCompleted: setSource(\"qrc:/Tovik/SettingsView.qml\",\n"
                          "                                     { \"settings\": testSettings }) } }\n");
        QVERIFY2(editor, qPrintable(settings.errors()));
        settings.grab();
        QTest::qWait(150);
        const QStringList markup = textsReadAsMarkup(settings.window()->contentItem());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QLatin1String(", "))));
        QQuickItem* plainSidebarRow = settings.item(QStringLiteral("row0"));
        QQuickItem* evilSidebarRow = settings.item(QStringLiteral("row1"));
        QVERIFY(plainSidebarRow && evilSidebarRow);
        QCOMPARE(evilSidebarRow->height(), plainSidebarRow->height());
        QVERIFY(!probe.wasOpened());
        QCOMPARE(m_connections, 0);
        QCOMPARE(ViewEngine::refusedRequests(), refusedBefore);

        const QString tag =
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(!ViewShot::save(shot.grab(), QStringLiteral("hostile-launcher-") + tag).isEmpty());
        QVERIFY(!ViewShot::save(settings.grab(), QStringLiteral("hostile-editor-") + tag).isEmpty());
    }

    // The engine itself fetches nothing, whatever a view asks: every request a view could make
    // is refused and counted, and no byte reaches the server.
    void theEngineFetchesNothing() {
        m_connections = 0;
        const quint64 before = ViewEngine::refusedRequests();
        ViewShot shot;
        QQuickItem* root =
            shot.load(expand(QStringLiteral("import QtQuick\n"
                                            "Item { width: 40; height: 40\n"
                                            "  Image { source: \"http://{server}/a.png\" } }\n"))
                          .toUtf8());
        QVERIFY2(root, qPrintable(shot.errors()));
        QTRY_COMPARE(ViewEngine::refusedRequests(), before + 1);
        QTest::qWait(200);
        QCOMPARE(m_connections, 0);
    }
};

QTEST_MAIN(HostileTextTest)
#include "tst_hostiletext.moc"
