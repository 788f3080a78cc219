/*
 * Works out who manages a site on which days by cutting, replacing and merging lists of dated
 * periods. Both ends of a period count, so a piece cut off beside another ends the day before it
 * or starts the day after. The functions taking a row first obtain its starting cover, then lay a
 * new period or the workspace's leave over it. Each returns a new list and leaves its inputs as
 * they were.
 */
#include "model/programme/domain/site_manager_cover.h"

#include <algorithm>

namespace pellorin {

namespace {

// Stable, so periods starting on the same day keep the order they were added in.
void sortByStart(QList<SiteManagerCoverPeriod> &periods) {
    std::stable_sort(
        periods.begin(), periods.end(),
        [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) { return a.startDate < b.startDate; });
}

QString nameKey(const QString &name) { return name.trimmed().toLower(); }

// The stored cover, or the project's site manager over the row's bar when none is stored.
QList<SiteManagerCoverPeriod> startingCover(const MasterProgrammeProjectRow &row) {
    // Stored cover wins outright: it is neither clipped to the row's bar nor topped up with the
    // project's site manager where it has gaps.
    if (!row.siteManagerCoverPeriods.isEmpty()) {
        return row.siteManagerCoverPeriods;
    }
    const QString manager = row.project.siteManagerName.value_or(QString()).trimmed();
    if (manager.isEmpty()) {
        return {};
    }
    return {SiteManagerCoverPeriod{manager, row.start, row.finish}};
}

// Keeps site-manager leave that names a cover person, earliest start first. The pointers refer
// into the caller's list, which must outlive them unchanged. Callers dereference the cover name
// without a check, relying on this filter.
QList<const ResourceLeavePeriod *> coveredSiteManagerLeave(const QList<ResourceLeavePeriod> &leave) {
    QList<const ResourceLeavePeriod *> result;
    for (const ResourceLeavePeriod &period : leave) {
        if (period.roleKey == QLatin1String("siteManager") && period.coverPersonName &&
            !period.coverPersonName->trimmed().isEmpty()) {
            result.append(&period);
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const ResourceLeavePeriod *a, const ResourceLeavePeriod *b) {
        return a->startDate < b->startDate;
    });
    return result;
}

} // namespace

// Gives the new period its days outright, whoever held them. With A on days 1 to 10 and B placed
// on 4 to 6, the result is A 1 to 3, B 4 to 6, A 7 to 10. A period lying wholly inside the new one
// leaves no piece and disappears.
QList<SiteManagerCoverPeriod> replaceSiteManagerCoverPeriod(const QList<SiteManagerCoverPeriod> &periods,
                                                            const SiteManagerCoverPeriod &period) {
    QList<SiteManagerCoverPeriod> result;
    for (const SiteManagerCoverPeriod &current : periods) {
        if (!current.overlaps(period.startDate, period.endDate)) {
            result.append(current);
            continue;
        }
        if (current.startDate < period.startDate) {
            result.append({current.managerName, current.startDate, period.startDate.addDays(-1)});
        }
        if (current.endDate > period.endDate) {
            result.append({current.managerName, period.endDate.addDays(1), current.endDate});
        }
    }
    result.append(period);
    sortByStart(result);
    return result;
}

// Hands over only the days the named manager actually holds; other managers' periods stay, even on
// the same dates. If Ann has days 1 to 10 and Bob covers 8 to 15, the result is Ann 1 to 7 and Bob
// 8 to 10. A blank name or reversed dates return the list untouched and unsorted.
QList<SiteManagerCoverPeriod> replaceNamedSiteManagerCoverPeriod(const QList<SiteManagerCoverPeriod> &periods,
                                                                 const QString &managerName, const QString &coverName,
                                                                 const QDate &start, const QDate &end) {
    const QString manager = nameKey(managerName);
    const QString cover = coverName.trimmed();
    if (manager.isEmpty() || cover.isEmpty() || end < start) {
        return periods;
    }
    QList<SiteManagerCoverPeriod> result;
    for (const SiteManagerCoverPeriod &current : periods) {
        if (nameKey(current.managerName) != manager || !current.overlaps(start, end)) {
            result.append(current);
            continue;
        }
        // Clipping to the current period keeps the cover person from gaining days outside it.
        const QDate from = std::max(current.startDate, start);
        const QDate to = std::min(current.endDate, end);
        if (current.startDate < from) {
            result.append({current.managerName, current.startDate, from.addDays(-1)});
        }
        result.append({cover, from, to});
        if (current.endDate > to) {
            result.append({current.managerName, to.addDays(1), current.endDate});
        }
    }
    // Managers may share a start date, so the name settles the order between them.
    std::stable_sort(result.begin(), result.end(),
                     [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) {
                         if (a.startDate != b.startDate) {
                             return a.startDate < b.startDate;
                         }
                         return a.managerName < b.managerName;
                     });
    return result;
}

// Clips the periods to start..end, sorts them and sweeps once, noting each stretch no period
// reaches. For days 1 to 10 with periods 2 to 4 and 3 to 8, the gaps are 1 to 1 and 9 to 10.
// Without periods the whole range is one gap.
QList<SiteManagerCoverGap> uncoveredSiteManagerCoverRanges(const QList<SiteManagerCoverPeriod> &periods,
                                                           const QDate &start, const QDate &end) {
    if (end < start) {
        return {};
    }
    QList<SiteManagerCoverGap> spans;
    for (const SiteManagerCoverPeriod &period : periods) {
        if (period.overlaps(start, end)) {
            spans.append({std::max(period.startDate, start), std::min(period.endDate, end)});
        }
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SiteManagerCoverGap &a, const SiteManagerCoverGap &b) { return a.start < b.start; });
    QList<SiteManagerCoverGap> gaps;
    // The cursor is the first day not yet known to be covered.
    QDate cursor = start;
    for (const SiteManagerCoverGap &span : spans) {
        if (span.start > cursor) {
            gaps.append({cursor, span.start.addDays(-1)});
        }
        // Taking the later date matters for nested spans: after 2 to 8, a span 3 to 4 must not
        // pull the cursor back to 5.
        cursor = std::max(cursor, span.end.addDays(1));
        if (cursor > end) {
            break;
        }
    }
    if (cursor <= end) {
        gaps.append({cursor, end});
    }
    return gaps;
}

QList<SiteManagerCoverPeriod> baseSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row) {
    return startingCover(row);
}

// Applies leave one period at a time, each to the result of the last, so order counts: if Bob
// covers Ann and Bob's own later leave is covered by Cy, the shared days pass on to Cy.
QList<SiteManagerCoverPeriod> effectiveSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row,
                                                               const QList<ResourceLeavePeriod> &leave) {
    QList<SiteManagerCoverPeriod> result = startingCover(row);
    for (const ResourceLeavePeriod *period : coveredSiteManagerLeave(leave)) {
        result = replaceNamedSiteManagerCoverPeriod(result, period->personName, *period->coverPersonName,
                                                    period->startDate, period->endDate);
    }
    return result;
}

// Lists just the stretches taken over through leave, each clipped to both the leave and the absent
// manager's period. Every leave is matched against the starting cover, so cover is not passed on
// from one leave to another here.
QList<SiteManagerCoverPeriod> annualLeaveSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row,
                                                                 const QList<ResourceLeavePeriod> &leave) {
    const QList<SiteManagerCoverPeriod> base = startingCover(row);
    QList<SiteManagerCoverPeriod> result;
    for (const ResourceLeavePeriod &period : leave) {
        if (period.roleKey != QLatin1String("siteManager") || !period.coverPersonName ||
            period.coverPersonName->trimmed().isEmpty()) {
            continue;
        }
        for (const SiteManagerCoverPeriod &cover : base) {
            if (nameKey(cover.managerName) == nameKey(period.personName) &&
                cover.overlaps(period.startDate, period.endDate)) {
                result.append({period.coverPersonName->trimmed(), std::max(cover.startDate, period.startDate),
                               std::min(cover.endDate, period.endDate)});
            }
        }
    }
    sortByStart(result);
    return result;
}

// The new period displaces whoever held its days, the project's own site manager included when no
// cover is stored.
QList<SiteManagerCoverPeriod> insertSiteManagerCoverPeriod(const MasterProgrammeProjectRow &row,
                                                           const SiteManagerCoverPeriod &period) {
    return replaceSiteManagerCoverPeriod(startingCover(row), period);
}

// Nothing is cut here, so the new manager can share days with those already present.
QList<SiteManagerCoverPeriod> appendSiteManagerCoverPeriod(const MasterProgrammeProjectRow &row,
                                                           const SiteManagerCoverPeriod &period) {
    QList<SiteManagerCoverPeriod> result = startingCover(row);
    result.append(period);
    sortByStart(result);
    return result;
}

} // namespace pellorin
