#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The rows of the launcher's lists, one plain value per row; each published property is a role
// the row's delegate reads. The key says which row is the same one after a refresh.
namespace tovik {

// A dev server of the detail pane.
struct ServerRow {
    Q_GADGET
    Q_PROPERTY(int pid MEMBER pid)
    Q_PROPERTY(QString command MEMBER command)
    // 0 when no port of it answers as a web server.
    Q_PROPERTY(int webPort MEMBER webPort)
    Q_PROPERTY(QString portText MEMBER portText)
    Q_PROPERTY(bool stopping MEMBER stopping)
    Q_PROPERTY(QString pidHelp MEMBER pidHelp)
    Q_PROPERTY(QString stopHelp MEMBER stopHelp)

public:
    QString key() const { return keyText; }

    QString keyText;
    int pid = 0;
    QString command;
    int webPort = 0;
    QString portText;
    bool stopping = false;
    QString pidHelp;
    QString stopHelp;
    bool operator==(const ServerRow&) const = default;
};

// A step of the detail pane's list.
struct PaneStepRow {
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)

public:
    QString key() const { return keyText; }

    QString keyText;
    QString symbol;
    QString text;
    bool operator==(const PaneStepRow&) const = default;
};

// A listening process of the servers page.
struct ProcessRow {
    Q_GADGET
    Q_PROPERTY(int pid MEMBER pid)
    Q_PROPERTY(QString ports MEMBER ports)
    Q_PROPERTY(QString command MEMBER command)
    Q_PROPERTY(QString folder MEMBER folder)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(QString uptime MEMBER uptime)
    // 0 when no port of it answers as a web server.
    Q_PROPERTY(int webPort MEMBER webPort)
    Q_PROPERTY(QString webHelp MEMBER webHelp)
    Q_PROPERTY(bool stopping MEMBER stopping)
    Q_PROPERTY(QString stopHelp MEMBER stopHelp)

public:
    // The pid with the ports: a pid the system hands out again listens elsewhere.
    QString key() const { return QString::number(pid) + QLatin1Char(' ') + ports; }

    int pid = 0;
    QString ports;
    QString command;
    QString folder;
    QString help;
    QString uptime;
    int webPort = 0;
    QString webHelp;
    bool stopping = false;
    QString stopHelp;
    bool operator==(const ProcessRow&) const = default;
};

// A group of the servers page: the processes of one workspace, or of none.
struct ProcessGroupRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool canStopAll MEMBER canStopAll)
    // The group's rows, a list model of ProcessRow that lives as long as the group.
    Q_PROPERTY(QObject* processes MEMBER processes)

public:
    QString key() const { return keyText; }

    // The workspace's id; empty for the processes of no workspace.
    QString keyText;
    QString title;
    QString symbol;
    bool canStopAll = false;
    QObject* processes = nullptr;
    bool operator==(const ProcessGroupRow&) const = default;
};

// One workspace's time on one day of the history.
struct DayTotalRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString duration MEMBER duration)
    Q_PROPERTY(double seconds MEMBER seconds)
    Q_PROPERTY(double longest MEMBER longest)

public:
    QString key() const { return keyText; }

    QString keyText;
    QString name;
    QString symbol;
    QString duration;
    double seconds = 0;
    double longest = 0;
    bool operator==(const DayTotalRow&) const = default;
};

// A day of the history, newest first.
struct HistoryDayRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString total MEMBER total)
    // The day's totals, a list model of DayTotalRow that lives as long as the day's row.
    Q_PROPERTY(QObject* totals MEMBER totals)

public:
    QString key() const { return keyText; }

    // The date.
    QString keyText;
    QString label;
    QString total;
    QObject* totals = nullptr;
    bool operator==(const HistoryDayRow&) const = default;
};

// A tab of an open workspace.
struct TabRow {
    Q_GADGET
    Q_PROPERTY(QString workspaceId MEMBER workspaceId)
    Q_PROPERTY(QString name MEMBER name)
    // Null for the default symbol or colour, as the icon tile takes them.
    Q_PROPERTY(QVariant symbol MEMBER symbol)
    Q_PROPERTY(QVariant color MEMBER color)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(bool showsName MEMBER showsName)
    Q_PROPERTY(QString help MEMBER help)

public:
    QString key() const { return workspaceId; }

    QString workspaceId;
    QString name;
    QVariant symbol;
    QVariant color;
    bool active = false;
    bool showsName = false;
    QString help;
    bool operator==(const TabRow&) const = default;
};

// A step's result on the last-launch card.
struct LastRunRow {
    Q_GADGET
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString symbol MEMBER symbol)
    // "red", "yellow", "green" or "tertiary".
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(QString second MEMBER second)
    Q_PROPERTY(bool dimmed MEMBER dimmed)

public:
    QString key() const { return keyText; }

    // The step's id.
    QString keyText;
    QString summary;
    QString symbol;
    QString tone;
    QString second;
    bool dimmed = false;
    bool operator==(const LastRunRow&) const = default;
};

// A line of a banner's question.
struct BannerLineRow {
    Q_GADGET
    Q_PROPERTY(QString line MEMBER line)

public:
    QString key() const { return keyText; }

    QString keyText;
    QString line;
    bool operator==(const BannerLineRow&) const = default;
};

// An action of the action panel.
struct ActionRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    // Empty when the action has no key of its own.
    Q_PROPERTY(QString keys MEMBER keys)
    Q_PROPERTY(bool destructive MEMBER destructive)

public:
    int key() const { return kind; }

    // The action's kind: each is listed at most once.
    int kind = 0;
    QString title;
    QString symbol;
    QString keys;
    bool destructive = false;
    bool operator==(const ActionRow&) const = default;
};

} // namespace tovik
