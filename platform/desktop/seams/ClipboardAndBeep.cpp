/*
 * Forwards the clipboard and bell seams to the running Qt application's clipboard and its beep.
 */
#include "platform/desktop/seams/Beep.h"
#include "platform/desktop/seams/Clipboard.h"

#include <QApplication>
#include <QClipboard>

namespace tovik::platform {

void QtClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

void QtBeep::beep() {
    QApplication::beep();
}

} // namespace tovik::platform
