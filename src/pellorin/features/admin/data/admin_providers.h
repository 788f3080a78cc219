#pragma once

#include "features/admin/data/admin_dashboard_repository.h"

#include "core/session/active_workspace.h"
#include "core/session/platform_admin_access.h"
#include "state/family.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>

namespace pellorin::admin {

namespace admin_providers::detail {
std::shared_ptr<AdminDashboardRemote> remote(state::Ref &ref);
std::shared_ptr<AdminDashboardRepository> repository(state::Ref &ref);
QCoro::Task<AdminDashboardSummary> summary(state::Ref &ref);
QCoro::Task<QList<SubscriberUsageGroup>> subscriberUsage(state::Ref &ref, int days);
QCoro::Task<StorageUsage> storageUsage(state::Ref &ref);
} // namespace admin_providers::detail

// Told by the owner portal's repository after each write (companies, set-up e-mails, deletion
// requests); the portal's summary watches it.
inline const state::ChangeNotice adminPortalChanged{QStringLiteral("adminPortalChanged")};

// The owner portal's backend calls: the app's client, unless a test puts another in its place.
inline const state::Provider<std::shared_ptr<AdminDashboardRemote>> adminDashboardRemoteProvider{
    [](state::Ref &ref) { return admin_providers::detail::remote(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("adminDashboardRemoteProvider")};

// One repository over the current backend; rebuilt when the backend changes. Null without one.
inline const state::Provider<std::shared_ptr<AdminDashboardRepository>> adminDashboardRepositoryProvider{
    [](state::Ref &ref) { return admin_providers::detail::repository(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("adminDashboardRepositoryProvider")};

// The portal's summary for a platform administrator, the empty summary for anyone else. It follows
// the repository and its writes (not the refresh pulse): it loads again after a write, when a
// screen refreshes by hand, or when the portal is opened afresh.
inline const state::FutureProvider<AdminDashboardSummary> adminDashboardSummaryProvider{
    [](state::Ref &ref) { return admin_providers::detail::summary(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("adminDashboardSummaryProvider")};

// Subscribers' recorded use over a period of days (30, 90 or 365), for the signed-in user.
inline const state::FutureProviderFamily<QList<SubscriberUsageGroup>, int> adminSubscriberUsageProvider{
    [](state::Ref &ref, int days) { return admin_providers::detail::subscriberUsage(ref, days); },
    state::Lifetime::AutoDispose, QStringLiteral("adminSubscriberUsageProvider")};

// The platform's file storage, for the signed-in user.
inline const state::FutureProvider<StorageUsage> adminStorageUsageProvider{
    [](state::Ref &ref) { return admin_providers::detail::storageUsage(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("adminStorageUsageProvider")};

} // namespace pellorin::admin
