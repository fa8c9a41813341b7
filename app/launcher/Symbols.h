#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Symbols are stored and passed around by their SF Symbol names (workspace files move between
// machines), and drawn with glyphs of the icon font the build embeds.
namespace tovik::symbols {

struct SymbolGlyph {
    const char* name;     // the stored symbol name
    const char* fontName; // the font's own name of the glyph, for people reading the table
    char32_t codepoint;
};

// The symbol a workspace without one of its own shows.
inline constexpr const char* defaultWorkspaceSymbol = "square.stack";

// Every symbol name the system uses: the icon picker's catalogue, then the views' own symbols.
const QList<SymbolGlyph>& table();
// The icon picker's candidate names, in their order.
const QStringList& iconCatalogue();
bool isMapped(const QString& name);
// The glyph drawn for an unknown name; the stored name itself is left as it is.
char32_t fallbackCodepoint();
char32_t codepoint(const QString& name);
// The text that draws the symbol in the symbol font.
QString glyph(const QString& name);

// The pixel size that draws a symbol as large as a symbol in text of that size: the font's glyphs
// leave a margin inside their em square that text symbols do not.
double symbolPixelSize(double textPixelSize);

// Where the embedded font lives in the resources.
QString fontResourcePath();
// Registers the embedded font on first use (needs a QGuiApplication) and returns its family;
// empty when the font could not be loaded.
QString fontFamily();

} // namespace tovik::symbols
