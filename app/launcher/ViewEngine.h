#pragma once

#include <QtGlobal>

class QQmlEngine;

// The QML engine that shows the person's data, set up so that data can only ever be shown: texts
// are shown as they are, and nothing a text or a view names is fetched. Workspace names, paths,
// commands and their output come from files, links and other programs; shown as markup, an image
// tag in one of them would make the engine open a device or call a server.
namespace tovik::ViewEngine {

// Call once for each engine, before it loads a view: the engine's network access refuses every
// request, and the tool tip the views share shows its text as plain text.
void prepare(QQmlEngine& engine);

// The requests refused since the process started, in all engines.
quint64 refusedRequests();

} // namespace tovik::ViewEngine
