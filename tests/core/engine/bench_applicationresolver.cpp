// How long resolving application references takes with the real application layer: 50
// references (identifiers, aliases, names, paths and some that name nothing) against 300 desktop
// entries in two data folders of the benchmark's own. Open-workspace detection resolves every
// step on each refresh, so a warm resolution must stay far below a millisecond.
// Run by hand: bench_applicationresolver [rounds]

#include "core/engine/ApplicationResolver.h"
#include "platform/applications/Applications.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tovik;
using Clock = std::chrono::steady_clock;

namespace {

// Writes id.desktop into folder with the entry's name, a German name ending in " (de)", and an
// Exec and Icon built from the id. When the file cannot be opened, the entry is skipped without a
// message, so references to it count as failures.
void writeEntry(const QString& folder, const QString& id, const QString& name) {
    QFile file(QDir(folder).filePath(id + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nName[de]=" + name.toUtf8() +
               " (de)\nComment=A benchmark entry\nExec=/usr/bin/true --id " + id.toUtf8() +
               " %F\nIcon=" + id.toUtf8() + "\nCategories=Development;Utility;\nMimeType=text/plain;\n");
}

// Resolves every reference once; returns the time per reference in microseconds.
double resolveAll(const QList<ApplicationRef>& references, int& failures) {
    // A new resolver is built on each call, so nothing a resolver instance keeps carries over from
    // one pass to the next. Only the shared application layer lives across rounds.
    const ApplicationResolver resolver;
    // Reset on every pass, so the printed count comes from the last warm round alone.
    failures = 0;
    const auto start = Clock::now();
    for (const ApplicationRef& reference : references) {
        try {
            resolver.resolve(reference);
        } catch (const ApplicationResolutionError&) {
            ++failures;
        }
    }
    // The whole pass is divided by the reference count: with 50 references, a 1.5 ms pass gives 30
    // us. An empty list would divide by zero, but main always builds 50 references.
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
           double(references.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A count of 0, a negative count, or text that atoi reads as 0 is raised to 1, so the sorting
    // and indexing below always have at least one sample.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user/applications"));
    const QString system = dir.filePath(QStringLiteral("system/applications"));
    QDir().mkpath(user);
    QDir().mkpath(system);
    // The XDG folders point into the temporary folder before the application layer is created
    // further down, so that layer reads only the benchmark's entries.
    test::ScopedEnv dataHome("XDG_DATA_HOME", dir.filePath(QStringLiteral("user")).toLocal8Bit());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", dir.filePath(QStringLiteral("system")).toLocal8Bit());
    test::ScopedEnv configHome("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // Entries 0 to 99 go to the user folder and 100 to 299 to the system folder. Ids are padded to
    // three digits, so 7 gives org.bench.App007.
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("org.bench.App%1").arg(i, 3, 10, QLatin1Char('0'));
        writeEntry(i < 100 ? user : system, id, QStringLiteral("Bench Application %1").arg(i));
    }
    // Entry 301, the target of the five alias references. It is counted in the printed "301
    // entries".
    writeEntry(system, QStringLiteral("code"), QStringLiteral("Visual Studio Code"));

    // 20 identifiers, 5 aliases, 15 names (spread over the list, so name searches go deep),
    // 5 paths, 5 references that name nothing.
    QList<ApplicationRef> references;
    // i * 15 picks App000, App015 and so on up to App285, spread over both folders.
    for (int i = 0; i < 20; ++i)
        references.append(ApplicationRef::bundleIdentifier(
            QStringLiteral("org.bench.App%1").arg(i * 15, 3, 10, QLatin1Char('0'))));
    for (int i = 0; i < 5; ++i)
        references.append(ApplicationRef::bundleIdentifier(QStringLiteral("com.microsoft.VSCode")));
    for (int i = 0; i < 15; ++i)
        references.append(ApplicationRef::name(QStringLiteral("Bench Application %1").arg(299 - i * 20)));
    for (int i = 0; i < 5; ++i)
        references.append(ApplicationRef::path(FileUrl::fromLocalPath(
            QDir(system).filePath(QStringLiteral("org.bench.App%1.desktop").arg(150 + i)), false)));
    // No entry carries these names, so each of these five references is expected to fail.
    for (int i = 0; i < 5; ++i)
        references.append(ApplicationRef::name(QStringLiteral("Not Installed %1").arg(i)));

    // Installed only now, after the environment and the entries exist, so the cold pass below
    // includes reading the entries.
    platform::Applications::setShared(platform::createLinuxApplications());
    int failures = 0;
    const auto coldStart = Clock::now();
    // This figure is the whole pass in milliseconds; the per-reference value that resolveAll
    // returns is discarded here.
    resolveAll(references, failures);
    const double cold = std::chrono::duration<double, std::milli>(Clock::now() - coldStart).count();

    std::vector<double> warm;
    for (int round = 0; round < rounds; ++round)
        warm.push_back(resolveAll(references, failures));
    // Sorted so that the median and the 95th percentile can be read by index.
    std::sort(warm.begin(), warm.end());
    double mean = 0;
    for (double sample : warm)
        mean += sample;
    mean /= double(warm.size());

    std::printf("%lld references, 301 entries, %d of them not found\n",
                static_cast<long long>(references.size()), failures);
    std::printf("first pass (reads the entries): %.2f ms\n", cold);
    // With 200 rounds, the median is warm[100] and the 95th is warm[190]. The min keeps one round
    // at index 0.
    std::printf("warm, per reference over %d rounds: mean %.2f us, median %.2f us, 95th %.2f us\n", rounds,
                mean, warm[warm.size() / 2], warm[std::min(warm.size() - 1, warm.size() * 95 / 100)]);
    // The shared layer is released before the ScopedEnv objects restore the environment at scope
    // end.
    platform::Applications::setShared(nullptr);
    return 0;
}
