#pragma once

#include <QString>
#include <QUuid>

// The tool's way to the application: links and files are handed to the running application on
// the session bus, or start the application (its desktop entry) with them when it does not run;
// a launch made by the tool is announced on the bus.
namespace tovik::AppBridge {

// The desktop id the application is installed under.
inline constexpr const char* desktopId = "com.dorvane.dozadazazevav";

enum class Handover {
    Delivered,    // the running application took it
    Started,      // the application was started with it
    NotInstalled, // it does not run and no desktop entry starts it
    Unreachable,  // no session bus, the application refused, or it could not be started
};

// Hands a link ("dozadazazevav://show") or a file URI to the application. Returns at once: the
// application does the work and reports through its own notifications.
Handover handToApplication(const QString& uri);

// Tells a running application that the tool launched the workspace; nothing when none runs.
void postDidLaunch(const QUuid& workspaceID);

} // namespace tovik::AppBridge
