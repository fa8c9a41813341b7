#pragma once

#include "platform/applications/ProcessTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace tovik::test {

// Data folders of the test's own, with test desktop entries whose programs are copies of the
// recorder helper, installed in the environment for the life of the object. GIO reads its
// folders once per process, so a test program builds one fixture before it asks GIO anything.
// Every process a test starts is handed to adopt(), and only those are ever signalled.
class DesktopFixture final {
public:
    enum class Folder { User, System };

    DesktopFixture() {
        for (const char* folder :
             {"user/applications", "system/applications", "config", "config-dirs", "records", "bin", "work"})
            QDir(m_dir.path()).mkpath(QLatin1String(folder));
        // The machine's MIME database, so that content types are known; never its applications.
        QFile::link(QStringLiteral("/usr/share/mime"), path(QStringLiteral("system/mime")));
        set("XDG_DATA_HOME", path(QStringLiteral("user")));
        set("XDG_DATA_DIRS", path(QStringLiteral("system")));
        set("XDG_CONFIG_HOME", path(QStringLiteral("config")));
        set("XDG_CONFIG_DIRS", path(QStringLiteral("config-dirs")));
        // QSettings reads the configuration folder once per process: told here, and again when
        // the fixture goes, so that the user defaults of a later test are not written into this
        // folder after it was removed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path(QStringLiteral("config")));
        set("APPS_RECORD_DIR", recordDir());
        m_env.push_back(std::make_unique<ScopedEnv>("TERMINAL", std::nullopt));
    }

    ~DesktopFixture() {
        for (const auto& [pid, ticks] : m_adopted) {
            if (platform::ProcessTable::startTicks(pid) == ticks)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        // Restored in reverse, so that a variable set twice gets its first value back.
        while (!m_env.empty())
            m_env.pop_back();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString recordDir() const { return path(QStringLiteral("records")); }
    QString applications(Folder folder) const {
        return path(folder == Folder::User ? QStringLiteral("user/applications")
                                           : QStringLiteral("system/applications"));
    }

    void set(const char* name, const QString& value) {
        m_env.push_back(std::make_unique<ScopedEnv>(name, value.toLocal8Bit()));
    }

    // A program of its own for each application (a copy of the recorder), so that processes
    // are told apart by their executable.
    QString program(const QString& name) {
        const QString target = path(QStringLiteral("bin/") + name);
        if (!QFile::exists(target))
            QFile::copy(helperPath(QStringLiteral("apps_recorder")), target);
        return target;
    }

    QString writeFile(const QString& relative, const QByteArray& content, bool executable = false) {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        return target;
    }

    // Writes applications/<relativePath> in the folder: a [Desktop Entry] group of type
    // Application with the given lines.
    QString addEntry(Folder folder, const QString& relativePath, const QStringList& lines) {
        QByteArray content = "[Desktop Entry]\nType=Application\n";
        for (const QString& line : lines)
            content += line.toUtf8() + '\n';
        const QString target = QDir(applications(folder)).filePath(relativePath);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return target;
    }

    // An entry named `name` whose Exec starts its own recorder program, followed by `execTail`.
    QString addRecorder(Folder folder, const QString& id, const QString& name, const QString& execTail = {},
                        const QStringList& extraLines = {}) {
        QString exec = program(id) + QStringLiteral(" --record-dir=") + recordDir();
        if (!execTail.isEmpty())
            exec += QLatin1Char(' ') + execTail;
        return addEntry(folder, id + QStringLiteral(".desktop"),
                        QStringList{QStringLiteral("Name=") + name, QStringLiteral("Exec=") + exec} +
                            extraLines);
    }

    // The default application of a MIME type or URI scheme handler ("x-scheme-handler/https").
    void setDefault(const QString& type, const QString& id) {
        m_defaults.insert(type, id + QStringLiteral(".desktop"));
        QByteArray content = "[Default Applications]\n";
        for (auto it = m_defaults.constBegin(); it != m_defaults.constEnd(); ++it)
            content += it.key().toUtf8() + '=' + it.value().toUtf8() + ";\n";
        writeFile(QStringLiteral("config/mimeapps.list"), content);
    }

    // Signals are sent only to processes handed in here, and only while the pid still names the
    // process that was handed in.
    void adopt(qint64 pid) {
        if (auto ticks = platform::ProcessTable::startTicks(pid))
            m_adopted.append({pid, *ticks});
    }

    // The record the recorder with that pid wrote; waits for it up to 10 s.
    QJsonObject record(qint64 pid) const {
        const QString file = QDir(recordDir()).filePath(QString::number(pid) + QStringLiteral(".json"));
        for (int i = 0; i < 200 && !QFile::exists(file); ++i)
            QTest::qWait(50);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(in.readAll()).object();
    }

    // Every record written so far, oldest pid first.
    QList<QJsonObject> records() const {
        QList<QJsonObject> found;
        const QFileInfoList files = QDir(recordDir()).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
        for (const QFileInfo& info : files) {
            QFile in(info.filePath());
            if (in.open(QIODevice::ReadOnly))
                found.append(QJsonDocument::fromJson(in.readAll()).object());
        }
        std::sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("pid")).toInteger() < b.value(QStringLiteral("pid")).toInteger();
        });
        return found;
    }

    // Waits until `count` records exist (up to 10 s) and returns them.
    QList<QJsonObject> waitForRecords(qsizetype count) const {
        for (int i = 0; i < 200 && records().size() < count; ++i)
            QTest::qWait(50);
        return records();
    }

    void clearRecords() {
        QDir records(recordDir());
        for (const QString& name : records.entryList(QDir::Files))
            records.remove(name);
    }

    static QStringList arguments(const QJsonObject& record) {
        QStringList list;
        for (const QJsonValue& value : record.value(QStringLiteral("arguments")).toArray())
            list.append(value.toString());
        return list;
    }

    // True while the process runs (an ended process that was not reaped yet does not).
    static bool isRunning(qint64 pid) { return platform::ProcessTable::startTicks(pid).has_value(); }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    QMap<QString, QString> m_defaults;
    QList<std::pair<qint64, quint64>> m_adopted;
};

} // namespace tovik::test
