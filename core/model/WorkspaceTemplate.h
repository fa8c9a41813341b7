#pragma once

#include "core/common/FileUrl.h"
#include "core/model/Workspace.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace tovik {

// A kind of project folder and the starter workspace made for it: a web app gets its dev
// server and browser, a music, 3D or video project opens its newest project file, a git
// repository pulls first. The built workspace is only returned; the caller adds and saves it.
class WorkspaceTemplate final {
public:
    // In the order people see them in "New from Template".
    enum Case { Unity, Music, Scene3D, Video, WebApp, GitRepo, Folder };

    constexpr WorkspaceTemplate(Case value) : m_case(value) {}

    static const QList<WorkspaceTemplate>& allCases();
    // Exactly the stored raw values ("unity", "scene3D", ...), case-sensitive.
    static std::optional<WorkspaceTemplate> fromRawValue(const QString& rawValue);

    Case value() const { return m_case; }
    QString rawValue() const;
    QString title() const;
    // The SF Symbol name, stored as such.
    QString symbol() const;
    // The project-file pattern text of the music, 3D and video templates.
    std::optional<QString> patterns() const;

    // What the folder holds decides: a Unity project, an npm package, project files of the
    // music, 3D and video kinds (in that order, two subfolders deep), a git repository, else a
    // plain folder.
    static WorkspaceTemplate detect(const FileUrl& folder);

    // A new workspace named after the folder. Reads the folder, changes nothing on disk.
    Workspace makeWorkspace(const FileUrl& folder) const;

    // The "m_EditorVersion:" of ProjectSettings/ProjectVersion.txt; none when unreadable,
    // absent or empty.
    static std::optional<QString> unityEditorVersion(const FileUrl& folder);

    struct WebAppInfo {
        // The npm script that starts the development server ("dev", else "start").
        std::optional<QString> script;
        int port = 3000;
        bool operator==(const WebAppInfo&) const = default;
    };
    // What package.json says about running the app; no script and port 3000 when it cannot
    // be read.
    static WebAppInfo webAppInfo(const FileUrl& folder);

    bool operator==(const WorkspaceTemplate&) const = default;

private:
    Case m_case;
};

inline size_t qHash(WorkspaceTemplate value, size_t seed = 0) {
    return qHash(value.rawValue(), seed);
}

} // namespace tovik
