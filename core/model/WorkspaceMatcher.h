#pragma once

#include "core/model/Workspace.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Finds workspaces by what a person types: a whole or partial name, a few scattered letters of
// it, or a workspace's UUID. The command-line tool resolves its workspace argument with it, and
// the launcher list re-ranks with it on every key press.
namespace tovik::WorkspaceMatcher {

struct Resolution {
    // Exactly one workspace fits.
    struct Match {
        Workspace workspace;
        bool operator==(const Match&) const = default;
    };
    // Two or more fit equally well, ordered by name.
    struct Ambiguous {
        QList<Workspace> workspaces;
        bool operator==(const Ambiguous&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    using Value = std::variant<Match, Ambiguous, None>;
    Value value;

    bool operator==(const Resolution&) const = default;
};

// 1000 for the whole name, 500 for a beginning, 250 for a run inside it, 1 to 99 for the
// query's characters scattered in order (shorter names higher); none when the name does not
// fit or the query is blank. Letter case and blanks at either end are ignored, accents are not.
// Only the first text::maxShownNameLength code units of a name take part; a longer query fits
// nothing.
std::optional<int> score(const QString& name, const QString& query);

// The workspaces whose names fit the query, best score first, equal scores by name.
QList<Workspace> ranked(const QString& query, const QList<Workspace>& workspaces);

// The workspace whose UUID the query is, else the best-scoring name: one match, several equally
// good ones, or none.
Resolution resolve(const QString& query, const QList<Workspace>& workspaces);

} // namespace tovik::WorkspaceMatcher
