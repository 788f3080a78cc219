#pragma once

// Programme rows for the print tests, written as briefly as the cases need them.

#include "model/programme/data/print/programme_pdf_geometry.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::testing {

inline ProgrammeTask printTask(const QString &id, const QString &name, std::optional<QDate> start,
                               std::optional<QDate> end, int progress = 0,
                               const QString &type = QStringLiteral("task")) {
    ProgrammeTask task;
    task.id = id;
    task.projectId = QStringLiteral("project-1");
    task.taskName = name;
    task.taskType = type;
    task.startDate = start;
    task.endDate = end;
    task.progressPercentage = progress;
    return task;
}

} // namespace pellorin::testing
