#pragma once

#include "model/records/domain/design_history.h"
#include "model/records/domain/design_record.h"
#include "model/records/domain/preconstruction_route_row.h"
#include "model/records/domain/tender_workflow.h"
#include "model/projects/domain/procurement_route.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The design register's gateway to the backend. Holds the client and nothing else: no cache.
// Updates and deletes are conditional on the version the caller read; the backend raises the
// version on every update. Every write that succeeds tells its readers: `design` those of the
// register, the issued view, a tender's workflow and a route (by the project's, tender's or lead's
// id), `projects` those of the project rows (the design stage, a lead's health-check project, a
// route a planning project shows). The operations are virtual so that screens can be tried against
// a stand-in; a stand-in keeps the same promise.
class DesignRepository {
public:
    explicit DesignRepository(backend::BackendClient *client, state::ChangeNotifier design = {},
                              state::ChangeNotifier projects = {});
    virtual ~DesignRepository() = default;

    // Every design record of the project, newest first, read 500 at a time.
    virtual QCoro::Task<QList<DesignRecord>> records(QString projectId);
    // Validates, then inserts a never-stored record (version 0) or updates the stored one under its
    // version. An update that matches no row fails with staleSaveMessage.
    virtual QCoro::Task<> save(DesignRecord record);
    // Deletes the record under its version; no matching row fails with staleDeleteMessage.
    virtual QCoro::Task<> deleteRecord(DesignRecord record);
    // Inserts the records whose id is not stored yet; stored ones stay exactly as they are.
    virtual QCoro::Task<> addResponsibilities(QList<DesignRecord> records);
    // The records whose latest issued state still stands, most recently issued first: a record
    // deleted or withdrawn after its last issue is left out; one reopened since is listed as issued.
    virtual QCoro::Task<QList<DesignRecord>> issuedRecords(QString projectId);
    // Whether the signed-in member may approve, issue and withdraw the project's design records,
    // and whether they may edit them: yes only when the backend answers the boolean true.
    virtual QCoro::Task<bool> canApprove(QString projectId);
    virtual QCoro::Task<bool> canEdit(QString projectId);

    // The project's latest changes of its design records and design settings, newest first, at most
    // `historyLimit` of them.
    virtual QCoro::Task<QList<DesignHistoryEntry>> history(QString projectId);
    // The full names of the given users, trimmed; users without a name are left out.
    virtual QCoro::Task<QHash<QString, QString>> profileNames(QStringList userIds);
    // Stores the project's design stage and approach; fails when the backend changed no row.
    virtual QCoro::Task<> saveDesignStage(QString projectId, QString stage, QString approach);

    // A tender's workflow map; empty when the column is. A tender id that cannot name a row reads
    // as empty without a call.
    virtual QCoro::Task<TenderWorkflow> tenderWorkflow(QString tenderId);
    // The tender whose planning or won project is the project, if any (at most one is read).
    virtual QCoro::Task<std::optional<QString>> projectTender(QString projectId);
    // Sets a workflow step's status ("completed", "na" or "open") and note through the backend,
    // which checks the caller and keeps every other entry of the map.
    virtual QCoro::Task<> setTenderWorkflowStep(QString tenderId, QString step, QString status, QString note);

    // The procurement route of a lead (`isLead`, its workflow route) or tender (with its planning
    // project and status). None when no row is visible, and none without a call for an id that
    // cannot name a row.
    virtual QCoro::Task<std::optional<PreconstructionRouteRow>> preconstructionRoute(QString id, bool isLead);
    // Stores the route and contractor-design flag on the lead or tender. A write that reaches no row
    // (no access, or the row is gone) fails.
    virtual QCoro::Task<> savePreconstructionRoute(QString id, bool isLead, ProcurementRoute route,
                                                   bool contractorDesign);
    // The project that holds a lead's health check, made by the backend on the first call.
    virtual QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId);

    static constexpr std::chrono::seconds profileLimit{8};
    static constexpr int historyLimit = 100;
    static constexpr std::chrono::seconds readLimit{10};
    static constexpr std::chrono::seconds writeLimit{10};
    static constexpr std::chrono::seconds deleteLimit{15};
    static constexpr int pageSize = 500;
    static const QString staleSaveMessage;
    static const QString staleDeleteMessage;

private:
    backend::BackendClient *m_client;
    state::ChangeNotifier m_design;
    state::ChangeNotifier m_projects;
};

} // namespace pellorin
