#pragma once

#include "core/common/FileUrl.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace tovik {

// What happened to one step of a launch, or to one action of a close.
class StepStatus final {
public:
    // In declared order; a launch counts only `failed` as a failure.
    enum class Kind { skipped, succeeded, failed, didNotRun };

    static StepStatus skipped() { return StepStatus(Kind::skipped, {}); }
    static StepStatus succeeded() { return StepStatus(Kind::succeeded, {}); }
    // message: the error's sentence, as the person is shown it.
    static StepStatus failed(const QString& message) { return StepStatus(Kind::failed, message); }
    // reason: why the step had nothing to do.
    static StepStatus didNotRun(const QString& reason) { return StepStatus(Kind::didNotRun, reason); }

    Kind kind() const { return m_kind; }
    // The message of `failed`, the reason of `didNotRun`; empty for the other two.
    const QString& text() const { return m_text; }

    bool isFailed() const { return m_kind == Kind::failed; }

    bool operator==(const StepStatus&) const = default;

private:
    StepStatus(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind = Kind::skipped;
    QString m_text;
};

size_t qHash(const StepStatus& status, size_t seed = 0);

struct StepOutcome {
    // A launch: the id of the step the outcome is about. A close: an id of its own.
    QUuid id;
    // The step's one-line description.
    QString summary;
    StepStatus status = StepStatus::skipped();
    // The last line a command printed, the file that was opened, the applications asked to quit,
    // the condition that kept a step from running.
    std::optional<QString> detail;

    bool operator==(const StepOutcome&) const = default;
};

size_t qHash(const StepOutcome& outcome, size_t seed = 0);

// A step that ran and did not do what it should; message() is the sentence shown.
class LaunchError final : public std::exception {
public:
    enum class Kind { couldNotOpen, noMatchingFile, commandFailed, conditionTimedOut };

    // Nothing accepted to open the item.
    static LaunchError couldNotOpen(const FileUrl& url);
    // No file of the folder tree matches the pattern text.
    static LaunchError noMatchingFile(const QString& pattern, const FileUrl& folder);
    // message: the command's own explanation (CommandResult::message()), possibly empty.
    static LaunchError commandFailed(qint32 exitCode, const QString& message);
    // condition: the condition's summary; seconds: the time-out as the step gives it.
    static LaunchError conditionTimedOut(const QString& condition, double seconds);

    Kind kind() const { return m_kind; }
    const FileUrl& url() const { return m_url; }   // couldNotOpen; the folder of noMatchingFile
    const QString& text() const { return m_text; } // the pattern, the command's message, the condition
    qint32 exitCode() const { return m_exitCode; } // commandFailed
    double seconds() const { return m_seconds; }   // conditionTimedOut

    // "Nothing could open <name>", "No <pattern> file in <folder>", "Command failed (<code>):
    // <message>" or "Command exited with code <code>", "Gave up after <n>s waiting until <condition>".
    QString message() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    LaunchError(Kind kind, FileUrl url, QString text, qint32 exitCode, double seconds);

    Kind m_kind;
    FileUrl m_url;
    QString m_text;
    qint32 m_exitCode = 0;
    double m_seconds = 0;
    QByteArray m_what;
};

// Thrown by a step action that had nothing to do for a reason the person should see: the step
// is reported as not run, which is no failure and never stops a launch.
class StepDidNotRun final : public std::exception {
public:
    explicit StepDidNotRun(QString reason) : m_reason(std::move(reason)), m_what(m_reason.toUtf8()) {}

    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QByteArray m_what;
};

} // namespace tovik
