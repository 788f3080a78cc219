#pragma once

#include "features/project_events/domain/delay_eot_state.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

namespace pellorin::pdfkit {
struct Document;
} // namespace pellorin::pdfkit

namespace pellorin::project_events {

// The Project Event Register: one project's potential events (the records given, in their order)
// and its formal submissions (the document's events, in their order) on A4 portrait pages, with a
// summary table and "Page N of M" on every page. A block taller than a page is split, never refused.
struct ProjectEventRegisterInput {
    ProgrammeTitleDefaults defaults;
    QList<ProjectActionItem> records;
    Project project;
    QList<DelayEotEvent> events;
    QDateTime generated; // local time; its day is the issue date
};

// The document (the PDF fonts must be loaded).
pdfkit::Document projectEventRegisterDocument(const ProjectEventRegisterInput &input);
// Loads the fonts and builds the bytes on a worker thread; fails when the PDF cannot be built.
QCoro::Task<QByteArray> buildProjectEventRegisterPdf(ProjectEventRegisterInput input);

} // namespace pellorin::project_events
