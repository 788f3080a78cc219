/*
 * Separates section rows from the other rows of a flat list and renumbers their display order by
 * date. Whether a row is a section can depend on other rows naming it, so an index of those names
 * is built from the full list before any row is tested. The date sort reuses the section list,
 * collects new orders by list position and writes them back at the end.
 */
#include "model/programme/domain/planner_sections.h"

#include <QHash>

#include <algorithm>

namespace pellorin {

namespace {
bool sectionOrderedBefore(const PlannerItem &a, const PlannerItem &b) { return a.order < b.order; }
} // namespace

// The index is a snapshot: build a new one after any row's sectionId changes.
PlannerSectionIndex::PlannerSectionIndex(const QList<PlannerItem> &rows) {
    for (const PlannerItem &row : rows) {
        if (row.sectionId) {
            m_namedSections.insert(*row.sectionId);
        }
    }
}

bool PlannerSectionIndex::isSectionRow(const PlannerItem &row) const {
    return row.type == ItemType::section || row.trade.trimmed().toLower() == QLatin1String("summary") ||
           m_namedSections.contains(row.id);
}

// Scans the whole list on each call. A loop over many rows should build one PlannerSectionIndex
// and ask that instead.
bool isSectionRow(const QList<PlannerItem> &rows, const PlannerItem &row) {
    return PlannerSectionIndex(rows).isSectionRow(row);
}

QList<PlannerItem> plannerSections(const QList<PlannerItem> &rows) {
    const PlannerSectionIndex index(rows);
    QList<PlannerItem> sections;
    QSet<qint64> kept;
    for (const PlannerItem &row : rows) {
        if (index.isSectionRow(row) && !kept.contains(row.id)) {
            kept.insert(row.id);
            sections << row;
        }
    }
    // The stable sort leaves sections with equal order in list order.
    std::stable_sort(sections.begin(), sections.end(), sectionOrderedBefore);
    return sections;
}

QList<PlannerItem> plannerActiveTasks(const QList<PlannerItem> &rows) {
    const PlannerSectionIndex index(rows);
    QList<PlannerItem> active;
    for (const PlannerItem &row : rows) {
        if (!index.isSectionRow(row)) {
            active << row;
        }
    }
    return active;
}

void sortChildren(QList<PlannerItem> &rows) { std::stable_sort(rows.begin(), rows.end(), sectionOrderedBefore); }

// Durations are worked out only when the starts are equal. The result is 0 only when start,
// duration and order all match.
int compareProgrammeItems(const PlannerItem &a, const PlannerItem &b, const ProgrammeWorkingCalendar &calendar) {
    if (a.startDate != b.startDate) {
        return a.startDate < b.startDate ? -1 : 1;
    }
    const int durationA = programmeDurationFor(calendar, a);
    const int durationB = programmeDurationFor(calendar, b);
    if (durationA != durationB) {
        return durationA < durationB ? -1 : 1;
    }
    return a.order < b.order ? -1 : (a.order > b.order ? 1 : 0);
}

// Take section S with rows A from 5 May and B from 2 May, plus a row L outside any section. S gets
// 0, B 1, A 2 and L 3.
void sortProgrammeByDate(QList<PlannerItem> &rows, const ProgrammeWorkingCalendar &calendar) {
    const QList<PlannerItem> sections = plannerSections(rows);
    QSet<qint64> sectionIds;
    for (const PlannerItem &section : sections) {
        sectionIds.insert(section.id);
    }
    QHash<qint64, qint64> newOrder; // by list position
    qint64 counter = 0;
    const auto byDate = [&calendar](const QList<qsizetype> &positions, const QList<PlannerItem> &all) {
        QList<qsizetype> sorted = positions;
        std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) {
            return compareProgrammeItems(all.at(a), all.at(b), calendar) < 0;
        });
        return sorted;
    };
    for (const PlannerItem &section : sections) {
        const qsizetype sectionPosition = plannerItemIndex(rows, section.id);
        newOrder.insert(sectionPosition, counter++);
        QList<qsizetype> children;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A row of type section is left out even if it names a parent, because the outer loop
            // numbers it as a section in its own right.
            if (rows.at(i).type != ItemType::section && rows.at(i).sectionId == section.id) {
                children << i;
            }
        }
        for (const qsizetype child : byDate(children, rows)) {
            newOrder.insert(child, counter++);
        }
    }
    QList<qsizetype> loose;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PlannerItem &row = rows.at(i);
        if (!sectionIds.contains(row.id) && row.type != ItemType::section && !row.sectionId) {
            loose << i;
        }
    }
    for (const qsizetype position : byDate(loose, rows)) {
        newOrder.insert(position, counter++);
    }
    // Orders are written only after all the sorting, since compareProgrammeItems still reads the
    // old ones to break ties.
    for (auto it = newOrder.cbegin(); it != newOrder.cend(); ++it) {
        rows[it.key()].order = it.value();
    }
}

} // namespace pellorin
