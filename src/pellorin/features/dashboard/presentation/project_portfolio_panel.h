#pragma once

#include "features/dashboard/domain/project_portfolio.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/dashboard/presentation/project_row_cells.h"

#include <QFrame>
#include <QHash>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

class DashboardStatusFilterBar;

// What a row list shows: each row's key, height and maker, and the width under which the rows
// scroll sideways. A row whose key stays across an update keeps its widget, so the key must change
// whenever what the row shows does.
struct PortfolioRows {
    QStringList keys;
    QList<int> heights;
    int minimumWidth = 0;
    std::function<QWidget *(qsizetype index)> factory;
    // When set, a row's height at the list's width, asked again whenever the width changes
    // (`heights` then only hold until the list is first laid out).
    std::function<int(qsizetype index, int width)> heightAt;
    // When set, a built row whose key stays is kept only while this says it still shows the row at
    // `index`; the key then names the row and this checks what it shows (made again otherwise).
    std::function<bool(qsizetype index, const QWidget *row)> stillShows;
};

// A column of rows of known heights that builds a row only once it comes into view (or within a
// screen of it), so a long list costs little until it is scrolled through. Rows keep the list's
// width.
class PortfolioRowList : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 8;
    explicit PortfolioRowList(PortfolioRows rows, QWidget *parent = nullptr);

    // Shows other rows: built rows whose key stays move to their new place, the rest go.
    void setRows(PortfolioRows rows);
    // Builds the rows that meet the visible part of the list or the screen around it.
    void buildVisibleRows();
    qsizetype rowCount() const { return m_rows.heights.size(); }
    qsizetype builtCount() const;
    QWidget *row(qsizetype index) const { return m_built.value(index); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeRows();
    void scheduleBuild();
    // Reads the rows' heights at the list's width again, when they follow it; true when one changed.
    bool measureRows();
    void layOutTops();
    PortfolioRows m_rows;
    QList<int> m_tops;
    int m_total = 0;
    QList<QWidget *> m_built;
    bool m_scheduled = false;
    bool m_followingScroll = false;
};

// Titled cells side by side at fixed widths, painted; hovering a line shows "label · value".
class PortfolioCellStrip : public QWidget {
    Q_OBJECT

public:
    explicit PortfolioCellStrip(QList<RowCell> cells, QWidget *parent = nullptr);
    const QList<RowCell> &cells() const { return m_cells; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<RowCell> m_cells;
};

// A collapsible group of the projects panel: the tinted icon tile, the title and its count line in
// the header, the rows below while open.
class PortfolioGroup : public QFrame {
    Q_OBJECT

public:
    // `rows` is asked only while the group is open.
    PortfolioGroup(const QString &symbol, const QColor &accent, const QString &title, const QString &line,
                   bool expanded, std::function<PortfolioRows()> rows, std::function<void(bool)> toggled,
                   std::optional<QColor> headerSurface = std::nullopt, QWidget *parent = nullptr);
    // The same group over other rows (a search or stage change): an open group keeps the rows whose
    // key stays, and opens or closes as `expanded` says.
    void setRows(const QString &line, bool expanded, std::function<PortfolioRows()> rows,
                 std::function<void(bool)> toggled);
    QString title() const;
    QString line() const;
    bool isExpanded() const { return m_body != nullptr; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!isExpanded()); }
    PortfolioRowList *rows() const { return m_body; }
    QWidget *header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_header;
    QLabel *m_title;
    QLabel *m_line;
    QLabel *m_chevron;
    QColor m_accent;
    std::optional<QColor> m_surface;
    std::function<PortfolioRows()> m_rows;
    std::function<void(bool)> m_toggled;
    PortfolioRowList *m_body = nullptr;
};

// What a project row is handed.
struct DashboardProjectRowInputs {
    Project project;
    std::optional<CommercialStatementSummary> summary;
    std::optional<DashboardFeatureProjectRow> featureRow;
    std::optional<QString> accountManager;
    std::function<void()> changeStatus; // empty: the badge is inert
};

// A project with its identity, status badge, team and the cells of its status; one line per named
// statement (at most two) when the project has several and is not completed. Opens the project.
class DashboardProjectRow : public QFrame {
    Q_OBJECT

public:
    explicit DashboardProjectRow(DashboardProjectRowInputs inputs, QWidget *parent = nullptr);
    // The row's fixed height and the width under which it scrolls sideways.
    static int heightFor(const DashboardProjectRowInputs &inputs);
    static int minimumWidthFor(const DashboardProjectRowInputs &inputs);
    // The cells of each strip the row shows: one strip, or one per statement line.
    static QList<QList<RowCell>> stripCells(const DashboardProjectRowInputs &inputs);
    // Whether the row, as built, shows what a row made from `inputs` would (and opens the same project).
    bool shows(const DashboardProjectRowInputs &inputs) const;
    const Project &project() const { return m_inputs.project; }
    bool isMultiStatement() const { return !m_statements.isEmpty(); }
    QList<PortfolioCellStrip *> strips() const { return m_strips; }
    QWidget *statusBadge() const { return m_badge; }
    QStringList identityTexts() const;
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *identity(bool multi);
    DashboardProjectRowInputs m_inputs;
    QList<CommercialNamedStatementSummary> m_statements;
    QList<PortfolioCellStrip *> m_strips;
    QWidget *m_badge = nullptr;
    QWidget *m_identity = nullptr;
    QList<QLabel *> m_identityLabels;
};

// A scroll area that scrolls only sideways and is as tall as its content.
class PortfolioSideScroll : public QScrollArea {
    Q_OBJECT

public:
    explicit PortfolioSideScroll(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The lead and tender rows' actions; the panel passes them on to the pipeline groups.
struct PortfolioPipelineActions {
    std::function<void(QWidget *row, const PreconstructionTenderSummary &tender)> updateFollowUp;
    std::function<void(QWidget *row, const PreconstructionTenderSummary &tender)> viewJournal;
};

// "Projects": the pipeline of open leads, tenders being priced and submitted, then the projects by
// status, with the status bar, a search and the choice of a pipeline stage.
class ProjectPortfolioPanel : public DashboardSlotPanel {
    Q_OBJECT

public:
    explicit ProjectPortfolioPanel(PortfolioPipelineActions actions = {}, QWidget *parent = nullptr);
    void setInputs(const DashboardPanelInputs &inputs) override;

    void setSearch(const QString &text);
    void selectPipeline(DashboardPipelineKey key);
    std::optional<DashboardPipelineKey> pipeline() const { return m_pipeline; }
    const PortfolioPanelModel &model() const { return m_model; }

    DashboardStatusFilterBar *statusBar() const { return m_statusBar; }
    QLineEdit *searchField() const { return m_search; }
    PellorinButton *pipelineButton() const { return m_pipelineButton; }
    QList<PortfolioGroup *> groups() const { return m_groups; }
    PortfolioGroup *group(const QString &title) const;
    QLabel *noMatchLabel() const { return m_noMatch; }
    QWidget *emptyState() const { return m_empty; }

private:
    void rebuild();
    void rebuildGroups();
    std::function<PortfolioRows()> statusRows(const ProjectStatusBucket &bucket) const;
    std::function<void(bool)> rememberAs(const QString &key);
    bool remembered(const QString &key, bool fallback) const;

    PortfolioPipelineActions m_actions;
    DashboardContentInputs m_page;
    DashboardPortfolioView m_viewCopy;
    std::optional<ProjectStatus> m_status;
    std::function<void(std::optional<ProjectStatus>)> m_setStatus;
    std::optional<DashboardPipelineKey> m_pipeline;
    QString m_searchText;
    PortfolioPanelSelection m_ordered; // the inputs in the panel's order
    PortfolioPanelModel m_model;
    QHash<QString, bool> m_expanded;

    QVBoxLayout *m_layout;
    DashboardStatusFilterBar *m_statusBar;
    PellorinButton *m_pipelineButton;
    QWidget *m_content;
    QLineEdit *m_search;
    QWidget *m_groupHost;
    QVBoxLayout *m_groupLayout;
    PortfolioSideScroll *m_scroll;
    QLabel *m_noMatch;
    QVBoxLayout *m_emptyHost = nullptr;
    QWidget *m_empty = nullptr;
    QList<PortfolioGroup *> m_groups;
    QStringList m_groupKeys; // m_groups' keys, in order
    // Bumped when the tenders, leads or the leads' action change, so no pipeline row outlives the
    // data it was made from; project rows are checked one by one instead, so a status or period
    // change keeps those it leaves unchanged.
    quint64 m_pipelineGeneration = 0;
};

} // namespace pellorin::dashboard
