#pragma once

#include "core/engine/PortScanner.h"
#include "core/model/Workspace.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <optional>

// The values the application model hands to the views. They are plain values; the gadget
// properties are only there so QML can read them.
namespace tovik {

// What became of bringing over Tovik 1's projects.
struct ImportReport {
    Q_GADGET
    Q_PROPERTY(int added MEMBER added)
    Q_PROPERTY(int alreadyHere MEMBER alreadyHere)
    Q_PROPERTY(QStringList missing MEMBER missing)

public:
    int added = 0;
    int alreadyHere = 0;
    // Names of the added workspaces whose folders are not on this computer, in import order.
    QStringList missing;

    bool operator==(const ImportReport&) const = default;
};

// A launch that would start a workspace whose ports are held by processes that are not its own.
struct PortConflict {
    Q_GADGET
    Q_PROPERTY(QString workspaceName READ workspaceName)
    Q_PROPERTY(QString workspaceId READ workspaceId)

public:
    Workspace workspace;
    // In scan order.
    QList<ListeningProcess> processes;

    QString workspaceName() const { return workspace.name; }
    QString workspaceId() const;

    bool operator==(const PortConflict&) const = default;
};

// Where one step of a run stands.
struct RunProgressState {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)

public:
    enum class Kind { failed, didNotRun, pending, done, skipped };
    Q_ENUM(Kind)

    Kind kind = Kind::pending;
    // The failure's message or the reason the step did not run; empty for the other kinds.
    QString text;

    static RunProgressState failed(const QString& message) { return {Kind::failed, message}; }
    static RunProgressState didNotRun(const QString& reason) { return {Kind::didNotRun, reason}; }
    static RunProgressState pending() { return {Kind::pending, {}}; }
    static RunProgressState done() { return {Kind::done, {}}; }
    static RunProgressState skipped() { return {Kind::skipped, {}}; }

    bool operator==(const RunProgressState&) const = default;
};

// One line of a run's progress: a step, or the extra line about the window layout.
struct RunProgressRow {
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(tovik::RunProgressState state MEMBER state)
    Q_PROPERTY(QString detail READ detailText)

public:
    QUuid id;
    QString summary;
    RunProgressState state;
    std::optional<QString> detail;

    QString idText() const;
    QString detailText() const { return detail.value_or(QString()); }

    bool operator==(const RunProgressRow&) const = default;
};

// The live progress of one launch, and the stored form of a finished run.
struct RunProgress {
    Q_GADGET
    Q_PROPERTY(QString workspaceName MEMBER workspaceName)
    Q_PROPERTY(QVariantList steps READ stepValues)
    Q_PROPERTY(bool isFinished MEMBER isFinished)
    Q_PROPERTY(int failedCount READ failedCount)
    Q_PROPERTY(int didNotRunCount READ didNotRunCount)

public:
    using Row = RunProgressRow;
    using State = RunProgressState;

    QString workspaceName;
    QList<Row> steps;
    bool isFinished = false;

    int failedCount() const;
    int didNotRunCount() const;
    QVariantList stepValues() const;

    bool operator==(const RunProgress&) const = default;
};

// What another program (a link, a call on the bus) asked for, held while the panel asks the
// person: adding a folder as a workspace, or a launch, switch or close of a workspace the person
// has not yet launched, switched to or closed themselves.
struct OutsideRequest {
    enum class Kind { add, launch, switchTo, close };
    Kind kind = Kind::launch;
    // The workspace to act on; for add, the workspace that would be added.
    Workspace workspace;
    // For add: the folder, as a real absolute path.
    QString folder;
    bool operator==(const OutsideRequest&) const = default;
};

} // namespace tovik

Q_DECLARE_METATYPE(tovik::ImportReport)
Q_DECLARE_METATYPE(tovik::PortConflict)
Q_DECLARE_METATYPE(tovik::RunProgressState)
Q_DECLARE_METATYPE(tovik::RunProgressRow)
Q_DECLARE_METATYPE(tovik::RunProgress)
