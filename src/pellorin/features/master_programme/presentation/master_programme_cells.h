#pragma once

#include "model/programme/data/master_programme_resource_repository.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_timeline.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>

class QPainter;
class QStyleOptionViewItem;

namespace pellorin::master_programme {

// The master programme table's columns, left to right, and their fixed widths.
enum class MasterProgrammeColumn { project, purchaseOrder, deliveryTeam, siteResources, health, start, finish, gantt };
inline constexpr int masterProgrammeColumnCount = 8;
inline constexpr std::array<int, masterProgrammeColumnCount> masterProgrammeColumnWidths{310, 118, 430, 220,
                                                                                         188, 100, 105, 1200};
inline constexpr int masterProgrammeLineHeight = 88;
inline constexpr int masterProgrammeHeaderHeight = 96;
inline constexpr int masterProgrammeGroupBandHeight = 30;

// One project's line: its row and the cover that both the team cell and the chart show.
struct MasterProgrammeLine {
    MasterProgrammeProjectRow row;
    QList<SiteManagerCoverPeriod> cover;
};

// What a press on a line reaches. `line` is everything that takes no press of its own.
enum class MasterProgrammeTarget {
    line,
    projectName,
    statusPill,
    actions,
    purchaseOrder,
    accountManager,
    projectManager,
    quantitySurveyor,
    siteManager,
    startDate,
    finishDate,
    siteResources,
    bar,
};

// What every cell of one paint needs besides its line.
struct MasterProgrammeCellContext {
    TimelineWindow window;
    QDate today;
    bool canEdit = false;
    // The company's own resource columns and every project's values in them.
    MasterProgrammeResourceData resources;
};

QColor masterProgrammeStatusColor(ProjectStatus status);
QColor projectProgressColor(ProjectProgressPerformance performance);
QColor masterProgrammePurchaseOrderColor(PurchaseOrderStatus status);

// The part of the cell (in the cell's own coordinates, from 0,0) under the point; what cannot act
// for this reader is the line.
MasterProgrammeTarget masterProgrammeTargetAt(MasterProgrammeColumn column, const QPoint &point,
                                              const MasterProgrammeLine &line,
                                              const MasterProgrammeCellContext &context);
// Where a target sits in its cell, in the cell's own coordinates; empty for the line itself.
QRect masterProgrammeTargetRect(MasterProgrammeTarget target, const MasterProgrammeLine &line,
                                const MasterProgrammeCellContext &context);
// The hover text of what the point is over, empty where there is none.
QString masterProgrammeHoverText(MasterProgrammeColumn column, const QPoint &point, const MasterProgrammeLine &line,
                                 const MasterProgrammeCellContext &context);
// A chip's name: trimmed, "Not assigned" when blank.
QString masterProgrammeChipName(MasterProgrammeTarget chip, const MasterProgrammeLine &line);

// `gantt`, when given, is the line's chart as already worked out for this context.
void paintMasterProgrammeCell(QPainter &painter, const QStyleOptionViewItem &option, MasterProgrammeColumn column,
                              const MasterProgrammeLine &line, const MasterProgrammeCellContext &context,
                              const GanttCellLayout *gantt = nullptr);

} // namespace pellorin::master_programme
