#pragma once

#include "features/admin/domain/filing_deadline.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <memory>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::admin {

// The platform company's filing deadlines in `platform_filing_deadlines`. Every call stops after
// 8 s and fails with the backend's error; nothing is cached here.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class AdminFilingDeadlineRepository : public std::enable_shared_from_this<AdminFilingDeadlineRepository> {
public:
    static constexpr std::chrono::milliseconds requestLimit{8000};
    static constexpr int listLimit = 1000;

    explicit AdminFilingDeadlineRepository(backend::BackendClient *client) : m_client(client) { }
    virtual ~AdminFilingDeadlineRepository() = default;

    // Open deadlines first, each group by due date, then by id; at most 1000.
    virtual QCoro::Task<QList<FilingDeadline>> load();
    // Writes kind, title (trimmed) and due date. A new deadline is first inserted unless a row with
    // its id exists (so a retry after a lost answer writes the same row); when that insert answers
    // no row, or the deadline is not new, the row with the id is updated, which must answer exactly
    // one row.
    virtual QCoro::Task<> save(QDate dueOn, QString id, bool isNew, QString kind, QString title);
    // Marks the deadline complete or open again; exactly one row must change.
    virtual QCoro::Task<> setComplete(QString id, bool complete);

    // A random id for a new deadline.
    static QString newDeadlineId();

private:
    backend::BackendClient *m_client;
};

namespace admin_filing_deadlines::detail {
std::shared_ptr<AdminFilingDeadlineRepository> repository(state::Ref &ref);
QCoro::Task<QList<FilingDeadline>> deadlines(state::Ref &ref);
} // namespace admin_filing_deadlines::detail

// The deadlines' store over the current backend; null without one.
inline const state::Provider<std::shared_ptr<AdminFilingDeadlineRepository>> adminFilingDeadlineRepositoryProvider{
    [](state::Ref &ref) { return admin_filing_deadlines::detail::repository(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("adminFilingDeadlineRepositoryProvider")};

// The deadlines, kept while a panel shows them and loaded again on every sign-in, sign-out and token
// refresh.
inline const state::FutureProvider<QList<FilingDeadline>> adminFilingDeadlinesProvider{
    [](state::Ref &ref) { return admin_filing_deadlines::detail::deadlines(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("adminFilingDeadlinesProvider")};

} // namespace pellorin::admin
