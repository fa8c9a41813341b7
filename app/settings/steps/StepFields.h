#pragma once

#include "app/model/KeyedListModel.h"
#include "core/model/ApplicationRef.h"
#include "core/model/Condition.h"
#include "platform/sound/Sound.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace tovik {

class EditorDialogs;

// The fields of a step row. Each is a view's adaptor over a binding into the step: it reads the
// value through `read` whenever it is asked and writes every change through `write` at once, so
// it keeps no copy of the step. The row calls refresh() after every change of the workspace.

// A file or folder location: the shown path, the missing mark, choose, clear and drops.
class PathFieldModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool isSet READ isSet NOTIFY changed)
    // The path with the home folder as "~", or "Nothing".
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    // The full path; empty when nothing is set.
    Q_PROPERTY(QString fullPath READ fullPath NOTIFY changed)
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    Q_PROPERTY(bool clearable READ clearable NOTIFY changed)
    Q_PROPERTY(QString missingHelp READ missingHelp CONSTANT)
    Q_PROPERTY(QString chooseTitle READ chooseTitle CONSTANT)
    Q_PROPERTY(QString clearHelp READ clearHelp CONSTANT)

public:
    struct Binding {
        std::function<std::optional<FileUrl>()> read;
        std::function<void(const std::optional<FileUrl>&)> write;
        // Where the chooser starts while the field is empty.
        std::function<std::optional<FileUrl>()> defaultFolder;
    };
    struct Shape {
        QString label;
        bool files = true;
        bool optional = false;
    };

    // The first file URL among the dropped URLs; none when there is none (web links only).
    static std::optional<FileUrl> droppedFile(const QList<QUrl>& urls);
    // The folder the chooser opens in: the location's own folder when it is one, else the folder
    // that holds it; the default folder when nothing is set. Empty when there is neither.
    static QString startFolder(const std::optional<FileUrl>& url,
                               const std::optional<FileUrl>& defaultFolder);

    PathFieldModel(EditorDialogs& dialogs, Binding binding, std::function<Shape()> shape,
                   QObject* parent = nullptr);

    QString label() const { return m_shape().label; }
    bool isSet() const;
    QString shownPath() const;
    QString fullPath() const;
    bool missing() const;
    bool clearable() const;
    static QString missingHelp();
    static QString chooseTitle();
    static QString clearHelp();

    Q_INVOKABLE void choose();
    Q_INVOKABLE void clear();
    // False when the drop holds no file URL; the field is then unchanged.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);

    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    EditorDialogs& m_dialogs;
    Binding m_binding;
    std::function<Shape()> m_shape;
};

// Where an application's icon comes from: a name in the icon theme or an image file.
struct AppIcon {
    QString themeName;
    QString file;
    bool operator==(const AppIcon&) const = default;
};

// The Icon key of a desktop entry file; an executable gets the theme's generic program icon, and
// a reference that resolves to nothing gets none.
std::optional<AppIcon> applicationIcon(const ApplicationRef& application);
std::optional<AppIcon> desktopFileIcon(const QString& filePath);

// An application: its icon, its name or the placeholder, choose and (with a placeholder) clear.
class AppFieldModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSet READ isSet NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    Q_PROPERTY(QUrl iconSource READ iconSource NOTIFY changed)
    Q_PROPERTY(bool clearable READ clearable NOTIFY changed)
    Q_PROPERTY(QString clearHelp READ clearHelp CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString chooseTitle READ chooseTitle CONSTANT)

public:
    struct Binding {
        std::function<std::optional<ApplicationRef>()> read;
        std::function<void(const std::optional<ApplicationRef>&)> write;
    };

    AppFieldModel(EditorDialogs& dialogs, Binding binding, std::optional<QString> placeholder,
                  QObject* parent = nullptr);

    bool isSet() const;
    // The application's name; else the placeholder; else "None".
    QString text() const;
    QString iconName() const;
    QUrl iconSource() const;
    bool clearable() const;
    QString clearHelp() const;
    static QString label();
    static QString chooseTitle();

    Q_INVOKABLE void choose();
    Q_INVOKABLE void clear();

    void refresh();

Q_SIGNALS:
    void changed();

private:
    EditorDialogs& m_dialogs;
    Binding m_binding;
    std::optional<QString> m_placeholder;
    // Looked up again on each refresh, so an application installed or removed shows at once.
    std::optional<AppIcon> m_icon;
};

// The payload field under a condition picker: which one shows and its value.
class ConditionPayload : public QObject {
    Q_OBJECT
    // "port", "text", "path" or "" (none).
    Q_PROPERTY(QString payload READ payload NOTIFY changed)
    Q_PROPERTY(QString textLabel READ textLabel NOTIFY changed)
    Q_PROPERTY(QString textPrompt READ textPrompt NOTIFY changed)
    Q_PROPERTY(bool monospaced READ monospaced NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QStringList items READ items NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(QString pickerLabel READ pickerLabel CONSTANT)
    Q_PROPERTY(QString pickerHelp READ pickerHelp CONSTANT)
    Q_PROPERTY(QObject* path READ pathObject CONSTANT)

public:
    virtual QString payload() const = 0;
    QString textLabel() const;
    QString textPrompt() const;
    bool monospaced() const;
    QString text() const;
    virtual QStringList items() const = 0;
    virtual int currentIndex() const = 0;
    virtual QString pickerLabel() const = 0;
    virtual QString pickerHelp() const { return {}; }
    QObject* pathObject() const;

    Q_INVOKABLE virtual void choose(int index) = 0;
    // The port or text of the held case; refused edits (a port out of range) store nothing.
    Q_INVOKABLE void setText(const QString& text);

    void refresh();

Q_SIGNALS:
    void changed();

protected:
    ConditionPayload(QObject* parent);
    virtual std::optional<Condition> held() const = 0;
    virtual void store(const Condition& condition) = 0;
    void makePathField(EditorDialogs& dialogs, std::function<std::optional<FileUrl>()> defaultFolder);

private:
    PathFieldModel* m_path = nullptr;
};

// The condition a waitFor step waits for.
class ConditionFieldModel final : public ConditionPayload {
    Q_OBJECT
public:
    struct Binding {
        std::function<Condition()> read;
        std::function<void(const Condition&)> write;
    };
    ConditionFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent = nullptr);

    QString payload() const override;
    QStringList items() const override;
    int currentIndex() const override;
    QString pickerLabel() const override;
    void choose(int index) override;

protected:
    std::optional<Condition> held() const override { return m_binding.read(); }
    void store(const Condition& condition) override { m_binding.write(condition); }

private:
    Binding m_binding;
};

// A step's "only if" guard.
class OnlyIfFieldModel final : public ConditionPayload {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::optional<Condition>()> read;
        std::function<void(const std::optional<Condition>&)> write;
        std::function<std::optional<FileUrl>()> defaultFolder;
    };
    OnlyIfFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent = nullptr);

    QString payload() const override;
    QStringList items() const override;
    int currentIndex() const override;
    QString pickerLabel() const override;
    QString pickerHelp() const override;
    void choose(int index) override;

protected:
    std::optional<Condition> held() const override { return m_binding.read(); }
    void store(const Condition& condition) override { m_binding.write(condition); }

private:
    Binding m_binding;
};

// An application of a quitApps step.
struct QuitAppRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString iconName MEMBER iconName)
    Q_PROPERTY(QUrl iconSource MEMBER iconSource)

public:
    QString key() const { return keyText; }

    // The application's reference.
    QString keyText;
    QString name;
    QString iconName;
    QUrl iconSource;
    bool operator==(const QuitAppRow&) const = default;
};

// The applications a quitApps step quits.
class QuitAppsFieldModel final : public QObject {
    Q_OBJECT
    // QuitAppRow, in the step's order.
    Q_PROPERTY(QObject* apps READ appsObject CONSTANT)
    Q_PROPERTY(QString addTitle READ addTitle CONSTANT)
    Q_PROPERTY(QString removeHelp READ removeHelp CONSTANT)

public:
    struct Binding {
        std::function<QList<ApplicationRef>()> read;
        std::function<void(const QList<ApplicationRef>&)> write;
    };

    // The list with the application at its end; unchanged when an equal one is listed.
    static QList<ApplicationRef> adding(QList<ApplicationRef> apps, const ApplicationRef& application);

    QuitAppsFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent = nullptr);

    const QList<QuitAppRow>& apps() const { return m_apps.rows(); }
    QObject* appsObject() { return &m_apps; }
    static QString addTitle();
    static QString removeHelp();

    Q_INVOKABLE void addApp();
    Q_INVOKABLE void remove(int index);

    void refresh();

Q_SIGNALS:
    void changed();

private:
    EditorDialogs& m_dialogs;
    Binding m_binding;
    RowListModel<QuitAppRow> m_apps;
};

// The output, input and sample rate a setAudio step switches to.
class AudioFieldModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList outputItems READ outputItems NOTIFY changed)
    Q_PROPERTY(int outputIndex READ outputIndex NOTIFY changed)
    Q_PROPERTY(QStringList inputItems READ inputItems NOTIFY changed)
    Q_PROPERTY(int inputIndex READ inputIndex NOTIFY changed)
    Q_PROPERTY(QStringList rateItems READ rateItems NOTIFY changed)
    Q_PROPERTY(int rateIndex READ rateIndex NOTIFY changed)

public:
    struct Settings {
        std::optional<QString> output;
        std::optional<QString> input;
        std::optional<double> sampleRate;
        bool operator==(const Settings&) const = default;
    };
    struct Binding {
        std::function<Settings()> read;
        std::function<void(const Settings&)> update;
    };
    using DeviceSource = std::function<QList<platform::SoundDevice>()>;

    static const QList<double>& sampleRates();
    static QString dontChange();
    // "Don't change", the devices of that direction in order, then the stored name when it is
    // none of them. Each item is a device name (empty for "Don't change").
    static QStringList deviceNames(const QList<platform::SoundDevice>& devices, bool outputs,
                                   const std::optional<QString>& stored);
    // 0 for "Don't change", then the offered rates, then a stored rate that is none of them.
    static QList<double> rateValues(const std::optional<double>& stored);
    static QString rateText(double rate);

    AudioFieldModel(Binding binding, DeviceSource devices, QObject* parent = nullptr);
    ~AudioFieldModel() override;

    QStringList outputItems() const;
    int outputIndex() const;
    QStringList inputItems() const;
    int inputIndex() const;
    QStringList rateItems() const;
    int rateIndex() const;

    Q_INVOKABLE void chooseOutput(int index);
    Q_INVOKABLE void chooseInput(int index);
    Q_INVOKABLE void chooseRate(int index);
    // Reads the devices on a worker thread (the sound server may be slow to answer); until they
    // arrive the pickers offer "Don't change" and the stored names.
    Q_INVOKABLE void loadDevices();

    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    void devicesLoaded();

private:
    Binding m_binding;
    DeviceSource m_source;
    QList<platform::SoundDevice> m_devices;
};

// A Shortcut of the menu.
struct ShortcutNameRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)

public:
    QString key() const { return name; }

    QString name;
    bool operator==(const ShortcutNameRow&) const = default;
};

// The name of a runShortcut step, and the menu of the person's Shortcuts when a `shortcuts`
// program lists them.
class ShortcutFieldModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // ShortcutNameRow, in the menu's order.
    Q_PROPERTY(QObject* available READ availableObject CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
    Q_PROPERTY(QString menuHelp READ menuHelp CONSTANT)

public:
    struct Binding {
        std::function<QString()> read;
        std::function<void(const QString&)> write;
    };
    // Lists the Shortcuts: the program's standard output, or none when it could not run or ran
    // past its limit. Called on a worker thread.
    using Lister = std::function<std::optional<QString>()>;

    // "shortcuts list" through the command runner, at most 10 seconds.
    static Lister programLister();
    // The output's lines, empty ones dropped, untrimmed, in code-point order.
    static QStringList parseList(const QString& output);

    ShortcutFieldModel(Binding binding, Lister lister, QObject* parent = nullptr);

    QString name() const { return m_binding.read(); }
    QStringList available() const { return m_available; }
    QObject* availableObject() { return &m_availableRows; }
    static QString label();
    static QString prompt();
    static QString menuHelp();

    Q_INVOKABLE void setName(const QString& name);
    // Starts a listing; its result lands only while this field still exists.
    Q_INVOKABLE void loadShortcuts();

    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    void availableChanged();

private:
    Binding m_binding;
    Lister m_lister;
    QStringList m_available;
    RowListModel<ShortcutNameRow> m_availableRows;
};

} // namespace tovik
