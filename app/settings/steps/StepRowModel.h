#pragma once

#include "app/settings/steps/StepFields.h"
#include "core/model/Workspace.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tovik {

class EditorDialogs;
class LatestFilePreview;
class StepEditor;

// What the fields of every row share: the choosers, the sound devices and the Shortcuts listing.
struct StepFieldServices {
    EditorDialogs* dialogs = nullptr;
    AudioFieldModel::DeviceSource soundDevices;
    ShortcutFieldModel::Lister listShortcuts;
};

// One row of the step list: the step's switch, its title, the fields of its kind, its guard, its
// close choice and its removal. It reads the step from the workspace each time (by id) and writes
// every edit through StepEditor at once; the workspace editor stores it.
class StepRowModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stepId READ stepId CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString enabledHelp READ enabledHelp NOTIFY changed)
    Q_PROPERTY(bool hasCloseAction READ hasCloseAction CONSTANT)
    Q_PROPERTY(QStringList closeItems READ closeItems CONSTANT)
    Q_PROPERTY(int closeIndex READ closeIndex NOTIFY changed)
    Q_PROPERTY(QString argumentsText READ argumentsText NOTIFY changed)
    Q_PROPERTY(QString addressText READ addressText NOTIFY changed)
    Q_PROPERTY(QString script READ script NOTIFY changed)
    Q_PROPERTY(QString scriptPrompt READ scriptPrompt CONSTANT)
    Q_PROPERTY(QString timeoutText READ timeoutText NOTIFY changed)
    Q_PROPERTY(QString delayText READ delayText NOTIFY changed)
    Q_PROPERTY(QString pattern READ pattern NOTIFY changed)
    // The one application field and the one path field of the kind; null when it has none.
    Q_PROPERTY(QObject* app READ appObject CONSTANT)
    Q_PROPERTY(QObject* path READ pathObject CONSTANT)
    Q_PROPERTY(QObject* condition READ conditionObject CONSTANT)
    Q_PROPERTY(QObject* onlyIf READ onlyIfObject CONSTANT)
    Q_PROPERTY(QObject* quitApps READ quitAppsObject CONSTANT)
    Q_PROPERTY(QObject* audio READ audioObject CONSTANT)
    Q_PROPERTY(QObject* shortcut READ shortcutObject CONSTANT)
    Q_PROPERTY(QObject* preview READ previewObject CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Binding {
        std::function<std::optional<Step>()> read;
        std::function<void(const Step&)> write;
        std::function<void()> remove;
        std::function<std::optional<FileUrl>()> defaultFolder;
    };

    // "Close its windows", "Quit the app", "Leave open", in the order of the close actions.
    static QStringList closeItems();
    // The row's fixed texts by key ("arguments", "onClose", "remove", ...).
    static QVariantMap texts();

    StepRowModel(const Step& step, Binding binding, const StepFieldServices& services,
                 QObject* parent = nullptr);
    ~StepRowModel() override;

    QUuid id() const { return m_id; }
    QString stepId() const;
    QString kind() const { return m_kind; }
    QString title() const { return m_title; }
    bool enabled() const;
    QString enabledHelp() const;
    bool hasCloseAction() const { return m_hasCloseAction; }
    int closeIndex() const;
    QString argumentsText() const;
    QString addressText() const;
    QString script() const;
    QString scriptPrompt() const;
    QString timeoutText() const;
    QString delayText() const;
    QString pattern() const;
    QObject* appObject() const;
    QObject* pathObject() const;
    QObject* conditionObject() const;
    QObject* onlyIfObject() const;
    QObject* quitAppsObject() const;
    QObject* audioObject() const;
    QObject* shortcutObject() const;
    QObject* previewObject() const;

    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void chooseClose(int index);
    Q_INVOKABLE void setArgumentsText(const QString& text);
    Q_INVOKABLE void setAddressText(const QString& text);
    Q_INVOKABLE void setScript(const QString& script);
    // In the person's locale; text that is no number stores nothing.
    Q_INVOKABLE void setTimeoutText(const QString& text);
    Q_INVOKABLE void setDelayText(const QString& text);
    Q_INVOKABLE void setPattern(const QString& pattern);
    Q_INVOKABLE void remove();

    // The workspace changed: every field reads the step again.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    std::optional<Step> current() const;
    template <typename Case>
    std::optional<Case> payload() const;
    template <typename Edit>
    void edit(Edit&& change);
    void makeFields(const Step& step, const StepFieldServices& services);

    QUuid m_id;
    QString m_kind;
    QString m_title;
    bool m_hasCloseAction = false;
    Binding m_binding;
    AppFieldModel* m_app = nullptr;
    PathFieldModel* m_path = nullptr;
    ConditionFieldModel* m_condition = nullptr;
    OnlyIfFieldModel* m_onlyIf = nullptr;
    QuitAppsFieldModel* m_quitApps = nullptr;
    AudioFieldModel* m_audio = nullptr;
    ShortcutFieldModel* m_shortcut = nullptr;
    LatestFilePreview* m_preview = nullptr;
};

} // namespace tovik
