#include "core/model/WorkspaceMerge.h"

#include "core/common/Text.h"
#include "core/model/WorkspaceQueries.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace tovik::WorkspaceMerge {

namespace {

// A workspace's identity in one list: its id and which of the workspaces with that id it is.
using Key = std::pair<QUuid, int>;

struct Keyed {
    QList<Key> order;
    QHash<Key, Workspace> byKey;
};

Keyed keyed(const QList<Workspace>& list) {
    Keyed result;
    QHash<QUuid, int> seen;
    for (const Workspace& workspace : list) {
        const Key key{workspace.id, seen[workspace.id]++};
        result.order.append(key);
        result.byKey.insert(key, workspace);
    }
    return result;
}

std::optional<Workspace> find(const Keyed& list, const Key& key) {
    const auto it = list.byKey.constFind(key);
    return it == list.byKey.cend() ? std::nullopt : std::optional(*it);
}

// The keys of `list` that `other` has too, in the order of `list`.
QList<Key> sharedOrder(const Keyed& list, const Keyed& other) {
    QList<Key> shared;
    for (const Key& key : list.order)
        if (other.byKey.contains(key))
            shared.append(key);
    return shared;
}

// Puts the keys of `from` that are not placed yet after every placed key that came before them
// in `from` (a workspace appended at the end stays at the end); at the start when none did.
void insertMissing(QList<Key>& placed, const QList<Key>& from, const QHash<Key, Workspace>& kept) {
    for (qsizetype i = 0; i < from.size(); ++i) {
        const Key& key = from.at(i);
        if (!kept.contains(key) || placed.contains(key))
            continue;
        qsizetype at = 0;
        for (qsizetype j = 0; j < i; ++j)
            at = std::max(at, placed.indexOf(from.at(j)) + 1);
        placed.insert(at, key);
    }
}

} // namespace

Result merge(const std::optional<QList<Workspace>>& base, const QList<Workspace>& ours,
             const QList<Workspace>& theirs) {
    const Keyed baseList = keyed(base.value_or(QList<Workspace>{}));
    const Keyed ourList = keyed(ours);
    const Keyed theirList = keyed(theirs);

    Result result;
    QHash<Key, Workspace> kept;
    QHash<Key, Workspace> copies;
    QSet<Key> decided;
    auto decide = [&](const Key& key) {
        if (decided.contains(key))
            return;
        decided.insert(key);
        const std::optional<Workspace> was = find(baseList, key);
        const std::optional<Workspace> mine = find(ourList, key);
        const std::optional<Workspace> file = find(theirList, key);
        std::optional<Workspace> chosen;
        if (mine == file || mine == was) {
            chosen = file;
        } else if (file == was) {
            chosen = mine;
        } else if (mine && file) {
            chosen = file;
            const QString copyName = text::trimmed(mine->name) + QStringLiteral(" copy");
            copies.insert(key, duplicate(*mine, copyName));
            result.clashes.append({Clash::Kind::bothChanged, file->name, copyName});
        } else if (mine) {
            chosen = mine;
            result.clashes.append({Clash::Kind::changedHereRemovedThere, mine->name, {}});
        } else {
            chosen = file;
            result.clashes.append({Clash::Kind::removedHereChangedThere, file->name, {}});
        }
        if (chosen)
            kept.insert(key, *chosen);
    };
    for (const Key& key : theirList.order)
        decide(key);
    for (const Key& key : ourList.order)
        decide(key);
    for (const Key& key : baseList.order)
        decide(key);

    // The side that reordered what both sides had sets the order; a workspace added on the
    // other side follows the one it followed there.
    const bool fileReordered = sharedOrder(theirList, baseList) != sharedOrder(baseList, theirList);
    const Keyed& leading = fileReordered ? theirList : ourList;
    const Keyed& following = fileReordered ? ourList : theirList;
    QList<Key> placed;
    for (const Key& key : leading.order)
        if (kept.contains(key))
            placed.append(key);
    insertMissing(placed, following.order, kept);

    for (const Key& key : std::as_const(placed)) {
        result.workspaces.append(kept.value(key));
        if (const auto copy = copies.constFind(key); copy != copies.cend())
            result.workspaces.append(*copy);
    }
    return result;
}

} // namespace tovik::WorkspaceMerge
