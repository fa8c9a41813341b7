// A list model of keyed plain rows: the signals that bring it from one list to the next, with
// every row that stays kept, and the rows' fields read back through their roles.

#include "app/model/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace tovik;

namespace {

// A row is matched across lists by key(), which is its name, while the defaulted equality compares
// name and value both. So "b" and "b=1" count as the same row with a changed value, and QCOMPARE
// on rows() checks the values as well.
struct Row {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int value MEMBER value)

public:
    QString key() const { return name; }

    QString name;
    int value = 0;
    // Defaulted equality lets QCOMPARE of model.rows() against rowsOf(target) compare whole lists,
    // values included.
    bool operator==(const Row&) const = default;
};

// "a b c" → rows a, b, c; "b=2" gives b the value 2.
QList<Row> rowsOf(const QString& text) {
    QList<Row> rows;
    // SkipEmptyParts turns "" into no rows, which the "first from empty" and "all removed" rows
    // rely on.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('='));
        // "b=2" splits into ["b", "2"] and gives value 2. A bare "b" has one part and gets 0.
        rows.append({parts.first(), parts.size() > 1 ? parts.at(1).toInt() : 0});
    }
    return rows;
}

// Reads the model back through its roles, looked up by name, and writes the same text rowsOf
// reads. A value of 0 prints as the bare name, so "a b=1 c" round-trips.
QString textOf(const QAbstractItemModel& model) {
    const int nameRole = model.roleNames().key("name");
    const int valueRole = model.roleNames().key("value");
    QStringList words;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const int value = model.data(index, valueRole).toInt();
        words.append(model.data(index, nameRole).toString() +
                     (value ? QLatin1Char('=') + QString::number(value) : QString()));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

class KeyedListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // events lists the model's signals in order. For "removed, added and moved", a b c d becomes d
    // a x c like this: removing b (1-1) leaves a c d, moving d from 2 to 0 gives d a c, and
    // inserting x at 2 gives d a x c.
    void followsTheNewList_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("unchanged") << "a b c"
                                   << "a b c" << QStringList{};
        QTest::newRow("one value changes") << "a b c"
                                           << "a b=1 c" << QStringList{"data 1-1"};
        // b and c change side by side and are reported as one dataChanged range, 1-2, not two
        // signals.
        QTest::newRow("neighbours change as one range") << "a b c d"
                                                        << "a b=1 c=1 d" << QStringList{"data 1-2"};
        QTest::newRow("one added in the middle") << "a c"
                                                 << "a b c" << QStringList{"insert 1-1"};
        QTest::newRow("two added at the end") << "a"
                                              << "a b c" << QStringList{"insert 1-2"};
        QTest::newRow("first from empty") << ""
                                          << "a" << QStringList{"insert 0-0"};
        QTest::newRow("one removed") << "a b c"
                                     << "a c" << QStringList{"remove 1-1"};
        QTest::newRow("all removed") << "a b c"
                                     << "" << QStringList{"remove 0-2"};
        QTest::newRow("one moved to the top") << "a b c"
                                              << "c a b" << QStringList{"move 2 to 0"};
        // The move comes first, so the data signal names c's new row, 0.
        QTest::newRow("moved and changed") << "a b c"
                                           << "c=4 a b" << QStringList{"move 2 to 0", "data 0-0"};
        QTest::newRow("removed, added and moved")
            << "a b c d"
            << "d a x c" << QStringList{"remove 1-1", "move 2 to 0", "insert 2-2"};
        // When a key appears twice, the later row is the one removed and the first is kept.
        QTest::newRow("one key twice, the second goes") << "a b a"
                                                        << "a b" << QStringList{"remove 2-2"};
        QTest::newRow("one key twice, one added") << "a b"
                                                  << "a b a" << QStringList{"insert 2-2"};
    }

    void followsTheNewList() {
        QFETCH(QString, shown);
        QFETCH(QString, target);
        QFETCH(QStringList, events);
        RowListModel<Row> model;
        // The tester checks the model's consistency around every signal and reports breaches as
        // QtTest failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first list is set before the spy and the connections, so only the change to target
        // is recorded.
        model.setRows(rowsOf(shown));
        QSignalSpy counts(&model, &KeyedListModel::countChanged);
        QStringList seen;
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen.append("reset"); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) {
                    seen.append(QString("insert %1-%2").arg(first).arg(last));
                });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex&, int first, int last) {
            seen.append(QString("remove %1-%2").arg(first).arg(last));
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [&](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                    seen.append(QString("move %1 to %2").arg(first).arg(destination));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to) {
                    seen.append(QString("data %1-%2").arg(from.row()).arg(to.row()));
                });

        model.setRows(rowsOf(target));
        QCOMPARE(seen, events);
        QCOMPARE(model.rows(), rowsOf(target));
        // An empty target has no text to read back, so the null string is expected.
        QCOMPARE(textOf(model), rowsOf(target).isEmpty() ? QString() : target);
        QCOMPARE(model.count(), int(rowsOf(target).size()));
        // countChanged fires once when the size changes and not at all when it stays. For example,
        // "moved and changed" goes 3→3 and expects 0, while "one removed" goes 3→2 and expects 1.
        QCOMPARE(counts.size(), rowsOf(shown).size() == rowsOf(target).size() ? 0 : 1);
    }

    void rolesAreTheRowsProperties() {
        RowListModel<Row> model;
        model.setRows({{"a", 3}});
        // Exactly the gadget's two properties become roles. The checks below show that no role
        // exists for DisplayRole or for any other number.
        QCOMPARE(model.roleNames().values().size(), 2);
        QVERIFY(model.roleNames().values().contains("name"));
        QVERIFY(model.roleNames().values().contains("value"));
        QCOMPARE(model.data(model.index(0), model.roleNames().key("value")).toInt(), 3);
        // Roles that no property has read as nothing.
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(0), Qt::UserRole + 40).isValid());
    }
};

QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "tst_keyedlistmodel.moc"
