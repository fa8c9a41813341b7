// A tiny X client for the window tests: one top-level window per --title, each answering the
// window manager's close request by printing "close-requested <title>" and going away; the
// program ends when its last window is gone. After mapping each window it prints
// "ready <window id>".
//
// Options:
//   --title TEXT        a window with this name (repeatable; default one window "test window")
//   --wm-name-only      set only the ICCCM WM_NAME (as STRING), not _NET_WM_NAME
//   --no-pid            do not set _NET_WM_PID
//   --size WxH          client size (default 300x200)
//   --increments WxH    size increments in the normal hints
//   --dock              window type dock
//   --skip-taskbar      ask to be left out of the taskbar
//   --splash            window type splash: window managers give it no close button
//   --maximized         start maximized

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Interns the atom with only_if_exists set to 0, so the server creates the name if it is new. The
// call blocks on the reply, and a failed request gives XCB_ATOM_NONE instead of a null
// dereference.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Reads "WxH", for example "300x200" into 300 and 200. A zero side or text that does not match
// leaves both outputs untouched and returns false, which the caller reports as a bad argument.
bool parseSize(const char* text, uint16_t& width, uint16_t& height) {
    unsigned w = 0, h = 0;
    if (std::sscanf(text, "%ux%u", &w, &h) != 2 || w == 0 || h == 0)
        return false;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
    return true;
}

// UTF-8 to Latin-1 for the STRING-encoded name; characters outside Latin-1 become '?'.
std::string latin1(const std::string& utf8) {
    std::string out;
    // Only two-byte UTF-8 sequences can map to Latin-1. For example, "é" is C3 A9, which gives
    // ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9.
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const unsigned code = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            // Lead bytes C4 to DF decode to 0x100 or more and so become a single '?'.
            out += code < 0x100 ? static_cast<char>(code) : '?';
            ++i;
        } else {
            // Longer sequences, stray continuation bytes and a two-byte lead at the very end each
            // become one '?'. The loop then skips the continuation bytes that follow, so a
            // multi-byte character never yields more than one '?'.
            out += '?';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> titles;
    bool wmNameOnly = false, noPid = false, dock = false, skipTaskbar = false, splash = false,
         maximized = false;
    uint16_t width = 300, height = 200, incWidth = 0, incHeight = 0;
    // An option needing a value but lacking one, or a size that fails to parse, falls through to
    // the bad-argument branch. The program then exits with 2 before it touches the display.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--title" && hasValue) {
            titles.push_back(argv[++i]);
        } else if (arg == "--wm-name-only") {
            wmNameOnly = true;
        } else if (arg == "--no-pid") {
            noPid = true;
        } else if (arg == "--dock") {
            dock = true;
        } else if (arg == "--skip-taskbar") {
            skipTaskbar = true;
        } else if (arg == "--maximized") {
            maximized = true;
        } else if (arg == "--splash") {
            splash = true;
        } else if (arg == "--size" && hasValue && parseSize(argv[i + 1], width, height)) {
            ++i;
        } else if (arg == "--increments" && hasValue && parseSize(argv[i + 1], incWidth, incHeight)) {
            ++i;
        } else {
            std::fprintf(stderr, "windows_testwindow: bad argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (titles.empty())
        titles.push_back("test window");

    int screenNumber = 0;
    // A null display name makes xcb read DISPLAY, and screenNumber receives the screen that
    // DISPLAY names.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "windows_testwindow: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    // Every atom is interned up front, one round trip each, so the window loop below only issues
    // requests that need no reply.
    const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDeleteWindow = atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8String = atom(c, "UTF8_STRING");
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t windowType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t windowTypeDock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t windowTypeNormal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t windowTypeSplash = atom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbarState = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t maximizedStates[] = {atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                          atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};

    // Maps each window id to its UTF-8 title. The event loop runs until this map is empty, and a
    // close request for an id that is not here is ignored.
    std::map<xcb_window_t, std::string> open;
    for (const std::string& title : titles) {
        const xcb_window_t window = xcb_generate_id(c);
        // The value list must follow the mask's bit order: XCB_CW_BACK_PIXEL comes before
        // XCB_CW_EVENT_MASK.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // WM_NAME is typed STRING, so it gets the Latin-1 form, while _NET_WM_NAME below gets the
        // title's UTF-8 bytes as they are.
        const std::string name = latin1(title);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(name.size()), name.data());
        if (!wmNameOnly) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmName, utf8String, 8,
                                static_cast<uint32_t>(title.size()), title.data());
        }
        // WM_CLASS holds instance and class separated by a NUL. sizeof counts the literal's final
        // NUL, so both parts end in one.
        const char wmClass[] = "windows_testwindow\0WindowsTestWindow";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof(wmClass), wmClass);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmProtocols, XCB_ATOM_ATOM, 32, 1,
                            &wmDeleteWindow);
        if (!noPid) {
            const uint32_t pid = static_cast<uint32_t>(getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        // When both --dock and --splash are given, dock takes precedence.
        const xcb_atom_t type = dock ? windowTypeDock : splash ? windowTypeSplash : windowTypeNormal;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, windowType, XCB_ATOM_ATOM, 32, 1, &type);
        if (skipTaskbar)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32, 1,
                                &skipTaskbarState);
        if (maximized)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32, 2,
                                maximizedStates);
        // Size hints are set only when both increments are nonzero. A base size of 0 makes the
        // increments count from zero.
        if (incWidth && incHeight) {
            xcb_size_hints_t hints{};
            xcb_icccm_size_hints_set_base_size(&hints, 0, 0);
            xcb_icccm_size_hints_set_resize_inc(&hints, incWidth, incHeight);
            xcb_icccm_set_wm_normal_hints(c, window, &hints);
        }
        xcb_map_window(c, window);
        open.emplace(window, title);
    }
    // The flush sends every create, property and map request before any "ready" line is printed.
    // The lines come in window-id order, not in the order of the titles.
    xcb_flush(c);
    for (const auto& [window, title] : open)
        std::printf("ready %u\n", window);
    std::fflush(stdout);

    while (!open.empty()) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        // A null event means the connection failed, so the program exits with 1 even if windows
        // remain.
        if (!event)
            return 1;
        // The top bit only marks events delivered through SendEvent, which is how close requests
        // arrive, so it is masked off before comparing the type.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // A close request is a WM_PROTOCOLS client message whose first 32-bit field is
            // WM_DELETE_WINDOW.
            if (message->type == wmProtocols && message->data.data32[0] == wmDeleteWindow) {
                const auto found = open.find(message->window);
                if (found != open.end()) {
                    // The line is printed and flushed before the window is destroyed, so a reader
                    // sees close-requested before the window goes.
                    std::printf("close-requested %s\n", found->second.c_str());
                    std::fflush(stdout);
                    xcb_destroy_window(c, message->window);
                    xcb_flush(c);
                    // Erasing here ends the loop after the last window, and a repeated request for
                    // the same window then finds nothing.
                    open.erase(found);
                }
            }
        }
        // Every event from xcb_wait_for_event is freed, whether it was handled or not.
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
