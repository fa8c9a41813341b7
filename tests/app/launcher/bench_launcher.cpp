// Benchmark: one keystroke in the launcher's search field to the updated list, with 200
// workspaces, in both layouts. Measured twice: to the model's rows and the view's bindings being
// up to date (the key event returns), and to the next frame drawn offscreen (a grab renders it).
// The goal is one frame at 60 Hz, 16 ms.

#include "tests/app/launcher/launcher_fixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tovik;
using namespace tovik::test;

namespace {

struct Figures {
    double median = 0;
    double p90 = 0;
    double worst = 0;
};

Figures figures(QList<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples.at(samples.size() / 2), samples.at(samples.size() * 9 / 10), samples.last()};
}

void measure(bool full) {
    LauncherFixture f;
    f.model->setLauncherLayout(full ? AppModel::LauncherLayout::full : AppModel::LauncherLayout::slim);
    static const QStringList words{"Website", "Backend",  "Mobile", "Design",
                                   "Docs",    "Research", "Infra",  "Blog"};
    QList<Workspace> list;
    for (int i = 0; i < 200; ++i)
        list.append(workspaceNamed(words.at(i % words.size()) + QStringLiteral(" %1").arg(i)));
    f.model->setWorkspaces(list);
    if (!full)
        f.model->setShowsAllWorkspaces(true);
    if (!f.load())
        qFatal("the launcher view did not load");
    f.grab();

    // Letters that narrow the list, then erasing them widens it again.
    const QString typed = QStringLiteral("backend 1");
    QList<double> toRows;
    QList<double> toFrame;
    for (int round = 0; round < 6; ++round) {
        for (int step = 0; step < 2 * typed.size(); ++step) {
            const bool typing = step < typed.size();
            QElapsedTimer timer;
            timer.start();
            if (typing)
                QTest::keyClick(f.shot.window(), typed.at(step).toLatin1());
            else
                QTest::keyClick(f.shot.window(), Qt::Key_Backspace);
            toRows.append(timer.nsecsElapsed() / 1e6);
            // BENCH_TRACE=1 prints every keystroke, to see which list changes cost the most.
            if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::printf("  %s %.2f ms, %d rows\n", typing ? "type" : "erase", toRows.last(),
                            f.controller->visibleCount());
            f.shot.grab();
            toFrame.append(timer.nsecsElapsed() / 1e6);
        }
    }
    const Figures rows = figures(toRows);
    const Figures frame = figures(toFrame);
    std::printf("%s layout, 200 workspaces, %lld keystrokes:\n", full ? "full" : "slim",
                qlonglong(toRows.size()));
    std::printf("  key to updated rows: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms\n",
                rows.median, rows.p90, rows.worst);
    std::printf(
        "  key to drawn frame:  median %.2f ms, 90th percentile %.2f ms, worst %.2f ms (goal 16 ms)\n",
        frame.median, frame.p90, frame.worst);
}

} // namespace

int main(int argc, char** argv) {
    // The model keeps its settings in the home folder: a temporary one, never the real one.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("TOVIK_DATA_DIR", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    measure(true);
    measure(false);
    return 0;
}
