#pragma once

#include "core/backend/accounts_backend.h"
#include "features/health/domain/checklist_templates.h"

#include "state/change_notice.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace pellorin::health {

// The company checklist templates of `company_checklist_templates`: reading one sheet's template
// (with the fallbacks to older design sheets), whether the member may save templates, and the save
// itself, which the backend does in one step guarded by the version that was read.
class ChecklistTemplatesRepository {
public:
    // The reads and writes carry no limit of their own in the screens that use them; this one keeps
    // a stalled connection from holding a strip busy for ever.
    static constexpr std::chrono::milliseconds callLimit{15000};

    // A stored template tells its readers (`changes`, by workspace id).
    explicit ChecklistTemplatesRepository(std::shared_ptr<AccountsBackend> backend,
                                          std::chrono::milliseconds limit = callLimit,
                                          state::ChangeNotifier changes = {});

    // The sheet's template, a legacy one for the two design sheets, else none.
    QCoro::Task<std::optional<CompanyChecklistTemplate>> load(QString workspaceId, QString sheetKey);
    // Whether the signed-in member may save the company's templates.
    QCoro::Task<bool> canManage(QString workspaceId);
    // Stores `entries` as the sheet's template and answers the new version. With `replacing` (the
    // template that was read) the stored one must still have its version; without, there must be
    // none yet. A legacy template counts as nothing to replace. Fails (AppError with the save
    // failure message) on a lost race, a template without a whole-number version and any refusal.
    QCoro::Task<qint64> save(QString workspaceId, QString sheetKey, QList<QJsonObject> entries,
                             std::optional<CompanyChecklistTemplate> replacing);

private:
    std::shared_ptr<AccountsBackend> m_backend;
    std::chrono::milliseconds m_limit;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin::health
