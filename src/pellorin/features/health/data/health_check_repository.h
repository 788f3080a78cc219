#pragma once

#include "features/health/domain/health_check_view.h"
#include "model/records/data/action_records_remote.h"

#include "state/change_notice.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace pellorin::health {

// The health check's writes to `project_action_items`. They go straight to the backend, not
// through the records' offline queue: each update and delete only lands while the row's
// `updated_at` is still the one the check was read with, so a change by someone else in between
// wins and this one fails ("Record changed"). What was written tells the records' readers
// (`records`), also when a later write of the same call failed.
class HealthCheckRepository {
public:
    static constexpr std::chrono::milliseconds writeLimit{15000};

    explicit HealthCheckRepository(std::shared_ptr<ActionRecordsRemote> remote,
                                   std::chrono::milliseconds limit = writeLimit, state::ChangeNotifier records = {});

    // The revision an update or delete of the check is guarded by: its "stored-updated" tag when
    // set, else its update time as UTC ISO-8601 text.
    static QString lockOf(const ProjectActionItem &check);

    // Writes `changes` to the check's row (a "tags" list without the unavailable-source marker).
    QCoro::Task<> patch(ProjectActionItem check, QJsonObject changes);
    QCoro::Task<> remove(ProjectActionItem check);
    // The project's checks removed from the checklist (rows tagged "health-removed").
    QCoro::Task<QList<ProjectActionItem>> removedChecks(QString projectId);
    // Adds the entries to the project, one write after another in entry order (see planHealthApply):
    // `records` are the project's records as the page shows them. An invalid entry fails with
    // "Invalid check" after the entries before it were written.
    QCoro::Task<> apply(Project project, QList<QJsonObject> entries, QList<ProjectActionItem> records,
                        Instant now = Instant::now());
    // Links the check's completion to a design record or another record, or unlinks it.
    QCoro::Task<> link(ProjectActionItem check, QString designId, QString actionId);
    // Rewrites the check's wording and its role, stage and area tags.
    QCoro::Task<> classify(ProjectActionItem check, QString title, QString role, int stage, QString area);

private:
    QCoro::Task<QJsonArray> limited(QCoro::Task<QJsonArray> call);
    QCoro::Task<> patchRow(ProjectActionItem check, QJsonObject changes);
    QCoro::Task<> applySteps(Project project, QList<QJsonObject> entries, QList<ProjectActionItem> records, Instant now,
                             std::shared_ptr<bool> wrote);

    std::shared_ptr<ActionRecordsRemote> m_remote;
    std::chrono::milliseconds m_limit;
    state::ChangeNotifier m_records;
};

} // namespace pellorin::health
