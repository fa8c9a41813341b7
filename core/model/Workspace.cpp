/*
 * Backs the model types with string tags and hashes. kindTag and the close-action raw values map
 * variant positions and enumerators to the text stored in files. The qHash overloads mix every
 * field that the defaulted operator== compares, in a fixed order, so equal values hash equal and
 * can serve as QHash or QSet keys. Hashes chain: each field is hashed with the previous result as
 * its seed, and variants mix in their alternative index first.
 */
#include "core/model/Workspace.h"

#include <QHashFunctions>

namespace tovik {

using ::qHash;

namespace {

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    // Presence is mixed in first, so a missing value and a present one whose hash happens to equal
    // the seed still differ.
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

size_t hashDouble(double d, size_t seed) {
    // -0.0 compares equal to 0.0 but has different bits, so it is hashed as 0.0 to keep hashing in
    // step with equality.
    return qHash(d == 0 ? 0.0 : d, seed);
}

// The table is indexed by StepKind::index(), so its order must follow the variant's alternatives
// exactly, one entry for each of the twelve kinds.
const char* const kindTags[] = {"openApp",     "openPath",   "revealInFinder", "openURL",
                                "runShortcut", "runCommand", "runInTerminal",  "waitFor",
                                "delay",       "openLatest", "quitApps",       "setAudio"};

} // namespace

QString kindTag(const StepKind& kind) {
    return QString::fromLatin1(kindTags[kind.index()]);
}

const QList<Step::CloseAction>& Step::allCloseActions() {
    static const QList<CloseAction> all{CloseAction::CloseWindows, CloseAction::Quit, CloseAction::Leave};
    return all;
}

QString Step::rawValue(CloseAction action) {
    switch (action) {
    case CloseAction::CloseWindows:
        return QStringLiteral("closeWindows");
    case CloseAction::Quit:
        return QStringLiteral("quit");
    case CloseAction::Leave:
        return QStringLiteral("leave");
    }
    // This is reached only for a value outside the three enumerators, and it yields an empty
    // string.
    return {};
}

// Linear search over the three actions with an exact, case-sensitive comparison. Any other text,
// including the same word in different case, gives no action.
std::optional<Step::CloseAction> Step::closeActionFromRaw(const QString& raw) {
    for (CloseAction action : allCloseActions())
        if (rawValue(action) == raw)
            return action;
    return std::nullopt;
}

size_t qHash(const Condition& condition, size_t seed) {
    // Mixing the index in first keeps conditions of different kinds apart when their payloads hash
    // alike, such as PathExists and PathMissing on the same path.
    seed = qHashMulti(seed, condition.value.index());
    return std::visit(
        [seed](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Condition::Port> || std::is_same_v<T, Condition::PortFree>)
                return qHash(c.port, seed);
            else if constexpr (std::is_same_v<T, Condition::CommandSucceeds>)
                return qHash(c.command, seed);
            else if constexpr (std::is_same_v<T, Condition::AppRunning> ||
                               std::is_same_v<T, Condition::AppNotRunning>)
                return qHash(c.bundleIdentifier, seed);
            else
                return qHash(c.path, seed);
        },
        condition.value);
}

size_t qHash(const StepKind& k, size_t seed) {
    seed = qHashMulti(seed, k.index());
    return std::visit(
        [seed](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            size_t h = seed;
            if constexpr (std::is_same_v<T, kind::OpenApp>) {
                h = qHash(c.application, h);
                h = hashOptional(c.target, h);
                h = qHashRange(c.args.begin(), c.args.end(), h);
            } else if constexpr (std::is_same_v<T, kind::OpenPath> ||
                                 std::is_same_v<T, kind::RevealInFinder>) {
                h = qHash(c.path, h);
            } else if constexpr (std::is_same_v<T, kind::OpenURL>) {
                h = qHash(c.url, h);
                h = hashOptional(c.browser, h);
            } else if constexpr (std::is_same_v<T, kind::RunShortcut>) {
                h = qHash(c.name, h);
            } else if constexpr (std::is_same_v<T, kind::RunCommand>) {
                h = qHash(c.script, h);
                h = hashOptional(c.cwd, h);
            } else if constexpr (std::is_same_v<T, kind::RunInTerminal>) {
                h = qHash(c.script, h);
                h = hashOptional(c.cwd, h);
                h = hashOptional(c.terminal, h);
            } else if constexpr (std::is_same_v<T, kind::WaitFor>) {
                h = qHash(c.condition, h);
                h = hashDouble(c.timeout, h);
            } else if constexpr (std::is_same_v<T, kind::Delay>) {
                h = hashDouble(c.seconds, h);
            } else if constexpr (std::is_same_v<T, kind::OpenLatest>) {
                h = qHash(c.folder, h);
                h = qHash(c.pattern, h);
                h = hashOptional(c.application, h);
            } else if constexpr (std::is_same_v<T, kind::QuitApps>) {
                h = qHashRange(c.applications.begin(), c.applications.end(), h);
            } else if constexpr (std::is_same_v<T, kind::SetAudio>) {
                h = hashOptional(c.output, h);
                h = hashOptional(c.input, h);
                h = hashOptional(c.sampleRate, h);
            }
            return h;
        },
        k);
}

size_t qHash(const KeyCombo& combo, size_t seed) {
    return qHashMulti(seed, combo.keyCode, combo.modifiers);
}

size_t qHash(const WindowFrame& f, size_t seed) {
    // The calls are nested so the fields enter in the order x, y, width, height, each through
    // hashDouble.
    return hashDouble(f.height, hashDouble(f.width, hashDouble(f.y, hashDouble(f.x, seed))));
}

size_t qHash(const Step& step, size_t seed) {
    // Covers every field of Step, unknownKeys included, because a step that differs only in
    // unknown members is not equal.
    size_t h = qHashMulti(seed, step.id, step.enabled);
    h = qHash(step.kind, h);
    h = hashOptional(step.onClose, h);
    h = hashOptional(step.onlyIf, h);
    h = hashOptional(step.windowFrame, h);
    return qHash(step.unknownKeys, h);
}

size_t qHash(const Workspace& w, size_t seed) {
    size_t h = qHashMulti(seed, w.id, w.name);
    h = hashOptional(w.symbol, h);
    // Steps are hashed in order, so reordering steps changes the hash just as it breaks equality.
    h = qHashRange(w.steps.begin(), w.steps.end(), h);
    h = hashOptional(w.closeCommand, h);
    h = hashOptional(w.hotKey, h);
    h = hashOptional(w.keepAwake, h);
    h = hashOptional(w.color, h);
    return qHash(w.unknownKeys, h);
}

} // namespace tovik
