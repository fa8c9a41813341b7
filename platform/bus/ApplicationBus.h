#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tovik::platform {

// How the command-line tool and the running application find each other on the session bus:
// the application owns the name and serves org.freedesktop.Application at the object path; the
// two notifications are signals of the notification interface with one string argument.
namespace bus {
inline constexpr const char* applicationName = "com.dorvane.dozadazazevav";
inline constexpr const char* objectPath = "/com/dorvane/dozadazazevav";
inline constexpr const char* notificationInterface = "com.dorvane.dozadazazevav";
inline constexpr const char* applicationInterface = "org.freedesktop.Application";
inline constexpr const char* didLaunch = "didLaunch";
inline constexpr const char* statusRequest = "statusRequest";
} // namespace bus

// The client side of the application's bus presence: handing links and files to the running
// application and broadcasting the notifications. One backend is chosen for the process; callers
// never test for null. Every call blocks for at most one round trip to the bus.
class ApplicationBus {
public:
    enum class Delivery {
        Delivered,  // the application took the items
        NotRunning, // nobody owns the application's name
        NoBus,      // there is no session bus to talk on
        Failed,     // the owner did not take them (see reason)
    };
    struct OpenResult {
        Delivery delivery = Delivery::NoBus;
        QString reason; // the bus's account of a failure; empty otherwise
    };

    virtual ~ApplicationBus() = default;

    // Calls Open with the URIs (links, or file URIs) on the application that owns the name. Never
    // starts anything.
    virtual OpenResult open(const QStringList& uris) = 0;
    // Broadcasts the notification with its argument and returns once the bus has it, so the
    // caller may end right after. False when there is no bus; nobody listening is no failure.
    virtual bool post(const QString& notification, const QString& argument) = 0;
    // True when a process other than this one owns the application's name. No bus means the
    // application cannot be reached, which counts as not running.
    virtual bool isApplicationRunning() = 0;

    // The process-wide backend: the session bus's (loaded from its module on first use; without
    // the module, or when the bus's address names only socket files that do not exist, the one
    // without a bus) unless another has been installed. Hold the pointer only
    // for the calls at hand.
    static std::shared_ptr<ApplicationBus> shared();
    // Installs the backend for the whole process (a fake in tests); nullptr restores the session
    // bus backend.
    static void setShared(std::shared_ptr<ApplicationBus> backend);
};

// Whether a session bus may be reached at all: an address that names more than socket files that
// are not there, or, without an address, the per-user socket. Without either, the bus libraries
// would fall back to X11 auto-launching, which leaves a stray bus daemon behind.
bool sessionBusMayBeReached();

// The session bus of DBUS_SESSION_BUS_ADDRESS; a missing or unreachable bus is the NoBus state.
std::shared_ptr<ApplicationBus> createSessionApplicationBus();

// A backend for a process that must never reach another: nothing runs, nothing is posted.
class NoApplicationBus final : public ApplicationBus {
public:
    OpenResult open(const QStringList&) override { return {Delivery::NoBus, {}}; }
    bool post(const QString&, const QString&) override { return false; }
    bool isApplicationRunning() override { return false; }
};

} // namespace tovik::platform
