#pragma once

#include "core/model/Workspace.h"

#include <QString>

#include <optional>

namespace tovik {

// The application's global shortcuts as a recorder sees them: all of them are switched off while
// it records, so a combination already in use reaches the recorder instead of firing, and switched
// on again when it stops.
class HotKeySwitch {
public:
    virtual ~HotKeySwitch() = default;
    virtual void suspendHotKeys() = 0;
    virtual void resumeHotKeys() = 0;
};

// The launcher's own shortcut as the General settings change it.
class LauncherHotKeys : public HotKeySwitch {
public:
    // None when the combination took; otherwise the sentence saying why not, and the previous
    // shortcut stays registered.
    virtual std::optional<QString> setLauncherHotKey(const KeyCombo& combo) = 0;
};

} // namespace tovik
