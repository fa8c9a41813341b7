/*
 * Checks how AppModel chooses and moves the launcher's selection, and how it edits the workspace
 * list. The tests cover which rows show for each layout, query and open status; how moveSelection
 * steps, wraps and turns the slim list's second page; how the selected and edited workspace follow
 * queries and deletions; adding blank workspaces or workspaces made from a folder; and editor
 * bindings that find their workspace by id. Each case builds its own model with makeModel, marks
 * workspaces open through open, and looks workspaces up by name with idOf. init clears the stored
 * settings before every test.
 */
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/model/WorkspaceEditor.h"
#include "core/common/Uuid.h"
#include "support/TestSupport.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

using test::names;

class TestWorkspaceSelection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A model without start-up: the list is set directly and nothing is written.
    std::unique_ptr<AppModel> makeModel(const QStringList& workspaceNames) {
        auto model = test::modelIn(m_dir.path());
        QList<Workspace> list;
        for (const QString& name : workspaceNames)
            list.append(test::workspaceNamed(name));
        model->setWorkspaces(list);
        return model;
    }

    // Marks the named workspaces open; "name@seconds" also records when it was launched.
    static void open(AppModel& model, const QStringList& entries) {
        // status gives each named workspace one label, which is enough for it to count as open.
        // launched is keyed by the id's text and holds the launch time in seconds.
        QHash<QUuid, QStringList> status;
        QHash<QString, double> launched;
        for (const QString& entry : entries) {
            // The part before '@', or the whole entry if it has none. For example, "Gamma@10"
            // gives the name Gamma, which is launched at 10.
            const QString name = entry.section('@', 0, 0);
            // Every workspace with that name is marked, so duplicate names would all be opened.
            for (const Workspace& w : model.workspaces())
                if (w.name == name) {
                    status.insert(w.id, {"Terminal"});
                    if (entry.contains('@'))
                        launched.insert(uuidText(w.id), entry.section('@', 1).toDouble());
                }
        }
        // The launch times are set before the open status, so they are already in place when the
        // open rows are ordered.
        model.setLastLaunched(launched);
        model.setOpenStatus(status);
    }

    // Returns the first workspace with that name, or a null QUuid if there is none.
    static QUuid idOf(const AppModel& model, const QString& name) {
        for (const Workspace& w : model.workspaces())
            if (w.name == name)
                return w.id;
        return {};
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so a layout or other setting stored by
    // one case is gone for the next.
    void init() { UserDefaults::open()->clear(); }

    // The launcher's rows for a list of Alpha, beta, Gamma, Delta (file order), per row: the
    // layout, the query, the open workspaces ("name@launch time"), the slim list's second page.
    void visibleRows_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<bool>("showsAll");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("full, nothing open")
            << "full"
            << "" << QStringList() << false << QStringList{"Alpha", "beta", "Gamma", "Delta"};
        // The later launch comes first: Delta at 20 is ahead of Gamma at 10, and the workspaces
        // that are not open follow in file order.
        QTest::newRow("full, open first by launch time") << "full"
                                                         << "" << QStringList{"Gamma@10", "Delta@20"} << false
                                                         << QStringList{"Delta", "Gamma", "Alpha", "beta"};
        // Open workspaces that were never launched are sorted by name with case counting. "Gamma"
        // comes before "beta" because the capital 'G' sorts before the small 'b'.
        QTest::newRow("full, never launched open ones by name, case-sensitive")
            << "full"
            << "" << QStringList{"beta", "Gamma"} << false << QStringList{"Gamma", "beta", "Alpha", "Delta"};
        // Delta is the only one launched, so it goes ahead of the open workspaces that are ordered
        // only by name.
        QTest::newRow("full, a launch beats names") << "full"
                                                    << "" << QStringList{"beta", "Gamma", "Delta@5"} << false
                                                    << QStringList{"Delta", "Gamma", "beta", "Alpha"};
        QTest::newRow("slim, open ones only")
            << "slim"
            << "" << QStringList{"Gamma@10", "Delta@20"} << false << QStringList{"Delta", "Gamma"};
        // The second page holds the workspaces that are not open, in file order.
        QTest::newRow("slim, second page lists the others")
            << "slim"
            << "" << QStringList{"Gamma@10"} << true << QStringList{"Alpha", "beta", "Delta"};
        QTest::newRow("slim, nothing open") << "slim"
                                            << "" << QStringList() << false << QStringList();
        // Although Gamma is open, it does not lead: with a query the rows are ranked, and open
        // status plays no part.
        QTest::newRow("query ranks every workspace whatever the layout")
            << "slim"
            << "a" << QStringList{"Gamma"} << false << QStringList{"Alpha", "Delta", "Gamma", "beta"};
        QTest::newRow("query in full layout ignores open order")
            << "full"
            << "ga" << QStringList{"Delta@30"} << false << QStringList{"Gamma"};
        // A query of only spaces and tabs acts as no query, so the slim layout still shows only
        // the open workspace.
        QTest::newRow("blank query of spaces and tabs")
            << "slim"
            << " \t " << QStringList{"beta"} << false << QStringList{"beta"};
        QTest::newRow("query with a line break still filters") << "full"
                                                               << "\n"
                                                               << QStringList() << false << QStringList();
        // The surrounding spaces are dropped, and "del" matches only Delta.
        QTest::newRow("query trimmed of spaces")
            << "full"
            << "  del " << QStringList() << false << QStringList{"Delta"};
    }

    void visibleRows() {
        QFETCH(QString, layout);
        QFETCH(QString, query);
        QFETCH(QStringList, open);
        QFETCH(bool, showsAll);
        QFETCH(QStringList, rows);

        auto model = makeModel({"Alpha", "beta", "Gamma", "Delta"});
        // The parsed layout is used unchecked, so each data row's layout must be a text that
        // launcherLayoutFromRaw accepts.
        model->setLauncherLayout(*AppModel::launcherLayoutFromRaw(layout));
        // Qualified because the fetched QStringList named open hides the static helper of the same
        // name.
        TestWorkspaceSelection::open(*model, open);
        model->setShowsAllWorkspaces(showsAll);
        model->setQuery(query);
        // The computed list and the visibleList model must agree, row for row.
        QCOMPARE(names(model->visibleWorkspaces()), rows);

        QStringList shown;
        for (int row = 0; row < model->visibleList()->rowCount(); ++row)
            shown.append(model->visibleList()->index(row).data(WorkspaceListModel::NameRole).toString());
        QCOMPARE(shown, rows);
    }

    // One step of the selection over Alpha, beta, Gamma, Delta, per row: the layout, the open
    // workspaces, the selection, whether the slim list shows its second page, the query, the
    // step; then the selection and the page afterwards.
    void movingTheSelection_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("showsAll");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("indexAfter");
        QTest::addColumn<bool>("showsAllAfter");

        QTest::newRow("full, down") << "full" << QStringList() << 1 << false << "" << 1 << 2 << false;
        QTest::newRow("full, down from the last wraps")
            << "full" << QStringList() << 3 << false << "" << 1 << 0 << false;
        QTest::newRow("full, up from the first wraps")
            << "full" << QStringList() << 0 << false << "" << -1 << 3 << false;
        // Index 6 is past the four rows, and a step down lands on the last row (3), not on row 0.
        QTest::newRow("full, past the end after the list shrank")
            << "full" << QStringList() << 6 << false << "" << 1 << 3 << false;
        QTest::newRow("slim, down within the open ones")
            << "slim" << QStringList{"Alpha", "beta"} << 0 << false << "" << 1 << 1 << false;
        // With Alpha and beta open, a step down from beta goes to row 0 of the second page instead
        // of wrapping.
        QTest::newRow("slim, down from the last open one turns the page")
            << "slim" << QStringList{"Alpha", "beta"} << 1 << false << "" << 1 << 0 << true;
        QTest::newRow("slim, nothing open turns the page at once")
            << "slim" << QStringList() << 0 << false << "" << 1 << 0 << true;
        QTest::newRow("slim, up on the first open one wraps")
            << "slim" << QStringList{"Alpha", "beta"} << 0 << false << "" << -1 << 1 << false;
        // The second page holds beta, Gamma and Delta, so up from 0 wraps to 2 and the page stays
        // turned.
        QTest::newRow("slim, up never leaves the second page")
            << "slim" << QStringList{"Alpha"} << 0 << true << "" << -1 << 2 << true;
        QTest::newRow("slim, down on the second page wraps")
            << "slim" << QStringList{"Alpha"} << 2 << true << "" << 1 << 0 << true;
        // With a query the slim layout has no pages, so the step moves within the ranked rows.
        QTest::newRow("slim with a query moves in the ranked rows")
            << "slim" << QStringList{"Alpha"} << 0 << false << "a" << 1 << 1 << false;
        // "zzz" matches nothing, so there are no rows and the index stays at 0.
        QTest::newRow("empty list stays")
            << "full" << QStringList() << 0 << false << "zzz" << 1 << 0 << false;
    }

    void movingTheSelection() {
        QFETCH(QString, layout);
        QFETCH(QStringList, open);
        QFETCH(int, index);
        QFETCH(bool, showsAll);
        QFETCH(QString, query);
        QFETCH(int, step);
        QFETCH(int, indexAfter);
        QFETCH(bool, showsAllAfter);

        auto model = makeModel({"Alpha", "beta", "Gamma", "Delta"});
        model->setLauncherLayout(*AppModel::launcherLayoutFromRaw(layout));
        TestWorkspaceSelection::open(*model, open);
        model->setQuery(query);
        model->setShowsAllWorkspaces(showsAll);
        // The index is set after setQuery, because typing resets the selection to 0.
        model->setSelectionIndex(index);
        model->moveSelection(step);
        QCOMPARE(model->selectionIndex(), indexAfter);
        QCOMPARE(model->showsAllWorkspaces(), showsAllAfter);
    }

    void selectedWorkspaceFallsBackToTheFirstRow() {
        auto model = makeModel({"Alpha", "beta", "Gamma"});
        model->setSelectionIndex(2);
        QCOMPARE(model->selectedWorkspace()->name, QString("Gamma"));
        model->setQuery("alp");
        // Typing resets the selection; an index beyond the rows reads as the first row.
        QCOMPARE(model->selectionIndex(), 0);
        model->setSelectionIndex(5);
        QCOMPARE(model->selectedWorkspace()->name, QString("Alpha"));
        // The out-of-range index is stored as given; only the reading of selectedWorkspace falls
        // back to row 0.
        QCOMPARE(model->selectionIndex(), 5);
        model->setSelectionIndex(-1);
        QCOMPARE(model->selectedWorkspace()->name, QString("Alpha"));
        model->setQuery("nothing like it");
        // With no rows, there is no selected workspace at all.
        QCOMPARE(model->selectedWorkspace(), std::nullopt);
    }

    // Deleting, per row: the workspaces, the one being edited, the one deleted; then the one edited
    // afterwards (empty: none) and the list left.
    void deletingMovesTheEditorToTheNearest_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("editingAfter");
        QTest::addColumn<QStringList>("left");

        const QStringList six{"A", "B", "C", "D", "E", "F"};
        // Deleting the edited workspace moves editing to the row above it, or to the new first row
        // when the first row is deleted.
        QTest::newRow("middle row selects the one above") << six << "D"
                                                          << "D"
                                                          << "C" << QStringList{"A", "B", "C", "E", "F"};
        QTest::newRow("first row selects the new first") << six << "A"
                                                         << "A"
                                                         << "B" << QStringList{"B", "C", "D", "E", "F"};
        QTest::newRow("last row selects the one above") << six << "F"
                                                        << "F"
                                                        << "E" << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("only row clears the selection") << QStringList{"A"} << "A"
                                                       << "A"
                                                       << "" << QStringList();
        QTest::newRow("another row keeps the selection") << six << "B"
                                                         << "E"
                                                         << "B" << QStringList{"A", "B", "C", "D", "F"};
        // "?" becomes a random id that matches no workspace, so the list and the edited workspace
        // stay as they were.
        QTest::newRow("unknown id changes nothing") << six << "B"
                                                    << "?"
                                                    << "B" << six;
    }

    void deletingMovesTheEditorToTheNearest() {
        QFETCH(QStringList, list);
        QFETCH(QString, editing);
        QFETCH(QString, deleted);
        QFETCH(QString, editingAfter);
        QFETCH(QStringList, left);

        auto model = makeModel(list);
        model->setEditingWorkspaceID(idOf(*model, editing));
        const QUuid deletedId = deleted == "?" ? QUuid::createUuid() : idOf(*model, deleted);
        // An empty editingAfter means that no workspace is being edited afterwards.
        const std::optional<QUuid> expected =
            editingAfter.isEmpty() ? std::nullopt : std::optional<QUuid>(idOf(*model, editingAfter));
        model->deleteWorkspace(deletedId);
        QCOMPARE(model->editingWorkspaceID(), expected);
        QCOMPARE(names(model->workspaces()), left);
    }

    void addingABlankWorkspace() {
        auto model = makeModel({"A"});
        // A template without a folder is ignored.
        model->addWorkspace(std::nullopt, WorkspaceTemplate(WorkspaceTemplate::WebApp));
        // The new workspace is appended after the existing A.
        const Workspace added = model->workspaces().last();
        QCOMPARE(added.name, QString("New Workspace"));
        QVERIFY(!added.id.isNull());
        QCOMPARE(added.steps.size(), 0);
        QCOMPARE(added.symbol, std::nullopt);
        // The added workspace becomes the one being edited, both as an id and as its text form.
        QCOMPARE(model->editingWorkspaceID(), std::optional<QUuid>(added.id));
        QCOMPARE(model->editingWorkspaceIDText(), uuidText(added.id));
    }

    void addingFromAFolder_data() {
        QTest::addColumn<bool>("explicitTemplate");
        QTest::addColumn<bool>("besideTheGuiThread");
        QTest::newRow("detected") << false << false;
        QTest::newRow("explicit template wins over detection") << true << false;
        QTest::newRow("detected beside the GUI thread") << false << true;
        QTest::newRow("explicit template beside the GUI thread") << true << true;
    }

    void addingFromAFolder() {
        QFETCH(bool, explicitTemplate);
        QFETCH(bool, besideTheGuiThread);
        QTemporaryDir project;
        // A package.json with a dev script is what makes detect choose WebApp, as checked below.
        QFile package(project.filePath("package.json"));
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write(R"({"scripts":{"dev":"vite"}})");
        package.close();
        const FileUrl folder = FileUrl::fromLocalPath(project.path(), true);
        // With no template given, the detected WebApp is expected; with one given, Folder is
        // expected instead, which differs from what detection returns.
        const WorkspaceTemplate chosen =
            explicitTemplate ? WorkspaceTemplate::Folder : WorkspaceTemplate::WebApp;
        QCOMPARE(WorkspaceTemplate::detect(folder), WorkspaceTemplate(WorkspaceTemplate::WebApp));

        auto model = makeModel({});
        const std::optional<WorkspaceTemplate> given =
            explicitTemplate ? std::optional<WorkspaceTemplate>(chosen) : std::nullopt;
        if (besideTheGuiThread) {
            std::optional<QUuid> reported;
            // The workspace is added off the GUI thread and reported through the callback.
            // reported is captured by reference, and it stays alive while QTRY_VERIFY waits.
            model->addWorkspaceFromFolder(
                folder, [&](const Workspace& workspace) { reported = workspace.id; }, given);
            QTRY_VERIFY(reported.has_value());
            QCOMPARE(model->workspaces().size(), 1);
            QCOMPARE(*reported, model->workspaces().first().id);
        } else {
            model->addWorkspace(folder, given);
        }
        QCOMPARE(model->workspaces().size(), 1);
        const Workspace added = model->workspaces().first();
        // Ids are copied over from the added workspace, so the comparison covers everything except
        // the ids. The loop stops at the shorter step list, so a step-count mismatch fails in
        // QCOMPARE instead of indexing out of range.
        Workspace expected = chosen.makeWorkspace(folder);
        expected.id = added.id;
        for (qsizetype i = 0; i < expected.steps.size() && i < added.steps.size(); ++i)
            expected.steps[i].id = added.steps.at(i).id;
        QCOMPARE(added, expected);
        QCOMPARE(model->editingWorkspaceID(), std::optional<QUuid>(added.id));
    }

    void editorReadsAndWritesByIdAndOutlivesItsWorkspace() {
        auto model = makeModel({"A", "B"});
        const QUuid b = idOf(*model, "B");
        // An id that matches no workspace gives no binding.
        QVERIFY(!model->binding(QUuid::createUuid()));
        auto editor = model->binding(b);
        QVERIFY(editor);
        // Counts workspacesChanged, so that one write through the editor can be shown to emit it
        // exactly once.
        QSignalSpy changes(model.get(), &AppModel::workspacesChanged);

        Workspace w = editor->workspace();
        w.name = "B 2";
        editor->setWorkspace(w);
        QCOMPARE(names(model->workspaces()), (QStringList{"A", "B 2"}));
        QCOMPARE(changes.count(), 1);

        // Reordering does not lose it: it is found by id, not by position.
        model->setWorkspaces({model->workspaces().at(1), model->workspaces().at(0)});
        QCOMPARE(editor->workspace().name, QString("B 2"));

        model->deleteWorkspace(b);
        // Gone: reads give the workspace as it was when the editor was made, writes go nowhere.
        QCOMPARE(editor->workspace().name, QString("B"));
        w.name = "B 3";
        editor->setWorkspace(w);
        // The write after the deletion does not add B back.
        QCOMPARE(names(model->workspaces()), QStringList{"A"});

        auto another = model->binding(idOf(*model, "A"));
        // The binding outlives the model: it still reads A, and the final write runs with no model
        // left to receive it.
        model.reset();
        QCOMPARE(another->workspace().name, QString("A"));
        another->setWorkspace(w);
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestWorkspaceSelection)
#include "tst_workspaceselection.moc"
