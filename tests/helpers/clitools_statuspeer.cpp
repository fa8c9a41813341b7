// Stands in for the running application in the status command's tests: owns the application's
// bus name and answers each statusRequest signal by writing the status file from a template, in
// which every "@NOW@" becomes the current time in seconds since 1970 (with milliseconds).
//
//   clitools_statuspeer <status-file> <template-file>
//   clitools_statuspeer <status-file> --silent
//
// --silent owns the name and never answers. It prints "ready" once the name is owned and the
// signal is watched, prints "request" for every request seen, and runs until a signal ends it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QSaveFile>

#include <cstdio>

namespace {

class StatusPeer : public QObject {
    Q_OBJECT

public:
    StatusPeer(QString statusFile, QString templateText, bool silent)
        : m_statusFile(std::move(statusFile)), m_template(std::move(templateText)), m_silent(silent) {}

public Q_SLOTS:
    void requested(const QDBusMessage&) {
        std::fputs("request\n", stdout);
        std::fflush(stdout);
        if (m_silent)
            return;
        QString text = m_template;
        text.replace(QStringLiteral("@NOW@"),
                     QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 'f', 3));
        // Written whole, as the application does, so the tool never reads half a file.
        QSaveFile file(m_statusFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    }

private:
    QString m_statusFile;
    QString m_template;
    bool m_silent;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 2) {
        std::fputs("usage: clitools_statuspeer <status-file> <template-file|--silent>\n", stderr);
        return 2;
    }
    const bool silent = arguments.at(1) == QLatin1String("--silent");
    QString templateText;
    if (!silent) {
        QFile file(arguments.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fputs("can't read the template\n", stderr);
            return 2;
        }
        templateText = QString::fromUtf8(file.readAll());
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    StatusPeer peer(arguments.at(0), templateText, silent);
    if (!bus.isConnected() ||
        !bus.connect(QString(), QString(), QStringLiteral("com.dorvane.dozadazazevav"),
                     QStringLiteral("statusRequest"), &peer, SLOT(requested(QDBusMessage))) ||
        !bus.registerService(QStringLiteral("com.dorvane.dozadazazevav"))) {
        std::fputs("can't own the application's name\n", stderr);
        return 2;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

#include "clitools_statuspeer.moc"
