#pragma once

#include "model/labour/domain/labour_forecast.h"
#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::labour {

// The two tables that close the commercial view, each in its panel: the statement's actual labour
// log with its week filter, and the manual lines of its forecast. Both are rows of fixed-width
// cells, 1395 wide, scrolling sideways in a narrower panel.

// One row of fixed-width cells: a dark header band of small white capitals, or a body row under a
// thin rule with its third and seventh cells bold. `action` takes the last cell's place.
QWidget *labourTrackingRow(const QList<int> &widths, const QStringList &cells, bool header, QWidget *action = nullptr);

struct LabourActualLogActions {
    // None: "All weeks".
    std::function<void(std::optional<QString> weekKey)> chooseWeek;
    // The week a new entry starts on; invalid with all weeks shown.
    std::function<void(QDate week)> add;
    std::function<void(QString entryId)> edit;
    std::function<void(QString entryId)> remove;
};

// The "Actual labour log" panel over the statement's entries (latest week first), the listed week
// keys and the week in force (none: all weeks).
QWidget *labourActualLogPanel(const ProjectLabourModel &model, const QList<LabourActualEntry> &entries,
                              const QStringList &weekKeys, const std::optional<QString> &weekInForce,
                              const QDate &today, const LabourActualLogActions &actions);

struct LabourFutureLabourActions {
    std::function<void()> add;
    std::function<void(LabourForecastLine line)> edit;
    std::function<void(LabourForecastLine line)> remove;
};

// The "Additional future in-house labour" panel over the manual lines of the statement's forecast.
QWidget *labourFutureLabourPanel(const QList<LabourForecastLine> &lines, const LabourFutureLabourActions &actions);

} // namespace pellorin::labour
