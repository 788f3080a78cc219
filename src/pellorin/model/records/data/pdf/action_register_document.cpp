/*
 * Builds the landscape A4 PDF document for a project's records in one of three layouts: general
 * register, snag list or site survey. actionRegisterDocument() picks the layout, filters the
 * records and fills the body with a header, a summary and the sections of that layout. The section
 * builders group the records and make a card for each, and they return pdfkit blocks rather than
 * drawing anything themselves. In the snag and survey layouts one number map is passed down to
 * plans, keys and cards, so a record carries the same number wherever it appears. An empty Block
 * stands for a panel with nothing to show.
 */
#include "model/records/data/pdf/action_register_document.h"

#include "core/values/date_forms.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/pdf/record_pdf_kit.h"
#include "model/records/domain/record_pdf_rules.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/snag_meta.h"

#include <QDateTime>
#include <QImage>

#include <algorithm>

namespace pellorin::recordpdf {

namespace {

using namespace recordpdfkit;
using pdfkit::Block;
using pdfkit::CrossAlign;
using pdfkit::FlexOptions;
using pdfkit::MainAlign;

// Landscape A4 with 22 pt margins.
constexpr qreal registerContentWidth = 841.8898 - 44;
// Used for the card's real padding in reportCard() and for the width below, so the two stay in
// step.
constexpr qreal cardPadding = 10;
// Content width less padding on both sides and 2 pt for the borders: 797.89 - 20 - 2 = 775.89.
// Rows of tiles inside a report card wrap against this.
constexpr qreal cardInnerWidth = registerContentWidth - 2 * cardPadding - 2;

// A missing text and one of blanks both come back empty, so callers can test for something to
// print with isEmpty(). A non-empty result also proves that the optional holds a value, which is
// what permits the dereferences after such tests.
QString trimmed(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

Block fixedWidth(Block child, qreal width) {
    return pdfkit::box(std::move(child), pdfkit::BoxStyle{}.withWidth(width));
}

// An empty block has no size of its own; the bar is visible only because the style gives it a
// width, a height and a background.
Block colourBar(QColor colour, qreal width, qreal height) {
    return pdfkit::box(Block(), pdfkit::BoxStyle{}.withBackground(colour).withWidth(width).withHeight(height));
}

// Uses the time zone of the machine that builds the document, so the same record can print another
// time elsewhere.
QDateTime registerLocalTime(const Instant &instant) { return instant.toUtc().toLocalTime(); }

// ---- header and footer --------------------------------------------------------------------------

Block reportHeader(const Project &project, const std::optional<QByteArray> &logo, const QString &title,
                   const QDate &today) {
    QList<Block> cells;
    // The logo is decoded once here just to learn whether it is an image. With missing or
    // undecodable bytes the whole panel is left out and the title column starts at the left edge.
    if (logo && !QImage::fromData(*logo).isNull()) {
        pdfkit::ImageOptions fit;
        // The picture limits are the panel less its 4 pt padding on both sides: 150 - 8 = 142 wide
        // and 54 - 8 = 46 high. Change them together.
        fit.width = 142;
        fit.height = 46;
        pdfkit::BoxStyle panel =
            pdfkit::BoxStyle{}.withBackground(QColor(docpalette::paper)).withWidth(150).withHeight(54);
        panel.radius = 5;
        panel.padding = QMarginsF(4, 4, 4, 4);
        cells << pdfkit::box(pdfkit::image(*logo, fit), panel) << pdfkit::hspace(14);
    }
    QList<Block> lines{pdfkit::text(title, bold(20)), pdfkit::vspace(4), pdfkit::text(project.projectName, bold(11))};
    // The trimmed text serves only as the test; the line prints the stored value as it is.
    if (!trimmed(project.jobNumber).isEmpty()) {
        lines << pdfkit::text(QStringLiteral("Job ") + *project.jobNumber, plain(9));
    }
    if (!trimmed(project.clientName).isEmpty()) {
        lines << pdfkit::text(QStringLiteral("Client: ") + *project.clientName, plain(9));
    }
    lines << pdfkit::text(headingSiteAddress(project), plain(9));
    // The text column is the expanding cell, so it takes what the logo and the 160 pt issue box
    // leave.
    cells << pdfkit::expanded(pdfkit::column(lines)) << pdfkit::hspace(10);
    pdfkit::BoxStyle issue = panelStyle();
    issue.width = 160;
    // Replaces the four borders that came with panelStyle() by default ones; the frame around the
    // whole header is drawn by the outer box.
    issue.top = issue.right = issue.bottom = issue.left = pdfkit::Border{};
    cells << pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("Issue date"), label()),
                                         pdfkit::text(formatDateDotted(today), pdfkit::TextStyle{}), pdfkit::vspace(6),
                                         pdfkit::text(QStringLiteral("Project status"), label()),
                                         pdfkit::text(projectstatus::label(project.status), bold(10))}),
                         issue);
    pdfkit::BoxStyle outer = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.8, QColor(colour::strongOutline)});
    outer.radius = 6;
    outer.padding = QMarginsF(12, 10, 12, 10);
    return pdfkit::box(pdfkit::row(cells), outer);
}

Block registerFooter(const pdfkit::PageInfo &page) {
    // The left text expands and so pushes the page number to the right edge. Cross alignment at
    // the end lines up the bottoms of the two, which have different font sizes.
    return pdfkit::row(
        {pdfkit::expanded(pdfkit::text(QStringLiteral("Produced with Pellorin"), plain(7, QColor(colour::muted)))),
         pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                      plain(8, QColor(colour::labelGrey)))},
        FlexOptions{MainAlign::Start, CrossAlign::End, 0});
}

// ---- register mode ------------------------------------------------------------------------------

Block metricBand(const records::ActionMetrics &metrics) {
    // The counts are taken from the records passed to ActionMetrics by the caller, so a client
    // review shows figures without the closed records.
    return metricRow(
        {metric(QStringLiteral("Open"), QString::number(metrics.open), QColor(colour::cyan)),
         metric(QStringLiteral("Overdue"), QString::number(metrics.overdue), QColor(colour::red)),
         metric(QStringLiteral("Due next 7 days"), QString::number(metrics.dueSoon), QColor(colour::amber)),
         metric(QStringLiteral("RFIs"), QString::number(metrics.rfis), QColor(colour::green))});
}

// Takes the unfiltered list and leaves the choice and order of rows to quickActionRows(). The
// heading is built first, so it is printed above the empty message as well as above the table.
Block quickActionList(const QList<ProjectActionItem> &records, const QDate &today) {
    const QList<ProjectActionItem> open = quickActionRows(records);
    QList<Block> blocks{pdfkit::row({colourBar(QColor(colour::amber), 5, 18), pdfkit::hspace(7),
                                     pdfkit::text(QStringLiteral("Quick Action List"), bold(14))},
                                    FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                        pdfkit::vspace(6)};
    if (open.isEmpty()) {
        blocks << emptyState(QStringLiteral("No open actions at issue date."));
        return pdfkit::column(blocks);
    }
    pdfkit::Table table;
    // The fixed columns take 58 + 58 + 52 = 168 pt. Across the full content width that leaves
    // about 630 pt, split 2.4 to 1.1 into roughly 432 for the action and 198 for the owner.
    table.columns = {pdfkit::TableColumn::fixed(58), pdfkit::TableColumn::flex(2.4), pdfkit::TableColumn::flex(1.1),
                     pdfkit::TableColumn::fixed(58), pdfkit::TableColumn::fixed(52)};
    table.style = pdfkit::TableStyle::ruled(0.5, QColor(colour::outline));
    table.style.cellPadding = QMarginsF(5, 5, 5, 5);
    table.style.text = plain(8);
    table.style.headerText = bold(8, QColor(docpalette::reverseInk));
    table.style.headerBackground = QColor(colour::navy);
    table.headerRows = {pdfkit::TableRow({QStringLiteral("Ref"), QStringLiteral("Action Required"),
                                          QStringLiteral("By Whom"), QStringLiteral("Due"), QStringLiteral("RAG")})};
    for (const ProjectActionItem &record : open) {
        // The cells must stay in the order of the header row and the column widths above, since
        // nothing but position ties them together.
        table.rows << pdfkit::TableRow({record.displayReference(), record.title, ownerText(record),
                                        dueText(record, today), normalisedRag(record.priority)});
    }
    blocks << pdfkit::table(table);
    return pdfkit::column(blocks);
}

// One optional colour drives both the border and the value text. Without it the border falls back
// to the plain outline and the value to navy, so a toned cell stands out in two places.
Block detailCell(const QString &labelText, const QString &value, std::optional<QColor> tint = std::nullopt) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}
                                 .withBackground(QColor(colour::panelFill))
                                 .withWidth(126)
                                 .withBorder(pdfkit::Border{0.6, tint.value_or(QColor(colour::outline))});
    style.radius = 4;
    style.padding = QMarginsF(6, 4, 6, 4);
    // The line limits bound the height of a cell: one line for the label and three for the value,
    // however long the stored text is.
    return pdfkit::box(
        pdfkit::column({pdfkit::text(labelText, label().withMaxLines(1)),
                        pdfkit::text(value, bold(8, tint.value_or(QColor(colour::navy))).withMaxLines(3))}),
        style);
}

Block photoPanel(const QStringList &photos) {
    // Photo values are split into pictures that can be shown and links that can only be written
    // out. With neither, an empty block is returned and the card has no photo heading.
    const auto [images, links] = photoPanelParts(photos);
    if (images.isEmpty() && links.isEmpty()) {
        return Block();
    }
    // The number beside the heading counts the pictures alone. Two pictures and three links are
    // announced as two.
    QList<Block> blocks{pdfkit::row({colourBar(QColor(colour::cyan), 5, 16), pdfkit::hspace(6),
                                     pdfkit::text(QStringLiteral("Photo evidence"), bold(10)), pdfkit::hspace(6),
                                     pdfkit::text(countText(images.size(), QStringLiteral("image")), plain(7))},
                                    FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                        pdfkit::vspace(7)};
    if (!images.isEmpty()) {
        QList<Block> tiles;
        for (qsizetype i = 0; i < images.size(); ++i) {
            // Labels count from 1 while the index counts from 0. The list of links below starts
            // again at 1, so photo 1 and link 1 are different entries.
            tiles << coverTile(images[i], QSizeF(132, 78), QStringLiteral("Photo ") + QString::number(i + 1));
        }
        // The tiles sit in a panel inside the card, so they wrap within 775.89 - 16 = 759.89. Five
        // tiles of 132 with gaps of 7 need 688; six would need 827.
        blocks << wrapRow(tiles, 132, cardInnerWidth - 16, 7);
    }
    if (!links.isEmpty()) {
        // The gap separates links from pictures, so it is left out when the links directly follow
        // the heading.
        if (!images.isEmpty()) {
            blocks << pdfkit::vspace(5);
        }
        for (qsizetype i = 0; i < links.size(); ++i) {
            blocks << pdfkit::text(QString::number(i + 1) + QStringLiteral(". ") + links[i], plain(8));
        }
    }
    return pdfkit::box(pdfkit::column(blocks), panelStyle());
}

QList<Block> extraSnagTiles(const SnagPhotoParts &parts) {
    QList<Block> tiles;
    for (const SnagPhotoTile &tile : parts.extraTiles()) {
        tiles << coverTile(tile.image, QSizeF(112, 72), tile.label);
    }
    return tiles;
}

// Lets a side of the evidence panels be drawn without a picture: an empty list becomes an empty
// optional instead of a call to first(), which needs at least one element. The second branch names
// the optional type so that both branches of the conditional have a common type.
std::optional<QByteArray> firstOf(const QList<QByteArray> &images) {
    return images.isEmpty() ? std::nullopt : std::optional<QByteArray>(images.first());
}

// Completion photos come first in the parameter list although the original is drawn first. Both
// lists have the same type, so the compiler does not notice swapped arguments.
Block snagComparisonPanel(const QStringList &completionPhotos, const QStringList &photos) {
    const SnagPhotoParts parts = snagPhotoParts(completionPhotos, photos);
    if (!parts.shown()) {
        return Block();
    }
    QList<Block> boxes;
    // Whether a side is shown is decided by its flag and not by its list. A side can therefore be
    // drawn with no picture, in which case firstOf() passes on none.
    if (parts.showOriginal) {
        // Both boxes expand, so a pair shares the row equally and a single box takes the whole
        // width. The colours mark the two roles: red for the original and green for the
        // completion.
        boxes << pdfkit::expanded(evidenceImageBox(QColor(colour::red), firstOf(parts.originals),
                                                   QStringLiteral("Original snag photo"), 108));
    }
    if (parts.showOriginal && parts.showCompletion) {
        boxes << pdfkit::hspace(8);
    }
    if (parts.showCompletion) {
        boxes << pdfkit::expanded(evidenceImageBox(QColor(colour::green), firstOf(parts.completions),
                                                   QStringLiteral("Completion photo"), 108));
    }
    QList<Block> blocks{pdfkit::text(QStringLiteral("Snag evidence comparison"), bold(10)),
                        pdfkit::text(QStringLiteral("Original and completion photos"), plain(7.5)), pdfkit::vspace(7),
                        pdfkit::row(boxes)};
    const QList<Block> tiles = extraSnagTiles(parts);
    if (!tiles.isEmpty()) {
        // Further photos follow as smaller tiles. Six of 112 with gaps of 7 need 707 of the 759.89
        // pt available, and a seventh would need 826.
        blocks << pdfkit::vspace(7) << wrapRow(tiles, 112, cardInnerWidth - 16, 7);
    }
    if (!parts.references.isEmpty()) {
        blocks << pdfkit::vspace(5);
        for (qsizetype i = 0; i < parts.references.size(); ++i) {
            blocks << pdfkit::text(QString::number(i + 1) + QStringLiteral(". ") + parts.references[i], plain(8));
        }
    }
    return pdfkit::box(pdfkit::column(blocks), panelStyle());
}

// The narrow form of the comparison for the client card: the same parts, but one under the other,
// because the cell it goes into is 238 pt wide. Changes to what counts as evidence belong in
// snagPhotoParts(), which both forms share.
Block snagStackedPanel(const QStringList &completionPhotos, const QStringList &photos) {
    const SnagPhotoParts parts = snagPhotoParts(completionPhotos, photos);
    if (!parts.shown()) {
        return Block();
    }
    QList<Block> blocks;
    if (parts.showOriginal) {
        blocks << evidenceImageBox(QColor(colour::red), firstOf(parts.originals), QStringLiteral("Original snag photo"),
                                   124);
    }
    if (parts.showOriginal && parts.showCompletion) {
        blocks << pdfkit::vspace(7);
    }
    if (parts.showCompletion) {
        blocks << evidenceImageBox(QColor(colour::green), firstOf(parts.completions),
                                   QStringLiteral("Completion photo"), 124);
    }
    const QList<Block> tiles = extraSnagTiles(parts);
    if (!tiles.isEmpty()) {
        // The 238 must match the cell width that clientSnagCard() gives this panel. Less 16 for
        // the panel, 222 pt remain; two tiles of 112 with a gap of 6 would need 230, so one fits
        // in a row.
        blocks << pdfkit::vspace(7) << wrapRow(tiles, 112, 238 - 16, 6);
    }
    if (!parts.references.isEmpty()) {
        blocks << pdfkit::vspace(5);
        for (qsizetype i = 0; i < parts.references.size(); ++i) {
            blocks << pdfkit::text(QString::number(i + 1) + QStringLiteral(". ") + parts.references[i], plain(7.6));
        }
    }
    return pdfkit::box(pdfkit::column(blocks), panelStyle());
}

// The wide form of the zoomed plan, with the picture on the left and its caption on the right, for
// the full-width report card. planPortraitInset() is the narrow counterpart.
Block planInsetPanel(const records::SnagPlanInset &inset, QColor tint) {
    const QSizeF size = fittedImageSize(inset.imageBytes, 106, 250);
    // The marker position comes from the inset and refers to the zoomed picture, not to the full
    // drawing. The same size is used for the picture and for placing the marker, so the two cannot
    // drift apart.
    return pdfkit::box(
        pdfkit::row(
            {markedImage(inset.imageBytes, size, {PlanPoint{inset.marker, inset.number, tint}}, 20, 8, 4),
             pdfkit::hspace(8),
             pdfkit::expanded(pdfkit::column(
                 {pdfkit::row({colourBar(tint, 5, 18), pdfkit::hspace(6),
                               pdfkit::text(QStringLiteral("Zoomed plan location"), bold(9.5))},
                              FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                  pdfkit::vspace(5), pdfkit::text(inset.title, plain(7.4).withMaxLines(3)), pdfkit::vspace(8),
                  pdfkit::row({planMarker(inset.number, tint), pdfkit::hspace(6),
                               pdfkit::text(QStringLiteral("Marker ") + QString::number(inset.number), plain(7.2))},
                              FlexOptions{MainAlign::Start, CrossAlign::Center, 0})}))}),
        panelStyle());
}

// Lays out one record of the general register from top to bottom: title row, detail cells, notes,
// plan inset, photos and sketch. Snags take a different path for the last three; other records get
// just the photo panel there.
Block reportCard(const ProjectActionItem &record, const QList<ProjectActionItem> &drawings, const QDate &today) {
    const QString rag = normalisedRag(record.priority);
    const QStringList photos = trimmedPhotoValues(record.photoUrls);
    const bool snag = records::isSnagItem(record);
    const QStringList completion = snag ? trimmedPhotoValues(records::snagCompletionPhotos(record)) : QStringList();
    std::optional<records::SnagPlanInset> inset;
    // Worked out for every record but used only with an inset, and an inset is looked up only for
    // snags.
    const QColor snagColour(colour::toneRgb(snagStateTone(snagState(record, today))));
    if (snag) {
        // The record itself is added as a candidate, so that the lookup can also use what the snag
        // carries. The list is a copy, which leaves the caller's drawings unchanged for the next
        // card.
        QList<ProjectActionItem> withSelf = drawings;
        withSelf << record;
        inset = records::snagPlanInsetFor(record, withSelf);
    }

    // Only the time is given, because the card stands under a heading with its date. A record
    // raised at 14:05 reads "14:05 / " followed by its category.
    QString meta =
        registerLocalTime(record.raisedAt).toString(QStringLiteral("HH:mm")) + QStringLiteral(" / ") + record.category;
    if (!trimmed(record.raisedBy).isEmpty()) {
        meta += QStringLiteral(" by ") + *record.raisedBy;
    }
    pdfkit::BoxStyle chip = pdfkit::BoxStyle{}.withBackground(QColor(colour::navy)).withWidth(58);
    chip.radius = 4;
    chip.padding = QMarginsF(3, 4, 3, 4);
    QList<Block> blocks{pdfkit::row(
        {pdfkit::box(
             pdfkit::text(record.displayReference(),
                          bold(9, QColor(docpalette::reverseInk)).withAlign(pdfkit::TextAlign::Center).withMaxLines(2)),
             chip),
         pdfkit::hspace(9),
         pdfkit::expanded(
             pdfkit::column({pdfkit::text(record.title, bold(12)), pdfkit::vspace(3), pdfkit::text(meta, plain(8))})),
         pdfkit::hspace(6),
         pdfkit::row({tag(record.category, QColor(colour::hueRgb(documentCategoryHue(record.category)))),
                      tag(record.status, QColor(colour::toneRgb(documentStatusTone(record.status)))),
                      tag(rag, QColor(colour::toneRgb(documentRagTone(rag))))},
                     FlexOptions{MainAlign::Start, {}, 5})})};

    QList<Block> cells;
    for (const RecordCardDetail &cell : recordCardDetails(record, today)) {
        // The tone is optional per cell. It is turned into a colour here, and an empty optional
        // leaves detailCell() to use its neutral colours.
        cells << detailCell(cell.label, cell.value,
                            cell.tone ? std::optional<QColor>(QColor(colour::toneRgb(*cell.tone))) : std::nullopt);
    }
    // Five cells of 126 with gaps of 6 take 654 of the 775.89 pt inside the card; six would need
    // 786.
    blocks << pdfkit::vspace(8) << wrapRow(cells, 126, cardInnerWidth, 6);

    if (const QList<RecordCardNote> notes = recordCardNotes(record); !notes.isEmpty()) {
        blocks << pdfkit::vspace(8);
        for (const RecordCardNote &note : notes) {
            blocks << longText(note.label, note.text);
        }
    }
    blocks << pdfkit::vspace(8);
    // The inset brings its own gap below it, so that a card without one does not show a double
    // space.
    if (inset) {
        blocks << planInsetPanel(*inset, snagColour) << pdfkit::vspace(8);
    }
    // Either panel may be an empty block when the record has no photos; it is appended all the
    // same.
    blocks << (snag ? snagComparisonPanel(completion, photos) : photoPanel(photos));
    if (snag) {
        // The sketch is read from the snag's metadata, separately from the photo lists, so a snag
        // without photos can still show one.
        if (const auto sketch = records::snagMetaForAction(record).sketchImage) {
            blocks << pdfkit::vspace(8)
                   << evidenceImageBox(QColor(colour::sketchBlue), records::pdfReadyInlineImageBytes(*sketch),
                                       QStringLiteral("Snagging sketch"), 170);
        }
    }

    // Fill, outline colour and outline width are chosen together from the record and the issue
    // date, so the frame can change between issues of an unchanged record.
    const RecordCardFrame frame = recordCardFrame(record, today);
    pdfkit::BoxStyle card = pdfkit::BoxStyle{}
                                .withBackground(QColor(frame.fill))
                                .withBorder(pdfkit::Border{frame.outlineWidth, QColor(frame.outline)});
    card.radius = 6;
    card.padding = QMarginsF(cardPadding, cardPadding, cardPadding, cardPadding);
    // The card is kept on one page. The space after it lies outside the kept block, so it does not
    // add to the height that has to fit.
    return pdfkit::column({pdfkit::keepTogether(pdfkit::box(pdfkit::column(blocks), card)), pdfkit::vspace(7)});
}

QList<Block> groupedReport(const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &drawings,
                           bool showCompleted, const QDate &today) {
    // Returns before the split into live and closed, so an empty register prints this one message
    // and not the line about live actions as well.
    if (records.isEmpty()) {
        pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, QColor(colour::outline)});
        style.radius = 6;
        style.padding = QMarginsF(10, 8, 10, 8);
        return {pdfkit::box(
            pdfkit::text(QStringLiteral("No actions, RFIs or site notes have been recorded."), pdfkit::TextStyle{}),
            style)};
    }
    QList<ProjectActionItem> live;
    QList<ProjectActionItem> closed;
    // The conditional picks the list to append to. Each record lands in exactly one of the two,
    // and the incoming order is kept within both.
    for (const ProjectActionItem &record : records) {
        (record.isClosed() ? closed : live) << record;
    }
    QList<Block> blocks;
    // Reached only when there are records but all of them are closed. The closed section may still
    // follow this message.
    if (live.isEmpty()) {
        blocks << emptyState(QStringLiteral("No live actions at issue date."));
    }
    for (const records::ProjectRecordDateGroup &day : records::recordDateGroups(live)) {
        // Asks for 120 pt of free height before the heading, so that a date band is not left alone
        // at the foot of a page. Cards do not need this, as they are kept together themselves.
        blocks << pdfkit::pageBreakUnlessRoom(120)
               << band(records::recordDateHeading(day.date), 13, countText(day.records.size(), QStringLiteral("item")),
                       QColor(colour::cyan))
               << pdfkit::vspace(6);
        for (const ProjectActionItem &record : day.records) {
            blocks << reportCard(record, drawings, today);
        }
        blocks << pdfkit::vspace(10);
    }
    // The outer band is added once for the section, and the closed records are then grouped by day
    // under smaller text headings. Without closed records no band is printed, even when the
    // section is wanted.
    if (showCompleted && !closed.isEmpty()) {
        blocks << pdfkit::vspace(4) << pdfkit::pageBreakUnlessRoom(120)
               << band(QStringLiteral("Completed / closed records"), 13,
                       countText(closed.size(), QStringLiteral("item")), QColor(colour::muted),
                       QColor(colour::closedFill))
               << pdfkit::vspace(6);
        for (const records::ProjectRecordDateGroup &day : records::recordDateGroups(closed)) {
            blocks << pdfkit::text(records::recordDateHeading(day.date), bold(10)) << pdfkit::vspace(5);
            for (const ProjectActionItem &record : day.records) {
                blocks << reportCard(record, drawings, today);
            }
            blocks << pdfkit::vspace(6);
        }
    }
    return blocks;
}

// ---- snag list ----------------------------------------------------------------------------------

Block snagListSummary(const QList<ProjectActionItem> &snags, const QDate &today) {
    // The four figures come from one classification against the issue date, the date also used for
    // the snag colours further down.
    const SnagClassCounts counts = snagClassCounts(snags, today);
    return metricRow(
        {metric(QStringLiteral("Open"), QString::number(counts.open), QColor(colour::amber)),
         metric(QStringLiteral("Overdue"), QString::number(counts.overdue), QColor(colour::red)),
         metric(QStringLiteral("Ready for client sign-off"), QString::number(counts.readyForSignOff),
                QColor(colour::blue)),
         metric(QStringLiteral("Client signed off"), QString::number(counts.signedOff), QColor(colour::green))});
}

// A heading strip shared by trades, drawings, areas and surveys. The title expands and is cut at
// two lines, which keeps the count at the right edge; size and fill set the level of the heading.
Block sideCount(const QString &title, qreal size, const QString &count, QColor fill) {
    pdfkit::BoxStyle style = panelStyle(fill);
    return pdfkit::box(pdfkit::row({pdfkit::expanded(pdfkit::text(title, bold(size).withMaxLines(2))),
                                    pdfkit::hspace(8), pdfkit::text(count, plain(8))},
                                   FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                       style);
}

// Puts two kinds of text into one cell. "Door sticks", a newline and "Plane the edge" give a bold
// first line with the rest plain below it. A text without a newline takes the plain path even when
// a bold line was asked for.
Block tradeLogCell(const QString &text, bool boldFirstLine) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (boldFirstLine && lines.size() >= 2) {
        return pdfkit::column({pdfkit::text(lines.first(), bold(7, QColor(colour::slate)).withMaxLines(1)),
                               pdfkit::text(lines.mid(1).join(QLatin1Char('\n')), plain(6.5).withMaxLines(1))});
    }
    return pdfkit::text(text, plain(6.6).withMaxLines(2));
}

Block tradeLogMarker(int number, QColor tint) {
    pdfkit::BoxStyle badge = pdfkit::BoxStyle{}.withBackground(tint).withWidth(18).withHeight(18);
    badge.radius = 4;
    // Two alignments work together: the column centres the number from top to bottom in the 18 pt
    // badge, and the text style centres it from side to side.
    return pdfkit::box(
        pdfkit::column({pdfkit::text(QString::number(number),
                                     bold(7, QColor(docpalette::reverseInk)).withAlign(pdfkit::TextAlign::Center))},
                       FlexOptions{MainAlign::Center, {}, 0}),
        badge);
}

// Makes one table for each trade, so the column heads are repeated under each trade heading. The
// numbers are those of the plan above, which lets a reader go from a marker to its row.
Block snagTradeLog(const QList<ProjectActionItem> &snags, const QHash<QString, int> &numbers, const QDate &today) {
    QList<Block> blocks{pdfkit::text(QStringLiteral("Snag action log by trade"), bold(10)), pdfkit::vspace(5)};
    for (const RecordGroup &trade : snagsByTrade(snags)) {
        blocks << sideCount(trade.key, 8.5, countText(trade.records.size(), QStringLiteral("item")),
                            QColor(colour::panelFill));
        pdfkit::Table table;
        // Of the 600 pt set at the end, the fixed columns take 32 + 48 + 74 = 154. The other 446
        // are split 2.8 to 1, about 329 for the action and 117 for the location.
        table.columns = {pdfkit::TableColumn::fixed(32), pdfkit::TableColumn::flex(2.8), pdfkit::TableColumn::flex(1),
                         pdfkit::TableColumn::fixed(48), pdfkit::TableColumn::fixed(74)};
        table.style = pdfkit::TableStyle::ruled(0.4, QColor(colour::outline));
        table.style.text = plain(6.6);
        table.style.headerText = bold(7, QColor(docpalette::reverseInk));
        table.style.headerBackground = QColor(colour::navy);
        table.headerRows = {
            pdfkit::TableRow({QStringLiteral("No."), QStringLiteral("Action required"), QStringLiteral("Location"),
                              QStringLiteral("Due"), QStringLiteral("Status")})};
        for (const ProjectActionItem &snag : trade.records) {
            const QString instruction = trimmed(snag.details);
            table.rows << pdfkit::TableRow(
                {pdfkit::TableCell(tradeLogMarker(reportNumber(snag, numbers),
                                                  QColor(colour::toneRgb(snagStateTone(snagState(snag, today)))))),
                 pdfkit::TableCell(tradeLogCell(
                     snag.title + QLatin1Char('\n') +
                         (instruction.isEmpty() ? QStringLiteral("No snag instruction recorded.") : instruction),
                     true)),
                 pdfkit::TableCell(tradeLogCell(records::snagArea(snag), false)),
                 pdfkit::TableCell(tradeLogCell(dueText(snag, today), false)),
                 pdfkit::TableCell(tradeLogCell(snagDecisionLabel(snag, today), false))});
        }
        blocks << pdfkit::table(table) << pdfkit::vspace(4);
    }
    return fixedWidth(pdfkit::column(blocks), 600);
}

// Writes the legend beside the plan. Marker colours are derived from the snag state in the same
// way as on the plan, so the number and the colour both lead back to the point.
Block planKeyBlock(const QList<ProjectActionItem> &snags, const QHash<QString, int> &numbers, const QDate &today) {
    const SnagPlanKey key = snagPlanKey(snags, numbers, today);
    QList<Block> blocks{pdfkit::text(QStringLiteral("Plan key"), bold(10)), pdfkit::vspace(4)};
    for (const SnagPlanKeyEntry &entry : key.entries) {
        blocks << pdfkit::row(
                      {planMarker(entry.number, QColor(colour::toneRgb(snagStateTone(entry.state)))), pdfkit::hspace(6),
                       pdfkit::expanded(pdfkit::column(
                           {pdfkit::text(entry.heading, bold(7.6)), pdfkit::text(entry.text, plain(7).withMaxLines(2)),
                            pdfkit::text(entry.trade, plain(7, QColor(colour::labelGrey)).withMaxLines(1))}))})
               << pdfkit::vspace(5);
    }
    // An optional closing line supplied with the key; it is printed after the listed entries.
    if (key.overflow) {
        blocks << pdfkit::text(*key.overflow, plain(7.5));
    }
    return pdfkit::column(blocks);
}

// A drawing's picture for a full plan, reduced for print; none when it has no readable picture.
std::optional<QByteArray> fullPlanBytes(const ProjectActionItem &drawing) {
    const std::optional<QString> plan = drawingPlanImage(drawing);
    // A drawing without a plan and a plan whose picture cannot be read both end as none, so the
    // two plan builders need a single test.
    return plan ? records::pdfReadyInlineImageBytes(*plan, 1800, 1200, 78) : std::nullopt;
}

// The white frame a full plan and its key sit in.
pdfkit::BoxStyle fullPlanFrame() {
    pdfkit::BoxStyle frame = pdfkit::BoxStyle{}
                                 .withBackground(QColor(docpalette::paper))
                                 .withBorder(pdfkit::Border{0.7, QColor(colour::strongOutline)});
    frame.radius = 6;
    frame.padding = QMarginsF(10, 10, 10, 10);
    return frame;
}

// Puts a drawing's plan, its key and the trade log in one frame. Without a readable picture the
// whole block is empty, log included; the snag cards are built separately and still appear.
Block fullSnagPlan(const ProjectActionItem &drawing, const QHash<QString, int> &numbers,
                   const QList<ProjectActionItem> &snags, const QDate &today) {
    const std::optional<QByteArray> bytes = fullPlanBytes(drawing);
    if (!bytes) {
        return Block();
    }
    const QSizeF size = fittedImageSize(*bytes, 255, 510);
    QList<PlanPoint> points;
    for (const ProjectActionItem &snag : snags) {
        // Snags without a location get no marker but stay in the count, the key and the log. With
        // five snags of which three are placed, the plan shows three points and the heading still
        // counts five.
        if (const auto location = records::snagMetaForAction(snag).location) {
            points << PlanPoint{*location, reportNumber(snag, numbers),
                                QColor(colour::toneRgb(snagStateTone(snagState(snag, today))))};
        }
    }
    return pdfkit::box(
        pdfkit::column({pdfkit::row({pdfkit::expanded(pdfkit::text(drawing.title, bold(10.5))),
                                     pdfkit::text(countText(snags.size(), QStringLiteral("snag")), plain(8))}),
                        pdfkit::vspace(5),
                        pdfkit::keepTogether(pdfkit::row({markedImage(*bytes, size, points, 18, 7), pdfkit::hspace(10),
                                                          pdfkit::expanded(planKeyBlock(snags, numbers, today))})),
                        pdfkit::vspace(6), snagTradeLog(snags, numbers, today)}),
        fullPlanFrame());
}

Block planPortraitInset(const records::SnagPlanInset &inset, QColor tint) {
    // The 222 is the 238 pt cell given by clientSnagCard() less 16 for the panel. If that cell
    // changes, this has to follow.
    const QSizeF size = fittedImageSize(inset.imageBytes, 250, 222);
    return pdfkit::box(
        pdfkit::column({pdfkit::row({colourBar(tint, 4, 22), pdfkit::hspace(6),
                                     pdfkit::expanded(pdfkit::column(
                                         {pdfkit::text(QStringLiteral("Zoomed plan location"), bold(8.7)),
                                          pdfkit::text(inset.title, plain(7).withMaxLines(2))})),
                                     planMarker(inset.number, tint)},
                                    FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                        pdfkit::vspace(6),
                        markedImage(inset.imageBytes, size, {PlanPoint{inset.marker, inset.number, tint}}, 22, 8, 3)}),
        panelStyle());
}

// Lays out one snag for the client, with pictures on the left and wording on the right. All
// wording comes from clientSnagCardText(); this function decides only where it goes and which
// boxes are present.
Block clientSnagCard(const ProjectActionItem &snag, const QList<ProjectActionItem> &drawings,
                     const QHash<QString, int> &numbers, const QDate &today) {
    const QStringList originals = trimmedPhotoValues(snag.photoUrls);
    const QStringList completions = trimmedPhotoValues(records::snagCompletionPhotos(snag));
    const ClientSnagCardText text = clientSnagCardText(snag, numbers, today);
    const int number = text.number;
    const QColor tint(colour::toneRgb(snagStateTone(snagState(snag, today))));
    QList<ProjectActionItem> withSelf = drawings;
    // As in the report card, the snag joins a copy of the drawings as a candidate for its own
    // plan.
    withSelf << snag;
    // Passing the number makes the marker in the inset agree with the one in the card's title and
    // on the full plan.
    const std::optional<records::SnagPlanInset> inset = records::snagPlanInsetFor(snag, withSelf, number);

    pdfkit::BoxStyle pill = pdfkit::BoxStyle{}.withBackground(tint);
    pill.radius = 8;
    pill.padding = QMarginsF(7, 3, 7, 3);
    QList<Block> body{pdfkit::row(
        {planMarker(number, tint), pdfkit::hspace(7),
         pdfkit::expanded(
             pdfkit::column({pdfkit::text(snag.title, bold(11)), pdfkit::text(text.detailLine, plain(7.6))})),
         pdfkit::hspace(6),
         pdfkit::box(pdfkit::text(text.decision, bold(7.5, QColor(docpalette::reverseInk)).withMaxLines(1)), pill)})};
    // Trade and instruction share a box that depends on the instruction, so the trade is printed
    // in this place only when there is one.
    if (text.instruction) {
        body << pdfkit::vspace(6)
             << pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("Trade / owner"), label()),
                                            pdfkit::text(text.trade, bold(8.5).withMaxLines(2)), pdfkit::vspace(5),
                                            pdfkit::text(QStringLiteral("Snag instruction"), label()),
                                            pdfkit::text(*text.instruction, bold(8.5).withMaxLines(5))}),
                            panelStyle(QColor(colour::noteFill)));
    }
    if (text.response) {
        body << pdfkit::vspace(6)
             << pdfkit::box(pdfkit::text(*text.response, plain(8)), panelStyle(QColor(colour::noteFill)));
    }
    if (text.history) {
        body << pdfkit::vspace(6)
             << pdfkit::box(pdfkit::text(*text.history, plain(7.6)), panelStyle(QColor(colour::noteFill)));
    }
    const bool hasPhotos = !originals.isEmpty() || !completions.isEmpty();
    QList<Block> content;
    // The row form is used as soon as there is one picture to place. Otherwise the text goes in
    // directly and has the full width of the card.
    if (hasPhotos || inset) {
        QList<Block> cells;
        if (inset) {
            // With both picture cells the left side takes 238 + 8 + 238 + 10 = 494 pt. Inside the
            // padding the card has about 782, so the text keeps roughly 288.
            cells << fixedWidth(planPortraitInset(*inset, tint), 238) << pdfkit::hspace(8);
        }
        if (hasPhotos) {
            cells << fixedWidth(snagStackedPanel(completions, originals), 238) << pdfkit::hspace(10);
        }
        cells << pdfkit::expanded(pdfkit::column(body));
        content << pdfkit::row(cells);
    } else {
        content << pdfkit::column(body);
    }
    // Added to the content and not to the text column, so the sketch lies below the row and can
    // use the full card width.
    if (const auto sketch = records::snagMetaForAction(snag).sketchImage) {
        content << pdfkit::vspace(8)
                << evidenceImageBox(QColor(colour::sketchBlue), records::pdfReadyInlineImageBytes(*sketch),
                                    QStringLiteral("Snagging sketch"), 170);
    }
    pdfkit::BoxStyle card = pdfkit::BoxStyle{}
                                .withBackground(QColor(docpalette::paper))
                                .withBorder(pdfkit::Border{0.6, QColor(colour::outline)});
    card.radius = 6;
    card.padding = QMarginsF(8, 8, 8, 8);
    return pdfkit::column({pdfkit::keepTogether(pdfkit::box(pdfkit::column(content), card)), pdfkit::vspace(8)});
}

// Builds the body of the snag list in three levels: drawing, area within the drawing, then snag.
// Sorting, numbering and completing the drawings happen once before the loops, so that all groups
// work from the same data.
QList<Block> snagSections(const QList<ProjectActionItem> &snags, const QList<ProjectActionItem> &drawings,
                          const QDate &today) {
    QList<ProjectActionItem> sorted = snags;
    // Sorted before the numbers are made, so numbering and grouping start from the same order. The
    // stable sort keeps snags that compare equal in their incoming order, which keeps their
    // numbers repeatable for the same input.
    std::stable_sort(sorted.begin(), sorted.end(), records::desktopSnagSortsBefore);
    const QHash<QString, int> numbers = reportNumberMap(sorted);
    // Combines the given drawings with what the snags themselves hold. The result serves both the
    // grouping and the insets on the cards, so the two look among the same drawings.
    const QList<ProjectActionItem> completed = records::snagDrawingItemsWithSnapshots(drawings, sorted);
    QList<Block> blocks;
    for (const RecordGroup &group : groupsByDrawing(sorted, completed, false)) {
        blocks << pdfkit::pageBreakUnlessRoom(140)
               << sideCount(group.drawing ? group.drawing->title : QStringLiteral("No drawing selected"), 11,
                            countText(group.records.size(), QStringLiteral("snag")), QColor(colour::panelFill))
               << pdfkit::vspace(8);
        // A full plan is worth its space only if there is something to mark. One placed snag in
        // the group is enough; with none, the plan is skipped together with its key and trade log.
        const bool located = std::any_of(group.records.cbegin(), group.records.cend(), [](const ProjectActionItem &s) {
            return records::snagMetaForAction(s).location.has_value();
        });
        if (group.drawing && located) {
            blocks << fullSnagPlan(*group.drawing, numbers, group.records, today) << pdfkit::vspace(8);
        }
        for (const RecordGroup &area : snagsByArea(group.records)) {
            // Asks for less room than the drawing heading does (100 against 140), as an area
            // heading is a smaller strip.
            blocks << pdfkit::pageBreakUnlessRoom(100)
                   << sideCount(area.key, 9.5, countText(area.records.size(), QStringLiteral("item")),
                                QColor(colour::noteFill))
                   << pdfkit::vspace(6);
            for (const ProjectActionItem &snag : area.records) {
                blocks << clientSnagCard(snag, completed, numbers, today);
            }
        }
        blocks << pdfkit::vspace(6);
    }
    return blocks;
}

// ---- site survey --------------------------------------------------------------------------------

const QColor surveyColour(colour::teal);

Block surveySummary(const QList<ProjectActionItem> &surveys) {
    // Counts the surveys passed in, across all reports; the sections below are split by report and
    // show their own counts per drawing.
    const records::SiteSurveyCounts counts = records::siteSurveyCounts(surveys);
    return metricRow(
        {metric(QStringLiteral("Survey records"), QString::number(counts.records), surveyColour),
         metric(QStringLiteral("Dimensions / quantities"), QString::number(counts.dimensions), QColor(colour::indigo)),
         metric(QStringLiteral("Plan locations"), QString::number(counts.locations), QColor(colour::amber)),
         metric(QStringLiteral("Photos & sketches"), QString::number(counts.pictures), QColor(colour::green))});
}

Block surveyKeyRow(const SurveyPlanKeyEntry &entry) {
    // A record without a place on the plan keeps its number but gets the muted marker, which tells
    // the reader not to look for that number on the drawing.
    const Block marker = entry.located ? planMarker(entry.number, surveyColour)
                                       : planMarker(entry.number, QColor(colour::unplacedMarker), 18, 7,
                                                    QColor(colour::unplacedMarker), QColor(colour::navy));
    QList<Block> lines{pdfkit::text(entry.title, bold(7.6)), pdfkit::text(entry.where, plain(7).withMaxLines(1))};
    if (entry.dimensions) {
        lines << pdfkit::text(*entry.dimensions, plain(7).withMaxLines(2));
    }
    return pdfkit::row({marker, pdfkit::hspace(6), pdfkit::expanded(pdfkit::column(lines))});
}

// Puts the plan and its key side by side for one drawing of a survey. As with snags, an unreadable
// picture gives an empty block and the cards still follow.
Block fullSurveyPlan(const ProjectActionItem &drawing, const QHash<QString, int> &numbers,
                     const QList<ProjectActionItem> &records) {
    const std::optional<QByteArray> bytes = fullPlanBytes(drawing);
    if (!bytes) {
        return Block();
    }
    const QSizeF size = fittedImageSize(*bytes, 255, 510);
    QList<PlanPoint> points;
    for (const ProjectActionItem &record : records) {
        // Only placed records become points, while the key is built from the full list. That is
        // why the key needs a separate look for records that are not on the plan.
        if (const auto location = records::siteSurveyMetaForAction(record).location) {
            points << PlanPoint{*location, reportNumber(record, numbers), surveyColour};
        }
    }
    QList<Block> key{pdfkit::text(QStringLiteral("Plan key"), bold(10.5)), pdfkit::text(drawing.title, plain(7.2)),
                     pdfkit::vspace(6)};
    const SurveyPlanKey planKey = surveyPlanKey(records, numbers);
    for (const SurveyPlanKeyEntry &entry : planKey.entries) {
        key << surveyKeyRow(entry) << pdfkit::vspace(4);
    }
    if (planKey.overflow) {
        key << pdfkit::text(*planKey.overflow, plain(7.5));
    }
    // The whole frame is kept on one page, which is possible here because there is no log table
    // below the plan.
    return pdfkit::keepTogether(
        pdfkit::box(pdfkit::row({markedImage(*bytes, size, points, 18, 7), pdfkit::hspace(10),
                                 pdfkit::expanded(pdfkit::box(pdfkit::column(key), panelStyle()))}),
                    fullPlanFrame()));
}

// A labelled tile; the picture is contained and centred, and decoded only when its page is drawn.
Block surveyEvidenceImage(const SurveyEvidenceItem &item) {
    pdfkit::BoxStyle strip = pdfkit::BoxStyle{}.withBackground(QColor(colour::panelFill));
    strip.padding = QMarginsF(4, 2, 4, 2);
    // The height has to hold the label strip and the picture: 168 less the picture's 148 and its 2
    // pt padding above and below leaves 16 for the strip.
    pdfkit::BoxStyle tile = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.5, QColor(colour::outline)}).withHeight(168);
    return pdfkit::box(pdfkit::column({pdfkit::box(pdfkit::text(item.label, bold(6.8).withMaxLines(1)), strip),
                                       pdfkit::padding(fittedPicture(item.image, 148), 2)}),
                       tile);
}

Block surveyEvidencePanel(const QList<SurveyEvidenceItem> &items) {
    // The layout is chosen from the number of items and sets how many are shown, how wide the
    // panel is and whether a line about further items is added.
    const SurveyEvidenceLayout layout = surveyEvidenceLayout(items.size());
    Block content;
    if (layout.shown == 0) {
        content = pdfkit::column({pdfkit::text(QStringLiteral("No photo or sketch attached"),
                                               plain(8).withAlign(pdfkit::TextAlign::Center))},
                                 FlexOptions{MainAlign::Center, {}, 0});
    } else if (layout.shown == 1) {
        // The branches index the list directly, so they rely on the layout never showing more
        // items than there are. The last branch reads two items.
        content = surveyEvidenceImage(items[0]);
    } else {
        QList<Block> column{pdfkit::row({pdfkit::expanded(surveyEvidenceImage(items[0])), pdfkit::hspace(4),
                                         pdfkit::expanded(surveyEvidenceImage(items[1]))})};
        if (layout.more) {
            column << pdfkit::vspace(3) << pdfkit::text(*layout.more, plain(7));
        }
        content = pdfkit::column(column);
    }
    // The width varies with the layout but the height is fixed at 178, the height of
    // surveyPlanPanel(), so the two panels line up side by side on a card. Inside the 3 pt padding
    // 172 remain for a 168 pt tile.
    pdfkit::BoxStyle style =
        pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, QColor(colour::outline)}).withWidth(layout.width);
    style.height = 178;
    style.radius = 4;
    style.padding = QMarginsF(3, 3, 3, 3);
    return pdfkit::box(content, style);
}

Block surveyPlanPanel(const QByteArray &image, const records::SiteSurveyMeta &meta, int number) {
    QList<Block> header{
        colourBar(surveyColour, 4, 20), pdfkit::hspace(5),
        pdfkit::expanded(pdfkit::column({pdfkit::text(QStringLiteral("Plan location"), bold(8)),
                                         pdfkit::text(meta.drawingTitle.value_or(QStringLiteral("No drawing selected")),
                                                      plain(7).withMaxLines(2))}))};
    // The numbered marker is optional here and again at the picture, under the same condition, so
    // the header does not show a number that is absent from the plan.
    if (meta.planMarker) {
        header << planMarker(number, surveyColour);
    }
    const QSizeF size = fittedImageSize(image, 122, 160);
    QList<PlanPoint> points;
    if (meta.planMarker) {
        points << PlanPoint{*meta.planMarker, number, surveyColour};
    }
    pdfkit::BoxStyle area = pdfkit::BoxStyle{}
                                .withBackground(QColor(docpalette::paper))
                                .withBorder(pdfkit::Border{0.5, QColor(colour::outline)});
    area.padding = QMarginsF(2, 2, 2, 2);
    pdfkit::BoxStyle style = panelStyle();
    // Room for a picture up to 160 wide plus 16 for the panel around it.
    style.width = 176;
    style.height = 178;
    return pdfkit::box(
        pdfkit::column({pdfkit::row(header, FlexOptions{MainAlign::Start, CrossAlign::Center, 0}), pdfkit::vspace(5),
                        pdfkit::row({pdfkit::box(markedImage(image, size, points, 20, 7.8), area)})}),
        style);
}

// Lays out one survey record with evidence, plan and text from left to right. The number belongs
// to the record's own report, so two reports can both have a record 1.
Block surveyCard(const ProjectActionItem &record, const QHash<QString, int> &numbers) {
    const records::SiteSurveyMeta meta = records::siteSurveyMetaForAction(record);
    const int number = reportNumber(record, numbers);
    const QList<SurveyEvidenceItem> evidence = surveyEvidence(record);
    // An absent picture and one that cannot be read both give none. The plan panel is then left
    // out and the text column takes over its width.
    const std::optional<QByteArray> planImage =
        meta.planImage ? records::pdfReadyInlineImageBytes(*meta.planImage, 950, 950, 80) : std::nullopt;

    QList<Block> body{
        pdfkit::row({planMarker(number, surveyColour), pdfkit::hspace(8),
                     pdfkit::expanded(pdfkit::column({pdfkit::text(record.title, bold(11)),
                                                      pdfkit::text(surveyCardLine(record, numbers), plain(7.6))}))})};
    if (meta.dimensions) {
        body << pdfkit::vspace(6) << longText(QStringLiteral("Dimensions / quantities"), *meta.dimensions);
    }
    // The trimmed copy decides whether there is anything to print; longText() receives the stored
    // text.
    if (!trimmed(record.details).isEmpty()) {
        body << pdfkit::vspace(4) << longText(QStringLiteral("Survey notes"), *record.details);
    }
    if (!trimmed(record.evidenceNote).isEmpty()) {
        body << pdfkit::vspace(4) << longText(QStringLiteral("Evidence note"), *record.evidenceNote);
    }
    // The evidence panel is present even without evidence and then says so, which keeps the first
    // column in place from card to card.
    QList<Block> cells{surveyEvidencePanel(evidence), pdfkit::hspace(10)};
    if (planImage) {
        cells << surveyPlanPanel(*planImage, meta, number) << pdfkit::hspace(10);
    }
    cells << pdfkit::expanded(pdfkit::column(body));
    pdfkit::BoxStyle card = pdfkit::BoxStyle{}
                                .withBackground(QColor(docpalette::paper))
                                .withBorder(pdfkit::Border{0.6, QColor(colour::outline)});
    card.radius = 6;
    card.padding = QMarginsF(8, 8, 8, 8);
    return pdfkit::column({pdfkit::keepTogether(pdfkit::box(pdfkit::row(cells), card)), pdfkit::vspace(8)});
}

// Builds the survey body by report, then by drawing, then by record.
QList<Block> surveySections(const QList<ProjectActionItem> &surveys, const QList<ProjectActionItem> &drawings) {
    QList<Block> blocks;
    for (const records::SiteSurveyReportGroup &group : surveyReports(surveys)) {
        // The map is made inside the loop, so numbers belong to one report. This differs from the
        // snag list, where one map covers all drawings.
        const QHash<QString, int> numbers = reportNumberMap(group.records);
        blocks << pdfkit::pageBreakUnlessRoom(160)
               << pdfkit::box(pdfkit::text(records::siteSurveyReportDisplayLabel(group), bold(11.5)),
                              panelStyle(QColor(colour::surveyHeadingFill)))
               << pdfkit::vspace(8);
        for (const RecordGroup &drawing : groupsByDrawing(group.records, drawings, true)) {
            blocks << sideCount(drawing.drawing ? drawing.drawing->title : QStringLiteral("No drawing selected"), 11,
                                countText(drawing.records.size(), QStringLiteral("survey item")),
                                QColor(colour::panelFill))
                   << pdfkit::vspace(8);
            // A group with a drawing gets its plan even if no record is placed on it; the key then
            // lists the records with muted markers.
            if (drawing.drawing) {
                blocks << fullSurveyPlan(*drawing.drawing, numbers, drawing.records) << pdfkit::vspace(8);
            }
            for (const ProjectActionItem &record : drawing.records) {
                blocks << surveyCard(record, numbers);
            }
            blocks << pdfkit::vspace(6);
        }
    }
    return blocks;
}

} // namespace

pdfkit::Document actionRegisterDocument(const ProgrammeTitleDefaults &defaults,
                                        const QList<ProjectActionItem> &drawings,
                                        const QList<ProjectActionItem> &records, const Project &project,
                                        const QString &title, bool clientReview, const QDate &today) {
    // Decided from the title and the complete record list, before closed records are filtered out,
    // so the filter cannot change the layout.
    const RegisterMode mode = registerMode(title, records);
    QList<ProjectActionItem> reported;
    for (const ProjectActionItem &record : records) {
        // A client review leaves out closed records except in a snag list, whose summary also
        // counts signed-off snags. For example, five records with two closed give three in a
        // reviewed register, but all five in a snag list or without review.
        if (!clientReview || mode == RegisterMode::SnagList || !record.isClosed()) {
            reported << record;
        }
    }
    pdfkit::Document document;
    // The margin of 22 is also built into registerContentWidth as 841.89 - 44. Changing it here
    // alone would make tile rows wrap against the wrong width.
    document.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape, 22);
    document.title = title;
    // The function itself is handed over, not a finished block, because its text depends on the
    // page number and page count.
    document.footer = registerFooter;
    document.footerSpacing = 8;
    document.body << reportHeader(project, defaults.companyLogoBytes(), title, today) << pdfkit::vspace(10);
    switch (mode) {
    case RegisterMode::SnagList:
        // The summary is added before the empty test, so an empty list still shows its four zero
        // counts above the message. The survey branch does the same.
        document.body << snagListSummary(reported, today) << pdfkit::vspace(10);
        if (reported.isEmpty()) {
            document.body << emptyState(QStringLiteral("No snag records are available for this list."));
        } else {
            document.body << snagSections(reported, drawings, today);
        }
        break;
    case RegisterMode::SiteSurvey:
        document.body << surveySummary(reported) << pdfkit::vspace(10);
        if (reported.isEmpty()) {
            document.body << emptyState(QStringLiteral("No site survey records have been captured."));
        } else {
            document.body << surveySections(reported, drawings);
        }
        break;
    case RegisterMode::Register:
        // No empty test is needed here, since the quick list and the grouped report both supply
        // their own message for an empty list.
        document.body << metricBand(records::ActionMetrics::fromItems(reported, today)) << pdfkit::vspace(12)
                      << quickActionList(reported, today) << pdfkit::vspace(12)
                      << groupedReport(reported, drawings, !clientReview, today);
        break;
    }
    return document;
}

} // namespace pellorin::recordpdf
