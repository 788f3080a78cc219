#pragma once

#include "features/cvr/presentation/cvr_page/cvr_page_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::cvr {

class CvrSectionGrid;

// The dialogs the grid's cells open for a line; one not given does nothing.
struct CvrGridOpeners {
    std::function<void(const QString &lineId)> costHistory;
    std::function<void(const QString &lineId)> budgetAdjustments;
    std::function<void(const QString &lineId)> clientVariations;
};

// The record's lines by id, the first of an id first; looked up once per refresh for every panel.
QHash<QString, const CvrCostLine *> cvrLinesById(const CvrRecord &record);

// One summary of the live CVR: its heading, totals and actions, then its lines in a register grid
// whose description column stays in place while the figures scroll sideways. The grid's rows are
// kept by line id, so an edit in progress, the current cell and the sideways scroll stay with their
// line when lines are added, removed or reordered; a line whose line, context and placeholder are
// unchanged keeps its row as it was, figures and all, so that one edit reworks only the rows it
// changes. The grid's header carries the column groups, the columns' help and the description's
// mark. A vertical wheel over the grid scrolls the page.
class CvrSectionPanel : public QWidget {
    Q_OBJECT

public:
    CvrSectionPanel(CvrPageState *state, CvrGridOpeners openers, int rowHeight, QWidget *parent = nullptr);

    // `minimumColumn` is the record's figure column width, measured once per refresh for all
    // panels, and `lines` the record's lines by id. `contextsChanged` false says that every line's
    // context reads as it did at the last refresh (sameCvrLineContexts), so only the rows of changed
    // lines are worked out again.
    void refresh(const CvrSectionPanelModel &model, double minimumColumn,
                 const QHash<QString, const CvrCostLine *> &lines, bool contextsChanged = true);
    // The same, looking the record's lines up itself.
    void refresh(const CvrSectionPanelModel &model, double minimumColumn);

    QMenu *optionsMenu() const { return m_menu; }
    CvrSectionGrid *grid() const { return m_grid; }
    const CvrSectionPanelModel &model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();

    QPointer<CvrPageState> m_state;
    CvrGridOpeners m_openers;
    CvrSectionPanelModel m_model;
    double m_minimumColumn = 180;

    QWidget *m_accent = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_detail = nullptr;
    QToolButton *m_options = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_moveUp = nullptr;
    QAction *m_moveDown = nullptr;
    PellorinButton *m_addLine = nullptr;
    QLabel *m_budget = nullptr;
    QLabel *m_forecast = nullptr;
    QLabel *m_variance = nullptr;
    PellorinButton *m_checkTrades = nullptr;
    PellorinButton *m_copyPrelims = nullptr;
    QLabel *m_empty = nullptr;
    CvrSectionGrid *m_grid = nullptr;
};

// The fourteen guide entries, collapsed at first, laid out three, two or one to a row by width.
class CvrColumnGuide : public QWidget {
    Q_OBJECT

public:
    explicit CvrColumnGuide(QWidget *parent = nullptr);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();
    QWidget *m_body = nullptr;
    QList<QWidget *> m_cards;
    QToolButton *m_toggle = nullptr;
    int m_columns = 1;
};

} // namespace pellorin::cvr
