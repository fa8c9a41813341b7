/*
 * Builds one editable row of the step list around a Binding of read, write and remove callbacks.
 * Apart from the id, kind tag, title and close-action flag, nothing is kept from the step. Every
 * getter asks the binding for the step again through current(). Every setter goes through edit(),
 * which copies the step into a StepEditor, applies one change and writes it back. makeFields
 * creates the field sub-models that fit the step's kind once, each wired to its own read and write
 * lambdas over payload() and edit(). refresh(), called when the workspace changes, emits changed
 * and has every existing sub-model read the step again.
 */
#include "app/settings/steps/StepRowModel.h"

#include "app/settings/steps/LatestFilePreview.h"
#include "app/settings/steps/StepEditor.h"
#include "core/common/Overloaded.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceQueries.h"

#include <QLocale>

namespace tovik {

// Walks allCloseActions() in order, so the position of each text is the position that closeIndex()
// returns and chooseClose() accepts.
QStringList StepRowModel::closeItems() {
    QStringList items;
    for (Step::CloseAction action : Step::allCloseActions()) {
        switch (action) {
        case Step::CloseAction::CloseWindows:
            items << QStringLiteral("Close its windows");
            break;
        case Step::CloseAction::Quit:
            items << QStringLiteral("Quit the app");
            break;
        case Step::CloseAction::Leave:
            items << QStringLiteral("Leave open");
            break;
        }
    }
    return items;
}

QVariantMap StepRowModel::texts() {
    return {
        {QStringLiteral("arguments"), QStringLiteral("Arguments")},
        {QStringLiteral("argumentsPrompt"), QStringLiteral("Optional, one per line")},
        {QStringLiteral("url"), QStringLiteral("URL")},
        {QStringLiteral("command"), QStringLiteral("Command")},
        {QStringLiteral("giveUpAfter"), QStringLiteral("Give up after")},
        {QStringLiteral("wait"), QStringLiteral("Wait")},
        {QStringLiteral("seconds"), QStringLiteral("seconds")},
        {QStringLiteral("secondsTitle"), QStringLiteral("Seconds")},
        {QStringLiteral("files"), QStringLiteral("Files")},
        {QStringLiteral("filesPrompt"), QStringLiteral("e.g. *.als or *.blend, *.c4d")},
        {QStringLiteral("rightNow"), QStringLiteral("Right now")},
        {QStringLiteral("onClose"), QStringLiteral("On close")},
        {QStringLiteral("onCloseHelp"),
         QStringLiteral("What closing the workspace does to what this step opened")},
        {QStringLiteral("remove"), QStringLiteral("Remove this step")},
        {QStringLiteral("output"), QStringLiteral("Output")},
        {QStringLiteral("input"), QStringLiteral("Input")},
        {QStringLiteral("sampleRate"), QStringLiteral("Sample rate")},
    };
}

// The step passed in fixes only the constant properties and which field models exist. Every value
// shown later comes through the binding, not from this copy.
StepRowModel::StepRowModel(const Step& step, Binding binding, const StepFieldServices& services,
                           QObject* parent)
    : QObject(parent), m_id(step.id), m_kind(kindTag(step.kind)), m_title(StepEditor::title(step.kind)),
      m_hasCloseAction(StepEditor::hasCloseAction(step.kind)), m_binding(std::move(binding)) {
    // Runs in the body, after m_binding has been moved in, because the field lambdas and the path
    // and only-if fields use m_binding.
    makeFields(step, services);
}

StepRowModel::~StepRowModel() = default;

// Gives nullopt when the binding's read finds no step. Getters then return empty or default
// values, and edit() does nothing.
std::optional<Step> StepRowModel::current() const {
    return m_binding.read();
}

// The step's kind variant when it holds Case, otherwise nullopt. For example,
// payload<kind::Delay>() on an OpenURL step gives nullopt, so delayText() returns an empty string.
template <typename Case>
std::optional<Case> StepRowModel::payload() const {
    const std::optional<Step> step = current();
    if (!step)
        return std::nullopt;
    if (const Case* value = std::get_if<Case>(&step->kind))
        return *value;
    return std::nullopt;
}

// Works on a fresh copy of the step. change returns whether it altered anything, and only a true
// result is written back. The row emits nothing here; new values show once the owner calls
// refresh().
template <typename Edit>
void StepRowModel::edit(Edit&& change) {
    const std::optional<Step> step = current();
    if (!step)
        return;
    StepEditor editor(*step);
    if (change(editor))
        m_binding.write(editor.step());
}

void StepRowModel::makeFields(const Step& step, const StepFieldServices& services) {
    // services.dialogs is dereferenced without a check, so it must be set; its default in
    // StepFieldServices is null.
    EditorDialogs& dialogs = *services.dialogs;
    // Each kind's branch calls this at most once, so a row has at most one application field, as
    // the header's property comment states.
    const auto app = [&](auto read, auto write, std::optional<QString> placeholder) {
        m_app = new AppFieldModel(dialogs, {std::move(read), std::move(write)}, std::move(placeholder), this);
    };
    // The shape is captured by value and handed back by a small lambda. The binding's
    // defaultFolder goes along with the read and write callbacks.
    const auto path = [&](auto read, auto write, PathFieldModel::Shape shape) {
        m_path = new PathFieldModel(
            dialogs, {std::move(read), std::move(write), m_binding.defaultFolder}, [shape] { return shape; },
            this);
    };
    using OptionalApp = std::optional<ApplicationRef>;
    using OptionalUrl = std::optional<FileUrl>;

    // Picks the sub-models by the step's kind. Those a kind does not create stay null, and their
    // object getters return null to the view. Delay creates none, leaving it only the only-if
    // field made below.
    std::visit(
        Overloaded{
            [&](const kind::OpenApp&) {
                app(
                    [this]() -> OptionalApp {
                        // The read lambdas call payload() each time instead of capturing the step,
                        // so a field always shows what is stored now. They give nullopt once the
                        // step is gone or is no longer this kind.
                        const auto p = payload<kind::OpenApp>();
                        return p ? OptionalApp(p->application) : std::nullopt;
                    },
                    [this](const OptionalApp& a) {
                        edit([&](StepEditor& e) { return e.setApplication(a); });
                    },
                    std::nullopt);
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::OpenApp>();
                        // target is already optional, so an OpenApp step without a target reads as
                        // no path.
                        return p ? p->target : std::nullopt;
                    },
                    [this](const OptionalUrl& u) { edit([&](StepEditor& e) { return e.setTarget(u); }); },
                    {QStringLiteral("Open"), true, true});
            },
            [&](const kind::OpenPath&) {
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::OpenPath>();
                        return p ? OptionalUrl(p->path) : std::nullopt;
                    },
                    [this](const OptionalUrl& u) { edit([&](StepEditor& e) { return e.setLocation(u); }); },
                    {QStringLiteral("Path"), true, false});
            },
            [&](const kind::RevealInFinder&) {
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::RevealInFinder>();
                        return p ? OptionalUrl(p->path) : std::nullopt;
                    },
                    [this](const OptionalUrl& u) { edit([&](StepEditor& e) { return e.setLocation(u); }); },
                    {QStringLiteral("Path"), true, false});
            },
            [&](const kind::OpenURL&) {
                app(
                    [this]() -> OptionalApp {
                        const auto p = payload<kind::OpenURL>();
                        return p ? p->browser : std::nullopt;
                    },
                    [this](const OptionalApp& a) { edit([&](StepEditor& e) { return e.setBrowser(a); }); },
                    QStringLiteral("Default browser"));
            },
            [&](const kind::RunShortcut&) {
                // The shortcut field takes the Shortcuts lister from services. A missing payload
                // reads as an empty name.
                m_shortcut =
                    new ShortcutFieldModel({[this] {
                                                const auto p = payload<kind::RunShortcut>();
                                                return p ? p->name : QString();
                                            },
                                            [this](const QString& name) {
                                                edit([&](StepEditor& e) { return e.setShortcutName(name); });
                                            }},
                                           services.listShortcuts, this);
            },
            [&](const kind::RunCommand&) {
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::RunCommand>();
                        return p ? p->cwd : std::nullopt;
                    },
                    [this](const OptionalUrl& u) {
                        edit([&](StepEditor& e) { return e.setWorkingFolder(u); });
                    },
                    {QStringLiteral("In"), false, true});
            },
            [&](const kind::RunInTerminal&) {
                // RunInTerminal is one of the kinds with both a path field and an application
                // field. Here the path is the working folder and the app is the terminal.
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::RunInTerminal>();
                        return p ? p->cwd : std::nullopt;
                    },
                    [this](const OptionalUrl& u) {
                        edit([&](StepEditor& e) { return e.setWorkingFolder(u); });
                    },
                    {QStringLiteral("In"), false, true});
                app(
                    [this]() -> OptionalApp {
                        const auto p = payload<kind::RunInTerminal>();
                        return p ? p->terminal : std::nullopt;
                    },
                    [this](const OptionalApp& a) { edit([&](StepEditor& e) { return e.setTerminal(a); }); },
                    QStringLiteral("the terminal"));
            },
            [&](const kind::WaitFor&) {
                m_condition = new ConditionFieldModel(
                    dialogs,
                    {[this] {
                         const auto p = payload<kind::WaitFor>();
                         // When the step is gone or no longer WaitFor, the field reads a fixed
                         // port condition instead of nothing, because this reader returns a
                         // Condition, not an optional.
                         return p ? p->condition : Condition{Condition::Port{3000}};
                     },
                     [this](const Condition& c) { edit([&](StepEditor& e) { return e.setCondition(c); }); }},
                    this);
            },
            [&](const kind::Delay&) {},
            [&](const kind::OpenLatest&) {
                path(
                    [this]() -> OptionalUrl {
                        const auto p = payload<kind::OpenLatest>();
                        return p ? OptionalUrl(p->folder) : std::nullopt;
                    },
                    [this](const OptionalUrl& u) { edit([&](StepEditor& e) { return e.setFolder(u); }); },
                    {QStringLiteral("In"), false, false});
                app(
                    [this]() -> OptionalApp {
                        const auto p = payload<kind::OpenLatest>();
                        return p ? p->application : std::nullopt;
                    },
                    [this](const OptionalApp& a) {
                        edit([&](StepEditor& e) { return e.setApplication(a); });
                    },
                    QStringLiteral("The file's default app"));
                // Created empty. The refresh() at the end of makeFields gives it its first folder
                // and pattern.
                m_preview = new LatestFilePreview(this);
            },
            [&](const kind::QuitApps&) {
                m_quitApps = new QuitAppsFieldModel(
                    dialogs,
                    {[this] {
                         const auto p = payload<kind::QuitApps>();
                         return p ? p->applications : QList<ApplicationRef>();
                     },
                     [this](const QList<ApplicationRef>& apps) {
                         edit([&](StepEditor& e) { return e.setQuitApplications(apps); });
                     }},
                    this);
            },
            [&](const kind::SetAudio&) {
                m_audio = new AudioFieldModel(
                    {[this] {
                         const auto p = payload<kind::SetAudio>();
                         return p ? AudioFieldModel::Settings{p->output, p->input, p->sampleRate}
                                  : AudioFieldModel::Settings{};
                     },
                     [this](const AudioFieldModel::Settings& s) {
                         edit([&](StepEditor& e) { return e.setAudio(s.output, s.input, s.sampleRate); });
                     }},
                    services.soundDevices, this);
            },
        },
        step.kind);

    // Every kind gets the only-if guard. It reads the step's optional onlyIf, which stays nullopt
    // when the step is gone.
    m_onlyIf = new OnlyIfFieldModel(
        dialogs,
        {[this]() -> std::optional<Condition> {
             const std::optional<Step> s = current();
             return s ? s->onlyIf : std::nullopt;
         },
         [this](const std::optional<Condition>& c) { edit([&](StepEditor& e) { return e.setOnlyIf(c); }); },
         m_binding.defaultFolder},
        this);
    // Fills the sub-models and the preview with the step's values as soon as they exist.
    refresh();
}

void StepRowModel::refresh() {
    // All of the row's NOTIFY properties share this one signal, so the view reads each of them
    // again.
    Q_EMIT changed();
    if (m_app)
        m_app->refresh();
    if (m_path)
        m_path->refresh();
    if (m_condition)
        m_condition->refresh();
    if (m_onlyIf)
        m_onlyIf->refresh();
    if (m_quitApps)
        m_quitApps->refresh();
    if (m_audio)
        m_audio->refresh();
    if (m_shortcut)
        m_shortcut->refresh();
    if (m_preview) {
        // The preview is only updated while the step is still OpenLatest. Otherwise it keeps the
        // last folder and pattern it was given.
        if (const auto p = payload<kind::OpenLatest>()) {
            m_preview->setFolder(p->folder.text());
            m_preview->setPattern(p->pattern);
        }
    }
}

QString StepRowModel::stepId() const {
    return uuidText(m_id);
}

bool StepRowModel::enabled() const {
    const std::optional<Step> step = current();
    // A step the binding no longer finds counts as disabled.
    return step && step->enabled;
}

QString StepRowModel::enabledHelp() const {
    return enabled() ? QStringLiteral("Enabled") : QStringLiteral("Skipped when the workspace runs");
}

int StepRowModel::closeIndex() const {
    const std::optional<Step> step = current();
    // -1 means no choice, both for a step that is gone and for a kind without a close action.
    if (!step || !m_hasCloseAction)
        return -1;
    // The position of the effective close action in allCloseActions(), which is the same order
    // closeItems() uses.
    return int(Step::allCloseActions().indexOf(effectiveCloseAction(*step)));
}

QString StepRowModel::argumentsText() const {
    const auto p = payload<kind::OpenApp>();
    return p ? StepEditor::argumentsText(p->args) : QString();
}

QString StepRowModel::addressText() const {
    const auto p = payload<kind::OpenURL>();
    return p ? p->url.text() : QString();
}

// RunCommand and RunInTerminal share the script field, so both payloads are tried. Any other kind
// gives an empty string.
QString StepRowModel::script() const {
    if (const auto p = payload<kind::RunCommand>())
        return p->script;
    if (const auto p = payload<kind::RunInTerminal>())
        return p->script;
    return {};
}

QString StepRowModel::scriptPrompt() const {
    // Compares against the kind tag made by kindTag. Every kind except the terminal one gets the
    // second example.
    return m_kind == QLatin1String("runInTerminal") ? QStringLiteral("e.g. npm run dev")
                                                    : QStringLiteral("e.g. git pull --ff-only");
}

QString StepRowModel::timeoutText() const {
    const auto p = payload<kind::WaitFor>();
    // Uses the default QLocale, which setTimeoutText also uses to parse, so text shown here reads
    // back the same.
    return p ? StepEditor::formatSeconds(p->timeout, QLocale()) : QString();
}

QString StepRowModel::delayText() const {
    const auto p = payload<kind::Delay>();
    return p ? StepEditor::formatSeconds(p->seconds, QLocale()) : QString();
}

QString StepRowModel::pattern() const {
    const auto p = payload<kind::OpenLatest>();
    return p ? p->pattern : QString();
}

QObject* StepRowModel::appObject() const {
    return m_app;
}

QObject* StepRowModel::pathObject() const {
    return m_path;
}

QObject* StepRowModel::conditionObject() const {
    return m_condition;
}

QObject* StepRowModel::onlyIfObject() const {
    return m_onlyIf;
}

QObject* StepRowModel::quitAppsObject() const {
    return m_quitApps;
}

QObject* StepRowModel::audioObject() const {
    return m_audio;
}

QObject* StepRowModel::shortcutObject() const {
    return m_shortcut;
}

QObject* StepRowModel::previewObject() const {
    return m_preview;
}

void StepRowModel::setEnabled(bool enabled) {
    edit([&](StepEditor& e) { return e.setEnabled(enabled); });
}

void StepRowModel::chooseClose(int index) {
    // Out-of-range indexes, including the -1 that closeIndex() gives, are ignored without any
    // edit.
    if (index < 0 || index >= Step::allCloseActions().size())
        return;
    edit([&](StepEditor& e) { return e.setOnClose(Step::allCloseActions().at(index)); });
}

void StepRowModel::setArgumentsText(const QString& text) {
    edit([&](StepEditor& e) { return e.setArgumentsText(text); });
}

void StepRowModel::setAddressText(const QString& text) {
    edit([&](StepEditor& e) { return e.setAddressText(text); });
}

void StepRowModel::setScript(const QString& script) {
    edit([&](StepEditor& e) { return e.setScript(script); });
}

void StepRowModel::setTimeoutText(const QString& text) {
    // Text that does not parse as a number in the default locale makes no edit, so the stored
    // timeout stays as it was.
    const std::optional<double> seconds = StepEditor::parseSeconds(text, QLocale());
    if (seconds)
        edit([&](StepEditor& e) { return e.setTimeout(*seconds); });
}

void StepRowModel::setDelayText(const QString& text) {
    const std::optional<double> seconds = StepEditor::parseSeconds(text, QLocale());
    // The same rule as the timeout: unparsable text leaves the delay unchanged.
    if (seconds)
        edit([&](StepEditor& e) { return e.setDelay(*seconds); });
}

void StepRowModel::setPattern(const QString& pattern) {
    edit([&](StepEditor& e) { return e.setPattern(pattern); });
}

void StepRowModel::remove() {
    // Only asks the binding to remove the step. The row does not delete itself.
    m_binding.remove();
}

} // namespace tovik
