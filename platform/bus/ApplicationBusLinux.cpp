#include "platform/bus/ApplicationBus.h"

#include <QByteArray>

#include <gio/gio.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace tovik::platform {

namespace {

// Long enough for an application that is busy starting up; short enough that a hung owner does
// not leave a person waiting on the tool.
constexpr int callTimeoutMs = 10'000;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// A connection of its own for each exchange, closed when done: the tool ends right after, and a
// connection shared with the rest of the process would still be reading from the bus while the
// process tears itself down.
class Connection final {
public:
    Connection() {
        if (!sessionBusMayBeReached())
            return;
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!address) {
            m_error.reset(error);
            return;
        }
        m_connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        if (!m_connection)
            m_error.reset(error);
        else
            g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    }
    ~Connection() {
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    GDBusConnection* get() const { return m_connection; }

private:
    GDBusConnection* m_connection = nullptr;
    ErrorPtr m_error;
};

class SessionApplicationBus final : public ApplicationBus {
public:
    OpenResult open(const QStringList& uris) override {
        Connection connection;
        if (!connection.get())
            return {Delivery::NoBus, {}};

        std::vector<QByteArray> encoded;
        for (const QString& uri : uris)
            encoded.push_back(uri.toUtf8());
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        for (const QByteArray& uri : encoded)
            g_variant_builder_add(&list, "s", uri.constData());
        GVariantBuilder platformData;
        g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));

        GError* error = nullptr;
        // The application is started by its desktop entry, never by bus activation behind our back.
        GVariant* reply = g_dbus_connection_call_sync(
            connection.get(), bus::applicationName, bus::objectPath, bus::applicationInterface, "Open",
            g_variant_new("(asa{sv})", &list, &platformData), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
            callTimeoutMs, nullptr, &error);
        if (reply) {
            g_variant_unref(reply);
            return {Delivery::Delivered, {}};
        }
        const ErrorPtr failure(error);
        if (g_dbus_error_is_remote_error(failure.get())) {
            gchar* name = g_dbus_error_get_remote_error(failure.get());
            const QByteArray remote(name);
            g_free(name);
            if (remote == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                remote == "org.freedesktop.DBus.Error.NameHasNoOwner")
                return {Delivery::NotRunning, {}};
        }
        return {Delivery::Failed, QString::fromUtf8(failure->message)};
    }

    bool post(const QString& notification, const QString& argument) override {
        Connection connection;
        if (!connection.get())
            return false;
        const QByteArray member = notification.toUtf8();
        const QByteArray value = argument.toUtf8();
        if (!g_dbus_connection_emit_signal(connection.get(), nullptr, bus::objectPath,
                                           bus::notificationInterface, member.constData(),
                                           g_variant_new("(s)", value.constData()), nullptr))
            return false;
        // Sent before the connection closes and the caller ends.
        return g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    }

    bool isApplicationRunning() override {
        Connection connection;
        if (!connection.get())
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", bus::applicationName), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr);
        if (!reply)
            return false; // nobody owns the name
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
        // The tool is the application's own executable reached through a link; it must never take
        // itself for the running application.
        return pid != static_cast<guint32>(::getpid());
    }
};

} // namespace

std::shared_ptr<ApplicationBus> createSessionApplicationBus() {
    return std::make_shared<SessionApplicationBus>();
}

} // namespace tovik::platform
