/*
 * Translates between the stored Condition variant and the two kind pickers, plus the port, text
 * and path fields under them. Each picker class lists its kinds in one fixed order, so a kind's
 * position in allKinds is also its item index. items, currentIndex and choose all rely on that
 * order, and a held condition the picker does not offer takes the index one past the last kind.
 * Choosing a kind replaces the whole condition with its start value, while withPort, withText and
 * withPath keep the held case and swap only its payload. Port text goes through conditionport in
 * both directions, so display and parsing share the locale and neither groups digits.
 */
#include "app/settings/steps/ConditionFields.h"

#include <QStringList>

namespace tovik {

namespace conditionport {

// Grouping is turned off on a copy, so the caller's locale keeps its own options; in an English
// locale port 8080 shows as "8080" rather than "8,080".
QString format(qint64 port, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(port);
}

// Surrounding spaces are trimmed before the locale parses. Text that does not parse, or a number
// outside 1 to 65535, gives none, so "0" and "70000" are refused just as "abc" is.
std::optional<qint64> parse(const QString& text, const QLocale& locale) {
    bool ok = false;
    const qint64 port = locale.toLongLong(text.trimmed(), &ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace conditionport

// The array is indexed by the variant's alternative index, so its entries must follow the order of
// Condition::Value's alternatives; the static_assert catches a change in count, not a reordering.
QString conditionName(const Condition& condition) {
    static const char* const names[] = {
        "Port responds",     "Command succeeds", "App is running",  "Port is free",
        "App isn't running", "Path exists",      "Path is missing", "Repo has no uncommitted changes",
    };
    static_assert(std::size(names) == std::variant_size_v<Condition::Value>);
    return QString::fromLatin1(names[condition.value.index()]);
}

// This order is the order of the picker's items, and currentIndex finds a kind's item with indexOf
// on this list, so reordering moves items without touching stored data.
const QList<ConditionField::Kind>& ConditionField::allKinds() {
    static const QList<Kind> kinds{Kind::Port, Kind::Command, Kind::App, Kind::Path};
    return kinds;
}

// fromRawValue matches against these exact strings, so a change here changes which text maps back
// to a kind.
QString ConditionField::rawValue(Kind kind) {
    switch (kind) {
    case Kind::Port:
        return QStringLiteral("Port responds");
    case Kind::Command:
        return QStringLiteral("Command succeeds");
    case Kind::App:
        return QStringLiteral("App is running");
    case Kind::Path:
        return QStringLiteral("Drive or folder exists");
    }
    return {};
}

// A linear search over the four kinds; any other text, including the name of the read-only item,
// gives none.
std::optional<ConditionField::Kind> ConditionField::fromRawValue(const QString& raw) {
    for (Kind kind : allKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// Only these four cases map to a kind; every other case, such as PortFree or RepoClean, gives none
// and is shown as the read-only item.
std::optional<ConditionField::Kind> ConditionField::kindOf(const Condition& condition) {
    if (std::holds_alternative<Condition::Port>(condition.value))
        return Kind::Port;
    if (std::holds_alternative<Condition::CommandSucceeds>(condition.value))
        return Kind::Command;
    if (std::holds_alternative<Condition::AppRunning>(condition.value))
        return Kind::App;
    if (std::holds_alternative<Condition::PathExists>(condition.value))
        return Kind::Path;
    return std::nullopt;
}

// Port breaks out of the switch and reaches the return at the end, so it starts at port 3000; the
// command and app kinds start with empty payloads.
Condition ConditionField::startValue(Kind kind) {
    switch (kind) {
    case Kind::Port:
        break;
    case Kind::Command:
        return Condition{Condition::CommandSucceeds{}};
    case Kind::App:
        return Condition{Condition::AppRunning{}};
    case Kind::Path:
        // Where removable drives appear on this system.
        return Condition{Condition::PathExists{FileUrl::fromLocalPath(QStringLiteral("/media"), true)}};
    }
    return Condition{Condition::Port{3000}};
}

// Example: a wait holding PathMissing gets the four kind names and then "Path is missing" as a
// fifth item.
QStringList ConditionField::items(const Condition& held) {
    QStringList items;
    for (Kind kind : allKinds())
        items << rawValue(kind);
    if (!kindOf(held))
        items << conditionName(held);
    return items;
}

// For a condition of no offered kind the result is allKinds().size(), 4, which is exactly the
// index of the extra item that items appends.
int ConditionField::currentIndex(const Condition& held) {
    const std::optional<Kind> kind = kindOf(held);
    return kind ? int(allKinds().indexOf(*kind)) : int(allKinds().size());
}

// Index 4 (the read-only item) or any out-of-range index gives none. So does choosing the held
// kind when the held value equals its start value: choosing Port while holding Port{3000} changes
// nothing, while holding Port{8080} resets it to 3000.
std::optional<Condition> ConditionField::choose(const Condition& held, int index) {
    if (index < 0 || index >= allKinds().size())
        return std::nullopt;
    const Condition chosen = startValue(allKinds().at(index));
    if (chosen == held)
        return std::nullopt;
    return chosen;
}

// Always comes first, so a step with no guard selects item 0.
const QList<OnlyIfField::Kind>& OnlyIfField::allKinds() {
    static const QList<Kind> kinds{Kind::Always,        Kind::RepoClean,  Kind::PortFree,
                                   Kind::AppNotRunning, Kind::PathExists, Kind::PathMissing};
    return kinds;
}

QString OnlyIfField::rawValue(Kind kind) {
    switch (kind) {
    case Kind::Always:
        return QStringLiteral("Always run");
    case Kind::RepoClean:
        return QStringLiteral("Repo has no uncommitted changes");
    case Kind::PortFree:
        return QStringLiteral("Port is free");
    case Kind::AppNotRunning:
        return QStringLiteral("App isn't running");
    case Kind::PathExists:
        return QStringLiteral("Path exists");
    case Kind::PathMissing:
        return QStringLiteral("Path is missing");
    }
    return {};
}

std::optional<OnlyIfField::Kind> OnlyIfField::fromRawValue(const QString& raw) {
    for (Kind kind : allKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// No guard is the Always kind. A guard case not listed here, such as Port, falls through to none
// and becomes the read-only item.
std::optional<OnlyIfField::Kind> OnlyIfField::kindOf(const std::optional<Condition>& guard) {
    if (!guard)
        return Kind::Always;
    const Condition::Value& value = guard->value;
    if (std::holds_alternative<Condition::RepoClean>(value))
        return Kind::RepoClean;
    if (std::holds_alternative<Condition::PortFree>(value))
        return Kind::PortFree;
    if (std::holds_alternative<Condition::AppNotRunning>(value))
        return Kind::AppNotRunning;
    if (std::holds_alternative<Condition::PathExists>(value))
        return Kind::PathExists;
    if (std::holds_alternative<Condition::PathMissing>(value))
        return Kind::PathMissing;
    return std::nullopt;
}

// PortFree and AppNotRunning start with fixed values; the three path kinds break out and need the
// default folder. Without one, or with an empty one, they return none, which is no guard at all,
// the same as Always.
std::optional<Condition> OnlyIfField::startValue(Kind kind, const std::optional<FileUrl>& defaultFolder) {
    switch (kind) {
    case Kind::Always:
        return std::nullopt;
    case Kind::PortFree:
        return Condition{Condition::PortFree{3000}};
    case Kind::AppNotRunning:
        return Condition{Condition::AppNotRunning{}};
    case Kind::RepoClean:
    case Kind::PathExists:
    case Kind::PathMissing:
        break;
    }
    if (!defaultFolder || defaultFolder->isEmpty())
        return std::nullopt;
    if (kind == Kind::RepoClean)
        return Condition{Condition::RepoClean{*defaultFolder}};
    if (kind == Kind::PathExists)
        return Condition{Condition::PathExists{*defaultFolder}};
    return Condition{Condition::PathMissing{*defaultFolder}};
}

// kindOf gives none only for a guard that is present, since no guard maps to Always, so held is
// dereferenced only when it holds a value.
QStringList OnlyIfField::items(const std::optional<Condition>& held) {
    QStringList items;
    for (Kind kind : allKinds())
        items << rawValue(kind);
    if (!kindOf(held))
        items << conditionName(*held);
    return items;
}

// For a guard this picker does not offer, the index is 6, the extra item.
int OnlyIfField::currentIndex(const std::optional<Condition>& held) {
    const std::optional<Kind> kind = kindOf(held);
    return kind ? int(allKinds().indexOf(*kind)) : int(allKinds().size());
}

// An out-of-range index, including the read-only item, returns the held guard unchanged. Unlike
// ConditionField::choose, choosing the current kind again restarts it from its start value.
std::optional<Condition> OnlyIfField::choose(const std::optional<Condition>& held, int index,
                                             const std::optional<FileUrl>& defaultFolder) {
    if (index < 0 || index >= allKinds().size())
        return held;
    return startValue(allKinds().at(index), defaultFolder);
}

// Only Port and PortFree carry a port. Text that does not parse or lies out of range gives none
// before the case is even checked, so the held condition stays.
std::optional<Condition> withPort(const Condition& held, const QString& text, const QLocale& locale) {
    const std::optional<qint64> port = conditionport::parse(text, locale);
    if (!port)
        return std::nullopt;
    if (std::holds_alternative<Condition::Port>(held.value))
        return Condition{Condition::Port{*port}};
    if (std::holds_alternative<Condition::PortFree>(held.value))
        return Condition{Condition::PortFree{*port}};
    return std::nullopt;
}

// Empty text is accepted; only the three cases that carry text are changed, any other gives none.
std::optional<Condition> withText(const Condition& held, const QString& text) {
    if (std::holds_alternative<Condition::CommandSucceeds>(held.value))
        return Condition{Condition::CommandSucceeds{text}};
    if (std::holds_alternative<Condition::AppRunning>(held.value))
        return Condition{Condition::AppRunning{text}};
    if (std::holds_alternative<Condition::AppNotRunning>(held.value))
        return Condition{Condition::AppNotRunning{text}};
    return std::nullopt;
}

// An absent or empty path is refused, so a path condition edited here always keeps a non-empty
// path.
std::optional<Condition> withPath(const Condition& held, const std::optional<FileUrl>& path) {
    if (!path || path->isEmpty())
        return std::nullopt;
    if (std::holds_alternative<Condition::PathExists>(held.value))
        return Condition{Condition::PathExists{*path}};
    if (std::holds_alternative<Condition::PathMissing>(held.value))
        return Condition{Condition::PathMissing{*path}};
    if (std::holds_alternative<Condition::RepoClean>(held.value))
        return Condition{Condition::RepoClean{*path}};
    return std::nullopt;
}

} // namespace tovik
