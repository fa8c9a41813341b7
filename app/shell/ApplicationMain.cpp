#include "app/shell/ApplicationMain.h"

#include "platform/modules/BackendModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace tovik {

int runApplication(int argc, char** argv) {
    // Always the executable's own module: the variable that points tests at the build's facility
    // modules must not make another build's application start in its place.
    const QStringList folders = platform::modules::executableFolders();
    QString path;
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(QLatin1String(applicationModuleName));
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "Tovik Launcher: the application module %s is missing from %s.\n",
                     applicationModuleName, qPrintable(folders.join(QStringLiteral(" and "))));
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
