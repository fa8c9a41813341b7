#pragma once

// What the tool asks of the running application on the session bus: whether it runs at all, and
// for a fresh status file.
namespace tovik::AppPresence {

// True when some process other than this one owns the application's bus name. No session bus
// means the application cannot be reached, which counts as not running.
bool isApplicationRunning();

// Broadcasts the status request; the application answers by writing status.json. Returns once
// the bus has the signal, so the caller can start reading right away.
void requestStatus();

} // namespace tovik::AppPresence
