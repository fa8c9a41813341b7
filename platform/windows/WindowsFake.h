#pragma once

#include "platform/windows/Windows.h"

#include <QMutex>

namespace tovik::platform {

// An in-memory window layer for unit tests: windows are listed in the order they were added
// (the first added is the front one), closing a closable window removes it at once, and setting
// a frame takes it exactly.
class FakeWindows final : public Windows {
public:
    // Adds a window behind those already there and returns its id.
    WindowId addWindow(qint32 pid, const QString& title, const QRectF& frame = {}, bool closable = true);
    void removeWindow(WindowId window);
    void setWindowManager(bool running);
    void setScreens(const QList<Screen>& screens);
    void setActive(WindowId window);

    // What was asked of the layer, in order.
    QList<WindowId> closeRequests() const;
    QList<WindowId> raised() const;
    QList<std::pair<WindowId, QRectF>> frameRequests() const;

    bool hasWindowManager() const override;
    WindowList windows(qint32 pid) const override;
    CloseRequest close(WindowId window) override;
    bool raise(WindowId window) override;
    std::optional<WindowId> focusedWindow(qint32 pid) const override;
    std::optional<WindowInfo> activeWindow() const override;
    std::optional<QRectF> frame(WindowId window) const override;
    bool setFrame(WindowId window, const QRectF& frame) override;
    QList<Screen> screens() const override;

private:
    struct Entry {
        WindowInfo info;
        QRectF frame;
        bool closable = true;
    };
    Entry* find(WindowId window);
    const Entry* find(WindowId window) const;

    mutable QMutex m_lock;
    QList<Entry> m_windows;
    QList<Screen> m_screens{{QStringLiteral("screen"), QRectF(0, 0, 1280, 800), true}};
    bool m_windowManager = true;
    WindowId m_nextId = 0x100001;
    WindowId m_active = 0;
    QList<WindowId> m_closeRequests;
    QList<WindowId> m_raised;
    QList<std::pair<WindowId, QRectF>> m_frameRequests;
};

} // namespace tovik::platform
