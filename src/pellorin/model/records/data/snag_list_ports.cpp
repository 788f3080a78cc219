/*
 * Fetches a snag list's review token by taking the backend client from the state container and
 * passing it to the shared review call.
 */
#include "model/records/data/snag_list_ports.h"

#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "model/records/data/action_review_calls.h"
#include "state/container.h"

namespace pellorin {

QCoro::Task<std::optional<QString>> containerSnagReviewToken(QPointer<state::ProviderContainer> container,
                                                             QString projectId, QString reviewType, QString listKey) {
    // The QPointer turns null once the container is destroyed, so a late call ends in the AppError
    // below instead of reading a dead object.
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QStringLiteral("The snag list link needs a connection to the server."));
    }
    co_return co_await getProjectActionReviewToken(ActionReviewBackend::of(*client), projectId, reviewType, listKey);
}

} // namespace pellorin
