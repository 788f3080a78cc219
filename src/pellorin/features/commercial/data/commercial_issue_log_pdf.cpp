/*
 * Lays out the register of commercial review links as a PDF. document() sorts a copy of the issue
 * log and turns each entry into a card, whose table takes one row per item and looks up the
 * statement's present line for it. The result is a description of pages with header and footer
 * callbacks; buildCommercialIssueLogPdf() awaits the theme, has the description composed and then
 * renders it to bytes. The statement itself is only read.
 */
#include "features/commercial/data/commercial_issue_log_pdf.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/instant.h"
#include "model/commercial/data/commercial_pdf_parts.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_statement_text.h"

#include <algorithm>

namespace pellorin::commercial {

namespace issue_log_pdf {
namespace {

using commercialpdf::bold;
using commercialpdf::cell;
using commercialpdf::plain;
using pdfkit::Block;
using pdfkit::Border;
using pdfkit::BoxStyle;
using pdfkit::CrossAlign;
using pdfkit::FlexOptions;
using pdfkit::MainAlign;
using pdfkit::PageInfo;
using pdfkit::Table;
using pdfkit::TableCell;
using pdfkit::TableColumn;
using pdfkit::TableRow;
using pdfkit::TableStyle;
using pdfkit::TextAlign;

// fromRgba() keeps the alpha part of the palette value, which the QColor constructor taking a QRgb
// ignores.
const QColor rule = QColor::fromRgba(docpalette::statement::rule);
const QColor slate = QColor::fromRgba(docpalette::statement::slate);

// Text made up only of spaces counts as missing and gives the fallback. The fallback itself is
// returned untrimmed.
QString textOr(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Section, item, description, request, omit and add come from the item as it was sent. The status,
// client and contractor columns follow the present line when it still exists and otherwise the
// item. The ten cells have to stay in the order of the labels in itemsTable().
TableRow itemRow(const CommercialDocument &statement, const CommercialIssueLogItem &item) {
    const std::optional<CommercialLine> line = issue_log_pdf::currentLine(statement, item);
    // Unlike the status columns, the reply time also falls back to the item when the line exists
    // but its own reply time is blank.
    const QString replied =
        line && !line->clientRespondedAt.trimmed().isEmpty() ? line->clientRespondedAt : item.clientRespondedAt;
    return TableRow({cell(item.section), cell(item.item), cell(item.description),
                     cell(issue_log_pdf::requestedLabel(item)), cell(item.omit), cell(item.add),
                     cell(line ? commercial::effectiveLineStatus(*line) : item.status),
                     cell(line ? commercial::clientResponseValue(line->clientStatus) : item.clientStatus),
                     cell(commercial::clientResponseDateAndOptionalTime(replied)),
                     cell(line ? commercial::issueContractorSummary(*line) : item.contractorComment)});
}

Block itemsTable(const CommercialDocument &statement, const QList<CommercialIssueLogItem> &items) {
    Table grid;
    // Relative widths, one for each label below and each cell of itemRow(). They add up to 11.1,
    // so the description with 2.0 takes about 18 percent of the table width.
    for (const qreal part : {1.0, 0.7, 2.0, 0.9, 0.8, 0.8, 1.0, 1.1, 1.0, 1.8}) {
        grid.columns << TableColumn::flex(part);
    }
    grid.style = TableStyle::ruled(0.5, rule);
    grid.style.text = plain(7.5);
    QList<TableCell> header;
    for (const char *label : {"Section", "Item", "Description", "Requested", "Omit", "Add", "Status", "Client status",
                              "Client replied", "Contractor approval / comment"}) {
        header << TableCell(QString::fromUtf8(label),
                            bold(7).withColour(QColor::fromRgba(docpalette::statement::onBand)));
    }
    grid.headerRows << TableRow(header).withBackground(QColor::fromRgba(docpalette::statement::band));
    for (const CommercialIssueLogItem &item : items) {
        grid.rows << issue_log_pdf::itemRow(statement, item);
    }
    return pdfkit::table(std::move(grid));
}

// Draws a filled band with the link's label, issue details and item count, and below it the table,
// all in one rounded frame. With blank names the second line ends in "by Contractor to Client".
Block entryCard(const CommercialDocument &statement, const CommercialIssueLogEntry &entry) {
    const QString issued = QStringLiteral("Issued ") + commercial::clientResponseDate(entry.issuedAt) +
                           QStringLiteral(" by ") +
                           issue_log_pdf::textOr(entry.issuedBy, QStringLiteral("Contractor")) +
                           QStringLiteral(" to ") + issue_log_pdf::textOr(entry.issuedTo, QStringLiteral("Client"));
    BoxStyle band = BoxStyle().withBackground(QColor::fromRgba(docpalette::statement::panelFill)).withPadding(8);
    // The text column takes the width left over beside the count, which has a fixed width of 90
    // and is aligned to the right.
    const Block head = pdfkit::box(
        pdfkit::row({pdfkit::expanded(pdfkit::column({pdfkit::text(entry.linkLabel, bold(11)), pdfkit::vspace(2),
                                                      pdfkit::text(issued, plain(8, slate))})),
                     pdfkit::box(pdfkit::text(QString::number(entry.items.size()) + QStringLiteral(" items"),
                                              bold(9).withAlign(TextAlign::Right)),
                                 BoxStyle().withWidth(90))},
                    FlexOptions{MainAlign::Start, CrossAlign::Center, 8}),
        band);
    BoxStyle frame = BoxStyle().withBorder(Border{0.6, rule});
    frame.radius = 6;
    return pdfkit::box(pdfkit::column({head, issue_log_pdf::itemsTable(statement, entry.items)}), frame);
}

} // namespace

// Searches on each call and returns a copy, so the result does not depend on the statement staying
// alive. An item whose line has been removed gives none, and itemRow() then uses the stored
// values.
std::optional<CommercialLine> currentLine(const CommercialDocument &statement, const CommercialIssueLogItem &item) {
    // The list holds pointers, so neither list of lines is copied for the search.
    for (const QList<CommercialLine> *lines : {&statement.provisionalSums, &statement.variations}) {
        for (const CommercialLine &line : *lines) {
            if (line.id == item.lineId) {
                return line;
            }
        }
    }
    return std::nullopt;
}

// Blank parts leave no stray separator: requester "Ann", no date and reference "4.2" give "Ann |
// B/Q 4.2".
QString requestedLabel(const CommercialIssueLogItem &item) {
    QStringList parts;
    if (!item.requestedBy.trimmed().isEmpty()) {
        parts << item.requestedBy.trimmed();
    }
    if (!item.requestedDate.trimmed().isEmpty()) {
        parts << item.requestedDate.trimmed();
    }
    if (!item.bqRef.trimmed().isEmpty()) {
        parts << QStringLiteral("B/Q ") + item.bqRef.trimmed();
    }
    return parts.join(QStringLiteral(" | "));
}

// Compares parsed times rather than text, unlike the sort in document(). Entries that cannot be
// parsed are skipped, so an empty log and one with no readable time both give none.
std::optional<QDate> earliestIssue(const CommercialDocument &statement) {
    std::optional<Instant> earliest;
    for (const CommercialIssueLogEntry &entry : statement.financialIssueLog) {
        const std::optional<Instant> issued = Instant::parse(entry.issuedAt);
        if (issued && (!earliest || *issued < *earliest)) {
            earliest = issued;
        }
    }
    if (!earliest) {
        return std::nullopt;
    }
    // The day is taken after conversion to local time: 23:30 UTC falls on the following day in a
    // zone one hour ahead.
    return earliest->toUtc().toLocalTime().date();
}

pdfkit::Document document(const CommercialIssueLogPdfRequest &request) {
    const Project &project = request.project;
    const QByteArray logo = commercialpdf::logoBytes(request.defaults.companyLogoBytes());
    // A copy, because the request is const and sorting works in place.
    QList<CommercialIssueLogEntry> entries = request.statement.financialIssueLog;
    // The times are compared as text, so blank ones come first. The stable sort keeps entries with
    // equal text in their logged order.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const CommercialIssueLogEntry &a, const CommercialIssueLogEntry &b) { return a.issuedAt < b.issuedAt; });
    const QString title = QStringLiteral("Commercial Links Sent");

    pdfkit::Document doc;
    doc.format = commercialpdf::pageFormat();
    doc.title = title;
    commercialpdf::HeaderOptions header;
    header.titleOverride = title;
    header.now = request.now;
    // The callbacks are stored in the returned document and used after this function has ended, so
    // they capture by value; references to these locals would dangle.
    doc.firstPageHeader = [project, logo, header](const PageInfo &) {
        return commercialpdf::pageHeader(project, logo, header);
    };
    doc.header = [project, title](const PageInfo &) {
        return commercialpdf::continuationHeader(project, QStringLiteral("All issued review links"), title);
    };
    doc.footer = [](const PageInfo &page) { return commercialpdf::pageFooter(page); };
    doc.body << pdfkit::text(QStringLiteral("Commercial Links Sent Register"), bold(15)) << pdfkit::vspace(4)
             << pdfkit::text(QStringLiteral("This register records each commercial review link sent to the client, "
                                            "the items included at the time, and the latest client and contractor "
                                            "response position."),
                             plain(9, issue_log_pdf::slate))
             << pdfkit::vspace(12);
    // An empty log still gives a complete page with this notice in place of the cards, and the
    // loop below then adds nothing.
    if (entries.isEmpty()) {
        BoxStyle empty = BoxStyle().withBorder(Border{0.6, issue_log_pdf::rule}).withPadding(12);
        empty.radius = 6;
        doc.body << pdfkit::box(
            pdfkit::text(QStringLiteral("No commercial review links have been recorded."), plain(9)), empty);
    }
    for (const CommercialIssueLogEntry &entry : entries) {
        doc.body << issue_log_pdf::entryCard(request.statement, entry) << pdfkit::vspace(12);
    }
    return doc;
}

} // namespace issue_log_pdf

// The request is taken by value so that it lives in the coroutine and is still valid after the
// first await. The document is composed only after the theme has been awaited, and is then moved
// into the renderer.
QCoro::Task<QByteArray> buildCommercialIssueLogPdf(CommercialIssueLogPdfRequest request) {
    co_await pellorinPdfTheme();
    pdfkit::Document doc = issue_log_pdf::document(request);
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

// Only the project name passes through fileSafe(); the suffix is fixed. The name holds no date, so
// each export of a project suggests the same one.
QString commercialIssueLogPdfFileName(const Project &project) {
    return commercial::fileSafe(project.projectName) + QStringLiteral("-commercial-links-sent.pdf");
}

} // namespace pellorin::commercial
