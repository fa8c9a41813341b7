#pragma once

#include "core/common/FileUrl.h"
#include "core/engine/ApplicationResolver.h"
#include "core/engine/StepTargets.h"
#include "core/engine/WindowCloser.h"
#include "core/model/Workspace.h"
#include "platform/applications/Applications.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Which of an application's windows belong to which workspace, so that closing a workspace
// closes only its own windows, a saved layout finds the right window, and a workspace counts as
// open only while its own window is there. A window goes to a workspace by the file it shows
// (when the window says) and otherwise by its title naming one of the workspace's folders as a
// whole word; on X11 titles decide.
namespace tovik::WindowOwnership {

// One application's answer.
struct AppWindows {
    // The running instances of the bundle identifier, oldest first.
    QList<platform::RunningApplication> apps;
    // Workspace id -> its windows: first those placed by document, then those placed by title,
    // each group in window order.
    QHash<QUuid, QList<WindowCloser::Window>> owned;
};

// A folder (or file) that a step of a workspace opened with the application in question.
struct Candidate {
    QUuid workspaceID;
    FileUrl url;

    bool operator==(const Candidate&) const = default;
};

namespace detail {
// A step kind as a hash key (the kind's own hash lives where argument lookup cannot see it).
struct KindKey {
    StepKind kind;
    bool operator==(const KindKey&) const = default;
};
inline size_t qHash(const KindKey& key, size_t seed = 0) {
    return tovik::qHash(key.kind, seed);
}
} // namespace detail

// The lookup context of one operation (one status refresh, one layout pass, one close): each
// application's windows are listed at most once, and each step's target found once, however
// many workspaces and steps ask.
class Context final {
public:
    Context(QList<Workspace> workspaces, QSet<QUuid> launched, ApplicationResolver resolver = {});

    const QList<Workspace>& workspaces() const { return m_workspaces; }
    const QSet<QUuid>& launched() const { return m_launched; }
    // The step's target (StepTargets::targets), looked up once per context.
    std::optional<StepTarget> target(const Step& step);

private:
    friend AppWindows windows(const QString& bundleIdentifier, Context& context);

    QList<Workspace> m_workspaces;
    QSet<QUuid> m_launched;
    ApplicationResolver m_resolver;
    QHash<QString, AppWindows> m_cache;
    QHash<detail::KindKey, std::optional<StepTarget>> m_targets;
};

// The application's running instances and the windows each workspace owns, from the context's
// cache when it was asked before. Without window access `owned` is empty, `apps` still filled.
AppWindows windows(const QString& bundleIdentifier, Context& context);

// The (workspace, folder) pairs whose steps opened something with the application: enabled
// openApp, openPath and openLatest steps, and revealInFinder steps of launched workspaces, whose
// target is this application and names a folder. In workspace and step order.
QList<Candidate> candidates(const QString& bundleIdentifier, const QList<Workspace>& workspaces,
                            const QSet<QUuid>& launched);
QList<Candidate> candidates(const QString& bundleIdentifier, Context& context);

// Gives windows to workspaces: by document path (the deepest candidate folder holding it), then
// the rest by title (the one candidate workspace whose folder name the title contains; ties go
// to a workspace that owns nothing by document, then to a launched one). Unplaced windows are
// left out.
QHash<QUuid, QList<WindowCloser::Window>> assign(const QList<WindowCloser::Window>& windows,
                                                 const QList<Candidate>& candidates,
                                                 const QSet<QUuid>& launched);

// Whether the window shows the folder (or something in it): its document lies in the folder, or
// its title names the folder as a whole word.
bool windowShows(const WindowCloser::Window& window, const FileUrl& folder);

// Whether the lower-cased title contains the word with neither a letter nor a number right
// before or after it ("api" is in "my-api (editor)" and "api_test", not in "rapid" or "api2").
// The word must already be lower-cased; an empty word is never contained.
bool titleContainsWord(const QString& title, const QString& word);

} // namespace tovik::WindowOwnership
