/*
 * Turns desktop requests into model operations and answers. Launch, Close and Switch on the bus go
 * through answer, and the workspace actions of activateAction come the same way, to perform by id
 * text, which parses the id and takes the workspace's current name. The other perform finds the
 * workspace and lets AppModel::actForOthers decide. Failures return as D-Bus errors through
 * sendFailure, and entity lists are marshalled with the structure operators the constructor
 * registers.
 */
#include "app/model/DesktopActions.h"

#include "app/model/AppModel.h"
#include "core/common/Text.h"
#include "core/common/Uuid.h"
#include "core/model/WorkspaceMatcher.h"

#include <QDBusMetaType>
#include <QDBusVariant>

namespace tovik {

const QString DesktopActions::launchAction = QStringLiteral("launch-workspace");
const QString DesktopActions::closeAction = QStringLiteral("close-workspace");
const QString DesktopActions::switchAction = QStringLiteral("switch-workspace");
const QString DesktopActions::showLauncherAction = QStringLiteral("show-launcher");
const QString DesktopActions::workspaceMissingError =
    QStringLiteral("com.dorvane.dozadazazevav.Error.WorkspaceMissing");
const QString DesktopActions::unknownActionError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString DesktopActions::needsConfirmationError =
    QStringLiteral("com.dorvane.dozadazazevav.Error.NeedsConfirmation");

namespace {

// Texts a caller sent are echoed in answers at most this long: an answer never carries back a
// book it was sent.
constexpr qsizetype echoedLength = 64;

// Clips before making the text visible, so a caller's text of any length is cut to 64 characters
// first.
QString echoed(const QString& text) {
    return text::visible(text::clipped(text, echoedLength));
}

} // namespace

WorkspaceEntity WorkspaceEntity::of(const Workspace& workspace) {
    // The id goes out as UUID text and the name trimmed; a workspace with no symbol gets
    // "square.stack".
    return {uuidText(workspace.id), text::trimmed(workspace.name),
            workspace.symbol.value_or(QStringLiteral("square.stack"))};
}

QDBusArgument& operator<<(QDBusArgument& argument, const WorkspaceEntity& entity) {
    // Written as one structure of three strings in the order id, name, symbol; operator>> reads
    // them back in that same order, so the two must change together.
    argument.beginStructure();
    argument << entity.id << entity.name << entity.symbol;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WorkspaceEntity& entity) {
    argument.beginStructure();
    argument >> entity.id >> entity.name >> entity.symbol;
    argument.endStructure();
    return argument;
}

DesktopActions::DesktopActions(AppModel& model, QObject* parent) : QObject(parent), m_model(&model) {
    qDBusRegisterMetaType<WorkspaceEntity>();
    qDBusRegisterMetaType<QList<WorkspaceEntity>>();
}

QString DesktopActions::workspaceMissingText(const QString& name) {
    return QStringLiteral("Tovik Launcher has no workspace called ") + name + QLatin1Char('.');
}

QString DesktopActions::needsConfirmationText(const QString& name) {
    return name +
           QStringLiteral(" came from a link or a shared file: Tovik Launcher asks you about it first.");
}

QString DesktopActions::matchTooLongText() {
    return QStringLiteral("The text to match is longer than %1 characters.").arg(text::maxShownNameLength);
}

DesktopActions::Reply DesktopActions::perform(Action action, const QUuid& id, const QString& name) {
    // The model is held through a QPointer, so once it is destroyed every workspace counts as
    // missing.
    if (!m_model)
        return {false, workspaceMissingText(name), workspaceMissingError};
    const qsizetype index = m_model->indexOfWorkspace(id);
    if (index < 0)
        return {false, workspaceMissingText(name), workspaceMissingError};
    const Workspace workspace = m_model->workspaces().at(index);
    // Indexed by the Action's value, so its order must match the enum: switchTo is 2 and picks
    // OutsideAction::switchTo.
    static constexpr AppModel::OutsideAction outside[] = {
        AppModel::OutsideAction::launch, AppModel::OutsideAction::close, AppModel::OutsideAction::switchTo};
    // A false answer from the model means the workspace is not acted on for now, and the caller
    // gets the confirmation error naming it.
    if (!m_model->actForOthers(outside[int(action)], workspace))
        return {false, needsConfirmationText(name), needsConfirmationError};
    switch (action) {
    case Action::launch:
        return {true, QStringLiteral("Launching ") + name + QLatin1Char('.'), {}};
    case Action::close:
        return {true, QStringLiteral("Closing ") + name + QLatin1Char('.'), {}};
    case Action::switchTo:
        return {true, QStringLiteral("Switching to ") + name + QLatin1Char('.'), {}};
    }
    // Reached only for a value outside the enum, which answers as a failure with no text.
    return {};
}

DesktopActions::Reply DesktopActions::perform(Action action, const QString& idText) {
    const std::optional<QUuid> id = parseUuid(idText);
    // Text that is no UUID, say "abc", is answered as a missing workspace named by the caller's
    // text, clipped.
    if (!id || !m_model)
        return {false, workspaceMissingText(echoed(idText)), workspaceMissingError};
    // The dialog names the workspace as it is called now.
    const qsizetype index = m_model->indexOfWorkspace(*id);
    // An id with no workspace leaves index at -1 and is named by the text it came as; the inner
    // perform then fails the same lookup.
    return perform(action, *id, index < 0 ? idText : text::trimmed(m_model->workspaces().at(index).name));
}

void DesktopActions::showLauncher() {
    if (m_model)
        m_model->viewState()->setIsMenuPresented(true);
}

DesktopActions::Reply DesktopActions::activateAction(const QString& name, const QVariantList& parameter) {
    // Takes no parameter: whatever came with it is ignored.
    if (name == showLauncherAction) {
        showLauncher();
        return {true, {}, {}};
    }
    std::optional<Action> action;
    if (name == launchAction)
        action = Action::launch;
    else if (name == closeAction)
        action = Action::close;
    else if (name == switchAction)
        action = Action::switchTo;
    if (!action)
        return {false, QStringLiteral("No action called ") + echoed(name) + QLatin1Char('.'),
                unknownActionError};
    // Exactly one parameter is used; none or several leave a null variant, which the string check
    // below refuses.
    QVariant argument = parameter.size() == 1 ? parameter.first() : QVariant();
    // A string still wrapped in a QDBusVariant is unwrapped once before its type is checked.
    if (argument.canConvert<QDBusVariant>() && argument.typeId() == qMetaTypeId<QDBusVariant>())
        argument = argument.value<QDBusVariant>().variant();
    // Anything but a string fails here, such as an id sent as a byte array.
    if (argument.typeId() != QMetaType::QString)
        return {false, echoed(name) + QStringLiteral(" takes the workspace's id as a string."),
                unknownActionError};
    return perform(*action, argument.toString());
}

QList<WorkspaceEntity> DesktopActions::suggestedEntities() const {
    QList<WorkspaceEntity> entities;
    if (!m_model)
        return entities;
    for (const Workspace& workspace : m_model->workspaces())
        entities.append(WorkspaceEntity::of(workspace));
    return entities;
}

QList<WorkspaceEntity> DesktopActions::entitiesMatching(const QString& text) const {
    QList<WorkspaceEntity> entities;
    if (!m_model)
        return entities;
    for (const Workspace& workspace : WorkspaceMatcher::ranked(text, m_model->workspaces()))
        entities.append(WorkspaceEntity::of(workspace));
    return entities;
}

QList<WorkspaceEntity> DesktopActions::entitiesFor(const QList<QUuid>& ids) const {
    QList<WorkspaceEntity> entities;
    if (!m_model)
        return entities;
    for (const Workspace& workspace : m_model->workspaces()) {
        // Walks the model rather than the ids, so the answer follows file order, skips unknown ids
        // and lists a workspace once even if its id is asked for twice.
        if (ids.contains(workspace.id))
            entities.append(WorkspaceEntity::of(workspace));
    }
    return entities;
}

WorkspacesAdaptor::WorkspacesAdaptor(QObject* busObject, DesktopActions& actions, QDBusConnection bus)
    : QDBusAbstractAdaptor(busObject), m_actions(&actions), m_bus(std::move(bus)) {}

bool WorkspacesAdaptor::sendFailure(const DesktopActions::Reply& reply, const QDBusMessage& call,
                                    QDBusConnection bus) {
    if (reply.succeeded)
        return false;
    // The delayed reply keeps the slot's return value from also going out as an answer, so the
    // caller receives only the error.
    call.setDelayedReply(true);
    bus.send(call.createErrorReply(reply.errorName, reply.text));
    return true;
}

QList<WorkspaceEntity> WorkspacesAdaptor::List() {
    return m_actions ? m_actions->suggestedEntities() : QList<WorkspaceEntity>();
}

QList<WorkspaceEntity> WorkspacesAdaptor::Match(const QString& text, const QDBusMessage& message) {
    // Refused before any work: no name that long takes part in matching.
    if (text.size() > text::maxShownNameLength) {
        sendFailure({false, DesktopActions::matchTooLongText(), DesktopActions::unknownActionError}, message,
                    m_bus);
        return {};
    }
    return m_actions ? m_actions->entitiesMatching(text) : QList<WorkspaceEntity>();
}

QString WorkspacesAdaptor::answer(DesktopActions::Action action, const QString& id,
                                  const QDBusMessage& message) {
    const DesktopActions::Reply reply =
        m_actions ? m_actions->perform(action, id)
                  : DesktopActions::Reply{false, DesktopActions::workspaceMissingText(echoed(id)),
                                          DesktopActions::workspaceMissingError};
    sendFailure(reply, message, m_bus);
    // On failure the empty string returned is dropped, the error having been sent.
    return reply.succeeded ? reply.text : QString();
}

QString WorkspacesAdaptor::Launch(const QString& id, const QDBusMessage& message) {
    return answer(DesktopActions::Action::launch, id, message);
}

QString WorkspacesAdaptor::Close(const QString& id, const QDBusMessage& message) {
    return answer(DesktopActions::Action::close, id, message);
}

QString WorkspacesAdaptor::Switch(const QString& id, const QDBusMessage& message) {
    return answer(DesktopActions::Action::switchTo, id, message);
}

} // namespace tovik
