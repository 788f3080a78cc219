/*
 * Decides which rows the master programme shows, who may edit it or add projects, and where its
 * week window starts. A row must pass the status filter, then the team filter if one is set, then
 * the search. The search text is trimmed and lower-cased once in isMasterProgrammeRowVisible, and
 * the helpers below rely on that.
 */
#include "features/master_programme/domain/master_programme_view.h"

#include "model/programme/domain/master_programme_labels.h"

#include <QLocale>

namespace pellorin::master_programme {

QString masterProgrammeFilterLabel(MasterProgrammeFilter filter) {
    switch (filter) {
    case MasterProgrammeFilter::all: return QStringLiteral("All current");
    case MasterProgrammeFilter::planned: return QStringLiteral("Planned");
    case MasterProgrammeFilter::live: return QStringLiteral("Live");
    case MasterProgrammeFilter::defectsPeriod: return QStringLiteral("Defects Period");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new filter is not handled here.
    return {};
}

namespace {

bool passesStatus(const Project &project, MasterProgrammeFilter filter) {
    switch (filter) {
    // Lets any status through; rows that should not count as current have to be left out before
    // this point.
    case MasterProgrammeFilter::all: return true;
    case MasterProgrammeFilter::planned: return project.status == ProjectStatus::planned;
    case MasterProgrammeFilter::live: return project.status == ProjectStatus::active;
    case MasterProgrammeFilter::defectsPeriod: return project.status == ProjectStatus::defectsPeriod;
    }
    return false;
}

// The query must already be lower-case, as only the text is converted here. A missing text never
// matches.
bool contains(const std::optional<QString> &text, const QString &query) {
    return text && text->toLower().contains(query);
}

bool passesSearch(const MasterProgrammeProjectRow &row, const QString &query) {
    if (query.isEmpty()) {
        return true;
    }
    const Project &project = row.project;
    // The purchase-order state is listed both as stored and as its label, so either wording finds
    // the row.
    const QList<std::optional<QString>> texts{
        project.projectName,
        project.jobNumber,
        project.purchaseOrderReference,
        row.allocatedManager,
        project.projectManagerName,
        project.quantitySurveyorName,
        project.siteManagerName,
        projectstatus::label(project.status),
        purchaseOrderStatusLabel(purchaseOrderStatusFromStored(project.purchaseOrderReference)),
        row.start.toString(QStringLiteral("dd/MM/yyyy")),
        row.finish.toString(QStringLiteral("dd/MM/yyyy")),
    };
    for (const std::optional<QString> &text : texts) {
        if (contains(text, query)) {
            return true;
        }
    }
    // These are the row's own cover periods, not adjusted for leave.
    for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
        if (period.managerName.contains(query, Qt::CaseInsensitive)) {
            return true;
        }
    }
    // Compared as bare digits and by substring: "5" finds 5, 50 and 75. A missing figure is
    // skipped, not treated as 0.
    for (const std::optional<int> &figure : {row.plannedProgress, row.actualProgress}) {
        if (figure && QString::number(*figure).contains(query)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isMasterProgrammeRowVisible(const MasterProgrammeProjectRow &row, const MasterProgrammeView &view) {
    if (!passesStatus(row.project, view.filter)) {
        return false;
    }
    if (view.team && !view.team->matches(row)) {
        return false;
    }
    return passesSearch(row, view.search.trimmed().toLower());
}

QList<MasterProgrammeProjectRow> masterProgrammeVisibleRows(const QList<MasterProgrammeProjectRow> &rows,
                                                            const MasterProgrammeView &view) {
    QList<MasterProgrammeProjectRow> visible;
    for (const MasterProgrammeProjectRow &row : rows) {
        if (isMasterProgrammeRowVisible(row, view)) {
            visible.append(row);
        }
    }
    return visible;
}

bool isMasterProgrammeEditor(const std::optional<WorkspaceMember> &member) {
    return member &&
           (member->companyRole == CompanyRole::manager || member->isCompanyAdmin() || member->canManageProgramme);
}

// The same test as isMasterProgrammeEditor without the programme right, so whoever may add
// projects may also edit.
bool mayAddProjectsFromMasterProgramme(const std::optional<WorkspaceMember> &member) {
    return member && (member->companyRole == CompanyRole::manager || member->isCompanyAdmin());
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday. Sunday 12 January 2025 goes back 6 days to
// Monday 6 January, and a Monday stays where it is.
QDate masterProgrammeWindowStart(const QDate &anyDay) { return anyDay.addDays(1 - anyDay.dayOfWeek()); }

// Whole weeks keep a Monday a Monday, and a negative count moves back. Widening before the
// multiplication keeps a large count from overflowing int.
QDate masterProgrammeWindowMovedBy(const QDate &start, int weeks) { return start.addDays(7 * qint64(weeks)); }

QString masterProgrammeWeekCaption(const QDate &monday) {
    return QStringLiteral("w/c ") + QLocale::c().toString(monday, QStringLiteral("dd MMM"));
}

} // namespace pellorin::master_programme
