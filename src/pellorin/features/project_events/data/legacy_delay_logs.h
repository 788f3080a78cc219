#pragma once

#include "features/reports/domain/delay_log.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/ref.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace pellorin::project_events {

// The project's legacy delay register (`delay_logs`), newest first. A backend without the table
// answers an empty register; every other refusal reaches the caller.
QCoro::Task<QList<reports::DelayLog>> readLegacyDelayLogs(state::Ref &ref, QString projectId);

// A project's legacy delay register, newest first; empty where the table is missing. Read again on
// every refresh pulse unless a read is under way.
extern const state::FutureProviderFamily<QList<reports::DelayLog>, QString> delayLogsProvider;

} // namespace pellorin::project_events
