#pragma once

#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/preconstruction/domain/bid_approval_notification.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace pellorin {

// The signed-in user's outstanding bid approvals of one workspace, newest first. Not tied to the
// refresh pulse: loaded again after every write of the repository (an issue, "Mark all as read", a
// response, a recorded decision).
inline const state::FutureProviderFamily<QList<BidApprovalNotification>, QString> myBidApprovalNotificationsProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<BidApprovalNotification>> {
        const auto repository = detail::requirePreconstruction(ref);
        co_return co_await repository->listMyBidApprovalNotifications(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("myBidApprovalNotificationsProvider")};

// The writes the inbox and the decision review make. The repository answers them; a test puts its
// own in their place.
class BidApprovalWrites {
public:
    virtual ~BidApprovalWrites() = default;
    virtual QCoro::Task<> markRead(QString notificationId) = 0;
    virtual QCoro::Task<> markAllRead(QString workspaceId) = 0;
    virtual QCoro::Task<> respond(QString decision, QString notes, BidApprovalNotification notification) = 0;
};

class RepositoryBidApprovalWrites : public BidApprovalWrites {
public:
    explicit RepositoryBidApprovalWrites(std::shared_ptr<PreconstructionRepository> repository)
        : m_repository(std::move(repository)) { }
    QCoro::Task<> markRead(QString notificationId) override {
        co_await m_repository->markBidApprovalNotificationRead(notificationId);
    }
    QCoro::Task<> markAllRead(QString workspaceId) override {
        co_await m_repository->markAllBidApprovalNotificationsRead(workspaceId);
    }
    QCoro::Task<> respond(QString decision, QString notes, BidApprovalNotification notification) override {
        co_await m_repository->respondToBidApproval(decision, notes, notification);
    }

private:
    std::shared_ptr<PreconstructionRepository> m_repository;
};

// None without a backend client.
inline const state::Provider<std::shared_ptr<BidApprovalWrites>> bidApprovalWritesProvider{
    [](state::Ref &ref) -> std::shared_ptr<BidApprovalWrites> {
        auto repository = ref.watch(preconstructionRepositoryProvider);
        if (!repository) {
            return nullptr;
        }
        return std::make_shared<RepositoryBidApprovalWrites>(std::move(repository));
    },
    state::Lifetime::AutoDispose, QStringLiteral("bidApprovalWritesProvider")};

} // namespace pellorin
