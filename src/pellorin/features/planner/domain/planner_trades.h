#pragma once

#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::planner {

// The colour of a row whose trade matches no style of the key, and of an imported task without a
// colour of its own.
inline constexpr quint32 unknownTradeColor = 0xFF94A3B8u;

// The built-in key of 33 trade styles a programme starts with.
const QList<TradeStyle> &defaultTradeKey();
// The default style of the trade (exact name), or none.
std::optional<TradeStyle> defaultTradeStyle(const QString &name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// The trade filter's choices: "All trades", then each trade of a non-section row once (first
// spelling, ignoring case), sorted ignoring case.
QStringList tradeOptions(const QList<PlannerItem> &rows);
// The row in the colour and pattern of the first style named exactly like its trade; sections and
// rows without such a style unchanged.
PlannerItem applyTradeStyle(const PlannerItem &row, const QList<TradeStyle> &trades);
// Restyles every row of the programme from its key.
void syncTasksToTradeStyles(PlannerProgramme &programme);
// Rows imported with a trade the key does not know lose it ("" in the unknown colour, solid); the
// others take the key's spelling and style. A filter on a trade that went falls back to all trades.
void clearUnknownImportedTrades(PlannerProgramme &programme);

// The company template read: version 2 or later exactly its own styles; older ones (and a bare list)
// laid over the default key. None for a missing, blank or unreadable text.
std::optional<QList<TradeStyle>> decodeTradeTemplate(const std::optional<QString> &text);
// The template written for the company: version 2, the save time, the key without "No works".
QString tradeTemplateText(const QList<TradeStyle> &trades, const QDateTime &savedAt);

} // namespace pellorin::planner
