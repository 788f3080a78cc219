/*
 * Decides which team-sheet rows stand for site managers, gives rows their trade and person keys,
 * orders them, and generates rows for managers the sheet does not hold yet. Generation takes each
 * week day by day: cover periods or the project supply names, leave hands each name on, and the
 * resulting people collect their days. Only then are the stored rows checked, through the same
 * manager test and name key that the counting uses, so a hand-made row and a generated one are
 * recognised as the same manager.
 */
#include "model/programme/domain/team_plan_managers.h"

#include "model/programme/domain/programme_calendar_days.h"

#include <QRegularExpression>

namespace pellorin {

namespace {

// Built once, on first use. The pattern is anchored at both ends, so "Assistant Site Manager" does
// not match, and callers must strip outer spaces first.
const QRegularExpression &siteManagerTrade() {
    static const QRegularExpression expression(QStringLiteral("^site[ _-]*(?:manager|management)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// Who is on site for `name` on `day` after the leave periods have handed the day on; none when a
// manager on leave has no cover.
std::optional<QString> personOnSite(const QString &name, const QDate &day, const QList<ResourceLeavePeriod> &leave) {
    QString current = name;
    // One pass in list order, following each handover. If A's leave names B and a later entry
    // hands B's day to C, the answer is C; with the two entries the other way round it stays B.
    // The result therefore depends on the order of `leave`.
    for (const ResourceLeavePeriod &period : leave) {
        const bool managerLeave =
            period.roleKey == QLatin1String("siteManager") || period.roleKey == QLatin1String("siteManagerSick");
        if (!managerLeave || period.personName.trimmed().toLower() != current.toLower() || !period.covers(day)) {
            continue;
        }
        const QString cover = period.coverPersonName.value_or(QString()).trimmed();
        if (cover.isEmpty()) {
            return std::nullopt;
        }
        current = cover;
    }
    return current;
}

} // namespace

namespace team_plan {
QString managerNameKey(const QString &operativeName) {
    // "Name | Note" gives "name"; a text without a bar is used whole.
    return operativeName.section(QLatin1Char('|'), 0, 0).trimmed().toLower();
}
} // namespace team_plan

// The id test comes first, so a generated row stays a manager row whatever its job description
// says.
bool isTeamPlanSiteManager(const TeamSheetAssignment &assignment) {
    return isSiteManagerSchedule(assignment) ||
           siteManagerTrade().match(assignment.jobDescription.trimmed()).hasMatch();
}

QString teamPlanTradeName(const QString &text) {
    const QString cleaned = text.simplified();
    return siteManagerTrade().match(cleaned).hasMatch() ? QStringLiteral("Site Management") : cleaned;
}

QString teamPlanPersonKey(const TeamSheetAssignment &assignment) {
    if (isTeamPlanSiteManager(assignment)) {
        return QStringLiteral("manager:") + team_plan::managerNameKey(assignment.operativeName);
    }
    return assignment.operativeId;
}

int compareTeamPlanAssignments(const TeamSheetAssignment &a, const TeamSheetAssignment &b) {
    const bool aManager = isTeamPlanSiteManager(a);
    const bool bManager = isTeamPlanSiteManager(b);
    if (aManager != bManager) {
        return aManager ? -1 : 1;
    }
    // Trades are compared in normalised form, so different spellings of one trade fall through to
    // the name comparison instead of being ordered by spelling.
    const int byTrade =
        teamPlanTradeName(a.jobDescription).toLower().compare(teamPlanTradeName(b.jobDescription).toLower());
    if (byTrade != 0) {
        return byTrade;
    }
    return a.operativeName.compare(b.operativeName, Qt::CaseInsensitive);
}

QList<TeamSheetAssignment> teamPlanWithSiteManagers(const QList<TeamSheetAssignment> &assignments,
                                                    const QList<SiteManagerCoverPeriod> &coverPeriods,
                                                    const QList<ResourceLeavePeriod> &leavePeriods,
                                                    const Project &project, const QList<QDate> &weekDates) {
    QList<TeamSheetAssignment> result = assignments;
    for (const QDate &date : weekDates) {
        const QDate monday = team_plan::mondayOf(date);
        if (!monday.isValid()) {
            continue;
        }
        QStringList persons; // first-seen order
        QList<TeamSheetDaySet> personDays;
        for (int i = 1; i <= 5; ++i) {
            const QDate day = addProgrammeCalendarDays(monday, i - 1);
            // Both project dates are inclusive, and an absent one leaves its side open. A project
            // starting on a Wednesday yields days 3, 4 and 5 in its first week.
            if ((project.projectStartDate && day < *project.projectStartDate) ||
                (project.proposedHandoverDate && day > *project.proposedHandoverDate)) {
                continue;
            }
            QStringList names;
            for (const SiteManagerCoverPeriod &period : coverPeriods) {
                if (period.covers(day)) {
                    names << period.managerName.trimmed();
                }
            }
            // The project's manager stands in only when there is no cover at all. A day in a gap
            // between existing periods gets nobody.
            if (names.isEmpty() && coverPeriods.isEmpty()) {
                names << project.siteManagerName.value_or(QString()).trimmed();
            }
            for (const QString &name : std::as_const(names)) {
                if (name.isEmpty()) {
                    continue;
                }
                const std::optional<QString> person = personOnSite(name, day, leavePeriods);
                if (!person) {
                    continue;
                }
                // Two names may lead to the same person on one day, for instance a manager and the
                // colleague covering them. Matching without regard to case gives them one entry,
                // and the day set holds the day once. `persons` and `personDays` share their
                // indexes and must grow together.
                qsizetype index = -1;
                for (qsizetype k = 0; k < persons.size(); ++k) {
                    if (persons[k].compare(*person, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    persons << *person;
                    personDays << TeamSheetDaySet();
                    index = persons.size() - 1;
                }
                personDays[index].insert(i);
            }
        }
        const QString weekKey = teamSheetWeekKey(monday);
        for (qsizetype k = 0; k < persons.size(); ++k) {
            const QString id = siteManagerScheduleId(project.id, persons[k]);
            const QString personKey = persons[k].toLower();
            // Searches `result`, not `assignments`, so rows generated earlier in this call count
            // too: two dates of the same week in `weekDates` add a manager only once. The id finds
            // generated rows, and the name key finds hand-made ones with another id.
            const bool stored = std::any_of(result.begin(), result.end(), [&](const TeamSheetAssignment &row) {
                return row.projectId == project.id && teamSheetWeekKey(row.weekStart) == weekKey &&
                       (row.operativeId == id ||
                        (isTeamPlanSiteManager(row) && team_plan::managerNameKey(row.operativeName) == personKey));
            });
            if (stored) {
                continue;
            }
            TeamSheetAssignment row;
            row.weekStart = monday;
            row.projectId = project.id;
            row.operativeId = id;
            row.operativeName = persons[k];
            row.jobDescription = QStringLiteral("Site Manager");
            row.days = personDays[k];
            result.append(row);
        }
    }
    return result;
}

} // namespace pellorin
