/*
 * Maps the symbol names that workspaces store to code points in the embedded icon font, and finds
 * that font's family. Two fixed tables hold the data: the picker's catalogue first, then the
 * symbols the views draw for their own controls. table() joins them once in that order, and
 * codepointsByName() builds one hash over that joined list. codepoint(), glyph() and isMapped()
 * all read that hash, while iconCatalogue() reads only the first table. Every derived list, hash
 * and font family is a function-local static, built on its first call and reused after that.
 */
#include "app/launcher/Symbols.h"

#include <QFontDatabase>
#include <QHash>

namespace tovik::symbols {

namespace {

// Each name gets a glyph that means the same thing to a person. Where the font has no such
// glyph, the nearest look-alike stands in: brand marks become neutral objects (apple.logo an
// apple, safari a compass, applewatch a watch, visionpro goggles), ant a generic insect and
// lizard a reptile figure (no licensed icon font draws an ant or a lizard).
const SymbolGlyph catalogueGlyphs[] = {
    {"square.stack", "layers-outline", 0xF09FE},
    {"folder", "folder-outline", 0xF0256},
    {"folder.fill", "folder", 0xF024B},
    {"doc", "file-outline", 0xF0224},
    {"doc.text", "file-document-outline", 0xF09EE},
    {"terminal", "console", 0xF018D},
    {"chevron.left.forwardslash.chevron.right", "code-tags", 0xF0174},
    {"curlybraces", "code-braces", 0xF0169},
    {"hammer", "hammer", 0xF08EA},
    {"wrench.and.screwdriver", "tools", 0xF1064},
    {"gearshape", "cog-outline", 0xF08BB},
    {"gearshape.2", "cogs", 0xF08D6},
    {"cpu", "chip", 0xF061A},
    {"server.rack", "server", 0xF048B},
    {"externaldrive", "harddisk", 0xF02CA},
    {"network", "lan", 0xF0317},
    {"globe", "web", 0xF059F},
    {"safari", "compass-outline", 0xF018C},
    {"cloud", "cloud-outline", 0xF0163},
    {"icloud", "cloud", 0xF015F},
    {"ladybug", "ladybug", 0xF082D},
    {"ant", "bug", 0xF00E4},
    {"testtube.2", "test-tube", 0xF0668},
    {"flask", "flask-outline", 0xF0096},
    {"atom", "atom", 0xF0768},
    {"function", "function-variant", 0xF0871},
    {"square.grid.2x2", "view-grid-outline", 0xF11D9},
    {"rectangle.3.group", "view-dashboard-outline", 0xF0A1D},
    {"app", "square-rounded-outline", 0xF14FC},
    {"app.badge", "square-rounded-badge-outline", 0xF1A08},
    {"apple.logo", "food-apple", 0xF025B},
    {"briefcase", "briefcase-outline", 0xF0814},
    {"building.2", "office-building-outline", 0xF151F},
    {"archivebox", "archive-outline", 0xF120E},
    {"tray", "inbox-outline", 0xF1274},
    {"shippingbox", "package-variant-closed", 0xF03D7},
    {"paintbrush", "brush", 0xF00E3},
    {"paintbrush.pointed", "brush-variant", 0xF1813},
    {"paintpalette", "palette-outline", 0xF0E0C},
    {"pencil", "pencil", 0xF03EB},
    {"pencil.and.ruler", "pencil-ruler", 0xF1353},
    {"scribble", "gesture", 0xF07CB},
    {"photo", "image-outline", 0xF0976},
    {"camera", "camera-outline", 0xF0D5D},
    {"film", "filmstrip", 0xF0230},
    {"video", "video-outline", 0xF0BDC},
    {"music.note", "music-note", 0xF0387},
    {"headphones", "headphones", 0xF02CB},
    {"mic", "microphone-outline", 0xF036E},
    {"speaker.wave.2", "volume-high", 0xF057E},
    {"theatermasks", "drama-masks", 0xF0D02},
    {"wand.and.stars", "auto-fix", 0xF0068},
    {"sparkles", "creation", 0xF0674},
    {"cube", "cube-outline", 0xF01A7},
    {"cube.transparent", "cube-scan", 0xF0B84},
    {"rotate.3d", "rotate-3d-variant", 0xF0464},
    {"square.on.circle", "shape-outline", 0xF0832},
    {"textformat", "format-text", 0xF0284},
    {"gamecontroller", "controller", 0xF02B4},
    {"puzzlepiece", "puzzle-outline", 0xF0A66},
    {"dice", "dice-5-outline", 0xF114E},
    {"trophy", "trophy-outline", 0xF053A},
    {"crown", "crown-outline", 0xF11D0},
    {"star", "star-outline", 0xF04D2},
    {"heart", "heart-outline", 0xF02D5},
    {"flame", "fire", 0xF0238},
    {"bolt", "lightning-bolt", 0xF140B},
    {"balloon", "balloon", 0xF0A26},
    {"party.popper", "party-popper", 0xF1056},
    {"gift", "gift-outline", 0xF02A1},
    {"ticket", "ticket-outline", 0xF0913},
    {"figure.run", "run", 0xF070E},
    {"sportscourt", "soccer-field", 0xF0834},
    {"soccerball", "soccer", 0xF04B8},
    {"football", "football", 0xF025D},
    {"basketball", "basketball", 0xF0806},
    {"cart", "cart-outline", 0xF0111},
    {"bag", "shopping-outline", 0xF11D5},
    {"creditcard", "credit-card-outline", 0xF019B},
    {"dollarsign.circle", "currency-usd", 0xF01C1},
    {"chart.bar", "chart-bar", 0xF0128},
    {"chart.pie", "chart-pie", 0xF012B},
    {"chart.line.uptrend.xyaxis", "chart-line", 0xF012A},
    {"megaphone", "bullhorn-outline", 0xF0B23},
    {"envelope", "email-outline", 0xF01F0},
    {"paperplane", "send-outline", 0xF1165},
    {"bubble.left.and.bubble.right", "forum-outline", 0xF0822},
    {"phone", "phone-outline", 0xF0DF0},
    {"newspaper", "newspaper-variant-outline", 0xF1004},
    {"book", "book-open-variant", 0xF14F7},
    {"books.vertical", "bookshelf", 0xF125F},
    {"graduationcap", "school-outline", 0xF1180},
    {"person", "account-outline", 0xF0013},
    {"person.2", "account-multiple-outline", 0xF000F},
    {"person.3", "account-group-outline", 0xF0B58},
    {"house", "home-outline", 0xF06A1},
    {"storefront", "storefront-outline", 0xF10C1},
    {"tag", "tag-outline", 0xF04FC},
    {"flag", "flag-outline", 0xF023D},
    {"bookmark", "bookmark-outline", 0xF00C3},
    {"link", "link-variant", 0xF0339},
    {"qrcode", "qrcode", 0xF0432},
    {"iphone", "cellphone", 0xF011C},
    {"ipad", "tablet", 0xF04F6},
    {"laptopcomputer", "laptop", 0xF0322},
    {"desktopcomputer", "desktop-tower-monitor", 0xF0AAB},
    {"applewatch", "watch", 0xF0589},
    {"tv", "television", 0xF0502},
    {"display", "monitor", 0xF0379},
    {"keyboard", "keyboard-outline", 0xF097B},
    {"printer", "printer-outline", 0xF1786},
    {"visionpro", "safety-goggles", 0xF0D30},
    {"cross.case", "medical-bag", 0xF06EF},
    {"heart.text.square", "clipboard-pulse-outline", 0xF085E},
    {"stethoscope", "stethoscope", 0xF04D9},
    {"pills", "pill-multiple", 0xF1B4C},
    {"leaf", "leaf", 0xF032A},
    {"tree", "tree-outline", 0xF0E69},
    {"sun.max", "white-balance-sunny", 0xF05A8},
    {"moon", "moon-waning-crescent", 0xF0F65},
    {"cloud.sun", "weather-partly-cloudy", 0xF0595},
    {"drop", "water-outline", 0xF0E0A},
    {"snowflake", "snowflake", 0xF0717},
    {"mountain.2", "terrain", 0xF0509},
    {"globe.americas", "earth", 0xF01E7},
    {"airplane", "airplane", 0xF001D},
    {"car", "car", 0xF010B},
    {"bicycle", "bicycle", 0xF109C},
    {"map", "map-outline", 0xF0982},
    {"mappin.and.ellipse", "map-marker-radius-outline", 0xF12FC},
    {"location", "navigation-variant-outline", 0xF18F1},
    {"cat", "cat", 0xF011B},
    {"dog", "dog", 0xF0A43},
    {"pawprint", "paw", 0xF03E9},
    {"bird", "bird", 0xF15C6},
    {"fish", "fish", 0xF023A},
    {"hare", "rabbit", 0xF0907},
    {"tortoise", "tortoise", 0xF0D3B},
    {"lizard", "google-downasaur", 0xF1362},
    {"lightbulb", "lightbulb-outline", 0xF0336},
    {"brain", "brain", 0xF09D1},
    {"eye", "eye-outline", 0xF06D0},
    {"key", "key-variant", 0xF030B},
    {"lock", "lock-outline", 0xF0341},
    {"shield", "shield-outline", 0xF0499},
    {"bell", "bell-outline", 0xF009C},
    {"clock", "clock-outline", 0xF0150},
    {"calendar", "calendar-blank-outline", 0xF0B66},
    {"timer", "timer-outline", 0xF051B},
    {"hourglass", "timer-sand", 0xF051F},
    {"infinity", "infinity", 0xF06E4},
    {"circle.hexagongrid", "hexagon-multiple-outline", 0xF10F2},
};

// The views use these names for their own controls. They are in table() and the name hash, so
// codepoint() and isMapped() know them. iconCatalogue() reads only catalogueGlyphs, so the picker
// never offers them.
const SymbolGlyph chromeGlyphs[] = {
    {"exclamationmark.triangle.fill", "alert", 0xF0026},
    {"xmark.circle.fill", "close-circle", 0xF0159},
    {"xmark.circle", "close-circle-outline", 0xF015A},
    {"xmark", "close", 0xF0156},
    {"square.stack.3d.up", "layers-triple-outline", 0xF0F59},
    {"magnifyingglass", "magnify", 0xF0349},
    {"lock.open", "lock-open-variant-outline", 0xF0FC7},
    {"list.bullet", "format-list-bulleted", 0xF0279},
    {"line.3.horizontal", "drag-horizontal-variant", 0xF12F0},
    {"chevron.left", "chevron-left", 0xF0141},
    {"chevron.right", "chevron-right", 0xF0142},
    {"chevron.down", "chevron-down", 0xF0140},
    {"chevron.up", "chevron-up", 0xF0143},
    {"trash", "trash-can-outline", 0xF0A7A},
    {"stop.circle", "stop-circle-outline", 0xF0667},
    {"square.and.pencil", "square-edit-outline", 0xF090C},
    {"square.and.arrow.up", "export-variant", 0xF0B93},
    {"rectangle.split.2x1", "view-parallel-outline", 0xF148D},
    {"rectangle.split.2x1.fill", "view-parallel", 0xF0728},
    {"power", "power", 0xF0425},
    {"plus", "plus", 0xF0415},
    {"minus", "minus", 0xF0374},
    {"minus.circle", "minus-circle-outline", 0xF0377},
    {"macwindow", "application-outline", 0xF0614},
    {"macwindow.on.rectangle", "window-restore", 0xF05B2},
    {"folder.badge.plus", "folder-plus-outline", 0xF0B9D},
    {"eye.slash", "eye-off-outline", 0xF06D1},
    {"cup.and.saucer", "coffee-outline", 0xF06CA},
    {"checkmark", "check", 0xF012C},
    {"checkmark.circle.fill", "check-circle", 0xF05E0},
    {"arrow.uturn.backward", "arrow-u-left-top", 0xF17B3},
    {"arrow.triangle.branch", "source-branch", 0xF062C},
    {"arrow.left.arrow.right", "swap-horizontal", 0xF04E1},
    {"arrow.left.arrow.right.square", "swap-horizontal-bold", 0xF0BCD},
    {"xmark.square", "close-box-outline", 0xF0158},
    {"xmark.app", "close-box-multiple-outline", 0xF0C5E},
    {"circle.dotted", "dots-circle", 0xF1978},
    {"doc.on.doc", "content-copy", 0xF018F},
    {"doc.badge.clock", "file-clock-outline", 0xF12E2},
    {"questionmark.folder", "folder-question-outline", 0xF19CB},
    {"rectangle.dashed", "selection", 0xF0489},
    {"plus.square.on.square", "plus-box-multiple-outline", 0xF1143},
    {"sidebar.left", "page-layout-sidebar-left", 0xF06FD},
    {"square.2.layers.3d", "layers", 0xF0328},
    {"pause", "pause", 0xF03E4},
    {"play.fill", "play", 0xF040A},
    {"mic.fill", "microphone", 0xF036C},
    {"info.circle", "information-outline", 0xF02FD},
};

// A question mark in a circle: visibly "some symbol this computer does not draw".
constexpr char32_t fallback = 0xF0625; // help-circle-outline

// Every lookup by name goes through this hash, so checking a name costs one hash probe instead of
// a walk over both tables.
const QHash<QString, char32_t>& codepointsByName() {
    // The lambda runs only on the first call. C++ makes that first initialisation of a local
    // static happen once even if several threads call at the same time.
    static const QHash<QString, char32_t> byName = [] {
        QHash<QString, char32_t> map;
        // QHash::insert replaces an existing key. If a name appeared in both tables, the chrome
        // entry, which comes later in table(), would be the one kept. The names are plain ASCII,
        // so fromLatin1 converts them exactly.
        for (const SymbolGlyph& entry : table())
            map.insert(QString::fromLatin1(entry.name), entry.codepoint);
        // The map is returned by value into the static and is never changed after that.
        return map;
    }();
    return byName;
}

} // namespace

// The single list of every known name: the catalogue entries in their order, then the chrome
// entries.
const QList<SymbolGlyph>& table() {
    static const QList<SymbolGlyph> all = [] {
        QList<SymbolGlyph> list(std::begin(catalogueGlyphs), std::end(catalogueGlyphs));
        // The chrome entries are appended after the catalogue entries. Because of this, the first
        // entries of table() are the catalogue entries, in the same order as iconCatalogue().
        list.append(QList<SymbolGlyph>(std::begin(chromeGlyphs), std::end(chromeGlyphs)));
        return list;
    }();
    return all;
}

// Builds the picker's names from catalogueGlyphs alone, converted to QString once and cached.
// Chrome names never reach the picker, even though they have glyphs.
const QStringList& iconCatalogue() {
    static const QStringList names = [] {
        QStringList list;
        // The order here is the order of the catalogue table, which is also the order the picker
        // shows.
        for (const SymbolGlyph& entry : catalogueGlyphs)
            list.append(QString::fromLatin1(entry.name));
        return list;
    }();
    return names;
}

// codepoint() returns a code point for any name, known or not, so this is the only way to tell a
// known name from one that is getting the fallback. The match is exact and case-sensitive, so
// "Folder" is not mapped even though "folder" is.
bool isMapped(const QString& name) {
    return codepointsByName().contains(name);
}

char32_t fallbackCodepoint() {
    return fallback;
}

// Any name missing from both tables gets the fallback code point, and so does an empty string. The
// stored name itself is not changed.
char32_t codepoint(const QString& name) {
    return codepointsByName().value(name, fallback);
}

// Builds drawable text from one code point. Every code point in the tables is above 0xFFFF, so the
// QString holds a surrogate pair. For example, "folder" gives 0xF0256, which becomes two UTF-16
// units, so length() is 2 and not 1.
QString glyph(const QString& name) {
    const char32_t point = codepoint(name);
    // fromUcs4 is given exactly one code point through a pointer to the local variable. The count
    // of 1 keeps it from looking for a terminator.
    return QString::fromUcs4(&point, 1);
}

// The factor is fixed at 1.3. Text at 14 px gives a symbol at 18.2 px, and text at 10 px gives 13
// px.
double symbolPixelSize(double textPixelSize) {
    return textPixelSize * 1.3;
}

// The leading colon makes this a Qt resource path. It is read from the resources built into the
// binary, not from the file system.
QString fontResourcePath() {
    return QStringLiteral(":/tovik/fonts/materialdesignicons-webfont.ttf");
}

// Both the registration and its result are cached in a static. A failed first load therefore stays
// failed: every later call returns the same empty string and does not try again.
QString fontFamily() {
    static const QString family = [] {
        // addApplicationFont returns -1 when the font cannot be loaded.
        // applicationFontFamilies(-1) then gives an empty list, and that empty list is what leads
        // to the empty result.
        const int id = QFontDatabase::addApplicationFont(fontResourcePath());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A font file can name more than one family. Only the first one is used.
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace tovik::symbols
