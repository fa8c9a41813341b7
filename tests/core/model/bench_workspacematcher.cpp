// The launcher re-ranks the whole list on every key press, so ranking has to stay well under a
// frame even for a long list. Run by hand: bench_workspacematcher [-iterations N].
#include "core/model/WorkspaceMatcher.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tovik;

namespace {

// 1,000 names of the kind people give workspaces, a few with accents and symbols, always the
// same ones so that runs compare.
QList<Workspace> thousandWorkspaces() {
    const QStringList first = {"Client",   "Website", "Backend",  "Docs",    "Music",       "Video",
                               "Research", "Mobile",  "Invoices", "Design",  "Photo",       "Podcast",
                               "Café",     "Résumé",  "Data",     "Support", "Infrastruct", "Blog"};
    const QStringList second = {"App",      "Server",  "Edit",    "Review", "Release", "Sprint",
                                "Analysis", "Archive", "Staging", "Menü",   "Notes",   "— Admin"};
    QRandomGenerator random(20240611);
    QList<Workspace> out;
    for (int i = 0; i < 1000; ++i) {
        Workspace w;
        w.id = QUuid::createUuid();
        w.name = first.at(random.bounded(int(first.size()))) + QLatin1Char(' ') +
                 second.at(random.bounded(int(second.size()))) + QLatin1Char(' ') + QString::number(i);
        out.append(w);
    }
    return out;
}

void queries() {
    QTest::addColumn<QString>("query");
    QTest::newRow("beginning of many names") << "web";
    QTest::newRow("scattered in many names") << "dsa";
    QTest::newRow("accented") << QString::fromUtf8("caf");
    QTest::newRow("fits no name") << "qzx";
}

} // namespace

class BenchWorkspaceMatcher : public QObject {
    Q_OBJECT

    const QList<Workspace> m_workspaces = thousandWorkspaces();

private Q_SLOTS:
    void ranked_data() { queries(); }
    void ranked() {
        QFETCH(QString, query);
        QBENCHMARK {
            WorkspaceMatcher::ranked(query, m_workspaces);
        }
    }

    void resolve_data() { queries(); }
    void resolve() {
        QFETCH(QString, query);
        QBENCHMARK {
            WorkspaceMatcher::resolve(query, m_workspaces);
        }
    }
};

QTEST_GUILESS_MAIN(BenchWorkspaceMatcher)
#include "bench_workspacematcher.moc"
