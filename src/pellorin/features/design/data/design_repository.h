#pragma once

#include "features/design/domain/company_procurement_mode.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The design register's gateway to the backend. Holds the client and nothing else: no cache.
// The operations are virtual so that screens can be tried against a stand-in.
class DesignRepository {
public:
    explicit DesignRepository(backend::BackendClient *client);
    virtual ~DesignRepository() = default;

    // The workspace's procurement mode; no stored row, or a name the app does not know, gives both.
    virtual QCoro::Task<CompanyProcurementMode> companyMode(QString workspaceId);
    // Stores the mode for the workspace (one row per workspace).
    virtual QCoro::Task<> saveCompanyMode(QString workspaceId, CompanyProcurementMode mode);

    static constexpr std::chrono::seconds modeCallLimit{10};

private:
    backend::BackendClient *m_client;
};

} // namespace pellorin
