// The Labour Model sheet: the priced allowance per labour type, the named actual labour, the future
// forecast and the live position per trade that CVR Detail's labour lines link to.

#include "features/cvr/data/cvr_xlsx_sheets.h"

#include "model/labour/domain/labour_cvr_sources.h"
#include "model/labour/domain/labour_forecast.h"

#include <QHash>

#include <algorithm>

namespace pellorin::cvr::detail {

namespace {

// Fills one worksheet from the top down with four tables, whose calculated cells hold both a
// formula and its cached result. The first three tables write their trade through
// LabourSourceNames and their cost in column H, and the last one sums those costs by trade. Cells
// carry their own row number, taken from sheet.nextRow, so the bounds of a table are known only
// once its rows are written, and the tables that are summed have to come first. The row of each
// labour source goes back with the sheet, because buildCvrDetailSheet takes that map as input.
const QString labourA = QStringLiteral("A");

QString labourCell(const char *column) { return QLatin1String(column); }

// Headings in style 4 from column A, one per text; an empty text leaves its column without one.
QString labourHeadings(int row, const QStringList &texts) {
    QString cells;
    for (int i = 0; i < texts.size(); ++i) {
        // The position in the list decides the column, so a skipped text still counts: {"Trade",
        // "", "Original budget"} fills A and C and leaves B alone, as the rows of the live
        // position do.
        if (!texts.at(i).isEmpty()) {
            cells += cvrT(XlsxPartWriter::column(i + 1), row, texts.at(i), 4);
        }
    }
    return cells;
}

// A table without rows has its last row one before its first, for example first 8 and last 7. A
// spreadsheet reads SUM(C8:C7) as rows 7 and 8, which would take in the headings and the total's
// own cell, so such a table gets a plain 0.
QString labourSumOrZero(const QString &column, int first, int last) {
    return last < first ? QStringLiteral("0") : QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(first).arg(last);
}

// The live position's sum of column H over rows `first` to `last` whose trade in `matchColumn` is the
// trade of row `row`; 0 without such rows.
QString labourSumIf(const QString &matchColumn, int first, int last, int row) {
    // The same empty-table case as in labourSumOrZero: a reversed range would reach the headings
    // and the note row below them.
    if (last < first) {
        return QStringLiteral("0");
    }
    // Column H is fixed here because the pricing, actuals and forecast tables all keep their cost
    // there; moving the cost in one of them breaks its column in the live position. The criterion
    // is the trade cell in column A of the row that holds the formula.
    return cvrExactSum(QStringLiteral("%1%2:%1%3").arg(matchColumn).arg(first).arg(last),
                       QStringLiteral("A%1").arg(row), QStringLiteral("H%1:H%2").arg(first).arg(last));
}

// The live position row name each trade counts under: roles, entries and forecast lines whose names
// normalise alike ("Agency Joiner" and "Joiner") share one labour source, so every table writes that
// source's name and the position's sums find all of them.
class LabourSourceNames {
public:
    explicit LabourSourceNames(const QList<LabourCvrSource> &sources) {
        for (const LabourCvrSource &source : sources) {
            m_names.insert(source.sourceKey, source.name);
        }
    }
    // The prefix and the normalised trade together must give the same key that labourCvrSources
    // puts in sourceKey. A trade without a source falls back to its own trimmed text, which shows
    // on the sheet but is summed only if a position row bears that name.
    QString of(const QString &trade) const {
        return m_names.value(QStringLiteral("labour-trade:") + normaliseLabourTrade(trade), trade.trimmed());
    }

private:
    // Source key to the name shown in the live position; if a key came twice, the later source's
    // name would stand.
    QHash<QString, QString> m_names;
};

// A one-row note in place of an empty table.
void labourEmptyNote(CvrSheet &sheet, const QString &text, const QString &lastColumn) {
    // The row number is kept because row() moves nextRow on, while the merge still has to name the
    // row just written.
    const int r = sheet.nextRow;
    sheet.row(cvrT(labourA, r, text, 18));
    sheet.merge(QStringLiteral("A%1:%2%1").arg(QString::number(r), lastColumn));
}

// Writes a real row element without cells, whereas raising nextRow by hand leaves a gap in the
// sheet data.
void labourEmptyRow(CvrSheet &sheet) { sheet.row(QString()); }

} // namespace

CvrLabourBuild buildCvrLabourSheet(const CvrXlsxData &data) {
    const ProjectLabourModel &model = data.labourModel;
    const QString statement = data.record.financialStatementId;
    // The eleven widths make K the last column, which the 11 passed to the title and sections and
    // the merge to K below rely on. The frozen rows are the five title rows plus the banner and
    // headings of the first table; the frozen column keeps the labels in view.
    CvrLabourBuild build{CvrSheet(QStringLiteral("Labour Model"), {30, 15, 17, 17, 15, 17, 17, 19, 20, 19, 15}, 7, 1),
                         {}};
    CvrSheet &sheet = build.sheet;
    cvrDetailTitle(sheet, data, QStringLiteral("COMMERCIAL LABOUR MODEL"), 11);
    // The weeks the CVR's own labour lines are synchronised over, so the sheet's figures are theirs.
    const QList<QDate> weeks = labourCvrSyncWeeks(model, statement);
    // The sources take the same weeks and day as the forecast lines further down, so the cached
    // figures of the live position and the rows its formulas add up start from the same input.
    const QList<LabourCvrSource> sources = labourCvrSources(model, statement, weeks, data.today);
    const LabourSourceNames sourceNames(sources);

    // Table 1: the priced allowance per labour type.
    sheet.section(QStringLiteral("LABOUR PRICING & CVR LINK"), 11);
    // The headings are built with nextRow before row() is entered, so their cells and the row
    // element agree on the number.
    sheet.row(
        labourHeadings(sheet.nextRow, {"Labour type", "Weeks used", "Operative days", "Weekend days", "Hours / day",
                                       "Total hours", "Hourly rate", "Cost budget", "Daily cost", "CVR trade"}),
        34);
    // First row of the priced roles; p1 and p2 bound both the allowance total and the budget sums
    // of the live position.
    const int p1 = sheet.nextRow;
    int daysSum = 0;
    int weekendSum = 0;
    double hoursSum = 0;
    double budgetSum = 0;
    for (const LabourRolePlan &role : model.roles) {
        const int r = sheet.nextRow;
        const LabourRoleCosting costing = role.costing(statement);
        const LabourWeekMap &plan = role.commercialPlan(statement);
        // Counts the weeks with at least one operative planned: quantities 2, 0 and 1 give 2 weeks
        // used.
        const int weeksUsed =
            int(std::count_if(plan.begin(), plan.end(), [](const LabourWeekPlan &week) { return week.quantity >= 1; }));
        const int days = role.commercialOperativeDays(statement);
        const int weekend = role.commercialWeekendDays(statement);
        const double hours = role.totalHours(statement);
        const double budget = role.budget(statement);
        // The running sums become the cached results of the total row and have to follow the same
        // columns as its SUM formulas: C, D, F and H.
        daysSum += days;
        weekendSum += weekend;
        hoursSum += hours;
        budgetSum += budget;
        const QString R = QString::number(r);
        // Hours are days times hours per day, and the budget is hours times rate: 10 days of 8
        // hours at 20 give 80 hours, a budget of 1600 and a daily cost of 160. Weekend days in D
        // are shown and totalled but enter no row formula. Column J holds the source's name, not
        // the role's, because the live position matches its budgets on that column.
        sheet.row(cvrT(labourA, r, role.name, 7) + cvrN(labourCell("B"), r, weeksUsed, 7) +
                      cvrN(labourCell("C"), r, days, 7) + cvrN(labourCell("D"), r, weekend, 7) +
                      cvrN(labourCell("E"), r, costing.hoursPerDay, 8) +
                      cvrF(labourCell("F"), r, QStringLiteral("C%1*E%1").arg(R), hours, 7) +
                      cvrN(labourCell("G"), r, costing.hourlyRate, 5) +
                      cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(R), budget, 6) +
                      cvrF(labourCell("I"), r, QStringLiteral("E%1*G%1").arg(R),
                           costing.hoursPerDay * costing.hourlyRate, 6) +
                      cvrT(labourCell("J"), r, sourceNames.of(role.name), 7),
                  29);
    }
    // Taken before the total row is written, so that the total is neither part of its own sum nor
    // found by the live position.
    const int p2 = sheet.nextRow - 1;
    {
        const int r = sheet.nextRow;
        sheet.row(cvrT(labourA, r, QStringLiteral("TOTAL LABOUR ALLOWANCE"), 10) +
                      cvrF(labourCell("C"), r, labourSumOrZero("C", p1, p2), daysSum, 10) +
                      cvrF(labourCell("D"), r, labourSumOrZero("D", p1, p2), weekendSum, 10) +
                      cvrF(labourCell("F"), r, labourSumOrZero("F", p1, p2), hoursSum, 10) +
                      cvrF(labourCell("H"), r, labourSumOrZero("H", p1, p2), budgetSum, 11),
                  29);
    }
    ++sheet.nextRow;
    {
        const int r = sheet.nextRow;
        sheet.row(cvrT(labourA, r,
                       QStringLiteral("Blue pricing cells are the original allowance inputs. Actual labour and the "
                                      "future forecast below feed the CVR while preserving this baseline budget."),
                       18),
                  28);
        sheet.merge(QStringLiteral("A%1:K%1").arg(r));
    }
    labourEmptyRow(sheet);

    // Table 2: actual labour by named operative.
    sheet.section(QStringLiteral("ACTUAL LABOUR LOG — NAMED OPERATIVES"), 11);
    sheet.row(labourHeadings(sheet.nextRow, {"Week commencing", "Trade", "Operative", "Supply", "Agency", "Hours",
                                             "Hourly rate", "Costs to date", "Reference / notes"}),
              34);
    // Pointers into the model's own list, which stays unchanged while the sheet is built, so
    // sorting moves no entries and leaves the model's order as it was.
    QList<const LabourActualEntry *> entries;
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.statementId == statement) {
            entries.append(&entry);
        }
    }
    // Entries of the same week keep the order they have in the model, because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const LabourActualEntry *a, const LabourActualEntry *b) {
        return a->weekStart < b->weekStart;
    });
    const int a1 = sheet.nextRow;
    // An entry booked to a role counts under the role's name, whatever its own trade text.
    const auto entryTrade = [&model](const LabourActualEntry &entry) {
        // An entry without a role id, or with an id the model no longer finds, falls back to its
        // own trade text.
        const LabourRolePlan *role = entry.sourceRoleId ? model.roleById(*entry.sourceRoleId) : nullptr;
        return role ? role->name : entry.tradeName;
    };
    for (const LabourActualEntry *entry : entries) {
        const int r = sheet.nextRow;
        sheet.row(
            cvrDate(labourA, r, entry->weekStart) + cvrT(labourCell("B"), r, sourceNames.of(entryTrade(*entry)), 7) +
                cvrT(labourCell("C"), r, entry->operativeName, 7) +
                cvrT(labourCell("D"), r, entry->isAgency ? QStringLiteral("Agency") : QStringLiteral("Direct"), 7) +
                cvrT(labourCell("E"), r, entry->agencyName, 7) + cvrN(labourCell("F"), r, entry->hours, 8) +
                cvrN(labourCell("G"), r, entry->hourlyRate, 5) +
                cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(r), entry->cost(), 6) +
                cvrT(labourCell("I"), r, entry->notes, 8),
            29);
    }
    // Fixed before the note for an empty log is written. The note takes row a1 itself, so a later
    // reading would count it as a data row and the sums would no longer fall back to 0.
    const int a2 = sheet.nextRow - 1;
    if (entries.isEmpty()) {
        labourEmptyNote(sheet, QStringLiteral("No actual labour logged for this financial statement."),
                        QStringLiteral("I"));
    }
    labourEmptyRow(sheet);

    // Table 3: the forecast still to come.
    sheet.section(QStringLiteral("FUTURE LABOUR FORECAST"), 11);
    sheet.row(labourHeadings(sheet.nextRow, {"Week commencing", "Trade", "Forecast basis", "Agency", "Operatives",
                                             "Total hours", "Hourly rate", "Forecast cost"}),
              34);
    const QList<LabourForecastLine> lines = labourForecastLines(model, statement, weeks, data.today);
    const int f1 = sheet.nextRow;
    for (const LabourForecastLine &line : lines) {
        const int r = sheet.nextRow;
        // The agency case has to be tested first, since the second test holds for every override.
        // A line that is no override reads as the original prediction even when it is marked as
        // agency.
        const QString basis = line.isOverride && line.isAgency ? QStringLiteral("Agency override")
                              : line.isOverride                ? QStringLiteral("Manual override")
                                                               : QStringLiteral("Original prediction");
        sheet.row(cvrDate(labourA, r, line.weekStart) + cvrT(labourCell("B"), r, sourceNames.of(line.tradeName), 7) +
                      cvrT(labourCell("C"), r, basis, 7) + cvrT(labourCell("D"), r, line.agencyName, 7) +
                      cvrN(labourCell("E"), r, line.quantity, 8) + cvrN(labourCell("F"), r, line.hours, 8) +
                      cvrN(labourCell("G"), r, line.hourlyRate, 5) +
                      cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(r), line.cost, 6),
                  29);
    }
    // Read before the note, for the same reason as a2 above.
    const int f2 = sheet.nextRow - 1;
    if (lines.isEmpty()) {
        labourEmptyNote(sheet, QStringLiteral("No future labour forecast remains."), QStringLiteral("H"));
    }
    labourEmptyRow(sheet);

    // Table 4: the live position per trade, every figure by formula from the tables above.
    sheet.section(QStringLiteral("LIVE LABOUR POSITION — CVR LINK"), 11);
    sheet.row(labourHeadings(sheet.nextRow, {"Trade", "", "Original budget", "Costs to date", "Future forecast",
                                             "Forecast final cost", "Variance to budget"}),
              34);
    // One row per source, in the order of the sources, including those with no cost at all.
    const int s1 = sheet.nextRow;
    double budgets = 0;
    double actuals = 0;
    double forecasts = 0;
    for (const LabourCvrSource &source : sources) {
        const int r = sheet.nextRow;
        budgets += source.budget;
        actuals += source.actual;
        forecasts += source.forecast;
        // Stored before row() moves nextRow on, so the map names the very row this source is
        // written to.
        build.rowBySourceKey.insert(source.sourceKey, r);
        // Budgets are matched on column J of the first table, actuals and forecasts on column B of
        // theirs. With a budget of 10000, costs of 4000 and a forecast of 5000, F shows 9000 and G
        // shows 1000; a negative variance means the trade runs over its budget.
        sheet.row(cvrT(labourA, r, source.name, 7) +
                      cvrF(labourCell("C"), r, labourSumIf(QStringLiteral("J"), p1, p2, r), source.budget, 6) +
                      cvrF(labourCell("D"), r, labourSumIf(QStringLiteral("B"), a1, a2, r), source.actual, 6) +
                      cvrF(labourCell("E"), r, labourSumIf(QStringLiteral("B"), f1, f2, r), source.forecast, 6) +
                      cvrF(labourCell("F"), r, QStringLiteral("D%1+E%1").arg(r), source.actual + source.forecast, 6) +
                      cvrF(labourCell("G"), r, QStringLiteral("C%1-F%1").arg(r),
                           source.budget - source.actual - source.forecast, 6),
                  29);
    }
    const int s2 = sheet.nextRow - 1;
    const int t = sheet.nextRow;
    // F and G are worked out across this row from the totals in C, D and E, not summed down their
    // columns; both ways give the same figure.
    sheet.row(cvrT(labourA, t, QStringLiteral("TOTAL LIVE LABOUR POSITION"), 10) +
                  cvrF(labourCell("C"), t, labourSumOrZero("C", s1, s2), budgets, 11) +
                  cvrF(labourCell("D"), t, labourSumOrZero("D", s1, s2), actuals, 11) +
                  cvrF(labourCell("E"), t, labourSumOrZero("E", s1, s2), forecasts, 11) +
                  cvrF(labourCell("F"), t, QStringLiteral("D%1+E%1").arg(t), actuals + forecasts, 11) +
                  cvrF(labourCell("G"), t, QStringLiteral("C%1-F%1").arg(t), budgets - actuals - forecasts, 11),
              29);
    sheet.footer = QStringLiteral(
        "Commercial Labour Model | Original allowance | Named actuals | Future forecast | Linked to CVR Detail");
    return build;
}

} // namespace pellorin::cvr::detail
