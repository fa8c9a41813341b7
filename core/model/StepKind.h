/*
 * Declares every kind of step a workspace can hold as a std::variant over twelve payload structs,
 * each comparing by its fields through a defaulted operator==. An alternative's position in the
 * variant is what kindTag looks up in its tag table and what qHash mixes in before the payload.
 * Reordering, inserting or removing an alternative therefore changes the stored tags and every
 * hash at once, and a new kind needs a matching tag and a hashing branch.
 */
#pragma once

#include "core/common/FileUrl.h"
#include "core/model/ApplicationRef.h"
#include "core/model/Condition.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <variant>

namespace tovik {

// What a step does, with its payload. The alternatives are in declared order; index() of the
// variant is the kind's position.
namespace kind {

struct OpenApp {
    ApplicationRef application;
    std::optional<FileUrl> target;
    QStringList args;
    bool operator==(const OpenApp&) const = default;
};
struct OpenPath {
    FileUrl path;
    bool operator==(const OpenPath&) const = default;
};
struct RevealInFinder {
    FileUrl path;
    bool operator==(const RevealInFinder&) const = default;
};
struct OpenURL {
    FileUrl url;
    std::optional<ApplicationRef> browser;
    bool operator==(const OpenURL&) const = default;
};
struct RunShortcut {
    QString name;
    bool operator==(const RunShortcut&) const = default;
};
struct RunCommand {
    QString script;
    std::optional<FileUrl> cwd;
    bool operator==(const RunCommand&) const = default;
};
struct RunInTerminal {
    QString script;
    std::optional<FileUrl> cwd;
    std::optional<ApplicationRef> terminal;
    bool operator==(const RunInTerminal&) const = default;
};
struct WaitFor {
    Condition condition;
    // A WaitFor built without an explicit limit gets 60, and both equality and hashing include
    // this value.
    double timeout = 60;
    bool operator==(const WaitFor&) const = default;
};
struct Delay {
    double seconds = 0;
    bool operator==(const Delay&) const = default;
};
struct OpenLatest {
    FileUrl folder;
    QString pattern;
    std::optional<ApplicationRef> application;
    bool operator==(const OpenLatest&) const = default;
};
struct QuitApps {
    QList<ApplicationRef> applications;
    bool operator==(const QuitApps&) const = default;
};
struct SetAudio {
    std::optional<QString> output;
    std::optional<QString> input;
    // Each audio setting is optional, so a SetAudio may change only the output, only the input, or
    // just the sample rate.
    std::optional<double> sampleRate;
    bool operator==(const SetAudio&) const = default;
};

} // namespace kind

using StepKind = std::variant<kind::OpenApp, kind::OpenPath, kind::RevealInFinder, kind::OpenURL,
                              kind::RunShortcut, kind::RunCommand, kind::RunInTerminal, kind::WaitFor,
                              kind::Delay, kind::OpenLatest, kind::QuitApps, kind::SetAudio>;

// The tag of a kind as stored in JSON ("openApp", ...).
QString kindTag(const StepKind& kind);

size_t qHash(const StepKind& kind, size_t seed = 0);

} // namespace tovik
