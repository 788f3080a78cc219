/*
 * Supplies the dashboard's project controls with their card texts and, for each breakdown kind,
 * its wording, columns, rows and links. shownTotals picks the totals and headlinesLoading decides
 * from the same two inputs whether the headlines are masked; both results go into featureCards.
 * breakdownRows filters and sorts the project rows, and rowsByStatus then splits that result into
 * groups without changing its order. Both hand on pointers into the caller's list, so that list
 * has to stay alive and unchanged while they are in use. The functions keep no state between
 * calls, and the moment used for date-based figures is passed in.
 */
#include "features/dashboard/domain/project_controls.h"

#include <algorithm>

namespace pellorin::dashboard {

// The stored copy counts only during loading: once loading is false it is ignored, even if it is
// still there. On that path the rows are not read and `now` has no effect, so the copied figures
// stay as of the time they were made.
DashboardFeatureTotals shownTotals(const DashboardFeatureSummary &summary, bool loading,
                                   const std::optional<DashboardFeatureTotals> &cached, const QDateTime &now) {
    if (loading && cached) {
        return *cached;
    }
    return summary.figures(now);
}

// Must stay the counterpart of the test in shownTotals. With loading true and no copy, shownTotals
// still returns figures from whatever rows the summary holds, and this result tells featureCards
// to hide them behind "Loading".
bool headlinesLoading(bool loading, const std::optional<DashboardFeatureTotals> &cached) { return loading && !cached; }

// The flag masks the headline of each card and nothing else; the four lines below it print the
// numbers in `t` even while loading. Inside the body the parameter hides the function of the same
// name.
QList<FeatureCard> featureCards(const DashboardFeatureTotals &t, bool headlinesLoading) {
    // Plain digits without grouping: 1200 gives "1200".
    const auto n = [](int value) { return QString::number(value); };
    // Takes the finished text, so a unit goes with the number: the programme card reads "42%" or
    // "Loading", not "Loading%".
    const auto headline = [&](const QString &value) { return headlinesLoading ? QStringLiteral("Loading") : value; };
    // Some figures are worked out here rather than read. With 9 open actions of which 2 are
    // overdue, the Site Notes card says "7 open and within target"; with 20 snags and 6
    // outstanding, the snag card says "14 signed off". Both subtractions rely on the second figure
    // being a part of the first, as nothing limits the result at zero. The event headline is a
    // sum: 3 early warnings and 2 open delays show 5, while the line below names the 3.
    return {
        FeatureCard{DashboardFeatureBreakdown::programme,
                    QStringLiteral("Programme"),
                    QStringLiteral("view_timeline"),
                    DashboardAccent::programmeCard,
                    headline(n(t.actualProgress) + QLatin1Char('%')),
                    QStringLiteral("actual progress"),
                    {n(t.plannedProgress) + QStringLiteral("% planned progress"),
                     n(t.liveProgrammeTasks) + QStringLiteral(" live / next 7 day tasks"),
                     n(t.overdueProgrammeTasks) + QStringLiteral(" overdue tasks"),
                     n(t.criticalProgrammeTasks) + QStringLiteral(" critical tasks")}},
        FeatureCard{DashboardFeatureBreakdown::actions,
                    QStringLiteral("Site Notes"),
                    QStringLiteral("checklist"),
                    DashboardAccent::siteNotesCard,
                    headline(n(t.openActions)),
                    QStringLiteral("open actions / RFIs"),
                    {n(t.rfiItems) + QStringLiteral(" RFIs logged"),
                     n(t.overdueActions) + QStringLiteral(" overdue actions"),
                     n(t.earlyWarnings) + QStringLiteral(" potential events"),
                     n(t.openActions - t.overdueActions) + QStringLiteral(" open and within target")}},
        FeatureCard{DashboardFeatureBreakdown::delay,
                    QStringLiteral("Project Event Register"),
                    QStringLiteral("event_note"),
                    DashboardAccent::eventsCard,
                    headline(n(t.earlyWarnings + t.openDelays)),
                    QStringLiteral("open event records"),
                    {n(t.earlyWarnings) + QStringLiteral(" potential events"),
                     n(t.progressRisks) + QStringLiteral(" programme risks recorded"),
                     n(t.siteVisitRisks) + QStringLiteral(" site risks recorded"),
                     n(t.overdueProgrammeTasks) + QStringLiteral(" overdue programme tasks")}},
        FeatureCard{DashboardFeatureBreakdown::site,
                    QStringLiteral("Site Records & Reports"),
                    QStringLiteral("description"),
                    DashboardAccent::siteRecordsCard,
                    headline(n(t.siteVisits)),
                    QStringLiteral("site meeting reports"),
                    {n(t.dailyDiaryRecords) + QStringLiteral(" daily diary records"),
                     n(t.siteSurveyRecords) + QStringLiteral(" site survey records"),
                     n(t.healthSafetyRecords) + QStringLiteral(" H&S records"),
                     n(t.pdfReports) + QStringLiteral(" PDF report records")}},
        FeatureCard{DashboardFeatureBreakdown::snags,
                    QStringLiteral("Snag List"),
                    QStringLiteral("assignment_late"),
                    DashboardAccent::snagsCard,
                    headline(n(t.outstandingSnags)),
                    QStringLiteral("outstanding snags"),
                    {n(t.snagItems) + QStringLiteral(" total snag items"),
                     n(t.overdueSnags) + QStringLiteral(" overdue snags"),
                     n(t.outstandingSnags) + QStringLiteral(" still open"),
                     n(t.snagItems - t.outstandingSnags) + QStringLiteral(" signed off")}},
        FeatureCard{DashboardFeatureBreakdown::defects,
                    QStringLiteral("Defects"),
                    QStringLiteral("construction"),
                    DashboardAccent::defectsCard,
                    headline(n(t.defectsProjects)),
                    QStringLiteral("projects in defects"),
                    {n(t.defectsOutstandingSnags) + QStringLiteral(" outstanding defects"),
                     n(t.defectsOverdue) + QStringLiteral(" overdue defects dates"),
                     QStringLiteral("Retention releases due shortly are shown in Today's portfolio"),
                     QStringLiteral("Open to review every defects date and stage")}},
    };
}

// The wider limit has to be tested first, or 1400 would stop at two columns. 1349 gives two and
// 759 gives one; zero or a negative width also gives one, so the result can be used as a divisor.
int cardColumns(int availableWidth) {
    if (availableWidth >= 1350) {
        return 3;
    }
    return availableWidth >= 760 ? 2 : 1;
}

QString breakdownTitle(DashboardFeatureBreakdown kind) {
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added without a title. The other switches over the kind follow the same pattern.
    switch (kind) {
    case DashboardFeatureBreakdown::programme: return QStringLiteral("Programme breakdown");
    case DashboardFeatureBreakdown::actions: return QStringLiteral("Site Notes breakdown");
    case DashboardFeatureBreakdown::delay: return QStringLiteral("Project Event Register breakdown");
    case DashboardFeatureBreakdown::site: return QStringLiteral("Site / Reports breakdown");
    case DashboardFeatureBreakdown::snags: return QStringLiteral("Snag List breakdown");
    case DashboardFeatureBreakdown::defects: return QStringLiteral("All defects dates");
    }
    // Reached when the value matches none of the cases; the title is then empty.
    return {};
}

QString breakdownSubtitle(DashboardFeatureBreakdown kind) {
    switch (kind) {
    case DashboardFeatureBreakdown::programme:
        return QStringLiteral(
            "Programme position split across each project. Open a row to review the programme module.");
    case DashboardFeatureBreakdown::actions:
        return QStringLiteral("Open actions, RFIs and notices split across each project.");
    case DashboardFeatureBreakdown::delay:
        return QStringLiteral("Potential events, formal submissions and programme risks split across each project.");
    case DashboardFeatureBreakdown::site:
        return QStringLiteral("Shared site meeting, diary, survey and H&S records split across each project.");
    case DashboardFeatureBreakdown::snags:
        return QStringLiteral(
            "Snag items, outstanding close-out and overdue completion dates split across each project.");
    case DashboardFeatureBreakdown::defects:
        return QStringLiteral("Every active defects-period project, ordered by defects end date. Completed projects "
                              "are removed automatically.");
    }
    return {};
}

// Defects has its own message because breakdownRows filters that kind: its list can be empty while
// projects exist. For the other kinds an empty list means there are no project rows at all.
QString breakdownEmptyMessage(DashboardFeatureBreakdown kind) {
    return kind == DashboardFeatureBreakdown::defects ? QStringLiteral("No active defects-period projects.")
                                                      : QStringLiteral("No projects are available yet.");
}

QList<BreakdownColumn> breakdownColumns(DashboardFeatureBreakdown kind) {
    using V = BreakdownColumn::Value;
    // Sets label and value and leaves flex and maxLines at their default of 1. Labels are read as
    // UTF-8.
    const auto column = [](const char *label, V value) { return BreakdownColumn{QString::fromUtf8(label), value}; };
    switch (kind) {
    case DashboardFeatureBreakdown::programme:
        return {column("Actual", V::actual), column("Planned", V::planned), column("Live 7d", V::liveTasks),
                column("Overdue", V::overdueTasks)};
    case DashboardFeatureBreakdown::actions:
        return {column("Open", V::openActions), column("RFIs", V::rfis), column("Overdue", V::overdueActions),
                column("Potential events", V::earlyWarnings)};
    // Kinds may share a value: overdueTasks serves here and in the programme breakdown, and
    // openActions serves both actions and snags under different labels. A change to what such a
    // value means touches both.
    case DashboardFeatureBreakdown::delay:
        return {column("Open events", V::openEvents), column("Programme notes", V::progressRisks),
                column("Site notes", V::siteVisitRisks), column("Overdue tasks", V::overdueTasks)};
    case DashboardFeatureBreakdown::site:
        return {column("Meetings", V::meetings), column("Diaries", V::diaries), column("Surveys", V::surveys),
                column("H&S", V::healthSafety)};
    case DashboardFeatureBreakdown::snags:
        return {column("Total", V::snagItems), column("Outstanding", V::outstandingSnags),
                column("Overdue", V::overdueSnags), column("Actions", V::openActions)};
    case DashboardFeatureBreakdown::defects:
        // The stage column is built directly because it needs flex 2 and two lines, which the
        // helper does not set. The flexes here add up to 5 beside the project column's 3; in the
        // other kinds they add up to 4.
        return {column("Defects end", V::defectsEnd), BreakdownColumn{QStringLiteral("Current stage"), V::stage, 2, 2},
                column("Retention", V::retention), column("Retention owed (net)", V::retentionOwed)};
    }
    return {};
}

// The result points at elements of `rows`. Passing a temporary list, or changing the list
// afterwards, would leave the pointers dangling.
QList<const DashboardFeatureProjectRow *> breakdownRows(const QList<DashboardFeatureProjectRow> &rows,
                                                        DashboardFeatureBreakdown kind) {
    QList<const DashboardFeatureProjectRow *> kept;
    kept.reserve(rows.size());
    const bool defects = kind == DashboardFeatureBreakdown::defects;
    for (const DashboardFeatureProjectRow &row : rows) {
        // For kinds other than defects the first test is already true, so status and workflow are
        // not looked at.
        if (!defects || (row.project.status == ProjectStatus::defectsPeriod &&
                         row.defectsWorkflow.stage != DefectsWorkflowStage::completed)) {
            kept << &row;
        }
    }
    // QString's operator< compares UTF-16 code units: capitals before small letters.
    const auto byName = [](const DashboardFeatureProjectRow *a, const DashboardFeatureProjectRow *b) {
        return a->project.projectName < b->project.projectName;
    };
    // The sort is stable, so projects with the same name keep their incoming order.
    if (!defects) {
        std::stable_sort(kept.begin(), kept.end(), byName);
        return kept;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const DashboardFeatureProjectRow *a, const DashboardFeatureProjectRow *b) {
                         const std::optional<QDate> &da = a->project.defectsEndDate;
                         const std::optional<QDate> &db = b->project.defectsEndDate;
                         // Two equal dates compare as false both ways, so those projects stay in
                         // incoming order; the name is not used to separate them.
                         if (da && db) {
                             return *da < *db;
                         }
                         // Exactly one has a date here, and the dated one goes first. Without this
                         // step a dated and an undated project would be compared by name, which
                         // could contradict the date order and break the consistent ordering the
                         // sort requires.
                         if (da || db) {
                             return bool(da);
                         }
                         // Neither has a date. For example, "Beta" ending 1 May comes before
                         // undated "Alpha", which comes before undated "Gamma".
                         return byName(a, b);
                     });
    return kept;
}

QList<StatusGroup> rowsByStatus(const QList<const DashboardFeatureProjectRow *> &rows) {
    QList<StatusGroup> groups;
    // The outer loop runs over the statuses, so allProjectStatuses sets the order of the groups
    // and the incoming rows set the order within each. A row whose status is not in that list
    // would appear in no group.
    for (const ProjectStatus status : allProjectStatuses) {
        StatusGroup group{status, {}};
        for (const DashboardFeatureProjectRow *row : rows) {
            if (row->project.status == status) {
                group.rows << row;
            }
        }
        if (!group.rows.isEmpty()) {
            groups << group;
        }
    }
    return groups;
}

// Zero takes the plural: "0 projects".
QString projectCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"));
}

// Id "p1" with defects gives "/projects/p1/snag-list?from=dashboard-breakdown&type=defects".
QString featureRoute(const QString &projectId, DashboardFeatureBreakdown kind) {
    QString path;
    QString type;
    switch (kind) {
    case DashboardFeatureBreakdown::programme:
        path = QStringLiteral("/programme");
        type = QStringLiteral("programme");
        break;
    case DashboardFeatureBreakdown::actions:
        path = QStringLiteral("/actions");
        type = QStringLiteral("actions");
        break;
    case DashboardFeatureBreakdown::delay:
        path = QStringLiteral("/delay-log");
        type = QStringLiteral("delay");
        break;
    case DashboardFeatureBreakdown::site:
        path = QStringLiteral("/reports");
        type = QStringLiteral("site");
        break;
    case DashboardFeatureBreakdown::snags:
        path = QStringLiteral("/snag-list");
        type = QStringLiteral("snags");
        break;
    // Opens the same path as snags; the type parameter is what tells the two apart.
    case DashboardFeatureBreakdown::defects:
        path = QStringLiteral("/snag-list");
        type = QStringLiteral("defects");
        break;
    }
    return QStringLiteral("/projects/") + projectId + path + QStringLiteral("?from=dashboard-breakdown&type=") + type;
}

int liveTasks(const DashboardFeatureProjectRow &row, const QDateTime &now) {
    // Taken in the time zone `now` carries. The time of day drops out, so 00:01 and 23:59 of one
    // day give the same count.
    const QDate today = now.date();
    return int(std::count_if(row.tasks.cbegin(), row.tasks.cend(),
                             [&](const ProgrammeTask &task) { return task.isActiveThisWeek(today); }));
}

} // namespace pellorin::dashboard
