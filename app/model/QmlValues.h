#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// Optional texts cross into QML as null (or undefined) for none.
namespace tovik::qml {

inline std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

inline QVariant textOrNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

} // namespace tovik::qml
