#include "model/preconstruction/domain/retained_record.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "model/labour/domain/project_labour_model.h"
#include "core/session/access_records.h"
#include "model/preconstruction/domain/preconstruction_rows.h"
#include "model/programme/domain/programme_task.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <exception>

namespace pellorin {

namespace {

// The value as text when it is one (a number id is written without a fraction).
std::optional<QString> capturedText(const QJsonValue &value) {
    if (value.isString() || value.isDouble()) {
        return jsonScalarText(value);
    }
    return std::nullopt;
}

QJsonValue capturedProgress(const QJsonValue &actual) {
    if (!actual.isDouble()) {
        return 0;
    }
    // Halves away from zero, as std::round does.
    return static_cast<qint64>(std::round(actual.toDouble()));
}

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
    if (!state || !state->value(QLatin1String("tasks")).isArray()) {
        return tasks;
    }
    const QJsonArray entries = state->value(QLatin1String("tasks")).toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject task = entry.toObject();
        QJsonObject row;
        row.insert(QStringLiteral("id"), capturedText(task.value(QLatin1String("id"))).value_or(QString()));
        row.insert(QStringLiteral("project_id"), projectId);
        row.insert(QStringLiteral("task_name"),
                   capturedText(task.value(QLatin1String("name"))).value_or(QStringLiteral("Programme activity")));
        row.insert(QStringLiteral("task_type"),
                   capturedText(task.value(QLatin1String("type"))).value_or(QStringLiteral("task")));
        if (const auto trade = capturedText(task.value(QLatin1String("trade")))) {
            row.insert(QStringLiteral("trade"), *trade);
        }
        row.insert(QStringLiteral("start_date"), task.value(QLatin1String("startDate")));
        row.insert(QStringLiteral("end_date"), task.value(QLatin1String("endDate")));
        row.insert(QStringLiteral("baseline_start_date"), task.value(QLatin1String("baselineStartDate")));
        row.insert(QStringLiteral("baseline_end_date"), task.value(QLatin1String("baselineEndDate")));
        QJsonArray segments;
        for (const QJsonValue &segment : task.value(QLatin1String("segments")).toArray()) {
            if (!segment.isObject()) {
                continue;
            }
            const QJsonObject s = segment.toObject();
            segments.append(QJsonObject{{QStringLiteral("start_date"), s.value(QLatin1String("startDate"))},
                                        {QStringLiteral("end_date"), s.value(QLatin1String("endDate"))},
                                        {QStringLiteral("label"), s.value(QLatin1String("label"))}});
        }
        row.insert(QStringLiteral("segments"), segments);
        const QJsonValue progress = capturedProgress(task.value(QLatin1String("actual")));
        row.insert(QStringLiteral("progress_percentage"), progress);
        row.insert(QStringLiteral("status"), statusForProgress(progress.toInteger()));
        row.insert(QStringLiteral("is_critical"), task.value(QLatin1String("critical")) == QJsonValue(true));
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
    record.tenderValue = jsonReal(tender.value(QLatin1String("tender_value")), NumberText::plain);
    record.tenderReturn = precon::dateTime(tender.value(QLatin1String("tender_return_at")));
    record.tenderMargin = jsonReal(tender.value(QLatin1String("tender_margin")), NumberText::plain);
    record.leadEstimator = trimmedJsonText(tender.value(QLatin1String("lead_estimator_name")));

    const QJsonValue state = baseline.value(QLatin1String("programme_state"));
    const std::optional<QJsonObject> programmeState =
        state.isObject() ? std::optional<QJsonObject>(state.toObject()) : std::nullopt;
    for (const QJsonValue &task : baseline.value(QLatin1String("programme_tasks")).toArray()) {
        if (task.isObject()) {
            record.programmeTasks.append(task.toObject());
        }
    }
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

bool mayViewRetainedTenderRecord(const WorkspaceMember &member) {
    const QString title = member.jobTitle.value_or(QString()).toLower();
    return member.companyRole == CompanyRole::manager || member.isCompanyAdmin() || member.canViewCommercial ||
           title.contains(QLatin1String("quantity surveyor")) || title == QLatin1String("qs");
}

RetainedProgramme retainedProgramme(const RetainedPreconstructionRecord &record) {
    RetainedProgramme programme;
    QList<ProgrammeTask> tasks;
    for (const QJsonObject &row : record.programmeTasks) {
        try {
            tasks.append(ProgrammeTask::fromJson(row));
        } catch (const std::exception &) {
            // A captured row of the wrong shape is not listed; the rest still are.
            ++programme.unreadable;
        }
    }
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
        const auto working = std::count_if(role.weeks.begin(), role.weeks.end(),
                                           [](const LabourWeekPlan &week) { return week.quantity >= 1; });
        rows.append({role.name, int(working), role.totalOperativeDays(), role.totalWeekendOperativeDays()});
    }
    return rows;
}

QString retainedRecordMoney(const std::optional<double> &value) {
    return value ? formatMoney(*value, 0, QStringLiteral("GBP ")) : QStringLiteral("Not recorded");
}

QString retainedRecordDate(const std::optional<QDateTime> &value) {
    return value ? formatDateMedium(value->toLocalTime().date()) : QStringLiteral("Not recorded");
}

QString retainedRecordMargin(const std::optional<double> &percent) {
    return percent ? formatDecimal(*percent, 1) + QLatin1Char('%') : QStringLiteral("Not recorded");
}

} // namespace pellorin
