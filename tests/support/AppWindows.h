#pragma once

// The application as the test desktop sees it: programs run for their output, and the environment
// of an application with a private home.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tovik::test {

struct ProgramResult {
    int exitCode = -1; // -1 when the program crashed or did not end in time
    QString output;    // standard output and error together
};

ProgramResult runProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                         int timeoutMs = 20'000);

// The environment of the application started with `home` as its home: its data and settings
// folders lie inside it, and no platform is chosen, so the application picks X11 itself.
QProcessEnvironment privateHomeEnvironment(const QString& home);

} // namespace tovik::test
