#pragma once

// What the command-line tool's end-to-end tests share: the built tool run through its "tovik"
// link in a home, data folder and desktop of its own, a session bus of its own, and the
// stand-in application that records what reaches it over that bus.

#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace tovik::test {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// tests/helpers/cli_apppeer.cpp on a bus: owns the application's name and records every Open
// and every notification into a file.
class BusPeer final {
public:
    BusPeer(const QString& busAddress, const QString& recordFile, bool refuse = false)
        : m_recordFile(recordFile) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_peer.setProcessEnvironment(environment);
        QStringList arguments;
        if (refuse)
            arguments.append(QStringLiteral("--refuse"));
        arguments.append(recordFile);
        m_peer.start(helperPath(QStringLiteral("cli_apppeer")), arguments);
        QDeadlineTimer deadline(10000);
        while (m_peer.state() != QProcess::NotRunning && !m_peer.canReadLine() && !deadline.hasExpired())
            m_peer.waitForReadyRead(100);
        m_ready = m_peer.readLine().trimmed() == "ready";
    }
    ~BusPeer() {
        if (m_peer.state() != QProcess::NotRunning) {
            m_peer.terminate();
            if (!m_peer.waitForFinished(3000)) {
                m_peer.kill();
                m_peer.waitForFinished(3000);
            }
        }
    }
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool isReady() const { return m_ready; }

private:
    QProcess m_peer;
    QString m_recordFile;
    bool m_ready = false;
};

// The lines of a record file once it holds at least `count` of them (or what it holds when
// the time is up). Signals arrive at the peer after the tool has ended, so tests wait.
inline QStringList recordedLines(const QString& recordFile, int count, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    QStringList lines;
    for (;;) {
        lines = readText(recordFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() >= count || deadline.hasExpired())
            return lines;
        QThread::msleep(20);
    }
}

// A home, a data folder, a current folder and desktop folders of their own for the tool, with
// no session bus until one is given.
class ToolSandbox final {
public:
    ToolSandbox() {
        for (const char* folder : {"home", "data", "work", "xdg-data", "xdg-config", "data-dirs"})
            QDir().mkpath(path(QLatin1String(folder)));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("TOVIK_DATA_DIR"), path(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("xdg-data")));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("xdg-config")));
        m_environment.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("data-dirs")));
        setNoBus();
    }

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QProcessEnvironment& environment() { return m_environment; }

    void setBus(const QString& address) {
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }
    // An address nothing listens on: the tool finds no bus.
    void setNoBus() { setBus(QStringLiteral("unix:path=") + path(QStringLiteral("no-bus-here"))); }

    bool writeWorkspaces(const QByteArray& json) {
        return writeBytes(path(QStringLiteral("data/workspaces.json")), json);
    }
    // A fixture of tests/app/cli/fixtures with every "@ROOT@" replaced by this sandbox's folder.
    bool writeWorkspacesFixture(const QString& name) {
        QString json = readText(sourcePath(QStringLiteral("tests/app/cli/fixtures/") + name));
        json.replace(QStringLiteral("@ROOT@"), root());
        return !json.isEmpty() && writeWorkspaces(json.toUtf8());
    }

    // The application's desktop entry for this sandbox's user, starting the program given.
    bool installApplication(const QString& exec) {
        return writeBytes(path(QStringLiteral("xdg-data/applications/com.dorvane.dozadazazevav.desktop")),
                          QStringLiteral("[Desktop Entry]\nType=Application\nName=Tovik Launcher\nExec=%1\n"
                                         "MimeType=x-scheme-handler/dozadazazevav;\n")
                              .arg(exec)
                              .toUtf8());
    }

    // The built tool through its "tovik" link, in the sandbox's current folder unless told.
    ToolRun run(const QStringList& arguments, const QString& workingFolder = QString(),
                int timeoutMs = 60000) {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.setWorkingDirectory(workingFolder.isEmpty() ? path(QStringLiteral("work")) : workingFolder);
        tool.start(QDir(appBinDir()).filePath(QStringLiteral("tovik")), arguments);
        tool.waitForFinished(timeoutMs);
        ToolRun result;
        result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        result.out = QString::fromUtf8(tool.readAllStandardOutput());
        result.err = QString::fromUtf8(tool.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
};

} // namespace tovik::test
