#pragma once

#include "core/values/instant.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "features/project_events/data/project_event_register_pdf.h"
#include "features/project_events/domain/potential_delay_signal.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/domain/project_event_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
class AccountsBackend;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::project_events {

// What the delay log page reaches outside itself: the project's delay document, the figures read
// beside it, the write right, the project records behind its potential events, the correspondence
// store and the clock. A test puts its own in place; delayLogServices gives the app's.
struct DelayLogServices {
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadDocument;
    std::function<QCoro::Task<>(QString projectId, QString text)> saveDocument;
    std::function<QCoro::Task<QList<LinkedCommercialEotItem>>(QString projectId)> loadLinkedItems;
    std::function<QCoro::Task<QList<PotentialDelaySignal>>(QString projectId)> loadSignals;
    // Whether the signed-in member may write the shared document of the project.
    std::function<QCoro::Task<bool>(QString projectId)> canWriteDocument;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> createRecord;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> updateRecord;
    // The records store tells every list of the project's records after each of these writes.
    std::function<QCoro::Task<>(QString recordId)> deleteRecord;
    // The project's records as they stand now.
    std::function<QCoro::Task<QList<ProjectActionItem>>(QString projectId)> currentRecords;
    // A fresh read of the project, past any cached copy.
    std::function<QCoro::Task<Project>(QString projectId)> latestProject;
    std::function<QCoro::Task<>(QStringList storagePaths, QString projectId)> deleteFiles;
    std::function<Instant()> now = [] { return Instant::now(); };

    // The exports. The workspace's title-block defaults (the built-in ones when it keeps none or
    // they cannot be read: never a failure).
    std::function<QCoro::Task<ProgrammeTitleDefaults>(QString workspaceId)> loadTitleDefaults;
    // The project's records read from the backend; a failure reaches the caller.
    std::function<QCoro::Task<QList<ProjectActionItem>>(QString projectId)> listRecords;
    std::function<QCoro::Task<QByteArray>(ProjectEventRegisterInput input)> buildRegister;
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults, Project, reports::ProjectFormalSubmissionRecord)>
        buildFormalSubmissionRecord;
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults, ProjectActionItem, Project)>
        buildPotentialEventRecord;
    std::shared_ptr<ReportExportLog> reportLog;
    // Shows the PDF in the app's preview; completes when it closes.
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName)> previewPdf;
    // The save panel: answers whether a file was written.
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName, QString contentType)> saveFile;
    std::function<QCoro::Task<bool>(QString text, QString fileName)> saveText;
    std::function<QDateTime()> localNow = [] { return QDateTime::currentDateTime(); };
};

// The app's services over the container, which must outlive every call.
DelayLogServices delayLogServices(state::ProviderContainer &container);

inline constexpr std::chrono::milliseconds writeRightLimit{8000};

// Asks the backend whether the signed-in member may write the project's delay document, by the
// same rule its row policies apply. Only the boolean true counts; a failure reaches the caller.
QCoro::Task<bool> canWriteDelayDocument(std::shared_ptr<AccountsBackend> backend, QString projectId);

} // namespace pellorin::project_events
