#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

namespace pellorin::reports {

// The site meeting notes of one visit, A4 portrait: the header with the logo (or the company name),
// the visit's week and date and the time of issue; the visit summary; the action list by owner,
// carried-forward items marked; then the visit's own records in category sections. The desktop
// visit history, the visit report pack and the site app all print a visit's notes with it.

// The document as built at `builtAt` (local time).
pdfkit::Document siteVisitNotesDocument(const QList<ProjectActionItem> &carried, const ProgrammeTitleDefaults &defaults,
                                        const QList<ProjectActionItem> &visitRecords, const Project &project,
                                        const ProjectActionItem &visit, const QDateTime &builtAt);

// Its bytes, laid out on a worker; the time of issue is now.
QCoro::Task<QByteArray> buildSharedSiteVisitNotesPdf(QList<ProjectActionItem> carried, ProgrammeTitleDefaults defaults,
                                                     QList<ProjectActionItem> visitRecords, Project project,
                                                     ProjectActionItem visit);

} // namespace pellorin::reports
