#pragma once

#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"

#include <QList>

namespace pellorin {

// Who runs a project's site on which days: pure rules over cover periods, shared by the master
// programme, the resource plan, the team sheet and their PDFs. Names compare trimmed and without
// regard to case; every result is sorted by start date.

// `period` takes over its days from whoever held them; the others keep what is left of theirs.
QList<SiteManagerCoverPeriod> replaceSiteManagerCoverPeriod(const QList<SiteManagerCoverPeriod> &periods,
                                                            const SiteManagerCoverPeriod &period);
// The cover person takes the named manager's days between start and end; other managers keep
// theirs. Unchanged for a blank manager or cover name or an end before the start. Sorted by start,
// then by name.
QList<SiteManagerCoverPeriod> replaceNamedSiteManagerCoverPeriod(const QList<SiteManagerCoverPeriod> &periods,
                                                                 const QString &managerName, const QString &coverName,
                                                                 const QDate &start, const QDate &end);
// The stretches of start..end that no period holds, in date order.
QList<SiteManagerCoverGap> uncoveredSiteManagerCoverRanges(const QList<SiteManagerCoverPeriod> &periods,
                                                           const QDate &start, const QDate &end);

// The stored cover, else the project's site manager over the whole bar, else nothing.
QList<SiteManagerCoverPeriod> baseSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row);
// The base cover with every covered site-manager leave laid over it, earliest leave first.
QList<SiteManagerCoverPeriod> effectiveSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row,
                                                               const QList<ResourceLeavePeriod> &leave);
// Only the stretches in which a cover person runs the site because its manager is on leave.
QList<SiteManagerCoverPeriod> annualLeaveSiteManagerCoverPeriods(const MasterProgrammeProjectRow &row,
                                                                 const QList<ResourceLeavePeriod> &leave);
// The row's cover with `period` replacing the days it spans.
QList<SiteManagerCoverPeriod> insertSiteManagerCoverPeriod(const MasterProgrammeProjectRow &row,
                                                           const SiteManagerCoverPeriod &period);
// The row's cover with `period` added; overlaps are kept.
QList<SiteManagerCoverPeriod> appendSiteManagerCoverPeriod(const MasterProgrammeProjectRow &row,
                                                           const SiteManagerCoverPeriod &period);

} // namespace pellorin
