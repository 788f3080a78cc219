#include "pdfkit/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include <mutex>
#include <optional>

namespace pellorin::pdfkit {

namespace {

QString loadFace(const QString &path) {
    if (!QFile::exists(path))
        throw PdfError(QStringLiteral("The PDF font file %1 is missing. Install the fonts-roboto package.").arg(path));
    // The font database keeps one copy per file, so loading the same file again costs nothing.
    static std::mutex mutex;
    static QHash<QString, QString> loaded;
    std::lock_guard lock(mutex);
    if (const auto it = loaded.constFind(path); it != loaded.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw PdfError(QStringLiteral("The PDF font file %1 could not be loaded.").arg(path));
    loaded.insert(path, families.first());
    return families.first();
}

} // namespace

QFont PdfTheme::font(qreal pointSize, bool bold) const {
    QFont font(bold ? boldFamily : regularFamily);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Unhinted outlines keep advances proportional to the size, so measuring matches the PDF exactly.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a PDF's text must copy and search as it was written ("fi", not one glyph).
    // Characters Roboto lacks still come from a fallback font rather than vanish.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return font;
}

namespace detail {

QString defaultFontDirectory() { return QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"); }

PdfTheme loadTheme(const QString &fontDirectory) {
    if (!QGuiApplication::instance() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw PdfError(QStringLiteral("PDF fonts can only be loaded once the application has started."));
    PdfTheme theme;
    theme.regularFamily = loadFace(fontDirectory + QStringLiteral("/Roboto-Regular.ttf"));
    theme.boldFamily = loadFace(fontDirectory + QStringLiteral("/Roboto-Bold.ttf"));
    return theme;
}

} // namespace detail

const PdfTheme &pdfTheme() {
    static std::mutex mutex;
    static std::optional<PdfTheme> theme;
    std::lock_guard lock(mutex);
    if (!theme)
        theme = detail::loadTheme(detail::defaultFontDirectory());
    return *theme;
}

QFont pdfFont(qreal pointSize, bool bold) { return pdfTheme().font(pointSize, bold); }

} // namespace pellorin::pdfkit
