#pragma once

#include "core/ports/port.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin {

// Where the workspace's report defaults come from: the stored title-defaults text of a workspace
// (none when nothing is stored). Bound in the composition root to the programme defaults storage.
using RecordPdfDefaultsLoader = std::function<QCoro::Task<std::optional<QString>>(QString workspaceId)>;
inline const Port<RecordPdfDefaultsLoader> recordPdfDefaultsLoaderPort =
    declarePort<RecordPdfDefaultsLoader>("recordPdfDefaultsLoaderPort");

// The PDF documents of a project's records. Each builder checks that every stored photo it needs has
// been loaded (failing with mediaStillLoadingMessage otherwise), lays the document out and answers
// its bytes; previewing, saving and logging them are the caller's. Font and writer failures reach
// the caller as AppError.

struct ActionRegisterPdfOptions {
    // The copy a client downloads from a review link: closed records are left out (except in a snag
    // list) and the completed section is not printed.
    bool clientReview = false;
};

// The records register in landscape A4. The title and the records choose the layout: a title naming
// "snag" (or only snag records) gives the snag list, a title naming "site survey" (or only survey
// records) the site survey report, anything else the register of counts, quick action list and
// record cards by day. The drawings only lend their plans; they are never listed. Only the logo of
// the defaults is used.
QCoro::Task<QByteArray> buildActionRegisterPdf(ProgrammeTitleDefaults defaults, QList<ProjectActionItem> drawings,
                                               QList<ProjectActionItem> records, Project project, QString title,
                                               ActionRegisterPdfOptions options = {});

// The snag list of one list ("Handover snag list - 31.01.26"), with the workspace's report defaults
// from `loadDefaults`.
QCoro::Task<QByteArray> buildSnagListPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> drawings,
                                         Project project, QList<ProjectActionItem> snags, QString title);

// The site survey report of the given survey records, with the workspace's report defaults.
QCoro::Task<QByteArray> buildSiteSurveyPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> drawings,
                                           Project project, QList<ProjectActionItem> surveys, QString title);

struct DailySiteDiaryPdfOptions {
    // Without photos, records whose photos are still loading are no obstacle.
    bool includePhotos = true;
    // The workspace's report defaults are loaded (with the builder's loader) when none are given.
    std::optional<ProgrammeTitleDefaults> pdfDefaults;
};

// The daily site diary in portrait A4: one or two diary days a page, extra photos on dated evidence
// pages at the end. `loadDefaults` is needed only when the options give no defaults.
QCoro::Task<QByteArray> buildDailySiteDiaryPdf(RecordPdfDefaultsLoader loadDefaults, QList<ProjectActionItem> records,
                                               Project project, QString title, DailySiteDiaryPdfOptions options = {});

// The photo log of the photos of `records` (drawings left out), newest day first, with their notes
// after; the visit it names is the latest site report among `allRecords`.
QCoro::Task<QByteArray> buildSharedPhotoLogPdf(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                               Project project, QList<ProjectActionItem> records);
// A photo log builder handed to a caller that may be given another (its tests).
using PhotoLogPdfBuilder =
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                          Project project, QList<ProjectActionItem> records)>;

// The progress meeting record of the latest site report among `allRecords`: the action list by owner
// with the unresolved actions carried forward from earlier visits, then the meeting's records by
// kind. `records` (those in view) stand in for the report's records when it has none.
QCoro::Task<QByteArray> buildProgressMeetingPdf(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                                Project project, QList<ProjectActionItem> records);

// The report defaults of a workspace through `loader`: the stored ones when they read as an object,
// else the built-in ones. A failing load reaches the caller.
QCoro::Task<ProgrammeTitleDefaults> loadRecordPdfDefaults(RecordPdfDefaultsLoader loader, QString workspaceId);

} // namespace pellorin
