/*
 * Builds the progress meeting PDF from project action items. progressMeetingDocument chooses the
 * visit's records, joins them with unresolved items carried forward, and fills one document body
 * in two passes: compact action rows grouped by owner, then full cards with photos grouped by
 * meeting section. An item can therefore appear in both passes. The helpers in the unnamed
 * namespace keep no state: they turn a record into layout blocks, and the palette is made once and
 * passed to those that draw. Page frame, header, section headings and photo boxes come from
 * shared_record_pdf_kit, so a change there also reaches this document.
 */
#include "model/records/data/pdf/action_register_document.h"
#include "features/project_records/data/pdf/shared_record_pdf_kit.h"

#include "core/values/date_forms.h"
#include "model/records/domain/meeting_record_rules.h"
#include "model/records/domain/record_pdf_rules.h"
#include "model/records/domain/record_annotations.h"
#include "pdfkit/pdfkit.h"

#include <QImage>

#include <algorithm>

namespace pellorin::project_records::progress_meeting_document {

namespace {

using pdfkit::Block;
using pdfkit::CrossAlign;
using pdfkit::FlexOptions;
using pdfkit::MainAlign;
using shared_record_pdf_kit::Colours;
using shared_record_pdf_kit::outlined;
using shared_record_pdf_kit::style;

// The text is limited to one line, so a long status can't make the chip grow downwards and push
// the row apart.
Block statusChip(const QString &text, QColor colour, const Colours &colours) {
    pdfkit::BoxStyle chip = pdfkit::BoxStyle{}.withBackground(colour);
    chip.radius = 3;
    chip.padding = QMarginsF(6, 2.5, 6, 2.5);
    return pdfkit::box(pdfkit::text(text, style(7.5, colours.paper, true).withMaxLines(1)), chip);
}

// The instant is turned into a day by recordLocalDay before formatting, so the printed date
// follows the records' local day. The fallback is used only when there is no value at all.
QString dateOr(const std::optional<Instant> &value, const QString &fallback) {
    return value ? formatDateDotted(recordpdf::recordLocalDay(*value)) : fallback;
}

// One compact row of the owner list: due date and reference in a fixed 84 pt column, the text in
// the remaining width, and the status chip on the right. `carried` only adds a line of text; it
// changes neither colour nor order.
Block actionRow(const ProjectActionItem &record, bool carried, const Colours &colours) {
    // Closed is tested before overdue, so a closed record past its due date is drawn in the
    // success colour. An open record that isn't overdue gets the warning colour. The same colour
    // is used for the left bar and the chip.
    const QColor status = record.isClosed() ? colours.success : record.isOverdue() ? colours.danger : colours.warning;
    QList<Block> main{pdfkit::text(record.title, style(10.5, std::nullopt, true)),
                      pdfkit::text(record.category, style(8.5, colours.muted))};
    // Trimmed first, so details that are missing or hold only white space add no empty line to the
    // row.
    const QString details = record.details.value_or(QString()).trimmed();
    if (!details.isEmpty()) {
        main << pdfkit::text(details, style(9));
    }
    main << pdfkit::vspace(4)
         << pdfkit::text(recordpdf::meetingRecordMetadata(record).join(QStringLiteral(" | ")),
                         style(7.5, colours.muted));
    if (carried) {
        main << pdfkit::text(QStringLiteral("Carried forward"), style(7.5, colours.muted));
    }
    // The borders are set side by side rather than through outlined(), because the left one is a 4
    // pt bar in the status colour while the other three are 0.7 pt lines.
    pdfkit::BoxStyle box;
    box.top = box.right = box.bottom = pdfkit::Border{0.7, colours.line};
    box.left = pdfkit::Border{4, status};
    box.padding = QMarginsF(10, 7, 8, 7);
    // Only the box is kept together. The 6 pt gap stays outside it, so the gap doesn't count
    // towards the height that must fit on a page.
    return pdfkit::column(
        {pdfkit::keepTogether(pdfkit::box(
             pdfkit::row(
                 {pdfkit::box(pdfkit::column({pdfkit::text(dateOr(record.dueAt, QStringLiteral("No due date")),
                                                           style(8.5, std::nullopt, true)),
                                              pdfkit::text(record.displayReference(), style(8, colours.muted))}),
                              pdfkit::BoxStyle{}.withWidth(84)),
                  pdfkit::hspace(10), pdfkit::expanded(pdfkit::column(main)), pdfkit::hspace(8),
                  statusChip(record.status, status, colours)}),
             box)),
         pdfkit::vspace(6)});
}

// The full card of a record. Title, chip, reference line and metadata are drawn for each record,
// while owner, details and client response appear only when they hold text. The chip knows two
// states here, closed or not; overdue is shown by colour only in actionRow.
Block recordCard(const ProjectActionItem &record, const Colours &colours) {
    QString line = record.displayReference() + QStringLiteral(" | ") + recordpdf::recordLocalTimeText(record.createdAt);
    const QString owner = record.ownerName.value_or(QString()).trimmed();
    if (!owner.isEmpty()) {
        line += QStringLiteral(" | Owner: ") + owner;
    }
    QList<Block> blocks{
        pdfkit::row({pdfkit::expanded(pdfkit::text(record.title, style(11, std::nullopt, true))), pdfkit::hspace(8),
                     statusChip(record.status, record.isClosed() ? colours.success : colours.warning, colours)}),
        pdfkit::vspace(4), pdfkit::text(line, style(8.5, colours.muted))};
    const QString details = record.details.value_or(QString()).trimmed();
    if (!details.isEmpty()) {
        blocks << pdfkit::vspace(6) << pdfkit::text(details, style(9.5));
    }
    blocks << pdfkit::vspace(6)
           << pdfkit::box(pdfkit::text(recordpdf::meetingRecordMetadata(record).join(QStringLiteral(" | ")),
                                       style(7.8, colours.muted)),
                          outlined(0.45, colours.line, colours.softFill, 3, 5));
    const QString response = recordpdf::meetingClientResponse(record);
    if (!response.isEmpty()) {
        blocks << pdfkit::vspace(6) << pdfkit::text(response, style(8.2, colours.muted));
    }
    // The whole card is one unit for page breaking, so its outline isn't cut by a page end. Photos
    // are added after it by recordElements and can move to the next page on their own.
    return pdfkit::column(
        {pdfkit::keepTogether(pdfkit::box(pdfkit::column(blocks), outlined(0.7, colours.line, colours.paper, 4, 9))),
         pdfkit::vspace(8)});
}

// `number` counts from 1 and is used both in the caption and to look up the note, so it must be
// the same number recordElements uses for its list of complete notes.
Block meetingPhotoTile(const ProjectActionItem &record, int number, const QString &source, const Colours &colours) {
    // The prepared bytes always decode; none means the photo is shown as unavailable.
    const std::optional<QByteArray> bytes = recordpdf::recordPhotoBytes(source);
    QList<Block> blocks{shared_record_pdf_kit::photoBox(bytes, 132, 0.45, 8.5, colours), pdfkit::vspace(5),
                        pdfkit::text(QStringLiteral("Photo %1 - ").arg(number) + record.displayReference(),
                                     style(8.5, std::nullopt, true))};
    const QString note = recordpdf::recordPhotoNote(record, number);
    // The tile shows at most two lines of the note, which keeps tiles in a row close in height.
    // The full text is printed below the photos by recordElements.
    if (!note.isEmpty()) {
        blocks << pdfkit::vspace(3) << pdfkit::text(note, style(7.5, colours.muted).withMaxLines(2));
    }
    return pdfkit::box(pdfkit::column(blocks), outlined(0.7, colours.line, colours.paper, 4, 6));
}

// Returns separate blocks rather than one column, so that pages can break between the card, the
// photo rows and the notes.
QList<Block> recordElements(const ProjectActionItem &record, const Colours &colours) {
    QList<Block> blocks{recordCard(record, colours)};
    // Blank addresses are dropped before counting, and photo numbers follow this filtered list:
    // with "a", " " and "b", the heading says 2, "a" is Photo 1 and "b" is Photo 2.
    QStringList photos;
    for (const QString &photo : record.photoUrls) {
        if (!photo.trimmed().isEmpty()) {
            photos << photo.trimmed();
        }
    }
    if (photos.isEmpty()) {
        return blocks;
    }
    blocks << pdfkit::text(QStringLiteral("Attached photos (%1)").arg(photos.size()), style(8.5, colours.muted, true))
           << pdfkit::vspace(6);
    // Photos go two to a row. With three photos, i = 0 places photos 1 and 2, and i = 2 places
    // photo 3 beside an empty spacer. The spacer sits in its own expanded cell, so the last tile
    // keeps half the width instead of stretching across the row.
    for (qsizetype i = 0; i < photos.size(); i += 2) {
        blocks << pdfkit::keepTogether(pdfkit::row(
                      {pdfkit::expanded(meetingPhotoTile(record, int(i + 1), photos[i], colours)), pdfkit::hspace(10),
                       pdfkit::expanded(i + 1 < photos.size()
                                            ? meetingPhotoTile(record, int(i + 2), photos[i + 1], colours)
                                            : pdfkit::spacer(0, 0))}))
               << pdfkit::vspace(8);
    }
    // Repeats the notes without a line limit, each under its photo number, since the tiles may
    // have cut them. Photos without a note are left out but keep their number, so the list may run
    // from Photo 1 to Photo 3.
    QList<Block> notes;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QString note = recordpdf::recordPhotoNote(record, i + 1);
        if (!note.isEmpty()) {
            notes << pdfkit::text(QStringLiteral("Photo %1: ").arg(i + 1) + note, style(8, colours.muted));
        }
    }
    // The heading is prepended only once a note exists; otherwise an empty notes box would be
    // drawn.
    if (!notes.isEmpty()) {
        notes.prepend(pdfkit::text(QStringLiteral("Complete photo notes"), style(8.5, std::nullopt, true)));
        blocks << pdfkit::keepTogether(pdfkit::box(pdfkit::column(notes, FlexOptions{MainAlign::Start, {}, 3}),
                                                   outlined(0.6, colours.line, colours.softFill, 4, 8)))
               << pdfkit::vspace(10);
    }
    return blocks;
}

} // namespace

} // namespace pellorin::project_records::progress_meeting_document

namespace pellorin::recordpdf {

// `allRecords` is used to find the latest site report, its items and what is carried forward,
// while `records` is the fallback for the visit. Without a report nothing is carried forward, and
// the document is built from `records` alone.
pdfkit::Document progressMeetingDocument(const QList<ProjectActionItem> &allRecords,
                                         const ProgrammeTitleDefaults &defaults, const Project &project,
                                         const QList<ProjectActionItem> &records, const QDateTime &issuedAt) {
    using namespace project_records;
    using namespace project_records::progress_meeting_document;
    const std::optional<ProjectActionItem> report = latestSiteReport(allRecords);
    QList<ProjectActionItem> visit = report ? siteReportItems(allRecords, *report) : records;
    // A report without items of its own would leave the meeting empty, so the caller's records
    // stand in. The report itself is still used for the title, the client, the name of who carried
    // it out and the carried items.
    if (visit.isEmpty()) {
        visit = records;
    }
    const QList<ProjectActionItem> meeting = recordsForProgressMeetingPdf(visit);
    const QList<ProjectActionItem> carried =
        report ? carriedForwardItems(allRecords, *report) : QList<ProjectActionItem>();
    // The ids serve twice: to keep an item out of the action list a second time, and later to mark
    // its row as carried forward.
    QSet<QString> carriedIds;
    for (const ProjectActionItem &record : carried) {
        carriedIds.insert(record.id);
    }
    // Carried items come first, then meeting items not among them. With carried A, B and meeting
    // B, C the list is A, B, C, and B is marked as carried. The sections below are built from
    // `meeting` alone, so B gets a card there and A does not.
    QList<ProjectActionItem> actions = carried;
    for (const ProjectActionItem &record : meeting) {
        if (!carriedIds.contains(record.id)) {
            actions << record;
        }
    }
    const QList<RecordGroup> owners = ownerActionGroups(actions);
    const QList<RecordGroup> groups = meetingRecordGroups(meeting);

    QStringList info;
    // The company named on the report wins over the project's client. A blank name counts as
    // missing, and with neither the client part is left out.
    QString client = report && report->ownerCompany ? report->ownerCompany->trimmed() : QString();
    if (client.isEmpty()) {
        client = project.clientName.value_or(QString()).trimmed();
    }
    if (!client.isEmpty()) {
        info << QStringLiteral("Client: ") + client;
    }
    // The non-empty test also proves that raisedBy holds a value, which makes the dereference in
    // the next line valid.
    if (report && !report->raisedBy.value_or(QString()).trimmed().isEmpty()) {
        info << QStringLiteral("Carried out by: ") + report->raisedBy->trimmed();
    }
    info << QStringLiteral("Prepared by ") + defaults.companyName;

    const Colours colours = shared_record_pdf_kit::colours();
    pdfkit::Document document =
        shared_record_pdf_kit::document(QStringLiteral("Progress meeting"), QMarginsF(36, 34, 36, 38), colours);
    // The header is built once, here, and captured by value, so the callback needs none of the
    // caller's references when pages are drawn later.
    document.firstPageHeader = [header = shared_record_pdf_kit::header(
                                    colours, defaults, issuedAt, shared_record_pdf_kit::resolvedLogo(defaults), project,
                                    info.join(QStringLiteral(" | ")),
                                    progressMeetingTitle(report))](const pdfkit::PageInfo &) { return header; };
    // An empty block in place of a header, so the large title isn't repeated on later pages.
    document.header = [](const pdfkit::PageInfo &) { return Block(); };
    // Replaces the spacing of 10 set by shared_record_pdf_kit::document, so it must come after
    // that call.
    document.footerSpacing = 8;
    document.body << pdfkit::vspace(20);
    if (!owners.isEmpty()) {
        document.body << shared_record_pdf_kit::sectionHeading(QStringLiteral("Action list by owner"), colours);
        if (!carried.isEmpty()) {
            document.body << pdfkit::vspace(7)
                          << pdfkit::text(
                                 QStringLiteral("Includes current meeting actions and unresolved items carried "
                                                "forward from earlier visits."),
                                 style(8.5, colours.muted));
        }
        document.body << pdfkit::vspace(10);
        // Room for 90 pt is asked for before each owner band, so the band isn't left alone at the
        // foot of a page without a row beneath it.
        for (const RecordGroup &owner : owners) {
            document.body << pdfkit::pageBreakUnlessRoom(90)
                          << pdfkit::box(
                                 pdfkit::row({pdfkit::expanded(pdfkit::text(owner.key, style(11, std::nullopt, true))),
                                              pdfkit::text(countText(owner.records.size(), QStringLiteral("item")),
                                                           style(8, colours.muted))},
                                             FlexOptions{MainAlign::Start, CrossAlign::Center, 0}),
                                 outlined(0.7, colours.line, colours.softFill, 4, 7))
                          << pdfkit::vspace(5);
            for (const ProjectActionItem &record : owner.records) {
                document.body << actionRow(record, carriedIds.contains(record.id), colours);
            }
            document.body << pdfkit::vspace(8);
        }
        document.body << pdfkit::vspace(10);
    }
    for (const RecordGroup &group : groups) {
        // The larger reserve of 140 pt leaves space for the heading and the start of a record
        // card, which is taller than an action row.
        document.body << pdfkit::pageBreakUnlessRoom(140) << shared_record_pdf_kit::sectionHeading(group.key, colours)
                      << pdfkit::vspace(9);
        for (const ProjectActionItem &record : group.records) {
            document.body << recordElements(record, colours);
        }
        document.body << pdfkit::vspace(10);
    }
    // Shown only when both passes had nothing to draw; carried items alone are enough to give an
    // owner list and suppress it.
    if (owners.isEmpty() && groups.isEmpty()) {
        document.body << pdfkit::vspace(30)
                      << pdfkit::text(QStringLiteral("No site records have been captured for this visit."),
                                      style(11, colours.muted));
    }
    return document;
}

} // namespace pellorin::recordpdf
