/*
 * Supplies the parts the planning PDFs have in common: text cleaning, the choice of logo, page
 * formats, the header and footer blocks, and a layout that breaks blocks into lines. header and
 * footer clean their texts through pdfSafe themselves, so callers can hand them raw data, whereas
 * wrapped takes finished blocks. Nothing is kept between calls; what changes from page to page
 * arrives in the PageInfo given to header.
 */
#include "model/programme/data/print/master_programme_pdf_frame.h"

#include "core/theme/master_programme_pdf_palette.h"
#include "pdfkit/measure.h"
#include "pdfkit/theme.h"
#include "core/theme/pellorin_mark.h"

#include <QImage>

namespace pellorin::mpdf {

namespace {

namespace pk = pdfkit;
namespace pal = masterprogrammepdfpalette;

// The box takes this size whatever the image's own, so the titles begin at the same place for
// every logo.
constexpr qreal logoWidth = 105;
constexpr qreal logoHeight = 38;
constexpr qreal dateBoxWidth = 92;

} // namespace

QColor colour(QRgb rgb) { return QColor::fromRgb(rgb); }

// The bullet is the one replacement that changes the length: "a•b" becomes "a - b", while the
// others swap one character for one.
QString pdfSafe(QString text) {
    text.replace(QChar(0x2013), u'-');
    text.replace(QChar(0x2014), u'-');
    text.replace(QChar(0x2212), u'-');
    text.replace(QString(QChar(0x2022)), QStringLiteral(" - "));
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x2019), u'\'');
    text.replace(QChar(0x201C), u'"');
    text.replace(QChar(0x201D), u'"');
    return text;
}

// Trimmed before the test, so a text of spaces alone also gives "Not assigned".
QString value(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Not assigned") : pdfSafe(trimmed);
}

QByteArray logoBytes(const std::optional<QByteArray> &given) {
    // Bytes that are present but empty count as no logo.
    const QByteArray bytes = given && !given->isEmpty() ? *given : pellorinReportLogoPng();
    // Checked here, where the caller can say what went wrong, rather than deep in the worker.
    if (QImage::fromData(bytes).isNull()) {
        throw pk::PdfError(QStringLiteral("The company logo could not be read as an image."));
    }
    return bytes;
}

pk::PageFormat landscapePage() {
    // QMarginsF takes left, top, right, bottom.
    return pk::PageFormat::a4(pk::Orientation::Landscape).withMargins(QMarginsF(22, 20, 22, 20));
}

pk::PageFormat portraitPage() { return pk::PageFormat::a4().withMargins(QMarginsF(16, 14, 16, 14)); }

pk::Block header(const TitleBlock &block, const pk::PageInfo &page) {
    pk::ImageOptions fit;
    fit.width = logoWidth;
    fit.height = logoHeight;
    fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const pk::Block logo =
        pk::box(pk::image(block.logo, fit), pk::BoxStyle().withWidth(logoWidth).withHeight(logoHeight));
    const pk::Block titles = pk::column({
        pk::text(pdfSafe(block.title), pk::TextStyle{17, true, colour(pal::ink)}.withMaxLines(1)),
        pk::text(pdfSafe(block.companyName), pk::TextStyle{9, true, colour(pal::ink)}.withMaxLines(1)),
        pk::text(pdfSafe(block.subtitle), pk::TextStyle{8, false, colour(pal::mutedInk)}.withMaxLines(2)),
    });
    const pk::TextStyle right{8, true, colour(pal::ink), pk::TextAlign::Right};
    pk::BoxStyle shaded = pk::BoxStyle().withBackground(colour(pal::frameShade)).withWidth(dateBoxWidth);
    shaded.radius = 4;
    shaded.padding = QMarginsF(8, 6, 8, 6);
    // The date box shows the page's own number, so the header has to be built anew for each page.
    const pk::Block dateBox =
        pk::box(pk::column({pk::text(block.today.toString(QStringLiteral("dd.MM.yyyy")), right),
                            pk::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                                     right.withSize(7).withBold(false).withColour(colour(pal::mutedInk)))}),
                shaded);
    pk::BoxStyle frame = pk::BoxStyle().withBorder(pk::Border{0.8, colour(pal::frameBorder)});
    frame.radius = 6;
    frame.padding = QMarginsF(10, 8, 10, 8);
    // Logo, date box and the two gaps take 105 + 92 + 12 + 8 = 217 of the row; the titles get the
    // rest, and their line limits keep a long name from stretching the header.
    return pk::box(pk::row({logo, pk::hspace(12), pk::expanded(titles), pk::hspace(8), dateBox},
                           pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}),
                   frame);
}

pk::Block footer(const QString &title) {
    const pk::TextStyle style{7, false, colour(pal::mutedInk)};
    return pk::row({pk::text(QStringLiteral("Produced with Pellorin"), style),
                    pk::expanded(pk::text(pdfSafe(title), style.withAlign(pk::TextAlign::Right)))},
                   pk::FlexOptions{pk::MainAlign::SpaceBetween, pk::CrossAlign::Center, 0});
}

// Fills lines greedily. With width 100 and gap 6, items of 40, 40 and 30 give a first line of 40 +
// 6 + 40 = 86; the third would reach 122, so it starts the second line.
pk::Block wrapped(const QList<pk::Block> &items, qreal width, qreal gap, qreal lineGap) {
    pk::Measurer measurer;
    QList<pk::Block> lines;
    QList<pk::Block> line;
    qreal used = 0;
    for (const pk::Block &item : items) {
        const qreal itemWidth = measurer.blockSize(item, width).width();
        // The check for an empty line lets an item as wide as the page stand alone instead of
        // putting an empty row before it.
        if (!line.isEmpty() && used + gap + itemWidth > width) {
            lines.append(pk::row(line, pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, gap}));
            line.clear();
            used = 0;
        }
        used += (line.isEmpty() ? 0 : gap) + itemWidth;
        line.append(item);
    }
    // The last line is still open when the loop ends. With no items there is none, and the column
    // comes out empty.
    if (!line.isEmpty()) {
        lines.append(pk::row(line, pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, gap}));
    }
    return pk::column(lines, pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Start, lineGap});
}

} // namespace pellorin::mpdf
