#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>

namespace tovik {

class AppModel;

// Hears the command-line tool's two notices on the session bus, from any sender and any path,
// for as long as it lives, and hands them to the model: a launch the tool made, and a request
// for a fresh status file. A notice whose shape is not the expected one is handed on as an
// argument the model ignores, never dropped in a way that could stop the next one.
class ToolNotices final : public QObject {
    Q_OBJECT
public:
    ToolNotices(QDBusConnection bus, AppModel& model, QObject* parent = nullptr);
    ~ToolNotices() override;

    // False when there is no bus to listen on.
    bool isListening() const { return m_listening; }

private Q_SLOTS:
    void onDidLaunch(const QDBusMessage& message);
    void onStatusRequest(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
    QPointer<AppModel> m_model;
    bool m_listening = false;
};

} // namespace tovik
