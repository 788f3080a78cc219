#pragma once

#include "features/project_events/domain/delay_signal_sources.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"

#include <QCoroTask>

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace pellorin {
class CommercialStatementStorage;
class ContractSettingsStorage;
class ProgrammeRepository;
class ProgrammeStateStorage;
class ProgressRepository;
class ProjectActionItemsRepository;
class SiteVisitsRepository;
} // namespace pellorin

namespace pellorin::reports {
class ProjectWeatherRepository;
}

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::project_events {

// The reads the delay log makes of other parts of a project. It only reads them; nothing is ever
// written back. A reader that is not bound (no backend) reads as an empty set.
struct DelaySignalReaders {
    std::shared_ptr<ProjectActionItemsRepository> records;
    std::shared_ptr<ProgrammeRepository> programme;
    std::shared_ptr<ProgrammeStateStorage> programmeState;
    std::shared_ptr<ProgressRepository> progress;
    std::shared_ptr<SiteVisitsRepository> siteVisits;
    std::shared_ptr<reports::ProjectWeatherRepository> weather;
    std::shared_ptr<ContractSettingsStorage> contractSettings;

    static DelaySignalReaders fromContainer(state::ProviderContainer &container);
};

// The six record sets of a project, read at the same time. A set that fails in any way (a missing
// table, a time-out, a malformed programme document) is empty and leaves the others; contract
// settings that cannot be read give the default weather thresholds.
QCoro::Task<DelaySignalRecords> readDelaySignalRecords(DelaySignalReaders readers, QString projectId);
// Every potential delay signal of the project, in review order. Never fails.
QCoro::Task<QList<PotentialDelaySignal>> loadPotentialDelaySignals(DelaySignalReaders readers, QString projectId,
                                                                   QDate today);

// The linked commercial time items of the project for the signed-in member. The commercial
// document is read only for a member who may read it: the copy cached on this computer is not kept
// per user, so reading it for anyone else could show another user's figures. Anyone else, a
// missing document and any failure give none. The container must outlive the reading.
QCoro::Task<QList<LinkedCommercialEotItem>> loadLinkedCommercialEotItems(state::ProviderContainer &container,
                                                                         QString projectId);

} // namespace pellorin::project_events
