/*
 * Gathers the record sets from which a project's delay signals are worked out and, apart from
 * them, the commercial time items the project is linked to. The signal path starts its reads
 * together, collects them in one DelaySignalRecords and hands that to potentialDelaySignals.
 * Failures are caught close to the read they belong to, logged, and replaced by an empty list or
 * default settings, so one broken source does not cost the others. The commercial path settles the
 * member's right to read before it touches the document.
 */
#include "features/project_events/data/delay_signal_loading.h"

#include "core/errors/app_error.h"
#include "core/session/current_member.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/project_events/data/project_events_logging.h"
#include "model/members/data/permissions_providers.h"
#include "model/members/domain/commercial_access.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/data/project_weather_providers.h"
#include "state/container.h"

#include <exception>

namespace pellorin::project_events {

namespace {

// One record set, or none when it cannot be read.
template<typename Row>
QCoro::Task<QList<Row>> rowsOrNone(QCoro::Task<QList<Row>> reading, const char *what) {
    // The await has to be inside the try: a task's exception comes out where it is awaited, not
    // where the read was started.
    try {
        QList<Row> rows = co_await std::move(reading);
        co_return rows;
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading" << what << "for the delay signals failed:" << failureMessage(error);
    } catch (...) {
        qCWarning(lcProjectEvents) << "Reading" << what << "for the delay signals failed.";
    }
    // After a failure the caller gets the same empty list as for a project without such rows; only
    // the log tells the two apart.
    co_return QList<Row>();
}

// Loading and parsing share one task so that an exception from either step surfaces in rowsOrNone,
// which then treats it like any other failed read. The storage is held by value, which keeps it
// alive while the load is suspended.
QCoro::Task<QList<ProgrammeMovement>> readMovements(std::shared_ptr<ProgrammeStateStorage> storage, QString projectId) {
    const std::optional<QString> state = co_await storage->loadProgrammeStateJson(std::move(projectId));
    co_return programmeMovementsFromStateJson(state);
}

// Counterpart of rowsOrNone for a single value: without a storage, or after a logged failure, the
// answer is a default-constructed ProjectContractSettings, so the weather thresholds still have
// values.
QCoro::Task<ProjectContractSettings> contractSettingsOrDefaults(std::shared_ptr<ContractSettingsStorage> storage,
                                                                QString projectId) {
    if (!storage) {
        co_return ProjectContractSettings{};
    }
    try {
        ProjectContractSettings settings = co_await storage->load(std::move(projectId));
        co_return settings;
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading the contract settings for the delay signals failed:"
                                   << failureMessage(error);
    }
    co_return ProjectContractSettings{};
}

// Stands in for a reader that is not bound. It has the same task type as rowsOrNone, which lets
// both arms of the conditional expressions below agree and the caller await the result without a
// special case.
template<typename Row>
QCoro::Task<QList<Row>> noRows() {
    co_return QList<Row>();
}

} // namespace

// Null pointers are passed on as they are; readDelaySignalRecords tests them one by one. The
// result shares ownership of the readers, so the reading coroutines need no reference to the
// container.
DelaySignalReaders DelaySignalReaders::fromContainer(state::ProviderContainer &container) {
    DelaySignalReaders readers;
    readers.records = container.read(projectActionItemsRepositoryProvider);
    readers.programme = container.read(programmeRepositoryProvider);
    readers.programmeState = container.read(programmeStateStorageProvider);
    readers.progress = container.read(progressRepositoryProvider);
    readers.siteVisits = container.read(siteVisitsRepositoryProvider);
    readers.weather = container.read(reports::projectWeatherRepositoryProvider);
    readers.contractSettings = container.read(contractSettingsStorageProvider);
    return readers;
}

// The readers are taken by value and live in the coroutine's frame until the last await. The
// project id is copied into each read, since the next one still needs it.
QCoro::Task<DelaySignalRecords> readDelaySignalRecords(DelaySignalReaders readers, QString projectId) {
    // Every read starts before the first is awaited, so they run together.
    auto records = readers.records ? rowsOrNone(readers.records->listForProject(projectId), "project records")
                                   : noRows<ProjectActionItem>();
    auto tasks =
        readers.programme ? rowsOrNone(readers.programme->list(projectId), "programme rows") : noRows<ProgrammeTask>();
    auto movements = readers.programmeState
                         ? rowsOrNone(readMovements(readers.programmeState, projectId), "programme movements")
                         : noRows<ProgrammeMovement>();
    auto progress =
        readers.progress ? rowsOrNone(readers.progress->list(projectId), "progress updates") : noRows<ProgressUpdate>();
    auto visits =
        readers.siteVisits ? rowsOrNone(readers.siteVisits->list(projectId), "site visits") : noRows<SiteVisit>();
    auto weather = readers.weather ? rowsOrNone(readers.weather->list(projectId), "weather days")
                                   : noRows<reports::ProjectWeatherDay>();
    auto settings = contractSettingsOrDefaults(readers.contractSettings, projectId);

    // Awaiting in sequence costs little once the reads are running: with reads of 1, 3 and 2
    // seconds the wait is about 3 seconds, not 6. Moving an await up between the starts above
    // would hold back the reads after it.
    DelaySignalRecords rows;
    rows.records = co_await std::move(records);
    rows.tasks = co_await std::move(tasks);
    rows.movements = co_await std::move(movements);
    rows.progressUpdates = co_await std::move(progress);
    rows.siteVisits = co_await std::move(visits);
    rows.weatherDays = co_await std::move(weather);
    const ProjectContractSettings contract = co_await std::move(settings);
    // The thresholds travel with the rows, so potentialDelaySignals gets the weather days and the
    // project's limits in one argument.
    rows.coldThresholdC = contract.coldThresholdC();
    rows.rainThresholdMm = contract.rainfallThresholdMm();
    rows.windThresholdMph = contract.windThresholdMph();
    co_return rows;
}

// The day comes from the caller, and nothing here reads the clock; a chosen date can be passed to
// see the signals as of that day.
QCoro::Task<QList<PotentialDelaySignal>> loadPotentialDelaySignals(DelaySignalReaders readers, QString projectId,
                                                                   QDate today) {
    const DelaySignalRecords rows = co_await readDelaySignalRecords(std::move(readers), std::move(projectId));
    co_return potentialDelaySignals(rows, today);
}

QCoro::Task<QList<LinkedCommercialEotItem>> loadLinkedCommercialEotItems(state::ProviderContainer &container,
                                                                         QString projectId) {
    const std::shared_ptr<CommercialStatementStorage> storage = container.read(commercialStatementStorageProvider);
    if (!storage) {
        co_return QList<LinkedCommercialEotItem>();
    }
    // The member and assignment lookups are inside the try as well: if either fails, the document
    // is not read and the result is empty.
    try {
        const std::optional<WorkspaceMember> member = co_await container.future(currentWorkspaceMemberProvider);
        // Administrators, allocators and members without the commercial flag are decided without
        // the project's assignments.
        const bool decided = !member || !member->isActive() || member->isCompanyAdmin() || !member->canViewCommercial ||
                             member->canManageUsers || member->canAssignProjects;
        // Stays empty when the outcome does not depend on it. A company administrator causes no
        // assignments read; an active member with canViewCommercial and neither an administrator
        // nor an allocating right does.
        QList<ProjectAssignment> assignments;
        if (!decided) {
            assignments = co_await container.future(projectAssignmentsProvider(projectId));
        }
        // This test must stay ahead of the load below. A refusal is an ordinary answer and is not
        // logged, unlike a failure.
        if (!members::canReadCommercialDocument(member, assignments)) {
            co_return QList<LinkedCommercialEotItem>();
        }
        const std::optional<QString> document = co_await storage->loadCommercialStatementJson(projectId);
        co_return linkedCommercialEotItems(document);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading the commercial time items failed:" << failureMessage(error);
    }
    co_return QList<LinkedCommercialEotItem>();
}

} // namespace pellorin::project_events
