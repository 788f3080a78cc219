/*
 * Gives the site feature its client report pack store as two functions backed by the reports
 * repository. Each call fetches the backend client afresh from the container and builds a
 * repository on it for that call alone. Without a client, the availability check answers false,
 * while creating a pack throws.
 */
#include "app/report_pack_ports.h"

#include "core/errors/app_error.h"
#include "core/session/backend_client_provider.h"
#include "features/reports/data/client_report_pack_repository.h"
#include "features/site/data/report_pack_service.h"

#include <QPointer>

namespace pellorin {

namespace {

using PackScope = QPointer<state::ProviderContainer>;

backend::BackendClient *packClientOf(const PackScope &scope) {
    return scope ? scope->read(backendClientProvider) : nullptr;
}

// The scope is taken by value so that the coroutine frame owns it and does not depend on the
// lambda that started it.
QCoro::Task<bool> reportPacksAvailable(PackScope scope) {
    backend::BackendClient *client = packClientOf(scope);
    if (!client) {
        co_return false;
    }
    const reports::ClientReportPackRepository store(*client);
    co_return co_await store.isAvailable();
}

QCoro::Task<QString> createReportPack(PackScope scope, QList<reports::ClientReportPackFile> files, QString projectId,
                                      QString visitId, QString title, QString weekLabel, QString workspaceId) {
    backend::BackendClient *client = packClientOf(scope);
    if (!client) {
        // Creation has no token to return here, so the caller gets an error rather than an empty
        // string.
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const reports::ClientReportPackRepository store(*client);
    // Five strings follow the files, and the compiler would not notice two of them swapped:
    // project, visit, title, week label, workspace.
    auto creating = store.createPack(std::move(files), std::move(projectId), std::move(visitId), std::move(title),
                                     std::move(weekLabel), std::move(workspaceId));
    const reports::ClientReportPackResult result = co_await std::move(creating);
    // Of the repository's result, only the share token goes back through the port.
    co_return result.shareToken;
}

} // namespace

void bindReportPackPorts(state::ProviderContainer &container) {
    bindPortWith(container, site::clientReportPackStorePort, [](state::Ref &ref) {
        const PackScope scope(&ref.container());
        site::ClientReportPackStore store;
        store.packsAvailable = [scope] { return reportPacksAvailable(scope); };
        store.createPack = [scope](QList<reports::ClientReportPackFile> files, QString projectId, QString visitId,
                                   QString title, QString weekLabel, QString workspaceId) {
            return createReportPack(scope, std::move(files), std::move(projectId), std::move(visitId), std::move(title),
                                    std::move(weekLabel), std::move(workspaceId));
        };
        return store;
    });
}

} // namespace pellorin
