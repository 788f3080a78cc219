#pragma once

#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/planner_item.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The programme's Start on Site is tied to one row, the anchor, whatever it is called; start-on-site
// and construction-phase rows are recognised by their wording.

// Trimmed, lower case, "&" as "and", every run of other characters than a-z and 0-9 one space.
QString normaliseAnchorText(const QString &text);
bool isStartOnSiteName(const QString &text);
bool isConstructionPhaseName(const QString &text);

// The start-on-site date the rows suggest: the first start-on-site row's start, else the earliest
// row inside a construction-phase section, else the earliest row; none without non-section rows.
std::optional<QDate> programmeAnchorDate(const QList<PlannerItem> &rows);
// The row to anchor to: the first start-on-site row by order, else the first construction-phase
// section; none otherwise.
std::optional<qint64> suggestStartOnSiteAnchorId(const QList<PlannerItem> &rows);

// A section's earliest child start, else the row's own start.
QDate startOnSiteDateForItem(const QList<PlannerItem> &rows, const PlannerItem &row);
// The earliest start of the working rows (of all rows when there are none), else today.
QDate programmeStartDate(const QList<PlannerItem> &rows, const QDate &today);
// The anchor row's date, else the rows' anchor date, else the programme start.
QDate startOnSiteDate(const PlannerProgramme &programme, const QDate &today);
// The rows the anchor chooser offers: each section followed by its named rows, then loose named rows.
QList<PlannerItem> programmeItemsForAnchorSelection(const QList<PlannerItem> &rows);

// Moves every date of the programme (rows, baselines, segments, extra working dates, non-working
// periods) by whole calendar days. Working-day structure is not kept.
void shiftProgrammeDatesBy(PlannerProgramme &programme, qint64 days);
// Moves the programme so that its start-on-site date falls on the date; answers the shift.
qint64 shiftProgrammeStartInPlace(PlannerProgramme &programme, const QDate &date, const QDate &today);

} // namespace pellorin
