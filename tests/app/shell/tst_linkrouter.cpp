/*
 * Checks LinkRouter::route, which turns an opened item (a scheme link or a file URL) and the list
 * of known workspaces into one Outcome: ignore it, import a file, show the launcher with a failure
 * text, act on a workspace, or add a folder. The route rows write paths with {root} and {home}
 * placeholders, and route() expands them in both the input and the expected Outcome before
 * comparing, so the rows do not depend on where the temporary folder lands. initTestCase builds
 * the folders, file and links the rows name, so it has to run first. openedItemFromArgument is
 * checked on its own.
 */
#include "app/shell/LinkRouter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tovik;
using namespace tovik::LinkRouter;

// Needed so Outcome can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(tovik::LinkRouter::Outcome)

namespace {

// Parses the id with QUuid, so the letter case of the id text does not matter. That is why the
// rows can name web and siteA by ids written in either case.
Workspace workspace(const char* id, const char* name) {
    Workspace w;
    w.id = QUuid(QString::fromLatin1(id));
    w.name = QString::fromUtf8(name);
    return w;
}

// siteA and siteB share the word "Site", which the ambiguity row relies on.
const Workspace web = workspace("bbbbbbbb-1111-4111-8111-11111111111c", "Web");
const Workspace siteA = workspace("AAAAAAAA-2222-4222-8222-22222222222B", "Site A");
const Workspace siteB = workspace("33333333-3333-4333-8333-333333333333", "Site B");
const Workspace mySite = workspace("44444444-4444-4444-8444-444444444444", "My Site");
const Workspace other = workspace("55555555-5555-4555-8555-555555555555", "Other");

// Gives each Outcome a readable text, so a failing QCOMPARE prints what differs. route() still
// checks operator== afterwards, because two outcomes can print the same text and still differ, as
// for the verb, which prints only as a number.
QString describe(const Outcome& outcome) {
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Ignore>)
                return QStringLiteral("ignore");
            else if constexpr (std::is_same_v<T, Import>)
                return QStringLiteral("import ") + value.filePath;
            else if constexpr (std::is_same_v<T, ShowLauncher>)
                return QStringLiteral("show [") + value.failure + QLatin1Char(']');
            else if constexpr (std::is_same_v<T, Act>)
                return QStringLiteral("act %1 on %2").arg(int(value.verb)).arg(value.workspace.name);
            else
                return QStringLiteral("add ") + value.path;
        },
        outcome);
}

} // namespace

class LinkRouterTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // "{root}" in a row stands for the test's own folder, "{home}" for the home folder.
    QString expand(QString text) const {
        // The home folder is made canonical so the expected text still matches when the home path
        // passes through a symbolic link.
        return text.replace(QLatin1String("{root}"), m_root.path())
            .replace(QLatin1String("{home}"), QFileInfo(QDir::homePath()).canonicalFilePath());
    }

private Q_SLOTS:
    // Builds what the rows refer to: "project", "my project" and "relative" folders, a plain file,
    // and two symbolic links to "project", one with an escape character in its name.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("project")));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("my project")));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("relative")));
        QFile file(m_root.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(
            QFile::link(m_root.filePath(QStringLiteral("project")), m_root.filePath(QStringLiteral("link"))));
        // The name ends in the escape character \x1B, which the control-characters row reaches as
        // %1B.
        QVERIFY(QFile::link(m_root.filePath(QStringLiteral("project")),
                            m_root.filePath(QStringLiteral("link\x1B"))));
        // A relative path must never be resolved against the application's working folder,
        // even where a folder of that name happens to exist there.
        QVERIFY(QDir::setCurrent(m_root.path()));
    }

    // Each row gives an item as written and the Outcome expected from it. The launch and show
    // lambdas only shorten the common outcomes, and show() with no argument means the launcher
    // opens without a failure text.
    void route_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Outcome>("expected");

        const auto launch = [](const Workspace& w) { return Outcome(Act{Act::Verb::Launch, w}); };
        const auto show = [](const QString& failure = {}) { return Outcome(ShowLauncher{failure}); };

        // A link with no host or an empty host just shows the launcher, and so do the explicit
        // show host and a link written in capitals.
        QTest::newRow("no host") << "dozadazazevav:" << show();
        QTest::newRow("empty host") << "dozadazazevav://" << show();
        QTest::newRow("show") << "dozadazazevav://show" << show();
        QTest::newRow("scheme and host in capitals") << "DOZADAZAZEVAV://SHOW" << show();

        // The workspace can be named by the path segment or by a name or id item. The path wins
        // over the items, and between items the first one wins: in "id=other&name=web" the id is
        // read first, so Other is chosen.
        QTest::newRow("launch by path") << "dozadazazevav://launch/web" << launch(web);
        QTest::newRow("host in any case") << "dozadazazevav://LaUnCh/web" << launch(web);
        QTest::newRow("launch by name item") << "dozadazazevav://launch?name=web" << launch(web);
        QTest::newRow("path wins over name item") << "dozadazazevav://launch/web?name=other" << launch(web);
        QTest::newRow("first of name and id wins")
            << "dozadazazevav://launch?id=other&name=web" << launch(other);
        QTest::newRow("trailing slash") << "dozadazazevav://launch/web/" << launch(web);
        QTest::newRow("percent-encoded path segment")
            << "dozadazazevav://switch/My%20Site" << Outcome(Act{Act::Verb::Switch, mySite});
        QTest::newRow("percent-encoded name item")
            << "dozadazazevav://launch?name=My%20Site" << launch(mySite);
        // A plus sign is not read as a space, so "My+Site" matches nothing. A %26 stays a literal
        // ampersand inside the value and does not split the query.
        QTest::newRow("plus stays a plus")
            << "dozadazazevav://launch?name=My+Site"
            << show(QStringLiteral("No workspace matches \u201CMy+Site\u201D."));
        QTest::newRow("encoded ampersand stays in the value")
            << "dozadazazevav://launch?name=a%26b"
            << show(QStringLiteral("No workspace matches \u201Ca&b\u201D."));
        // An id selects its workspace directly, in either letter case.
        QTest::newRow("UUID upper-case names exactly")
            << "dozadazazevav://close?id=BBBBBBBB-1111-4111-8111-11111111111C"
            << Outcome(Act{Act::Verb::Close, web});
        QTest::newRow("UUID lower-case names exactly, though the name is ambiguous")
            << "dozadazazevav://close?id=aaaaaaaa-2222-4222-8222-22222222222b"
            << Outcome(Act{Act::Verb::Close, siteA});

        // "site" fits both Site A and Site B, so nothing is chosen and both names are listed in
        // the failure. The name in the failure is wrapped in curly quotes.
        QTest::newRow("ambiguous, with curly quotes")
            << "dozadazazevav://launch/site"
            << show(QStringLiteral("\u201Csite\u201D matches Site A and Site B. Be more specific."));
        QTest::newRow("no match") << "dozadazazevav://close/nothing"
                                  << show(QStringLiteral("No workspace matches \u201Cnothing\u201D."));
        // An empty name, whether left out or given as a bare item, still gives the no-match text
        // with nothing between the quotes.
        QTest::newRow("no name at all")
            << "dozadazazevav://launch" << show(QStringLiteral("No workspace matches \u201C\u201D."));
        QTest::newRow("name item without value")
            << "dozadazazevav://launch?name" << show(QStringLiteral("No workspace matches \u201C\u201D."));

        // A valid folder is passed on with its percent-escapes decoded and a trailing slash
        // dropped. A missing, empty, relative, tilde or file path all give the same
        // folder-not-found text, and the relative one fails even though "relative" exists in the
        // working folder.
        QTest::newRow("add a folder") << "dozadazazevav://add?path={root}/project"
                                      << Outcome(AddFolder{QStringLiteral("{root}/project")});
        QTest::newRow("add a percent-encoded folder")
            << "dozadazazevav://add?path={root}/my%20project"
            << Outcome(AddFolder{QStringLiteral("{root}/my project")});
        QTest::newRow("add without path") << "dozadazazevav://add" << show(folderNotFoundText());
        QTest::newRow("add with an empty path") << "dozadazazevav://add?path=" << show(folderNotFoundText());
        QTest::newRow("add a missing path")
            << "dozadazazevav://add?path={root}/missing" << show(folderNotFoundText());
        QTest::newRow("add a file") << "dozadazazevav://add?path={root}/notes.txt"
                                    << show(folderNotFoundText());
        QTest::newRow("add a relative path")
            << "dozadazazevav://add?path=relative" << show(folderNotFoundText());
        QTest::newRow("add with a tilde path") << "dozadazazevav://add?path=~" << show(folderNotFoundText());
        QTest::newRow("add a folder written with a trailing slash")
            << "dozadazazevav://add?path={root}/project/"
            << Outcome(AddFolder{QStringLiteral("{root}/project")});
        // The question names the folder that would be added: a path that leads elsewhere is
        // refused with the folder it leads to.
        QTest::newRow("add through a symbolic link")
            << "dozadazazevav://add?path={root}/link"
            << show(notTheFolderText(QStringLiteral("{root}/link"), QStringLiteral("{root}/project")));
        QTest::newRow("add through ..")
            << "dozadazazevav://add?path={root}/project/../my%20project"
            << show(notTheFolderText(QStringLiteral("{root}/project/../my project"),
                                     QStringLiteral("{root}/my project")));
        QTest::newRow("add through .")
            << "dozadazazevav://add?path={root}/./project"
            << show(notTheFolderText(QStringLiteral("{root}/./project"), QStringLiteral("{root}/project")));
        // System folders, the home folder, and anything under /proc, /dev or /sys are refused by
        // name.
        QTest::newRow("add the root folder") << "dozadazazevav://add?path=/" << show(systemFolderText("/"));
        QTest::newRow("add /tmp") << "dozadazazevav://add?path=/tmp" << show(systemFolderText("/tmp"));
        QTest::newRow("add /usr") << "dozadazazevav://add?path=/usr" << show(systemFolderText("/usr"));
        QTest::newRow("add the home folder")
            << "dozadazazevav://add?path={home}" << show(systemFolderText(QStringLiteral("{home}")));
        QTest::newRow("add /proc") << "dozadazazevav://add?path=/proc" << show(systemFolderText("/proc"));
        QTest::newRow("add a folder under /proc")
            << "dozadazazevav://add?path=/proc/1" << show(systemFolderText("/proc/1"));
        QTest::newRow("add /dev") << "dozadazazevav://add?path=/dev" << show(systemFolderText("/dev"));
        QTest::newRow("add a folder under /sys")
            << "dozadazazevav://add?path=/sys/kernel" << show(systemFolderText("/sys/kernel"));
        // QTemporaryDir is placed under the system temp folder, so this row shows that a folder
        // below /tmp is accepted even though /tmp itself is refused.
        QTest::newRow("a folder under /tmp is no shared folder")
            << "dozadazazevav://add?path={root}/project"
            << Outcome(AddFolder{QStringLiteral("{root}/project")});
        // The escape character in the link name is shown as the text \x1B in the failure, not sent
        // raw.
        QTest::newRow("control characters in a refused path are shown as escapes")
            << "dozadazazevav://add?path={root}/link%1B"
            << show(
                   QStringLiteral("Can't add a workspace: {root}/link\\x1B leads to {root}/project. Add that "
                                  "folder itself."));

        // An unknown host is reported with the whole link exactly as written, including query and
        // fragment. The host is never percent-decoded, so l%61unch does not become launch.
        QTest::newRow("unknown host, the whole link as written")
            << "dozadazazevav://Frobnicate/x?y=1#z"
            << show(QStringLiteral("Unknown link: dozadazazevav://Frobnicate/x?y=1#z"));
        QTest::newRow("percent-encoded host is not decoded")
            << "dozadazazevav://l%61unch/web"
            << show(QStringLiteral("Unknown link: dozadazazevav://l%61unch/web"));

        // The text is maxLinkLength characters plus a prefix, so it is over the limit. It is
        // refused before any other check, whether it is a scheme link or a file URL.
        QTest::newRow("a link too long to look at")
            << QStringLiteral("dozadazazevav://launch/") + QString(maxLinkLength, QLatin1Char('w'))
            << show(linkTooLongText());
        QTest::newRow("a file path too long to look at")
            << QStringLiteral("file:///") + QString(maxLinkLength, QLatin1Char('f')) +
                   QStringLiteral(".tovik")
            << show(linkTooLongText());

        // Only a file URL whose extension is .tovik, in any letter case, is imported. Other files
        // and other schemes are ignored.
        QTest::newRow("workspace file")
            << "file://{root}/Shared.tovik" << Outcome(Import{QStringLiteral("{root}/Shared.tovik")});
        QTest::newRow("workspace file, extension in capitals")
            << "file://{root}/Shared.TOVIK" << Outcome(Import{QStringLiteral("{root}/Shared.TOVIK")});
        QTest::newRow("other file") << "file://{root}/notes.txt" << Outcome(Ignore{});
        QTest::newRow("other scheme") << "https://example.com/launch/web" << Outcome(Ignore{});
    }

    // Expands the placeholders in the item and in each path or text inside the expected outcome,
    // because a QTest row cannot know the temporary folder when it is written.
    void route() {
        QFETCH(QString, item);
        QFETCH(Outcome, expected);

        const QList<Workspace> workspaces{web, siteA, siteB, mySite, other};
        const Outcome outcome = LinkRouter::route(expand(item), workspaces);
        Outcome wanted = expected;
        if (auto* add = std::get_if<AddFolder>(&wanted))
            add->path = expand(add->path);
        if (auto* import = std::get_if<Import>(&wanted))
            import->filePath = expand(import->filePath);
        if (auto* show = std::get_if<ShowLauncher>(&wanted))
            show->failure = expand(show->failure);
        QCOMPARE(describe(outcome), describe(wanted));
        QVERIFY(outcome == wanted);
    }

    // A folder this user cannot list is refused by its path. Root can list every folder, so
    // only another user sees the refusal.
    void unreadableFolderIsRefused() {
        // Root passes every permission check, so it would never see the refusal.
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        const QString locked = m_root.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        // Leaves only write permission, so the folder cannot be listed. The scope guard puts back
        // full owner rights even when a check fails, so QTemporaryDir can still delete the folder.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(locked,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // An empty workspace list is enough here, because adding a folder does not look at the
        // workspaces.
        const Outcome outcome = LinkRouter::route(QStringLiteral("dozadazazevav://add?path=") + locked, {});
        QCOMPARE(describe(outcome), describe(Outcome(ShowLauncher{unreadableFolderText(locked)})));
    }

    // Links and file URLs pass through unchanged. A plain path becomes a percent-encoded file URL,
    // and a relative path is resolved against the folder passed as the second argument ("/work"),
    // not against the process's working folder.
    void argumentsBecomeItems_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");

        QTest::newRow("link") << "dozadazazevav://launch/web"
                              << "dozadazazevav://launch/web";
        QTest::newRow("file URL") << "file:///tmp/a.tovik"
                                  << "file:///tmp/a.tovik";
        QTest::newRow("absolute path") << "/tmp/my file.tovik"
                                       << "file:///tmp/my%20file.tovik";
        QTest::newRow("relative path") << "shared/a.tovik"
                                       << "file:///work/shared/a.tovik";
    }

    void argumentsBecomeItems() {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(openedItemFromArgument(argument, QStringLiteral("/work")), expected);
    }
};

QTEST_GUILESS_MAIN(LinkRouterTest)
#include "tst_linkrouter.moc"
