/*
 * Works out who carries which projects in which week and words the result for a resource plan. Its
 * main path is resourceLoads: it gathers the names, indexes the rows by person, then for each
 * person and week collects their own rows and those they cover during leave, sorts them and finds
 * the busiest day. Cell states, hover texts, status lines and clash counts are read from those
 * finished loads. Choosing candidates and leave cover works from the rows and leave directly, but
 * shares the same name matching. A site manager's work follows the project's cover periods where
 * it has some, and the named site manager otherwise.
 */
#include "model/programme/domain/resource_plan.h"

#include "model/programme/domain/site_manager_cover.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace pellorin {

namespace {

// Also serves as a name to match: rows with nobody in the role gather under this one line, and
// rolePersonIs finds them by it.
const QString unassignedPerson = QStringLiteral("Unassigned");

// The C locale keeps the month names English whatever the system language.
QString planDay(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("dd MMM")); }

// Without allocating: the plan compares names tens of thousands of times.
bool sameName(QStringView a, QStringView b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// The row's person in the role as stored, untrimmed; empty when none.
QStringView storedPerson(const MasterProgrammeProjectRow &row, ResourceRole role) {
    // Points at the row's own field, so the view returned below is valid only while the row lives
    // unchanged.
    const std::optional<QString> *person = nullptr;
    switch (role) {
    case ResourceRole::allocatedManager: person = &row.allocatedManager; break;
    case ResourceRole::projectManager: person = &row.project.projectManagerName; break;
    case ResourceRole::quantitySurveyor: person = &row.project.quantitySurveyorName; break;
    case ResourceRole::siteManager: person = &row.project.siteManagerName; break;
    }
    return person && *person ? QStringView(**person) : QStringView();
}

// The row's role name ("Unassigned" when blank) is the person's.
bool rolePersonIs(const MasterProgrammeProjectRow &row, ResourceRole role, QStringView personName) {
    const QStringView stored = storedPerson(row, role).trimmed();
    return sameName(stored.isEmpty() ? QStringView(unassignedPerson) : stored, personName);
}

bool usesCover(const MasterProgrammeProjectRow &row, ResourceRole role) {
    // Once a project has any cover period, its single site-manager name no longer decides who
    // carries it.
    return role == ResourceRole::siteManager && !row.siteManagerCoverPeriods.isEmpty();
}

bool rowRunsOn(const MasterProgrammeProjectRow &row, const QDate &day) {
    // Both ends count: a project finishing on the day still runs on it. The negated form is the
    // usual overlap test, narrowed to one day.
    return !(row.start > day) && !(row.finish < day);
}

// The week's rows by start, then by project name without regard to case, copied once.
QList<MasterProgrammeProjectRow> sortedWeekRows(const QList<MasterProgrammeProjectRow> &rows,
                                                QList<qsizetype> indices) {
    // Sorts the positions, so rows are not moved about while sorting. The sort is stable, so rows
    // equal in start and name keep the order in which they were collected.
    std::stable_sort(indices.begin(), indices.end(), [&rows](qsizetype x, qsizetype y) {
        const MasterProgrammeProjectRow &a = rows.at(x);
        const MasterProgrammeProjectRow &b = rows.at(y);
        if (a.start != b.start) {
            return a.start < b.start;
        }
        return a.project.projectName.compare(b.project.projectName, Qt::CaseInsensitive) < 0;
    });
    QList<MasterProgrammeProjectRow> sorted;
    sorted.reserve(indices.size());
    for (qsizetype i : indices) {
        sorted.append(rows.at(i));
    }
    return sorted;
}

int concurrentProjects(const ResourceWeekLoad &week) {
    int most = 0;
    // Counts day by day, since sharing a week is not the same as overlapping: projects on Monday
    // to Tuesday and Thursday to Friday give two rows but a peak of 1.
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = week.weekStart.addDays(offset);
        int running = 0;
        for (const MasterProgrammeProjectRow &row : week.rows) {
            // Projects taken on through leave cover go to the other branch and count by the
            // project's own dates. Their cover periods name the person on leave, so matching them
            // against this line's person could miss the project.
            if (week.role == ResourceRole::siteManager && !week.coverProjectIds.contains(row.project.id) &&
                !row.siteManagerCoverPeriods.isEmpty()) {
                // Adds at most 1 for a project, even when two of its periods name the same manager
                // on the same day.
                running += std::any_of(row.siteManagerCoverPeriods.cbegin(), row.siteManagerCoverPeriods.cend(),
                                       [&](const SiteManagerCoverPeriod &period) {
                                           return period.covers(day) && sameName(period.managerName, week.personName);
                                       })
                               ? 1
                               : 0;
            } else {
                running += rowRunsOn(row, day) ? 1 : 0;
            }
        }
        most = std::max(most, running);
    }
    return most;
}

// The rows each lower-cased person name may hold in the role, so a line only looks at its own.
using RowIndex = QHash<QString, QList<qsizetype>>;

// Files each row under every name that could claim it, without looking at dates; addRowsOf applies
// the date test later. Keys are trimmed and lower-cased, and the lookup there must fold names in
// the same way.
RowIndex indexRowsByPerson(const QList<MasterProgrammeProjectRow> &rows, ResourceRole role) {
    RowIndex index;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MasterProgrammeProjectRow &row = rows.at(i);
        if (usesCover(row, role)) {
            // A set, so a manager with several periods on one project gets its row once.
            QSet<QString> names;
            for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
                names.insert(period.managerName.trimmed().toLower());
            }
            for (const QString &name : names) {
                index[name].append(i);
            }
        } else {
            // A row with nobody in the role is filed under "unassigned", so the line for
            // unassigned work finds it like any other name.
            index[resourceRowPersonName(row, role).toLower()].append(i);
        }
    }
    return index;
}

// Adds the person's rows over from..to as indices into `rows`, one per project id (a later row
// replacing the earlier one); rows are copied once, when the week is complete.
void addRowsOf(const QString &personName, const QDate &from, const QDate &to, ResourceRole role,
               const QList<MasterProgrammeProjectRow> &rows, const RowIndex &index, QList<qsizetype> &into,
               QHash<QString, qsizetype> &positions, QSet<QString> *coverIds) {
    // Folded exactly as indexRowsByPerson folds its keys; a difference between the two would
    // silently lose rows.
    const auto found = index.constFind(personName.trimmed().toLower());
    if (found == index.cend()) {
        return;
    }
    for (qsizetype i : *found) {
        const MasterProgrammeProjectRow &row = rows.at(i);
        // Still needed after the lookup, because the index knows names but not dates. For cover
        // rows it also makes sure that one and the same period has both the name and the overlap.
        if (!resourceRowBelongsToPerson(row, personName, role, from, to)) {
            continue;
        }
        // The value is a place in `into`, not a row number. The caller passes the same map for own
        // and covered rows of one week, so a project reached both ways is listed once.
        const auto at = positions.constFind(row.project.id);
        if (at == positions.cend()) {
            positions.insert(row.project.id, into.size());
            into.append(i);
        } else {
            // Overwrites in place, so the places already stored in `positions` stay right.
            into[*at] = i;
        }
        if (coverIds) {
            // The id is recorded even if the project was already listed among the person's own
            // rows; concurrentProjects then counts it by the project's dates.
            coverIds->insert(row.project.id);
        }
    }
}

} // namespace

QString resourceRoleLabel(ResourceRole role) {
    switch (role) {
    case ResourceRole::allocatedManager: return QStringLiteral("Allocated Account Managers");
    case ResourceRole::projectManager: return QStringLiteral("Project Managers");
    case ResourceRole::quantitySurveyor: return QStringLiteral("Quantity Surveyors");
    case ResourceRole::siteManager: return QStringLiteral("Site Managers");
    }
    return {};
}

QString resourceRoleCaption(ResourceRole role) {
    return role == ResourceRole::allocatedManager ? QStringLiteral("Managers") : resourceRoleLabel(role);
}

QString resourceRowPersonName(const MasterProgrammeProjectRow &row, ResourceRole role) {
    // Trimmed before the test, so a name of spaces counts as nobody and gives "Unassigned".
    const QStringView name = storedPerson(row, role).trimmed();
    return name.isEmpty() ? unassignedPerson : name.toString();
}

QList<QDate> resourceWeeks(const QDate &date) {
    // Qt numbers Monday 1 and Sunday 7. Wednesday 3 June 2026 moves back two days to 1 June, and
    // the twelfth week then starts on 17 August.
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    QList<QDate> weeks;
    weeks.reserve(12);
    for (int week = 0; week < 12; ++week) {
        weeks.append(monday.addDays(7 * week));
    }
    return weeks;
}

bool resourceRowBelongsToPerson(const MasterProgrammeProjectRow &row, const QString &personName, ResourceRole role,
                                const QDate &from, const QDate &to) {
    // The name and the overlap must hold for the same period: a manager whose only cover ends
    // before `from` does not match, even if the project runs on.
    if (usesCover(row, role)) {
        return std::any_of(row.siteManagerCoverPeriods.cbegin(), row.siteManagerCoverPeriods.cend(),
                           [&](const SiteManagerCoverPeriod &period) {
                               return period.overlaps(from, to) && sameName(period.managerName, personName);
                           });
    }
    // The date comparisons come first, so names are compared only for rows that run in the span.
    return !(row.start > to) && !(row.finish < from) && rolePersonIs(row, role, personName);
}

bool ResourceWeekLoad::leaveClash() const {
    // One period without cover is enough, even if the week's other leave has cover. Leave in a
    // week without projects is no clash.
    return !leave.isEmpty() && !rows.isEmpty() &&
           std::any_of(leave.cbegin(), leave.cend(),
                       [](const ResourceLeavePeriod &period) { return !period.coverPersonName.has_value(); });
}

int ResourcePersonLoad::peak() const {
    int most = 0;
    for (const ResourceWeekLoad &week : weeks) {
        most = std::max(most, week.maxConcurrentProjects);
    }
    return most;
}

// Builds one line for each name, with one load for each week given. Within a week the order is
// fixed: own rows, then covered rows, then sorting, then the daily peak, which reads the finished
// rows together with the week's role, name and cover ids.
QList<ResourcePersonLoad> resourceLoads(const QList<MasterProgrammeProjectRow> &rows, const QList<QDate> &weeks,
                                        ResourceRole role, const QStringList &availableNames,
                                        const QList<ResourceLeavePeriod> &leave) {
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    };
    // Available staff are added whether or not a row names them, so people with no projects still
    // get a line; names found only in rows follow.
    for (const QString &name : availableNames) {
        add(name.trimmed());
    }
    for (const MasterProgrammeProjectRow &row : rows) {
        if (usesCover(row, role)) {
            for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
                add(period.managerName);
            }
        } else {
            add(resourceRowPersonName(row, role));
        }
    }

    const QString roleKey = resourceRoleName(role);
    QList<ResourceLeavePeriod> roleLeave;
    for (const ResourceLeavePeriod &period : leave) {
        // Leave belongs to a role: time off recorded for someone as project manager has no effect
        // on their line as site manager.
        if (period.roleKey == roleKey) {
            roleLeave.append(period);
        }
    }
    // Built once for the role and shared by all lines and weeks, which would otherwise each scan
    // every row.
    const RowIndex index = indexRowsByPerson(rows, role);

    QList<ResourcePersonLoad> loads;
    loads.reserve(names.size());
    for (const QString &name : std::as_const(names)) {
        ResourcePersonLoad load{name, {}};
        QList<ResourceLeavePeriod> own;
        QList<ResourceLeavePeriod> covered;
        for (const ResourceLeavePeriod &period : std::as_const(roleLeave)) {
            if (sameName(period.personName, name)) {
                own.append(period);
            }
            // Tested apart from the one above: the same person may be away in one period and cover
            // someone else in another.
            if (period.coverPersonName && sameName(*period.coverPersonName, name)) {
                covered.append(period);
            }
        }
        load.weeks.reserve(weeks.size());
        for (const QDate &monday : weeks) {
            ResourceWeekLoad week;
            week.weekStart = monday;
            week.role = role;
            week.personName = name;
            const QDate sunday = week.weekEnd();
            // Starts empty for each week, since its values are places in this week's `carried`
            // list.
            QHash<QString, qsizetype> positions;
            QList<qsizetype> carried;
            // No id set is passed, as these are the person's own projects; only the calls below
            // mark projects as cover.
            addRowsOf(name, monday, sunday, role, rows, index, carried, positions, nullptr);
            for (const ResourceLeavePeriod &period : std::as_const(covered)) {
                if (!period.overlaps(monday, sunday)) {
                    continue;
                }
                // Cut to the part of the leave inside this week, so only projects running while
                // the person is away pass over. Leave from 4 to 9 June 2026 gives 4 to 7 June in
                // the week of 1 June.
                const QDate from = std::max(monday, period.startDate);
                const QDate to = std::min(sunday, period.endDate);
                addRowsOf(period.personName, from, to, role, rows, index, carried, positions, &week.coverProjectIds);
            }
            for (const ResourceLeavePeriod &period : std::as_const(own)) {
                if (period.overlaps(monday, sunday)) {
                    week.leave.append(period);
                }
            }
            // Must follow both collecting steps, as later additions could still replace an index;
            // the rows themselves are copied only here.
            week.rows = sortedWeekRows(rows, carried);
            week.maxConcurrentProjects = concurrentProjects(week);
            load.weeks.append(std::move(week));
        }
        loads.append(std::move(load));
    }
    std::stable_sort(loads.begin(), loads.end(), [](const ResourcePersonLoad &a, const ResourcePersonLoad &b) {
        return resourcePersonNameComparator(a.name, b.name) < 0;
    });
    return loads;
}

ResourceCellState resourceCellState(const ResourceWeekLoad &week) {
    const qsizetype n = week.rows.size();
    ResourceCellState state;
    state.hasProjects = n >= 1;
    const QString count = QString::number(n);
    // The order sets the priority: uncovered leave with projects comes first, then other leave,
    // then a site manager's date clash, then the plain count. Covered leave with two projects
    // therefore shows "AL·2", even if their dates clash. A branch replaces the whole state, so the
    // hover text has to be set after this chain.
    if (week.leaveClash()) {
        state = {QStringLiteral("AL!"), ResourceCellTone::leaveClash, {}, true};
    } else if (week.onLeave() && n == 0) {
        state = {QStringLiteral("AL"), ResourceCellTone::onLeave, {}, false};
    } else if (week.onLeave()) {
        state = {QStringLiteral("AL·") + count, ResourceCellTone::onLeave, {}, true};
    } else if (week.role == ResourceRole::siteManager && week.hasDateClash()) {
        state = {count, ResourceCellTone::clash, {}, true};
    } else if (n == 1) {
        state = {count, ResourceCellTone::single, {}, true};
    } else if (n >= 2) {
        state = {count, ResourceCellTone::several, {}, true};
    } else {
        state = {count, ResourceCellTone::none, {}, false};
    }

    QStringList lines;
    // In a week with leave the hover text lists the leave periods and only counts the projects;
    // their names and dates appear only when there is no leave.
    if (week.onLeave()) {
        for (const ResourceLeavePeriod &period : week.leave) {
            QString line = QStringLiteral("Annual leave ") + planDay(period.startDate) + QStringLiteral("–") +
                           planDay(period.endDate);
            if (period.coverPersonName) {
                line += QStringLiteral(" • Cover: ") + *period.coverPersonName;
            }
            lines.append(line);
        }
        if (n >= 1) {
            lines.append(count + QStringLiteral(" allocated ") +
                         (n == 1 ? QStringLiteral("project") : QStringLiteral("projects")) +
                         QStringLiteral(" in this week"));
        }
    } else if (n >= 1) {
        for (const MasterProgrammeProjectRow &row : week.rows) {
            lines.append(row.project.projectName + QStringLiteral(" (") + planDay(row.start) + QStringLiteral("–") +
                         planDay(row.finish) + QStringLiteral(")"));
        }
        lines.append(QStringLiteral("Click to view details"));
    } else {
        lines.append(QStringLiteral("No projects this week"));
    }
    state.hoverText = lines.join(QLatin1Char('\n'));
    return state;
}

QString resourcePeakText(const ResourcePersonLoad &load) {
    const int peak = load.peak();
    if (peak < 1) {
        return QStringLiteral("Available • no projects allocated");
    }
    return QStringLiteral("Peak ") + QString::number(peak) + QStringLiteral(" concurrent ") +
           (peak == 1 ? QStringLiteral("project") : QStringLiteral("projects"));
}

int resourceClashCount(const QList<ResourcePersonLoad> &loads, ResourceRole role) {
    // Two projects in one week are ordinary in the other roles, so only site managers are counted.
    if (role != ResourceRole::siteManager) {
        return 0;
    }
    int clashes = 0;
    for (const ResourcePersonLoad &load : loads) {
        for (const ResourceWeekLoad &week : load.weeks) {
            // Counts weeks per person, not projects: one manager clashing in three weeks adds 3.
            clashes += week.hasDateClash() ? 1 : 0;
        }
    }
    return clashes;
}

QString resourceClashBadgeText(int clashes) {
    if (clashes < 1) {
        return QStringLiteral("No Site Manager clashes");
    }
    return QString::number(clashes) + QStringLiteral(" Site Manager week ") +
           (clashes == 1 ? QStringLiteral("clash") : QStringLiteral("clashes"));
}

QString resourceEmptyPlanText(ResourceRole role) {
    return QStringLiteral("No available ") + resourceRoleLabel(role).toLower() +
           QStringLiteral(" have been added to the company team.");
}

std::pair<QDate, QDate> resourceWeekDetailPeriod(const MasterProgrammeProjectRow &row, const QDate &weekStart) {
    const QDate sunday = weekStart.addDays(6);
    // Cuts the project to the seven days from weekStart: one from 3 to 20 June 2026 gives 3 to 7
    // June in the week of 1 June. The row must touch the week, or the pair comes out with its end
    // before its start.
    return {row.start > weekStart ? row.start : weekStart, row.finish < sunday ? row.finish : sunday};
}

ResourceWeekStatus resourceWeekStatus(const ResourceWeekLoad &week) {
    const QString count = QString::number(week.rows.size());
    // Gives the peak for one day, not the number of rows: three projects of which two overlap read
    // as 2.
    if (week.role == ResourceRole::siteManager && week.hasDateClash()) {
        return {QStringLiteral("Date clash: ") + QString::number(week.maxConcurrentProjects) +
                    QStringLiteral(" projects overlap on at least one day."),
                true};
    }
    if (week.rows.size() == 1) {
        return {QStringLiteral("One project is allocated during this week."), false};
    }
    // Overlapping dates have already returned above, so this text may say that they do not
    // overlap.
    if (week.role == ResourceRole::siteManager) {
        return {count + QStringLiteral(" short projects are in this week, but their dates do not overlap."), false};
    }
    return {count + QStringLiteral(" projects are allocated during this week."), false};
}

QList<StaffCandidate> resourceWeekCandidates(const QList<WorkspaceMember> &staff, ProjectStaffRole role,
                                             const QString &personName) {
    QList<StaffCandidate> candidates = staffCandidates(staff, role);
    candidates.removeIf([&](const StaffCandidate &candidate) {
        // Leaves out the placeholder entry and the person whose week it is. "TBC" must match
        // exactly, while the person's name is compared without regard to case or outer spaces.
        return candidate.name == QLatin1String("TBC") || sameName(candidate.name, personName);
    });
    return candidates;
}

QList<StaffCandidate> availableResourceCandidates(const QList<StaffCandidate> &candidates, ProjectStaffRole role,
                                                  const MasterProgrammeProjectRow &selected,
                                                  const QList<MasterProgrammeProjectRow> &rows, const QDate &start,
                                                  const QDate &end) {
    // Stays in force for any staff role the two branches below do not name.
    ResourceRole resourceRole = ResourceRole::siteManager;
    if (role == ProjectStaffRole::projectManager) {
        resourceRole = ResourceRole::projectManager;
    } else if (role == ProjectStaffRole::quantitySurveyor) {
        resourceRole = ResourceRole::quantitySurveyor;
    }
    QList<StaffCandidate> available;
    for (const StaffCandidate &candidate : candidates) {
        const bool busy = std::any_of(rows.cbegin(), rows.cend(), [&](const MasterProgrammeProjectRow &other) {
            // The project being staffed must not count against a candidate, or whoever already
            // holds it would be reported as busy.
            if (other.project.id == selected.project.id) {
                return false;
            }
            // Site managers are tested against the dates asked for, through their cover periods
            // where a project has them.
            if (role == ProjectStaffRole::siteManager) {
                return resourceRowBelongsToPerson(other, candidate.name, ResourceRole::siteManager, start, end);
            }
            // The other roles are held for a whole project, so its full dates are compared and
            // `start` and `end` play no part. With the selected project on 1 to 10 June and
            // another on 10 to 20 June, the other's holder is busy because both include the 10th.
            return !(selected.start > other.finish) && !(selected.finish < other.start) &&
                   rolePersonIs(other, resourceRole, candidate.name);
        });
        if (!busy) {
            available.append(candidate);
        }
    }
    return available;
}

QList<SiteManagerCoverGap> resourceUncoveredRanges(const MasterProgrammeProjectRow &row) {
    return uncoveredSiteManagerCoverRanges(row.siteManagerCoverPeriods, row.start, row.finish);
}

std::pair<QDate, QDate> directAllocationDates(const MasterProgrammeProjectRow &row, SiteManagerAllocationMode mode) {
    // Replacing proposes the first stretch nobody covers. Working alongside, or replacing where
    // there is no gap, proposes the project's full dates.
    if (mode == SiteManagerAllocationMode::replace) {
        const QList<SiteManagerCoverGap> gaps = resourceUncoveredRanges(row);
        if (!gaps.isEmpty()) {
            return {gaps.first().start, gaps.first().end};
        }
    }
    return {row.start, row.finish};
}

QString directAllocationNote(SiteManagerAllocationMode mode, bool hasUncoveredRanges) {
    // Answered first, as uncovered dates make no difference when a second manager joins the
    // existing one.
    if (mode == SiteManagerAllocationMode::additional) {
        return QStringLiteral(
            "The selected Site Manager will work alongside the existing Site Manager for these dates.");
    }
    return hasUncoveredRanges
               ? QStringLiteral("Unallocated dates are shown first. Selecting dates already covered "
                                "will replace the existing Site Manager.")
               : QStringLiteral("The selected Site Manager will replace existing cover for these dates.");
}

QList<MasterProgrammeProjectRow> leaveAffectedRows(const QList<MasterProgrammeProjectRow> &rows,
                                                   const QString &personName, ResourceRole role, const QDate &start,
                                                   const QDate &end) {
    QList<MasterProgrammeProjectRow> affected;
    for (const MasterProgrammeProjectRow &row : rows) {
        // Uses the same test as the plan, so a site manager's projects are affected only where one
        // of their cover periods overlaps the leave, not merely because the project runs then.
        if (resourceRowBelongsToPerson(row, personName, role, start, end)) {
            affected.append(row);
        }
    }
    return affected;
}

QStringList leaveCoverNames(const QStringList &coverNames, const QString &personName, ResourceRole role,
                            const QList<ResourceLeavePeriod> &allLeave, const QDate &start, const QDate &end) {
    const QString roleKey = resourceRoleName(role);
    QStringList names;
    for (const QString &name : coverNames) {
        // Nobody can cover their own leave. The repeat check compares exactly, so it drops only
        // names spelled the same.
        if (sameName(name, personName) || names.contains(name)) {
            continue;
        }
        const bool away = std::any_of(allLeave.cbegin(), allLeave.cend(), [&](const ResourceLeavePeriod &period) {
            // Any shared day rules a candidate out, even when most of the leave would be free.
            // Leave held under another role is not considered.
            return period.roleKey == roleKey && sameName(period.personName, name) && period.overlaps(start, end);
        });
        if (!away) {
            names.append(name);
        }
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return resourcePersonNameComparator(a, b) < 0; });
    return names;
}

QString leaveAffectedNotice(const QList<MasterProgrammeProjectRow> &affected) {
    // The empty case says cover is optional; the text for affected projects asks for it.
    if (affected.isEmpty()) {
        return QStringLiteral("No allocated projects are affected. Cover is optional.");
    }
    QStringList names;
    for (const MasterProgrammeProjectRow &row : affected) {
        names.append(row.project.projectName);
    }
    return QString::number(affected.size()) + QStringLiteral(" allocated ") +
           (affected.size() == 1 ? QStringLiteral("project is") : QStringLiteral("projects are")) +
           QStringLiteral(" affected: ") + names.join(QStringLiteral(", ")) +
           QStringLiteral(". Select cover before saving.");
}

} // namespace pellorin
