/*
 * Builds planner rows and their finish-to-start links, pulls a split row's dates onto its
 * segments, and finds rows by id with a linear scan that stops at the first match.
 */
#include "model/programme/domain/planner_item.h"

#include "core/values/date_forms.h"

namespace pellorin {

PlannerItem PlannerItem::make(qint64 id, const QString &name, const QString &trade, ItemType type, const QDate &start,
                              const QDate &end, int actual, qint64 order, quint32 color) {
    PlannerItem row;
    row.id = id;
    row.name = name;
    row.trade = trade;
    row.type = type;
    row.startDate = start;
    row.endDate = end;
    row.baselineStartDate = start;
    row.baselineEndDate = end;
    row.actual = actual;
    row.order = order;
    row.color = color;
    return row;
}

QList<TaskDependency> finishStartLinks(const QList<qint64> &predecessorIds) {
    QList<TaskDependency> links;
    links.reserve(predecessorIds.size());
    for (const qint64 id : predecessorIds) {
        TaskDependency link;
        link.predecessorId = id;
        links << link;
    }
    return links;
}

PlannerItem normalisePlannerItemSegmentBounds(const PlannerItem &row) {
    if (row.type != ItemType::task || row.segments.isEmpty()) {
        return row;
    }
    QDate first;
    QDate last;
    // Segments may come in any order, so both ends are searched for. Segments of 10-12 March and
    // 3-5 March give the span 3-12 March. An invalid segment is skipped and cannot widen the span.
    for (const TaskSegment &segment : row.segments) {
        if (!segment.isValid()) {
            continue;
        }
        // A null QDate sorts before every valid date, so without the validity test no start would
        // ever count as earlier than the empty first.
        if (!first.isValid() || segment.startDate < first) {
            first = segment.startDate;
        }
        if (!last.isValid() || segment.endDate > last) {
            last = segment.endDate;
        }
    }
    if (!first.isValid() || (row.startDate == first && row.endDate == last)) {
        return row;
    }
    PlannerItem spanned = row;
    spanned.startDate = first;
    spanned.endDate = last;
    return spanned;
}

// The pointer aims into the caller's list. It goes stale once that list is changed or destroyed,
// so do not keep it across an edit.
const PlannerItem *findPlannerItem(const QList<PlannerItem> &rows, qint64 id) {
    for (const PlannerItem &row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

qsizetype plannerItemIndex(const QList<PlannerItem> &rows, qint64 id) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

QString plannerDateText(const QDate &date) { return formatDateShortNumeric(date); }

} // namespace pellorin
