/*
 * Reads and writes variations, their resource estimates, site visits and progress updates through
 * the data port, turning JSON rows into records. The awaited calls pass through one shared time
 * limit; the live estimates feed has none. Some reads treat a table the backend lacks as having no
 * data, while the others let that error reach the caller.
 */
#include "model/projects/data/variations_repository.h"

#include "model/projects/data/projects_repository.h"
#include "model/projects/data/site_records_repository.h"

#include "async/timeout.h"
#include "core/values/instant.h"

namespace pellorin {

namespace {

const QString estimatesTable = QStringLiteral("variation_internal_resource_estimates");
// Twelve seconds, counted for each backend call separately.
constexpr std::chrono::milliseconds projectDataLimit{12000};

template<typename T>
QCoro::Task<T> withinDataLimit(QCoro::Task<T> call) {
    co_return co_await async::withTimeout(std::move(call), projectDataLimit,
                                          QStringLiteral("The project's records took too long to answer."));
}

// Describes a read of one project's rows. The project column is a parameter because tables differ:
// site visits use "job_id", the others "project_id". Without a sort column no order is requested.
ProjectRowsRead projectRows(const char *table, const char *projectColumn, const QString &projectId,
                            std::optional<QString> newestFirstBy = std::nullopt) {
    ProjectRowsRead read;
    read.table = QString::fromLatin1(table);
    read.filters = {eqFilter(projectColumn, projectId)};
    read.newestFirstBy = std::move(newestFirstBy);
    return read;
}

// The rows of a read, or none when the backend has no such table or view.
QCoro::Task<std::optional<QJsonArray>> rowsUnlessMissing(std::shared_ptr<ProjectDataRemote> remote,
                                                         ProjectRowsRead read) {
    try {
        auto call = remote->select(read);
        co_return co_await withinDataLimit(std::move(call));
    } catch (const std::exception &error) {
        // Only a missing table is absorbed. Any other failure is rethrown unchanged, so that a
        // failed read is not mistaken for a project without records.
        if (!projectsdata::isMissingTable(error)) {
            throw;
        }
    }
    co_return std::nullopt;
}

// Yields one record per row in the order received. A row that is not a JSON object reaches fromRow
// as an empty object and is not skipped.
template<typename T>
QList<T> recordsOf(const QJsonArray &rows) {
    QList<T> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        records.append(T::fromRow(row.toObject()));
    }
    return records;
}

} // namespace

QCoro::Task<QList<VariationLog>> VariationsRepository::listVariations(QString projectId) {
    const auto rows = co_await rowsUnlessMissing(
        m_remote, projectRows("variation_logs", "project_id", projectId, QStringLiteral("submitted_date")));
    co_return rows ? recordsOf<VariationLog>(*rows) : QList<VariationLog>();
}

QCoro::Task<std::optional<VariationFinancialSummary>> VariationsRepository::financialSummary(QString projectId) {
    ProjectRowsRead read = projectRows("project_variation_financial_summary", "project_id", projectId);
    // Two rows are enough to notice a duplicate: none gives no summary, one gives the summary, two
    // raise the error below. With a limit of one, a second row would go unseen and one of them
    // would be shown as the totals.
    read.limit = 2;
    const auto rows = co_await rowsUnlessMissing(m_remote, read);
    if (!rows || rows->isEmpty()) {
        co_return std::nullopt;
    }
    if (rows->size() > 1) {
        throw AppError(QStringLiteral("The variation totals of this project could not be read."));
    }
    co_return VariationFinancialSummary::fromRow(rows->first().toObject());
}

QCoro::Task<QMap<QString, VariationResourceEstimate>>
VariationResourceEstimatesRepository::listForProject(QString projectId) {
    // Selects directly, without rowsUnlessMissing, so a missing estimates table is an error here
    // and not an empty map.
    auto call = m_remote->select(projectRows("variation_internal_resource_estimates", "project_id", projectId));
    const QJsonArray rows = co_await withinDataLimit(std::move(call));
    co_return variations::estimatesByKey(rows);
}

// The caller must hold on to the returned handle, since dropping it stops the feed. Rows go
// through the same estimatesByKey conversion as in listForProject, so both give maps of the same
// form.
std::unique_ptr<LiveRows> VariationResourceEstimatesRepository::watchForProject(
    QString projectId, std::function<void(QMap<QString, VariationResourceEstimate>)> onChange,
    std::function<void(const QString &)> onError) {
    return m_remote->watch(
        estimatesTable, QStringLiteral("project_id"), projectId,
        [onChange = std::move(onChange)](const QJsonArray &rows) { onChange(variations::estimatesByKey(rows)); },
        std::move(onError));
}

QCoro::Task<> VariationResourceEstimatesRepository::upsert(QString createdByName, QList<VariationResourceItem> items,
                                                           QString notes, QString projectId, QString sourceActionKey,
                                                           QString workspaceId) {
    // Returns before any backend call, so a row stored earlier for this key stays as it is;
    // deleting is done by remove. Notes of spaces count as empty, but notes with text and no items
    // are still saved, with an empty items array.
    if (items.isEmpty() && notes.trimmed().isEmpty()) {
        co_return;
    }
    QJsonArray lines;
    for (const VariationResourceItem &item : items) {
        lines.append(item.toJson());
    }
    const QJsonObject row{{QStringLiteral("project_id"), projectId},
                          {QStringLiteral("workspace_id"), workspaceId},
                          {QStringLiteral("source_action_key"), sourceActionKey},
                          {QStringLiteral("items"), lines},
                          {QStringLiteral("notes"), notes.trimmed()},
                          {QStringLiteral("created_by_name"), createdByName.trimmed()},
                          {QStringLiteral("updated_at"), formatUtcIso(QDateTime::currentDateTimeUtc())}};
    // The pair of columns identifies an estimate: saving again for the same project and action key
    // updates that row, while another key in the project gets its own. The items are sent as one
    // whole array, not line by line.
    auto call = m_remote->upsert(estimatesTable, row, QStringLiteral("project_id,source_action_key"));
    co_await withinDataLimit(std::move(call));
}

QCoro::Task<> VariationResourceEstimatesRepository::remove(QString projectId, QString sourceActionKey) {
    // Both filters are needed; with the project alone, the estimates of its other action keys
    // would be deleted too.
    auto call = m_remote->remove(estimatesTable,
                                 {eqFilter("project_id", projectId), eqFilter("source_action_key", sourceActionKey)});
    co_await withinDataLimit(std::move(call));
}

QCoro::Task<QList<SiteVisit>> SiteVisitsRepository::list(QString projectId) {
    // Newest visit first. A missing table is not absorbed here, unlike for progress updates.
    auto call = m_remote->select(projectRows("site_visits", "job_id", projectId, QStringLiteral("visit_date")));
    const QJsonArray rows = co_await withinDataLimit(std::move(call));
    co_return recordsOf<SiteVisit>(rows);
}

QCoro::Task<QList<ProgressUpdate>> ProgressRepository::list(QString projectId) {
    const auto rows = co_await rowsUnlessMissing(
        m_remote, projectRows("project_progress_updates", "project_id", projectId, QStringLiteral("created_at")));
    // A missing table and a project without updates both come back as an empty list.
    co_return rows ? recordsOf<ProgressUpdate>(*rows) : QList<ProgressUpdate>();
}

} // namespace pellorin
