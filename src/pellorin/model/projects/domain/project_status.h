#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace pellorin {

// The stage of a project in delivery, in the order of every status picker and of the register sort.
enum class ProjectStatus { planned, active, defectsPeriod, onHold, completed };

inline constexpr std::array<ProjectStatus, 5> allProjectStatuses{ProjectStatus::planned, ProjectStatus::active,
                                                                 ProjectStatus::defectsPeriod, ProjectStatus::onHold,
                                                                 ProjectStatus::completed};

namespace projectstatus {

// The text shown for a status ("Pre-start" for a planned project).
QString label(ProjectStatus status);
// What the `status` column and the status procedure take: "Planned" for a planned project, the label
// otherwise.
QString storedText(ProjectStatus status);
// The colour of the status's dot and pill (from the theme's stage colours).
QColor color(ProjectStatus status);
// The value's name ("planned", "defectsPeriod", ...), as the write-back keys use it.
QString valueName(ProjectStatus status);

// Any written form (backend rows of several schema generations, cached copies, imported texts) to a
// status; null, blank and unknown text give planned.
ProjectStatus fromDatabase(const std::optional<QString> &text);

// The status a project should have on `today`: a planned project whose start day has come becomes
// active, unless its status was set by hand on or after the start day. No other status moves.
// `startDate` is a calendar day; `manuallyChangedAt` is compared in local time.
ProjectStatus alignedToStartDate(ProjectStatus status, const std::optional<QDate> &startDate,
                                 const std::optional<QDateTime> &manuallyChangedAt,
                                 const QDate &today = QDate::currentDate());

} // namespace projectstatus
} // namespace pellorin
