#pragma once

#include "core/engine/CommandRunner.h"
#include "core/model/Condition.h"

#include <QString>

#include <chrono>

namespace tovik {

// Answers, at one moment, whether a condition holds. It never waits, retries or remembers; every
// failure becomes an answer. evaluate() blocks for a connection attempt (at most about a second
// per loopback address) or a command (at most the time limit plus the runner's stop sequence),
// so it is called off the GUI thread. Any number of evaluations may run at once.
struct ConditionEvaluator {
    CommandRunner commandRunner;

    static constexpr double commandTimeLimit = 15;                     // seconds
    static constexpr std::chrono::milliseconds connectTimeLimit{1000}; // per address

    bool evaluate(const Condition& condition) const;

    // True when something accepts a TCP connection on the port at 127.0.0.1, else at ::1.
    // Ports outside 1 to 65535 are never probed and give false.
    static bool isListening(qint64 port);
};

} // namespace tovik
