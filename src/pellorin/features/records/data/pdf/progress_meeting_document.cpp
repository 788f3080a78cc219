/*
 * Lays out the progress meeting PDF as a pdfkit document made of nested blocks.
 * progressMeetingDocument first selects the records of the latest site report, or the caller's
 * list when that gives nothing, and adds the items carried forward. It groups them by owner for
 * the action list and by meeting group for the detailed records, then appends the blocks in
 * reading order. The helpers above it each turn a record, photo or heading into blocks and keep no
 * state between calls. Nothing is drawn here: page numbers, for instance, are filled in by a
 * footer callback that receives the page.
 */
#include "features/records/data/pdf/action_register_document.h"

#include "core/values/date_forms.h"
#include "features/records/domain/record_pdf_rules.h"
#include "features/records/domain/record_annotations.h"
#include "pdfkit/pdfkit.h"

#include <QImage>

#include <algorithm>

namespace pellorin::recordpdf {

namespace {

using pdfkit::Block;
using pdfkit::CrossAlign;
using pdfkit::FlexOptions;
using pdfkit::MainAlign;

const QColor meetingInk(docpalette::meeting::ink);
const QColor meetingMuted(docpalette::meeting::muted);
const QColor meetingLine(docpalette::meeting::line);
const QColor meetingAccent(docpalette::meeting::accent);
const QColor meetingSuccess(docpalette::meeting::success);
const QColor meetingWarning(docpalette::meeting::warning);
const QColor meetingDanger(docpalette::meeting::danger);
const QColor meetingHeadingFill(docpalette::meeting::headingFill);
const QColor meetingSoftFill(docpalette::meeting::softFill);

pdfkit::TextStyle meetingStyle(qreal size, QColor colour = QColor(docpalette::ink), bool bold = false) {
    pdfkit::TextStyle style;
    style.size = size;
    style.colour = colour;
    style.bold = bold;
    return style;
}

// width is that of the border, not of the box; a caller that needs a fixed size sets it on the
// returned style, as the logo panel does.
pdfkit::BoxStyle meetingOutlined(qreal width, QColor fill, qreal radius, qreal padding) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{width, meetingLine}).withPadding(padding);
    style.background = fill;
    style.radius = radius;
    return style;
}

// Builds a row of three parts with a rule beneath. The logo panel, the gaps and the issue panel
// take 128 + 20 + 14 + 96 = 258 of the width, and the expanded title column gets the rest.
Block meetingHeader(const ProgrammeTitleDefaults &defaults, const QDateTime &issuedAt, const Project &project,
                    const QString &info, const QString &title) {
    const std::optional<QByteArray> logo = defaults.companyLogoBytes();
    Block logoContent;
    // The bytes are decoded here only as a check. A missing or unreadable logo is replaced by the
    // company name in the same panel, so the header keeps its shape.
    if (logo && !QImage::fromData(*logo).isNull()) {
        pdfkit::ImageOptions fit;
        // These limits are the panel's inner size: 128 less 5 of padding on both sides is 118, and
        // 58 less the same is 48. Change them together with logoPanel.
        fit.width = 118;
        fit.height = 48;
        logoContent = pdfkit::image(*logo, fit);
    } else {
        logoContent = pdfkit::text(
            defaults.companyName, meetingStyle(10, QColor(docpalette::ink), true).withAlign(pdfkit::TextAlign::Center));
    }
    pdfkit::BoxStyle logoPanel = meetingOutlined(0.7, QColor(docpalette::paper), 5, 5);
    logoPanel.width = 128;
    logoPanel.height = 58;
    // Splitting an empty title still gives one empty string, so first() is valid. The first line
    // is set large and the others are joined below it: "A\nB\nC" becomes "A" and "B C".
    const QStringList lines = title.split(QLatin1Char('\n'));
    QList<Block> titleColumn{pdfkit::text(lines.first(), meetingStyle(22, QColor(docpalette::ink), true))};
    if (lines.size() > 1) {
        titleColumn << pdfkit::text(lines.mid(1).join(QLatin1Char(' ')),
                                    meetingStyle(16.5, QColor(docpalette::ink), true));
    }
    // The info text is limited to two lines so that long client or company names cannot make the
    // header grow without bound.
    titleColumn << pdfkit::vspace(5) << pdfkit::text(project.projectName, meetingStyle(11.5, meetingMuted, true))
                << pdfkit::text(meetingSiteAddress(project), meetingStyle(9, meetingMuted)) << pdfkit::vspace(5)
                << pdfkit::text(info, meetingStyle(8.5, meetingMuted).withMaxLines(2));
    pdfkit::BoxStyle issue = meetingOutlined(0.6, meetingSoftFill, 5, 7);
    issue.width = 96;
    pdfkit::BoxStyle rule;
    rule.bottom = pdfkit::Border{0.8, meetingLine};
    // QMarginsF takes left, top, right, bottom, so the 14 lies between the row and the rule under
    // it.
    rule.padding = QMarginsF(0, 0, 0, 14);
    return pdfkit::box(
        pdfkit::row({pdfkit::box(pdfkit::column({logoContent}, FlexOptions{MainAlign::Center, {}, 0}), logoPanel),
                     pdfkit::hspace(20), pdfkit::expanded(pdfkit::column(titleColumn)), pdfkit::hspace(14),
                     pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("Issued"), meetingStyle(7, meetingMuted)),
                                                 pdfkit::text(formatDateDotted(issuedAt.date()),
                                                              meetingStyle(9, QColor(docpalette::ink), true)),
                                                 pdfkit::text(issuedAt.toString(QStringLiteral("HH:mm")),
                                                              meetingStyle(8, meetingMuted))}),
                                 issue)}),
        rule);
}

Block meetingSectionHeading(const QString &text) {
    pdfkit::BoxStyle band = pdfkit::BoxStyle{}.withBackground(meetingHeadingFill);
    band.left = pdfkit::Border{4, meetingAccent};
    band.padding = QMarginsF(10, 6, 10, 6);
    return pdfkit::box(pdfkit::text(text, meetingStyle(15, QColor(docpalette::ink), true)), band);
}

Block statusChip(const QString &text, QColor colour) {
    pdfkit::BoxStyle chip = pdfkit::BoxStyle{}.withBackground(colour);
    chip.radius = 3;
    chip.padding = QMarginsF(6, 2.5, 6, 2.5);
    return pdfkit::box(pdfkit::text(text, meetingStyle(7.5, QColor(docpalette::reverseInk), true).withMaxLines(1)),
                       chip);
}

// An instant has no calendar day of its own, so meetingLocalDay chooses one before formatting. The
// fallback is used only when the value is absent.
QString dateOr(const std::optional<Instant> &value, const QString &fallback) {
    return value ? formatDateDotted(meetingLocalDay(*value)) : fallback;
}

// Builds one row of the owner list: due date and reference on the left, the text in the middle and
// the status chip on the right. carried adds a label and changes nothing else.
Block actionRow(const ProjectActionItem &record, bool carried) {
    // Closed is tested first, so a closed record keeps the success colour even if it also counts
    // as overdue. The chosen colour marks both the left edge and the chip.
    const QColor status = record.isClosed() ? meetingSuccess : record.isOverdue() ? meetingDanger : meetingWarning;
    QList<Block> main{pdfkit::text(record.title, meetingStyle(10.5, QColor(docpalette::ink), true)),
                      pdfkit::text(record.category, meetingStyle(8.5, meetingMuted))};
    const QString details = record.details.value_or(QString()).trimmed();
    if (!details.isEmpty()) {
        main << pdfkit::text(details, meetingStyle(9));
    }
    main << pdfkit::vspace(4)
         << pdfkit::text(meetingRecordMetadata(record).join(QStringLiteral(" | ")), meetingStyle(7.5, meetingMuted));
    if (carried) {
        main << pdfkit::text(QStringLiteral("Carried forward"), meetingStyle(7.5, meetingMuted));
    }
    pdfkit::BoxStyle box;
    box.top = box.right = box.bottom = pdfkit::Border{0.7, meetingLine};
    box.left = pdfkit::Border{4, status};
    box.padding = QMarginsF(10, 7, 8, 7);
    // The gap of 6 stays outside keepTogether, so only the box itself has to fit on one page.
    return pdfkit::column(
        {pdfkit::keepTogether(pdfkit::box(
             pdfkit::row(
                 {pdfkit::box(pdfkit::column({pdfkit::text(dateOr(record.dueAt, QStringLiteral("No due date")),
                                                           meetingStyle(8.5, QColor(docpalette::ink), true)),
                                              pdfkit::text(record.displayReference(), meetingStyle(8, meetingMuted))}),
                              pdfkit::BoxStyle{}.withWidth(84)),
                  pdfkit::hspace(10), pdfkit::expanded(pdfkit::column(main)), pdfkit::hspace(8),
                  statusChip(record.status, status)}),
             box)),
         pdfkit::vspace(6)});
}

// Builds the full card for the detailed sections. An open record gets the warning colour here even
// when it is overdue; the danger colour is used only in the owner list.
Block recordCard(const ProjectActionItem &record) {
    QString line = record.displayReference() + QStringLiteral(" | ") + meetingLocalTimeText(record.createdAt);
    // An absent owner and one made of spaces are treated alike: the line then ends after the time,
    // with no dangling separator. The details below follow the same rule.
    const QString owner = record.ownerName.value_or(QString()).trimmed();
    if (!owner.isEmpty()) {
        line += QStringLiteral(" | Owner: ") + owner;
    }
    QList<Block> blocks{
        pdfkit::row({pdfkit::expanded(pdfkit::text(record.title, meetingStyle(11, QColor(docpalette::ink), true))),
                     pdfkit::hspace(8),
                     statusChip(record.status, record.isClosed() ? meetingSuccess : meetingWarning)}),
        pdfkit::vspace(4), pdfkit::text(line, meetingStyle(8.5, meetingMuted))};
    const QString details = record.details.value_or(QString()).trimmed();
    if (!details.isEmpty()) {
        blocks << pdfkit::vspace(6) << pdfkit::text(details, meetingStyle(9.5));
    }
    blocks << pdfkit::vspace(6)
           << pdfkit::box(pdfkit::text(meetingRecordMetadata(record).join(QStringLiteral(" | ")),
                                       meetingStyle(7.8, meetingMuted)),
                          meetingOutlined(0.45, meetingSoftFill, 3, 5));
    // The gap is added together with the response, so a record without one leaves no blank strip
    // at the foot of the card.
    const QString response = meetingClientResponse(record);
    if (!response.isEmpty()) {
        blocks << pdfkit::vspace(6) << pdfkit::text(response, meetingStyle(8.2, meetingMuted));
    }
    return pdfkit::column({pdfkit::keepTogether(pdfkit::box(pdfkit::column(blocks),
                                                            meetingOutlined(0.7, QColor(docpalette::paper), 4, 9))),
                           pdfkit::vspace(8)});
}

// number counts from 1 and serves both the caption and the note lookup, so the caller must pass
// the same position that it uses for the full notes.
Block meetingPhotoTile(const ProjectActionItem &record, int number, const QString &source) {
    // The prepared bytes always decode; none means the photo is shown as unavailable.
    const std::optional<QByteArray> bytes = meetingPhotoBytes(source);
    Block picture;
    if (bytes) {
        pdfkit::ImageOptions fit;
        // The height is what the image box leaves inside: 132 less 3 of padding above and below is
        // 126. The width is set far beyond the page so that it does not limit the picture.
        fit.height = 126;
        fit.width = 10000;
        picture = pdfkit::image(*bytes, fit);
    } else {
        picture = pdfkit::column({pdfkit::text(QStringLiteral("Image unavailable"),
                                               meetingStyle(8.5, meetingMuted).withAlign(pdfkit::TextAlign::Center))},
                                 FlexOptions{MainAlign::Center, {}, 0});
    }
    pdfkit::BoxStyle imageBox = meetingOutlined(0.45, meetingSoftFill, 3, 3);
    // The height is fixed with or without a picture, which keeps the captions of two neighbouring
    // tiles level.
    imageBox.height = 132;
    QList<Block> blocks{pdfkit::box(picture, imageBox), pdfkit::vspace(5),
                        pdfkit::text(QStringLiteral("Photo %1 - ").arg(number) + record.displayReference(),
                                     meetingStyle(8.5, QColor(docpalette::ink), true))};
    const QString note = photoNoteForIndex(record.evidenceNote, number, true).trimmed();
    // The note is cut to two lines to keep the tile small; recordElements prints it in full under
    // the photos.
    if (!note.isEmpty()) {
        blocks << pdfkit::vspace(3) << pdfkit::text(note, meetingStyle(7.5, meetingMuted).withMaxLines(2));
    }
    return pdfkit::box(pdfkit::column(blocks), meetingOutlined(0.7, QColor(docpalette::paper), 4, 6));
}

// Returns a list and not one block, because a record with many photos can be longer than a page
// and needs places where it can break.
QList<Block> recordElements(const ProjectActionItem &record) {
    QList<Block> blocks{recordCard(record)};
    QStringList photos;
    // Blank entries are dropped before numbering, so the numbers have no gaps: "a", " ", "b" gives
    // Photo 1 for a and Photo 2 for b. The heading's count also covers only the kept photos.
    for (const QString &photo : record.photoUrls) {
        if (!photo.trimmed().isEmpty()) {
            photos << photo.trimmed();
        }
    }
    if (photos.isEmpty()) {
        return blocks;
    }
    blocks << pdfkit::text(QStringLiteral("Attached photos (%1)").arg(photos.size()),
                           meetingStyle(8.5, meetingMuted, true))
           << pdfkit::vspace(6);
    // Each row holds two photos. With three, i = 0 places photos 1 and 2, and i = 2 places photo 3
    // beside an empty spacer; that expanded spacer keeps the last tile at half width.
    for (qsizetype i = 0; i < photos.size(); i += 2) {
        blocks << pdfkit::keepTogether(pdfkit::row(
                      {pdfkit::expanded(meetingPhotoTile(record, int(i + 1), photos[i])), pdfkit::hspace(10),
                       pdfkit::expanded(i + 1 < photos.size() ? meetingPhotoTile(record, int(i + 2), photos[i + 1])
                                                              : pdfkit::spacer(0, 0))}))
               << pdfkit::vspace(8);
    }
    // A second pass collects the notes without a line limit, under the same numbers as the
    // captions.
    QList<Block> notes;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QString note = photoNoteForIndex(record.evidenceNote, i + 1, true).trimmed();
        if (!note.isEmpty()) {
            notes << pdfkit::text(QStringLiteral("Photo %1: ").arg(i + 1) + note, meetingStyle(8, meetingMuted));
        }
    }
    if (!notes.isEmpty()) {
        // The heading goes in only after a note has been found, so a record without notes gets no
        // empty box.
        notes.prepend(
            pdfkit::text(QStringLiteral("Complete photo notes"), meetingStyle(8.5, QColor(docpalette::ink), true)));
        blocks << pdfkit::box(pdfkit::column(notes, FlexOptions{MainAlign::Start, {}, 3}),
                              meetingOutlined(0.6, meetingSoftFill, 4, 8))
               << pdfkit::vspace(10);
    }
    return blocks;
}

} // namespace

// allRecords is searched for the report and its items, while records is the selection to fall back
// on. issuedAt is used only in the header.
pdfkit::Document progressMeetingDocument(const QList<ProjectActionItem> &allRecords,
                                         const ProgrammeTitleDefaults &defaults, const Project &project,
                                         const QList<ProjectActionItem> &records, const QDateTime &issuedAt) {
    const std::optional<ProjectActionItem> report = latestSiteReport(allRecords);
    QList<ProjectActionItem> visit = report ? siteReportItems(allRecords, *report) : records;
    // When a report exists but has no items, only visit is replaced. report stays set, so the
    // title, the client and the carried items still come from it.
    if (visit.isEmpty()) {
        visit = records;
    }
    const QList<ProjectActionItem> meeting = recordsForProgressMeetingPdf(visit);
    const QList<ProjectActionItem> carried =
        report ? carriedForwardItems(allRecords, *report) : QList<ProjectActionItem>();
    // Carried items go first, and a meeting record with the same id is skipped, so a record in
    // both lists appears once and keeps its carried label: carried A, B and meeting B, C give A,
    // B, C.
    QSet<QString> carriedIds;
    for (const ProjectActionItem &record : carried) {
        carriedIds.insert(record.id);
    }
    QList<ProjectActionItem> actions = carried;
    for (const ProjectActionItem &record : meeting) {
        if (!carriedIds.contains(record.id)) {
            actions << record;
        }
    }
    // The two groupings have different input. Carried items go only into the owner list; one that
    // is not also a meeting record gets no detailed card.
    const QList<RecordGroup> owners = ownerActionGroups(actions);
    const QList<RecordGroup> groups = meetingRecordGroups(meeting);

    QStringList info;
    // The report's owner company takes precedence over the project's client name. Text that is
    // blank after trimming counts as missing in both, and with neither the client part is left
    // out.
    QString client = report && report->ownerCompany ? report->ownerCompany->trimmed() : QString();
    if (client.isEmpty()) {
        client = project.clientName.value_or(QString()).trimmed();
    }
    if (!client.isEmpty()) {
        info << QStringLiteral("Client: ") + client;
    }
    // Text that is not empty proves that raisedBy is set, which makes the dereference in the next
    // statement valid.
    if (report && !report->raisedBy.value_or(QString()).trimmed().isEmpty()) {
        info << QStringLiteral("Carried out by: ") + report->raisedBy->trimmed();
    }
    info << QStringLiteral("Prepared by ") + defaults.companyName;

    pdfkit::Document document;
    document.format = pdfkit::PageFormat::a4().withMargins(QMarginsF(36, 34, 36, 38));
    document.title = QStringLiteral("Progress meeting");
    // The header block is built now and captured by value, so the callback does not depend on the
    // arguments still existing when the pages are laid out.
    document.firstPageHeader = [header = meetingHeader(defaults, issuedAt, project, info.join(QStringLiteral(" | ")),
                                                       progressMeetingTitle(report))](const pdfkit::PageInfo &) {
        return header;
    };
    // The empty block leaves the pages after the first without a header.
    document.header = [](const pdfkit::PageInfo &) { return Block(); };
    // The page count is known only once the pages are laid out, so the text is made on request:
    // page 2 of 5 reads "Page 2 of 5".
    document.footer = [](const pdfkit::PageInfo &page) {
        return pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                            meetingStyle(8, meetingMuted).withAlign(pdfkit::TextAlign::Right));
    };
    document.footerSpacing = 8;
    document.body << pdfkit::vspace(20);
    if (!owners.isEmpty()) {
        document.body << meetingSectionHeading(QStringLiteral("Action list by owner"));
        if (!carried.isEmpty()) {
            document.body << pdfkit::vspace(7)
                          << pdfkit::text(
                                 QStringLiteral("Includes current meeting actions and unresolved items carried "
                                                "forward from earlier visits."),
                                 meetingStyle(8.5, meetingMuted));
        }
        document.body << pdfkit::vspace(10);
        for (const RecordGroup &owner : owners) {
            // Asks for a new page unless 90 is left, so that an owner's band is not stranded at
            // the foot of a page without its first row.
            document.body << pdfkit::pageBreakUnlessRoom(90)
                          << pdfkit::box(
                                 pdfkit::row({pdfkit::expanded(pdfkit::text(
                                                  owner.key, meetingStyle(11, QColor(docpalette::ink), true))),
                                              pdfkit::text(countText(owner.records.size(), QStringLiteral("item")),
                                                           meetingStyle(8, meetingMuted))},
                                             FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                                 meetingOutlined(0.7, meetingSoftFill, 4, 7))
                          << pdfkit::vspace(5);
            for (const ProjectActionItem &record : owner.records) {
                // Grouping does not keep which list a record came from, so the id set is asked
                // again.
                document.body << actionRow(record, carriedIds.contains(record.id));
            }
            document.body << pdfkit::vspace(8);
        }
        document.body << pdfkit::vspace(10);
    }
    for (const RecordGroup &group : groups) {
        // The room asked for is 140 here against 90 above, since the heading is followed by a gap
        // of 9 and a full record card.
        document.body << pdfkit::pageBreakUnlessRoom(140) << meetingSectionHeading(group.key) << pdfkit::vspace(9);
        for (const ProjectActionItem &record : group.records) {
            // Appending a list to a QList adds its blocks one by one, so pages can still break
            // between them.
            document.body << recordElements(record);
        }
        document.body << pdfkit::vspace(10);
    }
    // Both lists must be empty: a visit with only carried actions prints the owner list and not
    // this line.
    if (owners.isEmpty() && groups.isEmpty()) {
        document.body << pdfkit::vspace(30)
                      << pdfkit::text(QStringLiteral("No site records have been captured for this visit."),
                                      meetingStyle(11, meetingMuted));
    }
    return document;
}

} // namespace pellorin::recordpdf
