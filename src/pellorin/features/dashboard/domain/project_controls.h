#pragma once

#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/feature_rows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The figures of the "Project Controls" panel and the rules of its project-by-project breakdowns.
namespace pellorin::dashboard {

inline constexpr std::array<DashboardFeatureBreakdown, 6> allBreakdowns{
    DashboardFeatureBreakdown::programme, DashboardFeatureBreakdown::actions, DashboardFeatureBreakdown::delay,
    DashboardFeatureBreakdown::site,      DashboardFeatureBreakdown::snags,   DashboardFeatureBreakdown::defects};

// One card of the panel: its kind, look and the texts it shows.
struct FeatureCard {
    DashboardFeatureBreakdown kind;
    QString title;
    QString symbol;
    DashboardAccent accent;
    QString value; // the headline, or "Loading"
    QString caption;
    QStringList lines; // always four
};

// The totals the panel shows: the stored copy while the figures load and a copy exists, else those
// of the summary's rows.
DashboardFeatureTotals shownTotals(const DashboardFeatureSummary &summary, bool loading,
                                   const std::optional<DashboardFeatureTotals> &cached,
                                   const QDateTime &now = QDateTime::currentDateTime());
// Whether the headlines read "Loading": only while loading without a stored copy.
bool headlinesLoading(bool loading, const std::optional<DashboardFeatureTotals> &cached);
// The six cards in display order.
QList<FeatureCard> featureCards(const DashboardFeatureTotals &totals, bool headlinesLoading);
// Equal-width columns for an available width: three from 1350, two from 760, else one.
int cardColumns(int availableWidth);
inline constexpr int cardSpacing = 12;

QString breakdownTitle(DashboardFeatureBreakdown kind);
QString breakdownSubtitle(DashboardFeatureBreakdown kind);
// The message of a breakdown with no rows.
QString breakdownEmptyMessage(DashboardFeatureBreakdown kind);

// One column after "Project" (flex 3).
struct BreakdownColumn {
    enum class Value {
        actual,
        planned,
        liveTasks,
        overdueTasks,
        openActions,
        rfis,
        overdueActions,
        earlyWarnings,
        openEvents,
        progressRisks,
        siteVisitRisks,
        meetings,
        diaries,
        surveys,
        healthSafety,
        snagItems,
        outstandingSnags,
        overdueSnags,
        defectsEnd,
        stage,
        retention,
        retentionOwed,
    };
    QString label;
    Value value;
    int flex = 1;
    int maxLines = 1;
};
inline constexpr int projectColumnFlex = 3;
QList<BreakdownColumn> breakdownColumns(DashboardFeatureBreakdown kind);

// The rows a breakdown lists, in its order: defects keeps the projects in their defects period that
// have not completed the workflow, by defects end date (undated last, then by name); other kinds
// keep every row, by name (character codes: capitals first).
QList<const DashboardFeatureProjectRow *> breakdownRows(const QList<DashboardFeatureProjectRow> &rows,
                                                        DashboardFeatureBreakdown kind);

// The rows of one project status, in the order given.
struct StatusGroup {
    ProjectStatus status;
    QList<const DashboardFeatureProjectRow *> rows;
};
// One group per status that has rows, in status order.
QList<StatusGroup> rowsByStatus(const QList<const DashboardFeatureProjectRow *> &rows);
// "1 project", "2 projects".
QString projectCount(qsizetype count);

// Where a row of a breakdown leads.
QString featureRoute(const QString &projectId, DashboardFeatureBreakdown kind);

// The number of the row's tasks that are live this week as of `now`.
int liveTasks(const DashboardFeatureProjectRow &row, const QDateTime &now);

} // namespace pellorin::dashboard
