/*
 * Implements the editor's choosers with Qt widgets: each function brings the focused window
 * forward, runs a modal dialog and turns a cancel or an empty answer into none. Choosing a file or
 * folder uses a non-native dialog whose accept override also takes folders. The application picker
 * builds a filterable list from installedApplications and offers a file dialog for any other
 * program, whose answer wins over the list.
 */
#include "app/settings/editor/EditorDialogs.h"

#include "app/settings/editor/ApplicationChooser.h"
#include "core/model/WorkspaceExport.h"
#include "platform/applications/Applications.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tovik {

namespace {

// Asks the focused window, if there is one, to activate before a modal dialog opens over it.
void bringForward() {
    if (QWindow* window = QGuiApplication::focusWindow())
        window->requestActivate();
}

// "Open" takes what is selected, a file or a folder, or the folder shown when nothing is; a
// double click still goes into a folder.
class FileOrFolderDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString chosen;

    // With nothing selected, the folder on display is the answer; a path that no longer exists
    // leaves the dialog open.
    void accept() override {
        const QStringList files = selectedFiles();
        const QString path = files.isEmpty() ? directory().absolutePath() : files.first();
        if (!QFileInfo::exists(path))
            return;
        chosen = path;
        // Goes straight to QDialog::done, skipping QFileDialog's own accept, which in this mode
        // would not take a folder.
        QDialog::done(QDialog::Accepted);
    }
};

// An absolute path is loaded as a file; a theme name falls back to the generic executable icon
// when the theme lacks it.
QIcon iconFor(const applicationchooser::Choice& choice) {
    if (choice.icon.startsWith(QLatin1Char('/')))
        return QIcon(choice.icon);
    const QIcon themed = QIcon::fromTheme(choice.icon);
    return themed.isNull() ? QIcon::fromTheme(QStringLiteral("application-x-executable")) : themed;
}

} // namespace

std::optional<QString> DesktopEditorDialogs::chooseExistingFolder(const QString& startFolder) {
    bringForward();
    const QString chosen =
        QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose a Folder"), startFolder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> DesktopEditorDialogs::chooseFileOrFolder(const QString& startFolder) {
    bringForward();
    FileOrFolderDialog dialog(nullptr, QStringLiteral("Choose a File or Folder"), startFolder);
    // Non-native, so the accept override above runs; a native dialog would bypass it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen.isEmpty())
        return std::nullopt;
    return dialog.chosen;
}

std::optional<QString> DesktopEditorDialogs::chooseWorkspaceFile() {
    bringForward();
    const QString filter = QStringLiteral("Shared workspaces (*.") +
                           QLatin1String(WorkspaceExport::fileExtension) + QStringLiteral(")");
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import a Workspace"), {}, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<ApplicationRef> DesktopEditorDialogs::pickApplication() {
    bringForward();
    const QList<applicationchooser::Choice> choices = applicationchooser::installedApplications();

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Choose an Application"));
    dialog.resize(380, 460);
    auto* layout = new QVBoxLayout(&dialog);
    auto* filter = new QLineEdit(&dialog);
    filter->setPlaceholderText(QStringLiteral("Search"));
    filter->setClearButtonEnabled(true);
    auto* list = new QListWidget(&dialog);
    list->setIconSize(QSize(24, 24));
    // Each row keeps its index into choices, so hiding rows while filtering never changes which
    // choice a row means.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto* item = new QListWidgetItem(iconFor(choices.at(i)), choices.at(i).name, list);
        item->setData(Qt::UserRole, int(i));
        item->setToolTip(choices.at(i).id);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QPushButton* other = buttons->addButton(QStringLiteral("Other Program…"), QDialogButtonBox::ActionRole);
    layout->addWidget(filter);
    layout->addWidget(list);
    layout->addWidget(buttons);

    // A row stays shown when its name contains the trimmed text, case-insensitively; empty text
    // shows every row.
    QObject::connect(filter, &QLineEdit::textChanged, list, [list](const QString& text) {
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setHidden(
                !list->item(row)->text().contains(text.trimmed(), Qt::CaseInsensitive));
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    std::optional<ApplicationRef> picked;
    // A cancelled file dialog gives an empty path and so no reference, which leaves the picker
    // open.
    QObject::connect(other, &QPushButton::clicked, &dialog, [&dialog, &picked] {
        const QString path = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Choose a Program"),
                                                          QStringLiteral("/usr/bin"));
        picked = applicationchooser::referenceForFile(path, *platform::Applications::shared());
        if (picked)
            dialog.done(QDialog::Accepted);
    });

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A program chosen through the file dialog wins over the list's selection.
    if (picked)
        return picked;
    const QListWidgetItem* current = list->currentItem();
    // An accepted dialog still gives none when no row is current or the current row is filtered
    // out.
    if (!current || current->isHidden())
        return std::nullopt;
    return applicationchooser::referenceFor(choices.at(current->data(Qt::UserRole).toInt()));
}

} // namespace tovik
