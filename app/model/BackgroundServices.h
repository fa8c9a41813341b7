#pragma once

#include <QDBusConnection>

namespace tovik {

class AppModel;
struct AppModelServices;

// The application's background work, wired to the real desktop. The shell calls the first
// while it builds the model and the second once launching has finished.
namespace BackgroundServices {

// Fills the model's hooks for the open-status refresh, the listener scan, the panel's refresh
// loop and the command-line tool's notices on the session bus. Notices count from processes
// running the program file at `toolExecutable`; empty, this process's own.
void install(AppModelServices& services, QDBusConnection sessionBus, const QString& toolExecutable = {});

// Keep-awake through the desktop's inhibitors, logind's sleep, lock and seat changes, the
// hidden panel's minute loop and the pause on quitting. The objects it makes live as long as
// the model.
void start(AppModel& model, QDBusConnection sessionBus, QDBusConnection systemBus);

} // namespace BackgroundServices

} // namespace tovik
