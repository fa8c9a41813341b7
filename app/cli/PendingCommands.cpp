/*
 * Gives each command entry point a stand-alone answer: one helper prints "<command> is not
 * available yet." to error output and returns exit code 1. sendToApp reports itself as "close"
 * whatever action it is given. agentGuideText instead returns an empty string and prints nothing.
 */
#include "app/cli/TovikCLI.h"

// Commands that are still being built answer plainly instead of pretending to work.
namespace tovik::TovikCLI {

namespace {
// For example, notYet("ports") prints "ports is not available yet." and yields 1.
int notYet(const char* command) {
    printError(QStringLiteral("%1 is not available yet.").arg(QString::fromLatin1(command)));
    return 1;
}
} // namespace

int devServerPorts() {
    return notYet("__ports");
}
int list(bool) {
    return notYet("list");
}
int launch(const QString&) {
    return notYet("launch");
}
// The action argument is ignored, so every action reports as "close".
int sendToApp(const QString&, const QString&, const QString&) {
    return notYet("close");
}
int openAppURL(const QString&) {
    return notYet("open");
}
int exportWorkspace(const QStringList&) {
    return notYet("export");
}
int importFile(const QString&) {
    return notYet("import");
}
int add(const QString&) {
    return notYet("add");
}
int status() {
    return notYet("status");
}
int log(int, bool) {
    return notYet("log");
}
int ports(bool) {
    return notYet("ports");
}
int stop(const QStringList&) {
    return notYet("stop");
}
int check() {
    return notYet("check");
}
// No error is printed here: the guide text is simply empty.
QString agentGuideText() {
    return QString();
}
int completions(const QString&) {
    return notYet("completions");
}

} // namespace tovik::TovikCLI
