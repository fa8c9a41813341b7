#pragma once

#include "core/model/Condition.h"
#include "core/model/StepKind.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace tovik {

// A keyboard shortcut: a virtual key code and a modifier mask in the stored hot-key encoding.
struct KeyCombo {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;
    bool operator==(const KeyCombo&) const = default;
};

// A saved window rectangle in screen coordinates (origin top-left, y down).
struct WindowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WindowFrame&) const = default;
};

struct Step {
    using Kind = StepKind;

    // What closing the workspace does to what a step opened.
    enum class CloseAction { CloseWindows, Quit, Leave };
    static const QList<CloseAction>& allCloseActions();
    static QString rawValue(CloseAction action);
    static std::optional<CloseAction> closeActionFromRaw(const QString& raw);

    QUuid id;
    bool enabled = true;
    Kind kind;
    std::optional<CloseAction> onClose;
    std::optional<Condition> onlyIf;
    std::optional<WindowFrame> windowFrame;
    // Members of the step's object this version does not know, kept as they were read so a
    // hand-edited file keeps them through every save.
    QJsonObject unknownKeys;

    bool operator==(const Step&) const = default;
};

struct Workspace {
    QUuid id;
    QString name;
    std::optional<QString> symbol;
    QList<Step> steps;
    std::optional<QString> closeCommand;
    std::optional<KeyCombo> hotKey;
    std::optional<bool> keepAwake;
    std::optional<QString> color;
    // Members of the workspace's object this version does not know, kept as they were read.
    QJsonObject unknownKeys;

    bool operator==(const Workspace&) const = default;
};

inline size_t qHash(Step::CloseAction action, size_t seed = 0) {
    return ::qHash(static_cast<int>(action), seed);
}
size_t qHash(const KeyCombo& combo, size_t seed = 0);
size_t qHash(const WindowFrame& frame, size_t seed = 0);
size_t qHash(const Step& step, size_t seed = 0);
size_t qHash(const Workspace& workspace, size_t seed = 0);

} // namespace tovik
