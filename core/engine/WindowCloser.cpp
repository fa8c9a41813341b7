/*
 * Thin wrapper over the shared platform::Windows layer. Each operation first checks the simulate
 * variable and, when it is set, acts as if there were no window access: listings are empty, close
 * and setFrame fail, and queries return none. Listing and close failures are logged to closeLog
 * with the layer's error code. No state is kept, because layer() fetches the shared instance on
 * each call.
 */
#include "core/engine/WindowCloser.h"

namespace tovik::WindowCloser {

Q_LOGGING_CATEGORY(closeLog, "com.dorvane.dozadazazevav.close")
Q_LOGGING_CATEGORY(statusLog, "com.dorvane.dozadazazevav.status")

namespace {

bool switchedOff() {
    // Presence alone counts: an empty value switches access off too.
    return qEnvironmentVariableIsSet(simulateNoAccessVariable);
}

std::shared_ptr<platform::Windows> layer() {
    return platform::Windows::shared();
}

} // namespace

bool isTrusted() {
    return !switchedOff() && layer()->hasWindowManager();
}

// Deliberately empty, so callers can keep the same flow as on platforms that ask for permission.
void requestAccess() {}

QList<Window> windows(qint32 pid) {
    // When access is switched off, a list is built carrying the switchedOff error, so it is logged
    // by the same path as a real failure.
    const platform::WindowList list =
        switchedOff() ? platform::WindowList{{}, platform::windowerror::switchedOff} : layer()->windows(pid);
    if (list.error != platform::windowerror::none) {
        qCInfo(closeLog, "pid %d: couldn't list windows (AX error %d)", pid, list.error);
        return {};
    }
    QList<Window> result;
    result.reserve(list.windows.size());
    // documentPath stays empty, so ownership has only the title to go by.
    for (const platform::WindowInfo& window : list.windows)
        result.append({pid, window.id, window.title, std::nullopt});
    return result;
}

bool close(const Window& window) {
    const platform::CloseRequest request =
        switchedOff() ? platform::CloseRequest{false, platform::windowerror::switchedOff}
                      : layer()->close(window.element);
    const QByteArray title = window.title.toUtf8();
    if (!request.closable) {
        // A window that exists but offers no close action is the "read succeeded, nothing to
        // press" case: error 0.
        const int error = request.error == platform::windowerror::notClosable ? 0 : request.error;
        qCInfo(closeLog, "  \"%s\": no close button (AX error %d)", title.constData(), error);
        return false;
    }
    qCInfo(closeLog, "  \"%s\": pressed close, AX result %d", title.constData(), request.error);
    // A window can be closable and still return false, when pressing close reports an error; that
    // case is logged as pressed.
    return request.error == platform::windowerror::none;
}

void raise(const Window& window) {
    if (!switchedOff())
        layer()->raise(window.element);
}

std::optional<platform::WindowId> focusedWindow(qint32 pid) {
    if (switchedOff())
        return std::nullopt;
    return layer()->focusedWindow(pid);
}

std::optional<qint32> frontmostProcess() {
    // Without a window manager the layer knows no active window either.
    if (switchedOff())
        return std::nullopt;
    const std::optional<platform::WindowInfo> active = layer()->activeWindow();
    // A pid of zero or below means the owner could not be told, so it is reported as none.
    if (!active || active->pid <= 0)
        return std::nullopt;
    return active->pid;
}

std::optional<QRectF> frame(platform::WindowId window) {
    if (switchedOff())
        return std::nullopt;
    return layer()->frame(window);
}

bool setFrame(platform::WindowId window, const QRectF& frame) {
    if (switchedOff())
        return false;
    return layer()->setFrame(window, frame);
}

} // namespace tovik::WindowCloser
