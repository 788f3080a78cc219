/*
 * Builds programme snapshots, reads them back and finds the one that belongs to a site report. On
 * the way in, the rows of a live programme state document become tasks, and those tasks are
 * written into a client journal entry. On the way out, a record's last snapshot entry is turned
 * back into sorted tasks, or copied with new report details written in. The search for a report's
 * snapshot goes from exact links to looser date matches over one list sorted newest first, so the
 * order of its passes decides the answer. Nothing here keeps state between calls, and the records
 * passed in are left unchanged.
 */
#include "model/records/domain/programme_snapshots.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_snapshot_rows.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/programme/domain/site_programme_rows.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_values.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pellorin::site {

namespace {

// Must stay lower case: psIsSnapshot lowers the entry's text before comparing, so a capital here
// would match nothing.
const QString kSnapshotType = QStringLiteral("programme_snapshot");
const QString kUnnamedRow = QStringLiteral("Unnamed programme row");

// Both hasProgrammeSnapshot and latestProgrammeSnapshotEntry use this test, so whenever the first
// says yes the second returns an entry. The search by report relies on that agreement.
bool psIsSnapshot(const QCborMap &entry) {
    return jsonValueText(entry.value(QStringLiteral("type"))).trimmed().toLower() == kSnapshotType;
}

// The order of the tests matters: 100 is "complete" whatever was planned, even against a plan of
// 100. Below that, 40 against 55 is "behind", 55 against 40 is "ahead" and 40 against 40 is
// "on_track".
QString psStatus(int actual, int planned) {
    if (actual >= 100) {
        return QStringLiteral("complete");
    }
    if (actual < planned) {
        return QStringLiteral("behind");
    }
    return actual > planned ? QStringLiteral("ahead") : QStringLiteral("on_track");
}

// Blank or unreadable text gives none, which lets the callers fall back to the record's own dates.
// The result is in local time because callers take its calendar day: 23:30 UTC is already the next
// day on a device one hour ahead.
std::optional<QDateTime> psVisitDate(const std::optional<QCborMap> &entry) {
    if (!entry) {
        return std::nullopt;
    }
    const QString text = jsonValueText(entry->value(QStringLiteral("visit_date"))).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> read = parseDateTime(text);
    return read ? std::optional<QDateTime>(read->toLocalTime()) : std::nullopt;
}

} // namespace

QCborMap programmeSnapshotJournalEntry(const QDateTime &savedAt, const std::optional<QString> &siteReportId,
                                       const QList<ProgrammeTask> &tasks, const std::optional<QDateTime> &visitDate,
                                       const std::optional<qint64> &weekNumber) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), kSnapshotType);
    entry.insert(QStringLiteral("created_at"), formatIsoText(savedAt.toLocalTime()));
    // Report id, week and visit date are left out when not known instead of being written as empty
    // values. linkedProgrammeSnapshotEntry can add them to a copy later under the same keys.
    if (siteReportId && !siteReportId->isEmpty()) {
        entry.insert(QStringLiteral("site_report_id"), *siteReportId);
    }
    if (weekNumber) {
        entry.insert(QStringLiteral("week_number"), *weekNumber);
    }
    if (visitDate) {
        entry.insert(QStringLiteral("visit_date"), formatIsoText(*visitDate));
    }
    writeProgrammeSnapshotRows(entry, tasks);
    return entry;
}

QList<ProgrammeTask> programmeStateSnapshotTasks(const Project &project, const std::optional<QString> &stateJson,
                                                 const QDate &asOf) {
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    if (!document || !document->hasTaskList()) {
        return {};
    }
    const ProgrammeWorkingCalendar calendar = document->calendar();
    // The calendar is captured by value because this test is also stored in each returned task and
    // is used after the document here has gone. A capture by reference would dangle.
    const ProgrammeWorkingDayTest isWorkingDay = [calendar](const QDate &day) { return calendar.isWorkingDate(day); };
    const auto typeOf = [](const ProgrammeStateRow &row) {
        return row.type().text().value_or(QString()).trimmed().toLower();
    };
    const QList<ProgrammeStateRow> rows = document->rows();
    // Section names are gathered in a pass of their own so that a row can find its section even
    // when the section stands later in the document. A section without an id or a display name is
    // not entered, and if two share an id the later name replaces the earlier.
    QHash<QString, QString> sectionNames;
    for (const ProgrammeStateRow &row : rows) {
        if (typeOf(row) != QLatin1String("section")) {
            continue;
        }
        const QString id = row.id().text().value_or(QString());
        const QString name = id.isEmpty() ? QString() : row.displayName();
        if (!name.isEmpty()) {
            sectionNames.insert(id, name);
        }
    }
    QList<ProgrammeTask> result;
    for (const ProgrammeStateRow &row : rows) {
        ProgrammeTask task;
        task.id = row.id().text().value_or(QString());
        if (task.id.isEmpty()) {
            continue;
        }
        task.projectId = project.id;
        task.workspaceId = project.workspaceId;
        const QString name = row.name().text().value_or(QString()).trimmed();
        task.taskName = name.isEmpty() ? kUnnamedRow : name;
        const QString type = typeOf(row);
        // Any type other than section or milestone, a missing one included, becomes "task", so
        // readers meet just three values.
        task.taskType =
            type == QLatin1String("section") || type == QLatin1String("milestone") ? type : QStringLiteral("task");
        const int planned = row.plannedProgressAsOf(asOf, isWorkingDay);
        task.plannedProgressPercentage = planned;
        // A section is grouped under its own name, so it carries the heading its rows carry.
        // Another row gets a heading only if its section id was found in the first pass; otherwise
        // the field stays unset.
        if (type == QLatin1String("section")) {
            const QString own = row.name().displayText();
            task.summarySection = own.isEmpty() ? std::nullopt : std::optional<QString>(own);
        } else if (const std::optional<QString> section = row.sectionId().text();
                   section && sectionNames.contains(*section)) {
            task.summarySection = sectionNames.value(*section);
        }
        // Clamped before narrowing to int, so an order of 5,000,000,000 becomes 2,147,483,647 and
        // still sorts last instead of wrapping to an unrelated value.
        if (const std::optional<qint64> order = row.order().wholeNumber()) {
            task.sectionOrder = int(std::clamp<qint64>(*order, INT_MIN, INT_MAX));
        }
        task.trade = row.trade().displayText();
        task.barColor = row.color().colourText();
        task.barPattern = row.pattern().text();
        task.startDate = row.startDate().day();
        task.endDate = row.endDate().day();
        task.baselineStartDate = row.baselineStartDate().day();
        task.baselineEndDate = row.baselineEndDate().day();
        task.startReadFrom = row.startDate().dayReadFrom();
        task.endReadFrom = row.endDate().dayReadFrom();
        task.baselineStartReadFrom = row.baselineStartDate().dayReadFrom();
        task.baselineEndReadFrom = row.baselineEndDate().dayReadFrom();
        task.segments = mobileProgrammeSegments(row.segments());
        task.dependencies = mobileProgrammeDependencies(row.dependencies());
        // The plain id list repeats the dependencies in the same order, so the two have to be
        // filled together.
        for (const ProgrammeTaskDependency &link : task.dependencies) {
            task.predecessorIds.append(link.predecessorId);
        }
        task.isCritical = row.critical().isTrue();
        // A missing or non-whole actual counts as 0, and a stored 130 becomes 100. The status
        // below is worked out from this clamped value, so it agrees with the percentage shown.
        task.progressPercentage = int(std::clamp<qint64>(row.actual().wholeNumber().value_or(0), 0, 100));
        task.status = psStatus(task.progressPercentage, planned);
        task.notes = row.notes().text();
        task.workingCalendar = isWorkingDay;
        result.append(task);
    }
    // Stands in for a missing start, so undated rows come after those with earlier dates in the
    // same section order. Rows equal on both keys keep their document order because the sort is
    // stable.
    const QDate noStart(2099, 1, 1);
    std::stable_sort(result.begin(), result.end(), [&noStart](const ProgrammeTask &a, const ProgrammeTask &b) {
        const int orderA = a.sectionOrder.value_or(0);
        const int orderB = b.sectionOrder.value_or(0);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        return a.startDate.value_or(noStart) < b.startDate.value_or(noStart);
    });
    return result;
}

std::optional<QCborMap> latestProgrammeSnapshotEntry(const ProjectActionItem &record) {
    // Walks from the end, so the position in the journal decides which snapshot is last;
    // "created_at" is not looked at.
    for (auto it = record.clientJournal.crbegin(); it != record.clientJournal.crend(); ++it) {
        if (psIsSnapshot(*it)) {
            return *it;
        }
    }
    return std::nullopt;
}

bool hasProgrammeSnapshot(const ProjectActionItem &record) {
    return std::any_of(record.clientJournal.cbegin(), record.clientJournal.cend(), psIsSnapshot);
}

std::optional<qint64> snapshotWeekNumber(const std::optional<QCborMap> &entry) {
    if (!entry) {
        return std::nullopt;
    }
    const QCborValue week = entry->value(QStringLiteral("week_number"));
    if (week.isInteger()) {
        return week.toInteger();
    }
    // Halves round away from zero, so 6.5 gives 7. Infinity and NaN have no whole value and give
    // none.
    if (week.isDouble()) {
        const double number = week.toDouble();
        return std::isfinite(number) ? std::optional<qint64>(std::llround(number)) : std::nullopt;
    }
    const QString text = jsonValueText(week).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Plain digits are tried first; wording around the number is left to weekNumberFromText.
    if (const std::optional<qint64> whole = rows::wholeNumberText(text)) {
        return whole;
    }
    return weekNumberFromText(text);
}

// Names are compared by character code, so capitals sort before small letters. Rows equal on all
// four keys keep the order they had.
void sortProgrammeSnapshotTasks(QList<ProgrammeTask> &tasks) {
    const QDate none(9999, 1, 1);
    std::stable_sort(tasks.begin(), tasks.end(), [&none](const ProgrammeTask &a, const ProgrammeTask &b) {
        const int orderA = a.sectionOrder.value_or(0);
        const int orderB = b.sectionOrder.value_or(0);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        if (a.startDate.value_or(none) != b.startDate.value_or(none)) {
            return a.startDate.value_or(none) < b.startDate.value_or(none);
        }
        if (a.endDate.value_or(none) != b.endDate.value_or(none)) {
            return a.endDate.value_or(none) < b.endDate.value_or(none);
        }
        return QString::compare(a.taskName, b.taskName) < 0;
    });
}

QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project,
                                                const std::optional<ProjectActionItem> &record) {
    // Just the last snapshot is tried. If it has no list of rows the result is empty, even when an
    // earlier entry in the journal has one.
    const std::optional<QCborMap> entry = record ? latestProgrammeSnapshotEntry(*record) : std::nullopt;
    const std::optional<QList<QJsonObject>> rows = entry ? programmeSnapshotRows(*entry) : std::nullopt;
    if (!rows) {
        return {};
    }
    QList<ProgrammeTask> tasks;
    for (const QJsonObject &row : *rows) {
        // The catch sits inside the loop so that one badly shaped row costs only itself. Other
        // kinds of exception still reach the caller.
        try {
            ProgrammeTask task = programmeTaskFromSnapshotRow(row, {project.id, project.workspaceId},
                                                              ProgrammeSnapshotRowTexts::anyValue);
            if (!task.id.isEmpty()) {
                tasks.append(task);
            }
        } catch (const RowTypeError &) {
            continue; // a row of the wrong shape is not shown; the others are
        }
    }
    sortProgrammeSnapshotTasks(tasks);
    return tasks;
}

std::optional<ProjectActionItem> programmeSnapshotSourceForMeta(const QList<ProjectActionItem> &records,
                                                                const QDateTime &date, const QString &siteReportId,
                                                                const std::optional<qint64> &weekNumber,
                                                                bool allowDateFallbackWithWeek) {
    // Pointers avoid copying whole records while sorting. They point into `records`, which must
    // stay unchanged during the search; the match is copied on return.
    QList<const ProjectActionItem *> candidates;
    for (const ProjectActionItem &record : records) {
        if (record.tags.contains(QStringLiteral("programme-update")) && hasProgrammeSnapshot(record)) {
            candidates.append(&record);
        }
    }
    if (candidates.isEmpty()) {
        return std::nullopt;
    }
    // Each pass below returns its first hit, so this order is what makes that hit the newest
    // created. Records created at the same moment keep their order in `records`.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ProjectActionItem *a, const ProjectActionItem *b) {
        return a->createdAt > b->createdAt;
    });
    const QString reportId = siteReportId.trimmed();
    if (!reportId.isEmpty()) {
        for (const ProjectActionItem *candidate : std::as_const(candidates)) {
            const std::optional<QCborMap> entry = latestProgrammeSnapshotEntry(*candidate);
            // Either link is enough: the tag on the record or the id inside its snapshot. The
            // entry can be read without a check because every candidate holds a snapshot.
            if (candidate->tags.contains(siteReportTag(reportId)) ||
                jsonValueText(entry->value(QStringLiteral("site_report_id"))).trimmed() == reportId) {
                return *candidate;
            }
        }
    }
    if (weekNumber) {
        for (const ProjectActionItem *candidate : std::as_const(candidates)) {
            // An update without a readable week gives none here, which never equals the week asked
            // for.
            if (snapshotWeekNumber(latestProgrammeSnapshotEntry(*candidate)) == weekNumber) {
                return *candidate;
            }
        }
        // Stops a report with a known week from taking another week's programme merely because the
        // dates are close.
        if (!allowDateFallbackWithWeek) {
            return std::nullopt;
        }
    }
    const QDateTime local = date.toLocalTime();
    for (const ProjectActionItem *candidate : std::as_const(candidates)) {
        const std::optional<QDateTime> visited = psVisitDate(latestProgrammeSnapshotEntry(*candidate));
        // Without a visit date this pass uses the day the record was raised, while the last pass
        // uses the moment it was created.
        const QDate day = visited ? visited->date() : candidate->raisedAt.toDateTime().toLocalTime().date();
        if (day == local.date()) {
            return *candidate;
        }
    }
    const QDateTime endOfDay = mobileEndOfDay(local);
    // Candidates are still in order of creation, so this returns the newest created one that
    // qualifies, not the one with the latest visit. If the newest was visited on the 3rd and an
    // older one on the 5th, a date of the 8th gives the one from the 3rd.
    for (const ProjectActionItem *candidate : std::as_const(candidates)) {
        const std::optional<QDateTime> visited = psVisitDate(latestProgrammeSnapshotEntry(*candidate));
        const QDateTime when = visited ? *visited : candidate->createdAt.toDateTime();
        if (when <= endOfDay) {
            return *candidate;
        }
    }
    return std::nullopt;
}

std::optional<ProjectActionItem> programmeSnapshotSourceForReport(const ProjectActionItem &report,
                                                                  const QList<ProjectActionItem> &records) {
    if (hasProgrammeSnapshot(report)) {
        return report;
    }
    // The date fallback is left at its default of off, so a report with a week that matches no
    // update gets none.
    return programmeSnapshotSourceForMeta(records, report.raisedAt.toDateTime(), report.id,
                                          siteReportWeekNumber(report));
}

std::optional<ProjectActionItem> programmeSnapshotSourceForDraftReport(const QList<ProjectActionItem> &records,
                                                                       const QDateTime &visitDate,
                                                                       const QString &reportId,
                                                                       const std::optional<qint64> &weekNumber) {
    return programmeSnapshotSourceForMeta(records, visitDate, reportId, weekNumber, true);
}

std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<QCborMap> &entry,
                                                     const std::optional<QString> &siteReportId,
                                                     const std::optional<QDateTime> &visitDate,
                                                     const std::optional<qint64> &weekNumber) {
    if (!entry) {
        return std::nullopt;
    }
    // Works on a copy, so the stored journal entry keeps its own values. Details not passed in
    // stay as the snapshot had them.
    QCborMap linked = *entry;
    if (siteReportId && !siteReportId->isEmpty()) {
        linked.insert(QStringLiteral("site_report_id"), *siteReportId);
    }
    if (weekNumber) {
        linked.insert(QStringLiteral("week_number"), *weekNumber);
    }
    if (visitDate) {
        linked.insert(QStringLiteral("visit_date"), formatIsoText(*visitDate));
    }
    return linked;
}

std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<ProjectActionItem> &record,
                                                     const std::optional<QString> &siteReportId,
                                                     const std::optional<QDateTime> &visitDate,
                                                     const std::optional<qint64> &weekNumber) {
    // The conditional yields an optional map, which selects the overload above; a missing record
    // therefore ends as none there.
    return linkedProgrammeSnapshotEntry(record ? latestProgrammeSnapshotEntry(*record) : std::nullopt, siteReportId,
                                        visitDate, weekNumber);
}

} // namespace pellorin::site
