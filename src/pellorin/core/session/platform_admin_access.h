#pragma once

#include "core/session/active_workspace.h"
#include "state/future_provider.h"

namespace pellorin {

namespace sessiondetail {
QCoro::Task<bool> platformAdminAccess(state::Ref &ref);
}

// Whether the signed-in user administers the platform: the backend's answer alone, false when signed
// out or when the check fails. Watched by the dashboard's support view and the owner portal's gate.
inline const state::FutureProvider<bool> platformAdminAccessProvider{
    [](state::Ref &ref) { return sessiondetail::platformAdminAccess(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("platformAdminAccessProvider")};

} // namespace pellorin
