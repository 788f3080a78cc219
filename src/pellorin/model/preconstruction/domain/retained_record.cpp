/*
 * Rebuilds the tender record kept from preconstruction out of two stored rows, the tender and its
 * captured baseline, and derives the programme table, labour table and display texts from it.
 * RetainedPreconstructionRecord::fromRows comes first; the table functions then read the record it
 * returns. Programme tasks come from the saved task rows or, when there are none, from the
 * captured programme state recast into the same row form, so one reader serves both. Captured
 * tasks or labour that cannot be read are counted or reported as absent, and do not stop the rest.
 * The viewing check stands apart: no other function here calls it, so callers must.
 */
#include "model/preconstruction/domain/retained_record.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "model/labour/domain/project_labour_model.h"
#include "core/session/access_records.h"
#include "model/preconstruction/domain/preconstruction_rows.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_task.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <exception>

namespace pellorin {

namespace {

// A row's stored percentage complete as a whole number: a number rounded half away from zero (as std::round
// does); 0 for anything else.
QJsonValue capturedProgress(const ProgrammeStateValue &actual) {
    const std::optional<double> number = actual.number();
    if (!number) {
        return 0;
    }
    // Stored as an integer because the caller reads it back with toInteger, which gives 0 for a
    // fractional number. The range is not limited, so 120 stays 120.
    return static_cast<qint64>(std::round(*number));
}

// Expects the rounded percentage: 0.4 has become 0 and reads as not started, while 0.5 has become
// 1 and reads as in progress.
QString statusForProgress(qint64 progress) {
    if (progress >= 100) {
        return QStringLiteral("complete");
    }
    if (progress < 1) {
        return QStringLiteral("not_started");
    }
    return QStringLiteral("in_progress");
}

} // namespace

QList<QJsonObject> programmeTasksFromCapturedState(const std::optional<QJsonObject> &state, const QString &projectId) {
    QList<QJsonObject> tasks;
    const std::optional<ProgrammeStateDocument> document =
        state ? std::optional<ProgrammeStateDocument>(ProgrammeStateDocument(*state)) : std::nullopt;
    // A missing state and a state without a task list both give an empty result, not an error.
    if (!document || !document->hasTaskList()) {
        return tasks;
    }
    for (const ProgrammeStateRow &task : document->rows()) {
        // Texts as they are when they are texts or numbers (a number id is written without a
        // fraction); dates copied as stored, for the task row reader to read.
        QJsonObject row;
        // A task without a usable id is still kept, with an empty id.
        row.insert(QStringLiteral("id"), task.id().scalarText().value_or(QString()));
        row.insert(QStringLiteral("project_id"), projectId);
        row.insert(QStringLiteral("task_name"),
                   task.name().scalarText().value_or(QStringLiteral("Programme activity")));
        row.insert(QStringLiteral("task_type"), task.type().scalarText().value_or(QStringLiteral("task")));
        // Left out when missing, with no default put in: a default would be taken for a real trade
        // and hide the task type that retainedProgramme shows instead.
        if (const auto trade = task.trade().scalarText()) {
            row.insert(QStringLiteral("trade"), *trade);
        }
        row.insert(QStringLiteral("start_date"), task.startDate().stored());
        row.insert(QStringLiteral("end_date"), task.endDate().stored());
        row.insert(QStringLiteral("baseline_start_date"), task.baselineStartDate().stored());
        row.insert(QStringLiteral("baseline_end_date"), task.baselineEndDate().stored());
        QJsonArray segments;
        for (const ProgrammeStateSegment &segment : task.segments()) {
            segments.append(QJsonObject{{QStringLiteral("start_date"), segment.startDate().stored()},
                                        {QStringLiteral("end_date"), segment.endDate().stored()},
                                        {QStringLiteral("label"), segment.label().stored()}});
        }
        row.insert(QStringLiteral("segments"), segments);
        // Percentage and status both come from this one rounded value, so they cannot contradict
        // each other: 99.6 is stored as 100 and "complete".
        const QJsonValue progress = capturedProgress(task.actual());
        row.insert(QStringLiteral("progress_percentage"), progress);
        row.insert(QStringLiteral("status"), statusForProgress(progress.toInteger()));
        row.insert(QStringLiteral("is_critical"), task.critical().isTrue());
        tasks.append(row);
    }
    return tasks;
}

RetainedPreconstructionRecord RetainedPreconstructionRecord::fromRows(const QJsonObject &tender,
                                                                      const QJsonObject &baseline,
                                                                      const QString &projectId) {
    RetainedPreconstructionRecord record;
    record.tenderName =
        trimmedJsonText(tender.value(QLatin1String("tender_name"))).value_or(QStringLiteral("Tender record"));
    record.clientName =
        trimmedJsonText(tender.value(QLatin1String("client_name"))).value_or(QStringLiteral("Client not recorded"));
    // Numbers stay optional, without a default as the names have, so that a missing value later
    // reads "Not recorded" and not as zero.
    record.tenderValue = jsonReal(tender.value(QLatin1String("tender_value")), NumberText::plain);
    record.tenderReturn = precon::dateTime(tender.value(QLatin1String("tender_return_at")));
    record.tenderMargin = jsonReal(tender.value(QLatin1String("tender_margin")), NumberText::plain);
    record.leadEstimator = trimmedJsonText(tender.value(QLatin1String("lead_estimator_name")));

    const QJsonValue state = baseline.value(QLatin1String("programme_state"));
    const std::optional<QJsonObject> programmeState =
        state.isObject() ? std::optional<QJsonObject>(state.toObject()) : std::nullopt;
    // Naming the array in the loop header keeps it alive for the whole loop. A value that is not
    // an array gives an empty one, and entries that are not objects are skipped.
    for (const auto list = baseline.value(QLatin1String("programme_tasks")).toArray(); const QJsonValue &task : list) {
        if (task.isObject()) {
            record.programmeTasks.append(task.toObject());
        }
    }
    // The two sources are never merged: one usable saved row is enough for the captured state to
    // be ignored.
    if (record.programmeTasks.isEmpty()) {
        record.programmeTasks = programmeTasksFromCapturedState(programmeState, projectId);
    }
    const QJsonValue labour = baseline.value(QLatin1String("labour_model"));
    if (labour.isObject()) {
        record.labourModel = labour.toObject();
    }
    record.capturedAt = precon::dateTime(baseline.value(QLatin1String("captured_at")));
    return record;
}

// Any one condition is enough. The surveyor title may be part of a longer one, such as "Senior
// Quantity Surveyor", but "qs" must be the whole title, since those letters also occur inside
// words such as "FAQs".
bool mayViewRetainedTenderRecord(const WorkspaceMember &member) {
    const QString title = member.jobTitle.value_or(QString()).toLower();
    return member.companyRole == CompanyRole::manager || member.isCompanyAdmin() || member.canViewCommercial ||
           title.contains(QLatin1String("quantity surveyor")) || title == QLatin1String("qs");
}

// Each captured task ends up either in the rows or in the unreadable count, so the page can tell
// how many are not listed.
RetainedProgramme retainedProgramme(const RetainedPreconstructionRecord &record) {
    RetainedProgramme programme;
    QList<ProgrammeTask> tasks;
    for (const QJsonObject &row : record.programmeTasks) {
        // The try block sits inside the loop so that one bad row loses only itself.
        try {
            tasks.append(ProgrammeTask::fromJson(row));
        } catch (const std::exception &) {
            // A captured row of the wrong shape is not listed; the rest still are.
            ++programme.unreadable;
        }
    }
    // Stands in for a missing start in the comparison only, placing undated tasks after those that
    // start before 2100; the table still shows "Not recorded". The stable sort keeps tasks with
    // equal starts in captured order.
    const QDate undated(2100, 1, 1);
    std::stable_sort(tasks.begin(), tasks.end(), [&undated](const ProgrammeTask &a, const ProgrammeTask &b) {
        return a.startDate.value_or(undated) < b.startDate.value_or(undated);
    });
    const auto dateText = [](const std::optional<QDate> &date) {
        return date ? formatDateMedium(*date) : QStringLiteral("Not recorded");
    };
    programme.rows.reserve(tasks.size());
    for (const ProgrammeTask &task : tasks) {
        programme.rows.append(
            {task.taskName, task.trade.value_or(task.taskType), dateText(task.startDate), dateText(task.endDate)});
    }
    return programme;
}

// None means there is no labour model or it could not be read; an empty list means a readable
// model without roles.
std::optional<QList<RetainedLabourRow>> retainedLabourRows(const RetainedPreconstructionRecord &record) {
    if (!record.labourModel) {
        return std::nullopt;
    }
    ProjectLabourModel model;
    try {
        model = ProjectLabourModel::fromJson(*record.labourModel);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    QList<RetainedLabourRow> rows;
    for (const LabourRolePlan &role : model.roles) {
        // Counts weeks with at least one operative, not operatives: quantities of 2, 0 and 1 give
        // 2 working weeks.
        const auto working = std::count_if(role.weeks.begin(), role.weeks.end(),
                                           [](const LabourWeekPlan &week) { return week.quantity >= 1; });
        rows.append({role.name, int(working), role.totalOperativeDays(), role.totalWeekendOperativeDays()});
    }
    return rows;
}

// A recorded zero is shown as money; only a missing value reads "Not recorded".
QString retainedRecordMoney(const std::optional<double> &value) {
    return value ? formatMoney(*value, 0, QStringLiteral("GBP ")) : QStringLiteral("Not recorded");
}

QString retainedRecordDate(const std::optional<QDateTime> &value) {
    // Converted to local time before the date is taken, so 23:30 UTC on 30 June shows as 1 July at
    // UTC+1.
    return value ? formatDateMedium(value->toLocalTime().date()) : QStringLiteral("Not recorded");
}

QString retainedRecordMargin(const std::optional<double> &percent) {
    // The value is already a percentage and is not multiplied: 12.5 reads "12.5%".
    return percent ? formatDecimal(*percent, 1) + QLatin1Char('%') : QStringLiteral("Not recorded");
}

} // namespace pellorin
