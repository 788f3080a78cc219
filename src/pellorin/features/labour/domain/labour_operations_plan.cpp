/*
 * Chooses the weeks and working days a labour plan shows, and applies edits of roles and weeks to
 * the model. Weeks and days come from the first source that has any, ending in the project's dates
 * and Monday to Friday. For a week edit, labourWeekDialogStart supplies the opening values and
 * applyLabourWeekEdit writes the result to the operational, commercial or extension weeks. A
 * commercial edit first makes sure that the statement has its plan, and an extension edit also
 * records a review, so the same proposal is not offered again.
 */
#include "features/labour/domain/labour_operations_plan.h"

#include <QSet>

#include <algorithm>

namespace pellorin::labour {

namespace {

const QList<int> mondayToFriday{1, 2, 3, 4, 5};

// Dates are compared as they stand and are not brought to their Monday, unlike in
// commercialMondays.
QList<QDate> ascendingWithoutRepeats(const QList<QDate> &weeks) {
    QList<QDate> sorted;
    sorted.reserve(weeks.size());
    QSet<QDate> seen;
    for (const QDate &week : weeks) {
        if (week.isValid() && !seen.contains(week)) {
            seen.insert(week);
            sorted.append(week);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The proposed handover date wins over the forecast one. A Wednesday start with a handover on the
// following Tuesday gives two weeks, since both ends are taken back to their Mondays.
QList<QDate> weeksFromProjectDates(const Project &project) {
    const std::optional<QDate> start = project.projectStartDate;
    const std::optional<QDate> end =
        project.proposedHandoverDate ? project.proposedHandoverDate : project.forecastHandoverDate;
    QList<QDate> weeks;
    if (!start || !end || !start->isValid() || !end->isValid() || *end < *start) {
        return weeks;
    }
    const QDate last = labourMondayOf(*end);
    // The limit keeps a far-off handover date from producing an endless list.
    for (QDate week = labourMondayOf(*start); week <= last && weeks.size() < labourWeeksFromDatesLimit;
         week = week.addDays(7)) {
        weeks.append(week);
    }
    return weeks;
}

// The pointer leads into model.roles, so it must not be kept across adding or removing a role.
LabourRolePlan *roleOf(ProjectLabourModel &model, const QString &roleId) {
    for (LabourRolePlan &role : model.roles) {
        if (role.id == roleId) {
            return &role;
        }
    }
    return nullptr;
}

QList<int> ascendingDays(QList<int> days) {
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

} // namespace

QList<QDate> labourProjectWeeks(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                                const Project &project, bool commercial, const QString &statementId) {
    // The commercial view joins its sources instead of choosing one: programme weeks 1 to 4 and a
    // planned week 6 give 1, 2, 3, 4, 6. If they are all empty, the operational rules below apply.
    if (commercial) {
        QList<QDate> weeks = calendar.weeks() + model.planningWeeks;
        for (const LabourRolePlan &role : model.roles) {
            for (const LabourWeekPlan &plan : role.forecastPlan(statementId)) {
                weeks.append(plan.weekStart);
            }
        }
        if (!weeks.isEmpty()) {
            return ascendingWithoutRepeats(weeks);
        }
    }
    if (calendar.hasProgramme()) {
        return calendar.weeks();
    }
    if (!model.planningWeeks.isEmpty()) {
        return ascendingWithoutRepeats(model.planningWeeks);
    }
    // With neither programme nor stored weeks, any week that carries a plan, an entry or an
    // override is shown, so recorded data stays visible.
    QList<QDate> weeks;
    for (const LabourRolePlan &role : model.roles) {
        for (const LabourWeekPlan &plan : role.weeks) {
            weeks.append(plan.weekStart);
        }
    }
    for (const LabourActualEntry &entry : model.actualEntries) {
        weeks.append(entry.weekStart);
    }
    for (const LabourForecastOverride &item : model.forecastOverrides) {
        weeks.append(item.weekStart);
    }
    if (weeks.isEmpty()) {
        return weeksFromProjectDates(project);
    }
    return ascendingWithoutRepeats(weeks);
}

// A day counts if any role works it: one role on days 1 to 5 and another on day 6 give 1 to 6. The
// programme is asked only when no role supplies a day.
QList<int> labourWorkingDaysForWeek(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                                    const QDate &week) {
    QSet<int> days;
    for (const LabourRolePlan &role : model.roles) {
        for (int day : role.week(week).workingDays) {
            days.insert(day);
        }
    }
    if (!days.isEmpty()) {
        // A QSet has no order of its own, hence the sort.
        return ascendingDays(days.values());
    }
    const QList<int> programme = calendar.workingDaysForWeek(week);
    return programme.isEmpty() ? mondayToFriday : programme;
}

// Counts days, not operatives: a week of 5 days and one of 6 give 11, however many people are
// planned.
int labourPlannedWorkingDays(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                             const QList<QDate> &weeks) {
    int days = 0;
    for (const QDate &week : weeks) {
        days += int(labourWorkingDaysForWeek(model, calendar, week).size());
    }
    return days;
}

int labourTotalOperativeDays(const ProjectLabourModel &model) {
    int days = 0;
    for (const LabourRolePlan &role : model.roles) {
        days += role.totalOperativeDays();
    }
    return days;
}

int labourTotalWeekendOperativeDays(const ProjectLabourModel &model) {
    int days = 0;
    for (const LabourRolePlan &role : model.roles) {
        days += role.totalWeekendOperativeDays();
    }
    return days;
}

// Order and repeats in the input do not matter: 5,1,2,3,4 reads as the Monday to Friday range,
// while 1,3,6 has no range and becomes the letters M, W and S.
QString labourDaysText(const QList<int> &days) {
    const QList<int> sorted = ascendingDays(days);
    if (sorted == QList<int>{1, 2, 3, 4, 5, 6, 7}) {
        return QStringLiteral("MON\u2013SUN");
    }
    if (sorted == QList<int>{1, 2, 3, 4, 5, 6}) {
        return QStringLiteral("MON\u2013SAT");
    }
    if (sorted == mondayToFriday) {
        return QStringLiteral("MON\u2013FRI");
    }
    static const QString letters = QStringLiteral("MTWTFSS");
    QStringList parts;
    for (int day : sorted) {
        // Skips numbers outside the week, which would index past the seven letters.
        if (day >= 1 && day <= 7) {
            parts << letters.at(day - 1);
        }
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> addLabourRole(ProjectLabourModel &model, const QString &name, bool commercial,
                                     const QString &statementId) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    LabourRolePlan role;
    role.id = newLabourRoleId();
    role.name = trimmed;
    // A role added on the operational side gets an empty plan for every statement that some role
    // already has a plan for. ensureCommercialLabourPlan then finds the key and does not copy the
    // role's later operational labour into a plan already priced.
    if (!commercial) {
        for (const LabourRolePlan &other : std::as_const(model.roles)) {
            for (auto it = other.commercialWeeks.cbegin(); it != other.commercialWeeks.cend(); ++it) {
                role.commercialWeeks.insert(it.key(), LabourWeekMap());
            }
        }
    }
    // The id is copied out first because the role is moved into the list on the next step.
    const QString id = role.id;
    model.roles.append(std::move(role));
    if (commercial) {
        ensureCommercialLabourPlan(model, statementId);
    }
    return id;
}

// An unknown role or a blank name changes nothing. LabourCommercialWeekIndex matches bookings and
// entries without a role by this name, so a rename can change which ones a role shows.
void renameLabourRole(ProjectLabourModel &model, const QString &roleId, const QString &name) {
    LabourRolePlan *role = roleOf(model, roleId);
    if (role && !name.trimmed().isEmpty()) {
        role->name = name.trimmed();
    }
}

// The role's commercial and extension weeks are stored inside it and go with it, for every
// statement.
bool removeLabourRole(ProjectLabourModel &model, const QString &roleId) {
    const qsizetype before = model.roles.size();
    model.roles.removeIf([&roleId](const LabourRolePlan &role) { return role.id == roleId; });
    return model.roles.size() != before;
}

// Text that is not a whole number in int range, such as "2.5", reads 0. A negative number passes
// through, and applyLabourWeekEdit treats it like 0.
int labourOperativesFromText(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString labourWeekSummary(int quantity, int dayCount) {
    if (quantity == 0) {
        return QStringLiteral("No allowance this week.");
    }
    // 3 operatives on 5 days give 15. The product is taken in 64 bits, so a very large typed
    // quantity cannot overflow it.
    return QStringLiteral("%1 operatives \u00D7 %2 days = %3 operative days")
        .arg(quantity)
        .arg(dayCount)
        .arg(qint64(quantity) * dayCount);
}

LabourWeekPlan labourWeekDialogStart(const LabourRolePlan &role, const QDate &week,
                                     const LabourProgrammeCalendar &calendar, bool commercial,
                                     const QString &statementId,
                                     const std::optional<LabourExtensionProposal> &proposal) {
    LabourWeekPlan start = proposal     ? proposal->week
                           : commercial ? role.forecastWeek(statementId, week)
                                        : role.week(week);
    start.weekStart = labourMondayOf(week);
    // A week without operatives has no day choice worth keeping, so the dialog opens on the
    // programme's days.
    if (start.quantity == 0) {
        const QList<int> programme = calendar.workingDaysForWeek(week);
        start.workingDays = programme.isEmpty() ? mondayToFriday : programme;
    }
    return start;
}

// Fixes the shown weeks before labour is planned on them. Otherwise, with ten weeks derived from
// the project's dates and no programme, planning one would make labourProjectWeeks return that
// week alone.
bool keepLabourPlanningWeeks(ProjectLabourModel &model, const QList<QDate> &shownWeeks) {
    if (!model.planningWeeks.isEmpty() || shownWeeks.isEmpty()) {
        return false;
    }
    model.planningWeeks = ascendingWithoutRepeats(shownWeeks);
    return true;
}

bool applyLabourWeekEdit(ProjectLabourModel &model, const LabourWeekEdit &edit, bool commercial,
                         const QString &statementId, bool extensionWeek,
                         const std::optional<LabourExtensionProposal> &proposal) {
    // Checked before anything is written, so an edit for an unknown role does not create a
    // commercial plan.
    if (!roleOf(model, edit.roleId)) {
        return false;
    }
    // The plan has to exist before the map below is looked up: operator[] would insert an empty
    // plan for the statement, and ensureCommercialLabourPlan would then never copy the role's
    // operational weeks.
    if (commercial) {
        ensureCommercialLabourPlan(model, statementId);
    }
    // Looked up again after the plan was ensured; that call adds and removes no roles, so the role
    // is still there.
    LabourRolePlan &role = *roleOf(model, edit.roleId);
    const bool extension = commercial && extensionWeek;
    LabourWeekMap &target = !commercial ? role.weeks
                            : extension ? role.commercialExtensionWeeks[statementId]
                                        : role.commercialWeeks[statementId];
    // The quantity is capped at labourMaxOperatives and the week is stored under its Monday.
    if (edit.quantity > 0) {
        target.insert(
            {labourMondayOf(edit.week), std::min(edit.quantity, labourMaxOperatives), ascendingDays(edit.days)});
    } else {
        target.remove(edit.week);
    }
    // If 3 operatives were offered and 2 are saved, the fingerprint records 3, so the unchanged
    // operational week stays quiet. Without a proposal the operational week is used, which the
    // save into the extension map has not altered.
    if (extension) {
        // The review holds what was offered, not what was just saved.
        const LabourExtensionProposal reviewed =
            proposal ? *proposal : LabourExtensionProposal{role, role.week(edit.week)};
        reviewLabourExtension(model, statementId, reviewed);
    }
    return true;
}

} // namespace pellorin::labour
