#pragma once

#include "features/project_events/presentation/delay_log_page_state.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QPointer>

namespace pellorin::project_events {

// The delay log's outputs, each run for the page's state while it lives and reporting its failure
// through it (failureReported) with its own sentence and the error's text. The page's project is the
// fallback of the fresh read each PDF starts with.

// The register, the linked items and the visible signals as the CSV log, as the page holds them.
QCoro::Task<> exportCsv(QPointer<DelayLogPageState> state, Project project);

// The Project Event Register: saved first, built from the project's potential events and the
// document's submissions, offered in the save panel and logged once a file was written. One at a
// time (a press while one runs does nothing).
QCoro::Task<> exportProjectEventRegister(QPointer<DelayLogPageState> state, Project project);

// One submission's record: saved first, built, logged, then previewed.
QCoro::Task<> exportFormalSubmissionRecord(QPointer<DelayLogPageState> state, Project project, QString eventId);

// One potential event's record: built, logged, then previewed; one at a time.
QCoro::Task<> reprintPotentialEventRecord(QPointer<DelayLogPageState> state, Project project, ProjectActionItem record);

// The newest copy of the project; the one given when it cannot be read.
QCoro::Task<Project> latestProjectOr(DelayLogServices services, Project fallback);

// The workspace's title defaults; the built-in ones when they cannot be read.
QCoro::Task<ProgrammeTitleDefaults> titleDefaultsOr(DelayLogServices services, std::optional<QString> workspaceId);

} // namespace pellorin::project_events
