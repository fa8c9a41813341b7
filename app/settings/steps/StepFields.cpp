/*
 * Provides the QObject models behind a step row's fields: paths, applications, the wait and guard
 * conditions, the apps to quit, sound devices and Shortcut names. Each model reads and writes its
 * value through a Binding of functions, and caches only display data (icons, app rows, device and
 * shortcut lists) that refresh or a background job fills. Dialogs come from EditorDialogs, and the
 * sound device list and the Shortcuts list are read through BackgroundJob with the model as its
 * context object. Both condition pickers share ConditionPayload, which turns the held condition
 * into a port, text or path field and writes edits back through the ConditionFields helpers.
 */
#include "app/settings/steps/StepFields.h"

#include "app/model/BackgroundJob.h"
#include "app/settings/editor/EditorDialogs.h"
#include "app/settings/steps/ConditionFields.h"
#include "app/settings/steps/StepEditor.h"
#include "core/common/Text.h"
#include "core/engine/ApplicationResolver.h"
#include "core/engine/CommandRunner.h"
#include "platform/applications/DesktopEntryIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace tovik {

namespace {

// The id joins the numeric type and the value, e.g. type 1 with value "editor" gives "1 editor",
// so two refs with equal value but different type get different ids. The icon URL is set only when
// the icon names a file.
QuitAppRow appRow(const ApplicationRef& application) {
    const std::optional<AppIcon> icon = applicationIcon(application);
    return {QString::number(int(application.type)) + QLatin1Char(' ') + application.value,
            application.displayName(), icon ? icon->themeName : QString(),
            icon && !icon->file.isEmpty() ? QUrl::fromLocalFile(icon->file) : QUrl()};
}

} // namespace

// -- PathFieldModel

std::optional<FileUrl> PathFieldModel::droppedFile(const QList<QUrl>& urls) {
    // Returns the first URL that is a local file with a non-empty path; remote URLs are skipped,
    // and an empty list or one with no local file gives none.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        // A dropped folder keeps its folder mark, as a chosen one does.
        return FileUrl::fromLocalPath(path, path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir());
    }
    return std::nullopt;
}

// The held value wins over the default folder when set. Example: a held /home/u/notes.txt opens
// the dialog in /home/u, and a held folder URL opens in itself; with neither a held value nor a
// default folder the start is empty.
QString PathFieldModel::startFolder(const std::optional<FileUrl>& url,
                                    const std::optional<FileUrl>& defaultFolder) {
    const std::optional<FileUrl> start = url && !url->isEmpty() ? url : defaultFolder;
    if (!start || start->isEmpty())
        return {};
    return start->hasDirectoryPath() ? start->localPath() : start->deletingLastPathComponent().localPath();
}

PathFieldModel::PathFieldModel(EditorDialogs& dialogs, Binding binding, std::function<Shape()> shape,
                               QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_binding(std::move(binding)), m_shape(std::move(shape)) {}

// An empty URL counts as unset, the same as none, for every getter below.
bool PathFieldModel::isSet() const {
    const std::optional<FileUrl> url = m_binding.read();
    return url && !url->isEmpty();
}

// Paths under the home folder are shown with a tilde through text::withTilde.
QString PathFieldModel::shownPath() const {
    if (!isSet())
        return QStringLiteral("Nothing");
    return text::withTilde(m_binding.read()->path(), QDir::homePath());
}

QString PathFieldModel::fullPath() const {
    return isSet() ? m_binding.read()->path() : QString();
}

// The disk is checked on every read, so the warning follows the file system without a refresh; an
// unset path is never reported missing.
bool PathFieldModel::missing() const {
    return isSet() && !QFileInfo::exists(m_binding.read()->localPath());
}

// The shape is fetched on each call because it can depend on the held value, as ConditionPayload's
// shape does for the repo case.
bool PathFieldModel::clearable() const {
    return m_shape().optional && isSet();
}

QString PathFieldModel::missingHelp() {
    return QStringLiteral("This path doesn't exist on this computer");
}

QString PathFieldModel::chooseTitle() {
    return QStringLiteral("Choose…");
}

QString PathFieldModel::clearHelp() {
    return QStringLiteral("Clear");
}

void PathFieldModel::choose() {
    const QString start =
        startFolder(m_binding.read(), m_binding.defaultFolder ? m_binding.defaultFolder() : std::nullopt);
    const std::optional<QString> chosen =
        m_shape().files ? m_dialogs.chooseFileOrFolder(start) : m_dialogs.chooseExistingFolder(start);
    if (!chosen || chosen->isEmpty())
        return;
    m_binding.write(FileUrl::fromLocalPath(*chosen, QFileInfo(*chosen).isDir()));
}

// A field whose shape is not optional ignores clear.
void PathFieldModel::clear() {
    if (clearable())
        m_binding.write(std::nullopt);
}

// Returns whether something was written; a drop with no usable local file leaves the value as it
// was.
bool PathFieldModel::drop(const QList<QUrl>& urls) {
    const std::optional<FileUrl> file = droppedFile(urls);
    if (!file)
        return false;
    m_binding.write(file);
    return true;
}

// -- Application icons

std::optional<AppIcon> desktopFileIcon(const QString& filePath) {
    // An absolute Icon value is used as an icon file; any other non-empty value is taken as a
    // theme icon name; an empty value gives none.
    const QString value = platform::readDesktopIcon(filePath);
    if (value.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(value))
        return AppIcon{{}, value};
    return AppIcon{value, {}};
}

// A ref that cannot be resolved has no icon rather than an error. A resolved .desktop file
// supplies its own Icon entry, and any other resolved file gets the generic executable theme icon.
std::optional<AppIcon> applicationIcon(const ApplicationRef& application) {
    FileUrl resolved;
    try {
        resolved = ApplicationResolver().resolve(application);
    } catch (const ApplicationResolutionError&) {
        return std::nullopt;
    }
    const QString path = resolved.localPath();
    if (path.endsWith(QLatin1String(".desktop")))
        return desktopFileIcon(path);
    return AppIcon{QStringLiteral("application-x-executable"), {}};
}

// -- AppFieldModel

AppFieldModel::AppFieldModel(EditorDialogs& dialogs, Binding binding, std::optional<QString> placeholder,
                             QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_binding(std::move(binding)),
      m_placeholder(std::move(placeholder)) {
    // The icon is looked up here and again only in refresh, since resolving may touch the disk;
    // the text reads the binding live.
    refresh();
}

void AppFieldModel::refresh() {
    const std::optional<ApplicationRef> app = m_binding.read();
    m_icon = app ? applicationIcon(*app) : std::nullopt;
    Q_EMIT changed();
}

bool AppFieldModel::isSet() const {
    return m_binding.read().has_value();
}

// With no app set the placeholder names what is used instead; without a placeholder the field
// reads "None".
QString AppFieldModel::text() const {
    if (const std::optional<ApplicationRef> app = m_binding.read())
        return app->displayName();
    return m_placeholder.value_or(QStringLiteral("None"));
}

QString AppFieldModel::iconName() const {
    return m_icon ? m_icon->themeName : QString();
}

QUrl AppFieldModel::iconSource() const {
    return m_icon && !m_icon->file.isEmpty() ? QUrl::fromLocalFile(m_icon->file) : QUrl();
}

// Only a field with a placeholder offers clearing, matching clearHelp, which names that
// placeholder.
bool AppFieldModel::clearable() const {
    return m_placeholder.has_value() && isSet();
}

QString AppFieldModel::clearHelp() const {
    return m_placeholder ? QStringLiteral("Use ") + *m_placeholder : QString();
}

QString AppFieldModel::label() {
    return QStringLiteral("App");
}

QString AppFieldModel::chooseTitle() {
    return PathFieldModel::chooseTitle();
}

// A cancelled picker returns none and nothing is written, so choose never clears the app.
void AppFieldModel::choose() {
    if (const std::optional<ApplicationRef> chosen = m_dialogs.pickApplication())
        m_binding.write(chosen);
}

void AppFieldModel::clear() {
    if (clearable())
        m_binding.write(std::nullopt);
}

// -- Condition fields

ConditionPayload::ConditionPayload(QObject* parent) : QObject(parent) {}

void ConditionPayload::makePathField(EditorDialogs& dialogs,
                                     std::function<std::optional<FileUrl>()> defaultFolder) {
    // Reads the path of whichever of the three path cases is held; any other case, or no
    // condition, gives none, which the path field shows as unset.
    const auto pathOf = [this]() -> std::optional<FileUrl> {
        const std::optional<Condition> condition = held();
        if (!condition)
            return std::nullopt;
        if (const auto* exists = std::get_if<Condition::PathExists>(&condition->value))
            return exists->path;
        if (const auto* missing = std::get_if<Condition::PathMissing>(&condition->value))
            return missing->path;
        if (const auto* repo = std::get_if<Condition::RepoClean>(&condition->value))
            return repo->path;
        return std::nullopt;
    };
    // The path field is a child of this object and lives as long as it. Its writes go through
    // withPath, which refuses empty paths and non-path cases, so clearing leaves the condition as
    // it was.
    m_path = new PathFieldModel(
        dialogs,
        {pathOf,
         [this](const std::optional<FileUrl>& url) {
             const std::optional<Condition> condition = held();
             if (!condition)
                 return;
             if (const std::optional<Condition> changed = withPath(*condition, url))
                 store(*changed);
         },
         std::move(defaultFolder)},
        [this] {
            // Read on each call, so switching between RepoClean and the other path cases relabels
            // the same field without rebuilding it.
            const std::optional<Condition> condition = held();
            const bool repo = condition && std::holds_alternative<Condition::RepoClean>(condition->value);
            return PathFieldModel::Shape{repo ? QStringLiteral("Repo") : QStringLiteral("Path"), !repo,
                                         false};
        },
        this);
}

QObject* ConditionPayload::pathObject() const {
    return m_path;
}

// The path field exists only after makePathField, hence the null check.
void ConditionPayload::refresh() {
    Q_EMIT changed();
    if (m_path)
        m_path->refresh();
}

// The order matters: a command wins, then any port payload, and everything else, the app cases, is
// labelled Bundle ID.
QString ConditionPayload::textLabel() const {
    const std::optional<Condition> condition = held();
    if (condition && std::holds_alternative<Condition::CommandSucceeds>(condition->value))
        return QStringLiteral("Command");
    if (payload() == QLatin1String("port"))
        return QStringLiteral("Port");
    return QStringLiteral("Bundle ID");
}

// Only the app cases get an example prompt; the others show none.
QString ConditionPayload::textPrompt() const {
    const std::optional<Condition> condition = held();
    if (condition && (std::holds_alternative<Condition::AppRunning>(condition->value) ||
                      std::holds_alternative<Condition::AppNotRunning>(condition->value)))
        return QStringLiteral("e.g. com.docker.docker");
    return {};
}

bool ConditionPayload::monospaced() const {
    const std::optional<Condition> condition = held();
    return condition && std::holds_alternative<Condition::CommandSucceeds>(condition->value);
}

// Ports go through the same locale formatting that setText parses; the path cases and no condition
// show empty text, since their value lives in the path field.
QString ConditionPayload::text() const {
    const std::optional<Condition> condition = held();
    if (!condition)
        return {};
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Condition::Port> || std::is_same_v<T, Condition::PortFree>)
                return conditionport::format(value.port, QLocale());
            else if constexpr (std::is_same_v<T, Condition::CommandSucceeds>)
                return value.command;
            else if constexpr (std::is_same_v<T, Condition::AppRunning> ||
                               std::is_same_v<T, Condition::AppNotRunning>)
                return value.bundleIdentifier;
            else
                return QString();
        },
        condition->value);
}

// Port payloads parse as numbers and keep the old port on bad text; other payloads take the text
// as it is. Nothing is stored when the result equals the held condition.
void ConditionPayload::setText(const QString& text) {
    const std::optional<Condition> condition = held();
    if (!condition)
        return;
    const std::optional<Condition> changed = payload() == QLatin1String("port")
                                                 ? withPort(*condition, text, QLocale())
                                                 : withText(*condition, text);
    if (changed && *changed != *condition)
        store(*changed);
}

ConditionFieldModel::ConditionFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent)
    : ConditionPayload(parent), m_binding(std::move(binding)) {
    // A wait's path field has no default folder, so the chooser starts from the held path alone.
    makePathField(dialogs, [] { return std::nullopt; });
}

// The payload name selects which field the view shows; an unoffered condition shows no field.
QString ConditionFieldModel::payload() const {
    const std::optional<ConditionField::Kind> kind = ConditionField::kindOf(m_binding.read());
    if (!kind)
        return {};
    switch (*kind) {
    case ConditionField::Kind::Port:
        return QStringLiteral("port");
    case ConditionField::Kind::Command:
    case ConditionField::Kind::App:
        return QStringLiteral("text");
    case ConditionField::Kind::Path:
        return QStringLiteral("path");
    }
    return {};
}

QStringList ConditionFieldModel::items() const {
    return ConditionField::items(m_binding.read());
}

int ConditionFieldModel::currentIndex() const {
    return ConditionField::currentIndex(m_binding.read());
}

QString ConditionFieldModel::pickerLabel() const {
    return QStringLiteral("Until");
}

// ConditionField::choose already gives none for the read-only item and for a choice that changes
// nothing, so the binding is written only on a real change.
void ConditionFieldModel::choose(int index) {
    if (const std::optional<Condition> chosen = ConditionField::choose(m_binding.read(), index))
        m_binding.write(*chosen);
}

OnlyIfFieldModel::OnlyIfFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent)
    : ConditionPayload(parent), m_binding(std::move(binding)) {
    // The guard's path chooser and OnlyIfField::startValue use the same default folder, so a new
    // path guard and the chooser start at the same place.
    makePathField(dialogs, m_binding.defaultFolder);
}

// Always and an unoffered guard both have no payload field.
QString OnlyIfFieldModel::payload() const {
    const std::optional<OnlyIfField::Kind> kind = OnlyIfField::kindOf(m_binding.read());
    if (!kind)
        return {};
    switch (*kind) {
    case OnlyIfField::Kind::Always:
        return {};
    case OnlyIfField::Kind::PortFree:
        return QStringLiteral("port");
    case OnlyIfField::Kind::AppNotRunning:
        return QStringLiteral("text");
    case OnlyIfField::Kind::RepoClean:
    case OnlyIfField::Kind::PathExists:
    case OnlyIfField::Kind::PathMissing:
        return QStringLiteral("path");
    }
    return {};
}

QStringList OnlyIfFieldModel::items() const {
    return OnlyIfField::items(m_binding.read());
}

int OnlyIfFieldModel::currentIndex() const {
    return OnlyIfField::currentIndex(m_binding.read());
}

QString OnlyIfFieldModel::pickerLabel() const {
    return QStringLiteral("Only if");
}

QString OnlyIfFieldModel::pickerHelp() const {
    return QStringLiteral("Skip this step unless the condition holds");
}

// The comparison is made here because OnlyIfField::choose returns the held guard for the read-only
// item. A path kind chosen with no default folder yields none, which writes no guard at all.
void OnlyIfFieldModel::choose(int index) {
    const std::optional<Condition> held = m_binding.read();
    const std::optional<Condition> chosen = OnlyIfField::choose(held, index, m_binding.defaultFolder());
    if (chosen != held)
        m_binding.write(chosen);
}

// -- QuitAppsFieldModel

QList<ApplicationRef> QuitAppsFieldModel::adding(QList<ApplicationRef> apps,
                                                 const ApplicationRef& application) {
    // An app already listed is not added again, so each app appears once.
    if (!apps.contains(application))
        apps.append(application);
    return apps;
}

QuitAppsFieldModel::QuitAppsFieldModel(EditorDialogs& dialogs, Binding binding, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_binding(std::move(binding)), m_apps(this) {
    refresh();
}

// Rows are rebuilt from the binding, resolving each app's icon; when they equal the current rows
// nothing is set or signalled.
void QuitAppsFieldModel::refresh() {
    QList<QuitAppRow> apps;
    for (const ApplicationRef& application : m_binding.read())
        apps.append(appRow(application));
    if (apps == m_apps.rows())
        return;
    m_apps.setRows(apps);
    Q_EMIT changed();
}

QString QuitAppsFieldModel::addTitle() {
    return QStringLiteral("Add App…");
}

QString QuitAppsFieldModel::removeHelp() {
    return QStringLiteral("Don't quit this app");
}

// Picking an app already listed leaves the list equal, so nothing is written.
void QuitAppsFieldModel::addApp() {
    const std::optional<ApplicationRef> chosen = m_dialogs.pickApplication();
    if (!chosen)
        return;
    const QList<ApplicationRef> apps = m_binding.read();
    const QList<ApplicationRef> added = adding(apps, *chosen);
    if (added != apps)
        m_binding.write(added);
}

// The index is a position in the stored list, which matches the rows because refresh builds one
// row per app in stored order.
void QuitAppsFieldModel::remove(int index) {
    QList<ApplicationRef> apps = m_binding.read();
    if (index < 0 || index >= apps.size())
        return;
    apps.removeAt(index);
    m_binding.write(apps);
}

// -- AudioFieldModel

const QList<double>& AudioFieldModel::sampleRates() {
    // The rates offered after the "Don't change" item at index 0.
    static const QList<double> rates{44100, 48000, 88200, 96000, 192000};
    return rates;
}

QString AudioFieldModel::dontChange() {
    return QStringLiteral("Don't change");
}

QStringList AudioFieldModel::deviceNames(const QList<platform::SoundDevice>& devices, bool outputs,
                                         const std::optional<QString>& stored) {
    // The first entry is empty and stands for no device: chooseOutput and chooseInput store none
    // for it, and the item getters show it as "Don't change".
    QStringList names{QString()};
    for (const platform::SoundDevice& device : devices) {
        if (outputs ? device.hasOutput : device.hasInput)
            names.append(device.name);
    }
    // A device that is not connected now stays chosen and visible.
    if (stored && !stored->isEmpty() && !names.contains(*stored))
        names.append(*stored);
    return names;
}

// 0 plays the same role for rates. Example: a stored 32000 gives 0, the five offered rates, then
// 32000, seven values in all.
QList<double> AudioFieldModel::rateValues(const std::optional<double>& stored) {
    QList<double> values{0};
    values.append(sampleRates());
    // A rate written into the file by hand has an item of its own, as a stored device has.
    if (stored && *stored != 0 && !values.contains(*stored))
        values.append(*stored);
    return values;
}

QString AudioFieldModel::rateText(double rate) {
    // Digits only, whatever the person's locale: "192000 Hz".
    return QLocale::c().toString(rate, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" Hz");
}

AudioFieldModel::AudioFieldModel(Binding binding, DeviceSource devices, QObject* parent)
    : QObject(parent), m_binding(std::move(binding)), m_source(std::move(devices)) {}

AudioFieldModel::~AudioFieldModel() = default;

// Items and chooseOutput build the list from the same inputs, so an item's index is the index
// chooseOutput reads back.
QStringList AudioFieldModel::outputItems() const {
    QStringList items = deviceNames(m_devices, true, m_binding.read().output);
    items.first() = dontChange();
    return items;
}

int AudioFieldModel::outputIndex() const {
    const std::optional<QString> output = m_binding.read().output;
    // With none stored, the empty lookup matches the first entry; max turns a failed lookup's -1
    // into 0.
    return std::max<int>(0, int(deviceNames(m_devices, true, output).indexOf(output.value_or(QString()))));
}

QStringList AudioFieldModel::inputItems() const {
    QStringList items = deviceNames(m_devices, false, m_binding.read().input);
    items.first() = dontChange();
    return items;
}

int AudioFieldModel::inputIndex() const {
    const std::optional<QString> input = m_binding.read().input;
    return std::max<int>(0, int(deviceNames(m_devices, false, input).indexOf(input.value_or(QString()))));
}

QStringList AudioFieldModel::rateItems() const {
    QStringList items;
    // Value 0 shows as "Don't change", any other as its Hz text.
    for (double rate : rateValues(m_binding.read().sampleRate))
        items.append(rate == 0 ? dontChange() : rateText(rate));
    return items;
}

int AudioFieldModel::rateIndex() const {
    const std::optional<double> rate = m_binding.read().sampleRate;
    return std::max<int>(0, int(rateValues(rate).indexOf(rate.value_or(0))));
}

// The list is rebuilt with the stored output, as outputItems does, so the index refers to the same
// list. update writes the whole Settings, carrying input and rate over unchanged.
void AudioFieldModel::chooseOutput(int index) {
    Settings settings = m_binding.read();
    const QStringList names = deviceNames(m_devices, true, settings.output);
    if (index < 0 || index >= names.size())
        return;
    settings.output = names.at(index).isEmpty() ? std::nullopt : std::optional(names.at(index));
    m_binding.update(settings);
}

void AudioFieldModel::chooseInput(int index) {
    Settings settings = m_binding.read();
    const QStringList names = deviceNames(m_devices, false, settings.input);
    if (index < 0 || index >= names.size())
        return;
    settings.input = names.at(index).isEmpty() ? std::nullopt : std::optional(names.at(index));
    m_binding.update(settings);
}

// Same as the device choosers; choosing value 0 stores no rate.
void AudioFieldModel::chooseRate(int index) {
    Settings settings = m_binding.read();
    const QList<double> rates = rateValues(settings.sampleRate);
    if (index < 0 || index >= rates.size())
        return;
    settings.sampleRate = rates.at(index) == 0 ? std::nullopt : std::optional(rates.at(index));
    m_binding.update(settings);
}

// Until the job returns, m_devices is empty and the pickers list only "Don't change" and any
// stored device.
void AudioFieldModel::loadDevices() {
    // A field that went away while the devices were read never hears of them.
    BackgroundJob::compute<QList<platform::SoundDevice>>(this, m_source,
                                                         [this](const QList<platform::SoundDevice>& devices) {
                                                             m_devices = devices;
                                                             Q_EMIT changed();
                                                             Q_EMIT devicesLoaded();
                                                         });
}

// -- ShortcutFieldModel

ShortcutFieldModel::Lister ShortcutFieldModel::programLister() {
    // Any CommandError becomes none, which loadShortcuts treats as an empty list.
    return []() -> std::optional<QString> {
        try {
            return CommandRunner().run(QStringLiteral("shortcuts list"), std::nullopt, 10).standardOutput;
        } catch (const CommandError&) {
            return std::nullopt;
        }
    };
}

QStringList ShortcutFieldModel::parseList(const QString& output) {
    // Splitting drops blank lines; the stable sort keeps equal names in their output order, and
    // "beta" sorts after "Zeta".
    QStringList lines = StepEditor::splitArguments(output);
    // Code-point order: every capitalised name before every small one.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return lines;
}

ShortcutFieldModel::ShortcutFieldModel(Binding binding, Lister lister, QObject* parent)
    : QObject(parent), m_binding(std::move(binding)), m_lister(std::move(lister)), m_availableRows(this) {}

QString ShortcutFieldModel::label() {
    return QStringLiteral("Shortcut");
}

QString ShortcutFieldModel::prompt() {
    return QStringLiteral("Exact Shortcut name");
}

QString ShortcutFieldModel::menuHelp() {
    return QStringLiteral("Choose from your Shortcuts");
}

// Only a name that differs from the held one is written.
void ShortcutFieldModel::setName(const QString& name) {
    if (name != m_binding.read())
        m_binding.write(name);
}

void ShortcutFieldModel::loadShortcuts() {
    // The list may arrive after the field is gone; it is dropped then.
    BackgroundJob::compute<std::optional<QString>>(
        this, m_lister, [this](const std::optional<QString>& output) {
            // A failed listing and empty output both give an empty list; an unchanged list neither
            // resets the rows nor signals.
            const QStringList available = parseList(output.value_or(QString()));
            if (available == m_available)
                return;
            m_available = available;
            QList<ShortcutNameRow> rows;
            for (const QString& name : available)
                rows.append({name});
            m_availableRows.setRows(rows);
            Q_EMIT availableChanged();
        });
}

} // namespace tovik
