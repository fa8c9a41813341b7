#pragma once

#include <QtGlobal>

// Whether a local TCP port answers HTTP: whether a listener serves something a browser could
// open. Stateless; any number of probes may run at once, on any thread.
namespace tovik::WebProbe {

// Sends one HEAD request for "/" on the port to localhost, over both ::1 and 127.0.0.1 at
// once, and is true when either answers with an HTTP response, whatever its status (a 405 or
// an unfollowed redirect count). False on refusal, on anything that is not HTTP, on an
// impossible port, and when no answer has come within timeoutSeconds. Blocks for at most
// timeoutSeconds: keep it off the GUI thread.
bool probe(qint64 port, double timeoutSeconds);

} // namespace tovik::WebProbe
