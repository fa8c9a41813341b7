#include "platform/modules/BackendModule.h"

#include "platform/system/OwnExecutable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <cstdio>

namespace tovik::platform::modules {

namespace {

QMutex loadLock;

// What each module's entry resolved to; a failed load is remembered too, so its reason is told
// once and a missing module is not searched for on every use.
QHash<QByteArray, QFunctionPointer>& resolved() {
    static QHash<QByteArray, QFunctionPointer> entries;
    return entries;
}

QString fileName(const char* module) {
    return QStringLiteral("dozadazazevav-%1.so").arg(QLatin1String(module));
}

QFunctionPointer load(const char* module, const char* entryName, QString& problem) {
    const QStringList folders = searchFolders();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName(module));
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded, not even by Qt's clean-up at exit: backends it made may still be let go
        // of after that.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            problem = library.errorString();
            return nullptr;
        }
        if (const QFunctionPointer function = library.resolve(entryName))
            return function;
        problem = QStringLiteral("%1 is not a module of this version (it has no %2)")
                      .arg(path, QLatin1String(entryName));
        return nullptr;
    }
    problem =
        QStringLiteral("%1 was not found in %2").arg(fileName(module), folders.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace

QStringList executableFolders() {
    const QString executable = ownExecutable();
    if (executable.isEmpty())
        return {};
    const QString folder = QFileInfo(executable).absolutePath();
    return {folder, QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(TOVIK_MODULE_RELATIVE_DIR))};
}

QStringList searchFolders() {
    const QString chosen = qEnvironmentVariable(folderVariable);
    if (!chosen.isEmpty())
        return {chosen};
    return executableFolders();
}

QFunctionPointer entry(const char* module, const char* entryName, const char* facility) {
    QMutexLocker locker(&loadLock);
    const QByteArray key = QByteArray(module) + '/' + entryName;
    const auto known = resolved().constFind(key);
    if (known != resolved().constEnd())
        return *known;
    QString problem;
    const QFunctionPointer function = load(module, entryName, problem);
    resolved().insert(key, function);
    if (!function)
        std::fprintf(stderr, "Tovik Launcher: %s unavailable: %s\n", facility, qPrintable(problem));
    return function;
}

} // namespace tovik::platform::modules
