#pragma once

#include "features/dashboard/domain/project_controls.h"
#include "shared/kit/dialog_frame.h"

#include <QPointer>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin::dashboard {

class DashboardLinkRow;

// What a breakdown dialog needs beyond its rows; each is read from the app when left empty.
struct FeatureBreakdownOptions {
    // Whether the current member may change a defects stage (company managers and administrators).
    std::optional<bool> mayChangeStage;
    // What the stage button of a defects row runs; the dashboard's defects workflow change.
    std::function<void(QWidget *context, DashboardFeatureProjectRow row)> changeStage;
    // Whether a defects dialog follows the dashboard's feature summary as it reloads.
    bool followSummary = true;
};

// A cell's text for a row as of `now` (local time): counts plain, dates as the dashboard writes
// them, retention as a label or money.
QString featureBreakdownCell(const BreakdownColumn &column, const DashboardFeatureProjectRow &row,
                             const QDateTime &now = QDateTime::currentDateTime());

// The project-by-project figures of one kind of project control, grouped by project status. A row
// closes the dialog and then goes to the project's screen for the kind.
class FeatureBreakdownDialog : public DialogFrame {
    Q_OBJECT

public:
    FeatureBreakdownDialog(QWidget *parent, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind,
                           FeatureBreakdownOptions options = {});

    // The dashboard's latest summary (defects only follow it; it wins over the one opened with).
    void setLiveSummary(const DashboardFeatureSummary &summary);

    DashboardFeatureBreakdown kind() const { return m_kind; }
    // The project names in the order shown (tests and benchmarks). Long lists are built as they
    // scroll into view: the first rows at once, more whenever the end comes near.
    QStringList shownProjects() const;
    static constexpr int firstRows = 60;
    static constexpr int moreRows = 100;
    QList<DashboardLinkRow *> rows() const { return m_rows; }

private:
    void rebuild();
    // Builds up to `count` more of the pending group headers and rows.
    void buildMore(int count);
    void buildMoreWhenNearTheEnd();
    QWidget *rowFor(const DashboardFeatureProjectRow &row, const QList<BreakdownColumn> &columns, const QDateTime &now);
    void openRow(const QString &projectId);

    DashboardFeatureSummary m_summary;
    std::optional<DashboardFeatureSummary> m_live;
    DashboardFeatureBreakdown m_kind;
    FeatureBreakdownOptions m_options;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    // A group header (row null) or a row, in display order; those from `m_next` on are not built.
    struct Entry {
        ProjectStatus status;
        qsizetype count = 0;
        const DashboardFeatureProjectRow *row = nullptr;
    };
    QList<Entry> m_entries;
    qsizetype m_next = 0;
    QList<BreakdownColumn> m_columns;
    QDateTime m_now;
    QList<DashboardLinkRow *> m_rows;
};

// Opens the breakdown over `context` (the dashboard page's and the panel's way in).
void showFeatureBreakdownDialog(QWidget *context, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind);

} // namespace pellorin::dashboard
