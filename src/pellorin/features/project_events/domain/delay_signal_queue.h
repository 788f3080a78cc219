#pragma once

#include "core/values/instant.h"
#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/potential_delay_signal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::project_events {

// The review queue's rules over the delay document: which signals are offered, which one an event
// already stands for, and what dismissing or adding a signal makes of the document. Pure: the page
// puts the returned document in place and saves it.

// The signals to offer, in their order: without programme changes unless they are shown, and
// without the dismissed ones (compared by key).
QList<PotentialDelaySignal> visibleDelaySignals(const QList<PotentialDelaySignal> &signals, bool showProgrammeChanges,
                                                const QStringList &dismissedKeys);
// How many of the signals are programme changes, dismissed ones included.
qsizetype programmeMovementSignalCount(const QList<PotentialDelaySignal> &signals);

// Whether an event already stands for the signal (all compared trimmed and lower-cased): its
// reference equals the signal's, or its evidence summary holds the signal's reference as a word of
// its own (no letter or digit joined to it), or its title equals the signal's and its evidence
// summary names the signal's source, unless the event was made from another signal of that source
// (its evidence begins "Source <source>: <another reference>": site visits and progress updates
// share one title each). The reference shared by records without one counts only through the
// title.
bool delaySignalAlreadyAdded(const PotentialDelaySignal &signal, const QList<DelayEotEvent> &events);
// The visible signals no event stands for yet: what the queue panel shows.
QList<PotentialDelaySignal> delaySignalsAwaitingReview(const QList<PotentialDelaySignal> &visible,
                                                       const QList<DelayEotEvent> &events);

// The evidence an event made from the signal carries: an early-warning notice's own evidence when it
// has one; else "Source <source>: <reference>", then the signal's evidence on a second line. Naming
// the reference is what lets the queue see the signal as added.
QString signalEvidenceSummary(const PotentialDelaySignal &signal);
// "PE-" and the number with at least three digits ("PE-007", "PE-1234").
QString delayReferenceFromSignal(qint64 number);

// The document with the signal's key among the dismissed keys, kept sorted.
DelayEotState withDelaySignalDismissed(const DelayEotState &state, const PotentialDelaySignal &signal);
// The draft potential event a signal becomes when `eventCount` events exist already. Dates without
// a source date are `now`'s local day; the next review is that day plus seven calendar days.
DelayEotEvent eventFromDelaySignal(const PotentialDelaySignal &signal, qsizetype eventCount, const Instant &now);
// The document with the signal's event put first.
DelayEotState withEventFromDelaySignal(const DelayEotState &state, const PotentialDelaySignal &signal,
                                       const Instant &now);

} // namespace pellorin::project_events
