#pragma once

#include <QString>

#include <optional>

namespace tovik::platform {

// How a request to the desktop ended: done, or the sentence that tells the person why not. A
// caller that asked on the person's behalf shows the sentence where its view shows failures.
class [[nodiscard]] Outcome {
public:
    static Outcome success() { return Outcome(std::nullopt); }
    static Outcome failure(QString sentence) { return Outcome(std::move(sentence)); }

    bool succeeded() const { return !m_failure; }
    // Empty on success.
    QString failure() const { return m_failure.value_or(QString()); }

private:
    explicit Outcome(std::optional<QString> failure) : m_failure(std::move(failure)) {}

    std::optional<QString> m_failure;
};

} // namespace tovik::platform
