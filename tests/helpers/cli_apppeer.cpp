// Stands in for the running application on the session bus in the command-line tool's tests:
// owns the application's name, serves org.freedesktop.Application at its object path and
// appends one line per event to the record file, flushed at once:
//
//   open <uri>            for each URI of an Open call
//   activate              for an Activate call
//   signal <name> <arg>   for each notification signal seen on the bus
//
// It prints "ready" on standard output once the name is owned and the signals are watched, and
// runs until a signal ends it. With --refuse it answers Open with an error instead.
//
//   cli_apppeer [--refuse] <record-file>
//   cli_apppeer --started <record-file> [arguments...]
//
// The second form stands for the application's executable started by its desktop entry: it
// appends "started <argument>" for each argument and ends.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QVariantMap>

#include <cstdio>

namespace {

void record(const QString& path, const QString& line) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

class ApplicationPeer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationPeer(QString recordFile, bool refuse)
        : m_recordFile(std::move(recordFile)), m_refuse(refuse) {}

public Q_SLOTS:
    void Activate(const QVariantMap&) { record(m_recordFile, QStringLiteral("activate")); }
    void Open(const QStringList& uris, const QVariantMap&) {
        if (m_refuse) {
            sendErrorReply(QStringLiteral("com.dorvane.Test.Refused"), QStringLiteral("not now"));
            return;
        }
        for (const QString& uri : uris)
            record(m_recordFile, QStringLiteral("open ") + uri);
    }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}

private Q_SLOTS:
    void notified(const QDBusMessage& message) {
        const QVariantList arguments = message.arguments();
        record(m_recordFile,
               QStringLiteral("signal %1 %2")
                   .arg(message.member(), arguments.isEmpty() ? QString() : arguments.first().toString()));
    }

private:
    QString m_recordFile;
    bool m_refuse;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--started")) {
        const QString recordFile = arguments.value(1);
        for (const QString& argument : arguments.mid(2))
            record(recordFile, QStringLiteral("started ") + argument);
        return 0;
    }
    const bool refuse = arguments.removeAll(QStringLiteral("--refuse")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: cli_apppeer [--refuse] <record-file>\n");
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cli_apppeer: no session bus\n");
        return 1;
    }
    ApplicationPeer peer(arguments.first(), refuse);
    const QString path = QStringLiteral("/com/dorvane/dozadazazevav");
    const QString interface = QStringLiteral("com.dorvane.dozadazazevav");
    if (!bus.registerObject(path, &peer, QDBusConnection::ExportAllSlots))
        return 1;
    for (const char* name : {"didLaunch", "statusRequest"}) {
        bus.connect(QString(), path, interface, QLatin1String(name), &peer, SLOT(notified(QDBusMessage)));
    }
    if (bus.interface()->registerService(
            QStringLiteral("com.dorvane.dozadazazevav"), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement) != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "cli_apppeer: the name is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "cli_apppeer.moc"
