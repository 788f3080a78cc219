#pragma once

#include "core/backend/accounts_backend.h"
#include "core/sync/shared_project_state.h"
#include "features/reports/data/progress_report_snapshot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::reports {

// The app-settings prefix of a project's cached progress report draft; the project's id follows.
inline const QString progressReportDraftCachePrefix = QStringLiteral("pellorin.progressReportDraft.v1.");

// The progress report draft as the shared project-state sync knows it: column "draft_json" of the
// project's row in "progress_report_drafts", pending under the name "progressDraft", merged three
// ways.
const SharedProjectDocument &progressReportDraftDocument();

// The locally cached progress report draft of a project; never asks the backend.
std::optional<QString> readCachedProgressReportDraftJson(const QString &projectId);

// Each project's progress report draft: the last report's choices and its programme position,
// shared with the company through the project-state sync (local first, uploaded with a merge).
class ProgressReportDraftStorage {
public:
    explicit ProgressReportDraftStorage(std::shared_ptr<AccountsBackend> backend,
                                        std::chrono::milliseconds snapshotReadLimit = std::chrono::seconds(5));

    // The signed-in user's unsent copy (after one upload attempt), else the backend's, else the cache.
    QCoro::Task<std::optional<QString>> loadProgressReportDraftJson(QString projectId);
    // Saves a whole draft. The last reported position of the cached draft is carried over when the new
    // one leaves it out. Throws AppError, storing nothing, when the text is not a JSON object.
    QCoro::Task<> saveProgressReportDraftJson(QString projectId, QString json);
    // Records the position of an issued report in the draft (percentages clamped to 0..100).
    QCoro::Task<> saveLatestProgressReportSnapshot(int actualProgress, int plannedProgress, QString projectId,
                                                   QDateTime reportedAt);
    // The last reported positions of many projects in one read; a project the backend did not answer
    // falls back to its cached draft, and the user's unsent copy wins over both. Never throws.
    QCoro::Task<QHash<QString, ProgressReportSnapshot>> loadProgressReportSnapshots(QStringList projectIds);

private:
    std::shared_ptr<AccountsBackend> m_backend;
    SharedProjectStateSync m_sync;
    std::chrono::milliseconds m_snapshotReadLimit;
};

} // namespace pellorin::reports
