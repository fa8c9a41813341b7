#pragma once

// The test desktop as a person meets it, for the journeys and the desktop tests that drive the
// real application: the windows the X server shows and where, which one holds the keyboard, key
// presses and pointer clicks through XTest, pictures of the whole screen, and the application
// itself, started with a private home.

#include "support/AppWindows.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace tovik::test {

// One window the X server shows.
struct ShownWindow {
    quint32 id = 0; // the window its program made, not the window manager's frame around it
    QString title;
    QRect geometry;          // its area on the screen, without the frame
    QRect frame;             // with the window manager's frame; the geometry for a popup
    bool isPopup = false;    // left alone by the window manager: menus, and the tray icon
    bool isEmbedded = false; // inside another program's window: the tray icon
    QSize minimumSize;       // the size limits it gives the window manager; empty without one
    QSize maximumSize;
};

// The X server named by $DISPLAY, on a connection of its own.
class XDesktop final {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool isConnected() const;
    // The whole screen, and the part of it the window manager leaves to windows (without the
    // tray's panel).
    QRect screen() const;
    QRect workArea() const;

    // The viewable windows of the program whose WM_CLASS instance is `program`, top-level and
    // embedded alike (the tray icon), in stacking order from the bottom.
    QList<ShownWindow> windowsOf(const QString& program = QStringLiteral("dozadazazevav")) const;
    std::optional<ShownWindow> windowTitled(const QString& title,
                                            const QString& program = QStringLiteral("dozadazazevav")) const;
    // The window of `program` that holds the keyboard focus; none when the focus is elsewhere.
    std::optional<ShownWindow> focusedWindow(const QString& program = QStringLiteral("dozadazazevav")) const;
    // The title of whichever top-level window holds the focus, of any program; empty for none.
    QString focusedTitle() const;

    // The part of a window's area that no window stacked above it covers: only there does the
    // screen show what the window painted.
    QRegion visiblePart(const ShownWindow& window) const;

    QImage grabScreen() const;
    // A picture of the screen and where one window was in it, taken while the X server serves no
    // other program: the window cannot move or resize between the two. Empty when the window is
    // gone.
    struct ScreenAndWindow {
        QImage screen;
        QRect window;
    };
    std::optional<ScreenAndWindow> grabScreenWith(quint32 window) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// The areas of the application's viewable windows on the screen named by $DISPLAY, without the
// window manager's frames.
QList<QRect> visibleAppWindows();

// Input as a person gives it, through XTest: keys go to the focused window. Each call returns once
// the X server has played it.
namespace input {
// Combinations of key names, one press each: the modifiers "ctrl", "alt", "shift" and "super",
// other keys by their key symbol's name ("ctrl+k", "Return", "alt+F4").
void keys(const QStringList& names);
inline void key(const QString& name) {
    keys({name});
}
void type(const QString& text);
void click(const QPoint& at, int button = 1);
void doubleClick(const QPoint& at);
// Presses the left button at `from`, moves in steps to `to` and lets go.
void drag(const QPoint& from, const QPoint& to);
void moveTo(const QPoint& at);
// Presses a combination named as for keys() ("super+ctrl+alt+k") and lets it go `holdMs` later,
// timed by the X server: however busy this machine is, the server sees a press of that length.
// Returns when the server has let go; false when a key is unknown or the server is not there.
bool pressFor(const QString& combination, int holdMs);
} // namespace input

// Saves the whole screen as <build>/tests/journeys/<test function>/<data tag>-<moment>.png and
// returns the picture; a null picture when the screen could not be read or saved.
// Waits first until every window of the application on screen has painted, and fails the test
// when one stays blank.
QImage saveScreenshot(const XDesktop& desktop, const QString& moment);
// Saves a picture already taken, as it is (a moment that passes too quickly to wait for).
QImage saveScreenshot(const QImage& shot, const QString& moment);

// The bounding box of the pixels of `area` that `matches` accepts; empty when fewer than
// `minimumPixels` do.
QRect regionMatching(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches,
                     int minimumPixels = 20);
// The largest connected patch of pixels that `matches` accepts, as its bounding box; empty when
// it has fewer than `minimumPixels`. Tells one button from others of its colour.
QRect largestPatch(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches,
                   int minimumPixels = 20);
// The pixels within `tolerance` of `colour` in every channel.
QRect regionOfColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 6,
                     int minimumPixels = 20);

// Whether the test desktop a journey needs is up: an X server with its window manager and a
// session bus (scripts/with-desktop.sh gives both).
bool isTestDesktop(const XDesktop& desktop);

// Skips the calling test where the test desktop is not up, in words ctest counts as a skip.
#define TOVIK_REQUIRE_TEST_DESKTOP(desktop)                                                                  \
    do {                                                                                                     \
        if (!tovik::test::isTestDesktop(desktop))                                                            \
            QSKIP("needs the test desktop (scripts/with-desktop.sh)");                                       \
    } while (false)

// Waits up to `timeoutMs` for `condition`, looking every 20 ms. The default leaves room for the
// sanitizer build on a machine busy with other tests, where a first menu or a resize can take
// seconds; nothing waits for it to pass.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

// The real application, started from the build with a home of its own.
class JourneyApp final {
public:
    JourneyApp();
    ~JourneyApp();

    bool isValid() const { return m_home.isValid(); }
    QString home() const { return m_home.path(); }
    QString path(const QString& relative) const { return m_home.filePath(relative); }
    QString workspacesFile() const { return path(QStringLiteral("data/workspaces.json")); }
    QProcessEnvironment environment() const { return m_environment; }

    // Before start(): the workspace list, and the settings the person chose earlier as lines
    // of the [General] group ("launcherLayout=slim").
    void writeWorkspaces(const QByteArray& json) const;
    void writeSettings(const QStringList& general) const;

    // Starts the application and waits until its tray icon is embedded; false when it is not
    // within the time.
    bool start(const QStringList& arguments = {});
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the application to end by itself; true when it ended with status 0.
    bool waitForExit(int timeoutMs = 10'000);
    // Ends it as logging out does; true when it ended normally with status 0.
    bool stop();

    // The program started a second time, as a person or another program does.
    ProgramResult startAgain(const QStringList& arguments) const;
    // The command-line tool, through its link beside the executable.
    ProgramResult tool(const QStringList& arguments) const;
    // A method of the application's object on the session bus ("org.freedesktop.Application.
    // ActivateAction"), called with gdbus and its arguments in gdbus's notation.
    ProgramResult call(const QString& method, const QStringList& arguments = {}) const;

    // The workspace file as JSON text, empty when it cannot be read.
    QByteArray workspacesJson() const;

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// Pieces of workspaces.json.
namespace workspaceFile {
QJsonObject workspace(const QString& id, const QString& name, const QJsonArray& steps = {},
                      const QString& colour = {});
// A step that runs `script` in the shell.
QJsonObject command(const QString& script);
// A step that waits up to `seconds` for something to listen on `port`.
QJsonObject waitForPort(int port, double seconds);
QByteArray list(const QJsonArray& workspaces);
} // namespace workspaceFile

// Another program's server: it listens on a free loopback port until it is dropped or stopped.
class PortListener final {
public:
    PortListener() = default;
    ~PortListener();
    PortListener(const PortListener&) = delete;
    PortListener& operator=(const PortListener&) = delete;

    // Starts it working in `folder` (the test's own when empty); false when it does not listen.
    bool start(const QString& folder = {});
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The application's windows by what they are.
namespace windows {
inline const QString panelTitle = QStringLiteral("Tovik Launcher");
// The tray icon: the application's embedded 22 × 22 window.
std::optional<ShownWindow> trayIcon(const XDesktop& desktop);
std::optional<ShownWindow> panel(const XDesktop& desktop);
// The Settings window, whose title is its tab's.
std::optional<ShownWindow> settings(const XDesktop& desktop);
// Whether `window` holds the keyboard focus.
bool hasKeyboard(const XDesktop& desktop, const std::optional<ShownWindow>& window);
// The window `find` finds, once it has kept its place and size for a moment (resizes can be
// animated, and a window manager places a window in steps).
std::optional<ShownWindow> settled(const std::function<std::optional<ShownWindow>()>& find);
std::optional<ShownWindow> settledPanel(const XDesktop& desktop);
// Shows the panel with the launcher shortcut. The application grabs the shortcut once it is up:
// the first press that shows the panel proves the grab. True when the panel shows and holds the
// keyboard: what is typed next reaches its search field, as it would for a person who types once
// the caret shows. (On a busy machine the window manager hands over the keyboard a while after
// the panel appears.)
bool showWithShortcut(const XDesktop& desktop);
// Presses Escape, one layer at a time, until the panel is gone; true when it is.
bool closeWithEscape(const XDesktop& desktop);
// A menu of the application shown over the others.
std::optional<ShownWindow> popupMenu(const XDesktop& desktop);
} // namespace windows

// The default launcher shortcut as xdotool presses it: Control, Option and Command with K.
inline const QString launcherShortcut = QStringLiteral("super+ctrl+alt+k");

} // namespace tovik::test
