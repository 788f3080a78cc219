#pragma once

#include "features/cvr/presentation/cvr_page/cvr_page_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

class CvrLineRow;
class CvrFollowingField;
class PellorinButton;

// The dialogs the grid's cells open for a line; one not given does nothing.
struct CvrGridOpeners {
    std::function<void(const QString &lineId)> costHistory;
    std::function<void(const QString &lineId)> budgetAdjustments;
    std::function<void(const QString &lineId)> clientVariations;
};

// The record's lines by id, the first of an id first; looked up once per refresh for every panel.
QHash<QString, const CvrCostLine *> cvrLinesById(const CvrRecord &record);

// One summary of the live CVR: its heading, totals and actions, then a table whose description
// column stays in place while the figures scroll sideways. Rows are kept by line id and are reused,
// added, removed or moved on a refresh, never rebuilt wholesale, so that a field keeps its text,
// focus and caret with its line. A line's row is built only when it comes within half a view of
// what the page shows (until then a light placeholder of the row's height holds its place in both
// columns), and a built row is reworked only when what it shows changed. A vertical wheel over the
// figures scrolls the page.
class CvrSectionPanel : public QWidget {
    Q_OBJECT

public:
    CvrSectionPanel(CvrPageState *state, CvrGridOpeners openers, int rowHeight, QWidget *parent = nullptr);

    // `minimumColumn` is the record's figure column width, measured once per refresh for all
    // panels, and `lines` the record's lines by id.
    void refresh(const CvrSectionPanelModel &model, double minimumColumn,
                 const QHash<QString, const CvrCostLine *> &lines);
    // The same, looking the record's lines up itself.
    void refresh(const CvrSectionPanelModel &model, double minimumColumn);

    QMenu *optionsMenu() const { return m_menu; }
    QScrollArea *figuresArea() const { return m_figures; }
    // The row of a line, built now if it was not yet; null for a line the panel does not show.
    CvrLineRow *rowOf(const QString &lineId);
    // How many of the shown lines have their row built.
    int builtRowCount() const;
    const CvrSectionPanelModel &model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct LineWidgets {
        QWidget *frozen = nullptr;
        CvrFollowingField *description = nullptr;
        QToolButton *remove = nullptr;
        CvrLineRow *row = nullptr;
    };
    // One shown line: its places in the two columns, placeholders until it is built.
    struct LineSlot {
        QWidget *frozen = nullptr;
        QWidget *figures = nullptr;
        CvrFollowingField *description = nullptr; // once built
        CvrLineRow *row = nullptr;                // once built
        // The description the field was last left showing, unfocused; none to look again.
        std::optional<QString> shownDescription;
        QString shownPlaceholder;
    };
    void buildTable();
    LineWidgets makeLine(const CvrCostLine &line);
    QWidget *makePlaceholder() const;
    void buildLine(LineSlot &slot, const CvrCostLine &line);
    void refreshLine(LineSlot &slot, const CvrCostLine &line);
    void placeLines(const QStringList &order);
    void applyColumns();
    // Builds the rows whose places are in or near the view.
    void buildLinesInView();
    void scheduleBuild();
    void watchAncestors();

    QPointer<CvrPageState> m_state;
    CvrGridOpeners m_openers;
    int m_rowHeight;
    CvrSectionPanelModel m_model;
    double m_minimumColumn = 180;
    double m_columnWidth = 0;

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
    QWidget *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_frozen = nullptr;
    QVBoxLayout *m_frozenRows = nullptr;
    QScrollArea *m_figures = nullptr;
    QWidget *m_figuresBlock = nullptr;
    QVBoxLayout *m_figureRows = nullptr;
    QList<QWidget *> m_groupCells;
    QList<QWidget *> m_headerCells;
    QHash<QString, LineSlot> m_lines;
    QStringList m_order;
    QList<QPointer<QWidget>> m_watched;
    bool m_buildScheduled = false;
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

} // namespace pellorin
