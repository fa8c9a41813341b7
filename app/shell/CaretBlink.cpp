/*
 * Turns caret blinking on and off through Qt's application-wide cursor flash time. The constructor
 * keeps the desktop's flash time and sets it to zero. An application-wide filter restores it for
 * each key, click or focus that reaches a window, and restarts a single-shot timer whose timeout
 * sets zero again.
 */
#include "app/shell/CaretBlink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace tovik {

CaretBlink::CaretBlink(std::chrono::milliseconds blinking, QObject* parent)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    m_stop.setSingleShot(true);
    m_stop.setInterval(blinking);
    connect(&m_stop, &QTimer::timeout, this, [this] { setBlinking(false); });
    qApp->installEventFilter(this);
    // Until someone does something, nothing blinks.
    setBlinking(false);
}

CaretBlink::~CaretBlink() {
    if (qApp)
        qApp->removeEventFilter(this);
    // Puts the kept flash time back for whatever runs after this object.
    setBlinking(true);
}

bool CaretBlink::isBlinking() const {
    return QGuiApplication::styleHints()->cursorFlashTime() != 0;
}

bool CaretBlink::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        if (watched->isWindowType()) {
            setBlinking(true);
            m_stop.start();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlink::setBlinking(bool blinking) {
    const int flashTime = blinking ? m_flashTime : 0;
    if (QGuiApplication::styleHints()->cursorFlashTime() != flashTime)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
}

} // namespace tovik
