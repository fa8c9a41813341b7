#pragma once

#include <QQuickWindow>
#include <QUrl>
#include <QVariantAnimation>

#include <cstdint>
#include <optional>

class QQmlEngine;

namespace tovik {

class ShellModel;

// What a key pressed in the panel does before the launcher's views see it.
namespace PanelKeys {

enum class Action {
    PassOn,       // the views handle it
    Escape,       // backs out one layer of the launcher, or closes the panel
    ConfirmClose, // answers the pending close question
    Quit,         // quits the application, whichever screen or control has the keyboard
};

// Escape always backs out; Return or keypad Enter confirm only while a close is pending; Ctrl+Q
// (Shift allowed, not Alt) quits.
Action route(int key, Qt::KeyboardModifiers modifiers, bool hasPendingClose);

} // namespace PanelKeys

// The one launcher panel: a frameless window above the others that the taskbar and pager skip.
// It is created once and only shown and hidden afterwards: a close by the window manager hides it
// like any other dismissal. Escape, a confirming Return and Ctrl+Q are handled here, before the
// launcher's views see them, and the keyboard never rests on a control that cannot type: it goes
// back to the search field. A press on the background moves the panel.
class PanelWindow final : public QQuickWindow {
    Q_OBJECT

public:
    // How long a resize of the visible panel takes.
    static constexpr int resizeAnimationMs = 220;

    PanelWindow(ShellModel& model, QQmlEngine& engine, const QUrl& contentSource);
    ~PanelWindow() override;

    // Moves to the frame at once, ending a resize under way.
    void placeAt(const QRect& frame);
    // Changes the frame, animated while the panel is visible.
    void resizeTo(const QRect& frame);
    // Where the panel is headed: the end of a resize under way, else where it is.
    QRect targetFrame() const;
    // Hands the panel to the window manager to move with the pointer, from the end of a resize
    // under way.
    Q_SLOT void startMove();

    QObject* frameItem() const { return m_frame; }

    // Whether the panel had the keyboard focus since it was last shown and no longer holds it.
    // Qt tells that a hidden window lost the focus only a while after it went (in case the focus
    // comes back): shown again within that while, the panel still counts as active, and the late
    // news of the old showing's loss can arrive before or just after the new showing gets the
    // focus. Neither is a loss of this showing's focus.
    bool hasLostFocus() const;

    // Keeps the panel out of the taskbar and the pager; needed before every showing, because the
    // window manager drops the window's states when it is hidden.
    void skipTaskbarAndPager();

    // Draws the application's windows with Qt Quick's software renderer, unless the person chose
    // a renderer (QT_QUICK_BACKEND). The panel and the Settings window are flat 2D views; the GPU
    // path would map a whole GL driver (over 50 MB resident with Mesa) to draw them. Before the
    // first window is created.
    static void chooseRenderer();

    // Whether a compositing manager runs, so that rounded corners can be transparent.
    static bool isCompositing();

Q_SIGNALS:
    // The window manager asked the panel to close (Alt+F4 or the like).
    void closeRequested();
    void quitRequested();
    // The X server took the keyboard focus from the panel. Qt may not say so: it can count the
    // panel as inactive already from a grab's focus change, and then reports no change when the
    // focus really goes.
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void keepKeyboardInSearch();
    void paintGrowthInPanelColour();
    // Whether an X event with this sequence number came before the panel was last shown.
    bool isOfAnEarlierShowing(uint32_t sequence) const;

    ShellModel& m_model;
    QObject* m_frame = nullptr;
    QVariantAnimation m_resize;
    bool m_hadFocusSinceShown = false;
    // The X request that opened the current showing: focus events before it are of an earlier one.
    std::optional<uint32_t> m_showingStart;
};

} // namespace tovik
