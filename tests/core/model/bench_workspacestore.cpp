// Load and save of a large workspaces.json: 1,000 workspaces of 10 steps each, every kind
// represented. Prints the file size and the median and worst of several rounds.

#include "core/model/WorkspaceStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tovik;

namespace {

// Picks the step kind from i % 10, so ten steps per workspace cover all ten kinds once. w varies
// the paths and ports, e.g. w = 7 gives folder ".../ws7/part 0" and port 3007.
Step step(int i, int w) {
    const FileUrl folder =
        FileUrl::fromLocalPath(QStringLiteral("/home/me/Projects/ws%1/part %2").arg(w).arg(i), true);
    Step s;
    s.id = QUuid::createUuid();
    switch (i % 10) {
    case 0:
        s.kind = kind::OpenApp{ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")),
                               folder,
                               {QStringLiteral("--new-window")}};
        // Only the OpenApp step carries a window frame, so the encoder's optional frame field is
        // exercised once per workspace.
        s.windowFrame = WindowFrame{10, 20, 1200, 800};
        break;
    case 1:
        s.kind = kind::OpenPath{folder.appendingPathComponent(QStringLiteral("README.md"), false)};
        break;
    case 2:
        s.kind = kind::OpenURL{*FileUrl::fromText(QStringLiteral("http://localhost:%1/").arg(3000 + w)),
                               std::nullopt};
        break;
    case 3:
        s.kind = kind::RunCommand{QStringLiteral("git pull --ff-only && npm install"), folder};
        s.onlyIf = Condition{Condition::RepoClean{folder}};
        break;
    case 4:
        s.kind = kind::RunInTerminal{QStringLiteral("npm run dev"), folder, std::nullopt};
        break;
    case 5:
        s.kind = kind::WaitFor{Condition{Condition::Port{3000 + w}}, 30};
        break;
    case 6:
        s.kind = kind::Delay{1.5};
        break;
    case 7:
        s.kind = kind::OpenLatest{folder, QStringLiteral("*.blend"),
                                  ApplicationRef::name(QStringLiteral("Blender"))};
        break;
    case 8:
        s.kind = kind::QuitApps{{ApplicationRef::name(QStringLiteral("Slack")),
                                 ApplicationRef::bundleIdentifier(QStringLiteral("org.mozilla.firefox"))}};
        // Gives one step a non-default close action, so that field is also written and read back.
        s.onClose = Step::CloseAction::Leave;
        break;
    default:
        s.kind = kind::SetAudio{QStringLiteral("Speakers"), QStringLiteral("Microphone"), 48000};
        break;
    }
    return s;
}

// Every workspace gets the same symbol, close command and color, and count × steps fresh step ids.
QList<Workspace> workspaces(int count, int steps) {
    QList<Workspace> list;
    list.reserve(count);
    for (int w = 0; w < count; ++w) {
        Workspace ws;
        ws.id = QUuid::createUuid();
        ws.name = QStringLiteral("Workspace %1").arg(w);
        ws.symbol = QStringLiteral("hammer");
        ws.closeCommand = QStringLiteral("docker compose down");
        ws.color = QStringLiteral("teal");
        for (int i = 0; i < steps; ++i)
            ws.steps.append(step(i, w));
        list.append(ws);
    }
    return list;
}

struct Figures {
    double median;
    double worst;
};

// Runs work `rounds` times and sorts the millisecond timings. The median is the element at size/2
// (index 7 of 15) and the worst is the last one; rounds must be at least 1 for the indexing to be
// valid.
template <typename F>
Figures measure(int rounds, F&& work) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main() {
    constexpr int rounds = 15;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QList<Workspace> list = workspaces(1000, 10);
    WorkspaceStore store(FileUrl::fromLocalPath(dir.filePath(QStringLiteral("workspaces.json")), false));

    // Saving runs first, so the file exists before rawData, load and the needsIDs input are taken
    // from it.
    const Figures save = measure(rounds, [&] { store.save(list); });
    const qsizetype size = store.rawData().value_or(QByteArray()).size();
    qsizetype loaded = 0;
    const Figures load = measure(rounds, [&] { loaded = store.load().size(); });
    const Figures encode = measure(rounds, [&] { (void)WorkspaceStore::encoded(list); });
    // Takes the bytes as saved, so needsIDs is timed on real output of the store.
    const QByteArray bytes = *store.rawData();
    // Starts at true, so a loop that never assigned it would also fail the sanity check.
    bool needs = true;
    const Figures needsIDs = measure(rounds, [&] { needs = WorkspaceStore::needsIDs(bytes); });

    // Checks that all 1000 workspaces loaded back and that the saved file, whose steps all have
    // ids, needs none added.
    if (loaded != list.size() || needs) {
        std::fprintf(stderr, "unexpected result: %lld workspaces, needsIDs %d\n",
                     static_cast<long long>(loaded), needs);
        return 1;
    }
    // Uses decimal megabytes: bytes divided by 1e6.
    std::printf("workspaces.json with 1000 workspaces x 10 steps: %.2f MB\n",
                static_cast<double>(size) / 1e6);
    std::printf("%-24s %10s %10s\n", "operation", "median ms", "worst ms");
    std::printf("%-24s %10.1f %10.1f\n", "save (encode + write)", save.median, save.worst);
    std::printf("%-24s %10.1f %10.1f\n", "load (read + decode)", load.median, load.worst);
    std::printf("%-24s %10.1f %10.1f\n", "encode only", encode.median, encode.worst);
    std::printf("%-24s %10.1f %10.1f\n", "needsIDs", needsIDs.median, needsIDs.worst);
    return 0;
}
