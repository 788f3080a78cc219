/*
 * Shows the people who still have days to place in a table of rows that are filled in late.
 * refresh() matches the controller's records to the rows kept by member id, creates or retires
 * rows, and queues a build pass. That pass runs from the event loop, after pending layouts, and
 * builds the rows near the view; show, move and resize events queue it too. A built row's height
 * then becomes the placeholder height of the others, so the table's length stays close to its
 * final one.
 */
#include "features/team_plan/presentation/team_sheet_to_place_panel.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/programme/data/programme_logging.h"
#include "features/team_plan/domain/team_sheet_to_place_rules.h"
#include "features/team_plan/presentation/team_sheet_comment_field.h"
#include "features/team_plan/presentation/team_sheet_controller.h"
#include "features/team_plan/presentation/team_sheet_day_cell.h"
#include "core/theme/team_sheet_palette.h"
#include "features/team_plan/presentation/team_sheet_sideways_scroll.h"
#include "features/team_plan/presentation/team_sheet_row_lists.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::team_plan {

namespace {

// The table's columns: the operative, seven days, a gap, the status actions and the notes.
constexpr int toPlaceNameWidth = 220;
constexpr int toPlaceDayWidth = 48;
constexpr int toPlaceGap = 12;
constexpr int toPlaceActionsWidth = 290;
constexpr int toPlaceNotesWidth = 340;
// The columns take 220 + 7 × 48 + 12 + 290 + 340 = 1198, so at this minimum width 42 are left for
// the stretch that ends each line. A wider column must still fit in here, or the sum has to grow
// with it.
constexpr int toPlaceTableWidth = 1240;

const char *const toPlaceDayHeads[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Used for the head and for each row, so that both start from the same margins and zero spacing
// and their columns line up.
QHBoxLayout *toPlaceLine(QWidget *row) {
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(space::none, space::tight, space::none, space::tight);
    line->setSpacing(space::none);
    return line;
}

// The width includes the gap to the next column: the content gets `width` less the right margin.
// The head and the rows pass the same column width, which keeps them aligned.
QWidget *toPlaceBox(QWidget *content, int width) {
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(space::none, space::none, space::related, space::none);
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
    // Holds the head as well as the rows. The visible area and the rows' places are both measured
    // in this widget's coordinates.
    m_rowsHolder = table;
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(insets::flush);
    rows->setSpacing(space::none);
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
    // The rows have a layout of their own under the head, because placeTeamSheetWidgetsInOrder
    // compares all the widgets of the layout with the wanted rows. With the head among them the
    // two lists would never be equal, and each refresh would move every row.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(space::none);
    rows->addLayout(m_rowsLayout);
    m_tableScroll = new TeamSheetSidewaysScroll(table, toPlaceTableWidth);
    m_tableScroll->setObjectName(QStringLiteral("teamSheetToPlaceTable"));
    column->addWidget(m_tableScroll);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body));
}

// One person's line in the table. Until build() runs it has no children and only reports a size;
// the record it is given is kept for later. After build() each new record goes straight to the
// cells and fields, and the row never goes back to being a placeholder.
class TeamSheetToPlaceRow : public QWidget {
public:
    TeamSheetToPlaceRow(TeamSheetController *sheet, QString memberId, QString name)
        : m_sheet(sheet), m_memberId(std::move(memberId)), m_name(std::move(name)) {
        setObjectName(QStringLiteral("teamSheetToPlaceRow"));
    }

    bool isBuilt() const { return m_built; }

    // The record is stored even when there is nothing to show it in, so build() starts from the
    // latest one, whenever it comes.
    void showRecord(const TeamSheetToPlaceRecord &record, bool editable) {
        m_record = record;
        m_editable = editable;
        if (m_built) {
            apply();
        }
    }

    // A built row notes the height too but does not ask for a new layout, as its own layout now
    // decides its size.
    void setPlaceholderHeight(int height) {
        if (height != m_placeholderHeight) {
            m_placeholderHeight = height;
            if (!m_built) {
                updateGeometry();
            }
        }
    }

    // The placeholder height makes unbuilt rows take up room in the list. Without it they would
    // collapse, and far more of them would count as near the view.
    QSize sizeHint() const override {
        return m_built ? QWidget::sizeHint() : QSize(toPlaceTableWidth, m_placeholderHeight);
    }

    void build() {
        if (m_built) {
            return;
        }
        // From here on sizeHint() answers from the row's real layout, which the activation below
        // and the measuring in buildRowsInView() rely on.
        m_built = true;
        makeParts();
        apply();
        // Shown and laid out now, so a row built as it scrolls into view is never painted half-made.
        for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            part->show();
        }
        layout()->activate();
        placeTeamSheetPartsInTabOrder(this, {m_training, m_notes->editor()});
        updateGeometry();
    }

private:
    // Creates the parts without any data; apply() fills them in. It must run once only, as it
    // installs the row's layout and appends to m_days. The day cells take no focus and keep the
    // plain arrow, since here they only show a state.
    void makeParts() {
        QHBoxLayout *line = toPlaceLine(this);
        line->addWidget(toPlaceBox(toPlaceBold(m_name), toPlaceNameWidth));
        for (int day = 1; day <= 7; ++day) {
            auto *cell = new TeamSheetDayCell;
            cell->setObjectName(QStringLiteral("teamSheetToPlaceDay%1").arg(day));
            cell->setFocusPolicy(Qt::NoFocus);
            cell->setCursor(Qt::ArrowCursor);
            auto *box = new QWidget;
            box->setFixedWidth(toPlaceDayWidth);
            auto *centred = new QHBoxLayout(box);
            centred->setContentsMargins(space::hairline, space::none, space::hairline, space::none);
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
        actionsLine->setContentsMargins(space::none, space::none, space::related, space::none);
        actionsLine->addWidget(training);
        actionsLine->addStretch(1);
        line->addWidget(actions, 0, Qt::AlignTop);
        auto *notes =
            new LabourCommentField({QString(), QStringLiteral("Add training or weekly notes"), true, 400, false, {}});
        notes->setObjectName(QStringLiteral("teamSheetWeeklyNotes"));
        notes->setProperty("identityKey", QStringLiteral("unplaced-comment-") + m_memberId);
        notes->setFixedWidth(toPlaceNotesWidth);
        line->addWidget(notes);
        line->addStretch(1);
        m_training = training;
        m_notes = notes;
        // The cells can be found by name because adding their boxes to the line has already made
        // them descendants of this row. The order gives index 0 for Monday and 6 for Sunday, which
        // apply() uses as day - 1.
        for (int day = 1; day <= 7; ++day) {
            m_days << findChild<TeamSheetDayCell *>(QStringLiteral("teamSheetToPlaceDay%1").arg(day));
        }
    }

    void apply() {
        const TeamSheetToPlaceRecord &record = m_record;
        for (int day = 1; day <= 7; ++day) {
            m_days.at(day - 1)->setLook(
                teamSheetToPlaceDayLook(day, record.leaveDays, record.sickLeave, record.training, record.available));
        }
        m_training->setText(record.training.isEmpty() ? QStringLiteral("Training") : QStringLiteral("Edit training"));
        // Drops the click handler of the previous record. Without this each refresh would add
        // another one, and a single click would book training several times, partly with outdated
        // days.
        m_training->disconnect(this);
        // The button needs a day to act on. With no available days but training on day 3 it stays
        // enabled, so that the training can be edited; with both sets empty it is disabled.
        m_training->setEnabled(m_editable && !(record.available.isEmpty() && record.training.isEmpty()));
        // Copies for the handlers below, which therefore work on the record that was on screen
        // when they were set, even if m_record is replaced while a call is running.
        const WorkspaceMember member = record.operative;
        const TeamSheetDaySet available = record.available;
        const TeamSheetDaySet trainingDays = record.training;
        connect(m_training, &QPushButton::clicked, this, [this, member, available, trainingDays] {
            if (m_sheet) {
                async::detach(m_sheet->allocateTraining(member, available, trainingDays), m_sheet, lcProgramme);
            }
        });
        m_notes->setInitialText(record.comments);
        m_notes->setEditable(m_editable);
        m_notes->setSaveAction([this, member](const QString &text) {
            if (m_sheet) {
                async::detach(m_sheet->updateUnplacedComments(member, text), m_sheet, lcProgramme);
            }
        });
    }

    QPointer<TeamSheetController> m_sheet;
    QString m_memberId;
    QString m_name;
    TeamSheetToPlaceRecord m_record;
    bool m_editable = false;
    bool m_built = false;
    int m_placeholderHeight = 0;
    QList<TeamSheetDayCell *> m_days;
    QPushButton *m_training = nullptr;
    LabourCommentField *m_notes = nullptr;
};

TeamSheetToPlacePanel::~TeamSheetToPlacePanel() = default;

// Brings the rows in line with the controller's current week. It can be called as often as needed:
// a person who is still listed keeps the same widget.
void TeamSheetToPlacePanel::refresh() {
    if (!m_sheet) {
        return;
    }
    if (m_rowHeight == 0) {
        // A first guess, until a built row is on screen: the notes field's five lines lead.
        m_rowHeight = QFontMetrics(font()).lineSpacing() * 5 + 12 + 2 * space::tight;
    }
    const bool editable = m_sheet->canEdit();
    const QList<TeamSheetToPlaceRecord> records = teamSheetToPlaceRecords(
        m_sheet->availableOperatives(), m_sheet->shownAssignments(), m_sheet->leave(), m_sheet->weekStart());
    QHash<QString, TeamSheetToPlaceRow *> kept;
    QList<QWidget *> wanted;
    for (const TeamSheetToPlaceRecord &record : records) {
        const WorkspaceMember &member = record.operative;
        // Taking each listed row out of m_rows leaves just the people who are no longer listed,
        // and these are retired below.
        TeamSheetToPlaceRow *row = m_rows.take(member.id);
        if (!row) {
            row = new TeamSheetToPlaceRow(m_sheet, member.id, member.displayName());
            // Only a new row needs this. Later changes of the height are handed to all rows in
            // buildRowsInView().
            row->setPlaceholderHeight(m_rowHeight);
        }
        row->showRecord(record, editable);
        kept.insert(member.id, row);
        wanted << row;
    }
    // A row no longer listed goes once the event that changed the week has been handled: the press
    // that removed it may still be running inside it.
    for (QWidget *stale : std::as_const(m_rows)) {
        // Hiding comes before the ordering below on purpose: a row hidden explicitly is passed
        // over there, so one that is waiting for its deletion does not make the order look
        // changed.
        stale->hide();
        stale->deleteLater();
    }
    m_rows = kept;
    placeTeamSheetWidgetsInOrder(m_rowsLayout, wanted);
    // Either the message or the table shows, never both.
    m_allPlaced->setVisible(wanted.isEmpty());
    m_tableScroll->setVisible(!wanted.isEmpty());
    // New rows have no place yet, so building has to wait until the layout has run.
    buildRowsInViewSoon();
}

// Builds the row on demand, even far out of view, so the caller can rely on its fields being
// there. Null when the person is not listed.
QWidget *TeamSheetToPlacePanel::entry(const QString &memberId) const {
    TeamSheetToPlaceRow *row = m_rows.value(memberId);
    if (row) {
        row->build();
    }
    return row;
}

bool TeamSheetToPlacePanel::entryBuilt(const QString &memberId) const {
    const TeamSheetToPlaceRow *row = m_rows.value(memberId);
    return row && row->isBuilt();
}

// Several calls before the event loop comes round, such as a show followed by a resize, end in one
// pass.
void TeamSheetToPlacePanel::buildRowsInViewSoon() {
    if (m_buildQueued) {
        return;
    }
    m_buildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so that a resize caused by the building can queue the next one.
        m_buildQueued = false;
        buildRowsInView();
    });
}

void TeamSheetToPlacePanel::buildRowsInView() {
    const QRect view = teamSheetViewAround(m_rowsHolder);
    // Nothing of the table can be seen, for instance because the panel is hidden. The rows stay as
    // they are, and the show event queues a new pass.
    if (view.isEmpty()) {
        return;
    }
    TeamSheetToPlaceRow *measured = nullptr;
    for (TeamSheetToPlaceRow *row : std::as_const(m_rows)) {
        if (!row->isBuilt() && teamSheetRowIsNearView(row, m_rowsHolder, view)) {
            row->build();
            // The last row built in this pass gives the height. m_rows is a hash, so which one
            // that is follows no visible order.
            measured = row;
        }
    }
    // Rows not built yet take a built one's height.
    const int height = measured ? measured->sizeHint().height() : 0;
    // The height is 0 when the pass built nothing, and the old value then stays. If the first
    // guess was 92 and the built row asks for 104, all rows get 104 and the unbuilt ones ask for a
    // new layout.
    if (height > 0 && height != m_rowHeight) {
        m_rowHeight = height;
        for (TeamSheetToPlaceRow *row : std::as_const(m_rows)) {
            row->setPlaceholderHeight(height);
        }
    }
}

void TeamSheetToPlacePanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    buildRowsInViewSoon();
}

// A new place in the parent can bring other rows near the view without any change in size.
void TeamSheetToPlacePanel::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    buildRowsInViewSoon();
}

void TeamSheetToPlacePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    buildRowsInViewSoon();
}

} // namespace pellorin::team_plan
