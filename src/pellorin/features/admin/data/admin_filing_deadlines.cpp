/*
 * Reads and writes filing deadlines straight through the backend client and supplies the functions
 * behind their providers. Writes ask for the ids of the rows they touched, and the number of ids
 * decides between success and failure. Saving a new deadline may take two steps, an insert that
 * leaves an existing row alone and then an update. The list provider goes through the repository
 * provider, so a changed client leads to a new repository and a new load.
 */
#include "features/admin/data/admin_filing_deadlines.h"

#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/session/auth_state.h"
#include "core/session/backend_client_provider.h"

#include <QJsonArray>
#include <QUuid>

namespace pellorin::admin {

namespace {

const QString deadlinesTable = QStringLiteral("platform_filing_deadlines");

// No row means that the id matched nothing the caller may change. The check runs after the update,
// so it reports the outcome and undoes nothing.
void requireOneDeadlineRow(const QJsonArray &rows) {
    if (rows.size() != 1) {
        throw AppError(QStringLiteral("The filing deadline was not found."));
    }
}

} // namespace

QString AdminFilingDeadlineRepository::newDeadlineId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QCoro::Task<QList<FilingDeadline>> AdminFilingDeadlineRepository::load() {
    const auto self = shared_from_this();
    backend::RestQuery query = m_client->from(deadlinesTable);
    // False sorts before true, which puts open deadlines first. Past the limit, rows are cut from
    // the end, so completed ones go first.
    query.select(QStringLiteral("id,kind,title,due_on,is_complete"))
        .order(QStringLiteral("is_complete"))
        .order(QStringLiteral("due_on"))
        .order(QStringLiteral("id"))
        .limit(listLimit)
        .timeout(requestLimit);
    const QJsonArray rows = co_await query.rows();
    QList<FilingDeadline> deadlines;
    deadlines.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        deadlines.append(FilingDeadline::fromRow(row.toObject()));
    }
    co_return deadlines;
}

QCoro::Task<> AdminFilingDeadlineRepository::save(QDate dueOn, QString id, bool isNew, QString kind, QString title) {
    const auto self = shared_from_this();
    // The date must be valid, because an invalid QDate formats to empty text.
    QJsonObject values{{QStringLiteral("kind"), kind},
                       {QStringLiteral("title"), title.trimmed()},
                       {QStringLiteral("due_on"), dueOn.toString(QStringLiteral("yyyy-MM-dd"))}};
    // Suppose the first insert succeeded but its answer was lost. A retry with the same id
    // conflicts, answers no row and falls through to the update, which writes the current values
    // without making a second row.
    if (isNew) {
        QJsonObject row = values;
        row.insert(QStringLiteral("id"), id);
        backend::UpsertOptions keepExisting;
        keepExisting.onConflict = QStringLiteral("id");
        keepExisting.ignoreDuplicates = true;
        backend::RestQuery insert = m_client->from(deadlinesTable);
        insert.upsert(row, keepExisting).select(QStringLiteral("id")).timeout(requestLimit);
        const QJsonArray inserted = co_await insert.rows();
        if (inserted.size() > 1) {
            throw AppError(QStringLiteral("The filing deadline was saved more than once."));
        }
        if (inserted.size() == 1) {
            co_return;
        }
    }
    backend::RestQuery update = m_client->from(deadlinesTable);
    update.update(values).eq(QStringLiteral("id"), id).select(QStringLiteral("id")).timeout(requestLimit);
    requireOneDeadlineRow(co_await update.rows());
}

QCoro::Task<> AdminFilingDeadlineRepository::setComplete(QString id, bool complete) {
    const auto self = shared_from_this();
    backend::RestQuery update = m_client->from(deadlinesTable);
    update.update(QJsonObject{{QStringLiteral("is_complete"), complete}})
        .eq(QStringLiteral("id"), id)
        .select(QStringLiteral("id"))
        .timeout(requestLimit);
    requireOneDeadlineRow(co_await update.rows());
}

namespace admin_filing_deadlines::detail {

std::shared_ptr<AdminFilingDeadlineRepository> repository(state::Ref &ref) {
    // The repository keeps this raw pointer without owning the client.
    backend::BackendClient *client = ref.watch(backendClientProvider);
    return client ? std::make_shared<AdminFilingDeadlineRepository>(client) : nullptr;
}

QCoro::Task<QList<FilingDeadline>> deadlines(state::Ref &ref) {
    // The value is not used; watching it makes the list load again when the sign-in state changes.
    ref.watch(authStateProvider);
    const std::shared_ptr<AdminFilingDeadlineRepository> repository = ref.watch(adminFilingDeadlineRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await repository->load();
}

} // namespace admin_filing_deadlines::detail

} // namespace pellorin::admin
