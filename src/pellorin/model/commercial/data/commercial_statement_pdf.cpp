/*
 * Turns a project and its commercial document into the financial statement PDF, in an internal and
 * a client-review form. commercialstatementpdf::document computes the totals once, selects the
 * lines for each register and appends blocks to the body in print order; the sp helpers build
 * those blocks and share only constants. The client-review flag has to reach the columns, header
 * row, line rows and subtotal row alike, since it adds two cells to each.
 * buildCommercialStatementPdf awaits the theme and then renders that document. The mobile entry
 * point first makes a client view from raw JSON and ends in the same call.
 */
#include "model/commercial/data/commercial_statement_pdf.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "model/commercial/data/commercial_pdf_parts.h"
#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/commercial/domain/statement_selection.h"
#include "model/company/data/programme_defaults_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace pellorin {

namespace {

using commercialpdf::bold;
using commercialpdf::cell;
using commercialpdf::plain;
using pdfkit::Block;
using pdfkit::Border;
using pdfkit::box;
using pdfkit::BoxStyle;
using pdfkit::buildPdf;
using pdfkit::column;
using pdfkit::CrossAlign;
using pdfkit::divider;
using pdfkit::Document;
using pdfkit::expanded;
using pdfkit::FlexOptions;
using pdfkit::FormField;
using pdfkit::formField;
using pdfkit::MainAlign;
using pdfkit::pageBreak;
using pdfkit::pageBreakUnlessRoom;
using pdfkit::PageInfo;
using pdfkit::row;
using pdfkit::Table;
using pdfkit::table;
using pdfkit::TableCell;
using pdfkit::TableColumn;
using pdfkit::TableRow;
using pdfkit::TableStyle;
using pdfkit::text;
using pdfkit::TextAlign;
using pdfkit::TextStyle;
using pdfkit::vspace;

const QColor spRule = QColor::fromRgba(docpalette::statement::rule);
const QColor spPanel = QColor::fromRgba(docpalette::statement::panelFill);
const QColor spBand = QColor::fromRgba(docpalette::statement::band);
const QColor spOnBand = QColor::fromRgba(docpalette::statement::onBand);
const QColor spSlate = QColor::fromRgba(docpalette::statement::slate);

// Decides two things in spLineRow: the prefix of the form-field names, by way of spSectionName,
// and whether descriptionWithRequest is told that the line is a variation.
enum class SpSection { provisionalSums, variations };

QString spMoney(double amount) { return commercial::moneyText(std::abs(amount) < 0.005 ? 0.0 : amount); }
// moneyValue takes JSON, so the text is wrapped first. Breakdown quantities go through this parser
// too, not only amounts of money.
double spParse(const QString &text) { return commercial::moneyValue(QJsonValue(text)); }

Block spHeading(const QString &title) { return text(title, bold(13)); }

BoxStyle spFrame() {
    BoxStyle style = BoxStyle().withBorder(Border{0.6, spRule}).withPadding(10);
    style.radius = 6;
    return style;
}

// The dark flag switches ink and background together, which keeps the text legible on the band.
// Being expanded, the tiles share the row's width, and the one-line limit stops a long amount from
// wrapping.
Block spMetric(const QString &label, const QString &value, bool dark) {
    const QColor ink = dark ? spOnBand : QColor::fromRgba(docpalette::statement::ink);
    BoxStyle style = BoxStyle().withBackground(dark ? spBand : spPanel).withPadding(8);
    style.radius = 5;
    return expanded(box(column({text(label, bold(8).withColour(ink)), vspace(3),
                                text(value, bold(11).withColour(ink).withMaxLines(1))}),
                        style));
}

// The potential net is the contract sum plus both movements: 100,000 with 5,000 approved and 2,000
// pending gives 107,000. The gross figure comes from CommercialTotals and is the one dark tile.
Block spTotalsBand(const CommercialTotals &totals) {
    return row({spMetric(QStringLiteral("Contract sum net"), spMoney(totals.contractSum), false),
                spMetric(QStringLiteral("Approved movement"), spMoney(totals.approvedMovement), false),
                spMetric(QStringLiteral("Pending review value"), spMoney(totals.pendingMovement), false),
                spMetric(QStringLiteral("Potential net excl. VAT"),
                         spMoney(totals.contractSum + totals.approvedMovement + totals.pendingMovement), false),
                spMetric(QStringLiteral("Potential gross incl. VAT"), spMoney(totals.grossTotal()), true)},
               FlexOptions{MainAlign::Start, CrossAlign::Stretch, 8});
}

TableStyle spBoxTableStyle() {
    TableStyle style = TableStyle::ruled(0.5, spRule);
    style.text = plain(8);
    style.headerText = bold(8);
    style.headerBackground = spPanel;
    return style;
}

// Each package's invoiced sum is found by going through all valuation entries again and comparing
// resolved ids, so the entries need no particular order. An entry whose resolved id matches no
// listed package is counted in none of the rows.
Block spWorkPackageSummary(const Project &project, const CommercialDocument &statement) {
    const auto invoicedFor = [&](const QString &id) {
        double sum = 0;
        for (const CommercialValuationEntry &entry : statement.valuationEntries) {
            if (commercial::resolvedWorkPackage(entry, project) == id) {
                sum += spParse(entry.value);
            }
        }
        return sum;
    };
    Table grid;
    grid.columns = {TableColumn::flex(2), TableColumn::flex(1, TextAlign::Right),
                    TableColumn::flex(1, TextAlign::Right), TableColumn::flex(1, TextAlign::Right)};
    grid.style = spBoxTableStyle();
    grid.headerRows << TableRow(QList<TableCell>{"Work package", "Authorised", "Net invoiced", "Agreed outstanding"});
    for (const ProjectFinancialStatement &financial : statement.financialStatements) {
        const double invoiced = invoicedFor(financial.id);
        // The outstanding value stops at zero: 10,000 authorised with 12,500 invoiced shows 0, not
        // -2,500, while 4,000 invoiced shows 6,000.
        grid.rows << TableRow({financial.name, spMoney(financial.authorisedValue), spMoney(invoiced),
                               spMoney(std::max(0.0, financial.authorisedValue - invoiced))});
    }
    return box(column({spHeading(QStringLiteral("Funding Package Position")), vspace(8), table(std::move(grid))}),
               spFrame());
}

// The returned text becomes part of the PDF field names, so changing it renames the client fields
// in every statement built afterwards.
QString spSectionName(SpSection section) {
    return section == SpSection::provisionalSums ? QStringLiteral("provisionalSums") : QStringLiteral("variations");
}

// The list is built on the first call and then shared by all the drop-downs. The preselected entry
// comes from commercial::clientResponseValue, so the wording here has to be kept in step with what
// that function returns.
const QStringList &spClientOptions() {
    static const QStringList options{QStringLiteral("Pending"),
                                     QStringLiteral("Approved"),
                                     QStringLiteral("Disputed"),
                                     QStringLiteral("Rejected"),
                                     QStringLiteral("Needs clarification"),
                                     QStringLiteral("Breakdown requested")};
    return options;
}

// The padding of 1 at top and bottom leaves 22 of the box's height of 24, and both client fields
// have to fit into that.
BoxStyle spFieldLook() {
    BoxStyle look = BoxStyle()
                        .withBackground(QColor::fromRgba(docpalette::statement::fieldFill))
                        .withBorder(Border{0.5, QColor::fromRgba(docpalette::statement::fieldBorder)})
                        .withHeight(24);
    look.padding = QMarginsF(2, 1, 2, 1);
    look.radius = 2;
    return look;
}

// The client's comment: a text field under its caption in the amber box.
Block spClientField(const QString &name, const QString &comment) {
    const QString value = comment.trimmed();
    return box(column({text(QStringLiteral("Client comment"),
                            plain(6.5, QColor::fromRgba(docpalette::statement::fieldCaption))),
                       formField(FormField::text(name, value, 7), 13)}),
               spFieldLook());
}

// The client's answer: a drop-down of the six answers in the same box.
Block spClientStatusField(const QString &name, const QString &clientStatus) {
    return box(column({formField(FormField::choice(name, spClientOptions(),
                                                   commercial::clientResponseValue(clientStatus), 6.8),
                                 16, 88)},
                      FlexOptions{MainAlign::Center, CrossAlign::Start, 0}),
               spFieldLook());
}

// Gives ten columns, or twelve for client review; number and order must match spTableHeader,
// spLineRow and spSubtotalRow. The figures are shares of the width, not points: the ten add up to
// 10.45, so the description's 2.2 is about 21 per cent of the table, and about 16 per cent of
// 13.55 once the two client columns join.
QList<TableColumn> spColumnWidths(bool forClientReview) {
    QList<TableColumn> columns{TableColumn::flex(0.55),
                               TableColumn::flex(2.2),
                               TableColumn::flex(0.8),
                               TableColumn::flex(0.6),
                               TableColumn::flex(0.7),
                               TableColumn::flex(0.9, TextAlign::Right),
                               TableColumn::flex(0.9, TextAlign::Right),
                               TableColumn::flex(0.9, TextAlign::Right),
                               TableColumn::flex(1.1),
                               TableColumn::flex(1.8)};
    if (forClientReview) {
        columns << TableColumn::flex(2.0) << TableColumn::flex(1.1);
    }
    return columns;
}

// Eight labels are common to both forms. The ninth and tenth stand over the same cells but are
// worded for the reader, and client review adds two more, which makes ten or twelve.
TableRow spTableHeader(bool forClientReview) {
    QStringList labels{QStringLiteral("Item"), QStringLiteral("Description"), QStringLiteral("B/Q Ref"),
                       QStringLiteral("Qty"),  QStringLiteral("Unit"),        QStringLiteral("Rate"),
                       QStringLiteral("Omit"), QStringLiteral("Add")};
    if (forClientReview) {
        labels << QStringLiteral("Current position") << QStringLiteral("Contractor / response journal")
               << QStringLiteral("Client comment / dispute") << QStringLiteral("Client response");
    } else {
        labels << QStringLiteral("Status") << QStringLiteral("Commercial comments / response journal");
    }
    QList<TableCell> cells;
    for (const QString &label : labels) {
        // The light ink is set on each cell because the dark band is the background of this row
        // alone, and spSection gives its table no header style.
        cells << TableCell(label, bold(7.5).withColour(spOnBand));
    }
    return TableRow(cells).withBackground(spBand);
}

TableRow spLineRow(bool forClientReview, const CommercialLine &line, SpSection section) {
    // The client copy parses the omit and add texts as entered, while the internal one has
    // effectiveOmit and effectiveAdd work the amounts out from the whole line.
    const double omit = forClientReview ? spParse(line.omit) : commercial::effectiveOmit(line);
    const double add = forClientReview ? spParse(line.add) : commercial::effectiveAdd(line);
    // Ten cells in the order of spColumnWidths. Item, reference, quantity and unit appear as
    // entered, or as "-" when blank, whereas the rate is parsed and formatted again.
    QList<TableCell> cells{cell(line.item),
                           cell(commercial::descriptionWithRequest(line, section == SpSection::variations)),
                           cell(line.bqRef),
                           cell(line.quantity),
                           cell(line.unit),
                           cell(spMoney(spParse(line.rate))),
                           cell(spMoney(omit)),
                           cell(spMoney(add)),
                           cell(commercial::effectiveLineStatus(line)),
                           cell(commercial::commentsWithClientResponse(line))};
    if (forClientReview) {
        // Section name and line id together keep the field names apart: the variation with id 7
        // gets variations_7_client_comment and variations_7_client_status, and a provisional sum
        // with the same id starts with provisionalSums_7 instead. Within one section the ids must
        // be unique, or two rows would use the same names.
        const QString prefix = spSectionName(section) + QLatin1Char('_') + QString::number(line.id);
        cells << TableCell(spClientField(prefix + QStringLiteral("_client_comment"), line.clientComment))
              << TableCell(spClientStatusField(prefix + QStringLiteral("_client_status"), line.clientStatus));
    }
    return TableRow(cells);
}

// Label, five blanks, omit, add, a blank and the net make the ten cells, with two more blanks for
// client review. The blanks print as "-", because cell() replaces empty text. The net is adds less
// omits: adds of 2,000 and omits of 1,200 give 800, and larger omits give a negative net.
TableRow spSubtotalRow(const commercial::SectionTotals &totals, bool forClientReview) {
    QList<TableCell> cells{cell(QStringLiteral("Sub total"), true)};
    for (int i = 0; i < 5; ++i) {
        cells << cell(QString());
    }
    cells << cell(spMoney(totals.omitTotal), true) << cell(spMoney(totals.addTotal), true) << cell(QString())
          << cell(QStringLiteral("Net ") + spMoney(totals.addTotal - totals.omitTotal), true);
    if (forClientReview) {
        cells << cell(QString()) << cell(QString());
    }
    return TableRow(cells).withBackground(QColor::fromRgba(docpalette::statement::subtotalFill));
}

// The totals are handed in and not summed from the lines here, so the caller must pass totals that
// belong to exactly these lines.
Block spSection(bool forClientReview, const QList<CommercialLine> &lines, SpSection section, const QString &title,
                const commercial::SectionTotals &totals) {
    Table grid;
    grid.columns = spColumnWidths(forClientReview);
    grid.style = TableStyle::ruled(0.5, spRule);
    grid.style.text = plain(7.5);
    grid.style.cellPadding = QMarginsF(3, 3, 3, 3);
    grid.headerRows << spTableHeader(forClientReview);
    for (const CommercialLine &line : lines) {
        grid.rows << spLineRow(forClientReview, line, section);
    }
    grid.rows << spSubtotalRow(totals, forClientReview);
    return column({spHeading(title), vspace(6), table(std::move(grid))});
}

// Each optional part brings its own spacer, so a line without items, notes or files leaves no
// empty gap in the card.
Block spBreakdownCard(const CommercialLine &line) {
    const QString description = line.description.trimmed();
    QList<Block> parts{text(line.item + QStringLiteral(" - ") +
                                (description.isEmpty() ? QStringLiteral("Commercial statement item") : description),
                            bold(10))};
    if (!line.breakdownItems.isEmpty()) {
        Table grid;
        // Five columns are as wide as their text, and the description takes whatever is left.
        grid.columns = {TableColumn::content(),
                        TableColumn::flex(1),
                        TableColumn::content(TextAlign::Right),
                        TableColumn::content(),
                        TableColumn::content(TextAlign::Right),
                        TableColumn::content(TextAlign::Right)};
        grid.style = TableStyle::ruled(0.5, spRule);
        grid.style.text = plain(7.5);
        grid.style.headerText = bold(7.5);
        grid.style.headerBackground = QColor::fromRgba(docpalette::statement::breakdownHeader);
        grid.headerRows << TableRow(QList<TableCell>{"Category", "Description", "Qty", "Unit", "Rate", "Total"});
        for (const CommercialBreakdownItem &item : line.breakdownItems) {
            // The row total is worked out here as quantity times rate, so 12 at 35.50 shows
            // 426.00. The total under the table is not the sum of these rows but comes from
            // commercial::breakdownTotal for the line.
            const double rate = spParse(item.rate);
            grid.rows << TableRow({cell(item.category), cell(item.description), cell(item.quantity), cell(item.unit),
                                   cell(spMoney(rate)), cell(spMoney(spParse(item.quantity) * rate))});
        }
        parts << vspace(6) << table(std::move(grid));
    }
    // Printed even when the line has no breakdown items and the table is therefore missing.
    parts << vspace(6)
          << text(QStringLiteral("Breakdown total ") + spMoney(commercial::breakdownTotal(line)),
                  bold(9).withAlign(TextAlign::Right));
    if (!line.breakdownNotes.trimmed().isEmpty()) {
        parts << vspace(4) << text(line.breakdownNotes.trimmed(), plain(8));
    }
    if (!line.breakdownAttachments.isEmpty()) {
        QStringList names;
        for (const CommercialAttachment &file : line.breakdownAttachments) {
            names << file.fileName;
        }
        parts << vspace(4) << text(QStringLiteral("Supporting files: ") + names.join(QStringLiteral(", ")), plain(8));
    }
    BoxStyle style = BoxStyle()
                         .withBackground(QColor::fromRgba(docpalette::statement::breakdownFill))
                         .withBorder(Border{0.6, QColor::fromRgba(docpalette::statement::breakdownBorder)})
                         .withPadding(10);
    style.radius = 6;
    return column({box(column(parts), style), vspace(7)});
}

// The heading is added whatever the list holds, so document() calls this only when at least one
// line has an issued breakdown.
Block spCommercialBreakdowns(const QList<CommercialLine> &lines) {
    QList<Block> parts{spHeading(QStringLiteral("Submitted Cost Breakdowns")), vspace(8)};
    for (const CommercialLine &line : lines) {
        parts << spBreakdownCard(line);
    }
    return column(parts);
}

// The fixed British locale keeps the month names English whatever the machine's language, but the
// time is shown in the machine's own time zone. An empty list gives an empty text, so the callers
// test for files before they write a caption.
QString spAttachmentList(const QList<CommercialAttachment> &files) {
    QStringList items;
    for (const CommercialAttachment &file : files) {
        items << file.fileName + QStringLiteral(" (") +
                     QLocale(QLocale::English, QLocale::UnitedKingdom)
                         .toString(file.uploadedInstant().toUtc().toLocalTime(), QStringLiteral("dd MMM yyyy HH:mm")) +
                     QStringLiteral(")");
    }
    return items.join(QStringLiteral("; "));
}

Block spVariationEvidenceRegister(const QList<CommercialLine> &variations) {
    QList<Block> parts{spHeading(QStringLiteral("Variation Evidence Register")), vspace(3),
                       text(QStringLiteral("Documents retained where the breakdown or approval was exchanged outside "
                                           "the Pellorin client link."),
                            plain(8, spSlate)),
                       vspace(8)};
    for (const CommercialLine &line : variations) {
        // The trimmed bill reference names the card, and the item number steps in when that
        // reference is blank.
        const QString reference = line.bqRef.trimmed().isEmpty() ? line.item : line.bqRef.trimmed();
        const QString description = line.description.trimmed();
        QList<Block> card{text(reference + QStringLiteral(" \u2014 ") +
                                   (description.isEmpty() ? QStringLiteral("Variation") : description),
                               bold(10))};
        if (!line.externalBreakdownAttachments.isEmpty()) {
            card << vspace(4)
                 << text(QStringLiteral("Breakdown supplied: ") + spAttachmentList(line.externalBreakdownAttachments),
                         plain(8));
        }
        if (!line.approvalEvidenceAttachments.isEmpty()) {
            // The gap is 4 below the card's heading but 3 below a line of supplied breakdowns, so
            // the two evidence lines sit closer together.
            card << vspace(line.externalBreakdownAttachments.isEmpty() ? 4 : 3)
                 << text(QStringLiteral("Client approval evidence: ") +
                             spAttachmentList(line.approvalEvidenceAttachments),
                         plain(8));
        }
        parts << box(column(card), spFrame()) << vspace(6);
    }
    return column(parts);
}

Block spValuationSchedule(const Project &project, const CommercialDocument &statement) {
    Table grid;
    grid.columns = {TableColumn::flex(1.6), TableColumn::flex(2), TableColumn::flex(1),
                    TableColumn::flex(1, TextAlign::Right)};
    grid.style = spBoxTableStyle();
    grid.headerRows << TableRow(QList<TableCell>{"Work package", "Description", "Date", "Net value"});
    for (const CommercialValuationEntry &entry : statement.valuationEntries) {
        const QString package = commercial::resolvedWorkPackage(entry, project);
        // This general name stays when the entry's resolved package is not among the statements;
        // otherwise the first one with that id supplies the name.
        QString name = QStringLiteral("Project financial statement");
        for (const ProjectFinancialStatement &financial : statement.financialStatements) {
            if (financial.id == package) {
                name = financial.name;
                break;
            }
        }
        // The date is text and is printed as entered, without being parsed, so its format is
        // whatever was stored. Entries keep the document's order and are not sorted by date.
        grid.rows << TableRow({name,
                               entry.description.trimmed().isEmpty() ? QStringLiteral("Valuation") : entry.description,
                               entry.date.trimmed().isEmpty() ? QStringLiteral("Date not set") : entry.date,
                               spMoney(spParse(entry.value))});
    }
    return box(
        column({spHeading(QStringLiteral("Applications, Valuations & Invoices")), vspace(8), table(std::move(grid))}),
        spFrame());
}

// The box of fixed width puts the amounts under one another at the right edge, however long the
// labels are.
Block spTotalLine(const QString &label, double amount, bool isBold = false) {
    const TextStyle style = isBold ? bold(10) : plain(9);
    return row({expanded(text(label, style)),
                box(text(spMoney(amount), style.withAlign(TextAlign::Right)), BoxStyle().withWidth(160))},
               FlexOptions{MainAlign::Start, CrossAlign::Center, 8});
}

// Omits and adds are each summed over provisional sums and variations. The approved final account
// is the contract sum plus the approved movement only, so 100,000 with 5,000 approved and 2,000
// pending shows 105,000 there. The VAT rate is printed as a percentage: a vatRate of 20 gives "VAT
// 20.00%", and one held as 0.2 would give "VAT 0.20%".
Block spGrandTotals(const CommercialTotals &totals) {
    return box(
        column({spHeading(QStringLiteral("Account Reconciliation")), vspace(8),
                spTotalLine(QStringLiteral("Contract sum net excl. VAT"), totals.contractSum),
                spTotalLine(QStringLiteral("Total omits"),
                            totals.provisionalSumTotals.omitTotal + totals.variationTotals.omitTotal),
                spTotalLine(QStringLiteral("Total adds"),
                            totals.provisionalSumTotals.addTotal + totals.variationTotals.addTotal),
                spTotalLine(QStringLiteral("Approved movement"), totals.approvedMovement),
                spTotalLine(QStringLiteral("Pending review value"), totals.pendingMovement),
                spTotalLine(QStringLiteral("Approved final account excl. VAT"),
                            totals.contractSum + totals.approvedMovement),
                spTotalLine(QStringLiteral("Current valuation / net invoiced"), totals.netInvoiced),
                spTotalLine(QStringLiteral("Agreed outstanding excl. VAT"), totals.agreedOutstanding()),
                spTotalLine(QStringLiteral("Potential final account excl. VAT"), totals.potentialFinalAccount()),
                spTotalLine(QStringLiteral("VAT ") + QString::number(totals.vatRate, 'f', 2) + QStringLiteral("%"),
                            totals.vatValue()),
                divider(0.6, spRule, 8),
                spTotalLine(QStringLiteral("Potential gross incl. VAT"), totals.grossTotal(), true)},
               FlexOptions{MainAlign::Start, CrossAlign::Stretch, 4}),
        spFrame());
}

// Estimates the height a register should find on the page before it starts: 3 lines ask for 95 +
// 66 = 161, and 12 or more for 359. Without the cap, 21 lines would ask for 557, more than the 551
// points that landscape A4 leaves between its margins, though a long table has to run over several
// pages anyway.
qreal spRegisterRoom(qsizetype lines) { return 95 + 22 * qreal(std::min<qsizetype>(lines, 12)); }

} // namespace

namespace commercialstatementpdf {

// Only collects blocks and header functions. Waiting for the theme and rendering are left to
// buildCommercialStatementPdf, so this part needs no coroutine.
Document document(const CommercialStatementPdfRequest &request) {
    const bool forClient = request.forClientReview;
    const CommercialDocument &statement = request.statement;
    const Project &project = request.project;
    // Taken from the whole statement before any line is filtered, so hiding unpriced allowances
    // changes neither the totals band nor the reconciliation.
    const CommercialTotals totals = CommercialTotals::from(project, statement);
    QList<CommercialLine> shown;
    for (const CommercialLine &line : statement.provisionalSums) {
        // A client copy always filters, whatever hideUnpricedProvisionalSums says; an internal one
        // does so only on request. Variations do not pass through this test.
        if ((!request.hideUnpricedProvisionalSums && !forClient) ||
            commercial::isClientReviewableProvisionalSum(line)) {
            shown << line;
        }
    }
    const QByteArray logo = commercialpdf::logoBytes(request.defaults.companyLogoBytes());
    const QString label = commercial::statementLabel(statement);
    const QString title = forClient ? QStringLiteral("Client Review Financial Statement")
                                    : QStringLiteral("Commercial Financial Statement");

    Document doc;
    doc.format = commercialpdf::pageFormat();
    doc.title = title;
    // titleOverride stays unset, so pageHeader picks the first-page title from the flag itself.
    // Its two wordings repeat those chosen for title above, and a change to one place needs the
    // same change in the other.
    commercialpdf::HeaderOptions header;
    header.forClientReview = forClient;
    header.statementLabel = label;
    header.now = request.now;
    // These functions run when the finished Document is rendered, after this one has returned, so
    // they hold copies; references to logo, header, label or title would dangle by then.
    doc.firstPageHeader = [project, logo, header](const PageInfo &) {
        return commercialpdf::pageHeader(project, logo, header);
    };
    doc.header = [project, label, title](const PageInfo &) {
        return commercialpdf::continuationHeader(project, label, title);
    };
    doc.footer = [](const PageInfo &page) { return commercialpdf::pageFooter(page); };

    doc.body << spTotalsBand(totals) << vspace(12);
    if (!statement.financialStatements.isEmpty()) {
        doc.body << spWorkPackageSummary(project, statement) << vspace(14);
    }
    if (!shown.isEmpty()) {
        // The subtotal is computed from the shown lines and not taken from
        // totals.provisionalSumTotals, so that it agrees with the rows printed above it.
        doc.body << pageBreakUnlessRoom(spRegisterRoom(shown.size()))
                 << spSection(forClient, shown, SpSection::provisionalSums, QStringLiteral("Allowances Register"),
                              commercial::SectionTotals::from(shown))
                 << vspace(14);
    }
    // The one register added without a test for lines: with no variations it still prints its
    // header and a subtotal row, and asks for 95 points of room.
    doc.body << pageBreakUnlessRoom(spRegisterRoom(statement.variations.size()))
             << spSection(forClient, statement.variations, SpSection::variations,
                          QStringLiteral("Change Control Register"), totals.variationTotals)
             << vspace(14);
    QList<CommercialLine> issued;
    // Goes through allLines() and not the shown list, so the filter on unpriced allowances does
    // not take away a breakdown card.
    for (const CommercialLine &line : statement.allLines()) {
        if (commercial::hasIssuedBreakdown(line)) {
            issued << line;
        }
    }
    if (!issued.isEmpty()) {
        doc.body << pageBreakUnlessRoom(190) << spCommercialBreakdowns(issued) << vspace(14);
    }
    QList<CommercialLine> evidenced;
    for (const CommercialLine &line : statement.variations) {
        // Either kind of file is enough. This test also ensures that no card in the evidence
        // register consists of a heading alone.
        if (!line.externalBreakdownAttachments.isEmpty() || !line.approvalEvidenceAttachments.isEmpty()) {
            evidenced << line;
        }
    }
    if (!evidenced.isEmpty()) {
        doc.body << pageBreakUnlessRoom(190) << spVariationEvidenceRegister(evidenced) << vspace(14);
    }
    if (!statement.valuationEntries.isEmpty()) {
        doc.body << pageBreakUnlessRoom(170) << spValuationSchedule(project, statement) << vspace(14);
    }
    // This break does not depend on the room left, so the reconciliation opens a new page and
    // closes the document.
    doc.body << pageBreak() << spGrandTotals(totals);
    return doc;
}

} // namespace commercialstatementpdf

// The request is taken by value because the coroutine can suspend at the theme; its own copy then
// outlives whatever the caller passed. The theme is awaited ahead of every step that builds or
// renders blocks, and that order has to stay.
QCoro::Task<QByteArray> buildCommercialStatementPdf(CommercialStatementPdfRequest request) {
    co_await pellorinPdfTheme();
    Document doc = commercialstatementpdf::document(request);
    co_return co_await buildPdf(std::move(doc));
}

// The two names are cleaned one by one, so the hyphens and the ending added here stay as written.
// The label comes from the caller and is not derived from a document.
QString commercialStatementPdfFileName(const Project &project, const QString &statementLabel) {
    return commercial::fileSafe(project.projectName) + QLatin1Char('-') + commercial::fileSafe(statementLabel) +
           QStringLiteral("-financial-statement.pdf");
}

namespace {

// Every line of the copy shows no issued breakdown.
void spClearIssuedBreakdowns(QJsonObject &document, const QString &key) {
    // A missing key or one that holds no array returns here, before the insert below could add it
    // to the document.
    const QJsonValue value = document.value(key);
    if (!value.isArray()) {
        return;
    }
    QJsonArray lines = value.toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isObject()) {
            QJsonObject line = lines.at(i).toObject();
            line.insert(QStringLiteral("breakdown_issued_at"), QString());
            // Qt's JSON types are values, so line and lines are copies: the changed line has to go
            // back into the array, and the array into the document, or the edit would be lost.
            // Entries that are not objects stay as they are, in their places.
            lines.replace(i, line);
        }
    }
    document.insert(key, lines);
}

} // namespace

// All arguments are taken by value, since the coroutine can suspend while the defaults load and
// while the PDF is built.
QCoro::Task<QByteArray> buildMobileClientFinancialStatementPdf(std::optional<QString> financialStatementId,
                                                               bool includeBreakdowns, Project project,
                                                               QJsonObject document,
                                                               std::shared_ptr<ProgrammeDefaultsStorage> defaults) {
    // Encoded and decoded again: nothing below can reach the caller's map.
    QJsonObject copy = QJsonDocument::fromJson(QJsonDocument(document).toJson(QJsonDocument::Compact)).object();
    // Must happen before CommercialDocument::fromJson reads the copy, because the view is built
    // from that result and the JSON is not looked at again. Both keys are handled since breakdown
    // cards are drawn from allowances as well as variations.
    if (!includeBreakdowns) {
        spClearIssuedBreakdowns(copy, QStringLiteral("variations"));
        spClearIssuedBreakdowns(copy, QStringLiteral("provisional_sums"));
    }
    // The optional id is passed on as it is, none included. Totals, registers and schedule are
    // later worked out from the view returned here, not from the full document.
    const CommercialDocument view =
        commercial::financialStatementView(CommercialDocument::fromJson(copy), financialStatementId);
    CommercialStatementPdfRequest request;
    // Fixed for this entry point: the PDF gets the client's two form columns and leaves out
    // allowances that are not reviewable.
    request.forClientReview = true;
    // Without a storage nothing is loaded and the request keeps its default-constructed title
    // defaults; the PDF is still built.
    if (defaults) {
        const std::optional<QString> stored =
            co_await defaults->loadProgrammeDefaultsJson(project.workspaceId.value_or(QString()));
        request.defaults = ProgrammeTitleDefaults::fromStoredText(stored);
    }
    // Moved only after the workspace id has been read from it to load the defaults; an earlier
    // move could leave that id empty.
    request.project = std::move(project);
    request.statement = view;
    co_return co_await buildCommercialStatementPdf(std::move(request));
}

} // namespace pellorin
