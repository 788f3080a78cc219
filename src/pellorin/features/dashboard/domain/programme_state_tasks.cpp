#include "features/dashboard/domain/programme_state_tasks.h"

#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_state_values.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pellorin::dashboard {

namespace {

// Every task of a plan asks about the same few hundred days, most of them many times: the days the
// plan's bars cover are looked up once, into a table that is only read afterwards. Days outside it
// (an as-of date beyond the plan) ask the calendar.
ProgrammeWorkingDayTest workingDayTable(const ProgrammeWorkingCalendar &calendar, const QDate &first,
                                        const QDate &last) {
    // A plan whose bars stretch over decades keeps a table of the first ten years only.
    constexpr qint64 longestTable = 3660;
    const qint64 from = first.toJulianDay();
    const qint64 days = std::min(from <= last.toJulianDay() ? last.toJulianDay() - from + 1 : 0, longestTable);
    auto worked = std::make_shared<std::vector<bool>>(std::size_t(days));
    for (qint64 i = 0; i < days; ++i) {
        (*worked)[std::size_t(i)] = calendar.isWorkingDate(QDate::fromJulianDay(from + i));
    }
    auto shared = std::make_shared<const ProgrammeWorkingCalendar>(calendar);
    return [shared, worked = std::shared_ptr<const std::vector<bool>>(std::move(worked)), from](const QDate &date) {
        const qint64 at = date.toJulianDay() - from;
        if (at >= 0 && at < qint64(worked->size())) {
            return bool((*worked)[std::size_t(at)]);
        }
        return shared->isWorkingDate(date);
    };
}

} // namespace

QList<ProgrammeTask> tasksFromState(const Project &project, const std::optional<QString> &stateJson) {
    const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(stateJson);
    if (!document || !document->hasTaskList()) {
        return {};
    }
    try {
        const ProgrammeWorkingCalendar calendar = document->calendar();
        QList<ProgrammeTask> tasks;
        std::optional<QDate> first;
        std::optional<QDate> last;
        for (const ProgrammeStateRow &row : document->rows()) {
            if (std::optional<ProgrammeTask> task = programmestate::taskFromState(project, row)) {
                first = first ? std::min(*first, *task->startDate) : *task->startDate;
                last = last ? std::max(*last, *task->endDate) : *task->endDate;
                tasks.append(std::move(*task));
            }
        }
        if (tasks.isEmpty()) {
            return tasks;
        }
        const ProgrammeWorkingDayTest workingDay = workingDayTable(calendar, *first, *last);
        for (ProgrammeTask &task : tasks) {
            task.workingCalendar = workingDay;
        }
        return tasks;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::dashboard
