#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace pellorin {

// The record documents the site app's diary and survey screens print. They belong to the record
// documents, which the composition root binds (siteRecordPdfBuildersPort).
struct SiteRecordPdfBuilders {
    // The diary entries (oldest report first), the project and the report title.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> entries, Project project, QString title)>
        dailySiteDiary;
    // The drawings the items may be pinned on, the project, the survey items and the title.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project project,
                                          QList<ProjectActionItem> items, QString title)>
        siteSurvey;
};

inline const Port<SiteRecordPdfBuilders> siteRecordPdfBuildersPort =
    declarePort<SiteRecordPdfBuilders>("siteRecordPdfBuildersPort");

} // namespace pellorin
