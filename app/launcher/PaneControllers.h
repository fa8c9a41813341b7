#pragma once

#include "app/launcher/PaneRows.h"
#include "app/model/AppModel.h"
#include "app/model/KeyedListModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tovik {

// What the launcher's panes share: the model they start from (their engine's unless given
// another), whose services they read, a `changed` signal on any change of the model's own state or
// of a service's, and the clock their time texts use.
class PaneController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY changed)

public:
    explicit PaneController(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    AppModel* model() const { return m_model; }
    QObject* modelObject() const { return m_model; }
    void setModelObject(QObject* model);

Q_SIGNALS:
    void changed();

protected:
    QDateTime now() const;
    // A pane whose state starts from the model's sets it up here: the model comes after
    // construction, from the engine or from whoever made the pane.
    virtual void modelAttached() {}

private:
    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};

// The detail pane of one workspace.
class DetailController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString workspaceId READ workspaceId WRITE setWorkspaceId NOTIFY changed)
    Q_PROPERTY(bool showsSteps MEMBER m_showsSteps NOTIFY changed)
    // Everything the pane draws but its lists; empty when the workspace is unknown.
    Q_PROPERTY(QVariantMap pane READ pane NOTIFY changed)
    // The workspace's dev servers (ServerRow) and, when it shows them, its steps (PaneStepRow).
    Q_PROPERTY(QObject* servers READ serversObject CONSTANT)
    Q_PROPERTY(QObject* steps READ stepsObject CONSTANT)
    // Every step's result of the last launch (LastRunRow) while its card is shown.
    Q_PROPERTY(QObject* lastRunRows READ lastRunRowsObject CONSTANT)

public:
    explicit DetailController(QObject* parent = nullptr);

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& id);
    QVariantMap pane() const;
    QObject* serversObject() { return &m_servers; }
    QObject* stepsObject() { return &m_steps; }
    QObject* lastRunRowsObject() { return &m_lastRunRows; }
    const QSet<qint32>& stopping() const { return m_stopping; }

    Q_INVOKABLE void primary();
    Q_INVOKABLE void saveLayout();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void closeWorkspace();
    Q_INVOKABLE void showActions();
    Q_INVOKABLE void openServer(int port);
    // Stops one dev server; its row shows a spinner until the model's stop returns.
    Q_INVOKABLE void stop(int pid);

private:
    std::optional<Workspace> workspace() const;
    void updateLists();

    QString m_workspaceId;
    bool m_showsSteps = false;
    QSet<qint32> m_stopping;
    RowListModel<ServerRow> m_servers;
    RowListModel<PaneStepRow> m_steps;
    RowListModel<LastRunRow> m_lastRunRows;
    // The open time is the one text that changes without the model.
    QTimer m_redraw;
};

// The four banners over the bottom of the panel.
class BannerController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap banners READ banners NOTIFY changed)
    // The lines (BannerLineRow) of the request's question and of the port question; each keeps
    // its last lines once its question is gone, so a banner leaves as it was.
    Q_PROPERTY(QObject* requestLines READ requestLinesObject CONSTANT)
    Q_PROPERTY(QObject* portLines READ portLinesObject CONSTANT)

public:
    explicit BannerController(QObject* parent = nullptr);

    QVariantMap banners() const;
    QObject* requestLinesObject() { return &m_requestLines; }
    QObject* portLinesObject() { return &m_portLines; }
    // The clock the failure's 8 s are counted on; tests put their own in.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Clears the failure when its time is up; the banner's timer calls it.
    void checkFailure();
    // A failure is shown that clears itself later, so the banner's timer is set.
    bool isWaitingToClear() const { return m_failureTimer.isActive(); }

    // The question about another program's request: carry it out, or drop it.
    Q_INVOKABLE void answerRequest(bool accepted);
    Q_INVOKABLE void cancelClose();
    Q_INVOKABLE void confirmClose();
    Q_INVOKABLE void resolvePorts(bool stopProcesses);
    Q_INVOKABLE void cancelPorts();
    Q_INVOKABLE void dismissFailure();

private:
    void failureChanged();
    void updateLines();

    std::function<QDateTime()> m_clock;
    QString m_shownFailure;
    QDateTime m_shownAt;
    QTimer m_failureTimer;
    RowListModel<BannerLineRow> m_requestLines;
    RowListModel<BannerLineRow> m_portLines;
};

// The last seven days of tracked time.
class HistoryController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    // HistoryDayRow, newest day first.
    Q_PROPERTY(QObject* days READ daysObject CONSTANT)
    Q_PROPERTY(QString weekText READ weekText NOTIFY changed)

public:
    explicit HistoryController(QObject* parent = nullptr);
    QObject* daysObject() { return &m_days; }
    QString weekText() const;
    Q_INVOKABLE double barWidth(double seconds, double longest, double available) const;
    Q_INVOKABLE void back();
    Q_INVOKABLE void exportCsv();

private:
    void updateDays();

    RowListModel<HistoryDayRow> m_days;
    // Each day's totals by the day's key, for as long as the day is listed.
    QHash<QString, RowListModel<DayTotalRow>*> m_totals;
};

// The first-run card.
class WelcomeController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString hotKeyText READ hotKeyText NOTIFY changed)
    Q_PROPERTY(QString importLine READ importLine NOTIFY changed)
    Q_PROPERTY(bool canSeeWindows READ canSeeWindows NOTIFY changed)
    // The login checkbox, from the moment the card is made.
    Q_PROPERTY(bool opensAtLogin MEMBER m_opensAtLogin NOTIFY opensAtLoginChanged)

public:
    explicit WelcomeController(QObject* parent = nullptr);
    QString hotKeyText() const;
    QString importLine() const;
    bool canSeeWindows() const;
    Q_INVOKABLE void gotIt();

Q_SIGNALS:
    void opensAtLoginChanged();

protected:
    void modelAttached() override;

private:
    bool m_opensAtLogin = true;
};

// The slim layout's view of the open workspaces: its tabs and the project list's button.
class OpenTabsController : public tovik::PaneController {
    Q_OBJECT
    QML_ELEMENT

    // Which tab the person chose; the most recently launched open workspace until then.
    Q_PROPERTY(QString activeTab MEMBER m_activeTab NOTIFY changed)
    // TabRow, in the open workspaces' order.
    Q_PROPERTY(QObject* tabs READ tabsObject CONSTANT)
    Q_PROPERTY(QString activeId READ activeId NOTIFY changed)
    Q_PROPERTY(bool listShown READ listShown NOTIFY changed)
    Q_PROPERTY(QString projectsHelp READ projectsHelp NOTIFY changed)
    Q_PROPERTY(QString overlayTitle READ overlayTitle NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    explicit OpenTabsController(QObject* parent = nullptr);
    QObject* tabsObject() { return &m_tabs; }
    QString activeId() const;
    bool listShown() const;
    QString projectsHelp() const;
    QString overlayTitle() const;
    QString emptyText() const;
    Q_INVOKABLE void toggleProjectList();
    Q_INVOKABLE void selectTab(const QString& workspaceId, int index);
    Q_INVOKABLE void closeProjectList();
    // The selection moved: with the list hidden the tab follows it.
    Q_INVOKABLE void followSelection(int index);

protected:
    void modelAttached() override;

private:
    QList<TabRow> tabRows() const;

    QMetaObject::Connection m_followsSelection;
    QString m_activeTab;
    RowListModel<TabRow> m_tabs;
};

} // namespace tovik
