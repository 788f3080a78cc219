#pragma once

#include "model/projects/domain/company_procurement_mode.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The company's procurement preference (which procurement routes its projects offer), one row per
// workspace. Virtual so that screens can be tried over a stand-in.
class CompanyProcurementRepository {
public:
    explicit CompanyProcurementRepository(backend::BackendClient *client);
    virtual ~CompanyProcurementRepository() = default;

    // The stored mode; both when none is stored. Throws AppError without a backend.
    virtual QCoro::Task<CompanyProcurementMode> companyMode(QString workspaceId);
    // Stores the mode, replacing the workspace's row. Throws the backend's refusal.
    virtual QCoro::Task<> saveCompanyMode(QString workspaceId, CompanyProcurementMode mode);

    static constexpr std::chrono::seconds modeCallLimit{10};

private:
    backend::BackendClient *m_client;
};

} // namespace pellorin
