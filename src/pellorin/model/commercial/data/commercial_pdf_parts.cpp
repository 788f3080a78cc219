/*
 * Builds the page format, text styles, headers and footer of the commercial PDFs as pdfkit values,
 * keeping no state between calls. The styles form a chain: mutedBold starts from bold and bold
 * from plain, so a change to plain reaches nearly all the text here. pageHeader fills one framed
 * row from left to right with the logo, the title column and the fixed-width panel, while the
 * later pages get the lighter continuationHeader.
 */
#include "model/commercial/data/commercial_pdf_parts.h"

#include "core/theme/document_palette.h"
#include "model/commercial/domain/project_week.h"
#include "model/projects/domain/project_status.h"

namespace pellorin::commercialpdf {

namespace {

using namespace pdfkit;

const QColor partsInk = QColor::fromRgba(docpalette::statement::ink);
const QColor partsSlate = QColor::fromRgba(docpalette::statement::slate);
const QColor partsRule = QColor::fromRgba(docpalette::statement::rule);

constexpr qreal statementMargin = 22;

// The padding of 5 on each side of the 86 by 52 panel leaves 76 by 42, the size given to the
// image, so these numbers have to change together.
Block logoPanel(const QByteArray &logo) {
    ImageOptions fit;
    fit.width = 76;
    fit.height = 42;
    BoxStyle panel = BoxStyle()
                         .withBackground(QColor::fromRgba(docpalette::paper))
                         .withBorder(Border{0.6, partsRule})
                         .withPadding(5)
                         .withWidth(86)
                         .withHeight(52);
    panel.radius = 5;
    return box(image(logo, fit), panel);
}

Block panelPair(const QString &label, Block value) { return column({text(label, mutedBold()), vspace(1), value}); }

} // namespace

PageFormat pageFormat() { return PageFormat::a4(Orientation::Landscape, statementMargin); }

TextStyle bold(qreal size) { return plain(size).withBold(); }

TextStyle mutedBold() { return bold(8).withColour(partsSlate); }

TextStyle plain(qreal size, QColor colour) {
    TextStyle style;
    style.size = size;
    // The default argument QColor() is an invalid colour, which is how a caller asks for the
    // statement's ink.
    style.colour = colour.isValid() ? colour : partsInk;
    return style;
}

TableCell cell(const QString &text, bool isBold) {
    // Trimming serves the test only: text with outer spaces is shown as it came, while a text of
    // nothing but spaces becomes "-".
    const QString shown = text.trimmed().isEmpty() ? QStringLiteral("-") : text;
    return TableCell(shown, isBold ? bold(7.5) : plain(7.5));
}

// Stored but empty bytes count as no logo, so pageHeader needs only its isEmpty() test to leave
// out both the panel and the gap after it.
QByteArray logoBytes(const std::optional<QByteArray> &stored) {
    return stored && !stored->isEmpty() ? *stored : QByteArray();
}

Block pageHeader(const Project &project, const QByteArray &logo, const HeaderOptions &options) {
    QList<Block> line;
    if (!logo.isEmpty()) {
        line << logoPanel(logo) << hspace(14);
    }
    // value_or looks only at whether an override is set, so a set one wins over both default
    // titles even when it is empty.
    const QString title =
        options.titleOverride.value_or(options.forClientReview ? QStringLiteral("Client Review Financial Statement")
                                                               : QStringLiteral("Commercial Financial Statement"));
    QList<Block> middle{text(title, bold(20)), vspace(2), text(project.projectName, bold(10))};
    if (options.statementLabel && !options.statementLabel->trimmed().isEmpty()) {
        middle << text(QStringLiteral("Financial statement: ") + options.statementLabel->trimmed(), mutedBold());
    }
    const QString client = project.clientName.value_or(QString()).trimmed();
    if (!client.isEmpty() && client.compare(QLatin1String("pellorin"), Qt::CaseInsensitive) != 0) {
        middle << text(client, plain(9));
    }
    const QString address = project.siteAddress.value_or(QString()).trimmed();
    middle << text(address.isEmpty() ? QStringLiteral("No site address recorded") : address, plain(9, partsSlate));
    line << expanded(column(middle, FlexOptions{MainAlign::Start, CrossAlign::Stretch, 2})) << hspace(12);

    BoxStyle panel = BoxStyle().withBackground(QColor::fromRgba(docpalette::statement::panelFill)).withPadding(8);
    panel.width = 150;
    panel.radius = 4;
    // The issue date is the local calendar day: 23:30 UTC prints as the next day where local time
    // is an hour ahead.
    line << box(
        column({panelPair(QStringLiteral("Issue date"),
                          text(options.now.toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy")), bold(10))),
                panelPair(QStringLiteral("Project status"), text(projectstatus::label(project.status), bold(10))),
                panelPair(QStringLiteral("Project week"),
                          text(commercial::projectWeekLabel(project, options.now), bold(10)))},
               FlexOptions{MainAlign::Start, CrossAlign::Stretch, 5}),
        panel);
    BoxStyle frame = BoxStyle().withBorder(Border{0.6, partsRule}).withPadding(12);
    frame.radius = 6;
    // The gap of 12 under the frame is part of the header block, so the body can start without a
    // spacer of its own.
    return column({box(row(line, FlexOptions{MainAlign::Start, CrossAlign::Center, 0}), frame), vspace(12)});
}

Block continuationHeader(const Project &project, const QString &label, const QString &title) {
    // The title keeps a fixed width of 220 and the expanded project name takes the rest, so a long
    // name cannot push the title off the right edge.
    return column({row({expanded(text(project.projectName + QStringLiteral(" | ") + label, bold(9))),
                        box(text(title, mutedBold().withAlign(TextAlign::Right)), BoxStyle().withWidth(220))},
                       FlexOptions{MainAlign::Start, CrossAlign::Center, 8}),
                   vspace(4), divider(0.6, partsRule, 0.6), vspace(10)});
}

Block pageFooter(const PageInfo &page) {
    return column({vspace(6), row({expanded(text(QStringLiteral("Produced with Pellorin"),
                                                 plain(7.5, QColor::fromRgba(docpalette::statement::footerGrey)))),
                                   box(text(QStringLiteral("Page ") + QString::number(page.pageNumber) +
                                                QStringLiteral(" of ") + QString::number(page.pageCount),
                                            plain(8).withAlign(TextAlign::Right)),
                                       BoxStyle().withWidth(120))},
                                  FlexOptions{MainAlign::Start, CrossAlign::Center, 8})});
}

} // namespace pellorin::commercialpdf
