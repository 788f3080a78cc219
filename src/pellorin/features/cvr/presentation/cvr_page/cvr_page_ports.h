#pragma once

#include "async/save_timer.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/cvr/data/cvr_storage.h"
#include "features/cvr/presentation/cvr_page/cvr_copy_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_history_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_removal_prompts.h"
#include "features/cvr/presentation/cvr_page/cvr_risk_dialog.h"
#include "features/cvr/presentation/cvr_page/cvr_transfer_dialogs.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
class ProgrammeStateStorage;
} // namespace pellorin

namespace pellorin::cvr {

// The reads and writes the CVR page works through. Every member is required, except that a store
// without the copying or workbook members offers nothing to copy and no workbook.
struct CvrPageStore {
    std::function<QCoro::Task<CvrProjectPayload>(QString projectId)> loadPayload;
    // `record` is the caller's copy and outlives the task; its `updatedAt` is stamped.
    std::function<QCoro::Task<>(QString projectId, CvrRecord &record)> saveRecord;
    std::function<QCoro::Task<CvrRecord>(QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                                         QDate nextPeriodEnding)>
        closePeriod;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadProgrammeState;
    std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> loadLabourModel;
    // Calls `onChange` for each delivery of the project's commercial document while the answer lives,
    // with the revision the delivered document carries (none when the row or document is missing).
    std::function<std::unique_ptr<CommercialRowsFeed>(QString projectId,
                                                      std::function<void(std::optional<QString> revision)> onChange)>
        watchDocument;
    // The workspace's projects as the register lists them to this member, read once; empty when
    // they cannot be read.
    std::function<QCoro::Task<QList<Project>>()> loadProjects;
    // The commercial document texts of these projects that the member may read, by project id, in
    // one read (the device's copies where the server gives none); never fails.
    std::function<QCoro::Task<QHash<QString, QString>>(QStringList projectIds)> loadDocuments;
    // The workspace's title and report defaults, else the built-in ones; never fails.
    std::function<QCoro::Task<ProgrammeTitleDefaults>(std::optional<QString> workspaceId)> loadTitleDefaults;
    // Offers the file to the user to save; answers whether it was written (a cancelled panel is
    // no error). Throws when it cannot be written.
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName, QString contentType)> saveFile;
};

// The store over the app's storages (a save tells the commercial readers, the dashboards' figures
// among them); the labour model comes through `loadLabourModel`.
CvrPageStore cvrPageStore(std::shared_ptr<CvrStorage> cvr, std::shared_ptr<CommercialStatementStorage> commercial,
                          std::shared_ptr<ProgrammeStateStorage> programme,
                          std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> loadLabourModel);

// The questions the page asks the user; each answers once the dialog has closed.
struct CvrPageDialogs {
    // The trimmed name, none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> addSummary;
    std::function<QCoro::Task<std::optional<QString>>(QString currentName)> renameSummary;
    std::function<QCoro::Task<bool>(CvrConfirmPrompt prompt)> removeSummary;
    std::function<QCoro::Task<bool>(CvrConfirmPrompt prompt)> removeLine;
    std::function<QCoro::Task<bool>(QDate periodEnding, QDate nextPeriodEnding)> closePeriod;
    // The shared date picker from 1 January 2020 to 1 January 2100; none when dismissed.
    std::function<QCoro::Task<std::optional<QDate>>(QDate initial)> pickPeriodEnding;
    // A new risk or opportunity (`existing` none) or the edited one; none when cancelled.
    std::function<QCoro::Task<std::optional<CvrRiskOpportunityForm>>(std::optional<CvrRiskOpportunity> existing,
                                                                     CvrRiskOpportunityType initialType)>
        riskOpportunity;
    // "review", "income", "budget" or "contra"; none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(qsizetype existingEntries)> transfersMenu;
    // The form as confirmed over a copy of the record's lines; none when cancelled.
    std::function<QCoro::Task<std::optional<CvrPostingForm>>(CvrPostingKind kind, CvrRecord record, CvrPostingForm form,
                                                             bool amending)>
        posting;
    // The register, open while it reads and changes the working record; the entry to amend, if any.
    std::function<QCoro::Task<std::optional<CvrRegisterEdit>>(CvrRegisterAccess access)> transferRegister;
    // A line's history, open while it reads and changes the line.
    std::function<QCoro::Task<>(CvrLineHistory which, CvrHistoryAccess access)> lineHistory;
    // "Set up this project CVR"; none when closed without an answer.
    std::function<QCoro::Task<std::optional<CvrInitialSetupChoice>>()> initialSetup;
    // The record to copy from, as its index in `choices`; none when cancelled.
    std::function<QCoro::Task<std::optional<int>>(QList<CvrDuplicateChoice> choices, bool prelimsOnly)> duplicateChoice;
};

} // namespace pellorin::cvr
