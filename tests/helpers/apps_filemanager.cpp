// A file manager on the session bus for the reveal tests: owns org.freedesktop.FileManager1,
// appends the items of every ShowItems call (one line per call, items separated by spaces) to
// the file named by its argument, prints "ready" once it owns the name, and runs until ended.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManager(QString log) : m_log(std::move(log)) {}

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        QFile file(m_log);
        if (file.open(QIODevice::Append)) {
            file.write(uris.join(QLatin1Char(' ')).toUtf8() + '\n');
            file.close();
        }
    }
    void ShowFolders(const QStringList& uris, const QString& startupId) { ShowItems(uris, startupId); }

private:
    QString m_log;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FileManager manager(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "apps_filemanager.moc"
