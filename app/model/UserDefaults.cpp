/*
 * Reads and writes this user's settings through a QSettings opened afresh for each call, and turns
 * stored values into the application's types and back. Each reader checks the stored value's type
 * before using it and returns a fallback (false, the full layout, an empty map or set, the default
 * hot key) when the type is not one it expects. The writers give the forms the readers accept.
 */
#include "app/model/UserDefaults.h"

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceJson.h"

#include <QJsonDocument>
#include <QSettings>

namespace tovik::UserDefaults {

// A new QSettings for each call, so value() and setValue() each open one and let it go when they
// return.
std::unique_ptr<QSettings> open() {
    return std::make_unique<QSettings>(QString::fromLatin1(organisation), QString::fromLatin1(application));
}

QVariant value(const char* key) {
    return open()->value(QString::fromLatin1(key));
}

void setValue(const char* key, const QVariant& value) {
    open()->setValue(QString::fromLatin1(key), value);
}

bool readBool(const QVariant& stored) {
    return stored.isValid() && stored.toBool();
}

// Only a QString counts: a byte array or any other type holding the same text reads as the full
// layout.
bool readsAsSlimLayout(const QVariant& stored) {
    return stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String("slim");
}

namespace {

// Bool is not in the list, so a stored true or false among the values makes readLastLaunched give
// an empty map.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// A QVariantHash is copied into a QVariantMap first, so both dictionary forms pass one check:
// {"a": 3, "b": "x"} gives an empty map, not {"a": 3}.
QHash<QString, double> readLastLaunched(const QVariant& stored) {
    QVariantMap map;
    if (stored.typeId() == QMetaType::QVariantMap)
        map = stored.toMap();
    else if (stored.typeId() == QMetaType::QVariantHash)
        for (auto [key, value] : stored.toHash().asKeyValueRange())
            map.insert(key, value);
    else
        return {};
    QHash<QString, double> result;
    for (auto [key, value] : map.asKeyValueRange()) {
        // One stray value makes the whole dictionary unreadable, as it always has: the order of
        // the open workspaces then falls back to their names.
        if (!isNumber(value))
            return {};
        result.insert(key, value.toDouble());
    }
    return result;
}

QVariant lastLaunchedValue(const QHash<QString, double>& lastLaunched) {
    QVariantMap map;
    for (auto [key, seconds] : lastLaunched.asKeyValueRange())
        map.insert(key, seconds);
    return map;
}

// A single QString is accepted too: toStringList makes it a list of one, so one stored UUID text
// reads as a set of one.
QSet<QUuid> readUuidSet(const QVariant& stored) {
    QSet<QUuid> ids;
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList &&
        stored.typeId() != QMetaType::QString)
        return ids;
    for (const QString& text : stored.toStringList()) {
        if (const std::optional<QUuid> id = parseUuid(text))
            ids.insert(*id);
    }
    return ids;
}

QVariant uuidSetValue(const QSet<QUuid>& ids) {
    QStringList texts;
    for (const QUuid& id : ids)
        texts.append(uuidText(id));
    // Sorted so that the same set is always written as the same list, whatever order the set
    // iterates in.
    texts.sort();
    return texts;
}

KeyCombo readHotKey(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QByteArray && stored.typeId() != QMetaType::QString)
        return defaultLauncherHotKey;
    try {
        return coding::decodeKeyCombo(json::parse(stored.toByteArray()));
    } catch (const json::DecodingError&) {
        return defaultLauncherHotKey;
    }
}

QByteArray hotKeyValue(const KeyCombo& combo) {
    return QJsonDocument(coding::encode(combo)).toJson(QJsonDocument::Compact);
}

} // namespace tovik::UserDefaults
