// Start-up cost of the command-line tool as scripts and shell completion see it: `tovik list
// --json` and `tovik __names` on a file of 200 workspaces, each started as a fresh process the
// way a shell starts it, against `python3 -c pass` started the same way. Prints the median and
// the worst of the rounds in milliseconds; the tool should need less than half of Python's start.
//
//   bench_cli [rounds]   (default 40)

#include "core/model/WorkspaceStore.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tovik;

namespace {

// i % 6 picks one of six step kinds, so main's six steps per workspace give each workspace one of
// each, with folder and port taken from w: w = 7 gives folder ws7 and port 3007. The last kind is
// stored disabled.
Step step(int i, int w) {
    const FileUrl folder = FileUrl::fromLocalPath(QStringLiteral("/home/me/Projects/ws%1").arg(w), true);
    Step s;
    s.id = QUuid::createUuid();
    switch (i % 6) {
    case 0:
        s.kind = kind::OpenApp{
            ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")), folder, {}};
        break;
    case 1:
        s.kind = kind::RunCommand{QStringLiteral("git pull --ff-only && npm install"), folder};
        break;
    case 2:
        s.kind = kind::RunInTerminal{QStringLiteral("npm run dev"), folder, std::nullopt};
        break;
    case 3:
        s.kind = kind::WaitFor{Condition{Condition::Port{3000 + w}}, 30};
        break;
    case 4:
        s.kind = kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:%1/").arg(3000 + w)),
                               ApplicationRef::name(QStringLiteral("Firefox"))};
        break;
    default:
        s.kind = kind::QuitApps{{ApplicationRef::name(QStringLiteral("Slack"))}};
        s.enabled = false;
        break;
    }
    return s;
}

struct Timing {
    double median = 0;
    double worst = 0;
};

// Times `rounds + 2` runs from start to exit as the parent sees them, process creation included;
// standard output is discarded so terminal printing adds nothing, and a non-zero exit is reported
// but its time still counts.
Timing time(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            int rounds) {
    std::vector<double> samples;
    for (int round = 0; round < rounds + 2; ++round) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        process.waitForFinished(60000);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (process.exitCode() != 0)
            std::fprintf(stderr, "%s exited with %d\n", qPrintable(program), process.exitCode());
        if (round >= 2) // the first rounds warm the file cache
            samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    // samples holds `rounds` values, at least one; size / 2 is the upper median for even counts,
    // so 40 samples give the 21st smallest.
    return {samples[samples.size() / 2], samples.back()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument becomes 1 round: "abc" parses to 0 and is raised to
    // 1.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 40;

    QTemporaryDir dir;
    QList<Workspace> workspaces;
    // Writes 200 workspaces of 6 steps, 1200 steps in all, through the store itself, so the tool
    // parses a file in the store's own format.
    for (int w = 0; w < 200; ++w) {
        Workspace workspace;
        workspace.id = QUuid::createUuid();
        workspace.name = QStringLiteral("Workspace %1").arg(w);
        for (int i = 0; i < 6; ++i)
            workspace.steps.append(step(i, w));
        workspaces.append(workspace);
    }
    WorkspaceStore(FileUrl::fromLocalPath(dir.filePath(QStringLiteral("data/workspaces.json")), false))
        .save(workspaces);

    // HOME and TOVIK_DATA_DIR point into the temporary folder so the tool reads the file just
    // written; python3 later gets the same environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVIK_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HOME"), dir.path());

    const QString tool = QDir(test::appBinDir()).filePath(QStringLiteral("tovik"));
    const Timing json = time(tool, {QStringLiteral("list"), QStringLiteral("--json")}, environment, rounds);
    const Timing names = time(tool, {QStringLiteral("__names")}, environment, rounds);
    std::printf("%-26s median %7.2f ms   worst %7.2f ms\n", "tovik list --json", json.median, json.worst);
    std::printf("%-26s median %7.2f ms   worst %7.2f ms\n", "tovik __names", names.median, names.worst);

    // Without python3 on the PATH, the tool's timings are still printed and only the comparison is
    // skipped.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::printf("python3 not found: no comparison\n");
        return 0;
    }
    const Timing pass = time(python, {QStringLiteral("-c"), QStringLiteral("pass")}, environment, rounds);
    std::printf("%-26s median %7.2f ms   worst %7.2f ms\n", "python3 -c pass", pass.median, pass.worst);
    // Ratios of medians: 12 ms against 30 ms, for example, prints 0.40, below the half the header
    // asks for.
    std::printf("list --json / python: %.2f   __names / python: %.2f\n", json.median / pass.median,
                names.median / pass.median);
    return 0;
}
