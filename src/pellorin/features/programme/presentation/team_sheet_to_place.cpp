/*
 * Builds the table of people who still have days to place and keeps it in step with the
 * controller's week. The constructor makes the frame, the headings and an empty row area;
 * refresh() then asks the domain function for the week's records and fills one row per person.
 * Rows are kept in m_rows by member id and reused, and refresh() finds the widgets inside a row
 * again by object name, so the names given in makeRow() are part of how the two work together.
 * Presses and saved notes go back to the controller as detached tasks.
 */
#include "features/programme/presentation/team_sheet_to_place.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/programme/data/programme_logging.h"
#include "features/programme/domain/team_sheet_to_place.h"
#include "features/programme/presentation/team_sheet_comment_field.h"
#include "features/programme/presentation/team_sheet_controller.h"
#include "features/programme/presentation/team_sheet_day_cell.h"
#include "core/theme/team_sheet_palette.h"
#include "features/programme/presentation/team_sheet_sideways_scroll.h"
#include "features/programme/presentation/team_sheet_widget_order.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellorin {

namespace {

// The table's columns: the operative, seven days, a gap, the status actions and the notes.
constexpr int toPlaceNameWidth = 220;
constexpr int toPlaceDayWidth = 48;
constexpr int toPlaceGap = 12;
constexpr int toPlaceActionsWidth = 290;
constexpr int toPlaceNotesWidth = 340;
// The columns take 220 + 7 × 48 + 12 + 290 + 340 = 1198, so 42 of this width is left over for the
// stretch that ends each line. Widening a column means checking this sum again.
constexpr int toPlaceTableWidth = 1240;

const char *const toPlaceDayHeads[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The heading line and the person rows both start from this layout. With no side margins and no
// spacing, equal fixed widths put each day under its heading.
QHBoxLayout *toPlaceLine(QWidget *row) {
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, space::tight, 0, space::tight);
    line->setSpacing(0);
    return line;
}

// The fixed width includes the right margin, so the gap between columns comes out of the content's
// share and the column sums stay exact.
QWidget *toPlaceBox(QWidget *content, int width) {
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, space::related, 0);
    layout->addWidget(content);
    return box;
}

QLabel *toPlaceBold(const QString &text) {
    QLabel *label = roleLabel(text, QStringLiteral("primary"), false);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// No row exists until refresh() has run, and that call also chooses between the "all placed"
// message and the table.
TeamSheetToPlacePanel::TeamSheetToPlacePanel(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetToPlace"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::card);
    column->setSpacing(space::related);
    auto *title = new QHBoxLayout;
    title->setSpacing(space::related);
    auto *mark = new QLabel(materialSymbol(u"person_search"));
    mark->setFont(materialSymbolFont(20));
    title->addWidget(mark);
    title->addWidget(headingLabel(QStringLiteral("Operatives to place")));
    title->addStretch(1);
    column->addLayout(title);
    column->addWidget(roleLabel(QStringLiteral("Unallocated days are shown here. Use free days for training. Annual "
                                               "and sick leave are managed from the holiday and sickness icon beside "
                                               "each operative."),
                                QStringLiteral("muted")));
    column->addWidget(
        roleLabel(QStringLiteral("TP = to place  ·  TR = training  ·  AL = annual leave  ·  SL = sick leave"),
                  QStringLiteral("caption")));
    m_allPlaced = roleLabel(QStringLiteral("Every available operative has been placed for the full week."),
                            QStringLiteral("primary"));
    teamsheetlook::setInk(m_allPlaced, teamsheetlook::liveBand);
    m_allPlaced->setObjectName(QStringLiteral("teamSheetAllPlaced"));
    column->addWidget(m_allPlaced);

    auto *table = new QWidget;
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(insets::flush);
    rows->setSpacing(0);
    auto *head = new QWidget;
    QHBoxLayout *heads = toPlaceLine(head);
    heads->addWidget(
        toPlaceBox(roleLabel(QStringLiteral("Operative"), QStringLiteral("caption"), false), toPlaceNameWidth));
    for (const char *day : toPlaceDayHeads) {
        QLabel *label = roleLabel(QString::fromLatin1(day), QStringLiteral("caption"), false);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(toPlaceDayWidth);
        heads->addWidget(label);
    }
    heads->addSpacing(toPlaceGap);
    heads->addWidget(
        toPlaceBox(roleLabel(QStringLiteral("Status actions"), QStringLiteral("caption"), false), toPlaceActionsWidth));
    heads->addWidget(toPlaceBox(
        roleLabel(QStringLiteral("Comments / training details"), QStringLiteral("caption"), false), toPlaceNotesWidth));
    heads->addStretch(1);
    rows->addWidget(head);
    // The rows have a layout of their own, apart from the heading, because refresh() compares the
    // widgets in it with the wanted rows and the heading would count as a difference.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    rows->addLayout(m_rowsLayout);
    m_tableScroll = new TeamSheetSidewaysScroll(table, toPlaceTableWidth);
    m_tableScroll->setObjectName(QStringLiteral("teamSheetToPlaceTable"));
    column->addWidget(m_tableScroll);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body));
}

// Makes the parts of a row that stay the same for a person. What depends on the week (day looks,
// button text, note text and whether editing is allowed) is left to refresh(), which runs over new
// and reused rows alike.
QWidget *TeamSheetToPlacePanel::makeRow(const QString &memberId, const QString &name) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("teamSheetToPlaceRow"));
    QHBoxLayout *line = toPlaceLine(row);
    line->addWidget(toPlaceBox(toPlaceBold(name), toPlaceNameWidth));
    for (int day = 1; day <= 7; ++day) {
        auto *cell = new TeamSheetDayCell;
        // The names run from teamSheetToPlaceDay1 to teamSheetToPlaceDay7. refresh() builds the
        // same names and uses the found cell directly, so both places must change together.
        cell->setObjectName(QStringLiteral("teamSheetToPlaceDay%1").arg(day));
        // The cells here only show a state, so they are kept out of the tab order and have the
        // plain arrow cursor.
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setCursor(Qt::ArrowCursor);
        auto *box = new QWidget;
        box->setFixedWidth(toPlaceDayWidth);
        auto *centred = new QHBoxLayout(box);
        centred->setContentsMargins(space::hairline, 0, space::hairline, 0);
        centred->addWidget(cell);
        line->addWidget(box);
    }
    line->addSpacing(toPlaceGap);
    auto *training = outlinedButton(QStringLiteral("Training"), QStringLiteral("school"));
    training->setObjectName(QStringLiteral("teamSheetTraining"));
    // It takes focus when pressed, so a note being typed saves first.
    training->setFocusPolicy(Qt::StrongFocus);
    auto *actions = new QWidget;
    actions->setFixedWidth(toPlaceActionsWidth);
    auto *actionsLine = new QHBoxLayout(actions);
    actionsLine->setContentsMargins(0, 0, space::related, 0);
    actionsLine->addWidget(training);
    actionsLine->addStretch(1);
    line->addWidget(actions, 0, Qt::AlignTop);
    auto *notes =
        new LabourCommentField({QString(), QStringLiteral("Add training or weekly notes"), true, 400, false, {}});
    notes->setObjectName(QStringLiteral("teamSheetWeeklyNotes"));
    // The key is built from the member id, so it differs per person and stays the same over
    // rebuilds: id "m7" gives "unplaced-comment-m7".
    notes->setProperty("identityKey", QStringLiteral("unplaced-comment-") + memberId);
    notes->setFixedWidth(toPlaceNotesWidth);
    line->addWidget(notes);
    line->addStretch(1);
    return row;
}

// Matches rows to records in three steps: take or make a row for each record, retire what is left
// in m_rows, then put the kept rows in record order. It does nothing once the controller is gone.
void TeamSheetToPlacePanel::refresh() {
    if (!m_sheet) {
        return;
    }
    const bool editable = m_sheet->canEdit();
    const QList<TeamSheetToPlaceRecord> records = teamSheetToPlaceRecords(
        m_sheet->availableOperatives(), m_sheet->shownAssignments(), m_sheet->leave(), m_sheet->weekStart());
    QHash<QString, QWidget *> kept;
    QStringList order;
    for (const TeamSheetToPlaceRecord &record : records) {
        const WorkspaceMember &member = record.operative;
        // take() removes the row from m_rows, so what remains after the loop is exactly the people
        // no longer listed. With rows A, B, C and records B, D, row B is reused, D is made, and A
        // and C are retired.
        QWidget *row = m_rows.take(member.id);
        if (!row) {
            row = makeRow(member.id, member.displayName());
        }
        for (int day = 1; day <= 7; ++day) {
            row->findChild<TeamSheetDayCell *>(QStringLiteral("teamSheetToPlaceDay%1").arg(day))
                ->setLook(teamSheetToPlaceDayLook(day, record.leaveDays, record.sickLeave, record.training,
                                                  record.available));
        }
        auto *training = row->findChild<PellorinButton *>(QStringLiteral("teamSheetTraining"));
        training->setText(record.training.isEmpty() ? QStringLiteral("Training") : QStringLiteral("Edit training"));
        // The button outlives a refresh, so the earlier connection has to go first. Otherwise one
        // press would run the action once per past refresh, some of them with outdated days.
        training->disconnect(this);
        // Booked training keeps the button usable when no free day is left, so it can still be
        // edited. With neither free nor training days there is nothing to act on.
        training->setEnabled(editable && !(record.available.isEmpty() && record.training.isEmpty()));
        // The handler runs long after this loop's record is gone, so it captures copies of the
        // days as they stood at this refresh.
        const TeamSheetDaySet available = record.available;
        const TeamSheetDaySet trainingDays = record.training;
        connect(training, &QPushButton::clicked, this, [this, member, available, trainingDays] {
            if (m_sheet) {
                async::detach(m_sheet->allocateTraining(member, available, trainingDays), m_sheet, lcProgramme);
            }
        });
        auto *notes = row->findChild<LabourCommentField *>(QStringLiteral("teamSheetWeeklyNotes"));
        notes->setInitialText(record.comments);
        notes->setEditable(editable);
        notes->setSaveAction([this, member](const QString &text) {
            if (m_sheet) {
                async::detach(m_sheet->updateUnplacedComments(member, text), m_sheet, lcProgramme);
            }
        });
        kept.insert(member.id, row);
        order << member.id;
    }
    // A row no longer listed goes once the event that changed the week has been handled: the press
    // that removed it may still be running inside it.
    for (QWidget *stale : std::as_const(m_rows)) {
        // Hiding comes before the deferred deletion because the row is still in the layout, and
        // placeTeamSheetWidgetsInOrder() passes over a widget hidden in this way.
        stale->hide();
        stale->deleteLater();
    }
    // Replaces the map only after the leftovers were retired; doing it earlier would lose the last
    // pointers to them.
    m_rows = kept;
    QList<QWidget *> wanted;
    // A QHash has no dependable order, so the ids collected in `order` carry the order of the
    // records.
    for (const QString &id : order) {
        wanted << m_rows.value(id);
    }
    placeTeamSheetWidgetsInOrder(m_rowsLayout, wanted);
    m_allPlaced->setVisible(order.isEmpty());
    m_tableScroll->setVisible(!order.isEmpty());
}

} // namespace pellorin
