#pragma once

#include "app/launcher/LauncherRules.h"
#include "app/model/AppModel.h"
#include "core/model/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovik {

class FolderDialog;

// The launcher view's adaptor: the application's state as the view shows it, and every key, click
// and action of the view carried out. It reads and changes each piece of state on the service that
// keeps it, and goes to the model for what spans services. It keeps no state of its own beyond the
// model it works on; the view keeps focus and measurements.
class LauncherController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The model of the engine that made the view unless the view is given another (an AppModel).
    Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY modelChanged)
    // The rows of the list, keyed by workspace UUID.
    Q_PROPERTY(QObject* rows READ rows NOTIFY modelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int selectionIndex READ selectionIndex WRITE setSelectionIndex NOTIFY changed)
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY changed)
    Q_PROPERTY(bool showsAllWorkspaces READ showsAllWorkspaces NOTIFY changed)
    Q_PROPERTY(bool showsRunning READ showsRunning NOTIFY changed)
    Q_PROPERTY(bool showsHistory READ showsHistory NOTIFY changed)
    Q_PROPERTY(bool showsAccessibilityHint READ showsAccessibilityHint NOTIFY changed)

    Q_PROPERTY(int screen READ screen NOTIFY changed)
    Q_PROPERTY(int slimBody READ slimBody NOTIFY changed)
    Q_PROPERTY(bool usesFullLayout READ usesFullLayout NOTIFY changed)
    Q_PROPERTY(bool isWide READ isWide NOTIFY changed)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed)
    Q_PROPERTY(bool showsProjectList READ showsProjectList NOTIFY changed)
    Q_PROPERTY(int panelWidth READ panelWidth NOTIFY changed)
    Q_PROPERTY(int minimumHeight READ minimumHeight NOTIFY changed)
    Q_PROPERTY(int workspaceCount READ workspaceCount NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    Q_PROPERTY(int openRowCount READ openRowCount NOTIFY changed)
    Q_PROPERTY(bool isListening READ isListening NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool showsListToggle READ showsListToggle NOTIFY changed)
    Q_PROPERTY(QString listToggleTitle READ listToggleTitle NOTIFY changed)
    Q_PROPERTY(QString listToggleSymbol READ listToggleSymbol NOTIFY changed)
    Q_PROPERTY(QString listToggleHelp READ listToggleHelp NOTIFY changed)
    Q_PROPERTY(QString noMatchesMessage READ noMatchesMessage NOTIFY changed)
    // The selected workspace as {workspaceId, name, symbol, color, isOpen, stepCount}; null for none.
    Q_PROPERTY(QVariant selected READ selected NOTIFY changed)
    // The fixed texts of the screens by name, and the footer's items as {symbol, title, help}.
    Q_PROPERTY(QVariant texts READ texts CONSTANT)
    Q_PROPERTY(QVariantList footerItems READ footerItems CONSTANT)
    // Views that other parts of the launcher supply; empty until they exist.
    Q_PROPERTY(QUrl welcomeView READ welcomeView CONSTANT)
    Q_PROPERTY(QUrl runningView READ runningView CONSTANT)
    Q_PROPERTY(QUrl historyView READ historyView CONSTANT)
    Q_PROPERTY(QUrl bannerStack READ bannerStack CONSTANT)

public:
    enum ScreenKind { WelcomeScreen, RunningScreen, HistoryScreen, FullScreen, SlimScreen, OpenScreen };
    Q_ENUM(ScreenKind)
    enum SlimBodyKind { ActionPanelBody, FirstProjectBody, ListBody, NothingBody };
    Q_ENUM(SlimBodyKind)

    // What leaving the launcher for elsewhere does; the application sets these once.
    struct Environment {
        // Opens or raises the Settings window and brings it in front.
        std::function<void()> openSettings;
        // Quits the application.
        std::function<void()> quit;
        // The desktop's folder dialog; none offers no choice.
        std::shared_ptr<FolderDialog> folderDialog;
    };
    static void setEnvironment(Environment environment);

    explicit LauncherController(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    QObject* modelObject() const;
    void setModelObject(QObject* model);
    QObject* rows() const;
    QString query() const;
    void setQuery(const QString& query);
    int selectionIndex() const;
    void setSelectionIndex(int index);
    bool showsActions() const;
    bool showsAllWorkspaces() const;
    bool showsRunning() const;
    bool showsHistory() const;
    bool showsAccessibilityHint() const;

    int screen() const;
    int slimBody() const;
    bool usesFullLayout() const;
    bool isWide() const;
    bool hasQuery() const;
    bool showsProjectList() const;
    int panelWidth() const;
    int minimumHeight() const;
    int workspaceCount() const;
    int openCount() const;
    int visibleCount() const;
    int openRowCount() const;
    bool isListening() const;
    QString placeholder() const;
    bool showsListToggle() const;
    QString listToggleTitle() const;
    QString listToggleSymbol() const;
    QString listToggleHelp() const;
    QString noMatchesMessage() const;
    QVariant selected() const;
    // The actions of the selected workspace that the filter finds, in the panel's order.
    QList<launcher::Action> shownActions(const QString& filter) const;
    QVariant texts() const;
    QVariantList footerItems() const;
    Q_INVOKABLE QString actionPrompt(const QString& workspaceName) const {
        return launcher::actionPrompt(workspaceName);
    }
    QUrl welcomeView() const { return supplied(QStringLiteral("WelcomeStrip")); }
    QUrl runningView() const { return supplied(QStringLiteral("RunningView")); }
    QUrl historyView() const { return supplied(QStringLiteral("HistoryView")); }
    QUrl bannerStack() const { return supplied(QStringLiteral("BannerStack")); }

    Q_INVOKABLE int slimListHeight(int rows) const { return launcher::slimListHeight(rows); }
    // The full list's header above a row; the view passes openRowCount so the binding follows it.
    Q_INVOKABLE QString sectionHeader(int index, int openRowCount) const;
    // The minimum and the banners' height are passed in, so that a binding follows them as well
    // as the measured height.
    Q_INVOKABLE int panelHeight(double measuredColumnHeight, int minimum, double bannersHeight) const {
        return launcher::panelHeight(measuredColumnHeight, minimum, bannersHeight);
    }
    // Writes the size the panel needs into the model.
    Q_INVOKABLE void reportSize(double width, double height);

    // A key in the search field; true when it was handled.
    Q_INVOKABLE bool searchKey(int key, int modifiers);
    // A key in the action panel's filter with its text and selection: the selection afterwards,
    // or -1 when the key is not the panel's.
    Q_INVOKABLE int actionKey(int key, int modifiers, const QString& filter, int selection);
    // Closes the action panel, then performs the action with that title on the selected workspace.
    Q_INVOKABLE void performAction(const QString& title);
    Q_INVOKABLE void dismissActions();
    // A click on the row at `index` of the list shown for the filter: as Return on it.
    Q_INVOKABLE void performShown(const QString& filter, int index);

    // The context menu of a row: [{title, kind, help, dividerBefore}].
    Q_INVOKABLE QVariantList contextMenu(const QString& workspaceId) const;
    Q_INVOKABLE void performMenuItem(const QString& workspaceId, int kind);
    Q_INVOKABLE void switchToWorkspace(const QString& workspaceId) {
        performMenuItem(workspaceId, int(launcher::ActionKind::switchTo));
    }

    // Row gestures.
    Q_INVOKABLE void selectRow(int index);
    Q_INVOKABLE void openRow(int index);

    Q_INVOKABLE void resetList();
    Q_INVOKABLE void toggleAllWorkspaces();

    // Leaving for the Settings window.
    Q_INVOKABLE void openEditor(const QString& workspaceId);
    Q_INVOKABLE void editSelected();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void toggleServers();
    Q_INVOKABLE void toggleHistory();
    Q_INVOKABLE void quit();

    // The first-project actions.
    Q_INVOKABLE void newFromFolder();
    Q_INVOKABLE void startBlank();

    // Performs one action on a workspace.
    void perform(launcher::ActionKind kind, const Workspace& workspace);

Q_SIGNALS:
    void modelChanged();
    void changed();
    // The view moves keyboard focus to its search field.
    void focusSearch();

private:
    QUrl supplied(const QString& name) const;
    std::optional<Workspace> workspaceWithId(const QString& workspaceId) const;
    // The model's selected workspace, read from the rows it last listed.
    std::optional<Workspace> selectedRow() const;
    bool isOpen(const Workspace& workspace) const;
    launcher::KeyState keyState() const;
    void reveal(const Workspace& workspace);
    void copyPath(const Workspace& workspace);
    // The panel's state; only while there is a model.
    LauncherViewState* view() const { return m_model->viewState(); }

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tovik
