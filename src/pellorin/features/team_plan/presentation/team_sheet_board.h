#pragma once

#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/programme/domain/team_sheet_calculations.h"
#include "features/team_plan/presentation/team_sheet_day_cell.h"

#include <QFrame>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMimeData;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class FlowLayout;
} // namespace pellorin

namespace pellorin::team_plan {

class LabourCommentField;
class TeamSheetController;

// The centred mark, bold title and message of an empty board or pool.
class TeamSheetEmptyMessage : public QWidget {
    Q_OBJECT

public:
    TeamSheetEmptyMessage(const QString &symbol, QWidget *parent = nullptr);
    void setMessage(const QString &title, const QString &message);
    QString title() const;
    QString message() const;

private:
    QLabel *m_title;
    QLabel *m_message;
};

// Day -> how many project rows of a person claim it, per person (site-manager rows and the
// training and sick-leave rows aside): two or more make a split day.
QHash<QString, QMap<int, int>> teamSheetBoardAllocationCounts(const QList<TeamSheetAssignment> &weekAssignments);
// The allowance strip's pills, "Groundworker: 3", by name in character-code order.
QStringList teamSheetAllowancePills(const QMap<QString, int> &allowance);

// One row of a project card: a site manager's line or a person's placement, with a painted cell per
// day, the hours and comment fields, and for a person the drag handle and the remove button. A row
// stays one widget across rebuilds (keyed by project and person), so a field being typed in keeps its
// text and its focus. An editor drags a person's row, or a named manager's line, to another card,
// or moves it from the row's context menu (the Menu key or Shift+F10 on the focused row).
//
// A busy week holds hundreds of rows, most of them out of view: a row keeps what it shows and makes
// its cells and fields only when it is built, which the board does as the row comes near the view
// (and any accessor of a part does at once). Until then it is an empty row of its own tint and height.
class TeamSheetBoardRow : public QWidget {
    Q_OBJECT

public:
    TeamSheetBoardRow(TeamSheetController *sheet, QWidget *parent = nullptr);

    // A person's placement on `project`; `counts` is the person's allocation count per day.
    void showAssignment(const TeamSheetAssignment &row, const MasterProgrammeProjectRow &project,
                        const QMap<int, int> &counts);
    // A site manager's line of `project` and its stored schedule, if any.
    void showManager(const SiteManagerDisplay &line, const std::optional<TeamSheetAssignment> &row,
                     const MasterProgrammeProjectRow &project);

    bool isBuilt() const { return m_trade != nullptr; }
    // Makes the row's cells and fields, shown and laid out at once; nothing when they exist.
    void build();
    // The height an unbuilt row takes: that of a built one.
    void setPlaceholderHeight(int height);
    QSize sizeHint() const override;

    bool isManagerRow() const { return m_line.has_value(); }
    bool isDraggable() const;
    const std::optional<TeamSheetAssignment> &assignment() const { return m_assignment; }
    QString nameText() const;
    QString patternText() const;
    const TeamSheetCellLook &dayLook(int day) const;
    TeamSheetDayCell *dayCell(int day) const;
    LabourCommentField *hoursField() const;
    LabourCommentField *commentField() const;
    QWidget *dragHandle() const;
    QToolButton *removeButton() const;
    // What a drag of this row carries; null when the row cannot be dragged.
    QMimeData *dragData() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The row with its parts: what reads a part builds the row first.
    TeamSheetBoardRow *built() const;
    void makeParts();
    // What the row shows put on its parts.
    void applyAssignment();
    void applyManager();
    void dayPressed(int day);
    // What a drag of this row would place, offered as a menu at `globalPos`.
    void popUpPlacementMenu(QPoint globalPos);

    QPointer<TeamSheetController> m_sheet;
    std::optional<TeamSheetAssignment> m_assignment;
    std::optional<SiteManagerDisplay> m_line;
    // A manager line's stored schedule, and a person's allocation count per day.
    std::optional<TeamSheetAssignment> m_schedule;
    QMap<int, int> m_counts;
    MasterProgrammeProjectRow m_project;
    std::optional<QPoint> m_pressedAt;
    int m_placeholderHeight = 0;
    QLabel *m_trade = nullptr;
    QLabel *m_worker = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_pattern = nullptr;
    QList<TeamSheetDayCell *> m_days;
    LabourCommentField *m_hours = nullptr;
    LabourCommentField *m_comments = nullptr;
    QWidget *m_handle = nullptr;
    QToolButton *m_remove = nullptr;
};

// A project of the week: its band with name, job number and site, its costed labour allowance, and
// the table of its site-manager lines and people, laid at the card's width but never under 1160
// (narrower, it scrolls sideways). An editor drops a person, a person's row or a manager's line on it.
class TeamSheetProjectCard : public QFrame {
    Q_OBJECT

public:
    TeamSheetProjectCard(TeamSheetController *sheet, QWidget *parent = nullptr);
    void showProject(const MasterProgrammeProjectRow &project, const QMap<QString, int> &allowance,
                     const QHash<QString, QMap<int, int>> &counts);
    QList<TeamSheetBoardRow *> rows() const;
    const QString &projectId() const { return m_project.project.id; }
    QString detailsText() const;
    QStringList allowancePills() const;
    bool dropHighlighted() const { return m_dropHover; }
    QLabel *emptyAllowance() const { return m_noAllowance; }
    QLabel *emptyRows() const { return m_empty; }
    // The height its rows take before they are built.
    void setRowHeight(int height);

Q_SIGNALS:
    // The card moved or changed size: rows may have come into view.
    void placed();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool accepts(const QMimeData *data) const;
    void setDropHover(bool hover);

    QPointer<TeamSheetController> m_sheet;
    MasterProgrammeProjectRow m_project;
    QWidget *m_band;
    QLabel *m_title;
    QLabel *m_details;
    QLabel *m_dropChip;
    QWidget *m_pills;
    FlowLayout *m_pillsLayout;
    QLabel *m_noAllowance;
    QLabel *m_empty;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, TeamSheetBoardRow *> m_rows;
    int m_rowHeight = 0;
    bool m_dropHover = false;
};

// The week's project cards, one per project, in the week's order; a panel saying so when the week
// has none.
class TeamSheetProjectBoard : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetProjectBoard(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();
    TeamSheetProjectCard *card(const QString &projectId) const { return m_cards.value(projectId); }
    QList<TeamSheetProjectCard *> cards() const;
    QWidget *emptyPanel() const { return m_emptyPanel; }
    TeamSheetEmptyMessage *emptyMessage() const { return m_empty; }
    // Builds the rows in view, or within a view's height above or below it.
    void buildRowsInView();
    // The same once the layouts now pending have run.
    void buildRowsInViewSoon();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Rows not built yet take the height a built one has, measured once one is on screen.
    void measureRowHeight();

    QPointer<TeamSheetController> m_sheet;
    QVBoxLayout *m_cardsLayout;
    QWidget *m_emptyPanel;
    TeamSheetEmptyMessage *m_empty;
    QHash<QString, TeamSheetProjectCard *> m_cards;
    int m_rowHeight = 0;
    bool m_buildQueued = false;
};

} // namespace pellorin::team_plan
