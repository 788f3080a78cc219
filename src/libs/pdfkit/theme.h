#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <stdexcept>

namespace pellorin::pdfkit {

// Any failure while building a document (missing fonts, unreadable image, writer failure).
class PdfError : public std::runtime_error {
public:
    explicit PdfError(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};

// The two faces every document is written with; both are embedded in the PDF.
struct PdfTheme {
    QString regularFamily;
    QString boldFamily;

    QFont font(qreal pointSize, bool bold = false) const;
};

// The shared theme, loaded once per process from the Roboto files of fonts-roboto.
// Throws PdfError with a readable message when a file is missing or unusable.
// Safe to call from any thread; the first call needs a QGuiApplication.
const PdfTheme &pdfTheme();

// The font of the shared theme at a size and weight, for custom painter blocks.
QFont pdfFont(qreal pointSize, bool bold = false);

namespace detail {
// Loads the regular and bold Roboto files from a folder (no caching); used by pdfTheme() and tests.
PdfTheme loadTheme(const QString &fontDirectory);
QString defaultFontDirectory();
} // namespace detail

} // namespace pellorin::pdfkit
