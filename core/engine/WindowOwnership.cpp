/*
 * Decides which workspace owns each window of an application. windows() lists the running
 * instances and their windows once per Context and caches that answer by bundle identifier.
 * candidates() gathers (workspace, folder) pairs from the workspaces' steps, and the Context
 * overload reuses the Context's per-kind target cache. assign() places each window first by the
 * document path it reports, then the rest by whole-word matches of folder names in its title. The
 * title helpers walk UTF-16 text by code point, so surrogate pairs and combining marks do not
 * split a word.
 */
#include "core/engine/WindowOwnership.h"

#include "core/common/Text.h"

#include <limits>

namespace tovik::WindowOwnership {

namespace {

// Returns the code point that starts at index, joining a high surrogate with the low surrogate
// after it; a lone surrogate comes back as its own UTF-16 unit. index must be below the text's
// size.
char32_t codePointAt(const QString& text, qsizetype index) {
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    return c.unicode();
}

// Steps back from index to the start of the code point before it: one unit, or two when those
// units form a surrogate pair. index must be above zero.
qsizetype previousCodePoint(const QString& text, qsizetype index) {
    --index;
    if (index > 0 && text.at(index).isLowSurrogate() && text.at(index - 1).isHighSurrogate())
        --index;
    return index;
}

bool isLetterOrNumber(char32_t codePoint) {
    return QChar::isLetter(codePoint) || QChar::isNumber(codePoint);
}

// The character that starts at `index` continues a word. A combining mark there belongs to the
// word's last character, so the word does not end at that point either.
bool continuesWordAt(const QString& text, qsizetype index) {
    if (index >= text.size())
        return false;
    const char32_t codePoint = codePointAt(text, index);
    return isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// The character that ends just before `index` (its base, past any combining marks) is part of
// a word.
bool continuesWordBefore(const QString& text, qsizetype index) {
    // Walks backwards past combining marks to the first base character; if only marks lie before
    // index, or index is 0, there is no word before it.
    while (index > 0) {
        index = previousCodePoint(text, index);
        const char32_t codePoint = codePointAt(text, index);
        if (!QChar::isMark(codePoint))
            return isLetterOrNumber(codePoint);
    }
    return false;
}

// Shared by both candidates() overloads: targetOf supplies each step's target, so the Context
// overload can reuse its cache while the other resolves every step afresh.
template <typename TargetOf>
QList<Candidate> collectCandidates(const QString& bundleIdentifier, const QList<Workspace>& workspaces,
                                   const QSet<QUuid>& launched, TargetOf&& targetOf) {
    QList<Candidate> result;
    for (const Workspace& workspace : workspaces) {
        for (const Step& step : workspace.steps) {
            if (!step.enabled)
                continue;
            const bool opensWindow = std::holds_alternative<kind::OpenApp>(step.kind) ||
                                     std::holds_alternative<kind::OpenPath>(step.kind) ||
                                     std::holds_alternative<kind::OpenLatest>(step.kind);
            // A revealed item's folder window is the workspace's only while it is the one that
            // revealed it in this session; otherwise every file-manager window on a parent
            // folder would count.
            const bool revealed =
                std::holds_alternative<kind::RevealInFinder>(step.kind) && launched.contains(workspace.id);
            if (!opensWindow && !revealed)
                continue;
            const std::optional<StepTarget> target = targetOf(step);
            // Steps with no target, a target in another application, or a target without a URL
            // give no candidate.
            if (!target || target->bundleIdentifier != bundleIdentifier || !target->url)
                continue;
            result.append({workspace.id, *target->url});
        }
    }
    return result;
}

} // namespace

Context::Context(QList<Workspace> workspaces, QSet<QUuid> launched, ApplicationResolver resolver)
    : m_workspaces(std::move(workspaces)), m_launched(std::move(launched)), m_resolver(resolver) {}

std::optional<StepTarget> Context::target(const Step& step) {
    // The target depends on the kind alone, so equal kinds in several workspaces share one look.
    if (auto found = m_targets.constFind(detail::KindKey{step.kind}); found != m_targets.constEnd())
        return *found;
    std::optional<StepTarget> target = StepTargets::targets(step, m_resolver);
    // A step with no target is stored too, as nullopt, so it is not resolved again.
    m_targets.insert(detail::KindKey{step.kind}, target);
    return target;
}

AppWindows windows(const QString& bundleIdentifier, Context& context) {
    // A second request for the same bundle identifier within one context returns the first answer
    // without listing again.
    if (auto cached = context.m_cache.constFind(bundleIdentifier); cached != context.m_cache.constEnd())
        return *cached;
    AppWindows result;
    result.apps = platform::Applications::shared()->runningApplications(bundleIdentifier);
    if (!result.apps.isEmpty() && WindowCloser::isTrusted()) {
        QList<WindowCloser::Window> all;
        for (const platform::RunningApplication& app : std::as_const(result.apps)) {
            // Pids that are zero, negative or beyond qint32 are skipped, since the window listing
            // takes a qint32.
            if (app.pid > 0 && app.pid <= std::numeric_limits<qint32>::max())
                all += WindowCloser::windows(static_cast<qint32>(app.pid));
        }
        QStringList titles;
        for (const WindowCloser::Window& window : std::as_const(all))
            titles.append(window.title);
        qCInfo(WindowCloser::statusLog, "%s: %lld window(s): %s", bundleIdentifier.toUtf8().constData(),
               static_cast<long long>(all.size()), titles.join(QStringLiteral(" | ")).toUtf8().constData());
        result.owned = assign(all, candidates(bundleIdentifier, context), context.launched());
    }
    context.m_cache.insert(bundleIdentifier, result);
    return result;
}

QList<Candidate> candidates(const QString& bundleIdentifier, const QList<Workspace>& workspaces,
                            const QSet<QUuid>& launched) {
    const ApplicationResolver resolver;
    return collectCandidates(bundleIdentifier, workspaces, launched,
                             [&](const Step& step) { return StepTargets::targets(step, resolver); });
}

QList<Candidate> candidates(const QString& bundleIdentifier, Context& context) {
    return collectCandidates(bundleIdentifier, context.workspaces(), context.launched(),
                             [&](const Step& step) { return context.target(step); });
}

QHash<QUuid, QList<WindowCloser::Window>> assign(const QList<WindowCloser::Window>& windows,
                                                 const QList<Candidate>& candidates,
                                                 const QSet<QUuid>& launched) {
    struct Folder {
        QUuid workspaceID;
        QString path;   // standardized, without a trailing "/" (but "/" itself)
        QString prefix; // the path with one trailing "/"
        QString word;   // the folder's name, lower-cased
    };
    QList<Folder> folders;
    folders.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        // windowShows normalises its folder the same way, so both functions compare document paths
        // alike.
        const QString path = candidate.url.standardized().localPath();
        const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        folders.append(
            {candidate.workspaceID, path, prefix, text::lowercased(candidate.url.lastPathComponent())});
    }

    QHash<QUuid, QList<WindowCloser::Window>> byDocument;
    QList<WindowCloser::Window> setAside;
    for (const WindowCloser::Window& window : windows) {
        const Folder* winner = nullptr;
        if (window.documentPath) {
            for (const Folder& folder : folders) {
                // Matching the path or the prefix means '/a/b' holds '/a/b' and '/a/b/c' but not
                // '/a/bc'.
                const bool holds =
                    *window.documentPath == folder.path || window.documentPath->startsWith(folder.prefix);
                // The deepest folder wins; of equally deep ones the first.
                if (holds && (!winner || folder.path.size() > winner->path.size()))
                    winner = &folder;
            }
        }
        // Windows with no document path, or one outside every folder, go on to title matching.
        if (winner)
            byDocument[winner->workspaceID].append(window);
        else
            setAside.append(window);
    }

    // Workspaces that got at least one window by document, used below to narrow title ties.
    QSet<QUuid> ownersByDocument;
    for (auto it = byDocument.constBegin(); it != byDocument.constEnd(); ++it)
        ownersByDocument.insert(it.key());

    QHash<QUuid, QList<WindowCloser::Window>> byTitle;
    for (const WindowCloser::Window& window : std::as_const(setAside)) {
        // Several folders of one workspace collapse to one id in this set, so a workspace whose
        // folder names show up twice in a title still counts as one match.
        QSet<QUuid> named;
        for (const Folder& folder : std::as_const(folders)) {
            if (titleContainsWord(window.title, folder.word))
                named.insert(folder.workspaceID);
        }
        // Prefer workspaces that own nothing by document yet; when every named one already
        // does, they all stay in the running for the launched-set tie-break.
        if (named.size() > 1) {
            QSet<QUuid> withoutDocuments = named;
            withoutDocuments.subtract(ownersByDocument);
            if (!withoutDocuments.isEmpty())
                named = withoutDocuments;
        }
        // Example: named is {A, B}, both own documents, and only B is launched, so named becomes
        // {B}. If neither or both are launched, two remain and the window is left out.
        if (named.size() > 1 && named.intersects(launched))
            named.intersect(launched);
        // Only a single named workspace gets the window; zero or several leave it unplaced.
        if (named.size() == 1)
            byTitle[*named.constBegin()].append(window);
    }

    // Title-placed windows are appended after the document-placed ones, which gives the
    // per-workspace order AppWindows describes.
    QHash<QUuid, QList<WindowCloser::Window>> owned = byDocument;
    for (auto it = byTitle.constBegin(); it != byTitle.constEnd(); ++it)
        owned[it.key()] += it.value();
    return owned;
}

// Applies the same path test as assign() to one folder. The title fallback is still tried when the
// window's document lies outside the folder.
bool windowShows(const WindowCloser::Window& window, const FileUrl& folder) {
    const QString path = folder.standardized().localPath();
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (window.documentPath && (*window.documentPath == path || window.documentPath->startsWith(prefix)))
        return true;
    return titleContainsWord(window.title, text::lowercased(folder.lastPathComponent()));
}

bool titleContainsWord(const QString& title, const QString& word) {
    if (word.isEmpty())
        return false;
    // The title is lower-cased here because the search below is case-sensitive and the word is
    // already lower-cased.
    const QString lowered = text::lowercased(title);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowered.indexOf(word, from, Qt::CaseSensitive);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        // Example: for 'api' in 'rapid api', the first hit at 1 has 'r' before it, so the search
        // resumes at 4. The hit at 6 has a space before it and the text's end after it, so the
        // result is true.
        if (!continuesWordBefore(lowered, at) && !continuesWordAt(lowered, end))
            return true;
        from = end;
    }
}

} // namespace tovik::WindowOwnership
