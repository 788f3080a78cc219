/*
 * Supplies the common look of the record PDFs: palette, text and box styles, page header and
 * footer, section headings and photo frames. document() makes the empty frame with its footer, and
 * the caller then adds the header and the body. Callers fetch the palette once through colours()
 * and pass it to the drawing functions, which keep no state of their own. resolvedLogo is meant to
 * run before header(), which draws the bytes it is given without testing them.
 */
#include "features/project_records/data/pdf/shared_record_pdf_kit.h"

#include "core/theme/document_palette.h"
#include "core/values/date_forms.h"
#include "model/records/data/pdf/record_pdf_kit.h"
#include "model/records/domain/meeting_record_rules.h"
#include "model/records/domain/record_pdf_rules.h"

#include <QImage>

namespace pellorin::project_records::shared_record_pdf_kit {

// The values are matched to the fields of Colours by position. All ten are colours, so a swapped
// pair would still compile; keep this order equal to the struct's when adding or moving one.
Colours colours() {
    namespace palette = docpalette::sharedRecord;
    return Colours{QColor(palette::ink),     QColor(palette::muted),       QColor(palette::line),
                   QColor(palette::accent),  QColor(palette::success),     QColor(palette::warning),
                   QColor(palette::danger),  QColor(palette::headingFill), QColor(palette::softFill),
                   QColor(docpalette::paper)};
}

pdfkit::TextStyle style(qreal size, std::optional<QColor> colour, bool bold) {
    pdfkit::TextStyle text;
    text.size = size;
    // The colour is assigned only when given. Otherwise the field stays as TextStyle made it,
    // which leaves the choice to the theme.
    if (colour) {
        text.colour = *colour;
    }
    text.bold = bold;
    return text;
}

pdfkit::BoxStyle outlined(qreal width, QColor outline, std::optional<QColor> fill, qreal radius, qreal padding) {
    pdfkit::BoxStyle box = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{width, outline}).withPadding(padding);
    box.background = fill;
    box.radius = radius;
    return box;
}

// Decodes the image only to test it and returns the original bytes. A missing logo and one that Qt
// can't read both give nullopt, so header() prints the company name instead of an empty panel.
std::optional<QByteArray> resolvedLogo(const ProgrammeTitleDefaults &defaults) {
    std::optional<QByteArray> logo = defaults.companyLogoBytes();
    if (logo && QImage::fromData(*logo).isNull()) {
        return std::nullopt;
    }
    return logo;
}

pdfkit::Block header(const Colours &colours, const ProgrammeTitleDefaults &defaults, const QDateTime &issuedAt,
                     const std::optional<QByteArray> &logo, const Project &project, const QString &info,
                     const QString &title) {
    using pdfkit::Block;
    Block logoContent;
    if (logo) {
        // The image limits follow from the panel below: 128 by 58 with 5 pt padding on each side
        // leaves 118 by 48. Change the panel and these together.
        pdfkit::ImageOptions fit;
        fit.width = 118;
        fit.height = 48;
        logoContent = pdfkit::image(*logo, fit);
    } else {
        logoContent =
            pdfkit::text(defaults.companyName, style(10, std::nullopt, true).withAlign(pdfkit::TextAlign::Center));
    }
    pdfkit::BoxStyle logoPanel = outlined(0.7, colours.line, colours.paper, 5, 5);
    logoPanel.width = 128;
    logoPanel.height = 58;
    // Splitting keeps empty parts, so the list has at least one entry even for an empty title and
    // first() is valid. A title of "A\nB\nC" gives "A" at 22 pt and "B C" at 16.5 pt.
    const QStringList lines = title.split(QLatin1Char('\n'));
    QList<Block> titleColumn{pdfkit::text(lines.first(), style(22, std::nullopt, true))};
    if (lines.size() > 1) {
        titleColumn << pdfkit::text(lines.mid(1).join(QLatin1Char(' ')), style(16.5, std::nullopt, true));
    }
    titleColumn << pdfkit::vspace(5) << pdfkit::text(project.projectName, style(11.5, colours.muted, true))
                << pdfkit::text(recordpdf::recordSiteAddress(project), style(9, colours.muted)) << pdfkit::vspace(5)
                << pdfkit::text(info, style(8.5, colours.muted).withMaxLines(2));
    // Date and time are both printed from issuedAt as it stands, with no change of time zone, so
    // the caller must pass it in the zone the reader should see.
    pdfkit::BoxStyle issue = outlined(0.6, colours.line, colours.softFill, 5, 7);
    issue.width = 96;
    // The outer box draws only its bottom edge. The 14 pt bottom padding holds that rule away from
    // the logo panel and the text above it.
    pdfkit::BoxStyle rule;
    rule.bottom = pdfkit::Border{0.8, colours.line};
    rule.padding = QMarginsF(0, 0, 0, 14);
    return pdfkit::box(
        pdfkit::row(
            {pdfkit::box(pdfkit::column({logoContent}, pdfkit::FlexOptions{pdfkit::MainAlign::Center, {}, 0}),
                         logoPanel),
             pdfkit::hspace(20), pdfkit::expanded(pdfkit::column(titleColumn)), pdfkit::hspace(14),
             pdfkit::box(
                 pdfkit::column({pdfkit::text(QStringLiteral("Issued"), style(7, colours.muted)),
                                 pdfkit::text(formatDateDotted(issuedAt.date()), style(9, std::nullopt, true)),
                                 pdfkit::text(issuedAt.toString(QStringLiteral("HH:mm")), style(8, colours.muted))}),
                 issue)}),
        rule);
}

// Needs the page count as well as the page number, so it is called with the PageInfo of a page
// rather than built in advance: page 2 of 7 gives "Page 2 of 7".
pdfkit::Block footer(const pdfkit::PageInfo &page, const Colours &colours) {
    return pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                        style(8, colours.muted).withAlign(pdfkit::TextAlign::Right));
}

pdfkit::Block sectionHeading(const QString &text, const Colours &colours) {
    pdfkit::BoxStyle band = pdfkit::BoxStyle{}.withBackground(colours.headingFill);
    band.left = pdfkit::Border{4, colours.accent};
    band.padding = QMarginsF(10, 6, 10, 6);
    return pdfkit::box(pdfkit::text(text, style(15, std::nullopt, true)), band);
}

// The frame has the same height with or without a photo, so a missing image doesn't shift its
// neighbours or the text beneath.
pdfkit::Block photoBox(const std::optional<QByteArray> &bytes, qreal height, qreal outlineWidth, qreal placeholderSize,
                       const Colours &colours) {
    pdfkit::BoxStyle frame = outlined(outlineWidth, colours.line, colours.softFill, 3, 3);
    frame.height = height;
    const pdfkit::Block content =
        bytes
            ? recordpdfkit::fittedPicture(*bytes, height - 6)
            : pdfkit::column({pdfkit::text(QStringLiteral("Image unavailable"),
                                           style(placeholderSize, colours.muted).withAlign(pdfkit::TextAlign::Center))},
                             pdfkit::FlexOptions{pdfkit::MainAlign::Center, {}, 0});
    return pdfkit::box(content, frame);
}

pdfkit::Document document(const QString &title, const QMarginsF &margins, const Colours &colours) {
    pdfkit::Document made;
    made.format = pdfkit::PageFormat::a4().withMargins(margins);
    made.title = title;
    // The palette is captured by value because the callback outlives this call, and the caller's
    // reference may be gone when pages are drawn.
    made.footer = [colours](const pdfkit::PageInfo &page) { return footer(page, colours); };
    made.footerSpacing = 10;
    return made;
}

} // namespace pellorin::project_records::shared_record_pdf_kit
