#pragma once

#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::planner {

// Where a newly opened programme comes from: a blank programme, the built-in starter programme,
// programme task rows (imported from a PDF or another project's table), or another project's
// document duplicated.

// The section band colours, by index.
quint32 sectionPastelColor(qint64 index);

// A section and one task, both on the day, with empty names.
QList<PlannerItem> blankProgrammeItems(const QDate &date);
// The fit-out programme of 97 rows from 22 May to 14 August 2026.
const QList<PlannerItem> &starterItems();
// Rows from programme task rows: one section per summary section ("Programme" without one), tasks
// after them; rebased onto `startDate` when given. Without tasks, the blank programme.
QList<PlannerItem> plannerItemsFromProgrammeTasks(const QList<ProgrammeTask> &tasks,
                                                  const std::optional<QDate> &startDate, const QDate &today);
// Moves the rows so that their anchor date (or earliest start) falls on the date, by calendar days.
void rebasePlannerItems(QList<PlannerItem> &rows, const QDate &startDate);
// A task row's bar colour: "#RRGGBB" or "RRGGBB" opaque, eight digits as ARGB; none when unreadable.
std::optional<quint32> colourFromHex(const std::optional<QString> &text);

// What the planner page opens with.
struct PlannerOpeningInputs {
    QString projectName;
    std::optional<QString> siteAddress;
    std::optional<QDate> projectStartDate;
    QList<ProgrammeTask> programmeTasks;
    std::optional<QString> stateToDuplicate;
    bool startBlank = false;
    bool loadStoredProgramme = false;
    bool alignToProjectStart = false;
    bool rowsFromPdfImport = false;
};

// The opened programme and what the page does next.
struct PlannerOpening {
    PlannerProgramme programme;
    bool duplicated = false;
    // Load the stored programme (when asked to) or, otherwise, the company trade template and a save.
    bool loadStored = false;
    bool loadTradeTemplate = false;
    bool saveAtOnce = false;
    // Moved onto the project's start through the anchor: the page says so, naming the anchor row.
    std::optional<QString> alignedToAnchorName;
    // Aligning was asked for but no anchor was found: the page offers the anchor chooser once.
    bool offerAnchorChooser = false;
};

// The opening sequence of the planner, up to the points where it loads, saves or asks.
PlannerOpening openPlannerProgramme(const PlannerOpeningInputs &inputs, const QDate &today);

// Another project's document laid over the programme as a fresh copy: no progress, no movements,
// this project's name and address, "Draft 1".
void applyDuplicatedProgrammeState(PlannerProgramme &programme, const SavedProgrammeState &saved,
                                   const QString &projectName, const std::optional<QString> &siteAddress);

} // namespace pellorin::planner
