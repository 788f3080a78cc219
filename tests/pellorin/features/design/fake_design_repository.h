/*
 * A test fills the public fields with records, answers and failure flags, and the overrides serve
 * from them and note the calls they receive. Writes that have a failure flag test it before they
 * record or change anything; then they update the lists or maps and notify by project, tender or
 * lead id, so that readers can fetch the new state. useFakeDesignData joins the parts: it binds
 * the notifiers to a container and makes that container hand out this same object, which the test
 * can go on inspecting.
 */
#pragma once

// An in-memory design repository for the screens' tests: a register kept in a list with the
// backend's version rule, permission answers, the history, and every write remembered. Its writes
// tell the readers the store's writes tell, once `tellReadersIn` has named their container.

#include "core/errors/app_error.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/design_repository.h"
#include "model/records/domain/tender_workflow.h"
#include "model/projects/data/projects_providers.h"
#include "state/container.h"

#include <QJsonObject>

namespace pellorin::testing {

// Filled from a braced list, so the member order must match the append in setTenderWorkflowStep.
// The members are all strings, and a swapped pair would still compile.
struct WorkflowStepCall {
    QString tenderId;
    QString step;
    QString status;
    QString note;
};

struct RouteSave {
    QString id;
    bool isLead = false;
    ProcurementRoute route = ProcurementRoute::unconfirmed;
    bool contractorDesign = false;
};

class FakeDesignRepository : public DesignRepository {
public:
    FakeDesignRepository() : DesignRepository(nullptr) { }

    state::ChangeNotifier designReaders;
    state::ChangeNotifier projectReaders;
    // The notifiers belong to the container given last; a second call with another container
    // redirects later notifications there.
    void tellReadersIn(state::ProviderContainer &container) {
        designReaders = designChanged.notifier(container);
        projectReaders = projectsChanged.notifier(container);
    }

    QList<DesignRecord> stored;
    // Set by the test on its own; saving a record with the issued status does not add it here.
    QList<DesignRecord> issued;
    bool editAnswer = true;
    bool approveAnswer = false;
    bool failSaves = false;
    bool failDeletes = false;
    bool failAdds = false;
    bool failHistory = false;
    bool failNames = false;
    // Works the other way round from the fail flags: false makes saveDesignStage throw.
    bool stageRowBack = true;
    bool failWorkflow = false;
    // Counts calls to records, so a test can tell whether a notification led to another fetch.
    int reads = 0;
    int workflowReads = 0;
    QList<DesignRecord> saves;
    QList<QList<DesignRecord>> additions;
    QList<QPair<QString, QString>> stageSaves;
    QList<DesignHistoryEntry> historyEntries;
    QHash<QString, QString> names;
    QJsonObject workflowMap;
    std::optional<QString> tenderOfProject;
    QList<WorkflowStepCall> workflowCalls;
    std::optional<QJsonObject> routeRow;
    bool failRoute = false;
    bool failRouteSave = false;
    QList<QPair<QString, bool>> routeReads;
    QList<RouteSave> routeSaves;
    QString leadHealthProject = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000f1");
    QStringList leadHealthCalls;

    QCoro::Task<QList<DesignRecord>> records(QString) override {
        ++reads;
        // A copy, so the caller's list stays as it was at the time of the read, whatever later
        // writes do to the register.
        co_return QList<DesignRecord>(stored);
    }
    QCoro::Task<> save(DesignRecord record) override {
        // Validation comes first, so an invalid record reports its own problem even when failSaves
        // is set.
        if (const auto problem = record.validate()) {
            throw AppError(*problem);
        }
        if (failSaves) {
            throw AppError(staleSaveMessage);
        }
        // Noted before the version check: a save refused as stale still appears in saves, while
        // the register keeps its old record.
        saves.append(record);
        for (DesignRecord &existing : stored) {
            if (existing.id == record.id) {
                // The caller must send the version it read. With version 3 stored, a save carrying
                // 3 is taken and the register moves to 4; a second save still carrying 3 is
                // refused.
                if (existing.version != record.version) {
                    throw AppError(staleSaveMessage);
                }
                existing = record;
                existing.version += 1;
                designReaders.notifyChanged(record.projectId);
                co_return;
            }
        }
        // An unknown id is a new record: it starts at version 1, whatever the caller set, and goes
        // to the front of the register.
        record.version = 1;
        stored.prepend(record);
        designReaders.notifyChanged(record.projectId);
    }
    QCoro::Task<> deleteRecord(DesignRecord record) override {
        if (failDeletes) {
            throw AppError(staleDeleteMessage);
        }
        // Matches by id alone, without comparing versions. An id not in the register removes
        // nothing, yet the readers are still told.
        stored.removeIf([&](const DesignRecord &existing) { return existing.id == record.id; });
        designReaders.notifyChanged(record.projectId);
        co_return;
    }
    QCoro::Task<> addResponsibilities(QList<DesignRecord> records) override {
        if (failAdds) {
            // Not an AppError, so the code under test meets a different type of failure here than
            // from a refused save.
            throw std::runtime_error("network");
        }
        additions.append(records);
        for (DesignRecord record : records) {
            // Records already in the register stay untouched, so sending a batch twice adds
            // nothing the second time, though additions then holds both batches.
            const bool present = std::any_of(stored.begin(), stored.end(),
                                             [&](const DesignRecord &existing) { return existing.id == record.id; });
            if (!present) {
                record.version = 1;
                stored.prepend(record);
            }
            // Runs for skipped records too: a batch of three sends three notifications.
            designReaders.notifyChanged(record.projectId);
        }
        co_return;
    }
    QCoro::Task<QList<DesignRecord>> issuedRecords(QString) override { co_return QList<DesignRecord>(issued); }
    QCoro::Task<bool> canApprove(QString) override { co_return bool(approveAnswer); }
    QCoro::Task<bool> canEdit(QString) override { co_return bool(editAnswer); }
    QCoro::Task<QList<DesignHistoryEntry>> history(QString) override {
        if (failHistory) {
            throw std::runtime_error("history");
        }
        co_return QList<DesignHistoryEntry>(historyEntries);
    }
    QCoro::Task<QHash<QString, QString>> profileNames(QStringList) override {
        if (failNames) {
            throw std::runtime_error("profiles");
        }
        co_return QHash<QString, QString>(names);
    }
    QCoro::Task<> saveDesignStage(QString projectId, QString stage, QString approach) override {
        if (!stageRowBack) {
            throw AppError(QStringLiteral("The design stage was not saved."));
        }
        // The project id is not kept with the call. Only the project readers are told, since the
        // design register has not changed.
        stageSaves.append({stage, approach});
        projectReaders.notifyChanged(projectId);
        co_return;
    }
    QCoro::Task<TenderWorkflow> tenderWorkflow(QString tenderId) override {
        // An id that is not a preconstruction row id gets an empty workflow and is left out of
        // workflowReads.
        if (!isPreconstructionRowId(tenderId)) {
            co_return TenderWorkflow();
        }
        ++workflowReads;
        co_return TenderWorkflow::fromJson(QJsonObject(workflowMap));
    }
    QCoro::Task<std::optional<QString>> projectTender(QString) override {
        co_return std::optional<QString>(tenderOfProject);
    }
    QCoro::Task<std::optional<PreconstructionRouteRow>> preconstructionRoute(QString id, bool isLead) override {
        // Noted before the failure check, so failed route reads are listed too.
        routeReads.append({id, isLead});
        if (failRoute) {
            throw std::runtime_error("route");
        }
        if (!routeRow) {
            co_return std::nullopt;
        }
        co_return PreconstructionRouteRow::fromRow(*routeRow);
    }
    QCoro::Task<> savePreconstructionRoute(QString id, bool isLead, ProcurementRoute route,
                                           bool contractorDesign) override {
        if (failRouteSave) {
            throw AppError(QStringLiteral("The route was not saved."));
        }
        routeSaves.append({id, isLead, route, contractorDesign});
        // A save does not create a missing row: without one the call is recorded, but the next
        // read still returns nothing.
        if (routeRow) {
            routeRow->insert(QStringLiteral("procurement_route"), procurementroute::name(route));
            routeRow->insert(QStringLiteral("contractor_design"), contractorDesign);
        }
        designReaders.notifyChanged(id);
        projectReaders.notifyChanged(id);
        co_return;
    }
    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override {
        leadHealthCalls.append(leadId);
        // The notification carries the fixed project id that is returned, not the lead id.
        projectReaders.notifyChanged(leadHealthProject);
        co_return QString(leadHealthProject);
    }
    QCoro::Task<> setTenderWorkflowStep(QString tenderId, QString step, QString status, QString note) override {
        if (failWorkflow) {
            throw AppError(QStringLiteral("refused"));
        }
        workflowCalls.append({tenderId, step, status, note});
        // The step "pricing" set to "done" is stored under "step:pricing:status", with its note
        // under "step:pricing:note". tenderWorkflow parses this same map, so the next read sees
        // the step, whichever tender it asks for.
        workflowMap.insert(QStringLiteral("step:") + step + QStringLiteral(":status"), status);
        workflowMap.insert(QStringLiteral("step:") + step + QStringLiteral(":note"), note);
        designReaders.notifyChanged(tenderId);
        co_return;
    }
};

// Makes `container` use `repository` and answer `project` for every project id.
inline void useFakeDesignData(state::ProviderContainer &container, std::shared_ptr<FakeDesignRepository> repository,
                              std::shared_ptr<Project> project) {
    repository->tellReadersIn(container);
    container.overrideProvider(designRepositoryProvider,
                               state::Provider<std::shared_ptr<DesignRepository>>([repository](state::Ref &) {
                                   return std::shared_ptr<DesignRepository>(repository);
                               }));
    // The project is copied afresh each time the provider runs, so a change made through the
    // test's pointer shows on the next fetch. The pointer must not be null.
    container.overrideFamily(
        projectProvider, state::FutureProviderFamily<Project, QString>(
                             [project](state::Ref &, QString) -> QCoro::Task<Project> { co_return Project(*project); },
                             state::Lifetime::AutoDispose));
}

// Version 1 matches what a first save gives, so a record placed in stored can be saved back
// unchanged and becomes version 2. The records share one project id.
inline DesignRecord fakeDesignRecord(const QString &id, const QString &title, DesignRecordKind kind,
                                     std::optional<DesignStage> stage = std::nullopt,
                                     DesignRecordStatus status = DesignRecordStatus::open,
                                     std::optional<QDate> due = std::nullopt) {
    DesignRecord record;
    record.id = id;
    record.projectId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000d1");
    record.title = title;
    record.kind = kind;
    record.ribaStage = stage;
    record.status = status;
    record.dueDate = due;
    record.version = 1;
    return record;
}

} // namespace pellorin::testing
