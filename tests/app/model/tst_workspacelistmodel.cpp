/*
 * Checks the three workspace list models that AppModel exposes (the file-order list, the visible
 * list and the open list), and a WorkspaceListModel built by hand over its own source. Each test
 * changes the workspaces, the open status or the query, and ListSignals records every change
 * signal as short text. The test then compares both the row names and the exact signal sequence,
 * so an update done as a reset, or with extra moves, fails even when the final rows are right.
 * init builds a fresh model over A to D before every test and hangs Qt's model tester on each
 * list.
 */
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "core/common/Uuid.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

using test::workspaceNamed;

// Every change signal of a list model, in the order they came.
class ListSignals final {
public:
    // Every connection uses m_context as its context object, so all of them are dropped when this
    // recorder is destroyed, even though the model it watches lives on into the next phase of the
    // test.
    explicit ListSignals(QAbstractItemModel* model) {
        // Returns a new slot for each label, so "reset" and "layout" share one shape without
        // sharing a capture.
        const auto record = [this](const QString& what) { return [this, what] { events.append(what); }; };
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, record("reset"));
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_context, record("layout"));
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             events.append(QString("insert %1-%2").arg(first).arg(last));
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             events.append(QString("remove %1-%2").arg(first).arg(last));
                         });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_context,
                         [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                             events.append(QString("move %1 to %2").arg(first).arg(destination));
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             events.append(QString("data %1-%2").arg(from.row()).arg(to.row()));
                         });
    }

    // Public so that a test can clear it between phases and compare only what the next call emits.
    QStringList events;

private:
    // Declared after events, so it is destroyed first and disconnects every slot before the list
    // they append to goes away.
    QObject m_context;
};

// Reads NameRole of column 0 row by row, giving the order a view would show.
QStringList rowNames(const QAbstractItemModel& model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data(WorkspaceListModel::NameRole).toString());
    return result;
}

} // namespace

class TestWorkspaceListModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt by init for every test and every data row, so no state carries from one case to the
    // next.
    std::unique_ptr<AppModel> m_model;
    // One checker each for workspaceList, visibleList and openList, in that order.
    std::unique_ptr<QAbstractItemModelTester> m_testers[3];
    // Kept so that tests can build their next list from the same workspaces, and therefore the
    // same ids, that the model already holds.
    QList<Workspace> m_list;

private Q_SLOTS:
    // Clears the stored user settings first, so that a layout or other setting saved by an earlier
    // case cannot change the rows this one expects.
    void init() {
        UserDefaults::open()->clear();
        m_model = test::modelIn(m_dir.path());
        m_list = {workspaceNamed("A"), workspaceNamed("B"), workspaceNamed("C"), workspaceNamed("D")};
        m_model->setWorkspaces(m_list);
        // Qt's own checker of the model contract runs beside every change.
        m_testers[0] = std::make_unique<QAbstractItemModelTester>(m_model->workspaceList());
        m_testers[1] = std::make_unique<QAbstractItemModelTester>(m_model->visibleList());
        m_testers[2] = std::make_unique<QAbstractItemModelTester>(m_model->openList());
    }

    void cleanup() {
        // The testers are dropped before the model, so none of them is left watching a list model
        // that no longer exists.
        for (auto& tester : m_testers)
            tester.reset();
        m_model.reset();
    }

    void rolesReadTheWorkspace() {
        Workspace w = m_list.at(1);
        w.symbol = "globe";
        w.color = "teal";
        w.hotKey = KeyCombo{1, 0x100};
        m_list[1] = w;
        m_model->setWorkspaces(m_list);
        // Giving an id a non-empty list of labels is what makes that row read as open in
        // IsOpenRole and OpenLabelsRole.
        m_model->setOpenStatus({{w.id, {"Safari", "Terminal"}}});
        const QModelIndex row = m_model->workspaceList()->index(1);
        QCOMPARE(row.data(WorkspaceListModel::IdRole).toString(), uuidText(w.id));
        QCOMPARE(row.data(WorkspaceListModel::NameRole).toString(), QString("B"));
        QCOMPARE(row.data(WorkspaceListModel::SymbolRole).toString(), QString("globe"));
        QCOMPARE(row.data(WorkspaceListModel::ColorRole).toString(), QString("teal"));
        QCOMPARE(row.data(WorkspaceListModel::HasHotKeyRole).toBool(), true);
        QCOMPARE(row.data(WorkspaceListModel::IsOpenRole).toBool(), true);
        QCOMPARE(row.data(WorkspaceListModel::OpenLabelsRole).toStringList(),
                 (QStringList{"Safari", "Terminal"}));
        // Checks the QML-facing name of IdRole, not only its value.
        QVERIFY(m_model->workspaceList()->roleNames().values().contains("workspaceId"));
    }

    // Whether a workspace names places that are not on disk is looked up beside the GUI thread
    // and kept in the row: reading the role never goes to the disk, and a folder that goes or
    // comes back is a change of that row once a refresh has looked again.
    void missingFoldersAreKeptInTheRow() {
        const QString folder = m_dir.filePath("site");
        QVERIFY(QDir().mkpath(folder));
        Workspace site = workspaceNamed("Site");
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::OpenPath{FileUrl::fromLocalPath(folder, true)};
        site.steps.append(step);
        m_list[2] = site;
        m_model->setWorkspaces(m_list);
        // The check runs off the GUI thread, so the test waits for it to finish before it reads a
        // settled value.
        QTRY_VERIFY(!m_model->isCheckingMissingPaths());
        const QModelIndex row = m_model->workspaceList()->index(2);
        QCOMPARE(row.data(WorkspaceListModel::HasMissingPathsRole).toBool(), false);

        ListSignals signals(m_model->workspaceList());
        QVERIFY(QDir(folder).removeRecursively());
        // The folder is already gone, but the row still reads false: the role returns the kept
        // result until a refresh looks again.
        QCOMPARE(row.data(WorkspaceListModel::HasMissingPathsRole).toBool(), false);
        m_model->refreshStatus();
        QTRY_COMPARE(row.data(WorkspaceListModel::HasMissingPathsRole).toBool(), true);
        // Exactly one dataChanged for row 2, and no reset or remove and insert, when the result
        // flips.
        QCOMPARE(signals.events, QStringList{"data 2-2"});

        QVERIFY(QDir().mkpath(folder));
        m_model->refreshStatus();
        QTRY_COMPARE(row.data(WorkspaceListModel::HasMissingPathsRole).toBool(), false);
        // The second refresh adds a second change for the same row; events was never cleared, so
        // both entries are listed.
        QCOMPARE(signals.events, (QStringList{"data 2-2", "data 2-2"}));

        // An edit that names a missing place shows on its row as soon as the disk was looked at.
        site.steps.first().kind = kind::OpenPath{FileUrl::fromLocalPath(m_dir.filePath("nowhere"), true)};
        m_list[2] = site;
        m_model->setWorkspaces(m_list);
        QTRY_COMPARE(row.data(WorkspaceListModel::HasMissingPathsRole).toBool(), true);
    }

    // Each row changes the list one way and names the signals the file-order list must give.
    void changesAreReportedRowByRow_data() {
        // order indexes into m_list, and -1 stands for a new workspace named "New". renamed names
        // a workspace that gets "!" appended; an empty value renames nothing, because no workspace
        // has an empty name.
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("one workspace changed")
            << QList<int>{0, 1, 2, 3} << "C" << QStringList{"data 2-2"} << QStringList{"A", "B", "C!", "D"};
        QTest::newRow("reordered") << QList<int>{0, 2, 1, 3} << "" << QStringList{"move 2 to 1"}
                                   << QStringList{"A", "C", "B", "D"};
        QTest::newRow("last moved to the top")
            << QList<int>{3, 0, 1, 2} << "" << QStringList{"move 3 to 0"} << QStringList{"D", "A", "B", "C"};
        QTest::newRow("removed") << QList<int>{0, 1, 3} << "" << QStringList{"remove 2-2"}
                                 << QStringList{"A", "B", "D"};
        QTest::newRow("added at the end") << QList<int>{0, 1, 2, 3, -1} << "" << QStringList{"insert 4-4"}
                                          << QStringList{"A", "B", "C", "D", "New"};
        QTest::newRow("nothing changed")
            << QList<int>{0, 1, 2, 3} << "" << QStringList() << QStringList{"A", "B", "C", "D"};
    }

    void changesAreReportedRowByRow() {
        QFETCH(QList<int>, order);
        QFETCH(QString, renamed);
        QFETCH(QStringList, events);
        QFETCH(QStringList, rows);

        QList<Workspace> next;
        // Copies come from m_list with their ids, so the model can match old rows to new ones by
        // id.
        for (int i : order)
            next.append(i < 0 ? workspaceNamed("New") : m_list.at(i));
        for (Workspace& w : next)
            if (w.name == renamed)
                w.name += "!";
        // Created after init's setWorkspaces, so only the signals of the call below are recorded.
        ListSignals signals(m_model->workspaceList());
        m_model->setWorkspaces(next);
        QCOMPARE(signals.events, events);
        QCOMPARE(rowNames(*m_model->workspaceList()), rows);
    }

    // The 3 s refresh sets the open status over and over; only what changed is reported.
    void openStatusRefreshMovesRowsWithoutAReset() {
        ListSignals visible(m_model->visibleList());
        ListSignals open(m_model->openList());
        // Workspace C becomes open with a single label.
        m_model->setOpenStatus({{m_list.at(2).id, {"Terminal"}}});
        // Full layout: the open workspace moves to the top and its row data changes.
        QCOMPARE(rowNames(*m_model->visibleList()), (QStringList{"C", "A", "B", "D"}));
        QCOMPARE(visible.events, (QStringList{"move 2 to 0", "data 0-0"}));
        QCOMPARE(open.events, QStringList{"insert 0-0"});

        visible.events.clear();
        open.events.clear();
        // Setting the same status again must emit nothing, since the refresh repeats this call.
        m_model->setOpenStatus({{m_list.at(2).id, {"Terminal"}}});
        QCOMPARE(visible.events, QStringList());
        QCOMPARE(open.events, QStringList());

        // Only the labels of an open row change, so its row stays in place and both lists report a
        // data change for row 0.
        m_model->setOpenStatus({{m_list.at(2).id, {"Terminal", "Safari"}}});
        QCOMPARE(visible.events, QStringList{"data 0-0"});
        QCOMPARE(open.events, QStringList{"data 0-0"});
    }

    void typingFiltersByRemovingRows() {
        ListSignals visible(m_model->visibleList());
        m_model->setQuery("b");
        QCOMPARE(rowNames(*m_model->visibleList()), QStringList{"B"});
        // Filtering must remove rows rather than reset the list, and narrowing the query never
        // inserts rows.
        QVERIFY(!visible.events.contains("reset"));
        QCOMPARE(visible.events.filter("insert").size(), 0);
        m_model->setQuery("");
        QCOMPARE(rowNames(*m_model->visibleList()), (QStringList{"A", "B", "C", "D"}));
        QVERIFY(!visible.events.contains("reset"));
    }

    // A list model on its own source: one row per letter, each letter one workspace. The rows
    // must end in the new order with few signals, and a row that only moved keeps its index (a
    // view keeps its delegate, hover and selection).
    void refreshReachesTheNewOrderInFewSignals_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("kept");

        QTest::newRow("neighbours removed as one range") << "ABCDEFGH"
                                                         << "ABGH" << QStringList{"remove 2-5"} << "G";
        // The higher range is removed first, so the rows 1-2 named after it still point at B and
        // C. Trace: ABCDEFGH, then removing 5-6 gives ABCDEH, then removing 1-2 gives ADEH.
        QTest::newRow("two ranges, the lower first")
            << "ABCDEFGH"
            << "ADEH" << QStringList{"remove 5-6", "remove 1-2"} << "H";
        QTest::newRow("neighbours inserted as one range") << "ABGH"
                                                          << "ABCDEFGH" << QStringList{"insert 2-5"} << "H";
        QTest::newRow("a block moved up as one") << "ABCDEF"
                                                 << "DEFABC" << QStringList{"move 3 to 0"} << "A";
        // Trace: removing 2-5 gives ABGH, removing 0-0 gives BGH, "move 2 to 0" gives HBG, and
        // "move 2 to 1" gives HGB. B is never removed, so its persistent index follows it from row
        // 1 to row 2.
        QTest::newRow("filtered and reordered")
            << "ABCDEFGH"
            << "HGB" << QStringList{"remove 2-5", "remove 0-0", "move 2 to 0", "move 2 to 1"} << "B";
        QTest::newRow("everything but the order the same") << "ABCDEFGH"
                                                           << "ABCDEFGH" << QStringList{} << "C";
        // kept is empty in these two rows, because no row exists in both orders.
        QTest::newRow("all rows gone") << "ABCD"
                                       << "" << QStringList{"remove 0-3"} << "";
        QTest::newRow("from nothing") << ""
                                      << "ABCD" << QStringList{"insert 0-3"} << "";
        // Trace: BACDEF, then BADCEF, then BADCFE. C is untouched and ends at row 3.
        QTest::newRow("neighbours swapped in pairs")
            << "ABCDEF"
            << "BADCFE" << QStringList{"move 1 to 0", "move 3 to 2", "move 5 to 4"} << "C";
        // Reversed: too many moves, so the rows go and come back in ranges around the one that stays.
        QTest::newRow("reversed") << "ABCDEFGHIJKLMNOP"
                                  << "PONMLKJIHGFEDCBA" << QStringList{"remove 0-14", "insert 1-15"} << "P";
    }

    void refreshReachesTheNewOrderInFewSignals() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, events);
        QFETCH(QString, kept);

        // One workspace per letter, made once, so the same letter gives the same id in before and
        // after.
        QHash<QChar, Workspace> byLetter;
        for (QChar letter = 'A'; letter <= 'Z'; letter = QChar(letter.unicode() + 1))
            byLetter.insert(letter, workspaceNamed(letter));
        QString order = before;
        // The source lambda reads order by reference, so assigning order and calling refresh() is
        // all that changes the rows. order is declared before list, so it outlives the model.
        WorkspaceListModel list([&] {
            QList<WorkspaceListModel::Entry> rows;
            for (QChar letter : std::as_const(order))
                rows.append({byLetter.value(letter), std::nullopt});
            return rows;
        });
        QAbstractItemModelTester tester(&list);
        // The first fill happens before ListSignals is attached, so the recorded events come from
        // the second refresh only.
        list.refresh();
        QCOMPARE(rowNames(list).join(QString()), before);

        // A persistent index follows its row through moves and removals of other rows. It stays
        // valid only if that row itself is never removed.
        QPersistentModelIndex keptRow;
        if (!kept.isEmpty())
            keptRow = list.index(int(before.indexOf(kept)));
        ListSignals signals(&list);
        order = after;
        list.refresh();
        QCOMPARE(rowNames(list).join(QString()), after);
        QCOMPARE(signals.events, events);
        // Ids are checked as well as names, so a row holding the right name but a different
        // workspace would fail.
        for (int row = 0; row < list.rowCount(); ++row)
            QCOMPARE(list.index(row).data(WorkspaceListModel::IdRole).toString(),
                     uuidText(byLetter.value(after.at(row)).id));
        if (!kept.isEmpty()) {
            QVERIFY(keptRow.isValid());
            // A valid index at the kept letter's new position proves that the row was moved and
            // was not removed and inserted again.
            QCOMPARE(keptRow.row(), int(after.indexOf(kept)));
        }
    }

    void duplicateIdsAreTwoRows() {
        Workspace copy = m_list.at(0);
        copy.name = "A copy";
        QList<Workspace> next = m_list;
        // The copy shares A's id, so two rows now have one id.
        next.insert(1, copy);
        ListSignals signals(m_model->workspaceList());
        m_model->setWorkspaces(next);
        QCOMPARE(rowNames(*m_model->workspaceList()), (QStringList{"A", "A copy", "B", "C", "D"}));
        // A keeps row 0 and the copy comes in as a new row 1, which is a single insert even though
        // the id is shared.
        QCOMPARE(signals.events, QStringList{"insert 1-1"});

        // Removing the first drops the first row's key; the copy then takes its place.
        next.removeAt(0);
        m_model->setWorkspaces(next);
        QCOMPARE(rowNames(*m_model->workspaceList()), (QStringList{"A copy", "B", "C", "D"}));
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestWorkspaceListModel)
#include "tst_workspacelistmodel.moc"
