#pragma once

#include "core/common/FileUrl.h"
#include "core/model/Workspace.h"

#include <QString>

#include <optional>

namespace tovik {

class CommandRunner;

// The state of a git working copy: branch, changed entries, and how it stands against its
// upstream. Nothing here changes a repository.
struct GitStatus {
    std::optional<QString> branch; // none when the head is detached
    qint64 changedFiles = 0;       // changed, moved or copied, unmerged and untracked entries
    qint64 ahead = 0;              // commits the upstream lacks
    qint64 behind = 0;             // upstream commits the branch lacks
    bool hasUpstream = false;

    static constexpr double timeLimitSeconds = 5;

    // The status of the working copy at the folder; none when git fails there (not a working
    // copy, git missing, slower than the time limit). Blocks while git runs.
    static std::optional<GitStatus> read(const FileUrl& folder, const CommandRunner& runner);
    // Reads the output of "git status --porcelain=v2 --branch"; lines it does not know are skipped.
    static GitStatus parse(const QString& output);

    // "main · 2 changed · 1 ahead · no upstream"; a clean branch even with its upstream gives
    // only the branch name.
    QString summary() const;
    bool isClean() const { return changedFiles == 0; }

    bool operator==(const GitStatus&) const = default;
};

size_t qHash(const GitStatus& status, size_t seed = 0);

// The status of the first of the workspace's step folders that is a git working copy; none when
// no folder is. Blocks while git runs, up to the time limit per folder.
std::optional<GitStatus> gitStatus(const Workspace& workspace, const CommandRunner& runner);

} // namespace tovik
