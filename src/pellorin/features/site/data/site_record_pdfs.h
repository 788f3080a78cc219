#pragma once

#include "features/projects/domain/project.h"
#include "features/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace pellorin {

// The record documents the site app's diary and survey screens print. They belong to the record
// documents, which bind them at start-up; until then each refuses with a message that says so.
struct SiteRecordPdfBuilders {
    // The diary entries (oldest report first), the project and the report title.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> entries, Project project, QString title)>
        dailySiteDiary;
    // The drawings the items may be pinned on, the project, the survey items and the title.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project project,
                                          QList<ProjectActionItem> items, QString title)>
        siteSurvey;
};

void setSiteRecordPdfBuilders(SiteRecordPdfBuilders builders);
// Whether each builder is bound (the report pack offers a report only when its PDF can be made).
bool dailySiteDiaryPdfBound();
bool siteSurveyPdfBound();

inline constexpr auto dailySiteDiaryPdfUnavailableMessage =
    "The daily site diary PDF is not available in this version.";
inline constexpr auto siteSurveyPdfUnavailableMessage = "The site survey PDF is not available in this version.";

QCoro::Task<QByteArray> buildProjectDailySiteDiaryPdf(QList<ProjectActionItem> entries, Project project, QString title);
QCoro::Task<QByteArray> buildProjectSiteSurveyPdf(QList<ProjectActionItem> drawings, Project project,
                                                  QList<ProjectActionItem> items, QString title);

} // namespace pellorin
