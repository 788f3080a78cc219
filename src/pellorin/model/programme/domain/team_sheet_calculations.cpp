/*
 * Works out, for one week of the team sheet, who can be offered for work, which days each person
 * is free, on leave or sick, and the texts and rows shown for them. Day sets are joined and
 * subtracted to get these answers. Sheet rows are tied to people by operative id, but leave
 * periods and manager cover carry only a name and are tied by name. People added on the sheet are
 * first turned into workspace members, so the same functions serve them. The functions keep no
 * state between calls and return new values; `weekStart` is taken to be the week's Monday.
 */
#include "model/programme/domain/team_sheet_calculations.h"

#include "core/session/roles.h"
#include "model/programme/domain/programme_calendar_days.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

namespace pellorin {

namespace {

// The form in which names are compared: " Mara Quill" and "mara quill" are one person. Only the
// ends are trimmed, so a doubled inner space makes a different key, and two people of the same
// name share each other's leave.
QString sheetPersonKey(const QString &name) { return name.trimmed().toLower(); }

// Joins the days of every period whose role key is in `roleKeys` and whose name matches.
// `personKey` must already be in sheetPersonKey form, as only the period's side is converted here.
// Overlapping periods count a day once.
TeamSheetDaySet daysOfPeriods(const QList<ResourceLeavePeriod> &leave, const QDate &weekStart,
                              const QStringList &roleKeys, const QString &personKey) {
    TeamSheetDaySet days;
    // A person without a name would otherwise match every period whose own name is blank.
    if (personKey.isEmpty()) {
        return days;
    }
    for (const ResourceLeavePeriod &period : leave) {
        if (roleKeys.contains(period.roleKey) && sheetPersonKey(period.personName) == personKey) {
            days = days.united(TeamSheetDaySet::fromList(period.weekdaysCovered(weekStart)));
        }
    }
    return days;
}

// A site manager is looked up under both keys, since their leave may be stored under either role;
// everyone else only under the operative key, so a manager's period of the same name does not
// touch them.
QStringList memberRoleKeys(const WorkspaceMember &member, const char *operativeKey, const char *managerKey) {
    QStringList keys{QString::fromLatin1(operativeKey)};
    if (member.accessRole == AccessRole::siteManager) {
        keys << QString::fromLatin1(managerKey);
    }
    return keys;
}

QString sheetOptionalTrimmed(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// The title is searched for the words anywhere and in any case, so "Senior Site Manager" counts
// even when the access role says otherwise.
bool isSiteManagerLike(const WorkspaceMember &member) {
    if (member.accessRole == AccessRole::siteManager) {
        return true;
    }
    const QString title = sheetOptionalTrimmed(member.jobTitle).toLower();
    return title.contains(QLatin1String("site manager")) || title.contains(QLatin1String("site lead"));
}

} // namespace

// Covers either Monday to Friday or the weekend, never both in one call. With 1 and 2 allocated
// and 3 on leave, the weekday answer is 4 and 5.
TeamSheetDaySet teamSheetAvailableDays(const TeamSheetDaySet &allocated, const TeamSheetDaySet &leave,
                                       const TeamSheetDaySet &sick, bool weekend) {
    const TeamSheetDaySet base = weekend ? TeamSheetDaySet{6, 7} : TeamSheetDaySet::weekdays();
    return base.subtracted(allocated).subtracted(leave).subtracted(sick);
}

// Counts rows per day, so a result above 1 marks a person placed twice on that day. Days without a
// row have no entry. The rows' week is not checked: pass one week's rows, or the weeks add up
// together.
QMap<int, int> teamSheetAllocationCountsFor(const QList<TeamSheetAssignment> &assignments, const QString &operativeId) {
    QMap<int, int> counts;
    for (const TeamSheetAssignment &row : assignments) {
        if (row.operativeId == operativeId) {
            for (int day : row.days) {
                ++counts[day];
            }
        }
    }
    return counts;
}

namespace team_plan {

TeamSheetDaySet operativeLeaveDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                   const QDate &weekStart) {
    return daysOfPeriods(leave, weekStart, memberRoleKeys(member, "siteOperative", "siteManager"),
                         sheetPersonKey(member.displayName()));
}

TeamSheetDaySet operativeSickLeaveDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                       const QDate &weekStart) {
    return daysOfPeriods(leave, weekStart, memberRoleKeys(member, "siteOperativeSick", "siteManagerSick"),
                         sheetPersonKey(member.displayName()));
}

TeamSheetDaySet operativeUnavailableDays(const WorkspaceMember &member, const QList<ResourceLeavePeriod> &leave,
                                         const QDate &weekStart) {
    return operativeLeaveDays(member, leave, weekStart).united(operativeSickLeaveDays(member, leave, weekStart));
}

// A row does not carry the person's access role, so both role keys are searched, unlike
// operativeLeaveDays, which narrows them by the member's role. Site-manager rows never lose days
// to leave.
TeamSheetDaySet assignmentLeaveDays(const TeamSheetAssignment &assignment, const QList<ResourceLeavePeriod> &leave,
                                    const QDate &weekStart) {
    if (isSiteManagerSchedule(assignment)) {
        return {};
    }
    return daysOfPeriods(leave, weekStart, {QStringLiteral("siteOperative"), QStringLiteral("siteManager")},
                         sheetPersonKey(assignment.operativeName));
}

TeamSheetDaySet assignmentSickLeaveDays(const TeamSheetAssignment &assignment, const QList<ResourceLeavePeriod> &leave,
                                        const QDate &weekStart) {
    if (isSiteManagerSchedule(assignment)) {
        return {};
    }
    return daysOfPeriods(leave, weekStart, {QStringLiteral("siteOperativeSick"), QStringLiteral("siteManagerSick")},
                         sheetPersonKey(assignment.operativeName));
}

TeamSheetDaySet assignmentUnavailableDays(const TeamSheetAssignment &assignment,
                                          const QList<ResourceLeavePeriod> &leave, const QDate &weekStart) {
    return assignmentLeaveDays(assignment, leave, weekStart)
        .united(assignmentSickLeaveDays(assignment, leave, weekStart));
}

// Offers active members who are site operatives, or who are like a site manager and run no project
// in this week, sorted by surname. A site operative stays on offer even when named as a project's
// manager.
QList<WorkspaceMember> availableTeamSheetOperatives(const QList<WorkspaceMember> &members,
                                                    const QList<MasterProgrammeProjectRow> &projectRows,
                                                    const QDate &weekStart) {
    QSet<QString> managed;
    for (const MasterProgrammeProjectRow &row : projectRows) {
        for (const SiteManagerDisplay &line : siteManagerLines(row, members, weekStart)) {
            const QString key = sheetPersonKey(line.name);
            // siteManagerLines gives a project without a manager a "Not assigned" line, which is
            // no person. The key is lower-case by now, hence the lower-case text here.
            if (!key.isEmpty() && key != QLatin1String("not assigned")) {
                managed.insert(key);
            }
        }
    }
    QList<WorkspaceMember> offered;
    QHash<QString, qsizetype> placeOf;
    for (const WorkspaceMember &member : members) {
        if (roles::normalise(member.status) != QLatin1String("active")) {
            continue;
        }
        const bool taken = member.accessRole == AccessRole::siteOperative ||
                           (isSiteManagerLike(member) && !managed.contains(member.displayName().toLower()));
        if (!taken) {
            continue;
        }
        // When an id comes twice, the later member replaces the earlier one but keeps its place,
        // so nobody is offered twice.
        if (const auto it = placeOf.constFind(member.id); it != placeOf.constEnd()) {
            offered[*it] = member;
        } else {
            placeOf.insert(member.id, offered.size());
            offered.append(member);
        }
    }
    // Each person's key made once: a large staff's sort otherwise makes two at every comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(offered.size());
    for (qsizetype i = 0; i < offered.size(); ++i) {
        keys.append({surnameSortKey(offered.at(i).displayName()), i});
    }
    // Only the keys are compared, so people with equal keys stay in the order of `offered`.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<WorkspaceMember> sorted;
    sorted.reserve(offered.size());
    for (const auto &[key, at] : std::as_const(keys)) {
        sorted.append(offered.at(at));
    }
    return sorted;
}

// The last word, a null character, then the whole name: "Ann de Vries" gives "vries", the null,
// "ann de vries". The null sorts below every letter, so all of "Lee" come before "Leeson" whatever
// the first names; without it "leezoe lee" would fall after "leesonadam leeson". A blank name
// gives an empty key and sorts first.
QString surnameSortKey(const QString &name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().toLower().split(space, Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return {};
    }
    return parts.last() + QChar(u'\0') + parts.join(QLatin1Char(' '));
}

// Names come from the cover periods that touch the week, in their stored order; the project's own
// manager is used only when no cover does. The result always has at least one line, "Not assigned"
// if need be.
QList<SiteManagerDisplay> siteManagerLines(const MasterProgrammeProjectRow &row, const QList<WorkspaceMember> &members,
                                           const QDate &weekStart) {
    // Monday plus 6 is the Sunday, the last day of the week.
    const QDate weekEnd = addProgrammeCalendarDays(weekStart, 6);
    QStringList names;
    for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
        const QString name = period.managerName.trimmed();
        // A manager with two covers in the week, say Monday to Tuesday and again on Friday, gets
        // one line.
        if (period.overlaps(weekStart, weekEnd) && !name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    if (names.isEmpty()) {
        const QString projectManager = sheetOptionalTrimmed(row.project.siteManagerName);
        if (!projectManager.isEmpty()) {
            names.append(projectManager);
        }
    }
    if (names.isEmpty()) {
        return {{QStringLiteral("Not assigned"), QStringLiteral("Not assigned")}};
    }
    QList<SiteManagerDisplay> lines;
    for (const QString &name : std::as_const(names)) {
        QString phone;
        const auto member = std::find_if(members.begin(), members.end(), [&name](const WorkspaceMember &m) {
            return m.displayName().compare(name, Qt::CaseInsensitive) == 0;
        });
        // The matching member's own number goes first. With no such member, or a blank number, the
        // project's number is shown, and with neither the line is the name alone.
        if (member != members.end() && !sheetOptionalTrimmed(member->contactPhone).isEmpty()) {
            phone = sheetOptionalTrimmed(member->contactPhone);
        } else {
            phone = sheetOptionalTrimmed(row.project.siteManagerPhone);
        }
        lines.append({name, phone.isEmpty() ? name : name + QStringLiteral("  |  ") + phone});
    }
    return lines;
}

// The person's id becomes the member id, which is what ties them to the rows' `operativeId`.
// Agency labour gets the site operative role, as only site managers are set apart.
QList<WorkspaceMember> customOperativeMembers(const QList<TeamSheetOperative> &operatives, const QString &workspaceId) {
    QList<WorkspaceMember> members;
    for (const TeamSheetOperative &person : operatives) {
        WorkspaceMember member;
        member.id = person.id;
        member.userId = person.id;
        member.workspaceId = workspaceId;
        member.role =
            person.isSiteManager() ? QStringLiteral("non_login_site_resource") : QStringLiteral("team_sheet_operative");
        member.companyRole = CompanyRole::user;
        // availableTeamSheetOperatives leaves out anyone whose status is not active.
        member.status = QStringLiteral("active");
        member.accessRole = person.isSiteManager() ? AccessRole::siteManager : AccessRole::siteOperative;
        // Agency labour reads as "Labourer · Agency: Not recorded" when no agency name is held.
        // The job comes first, so teamSheetTradeInitial still takes its letter from the job.
        member.jobTitle = person.isAgencyLabour() ? person.jobDescription + QStringLiteral(" · Agency: ") +
                                                        person.agencyName.value_or(QStringLiteral("Not recorded"))
                                                  : person.jobDescription;
        member.contactPhone = person.contactPhone;
        member.homeLocation = person.homeLocation;
        member.invitedEmail = person.contactEmail;
        member.storedDisplayName = person.name;
        members.append(member);
    }
    return members;
}

// Cuts the days `from` to `to`, both included, out of the named manager's covers; other managers'
// covers pass unchanged. A cover from the 1st to the 20th, cut from the 5th to the 10th, leaves
// the 1st to the 4th and the 11th to the 20th.
QList<SiteManagerCoverPeriod> removeNamedManagerRange(const QList<SiteManagerCoverPeriod> &covers,
                                                      const QString &managerName, const QDate &from, const QDate &to) {
    const QString key = sheetPersonKey(managerName);
    QList<SiteManagerCoverPeriod> result;
    for (const SiteManagerCoverPeriod &period : covers) {
        if (sheetPersonKey(period.managerName) != key || !period.overlaps(from, to)) {
            result.append(period);
            continue;
        }
        // Both checks can hold for one cover, which then splits in two; when neither holds, the
        // cover lies wholly inside the range and disappears.
        if (period.startDate < from) {
            result.append({period.managerName, period.startDate, addProgrammeCalendarDays(from, -1)});
        }
        if (period.endDate > to) {
            result.append({period.managerName, addProgrammeCalendarDays(to, 1), period.endDate});
        }
    }
    std::stable_sort(
        result.begin(), result.end(),
        [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) { return a.startDate < b.startDate; });
    return result;
}

// Lists the members who have something to show beside the project rows: days still to place,
// training, sickness, leave or a remark. Rows are matched by person alone, so `assignments` must
// hold just this week's.
QList<TeamSheetPdfUnplaced> teamSheetUnplacedPdfRows(const QList<TeamSheetAssignment> &assignments,
                                                     const QList<ResourceLeavePeriod> &leave,
                                                     const QList<WorkspaceMember> &members, const QDate &weekStart) {
    const QString training = QString::fromLatin1(trainingProjectId);
    const QString sickLeave = QString::fromLatin1(sickLeaveProjectId);
    QList<TeamSheetPdfUnplaced> rows;
    for (const WorkspaceMember &member : members) {
        const TeamSheetDaySet leaveDays = operativeLeaveDays(member, leave, weekStart);
        TeamSheetDaySet sickDays = operativeSickLeaveDays(member, leave, weekStart);
        TeamSheetDaySet trainingDays;
        TeamSheetDaySet assigned;
        const TeamSheetAssignment *trainingRow = nullptr;
        for (const TeamSheetAssignment &row : assignments) {
            if (row.operativeId != member.id) {
                continue;
            }
            if (row.projectId == training) {
                trainingDays = trainingDays.united(row.days);
                if (!trainingRow) {
                    trainingRow = &row;
                }
            } else if (row.projectId == sickLeave) {
                // Sick days entered on the sheet join those from the leave periods.
                sickDays = sickDays.united(row.days);
            }
            // Training and sick rows count as assigned too, so their days are not shown again as
            // still to place.
            assigned = assigned.united(row.days);
        }
        // Only Monday to Friday can be left to place. With 1 and 2 on a project, 3 in training and
        // 4 on leave, day 5 remains.
        const TeamSheetDaySet toPlace =
            TeamSheetDaySet::weekdays().subtracted(assigned).subtracted(leaveDays).subtracted(sickDays);
        // A remark on the first training row keeps a person listed even when that row has no days
        // and the week is fully placed.
        if (leaveDays.isEmpty() && toPlace.isEmpty() && trainingDays.isEmpty() && sickDays.isEmpty() &&
            !(trainingRow && !trainingRow->comments.isEmpty())) {
            continue;
        }
        rows.append({member.displayName(), toPlace, trainingDays, sickDays, leaveDays});
    }
    return rows;
}

// "Joiner (trial resource)" becomes "Joiner". A missing or blank title takes the default; the
// marker is matched in lower case only.
QString teamSheetJobDescription(const WorkspaceMember &member) {
    static const QRegularExpression trialMarker(QStringLiteral("\\s*\\(trial resource\\)\\s*"));
    const QString title = sheetOptionalTrimmed(member.jobTitle);
    if (title.isEmpty()) {
        return QString::fromLatin1(defaultJobDescription);
    }
    return QString(title).remove(trialMarker).trimmed();
}

// The description can still be empty here, when the title held nothing but the trial marker; "O"
// then stands in.
QString teamSheetTradeInitial(const WorkspaceMember &member) {
    const QString initial = teamSheetJobDescription(member).left(1).trimmed().toUpper();
    return initial.isEmpty() ? QStringLiteral("O") : initial;
}

bool isSiteResourceMember(const WorkspaceMember &member) {
    if (member.accessRole == AccessRole::siteManager || member.accessRole == AccessRole::siteOperative) {
        return true;
    }
    const QString title = sheetOptionalTrimmed(member.jobTitle).toLower();
    return title.contains(QLatin1String("site manager")) || title.contains(QLatin1String("site operative")) ||
           title.contains(QLatin1String("site lead"));
}

// No row at all reads "Days", while a row without days reads "Off". The label follows the day sets
// and not `shift`.
QString assignmentPatternLabel(const std::optional<TeamSheetAssignment> &assignment) {
    if (!assignment) {
        return QStringLiteral("Days");
    }
    if (assignment->days.isEmpty()) {
        return QStringLiteral("Off");
    }
    // Night days outside the worked days are dropped first: days 1, 2, 3 with nights 2, 3, 6 leave
    // nights 2 and 3, giving "Days / nights".
    const TeamSheetDaySet nights = assignment->nightDays.intersected(assignment->days);
    if (nights.isEmpty()) {
        return QStringLiteral("Days");
    }
    if (assignment->days.isSubsetOf(nights)) {
        return QStringLiteral("Nights");
    }
    return QStringLiteral("Days / nights");
}

QString dayNames(const TeamSheetDaySet &days) {
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList parts;
    for (int day : days) {
        // The set holds only 1 to 7, in ascending order, so the index stays within 0 to 6 and days
        // 3 and 1 read "Mon, Wed".
        parts << QString::fromLatin1(names[day - 1]);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace team_plan

} // namespace pellorin
