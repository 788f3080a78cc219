/*
 * Lays out a one-record PDF for either a formal submission or a potential event. Each builder
 * loads the PDF theme, turns its record into an `EventRecordContent`, and hands that to
 * `document`, which stacks header, title, notice, facts and sections over a repeating footer. Both
 * kinds therefore share one layout and differ only in their content. The helpers keep no state
 * beyond the constants below; what varies comes in through their parameters.
 */
#include "features/reports/data/project_event_record_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/pdfkit.h"

#include <QImage>

namespace pellorin::reports {

namespace project_event_record_pdf_service {
namespace {

const QColor ink = QColor::fromRgba(docpalette::eventRecord::ink);
const QColor muted = QColor::fromRgba(docpalette::eventRecord::muted);
const QColor frame = QColor::fromRgba(docpalette::eventRecord::frame);
const QColor shade = QColor::fromRgba(docpalette::eventRecord::shade);
const QColor statusTint = QColor::fromRgba(docpalette::eventRecord::statusTint);
const QColor statusInk = QColor::fromRgba(docpalette::eventRecord::statusInk);

// `QMarginsF` takes left, top, right, bottom, so the sides are 34 each, the top 28 and the bottom
// 32.
const QMarginsF pageMargins(34, 28, 34, 32);
constexpr qreal logoWidth = 110;
constexpr qreal logoHeight = 46;
constexpr qreal issuedWidth = 80;

const char *const factualNotice =
    "This is a factual project record, not a contractual notice. Where required, separately prepared formal "
    "correspondence will be supplied and should be reviewed in its original form.";

// The default colour reads `ink`, so `ink` has to be declared above this function.
pdfkit::TextStyle style(qreal size, bool bold = false, QColor colour = ink) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

// The thin rounded frame shared by the header and the section boxes; without a background the
// inside is left unfilled.
pdfkit::BoxStyle framed(qreal padding, std::optional<QColor> background = std::nullopt) {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, frame}).withPadding(padding);
    b.radius = 4;
    b.background = background;
    return b;
}

// Makes an absent value and a blank one look the same, so callers need only one emptiness test.
QString trimmedOf(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// A logo the image reader cannot decode is left out rather than failing the record.
std::optional<QByteArray> usableLogo(const ProgrammeTitleDefaults &defaults) {
    // The decoded image serves only as a test and is dropped; the caller gets the original bytes,
    // not a re-encoded copy.
    const std::optional<QByteArray> bytes = defaults.companyLogoBytes();
    if (!bytes || bytes->isEmpty() || QImage::fromData(*bytes).isNull()) {
        return std::nullopt;
    }
    return bytes;
}

// One row of up to three parts: the logo if usable, the project lines, and the issue date and
// time. Lines are collected first so that an absent job, client or company leaves no gap in the
// column.
pdfkit::Block headerBlock(const ProgrammeTitleDefaults &defaults, const Project &project, const QDateTime &issued) {
    QList<pdfkit::Block> lines;
    lines << pdfkit::text(project.projectName.trimmed(), style(13, true));
    const QString job = trimmedOf(project.jobNumber);
    // Job and client pass through `meaningful` rather than a plain emptiness test, so its rule
    // decides which values are worth printing.
    if (project_event_record::meaningful(job)) {
        lines << pdfkit::text(QStringLiteral("Job ") + job, style(8.5, false, muted));
    }
    const QString client = trimmedOf(project.clientName);
    if (project_event_record::meaningful(client)) {
        lines << pdfkit::text(QStringLiteral("Client: ") + client, style(8.5, false, muted));
    }
    if (!defaults.companyName.trimmed().isEmpty()) {
        lines << pdfkit::text(defaults.companyName.trimmed(), style(8.5, true));
    }
    const QString site = trimmedOf(project.siteAddress);
    // Unlike the lines above, the address is never dropped: a blank one is printed as not
    // recorded, so the reader can see that it is missing.
    lines << pdfkit::text(site.isEmpty() ? QStringLiteral("Site address not recorded") : site,
                          style(8.5, false, muted));

    QList<pdfkit::Block> cells;
    // The spacer is added together with the logo, so without a logo the project lines start at the
    // left edge.
    if (const auto logo = usableLogo(defaults)) {
        pdfkit::ImageOptions fit;
        fit.width = logoWidth;
        fit.height = logoHeight;
        fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        cells << pdfkit::box(pdfkit::image(*logo, fit), pdfkit::BoxStyle{}.withWidth(logoWidth)) << pdfkit::hspace(12);
    }
    // The project lines take the width that the logo and the issue column leave over.
    cells << pdfkit::expanded(pdfkit::column(lines, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}));
    // Date and time are formatted from the same `issued` value, so they describe one moment.
    cells << pdfkit::column(
        {pdfkit::text(QStringLiteral("Issued"), style(7.5, false, muted).withAlign(pdfkit::TextAlign::Right)),
         pdfkit::text(formatDateTimePattern(issued, u"dd MMM yyyy"),
                      style(9, true).withAlign(pdfkit::TextAlign::Right)),
         pdfkit::text(formatDateTimePattern(issued, u"HH:mm"),
                      style(8.5, false, muted).withAlign(pdfkit::TextAlign::Right))},
        pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2});
    // Wraps the issue column in its fixed width. This relies on that column being the last cell,
    // so anything appended between the two statements would be wrapped instead.
    cells.last() = pdfkit::box(cells.last(), pdfkit::BoxStyle{}.withWidth(issuedWidth));
    return pdfkit::box(pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 8}),
                       framed(10));
}

// The names expand and push the status label to the right edge, where it is centred against their
// height. The second line joins reference and title, as in "R-7 | Late access".
pdfkit::Block titleBlock(const EventRecordContent &content) {
    pdfkit::BoxStyle label = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{0.6, statusInk});
    label.background = statusTint;
    label.radius = 3;
    label.padding = QMarginsF(8, 4, 8, 4);
    const pdfkit::Block status = pdfkit::box(pdfkit::text(content.status, style(9, true, statusInk)), label);
    const pdfkit::Block names =
        pdfkit::column({pdfkit::text(content.documentName, style(22, true)),
                        pdfkit::text(content.reference + QStringLiteral(" | ") + content.recordTitle, style(13, true))},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 4});
    return pdfkit::row({pdfkit::expanded(names), status},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 12});
}

pdfkit::Block noticeBlock() {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBackground(shade).withPadding(9);
    b.radius = 4;
    // The notice is a plain `char` literal, so it is decoded as UTF-8 here.
    return pdfkit::box(pdfkit::text(QString::fromUtf8(factualNotice), style(8.5, false, ink)), b);
}

pdfkit::Block factsTable(const QList<EventRecordFact> &facts) {
    pdfkit::Table t;
    // Labels and values share the width as 1.05 to 2.3, about 31% to 69%.
    t.columns = {pdfkit::TableColumn::flex(1.05), pdfkit::TableColumn::flex(2.3)};
    t.style = pdfkit::TableStyle::ruled(0.6, frame);
    t.style.text = style(8.5);
    t.style.cellPadding = QMarginsF(6, 4, 6, 4);
    for (const EventRecordFact &fact : facts) {
        // Only the label cell sets its own style and shading; the value cell relies on the table's
        // text style.
        t.rows.append(pdfkit::TableRow(
            {pdfkit::TableCell(fact.label, style(8.5, true)).withBackground(shade), pdfkit::TableCell(fact.value)}));
    }
    return pdfkit::table(t);
}

pdfkit::Block sectionBlock(const EventRecordSection &section) {
    pdfkit::TextStyle body = style(9);
    body.lineSpacing = 1.5;
    return pdfkit::box(pdfkit::column({pdfkit::text(section.title, style(9, true)), pdfkit::text(section.body, body)},
                                      pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 4}),
                       framed(9));
}

// Called with the page's own number and the total, giving for example "Page 2 of 3". The left text
// is held to one line so that a long project name cannot make the footer taller.
pdfkit::Block footer(const QString &left, const pdfkit::PageInfo &page) {
    return pdfkit::column(
        {pdfkit::divider(0.5, frame), pdfkit::vspace(4),
         pdfkit::row({pdfkit::expanded(pdfkit::text(left, style(7, false, muted).withMaxLines(1))),
                      pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                                   style(7, false, muted))},
                     pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 8})});
}

} // namespace
} // namespace project_event_record_pdf_service

// Builds the description of the document only; nothing is rendered here. Both builders await the
// theme before calling it.
pdfkit::Document ProjectEventRecordPdfService::document(const ProgrammeTitleDefaults &defaults, const Project &project,
                                                        const EventRecordContent &content, const QDateTime &issued) {
    using namespace project_event_record_pdf_service;
    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4().withMargins(pageMargins);
    doc.title = content.documentName + QStringLiteral(" ") + content.reference;
    const QString footerText = project.projectName.trimmed() + QStringLiteral(" | ") + content.reference +
                               QStringLiteral(" | ") + content.documentName;
    // `footerText` is captured by value because the callback outlives this function: it is stored
    // in the returned document and used once page numbers are known.
    doc.footer = [footerText](const pdfkit::PageInfo &page) { return footer(footerText, page); };
    doc.footerSpacing = 10;

    doc.body << headerBlock(defaults, project, issued) << pdfkit::vspace(16) << titleBlock(content)
             << pdfkit::vspace(12) << noticeBlock() << pdfkit::vspace(12);
    // The table and the space after it are added together, so a record without facts leaves no
    // double gap before the sections.
    if (!content.facts.isEmpty()) {
        doc.body << factsTable(content.facts) << pdfkit::vspace(12);
    }
    for (const EventRecordSection &section : content.sections) {
        doc.body << sectionBlock(section) << pdfkit::vspace(8);
    }
    return doc;
}

// Parameters are taken by value because the coroutine can suspend at its first `co_await`;
// references to a caller's temporaries could dangle by the time it resumes.
QCoro::Task<QByteArray> ProjectEventRecordPdfService::buildFormalSubmissionRecord(ProgrammeTitleDefaults defaults,
                                                                                  Project project,
                                                                                  ProjectFormalSubmissionRecord record,
                                                                                  std::optional<QDateTime> issued) {
    co_await pellorinPdfTheme();
    pdfkit::Document doc = document(defaults, project, formalSubmissionRecordContent(record),
                                    issued.value_or(QDateTime::currentDateTime()));
    // The document is moved into the build, so `doc` must not be used afterwards.
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

// Follows the same steps as the formal submission, with the content taken from an action item.
// Here the item comes before the project in the parameters.
QCoro::Task<QByteArray> ProjectEventRecordPdfService::buildPotentialEventRecord(ProgrammeTitleDefaults defaults,
                                                                                ProjectActionItem item, Project project,
                                                                                std::optional<QDateTime> issued) {
    co_await pellorinPdfTheme();
    pdfkit::Document doc =
        document(defaults, project, potentialEventRecordContent(item), issued.value_or(QDateTime::currentDateTime()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::reports
