/*
 * Reads and stores company checklist templates through the accounts backend, with a time limit on
 * each call. A read looks for the sheet's own row first and, for two design sheets, falls back to
 * a template built from older rows. A save sends the whole entry list with the version the caller
 * had read, and after a confirmed answer tells the readers of that workspace, which makes them
 * load again.
 */
#include "features/health/data/checklist_templates_repository.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <QJsonArray>

namespace pellorin::health {

namespace {

const QString templatesTable = QStringLiteral("company_checklist_templates");

QString templatesTimeout() { return QStringLiteral("The company templates did not answer in time."); }

// The repository can be built without a backend; the error appears when the task of a load,
// permission check or save is awaited.
AccountsBackend &templatesBackend(const std::shared_ptr<AccountsBackend> &backend) {
    if (!backend) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *backend;
}

} // namespace

ChecklistTemplatesRepository::ChecklistTemplatesRepository(std::shared_ptr<AccountsBackend> backend,
                                                           std::chrono::milliseconds limit,
                                                           state::ChangeNotifier changes)
    : m_backend(std::move(backend)), m_limit(limit), m_changes(std::move(changes)) { }

QCoro::Task<std::optional<CompanyChecklistTemplate>> ChecklistTemplatesRepository::load(QString workspaceId,
                                                                                        QString sheetKey) {
    AccountsBackend &backend = templatesBackend(m_backend);
    RowQuery own;
    own.table = templatesTable;
    own.filters = {eqFilter("workspace_id", workspaceId), eqFilter("sheet_key", sheetKey)};
    own.orderBy.reset();
    // Two rows are enough to notice a duplicate: one is the template, two raise the error below. A
    // limit of one would hide the second.
    own.limit = 2;
    auto reading = backend.select(own);
    const QJsonArray rows = co_await async::withTimeout(std::move(reading), m_limit, templatesTimeout());
    if (rows.size() > 1) {
        throw AppError(QStringLiteral("More than one company template was found for this sheet."));
    }
    if (!rows.isEmpty()) {
        co_return CompanyChecklistTemplate::fromRow(rows.first().toObject());
    }
    // Reached only when the sheet has no row of its own, so a template saved for it takes
    // precedence over the older pair.
    if (sheetKey == QLatin1String(checklist_templates::designTeamRegisterSheet)) {
        RowQuery older;
        older.table = templatesTable;
        older.columns = QStringLiteral("entries");
        older.filters = {eqFilter("workspace_id", workspaceId),
                         RowFilter{QStringLiteral("sheet_key"), RowFilter::Op::in,
                                   QJsonArray{QStringLiteral("design:team"), QStringLiteral("design:deliverable")}}};
        older.orderBy.reset();
        auto legacy = backend.select(older);
        const QJsonArray legacyRows = co_await async::withTimeout(std::move(legacy), m_limit, templatesTimeout());
        co_return checklist_templates::joinedLegacyTemplate(legacyRows);
    }
    if (sheetKey == QLatin1String(checklist_templates::designManagementSheet)) {
        // Every sheet of the workspace, narrowed here to the design sheets: the table holds a few
        // rows per company, and a prefix match needs no pattern syntax on the wire.
        RowQuery all;
        all.table = templatesTable;
        all.columns = QStringLiteral("sheet_key,entries");
        all.filters = {eqFilter("workspace_id", workspaceId)};
        all.orderBy.reset();
        auto reading = backend.select(all);
        const QJsonArray allRows = co_await async::withTimeout(std::move(reading), m_limit, templatesTimeout());
        QJsonArray designRows;
        for (const QJsonValue &row : allRows) {
            // A key such as "design:team" is kept, while one without the prefix is skipped.
            if (row.toObject().value(QLatin1String("sheet_key")).toString().startsWith(QLatin1String("design:"))) {
                designRows.append(row);
            }
        }
        co_return checklist_templates::mergedLegacyDesignTemplate(designRows);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ChecklistTemplatesRepository::canManage(QString workspaceId) {
    AccountsBackend &backend = templatesBackend(m_backend);
    auto call = backend.rpc(QStringLiteral("can_manage_procurement"), QJsonObject{{"p_workspace_id", workspaceId}});
    const QJsonValue answer = co_await async::withTimeout(std::move(call), m_limit, templatesTimeout());
    // Anything but a JSON true, null included, means no. A failed or late call throws instead of
    // answering false.
    co_return answer.isBool() && answer.toBool();
}

QCoro::Task<qint64> ChecklistTemplatesRepository::save(QString workspaceId, QString sheetKey,
                                                       QList<QJsonObject> entries,
                                                       std::optional<CompanyChecklistTemplate> replacing) {
    const QString failed = QString::fromUtf8(checklist_templates::saveFailedMessage);
    // A legacy template was put together from rows of other sheets, so there is no stored version
    // to replace and the save goes out as a first one. This has to come before the version check,
    // which could otherwise refuse it.
    if (replacing && replacing->legacy) {
        replacing.reset();
    }
    if (replacing && !replacing->version) {
        throw AppError(failed);
    }
    QJsonArray list;
    for (const QJsonObject &entry : entries) {
        list.append(entry);
    }
    // A template read at version 7 sends 7 and a first save sends null. JSON numbers are doubles,
    // which hold whole numbers exactly up to 2^53.
    const QJsonObject params{
        {"p_workspace_id", workspaceId},
        {"p_sheet_key", sheetKey},
        {"p_entries", list},
        {"p_expected_version", replacing ? QJsonValue(double(*replacing->version)) : QJsonValue(QJsonValue::Null)}};
    AccountsBackend &backend = templatesBackend(m_backend);
    QJsonValue answer;
    // Backend refusals and timeouts all end in the same message. A missing backend is raised
    // before this block and keeps its own.
    try {
        auto call = backend.rpc(QStringLiteral("replace_company_checklist_template"), params);
        answer = co_await async::withTimeout(std::move(call), m_limit, templatesTimeout());
    } catch (const std::exception &) {
        throw AppError(failed);
    }
    // The answer has to be a number, the new version; with anything else the save counts as failed
    // and no reader is told.
    if (!answer.isDouble()) {
        throw AppError(failed);
    }
    m_changes.notifyChanged(workspaceId);
    co_return static_cast<qint64>(answer.toDouble());
}

} // namespace pellorin::health
