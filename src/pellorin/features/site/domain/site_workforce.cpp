/*
 * Builds the site team lists of a project by week and words the figures of its labour allowance.
 * mobileWorkforceData() gathers rows, operatives and contact details once, and
 * mobileWorkforceWeeks() turns that result into sorted members per week. Both rely on the same
 * name key, so contacts stored under a name are found again for a site manager's row. Weeks are
 * identified by their Monday throughout. The remaining functions are independent text and tab
 * rules that keep no state.
 */
#include "features/site/domain/site_workforce.h"

#include "model/programme/domain/team_plan_managers.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::site {

namespace workforce {
namespace {

QString nameKey(const QString &name) { return team_plan::managerNameKey(name); }

// Makes a blank value the same as a missing one, so that the fallbacks in member() can test for
// presence alone.
std::optional<QString> trimmed(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Insertion replaces an earlier value for the key, but a blank value never gets that far. An
// operative's phone therefore survives when the member of the same name has none.
void store(QHash<QString, QString> &map, const QString &name, const std::optional<QString> &value) {
    const QString key = nameKey(name);
    const std::optional<QString> stored = trimmed(value);
    if (!key.isEmpty() && stored) {
        map.insert(key, *stored);
    }
}

} // namespace
} // namespace workforce

// dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday moves back 2 days, a Sunday 6,
// and a Monday stays.
QDate workforceMondayOf(const QDate &date) { return date.addDays(1 - date.dayOfWeek()); }

QString workforceWeekKey(const QDate &date) { return teamSheetWeekKey(workforceMondayOf(date)); }

MobileWorkforceData mobileWorkforceData(const Project &project, const QString &projectId,
                                        const MobileWorkforceSourcesData &sources, const QDate &today) {
    MobileWorkforceData data;
    // The calls to store() run from the weakest source to the strongest, because the last value
    // stored for a name is the one kept. Reordering these blocks changes which phone or e-mail is
    // shown.
    const QString manager = project.siteManagerName.value_or(QString());
    workforce::store(data.phonesByName, manager, project.siteManagerPhone);
    workforce::store(data.emailsByName, manager, project.siteManagerEmail);
    for (const TeamSheetOperative &operative : sources.teamSheet.operatives) {
        workforce::store(data.phonesByName, operative.name, operative.contactPhone);
        workforce::store(data.emailsByName, operative.name, operative.contactEmail);
    }
    for (const WorkspaceMember &member : sources.members) {
        const QString name = member.displayName();
        workforce::store(data.phonesByName, name, member.contactPhone);
        workforce::store(data.emailsByName, name, member.invitedEmail);
    }

    const QDate thisMonday = workforceMondayOf(today);
    const QList<QDate> weeks{thisMonday, thisMonday.addDays(7)};
    QList<TeamSheetAssignment> kept;
    // The rows are narrowed to the project before the site managers are added, so other projects'
    // rows do not reach the planning step. Rows of all weeks stay, since the view also shows
    // history.
    for (const TeamSheetAssignment &row : sources.teamSheet.assignments) {
        if (row.projectId == projectId) {
            kept.append(row);
        }
    }
    // value() gives an empty list for a project without cover periods. Leave is passed whole, not
    // filtered by project.
    data.assignments =
        teamPlanWithSiteManagers(kept, sources.coverByProject.value(projectId), sources.leave, project, weeks);
    data.operatives = sources.teamSheet.operatives;
    return data;
}

bool isMobileUnfilledAgencyRequirement(const TeamSheetAssignment &assignment) {
    const QString name = assignment.operativeName.trimmed().toLower();
    const QString job = assignment.jobDescription.trimmed().toLower();
    for (const char *placeholder : {"admin to source", "to be sourced", "to source"}) {
        if (name.contains(QLatin1String(placeholder))) {
            return true;
        }
    }
    // Both conditions are needed: with the agency id prefix, "Agency Joiner" for the job "Joiner"
    // is a placeholder, but an agency row carrying a person's name is not. With a blank job this
    // test cannot match, as the trimmed name has no trailing space.
    return assignment.operativeId.startsWith(QLatin1String("pellorin-team-sheet-agency:")) &&
           name == QStringLiteral("agency ") + job;
}

namespace workforce {
namespace {

// Picks the contacts in order of preference: the operative's own, then for a site manager those
// stored under the name, then the agency's. `operative` may be null when the row's id is unknown;
// a row that is not a manager's then has no contacts.
MobileTeamMember member(const TeamSheetAssignment &assignment, const TeamSheetOperative *operative,
                        const MobileWorkforceData &data) {
    const bool manager = isTeamPlanSiteManager(assignment);
    const QString key = workforce::nameKey(assignment.operativeName);
    auto own = [&](const std::optional<QString> &stored, const QHash<QString, QString> &byName) {
        std::optional<QString> value = operative ? workforce::trimmed(stored) : std::nullopt;
        // The lookup by name is kept to site managers, so another worker who shares a name does
        // not receive someone else's number.
        if (!value && manager) {
            value = workforce::trimmed(byName.value(key));
        }
        return value;
    };
    MobileTeamMember member;
    member.assignment = assignment;
    if (manager) {
        // Only the member's copy is changed: "Sam Lee | cover" is shown as "Sam Lee". The row in
        // `data` keeps its full name.
        member.assignment.operativeName = assignment.operativeName.section(QLatin1Char('|'), 0, 0).trimmed();
        member.assignment.jobDescription = QStringLiteral("Site Management");
    }
    member.isAgency = operative && operative->isAgencyLabour();
    const std::optional<QString> phone = own(operative ? operative->contactPhone : std::nullopt, data.phonesByName);
    const std::optional<QString> email = own(operative ? operative->contactEmail : std::nullopt, data.emailsByName);
    const std::optional<QString> agencyPhone = operative ? workforce::trimmed(operative->agencyPhone) : std::nullopt;
    const std::optional<QString> agencyEmail = operative ? workforce::trimmed(operative->agencyEmail) : std::nullopt;
    member.phone = phone ? phone : agencyPhone;
    // Set only when the number shown really is the agency's, not whenever the agency has one.
    member.phoneIsAgencyContact = !phone && agencyPhone;
    member.email = email ? email : agencyEmail;
    member.emailIsAgencyContact = !email && agencyEmail;
    return member;
}

} // namespace
} // namespace workforce

QMap<QString, QList<MobileTeamMember>> mobileWorkforceWeeks(const MobileWorkforceData &data, const QString &projectId) {
    // The pointers refer into data.operatives, so that list must stay unchanged while they are
    // used; none outlives this call. If an id occurs twice, the later operative is used.
    QHash<QString, const TeamSheetOperative *> operatives;
    for (const TeamSheetOperative &operative : data.operatives) {
        operatives.insert(operative.id, &operative);
    }
    QMap<QString, QList<MobileTeamMember>> weeks;
    for (const TeamSheetAssignment &assignment : data.assignments) {
        // Skipping comes before weeks[...] creates an entry, so a week whose rows are all left out
        // has no key at all.
        if (assignment.projectId != projectId || assignment.days.isEmpty() ||
            isMobileUnfilledAgencyRequirement(assignment)) {
            continue;
        }
        weeks[workforceWeekKey(assignment.weekStart)].append(
            workforce::member(assignment, operatives.value(assignment.operativeId), data));
    }
    for (QList<MobileTeamMember> &members : weeks) {
        // A stable sort keeps rows that compare equal in the order of data.assignments, so they do
        // not swap places between loads.
        std::stable_sort(members.begin(), members.end(), [](const MobileTeamMember &a, const MobileTeamMember &b) {
            return compareTeamPlanAssignments(a.assignment, b.assignment) < 0;
        });
    }
    return weeks;
}

int mobileWorkforceInitialTab(const std::optional<QDate> &initialWeek, const QDate &today) {
    if (!initialWeek || !initialWeek->isValid()) {
        return 0;
    }
    // Mondays are compared, not the dates themselves: a Friday opened on the Wednesday before it
    // is still this week and gives 0.
    const QDate initial = workforceMondayOf(*initialWeek);
    const QDate current = workforceMondayOf(today);
    if (initial < current) {
        return 2;
    }
    return initial > current ? 1 : 0;
}

QString mobileDialledNumber(const QString &phone) {
    QString dialled;
    for (const QChar c : phone) {
        // The range test admits ASCII digits only, where QChar::isDigit() would also accept those
        // of other scripts. "555-01 #2" becomes "55501#2".
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("+*#,;").contains(c)) {
            dialled.append(c);
        }
    }
    return dialled;
}

QString mobileInitials(const QString &name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(space, Qt::SkipEmptyParts);
    QString initials;
    // A single word gives one letter and a blank name none; "ann b cole" gives "AB".
    for (qsizetype i = 0; i < std::min<qsizetype>(2, parts.size()); ++i) {
        initials += parts.at(i).left(1).toUpper();
    }
    return initials;
}

QString workforceBudgetDaysText(const TeamSheetDaySet &days) {
    if (days.isEmpty()) {
        return QStringLiteral("None");
    }
    // The full working week is tested before single days are listed: days 1 to 6 give "Mon–Fri +
    // Sat", while 1 and 3 fall through to "Mon, Wed".
    if (TeamSheetDaySet::weekdays().isSubsetOf(days)) {
        QString text = QStringLiteral("Mon–Fri");
        if (days.contains(6)) {
            text += QStringLiteral(" + Sat");
        }
        if (days.contains(7)) {
            text += QStringLiteral(" + Sun");
        }
        return text;
    }
    static const char *names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList parts;
    for (int day : days) {
        // Day numbers must lie between 1 (Monday) and 7 (Sunday), as they index the table
        // directly.
        parts.append(QLatin1String(names[day - 1]));
    }
    return parts.join(QStringLiteral(", "));
}

QString workforceBalanceText(int days) {
    if (days == 0) {
        return QStringLiteral("On allowance");
    }
    return QString::number(std::abs(days)) + QStringLiteral(" days ") +
           (days > 0 ? QStringLiteral("remaining") : QStringLiteral("over"));
}

// The result has a fixed shape of eleven lines, three for each of the two weeks and five for the
// whole job, whatever the figures are.
QList<WorkforceAllowanceLine> workforceAllowanceLines(const TeamPlanLabourAllowance &allowance, const QDate &asOf) {
    QList<WorkforceAllowanceLine> lines;
    const QDate monday = workforceMondayOf(asOf);
    for (const auto &[label, week] :
         {std::pair{QStringLiteral("This week"), monday}, std::pair{QStringLiteral("Next week"), monday.addDays(7)}}) {
        const int allocated = allowance.allocatedForWeek(week);
        const int allowed = allowance.allowanceForWeek(week);
        lines.append({label, QString::number(allocated) + QStringLiteral(" allocated / ") + QString::number(allowed) +
                                 QStringLiteral(" allowed")});
        lines.append({QStringLiteral("Budget days"), workforceBudgetDaysText(allowance.allowanceDaysForWeek(week))});
        // With 12 allocated and 10 allowed the balance is -2, worded "2 days over" and
        // highlighted. Equal figures count as not over, so "On allowance" is muted.
        const bool over = allocated > allowed;
        lines.append({QStringLiteral("Weekly balance"), workforceBalanceText(allowed - allocated), over, !over});
    }
    lines.append(
        {QStringLiteral("Allowance to date"), QString::number(allowance.allowanceToDate()) + QStringLiteral(" days")});
    // Unlike the weekly and projected balances, this one carries neither flag, even when it is
    // negative.
    lines.append({QStringLiteral("Balance to date"),
                  workforceBalanceText(allowance.allowanceToDate() - allowance.allocatedToDate())});
    // The trailing values are positional: highlighted, muted, dividerBefore. This line starts the
    // whole-job part with a divider.
    lines.append({QStringLiteral("Whole-job allowance"),
                  QString::number(allowance.totalAllowance()) + QStringLiteral(" days"), false, false, true});
    lines.append({QStringLiteral("Projected at completion"),
                  QString::number(allowance.projectedDays()) + QStringLiteral(" days")});
    const bool projectedOver = allowance.projectedDays() > allowance.totalAllowance();
    lines.append({QStringLiteral("Projected balance"),
                  workforceBalanceText(allowance.totalAllowance() - allowance.projectedDays()), projectedOver,
                  !projectedOver});
    return lines;
}

} // namespace pellorin::site
