/*
 * The test that a step's "only if" guard and waitFor steps evaluate, held as one of eight
 * alternatives in a std::variant. Each alternative carries just its own operand: a port number, a
 * command line, an application identifier or a file location. Conditions compare by the active
 * alternative and its fields (Port{3000} differs from PortFree{3000}), and qHash lets them key Qt
 * hash containers.
 */
#pragma once

#include "core/common/FileUrl.h"

#include <QHashFunctions>
#include <QString>

#include <variant>

namespace tovik {

// A test used by a step's "only if" guard and by waitFor steps.
struct Condition {
    struct Port {
        qint64 port;
        bool operator==(const Port&) const = default;
    };
    struct CommandSucceeds {
        QString command;
        bool operator==(const CommandSucceeds&) const = default;
    };
    struct AppRunning {
        QString bundleIdentifier;
        bool operator==(const AppRunning&) const = default;
    };
    struct PortFree {
        qint64 port;
        bool operator==(const PortFree&) const = default;
    };
    struct AppNotRunning {
        QString bundleIdentifier;
        bool operator==(const AppNotRunning&) const = default;
    };
    struct PathExists {
        FileUrl path;
        bool operator==(const PathExists&) const = default;
    };
    struct PathMissing {
        FileUrl path;
        bool operator==(const PathMissing&) const = default;
    };
    struct RepoClean {
        FileUrl path;
        bool operator==(const RepoClean&) const = default;
    };

    using Value = std::variant<Port, CommandSucceeds, AppRunning, PortFree, AppNotRunning, PathExists,
                               PathMissing, RepoClean>;
    // Exactly one alternative is held at a time; code that reads it dispatches on which one is
    // active.
    Value value;

    bool operator==(const Condition&) const = default;
};

// Must agree with operator==, so that equal conditions hash alike when used in a QSet or as a
// QHash key.
size_t qHash(const Condition& condition, size_t seed = 0);

} // namespace tovik
