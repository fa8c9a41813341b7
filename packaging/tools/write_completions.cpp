// Writes the tool's completion files for an installation, under each of the tool's names, from
// the same templates the tool prints and the Settings installer writes:
//   <out>/bash/<name>, <out>/zsh/_<name>, <out>/fish/<name>.fish
//
// Usage: write_completions <out folder>

#include "app/cli/Completions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

bool write(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char** argv) {
    using namespace tovik::TovikCLI;
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_completions <out folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (const QString& name : commandNames()) {
        const bool written = write(out + QStringLiteral("/bash/") + name,
                                   completionScript(QStringLiteral("bash"), name) + QLatin1Char('\n')) &&
                             write(out + QStringLiteral("/zsh/_") + name, zshSiteFunction(name)) &&
                             write(out + QStringLiteral("/fish/") + name + QStringLiteral(".fish"),
                                   completionScript(QStringLiteral("fish"), name) + QLatin1Char('\n'));
        if (!written) {
            std::fprintf(stderr, "write_completions: can't write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
