#include "core/model/WorkspaceMatcher.h"

#include "core/common/Text.h"
#include "core/common/Uuid.h"

#include <QStringList>

#include <algorithm>

namespace tovik::WorkspaceMatcher {

namespace {

// The user-perceived characters of the trimmed, lower-cased text in canonical composition.
// Because every text is composed the same way first, two characters are canonically equivalent
// exactly when their strings are equal, so the searches below compare with a plain ==.
// Only the beginning of a very long name takes part: nobody types more of it, and scoring a
// pasted book on every key press would hold up the launcher.
QStringList normalisedCharacters(const QString& text) {
    return text::characters(
        text::canonical(text::lowercased(text::trimmed(text.left(text::maxShownNameLength)))));
}

// A query longer than any name that takes part fits none, and is not worth normalising.
bool isTooLong(const QString& query) {
    return query.size() > text::maxShownNameLength;
}

bool startsWith(const QStringList& n, const QStringList& q) {
    return q.size() <= n.size() && std::equal(q.cbegin(), q.cend(), n.cbegin());
}

bool containsRun(const QStringList& n, const QStringList& q) {
    return std::search(n.cbegin(), n.cend(), q.cbegin(), q.cend()) != n.cend();
}

bool containsInOrder(const QStringList& n, const QStringList& q) {
    auto from = n.cbegin();
    for (const QString& c : q) {
        from = std::find(from, n.cend(), c);
        if (from == n.cend())
            return false;
        ++from;
    }
    return true;
}

std::optional<int> scoreCharacters(const QStringList& n, const QStringList& q) {
    if (q.isEmpty())
        return std::nullopt;
    if (n == q)
        return 1000;
    if (startsWith(n, q))
        return 500;
    if (containsRun(n, q))
        return 250;
    if (containsInOrder(n, q))
        return 100 - static_cast<int>(std::min<qsizetype>(n.size(), 99));
    return std::nullopt;
}

struct Scored {
    const Workspace* workspace;
    int score;
};

// Every workspace whose name fits, in list order; the query is normalised once for all names.
QList<Scored> scoreAll(const QString& query, const QList<Workspace>& workspaces) {
    QList<Scored> out;
    if (isTooLong(query))
        return out;
    const QStringList q = normalisedCharacters(query);
    if (q.isEmpty())
        return out;
    for (const Workspace& w : workspaces)
        if (const std::optional<int> s = scoreCharacters(normalisedCharacters(w.name), q))
            out.append({&w, *s});
    return out;
}

bool byName(const Scored& a, const Scored& b) {
    return text::lessThan(a.workspace->name, b.workspace->name);
}

} // namespace

std::optional<int> score(const QString& name, const QString& query) {
    if (isTooLong(query))
        return std::nullopt;
    return scoreCharacters(normalisedCharacters(name), normalisedCharacters(query));
}

QList<Workspace> ranked(const QString& query, const QList<Workspace>& workspaces) {
    QList<Scored> scored = scoreAll(query, workspaces);
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return byName(a, b);
    });
    QList<Workspace> out;
    out.reserve(scored.size());
    for (const Scored& s : scored)
        out.append(*s.workspace);
    return out;
}

Resolution resolve(const QString& query, const QList<Workspace>& workspaces) {
    const QString trimmed = text::trimmed(query);
    if (const std::optional<QUuid> id = parseUuid(trimmed)) {
        const auto it = std::find_if(workspaces.cbegin(), workspaces.cend(),
                                     [&](const Workspace& w) { return w.id == *id; });
        if (it != workspaces.cend())
            return {Resolution::Match{*it}};
    }

    QList<Scored> scored = scoreAll(trimmed, workspaces);
    if (scored.isEmpty())
        return {Resolution::None{}};
    const int best = std::max_element(scored.cbegin(), scored.cend(), [](const Scored& a, const Scored& b) {
                         return a.score < b.score;
                     })->score;
    scored.removeIf([best](const Scored& s) { return s.score != best; });
    if (scored.size() == 1)
        return {Resolution::Match{*scored.first().workspace}};

    std::stable_sort(scored.begin(), scored.end(), byName);
    Resolution::Ambiguous ambiguous;
    ambiguous.workspaces.reserve(scored.size());
    for (const Scored& s : scored)
        ambiguous.workspaces.append(*s.workspace);
    return {ambiguous};
}

} // namespace tovik::WorkspaceMatcher
