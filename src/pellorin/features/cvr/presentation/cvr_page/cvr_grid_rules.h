#pragma once

#include "model/commercial/domain/cvr_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::cvr {

// The sizes and fixed texts of the CVR page's grid, worked out apart from the widgets so that
// they are the same numbers every time: the figure columns, the table split, row and tile heights,
// the breakpoints of the metric grid, the column guide and the hero, and the texts of a summary.

inline constexpr int cvrFrozenColumnWidth = 312;
inline constexpr int cvrDescriptionCellWidth = 240;
inline constexpr int cvrRemoveButtonWidth = 50;
inline constexpr int cvrNotesColumnWidth = 200;
inline constexpr int cvrTableHeaderHeight = 104;
inline constexpr int cvrFigureColumns = 13;
inline constexpr int cvrMinimumFigureColumn = 180;
inline constexpr int cvrGridSpacing = 12;
inline constexpr int cvrSectionGap = 14;
inline constexpr int cvrHeroSideBySideWidth = 1250;
inline constexpr int cvrScopeSelectorWidth = 280;
inline constexpr int cvrPeriodSelectorWidth = 290;

// The widest amount any figure cell of the record can show, pounds: the largest absolute value of
// the ten amounts a row shows, over every line; 0 without lines.
double cvrLargestRowAmount(const CvrRecord &record);
// That amount as money, negative, with every digit an 8: as wide as any amount shown.
QString cvrMoneyColumnSample(const CvrRecord &record);
// The narrowest a figure column may be: the sample laid out at 13 px, weight 800, times the text
// scale, plus 64; never below 180. Measures text, so call it from the UI thread, once per refresh.
double cvrMoneyColumnWidth(const CvrRecord &record, double textScale);

// How a panel of inner width `panelWidth` splits: the figures block (the frozen column takes 312)
// is never narrower than 13 columns of `minimumColumn` and the notes with their margins; the column
// scale stretches the columns evenly to fill it.
struct CvrTableSplit {
    double figuresWidth = 0; // B
    double columnScale = 1;  // s: a figure column is s × 180 wide
    double columnWidth() const { return columnScale * cvrMinimumFigureColumn; }
};
CvrTableSplit cvrTableSplit(double panelWidth, double minimumColumn);

// Every line row, frozen and scrolling: 80 times the text scale (held between 1 and 2).
int cvrRowHeight(double textScale);
// A metric tile: 96 times the text scale; its top line 36 times it.
int cvrMetricTileHeight(double textScale);
int cvrMetricTopLineHeight(double textScale);
// Tiles in a row at width w: 8 from 1500, 4 from 1050, 2 from 680, else 1.
int cvrMetricColumns(int width);
// Guide cards in a row at width w: 3 from 1100, 2 from 700, else 1.
int cvrGuideColumns(int width);
// The width of one of `columns` items at width w with the grid's 12 between them.
double cvrFlowItemWidth(int width, int columns);

// A summary's totals, pounds: revised budget, forecast final cost and their difference.
struct CvrSectionTotals {
    double budget = 0;
    double forecast = 0;
    double variance = 0;
};
CvrSectionTotals cvrSectionTotals(const QList<const CvrCostLine *> &lines);

// The muted line under a summary's name.
QString cvrSectionDetail(const CvrSectionDefinition &section);
// "New " + the name in lower case + " item": the empty description's placeholder.
QString cvrLinePlaceholder(const CvrSectionDefinition &section);
// What a summary without lines says.
QString cvrEmptySectionText(const CvrSectionDefinition &section);

// One entry of the column guide.
struct CvrGuideEntry {
    QString title;
    QString text;
};
const QList<CvrGuideEntry> &cvrColumnGuide();
// The guide text a column header shows as help, none for a header the guide does not explain.
std::optional<QString> cvrColumnHelp(const QString &label);

// The figure table's columns in order: header, group; the last (Notes) is 200 wide.
struct CvrTableColumn {
    QString header;
    QString group;
};
const QList<CvrTableColumn> &cvrTableColumns();

} // namespace pellorin::cvr
