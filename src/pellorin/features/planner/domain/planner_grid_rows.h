#pragma once

#include "features/planner/domain/planner_view.h"
#include "model/programme/domain/planner_document.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// The planner grid's rows: the listed rows of a programme (sections as their roll-ups) with every
// value their cells show worked out once, so two rows compare equal exactly when they look the same
// and the grid can tell which cells a change touched. Pure functions of the programme, today and
// the page's view switches.

// What the grid shows beside the stored programme.
struct PlannerGridView {
    QDate today;
    std::optional<qint64> selectedItemId;
    bool linking = false; // dependency link mode is on

    bool operator==(const PlannerGridView &) const = default;
};

struct PlannerGridRow {
    PlannerItem item; // the listed row; a section as its roll-up
    bool section = false;
    int plannedProgress = 0;    // at today, under the programme's calendar
    int durationDays = 1;       // working days of the bar or of its segments, 1..999
    QString summaryName;        // a task's section, by name; "No summary" when it has none
    TradeStyle trade;           // the trade key entry its trade cell shows
    bool activeSummary = false; // a section that is the selected summary
    bool collapsed = false;     // a section whose rows are hidden
    bool selected = false;
    bool linking = false;

    bool operator==(const PlannerGridRow &) const = default;
};

// The listed rows (filters and collapse honoured), in their listed order.
QList<PlannerGridRow> plannerGridRows(const PlannerProgramme &programme, const PlannerGridView &view);
// The trade key entry a trade cell shows for a trade name: its own, or the first from A to Z when
// the key lacks it (an unassigned row), or none for an empty key.
TradeStyle shownTradeStyle(const QList<TradeStyle> &trades, const QString &name);

} // namespace pellorin::planner
