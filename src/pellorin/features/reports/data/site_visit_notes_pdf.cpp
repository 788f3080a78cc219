/*
 * Lays out the site notes PDF of one visit on A4 and builds its bytes. The body runs from the
 * visit's details to an action list grouped by owner and then to the notes grouped by category.
 * Carried-forward records from earlier visits appear in the action list but not in the category
 * sections. Small helpers each return a block, and siteVisitNotesDocument puts them in order
 * without producing any bytes. The async function loads the PDF theme first, then lays out the
 * document and renders it.
 */
#include "features/reports/data/site_visit_notes_pdf.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "model/records/domain/record_annotations.h"
#include "features/reports/domain/site_visit_notes.h"
#include "features/reports/domain/site_visit_selection.h"
#include "pdfkit/pdfkit.h"

#include <QImage>
#include <QSet>

namespace pellorin::reports {

namespace site_visit_notes_pdf {
namespace {

// The palette holds packed ARGB numbers; fromRgba keeps their alpha, which the plain QColor
// constructor would drop.
const QColor notesText = QColor::fromRgba(docpalette::visitNotes::text);
const QColor heading = QColor::fromRgba(docpalette::visitNotes::heading);
const QColor border = QColor::fromRgba(docpalette::visitNotes::border);
const QColor bandFill = QColor::fromRgba(docpalette::visitNotes::bandFill);
const QColor bandBar = QColor::fromRgba(docpalette::visitNotes::bandBar);
const QColor carriedFill = QColor::fromRgba(docpalette::visitNotes::carriedFill);
const QColor referenceInk = QColor::fromRgba(docpalette::visitNotes::reference);
const QColor paper = QColor::fromRgba(docpalette::paper);
const QColor onChip = QColor::fromRgba(docpalette::reverseInk);

constexpr qreal hairline = 0.6;
// A category section does not open with its band alone at the foot of a page.
constexpr qreal sectionRoom = 140;

// Body text in the notes colour; bold() below changes the colour as well as the weight, so the two
// are not interchangeable for emphasis.
pdfkit::TextStyle plain(qreal size) {
    pdfkit::TextStyle style;
    style.size = size;
    style.colour = notesText;
    return style;
}

pdfkit::TextStyle bold(qreal size) {
    pdfkit::TextStyle style;
    style.size = size;
    style.bold = true;
    style.colour = heading;
    return style;
}

QColor toneColour(site_visit_notes::StatusTone tone) {
    switch (tone) {
    case site_visit_notes::StatusTone::done: return QColor::fromRgba(docpalette::visitNotes::done);
    case site_visit_notes::StatusTone::overdue: return QColor::fromRgba(docpalette::visitNotes::overdue);
    // Open is also the colour for a value without a case, so a new tone still prints.
    case site_visit_notes::StatusTone::open: break;
    }
    return QColor::fromRgba(docpalette::visitNotes::open);
}

// A missing text and one of spaces both become "", so callers need one isEmpty() test for either.
QString notBlank(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// Blank parts vanish with their separator: "Week 12", "" and "By: Site team" give "Week 12 | By:
// Site team". Callers can therefore pass an empty string for a part that does not apply. The parts
// kept are not trimmed.
QString joined(const QStringList &parts) {
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept << part;
        }
    }
    return kept.join(QStringLiteral(" | "));
}

QString dayText(const Instant &instant) { return formatDatePattern(instant.calendarDate(), u"dd.MM.yyyy"); }

pdfkit::BoxStyle outline(qreal padding) {
    return pdfkit::BoxStyle{}.withBackground(paper).withBorder(pdfkit::Border{hairline, border}).withPadding(padding);
}

// A logo that is missing or does not decode gives the company name in its place.
pdfkit::Block logoBox(const ProgrammeTitleDefaults &defaults) {
    const std::optional<QByteArray> logo = defaults.companyLogoBytes();
    // Decoded here as a test, since bytes can be present and still not be an image Qt can read;
    // the original bytes, not the decoded image, go into the PDF.
    if (logo && !logo->isEmpty() && !QImage::fromData(*logo).isNull()) {
        pdfkit::ImageOptions fit;
        // The box less its padding of 4 on both sides, so the picture gets 120 by 50. A change to
        // the padding or the box size must be made here too.
        fit.width = 128 - 8;
        fit.height = 58 - 8;
        return pdfkit::box(pdfkit::image(*logo, fit), outline(4).withWidth(128).withHeight(58));
    }
    pdfkit::TextStyle name = bold(11).withAlign(pdfkit::TextAlign::Center).withMaxLines(3);
    // The same outer size as the logo's box, so the titles beside it start at the same place
    // either way.
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{1, heading}).withPadding(6);
    return pdfkit::box(pdfkit::column({pdfkit::text(defaults.companyName, name)},
                                      pdfkit::FlexOptions{pdfkit::MainAlign::Center, pdfkit::CrossAlign::Stretch, 0}),
                       style.withWidth(128).withHeight(58));
}

// The logo and issue boxes have fixed widths; with the gaps they take 128 + 14 + 12 + 96 = 250 of
// the row, and the titles expand over the rest. Their line limits keep a long title or address
// from pushing the body far down the page.
pdfkit::Block header(const ProgrammeTitleDefaults &defaults, const Project &project, const ProjectActionItem &visit,
                     const QDateTime &builtAt) {
    const QString site = notBlank(project.siteAddress);
    // The client here is the visit's company, not the project's client. A label such as "Client: "
    // is added only when there is a value, because a label alone would not count as blank and
    // would be printed.
    const QString line = joined(
        {site_visit_notes::displayTitle(visit), QStringLiteral("Visit date: ") + dayText(visit.raisedAt),
         notBlank(visit.ownerCompany).isEmpty() ? QString() : QStringLiteral("Client: ") + notBlank(visit.ownerCompany),
         notBlank(visit.raisedBy).isEmpty() ? QString() : QStringLiteral("By: ") + notBlank(visit.raisedBy)});
    const pdfkit::Block titles = pdfkit::column(
        {pdfkit::text(QStringLiteral("Site notes"), bold(22).withMaxLines(1)),
         pdfkit::text(site_visit_notes::headerTitle(visit), bold(16.5).withMaxLines(1)), pdfkit::vspace(4),
         pdfkit::text(project.projectName, bold(11)),
         pdfkit::text(site.isEmpty() ? QStringLiteral("Site address not recorded") : site, plain(9).withMaxLines(2)),
         pdfkit::text(line, plain(8.5).withMaxLines(2))},
        pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2});
    // The day and the time both come from `builtAt`, so they cannot fall on either side of
    // midnight.
    const pdfkit::Block issued =
        pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("Issued"), plain(7)),
                                    pdfkit::text(formatDateTimePattern(builtAt, u"dd.MM.yyyy"), bold(9)),
                                    pdfkit::text(formatDateTimePattern(builtAt, u"HH:mm"), plain(8))},
                                   pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}),
                    outline(8).withWidth(96));
    return pdfkit::column(
        {pdfkit::row({logoBox(defaults), pdfkit::hspace(14), pdfkit::expanded(titles), pdfkit::hspace(12), issued},
                     pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
         pdfkit::vspace(8), pdfkit::divider(0.5, border), pdfkit::vspace(14)});
}

// Built for each page, since the number changes from one to the next.
pdfkit::Block footer(const pdfkit::PageInfo &page) {
    return pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                        plain(8).withAlign(pdfkit::TextAlign::Right));
}

pdfkit::Block sectionBand(const QString &title) {
    const pdfkit::Block bar =
        pdfkit::box(pdfkit::spacer(4, 18), pdfkit::BoxStyle{}.withBackground(bandBar).withWidth(4).withHeight(18));
    pdfkit::BoxStyle band = pdfkit::BoxStyle{}.withBackground(bandFill);
    // QMarginsF runs left, top, right, bottom, so only the right side is padded and the coloured
    // bar sits flush with the band's left edge.
    band.padding = QMarginsF(0, 0, 8, 0);
    return pdfkit::column(
        {pdfkit::box(pdfkit::row({bar, pdfkit::hspace(8), pdfkit::expanded(pdfkit::text(title, bold(13)))},
                                 pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
                     band),
         pdfkit::vspace(8)});
}

pdfkit::Block emptyBox(const QString &message) { return pdfkit::box(pdfkit::text(message, plain(10)), outline(12)); }

pdfkit::Block statusChip(const ProjectActionItem &record) {
    pdfkit::TextStyle label = bold(6.7).withColour(onChip).withAlign(pdfkit::TextAlign::Center).withMaxLines(1);
    // A fixed width gives short and long labels the same chip, so the chips line up down the page.
    pdfkit::BoxStyle chip =
        pdfkit::BoxStyle{}.withBackground(toneColour(site_visit_notes::statusTone(record))).withWidth(58);
    chip.padding = QMarginsF(3, 3, 3, 3);
    chip.radius = 3;
    return pdfkit::box(pdfkit::text(site_visit_notes::statusLabel(record), label), chip);
}

pdfkit::Block summary(const ProjectActionItem &visit) {
    const QString line =
        joined({visit.details.value_or(QString()),
                notBlank(visit.ownerCompany).isEmpty() ? QString() : QStringLiteral("Client: ") + *visit.ownerCompany,
                notBlank(visit.raisedBy).isEmpty() ? QString() : QStringLiteral("Carried out by: ") + *visit.raisedBy});
    QList<pdfkit::Block> lines{pdfkit::text(QStringLiteral("Visit details"), bold(12))};
    // With no details, company or name the box holds its heading alone, without an empty line
    // under it.
    if (!line.isEmpty()) {
        lines << pdfkit::text(line, plain(9));
    }
    return pdfkit::column(
        {pdfkit::box(pdfkit::column(lines, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 4}), outline(10)),
         pdfkit::vspace(12)});
}

pdfkit::Block recordBlock(const ProjectActionItem &record) {
    QList<pdfkit::Block> lines;
    // The title expands and pushes the status and the time to the right edge. The time is the
    // local hour at which the record was created, not when it is due.
    lines << pdfkit::row(
        {pdfkit::expanded(pdfkit::text(record.title, bold(10))), pdfkit::hspace(6), statusChip(record),
         pdfkit::hspace(6),
         pdfkit::text(formatDateTimePattern(record.createdAt.toDateTime().toLocalTime(), u"HH:mm"), plain(8))},
        pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0});
    // May be empty; joined() then leaves it out, like a missing owner or category.
    const QString due = site_visit_notes::recordDueText(record);
    const QString owner = notBlank(record.ownerName);
    lines << pdfkit::text(joined({record.displayReference(), record.category, due,
                                  owner.isEmpty() ? QString() : QStringLiteral("Owner: ") + owner}),
                          plain(8));
    if (!notBlank(record.details).isEmpty()) {
        lines << pdfkit::text(*record.details, plain(9));
    }
    if (!notBlank(record.evidenceNote).isEmpty()) {
        lines << pdfkit::text(QStringLiteral("Evidence: ") + *record.evidenceNote, plain(8));
    }
    // No photos print no line, one prints "1 photo attached" and three print "3 photos attached".
    // The pictures themselves are not placed in this document.
    if (const qsizetype photos = record.photoUrls.size(); photos > 0) {
        lines << pdfkit::text(QString::number(photos) + (photos == 1 ? QStringLiteral(" photo attached")
                                                                     : QStringLiteral(" photos attached")),
                              plain(8));
    }
    // The gap below belongs to the block that is kept together, so each record carries its own
    // spacing.
    return pdfkit::keepTogether(pdfkit::column(
        {pdfkit::box(pdfkit::column(lines, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 3}), outline(8)),
         pdfkit::vspace(6)}));
}

// `carried` changes the fill and adds "Carried forward" after the category, so the mark can still
// be read in a black and white print.
pdfkit::Block actionBlock(const ProjectActionItem &record, bool carried) {
    const QString dueLine = site_visit_notes::actionDueLine(record);
    const QColor tone = toneColour(site_visit_notes::statusTone(record));
    // The bar has the status colour, the same as the chip at the other end of the row. Its height
    // is fixed at 44 and does not follow the text, so a long note reaches below it.
    const pdfkit::Block bar =
        pdfkit::box(pdfkit::spacer(4, 44), pdfkit::BoxStyle{}.withBackground(tone).withWidth(4).withHeight(44));
    // A fixed width, so titles start at the same place in all the action rows whatever the due
    // line says.
    const pdfkit::Block dueColumn =
        pdfkit::box(pdfkit::column({pdfkit::text(dueLine, bold(8)),
                                    pdfkit::text(record.displayReference(), bold(7).withColour(referenceInk))},
                                   pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}),
                    pdfkit::BoxStyle{}.withWidth(78));
    QList<pdfkit::Block> text{
        pdfkit::text(record.title, bold(9)),
        pdfkit::text(record.category + (carried ? QStringLiteral(" | Carried forward") : QString()), plain(8))};
    // A shortened note is used in the action list; recordBlock prints the details in full.
    if (const QString note = site_visit_notes::shortActionNote(record); !note.isEmpty()) {
        text << pdfkit::text(note, plain(8));
    }
    pdfkit::BoxStyle block =
        pdfkit::BoxStyle{}.withBackground(carried ? carriedFill : paper).withBorder(pdfkit::Border{hairline, border});
    // Padding on the right only. The space of 5 above and below is given to each text column
    // instead, so the bar can touch the block's top and left edges.
    block.padding = QMarginsF(0, 0, 6, 0);
    return pdfkit::keepTogether(pdfkit::column(
        {pdfkit::box(
             pdfkit::row({bar, pdfkit::hspace(8), pdfkit::padding(dueColumn, QMarginsF(0, 5, 0, 5)), pdfkit::hspace(8),
                          pdfkit::expanded(pdfkit::padding(
                              pdfkit::column(text, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}),
                              QMarginsF(0, 5, 0, 5))),
                          pdfkit::hspace(6), pdfkit::padding(statusChip(record), QMarginsF(0, 5, 0, 5))},
                         pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
             block),
         pdfkit::vspace(5)}));
}

} // namespace
} // namespace site_visit_notes_pdf

pdfkit::Document siteVisitNotesDocument(const QList<ProjectActionItem> &carried, const ProgrammeTitleDefaults &defaults,
                                        const QList<ProjectActionItem> &visitRecords, const Project &project,
                                        const ProjectActionItem &visit, const QDateTime &builtAt) {
    using namespace site_visit_notes_pdf;
    // Both lists pass through the same filter first, so the groups, the carried marks and the
    // tests for emptiness below all work on the same records.
    const QList<ProjectActionItem> visitNotes = recordsForSiteNotes(visitRecords);
    const QList<ProjectActionItem> carriedNotes = recordsForSiteNotes(carried);
    // The owner groups mix carried and current records, so the ids tell them apart when they are
    // drawn. A record found in both lists is drawn as carried.
    QSet<QString> carriedIds;
    for (const ProjectActionItem &record : carriedNotes) {
        carriedIds.insert(record.id);
    }
    // Made from this visit's notes alone; the owner groups on the next line take both lists.
    const QList<site_visit_notes::CategoryGroup> categories = site_visit_notes::categoryGroups(visitNotes);
    const QList<site_visit_notes::OwnerGroup> owners = site_visit_notes::ownerGroups(carriedNotes, visitNotes);

    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4().withMargins(QMarginsF(36, 34, 36, 38));
    doc.title = QStringLiteral("Site notes - ") + site_visit_notes::headerTitle(visit);
    // The callbacks run when the PDF is built, after this function has returned, so they hold
    // copies; references to the parameters could dangle by then.
    doc.firstPageHeader = [defaults, project, visit, builtAt](const pdfkit::PageInfo &) {
        return header(defaults, project, visit, builtAt);
    };
    doc.footer = [](const pdfkit::PageInfo &page) { return footer(page); };
    doc.footerSpacing = 8;

    doc.body << summary(visit);
    // Without actions the band is left out as well, so no heading stands over an empty list.
    if (!owners.isEmpty()) {
        doc.body << sectionBand(QStringLiteral("Action list by owner"));
        // The sentence speaks of carried items, so it is printed only when there are some.
        if (!carriedNotes.isEmpty()) {
            doc.body << pdfkit::text(
                            QStringLiteral("Includes current meeting actions and unresolved items carried forward from "
                                           "earlier visits."),
                            plain(8.5))
                     << pdfkit::vspace(6);
        }
        for (const site_visit_notes::OwnerGroup &group : owners) {
            doc.body << pdfkit::text(group.owner, bold(11)) << pdfkit::vspace(4);
            for (const ProjectActionItem &record : group.records) {
                doc.body << actionBlock(record, carriedIds.contains(record.id));
            }
            doc.body << pdfkit::vspace(6);
        }
    }
    // Decided on the visit's own notes, after the action list is in place: a visit with no notes
    // and two carried actions prints those two and then this message.
    if (categories.isEmpty()) {
        doc.body << emptyBox(QStringLiteral("No site notes are linked to this visit."));
        return doc;
    }
    for (const site_visit_notes::CategoryGroup &group : categories) {
        // The break must come before the band. With less than 140 left on the page the section
        // starts on the next one, which keeps the band with the start of its records.
        doc.body << pdfkit::pageBreakUnlessRoom(sectionRoom) << sectionBand(group.heading);
        for (const ProjectActionItem &record : group.records) {
            doc.body << recordBlock(record);
        }
        doc.body << pdfkit::vspace(6);
    }
    return doc;
}

// The arguments are taken by value because the coroutine still needs them after its first wait,
// when references to a caller's temporaries might no longer hold.
QCoro::Task<QByteArray> buildSharedSiteVisitNotesPdf(QList<ProjectActionItem> carried, ProgrammeTitleDefaults defaults,
                                                     QList<ProjectActionItem> visitRecords, Project project,
                                                     ProjectActionItem visit) {
    // Awaited before anything is laid out or rendered, so the theme is ready when the document is
    // built.
    co_await pellorinPdfTheme();
    // The clock is read once, after the theme is ready, and that one time is what the header
    // prints as issued.
    pdfkit::Document doc =
        siteVisitNotesDocument(carried, defaults, visitRecords, project, visit, QDateTime::currentDateTime());
    // The document is moved into the builder, as it is not used again here.
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::reports
