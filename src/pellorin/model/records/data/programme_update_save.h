#pragma once

#include "async/async_mutex.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/data/site_programme_tasks.h"
#include "model/records/domain/programme_actuals.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::site {

// What the programme update writes through: the programme state storage (saved with no base text,
// so the shared-state sync merges it three ways), the project's records, and the clock. Both stores
// tell their own readers after a write.
struct ProgrammeUpdateStore {
    ProgrammeStateReader loadState;
    std::function<QCoro::Task<>(QString projectId, QString stateJson)> saveState;
    std::function<QCoro::Task<QList<ProjectActionItem>>(QString projectId)> listRecords;
    // Queues the record offline or on a passing failure and returns normally.
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> createRecord;
    std::function<QDateTime()> now;
};

// The store of `container`: its programme state storage, records repository and providers.
ProgrammeUpdateStore containerProgrammeUpdateStore(state::ProviderContainer &container);

inline constexpr auto programmeUpdateSaveFailedMessage =
    "The programme update could not be saved. Check the connection and try again.";
inline constexpr auto programmeAutosaveFailedMessage =
    "Autosave paused because the connection was interrupted. Your current figures remain on screen and will be "
    "saved again when you go back.";

// Writes the percentages and date changes into the project's programme state (nothing for none, for
// no state or one without rows); failures reach the caller.
QCoro::Task<> updateProgrammeActuals(ProgrammeUpdateStore store, QString projectId, QMap<QString, int> percentages,
                                     QList<MobileProgrammeDateAdjustment> adjustments);

// The save on leaving the screen, after `writes` is free (a running autosave has finished): the
// touched percentages alone when nothing else changed, else those and the direct date changes,
// then the closed programme update record with its snapshot, linked to the week's site report.
// Works on copies only, so it may run on after the screen has gone. Failures reach the caller;
// the state written before a failed filing stays written, and a repeat moves nothing twice.
QCoro::Task<> saveProgrammeUpdate(ProgrammeUpdateStore store, std::shared_ptr<async::AsyncMutex> writes,
                                  ProgrammeUpdateInputs inputs);

} // namespace pellorin::site
