#include "features/action_log/data/action_log_remote.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/values/row_reader.h"

#include <stdexcept>

namespace pellorin {

QCoro::Task<QJsonArray> ClientActionLogRemote::readPage(ActionLogRead read, qint64 from, qint64 to) {
    auto query = m_client.from(read.table).select(read.columns);
    for (const auto &[column, value] : read.equal) {
        query.eq(column, value);
    }
    for (const auto &[column, values] : read.within) {
        query.in(column, values);
    }
    if (!read.withinAny.isEmpty()) {
        QStringList alternatives;
        for (const auto &[column, values] : read.withinAny) {
            QStringList items;
            for (const QString &value : values) {
                items << backend::RestQuery::quoteListItem(value);
            }
            alternatives << column + QStringLiteral(".in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        query.or_(alternatives.join(QLatin1Char(',')));
    }
    for (const QString &column : read.present) {
        query.notFilter(column, QStringLiteral("is"), QJsonValue::Null);
    }
    if (read.atLeast) {
        query.gte(read.atLeast->first, read.atLeast->second);
    }
    for (const auto &[column, ascending] : read.order) {
        query.order(column, backend::OrderOptions{.ascending = ascending});
    }
    query.range(from, to).timeout(actionlogreads::pageLimit);
    auto rows = query.rows();
    co_return co_await std::move(rows);
}

QCoro::Task<bool> ClientActionLogRemote::allowed(QString procedure, QJsonObject params) {
    auto call = m_client.rpc(procedure, params);
    auto answer = call.execute();
    const backend::RestResponse response = co_await std::move(answer);
    co_return response.data.isBool() && response.data.toBool();
}

QCoro::Task<QHash<QString, double>> ClientActionLogRemote::tenderMargins(QStringList tenderIds) {
    QHash<QString, double> margins;
    if (tenderIds.isEmpty()) {
        co_return margins;
    }
    auto call = m_client.rpc(QStringLiteral("tender_margins"),
                             QJsonObject{{QStringLiteral("p_tender_ids"), QJsonArray::fromStringList(tenderIds)}});
    call.timeout(actionlogreads::pageLimit);
    auto answer = call.execute();
    const backend::RestResponse response = co_await std::move(answer);
    for (const QJsonValue &value : response.data.toArray()) {
        const QJsonObject row = value.toObject();
        const std::optional<QString> id = rows::textForm(row.value(QLatin1String("tender_id")));
        const QJsonValue margin = row.value(QLatin1String("tender_margin"));
        bool ok = margin.isDouble();
        double number = margin.toDouble();
        if (!ok && margin.isString()) {
            number = margin.toString().toDouble(&ok);
        }
        if (id && ok) {
            margins.insert(*id, number);
        }
    }
    co_return margins;
}

namespace actionlogreads {

namespace {

const QString actionRecordColumns = QStringLiteral(
    "id,project_id,workspace_id,reference,source,category,title,details,owner_type,owner_name,owner_company,"
    "raised_at,due_at,closed_at,status,priority,risk_allocation,linked_commercial_reference,client_status,"
    "client_journal,tags,created_at,updated_at");

ActionLogRead ofWorkspace(const QString &table, const QString &columns, const QString &workspaceId) {
    ActionLogRead read;
    read.table = table;
    read.columns = columns;
    read.equal = {{QStringLiteral("workspace_id"), workspaceId}};
    return read;
}

} // namespace

QStringList portfolioTables() {
    return {QStringLiteral("programme_tasks"),       QStringLiteral("project_action_items"),
            QStringLiteral("programme_states"),      QStringLiteral("delay_eot_states"),
            QStringLiteral("commercial_statements"), QStringLiteral("intelligence_tenders")};
}

QStringList projectSourceTables() {
    return {QStringLiteral("projects"),
            QStringLiteral("project_action_items"),
            QStringLiteral("programme_states"),
            QStringLiteral("programme_tasks"),
            QStringLiteral("delay_eot_states"),
            QStringLiteral("commercial_statements"),
            QStringLiteral("intelligence_tenders"),
            QStringLiteral("project_design_history")};
}

ActionLogRead workspaceProjects(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("projects"), QStringLiteral("*"), workspaceId);
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead tenderWorkspaceIds(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("projects"), QStringLiteral("id"), workspaceId);
    read.equal << std::pair<QString, QJsonValue>{QStringLiteral("project_visibility"),
                                                 QStringLiteral("tender_workspace")};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead portfolioBatch(const QString &table, const QStringList &projectIds) {
    static const QHash<QString, QString> columns{
        {QStringLiteral("programme_tasks"), QStringLiteral("*")},
        {QStringLiteral("project_action_items"), actionRecordColumns},
        {QStringLiteral("programme_states"), QStringLiteral("project_id,state_json")},
        {QStringLiteral("delay_eot_states"), QStringLiteral("project_id,state_json,updated_at")},
        {QStringLiteral("commercial_statements"), QStringLiteral("project_id,statement_json")},
        {QStringLiteral("intelligence_tenders"), QStringLiteral("id,planning_project_id,won_project_id,updated_at")},
    };
    const auto found = columns.constFind(table);
    if (found == columns.cend()) {
        throw std::invalid_argument("Unsupported portfolio source");
    }
    ActionLogRead read;
    read.table = table;
    read.columns = *found;
    if (table == QLatin1String("intelligence_tenders")) {
        read.withinAny = {{QStringLiteral("planning_project_id"), projectIds},
                          {QStringLiteral("won_project_id"), projectIds}};
        read.order = {{QStringLiteral("updated_at"), false}, {QStringLiteral("id"), false}};
        return read;
    }
    read.within = {{QStringLiteral("project_id"), projectIds}};
    read.order = {{QStringLiteral("project_id"), true}};
    if (table == QLatin1String("programme_tasks") || table == QLatin1String("project_action_items")) {
        read.order << std::pair<QString, bool>{QStringLiteral("id"), false};
    }
    return read;
}

ActionLogRead projectSource(const QString &table, const QString &projectId, const QString &historySince) {
    if (!projectSourceTables().contains(table)) {
        throw std::invalid_argument("Unsupported project action source");
    }
    ActionLogRead read;
    read.table = table;
    if (table == QLatin1String("intelligence_tenders")) {
        read.columns = QStringLiteral("id,planning_project_id,won_project_id,status,updated_at");
        read.withinAny = {{QStringLiteral("planning_project_id"), {projectId}},
                          {QStringLiteral("won_project_id"), {projectId}}};
        read.order = {{QStringLiteral("id"), true}};
        return read;
    }
    if (table == QLatin1String("projects")) {
        read.equal = {{QStringLiteral("id"), projectId}};
        read.order = {{QStringLiteral("id"), true}};
        return read;
    }
    read.equal = {{QStringLiteral("project_id"), projectId}};
    if (table == QLatin1String("project_design_history")) {
        read.atLeast = std::pair<QString, QString>{QStringLiteral("changed_at"), historySince};
        read.order = {{QStringLiteral("changed_at"), false}};
    } else if (table == QLatin1String("project_action_items") || table == QLatin1String("programme_tasks")) {
        read.order = {{QStringLiteral("id"), true}};
    } else {
        read.order = {{QStringLiteral("project_id"), true}};
    }
    return read;
}

ActionLogRead workspaceMembers(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("workspace_members"), QStringLiteral("id,user_id,display_name"), workspaceId);
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead leadJournal(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_pursuit_activities"),
                    QStringLiteral("id,opportunity_id,summary,due_at,completed_at,activity_type,created_by,created_at"),
                    workspaceId);
    read.order = {{QStringLiteral("created_at"), false}, {QStringLiteral("id"), false}};
    return read;
}

ActionLogRead openLeads(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_opportunities"),
                    QStringLiteral("id,canonical_name,owner_member_id,next_action,expected_tender_at"), workspaceId);
    read.within = {{QStringLiteral("origin"),
                    {QStringLiteral("manual_client"), QStringLiteral("manual_other"), QStringLiteral("imported")}},
                   {QStringLiteral("stage"),
                    {QStringLiteral("discovered"), QStringLiteral("qualified"), QStringLiteral("pursuing")}}};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead healthLeads(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_opportunities"), QStringLiteral("id,health_project_id"), workspaceId);
    read.present = {QStringLiteral("health_project_id")};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead workspaceTenders(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("intelligence_tenders"),
                                     QStringLiteral("id,planning_project_id,status"), workspaceId);
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead designHistory(const QString &workspaceId, const QString &since) {
    ActionLogRead read;
    read.table = QStringLiteral("project_design_history");
    read.columns = QStringLiteral("id,record_id,changed_at,changed_by,previous,current,projects!inner(workspace_id)");
    read.equal = {{QStringLiteral("projects.workspace_id"), workspaceId}};
    read.atLeast = std::pair<QString, QString>{QStringLiteral("changed_at"), since};
    read.order = {{QStringLiteral("changed_at"), false}, {QStringLiteral("id"), false}};
    return read;
}

QCoro::Task<QJsonArray> readAll(std::shared_ptr<ActionLogRemote> remote, ActionLogRead read) {
    QJsonArray all;
    for (qint64 from = 0;; from += pageSize) {
        auto page = remote->readPage(read, from, from + pageSize - 1);
        const QJsonArray rows = co_await async::withTimeout(std::move(page), pageLimit,
                                                            QStringLiteral("Loading the action log timed out."));
        if (from == 0 && rows.size() < pageSize) {
            co_return rows; // one page: nothing to join
        }
        for (const QJsonValue &row : rows) {
            all.append(row);
        }
        if (rows.size() < pageSize) {
            co_return all;
        }
    }
}

} // namespace actionlogreads

} // namespace pellorin
