#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// Backends that need a heavy library (the sound server's client, X, GIO, D-Bus) live in modules
// of their own, loaded the first time the facility is used: a command that never touches sound
// never maps the sound server's client and the two dozen libraries it brings.
namespace tovik::platform::modules {

// The variable that names the only folder to load modules from. Only tests set it, so a test
// program outside the executable's folder finds the build's modules.
inline constexpr const char* folderVariable = "TOVIK_MODULE_DIR";

// Where the executable's modules lie, in the order they are looked for: beside the executable
// (a build tree), then the modules' folder of an installed tree, found from the executable's own
// folder (bin/../lib/dozadazazevav), so a moved installation still finds its own modules.
QStringList executableFolders();
// Where a facility's module is looked for: the folder the variable names when set, else the
// executable's folders.
QStringList searchFolders();

// The module's entry function. The module is loaded once per process (thread-safely) and never
// unloaded, since the backends it makes outlive any caller's scope. Null when the module is
// missing, cannot be loaded or lacks the entry; the reason is printed once, naming the facility
// that is unavailable.
QFunctionPointer entry(const char* module, const char* entryName, const char* facility);

// Makes a backend through a module's entry function, which has the signature
// void entry(std::shared_ptr<Backend>* made, Args...). Null when the module is unavailable or
// made nothing.
template <class Backend, class... Args>
std::shared_ptr<Backend> make(const char* module, const char* entryName, const char* facility,
                              Args&&... args) {
    using Entry = void (*)(std::shared_ptr<Backend>*, std::decay_t<Args>...);
    const auto function = reinterpret_cast<Entry>(entry(module, entryName, facility));
    std::shared_ptr<Backend> made;
    if (function)
        function(&made, std::forward<Args>(args)...);
    return made;
}

} // namespace tovik::platform::modules
