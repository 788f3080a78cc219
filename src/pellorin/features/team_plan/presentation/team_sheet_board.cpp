/*
 * Draws the week's projects as cards, each with a grid row per site manager and per assigned
 * person, and passes edits, drags and menu choices to the controller. A refresh runs from board to
 * card to row and reuses widgets by key, so only what left the week is retired. Rows start as
 * empty placeholders holding just their data; the board builds their fields when they come near
 * the visible area, then uses a built row's height for the placeholders that remain. Moves,
 * resizes and shows queue that check again through a zero timer.
 */
#include "features/team_plan/presentation/team_sheet_board.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/programme/data/programme_logging.h"
#include "features/team_plan/presentation/team_sheet_comment_field.h"
#include "features/team_plan/presentation/team_sheet_controller.h"
#include "features/team_plan/presentation/team_sheet_drag.h"
#include "features/team_plan/presentation/team_sheet_placement_menu.h"
#include "core/theme/team_sheet_palette.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_sideways_scroll.h"
#include "features/team_plan/presentation/team_sheet_row_lists.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::team_plan {

namespace {

// The grid shared by the column header and both kinds of row; NAME takes what is left.
constexpr int boardTradeColumn = 140;
constexpr int boardPatternColumn = 120;
constexpr int boardHoursColumn = 130;
constexpr int boardDayColumn = 46;
constexpr int boardCommentsColumn = 210;
constexpr int boardActionsColumn = 68;
// The fixed columns add up to 140 + 120 + 130 + 7 × 46 + 210 + 68 = 990, so at this width 170 is
// left for the name. Widening a column takes from the name unless this grows too.
constexpr int boardTableMinimumWidth = 1160;
// A dragged row's image.
constexpr int rowDragImageWidth = 1120;
constexpr qreal rowDragOpacity = 0.3;

// Compared with a manager line's name to recognise a project without a site manager. Such a line
// cannot be dragged, and its hours and comments cannot be edited.
const QString notAssigned = QStringLiteral("Not assigned");

// The kind in front, as in "person:7", keeps a manager's name and a person's id apart in the one
// hash of rows.
QString boardRowKey(const QString &kind, const QString &id) { return kind + QLatin1Char(':') + id; }

// A row or card no longer shown goes once the event that changed the week has been handled: the
// press (or drop) that removed it may still be running inside it.
template<typename W>
void retire(const QHash<QString, W *> &stale) {
    for (W *widget : stale) {
        // Hidden at once, since deleteLater() leaves the widget alive until control is back in the
        // event loop.
        widget->hide();
        widget->deleteLater();
    }
}

// Header and rows both build their fixed columns with this, which keeps them aligned. With a null
// `content` the cell is still made at full width, either to stay blank or to be filled through its
// layout afterwards.
QWidget *boardGridCell(QWidget *content, int width) {
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(space::tight, space::none, space::tight, space::none);
    layout->setSpacing(space::tight);
    if (content) {
        layout->addWidget(content);
    }
    return box;
}

QHBoxLayout *boardGridLine(QWidget *row) {
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(space::none, space::tight, space::none, space::tight);
    line->setSpacing(space::none);
    return line;
}

QLabel *boardGlyph(const QString &symbol, int size) {
    auto *label = new QLabel(materialSymbol(symbol));
    label->setFont(materialSymbolFont(size));
    return label;
}

// Text made only of spaces counts as absent and gives the fallback.
QString boardTrimmedOr(const std::optional<QString> &value, const QString &fallback) {
    const QString text = value.value_or(QString()).trimmed();
    return text.isEmpty() ? fallback : text;
}

} // namespace

// Counts each person's allocations by day over the whole week. `people` is gathered from all rows
// but the counting sees only `projectRows`, so somebody who has just training, sickness or a
// site-manager schedule still gets an entry, and those rows never add to a count.
QHash<QString, QMap<int, int>> teamSheetBoardAllocationCounts(const QList<TeamSheetAssignment> &weekAssignments) {
    const QString training = QString::fromLatin1(team_plan::trainingProjectId);
    const QString sick = QString::fromLatin1(team_plan::sickLeaveProjectId);
    QList<TeamSheetAssignment> projectRows;
    QStringList people;
    for (const TeamSheetAssignment &row : weekAssignments) {
        if (!people.contains(row.operativeId)) {
            people << row.operativeId;
        }
        if (!isSiteManagerSchedule(row) && row.projectId != training && row.projectId != sick) {
            projectRows << row;
        }
    }
    QHash<QString, QMap<int, int>> counts;
    for (const QString &person : people) {
        counts.insert(person, teamSheetAllocationCountsFor(projectRows, person));
    }
    return counts;
}

// An entry of "Joiner" with 2 becomes "Joiner: 2". Entries of zero are not dropped, so the list is
// empty only when the allowance is.
QStringList teamSheetAllowancePills(const QMap<QString, int> &allowance) {
    QStringList pills;
    // A QMap keeps its keys in QString order, which is character-code order.
    for (auto it = allowance.constBegin(); it != allowance.constEnd(); ++it) {
        pills << it.key() + QStringLiteral(": ") + QString::number(it.value());
    }
    return pills;
}

// Both labels start blank, so setMessage() has to be called before the panel says anything.
TeamSheetEmptyMessage::TeamSheetEmptyMessage(const QString &symbol, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::related);
    QLabel *mark = boardGlyph(symbol, 40);
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    m_title = headingLabel(QString());
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_message = roleLabel(QString(), QStringLiteral("muted"));
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
}

void TeamSheetEmptyMessage::setMessage(const QString &title, const QString &message) {
    m_title->setText(title);
    m_message->setText(message);
}

QString TeamSheetEmptyMessage::title() const { return m_title->text(); }
QString TeamSheetEmptyMessage::message() const { return m_message->text(); }

// Makes no child widgets: until build() runs the row is just its data and a placeholder height,
// which keeps a long week cheap to show.
TeamSheetBoardRow::TeamSheetBoardRow(TeamSheetController *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetBoardRow"));
}

// The accessors for a row's parts go through here, because the part pointers are only usable after
// makeParts(). Even reading a name can therefore create the whole row.
TeamSheetBoardRow *TeamSheetBoardRow::built() const {
    // Building changes what the row holds, not what it shows: a reader of a part may do it.
    auto *self = const_cast<TeamSheetBoardRow *>(this);
    self->build();
    return self;
}

// Does its work once and returns at once on later calls, so callers need not check first. The
// parts are made, then filled from whichever of m_assignment and m_line is set; the show functions
// only store data while the row is unbuilt, so this is where that data first reaches the fields.
void TeamSheetBoardRow::build() {
    if (isBuilt()) {
        return;
    }
    makeParts();
    if (m_assignment) {
        applyAssignment();
    } else if (m_line) {
        applyManager();
    }
    // Shown now rather than on the next turn of the event loop, and laid out at the row's size, so
    // a row built as it scrolls into view is never painted half-made.
    for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A child added to a visible parent stays hidden until it is shown. The attribute marks a
        // widget on which show() or hide() was called, so a part hidden on purpose is left hidden
        // and the others are shown.
        if (!(part->isHidden() && part->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            part->show();
        }
    }
    layout()->activate();
    // Listed from left to right as the grid shows them: hours, the seven days, comments, then the
    // remove button.
    QList<QWidget *> parts{m_hours->editor()};
    for (TeamSheetDayCell *cell : std::as_const(m_days)) {
        parts << cell;
    }
    parts << m_comments->editor() << m_remove;
    placeTeamSheetPartsInTabOrder(this, parts);
    // From here sizeHint() answers from the layout instead of the placeholder, so the parent
    // layout has to ask again.
    updateGeometry();
}

// On a built row the value is stored but changes nothing, as the real layout then gives the
// height.
void TeamSheetBoardRow::setPlaceholderHeight(int height) {
    if (height == m_placeholderHeight) {
        return;
    }
    m_placeholderHeight = height;
    if (!isBuilt()) {
        updateGeometry();
    }
}

// The placeholder gives an unbuilt row about the height it will have, so the cards below shift
// little when it is built.
QSize TeamSheetBoardRow::sizeHint() const {
    if (!isBuilt()) {
        return {boardTableMinimumWidth, m_placeholderHeight};
    }
    return QWidget::sizeHint();
}

// The order of the addWidget() calls is the column order and must match boardColumnHeader(). The
// name cell alone has a stretch, here and in the header, so it takes up the spare width in both
// alike.
void TeamSheetBoardRow::makeParts() {
    QHBoxLayout *line = boardGridLine(this);
    m_trade = roleLabel(QString(), QStringLiteral("muted"));
    line->addWidget(boardGridCell(m_trade, boardTradeColumn));
    auto *who = new QWidget;
    auto *whoLine = new QHBoxLayout(who);
    whoLine->setContentsMargins(space::tight, space::none, space::tight, space::none);
    whoLine->setSpacing(space::tight);
    m_worker = boardGlyph(QStringLiteral("engineering"), 16);
    whoLine->addWidget(m_worker);
    m_name = roleLabel(QString(), QStringLiteral("primary"));
    whoLine->addWidget(m_name, 1);
    line->addWidget(who, 3);
    m_pattern = roleLabel(QString(), QStringLiteral("muted"), false);
    line->addWidget(boardGridCell(m_pattern, boardPatternColumn));
    m_hours = new LabourCommentField({QString(), QStringLiteral("Standard"), false, 40, false, {}});
    m_hours->setObjectName(QStringLiteral("teamSheetHours"));
    line->addWidget(boardGridCell(m_hours, boardHoursColumn));
    // Days are numbered 1 to 7 from Monday and sit in m_days at day - 1. The lambda keeps its own
    // copy of the number, so each cell reports the right day.
    for (int day = 1; day <= 7; ++day) {
        auto *cell = new TeamSheetDayCell;
        cell->setObjectName(QStringLiteral("teamSheetDay%1").arg(day));
        connect(cell, &QAbstractButton::clicked, this, [this, day] { dayPressed(day); });
        m_days << cell;
        auto *box = boardGridCell(cell, boardDayColumn);
        box->layout()->setContentsMargins(space::hairline, space::none, space::hairline, space::none);
        line->addWidget(box);
    }
    m_comments = new LabourCommentField({QString(), QStringLiteral("Add comment"), true, 400, false, {}});
    m_comments->setObjectName(QStringLiteral("teamSheetComments"));
    line->addWidget(boardGridCell(m_comments, boardCommentsColumn));
    auto *actions = boardGridCell(nullptr, boardActionsColumn);
    actions->layout()->setContentsMargins(insets::flush);
    actions->layout()->setSpacing(space::none);
    m_handle = boardGlyph(QStringLiteral("drag_indicator"), 18);
    m_handle->setObjectName(QStringLiteral("teamSheetDragHandle"));
    m_handle->setToolTip(QStringLiteral("Drag to another project"));
    m_handle->setCursor(Qt::OpenHandCursor);
    actions->layout()->addWidget(m_handle);
    m_remove =
        teamSheetMarkButton(QStringLiteral("delete"), QStringLiteral("Remove allocation"), teamsheetlook::mutedInk);
    m_remove->setObjectName(QStringLiteral("teamSheetRemoveRow"));
    // It takes focus when pressed, so a field being typed in saves first.
    m_remove->setFocusPolicy(Qt::StrongFocus);
    // Reads m_assignment when pressed rather than when connected, so this single connection stays
    // right after the row has been given other data. On a manager line it is empty and nothing
    // happens.
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_sheet && m_assignment) {
            async::detach(m_sheet->removeAssignment(*m_assignment), m_sheet, lcProgramme);
        }
    });
    actions->layout()->addWidget(m_remove);
    line->addWidget(actions);
}

// Clears the manager's data as it stores the assignment, so that only one of m_assignment and
// m_line is ever set. Painting, dragging and day presses tell the two kinds of row apart by that.
void TeamSheetBoardRow::showAssignment(const TeamSheetAssignment &row, const MasterProgrammeProjectRow &project,
                                       const QMap<int, int> &counts) {
    m_assignment = row;
    m_line.reset();
    m_schedule.reset();
    m_project = project;
    m_counts = counts;
    // Must follow the assignments above, since isDraggable() looks at m_assignment and m_line. A
    // row that cannot be dragged has no menu either, so it takes no focus.
    setFocusPolicy(isDraggable() ? Qt::StrongFocus : Qt::NoFocus);
    // Set on the row itself, not on a part, so it has a name for assistive tools before it is
    // built.
    if (accessibleName() != row.operativeName) {
        setAccessibleName(row.operativeName);
    }
    if (isBuilt()) {
        applyAssignment();
    }
    update();
}

// Needs a built row and a set m_assignment, as it dereferences both without checking; build() and
// showAssignment() see to that.
void TeamSheetBoardRow::applyAssignment() {
    const TeamSheetAssignment &row = *m_assignment;
    const QMap<int, int> &counts = m_counts;
    m_trade->setText(row.jobDescription);
    m_worker->show();
    m_name->setText(row.operativeName);
    m_pattern->setText(team_plan::assignmentPatternLabel(row));
    const bool editable = m_sheet && m_sheet->canEdit();
    const QList<ResourceLeavePeriod> leave = m_sheet ? m_sheet->leave() : QList<ResourceLeavePeriod>();
    const QDate weekStart = m_sheet ? m_sheet->weekStart() : QDate();
    const TeamSheetDaySet annual = team_plan::assignmentLeaveDays(row, leave, weekStart);
    const TeamSheetDaySet sick = team_plan::assignmentSickLeaveDays(row, leave, weekStart);
    for (int day = 1; day <= 7; ++day) {
        // A day with no entry in the counts is treated as a single allocation, which is why the
        // default is 1 and not 0.
        const TeamSheetCellLook look = teamSheetAssignmentDayLook(row, day, annual, sick, counts.value(day, 1));
        m_days.at(day - 1)->setLook(look);
        // Being an editor is not enough: the look itself can say that a day does not toggle, and
        // the cell is then disabled.
        m_days.at(day - 1)->setEnabled(editable && look.toggles);
    }
    // The save actions keep this copy because m_assignment can be replaced or reset while they are
    // still held by the fields. Text typed for one person is thus saved against that person's row.
    const TeamSheetAssignment shown = row;
    // Tells apart the fields of different people and projects when a row widget is reused: project
    // p1 and person u7 give "operative-hours-p1-u7", while the comment field has a prefix of its
    // own.
    m_hours->setProperty("identityKey",
                         QStringLiteral("operative-hours-") + row.projectId + QLatin1Char('-') + row.operativeId);
    m_comments->setProperty("identityKey",
                            QStringLiteral("operative-comment-") + row.projectId + QLatin1Char('-') + row.operativeId);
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
    m_handle->setVisible(editable);
    // A reader still sees the remove button, but disabled, whereas the drag handle disappears for
    // them.
    m_remove->setVisible(true);
    m_remove->setEnabled(editable);
}

// The counterpart of showAssignment(). `row` is the manager's stored schedule and may be empty,
// since the line comes from the project and is shown whether or not a schedule exists.
void TeamSheetBoardRow::showManager(const SiteManagerDisplay &line, const std::optional<TeamSheetAssignment> &row,
                                    const MasterProgrammeProjectRow &project) {
    m_assignment.reset();
    m_line = line;
    m_schedule = row;
    m_counts.clear();
    m_project = project;
    setFocusPolicy(isDraggable() ? Qt::StrongFocus : Qt::NoFocus);
    if (accessibleName() != line.label) {
        setAccessibleName(line.label);
    }
    if (isBuilt()) {
        applyManager();
    }
    update();
}

// Needs a built row and a set m_line. Without a stored schedule the hours and comments are blank,
// and the pattern and day looks are asked for with an empty value.
void TeamSheetBoardRow::applyManager() {
    const SiteManagerDisplay &line = *m_line;
    const std::optional<TeamSheetAssignment> &row = m_schedule;
    const MasterProgrammeProjectRow &project = m_project;
    m_trade->setText(QStringLiteral("Site Manager"));
    m_worker->hide();
    m_name->setText(line.label);
    m_pattern->setText(team_plan::assignmentPatternLabel(row));
    const bool assigned = line.name != notAssigned;
    const bool editable = m_sheet && m_sheet->canEdit();
    for (int day = 1; day <= 7; ++day) {
        m_days.at(day - 1)->setLook(teamSheetManagerDayLook(row, day));
        // The "Not assigned" line's days still answer an editor's taps.
        m_days.at(day - 1)->setEnabled(editable);
    }
    m_hours->setProperty("identityKey",
                         QStringLiteral("site-manager-hours-") + project.project.id + QLatin1Char('-') + line.name);
    m_comments->setProperty("identityKey", QStringLiteral("site-manager-comment-") + project.project.id +
                                               QLatin1Char('-') + line.name);
    m_hours->setInitialText(row ? row->workingHours : QString());
    m_comments->setInitialText(row ? row->comments : QString());
    // `line` and `project` refer to members that the next showManager() overwrites. The save
    // actions live on in the fields, so they capture copies; capturing the references would let a
    // save go to another line.
    const SiteManagerDisplay shownLine = line;
    const MasterProgrammeProjectRow shownProject = project;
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
    m_handle->setVisible(false);
    m_remove->setVisible(false);
}

// The one test behind dragging, the placement menu and keyboard focus, so the three always agree.
// Other code relies on a true result meaning that m_assignment or m_line is set.
bool TeamSheetBoardRow::isDraggable() const {
    if (!m_sheet || !m_sheet->canEdit()) {
        return false;
    }
    return m_assignment.has_value() || (m_line && m_line->name != notAssigned);
}

QString TeamSheetBoardRow::nameText() const { return built()->m_name->text(); }
QString TeamSheetBoardRow::patternText() const { return built()->m_pattern->text(); }

// An out-of-range day is clamped, so 0 reads Monday and 9 reads Sunday, because a reference has to
// be returned. dayCell() below gives null for such a day instead.
const TeamSheetCellLook &TeamSheetBoardRow::dayLook(int day) const {
    return built()->m_days.at(qBound(1, day, 7) - 1)->look();
}

TeamSheetDayCell *TeamSheetBoardRow::dayCell(int day) const { return built()->m_days.value(day - 1); }
LabourCommentField *TeamSheetBoardRow::hoursField() const { return built()->m_hours; }
LabourCommentField *TeamSheetBoardRow::commentField() const { return built()->m_comments; }
QWidget *TeamSheetBoardRow::dragHandle() const { return built()->m_handle; }
QToolButton *TeamSheetBoardRow::removeButton() const { return built()->m_remove; }

// The caller takes ownership of the result, which is null for a row that cannot be dragged. A
// manager is carried by name together with the project the line stands on, an operative by the
// assignment.
QMimeData *TeamSheetBoardRow::dragData() const {
    if (!isDraggable()) {
        return nullptr;
    }
    if (m_assignment) {
        return teamSheetAssignmentDrag(*m_assignment);
    }
    return teamSheetManagerDrag(TeamSheetManagerDrag{m_line->name, m_project.project.id});
}

// Only notes where the press began; a drag starts in mouseMoveEvent(). The old position is cleared
// first, so a press with another button cannot leave an earlier one to drag from. Accepting the
// event keeps the following moves coming to this row.
void TeamSheetBoardRow::mousePressEvent(QMouseEvent *event) {
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton && isDraggable()) {
        m_pressedAt = event->position().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Small movements are left as clicks. With a start distance of 10, a move of 4 across and 5 down
// measures 9 and does nothing yet.
void TeamSheetBoardRow::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint grabbedAt = *m_pressedAt;
    // Cleared before the drag runs, so one press starts at most one drag.
    m_pressedAt.reset();
    build(); // the drag's image is the row as it shows
    if (QMimeData *data = dragData()) {
        runTeamSheetDrag(this, data, grabbedAt, rowDragImageWidth, rowDragOpacity);
    }
}

void TeamSheetBoardRow::contextMenuEvent(QContextMenuEvent *event) {
    if (!isDraggable()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    // The row must be built before the next line, which uses m_name to place a menu opened from
    // the keyboard. Opened with the mouse, the menu appears at the pointer.
    build();
    popUpPlacementMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                   : m_name->mapToGlobal(m_name->rect().bottomLeft()));
}

// Gives the keyboard the same menu as the mouse, placed under the name. Other keys, and all keys
// on a row that cannot be dragged, go to the base class.
void TeamSheetBoardRow::keyPressEvent(QKeyEvent *event) {
    if (isDraggable() && isTeamSheetMenuKey(event)) {
        event->accept();
        build();
        popUpPlacementMenu(m_name->mapToGlobal(m_name->rect().bottomLeft()));
        return;
    }
    QWidget::keyPressEvent(event);
}

void TeamSheetBoardRow::focusInEvent(QFocusEvent *event) {
    // Reached by the keyboard, the row is in view and its fields come next.
    build();
    QWidget::focusInEvent(event);
}

// Packs the row as drag data and reads it straight back, so the menu places exactly what a drag
// would. No drag takes over the data here, so the unique_ptr frees it on return.
void TeamSheetBoardRow::popUpPlacementMenu(QPoint globalPos) {
    if (QMimeData *data = dragData()) {
        const std::unique_ptr<QMimeData> owned(data);
        if (const std::optional<TeamSheetPlacement> what = teamSheetPlacementFrom(owned.get())) {
            popUpTeamSheetPlacementMenu(this, m_sheet, *what, globalPos);
        }
    }
}

// Needs none of the row's parts, so an unbuilt placeholder already has its background, tinted for
// a manager line, and its bottom border.
void TeamSheetBoardRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_line ? teamsheetlook::colour(teamsheetlook::managerRowTint)
                                    : teamsheetlook::colour(teamsheetlook::operativeRow));
    painter.setPen(teamsheetlook::colour(teamsheetlook::neutralBorder));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    if (hasFocus()) {
        // A row reached by the keyboard says so, as the menu key then acts on it.
        painter.setPen(QPen(teamsheetlook::colour(teamsheetlook::accent), 2));
        // The pen is 2 wide and centred on the outline, so moving it in by 1 keeps the whole
        // stroke inside the row.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Uses what the row holds at the time of the press. A manager's day is toggled by line and project
// rather than by schedule, as there may be none stored yet.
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

namespace {

// The card's band: an accent bar and a tint of the project's state colour behind its name.
class TeamSheetCardBand : public QWidget {
public:
    // A plain field that does not repaint by itself: whoever sets it must call update(), as
    // showProject() does.
    QRgb hue = teamsheetlook::liveBand;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = teamsheetlook::colour(hue);
        // The band is filled at a tenth of full strength, and the 4-wide bar at its left edge is
        // then drawn over it in the full colour.
        tint.setAlphaF(0.1);
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()), radius::control, radius::control);
        painter.fillPath(band, tint);
        painter.fillRect(QRectF(0, 0, 4, height()), teamsheetlook::colour(hue));
    }
};

// Has to repeat the columns of makeParts() in the same order, widths and stretch, or the captions
// drift away from their cells. The day letters run from Monday, matching days 1 to 7.
QWidget *boardColumnHeader() {
    auto *head = new QWidget;
    head->setObjectName(QStringLiteral("teamSheetColumnHeader"));
    QHBoxLayout *line = boardGridLine(head);
    const auto caption = [](const char *text) {
        return roleLabel(QString::fromLatin1(text), QStringLiteral("caption"), false);
    };
    line->addWidget(boardGridCell(caption("JOB / TRADE"), boardTradeColumn));
    auto *name = new QWidget;
    auto *nameLine = new QHBoxLayout(name);
    nameLine->setContentsMargins(space::tight, space::none, space::tight, space::none);
    nameLine->addWidget(caption("NAME"));
    line->addWidget(name, 3);
    line->addWidget(boardGridCell(caption("PATTERN"), boardPatternColumn));
    line->addWidget(boardGridCell(caption("HOURS"), boardHoursColumn));
    for (const char *day : {"M", "T", "W", "T", "F", "S", "S"}) {
        QLabel *label = caption(day);
        label->setAlignment(Qt::AlignCenter);
        line->addWidget(boardGridCell(label, boardDayColumn));
    }
    line->addWidget(boardGridCell(caption("COMMENTS"), boardCommentsColumn));
    line->addWidget(boardGridCell(nullptr, boardActionsColumn));
    return head;
}

} // namespace

// Makes the fixed frame of the card once, with blank texts; showProject() fills it and can be
// called again for each change of the week.
TeamSheetProjectCard::TeamSheetProjectCard(TeamSheetController *sheet, QWidget *parent)
    : QFrame(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetProjectCard"));
    setStyleRole(this, "surface", QStringLiteral("teamSheetCard"));
    setAcceptDrops(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);

    auto *band = new TeamSheetCardBand;
    m_band = band;
    auto *bandLine = new QHBoxLayout(band);
    bandLine->setContentsMargins(space::groups, space::related, space::items, space::related);
    auto *names = new QVBoxLayout;
    names->setSpacing(space::hairline);
    m_title = headingLabel(QString());
    m_details = roleLabel(QString(), QStringLiteral("muted"));
    m_details->setObjectName(QStringLiteral("teamSheetCardDetails"));
    names->addWidget(m_title);
    names->addWidget(m_details);
    bandLine->addLayout(names, 1);
    m_dropChip = roleLabel(QStringLiteral("Drop operative here"), QStringLiteral("primary"), false);
    m_dropChip->setObjectName(QStringLiteral("teamSheetDropChip"));
    setStyleRole(m_dropChip, "pill", QStringLiteral("accent"));
    m_dropChip->hide();
    bandLine->addWidget(m_dropChip, 0, Qt::AlignVCenter);
    column->addWidget(band);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("teamSheetAllowanceStrip"));
    auto *stripLine = new QHBoxLayout(strip);
    stripLine->setContentsMargins(insets::flush);
    stripLine->setSpacing(space::items);
    stripLine->addWidget(roleLabel(QStringLiteral("COSTED LABOUR ALLOWANCE"), QStringLiteral("caption"), false), 0,
                         Qt::AlignTop);
    m_pills = new QWidget;
    m_pillsLayout = new FlowLayout(m_pills, space::tight);
    m_pillsLayout->setContentsMargins(insets::flush);
    stripLine->addWidget(m_pills, 1);
    m_noAllowance = roleLabel(QStringLiteral("No allowance entered for this week"), QStringLiteral("muted"), false);
    stripLine->addWidget(m_noAllowance, 1);
    column->addWidget(strip);

    // The header shares this widget with the rows, inside one sideways scroll, so on a narrow
    // window captions and cells move together.
    auto *table = new QWidget;
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(insets::flush);
    tableColumn->setSpacing(space::none);
    tableColumn->addWidget(boardColumnHeader());
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(space::none);
    tableColumn->addLayout(m_rowsLayout);
    m_empty = roleLabel(QStringLiteral("Drag site operatives here to allocate labour."), QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(insets::panel);
    tableColumn->addWidget(m_empty);
    auto *scroll = new TeamSheetSidewaysScroll(table, boardTableMinimumWidth);
    scroll->setObjectName(QStringLiteral("teamSheetCardTable"));
    column->addWidget(scroll);
}

// Brings the card up to date in place. Each row needed is taken out of m_rows by key or made new,
// and collected in `kept`; whatever is still in m_rows afterwards is no longer wanted. Reuse keeps
// a row's built fields, and with them the focus, through a refresh.
void TeamSheetProjectCard::showProject(const MasterProgrammeProjectRow &project, const QMap<QString, int> &allowance,
                                       const QHash<QString, QMap<int, int>> &counts) {
    m_project = project;
    // The cast holds because the constructor only ever stores a TeamSheetCardBand in m_band.
    static_cast<TeamSheetCardBand *>(m_band)->hue =
        project.project.status == ProjectStatus::defectsPeriod ? teamsheetlook::defectsBand : teamsheetlook::liveBand;
    m_band->update();
    m_title->setText(project.project.projectName);
    m_details->setText(QStringLiteral("Job no. ") +
                       boardTrimmedOr(project.project.jobNumber, QStringLiteral("Not set")) + QStringLiteral("  |  ") +
                       boardTrimmedOr(project.project.siteAddress, QStringLiteral("Site address not recorded")));

    const QStringList pills = teamSheetAllowancePills(allowance);
    // Compared with the texts now on the card, so the labels are rebuilt only when the allowance
    // has changed.
    if (pills != allowancePills()) {
        while (QLayoutItem *item = m_pillsLayout->takeAt(0)) {
            // takeAt() only detaches the item, leaving both the label and its layout item to be
            // deleted here.
            delete item->widget();
            delete item;
        }
        for (const QString &text : pills) {
            QLabel *pill = roleLabel(text, QStringLiteral("primary"), false);
            pill->setObjectName(QStringLiteral("teamSheetAllowancePill"));
            setStyleRole(pill, "pill", QStringLiteral("neutral"));
            m_pillsLayout->addWidget(pill);
        }
    }
    m_pills->setVisible(!pills.isEmpty());
    m_noAllowance->setVisible(pills.isEmpty());
    if (!m_sheet) {
        return;
    }

    const QList<TeamSheetAssignment> &shown = m_sheet->shownAssignments();
    QStringList order;
    QHash<QString, TeamSheetBoardRow *> kept;
    const auto take = [this, &kept, &order](const QString &identity) {
        // A week stored with the same person twice on one project keeps a row for each: one
        // widget cannot stand for both, and the other would be left behind on the card.
        QString key = identity;
        // A second row for "person:7" gets "person:7#2" and a third "person:7#3". The numbering
        // follows the order of the rows, so an unchanged week finds the same widgets next time.
        for (int repeat = 2; kept.contains(key); ++repeat) {
            key = identity + QLatin1Char('#') + QString::number(repeat);
        }
        TeamSheetBoardRow *row = m_rows.take(key);
        if (!row) {
            row = new TeamSheetBoardRow(m_sheet, this);
            row->setPlaceholderHeight(m_rowHeight);
        }
        kept.insert(key, row);
        order << key;
        return row;
    };
    for (const SiteManagerDisplay &line :
         team_plan::siteManagerLines(project, m_sheet->allMembers(), m_sheet->weekStart())) {
        std::optional<TeamSheetAssignment> schedule;
        // A manager's schedule is stored among the ordinary assignments under an id derived from
        // project and name. The first match is used, and with none `schedule` stays empty.
        const QString operativeId = siteManagerScheduleId(project.project.id, line.name);
        for (const TeamSheetAssignment &row : shown) {
            if (row.projectId == project.project.id && row.operativeId == operativeId) {
                schedule = row;
                break;
            }
        }
        take(boardRowKey(QStringLiteral("manager"), line.name))->showManager(line, schedule, project);
    }
    int people = 0;
    for (const TeamSheetAssignment &row : shown) {
        // Manager schedules were handled above; letting them through would show them a second time
        // as people.
        if (row.projectId != project.project.id || isSiteManagerSchedule(row)) {
            continue;
        }
        take(boardRowKey(QStringLiteral("person"), row.operativeId))
            ->showAssignment(row, project, counts.value(row.operativeId));
        ++people;
    }
    // Must come before m_rows is replaced, as it still holds just the rows that this pass did not
    // take.
    retire(m_rows);
    m_rows = kept;
    QList<QWidget *> wanted;
    for (const QString &key : order) {
        wanted << m_rows.value(key);
    }
    placeTeamSheetWidgetsInOrder(m_rowsLayout, wanted);
    // Manager lines do not count, so a card that shows only its manager still invites a drop.
    m_empty->setVisible(people == 0);
}

// Also remembered for rows created later, which showProject() gives this height as their
// placeholder.
void TeamSheetProjectCard::setRowHeight(int height) {
    if (height == m_rowHeight) {
        return;
    }
    m_rowHeight = height;
    for (TeamSheetBoardRow *row : std::as_const(m_rows)) {
        row->setPlaceholderHeight(height);
    }
}

// A card that moves or changes size can bring unbuilt rows near the view, so the board listens to
// this signal and queues a check.
void TeamSheetProjectCard::moveEvent(QMoveEvent *event) {
    QFrame::moveEvent(event);
    Q_EMIT placed();
}

void TeamSheetProjectCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    Q_EMIT placed();
}

// Read from the layout because m_rows is a hash and has no order; this gives the rows from top to
// bottom.
QList<TeamSheetBoardRow *> TeamSheetProjectCard::rows() const {
    QList<TeamSheetBoardRow *> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto *row = qobject_cast<TeamSheetBoardRow *>(m_rowsLayout->itemAt(i)->widget())) {
            rows << row;
        }
    }
    return rows;
}

QString TeamSheetProjectCard::detailsText() const { return m_details->text(); }

// Reads the texts back from the labels, so showProject() needs no separate record of what it last
// drew.
QStringList TeamSheetProjectCard::allowancePills() const {
    QStringList pills;
    for (int i = 0; i < m_pillsLayout->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_pillsLayout->itemAt(i)->widget())) {
            pills << label->text();
        }
    }
    return pills;
}

// Asked again on entering, on each move and on the drop, so a right to edit that is lost during a
// drag still stops the drop.
bool TeamSheetProjectCard::accepts(const QMimeData *data) const {
    return m_sheet && m_sheet->canEdit() && teamSheetDragKind(data) != TeamSheetDragKind::none;
}

void TeamSheetProjectCard::setDropHover(bool hover) {
    if (hover == m_dropHover) {
        return;
    }
    m_dropHover = hover;
    m_dropChip->setVisible(hover);
    update();
}

void TeamSheetProjectCard::dragEnterEvent(QDragEnterEvent *event) {
    // Reported before the card decides, so the panels hear of drags it then refuses as well.
    TeamSheetPlanningPanels::dragUpdated(this, mapToGlobal(event->position().toPoint()));
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropHover(true);
}

void TeamSheetProjectCard::dragMoveEvent(QDragMoveEvent *event) {
    TeamSheetPlanningPanels::dragUpdated(this, mapToGlobal(event->position().toPoint()));
    if (accepts(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TeamSheetProjectCard::dragLeaveEvent(QDragLeaveEvent *event) {
    // Also clears the highlight when a drag passes over the card without dropping.
    setDropHover(false);
    QFrame::dragLeaveEvent(event);
}

void TeamSheetProjectCard::dropEvent(QDropEvent *event) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, whether or
    // not the drop is accepted.
    setDropHover(false);
    const QMimeData *data = event->mimeData();
    if (!accepts(data)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop's work may rebuild the board: it places on a copy of the card's project.
    const MasterProgrammeProjectRow target = m_project;
    if (const std::optional<TeamSheetPlacement> what = teamSheetPlacementFrom(data)) {
        placeOnTeamSheetProject(m_sheet, *what, target);
    }
}

// The outline is drawn after the frame so that it lies on top of it, inset by 1 for its 2-wide
// pen.
void TeamSheetProjectCard::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (!m_dropHover) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(teamsheetlook::colour(teamsheetlook::accent), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius::card, radius::card);
}

// The panel for an empty week and the cards share one column; refresh() shows the panel only when
// the week has no projects.
TeamSheetProjectBoard::TeamSheetProjectBoard(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetProjectBoard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    m_empty = new TeamSheetEmptyMessage(QStringLiteral("event_busy"));
    m_empty->setMessage(QStringLiteral("No projects scheduled this week"),
                        QStringLiteral("Move to another week or update the Master Programme project dates."));
    m_emptyPanel = new PortalPanel(m_empty);
    m_emptyPanel->setObjectName(QStringLiteral("teamSheetNoProjects"));
    column->addWidget(m_emptyPanel);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(space::items);
    column->addLayout(m_cardsLayout);
}

// Updates cards the way a card updates its rows: take by project id, make what is new, retire the
// rest, then put them in the controller's order. It can be called after any change, and does
// nothing without a controller.
void TeamSheetProjectBoard::refresh() {
    if (!m_sheet) {
        return;
    }
    if (m_rowHeight == 0) {
        // A first guess, until a built row is on screen: the comment field's five lines lead.
        m_rowHeight = QFontMetrics(font()).lineSpacing() * 5 + 12 + 2 * space::tight;
    }
    // Worked out once for the whole week, because a person's allocations can lie on several
    // projects and a single card sees only its own.
    const QHash<QString, QMap<int, int>> counts = teamSheetBoardAllocationCounts(m_sheet->shownAssignments());
    const QMap<QString, QMap<QString, int>> &allowances = m_sheet->labourAllowances();
    QHash<QString, TeamSheetProjectCard *> kept;
    QStringList order;
    for (const MasterProgrammeProjectRow &project : m_sheet->weekProjects()) {
        TeamSheetProjectCard *card = m_cards.take(project.project.id);
        if (!card) {
            card = new TeamSheetProjectCard(m_sheet, this);
            card->setRowHeight(m_rowHeight);
            // Connected only when the card is made; doing it on each refresh would add another
            // connection to a reused card every time.
            connect(card, &TeamSheetProjectCard::placed, this, &TeamSheetProjectBoard::buildRowsInViewSoon);
        }
        card->showProject(project, allowances.value(project.project.id), counts);
        kept.insert(project.project.id, card);
        order << project.project.id;
    }
    retire(m_cards);
    m_cards = kept;
    QList<QWidget *> wanted;
    for (const QString &id : order) {
        wanted << m_cards.value(id);
    }
    placeTeamSheetWidgetsInOrder(m_cardsLayout, wanted);
    m_emptyPanel->setVisible(order.isEmpty());
    buildRowsInViewSoon();
}

// Many cards can report a move during one layout pass. The flag folds those calls into a single
// check.
void TeamSheetProjectBoard::buildRowsInViewSoon() {
    if (m_buildQueued) {
        return;
    }
    m_buildQueued = true;
    // Once the event loop is idle: the layouts the change started have placed the rows by then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before building, because built rows change height and move cards; those moves
        // must be able to queue another pass for rows that come into view.
        m_buildQueued = false;
        buildRowsInView();
    });
}

// Builds the rows on screen and those within one view height above or below, so that scrolling a
// little meets finished rows. An empty view, as when nothing of the board can be seen, builds
// nothing.
void TeamSheetProjectBoard::buildRowsInView() {
    const QRect view = teamSheetViewAround(this);
    if (view.isEmpty()) {
        return;
    }
    // A view from 1000 to 1600 is widened to run from 400 to 2200.
    const QRect near = view.adjusted(0, -view.height(), 0, view.height());
    bool built = false;
    for (TeamSheetProjectCard *card : std::as_const(m_cards)) {
        if (card->isHidden() || !card->geometry().intersects(near)) {
            continue;
        }
        // Changed from the board's coordinates to the card's: for a card at 900, a view that
        // starts at 1000 starts at 100.
        const QRect cardView = view.translated(-card->pos());
        for (TeamSheetBoardRow *row : card->rows()) {
            if (!row->isBuilt() && teamSheetRowIsNearView(row, card, cardView)) {
                row->build();
                built = true;
            }
        }
    }
    if (built) {
        // Only a pass that built something measures again, as otherwise there is no new row to
        // learn from.
        measureRowHeight();
    }
}

void TeamSheetProjectBoard::measureRowHeight() {
    // The first built row laid out on screen stands for all: rows differ only where a long name or
    // trade wraps.
    for (TeamSheetProjectCard *card : std::as_const(m_cards)) {
        for (TeamSheetBoardRow *row : card->rows()) {
            if (!row->isBuilt()) {
                continue;
            }
            const int height = row->sizeHint().height();
            // Stopping at an unchanged height ends the cycle in which new placeholder heights move
            // cards, and moved cards queue another check.
            if (height <= 0 || height == m_rowHeight) {
                return;
            }
            m_rowHeight = height;
            for (TeamSheetProjectCard *each : std::as_const(m_cards)) {
                each->setRowHeight(height);
            }
            return;
        }
    }
}

// A check made while the board was hidden may have found no view, so it is repeated on showing.
void TeamSheetProjectBoard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    buildRowsInViewSoon();
}

// A scroll area scrolls by moving its content, so a move of the board is how scrolling is noticed
// here.
void TeamSheetProjectBoard::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    buildRowsInViewSoon();
}

void TeamSheetProjectBoard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    buildRowsInViewSoon();
}

// Taken from the layout, since m_cards is a hash, to give the cards in the order shown.
QList<TeamSheetProjectCard *> TeamSheetProjectBoard::cards() const {
    QList<TeamSheetProjectCard *> cards;
    for (int i = 0; i < m_cardsLayout->count(); ++i) {
        if (auto *card = qobject_cast<TeamSheetProjectCard *>(m_cardsLayout->itemAt(i)->widget())) {
            cards << card;
        }
    }
    return cards;
}

} // namespace pellorin::team_plan
