#pragma once

#include "features/admin/data/platform_accounting_repository.h"

#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>

namespace pellorin::admin {

// Told by the accounting repository after each write that stored something (an expense, its
// receipt, a pot, an archive); the expense and pot lists watch it.
inline const state::ChangeNotice platformAccountsChanged{QStringLiteral("platformAccountsChanged")};

namespace platform_accounting_providers::detail {
std::shared_ptr<PlatformAccountingRepository> repository(state::Ref &ref);
QCoro::Task<QList<QJsonObject>> expenses(state::Ref &ref);
QCoro::Task<QList<QJsonObject>> pots(state::Ref &ref);
} // namespace platform_accounting_providers::detail

// The platform's own records over the current backend; null without one.
inline const state::Provider<std::shared_ptr<PlatformAccountingRepository>> platformAccountingRepositoryProvider{
    [](state::Ref &ref) { return platform_accounting_providers::detail::repository(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("platformAccountingRepositoryProvider")};

// The live expenses, kept while a screen shows them.
inline const state::FutureProvider<QList<QJsonObject>> platformExpensesProvider{
    [](state::Ref &ref) { return platform_accounting_providers::detail::expenses(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("platformExpensesProvider")};

// The live reserve pots, kept while a screen shows them.
inline const state::FutureProvider<QList<QJsonObject>> platformReservePotsProvider{
    [](state::Ref &ref) { return platform_accounting_providers::detail::pots(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("platformReservePotsProvider")};

} // namespace pellorin::admin
