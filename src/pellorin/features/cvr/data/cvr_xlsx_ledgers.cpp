// The audit sheets of the CVR workbook: Cost History, Change History and Transfers (ledgers of
// dated entries) and Checks (the CVR Detail totals tied back to the record's own figures).

#include "features/cvr/data/cvr_xlsx_sheets.h"

#include <cmath>

namespace pellorin::cvr::detail {

namespace {

// Builds four sheets that share one layout: title rows, headings in row 5 and data from row 6. The
// two history sheets walk the record's active lines and, where a line's own figure exceeds or
// falls short of its dated entries, add an opening row for the rest through ledgerOpening. The
// transfers sheet puts three kinds of posting through one row writer. The checks sheet points its
// formulas at the totals of an already built CVR Detail sheet and sums up the verdicts in a last
// status cell.
QString ledgerCol(int number) { return XlsxPartWriter::column(number); }

// The cells are fixed to row 5, so this has to be the first row added after cvrLedgerTitle, which
// fills rows 1 to 3 and leaves row 4 blank. The same 5 is passed to cvrFinishLedger as the header
// row.
QString ledgerHeadings(const QStringList &texts) {
    QString cells;
    for (int i = 0; i < texts.size(); ++i) {
        cells += cvrT(ledgerCol(i + 1), 5, texts.at(i), 4);
    }
    return cells;
}

// The name in the record's own section list wins, so a section defined there shows under that
// name; the built-in display name serves only when no definition has the line's section id.
QString ledgerSectionName(const CvrRecord &record, const CvrCostLine &line) {
    const QString id = line.sectionId();
    for (const CvrSectionDefinition &section : record.sections) {
        if (section.id == id) {
            return section.name;
        }
    }
    return cvrSectionDisplayName(line.section);
}

// The part of a line's figure that its dated entries do not explain, when it is worth a row.
std::optional<double> ledgerOpening(double figure, double entries) {
    const double difference = figure - entries;
    // Sums of doubles rarely meet a figure exactly, so a gap under 0.005 counts as none. A figure
    // of 1000 against entries of 750 gives 250, and 500 against 600 gives -100, which is kept as a
    // negative row.
    if (difference == 0 || std::abs(difference) < 0.005) {
        return std::nullopt;
    }
    return difference;
}

// The one writer for all change types, so the column order matches the headings in a single place.
// Amount comes before reference in the parameters but after it on the sheet, and a missing date
// leaves an empty date cell.
void ledgerChangeRow(CvrSheet &sheet, const QString &section, const QString &lineDescription, const QString &changeType,
                     const std::optional<QDate> &date, const QString &description, double amount,
                     const QString &reference, const QString &notes) {
    const int r = sheet.nextRow;
    sheet.row(cvrT(QStringLiteral("A"), r, section, 7) + cvrT(QStringLiteral("B"), r, lineDescription, 7) +
              cvrT(QStringLiteral("C"), r, changeType, 7) + cvrDate(QStringLiteral("D"), r, date) +
              cvrT(QStringLiteral("E"), r, description, 7) + cvrT(QStringLiteral("F"), r, reference, 7) +
              cvrN(QStringLiteral("G"), r, amount, 5) + cvrT(QStringLiteral("H"), r, notes, 7));
}

} // namespace

CvrSheet buildCvrCostHistorySheet(const CvrXlsxData &data) {
    const CvrRecord &record = data.record;
    CvrSheet sheet = cvrLedgerSheet(QStringLiteral("Cost History"), {20, 27, 15, 20, 18, 24, 44});
    cvrLedgerTitle(sheet, data, QStringLiteral("COST HISTORY"));
    sheet.row(ledgerHeadings({"Section", "Cost line", "Date", "Supplier", "Reference", "Amount", "Notes"}));
    // A line with neither entries nor an opening difference adds no row.
    for (const CvrCostLine *line : record.activeLines()) {
        const QString section = ledgerSectionName(record, *line);
        double entries = 0;
        for (const CvrCostEntry &entry : line->costEntries) {
            entries += entry.amount;
        }
        // The test asks whether there is an opening at all, not whether it is positive. Its row
        // comes before the dated entries, so the amounts of a line add up to its actual cost: 250
        // brought forward plus entries of 300 and 450 make 1000.
        if (const std::optional<double> opening = ledgerOpening(line->actualCost, entries)) {
            const int r = sheet.nextRow;
            sheet.row(cvrT(QStringLiteral("A"), r, section, 7) + cvrT(QStringLiteral("B"), r, line->description, 7) +
                      cvrT(QStringLiteral("C"), r, QString(), 12) + cvrT(QStringLiteral("D"), r, QString(), 7) +
                      cvrT(QStringLiteral("E"), r, QStringLiteral("Opening balance"), 7) +
                      cvrN(QStringLiteral("F"), r, *opening, 5) +
                      cvrT(QStringLiteral("G"), r, QStringLiteral("Brought forward before dated cost history"), 7));
        }
        for (const CvrCostEntry &entry : line->costEntries) {
            const int r = sheet.nextRow;
            sheet.row(cvrT(QStringLiteral("A"), r, section, 7) + cvrT(QStringLiteral("B"), r, line->description, 7) +
                      cvrDate(QStringLiteral("C"), r, entry.date) + cvrT(QStringLiteral("D"), r, entry.supplier, 7) +
                      cvrT(QStringLiteral("E"), r, entry.reference, 7) + cvrN(QStringLiteral("F"), r, entry.amount, 5) +
                      cvrT(QStringLiteral("G"), r, entry.notes, 7));
        }
    }
    // Comes after all rows, because the auto-filter is set only when there are data rows below the
    // headings.
    cvrFinishLedger(sheet, 5, 7);
    return sheet;
}

CvrSheet buildCvrChangeHistorySheet(const CvrXlsxData &data) {
    const CvrRecord &record = data.record;
    CvrSheet sheet = cvrLedgerSheet(QStringLiteral("Change History"), {20, 27, 18, 15, 30, 18, 20, 42});
    cvrLedgerTitle(sheet, data, QStringLiteral("CLIENT & COST CHANGE HISTORY"));
    sheet.row(ledgerHeadings(
        {"Section", "Cost line", "Change type", "Date", "Description", "Reference", "Amount", "Notes / source"}));
    for (const CvrCostLine *line : record.activeLines()) {
        const QString section = ledgerSectionName(record, *line);
        // A line without linked variations gets an empty list from the lookup and so no rows.
        for (const CvrApprovedVariationSource &source : data.approvedVariationsByLineId.value(line->id)) {
            ledgerChangeRow(sheet, section, line->description, QStringLiteral("Approved client variation"),
                            source.date ? std::optional<QDate>(source.date->date()) : std::nullopt, source.description,
                            source.amount, source.bqRef, QStringLiteral("Linked from Financial Statement"));
        }
        for (const CvrClientVariationEntry &entry : line->clientVariationEntries) {
            ledgerChangeRow(sheet, section, line->description, QStringLiteral("Manual client variation"), entry.date,
                            entry.description, entry.amount, entry.reference, entry.notes);
        }
        // Only approved cost changes are weighed against a figure on the line; the client
        // variations above are listed as they are and get no opening row.
        double entries = 0;
        for (const CvrApprovedChangeEntry &entry : line->approvedChangeEntries) {
            entries += entry.amount;
        }
        // The opening has no date of its own and stands before the dated changes, so that the rows
        // of this type add up to the line's approved changes.
        if (const std::optional<double> opening = ledgerOpening(line->approvedChanges, entries)) {
            ledgerChangeRow(sheet, section, line->description, QStringLiteral("Approved cost change"), std::nullopt,
                            QStringLiteral("Opening / brought-forward change"), *opening,
                            QStringLiteral("Existing CVR value"), QString());
        }
        for (const CvrApprovedChangeEntry &entry : line->approvedChangeEntries) {
            ledgerChangeRow(sheet, section, line->description, QStringLiteral("Approved cost change"), entry.date,
                            entry.description, entry.amount, entry.reference, entry.notes);
        }
    }
    cvrFinishLedger(sheet, 5, 8);
    return sheet;
}

CvrSheet buildCvrTransfersSheet(const CvrXlsxData &data) {
    const CvrRecord &record = data.record;
    CvrSheet sheet = cvrLedgerSheet(QStringLiteral("Transfers"), {18, 16, 28, 28, 18, 18, 44});
    cvrLedgerTitle(sheet, data, QStringLiteral("TRANSFERS & CONTRA-CHARGE HISTORY"));
    sheet.row(ledgerHeadings(
        {"Type", "Date", "From / responsible line", "To / affected line", "Amount", "Status", "Reason / reference"}));
    QHash<QString, QString> names;
    // Takes all lines, not just the active ones, so a posting to an inactive line still shows its
    // description. Of lines with the same id the first one counts.
    for (const CvrCostLine &line : record.lines) {
        if (!names.contains(line.id)) {
            names.insert(line.id, line.description);
        }
    }
    // A posting outlives the line it names: an id the record no longer holds still gets its row,
    // under this text.
    auto nameOf = [&](const QString &id) { return names.value(id, QStringLiteral("Removed line")); };
    // Captures the sheet by reference and appends to it, so rows appear in the order of the three
    // loops below: by kind, not by date. An invalid instant becomes an empty date cell.
    auto posting = [&](const QString &type, const Instant &at, const QString &from, const QString &to, double amount,
                       const QString &status, const QString &note) {
        const int r = sheet.nextRow;
        sheet.row(
            cvrT(QStringLiteral("A"), r, type, 7) +
            cvrDate(QStringLiteral("B"), r, at.isValid() ? std::optional<QDate>(at.calendarDate()) : std::nullopt) +
            cvrT(QStringLiteral("C"), r, nameOf(from), 7) + cvrT(QStringLiteral("D"), r, nameOf(to), 7) +
            cvrN(QStringLiteral("E"), r, amount, 5) + cvrT(QStringLiteral("F"), r, status, 7) +
            cvrT(QStringLiteral("G"), r, note, 7));
    };
    for (const CvrTransfer &transfer : record.transfers) {
        posting(QStringLiteral("Cost budget transfer"), transfer.createdAt, transfer.fromLineId, transfer.toLineId,
                transfer.amount, QStringLiteral("Posted"), transfer.note);
    }
    for (const CvrTransfer &transfer : record.incomeTransfers) {
        posting(QStringLiteral("Client value transfer"), transfer.createdAt, transfer.fromLineId, transfer.toLineId,
                transfer.amount, QStringLiteral("Posted"), transfer.note);
    }
    // The responsible line takes the "From" column and the affected line the "To" column. Any
    // status other than agreed reads as pending.
    for (const CvrContraCharge &charge : record.contraCharges) {
        posting(QStringLiteral("Contra-charge"), charge.createdAt, charge.responsibleLineId, charge.affectedLineId,
                charge.amount,
                charge.status == CvrContraChargeStatus::agreed ? QStringLiteral("agreed") : QStringLiteral("pending"),
                charge.note);
    }
    cvrFinishLedger(sheet, 5, 7);
    return sheet;
}

// Needs the finished CVR Detail build, because the formulas name its total row by number; a detail
// sheet built again with other rows needs this sheet built again too.
CvrSheet buildCvrChecksSheet(const CvrXlsxData &data, const CvrDetailBuild &detail) {
    const CvrRecord &record = data.record;
    // Made directly and not by cvrLedgerSheet, so no rows are frozen; it also skips
    // cvrFinishLedger and therefore sets its footer itself.
    CvrSheet sheet(QStringLiteral("Checks"), {36, 18, 18, 18, 15, 46});
    cvrLedgerTitle(sheet, data, QStringLiteral("MODEL CHECKS"));
    sheet.row(ledgerHeadings({"Check", "Actual", "Expected", "Difference", "Status", "Notes"}));
    // One comparison: the column is the letter of the CVR Detail total, and expected is the
    // record's own figure for it.
    struct Check {
        const char *name;
        const char *column;
        double expected;
        const char *note;
    };
    // The letters have to follow the column layout of CVR Detail, since nothing here looks a
    // column up by its heading. The number of checks is tied to the status formula below.
    const Check checks[] = {
        {"Revised budget ties to CVR record", "J", record.revisedBudget(),
         "Baseline cost budget + budget adjustments + budget transfers."},
        {"Forecast final cost ties to CVR record", "O", record.forecastFinalCost(),
         "Costs to date + accruals + forecast to complete on each line."},
        {"Cost variance ties to CVR record", "P", record.costVariance(), "Revised budget less forecast final cost."},
    };
    bool allOk = true;
    for (const Check &check : checks) {
        const int r = sheet.nextRow;
        // The cached actual is the record's own figure, the same one CVR Detail's total caches.
        const double actual = check.expected;
        const double difference = actual - check.expected;
        const bool ok = std::abs(difference) < 0.01;
        allOk = allOk && ok;
        // The tie is made by the spreadsheet when it recalculates: with a total row of 40 the
        // first check reads 'CVR Detail'!J40 and sets it against the plain number in C. A
        // difference of 0.004 shows OK, one of 0.02 shows CHECK. The cached verdict uses the same
        // 0.01 limit as the formula.
        sheet.row(cvrT(QStringLiteral("A"), r, QString::fromUtf8(check.name), 7) +
                  cvrF(QStringLiteral("B"), r,
                       QStringLiteral("'CVR Detail'!%1%2").arg(QLatin1String(check.column)).arg(detail.totalRow),
                       actual, 6) +
                  cvrN(QStringLiteral("C"), r, check.expected, 9) +
                  cvrF(QStringLiteral("D"), r, QStringLiteral("B%1-C%1").arg(r), difference, 6) +
                  cvrFText(QStringLiteral("E"), r, QStringLiteral("IF(ABS(D%1)<0.01,\"OK\",\"CHECK\")").arg(r),
                           ok ? QStringLiteral("OK") : QStringLiteral("CHECK")) +
                  cvrT(QStringLiteral("F"), r, QString::fromUtf8(check.note), 7));
    }
    // Leaves row 9 empty between the three checks and the status in row 10.
    ++sheet.nextRow;
    const int r = sheet.nextRow;
    // The range E6:E8 is written out and covers exactly three checks from row 6. A further check
    // has to widen it, or its CHECK would not reach the model status.
    sheet.row(cvrT(QStringLiteral("A"), r, QStringLiteral("MODEL STATUS"), 10) +
                  cvrFText(QStringLiteral("B"), r, QStringLiteral("IF(COUNTIF(E6:E8,\"CHECK\")=0,\"PASS\",\"CHECK\")"),
                           allOk ? QStringLiteral("PASS") : QStringLiteral("CHECK")),
              30);
    // The verdict sits in B alone and the merge spreads it to F, the last column.
    sheet.merge(QStringLiteral("B%1:F%1").arg(r));
    sheet.footer = QStringLiteral("All checks should read PASS / OK before external issue.");
    return sheet;
}

} // namespace pellorin::cvr::detail
