// Bringing the application's list and an edited workspaces.json together: each side's change
// to a workspace the other left alone is kept, and where both changed the same one, nothing of
// either side is lost.

#include "core/model/WorkspaceMerge.h"

#include <QTest>

using namespace tovik;
using Clash = WorkspaceMerge::Clash;

namespace {

// A workspace written "a=Site": the letter stands for its id, the rest is its name. "*=Name" in
// an expected list is a workspace with an id of its own, found in no input.
QUuid idOf(QChar letter) {
    // A name-based (version 5) UUID of the letter in a fixed namespace, so the same letter gives
    // the same id in base, ours and theirs, and in every run.
    return QUuid::createUuidV5(QUuid(QStringLiteral("{8D4D8D2A-8C61-4C4B-9C43-3E1B6C0F6A01}")),
                               QString(letter));
}

// Parses "a=Site": at(0) is the id letter, and mid(2) skips the letter and the "=" to give the
// name; "*" draws a random id instead.
QList<Workspace> listOf(const QStringList& entries) {
    QList<Workspace> list;
    for (const QString& entry : entries) {
        Workspace workspace;
        workspace.id = entry.at(0) == QLatin1Char('*') ? QUuid::createUuid() : idOf(entry.at(0));
        workspace.name = entry.mid(2);
        list.append(workspace);
    }
    return list;
}

// The merged list written back in the rows' notation, fresh ids as "*".
QStringList entriesOf(const QList<Workspace>& list, const QList<QList<Workspace>>& inputs) {
    QStringList entries;
    for (const Workspace& workspace : list) {
        QChar letter = QLatin1Char('*');
        // All 26 letters are tried, which limits the rows to ids a to z.
        for (QChar candidate = QLatin1Char('a'); candidate <= QLatin1Char('z');
             candidate = QChar(candidate.unicode() + 1))
            if (idOf(candidate) == workspace.id)
                letter = candidate;
        // An id that matched no letter but appears in an input came from a "*" entry rather than
        // being made by the merge; it is written "?" so it cannot pass for a fresh "*" in the
        // expected list.
        if (letter == QLatin1Char('*')) {
            for (const QList<Workspace>& input : inputs)
                for (const Workspace& known : input)
                    if (known.id == workspace.id)
                        letter = QLatin1Char('?');
        }
        entries.append(QString(letter) + QLatin1Char('=') + workspace.name);
    }
    return entries;
}

// One line per clash, in a fixed wording per kind; only bothChanged carries the copy's name.
QStringList clashesOf(const QList<Clash>& clashes) {
    QStringList texts;
    for (const Clash& clash : clashes) {
        switch (clash.kind) {
        case Clash::Kind::bothChanged:
            texts.append(QStringLiteral("both changed %1, copy %2").arg(clash.name, clash.copyName));
            break;
        case Clash::Kind::changedHereRemovedThere:
            texts.append(QStringLiteral("changed here, removed there: %1").arg(clash.name));
            break;
        case Clash::Kind::removedHereChangedThere:
            texts.append(QStringLiteral("removed here, changed there: %1").arg(clash.name));
            break;
        }
    }
    return texts;
}

} // namespace

class TestWorkspaceMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merge_data() {
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<QStringList>("theirs");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<QStringList>("clashes");

        // An empty list, used for an empty base and for rows that expect no clash.
        const QStringList none;
        QTest::newRow("nothing changed")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site", "b=Notes"}
            << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site", "b=Notes"} << none;
        QTest::newRow("only the file changed")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site", "b=Notes"}
            << QStringList{"a=Site", "b=Notes 2", "c=Hand"} << QStringList{"a=Site", "b=Notes 2", "c=Hand"}
            << none;
        QTest::newRow("only this side changed")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site 2", "c=Added"}
            << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site 2", "c=Added"} << none;
        // A change on one side to a workspace the other side left as in base is simply taken.
        QTest::newRow("an addition here and an edit there of another")
            << true << QStringList{"a=Site"} << QStringList{"a=Site", "c=In app"}
            << QStringList{"a=Site by hand"} << QStringList{"a=Site by hand", "c=In app"} << none;
        // The file's additions stay where the file put them; this side's additions follow at the
        // end, after everything from the file.
        QTest::newRow("an addition on each side")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site", "b=Notes", "c=In app"}
            << QStringList{"a=Site", "d=By hand", "b=Notes"}
            << QStringList{"a=Site", "d=By hand", "b=Notes", "c=In app"} << none;
        // A workspace this side removed and the file left alone stays removed, while the file's
        // addition appears.
        QTest::newRow("a removal here and an addition there")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site"}
            << QStringList{"a=Site", "b=Notes", "d=By hand"} << QStringList{"a=Site", "d=By hand"} << none;
        QTest::newRow("a removal there and an edit here of another")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site", "b=Notes 2"}
            << QStringList{"b=Notes"} << QStringList{"b=Notes 2"} << none;
        QTest::newRow("the same change on both sides")
            << true << QStringList{"a=Site"} << QStringList{"a=Site 2"} << QStringList{"a=Site 2"}
            << QStringList{"a=Site 2"} << none;
        QTest::newRow("removed on both sides")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"b=Notes"} << QStringList{"b=Notes"}
            << QStringList{"b=Notes"} << none;
        // Both sides changed a: the file's version keeps the id and its place, this side's version
        // follows right after it as a copy with a new id and " copy" added to its name, and one
        // clash names both.
        QTest::newRow("both changed the same workspace")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site mine", "b=Notes"}
            << QStringList{"a=Site theirs", "b=Notes"}
            << QStringList{"a=Site theirs", "*=Site mine copy", "b=Notes"}
            << QStringList{"both changed Site theirs, copy Site mine copy"};
        // A change never loses to a removal: the changed workspace is kept whichever side changed
        // it, and the clash reports its current name.
        QTest::newRow("changed here, removed from the file")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"a=Site mine", "b=Notes"}
            << QStringList{"b=Notes"} << QStringList{"a=Site mine", "b=Notes"}
            << QStringList{"changed here, removed there: Site mine"};
        QTest::newRow("removed here, changed in the file")
            << true << QStringList{"a=Site", "b=Notes"} << QStringList{"b=Notes"}
            << QStringList{"a=Site theirs", "b=Notes"} << QStringList{"a=Site theirs", "b=Notes"}
            << QStringList{"removed here, changed there: Site theirs"};
        // With a known but empty base, one id added differently on both sides is treated as
        // changed on both sides.
        QTest::newRow("added on both sides under one id, differently")
            << true << none << QStringList{"a=Mine"} << QStringList{"a=Theirs"}
            << QStringList{"a=Theirs", "*=Mine copy"} << QStringList{"both changed Theirs, copy Mine copy"};
        // A reorder on one side is kept, whichever side made it, and the other side's additions go
        // to the end.
        QTest::newRow("the file reordered, this side added")
            << true << QStringList{"a=A", "b=B", "c=C"} << QStringList{"a=A", "b=B", "c=C", "d=D"}
            << QStringList{"c=C", "a=A", "b=B"} << QStringList{"c=C", "a=A", "b=B", "d=D"} << none;
        QTest::newRow("this side reordered, the file added")
            << true << QStringList{"a=A", "b=B", "c=C"} << QStringList{"c=C", "a=A", "b=B"}
            << QStringList{"a=A", "b=B", "c=C", "e=E"} << QStringList{"c=C", "a=A", "b=B", "e=E"} << none;
        // When both sides reordered, the file's order is used.
        QTest::newRow("both reordered: the file's order")
            << true << QStringList{"a=A", "b=B", "c=C"} << QStringList{"c=C", "b=B", "a=A"}
            << QStringList{"b=B", "a=A", "c=C"} << QStringList{"b=B", "a=A", "c=C"} << none;
        // Without a base nothing can count as removed, so a workspace known only here is kept,
        // after the file's.
        QTest::newRow("never read: what was made here is kept")
            << false << none << QStringList{"n=New"} << QStringList{"a=Site"}
            << QStringList{"a=Site", "n=New"} << none;
        // Two entries share id a; their position within each list tells them apart, so each side's
        // edit of a different entry merges without a clash.
        QTest::newRow("repeated ids are told apart by position")
            << true << QStringList{"a=Original", "a=Copy"} << QStringList{"a=Original", "a=Copy 2"}
            << QStringList{"a=Original 2", "a=Copy"} << QStringList{"a=Original 2", "a=Copy 2"} << none;
    }

    void merge() {
        QFETCH(bool, hasBase);
        QFETCH(QStringList, base);
        QFETCH(QStringList, ours);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, merged);
        QFETCH(QStringList, clashes);
        const QList<Workspace> baseList = listOf(base);
        const QList<Workspace> ourList = listOf(ours);
        const QList<Workspace> theirList = listOf(theirs);
        const WorkspaceMerge::Result result =
            WorkspaceMerge::merge(hasBase ? std::optional(baseList) : std::nullopt, ourList, theirList);
        // The inputs go along so entriesOf can tell ids taken from an input apart from ids the
        // merge made.
        QCOMPARE(entriesOf(result.workspaces, {baseList, ourList, theirList}), merged);
        QCOMPARE(clashesOf(result.clashes), clashes);
    }

    // The copy that keeps this side's version is whole: its steps, its keys this version does
    // not know, everything but the ids and the shortcut, which stays with the original.
    void theCopyKeepsEverythingButIdentity() {
        Workspace base;
        base.id = QUuid::createUuid();
        base.name = QStringLiteral("Site");
        Step step;
        step.id = QUuid::createUuid();
        step.kind = kind::Delay{2};
        base.steps = {step};
        // The hot key is set in base, so both sides carry it and the copy can be seen to drop it.
        base.hotKey = KeyCombo{40, KeyCombo::command};
        // This side changes a step and its unknown keys while the file changes only closeCommand;
        // although the fields differ, the workspace counts as changed on both sides.
        Workspace mine = base;
        mine.steps[0].kind = kind::Delay{5};
        mine.unknownKeys = QJsonObject{{QStringLiteral("notes"), QStringLiteral("mine")}};
        Workspace theirs = base;
        theirs.closeCommand = QStringLiteral("make stop");

        const WorkspaceMerge::Result result = WorkspaceMerge::merge(QList{base}, QList{mine}, QList{theirs});
        QCOMPARE(result.workspaces.size(), 2);
        // The file's version is kept whole under the original id, without this side's step change:
        // fields are not combined across sides.
        QCOMPARE(result.workspaces.at(0), theirs);
        const Workspace copy = result.workspaces.at(1);
        QVERIFY(copy.id != base.id);
        // The copy's steps get new ids as well as the copy itself.
        QVERIFY(copy.steps.at(0).id != step.id);
        QCOMPARE(copy.steps.at(0).kind, StepKind(kind::Delay{5}));
        QCOMPARE(copy.unknownKeys, mine.unknownKeys);
        QCOMPARE(copy.hotKey, std::nullopt);
        QCOMPARE(copy.name, QStringLiteral("Site copy"));
    }
};

// Runs the slots under a QCoreApplication; the .moc include carries the meta-object code of the
// Q_OBJECT class above.
QTEST_GUILESS_MAIN(TestWorkspaceMerge)
#include "tst_workspacemerge.moc"
