// The CVR Detail sheet (every active line with its income, budget, cost and forecast, and the CVR
// TOTAL row) and the CVR Summary sheet built over it.

#include "features/cvr/data/cvr_xlsx_sheets.h"

#include "core/values/money.h"

#include <cmath>

namespace pellorin::cvr::detail {

namespace {

// Line figures reach two sheets by a chain of cell links, so the build order matters. The labour
// rows have to be placed first, because linked lines in CVR Detail point at them by row number.
// buildCvrDetailSheet then writes the lines and records where they start, end and are totalled,
// and buildCvrSummarySheet turns those positions into references back to CVR Detail. Formulas are
// written with a cached figure worked out here in C++ by the same arithmetic, so a change to one
// must be made to the other. The helpers share no mutable state: they read the record and return
// values.
const QString detailA = QStringLiteral("A");
// The hidden column that holds each line's section key: the summary sums by it, since two sections
// may share a name or differ only in case.
const QString sectionKeyColumn = QStringLiteral("T");

// A line of CVR Detail with the name of the section it is listed under.
struct DetailExportRow {
    // Held apart from the id because the name is only shown, in column A, while the id is what the
    // summary matches on.
    QString sectionName;
    QString sectionId;
    // Not owned: it points into the record's own line list, so the record must outlive the row and
    // its lines must not change meanwhile.
    const CvrCostLine *line = nullptr;
};

// Adds the variations listed for the line to the amount entered by hand on the line itself. A line
// with no entry in the map gets an empty list, so only the manual amount counts.
double detailApprovedVariations(const CvrXlsxData &data, const CvrCostLine &line) {
    double sum = 0;
    for (const CvrApprovedVariationSource &source : data.approvedVariationsByLineId.value(line.id)) {
        sum += source.amount;
    }
    return sum + line.manualClientVariations();
}

// Must stay equal to what column F of CVR Detail holds for the line (C+D+E), because the summary
// caches this sum beside formulas that read that column. For example, 1000 of client value, 200 of
// variations and a transfer of -50 give 1150.
double detailCurrentClientValue(const CvrXlsxData &data, const CvrCostLine &line) {
    return line.clientValue + detailApprovedVariations(data, line) + line.incomeTransfer;
}

// Gives the same answer as the sheet's IF(x=0,0,y/x) formulas, so a line without income shows a
// margin of 0 rather than a division error. A result that is infinite or not a number also becomes
// 0, which keeps such values out of the cached cells.
double detailRatio(double numerator, double denominator) {
    if (denominator == 0) {
        return 0;
    }
    const double ratio = numerator / denominator;
    return std::isfinite(ratio) ? ratio : 0;
}

// Orders the lines by section, in the record's section order, and keeps the record's line order
// within each section. A line whose section id matches none of the record's sections gets no row.
QList<DetailExportRow> detailExportRows(const CvrRecord &record) {
    QList<DetailExportRow> rows;
    for (const CvrSectionDefinition &section : record.sections) {
        for (const CvrCostLine &line : record.lines) {
            if (line.sectionId() == section.id) {
                rows.append({section.name, section.id, &line});
            }
        }
    }
    return rows;
}

// First description of each line id; postings name lines by it.
QHash<QString, QString> detailLineNames(const CvrRecord &record) {
    QHash<QString, QString> names;
    for (const CvrCostLine &line : record.lines) {
        // QHash::insert would replace an earlier entry, so without this test the last description
        // of a repeated id would win.
        if (!names.contains(line.id)) {
            names.insert(line.id, line.description);
        }
    }
    return names;
}

// Drops the sign, because the notes put their own minus or plus before the pound sign according to
// which side of the posting the line is on.
QString detailPoundsText(double pounds) { return cvrPenceText(penceOf(std::abs(pounds))); }

// The notes of every line, gathered in one pass over the postings: income transfers, then budget
// transfers, then contra-charges, each in the record's order.
QHash<QString, QStringList> detailAuditNotes(const CvrRecord &record) {
    const QHash<QString, QString> names = detailLineNames(record);
    // A posting can name a line that the record no longer holds; the fallback text keeps its note
    // readable.
    auto nameOf = [&](const QString &id) { return names.value(id, QStringLiteral("Removed row")); };
    QHash<QString, QStringList> notes;
    // One transfer leaves a note on both lines. Moving 250 from Groundworks to Roofing puts a
    // minus note naming Roofing on the first and a plus note naming Groundworks on the second.
    auto transfers = [&](const QList<CvrTransfer> &list, const QString &label) {
        for (const CvrTransfer &transfer : list) {
            const QString amount = detailPoundsText(transfer.amount);
            notes[transfer.fromLineId].append(label + QStringLiteral(" -£") + amount + QStringLiteral(" to ") +
                                              nameOf(transfer.toLineId));
            // A transfer from a line to itself is noted once, as the outgoing side, rather than
            // twice on the same row.
            if (transfer.toLineId != transfer.fromLineId) {
                notes[transfer.toLineId].append(label + QStringLiteral(" +£") + amount + QStringLiteral(" from ") +
                                                nameOf(transfer.fromLineId));
            }
        }
    };
    transfers(record.incomeTransfers, QStringLiteral("Client transfer"));
    transfers(record.transfers, QStringLiteral("Cost-budget transfer"));
    for (const CvrContraCharge &charge : record.contraCharges) {
        // Pending charges are noted as well, and only this prefix tells them apart from the
        // others.
        const QString prefix = charge.status == CvrContraChargeStatus::pending ? QStringLiteral("Pending contra-charge")
                                                                               : QStringLiteral("Contra-charge");
        const QString amount = detailPoundsText(charge.amount);
        // The responsible line gets the minus and the affected line the plus, so the note reads as
        // the charge moving from one to the other. As with transfers, a charge within one line is
        // noted once.
        notes[charge.responsibleLineId].append(prefix + QStringLiteral(" -£") + amount + QStringLiteral(" to ") +
                                               nameOf(charge.affectedLineId));
        if (charge.affectedLineId != charge.responsibleLineId) {
            notes[charge.affectedLineId].append(prefix + QStringLiteral(" +£") + amount + QStringLiteral(" from ") +
                                                nameOf(charge.responsibleLineId));
        }
    }
    return notes;
}

// Puts the user's own note before the generated ones. Blank notes are left out, so the text never
// starts with a stray separator, and a line with neither kind gets an empty cell.
QString detailNotes(const CvrCostLine &line, const QStringList &audit) {
    QStringList parts;
    if (!line.notes.trimmed().isEmpty()) {
        parts.append(line.notes.trimmed());
    }
    if (!audit.isEmpty()) {
        parts.append(audit.join(QStringLiteral(" | ")));
    }
    return parts.join(QStringLiteral(" | "));
}

// Numbers count from 1, so 1 is column A; the heading loop adds 1 to its zero-based index for that
// reason.
QString detailCol(int number) { return XlsxPartWriter::column(number); }

// SUM of a column over the line rows, or the formula 0 without line rows.
QString detailSum(const QString &column, int first, int last) {
    // Without line rows the total takes the place of the first line, and last is one less than
    // first. A range written from those two rows would take in the total's own cell and make the
    // formula circular. With rows 8 to 10, column C gives SUM(C8:C10).
    if (last < first) {
        return QStringLiteral("0");
    }
    return QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(first).arg(last);
}

} // namespace

// Gathers the notes of the whole record to return those of one line. Code that needs them for many
// lines should call detailAuditNotes once and look each line up, as buildCvrDetailSheet does.
QString cvrLineTransferAuditNote(const CvrRecord &record, const CvrCostLine &line) {
    return detailAuditNotes(record).value(line.id).join(QStringLiteral(" | "));
}

// Writes one row per line and sums some totals along the way, then the CVR TOTAL row. The row
// positions stored in the result are what the summary builds its references from. rowBySourceKey
// maps a line's source key to its row on the Labour Model sheet, so those rows must be settled
// before this runs.
CvrDetailBuild buildCvrDetailSheet(const CvrXlsxData &data, const QHash<QString, int> &rowBySourceKey) {
    const CvrRecord &record = data.record;
    // The sheet name is repeated inside the summary's formulas, so renaming it here alone would
    // break those links. The widths run from A to T, one more than the 19 headings: the closing 0
    // belongs to the section key column.
    CvrDetailBuild build{CvrSheet(QStringLiteral("CVR Detail"),
                                  {20, 34, 17, 21, 18, 19, 18, 19, 17, 18, 17, 17, 16, 19, 18, 17, 17, 14, 34, 0}, 7,
                                  2)};
    CvrSheet &sheet = build.sheet;
    cvrDetailTitle(sheet, data, QStringLiteral("COST VALUE RECONCILIATION — DETAIL"), 19);
    sheet.section(QStringLiteral("INCOME"), 19);
    static const char *const headings[] = {"Section",
                                           "Description",
                                           "Client income",
                                           "Approved client variations",
                                           "Client income transfers",
                                           "Current client value",
                                           "Baseline cost budget",
                                           "Budget adjustments",
                                           "Budget transfers",
                                           "Revised budget",
                                           "Costs to date",
                                           "Work completed",
                                           "Accruals",
                                           "Forecast to complete",
                                           "Forecast final cost",
                                           "Cost variance",
                                           "Forecast profit",
                                           "Margin",
                                           "Notes"};
    QString cells;
    for (int i = 0; i < 19; ++i) {
        // The heading cells carry row 7 as a literal, while the sheet places the row at its own
        // next position. The title and the INCOME band must therefore fill exactly six rows.
        cells += cvrT(detailCol(i + 1), 7, QString::fromUtf8(headings[i]), 4);
    }
    sheet.row(cells, 38);

    const QHash<QString, QStringList> audit = detailAuditNotes(record);
    const QList<DetailExportRow> rows = detailExportRows(record);
    double clientSum = 0;
    double variationSum = 0;
    double incomeTransferSum = 0;
    double approvedChangeSum = 0;
    double budgetTransferSum = 0;
    for (const DetailExportRow &row : rows) {
        const CvrCostLine &line = *row.line;
        const int r = sheet.nextRow;
        // A line without a source key, or with a key that has no labour row, ends up at cend() and
        // is treated as not linked.
        const auto linkedRow = line.sourceKey ? rowBySourceKey.constFind(*line.sourceKey) : rowBySourceKey.cend();
        const bool linked = linkedRow != rowBySourceKey.cend();
        const double variations = detailApprovedVariations(data, line);
        // The same sum as detailCurrentClientValue, written out here because the variations are
        // also needed alone for column D.
        const double current = line.clientValue + variations + line.incomeTransfer;
        const double finalCost = line.forecastFinalCost();
        clientSum += line.clientValue;
        variationSum += variations;
        incomeTransferSum += line.incomeTransfer;
        approvedChangeSum += line.approvedChanges;
        budgetTransferSum += line.budgetTransfer;

        auto num = [&](const char *column, double value, int style) {
            return cvrN(QLatin1String(column), r, value, style);
        };
        auto fx = [&](const char *column, const QString &formula, double cached, int style) {
            return cvrF(QLatin1String(column), r, formula, cached, style);
        };
        // For a linked line the cell becomes a reference to the labour row, with the line's own
        // figure as the cached value; otherwise the figure is written as a plain number. Budget,
        // cost to date and forecast to complete read columns C, D and E of the Labour Model sheet,
        // so moving those columns there means changing the letters passed here.
        auto labour = [&](const char *column, const char *labourColumn, double value, int plainStyle) {
            if (!linked) {
                return num(column, value, plainStyle);
            }
            return fx(column, QStringLiteral("'Labour Model'!%1%2").arg(QLatin1String(labourColumn)).arg(*linkedRow),
                      value, 9);
        };
        const QString R = QString::number(r);
        QString c = cvrT(detailA, r, row.sectionName, 7) + cvrT(QStringLiteral("B"), r, line.description, 8) +
                    num("C", line.clientValue, 5) + num("D", variations, 9) + num("E", line.incomeTransfer, 9) +
                    fx("F", QStringLiteral("C%1+D%1+E%1").arg(R), current, 6) +
                    labour("G", "C", line.originalBudget, 5) + num("H", line.approvedChanges, 9) +
                    num("I", line.budgetTransfer, 9) +
                    fx("J", QStringLiteral("G%1+H%1+I%1").arg(R), line.revisedBudget(), 6) +
                    labour("K", "D", line.actualCost, 9);
        const auto progress = data.progressByLineId.constFind(line.id);
        if (progress == data.progressByLineId.cend()) {
            // Unknown progress gets an empty cell that keeps the column's style, so it can't be
            // mistaken for 0% done.
            c += cvrT(QStringLiteral("L"), r, QString(), 14);
        } else {
            const double value = std::isfinite(*progress) ? *progress : 0;
            // Brings both ways of storing progress to a fraction: 45 becomes 0.45 and 0.45 stays
            // as it is. Exactly 1 counts as a fraction, so it means complete, not one per cent.
            // The test uses the absolute value, so -45 becomes -0.45.
            c += num("L", std::abs(value) > 1 ? value / 100 : value, 14);
        }
        c += num("M", line.accruedCost, 5) + labour("N", "E", line.forecastToComplete, 5) +
             fx("O",
                QStringLiteral("MAX(0,MAX(K%1,K%1+M%1+N%1)+%2)")
                    .arg(R, cvrPenceText(line.contraChargeAdjustmentPence())),
                finalCost, 6) +
             fx("P", QStringLiteral("J%1-O%1").arg(R),
                double(line.revisedBudgetPence() - line.forecastFinalCostPence()) / 100, 6) +
             fx("Q", QStringLiteral("F%1-O%1").arg(R), current - finalCost, 6) +
             fx("R", QStringLiteral("IF(F%1=0,0,Q%1/F%1)").arg(R), detailRatio(current - finalCost, current), 13) +
             cvrT(QStringLiteral("S"), r, detailNotes(line, audit.value(line.id)), 8) +
             cvrT(sectionKeyColumn, r, row.sectionId, 7);
        sheet.row(c, 30);
    }
    // With no lines this is one less than the total row, which is the case detailSum and the
    // filter test below check for.
    build.lastLineRow = sheet.nextRow - 1;
    const int t = sheet.nextRow;
    build.totalRow = t;
    const int f = build.firstLineRow;
    const int l = build.lastLineRow;

    // Equal to the sum of column F, since each line's current value is made of the same three
    // parts.
    const double currentSum = clientSum + variationSum + incomeTransferSum;
    const double forecastFinal = record.forecastFinalCost();
    // Column L is left out because percentages of work completed can't be added up. R is missing
    // too: it is written after the loop as a ratio.
    const QList<QPair<QString, double>> totals{
        {QStringLiteral("C"), clientSum},
        {QStringLiteral("D"), variationSum},
        {QStringLiteral("E"), incomeTransferSum},
        {QStringLiteral("F"), currentSum},
        {QStringLiteral("G"), record.originalBudget()},
        {QStringLiteral("H"), approvedChangeSum},
        {QStringLiteral("I"), budgetTransferSum},
        {QStringLiteral("J"), record.revisedBudget()},
        {QStringLiteral("K"), record.actualCost()},
        {QStringLiteral("M"), record.accruedCost()},
        {QStringLiteral("N"), record.forecastToComplete()},
        {QStringLiteral("O"), forecastFinal},
        {QStringLiteral("P"), record.costVariance()},
        {QStringLiteral("Q"), currentSum - forecastFinal},
    };
    QString c = cvrT(detailA, t, QStringLiteral("CVR TOTAL"), 10);
    for (const auto &[column, cached] : totals) {
        c += cvrF(column, t, detailSum(column, f, l), cached, 11);
    }
    // The overall margin is total profit over total income, not a sum or average of the line
    // margins. Lines earning 10 on 100 and 90 on 300 give 100/400, or 25%.
    c += cvrF(QStringLiteral("R"), t, QStringLiteral("IF(F%1=0,0,Q%1/F%1)").arg(t),
              detailRatio(currentSum - forecastFinal, currentSum), 15);
    sheet.row(c, 28);
    sheet.merge(QStringLiteral("A%1:B%1").arg(t));
    // The filter stops at the last line, so sorting or filtering leaves the total row alone. It
    // reaches T so that a sort carries each section key along with its line.
    if (l >= f) {
        sheet.autoFilter = QStringLiteral("A7:T%1").arg(l);
    }
    sheet.footer =
        QStringLiteral("Blue figures are editable/source inputs. Green figures are linked records. Black figures are "
                       "live Excel formulas.");
    return build;
}

// Lays out six blocks from top to bottom. The first ones use fixed row numbers and the later ones
// follow nextRow, because the number of risks and sections varies. It must run after
// buildCvrDetailSheet for the same data, since it relies on the row positions in `detail`.
CvrSheet buildCvrSummarySheet(const CvrXlsxData &data, const CvrDetailBuild &detail) {
    const CvrRecord &record = data.record;
    CvrSheet sheet(QStringLiteral("CVR Summary"), {20, 24, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18}, 6);
    cvrDetailTitle(sheet, data, QStringLiteral("COMMERCIAL CVR SUMMARY"), 12, true);
    const int T = detail.totalRow;

    double clientIncome = 0;
    for (const CvrCostLine *line : record.activeLines()) {
        clientIncome += detailCurrentClientValue(data, *line);
    }
    const double agreed = data.position.currentAgreedValue;
    const double forecastFinal = record.forecastFinalCost();
    const double profit = data.position.forecastProfit(record);
    const double margin = data.position.forecastMargin(record);
    const double proposed = record.proposedMarginPercent;
    const double net = record.riskOpportunityAdjustment();
    // Added in whole pence so that an exact zero can occur and be told from a tiny positive or
    // negative remainder; the RAG status depends on it.
    const qint64 adjustedPence = penceOf(profit) + record.riskOpportunityAdjustmentPence();

    // Block 1: the current financial position.
    sheet.section(QStringLiteral("CURRENT FINANCIAL POSITION"), 12);
    // These three arrays are read by the same index: first column, last column and label of each
    // merged pair. They must keep the same length and order.
    static const char *const pairs[] = {"A", "C", "E", "G", "I", "K"};
    static const char *const pairEnds[] = {"B", "D", "F", "H", "J", "L"};
    static const char *const labels[] = {"Agreed contract value", "CVR client income",   "Income difference",
                                         "Pending variations",    "Forecast final cost", "Forecast profit"};
    QString c;
    for (int i = 0; i < 6; ++i) {
        c += cvrT(QLatin1String(pairs[i]), 7, QString::fromUtf8(labels[i]), 19);
    }
    sheet.row(c, 24);
    // Profit here is the agreed contract value less forecast cost, whereas CVR Detail takes cost
    // from client income. With 1000 agreed, 950 of client income and 800 of cost, K8 shows 200,
    // the detail total shows 150, and E8 shows the 50 between them. Later blocks refer to A8 and
    // K8 by address, so these cells can't move alone.
    c = cvrN(QStringLiteral("A"), 8, agreed, 20) +
        cvrF(QStringLiteral("C"), 8, QStringLiteral("'CVR Detail'!F%1").arg(T), clientIncome, 20) +
        cvrF(QStringLiteral("E"), 8, QStringLiteral("A8-C8"), agreed - clientIncome, 20) +
        cvrN(QStringLiteral("G"), 8, data.position.pendingMovement, 20) +
        cvrF(QStringLiteral("I"), 8, QStringLiteral("'CVR Detail'!O%1").arg(T), forecastFinal, 20) +
        cvrF(QStringLiteral("K"), 8, QStringLiteral("A8-I8"), profit, 20);
    sheet.row(c, 34);
    for (int row : {7, 8}) {
        for (int i = 0; i < 6; ++i) {
            sheet.merge(QStringLiteral("%1%3:%2%3").arg(QLatin1String(pairs[i]), QLatin1String(pairEnds[i])).arg(row));
        }
    }
    // Leaves a blank row between blocks. The literal rows 11, 14 and 17 below count on it, and on
    // each band and each row of cells taking one row.
    ++sheet.nextRow;

    // Block 2: proposed against forecast margin.
    sheet.section(QStringLiteral("PROPOSED AND FORECAST MARGIN"), 12);
    // The gap is in percentage points: a margin of 12.5 against a proposed 10 reads as 2.5 pp
    // ahead, and an equal margin counts as ahead by 0.0. This row is text fixed when the workbook
    // is built, so it doesn't follow later edits to the cells.
    const double gap = margin - proposed;
    c = cvrT(QStringLiteral("A"), 11, QStringLiteral("Original proposed: %1%").arg(proposed, 0, 'f', 1), 18) +
        cvrT(QStringLiteral("E"), 11, QStringLiteral("Forecast: %1%").arg(margin, 0, 'f', 1), 18) +
        cvrT(QStringLiteral("I"), 11,
             QStringLiteral("%1 pp %2 proposed")
                 .arg(std::abs(gap), 0, 'f', 1)
                 .arg(margin >= proposed ? QStringLiteral("ahead") : QStringLiteral("below")),
             18);
    sheet.row(c, 30);
    sheet.merge(QStringLiteral("A11:D11"));
    sheet.merge(QStringLiteral("E11:H11"));
    sheet.merge(QStringLiteral("I11:L11"));
    ++sheet.nextRow;

    // Block 3: the RAG status of the risk-adjusted profit.
    sheet.section(QStringLiteral("RAG STATUS"), 12);
    // Green needs a profit above zero after adjustment and amber means exactly zero. A profit of
    // 120.00 with a net adjustment of -120.00 is amber; one penny less is red. The style below
    // repeats the same three cases and has to change with them.
    const QString rag = adjustedPence > 0    ? QStringLiteral("GREEN")
                        : adjustedPence == 0 ? QStringLiteral("AMBER")
                                             : QStringLiteral("RED");
    const int ragStyle = adjustedPence > 0 ? 23 : adjustedPence == 0 ? 27 : 22;
    sheet.row(cvrT(QStringLiteral("A"), 14, rag, ragStyle) +
                  cvrT(QStringLiteral("D"), 14,
                       QStringLiteral("Based on risk-adjusted forecast profit after recorded risks and opportunities."),
                       18),
              30);
    sheet.merge(QStringLiteral("A14:C14"));
    sheet.merge(QStringLiteral("D14:L14"));
    ++sheet.nextRow;

    // Block 4: risks and opportunities.
    sheet.section(QStringLiteral("RISKS & OPPORTUNITIES"), 12);
    sheet.row(cvrT(QStringLiteral("A"), 17, QStringLiteral("Type"), 4) +
                  cvrT(QStringLiteral("B"), 17, QStringLiteral("Description"), 4) +
                  cvrT(QStringLiteral("H"), 17, QStringLiteral("Profit impact"), 4) +
                  cvrT(QStringLiteral("J"), 17, QStringLiteral("Notes / mitigation"), 4),
              28);
    sheet.merge(QStringLiteral("B17:G17"));
    sheet.merge(QStringLiteral("H17:I17"));
    sheet.merge(QStringLiteral("J17:L17"));
    // Remembers where the items start, so the net row can sum just their cells.
    const int firstRisk = sheet.nextRow;
    for (const CvrRiskOpportunity &item : record.risksAndOpportunities) {
        const int r = sheet.nextRow;
        const bool risk = item.type == CvrRiskOpportunityType::risk;
        // Only the size of the stored value is used; the item's type decides the sign. A risk
        // entered as 500 or as -500 both show as -500, so the plain SUM in the net row takes risks
        // away and adds opportunities.
        const double magnitude = double(penceOf(std::abs(item.value))) / 100;
        sheet.row(cvrT(QStringLiteral("A"), r, risk ? QStringLiteral("RISK") : QStringLiteral("OPPORTUNITY"),
                       risk ? 22 : 23) +
                      cvrT(QStringLiteral("B"), r, item.description, 7) +
                      cvrN(QStringLiteral("H"), r, risk ? -magnitude : magnitude, risk ? 24 : 25) +
                      cvrT(QStringLiteral("J"), r, item.notes, 7),
                  28);
        sheet.merge(QStringLiteral("B%1:G%1").arg(r));
        sheet.merge(QStringLiteral("H%1:I%1").arg(r));
        sheet.merge(QStringLiteral("J%1:L%1").arg(r));
    }
    // Taken before the placeholder row is written, so an empty list leaves it below firstRisk and
    // the net formula becomes 0 instead of summing the placeholder.
    const int lastRisk = sheet.nextRow - 1;
    if (record.risksAndOpportunities.isEmpty()) {
        const int r = sheet.nextRow;
        sheet.row(cvrT(QStringLiteral("A"), r, QStringLiteral("No risks or opportunities recorded"), 18));
        sheet.merge(QStringLiteral("A%1:L%1").arg(r));
    }
    // Kept because the risk-adjusted block links to column H of this row, whose position depends
    // on the number of items.
    const int N = sheet.nextRow;
    sheet.row(cvrT(QStringLiteral("A"), N, QStringLiteral("NET RISK / OPPORTUNITY ADJUSTMENT"), 10) +
                  cvrF(QStringLiteral("H"), N,
                       lastRisk >= firstRisk ? QStringLiteral("SUM(H%1:H%2)").arg(firstRisk).arg(lastRisk)
                                             : QStringLiteral("0"),
                       net, 11),
              27);
    sheet.merge(QStringLiteral("A%1:G%1").arg(N));
    sheet.merge(QStringLiteral("H%1:L%1").arg(N));
    ++sheet.nextRow;

    // Block 5: the position after risks and opportunities.
    sheet.section(QStringLiteral("RISK-ADJUSTED POSITION"), 12);
    const int labelRow = sheet.nextRow;
    sheet.row(cvrT(QStringLiteral("A"), labelRow, QStringLiteral("Forecast profit"), 19) +
              cvrT(QStringLiteral("D"), labelRow, QStringLiteral("Net adjustment"), 19) +
              cvrT(QStringLiteral("G"), labelRow, QStringLiteral("Potential profit"), 19) +
              cvrT(QStringLiteral("J"), labelRow, QStringLiteral("Potential margin"), 19));
    const int V = sheet.nextRow;
    // Carries the profit from block 1 and the net adjustment from block 4 forward by reference.
    // The potential margin is taken over the agreed value in A8, not over client income, and shows
    // 0 when that value is 0.
    sheet.row(cvrF(QStringLiteral("A"), V, QStringLiteral("K8"), profit, 20) +
                  cvrF(QStringLiteral("D"), V, QStringLiteral("H%1").arg(N), net, 20) +
                  cvrF(QStringLiteral("G"), V, QStringLiteral("A%1+D%1").arg(V), profit + net, 20) +
                  cvrF(QStringLiteral("J"), V, QStringLiteral("IF(A8=0,0,G%1/A8)").arg(V),
                       detailRatio(profit + net, agreed), 21),
              34);
    for (int row : {labelRow, V}) {
        sheet.merge(QStringLiteral("A%1:C%1").arg(row));
        sheet.merge(QStringLiteral("D%1:F%1").arg(row));
        sheet.merge(QStringLiteral("G%1:I%1").arg(row));
        sheet.merge(QStringLiteral("J%1:L%1").arg(row));
    }
    ++sheet.nextRow;

    // Block 6: the figures by cost heading, linked to CVR Detail's section column.
    sheet.section(QStringLiteral("CVR SUMMARY BY COST HEADING"), 12);
    // Shared by the heading, section and total rows so their columns line up. L stays a single
    // cell, and each merge starts at the column where the row puts its value.
    auto headingMerges = [&](int row) {
        sheet.merge(QStringLiteral("A%1:C%1").arg(row));
        sheet.merge(QStringLiteral("D%1:E%1").arg(row));
        sheet.merge(QStringLiteral("F%1:G%1").arg(row));
        sheet.merge(QStringLiteral("H%1:I%1").arg(row));
        sheet.merge(QStringLiteral("J%1:K%1").arg(row));
    };
    const int headingRow = sheet.nextRow;
    sheet.row(cvrT(QStringLiteral("A"), headingRow, QStringLiteral("Cost heading"), 4) +
              cvrT(QStringLiteral("D"), headingRow, QStringLiteral("Client income"), 4) +
              cvrT(QStringLiteral("F"), headingRow, QStringLiteral("Revised budget"), 4) +
              cvrT(QStringLiteral("H"), headingRow, QStringLiteral("Forecast cost"), 4) +
              cvrT(QStringLiteral("J"), headingRow, QStringLiteral("Forecast profit"), 4) +
              cvrT(QStringLiteral("L"), headingRow, QStringLiteral("Margin"), 4));
    headingMerges(headingRow);
    const int f = detail.firstLineRow;
    // Keeps the range from running backwards when CVR Detail has no line rows.
    const int l = std::max(detail.lastLineRow, f);
    const int firstSection = sheet.nextRow;
    for (const CvrSectionDefinition &section : record.sections) {
        double income = 0;
        // Budget and cost are added in whole pence and turned into pounds once at the end, so
        // rounding residue doesn't build up over many lines.
        qint64 revisedPence = 0;
        qint64 finalPence = 0;
        bool any = false;
        for (const CvrCostLine &line : record.lines) {
            if (line.sectionId() != section.id) {
                continue;
            }
            any = true;
            income += detailCurrentClientValue(data, line);
            revisedPence += line.revisedBudgetPence();
            finalPence += line.forecastFinalCostPence();
        }
        // A section without lines gets no row, which is also why the total below has to check that
        // any row was written.
        if (!any) {
            continue;
        }
        const int r = sheet.nextRow;
        const QString key = cvrQuoted(section.id);
        // Sums one CVR Detail column over the rows whose key in T is this section's id. For column
        // F with lines in rows 8 to 12 the range is 'CVR Detail'!$F$8:$F$12. The key range and the
        // value range share the same rows, so they stay aligned.
        auto sumIf = [&](const char *column) {
            const auto range = [&](const QString &col) {
                return QStringLiteral("'CVR Detail'!$%1$%2:$%1$%3").arg(col).arg(f).arg(l);
            };
            return cvrExactSum(range(sectionKeyColumn), key, range(QLatin1String(column)));
        };
        const double finalCost = double(finalPence) / 100;
        sheet.row(cvrT(QStringLiteral("A"), r, section.name, 7) + cvrF(QStringLiteral("D"), r, sumIf("F"), income, 6) +
                  cvrF(QStringLiteral("F"), r, sumIf("J"), double(revisedPence) / 100, 6) +
                  cvrF(QStringLiteral("H"), r, sumIf("O"), finalCost, 6) +
                  cvrF(QStringLiteral("J"), r, QStringLiteral("D%1-H%1").arg(r), income - finalCost, 6) +
                  cvrF(QStringLiteral("L"), r, QStringLiteral("IF(D%1=0,0,J%1/D%1)").arg(r),
                       detailRatio(income - finalCost, income), 13));
        headingMerges(r);
    }
    const int lastSection = sheet.nextRow - 1;
    // Without section rows there is nothing to sum, and a range built from these two rows would be
    // reversed and reach the total's own row.
    if (lastSection >= firstSection) {
        const int t = sheet.nextRow;
        auto total = [&](const char *column) {
            return QStringLiteral("SUM(%1%2:%1%3)").arg(QLatin1String(column)).arg(firstSection).arg(lastSection);
        };
        // Income, budget and cost are sums of the section rows, but profit and margin are worked
        // out from this row's own totals, so the margin is weighted by income. The cached figures
        // come from the record as a whole, not from adding up the sections again.
        sheet.row(cvrT(QStringLiteral("A"), t, QStringLiteral("TOTAL ACTIVE COST HEADINGS"), 10) +
                      cvrF(QStringLiteral("D"), t, total("D"), clientIncome, 11) +
                      cvrF(QStringLiteral("F"), t, total("F"), record.revisedBudget(), 11) +
                      cvrF(QStringLiteral("H"), t, total("H"), forecastFinal, 11) +
                      cvrF(QStringLiteral("J"), t, QStringLiteral("D%1-H%1").arg(t), clientIncome - forecastFinal, 11) +
                      cvrF(QStringLiteral("L"), t, QStringLiteral("IF(D%1=0,0,J%1/D%1)").arg(t),
                           detailRatio(clientIncome - forecastFinal, clientIncome), 15),
                  28);
        headingMerges(t);
    }
    sheet.footer = QStringLiteral("Approved income only is used for reported profit. Pending variations are shown "
                                  "separately and excluded.");
    return sheet;
}

} // namespace pellorin::cvr::detail
