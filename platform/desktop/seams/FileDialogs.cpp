/*
 * Opens Qt's static file dialogs with no parent window and turns the empty path they give on
 * cancel into none, so each chooser returns either a path or nothing.
 */
#include "platform/desktop/seams/FileDialogs.h"

#include <QFileDialog>

namespace tovik::platform {

namespace {

// An empty path is read as cancelled, because a real choice is never empty.
std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> QtFileDialogs::chooseFolder(const QString& title, const QString& startFolder) {
    return chosen(QFileDialog::getExistingDirectory(nullptr, title, startFolder));
}

std::optional<QString> QtFileDialogs::chooseFile(const QString& title, const QString& startFolder,
                                                 const QString& filter) {
    return chosen(QFileDialog::getOpenFileName(nullptr, title, startFolder, filter));
}

std::optional<QString> QtFileDialogs::chooseSaveLocation(const QString& title, const QString& suggestedPath,
                                                         const QString& filter) {
    return chosen(QFileDialog::getSaveFileName(nullptr, title, suggestedPath, filter));
}

} // namespace tovik::platform
