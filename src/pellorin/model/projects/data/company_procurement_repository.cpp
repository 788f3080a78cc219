/*
 * Reads and upserts a workspace's procurement mode in one backend table. Both calls pass the same
 * null check on the client and the same limit, set on the request and again around the awaited
 * task, where it has its own message.
 */
#include "model/projects/data/company_procurement_repository.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"

namespace pellorin {

namespace {

const QString preferencesTable = QStringLiteral("workspace_procurement_preferences");

backend::BackendClient &procurementClient(backend::BackendClient *client) {
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *client;
}

} // namespace

CompanyProcurementRepository::CompanyProcurementRepository(backend::BackendClient *client) : m_client(client) { }

QCoro::Task<CompanyProcurementMode> CompanyProcurementRepository::companyMode(QString workspaceId) {
    auto query = procurementClient(m_client).from(preferencesTable).select(QStringLiteral("mode"));
    query.eq(QStringLiteral("workspace_id"), workspaceId).limit(1).timeout(modeCallLimit);
    auto read = query.maybeSingle();
    QString message = QStringLiteral("Loading the company procurement preference timed out.");
    const std::optional<QJsonObject> row = co_await async::withTimeout(std::move(read), modeCallLimit, message);
    // A workspace without a row hands a null value to the parser, so the default is chosen there
    // and not here.
    co_return companyprocurement::parse(row ? row->value(QStringLiteral("mode")) : QJsonValue());
}

QCoro::Task<> CompanyProcurementRepository::saveCompanyMode(QString workspaceId, CompanyProcurementMode mode) {
    const QJsonObject row{{QStringLiteral("workspace_id"), workspaceId},
                          {QStringLiteral("mode"), companyprocurement::name(mode)}};
    backend::UpsertOptions options;
    // The conflict column makes a second save for the same workspace update its row; saving twice
    // still leaves one row per workspace.
    options.onConflict = QStringLiteral("workspace_id");
    auto query = procurementClient(m_client).from(preferencesTable).upsert(row, options);
    query.timeout(modeCallLimit);
    auto write = query.execute();
    QString message = QStringLiteral("Saving the company procurement preference timed out.");
    co_await async::withTimeout(std::move(write), modeCallLimit, message);
}

} // namespace pellorin
