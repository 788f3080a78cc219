#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "pdfkit/document.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace pellorin::recordpdf {

// The register document laid out (photos decoded and reduced here, so call it on a worker). Checks
// nothing about stored media: the builder does that first.
pdfkit::Document actionRegisterDocument(const ProgrammeTitleDefaults &defaults,
                                        const QList<ProjectActionItem> &drawings,
                                        const QList<ProjectActionItem> &records, const Project &project,
                                        const QString &title, bool clientReview,
                                        const QDate &today = QDate::currentDate());

// The daily site diary laid out (photos prepared here when included).
pdfkit::Document dailySiteDiaryDocument(const ProgrammeTitleDefaults &defaults, const QList<ProjectActionItem> &records,
                                        const Project &project, const QString &title, bool includePhotos);

// The progress meeting record laid out (photos prepared here).
pdfkit::Document progressMeetingDocument(const QList<ProjectActionItem> &allRecords,
                                         const ProgrammeTitleDefaults &defaults, const Project &project,
                                         const QList<ProjectActionItem> &records, const QDateTime &issuedAt);

// The photo log laid out: the photos are prepared here, on the pool beside the calling worker.
pdfkit::Document photoLogDocument(const QList<ProjectActionItem> &allRecords, const ProgrammeTitleDefaults &defaults,
                                  const Project &project, const QList<ProjectActionItem> &records,
                                  const QDateTime &issuedAt);

} // namespace pellorin::recordpdf
