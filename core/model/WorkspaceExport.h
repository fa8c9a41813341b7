#pragma once

#include "core/model/Workspace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace tovik {

// The content of a shareable ".tovik" file: one workspace with the home folder it was
// exported from, so that importing can move its file locations to the importer's home.
struct WorkspaceExport {
    static constexpr const char* fileExtension = "tovik";
    static constexpr const char* formatTag = "tovik-workspace";
    // The newest version this build reads, and the one it writes.
    static constexpr qint64 currentVersion = 1;

    // Why a file is refused; message() is the sentence shown to people.
    class ImportError final : public std::exception {
    public:
        enum class Kind { NewerVersion, NotATovikFile };

        static ImportError newerVersion(qint64 version) { return ImportError(Kind::NewerVersion, version); }
        static ImportError notATovikFile() { return ImportError(Kind::NotATovikFile, 0); }

        Kind kind() const { return m_kind; }
        // The file's version, for NewerVersion.
        qint64 version() const { return m_version; }
        QString message() const;
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        ImportError(Kind kind, qint64 version);

        Kind m_kind;
        qint64 m_version;
        QByteArray m_what;
    };

    WorkspaceExport(Workspace workspace, QString exportedFromHome);

    QString format = QString::fromLatin1(formatTag);
    qint64 version = currentVersion;
    QString exportedFromHome;
    Workspace workspace;

    // The file's bytes: pretty-printed, keys sorted, as workspaces.json is written.
    QByteArray encoded() const;

    // The workspace to add for a file's bytes: its locations moved from the exporter's home to
    // `home`, a name no existing workspace has (letter case and surrounding blanks ignored)
    // and fresh ids. Throws ImportError and nothing else.
    static Workspace importWorkspace(const QByteArray& bytes, const QStringList& existingNames,
                                     const QString& home);

    // The workspace with every file location below `oldHome` moved below `newHome`.
    static Workspace reRooted(const Workspace& workspace, const QString& oldHome, const QString& newHome);
    // `name` trimmed, or with " 2", " 3", ... when an existing name already takes it.
    static QString uniqueName(const QString& name, const QStringList& existingNames);
    // The file name an export of a workspace with this name is offered under: the name trimmed,
    // with "/" and control characters replaced by "-", no blanks at either end, no leading "." (never
    // hidden, never "." or ".."), "Workspace" when nothing is left, no longer than a file name may
    // be, and the export extension.
    static QString suggestedFileName(const QString& workspaceName);
};

} // namespace tovik
