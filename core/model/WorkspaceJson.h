#pragma once

#include "core/common/Json.h"
#include "core/model/Workspace.h"

#include <QJsonArray>
#include <QJsonObject>

// The JSON form of workspaces, steps, kinds, conditions and application references: the one
// definition shared by workspaces.json, the export file and the tool's listing. Reading is
// lenient about what may be left out and strict about types and tags; it throws
// json::DecodingError with the coding path of the first fault.
namespace tovik::coding {

ApplicationRef decodeApplicationRef(const json::Value& value);
Condition decodeCondition(const json::Value& value);
StepKind decodeKind(const json::Value& value);
KeyCombo decodeKeyCombo(const json::Value& value);
WindowFrame decodeWindowFrame(const json::Value& value);
Step decodeStep(const json::Value& value);
Workspace decodeWorkspace(const json::Value& value);
// A top-level array of workspaces.
QList<Workspace> decodeWorkspaces(const json::Value& value);

QJsonObject encode(const ApplicationRef& ref);
QJsonObject encode(const Condition& condition);
QJsonObject encode(const StepKind& kind);
QJsonObject encode(const KeyCombo& combo);
QJsonObject encode(const WindowFrame& frame);
QJsonObject encode(const Step& step);
QJsonObject encode(const Workspace& workspace);
QJsonArray encode(const QList<Workspace>& workspaces);

} // namespace tovik::coding
