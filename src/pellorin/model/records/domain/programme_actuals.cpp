/*
 * Applies a progress update to the stored programme text and builds the record that documents it.
 * programmeStateWithActuals edits a parsed copy of the state, percentages first and then dates
 * with their movements. The remaining functions work from ProgrammeUpdateInputs: changed rows,
 * photos and summary lines are derived from it and come together in programmeUpdateRecord, which
 * can be tied to the report picked by programmeReportForProgrammeUpdate. Nothing is saved here;
 * the caller gets the new text and the record back.
 */
#include "model/records/domain/programme_actuals.h"

#include "core/errors/app_error.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/programme_snapshots.h"
#include "model/programme/domain/programme_update_view.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_values.h"

#include <QSet>

#include <algorithm>

namespace pellorin::site {

namespace {

// A row's name or trade as the site app labels a follow-on change: text only, trimmed.
std::optional<QString> pacTrimmed(const ProgrammeStateValue &value) {
    const QString text = value.writtenText().value_or(QString()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// None means there is nothing to edit: blank text, no document or no task list. Malformed JSON
// throws AppError instead, so a caller has to handle both outcomes. The edits go to a copy, and
// the text is returned only once all of them are made.
std::optional<QString> programmeStateWithActuals(const std::optional<QString> &stateJson,
                                                 const QMap<QString, int> &percentages,
                                                 const QList<MobileProgrammeDateAdjustment> &adjustments) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const ProgrammeStateParse parsed = parseProgrammeStateText(*stateJson);
    // Tested before the missing document, so that broken JSON is reported as an error and not
    // taken for an absent programme.
    if (parsed.jsonError) {
        throw AppError(QStringLiteral("The programme could not be read: ") + *parsed.jsonError);
    }
    if (!parsed.document || !parsed.document->hasTaskList()) {
        return std::nullopt;
    }
    ProgrammeStateDocument state = *parsed.document;
    // Rows by the text of their id (none: ""); a later row with the same id wins.
    QHash<QString, qsizetype> index;
    // The positions are used for the date moves further down, so no step in between may add,
    // remove or reorder rows.
    for (const ProgrammeStateRow &row : state.rows()) {
        if (row.hasId()) {
            index.insert(row.id().text().value_or(QString()), row.position());
        }
    }
    // Each row with a matching id gets the percentage, also when several share it, whereas a date
    // move reaches only the row kept in the index. The hasId test stops a row without an id from
    // matching an empty key.
    for (const ProgrammeStateRow &row : state.rows()) {
        const auto found = percentages.constFind(row.id().text().value_or(QString()));
        if (row.hasId() && found != percentages.cend()) {
            // Held within 0 to 100, so 130 is written as 100.
            state.setRowActual(row.position(), std::clamp(*found, 0, 100));
        }
    }
    if (!adjustments.isEmpty()) {
        QList<ProgrammeMovement> movements;
        const QStringList storedIds = state.movementIds();
        // Ids of movements that are already applied. The set is extended by hand in the loop,
        // because new movements reach the state only after it. Followers are shifted from their
        // present dates, so without this check a repeated movement would shift them again.
        QSet<QString> stored(storedIds.cbegin(), storedIds.cend());
        // Collected before any move, so that a row with its own adjustment is never shifted as a
        // follower, even when that adjustment comes later in the list.
        QSet<QString> directIds;
        for (const MobileProgrammeDateAdjustment &adjustment : adjustments) {
            directIds.insert(adjustment.taskId);
        }
        for (const MobileProgrammeDateAdjustment &adjustment : adjustments) {
            const auto at = index.constFind(adjustment.taskId);
            if (at == index.cend()) {
                continue;
            }
            const ProgrammeMovement movement = adjustment.toMovement();
            // A stored movement skips only the row's own move; its linked rows are still visited
            // below, each checked by its own movement id.
            if (!stored.contains(movement.id)) {
                state.moveRowDates(*at, adjustment.revisedStart, adjustment.revisedEnd);
                movements.append(movement);
                stored.insert(movement.id);
            }
            if (!adjustment.moveLinkedRows) {
                continue;
            }
            // Without a shift the followers would keep their dates, so no movement is logged for
            // them.
            const qint64 shift = adjustment.shiftDays();
            if (shift == 0) {
                continue;
            }
            for (const QString &linkedId : adjustment.linkedRowIds) {
                const auto linkedAt = index.constFind(linkedId);
                if (linkedAt == index.cend() || directIds.contains(linkedId)) {
                    continue;
                }
                // The dates are read from the state, not from the adjustment, since an earlier
                // adjustment may have moved this row. A row linked to two adjustments with
                // different movement ids takes both shifts: 2 and then 3 days make 5.
                const std::optional<ProgrammeStateRow> row = state.rowAt(*linkedAt);
                const std::optional<QDate> start = row ? row->startDate().day() : std::nullopt;
                const std::optional<QDate> end = row ? row->endDate().day() : std::nullopt;
                // A row lacking a readable start or end is left as it is and gets no movement.
                if (!start || !end) {
                    continue;
                }
                MobileProgrammeDateAdjustment follower;
                follower.taskId = linkedId;
                follower.taskName = pacTrimmed(row->name()).value_or(QStringLiteral("Linked programme row"));
                follower.trade = pacTrimmed(row->trade()).value_or(adjustment.trade);
                follower.oldStart = *start;
                follower.oldEnd = *end;
                // Both ends take the same shift, which keeps the row's length: with a shift of 3,
                // 10 to 14 March becomes 13 to 17 March.
                follower.revisedStart = addProgrammeCalendarDays(*start, shift);
                follower.revisedEnd = addProgrammeCalendarDays(*end, shift);
                follower.reason = QStringLiteral("Linked follow-on adjustment from ") + adjustment.taskName +
                                  QStringLiteral(". ") + adjustment.reason;
                follower.responsibility = adjustment.responsibility;
                follower.changedAt = adjustment.changedAt;
                follower.sourceTaskId = adjustment.taskId;
                // Built once all the fields are filled, since the resulting id decides whether
                // this follower was already applied.
                const ProgrammeMovement followerMovement = follower.toMovement();
                if (stored.contains(followerMovement.id)) {
                    continue;
                }
                state.moveRowDates(*linkedAt, follower.revisedStart, follower.revisedEnd);
                movements.append(followerMovement);
                stored.insert(followerMovement.id);
            }
        }
        state.appendMovements(movements);
    }
    return state.text();
}

// The one place where progress becomes a whole percentage. The change test, the summary and the
// touched values all use it, so they cannot disagree over rounding.
int currentProgrammeValue(const MobileProgrammeTask &row, const QHash<QString, double> &progress) {
    return roundHalfAway(currentProgrammeProgress(row, progress));
}

// Gives percentages by row id, in the form programmeStateWithActuals takes. A touched row is
// included even when its value equals the stored one; an id that no task has is dropped, and the
// first task wins if an id repeats.
QMap<QString, int> touchedProgrammeValues(const ProgrammeUpdateInputs &inputs) {
    QMap<QString, int> values;
    for (const QString &id : inputs.touched) {
        for (const MobileProgrammeTask &row : inputs.tasks) {
            if (row.id == id) {
                values.insert(id, currentProgrammeValue(row, inputs.progress));
                break;
            }
        }
    }
    return values;
}

QList<MobileProgrammeTask> changedProgrammeRows(const ProgrammeUpdateInputs &inputs) {
    QList<MobileProgrammeTask> changed;
    for (const MobileProgrammeTask &row : inputs.tasks) {
        // Compared after rounding: with a stored 40, a current progress of 40.3 is no change.
        if (currentProgrammeValue(row, inputs.progress) != row.actual) {
            changed.append(row);
        }
    }
    return changed;
}

// Photos follow the task order, and those held under an id that no task has are left out.
// programmeUpdatePhotoLines walks the same order, so change the two together.
QStringList programmeUpdatePhotos(const ProgrammeUpdateInputs &inputs) {
    QStringList photos;
    for (const MobileProgrammeTask &row : inputs.tasks) {
        photos += inputs.photos.value(row.id);
    }
    return photos;
}

// Linked adjustments are not consulted: a changed percentage, a direct date move or a photo is
// needed for a record.
bool programmeUpdateFilesRecord(const ProgrammeUpdateInputs &inputs) {
    return !changedProgrammeRows(inputs).isEmpty() || !inputs.direct.isEmpty() ||
           !programmeUpdatePhotos(inputs).isEmpty();
}

QStringList programmeUpdateSummaryLines(const ProgrammeUpdateInputs &inputs) {
    QStringList lines;
    const QList<MobileProgrammeTask> changed = changedProgrammeRows(inputs);
    for (const MobileProgrammeTask &row : changed) {
        // Reads like "Brickwork: 40% to 55% actual against 60% planned".
        lines << row.name + QStringLiteral(": ") + QString::number(row.actual) + QStringLiteral("% to ") +
                     QString::number(currentProgrammeValue(row, inputs.progress)) +
                     QStringLiteral("% actual against ") + QString::number(row.plannedProgress) +
                     QStringLiteral("% planned");
    }
    // The photo wording is chosen without looking for photos. It holds when
    // programmeUpdateFilesRecord is true, because with no changed row and no direct move only
    // photos can have made it so.
    if (changed.isEmpty()) {
        lines << (inputs.direct.isEmpty()
                      ? QStringLiteral("Programme photo evidence attached without percentage changes.")
                      : QStringLiteral("Programme dates adjusted without percentage changes."));
    }
    // Direct moves come before the linked ones that follow from them, both in the same wording.
    for (const ProgrammeAdjustments *group : {&inputs.direct, &inputs.linked}) {
        for (const MobileProgrammeDateAdjustment &adjustment : group->list()) {
            lines << adjustment.taskName + QStringLiteral(": ") + programmeDateMovementSummary(adjustment) +
                         QStringLiteral(". Dates adjusted from ") + mobileShortDate(adjustment.oldStart) +
                         QStringLiteral(" - ") + mobileShortDate(adjustment.oldEnd) + QStringLiteral(" to ") +
                         mobileShortDate(adjustment.revisedStart) + QStringLiteral(" - ") +
                         mobileShortDate(adjustment.revisedEnd) + QStringLiteral(". Responsibility: ") +
                         adjustment.responsibility + QStringLiteral(". Reason: ") + adjustment.reason;
        }
    }
    for (const MobileProgrammeTask &row : inputs.tasks) {
        const qsizetype count = inputs.photos.value(row.id).size();
        if (count > 0) {
            lines << row.name + QStringLiteral(": ") + QString::number(count) +
                         (count == 1 ? QStringLiteral(" photo attached") : QStringLiteral(" photos attached"));
        }
    }
    return lines;
}

QStringList programmeUpdatePhotoLines(const ProgrammeUpdateInputs &inputs) {
    QStringList lines;
    for (const MobileProgrammeTask &row : inputs.tasks) {
        for (qsizetype i = 0; i < inputs.photos.value(row.id).size(); ++i) {
            // The number runs on across rows: after a row with two photos, the next row starts at
            // "Photo 3".
            lines << QStringLiteral("Photo ") + QString::number(lines.size() + 1) +
                         QStringLiteral(": Programme update - ") + row.name;
        }
    }
    return lines;
}

// Chooses in three steps: the last created report raised on the day of the save, else the latest
// one raised no later than the save, else the first in site report order. A save on Wednesday with
// reports from Monday and Friday gets Monday's. None comes back only when the records hold no site
// report.
std::optional<ProjectActionItem> programmeReportForProgrammeUpdate(const QDateTime &savedAt,
                                                                   const QList<ProjectActionItem> &records) {
    const QList<ProjectActionItem> reports = orderedSiteReports(records);
    if (reports.isEmpty()) {
        return std::nullopt;
    }
    // "Today" is the local day of the save: a report raised just after local midnight (stored in UTC,
    // still the day before there) counts.
    const QDate today = savedAt.toLocalTime().date();
    // Points into the local list, so the function hands back a copy. With equal creation times the
    // report met first stays.
    const ProjectActionItem *createdLast = nullptr;
    for (const ProjectActionItem &report : reports) {
        if (report.raisedAt.toDateTime().toLocalTime().date() == today &&
            (!createdLast || report.createdAt > createdLast->createdAt)) {
            createdLast = &report;
        }
    }
    if (createdLast) {
        return *createdLast;
    }
    const Instant saved = Instant::fromDateTime(savedAt);
    const ProjectActionItem *latest = nullptr;
    for (const ProjectActionItem &report : reports) {
        if (report.raisedAt <= saved && (!latest || latest->raisedAt < report.raisedAt)) {
            latest = &report;
        }
    }
    // The first report is used only when all of them were raised after the save.
    return latest ? *latest : reports.first();
}

ProjectActionItem programmeUpdateRecord(const ProgrammeUpdateInputs &inputs, const QDateTime &savedAt,
                                        const std::optional<ProjectActionItem> &report,
                                        const QList<ProgrammeTask> &snapshotRows) {
    const Instant saved = Instant::fromDateTime(savedAt);
    ProjectActionItem record;
    // The id counts microseconds, but the reference stops at the minute: 14 December 2026 at 09:05
    // gives "PROG-141226-0905", and a second update in that minute gets the same reference. The
    // reference uses the time as savedAt carries it, without converting it.
    record.id = QStringLiteral("mobile-programme-") + QString::number(saved.utcMicroseconds());
    record.projectId = inputs.project.id;
    record.workspaceId = inputs.project.workspaceId;
    record.reference = QStringLiteral("PROG-") + savedAt.toString(QStringLiteral("ddMMyy-HHmm"));
    record.title = QStringLiteral("Programme update");
    record.category = QStringLiteral("Site note");
    record.source = QStringLiteral("Mobile programme update");
    record.status = QStringLiteral("Closed");
    record.priority = QStringLiteral("Green");
    record.riskAllocation = QStringLiteral("No programme risk");
    record.ownerType = QStringLiteral("Contractor");
    // The site manager stands for owner, company and raiser, with the project manager as the
    // substitute; if neither is named, all three stay empty.
    std::optional<QString> manager = text(inputs.project.siteManagerName);
    if (!manager) {
        manager = text(inputs.project.projectManagerName);
    }
    record.ownerName = manager;
    record.ownerCompany = manager;
    record.raisedBy = manager;
    record.raisedAt = saved;
    record.createdAt = saved;
    record.updatedAt = saved;
    record.details = programmeUpdateSummaryLines(inputs).join(QLatin1Char('\n'));
    const QStringList photoLines = programmeUpdatePhotoLines(inputs);
    // The note stays unset when there are no photos. Otherwise its lines match photoUrls by
    // position, "Photo 1" describing the first.
    if (!photoLines.isEmpty()) {
        record.evidenceNote = photoLines.join(QLatin1Char('\n'));
    }
    record.photoUrls = programmeUpdatePhotos(inputs);
    record.delayDaysClaimed = 0;
    record.delayDaysAgreed = 0;
    record.costImpact = QCborValue(qint64(0));
    record.requiresClientResponse = false;
    record.clientStatus = QStringLiteral("Pending");
    // These stay none without a report; the snapshot entry is written all the same.
    std::optional<QString> reportId;
    std::optional<QDateTime> visitDate;
    std::optional<qint64> week;
    if (report) {
        reportId = report->id;
        visitDate = report->raisedAt.toDateTime();
        week = siteReportWeekNumber(*report);
    }
    record.clientJournal = {programmeSnapshotJournalEntry(savedAt, reportId, snapshotRows, visitDate, week)};
    record.tags = {QStringLiteral("mobile"), QStringLiteral("programme-update")};
    // The tag ties the record to the report by id, alongside the id kept in the snapshot entry.
    if (report) {
        record.tags << siteReportTag(report->id);
    }
    return record;
}

} // namespace pellorin::site
