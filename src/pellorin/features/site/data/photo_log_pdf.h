#pragma once

#include "features/programme/domain/programme_title_defaults.h"
#include "features/projects/domain/project.h"
#include "features/records/data/pdf/record_pdf_builders.h"
#include "features/records/domain/project_action_item.h"
#include "features/site/data/site_notes_port.h"
#include "features/site/domain/photo_log.h"
#include "pdfkit/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// The photo log report: the project's title block, the site visit it is for, then the photos of the
// photo records (drawings left out) by day of creation, four to an A4 page (two on a page that
// holds a portrait photo), each with its reference, time and note.

// The visit the report names: the latest site report among `records` (by raised day, then creation),
// "Project photo record" when there is none.
QString photoLogVisitName(const QList<ProjectActionItem> &records);

struct PhotoLogPdfPhoto {
    ProjectActionItem record;
    QString photo;
    int position = 1;
    bool portrait = false;
};
// The photos a page holds, in order: up to four, or two when a portrait photo is among the next four.
QList<QList<PhotoLogPdfPhoto>> photoLogPdfPages(const QList<PhotoLogPdfPhoto> &dayPhotos);

// The document; throws AppError(mediaStillLoadingMessage) when a photo record still refers to stored
// media. Photos are decoded here, so call it on a worker.
pdfkit::Document photoLogPdfDocument(const QList<ProjectActionItem> &records, const ProgrammeTitleDefaults &defaults,
                                     const Project &project, const QList<ProjectActionItem> &photoRecords);

// The bytes of that document, laid out on a worker.
QCoro::Task<QByteArray> buildSharedPhotoLogPdf(QList<ProjectActionItem> records, ProgrammeTitleDefaults defaults,
                                               Project project, QList<ProjectActionItem> photoRecords);

// The photo log PDF of a group of entries, without preview or log entry (the report pack's use):
// the workspace's report defaults, the report (when there is one) and the entries' records, each
// once. The builder is buildSharedPhotoLogPdf unless given.
QCoro::Task<QByteArray> buildPhotoLogPdfOfEntries(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  QList<site::PhotoLogEntry> entries,
                                                  std::optional<ProjectActionItem> report,
                                                  PhotoLogPdfBuilder builder = {});

} // namespace pellorin
