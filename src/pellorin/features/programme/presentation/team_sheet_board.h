#pragma once

#include "features/programme/domain/master_programme_row.h"
#include "features/programme/domain/team_sheet_assignment.h"
#include "features/programme/domain/team_sheet_calculations.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

class LabourCommentField;
class TeamSheetController;

// One row of a project card: a site manager's line or a person's placement, with a cell per day
// (tapping cycles it), the hours and comment fields, and the buttons that move or remove the row.
// A row stays one widget across rebuilds (keyed by project and person), so a field being typed in
// keeps its text and its focus.
class TeamSheetBoardRow : public QWidget {
    Q_OBJECT

public:
    TeamSheetBoardRow(TeamSheetController *sheet, QWidget *parent = nullptr);

    // A person's placement on `project`.
    void showAssignment(const TeamSheetAssignment &row, const MasterProgrammeProjectRow &project);
    // A site manager's line of `project` and its stored row, if any.
    void showManager(const SiteManagerDisplay &line, const std::optional<TeamSheetAssignment> &row,
                     const MasterProgrammeProjectRow &project);

    // What the day's cell shows: "D", "N", "AL", "SL" or "".
    QString dayText(int day) const;
    QToolButton *dayCell(int day) const;
    LabourCommentField *hoursField() const { return m_hours; }
    LabourCommentField *commentField() const { return m_comments; }
    QToolButton *moveButton() const { return m_move; }
    QToolButton *removeButton() const { return m_remove; }

private:
    void fillMoveMenu();
    void dayPressed(int day);

    QPointer<TeamSheetController> m_sheet;
    std::optional<TeamSheetAssignment> m_assignment;
    std::optional<SiteManagerDisplay> m_line;
    MasterProgrammeProjectRow m_project;
    QLabel *m_name;
    QLabel *m_trade;
    QList<QToolButton *> m_days;
    LabourCommentField *m_hours;
    LabourCommentField *m_comments;
    QToolButton *m_move;
    QToolButton *m_remove;
};

// A project of the week: its name, job number and site, its site-manager lines and its people.
class TeamSheetProjectCard : public QFrame {
    Q_OBJECT

public:
    TeamSheetProjectCard(TeamSheetController *sheet, QWidget *parent = nullptr);
    void showProject(const MasterProgrammeProjectRow &project);
    QList<TeamSheetBoardRow *> rows() const;
    const QString &projectId() const { return m_projectId; }

private:
    QPointer<TeamSheetController> m_sheet;
    QString m_projectId;
    QLabel *m_title;
    QLabel *m_details;
    QLabel *m_empty;
    QVBoxLayout *m_rowsLayout;
    QHash<QString, TeamSheetBoardRow *> m_rows;
};

// The week's project cards, one per project, in the week's order.
class TeamSheetProjectBoard : public QWidget {
    Q_OBJECT

public:
    explicit TeamSheetProjectBoard(TeamSheetController *sheet, QWidget *parent = nullptr);
    void refresh();
    TeamSheetProjectCard *card(const QString &projectId) const { return m_cards.value(projectId); }

private:
    QPointer<TeamSheetController> m_sheet;
    QVBoxLayout *m_cardsLayout;
    QLabel *m_empty;
    QHash<QString, TeamSheetProjectCard *> m_cards;
};

} // namespace pellorin
