/*
 * Builds the photo log report: pages of photo tiles, followed by a section of written notes when
 * there are any. The photos are gathered, prepared in parallel, put in order and split into pages,
 * and the helpers here turn each page into pdfkit blocks. Preparation must come before ordering
 * and paging, because it fills in each photo's bytes and portrait flag. The photo pages are laid
 * out by hand with explicit page breaks and fixed image heights, while the notes simply flow under
 * a header of their own.
 */
#include "model/records/data/pdf/action_register_document.h"
#include "features/project_records/data/pdf/shared_record_pdf_kit.h"

#include "features/project_records/domain/photo_log_pages.h"
#include "model/records/domain/meeting_record_rules.h"
#include "model/records/domain/record_pdf_rules.h"
#include "pdfkit/measure.h"
#include "pdfkit/pdfkit.h"

#include <QLocale>
#include <QtConcurrent>

namespace pellorin::project_records::photo_log_document {

namespace {

using pdfkit::Block;
using shared_record_pdf_kit::Colours;
using shared_record_pdf_kit::outlined;
using shared_record_pdf_kit::style;

// A fixed locale keeps the day names in English whatever the machine's language. The static is
// built once, on first use.
const QLocale &britishDates() {
    static const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    return uk;
}

// Pads to three digits without cutting longer numbers: 7 gives "007", 42 gives "042" and 1234
// stays "1234".
QString photoNumber(int number) { return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); }

// The line limits bound the height of the summary, so a long project name cannot push the photo
// grid down without end.
Block metric(const QString &label, const QString &value, const Colours &colours) {
    return pdfkit::column({pdfkit::text(label.toUpper(), style(6.5, colours.muted, true).withMaxLines(1)),
                           pdfkit::vspace(2), pdfkit::text(value, style(9.5, std::nullopt, true).withMaxLines(2))});
}

Block photoSummary(qsizetype photos, const QString &visit, const QString &projectName, const Colours &colours) {
    return pdfkit::box(
        pdfkit::row({pdfkit::expanded(metric(QStringLiteral("Photos"), QString::number(photos), colours)),
                     pdfkit::hspace(20), pdfkit::expanded(metric(QStringLiteral("Visit"), visit, colours)),
                     pdfkit::hspace(20), pdfkit::expanded(metric(QStringLiteral("Project"), projectName, colours))}),
        outlined(0.7, colours.line, colours.softFill, 5, 9));
}

// The count is of the photos on this page, not of the whole day. If a day of six is split four and
// two, the headings count 4 and then 2, the second marked as continued.
Block photoDateHeading(const QDate &day, qsizetype photos, bool continued, const Colours &colours) {
    QString text = britishDates().toString(day, QStringLiteral("dddd dd.MM.yyyy"));
    if (continued) {
        text += QStringLiteral(" - continued");
    }
    pdfkit::BoxStyle band = outlined(0.7, colours.accent, colours.headingFill, 4, 0);
    // Set separately because the band needs 10 at the sides but only 6 above and below.
    band.padding = QMarginsF(10, 6, 10, 6);
    return pdfkit::box(
        pdfkit::row(
            {pdfkit::expanded(pdfkit::text(text, style(9, colours.ink, true).withMaxLines(1))), pdfkit::hspace(8),
             pdfkit::text(recordpdf::countText(photos, QStringLiteral("photo")) + QStringLiteral(" on this page"),
                          style(7, colours.muted, true))},
            pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
        band);
}

// One photo with its number, reference, time, title and note. The line limits keep the tiles of a
// row close in height and the grid within its page; the notes section prints the note without such
// a limit.
Block photoGridTile(const PhotoLogPhoto &entry, const Colours &colours, int number, qreal imageHeight) {
    const ProjectActionItem &record = entry.record;
    // Date and time both come from this one local value, so a photo taken near midnight cannot
    // show the day of one time zone with the hour of another.
    const QDateTime created = recordpdf::recordLocalTime(record.createdAt);
    // A photo without bytes gets a box 110 high, whatever image height the layout asked for.
    QList<Block> blocks{
        shared_record_pdf_kit::photoBox(entry.bytes, entry.bytes ? imageHeight : 110, 0.5, 9, colours),
        pdfkit::vspace(7),
        pdfkit::row(
            {pdfkit::box(Block(), pdfkit::BoxStyle{}.withBackground(colours.accent).withWidth(22).withHeight(3)),
             pdfkit::hspace(7),
             pdfkit::expanded(pdfkit::text(QStringLiteral("Photo ") + photoNumber(number),
                                           style(9.5, std::nullopt, true).withMaxLines(1))),
             pdfkit::hspace(6),
             pdfkit::text(QStringLiteral("Ref ") + record.displayReference(),
                          style(7.5, colours.muted, true).withMaxLines(1))},
            pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
        pdfkit::vspace(4),
        pdfkit::text(britishDates().toString(created.date(), QStringLiteral("ddd dd.MM.yyyy")) + QStringLiteral("  ") +
                         created.toString(QStringLiteral("HH:mm")),
                     style(7.5, std::nullopt, true)),
        pdfkit::vspace(3),
        pdfkit::text(record.title, style(7.5, colours.muted).withMaxLines(2))};
    // A record can hold several photos, so the note is picked by the photo's index.
    const QString note = recordpdf::recordPhotoNote(record, entry.photoIndex);
    // A note is always shown. Without one, a diary record gets no box at all, while other records
    // say "No notes recorded."
    if (!note.isEmpty() || !recordpdf::isDiaryRecord(record)) {
        blocks << pdfkit::vspace(4)
               << pdfkit::box(pdfkit::text(note.isEmpty() ? QStringLiteral("No notes recorded.") : note,
                                           style(7.5).withMaxLines(3)),
                              outlined(0.45, colours.line, colours.softFill, 3, 5));
    }
    return pdfkit::box(pdfkit::column(blocks), outlined(0.8, colours.line, std::nullopt, 6, 6));
}

// Needs at least one entry, which photoLogDocument() ensures by drawing the grid only for pages
// with photos. A lone photo keeps half the width, with an empty block filling the other half.
Block photoGridRow(const QList<PhotoLogPhoto> &entries, const Colours &colours, int firstNumber, qreal imageHeight) {
    return pdfkit::keepTogether(pdfkit::row(
        {pdfkit::expanded(photoGridTile(entries[0], colours, firstNumber, imageHeight)), pdfkit::hspace(10),
         pdfkit::expanded(entries.size() > 1 ? photoGridTile(entries[1], colours, firstNumber + 1, imageHeight)
                                             : pdfkit::spacer(0, 0))}));
}

// A portrait page has one row with images 330 high; other pages have up to two rows at 138.
// Entries past the second or the fourth are not drawn, so the paging must not exceed that. With
// firstNumber 5 and four photos, the top row shows 005 and 006, the lower one 007 and 008.
Block photoGrid(const PhotoLogPage &page, const Colours &colours) {
    if (page.portraitLayout) {
        return photoGridRow(page.entries.mid(0, 2), colours, page.firstNumber, 330);
    }
    QList<Block> rows{photoGridRow(page.entries.mid(0, 2), colours, page.firstNumber, 138)};
    if (page.entries.size() > 2) {
        rows << pdfkit::vspace(10) << photoGridRow(page.entries.mid(2, 2), colours, page.firstNumber + 2, 138);
    }
    return pdfkit::column(rows);
}

// The number comes with the note instead of being counted in this list. Only the card is kept on
// one page; the gap after it stands outside.
Block photoNoteCard(const PhotoLogNote &note, const Colours &colours) {
    const ProjectActionItem &record = note.entry.record;
    return pdfkit::column({pdfkit::keepTogether(pdfkit::box(
                               pdfkit::column({pdfkit::text(QStringLiteral("Photo ") + photoNumber(note.number) +
                                                                QStringLiteral(" - ") + record.title,
                                                            style(9, std::nullopt, true)),
                                               pdfkit::vspace(3),
                                               pdfkit::text(record.displayReference() + QStringLiteral(" | ") +
                                                                recordpdf::recordLocalTimeText(record.createdAt),
                                                            style(7.5, colours.muted)),
                                               pdfkit::vspace(5), pdfkit::text(note.note, style(8.5))}),
                               outlined(0.7, colours.line, colours.softFill, 4, 8))),
                           pdfkit::vspace(7)});
}

// Each photo is prepared once, on the pool, and its bytes serve the portrait test and the page.
QList<PhotoLogPhoto> preparedPhotos(QList<PhotoLogPhoto> photos) {
    // Changes the list in place on the thread pool and waits for the last photo. Each call touches
    // only its own element, so no lock is needed. The steps are in order: the portrait test reads
    // the bytes, and the source is released once it has been used.
    QtConcurrent::blockingMap(photos, [](PhotoLogPhoto &photo) {
        photo.bytes = recordpdf::recordPhotoBytes(photo.source, recordpdf::PhotoProfile::Compact);
        photo.portrait = isPortraitPhoto(photo.bytes);
        photo.source.clear();
    });
    return photos;
}

} // namespace

} // namespace pellorin::project_records::photo_log_document

namespace pellorin::recordpdf {

pdfkit::Document photoLogDocument(const QList<ProjectActionItem> &allRecords, const ProgrammeTitleDefaults &defaults,
                                  const Project &project, const QList<ProjectActionItem> &records,
                                  const QDateTime &issuedAt) {
    using namespace project_records;
    using namespace project_records::photo_log_document;
    // The visit label comes from the latest site report among all records, while the photos come
    // from the chosen ones, so that report need not be among them.
    const std::optional<ProjectActionItem> report = latestSiteReport(allRecords);
    const QList<PhotoLogPhoto> ordered = photoLogOrder(preparedPhotos(photoLogPhotos(records)));
    const std::optional<QByteArray> logo = shared_record_pdf_kit::resolvedLogo(defaults);
    const Colours colours = shared_record_pdf_kit::colours();
    const QString visit = photoLogVisitLabel(report);
    const QMarginsF photoMargins(36, 34, 36, 34);
    pdfkit::Document document =
        shared_record_pdf_kit::document(QStringLiteral("Photo Log Report"), photoMargins, colours);
    document.author = defaults.companyName;

    const Block header = shared_record_pdf_kit::header(colours, defaults, issuedAt, logo, project,
                                                       visit + QStringLiteral(" | ") +
                                                           countText(ordered.size(), QStringLiteral("photo")) +
                                                           QStringLiteral(" | Prepared by ") + defaults.companyName,
                                                       QStringLiteral("Photo Log Report"));
    const Block summary = photoSummary(ordered.size(), visit, project.projectName, colours);
    const QList<PhotoLogPage> pages = photoLogPages(ordered);
    // The report header stands in the body of the first page only, while the summary repeats on
    // each photo page. Breaking before every page but the first avoids a blank page at either end.
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const PhotoLogPage &page = pages[index];
        if (index > 0) {
            document.body << pdfkit::pageBreak();
        } else {
            document.body << header << pdfkit::vspace(16);
        }
        document.body << summary;
        if (page.day) {
            document.body << pdfkit::vspace(10)
                          << photoDateHeading(*page.day, page.entries.size(), page.continued, colours);
        }
        document.body << pdfkit::vspace(10);
        if (!page.entries.isEmpty()) {
            document.body << photoGrid(page, colours);
            continue;
        }
        // The message stands in the middle of what the page has left above its footer.
        pdfkit::Measurer measure;
        const qreal width = pdfkit::PageFormat::a4().withMargins(photoMargins).contentWidth();
        // The 16 and 10 are the gaps placed after the header and the summary above and must change
        // with them; the last 1 is slack against overflow. For a page height of 842, footer
        // spacing 10, footer 20, header 100 and summary 50, this leaves 842 - 68 - 10 - 20 - 100 -
        // 16 - 50 - 10 - 1 = 567. The sum assumes a first page without a day heading.
        const qreal left =
            pdfkit::PageFormat::a4Height - photoMargins.top() - photoMargins.bottom() - document.footerSpacing -
            measure.blockSize(shared_record_pdf_kit::footer({}, colours), width).height() -
            measure.blockSize(header, width).height() - 16 - measure.blockSize(summary, width).height() - 10 - 1;
        // The fixed height gives the column room to centre its text in; 20 is the least it gets
        // when little space is left.
        document.body << pdfkit::box(
            pdfkit::column({pdfkit::text(QStringLiteral("No photos are available for this report."),
                                         style(11, colours.muted).withAlign(pdfkit::TextAlign::Center))},
                           pdfkit::FlexOptions{pdfkit::MainAlign::Center, {}, 0}),
            pdfkit::BoxStyle{}.withHeight(std::max<qreal>(left, 20)));
    }

    const QList<PhotoLogNote> notes = photoLogNotes(ordered);
    // Without notes the section is left out, so no page appears with only a heading.
    if (!notes.isEmpty()) {
        pdfkit::DocumentSection section;
        section.format = pdfkit::PageFormat::a4().withMargins(QMarginsF(36, 34, 36, 38));
        const Block notesHeader = shared_record_pdf_kit::header(colours, defaults, issuedAt, logo, project,
                                                                visit + QStringLiteral(" | Complete saved notes for ") +
                                                                    countText(notes.size(), QStringLiteral("photo")),
                                                                QStringLiteral("Photo Log Notes"));
        // Here the header is a callback of the section, not a body block as on the photo pages. It
        // captures the block by value because it is called after this function has returned.
        section.header = [notesHeader](const pdfkit::PageInfo &) { return notesHeader; };
        section.headerSpacing = 16;
        // Shares the photo pages' footer and spacing, so both parts of the report end their pages
        // alike.
        section.footer = document.footer;
        section.footerSpacing = document.footerSpacing;
        section.body << shared_record_pdf_kit::sectionHeading(QStringLiteral("Photo evidence notes"), colours)
                     << pdfkit::vspace(9);
        for (const PhotoLogNote &note : notes) {
            section.body << photoNoteCard(note, colours);
        }
        document.sections << section;
    }
    return document;
}

} // namespace pellorin::recordpdf
