// What the test programs include besides the core set. Only QtTest's parts that read no module
// definition: a test that links Qt Gui gets the rest of QtTest (key and mouse events, QTEST_MAIN's
// application) from its own include of <QTest>.
#include "core.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/qtestcase.h>
