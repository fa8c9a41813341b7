#pragma once

#include "core/model/Condition.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace tovik {

// The kind pickers of a wait's condition and of a step's guard. Reading maps the held condition
// to an item of the picker; writing replaces the whole condition by the chosen kind's start value.
// A condition the picker does not offer (a hand-edited file can hold one) is shown as a read-only
// item naming it, so the person sees what the step really does and can still choose another kind.

// The port fields of both editors: digits in the person's locale, never grouped, 1 to 65535.
namespace conditionport {
QString format(qint64 port, const QLocale& locale);
std::optional<qint64> parse(const QString& text, const QLocale& locale);
} // namespace conditionport

// The name a condition goes by in the pickers ("Port is free").
QString conditionName(const Condition& condition);

class ConditionField final {
public:
    enum class Kind { Port, Command, App, Path };
    static const QList<Kind>& allKinds();
    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString& raw);

    // None for a condition this picker does not offer.
    static std::optional<Kind> kindOf(const Condition& condition);
    static Condition startValue(Kind kind);
    // The picker's items: the kinds, then the held condition's own name when it is none of them.
    static QStringList items(const Condition& held);
    static int currentIndex(const Condition& held);
    // The condition after item `index` is chosen; none when nothing changes (the read-only item).
    static std::optional<Condition> choose(const Condition& held, int index);
};

class OnlyIfField final {
public:
    enum class Kind { Always, RepoClean, PortFree, AppNotRunning, PathExists, PathMissing };
    static const QList<Kind>& allKinds();
    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString& raw);

    // Always for no guard; none for a guard this picker does not offer.
    static std::optional<Kind> kindOf(const std::optional<Condition>& guard);
    // The guard a kind starts with; the path kinds start at the default folder and without one
    // there is no guard.
    static std::optional<Condition> startValue(Kind kind, const std::optional<FileUrl>& defaultFolder);
    static QStringList items(const std::optional<Condition>& held);
    static int currentIndex(const std::optional<Condition>& held);
    // The guard after item `index` is chosen; unchanged for the read-only item.
    static std::optional<Condition> choose(const std::optional<Condition>& held, int index,
                                           const std::optional<FileUrl>& defaultFolder);
};

// A payload edit keeps the held case and replaces its value; none when the edit is refused
// (a port out of range, an empty path) or the case holds no such value.
std::optional<Condition> withPort(const Condition& held, const QString& text, const QLocale& locale);
std::optional<Condition> withText(const Condition& held, const QString& text);
std::optional<Condition> withPath(const Condition& held, const std::optional<FileUrl>& path);

} // namespace tovik
