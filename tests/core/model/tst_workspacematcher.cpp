/*
 * Checks WorkspaceMatcher's three entry points against table rows: score rates one name against a
 * query, ranked orders a list by those scores, and resolve picks one workspace, several tied ones,
 * or none, and also accepts a workspace's id as text. Each row builds its workspaces with fixture,
 * which gives every position a fixed id, so expectations are written as list positions and turned
 * back into text by positions and describe. The last two tests compare whole Resolution values.
 * They check that resolve hands back complete workspaces in ranked order, and that the first of
 * two workspaces sharing an id wins.
 */
#include "core/common/Uuid.h"
#include "core/model/WorkspaceMatcher.h"

#include <QTest>

using namespace tovik;
using Resolution = WorkspaceMatcher::Resolution;

namespace {

// Workspace i of a fixture has the id ...0001, ...0002, ... so rows can name ids by position.
QUuid idFor(int i) {
    // Worked example: i = 0 gives arg(1, 4, 16) = "0001", so the id is "00000001-AAAA-..."; i = 11
    // gives "000c". The counter is written in hex and padded to four digits, so the string stays a
    // well-formed UUID for positions up to 65534.
    return QUuid::fromString(
        QStringLiteral("0000%1-AAAA-4BBB-8CCC-DDDDEEEEFFFF").arg(i + 1, 4, 16, QLatin1Char('0')));
}

// Builds one workspace per name, in the names' order, with only id and name set; every other field
// keeps Workspace's defaults.
QList<Workspace> fixture(const QStringList& names) {
    QList<Workspace> out;
    for (int i = 0; i < names.size(); ++i) {
        Workspace w;
        w.id = idFor(i);
        w.name = names.at(i);
        out.append(w);
    }
    return out;
}

// Selects workspaces by position in the order given, so pick(all, {2, 0}) lists the third before
// the first; used to build expected Ambiguous values.
QList<Workspace> pick(const QList<Workspace>& workspaces, const QList<int>& positions) {
    QList<Workspace> out;
    for (int i : positions)
        out.append(workspaces.at(i));
    return out;
}

// Positions rather than names, so that workspaces with equal names are told apart.
QList<int> positions(const QList<Workspace>& all, const QList<Workspace>& some) {
    QList<int> out;
    for (const Workspace& w : some)
        out.append(int(all.indexOf(w)));
    return out;
}

// Renders a Resolution in the rows' notation: "match 3", "ambiguous 2,0" in the order resolve
// returned them, or "none" for anything that is neither a Match nor an Ambiguous.
QString describe(const Resolution& r, const QList<Workspace>& all) {
    if (const auto* m = std::get_if<Resolution::Match>(&r.value))
        return QStringLiteral("match %1").arg(all.indexOf(m->workspace));
    if (const auto* a = std::get_if<Resolution::Ambiguous>(&r.value)) {
        QStringList parts;
        for (int i : positions(all, a->workspaces))
            parts.append(QString::number(i));
        return QStringLiteral("ambiguous ") + parts.join(QLatin1Char(','));
    }
    return QStringLiteral("none");
}

// QString(count, c) fills a string with count copies of c; the rows use it to build names of an
// exact length, e.g. "a" + 97 b's + "c" is 99 characters.
QString repeated(QChar c, int count) {
    return QString(count, c);
}

} // namespace

// QTest runs every private slot as a test; a slot named x_data fills the table that x then reads
// row by row with QFETCH.
class TestWorkspaceMatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void score_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("expected"); // -1: no score

        // Queries made only of white space, including U+00A0 and U+3000, get no score at all
        // rather than fitting every name.
        QTest::newRow("empty query") << "Site"
                                     << "" << -1;
        QTest::newRow("query of blanks and tabs") << "Site"
                                                  << " \t  " << -1;
        QTest::newRow("query of no-break and ideographic spaces") << "Site"
                                                                  << "\u00A0\u3000" << -1;
        // The fixed levels these rows pin down: 1000 when name and query are equal after case
        // folding and trimming, 500 when the name begins with the query, 250 when the query runs
        // unbroken inside the name.
        QTest::newRow("equal apart from case and blanks") << "Web App"
                                                          << "  wEB aPP\t" << 1000;
        QTest::newRow("blanks around the name are ignored") << " \tSite "
                                                            << "site" << 1000;
        QTest::newRow("beginning") << "Web App"
                                   << "web" << 500;
        QTest::newRow("run inside") << "My Web App"
                                    << "web" << 250;
        // A scattered fit needs each query character to be found after the previous one, so "wap"
        // fits "Web App" by W, A, p and scores below the fixed levels; a repeated letter needs as
        // many repeats in the name, in order.
        QTest::newRow("scattered letters") << "Web App"
                                           << "wap" << 93;
        QTest::newRow("repeated letters each found after the previous") << "Bobby"
                                                                        << "bbb" << 95;
        QTest::newRow("too few repeats") << "Web"
                                         << "wbb" << -1;
        QTest::newRow("letters out of order") << "Web"
                                              << "bew" << -1;
        // A query longer than the name, or any query against an empty name, never fits.
        QTest::newRow("query longer than the name") << "App"
                                                    << "apps" << -1;
        QTest::newRow("empty name") << ""
                                    << "a" << -1;
        // Only the line break makes this query differ from the name, so trimming stops short of
        // "\n" even though it removes tabs and the wider spaces above.
        QTest::newRow("line break in the query is kept") << "Site"
                                                         << "site\n"
                                                         << -1;
        // "🚀 Rocket" is eight code points but nine UTF-16 units, because the rocket takes a
        // surrogate pair.
        QTest::newRow("length counted in characters, not code units")
            << QString::fromUtf8("🚀 Rocket") << "rkt" << 92;
        QTest::newRow("decomposed accents count as one character each")
            << QString::fromUtf8("Re\u0301sume\u0301 Site") << "rst" << 89;
        // A scattered score shrinks as the name grows and does not fall below 1: names of 99 and
        // 150 characters both score 1, while 98 characters still score 2.
        QTest::newRow("name of 99 characters scores 1") << "a" + repeated('b', 97) + "c"
                                                        << "ac" << 1;
        QTest::newRow("name of 150 characters scores 1") << "a" + repeated('b', 148) + "c"
                                                         << "ac" << 1;
        QTest::newRow("name of 98 characters scores 2") << "a" + repeated('b', 96) + "c"
                                                        << "ac" << 2;
        // Names and queries are compared as canonically equivalent text after lower-casing, so e +
        // U+0301 equals é and "ÉCOLE" equals "école".
        QTest::newRow("decomposed query equals precomposed name")
            << QString::fromUtf8("Café") << "cafe\u0301" << 1000;
        QTest::newRow("precomposed query begins decomposed name")
            << "Cafe\u0301 Bar" << QString::fromUtf8("café") << 500;
        QTest::newRow("upper-case accented query")
            << QString::fromUtf8("école") << QString::fromUtf8("ÉCOLE") << 1000;
        // An accent belongs to its character: é never matches a plain e, the e of a decomposed é
        // is not an e on its own, and the lone combining mark cannot match inside it.
        QTest::newRow("accented letter is not its plain letter") << QString::fromUtf8("Café") << "cafe" << -1;
        QTest::newRow("plain letter does not match half of a decomposed accent") << "Cafe\u0301"
                                                                                 << "cafe" << -1;
        QTest::newRow("combining mark alone does not match inside a character") << "Cafe\u0301"
                                                                                << "\u0301" << -1;
        // Lower-casing İ gives i followed by U+0307, two code points, so this query only equals
        // the name when the full mapping is used rather than a one-to-one one.
        QTest::newRow("full lower-casing of dotted capital I")
            << "i\u0307stanbul" << QString::fromUtf8("İSTANBUL") << 1000;
        // A name far longer than anyone types is matched by its beginning, at the cost of that
        // beginning, and a query of that length fits nothing.
        QTest::newRow("a very long name is matched by its beginning")
            << "Site" + repeated('x', 1'000'000) << "site" << 500;
        // With "site" only after 100,000 x's there is no beginning fit, and the row expects no
        // score at all instead of a run-inside one.
        QTest::newRow("a very long name whose only fit lies past the beginning")
            << repeated('x', 100'000) + "Site"
            << "site" << -1;
        QTest::newRow("a query longer than any name that takes part")
            << repeated('a', 2000) << repeated('a', 2000) << -1;
    }

    void score() {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(int, expected);
        // value_or(-1) maps the absence of a score onto the rows' marker.
        const std::optional<int> s = WorkspaceMatcher::score(name, query);
        QCOMPARE(s.value_or(-1), expected);
    }

    void ranked_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("expected");

        // A blank query ranks nothing, rather than listing every workspace.
        QTest::newRow("blank query ranks nothing") << QStringList{"Site", "Docs"} << " \t" << QList<int>{};
        // Trace: "Site" is equal (1000), "Sites Admin" begins with the query (500), "Old Site
        // Tools" holds it as a run (250), "s-i-t-e" fits scattered, and "Docs" has no score and is
        // left out, giving 3, 4, 0, 1.
        QTest::newRow("exact, beginning, run inside, scattered; no fit dropped")
            << QStringList{"Old Site Tools", "s-i-t-e", "Docs", "Site", "Sites Admin"} << "site"
            << QList<int>{3, 4, 0, 1};
        // All four hold "app" as a run and tie at 250, so they sort by name with upper case first:
        // Alpha, Beta, alpha, beta, that is 1, 3, 2, 0.
        QTest::newRow("equal scores by name, upper case first")
            << QStringList{"beta app", "Alpha app", "alpha app", "Beta app"} << "app"
            << QList<int>{1, 3, 2, 0};
        // Both begin with "sho" and tie at 500; "Shop" is a prefix of "Shop Front" and comes
        // first.
        QTest::newRow("a name that is a prefix of another sorts first")
            << QStringList{"Shop Front", "Shop"} << "sho" << QList<int>{1, 0};
        // A scattered score depends on the name's length, so the four-character "Lawn" outranks
        // the longer name for the same query.
        QTest::newRow("shorter scattered name ranks first")
            << QStringList{"Long Wild Example Name", "Lawn"} << "lwn" << QList<int>{1, 0};
        // Both names are long enough to reach the floor of 1, so only the name decides and "a..."
        // comes before "z...".
        QTest::newRow("names of 99 and 150 characters tie and go by name")
            << QStringList{"z" + repeated('x', 148) + "c", "a" + repeated('x', 97) + "c"} << "xc"
            << QList<int>{1, 0};
        // Workspaces whose sort keys are equal keep their list order, so the two "Site" entries
        // come out as 0, then 2.
        QTest::newRow("equal names keep list order")
            << QStringList{"Site", "Blog", "Site"} << "sit" << QList<int>{0, 2};
        QTest::newRow("canonically equal names keep list order")
            << QStringList{"Cafe\u0301", QString::fromUtf8("Café")} << "caf" << QList<int>{0, 1};
        // U+FB01 is below U+1F600, though its UTF-16 unit is above the emoji's high surrogate.
        QTest::newRow("names ordered by code point, not by UTF-16 unit")
            << QStringList{QString::fromUtf8("😀x"), QString::fromUtf8("\uFB01x")} << "x" << QList<int>{1, 0};
    }

    void ranked() {
        QFETCH(QStringList, names);
        QFETCH(QString, query);
        QFETCH(QList<int>, expected);
        const QList<Workspace> all = fixture(names);
        // The result goes back through positions so the row can compare indexes instead of
        // Workspace values.
        QCOMPARE(positions(all, WorkspaceMatcher::ranked(query, all)), expected);
    }

    void resolve_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");

        // The id of the workspace at position 1 written as text, so rows can resolve by id;
        // unknown is an id that fixture never gives out.
        const QString second = uuidText(idFor(1));
        const QString unknown = QStringLiteral("12345678-90AB-4CDE-8F01-234567890ABC");

        // An empty or blank query, a query that fits nothing, and an empty list all resolve to
        // none.
        QTest::newRow("empty query") << QStringList{"Site"} << ""
                                     << "none";
        QTest::newRow("query of blanks") << QStringList{"Site"} << "   "
                                         << "none";
        QTest::newRow("nothing fits") << QStringList{"Site", "Docs"} << "zzz"
                                      << "none";
        QTest::newRow("no workspaces") << QStringList{} << "site"
                                       << "none";
        // An equal name (1000) wins alone over names that only begin with the query (500), after
        // trimming and case folding.
        QTest::newRow("whole name beats names that begin with it")
            << QStringList{"Site Admin", "site", "Sites"} << " SITE\t"
            << "match 1";
        // Two names equal apart from case both score 1000, so neither wins; the tie is reported in
        // ranked order, "Web App" before "web app".
        QTest::newRow("names equal apart from case are ambiguous, upper case first")
            << QStringList{"web app", "Web App", "Docs"} << "web app"
            << "ambiguous 1,0";
        QTest::newRow("equally good beginnings are ambiguous, by name")
            << QStringList{"Shop Front", "Blog", "Shop Admin"} << "shop"
            << "ambiguous 2,0";
        QTest::newRow("equal names stay in list order") << QStringList{"Site", "Site", "Docs"} << "site"
                                                        << "ambiguous 0,1";
        // Score level beats length: the beginning of "Site Builder" (500) outranks the run inside
        // the shorter "My Site" (250).
        QTest::newRow("beginning beats a shorter name that contains it")
            << QStringList{"My Site", "Site Builder"} << "site"
            << "match 1";
        QTest::newRow("best of scattered fits, shortest name")
            << QStringList{"Long Wild Example Name", "Lawn"} << "lwn"
            << "match 1";
        // Id text is tried before names: position 0 is named exactly like the id, yet position 1,
        // which owns the id, is the match.
        QTest::newRow("UUID beats a name equal to it") << QStringList{second, "Docs"} << second << "match 1";
        // Id text is read regardless of letter case and of blanks around it.
        QTest::newRow("lower-case UUID") << QStringList{"Site", "Docs"} << second.toLower() << "match 1";
        QTest::newRow("UUID with blanks around") << QStringList{"Site", "Docs"} << " \t" + second + " "
                                                 << "match 1";
        // An id no workspace has falls back to name matching, where the lower-cased copy at
        // position 1 equals the query apart from case.
        QTest::newRow("UUID nobody has is matched as a name")
            << QStringList{"Site", unknown.toLower()} << unknown << "match 1";
        // With braces the text is not read as an id, and as a name it fits neither "Site" nor
        // "Docs".
        QTest::newRow("braced UUID is only text") << QStringList{"Site", "Docs"} << "{" + second + "}"
                                                  << "none";
    }

    void resolve() {
        QFETCH(QStringList, names);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const QList<Workspace> all = fixture(names);
        QCOMPARE(describe(WorkspaceMatcher::resolve(query, all), all), expected);
    }

    // Gives the workspaces a symbol and a step, so the comparisons below only pass if resolve
    // returns the workspaces with all their fields, not ones rebuilt from id and name.
    void resolveCarriesTheWorkspacesThemselves() {
        QList<Workspace> all = fixture({"Shop Front", "Blog", "Shop Admin"});
        all[0].symbol = QStringLiteral("cart");
        Step delay;
        delay.id = idFor(9);
        delay.kind = kind::Delay{2};
        all[2].steps.append(delay);
        QCOMPARE(WorkspaceMatcher::resolve("shop", all),
                 (Resolution{Resolution::Ambiguous{pick(all, {2, 0})}}));
        QCOMPARE(WorkspaceMatcher::resolve("blog", all), (Resolution{Resolution::Match{all.at(1)}}));
        // Ambiguous holds a list, so order counts: the same two workspaces in list order {0, 2}
        // differ from the ranked order {2, 0}.
        QVERIFY(WorkspaceMatcher::resolve("shop", all) !=
                (Resolution{Resolution::Ambiguous{pick(all, {0, 2})}}));
    }

    void firstWorkspaceWithTheIdWins() {
        QList<Workspace> all = fixture({"First", "Second"});
        // Both workspaces now share one id; resolving that id must pick the first in the list.
        all[1].id = all[0].id;
        QCOMPARE(WorkspaceMatcher::resolve(uuidText(all[0].id), all),
                 (Resolution{Resolution::Match{all.at(0)}}));
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication and runs the slots; the .moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWorkspaceMatcher)
#include "tst_workspacematcher.moc"
