#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pellorin {

// The material symbols the screens name ("mail", "lock_reset", "visibility_off"), drawn from the
// Material Design icon font that Debian ships (fonts-material-design-icons-iconfont). The font is
// loaded once, on first use. Without it (or for a name the table does not know) the functions
// answer empty values: buttons keep their text, tiles stay blank, and one warning names the font.

// Whether the icon font could be loaded.
bool materialSymbolsAvailable();

// The icon font at a pixel size (the application font when the icon font is missing).
QFont materialSymbolFont(int pixelSize);

// The glyph of a named symbol; empty when the name is unknown or the font is missing.
QString materialSymbol(QStringView name);

// The symbol drawn in one colour, square, `pixelSize` high; null when there is no glyph.
QPixmap materialPixmap(QStringView name, const QColor &colour, int pixelSize, qreal devicePixelRatio = 1.0);
QIcon materialIcon(QStringView name, const QColor &colour, int pixelSize = 20);
// A filled round dot of `diameter` centred on a transparent square of `pixelSize`: the colour mark
// of a choice in a menu or a drop-down.
QIcon dotIcon(const QColor &colour, int pixelSize, qreal diameter);

// Every name the table knows.
QStringList materialSymbolNames();

namespace detail {
// Where the icon font is looked for (a build setting).
QString materialSymbolFontPath();
// Loads the font from `path` in place of the built one (tests); false when it cannot be loaded.
bool loadMaterialSymbolFont(const QString &path);
} // namespace detail

} // namespace pellorin
