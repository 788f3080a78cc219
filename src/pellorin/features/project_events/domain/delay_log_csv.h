#pragma once

#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "features/project_events/domain/potential_delay_signal.h"

#include <QList>
#include <QString>

namespace pellorin::project_events {

// The delay log as one CSV table of 28 columns: the formal submissions in the document's order, the
// linked commercial items, then the visible signals. Every cell is quoted; rows are separated by
// CRLF with none after the last. Texts come from site users, clients and other records, so a text
// cell that a spreadsheet would run as a formula is written with a leading apostrophe; days, money
// and dates are written as they are.
QString delayLogCsv(const QList<DelayEotEvent> &events, const QList<LinkedCommercialEotItem> &linkedItems,
                    const QList<PotentialDelaySignal> &visibleSignals);

// The file-name form of the project's name followed by "-delay-eot-log.csv".
QString delayLogCsvFileName(const QString &projectName);

// Money with two decimals, a point and no grouping ("-250.00").
QString csvMoney(double amount);
// "dd/MM/yyyy"; empty for none.
QString csvDate(const std::optional<QDate> &date);

} // namespace pellorin::project_events
