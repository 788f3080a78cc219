/*
 * Shapes one programme row from a project, its tasks, its cover and its last report, and supplies
 * the steps around that. Saved state text is first parsed into tasks and manager assignments are
 * resolved to names; masterProgrammeRow then settles the dates and, from those, the progress
 * figures; sorting comes last. Projects in their defects period take their dates from defects
 * windows, the others from start dates, tasks and handover dates. "Today" is passed in throughout,
 * so the same inputs give the same row.
 */
#include "model/programme/domain/master_programme_row.h"

#include "core/values/json_number.h"

#include "model/programme/domain/programme_working_calendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

constexpr int defectsLeadDays = 56;
constexpr int defectsEndNoticeDays = 21;

// The defects period is counted from its own start date, or failing that from the forecast and
// then the proposed handover.
std::optional<QDate> defectsAnchor(const Project &project) {
    if (project.defectsStartDate) {
        return project.defectsStartDate;
    }
    if (project.forecastHandoverDate) {
        return project.forecastHandoverDate;
    }
    return project.proposedHandoverDate;
}

std::optional<QDate> stateDate(const QJsonValue &value) { return coverCalendarDate(value); }

// A number is accepted as text, so a name saved as 12 reads "12". Other kinds of value give an
// empty text, which the caller treats as missing.
QString trimmedValueText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString().trimmed();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble()).trimmed();
    }
    return {};
}

// Appends the task an entry of the saved state gives, if it gives one. Built in place: a large
// programme holds thousands of tasks, read on every open of the company screens.
void appendTaskFromState(QList<ProgrammeTask> &tasks, const Project &project, const QJsonObject &entry,
                         const ProgrammeWorkingDayTest &workingDays) {
    const auto id = intRange(jsonWhole(entry.value(QLatin1String("id")), Fraction::rounded, NumberText::whole));
    const auto start = stateDate(entry.value(QLatin1String("startDate")));
    const auto end = stateDate(entry.value(QLatin1String("endDate")));
    QString name = trimmedValueText(entry.value(QLatin1String("name")));
    // An entry without a usable id, name, start or end is dropped whole, before anything is
    // appended, so the list never holds a half-filled task.
    if (!id || !start || !end || name.isEmpty()) {
        return;
    }
    const int actual =
        intRange(jsonWhole(entry.value(QLatin1String("actual")), Fraction::rounded, NumberText::whole)).value_or(0);
    QString type = trimmedValueText(entry.value(QLatin1String("type")));
    if (type.isEmpty()) {
        type = QStringLiteral("task");
    }
    ProgrammeTask &task = tasks.emplaceBack();
    task.id = QString::number(*id);
    task.projectId = project.id;
    task.workspaceId = project.workspaceId;
    task.taskName = std::move(name);
    // Lower-cased because masterProgrammeRow compares the type exactly with "section" and
    // "summary".
    task.taskType = type.toLower();
    task.plannedProgressPercentage =
        intRange(jsonWhole(entry.value(QLatin1String("plannedOverride")), Fraction::rounded, NumberText::whole));
    task.workingCalendar = workingDays;
    task.progressPercentage = actual;
    // The status follows from progress alone: 0 is not started, 1 to 99 in progress, 100 or more
    // complete. A status in the saved entry is not read.
    task.status = actual >= 100 ? QStringLiteral("complete")
                  : actual < 1  ? QStringLiteral("not_started")
                                : QStringLiteral("in_progress");
    task.startDate = start;
    task.endDate = end;
    // Without a saved baseline the current dates stand in, so the task shows no shift against it.
    task.baselineStartDate = stateDate(entry.value(QLatin1String("baselineStartDate"))).value_or(*start);
    task.baselineEndDate = stateDate(entry.value(QLatin1String("baselineEndDate"))).value_or(*end);
}

} // namespace

// When windows are present they decide alone: a range falling in the gap between two windows is
// not scheduled, and an empty window list matches nothing, even though start and finish are set.
// Otherwise both end days count.
bool MasterProgrammeProjectRow::isScheduledBetween(const QDate &from, const QDate &to) const {
    if (teamPlanWindows) {
        return std::any_of(teamPlanWindows->cbegin(), teamPlanWindows->cend(),
                           [&](const TeamPlanWindow &window) { return window.overlaps(from, to); });
    }
    return !(start > to) && !(finish < from);
}

// Gives up to two windows: one from the anchor and one around the defects end. An anchor of 1
// March gives 1 March to 26 April, and an end of 30 June gives 9 June to 30 June. Once that end
// has passed, the second window stretches to today. Windows that overlap are not merged.
QList<TeamPlanWindow> defectsTeamPlanWindows(const Project &project, const QDate &today) {
    QList<TeamPlanWindow> windows;
    if (const auto anchor = defectsAnchor(project)) {
        windows.append({*anchor, anchor->addDays(defectsLeadDays)});
    }
    if (const auto end = project.defectsEndDate) {
        windows.append({end->addDays(-defectsEndNoticeDays), std::max(*end, today)});
    }
    // masterProgrammeRow takes the first window's start as the earliest, so this order must hold.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const TeamPlanWindow &a, const TeamPlanWindow &b) { return a.start < b.start; });
    return windows;
}

// Gives the part still ahead, so the window starts today. The anchor's period is tried first, then
// the notice before the defects end. With an end of 30 June and no anchor, 1 June gives nothing,
// 20 June gives 20 to 30 June, and 5 July gives that single day. An empty result means neither
// period applies today.
std::optional<std::pair<QDate, QDate>> defectsMasterProgrammeWindow(const Project &project, const QDate &today) {
    if (const auto anchor = defectsAnchor(project)) {
        const QDate end = anchor->addDays(defectsLeadDays);
        if (*anchor <= today && today <= end) {
            return std::pair{today, end};
        }
    }
    if (const auto end = project.defectsEndDate) {
        if (today >= end->addDays(-defectsEndNoticeDays)) {
            return std::pair{today, std::max(*end, today)};
        }
    }
    return std::nullopt;
}

// Progress is linear in calendar days: from 1 to 11 January, the 4th gives 3 / 10, so 30. The
// finish day already counts as 100, so a one-day project goes straight from 0 to 100.
int projectedProjectProgress(const QDate &asOf, const QDate &finish, const QDate &start) {
    if (asOf < start) {
        return 0;
    }
    if (asOf >= finish) {
        return 100;
    }
    const qint64 total = start.daysTo(finish);
    if (total <= 0) {
        return 100;
    }
    const qint64 elapsed = start.daysTo(asOf);
    const double share = static_cast<double>(elapsed) / static_cast<double>(total) * 100.0;
    return static_cast<int>(std::clamp(std::round(share), 0.0, 100.0));
}

// Carries the lead or lag of the last report forward to now. Reported 40 against 50 planned is 10
// behind, so with 70 planned now the result is 60. The clamp holds large differences within 0 to
// 100.
int actualProgressFromProgrammeVariance(int reportedActual, int reportedPlanned, int plannedNow) {
    return std::clamp(plannedNow + (reportedActual - reportedPlanned), 0, 100);
}

QHash<QString, QString> allocatedManagersByProject(const QList<ProjectAssignment> &assignments,
                                                   const QList<WorkspaceMember> &members) {
    // The maps and groups hold pointers into the two argument lists, which must stay unchanged
    // while they are in use. If an id occurs twice, the later member replaces the earlier.
    QHash<QString, const WorkspaceMember *> byMemberId;
    QHash<QString, const WorkspaceMember *> byUserId;
    for (const WorkspaceMember &member : members) {
        byMemberId.insert(member.id, &member);
        byUserId.insert(member.userId, &member);
    }
    QStringList projectOrder;
    QHash<QString, QList<const ProjectAssignment *>> groups;
    for (const ProjectAssignment &assignment : assignments) {
        if (!assignment.isLive() || !assignment.isManagerAssignment()) {
            continue;
        }
        if (!groups.contains(assignment.projectId)) {
            projectOrder.append(assignment.projectId);
        }
        groups[assignment.projectId].append(&assignment);
    }
    QHash<QString, QString> result;
    for (const QString &projectId : projectOrder) {
        QList<const ProjectAssignment *> group = groups.value(projectId);
        // Primary managers move to the front; being stable, the sort leaves the rest in the order
        // they were given.
        std::stable_sort(group.begin(), group.end(), [](const ProjectAssignment *a, const ProjectAssignment *b) {
            const bool aPrimary = a->assignmentScope == ProjectAssignmentScope::primaryManager;
            const bool bPrimary = b->assignmentScope == ProjectAssignmentScope::primaryManager;
            return aPrimary && !bPrimary;
        });
        QString chosen;
        for (const ProjectAssignment *assignment : group) {
            const WorkspaceMember *member = nullptr;
            if (assignment->memberId) {
                member = byMemberId.value(*assignment->memberId);
            }
            // The user id is tried when there is no member id, and also when the member id finds
            // nobody.
            if (!member && assignment->userId) {
                member = byUserId.value(*assignment->userId);
            }
            const QString name = member ? member->displayName().trimmed() : QString();
            // An assignment that leads to no member or a blank name is passed over in favour of
            // the next. If none gives a name, the project is still entered with an empty text,
            // which the person filters read as unassigned.
            if (!name.isEmpty()) {
                chosen = name;
                break;
            }
        }
        result.insert(projectId, chosen);
    }
    return result;
}

QList<ProgrammeTask> programmeTasksFromSavedState(const Project &project, const std::optional<QString> &stateJson) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stateJson->toUtf8(), &error);
    // Text that cannot be read gives no tasks, the same result as a project with nothing saved.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return {};
    }
    const QJsonValue tasks = document.object().value(QLatin1String("tasks"));
    if (!tasks.isArray()) {
        return {};
    }
    // Built once from the whole state and given to each task, because the calendar belongs to the
    // programme and not to a single entry.
    const ProgrammeWorkingDayTest workingDays =
        ProgrammeWorkingCalendar::fromStateObject(document.object()).workingDayTest();
    const QJsonArray entries = tasks.toArray();
    QList<ProgrammeTask> result;
    result.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (entry.isObject()) {
            appendTaskFromState(result, project, entry.toObject(), workingDays);
        }
    }
    return result;
}

// An empty list must be caught first, since min_element would return the end iterator, which may
// not be dereferenced.
std::optional<QDate> minimumDate(const QList<QDate> &dates) {
    if (dates.isEmpty()) {
        return std::nullopt;
    }
    return *std::min_element(dates.cbegin(), dates.cend());
}

std::optional<QDate> maximumDate(const QList<QDate> &dates) {
    if (dates.isEmpty()) {
        return std::nullopt;
    }
    return *std::max_element(dates.cbegin(), dates.cend());
}

MasterProgrammeProjectRow masterProgrammeRow(const Project &project, const MasterProgrammeRowInputs &inputs,
                                             const QDateTime &now) {
    const QDate today = now.date();
    const bool defects = project.status == ProjectStatus::defectsPeriod;
    MasterProgrammeProjectRow row;
    row.project = project;
    if (inputs.teamPlanning && defects) {
        row.teamPlanWindows = defectsTeamPlanWindows(project, today);
    }
    std::optional<std::pair<QDate, QDate>> pair;
    // An empty window list falls through to the next branch, which needs the same dates and so
    // finds nothing either; the row then starts and finishes today.
    if (row.teamPlanWindows && !row.teamPlanWindows->isEmpty()) {
        QDate latest = row.teamPlanWindows->first().end;
        // Windows are sorted by start, so the last one need not end last and all the ends are
        // compared.
        for (const TeamPlanWindow &window : *row.teamPlanWindows) {
            latest = std::max(latest, window.end);
        }
        pair = std::pair{row.teamPlanWindows->first().start, latest};
    } else if (defects) {
        pair = defectsMasterProgrammeWindow(project, today);
    }
    QList<QDate> starts;
    QList<QDate> ends;
    for (const ProgrammeTask &task : inputs.tasks) {
        // Headings are not work: their dates do not stretch the row, and a programme made up of
        // nothing else does not count as one.
        if (task.taskType == QLatin1String("section") || task.taskType == QLatin1String("summary")) {
            continue;
        }
        row.hasProgramme = true;
        if (task.startDate) {
            starts.append(*task.startDate);
        }
        if (task.endDate) {
            ends.append(*task.endDate);
        }
    }
    if (defects) {
        row.start = pair ? pair->first : today;
        row.finish = pair ? pair->second : today;
    } else {
        // The project's own start date outranks its tasks, but for the finish the latest task end
        // outranks the handover dates.
        row.start = project.projectStartDate.value_or(minimumDate(starts).value_or(today));
        if (const auto lastEnd = maximumDate(ends)) {
            row.finish = *lastEnd;
        } else {
            row.finish = project.forecastHandoverDate.value_or(project.proposedHandoverDate.value_or(row.start));
        }
    }
    // Later code relies on the finish not being before the start. A start of 10 May with a last
    // task ending 1 May becomes a single day, 10 May.
    if (row.finish < row.start) {
        row.finish = row.start;
    }
    // Runs after the dates are final, since planned progress is measured between them. Defects
    // rows get no progress here, and an active project without a report gets a planned figure but
    // no actual one.
    if (!defects) {
        const bool planned = project.status == ProjectStatus::planned;
        row.plannedProgress = planned ? 0 : projectedProjectProgress(today, row.finish, row.start);
        if (planned) {
            row.actualProgress = 0;
        } else if (inputs.reportSnapshot) {
            row.actualProgress = actualProgressFromProgrammeVariance(
                inputs.reportSnapshot->actualPercent, inputs.reportSnapshot->plannedPercent, *row.plannedProgress);
        }
    }
    if (inputs.reportSnapshot) {
        row.lastReportDate = inputs.reportSnapshot->reportedAt;
    }
    row.allocatedManager = inputs.allocatedManager;
    row.siteManagerCoverPeriods = inputs.coverPeriods;
    return row;
}

// Earliest start first, then lower-cased project name; rows equal in both keep their incoming
// order.
void sortMasterProgrammeRows(QList<MasterProgrammeProjectRow> &rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MasterProgrammeProjectRow &a, const MasterProgrammeProjectRow &b) {
                         if (a.start != b.start) {
                             return a.start < b.start;
                         }
                         return a.project.projectName.toLower() < b.project.projectName.toLower();
                     });
}

} // namespace pellorin
