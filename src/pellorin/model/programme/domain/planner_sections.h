#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "model/programme/domain/planner_item.h"

#include <QList>
#include <QSet>

namespace pellorin {

// Sections of a flat row list: a row of type section, a row whose trade is "Summary", or a row that
// another row names as its section.
class PlannerSectionIndex {
public:
    explicit PlannerSectionIndex(const QList<PlannerItem> &rows);
    bool isSectionRow(const PlannerItem &row) const;

private:
    QSet<qint64> m_namedSections;
};

bool isSectionRow(const QList<PlannerItem> &rows, const PlannerItem &row);
// Section rows in ascending order, each id once.
QList<PlannerItem> plannerSections(const QList<PlannerItem> &rows);
// The rows that are not sections, in list order.
QList<PlannerItem> plannerActiveTasks(const QList<PlannerItem> &rows);
// Ascending order.
void sortChildren(QList<PlannerItem> &rows);
// Earlier start first, then the shorter in working days, then the lower order.
int compareProgrammeItems(const PlannerItem &a, const PlannerItem &b, const ProgrammeWorkingCalendar &calendar);
// Renumbers the order of every row: each section (in its order) followed by its rows by date, then
// the rows outside any section by date; 0, 1, 2 ... without gaps. List positions stay.
void sortProgrammeByDate(QList<PlannerItem> &rows, const ProgrammeWorkingCalendar &calendar);

} // namespace pellorin
