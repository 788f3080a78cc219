#pragma once

#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::site {

// How many calendar days remain until the project's defects period ends:
// negative once the end date has passed, 0 on the end date itself; none without
// an end date. Counted in calendar days, so a clock change in between never
// moves the result.
std::optional<qint64> defectsDaysRemaining(const Project &project, const QDate &today = QDate::currentDate());

// Whether the end of the defects period is at most 21 days away or has passed.
// It looks at the end date only; the hub adds the status, member and stage
// conditions.
bool isDefectsReviewNotificationDue(const Project &project, const QDate &today = QDate::currentDate());

// The alert pill's colour: the status colour outside the defects period, red
// once overdue, yellow within 21 days, blue otherwise (also without an end
// date).
QColor defectsAlertColour(const Project &project, const QDate &today = QDate::currentDate());

// "Date not set", "Overdue 05 Mar", "Arrange meeting 05 Mar" or "Defects end 05
// Mar"; none outside the defects period.
std::optional<QString> defectsAlertLabel(const Project &project, const QDate &today = QDate::currentDate());

// The colour of a defects workflow stage, shared by the hub's notification and
// the card summary.
QColor defectsStageColour(DefectsWorkflowStage stage);

// Whether the hub shows the defects review notification: an active member (its
// status read as the member list normalises it), a project in its defects
// period whose review is due, and a workflow not yet completed.
bool showsDefectsReviewNotification(const std::optional<QString> &memberStatus, const Project &project,
                                    DefectsWorkflowStage stage, const QDate &today = QDate::currentDate());

} // namespace pellorin::site
