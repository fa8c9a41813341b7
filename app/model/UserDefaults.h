#pragma once

#include "core/model/Workspace.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>

class QSettings;

// The application's user defaults: where they are kept, their keys, and how a stored value is
// read back. Values come from a file people and older versions may have written, so every reader
// falls back instead of failing.
namespace tovik::UserDefaults {

inline constexpr const char* organisation = "dorvane";
inline constexpr const char* application = "dozadazazevav";

inline constexpr const char* centersOnShortcutKey = "centersOnShortcut";
inline constexpr const char* launcherLayoutKey = "launcherLayout";
inline constexpr const char* lastLaunchedKey = "lastLaunched";
inline constexpr const char* hasSeenWelcomeKey = "hasSeenWelcome";
inline constexpr const char* toldAboutAccessibilityKey = "toldAboutAccessibilityAfterLaunch";
inline constexpr const char* hotKeyKey = "hotKey";
// The ids of workspaces that came from other programs and that the person has not acted on yet
// (see AppModel): kept here rather than in workspaces.json, whose format the tool, scripts and
// other machines share.
inline constexpr const char* unconfirmedWorkspacesKey = "unconfirmedWorkspaces";

// The settings file of this user ($XDG_CONFIG_HOME/dorvane/dozadazazevav.conf).
std::unique_ptr<QSettings> open();

QVariant value(const char* key);
void setValue(const char* key, const QVariant& value);

// A missing value is false.
bool readBool(const QVariant& stored);
// True only for exactly "slim"; anything else, and a missing value, is the full layout.
bool readsAsSlimLayout(const QVariant& stored);
// Workspace UUID text to seconds since 1970. A single value that is not a number, or a stored
// value that is not a dictionary, gives an empty map.
QHash<QString, double> readLastLaunched(const QVariant& stored);
QVariant lastLaunchedValue(const QHash<QString, double>& lastLaunched);

// UUID texts to ids; anything else in the list, or a value that is no list, is left out.
QSet<QUuid> readUuidSet(const QVariant& stored);
QVariant uuidSetValue(const QSet<QUuid>& ids);

// Control-Option-Command-K.
inline constexpr KeyCombo defaultLauncherHotKey{40, KeyCombo::control | KeyCombo::option | KeyCombo::command};
// Compact JSON {"keyCode":…,"modifiers":…}; the default combination when missing or not decodable.
KeyCombo readHotKey(const QVariant& stored);
QByteArray hotKeyValue(const KeyCombo& combo);

} // namespace tovik::UserDefaults
