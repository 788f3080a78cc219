/*
 * Shows one week of labour as a card per project, with a row of seven day buttons for each site
 * manager line and operative. Data runs downwards: the board's refresh gives each project of the
 * week to a card, and the card gives each manager line and assignment to a row. Edits run the
 * other way: a row changes no stored data itself but passes the press or typed text to the
 * TeamSheetController that all three classes share. Cards and rows are kept by key between
 * refreshes, so a widget still needed is filled again rather than rebuilt.
 */
#include "features/programme/presentation/team_sheet_board.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/programme/data/programme_logging.h"
#include "features/programme/presentation/team_sheet_comment_field.h"
#include "features/programme/presentation/team_sheet_controller.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace {

const char *const boardDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The kind keeps managers and operatives apart in one hash: "manager:X" and "person:X" are
// different rows even when the text after the colon is the same.
QString boardRowKey(const QString &kind, const QString &id) { return kind + QLatin1Char(':') + id; }

// A row or card no longer shown goes once the event that changed the week has been handled: the
// press that removed it may still be running inside it.
template<typename W>
void retire(const QHash<QString, W *> &stale) {
    for (W *widget : stale) {
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace

// Builds the row empty and once only. showAssignment or showManager then fills it, and can do so
// again on the same widgets, so lasting connections belong here and not in those two.
TeamSheetBoardRow::TeamSheetBoardRow(TeamSheetController *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetBoardRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    auto *who = new QVBoxLayout;
    m_name = roleLabel(QString(), QStringLiteral("primary"), false);
    m_trade = roleLabel(QString(), QStringLiteral("muted"), false);
    who->addWidget(m_name);
    who->addWidget(m_trade);
    auto *whoBox = new QWidget;
    whoBox->setLayout(who);
    whoBox->setFixedWidth(220);
    row->addWidget(whoBox);
    // Days run from 1 for Monday to 7 for Sunday, while m_days and boardDayNames count from 0.
    // Wednesday is day 3, kept at index 2.
    for (int day = 1; day <= 7; ++day) {
        auto *cell = new QToolButton;
        cell->setObjectName(QStringLiteral("teamSheetDay%1").arg(day));
        cell->setToolTip(QString::fromLatin1(boardDayNames[day - 1]));
        cell->setFixedSize(40, 32);
        setStyleRole(cell, "cell", QStringLiteral("teamSheetDay"));
        cell->setFocusPolicy(Qt::StrongFocus);
        connect(cell, &QToolButton::clicked, this, [this, day] { dayPressed(day); });
        m_days << cell;
        row->addWidget(cell);
    }
    m_hours = new LabourCommentField({QString(), QStringLiteral("Standard"), false, 40, true, {}});
    m_hours->setObjectName(QStringLiteral("teamSheetHours"));
    m_hours->setFixedWidth(120);
    row->addWidget(m_hours);
    m_comments = new LabourCommentField({QString(), QStringLiteral("Add comment"), true, 400, true, {}});
    m_comments->setObjectName(QStringLiteral("teamSheetComments"));
    row->addWidget(m_comments, 1);
    m_move = symbolButton(QStringLiteral("swap_horiz"), QStringLiteral("Move to another project"));
    m_move->setObjectName(QStringLiteral("teamSheetMoveRow"));
    m_move->setPopupMode(QToolButton::InstantPopup);
    // The row's buttons take focus when pressed, so a field being typed in saves first.
    m_move->setFocusPolicy(Qt::StrongFocus);
    m_move->setMenu(new QMenu(m_move));
    // Filling the menu just before it opens means it lists the week's projects as they are then,
    // not as they were when the row was built.
    connect(m_move->menu(), &QMenu::aboutToShow, this, [this] { fillMoveMenu(); });
    row->addWidget(m_move);
    m_remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove from project"));
    m_remove->setObjectName(QStringLiteral("teamSheetRemoveRow"));
    m_remove->setFocusPolicy(Qt::StrongFocus);
    // Reads m_assignment at the moment of the press, so it acts on the row's latest content. A
    // manager line leaves m_assignment empty and nothing is removed.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_sheet && m_assignment) {
            async::detach(m_sheet->removeAssignment(*m_assignment), m_sheet, lcProgramme);
        }
    });
    row->addWidget(m_remove);
}

void TeamSheetBoardRow::showAssignment(const TeamSheetAssignment &row, const MasterProgrammeProjectRow &project) {
    m_assignment = row;
    // After either show method exactly one of m_assignment and m_line is set. The day and move
    // handlers choose their controller call by that, so setting one must clear the other.
    m_line.reset();
    m_project = project;
    m_name->setText(row.operativeName);
    m_trade->setText(row.jobDescription);
    const bool editable = m_sheet && m_sheet->canEdit();
    const QList<ResourceLeavePeriod> leave = m_sheet ? m_sheet->leave() : QList<ResourceLeavePeriod>();
    const QDate weekStart = m_sheet ? m_sheet->weekStart() : QDate();
    const TeamSheetDaySet annual = teamsheet::detail::assignmentLeaveDays(row, leave, weekStart);
    const TeamSheetDaySet sick = teamsheet::detail::assignmentSickLeaveDays(row, leave, weekStart);
    for (int day = 1; day <= 7; ++day) {
        QString text;
        // The first match wins: sick leave, annual leave, night, day. If day 3 is in both sick and
        // row.days the cell reads "SL", and a day in both nightDays and days reads "N".
        if (sick.contains(day)) {
            text = QStringLiteral("SL");
        } else if (annual.contains(day)) {
            text = QStringLiteral("AL");
        } else if (row.nightDays.contains(day)) {
            text = QStringLiteral("N");
        } else if (row.days.contains(day)) {
            text = QStringLiteral("D");
        }
        m_days.at(day - 1)->setText(text);
        // A leave day cannot be toggled here even when the sheet is editable, since the leave
        // comes from the sheet's leave list and not from this assignment.
        m_days.at(day - 1)->setEnabled(editable && !sick.contains(day) && !annual.contains(day));
    }
    // The two save actions hold their own copy of the assignment, so typed text goes to the row it
    // was typed for. They are set afresh on each call to carry the latest copy.
    const TeamSheetAssignment shown = row;
    m_hours->setInitialText(row.workingHours);
    m_comments->setInitialText(row.comments);
    m_hours->setSaveAction([this, shown](const QString &text) {
        if (m_sheet) {
            async::detach(m_sheet->updateAssignmentWorkingHours(shown, text), m_sheet, lcProgramme);
        }
    });
    m_comments->setSaveAction([this, shown](const QString &text) {
        if (m_sheet) {
            async::detach(m_sheet->updateAssignmentComments(shown, text), m_sheet, lcProgramme);
        }
    });
    m_hours->setEditable(editable);
    m_comments->setEditable(editable);
    m_move->setEnabled(editable);
    // Brings the button back if this widget last showed a manager, as showManager hides it.
    m_remove->setVisible(true);
    m_remove->setEnabled(editable);
}

// The manager counterpart of showAssignment. The line itself comes from the project, and row is
// the stored week for it, which may not exist yet. Leave is not looked up here, so cells show only
// "N", "D" or nothing.
void TeamSheetBoardRow::showManager(const SiteManagerDisplay &line, const std::optional<TeamSheetAssignment> &row,
                                    const MasterProgrammeProjectRow &project) {
    m_assignment.reset();
    m_line = line;
    m_project = project;
    m_name->setText(line.label);
    m_trade->setText(QStringLiteral("Site Manager"));
    // The placeholder is recognised by its exact text, so this literal must match the name given
    // to a line without a manager. Such a line has its hours, comments and move button switched
    // off below.
    const bool assigned = line.name != QLatin1String("Not assigned");
    const bool editable = m_sheet && m_sheet->canEdit();
    // With nothing stored the line shows the default weekdays as "D", no nights, and blank hours
    // and comments. This is display only; nothing is written until the user edits.
    const TeamSheetDaySet days = row ? row->days : TeamSheetDaySet::weekdays();
    const TeamSheetDaySet nights = row ? row->nightDays : TeamSheetDaySet();
    for (int day = 1; day <= 7; ++day) {
        QString text;
        if (nights.contains(day)) {
            text = QStringLiteral("N");
        } else if (days.contains(day)) {
            text = QStringLiteral("D");
        }
        m_days.at(day - 1)->setText(text);
        m_days.at(day - 1)->setEnabled(editable);
    }
    m_hours->setInitialText(row ? row->workingHours : QString());
    m_comments->setInitialText(row ? row->comments : QString());
    const SiteManagerDisplay shownLine = line;
    const MasterProgrammeProjectRow shownProject = project;
    // Saves pass the line and project instead of an assignment, because a manager may have no
    // stored row to update.
    m_hours->setSaveAction([this, shownLine, shownProject](const QString &text) {
        if (m_sheet) {
            async::detach(m_sheet->updateSiteManagerWorkingHours(shownLine, shownProject, text), m_sheet, lcProgramme);
        }
    });
    m_comments->setSaveAction([this, shownLine, shownProject](const QString &text) {
        if (m_sheet) {
            async::detach(m_sheet->updateSiteManagerComments(shownLine, shownProject, text), m_sheet, lcProgramme);
        }
    });
    m_hours->setEditable(editable && assigned);
    m_comments->setEditable(editable && assigned);
    m_move->setEnabled(editable && assigned);
    m_remove->setVisible(false);
}

// Takes days 1 to 7. For any other number value() yields a null pointer, so 0 or 8 gives an empty
// string and dayCell gives null.
QString TeamSheetBoardRow::dayText(int day) const {
    return m_days.value(day - 1) ? m_days.at(day - 1)->text() : QString();
}

QToolButton *TeamSheetBoardRow::dayCell(int day) const { return m_days.value(day - 1); }

// Leaves the cell's text alone: the new letter appears when the row is next shown with the changed
// data. A row not yet filled does nothing.
void TeamSheetBoardRow::dayPressed(int day) {
    if (!m_sheet) {
        return;
    }
    if (m_assignment) {
        async::detach(m_sheet->toggleAssignmentDay(*m_assignment, day), m_sheet, lcProgramme);
    } else if (m_line) {
        async::detach(m_sheet->toggleSiteManagerDay(*m_line, m_project, day), m_sheet, lcProgramme);
    }
}

void TeamSheetBoardRow::fillMoveMenu() {
    QMenu *menu = m_move->menu();
    menu->clear();
    if (!m_sheet) {
        return;
    }
    for (const MasterProgrammeProjectRow &target : m_sheet->weekProjects()) {
        // The row's own project is no move target, so the menu stays empty when it is the only one
        // in the week.
        if (target.project.id == m_project.project.id) {
            continue;
        }
        // The target is captured by value because the loop's reference is gone by the time an
        // entry is picked.
        menu->addAction(literalText(target.project.projectName), this, [this, target] {
            if (!m_sheet) {
                return;
            }
            if (m_assignment) {
                async::detach(m_sheet->moveAssignmentToProject(*m_assignment, target), m_sheet, lcProgramme);
            } else if (m_line) {
                async::detach(m_sheet->moveSiteManagerToProject(m_line->name, m_project, target), m_sheet, lcProgramme);
            }
        });
    }
}

TeamSheetProjectCard::TeamSheetProjectCard(TeamSheetController *sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetProjectCard"));
    setStyleRole(this, "surface", QStringLiteral("teamSheetCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    m_title = headingLabel(QString());
    m_details = roleLabel(QString(), QStringLiteral("muted"));
    column->addWidget(m_title);
    column->addWidget(m_details);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(space::tight);
    column->addLayout(m_rowsLayout);
    m_empty = roleLabel(QStringLiteral("Drag site operatives here to allocate labour."), QStringLiteral("muted"));
    column->addWidget(m_empty);
}

// Fills the heading, then matches the row widgets to the week's data. Without a sheet only the
// heading changes and the rows stay as they were.
void TeamSheetProjectCard::showProject(const MasterProgrammeProjectRow &project) {
    m_projectId = project.project.id;
    m_title->setText(project.project.projectName);
    QStringList details;
    // Either detail may be unset or empty. Skipping both cases means one detail alone is shown
    // without a stray separator, and the label is hidden when there is none.
    if (project.project.jobNumber && !project.project.jobNumber->isEmpty()) {
        details << *project.project.jobNumber;
    }
    if (project.project.siteAddress && !project.project.siteAddress->isEmpty()) {
        details << *project.project.siteAddress;
    }
    m_details->setText(details.join(QStringLiteral(" · ")));
    m_details->setVisible(!details.isEmpty());
    if (!m_sheet) {
        return;
    }
    const QList<TeamSheetAssignment> &shown = m_sheet->shownAssignments();
    QStringList order;
    QHash<QString, TeamSheetBoardRow *> kept;
    // Moves a row from m_rows to kept, or makes a new one, and notes its place in order. What is
    // still in m_rows afterwards is what the week no longer has.
    const auto take = [this, &kept, &order](const QString &key) {
        TeamSheetBoardRow *row = m_rows.take(key);
        if (!row) {
            row = new TeamSheetBoardRow(m_sheet, this);
        }
        kept.insert(key, row);
        order << key;
        return row;
    };
    for (const SiteManagerDisplay &line :
         teamsheet::detail::siteManagerLines(project, m_sheet->allMembers(), m_sheet->weekStart())) {
        std::optional<TeamSheetAssignment> stored;
        // A manager's stored week sits among the ordinary assignments under an operative id made
        // from the project id and the manager's name. If several match, the last is used.
        const QString operativeId = siteManagerScheduleId(project.project.id, line.name);
        for (const TeamSheetAssignment &row : shown) {
            if (row.projectId == project.project.id && row.operativeId == operativeId) {
                stored = row;
            }
        }
        take(boardRowKey(QStringLiteral("manager"), line.name))->showManager(line, stored, project);
    }
    int people = 0;
    for (const TeamSheetAssignment &row : shown) {
        // Manager schedules are left out here because they were already shown through their
        // manager lines above; otherwise they would appear twice.
        if (row.projectId != project.project.id || isSiteManagerSchedule(row)) {
            continue;
        }
        take(boardRowKey(QStringLiteral("person"), row.operativeId))->showAssignment(row, project);
        ++people;
    }
    // Must come after all the takes and before m_rows is replaced. With rows A and B before and B
    // and C now, B was taken and C made, so only A is left to retire.
    retire(m_rows);
    m_rows = kept;
    // The hash has no order, so each row is taken out of the layout and added again at the end,
    // which leaves them in the order they were gathered: managers first, then operatives.
    for (const QString &key : order) {
        m_rowsLayout->removeWidget(m_rows.value(key));
        m_rowsLayout->addWidget(m_rows.value(key));
    }
    // Manager lines do not count, so the hint stays visible on a card that has only a manager.
    m_empty->setVisible(people == 0);
}

// Reads the layout rather than m_rows because only the layout knows the order on screen.
QList<TeamSheetBoardRow *> TeamSheetProjectCard::rows() const {
    QList<TeamSheetBoardRow *> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto *row = qobject_cast<TeamSheetBoardRow *>(m_rowsLayout->itemAt(i)->widget())) {
            rows << row;
        }
    }
    return rows;
}

TeamSheetProjectBoard::TeamSheetProjectBoard(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetProjectBoard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    m_empty = roleLabel(QStringLiteral("No projects scheduled this week"), QStringLiteral("muted"));
    column->addWidget(m_empty);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(space::items);
    column->addLayout(m_cardsLayout);
    column->addStretch(1);
}

// Works on cards as showProject does on rows, keyed by project id. The constructor makes no cards,
// so the board has none until the first call, and a call without a sheet changes nothing.
void TeamSheetProjectBoard::refresh() {
    if (!m_sheet) {
        return;
    }
    QHash<QString, TeamSheetProjectCard *> kept;
    QStringList order;
    for (const MasterProgrammeProjectRow &project : m_sheet->weekProjects()) {
        TeamSheetProjectCard *card = m_cards.take(project.project.id);
        if (!card) {
            card = new TeamSheetProjectCard(m_sheet, this);
        }
        card->showProject(project);
        kept.insert(project.project.id, card);
        order << project.project.id;
    }
    // Only cards of projects that have left the week remain in m_cards here, as those still
    // scheduled were taken out in the loop.
    retire(m_cards);
    m_cards = kept;
    // Adding the cards again in turn makes them follow the order of weekProjects, even when a kept
    // card has changed place.
    for (const QString &id : order) {
        m_cardsLayout->removeWidget(m_cards.value(id));
        m_cardsLayout->addWidget(m_cards.value(id));
    }
    m_empty->setVisible(order.isEmpty());
}

} // namespace pellorin
