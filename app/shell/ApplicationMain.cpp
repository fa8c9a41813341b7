#include "app/shell/ApplicationMain.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace tovik {

namespace {

// The real executable's folder, whatever name or link it was started through.
QString executableFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

int runApplication(int argc, char** argv) {
    const QString path = executableFolder() + QLatin1Char('/') + QLatin1String(applicationModuleName);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "Tovik Launcher: the application module %s is missing.\n", qPrintable(path));
        return 1;
    }
    // Loaded for the life of the process: the application runs inside it until exit, and
    // destroying the handle does not unload it.
    static QLibrary module;
    module.setFileName(path);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    using Entry = int (*)(int, char**);
    const auto entry = reinterpret_cast<Entry>(module.resolve(applicationEntryName));
    if (!entry) {
        std::fprintf(stderr, "Tovik Launcher: can't load the application (%s).\n",
                     qPrintable(module.errorString()));
        return 1;
    }
    return entry(argc, argv);
}

} // namespace tovik
