/*
 * Applies one field edit at a time to a Step held by value. Most setters go through edit, which
 * works only when the step's kind is the named case, lets a lambda change a copy of that payload,
 * and commits it only when the lambda accepts and the result differs. Setters shared by two kinds
 * check which case is held and pick the matching edit. The static helpers convert arguments and
 * seconds between stored values and field text.
 */
#include "app/settings/steps/StepEditor.h"

#include <QStringView>

#include <cmath>

namespace tovik {

// A change returning false means the input was refused; the copy is then discarded, so a half-made
// change never reaches m_step. The equality check makes an edit that changes nothing report false
// too.
template <typename Case, typename Change>
bool StepEditor::edit(Change&& change) {
    Case* payload = std::get_if<Case>(&m_step.kind);
    if (!payload)
        return false;
    Case changed = *payload;
    if (!change(changed) || changed == *payload)
        return false;
    *payload = std::move(changed);
    return true;
}

bool StepEditor::setEnabled(bool enabled) {
    if (m_step.enabled == enabled)
        return false;
    m_step.enabled = enabled;
    return true;
}

// Replaces the whole guard; none removes it.
bool StepEditor::setOnlyIf(const std::optional<Condition>& condition) {
    if (m_step.onlyIf == condition)
        return false;
    m_step.onlyIf = condition;
    return true;
}

// A kind without a close picker refuses any action, even one that differs from the stored one.
bool StepEditor::setOnClose(Step::CloseAction action) {
    if (!hasCloseAction(m_step.kind) || m_step.onClose == action)
        return false;
    m_step.onClose = action;
    return true;
}

// An openLatest step takes the optional as it is, so none clears its application. Every other kind
// goes to openApp, where none is refused, and a kind that is not openApp makes edit return false.
bool StepEditor::setApplication(const std::optional<ApplicationRef>& application) {
    if (std::holds_alternative<kind::OpenLatest>(m_step.kind)) {
        return edit<kind::OpenLatest>([&](kind::OpenLatest& step) {
            step.application = application;
            return true;
        });
    }
    return edit<kind::OpenApp>([&](kind::OpenApp& step) {
        if (!application)
            return false;
        step.application = *application;
        return true;
    });
}

bool StepEditor::setTarget(const std::optional<FileUrl>& target) {
    return edit<kind::OpenApp>([&](kind::OpenApp& step) {
        step.target = target;
        return true;
    });
}

bool StepEditor::setArgumentsText(const QString& text) {
    return edit<kind::OpenApp>([&](kind::OpenApp& step) {
        step.args = splitArguments(text);
        return true;
    });
}

// Checked before the kind, so an empty location is refused for openPath and revealInFinder alike.
bool StepEditor::setLocation(const std::optional<FileUrl>& location) {
    if (!location || location->isEmpty())
        return false;
    if (std::holds_alternative<kind::RevealInFinder>(m_step.kind)) {
        return edit<kind::RevealInFinder>([&](kind::RevealInFinder& step) {
            step.path = *location;
            return true;
        });
    }
    return edit<kind::OpenPath>([&](kind::OpenPath& step) {
        step.path = *location;
        return true;
    });
}

// Text that FileUrl::fromText cannot read returns false and leaves the old address.
bool StepEditor::setAddressText(const QString& text) {
    return edit<kind::OpenURL>([&](kind::OpenURL& step) {
        const std::optional<FileUrl> address = FileUrl::fromText(text);
        if (!address)
            return false;
        step.url = *address;
        return true;
    });
}

bool StepEditor::setBrowser(const std::optional<ApplicationRef>& browser) {
    return edit<kind::OpenURL>([&](kind::OpenURL& step) {
        step.browser = browser;
        return true;
    });
}

bool StepEditor::setShortcutName(const QString& name) {
    return edit<kind::RunShortcut>([&](kind::RunShortcut& step) {
        step.name = name;
        return true;
    });
}

// runInTerminal is checked first; any other kind tries runCommand and returns false when the step
// is not one.
bool StepEditor::setScript(const QString& script) {
    if (std::holds_alternative<kind::RunInTerminal>(m_step.kind)) {
        return edit<kind::RunInTerminal>([&](kind::RunInTerminal& step) {
            step.script = script;
            return true;
        });
    }
    return edit<kind::RunCommand>([&](kind::RunCommand& step) {
        step.script = script;
        return true;
    });
}

// None is allowed and clears the working folder.
bool StepEditor::setWorkingFolder(const std::optional<FileUrl>& folder) {
    if (std::holds_alternative<kind::RunInTerminal>(m_step.kind)) {
        return edit<kind::RunInTerminal>([&](kind::RunInTerminal& step) {
            step.cwd = folder;
            return true;
        });
    }
    return edit<kind::RunCommand>([&](kind::RunCommand& step) {
        step.cwd = folder;
        return true;
    });
}

bool StepEditor::setTerminal(const std::optional<ApplicationRef>& terminal) {
    return edit<kind::RunInTerminal>([&](kind::RunInTerminal& step) {
        step.terminal = terminal;
        return true;
    });
}

bool StepEditor::setCondition(const Condition& condition) {
    return edit<kind::WaitFor>([&](kind::WaitFor& step) {
        step.condition = condition;
        return true;
    });
}

// A non-finite value is refused; values below the minimum are raised, so 0.2 and -5 are both
// stored as 1.
bool StepEditor::setTimeout(double seconds) {
    return edit<kind::WaitFor>([&](kind::WaitFor& step) {
        if (!std::isfinite(seconds))
            return false;
        step.timeout = std::max(seconds, minimumTimeout);
        return true;
    });
}

// A negative delay is stored as 0; infinity and NaN are refused.
bool StepEditor::setDelay(double seconds) {
    return edit<kind::Delay>([&](kind::Delay& step) {
        if (!std::isfinite(seconds))
            return false;
        step.seconds = std::max(seconds, minimumDelay);
        return true;
    });
}

// An empty or absent folder is refused, unlike the pattern below, which may be empty.
bool StepEditor::setFolder(const std::optional<FileUrl>& folder) {
    return edit<kind::OpenLatest>([&](kind::OpenLatest& step) {
        if (!folder || folder->isEmpty())
            return false;
        step.folder = *folder;
        return true;
    });
}

bool StepEditor::setPattern(const QString& pattern) {
    return edit<kind::OpenLatest>([&](kind::OpenLatest& step) {
        step.pattern = pattern;
        return true;
    });
}

bool StepEditor::setQuitApplications(const QList<ApplicationRef>& applications) {
    return edit<kind::QuitApps>([&](kind::QuitApps& step) {
        step.applications = applications;
        return true;
    });
}

// The three values replace the whole payload together; a non-finite rate refuses all three,
// including a device change made in the same call.
bool StepEditor::setAudio(const std::optional<QString>& output, const std::optional<QString>& input,
                          const std::optional<double>& sampleRate) {
    return edit<kind::SetAudio>([&](kind::SetAudio& step) {
        if (sampleRate && !std::isfinite(*sampleRate))
            return false;
        step = kind::SetAudio{output, input, sampleRate};
        return true;
    });
}

// As with condition names, the entries follow the order of StepKind's alternatives, and the assert
// checks only the count.
QString StepEditor::title(const StepKind& kind) {
    static const char* const titles[] = {
        "Open App",
        "Open File or Folder",
        "Reveal in File Manager",
        "Open URL",
        "Run Shortcut",
        "Run Command",
        "Run in Terminal",
        "Wait For",
        "Delay",
        "Open Latest File",
        "Quit Apps",
        "Set Sound Devices",
    };
    static_assert(std::size(titles) == std::variant_size_v<StepKind>);
    return QString::fromLatin1(titles[kind.index()]);
}

bool StepEditor::hasCloseAction(const StepKind& kind) {
    return std::holds_alternative<kind::OpenApp>(kind) || std::holds_alternative<kind::OpenPath>(kind) ||
           std::holds_alternative<kind::RevealInFinder>(kind) ||
           std::holds_alternative<kind::OpenLatest>(kind);
}

// Joining with line feeds undoes splitArguments only for arguments that are not empty and hold no
// line break; others split apart or drop on the way back.
QString StepEditor::argumentsText(const QStringList& args) {
    return args.join(QLatin1Char('\n'));
}

QStringList StepEditor::splitArguments(const QString& text) {
    // A carriage return followed by a line feed leaves an empty piece between them, which is
    // dropped like any blank line.
    static const auto isLineBreak = [](QChar c) {
        switch (c.unicode()) {
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
        }
    };
    // The loop runs one step past the end, so the last piece is closed at i == size. Example
    // "a\r\nb": the CR at 1 ends "a" and sets start to 2, the LF at 2 adds nothing and sets start
    // to 3, and the end at 4 adds "b".
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        if (i > start)
            pieces.append(text.mid(start, i - start));
        start = i + 1;
    }
    return pieces;
}

// Trimming lets " 5 " parse as 5.
std::optional<double> StepEditor::parseSeconds(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The shortest text that reads back to the same double, in the given locale: 2.0 shows as "2", and
// 1.5 in a German locale as "1,5".
QString StepEditor::formatSeconds(double seconds, const QLocale& locale) {
    return locale.toString(seconds, 'g', QLocale::FloatingPointShortest);
}

} // namespace tovik
