// The Labour Model sheet: the priced allowance per labour type, the named actual labour, the future
// forecast and the live position per trade that CVR Detail's labour lines link to.

#include "features/cvr/data/cvr_xlsx_sheets.h"

#include "features/labour/domain/labour_cvr_sources.h"
#include "features/labour/domain/labour_forecast.h"

#include <QSet>

#include <algorithm>

namespace pellorin::detail {

namespace {

const QString labourA = QStringLiteral("A");

QString labourCell(const char *column) { return QLatin1String(column); }

// Headings in style 4 from column A, one per text; an empty text leaves its column without one.
QString labourHeadings(int row, const QStringList &texts) {
    QString cells;
    for (int i = 0; i < texts.size(); ++i) {
        if (!texts.at(i).isEmpty()) {
            cells += cvrT(XlsxPartWriter::column(i + 1), row, texts.at(i), 4);
        }
    }
    return cells;
}

QString labourSumOrZero(const QString &column, int first, int last) {
    return last < first ? QStringLiteral("0") : QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(first).arg(last);
}

QString labourSumIf(const QString &matchColumn, int first, int last, int row) {
    if (last < first) {
        return QStringLiteral("0");
    }
    return QStringLiteral("SUMIF(%1%2:%1%3,A%4,H%2:H%3)").arg(matchColumn).arg(first).arg(last).arg(row);
}

// A one-row note in place of an empty table.
void labourEmptyNote(CvrSheet &sheet, const QString &text, const QString &lastColumn) {
    const int r = sheet.nextRow;
    sheet.row(cvrT(labourA, r, text, 18));
    sheet.merge(QStringLiteral("A%1:%2%1").arg(r).arg(lastColumn));
}

void labourEmptyRow(CvrSheet &sheet) { sheet.row(QString()); }

} // namespace

QString cvrLabourWorkbookTradeName(const ProjectLabourModel &model, const QString &trade,
                                   const std::optional<QString> &roleId) {
    if (roleId) {
        if (const LabourRolePlan *role = model.roleById(*roleId)) {
            return role->name;
        }
    }
    const QString key = normaliseLabourTrade(trade);
    for (const LabourRolePlan &role : model.roles) {
        if (normaliseLabourTrade(role.name) == key) {
            return role.name;
        }
    }
    return trade.trimmed();
}

QList<QDate> cvrLabourForecastWeeks(const ProjectLabourModel &model, const QString &statementId) {
    QList<QDate> weeks;
    QSet<QString> seen;
    auto add = [&](const QDate &date) {
        const QString key = labourWeekKey(date);
        if (!seen.contains(key)) {
            seen.insert(key);
            weeks.append(labourMondayOf(date));
        }
    };
    for (const LabourRolePlan &role : model.roles) {
        for (const LabourWeekPlan &plan : role.commercialPlan(statementId)) {
            add(plan.weekStart);
        }
        const auto extension = role.commercialExtensionWeeks.constFind(statementId);
        if (extension != role.commercialExtensionWeeks.cend()) {
            for (const LabourWeekPlan &plan : *extension) {
                add(plan.weekStart);
            }
        }
    }
    for (const LabourForecastOverride &item : model.forecastOverrides) {
        add(item.weekStart);
    }
    return weeks;
}

CvrLabourBuild buildCvrLabourSheet(const CvrXlsxData &data) {
    const ProjectLabourModel &model = data.labourModel;
    const QString statement = data.record.financialStatementId;
    CvrLabourBuild build{CvrSheet(QStringLiteral("Labour Model"), {30, 15, 17, 17, 15, 17, 17, 19, 20, 19, 15}, 7, 1),
                         {}};
    CvrSheet &sheet = build.sheet;
    cvrDetailTitle(sheet, data, QStringLiteral("COMMERCIAL LABOUR MODEL"), 11);

    // Table 1: the priced allowance per labour type.
    sheet.section(QStringLiteral("LABOUR PRICING & CVR LINK"), 11);
    sheet.row(labourHeadings(sheet.nextRow, {"Labour type", "Weeks used", "Operative days", "Weekend days",
                                             "Hours / day", "Total hours", "Hourly rate", "Cost budget", "Daily cost"}),
              34);
    const int p1 = sheet.nextRow;
    int daysSum = 0;
    int weekendSum = 0;
    double hoursSum = 0;
    double budgetSum = 0;
    for (const LabourRolePlan &role : model.roles) {
        const int r = sheet.nextRow;
        const LabourRoleCosting costing = role.costing(statement);
        const LabourWeekMap &plan = role.commercialPlan(statement);
        const int weeksUsed =
            int(std::count_if(plan.begin(), plan.end(), [](const LabourWeekPlan &week) { return week.quantity >= 1; }));
        const int days = role.commercialOperativeDays(statement);
        const int weekend = role.commercialWeekendDays(statement);
        const double hours = role.totalHours(statement);
        const double budget = role.budget(statement);
        daysSum += days;
        weekendSum += weekend;
        hoursSum += hours;
        budgetSum += budget;
        const QString R = QString::number(r);
        sheet.row(
            cvrT(labourA, r, role.name, 7) + cvrN(labourCell("B"), r, weeksUsed, 7) +
                cvrN(labourCell("C"), r, days, 7) + cvrN(labourCell("D"), r, weekend, 7) +
                cvrN(labourCell("E"), r, costing.hoursPerDay, 8) +
                cvrF(labourCell("F"), r, QStringLiteral("C%1*E%1").arg(R), hours, 7) +
                cvrN(labourCell("G"), r, costing.hourlyRate, 5) +
                cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(R), budget, 6) +
                cvrF(labourCell("I"), r, QStringLiteral("E%1*G%1").arg(R), costing.hoursPerDay * costing.hourlyRate, 6),
            29);
    }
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
    QList<const LabourActualEntry *> entries;
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.statementId == statement) {
            entries.append(&entry);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const LabourActualEntry *a, const LabourActualEntry *b) {
        return a->weekStart < b->weekStart;
    });
    const int a1 = sheet.nextRow;
    for (const LabourActualEntry *entry : entries) {
        const int r = sheet.nextRow;
        sheet.row(
            cvrDate(labourA, r, entry->weekStart) +
                cvrT(labourCell("B"), r, cvrLabourWorkbookTradeName(model, entry->tradeName, entry->sourceRoleId), 7) +
                cvrT(labourCell("C"), r, entry->operativeName, 7) +
                cvrT(labourCell("D"), r, entry->isAgency ? QStringLiteral("Agency") : QStringLiteral("Direct"), 7) +
                cvrT(labourCell("E"), r, entry->agencyName, 7) + cvrN(labourCell("F"), r, entry->hours, 8) +
                cvrN(labourCell("G"), r, entry->hourlyRate, 5) +
                cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(r), entry->cost(), 6) +
                cvrT(labourCell("I"), r, entry->notes, 8),
            29);
    }
    const int a2 = sheet.nextRow - 1;
    if (entries.isEmpty()) {
        labourEmptyNote(sheet, QStringLiteral("No actual labour logged for this financial statement."),
                        QStringLiteral("I"));
    }
    labourEmptyRow(sheet);

    // Table 3: the forecast still to come.
    const QList<QDate> weeks = cvrLabourForecastWeeks(model, statement);
    sheet.section(QStringLiteral("FUTURE LABOUR FORECAST"), 11);
    sheet.row(labourHeadings(sheet.nextRow, {"Week commencing", "Trade", "Forecast basis", "Agency", "Operatives",
                                             "Total hours", "Hourly rate", "Forecast cost"}),
              34);
    const QList<LabourForecastLine> lines = labourForecastLines(model, statement, weeks, data.today);
    const int f1 = sheet.nextRow;
    for (const LabourForecastLine &line : lines) {
        const int r = sheet.nextRow;
        const QString basis = line.isOverride && line.isAgency ? QStringLiteral("Agency override")
                              : line.isOverride                ? QStringLiteral("Manual override")
                                                               : QStringLiteral("Original prediction");
        sheet.row(
            cvrDate(labourA, r, line.weekStart) +
                cvrT(labourCell("B"), r, cvrLabourWorkbookTradeName(model, line.tradeName, line.sourceRoleId), 7) +
                cvrT(labourCell("C"), r, basis, 7) + cvrT(labourCell("D"), r, line.agencyName, 7) +
                cvrN(labourCell("E"), r, line.quantity, 8) + cvrN(labourCell("F"), r, line.hours, 8) +
                cvrN(labourCell("G"), r, line.hourlyRate, 5) +
                cvrF(labourCell("H"), r, QStringLiteral("F%1*G%1").arg(r), line.cost, 6),
            29);
    }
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
    const QList<LabourCvrSource> sources = labourCvrSources(model, statement, weeks, data.today);
    const int s1 = sheet.nextRow;
    double budgets = 0;
    double actuals = 0;
    double forecasts = 0;
    for (const LabourCvrSource &source : sources) {
        const int r = sheet.nextRow;
        budgets += source.budget;
        actuals += source.actual;
        forecasts += source.forecast;
        build.rowBySourceKey.insert(source.sourceKey, r);
        sheet.row(cvrT(labourA, r, source.name, 7) +
                      cvrF(labourCell("C"), r,
                           p2 < p1 ? QStringLiteral("0") : labourSumIf(QStringLiteral("A"), p1, p2, r), source.budget,
                           6) +
                      cvrF(labourCell("D"), r, labourSumIf(QStringLiteral("B"), a1, a2, r), source.actual, 6) +
                      cvrF(labourCell("E"), r, labourSumIf(QStringLiteral("B"), f1, f2, r), source.forecast, 6) +
                      cvrF(labourCell("F"), r, QStringLiteral("D%1+E%1").arg(r), source.actual + source.forecast, 6) +
                      cvrF(labourCell("G"), r, QStringLiteral("C%1-F%1").arg(r),
                           source.budget - source.actual - source.forecast, 6),
                  29);
    }
    const int s2 = sheet.nextRow - 1;
    const int t = sheet.nextRow;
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

} // namespace pellorin::detail
