#include "support/desktop/JourneyDesktop.h"

#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace tovik::test {

namespace {

template <typename Reply>
struct Freed {
    Reply* reply;
    explicit Freed(Reply* r) : reply(r) {}
    ~Freed() { std::free(reply); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

struct XDesktop::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    QRect screen;
    // Atoms never change on a server; each is asked once.
    mutable QHash<QByteArray, xcb_atom_t> atoms;

    ~Connection() {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(const char* name) const {
        const auto known = atoms.constFind(QByteArray(name));
        if (known != atoms.cend())
            return *known;
        Freed reply(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
        if (!reply)
            return XCB_ATOM_NONE;
        atoms.insert(QByteArray(name), reply->atom);
        return reply->atom;
    }

    xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        return xcb_get_property(c, 0, window, property, type, 0, 4096);
    }

    QByteArray propertyReply(xcb_get_property_cookie_t cookie) const {
        Freed reply(xcb_get_property_reply(c, cookie, nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        // The length is in bytes already, whatever the format.
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                          xcb_get_property_value_length(reply.reply));
    }

    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        return propertyReply(askProperty(window, property, type));
    }

    static QList<quint32> cardinalsIn(const QByteArray& raw) {
        QList<quint32> values;
        for (qsizetype i = 0; i + 4 <= raw.size(); i += 4)
            values.append(*reinterpret_cast<const quint32*>(raw.constData() + i));
        return values;
    }

    QList<quint32> cardinals(xcb_window_t window, const char* name, xcb_atom_t type) const {
        return cardinalsIn(property(window, atom(name), type));
    }

    QList<xcb_window_t> children(xcb_window_t window) const {
        Freed reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t* list = xcb_query_tree_children(reply.reply);
        return QList<xcb_window_t>(list, list + xcb_query_tree_children_length(reply.reply));
    }

    xcb_window_t parent(xcb_window_t window) const {
        Freed reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

    static QString instanceIn(const QByteArray& wmClass) {
        return QString::fromLatin1(wmClass.left(wmClass.indexOf('\0')));
    }

    QString instanceOf(xcb_window_t window) const {
        return instanceIn(property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
    }

    // The journeys ask for the windows every 20 ms while they wait: every question about the
    // windows goes out before the first answer is read, so describing them costs one trip to
    // the X server, not one per property of every window.
    QList<ShownWindow> describe(const QList<xcb_window_t>& windows, const QList<bool>& topLevel) const {
        const xcb_atom_t netName = atom("_NET_WM_NAME");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_atom_t extentsAtom = atom("_NET_FRAME_EXTENTS");
        struct Asked {
            xcb_get_property_cookie_t netTitle, title, extents;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t origin;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t hints;
        };
        QList<Asked> asked;
        asked.reserve(windows.size());
        for (xcb_window_t window : windows) {
            asked.append({askProperty(window, netName, utf8),
                          askProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING),
                          askProperty(window, extentsAtom, XCB_ATOM_CARDINAL), xcb_get_geometry(c, window),
                          xcb_translate_coordinates(c, window, root, 0, 0),
                          xcb_get_window_attributes(c, window), xcb_icccm_get_wm_normal_hints(c, window)});
        }
        QList<ShownWindow> described;
        described.reserve(windows.size());
        for (qsizetype i = 0; i < windows.size(); ++i) {
            ShownWindow shown;
            shown.id = windows[i];
            QByteArray title = propertyReply(asked[i].netTitle);
            const QByteArray plainTitle = propertyReply(asked[i].title);
            shown.title = QString::fromUtf8(title.isEmpty() ? plainTitle : title);

            Freed geometry(xcb_get_geometry_reply(c, asked[i].geometry, nullptr));
            Freed origin(xcb_translate_coordinates_reply(c, asked[i].origin, nullptr));
            if (geometry && origin)
                shown.geometry = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            shown.frame = shown.geometry;

            Freed attributes(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
            shown.isEmbedded = !topLevel[i];
            shown.isPopup = !topLevel[i] || (attributes && attributes->override_redirect);
            const QList<quint32> extents = cardinalsIn(propertyReply(asked[i].extents));
            if (!shown.isPopup && extents.size() == 4)
                shown.frame = shown.geometry.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]),
                                                      int(extents[3]));

            xcb_size_hints_t hints{};
            if (xcb_icccm_get_wm_normal_hints_reply(c, asked[i].hints, &hints, nullptr)) {
                if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE)
                    shown.minimumSize = QSize(hints.min_width, hints.min_height);
                if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE)
                    shown.maximumSize = QSize(hints.max_width, hints.max_height);
            }
            described.append(shown);
        }
        return described;
    }

    ShownWindow describe(xcb_window_t window, bool topLevel) const {
        return describe(QList<xcb_window_t>{window}, QList<bool>{topLevel}).constFirst();
    }

    // The windows of a program, in stacking order from the bottom: the tree is searched depth
    // first, and a program's window is not searched further (its children are its own). A
    // window is a top-level one when it is a child of the root or of a window manager's frame
    // there (which carries no class); inside another program's window it is embedded.
    // The tree is read one level at a time, every window of a level in one go, so a look costs
    // three trips to the server a level however many windows the window manager's frames hold.
    QList<ShownWindow> collect(const QString& program) const {
        struct Node {
            xcb_window_t id;
            bool insideProgram; // below a window that carries a class
            bool matches = false;
            QList<qsizetype> searched; // children to search or that match, in stacking order
        };
        QList<Node> nodes{{root, false, false, {}}};
        QList<qsizetype> level{0};
        QList<xcb_window_t> matching;
        QList<bool> topLevel;
        constexpr int deepest = 4;
        for (int depth = 0; depth <= deepest && !level.isEmpty(); ++depth) {
            QList<xcb_query_tree_cookie_t> trees;
            for (qsizetype node : std::as_const(level))
                trees.append(xcb_query_tree(c, nodes[node].id));
            QList<std::pair<qsizetype, xcb_window_t>> below; // parent node, child
            for (qsizetype i = 0; i < level.size(); ++i) {
                Freed tree(xcb_query_tree_reply(c, trees[i], nullptr));
                if (!tree)
                    continue;
                const xcb_window_t* list = xcb_query_tree_children(tree.reply);
                for (int k = 0; k < xcb_query_tree_children_length(tree.reply); ++k)
                    below.append({level[i], list[k]});
            }
            // Most windows are hidden (the window manager's spare decorations, a program's
            // unmapped windows): only the shown ones are asked for their class.
            QList<xcb_get_window_attributes_cookie_t> attributeCookies;
            for (const auto& [parentNode, child] : std::as_const(below))
                attributeCookies.append(xcb_get_window_attributes(c, child));
            QList<std::pair<qsizetype, xcb_window_t>> shown;
            for (qsizetype i = 0; i < below.size(); ++i) {
                Freed attributes(xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    shown.append(below[i]);
            }
            QList<xcb_get_property_cookie_t> classCookies;
            for (const auto& [parentNode, child] : std::as_const(shown))
                classCookies.append(askProperty(child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
            QList<qsizetype> next;
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const QString instance = instanceIn(propertyReply(classCookies[i]));
                const auto [parentNode, child] = shown[i];
                const bool matches = instance == program;
                if (!matches && depth == deepest)
                    continue;
                nodes.append({child, nodes[parentNode].insideProgram || !instance.isEmpty(), matches, {}});
                nodes[parentNode].searched.append(nodes.size() - 1);
                if (matches) {
                    matching.append(child);
                    topLevel.append(!nodes[parentNode].insideProgram);
                } else {
                    next.append(nodes.size() - 1);
                }
            }
            level = next;
        }
        QHash<xcb_window_t, ShownWindow> described;
        const QList<ShownWindow> descriptions = describe(matching, topLevel);
        for (const ShownWindow& window : descriptions)
            described.insert(window.id, window);
        QList<ShownWindow> found;
        const std::function<void(qsizetype)> walk = [&](qsizetype node) {
            for (qsizetype child : std::as_const(nodes[node].searched)) {
                if (nodes[child].matches)
                    found.append(described.value(nodes[child].id));
                else
                    walk(child);
            }
        };
        walk(0);
        return found;
    }
};

XDesktop::XDesktop() : m_x(std::make_unique<Connection>()) {
    int screenNumber = 0;
    m_x->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_x->c))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_x->c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_x->root = screens.data->root;
    m_x->screen = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
}

XDesktop::~XDesktop() = default;

bool XDesktop::isConnected() const {
    return m_x->c && !xcb_connection_has_error(m_x->c) && m_x->root != XCB_WINDOW_NONE;
}

bool isTestDesktop(const XDesktop& desktop) {
    return desktop.isConnected() && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

QRect XDesktop::screen() const {
    return m_x->screen;
}

QRect XDesktop::workArea() const {
    const QList<quint32> area = m_x->cardinals(m_x->root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : screen();
}

QList<ShownWindow> XDesktop::windowsOf(const QString& program) const {
    return isConnected() ? m_x->collect(program) : QList<ShownWindow>();
}

QList<QRect> visibleAppWindows() {
    QList<QRect> areas;
    for (const ShownWindow& window : XDesktop().windowsOf())
        areas.append(window.geometry);
    return areas;
}

std::optional<ShownWindow> XDesktop::windowTitled(const QString& title, const QString& program) const {
    for (const ShownWindow& window : windowsOf(program)) {
        if (window.title == title)
            return window;
    }
    return std::nullopt;
}

std::optional<ShownWindow> XDesktop::focusedWindow(const QString& program) const {
    if (!isConnected())
        return std::nullopt;
    Freed focus(xcb_get_input_focus_reply(m_x->c, xcb_get_input_focus(m_x->c), nullptr));
    if (!focus)
        return std::nullopt;
    const QList<ShownWindow> shown = windowsOf(program);
    for (xcb_window_t window = focus->focus; window != XCB_WINDOW_NONE && window != m_x->root;
         window = m_x->parent(window)) {
        for (const ShownWindow& candidate : shown) {
            if (candidate.id == window)
                return candidate;
        }
    }
    return std::nullopt;
}

QString XDesktop::focusedTitle() const {
    if (!isConnected())
        return {};
    Freed focus(xcb_get_input_focus_reply(m_x->c, xcb_get_input_focus(m_x->c), nullptr));
    if (!focus)
        return {};
    for (xcb_window_t window = focus->focus; window != XCB_WINDOW_NONE && window != m_x->root;
         window = m_x->parent(window)) {
        if (!m_x->instanceOf(window).isEmpty())
            return m_x->describe(window, true).title;
    }
    return {};
}

QRegion XDesktop::visiblePart(const ShownWindow& window) const {
    QRegion visible(window.geometry);
    if (!isConnected())
        return visible;
    // The root's children are the top-level windows, or the window manager's frames around them,
    // from the bottom.
    xcb_window_t top = window.id;
    for (xcb_window_t up = m_x->parent(top); up != XCB_WINDOW_NONE && up != m_x->root; up = m_x->parent(top))
        top = up;
    const QList<xcb_window_t> stack = m_x->children(m_x->root);
    for (qsizetype i = stack.indexOf(top) + 1; i > 0 && i < stack.size(); ++i) {
        Freed attributes(
            xcb_get_window_attributes_reply(m_x->c, xcb_get_window_attributes(m_x->c, stack[i]), nullptr));
        Freed geometry(xcb_get_geometry_reply(m_x->c, xcb_get_geometry(m_x->c, stack[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry)
            continue;
        const int border = geometry->border_width;
        visible -=
            QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    return visible;
}

QImage XDesktop::grabScreen() const {
    if (!isConnected())
        return {};
    const QRect area = screen();
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(m_x->c,
                            xcb_get_image(m_x->c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_x->root, 0, 0,
                                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr);
    if (!image)
        return {};
    uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    if (image->depth != 24 || length < area.width() * area.height() * 4) {
        std::free(image);
        return {};
    }
    // 24-bit depth comes as 32 bits a pixel, blue first: what QImage::Format_RGB32 holds. The
    // picture keeps the reply's pixels instead of copying them; the journeys take many pictures.
    return QImage(
        data, area.width(), area.height(), area.width() * 4, QImage::Format_RGB32,
        [](void* reply) { std::free(reply); }, image);
}

std::optional<XDesktop::ScreenAndWindow> XDesktop::grabScreenWith(quint32 window) const {
    if (!isConnected())
        return std::nullopt;
    xcb_grab_server(m_x->c);
    ScreenAndWindow taken;
    {
        Freed geometry(xcb_get_geometry_reply(m_x->c, xcb_get_geometry(m_x->c, window), nullptr));
        Freed origin(xcb_translate_coordinates_reply(
            m_x->c, xcb_translate_coordinates(m_x->c, window, m_x->root, 0, 0), nullptr));
        if (geometry && origin)
            taken.window = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    taken.screen = grabScreen();
    xcb_ungrab_server(m_x->c);
    xcb_flush(m_x->c);
    if (taken.screen.isNull() || taken.window.isEmpty())
        return std::nullopt;
    return taken;
}

namespace input {

namespace {

// One batch of fake input on a connection of its own. Each event waits `afterMs` on the X
// server's clock after the one before it, so the pace is the server's, however busy this machine
// is; finish() returns once the server has played the whole batch.
class FakeInput {
public:
    FakeInput() : m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c))
            return;
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~FakeInput() {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool isConnected() const { return m_symbols != nullptr; }

    // The key that types `symbol`, and whether Shift goes with it; nullopt for one the keyboard
    // map lacks.
    std::optional<std::pair<xcb_keycode_t, bool>> keyFor(xkb_keysym_t symbol) const {
        xcb_keycode_t* found =
            symbol == XKB_KEY_NoSymbol ? nullptr : xcb_key_symbols_get_keycode(m_symbols, symbol);
        const xcb_keycode_t code = found ? found[0] : xcb_keycode_t(XCB_NO_SYMBOL);
        std::free(found);
        if (code == XCB_NO_SYMBOL)
            return std::nullopt;
        return std::pair{code, xcb_key_symbols_get_keysym(m_symbols, code, 0) != symbol};
    }

    // The keys of a combination ("ctrl+alt+j", "Return"): the modifiers by their short names, other
    // keys by their key symbol's name.
    std::optional<QList<xcb_keycode_t>> keysOf(const QString& combination) const {
        static const QHash<QString, QString> aliases{{QStringLiteral("super"), QStringLiteral("Super_L")},
                                                     {QStringLiteral("ctrl"), QStringLiteral("Control_L")},
                                                     {QStringLiteral("alt"), QStringLiteral("Alt_L")},
                                                     {QStringLiteral("shift"), QStringLiteral("Shift_L")}};
        QList<xcb_keycode_t> codes;
        for (const QString& name : combination.split(u'+')) {
            const QByteArray symbolName = aliases.value(name.toLower(), name).toUtf8();
            const auto key =
                keyFor(xkb_keysym_from_name(symbolName.constData(), XKB_KEYSYM_CASE_INSENSITIVE));
            if (!key) {
                qWarning("no key types %s", symbolName.constData());
                return std::nullopt;
            }
            codes.append(key->first);
        }
        return codes;
    }

    void key(xcb_keycode_t code, bool press, int afterMs = 0) {
        xcb_test_fake_input(m_c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, quint32(afterMs),
                            XCB_WINDOW_NONE, 0, 0, 0);
    }
    void button(int button, bool press, int afterMs = 0) {
        xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, quint8(button),
                            quint32(afterMs), XCB_WINDOW_NONE, 0, 0, 0);
    }
    void moveTo(const QPoint& at, int afterMs = 0) {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, quint32(afterMs), m_root, qint16(at.x()),
                            qint16(at.y()), 0);
    }
    void click(int which, int afterMs = 0) {
        button(which, true, afterMs);
        button(which, false, 12);
    }

    // A reply comes only after the requests before it, the delayed ones included.
    bool finish() {
        Freed focus(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return bool(focus);
    }

    // Whether the server lets go of every button within five seconds. A release waits in the
    // server while the window manager holds the pointer still, deciding what a press on a window
    // is for before it passes the press on.
    bool buttonsReleased() {
        constexpr uint16_t anyButton =
            XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            Freed pointer(xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr));
            if (!pointer)
                return false;
            if (!(pointer->mask & anyButton))
                return true;
            if (clock.elapsed() > 5000)
                return false;
            QThread::msleep(2);
        }
    }

private:
    xcb_connection_t* m_c;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

void warnUnless(bool done, const char* what) {
    if (!done)
        qWarning("the X server did not take the input for %s", what);
}

} // namespace

void keys(const QStringList& names) {
    FakeInput input;
    if (!input.isConnected())
        return warnUnless(false, "keys");
    // A press of each combination, held for 20 ms, 20 ms after the one before.
    int after = 0;
    for (const QString& name : names) {
        const auto codes = input.keysOf(name);
        if (!codes)
            return;
        for (qsizetype i = 0; i < codes->size(); ++i)
            input.key(codes->at(i), true, i == 0 ? after : 0);
        for (qsizetype i = codes->size() - 1; i >= 0; --i)
            input.key(codes->at(i), false, i == codes->size() - 1 ? 20 : 0);
        after = 20;
    }
    warnUnless(input.finish(), "keys");
}

void type(const QString& text) {
    FakeInput input;
    if (!input.isConnected())
        return warnUnless(false, "typing");
    const auto shift = input.keysOf(QStringLiteral("shift"));
    if (!shift)
        return;
    // One character every 15 ms, as a quick typist's.
    int after = 0;
    for (const QChar character : text) {
        const auto key = input.keyFor(xkb_utf32_to_keysym(character.unicode()));
        if (!key) {
            qWarning("no key types %s", qPrintable(QString(character)));
            return;
        }
        const auto [code, shifted] = *key;
        if (shifted)
            input.key(shift->first(), true, std::exchange(after, 0));
        input.key(code, true, after);
        input.key(code, false, 8);
        if (shifted)
            input.key(shift->first(), false);
        after = 7;
    }
    warnUnless(input.finish(), "typing");
}

namespace {

// A hand takes a while to reach the next place it clicks: a press comes at least this long after
// the release of the click before, and a click ends once the server let go of its button. Two
// clicks at two places a few milliseconds apart, the window manager still passing the first press
// on, reached the application as one press at the first place and one release at the second.
constexpr qint64 handTravelMs = 100;

// How long the next press waits for the hand, and the clock of the last release.
QElapsedTimer& lastRelease() {
    static QElapsedTimer clock;
    return clock;
}
int travelLeftMs() {
    return lastRelease().isValid() ? int(std::max<qint64>(0, handTravelMs - lastRelease().elapsed())) : 0;
}
bool released(FakeInput& input) {
    const bool done = input.isConnected() && input.finish() && input.buttonsReleased();
    lastRelease().start();
    return done;
}

} // namespace

void click(const QPoint& at, int button) {
    FakeInput input;
    input.moveTo(at);
    input.click(button, travelLeftMs());
    warnUnless(released(input), "a click");
}

void doubleClick(const QPoint& at) {
    FakeInput input;
    input.moveTo(at);
    input.click(1, travelLeftMs());
    input.click(1, 80);
    warnUnless(released(input), "a double click");
}

void drag(const QPoint& from, const QPoint& to) {
    FakeInput input;
    input.moveTo(from);
    input.button(1, true, travelLeftMs());
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        input.moveTo(from + (to - from) * i / steps, 15);
    input.button(1, false);
    warnUnless(released(input), "a drag");
}

void moveTo(const QPoint& at) {
    FakeInput input;
    input.moveTo(at);
    warnUnless(input.isConnected() && input.finish(), "a move of the pointer");
}

bool pressFor(const QString& combination, int holdMs) {
    FakeInput input;
    if (!input.isConnected())
        return false;
    const auto codes = input.keysOf(combination);
    if (!codes)
        return false;
    // The presses at once, then the last key's release after the server has waited `holdMs` on its
    // own clock, then the modifiers.
    for (const xcb_keycode_t code : *codes)
        input.key(code, true);
    for (qsizetype i = codes->size() - 1; i >= 0; --i)
        input.key(codes->at(i), false, i == codes->size() - 1 ? holdMs : 0);
    return input.finish();
}

} // namespace input

namespace {

// A window the X server shows before its program painted it shows what was there before: the bare
// screen's colour, and what windows below it left (or one flat colour). Only the part of it that
// is seen counts, and a window mostly under others cannot be told from a strip of its own
// background.
bool isBlank(const QImage& shot, const QRect& area, const QRegion& seen) {
    const QRegion within = seen.intersected(shot.rect());
    qint64 seenPixels = 0;
    for (const QRect& part : within)
        seenPixels += qint64(part.width()) * part.height();
    if (seenPixels == 0 || seenPixels * 4 < qint64(area.width()) * area.height())
        return false;
    // The screen's corner shows its bare colour; the application's windows have no part of it.
    const QRgb bare = shot.pixel(0, 0);
    const QRgb first = shot.pixel(within.begin()->topLeft());
    bool flat = true;
    qint64 bareCount = 0;
    for (const QRect& part : within) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                flat = flat && line[x] == first;
                bareCount += line[x] == bare;
            }
        }
    }
    return flat || bareCount * 2 > seenPixels;
}

// Whether `part` of two pictures of the same size holds the same pixels.
bool sameIn(const QImage& a, const QImage& b, const QRect& part) {
    const qsizetype bytes = qsizetype(part.width()) * sizeof(QRgb);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y)) + part.left();
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y)) + part.left();
        if (std::memcmp(lineA, lineB, bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

QImage saveScreenshot(const XDesktop& desktop, const QString& moment) {
    // The picture is taken once every window of the application on screen has painted; one
    // that stays blank fails the journey, as a person would see an empty window.
    // A part of a window that another window covered until just now shows what that one left
    // there until the program repaints it, so the windows must also look the same in two pictures
    // in a row.
    QImage shot;
    QImage before;
    QString blank;
    const bool painted = waitFor(
        [&] {
            before = shot;
            shot = desktop.grabScreen();
            if (shot.isNull())
                return true;
            blank.clear();
            bool settled = before.size() == shot.size();
            for (const ShownWindow& window : desktop.windowsOf()) {
                if (window.isPopup || window.isEmbedded)
                    continue;
                const QRegion seen = desktop.visiblePart(window);
                if (isBlank(shot, window.geometry, seen))
                    blank = window.title.isEmpty() ? QStringLiteral("(untitled)") : window.title;
                for (const QRect& part : seen.intersected(shot.rect())) {
                    if (settled && !sameIn(before, shot, part))
                        settled = false;
                }
            }
            return blank.isEmpty() && settled;
        },
        10000);
    if (shot.isNull())
        return {};
    if (!painted)
        QTest::qFail(
            qPrintable(blank.isEmpty()
                           ? QStringLiteral("the application's windows never stopped changing")
                           : QStringLiteral("the window \"%1\" is on screen but stays blank").arg(blank)),
            __FILE__, __LINE__);
    return saveScreenshot(shot, moment);
}

QImage saveScreenshot(const QImage& shot, const QString& moment) {
    const QString tag =
        QString::fromUtf8(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString program = QStringLiteral(TOVIK_JOURNEY_SHOT_DIR) + QLatin1Char('/') +
                            QString::fromUtf8(QTest::currentAppName()).section(QLatin1Char('/'), -1);
    const QDir folder(program + QLatin1Char('/') + QString::fromUtf8(QTest::currentTestFunction()));
    // Pictures of an earlier run would pass for this one's. Only the function's own folder goes:
    // the program's other functions may be running at the same time, as other shares of it.
    static QSet<QString> cleared;
    if (!cleared.contains(folder.path())) {
        cleared.insert(folder.path());
        QDir(folder.path()).removeRecursively();
    }
    if (!folder.mkpath(QStringLiteral(".")))
        return {};
    const QString name =
        (tag.isEmpty() ? QString() : tag + QLatin1Char('-')) + moment + QStringLiteral(".png");
    // The quickest compression: the journeys save many pictures, and a larger file costs nothing.
    constexpr int fastCompression = 80;
    return shot.save(folder.filePath(name), "PNG", fastCompression) ? shot : QImage();
}

QRect regionMatching(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches,
                     int minimumPixels) {
    const QRect within = area.intersected(image.rect());
    int count = 0;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!matches(line[x]))
                continue;
            ++count;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return count >= minimumPixels ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

QRect largestPatch(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches,
                   int minimumPixels) {
    const QRect within = area.intersected(image.rect());
    if (within.isEmpty())
        return {};
    const int width = within.width();
    QList<qint8> state(qsizetype(width) * within.height(), 0); // 1: matches, 2: taken
    for (int y = 0; y < within.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(within.top() + y));
        for (int x = 0; x < width; ++x)
            state[y * width + x] = matches(line[within.left() + x]) ? 1 : 0;
    }
    QRect best;
    int bestCount = 0;
    QList<int> pending;
    for (int start = 0; start < state.size(); ++start) {
        if (state[start] != 1)
            continue;
        int count = 0;
        QRect box;
        pending = {start};
        state[start] = 2;
        while (!pending.isEmpty()) {
            const int at = pending.takeLast();
            const int x = at % width;
            const int y = at / width;
            ++count;
            box |= QRect(within.left() + x, within.top() + y, 1, 1);
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= within.height())
                    continue;
                const int next = ny * width + nx;
                if (state[next] == 1) {
                    state[next] = 2;
                    pending.append(next);
                }
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = box;
        }
    }
    return bestCount >= minimumPixels ? best : QRect();
}

QRect regionOfColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance,
                     int minimumPixels) {
    return regionMatching(
        image, area,
        [&](QRgb pixel) {
            return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
                   std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
                   std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
        },
        minimumPixels);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (condition())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
}

JourneyApp::JourneyApp() {
    if (!m_home.isValid())
        return;
    m_environment = privateHomeEnvironment(m_home.path());
    // Each press, release and move the application gets from the X server, and which item it
    // reaches: in a failed journey's output, a click that changed nothing shows where it was lost.
    m_environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                         QStringLiteral("qt.qpa.input.events.debug=true;qt.pointer.grab.debug=true"));
    QDir(m_home.path()).mkpath(QStringLiteral("data"));
    QDir(m_home.path()).mkpath(QStringLiteral(".config/dorvane"));
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

JourneyApp::~JourneyApp() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10'000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void JourneyApp::writeWorkspaces(const QByteArray& json) const {
    QFile file(workspacesFile());
    if (file.open(QIODevice::WriteOnly))
        file.write(json);
}

void JourneyApp::writeSettings(const QStringList& general) const {
    QFile file(path(QStringLiteral(".config/dorvane/dozadazazevav.conf")));
    if (file.open(QIODevice::WriteOnly))
        file.write(("[General]\n" + general.join(u'\n') + u'\n').toUtf8());
}

bool JourneyApp::start(const QStringList& arguments) {
    // The pointer rests where no window of the application will come, as a person's hand does
    // between tasks: a window appearing under a resting pointer gets hovered before any click.
    input::moveTo(QPoint(4, XDesktop().screen().bottom() - 4));
    m_process.start(appExecutable(), arguments);
    if (!m_process.waitForStarted())
        return false;
    XDesktop desktop;
    return waitFor([&] { return isRunning() && windows::trayIcon(desktop).has_value(); }, 20'000);
}

bool JourneyApp::waitForExit(int timeoutMs) {
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool JourneyApp::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    m_process.terminate();
    return waitForExit(10'000);
}

ProgramResult JourneyApp::startAgain(const QStringList& arguments) const {
    return runProgram(appExecutable(), arguments, m_environment);
}

ProgramResult JourneyApp::tool(const QStringList& arguments) const {
    return runProgram(QDir(appBinDir()).filePath(QStringLiteral("tovik")), arguments, m_environment);
}

ProgramResult JourneyApp::call(const QString& method, const QStringList& arguments) const {
    return runProgram(
        QStringLiteral("gdbus"),
        QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                    QStringLiteral("10"), QStringLiteral("--dest"),
                    QStringLiteral("com.dorvane.dozadazazevav"), QStringLiteral("--object-path"),
                    QStringLiteral("/com/dorvane/dozadazazevav"), QStringLiteral("--method"), method} +
            arguments,
        m_environment);
}

QByteArray JourneyApp::workspacesJson() const {
    QFile file(workspacesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace workspaceFile {

QJsonObject workspace(const QString& id, const QString& name, const QJsonArray& steps,
                      const QString& colour) {
    QJsonObject workspace{
        {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("steps"), steps}};
    if (!colour.isEmpty())
        workspace.insert(QStringLiteral("color"), colour);
    return workspace;
}

QJsonObject command(const QString& script) {
    return {{QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), QStringLiteral("runCommand")},
                                                 {QStringLiteral("script"), script}}}};
}

QJsonObject waitForPort(int port, double seconds) {
    return {
        {QStringLiteral("kind"), QJsonObject{{QStringLiteral("type"), QStringLiteral("waitFor")},
                                             {QStringLiteral("condition"),
                                              QJsonObject{{QStringLiteral("type"), QStringLiteral("port")},
                                                          {QStringLiteral("port"), port}}},
                                             {QStringLiteral("timeout"), seconds}}}};
}

QByteArray list(const QJsonArray& workspaces) {
    return QJsonDocument(workspaces).toJson();
}

} // namespace workspaceFile

PortListener::~PortListener() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
}

bool PortListener::start(const QString& folder) {
    if (!folder.isEmpty())
        m_process.setWorkingDirectory(folder);
    m_process.start(helperPath(QStringLiteral("ports_listener")), {QStringLiteral("--v4")});
    if (!m_process.waitForReadyRead(10'000))
        return false;
    // "ready <pid> <port>"
    const QStringList words = QString::fromLatin1(m_process.readLine()).split(u' ', Qt::SkipEmptyParts);
    m_port = words.size() >= 3 ? words.at(2).trimmed().toUShort() : 0;
    return m_port != 0;
}

namespace windows {

std::optional<ShownWindow> trayIcon(const XDesktop& desktop) {
    for (const ShownWindow& window : desktop.windowsOf()) {
        if (window.isEmbedded && window.geometry.size() == QSize(22, 22))
            return window;
    }
    return std::nullopt;
}

std::optional<ShownWindow> panel(const XDesktop& desktop) {
    for (const ShownWindow& window : desktop.windowsOf()) {
        if (!window.isPopup && window.title == panelTitle)
            return window;
    }
    return std::nullopt;
}

std::optional<ShownWindow> settings(const XDesktop& desktop) {
    for (const ShownWindow& window : desktop.windowsOf()) {
        // Qt adds the application's name to the tab's: "General — Tovik Launcher".
        const QString tab = window.title.section(QStringLiteral(" — "), 0, 0);
        if (!window.isPopup && (tab == QLatin1String("General") || tab == QLatin1String("About") ||
                                tab == QLatin1String("Workspaces")))
            return window;
    }
    return std::nullopt;
}

bool hasKeyboard(const XDesktop& desktop, const std::optional<ShownWindow>& window) {
    const std::optional<ShownWindow> focused = desktop.focusedWindow();
    return window && focused && focused->id == window->id;
}

std::optional<ShownWindow> settledPanel(const XDesktop& desktop) {
    return settled([&] { return panel(desktop); });
}

std::optional<ShownWindow> settled(const std::function<std::optional<ShownWindow>()>& find) {
    std::optional<ShownWindow> last = find();
    QElapsedTimer unchanged;
    unchanged.start();
    waitFor(
        [&] {
            const std::optional<ShownWindow> now = find();
            if (!now || !last || now->geometry != last->geometry) {
                last = now;
                unchanged.restart();
            }
            return now && unchanged.elapsed() >= 100;
        },
        3000);
    return last;
}

bool showWithShortcut(const XDesktop& desktop) {
    return waitFor(
               [&] {
                   if (!panel(desktop))
                       input::key(launcherShortcut);
                   return waitFor([&] { return panel(desktop).has_value(); }, 1000);
               },
               15'000) &&
           waitFor([&] { return hasKeyboard(desktop, panel(desktop)); }, 10'000);
}

bool closeWithEscape(const XDesktop& desktop) {
    for (int layer = 0; layer < 8; ++layer) {
        const std::optional<ShownWindow> before = panel(desktop);
        if (!before)
            return true;
        input::key(QStringLiteral("Escape"));
        // Each press hides the panel or changes what it shows, and most changes change its size.
        waitFor(
            [&] {
                const std::optional<ShownWindow> now = panel(desktop);
                return !now || now->geometry != before->geometry;
            },
            400);
    }
    return !panel(desktop);
}

std::optional<ShownWindow> popupMenu(const XDesktop& desktop) {
    for (const ShownWindow& window : desktop.windowsOf()) {
        if (window.isPopup && !window.isEmbedded)
            return window;
    }
    return std::nullopt;
}

} // namespace windows

} // namespace tovik::test
