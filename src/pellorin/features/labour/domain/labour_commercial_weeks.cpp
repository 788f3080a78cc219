/*
 * Indexes forecast lines, actual entries and bookings in the constructor, then builds each
 * role-and-week cell from those lookups. Dates are reduced to the Julian day of their Monday, so
 * dates within one week meet under one key. Forecast lines and entries match a role by id when
 * they carry one and by normalised trade otherwise; bookings match by trade alone. A cell after
 * the current week takes its cost from the forecast, any other from the entries. The free
 * functions at the end total a statement in whole pence without using the index.
 */
#include "features/labour/domain/labour_commercial_weeks.h"

#include "core/values/money.h"

#include <QSet>

#include <utility>

namespace pellorin::labour {

namespace commercial_weeks {
namespace {

QString key(const QString &name, qint64 monday) { return name + u'|' + QString::number(monday); }

qint64 monday(const QDate &date) { return labourMondayOf(date).toJulianDay(); }

} // namespace
} // namespace commercial_weeks

// Members are initialised in the order the class declares them, so m_statementId is set before
// labourForecastLines reads it. The statementId parameter has been moved from by then, so the body
// must use the member.
LabourCommercialWeekIndex::LabourCommercialWeekIndex(const ProjectLabourModel &model, QString statementId,
                                                     const QList<QDate> &weeks,
                                                     const QList<TeamSheetAssignment> &assignments, const QDate &today)
    : m_model(model), m_statementId(std::move(statementId)), m_currentMonday(commercial_weeks::monday(today)),
      m_lines(labourForecastLines(model, m_statementId, weeks, today)) {
    for (const LabourForecastLine &line : std::as_const(m_lines)) {
        const qint64 monday = commercial_weeks::monday(line.weekStart);
        // The "#" keeps a trade key from meeting a role id spelt the same way.
        const QString key = line.sourceRoleId
                                ? commercial_weeks::key(*line.sourceRoleId, monday)
                                : commercial_weeks::key(u'#' + normaliseLabourTrade(line.tradeName), monday);
        // Several lines can share a key; a new key starts at 0 and their costs add up.
        m_forecast[key] += line.cost;
    }
    for (const LabourRolePlan &role : model.roles) {
        m_roleTrades.insert(role.id, normaliseLabourTrade(role.name));
    }
    if (const auto end = model.commercialBaselineEnds.constFind(m_statementId);
        end != model.commercialBaselineEnds.cend()) {
        m_baselineEnd = *end;
    }
    for (const LabourActualEntry &entry : model.actualEntries) {
        // An entry without a valid week has no cell to appear in, though labourLiveFigures still
        // counts it. The index keeps pointers to the entries, so changing the model's list would
        // leave them dangling.
        if (entry.statementId == m_statementId && entry.weekStart.isValid()) {
            // An entry with a role counts by its id alone: its trade is never compared.
            m_entries[commercial_weeks::monday(entry.weekStart)].append(
                {&entry, entry.sourceRoleId ? QString() : normaliseLabourTrade(entry.tradeName)});
        }
    }
    // An operative booked twice on one day, by two rows of the same trade, counts once. Job
    // descriptions repeat across thousands of rows: each is brought to its compared form once.
    QHash<QString, QString> trades;
    // Operatives are numbered from 0 in the order they are first met, so that one fits into a
    // packed number beside its day.
    QHash<QString, quint64> operatives;
    QHash<QString, QSet<quint64>> pairs;
    for (const TeamSheetAssignment &assignment : assignments) {
        if (assignment.projectId != model.projectId || !assignment.weekStart.isValid()) {
            continue;
        }
        auto trade = trades.constFind(assignment.jobDescription);
        if (trade == trades.cend()) {
            trade = trades.insert(assignment.jobDescription, normaliseLabourTrade(assignment.jobDescription));
        }
        auto known = operatives.constFind(assignment.operativeId);
        if (known == operatives.cend()) {
            known = operatives.insert(assignment.operativeId, quint64(operatives.size()));
        }
        const quint64 operative = *known;
        QSet<quint64> &booked = pairs[commercial_weeks::key(*trade, commercial_weeks::monday(assignment.weekStart))];
        const quint64 first = quint64(assignment.weekStart.toJulianDay());
        for (const int day : assignment.days) {
            // Packs the calendar day above the low 24 bits and the operative's number into them,
            // which holds while there are no more than 16,777,216 operatives. Day 1 is the week
            // start itself: day 3 of a week starting on Julian day 2460003 is 2460005. The set
            // drops a pair it already holds.
            booked.insert(((first + quint64(day) - 1) << 24) | operative);
        }
    }
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        m_booked.insert(it.key(), int(it.value().size()));
    }
}

// A line is filed under one key only, so the two parts never share one, and a missing key adds 0.
double LabourCommercialWeekIndex::forecastCost(const LabourRolePlan &role, qint64 monday) const {
    // Lines of the role, and lines of no role whose trade is the role's.
    return m_forecast.value(commercial_weeks::key(role.id, monday)) +
           m_forecast.value(commercial_weeks::key(u'#' + m_roleTrades.value(role.id), monday));
}

int LabourCommercialWeekIndex::bookedDays(const LabourRolePlan &role, qint64 monday) const {
    return m_booked.value(commercial_weeks::key(m_roleTrades.value(role.id), monday));
}

LabourCommercialWeek LabourCommercialWeekIndex::week(const LabourRolePlan &role, const QDate &date) const {
    const qint64 monday = commercial_weeks::monday(date);
    const LabourWeekPlan plan = role.forecastWeek(m_statementId, date);
    LabourCommercialWeek week;
    week.operatives = plan.quantity;
    week.days = int(plan.workingDays.size());
    week.overrun = m_baselineEnd && labourWeekKey(date) > *m_baselineEnd;
    week.booked = bookedDays(role, monday);
    // The current week is not a future one: it is judged by its actual entries.
    week.future = monday > m_currentMonday;

    LabourWeeklyCostPosition position;
    position.budget = role.weekBudget(m_statementId, date);
    position.isCurrentWeek = monday == m_currentMonday;
    position.isFutureWeek = week.future;
    const QString roleTrade = m_roleTrades.value(role.id);
    const auto entries = m_entries.constFind(monday);
    // A week without entries gives an empty list, which leaves the actual cost at 0 and hasActuals
    // false.
    for (const Entry &item : entries == m_entries.cend() ? QList<Entry>() : *entries) {
        const LabourActualEntry *entry = item.entry;
        // An entry naming another role is skipped even when the trades agree.
        if (entry->sourceRoleId ? *entry->sourceRoleId != role.id : item.trade != roleTrade) {
            continue;
        }
        position.actual += entry->cost();
        position.hasActuals = true;
        // The entry's cost is still added, but the missing hours or rate keeps the tone at amber
        // below.
        if (entry->hours <= 0 || entry->hourlyRate <= 0) {
            position.hasIncompleteActuals = true;
        }
    }
    week.budget = position.budget;
    week.actual = position.actual;
    week.forecast = week.future ? forecastCost(role, monday) : 0;

    const LabourRoleCosting costing = role.costing(m_statementId);
    // Missing hours or rate outranks every other status, in past and future weeks alike. It needs
    // at least one planned operative, so an empty week does not ask for them.
    if (week.operatives >= 1 && (costing.hourlyRate <= 0 || costing.hoursPerDay <= 0)) {
        week.status = QStringLiteral("Enter hours / rate");
        week.tone = LabourStatusTone::amber;
    } else if (week.future) {
        // Comparing whole pence keeps floating-point residue out of the status: 0.1 + 0.2 against
        // 0.3 is 30 pence on both sides, so on budget.
        const qint64 forecast = penceOf(week.forecast);
        const qint64 budget = penceOf(position.budget);
        week.status = forecast > budget   ? QStringLiteral("Forecast over budget")
                      : forecast < budget ? QStringLiteral("Forecast under budget")
                                          : QStringLiteral("Forecast on budget");
        week.tone = forecast > budget ? LabourStatusTone::red : LabourStatusTone::green;
    } else {
        week.status = position.status();
        // Amber comes first, so a week with no or incomplete entries is never shown as red or
        // green. A variance of exactly 0 is green.
        week.tone = !position.hasActuals || position.hasIncompleteActuals ? LabourStatusTone::amber
                    : position.variance() < 0                             ? LabourStatusTone::red
                                                                          : LabourStatusTone::green;
    }
    return week;
}

LabourLiveFigures labourLiveFigures(const ProjectLabourModel &model, const QString &statementId,
                                    const QList<LabourForecastLine> &lines) {
    LabourLiveFigures figures;
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.statementId == statementId) {
            // Each entry is turned into pence before it is added, so the total equals the sum of
            // the entries' own pence.
            figures.costsToDatePence += penceOf(entry.hours * entry.hourlyRate);
        }
    }
    for (const LabourForecastLine &line : lines) {
        figures.futureForecastPence += penceOf(line.cost);
    }
    return figures;
}

qint64 labourStatementBudgetPence(const ProjectLabourModel &model, const QString &statementId) {
    qint64 pence = 0;
    for (const LabourRolePlan &role : model.roles) {
        pence += penceOf(role.budget(statementId));
    }
    return pence;
}

} // namespace pellorin::labour
