// The application without its views: the real model, its background services and its bus
// presence, on whatever buses DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS name, with
// the data folder of TOVIK_DATA_DIR. Tests drive it as a separate process, as the tool and the
// desktop reach the real application.
//
//   model_apphost [tool-executable]
//
// The tool's notices count from processes running tool-executable (the tool the tests run),
// else from processes running this helper.
// Prints "ready" once it owns the application's name and has started its background work.
// Lines on stdin: "state" prints one JSON line with what the model holds (the lastLaunched
// keys, whether the panel shows, the open workspace ids, the finished runs, whether keep-awake
// is held, the workspaces' names, the failure banner's text, whether a file read or write is
// under way). "add NAME" adds a workspace of that name as the editor's New Workspace does and
// prints "added". SIGTERM, SIGINT and SIGHUP quit it through the application's quit path.

#include "app/model/AppModel.h"
#include "app/model/BackgroundServices.h"
#include "app/model/DesktopActions.h"
#include "app/model/JobRunner.h"
#include "core/common/Uuid.h"
#include "platform/bus/ApplicationBus.h"
#include "platform/desktop/power/QuitOnSignals.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace tovik;

// What the shell's org.freedesktop.Application object does with named actions: it hands them
// to the desktop actions and answers a failure with its error.
class ApplicationStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationStandIn(DesktopActions& actions) : m_actions(actions) {}

public Q_SLOTS:
    void Activate(const QVariantMap&) { m_actions.showLauncher(); }
    void Open(const QStringList&, const QVariantMap&) {}
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap&) {
        WorkspacesAdaptor::sendFailure(m_actions.activateAction(name, parameter), message(), connection());
    }

private:
    DesktopActions& m_actions;
};

namespace {

void printLine(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QJsonObject state(const AppModel& model) {
    QJsonArray launched;
    for (auto it = model.lastLaunched().cbegin(); it != model.lastLaunched().cend(); ++it)
        launched.append(it.key());
    QJsonArray open;
    for (auto it = model.openStatus().cbegin(); it != model.openStatus().cend(); ++it)
        open.append(uuidText(it.key()));
    QJsonArray runs;
    for (const RunProgress& run : model.lastRuns())
        runs.append(run.workspaceName);
    QJsonArray names;
    for (const Workspace& workspace : model.workspaces())
        names.append(workspace.name);
    return {{QStringLiteral("lastLaunched"), launched},
            {QStringLiteral("presented"), model.isMenuPresented()},
            {QStringLiteral("open"), open},
            {QStringLiteral("runs"), runs},
            {QStringLiteral("keepAwake"), model.sleepAssertion().has_value()},
            {QStringLiteral("names"), names},
            {QStringLiteral("failure"), model.lastFailure()},
            {QStringLiteral("fileBusy"), model.isFileSyncBusy()},
            {QStringLiteral("jobs"), JobRunner::current().runningCount()}};
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDBusConnection session = QDBusConnection::sessionBus();
    QDBusConnection system = QDBusConnection::systemBus();

    AppModelServices services;
    const QStringList arguments = QCoreApplication::arguments();
    BackgroundServices::install(services, session, arguments.size() > 1 ? arguments.at(1) : QString());
    AppModel model(std::make_shared<WorkspaceStore>(), std::make_shared<const WorkspaceLauncher>(), services);
    model.startUp();

    DesktopActions actions(model);
    ApplicationStandIn busObject(actions);
    new WorkspacesAdaptor(&busObject, actions, session);
    if (!session.registerObject(QLatin1String(platform::bus::objectPath), &busObject,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors) ||
        session.interface()->registerService(QLatin1String(platform::bus::applicationName)).value() !=
            QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "model_apphost: cannot own the application's name\n");
        return 2;
    }

    platform::QuitOnSignals quitOnSignals;
    BackgroundServices::start(model, session, system);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &model, [&model, &input] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
        for (const QByteArray& line : lines) {
            if (line.trimmed() == "state") {
                printLine(QJsonDocument(state(model)).toJson(QJsonDocument::Compact));
            } else if (line.startsWith("add ")) {
                Workspace workspace;
                workspace.id = QUuid::createUuid();
                workspace.name = QString::fromUtf8(line.mid(4).trimmed());
                model.setWorkspaces(model.workspaces() + QList<Workspace>{workspace});
                printLine("added");
            }
        }
    });
    printLine("ready");
    return application.exec();
}

#include "model_apphost.moc"
