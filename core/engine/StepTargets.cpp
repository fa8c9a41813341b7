/*
 * Maps one workspace step to the application that shows it and the folder it opened there, so
 * every caller that compares steps with windows gets the same answer. targets() picks a branch by
 * the step's kind. The openApp and openLatest branches ask the ApplicationResolver for an
 * identifier, and a resolution failure becomes no target instead of an exception. Folder kinds use
 * the file-manager identifier. Nothing is cached, so each call looks at the disk and the installed
 * applications again.
 */
#include "core/engine/StepTargets.h"

#include "core/engine/LatestFile.h"
#include "platform/applications/Applications.h"

#include <QFileInfo>

namespace tovik::StepTargets {

namespace {

// Only an ApplicationResolutionError from resolve() or bundleIdentifier() turns into none; any
// other exception passes to the caller.
std::optional<QString> resolvedIdentifier(const ApplicationRef& application,
                                          const ApplicationResolver& resolver) {
    try {
        return resolver.bundleIdentifier(resolver.resolve(application));
    } catch (const ApplicationResolutionError&) {
        return std::nullopt;
    }
}

// The folder an application shows for a document: a folder is itself (a missing one is
// recognised by its trailing "/"), a file is shown from the folder that holds it.
FileUrl folderOf(const FileUrl& target) {
    const QFileInfo info(target.localPath());
    // An existing path is judged by the disk, a missing one by its trailing slash: a missing
    // "/a/b/" stays "/a/b/", while "/a/b.txt" becomes "/a/".
    if (info.exists() ? info.isDir() : target.hasDirectoryPath())
        return target;
    return target.deletingLastPathComponent();
}

std::optional<StepTarget> openAppTarget(const kind::OpenApp& step, const ApplicationResolver& resolver) {
    auto id = resolvedIdentifier(step.application, resolver);
    if (!id)
        return std::nullopt;
    // With no target the application was opened alone, so the url stays empty.
    if (!step.target)
        return StepTarget{*id, std::nullopt};
    return StepTarget{*id, folderOf(*step.target)};
}

std::optional<StepTarget> openLatestTarget(const kind::OpenLatest& step,
                                           const ApplicationResolver& resolver) {
    std::optional<QString> id;
    if (step.application)
        id = resolvedIdentifier(*step.application, resolver);
    // A named application is tried first; when it is absent or cannot be resolved, the handler of
    // the newest matching file is used instead.
    if (!id) {
        auto file = LatestFile::find(step.folder, step.pattern, 2);
        if (!file)
            return std::nullopt;
        auto handler = platform::Applications::shared()->defaultEntryFor(file->url());
        // A handler with an empty id counts as none, so a target never carries an empty
        // identifier.
        if (!handler || handler->id.isEmpty())
            return std::nullopt;
        id = handler->id;
    }
    // The url is the step's folder, not the folder of the file that was found.
    return StepTarget{*id, step.folder};
}

} // namespace

std::optional<StepTarget> targets(const Step& step, const ApplicationResolver& resolver) {
    if (const auto* openApp = std::get_if<kind::OpenApp>(&step.kind))
        return openAppTarget(*openApp, resolver);
    if (const auto* openPath = std::get_if<kind::OpenPath>(&step.kind)) {
        // Only a URL ending in "/" counts, so a folder on disk written without one gives no
        // target.
        if (!openPath->path.hasDirectoryPath())
            return std::nullopt;
        return StepTarget{fileManagerIdentifier, openPath->path};
    }
    if (const auto* reveal = std::get_if<kind::RevealInFinder>(&step.kind))
        return StepTarget{fileManagerIdentifier, reveal->path.deletingLastPathComponent()};
    if (const auto* openLatest = std::get_if<kind::OpenLatest>(&step.kind))
        return openLatestTarget(*openLatest, resolver);
    return std::nullopt;
}

} // namespace tovik::StepTargets
