#pragma once

#include "pdfkit/blocks.h"
#include "pdfkit/document.h"
#include "pdfkit/page_format.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::mpdf {

// The frame the master programme, weekly resource plan and Team Plan PDFs share: the title block at
// the top of every page, the footer at its foot, the cleaning of texts from data and the grouping of
// rows into pages.

// Typographic dashes, bullets, no-break spaces and curly quotes replaced by plain ones the print's
// fonts and readers handle alike.
QString pdfSafe(QString text);
// Trimmed and cleaned; "Not assigned" when nothing is left.
QString value(const QString &text);

// Consecutive groups of `size` items, the last shorter; none for an empty list.
template<typename T>
QList<QList<T>> chunks(const QList<T> &items, qsizetype size) {
    QList<QList<T>> groups;
    for (qsizetype i = 0; i < items.size(); i += size) {
        groups.append(items.mid(i, size));
    }
    return groups;
}

// The logo drawn on every page: the given bytes when there are any, else the app's report logo.
// Throws PdfError when the bytes are not an image.
QByteArray logoBytes(const std::optional<QByteArray> &given);

// A4 turned to landscape with the fixed pages' margins (22 left and right, 20 top and bottom).
pdfkit::PageFormat landscapePage();
// A4 portrait with the flowing Team Plan's margins (16 left and right, 14 top and bottom).
pdfkit::PageFormat portraitPage();

struct TitleBlock {
    QByteArray logo;
    QString title;
    QString companyName;
    QString subtitle;
    QDate today;
};
// The bordered title block: the logo fitted into 105 x 38, the title, company name and subtitle,
// and at the right the date ("dd.MM.yyyy") over "Page n of N".
pdfkit::Block header(const TitleBlock &block, const pdfkit::PageInfo &page);
// "Produced with Pellorin" at the left, the document's title at the right.
pdfkit::Block footer(const QString &title);

// `items` left to right, `gap` apart, starting a new line (`lineGap` below) when the next item would
// pass `width`. Measured with the document's fonts, which must be loaded.
pdfkit::Block wrapped(const QList<pdfkit::Block> &items, qreal width, qreal gap, qreal lineGap);

// An opaque print colour.
QColor colour(QRgb rgb);

} // namespace pellorin::mpdf
