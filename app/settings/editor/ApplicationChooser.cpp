/*
 * Turns the desktop's entries into the chooser's sorted list, and turns a choice or a chosen file
 * into the ApplicationRef a step stores.
 */
#include "app/settings/editor/ApplicationChooser.h"

#include "platform/applications/Applications.h"
#include "platform/applications/DesktopEntryIndex.h"

#include <QSet>

#include <algorithm>

namespace tovik::applicationchooser {

QList<Choice> installedApplications() {
    // Static, so every call reads snapshots from the same index.
    static platform::DesktopEntryIndex index;
    const std::shared_ptr<const platform::DesktopEntryIndex::Snapshot> snapshot = index.snapshot();
    QList<Choice> choices;
    QSet<QString> seen;
    for (const platform::ParsedDesktopEntry& parsed : snapshot->entries) {
        // Entries marked NoDisplay are skipped, and for a repeated desktop id the first in the
        // snapshot's order is kept.
        if (parsed.noDisplay || seen.contains(parsed.entry.id))
            continue;
        seen.insert(parsed.entry.id);
        choices.append({parsed.entry.id, parsed.entry.name, parsed.icon, parsed.entry.filePath});
    }
    // Stable, so names equal apart from case keep the snapshot's order.
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return choices;
}

ApplicationRef referenceFor(const Choice& choice) {
    return ApplicationRef::bundleIdentifier(choice.id);
}

std::optional<ApplicationRef> referenceForFile(const QString& path,
                                               const platform::Applications& applications) {
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<platform::DesktopEntry> entry = applications.entryAtPath(path);
    if (entry && !entry->id.isEmpty()) {
        // Only an id that finds this same file again later names it; a desktop file lying
        // elsewhere is kept by its path.
        const std::optional<platform::DesktopEntry> byId = applications.entryForId(entry->id);
        if (byId && byId->filePath == entry->filePath)
            return ApplicationRef::bundleIdentifier(entry->id);
    }
    // Anything else, an executable or a desktop file that its id does not find again, is kept by
    // its path as a file URL.
    return ApplicationRef::path(FileUrl::fromLocalPath(path, false));
}

} // namespace tovik::applicationchooser
