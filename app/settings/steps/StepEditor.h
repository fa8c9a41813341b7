#pragma once

#include "core/model/Workspace.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovik {

// The edits one step row makes to its step. Each setter changes one payload field (or the step's
// own enabled, guard or close choice) and keeps everything else; it returns whether the step
// changed. A setter for a field the step's kind does not have, or a value the field cannot hold
// (a required place or application cleared, an address that does not parse, a number that is not
// finite), leaves the step as it was, so invalid input never reaches the stored workspace.
class StepEditor final {
public:
    explicit StepEditor(Step step) : m_step(std::move(step)) {}

    const Step& step() const { return m_step; }

    bool setEnabled(bool enabled);
    bool setOnlyIf(const std::optional<Condition>& condition);
    // Stored even when it equals the kind's default: the person chose it.
    bool setOnClose(Step::CloseAction action);

    // openApp (required: none is ignored) and openLatest (none removes it).
    bool setApplication(const std::optional<ApplicationRef>& application);
    // openApp.
    bool setTarget(const std::optional<FileUrl>& target);
    bool setArgumentsText(const QString& text);
    // openPath and revealInFinder; required.
    bool setLocation(const std::optional<FileUrl>& location);
    // openURL: the address is replaced only when the text parses.
    bool setAddressText(const QString& text);
    bool setBrowser(const std::optional<ApplicationRef>& browser);
    // runShortcut.
    bool setShortcutName(const QString& name);
    // runCommand and runInTerminal.
    bool setScript(const QString& script);
    bool setWorkingFolder(const std::optional<FileUrl>& folder);
    // runInTerminal.
    bool setTerminal(const std::optional<ApplicationRef>& terminal);
    // waitFor.
    bool setCondition(const Condition& condition);
    bool setTimeout(double seconds);
    // delay.
    bool setDelay(double seconds);
    // openLatest; the folder is required.
    bool setFolder(const std::optional<FileUrl>& folder);
    bool setPattern(const QString& pattern);
    // quitApps.
    bool setQuitApplications(const QList<ApplicationRef>& applications);
    // setAudio, all three at once as the sound field hands them back.
    bool setAudio(const std::optional<QString>& output, const std::optional<QString>& input,
                  const std::optional<double>& sampleRate);

    // The heading of a kind ("Open App").
    static QString title(const StepKind& kind);
    // Whether the row offers the "On close" picker for the kind.
    static bool hasCloseAction(const StepKind& kind);
    // The arguments as the text field shows them, one per line.
    static QString argumentsText(const QStringList& args);
    // The text split at every kind of line break, empty pieces dropped, nothing trimmed.
    static QStringList splitArguments(const QString& text);
    // A seconds text in the locale's number format; none when it does not parse or is not
    // finite (the locale parser takes "inf" and "nan", which no time limit can mean).
    static std::optional<double> parseSeconds(const QString& text, const QLocale& locale);
    static QString formatSeconds(double seconds, const QLocale& locale);

    // The smallest values stored for a wait's time limit and for a delay.
    static constexpr double minimumTimeout = 1;
    static constexpr double minimumDelay = 0;

private:
    template <typename Case, typename Change>
    bool edit(Change&& change);

    Step m_step;
};

} // namespace tovik
