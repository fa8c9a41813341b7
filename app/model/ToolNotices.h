#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

namespace tovik {

class AppModel;

// Hears the command-line tool's two notices on the session bus, from any path, for as long as it
// lives, and hands them to the model: a launch the tool made, and a request for a fresh status
// file. Any program on the bus can send a signal, so a sender that is still on the bus counts
// only when it is a process of this user running the tool's program file: the bus vouches for
// the sender's user and process, and the process's program file is compared with the tool's.
// (A sender that has already left, as the tool does right after its notice, cannot be told
// apart.) Notices that arrive together are handed on together, each launched workspace once and
// one status request for all.
// A notice whose shape is not the expected one is handed on as an argument the model ignores,
// never dropped in a way that could stop the next one.
class ToolNotices final : public QObject {
    Q_OBJECT
public:
    // The tool is this process's own program file: the tool and the application are one.
    ToolNotices(QDBusConnection bus, AppModel& model, QObject* parent = nullptr);
    // The tool is the program file at `toolExecutable`.
    ToolNotices(QDBusConnection bus, AppModel& model, QString toolExecutable, QObject* parent = nullptr);
    ~ToolNotices() override;

    // False when there is no bus to listen on.
    bool isListening() const { return m_listening; }

    // How many senders the bus has vouched for or against; each sender is asked about once.
    int sendersJudged() const { return m_sendersJudged; }

private Q_SLOTS:
    void onDidLaunch(const QDBusMessage& message);
    void onStatusRequest(const QDBusMessage& message);

private:
    struct Notice {
        bool isStatusRequest = false;
        QVariant argument;
    };
    // gone: the sender left the bus before the bus was asked about it.
    enum class Verdict { pending, tool, other, gone };

    void receive(const QDBusMessage& message, Notice notice);
    void checkSender(const QString& sender);
    void judge(const QString& sender, Verdict verdict);
    void take(const Notice& notice);
    void deliver();

    QDBusConnection m_bus;
    QPointer<AppModel> m_model;
    QString m_toolExecutable;
    bool m_listening = false;
    int m_sendersJudged = 0;

    // Unique bus names are never given out twice while a bus runs, so a verdict holds for as
    // long as the sender is connected.
    QHash<QString, Verdict> m_verdicts;
    // Notices waiting for their sender's verdict.
    QHash<QString, QList<Notice>> m_waiting;
    // Taken and not yet handed on, in the order they arrived.
    QList<QVariant> m_launches;
    bool m_statusRequested = false;
    QTimer m_delivery;
};

} // namespace tovik
