/*
 * Checks how a spoken transcript becomes a voice command and how its reference is matched against
 * workspace names. parse should yield an action, from a leading verb or Launch when there is none,
 * and a lower-case reference with fillers, dropped words and punctuation removed. match should
 * score each workspace name against that reference and yield one workspace, a short list of
 * candidates, or none. The helpers build workspaces with fresh ids and render a match as list
 * positions, so expected results read as "workspace 1" or "candidates 2,0,1".
 */
#include "core/model/VoiceCommand.h"

#include <QTest>

using namespace tovik;
using Action = VoiceCommand::Action;
using Match = VoiceCommand::Match;

// Lets Action serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(tovik::VoiceCommand::Action)

namespace {

// Builds one workspace per name, in the given order, each with a fresh random id; positions in the
// expected strings refer to this order.
QList<Workspace> fixture(const QStringList& names) {
    QList<Workspace> out;
    for (const QString& name : names) {
        Workspace w;
        w.id = QUuid::createUuid();
        w.name = name;
        out.append(w);
    }
    return out;
}

QString positionsText(const QList<Workspace>& all, const QList<Workspace>& some) {
    QStringList parts;
    for (const Workspace& w : some)
        parts.append(QString::number(all.indexOf(w)));
    return parts.join(QLatin1Char(','));
}

// Finds each returned workspace in all by equality, so positions show which entries came back and
// in which order; a match holding neither variant reads "none".
QString describe(const Match& m, const QList<Workspace>& all) {
    if (const auto* w = std::get_if<Match::Workspace>(&m.value))
        return QStringLiteral("workspace %1").arg(all.indexOf(w->workspace));
    if (const auto* c = std::get_if<Match::Candidates>(&m.value))
        return QStringLiteral("candidates ") + positionsText(all, c->workspaces);
    return QStringLiteral("none");
}

} // namespace

class TestVoiceCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows give a transcript, the action parse should find and the reference it should leave.
    // Leading fillers go before the verb is read, a verb counts only as the first word left, and
    // after it words such as the, project, workspace and please drop out unless nothing else would
    // remain; "to" drops only right after switch.
    void parse_data() {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("reference");

        QTest::newRow("fillers, switch to, punctuation and hyphen")
            << "Hey Tovik, switch to Web-App!" << Action::SwitchTo << "web app";
        QTest::newRow("several fillers, launch verb, dropped words")
            << "tovik okay please open the music project" << Action::Launch << "music";
        QTest::newRow("close alone") << "close" << Action::Close << "";
        QTest::newRow("switch alone") << "switch" << Action::SwitchTo << "";
        QTest::newRow("switch to alone") << "Switch to." << Action::SwitchTo << "";
        QTest::newRow("switch without to keeps the next word") << "switch web" << Action::SwitchTo << "web";
        QTest::newRow("only dropped words left: they are the reference")
            << "open the project" << Action::Launch << "the project";
        QTest::newRow("please after the verb is dropped")
            << "close please the docs workspace" << Action::Close << "docs";
        QTest::newRow("dropped words anywhere after the verb")
            << "open the site project for the client" << Action::Launch << "site for client";
        QTest::newRow("to stays unless right after switch")
            << "open to do list" << Action::Launch << "to do list";
        QTest::newRow("switch to to") << "switch to to do list" << Action::SwitchTo << "to do list";
        QTest::newRow("fillers after the verb stay") << "launch hey ok app" << Action::Launch << "hey ok app";
        QTest::newRow("quit is a close verb") << "quit mail" << Action::Close << "mail";
        QTest::newRow("stop is a close verb") << "OK stop the server" << Action::Close << "server";
        QTest::newRow("start is a launch verb") << "start blog" << Action::Launch << "blog";
        QTest::newRow("run is a launch verb") << "run tests" << Action::Launch << "tests";
        // With no verb the whole text, lower-cased, is the reference and the action is Launch.
        QTest::newRow("bare name launches") << "Music Production" << Action::Launch << "music production";
        QTest::newRow("verb after the name is part of it")
            << "music close" << Action::Launch << "music close";
        QTest::newRow("empty transcript") << "" << Action::Launch << "";
        QTest::newRow("fillers only") << "hey tovik!" << Action::Launch << "";
        QTest::newRow("apostrophe separates words") << "Open Anna's Blog" << Action::Launch << "anna s blog";
        QTest::newRow("letters, marks and digits of any script make words")
            << QString::fromUtf8("öffne Straße 2 — Ｔｅｓｔ") << Action::Launch
            << QString::fromUtf8("öffne straße 2 ｔｅｓｔ");
        QTest::newRow("combining marks stay in their word")
            << "open cafe\u0301 bar" << Action::Launch << "cafe\u0301 bar";
        // The bold letters lie outside the basic plane and still form a word; the rocket is no
        // letter, mark or digit and vanishes.
        QTest::newRow("letters beyond the basic plane make words")
            << QString::fromUtf8("launch 𝐀𝐁 🚀 app") << Action::Launch << QString::fromUtf8("𝐀𝐁 app");
        QTest::newRow("full lower-casing")
            << QString::fromUtf8("OPEN İSTANBUL") << Action::Launch << "i\u0307stanbul";
        QTest::newRow("line breaks and tabs separate words")
            << "close\tthe\nweb\r\napp" << Action::Close << "web app";
    }

    void parse() {
        QFETCH(QString, transcript);
        QFETCH(Action, action);
        QFETCH(QString, reference);
        QCOMPARE(VoiceCommand::parse(transcript), (VoiceCommand{action, reference}));
    }

    // Rows give a reference, workspace names and the described match. By the rows and comments, a
    // name equal to the reference scores 1.0, a name containing a reference of four or more
    // letters scores 0.7 + 0.3 × reference length / name length, and otherwise similarity is 1 −
    // edits / length, kept at 0.6 or more, with blanks, punctuation and case ignored. Scores
    // within 0.15 of the best become candidates, best first, ties in list order, at most four.
    void match_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty reference") << "" << QStringList{"Site"} << "none";
        QTest::newRow("punctuation and blanks only") << " -!? " << QStringList{"Site"} << "none";
        QTest::newRow("no workspaces") << "site" << QStringList{} << "none";
        // Names that reduce to nothing once blanks and punctuation go never match.
        QTest::newRow("names without letters never match") << "abc" << QStringList{"!!!", "   "} << "none";
        // 1.0 against 0.7 + 0.3 * 5 / 15 = 0.8: a lead of 0.2.
        QTest::newRow("whole name leads a longer name containing it")
            << "music" << QStringList{"Music Production", "Music"} << "workspace 1";
        QTest::newRow("blanks and punctuation are ignored")
            << "web app" << QStringList{"Web-App", "Docs"} << "workspace 0";
        QTest::newRow("a misheard letter still matches")
            << "web ap" << QStringList{"Docs", "Web App"} << "workspace 1";
        // Two edits in five characters: 1 - 2/5 is exactly the double nearest 0.6.
        QTest::newRow("similarity of exactly 0.6 is kept")
            << "abcde" << QStringList{"abxye"} << "workspace 0";
        // Three edits in seven characters give 1 − 3/7 ≈ 0.571, under the 0.6 cut-off.
        QTest::newRow("similarity just below 0.6 is dropped")
            << "abcdefg" << QStringList{"abxyzfg"} << "none";
        // abxye scores 0.6, abzzz 1 − 3/5 = 0.4 and zzzzz nothing, so only abxye is kept.
        QTest::newRow("only one above the cut-off is the match")
            << "abcde" << QStringList{"zzzzz", "abxye", "abzzz"} << "workspace 1";
        // Each "alphaxxx" has 0.7 + 0.3 * 4 / 8 = 0.85.
        QTest::newRow("equal containing names are candidates in list order")
            << "alph" << QStringList{"Alpha One", "Alpha Two", "Alpha Six"} << "candidates 0,1,2";
        // The fifth and sixth names score the same 0.85 as the rest but fall past the limit of
        // four.
        QTest::newRow("candidates are limited to four in list order")
            << "alph"
            << QStringList{"Alpha One", "Alpha Two", "Alpha Six", "Alpha Ten", "Alpha Red", "Alpha Sun"}
            << "candidates 0,1,2,3";
        // 0.8875, 0.825 and 0.8: within 0.15 of each other.
        QTest::newRow("candidates best first")
            << "notes" << QStringList{"Notes Archive", "Note", "Notes Hub"} << "candidates 2,0,1";
        // Zebra falls below 0.6; Notes Hub at 0.8875 and Note at 0.8 remain, in that order.
        QTest::newRow("candidates leave out what is below the cut-off")
            << "notes" << QStringList{"Zebra", "Notes Hub", "Note"} << "candidates 1,2";
        // Under four letters there is no containment score, and the edit similarity to a
        // sixteen-letter name is far below 0.6.
        QTest::newRow("a three-letter reference gets no containment value")
            << "app" << QStringList{"Application Suite"} << "none";
        // "apps" inside the 21-letter "myappscollectionsuite" scores 0.7 + 0.3 × 4/21 ≈ 0.757.
        QTest::newRow("a four-letter reference inside a long name does")
            << "apps" << QStringList{"My Apps Collection Suite"} << "workspace 0";
        // A comparison of code units would find "cafe" one edit away and "café" two.
        QTest::newRow("decomposed accent equals precomposed, not the plain letter")
            << "cafe\u0301" << QStringList{"Cafe", QString::fromUtf8("Café")} << "workspace 1";
        // The reference is lower-cased too, so this resolves like "music" above.
        QTest::newRow("upper-case reference")
            << "MUSIC" << QStringList{"Music Production", "Music"} << "workspace 1";
    }

    void match() {
        QFETCH(QString, reference);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        const QList<Workspace> all = fixture(names);
        QCOMPARE(describe(VoiceCommand::match(reference, all), all), expected);
    }

    // The match holds whole Workspace values: the second workspace gets a close command, and
    // equality with the full list and with all.at(1) shows those fields come back, not just names
    // or positions.
    void matchCarriesTheWorkspacesThemselves() {
        QList<Workspace> all = fixture({"Alpha One", "Alpha Two"});
        all[1].closeCommand = QStringLiteral("make stop");
        QCOMPARE(VoiceCommand::match("alph", all), (Match{Match::Candidates{all}}));
        // "alpha two" equals the second name outright, so one workspace is returned rather than
        // candidates.
        QCOMPARE(VoiceCommand::match("alpha two", all), (Match{Match::Workspace{all.at(1)}}));
    }

    // QSet needs a qHash for Action, so this compiles only if one exists; the repeated Close
    // collapses, leaving three.
    void actionIsAHashKey() {
        const QSet<Action> actions{Action::Launch, Action::Close, Action::SwitchTo, Action::Close};
        QCOMPARE(actions.size(), 3);
    }
};

// Runs the slots without a GUI; the .moc include is needed because the Q_OBJECT class lives in
// this file.
QTEST_GUILESS_MAIN(TestVoiceCommand)
#include "tst_voicecommand.moc"
