/*
 * Builds the list of people who still have free days in the week, with the controls for view,
 * search, days and shift, and takes back rows dropped on it. The controls write to the controller
 * and refresh() reads the settings back from it. refresh() matches cards to people by signature;
 * new cards start as frames of an estimated height, and buildCardsInView() fills in those near the
 * view once the layouts have run. A card starts drags and opens the placement menu, while the
 * pool's own drop handlers remove the dropped row from its project.
 */
#include "features/team_plan/presentation/team_sheet_pool.h"

#include "async/detach.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/team_sheet_calculations.h"
#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_controller.h"
#include "features/team_plan/presentation/team_sheet_day_cell.h"
#include "features/team_plan/presentation/team_sheet_drag.h"
#include "core/theme/team_sheet_palette.h"
#include "features/team_plan/presentation/team_sheet_placement_menu.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_row_lists.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::team_plan {

namespace {

constexpr int poolDragImageWidth = 300;
constexpr qreal poolDragOpacity = 0.35;

// Indexed by day - 1, Monday first, so days 6 and 7 are the weekend.
const char *const poolChipLetters[] = {"M", "T", "W", "T", "F", "S", "S"};

QPushButton *poolSegment(const QString &text, const QString &symbol = {}) {
    PellorinButton *button = outlinedButton(text, symbol);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    setStyleRole(button, "variant", QStringLiteral("segment"));
    return button;
}

} // namespace

TeamSheetAvailabilityLine teamSheetAvailabilityLine(const TeamSheetDaySet &annual, const TeamSheetDaySet &sick,
                                                    int availableDays, bool weekend) {
    using namespace teamsheetlook;
    // The count's wording depends on the view, and any leave is put before it. Annual leave with
    // four weekdays left reads "Annual leave: ", the day names, then " · Available 4 of 5
    // weekdays".
    const QString base = QStringLiteral("Available ") + QString::number(availableDays) +
                         (weekend ? QStringLiteral(" of 2 weekend days") : QStringLiteral(" of 5 weekdays"));
    const QString leaveNames = team_plan::dayNames(annual);
    const QString sickNames = team_plan::dayNames(sick);
    // With both kinds of leave the short forms are used and the sick-leave colour wins. This case
    // has to be tested before the two single ones, which would name just one kind.
    if (!annual.isEmpty() && !sick.isEmpty()) {
        return {QStringLiteral("AL: ") + leaveNames + QStringLiteral(" · SL: ") + sickNames + QStringLiteral(" · ") +
                    base,
                sickLeave};
    }
    if (!sick.isEmpty()) {
        return {QStringLiteral("Sick leave: ") + sickNames + QStringLiteral(" · ") + base, sickLeave};
    }
    if (!annual.isEmpty()) {
        return {QStringLiteral("Annual leave: ") + leaveNames + QStringLiteral(" · ") + base, annualLeave};
    }
    return {base, dayShift};
}

bool teamSheetPoolMatches(const WorkspaceMember &member, const QString &search) {
    // A search of blanks is no search. " ELEC " becomes "elec" and is found anywhere in the
    // display name or the job title; a person without a title is matched by name alone.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) {
        return true;
    }
    return member.displayName().toLower().contains(needle) ||
           member.jobTitle.value_or(QString()).toLower().contains(needle);
}

// What a person's card shows; a card is made again only when it changes.
struct TeamSheetPoolCardFace {
    WorkspaceMember member;
    TeamSheetDaySet annual;
    TeamSheetDaySet sick;
    TeamSheetAvailabilityLine availability;
    QString job;
    // Whether the sheet could be edited when this was made; it decides if the card can be dragged
    // and its leave button pressed.
    bool editable = false;
    // refresh() compares this with the next face's to tell whether the card still stands. A value
    // newly shown on the card has to go into it, or a change in that value alone would leave the
    // old card up.
    QString signature;
};

namespace {

// None when the person has no free day in the view.
std::optional<TeamSheetPoolCardFace> poolCardFace(const TeamSheetController &sheet, const WorkspaceMember &member) {
    const TeamSheetPoolSettings &pool = sheet.poolSettings();
    TeamSheetDaySet taken;
    // A person can have several rows in the week, so their days are united. The shift is not
    // looked at here: a day on nights counts as taken just as a day shift does.
    for (const TeamSheetAssignment &row : sheet.shownAssignments()) {
        if (row.operativeId == member.id) {
            taken = taken.united(row.days);
        }
    }
    TeamSheetPoolCardFace face;
    face.annual = team_plan::operativeLeaveDays(member, sheet.leave(), sheet.weekStart());
    face.sick = team_plan::operativeSickLeaveDays(member, sheet.leave(), sheet.weekStart());
    const TeamSheetDaySet available = teamSheetAvailableDays(taken, face.annual, face.sick, pool.weekendAvailability);
    if (available.isEmpty()) {
        return std::nullopt;
    }
    face.member = member;
    face.availability = teamSheetAvailabilityLine(face.annual, face.sick, available.size(), pool.weekendAvailability);
    face.job = team_plan::teamSheetJobDescription(member);
    const QString home = member.homeLocation.value_or(QString()).trimmed();
    if (!home.isEmpty()) {
        face.job += QStringLiteral(" | ") + home;
    }
    face.editable = sheet.canEdit();
    // The control character keeps neighbouring texts apart, so "ab" with "c" differs from "a" with
    // "bc". For leave, the numbers of days are enough beside the availability text, which names
    // the days.
    face.signature = QStringList{member.displayName(),
                                 face.job,
                                 face.availability.text,
                                 QString::number(face.availability.colour),
                                 QString::number(face.annual.size()),
                                 QString::number(face.sick.size()),
                                 face.editable ? QStringLiteral("e") : QString()}
                         .join(QChar(0x1f));
    return face;
}

} // namespace

// A person of the pool: trade initial, name, job line, availability, the holiday and sickness
// button and a drag handle. An editor drags it onto a project card, or places it from its context
// menu (the Menu key or Shift+F10 on the focused card). Until built it is the card's frame alone, of
// the height it is told, and still takes focus, drags and opens its menu.
class TeamSheetPoolCard : public QFrame {
public:
    TeamSheetPoolCard(TeamSheetController *sheet, TeamSheetPoolCardFace face)
        : m_sheet(sheet), m_shown(std::move(face)), m_draggable(m_shown.editable) {
        // From here on the constructor reads m_shown, as `face` has been moved from. The name is
        // also kept as a property, which lets listedNames() read it from a card that is not built.
        setObjectName(QStringLiteral("teamSheetPoolEntry"));
        setStyleRole(this, "surface", QStringLiteral("teamSheetCard"));
        setProperty("memberId", m_shown.member.id);
        setProperty("memberName", m_shown.member.displayName());
        setAccessibleName(m_shown.member.displayName());
        if (m_draggable) {
            setCursor(Qt::OpenHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }

    const QString &signature() const { return m_shown.signature; }
    bool isBuilt() const { return m_built; }

    void setPlaceholderHeight(int height) {
        if (height != m_placeholderHeight) {
            m_placeholderHeight = height;
            // A built card takes its height from its contents, so the new value calls for a new
            // layout only while the card is a bare frame.
            if (!m_built) {
                updateGeometry();
            }
        }
    }

    QSize sizeHint() const override {
        if (!m_built) {
            return {QFrame::sizeHint().width(), m_placeholderHeight};
        }
        // The card has no layout to add up its size, so the frame's margins are added to the
        // face's hint by hand.
        return m_face->sizeHint().grownBy(contentsMargins());
    }
    QSize minimumSizeHint() const override {
        if (!m_built) {
            return {0, m_placeholderHeight};
        }
        return m_face->minimumSizeHint().grownBy(contentsMargins());
    }
    // The test of m_built comes first because m_face is null until build().
    bool hasHeightForWidth() const override { return m_built && m_face->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        // To be called only after hasHeightForWidth() says yes. The margins come off the width and
        // go back onto the height: with 1 on each side, a width of 280 asks the face about 278 and
        // adds 2 to its answer.
        const QMargins margins = contentsMargins();
        return m_face->heightForWidth(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
    }

    // With `settle` false the pool is not told of the card's new height: a batch of cards built
    // together tells it once.
    void build(bool settle = true) {
        // Focus, a drag, entry() and the pass over the view can each ask for this, so a second
        // call does nothing.
        if (m_built) {
            return;
        }
        m_built = true;
        // The parts stand in a face the card places itself, without a layout of its own: shown
        // under a laid-out card, each part would lay the whole pool out again.
        m_face = new QWidget;
        QToolButton *leave = makeParts(m_face);
        m_face->setParent(this);
        m_face->setGeometry(contentsRect());
        // Shown and laid out now, so a card built as it scrolls into view is never painted half-made.
        m_face->show();
        placeTeamSheetPartsInTabOrder(this, {leave});
        if (settle) {
            updateGeometry();
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QFrame::resizeEvent(event);
        if (m_face) {
            m_face->setGeometry(contentsRect());
        }
    }
    void focusInEvent(QFocusEvent *event) override {
        // Reached by the keyboard, the card is in view and its button comes next.
        build();
        QFrame::focusInEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override {
        // Clears a position left from an earlier press, so a press with another button cannot
        // start a drag from it.
        m_pressedAt.reset();
        if (event->button() == Qt::LeftButton && m_draggable) {
            m_pressedAt = event->position().toPoint();
            // Accepting keeps the press with the card, which then receives the moves that may turn
            // it into a drag.
            event->accept();
            return;
        }
        QFrame::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // A slight movement during a click stays a click: the pointer has to travel the platform's
        // drag distance, as the sum of both axes, with the left button still down. At a distance
        // of 10, a move of 4 across and 5 down (9) is not yet a drag.
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
            QFrame::mouseMoveEvent(event);
            return;
        }
        const QPoint grabbedAt = *m_pressedAt;
        // Cleared before the drag runs, so one press starts one drag at most.
        m_pressedAt.reset();
        // The drag's picture is the card as it reads.
        build();
        runTeamSheetDrag(this, teamSheetMemberDrag(m_shown.member.id), grabbedAt, poolDragImageWidth, poolDragOpacity);
    }
    void contextMenuEvent(QContextMenuEvent *event) override {
        if (!m_draggable) {
            QFrame::contextMenuEvent(event);
            return;
        }
        event->accept();
        // A menu asked for by mouse opens at the pointer; otherwise it opens at the middle of the
        // card, as the pointer may be elsewhere.
        popUpPlacementMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                       : mapToGlobal(rect().center()));
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (m_draggable && isTeamSheetMenuKey(event)) {
            event->accept();
            popUpPlacementMenu(mapToGlobal(rect().center()));
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        if (!hasFocus()) {
            return;
        }
        // A card reached by the keyboard says so, as the menu key then acts on it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(teamsheetlook::colour(teamsheetlook::accent), 2));
        // Drawn 1 inside the edge, the 2-wide pen covers 0 to 2 and is not clipped at the card's
        // border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius::card, radius::card);
    }

private:
    // Fills `face` and returns the leave button, the part build() has to put in the tab order.
    // `face` has no parent yet, so what is added here sets off no layout in the pool.
    QToolButton *makeParts(QWidget *face) {
        const WorkspaceMember &member = m_shown.member;
        const TeamSheetDaySet &annual = m_shown.annual;
        const TeamSheetDaySet &sick = m_shown.sick;
        auto *row = new QHBoxLayout(face);
        // The narrow pane is 280 wide: the card keeps to it.
        row->setContentsMargins(space::related, space::related, space::related, space::related);
        row->setSpacing(space::related);
        QLabel *initial = roleLabel(team_plan::teamSheetTradeInitial(member), QStringLiteral("primary"), false);
        initial->setObjectName(QStringLiteral("teamSheetTradeInitial"));
        initial->setAlignment(Qt::AlignCenter);
        initial->setFixedSize(32, 32);
        setStyleRole(initial, "pill", QStringLiteral("accent"));
        row->addWidget(initial, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        QLabel *name = roleLabel(member.displayName(), QStringLiteral("primary"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        texts->addWidget(roleLabel(m_shown.job, QStringLiteral("muted")));
        const TeamSheetAvailabilityLine &availability = m_shown.availability;
        QLabel *line = roleLabel(availability.text, QStringLiteral("primary"));
        line->setObjectName(QStringLiteral("teamSheetAvailability"));
        teamsheetlook::setInk(line, availability.colour);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        // The same precedence as the availability line: sickness over annual leave, and the muted
        // ink when there is neither.
        const QRgb leaveInk = !sick.isEmpty()
                                  ? teamsheetlook::sickLeave
                                  : (!annual.isEmpty() ? teamsheetlook::annualLeave : teamsheetlook::mutedInk);
        auto *leave = teamSheetMarkButton(QStringLiteral("beach_access"), QStringLiteral("Manage holiday and sickness"),
                                          leaveInk);
        leave->setObjectName(QStringLiteral("teamSheetLeave"));
        leave->setEnabled(m_shown.editable);
        // The handler keeps its own copy of the member and tests m_sheet at the click, as the
        // controller may be gone by then.
        connect(leave, &QToolButton::clicked, this, [this, member] {
            if (m_sheet) {
                async::detach(m_sheet->manageOperativeLeave(member), m_sheet, lcProgramme);
            }
        });
        row->addWidget(leave, 0, Qt::AlignTop);
        // The handle has no mouse code of its own: a plain label passes the press up to the card,
        // whose mousePressEvent() begins the drag.
        auto *handle = new QLabel(materialSymbol(u"drag_indicator"));
        handle->setFont(materialSymbolFont(18));
        row->addWidget(handle, 0, Qt::AlignVCenter);
        return leave;
    }

    void popUpPlacementMenu(QPoint globalPos) {
        TeamSheetPlacement what;
        what.memberId = m_shown.member.id;
        popUpTeamSheetPlacementMenu(this, m_sheet, what, globalPos);
    }

    QPointer<TeamSheetController> m_sheet;
    TeamSheetPoolCardFace m_shown;
    QWidget *m_face = nullptr;
    // Declared after m_shown, because the constructor sets it from m_shown.editable and members
    // are initialised in order of declaration.
    bool m_draggable;
    bool m_built = false;
    int m_placeholderHeight = 0;
    // Where the left button went down; empty once a drag has begun or another press has cleared
    // it.
    std::optional<QPoint> m_pressedAt;
};

TeamSheetContactLine::TeamSheetContactLine(const QString &symbol, const std::optional<QString> &value,
                                           const QString &fallback, QWidget *parent)
    : QWidget(parent) {
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::related);
    auto *mark = new QLabel(materialSymbol(symbol));
    mark->setFont(materialSymbolFont(16));
    line->addWidget(mark);
    const QString text = value.value_or(QString()).trimmed();
    // A missing or blank value gives way to the fallback, in normal weight; a real one is trimmed
    // and set in bold, so the two can be told apart. The text can be selected for copying.
    m_text = selectableLabel(text.isEmpty() ? fallback : text);
    QFont weight = m_text->font();
    weight.setBold(!text.isEmpty());
    m_text->setFont(weight);
    line->addWidget(m_text, 1);
}

// Makes the fixed controls once and connects them to the controller. Texts, checked states and
// cards are filled in by refresh(), which the constructor does not call, so the owner has to.
TeamSheetOperativePool::TeamSheetOperativePool(TeamSheetController *sheet, QWidget *parent)
    : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("teamSheetOperativePool"));
    setAcceptDrops(true);
    auto *body = new QWidget;
    m_body = body;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(space::related, space::items, space::related, space::items);
    column->setSpacing(space::items);

    m_dropBanner = roleLabel(QStringLiteral("Drop here to return operative to available"), QStringLiteral("primary"));
    m_dropBanner->setObjectName(QStringLiteral("teamSheetPoolDropBanner"));
    m_dropBanner->setAlignment(Qt::AlignCenter);
    setStyleRole(m_dropBanner, "pill", QStringLiteral("accent"));
    m_dropBanner->hide();
    column->addWidget(m_dropBanner);

    m_heading = new QWidget;
    auto *heading = new QVBoxLayout(m_heading);
    heading->setContentsMargins(insets::flush);
    heading->setSpacing(space::tight);
    heading->addWidget(headingLabel(QStringLiteral("Available site operatives")));
    m_headingText = roleLabel(QString(), QStringLiteral("muted"));
    heading->addWidget(m_headingText);
    m_heading->hide();
    column->addWidget(m_heading);

    auto *weekendLine = new QVBoxLayout;
    weekendLine->setSpacing(space::hairline);
    m_weekend = new QCheckBox(QStringLiteral("Weekend availability"));
    m_weekend->setObjectName(QStringLiteral("teamSheetWeekend"));
    weekendLine->addWidget(m_weekend);
    m_weekendSubtitle = roleLabel(QString(), QStringLiteral("muted"), false);
    weekendLine->addWidget(m_weekendSubtitle);
    column->addLayout(weekendLine);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("teamSheetPoolSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search operatives by name"));
    m_search->setMinimumWidth(0);
    // Ignoring the field's own width hint lets the narrow pane shrink it.
    m_search->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_search->addAction(materialIcon(u"search", teamsheetlook::colour(teamsheetlook::mutedInk), 18),
                        QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(materialIcon(u"close", teamsheetlook::colour(teamsheetlook::mutedInk), 18),
                                        QLineEdit::TrailingPosition);
    m_clearSearch->setToolTip(QStringLiteral("Clear operative search"));
    m_clearSearch->setText(QStringLiteral("Clear operative search"));
    m_clearSearch->setVisible(false);
    column->addWidget(m_search);

    // In the narrow pane the second choice of a pair wraps under the first rather than widen it.
    const auto pair = [](QPushButton *left, QPushButton *right) {
        auto *line = new QWidget;
        auto *flow = new FlowLayout(line, space::tight);
        flow->setContentsMargins(insets::flush);
        flow->addWidget(left);
        flow->addWidget(right);
        return line;
    };
    m_fullWeek = poolSegment(QStringLiteral("Full week"));
    m_fullWeek->setObjectName(QStringLiteral("teamSheetFullWeek"));
    m_chooseDays = poolSegment(QStringLiteral("Choose days"), QStringLiteral("call_split"));
    m_chooseDays->setObjectName(QStringLiteral("teamSheetChooseDays"));
    column->addWidget(pair(m_fullWeek, m_chooseDays));
    m_days = poolSegment(QStringLiteral("Days"));
    m_days->setObjectName(QStringLiteral("teamSheetDays"));
    m_nights = poolSegment(QStringLiteral("Nights"));
    m_nights->setObjectName(QStringLiteral("teamSheetNights"));
    column->addWidget(pair(m_days, m_nights));

    auto *chips = new QHBoxLayout;
    chips->setSpacing(space::hairline);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QToolButton;
        chip->setText(QString::fromLatin1(poolChipLetters[day - 1]));
        chip->setObjectName(QStringLiteral("teamSheetProposedDay%1").arg(day));
        setStyleRole(chip, "cell", QStringLiteral("teamSheetDay"));
        chip->setCheckable(true);
        chip->setFixedSize(26, 28);
        chip->setFocusPolicy(Qt::StrongFocus);
        connect(chip, &QToolButton::clicked, this, [this, day] {
            if (m_sheet) {
                m_sheet->toggleProposedDay(day);
            }
        });
        m_dayChips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_splitNote =
        roleLabel(QStringLiteral("For a split day, select the day and Days or Nights, then drag the operative "
                                 "onto each project they will attend. Repeat with Nights if required. Set "
                                 "the exact hours and activity in each project row."),
                  QStringLiteral("note"));
    column->addWidget(m_splitNote);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    column->addWidget(divider);
    m_empty = new TeamSheetEmptyMessage(QStringLiteral("engineering"));
    m_empty->setObjectName(QStringLiteral("teamSheetPoolEmpty"));
    column->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(space::related);
    column->addLayout(m_list);
    column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body));

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.trimmed().isEmpty());
        if (m_sheet) {
            m_sheet->setOperativeSearch(text);
        }
    });
    connect(m_clearSearch, &QAction::triggered, this, [this] { m_search->clear(); });
    // This listens to clicked, not toggled: refresh() calls setChecked(), which emits toggled but
    // not clicked, so showing a setting does not write it back to the controller. The segments and
    // day chips follow the same rule.
    connect(m_weekend, &QCheckBox::clicked, this, [this](bool on) {
        if (m_sheet) {
            m_sheet->setWeekendAvailability(on);
        }
    });
    connect(m_fullWeek, &QPushButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->setSplitWeek(false);
        }
    });
    connect(m_chooseDays, &QPushButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->setSplitWeek(true);
        }
    });
    connect(m_days, &QPushButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->setShift(QStringLiteral("day"));
        }
    });
    connect(m_nights, &QPushButton::clicked, this, [this] {
        if (m_sheet) {
            m_sheet->setShift(QStringLiteral("night"));
        }
    });
}

TeamSheetOperativePool::~TeamSheetOperativePool() = default;

void TeamSheetOperativePool::setCompact(bool compact) {
    // The panes of TeamSheetPlanningPanels carry this title themselves, so the pool shows its own
    // heading only when compact.
    m_compact = compact;
    refresh();
}

// Works in this order: controls, cards, empty message. Cards whose signature holds are kept,
// changed ones are replaced, and those whose person is no longer listed are removed; the list then
// follows the order of availableOperatives(). Calling it again with nothing changed keeps the same
// cards. Without a controller it does nothing.
void TeamSheetOperativePool::refresh() {
    if (!m_sheet) {
        return;
    }
    const TeamSheetPoolSettings &pool = m_sheet->poolSettings();
    const bool editable = m_sheet->canEdit();
    const bool weekend = pool.weekendAvailability;
    m_heading->setVisible(m_compact);
    m_headingText->setText(
        weekend ? QStringLiteral("Showing people with unallocated Saturday or Sunday time. Choose the days, then drag "
                                 "them onto a project.")
                : QStringLiteral("Showing people with unallocated Monday–Friday time. Fully placed operatives "
                                 "disappear from this list. Drag an operative onto a project to allocate them."));
    m_weekend->setChecked(weekend);
    m_weekendSubtitle->setText(weekend ? QStringLiteral("Saturday and Sunday") : QStringLiteral("Monday to Friday"));
    // Setting the text emits textChanged, which writes to the controller, and moves the cursor;
    // the comparison spares the user both while typing.
    if (m_search->text() != m_sheet->operativeSearch()) {
        m_search->setText(m_sheet->operativeSearch());
    }
    m_fullWeek->setText(weekend ? QStringLiteral("Full weekend") : QStringLiteral("Full week"));
    m_fullWeek->setChecked(!pool.splitWeek);
    m_chooseDays->setChecked(pool.splitWeek);
    const bool nights = pool.shift == QLatin1String("night");
    m_days->setChecked(!nights);
    m_nights->setChecked(nights);
    for (QPushButton *button : {m_fullWeek, m_chooseDays, m_days, m_nights}) {
        button->setEnabled(editable);
    }
    for (int day = 1; day <= 7; ++day) {
        QAbstractButton *chip = m_dayChips.at(day - 1);
        // In the weekday view days 1 to 5 can be chosen, and only in a split week; in the weekend
        // view days 6 and 7 can be chosen with or without one. So a full week in the weekday view
        // leaves all seven chips disabled, and turning the weekend view on enables the last two
        // for an editor.
        const bool allowed = weekend ? day >= 6 : day <= 5;
        chip->setChecked(pool.proposedDays.contains(day));
        chip->setEnabled(editable && allowed && (pool.splitWeek || day >= 6));
    }
    m_splitNote->setVisible(pool.splitWeek);

    if (m_cardHeight == 0) {
        // A first guess, until a built card is on screen: its three lines of text lead.
        m_cardHeight = QFontMetrics(font()).lineSpacing() * 3 + 2 * space::hairline + 2 * space::related;
    }
    // A card stays as it is while what it shows is unchanged (most of them, after one change of the
    // week); a changed one is made again, built at once when the old one was.
    QHash<QString, TeamSheetPoolCard *> kept;
    QStringList order;
    QList<TeamSheetPoolCard *> rebuilt;
    const QList<WorkspaceMember> &operatives = m_sheet->availableOperatives();
    for (const WorkspaceMember &member : operatives) {
        if (!teamSheetPoolMatches(member, m_sheet->operativeSearch())) {
            continue;
        }
        std::optional<TeamSheetPoolCardFace> face = poolCardFace(*m_sheet, member);
        if (!face) {
            continue;
        }
        // Taking the card out of m_cards leaves in it, after the loop, just the cards of people no
        // longer listed, which the next loop removes.
        TeamSheetPoolCard *card = m_cards.take(member.id);
        bool wasBuilt = false;
        if (card && card->signature() != face->signature) {
            // Remembered before the old card goes, so a card that was filled in is not followed by
            // an empty frame until the next pass.
            wasBuilt = card->isBuilt();
            // A card being dragged may still be inside its drag: it goes after the event.
            m_list->removeWidget(card);
            card->hide();
            card->deleteLater();
            card = nullptr;
        }
        if (!card) {
            card = new TeamSheetPoolCard(m_sheet, std::move(*face));
            card->setPlaceholderHeight(m_cardHeight);
            if (wasBuilt) {
                rebuilt << card;
            }
        }
        kept.insert(member.id, card);
        order << member.id;
    }
    // What is left belongs to people without a free day in this view, not matching the search, or
    // no longer among the operatives.
    for (QWidget *stale : std::as_const(m_cards)) {
        m_list->removeWidget(stale);
        stale->hide();
        stale->deleteLater();
    }
    m_cards = kept;
    QList<QWidget *> wanted;
    for (const QString &id : order) {
        wanted << m_cards.value(id);
    }
    placeTeamSheetWidgetsInOrder(m_list, wanted);
    // Built once they stand in the list; the other new cards wait for the pass queued below, which
    // fills those near the view.
    for (TeamSheetPoolCard *card : std::as_const(rebuilt)) {
        card->build();
    }
    buildCardsInViewSoon();
    const int listed = int(order.size());
    // The message is chosen from the widest cause to the narrowest: nobody to schedule at all, a
    // search without a match, then the view with everyone taken. A search in the weekend view that
    // finds nobody gets the search message. The text is set even when cards are listed, but shown
    // only when none are.
    const bool searching = !m_sheet->operativeSearch().trimmed().isEmpty();
    if (operatives.isEmpty()) {
        m_empty->setMessage(
            QStringLiteral("No site operatives added"),
            QStringLiteral("Add team members with the Site Operative specialism to schedule them here."));
    } else if (searching) {
        m_empty->setMessage(QStringLiteral("No matching available operative"),
                            QStringLiteral("Try another name or change the availability view."));
    } else if (weekend) {
        m_empty->setMessage(QStringLiteral("No weekend availability"),
                            QStringLiteral("Everyone is allocated or unavailable on Saturday and Sunday."));
    } else {
        m_empty->setMessage(QStringLiteral("Weekday planning complete"),
                            QStringLiteral("Everyone is allocated or unavailable Monday–Friday. Turn on Weekend "
                                           "availability to plan extra days."));
    }
    m_empty->setVisible(listed == 0);
}

QStringList TeamSheetOperativePool::listedNames() const {
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i) {
        // Read from the layout, so the names come in the order on screen. This relies on m_list
        // holding nothing but card widgets.
        names << m_list->itemAt(i)->widget()->property("memberName").toString();
    }
    return names;
}

QWidget *TeamSheetOperativePool::entry(const QString &memberId) const {
    TeamSheetPoolCard *card = m_cards.value(memberId);
    if (card) {
        // A caller asking for a card gets it complete, even one out of view; entryBuilt() answers
        // without building. A person not listed gives null.
        card->build();
    }
    return card;
}

bool TeamSheetOperativePool::entryBuilt(const QString &memberId) const {
    const TeamSheetPoolCard *card = m_cards.value(memberId);
    return card && card->isBuilt();
}

void TeamSheetOperativePool::buildCardsInViewSoon() {
    // A resize, a move and a refresh in one turn share one pass.
    if (m_buildQueued) {
        return;
    }
    m_buildQueued = true;
    // Once the event loop is idle: the layouts the change started have placed the cards by then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a request made while cards are being built queues a further
        // pass instead of being lost.
        m_buildQueued = false;
        buildCardsInView();
    });
}

void TeamSheetOperativePool::buildCardsInView() {
    const QRect view = teamSheetViewAround(m_body);
    if (view.isEmpty()) {
        return;
    }
    QList<TeamSheetPoolCard *> built;
    for (TeamSheetPoolCard *card : std::as_const(m_cards)) {
        if (!card->isBuilt() && teamSheetRowIsNearView(card, m_body, view)) {
            // The new heights are announced after the loop, so the cards are tested against one
            // settled layout.
            card->build(false);
            built << card;
        }
    }
    for (TeamSheetPoolCard *card : std::as_const(built)) {
        card->updateGeometry();
    }
    // The last one built stands for the rest. Its height is an estimate for the frames, since
    // cards can differ with the length of their texts.
    TeamSheetPoolCard *measured = built.isEmpty() ? nullptr : built.constLast();
    // Cards not built yet take a built one's height.
    const int height = measured ? measured->sizeHint().height() : 0;
    if (height > 0 && height != m_cardHeight) {
        // If the new heights resize the pool, resizeEvent() queues another pass, which can build
        // cards this has drawn into view.
        m_cardHeight = height;
        for (TeamSheetPoolCard *card : std::as_const(m_cards)) {
            card->setPlaceholderHeight(height);
        }
    }
}

void TeamSheetOperativePool::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    buildCardsInViewSoon();
}

void TeamSheetOperativePool::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    buildCardsInViewSoon();
}

void TeamSheetOperativePool::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    buildCardsInViewSoon();
}

// Only a row already on a project can be returned; a person of the pool or a manager's line is
// refused.
bool TeamSheetOperativePool::accepts(const QMimeData *data) const {
    return m_sheet && m_sheet->canEdit() && teamSheetDragKind(data) == TeamSheetDragKind::assignment;
}

void TeamSheetOperativePool::setDropHover(bool hover) {
    if (hover == m_dropHover) {
        return;
    }
    m_dropHover = hover;
    m_dropBanner->setVisible(hover);
    update();
}

void TeamSheetOperativePool::dragEnterEvent(QDragEnterEvent *event) {
    // Reported before the test, so a drag the pool refuses still scrolls the pane around it.
    TeamSheetPlanningPanels::dragUpdated(this, mapToGlobal(event->position().toPoint()));
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropHover(true);
}

void TeamSheetOperativePool::dragMoveEvent(QDragMoveEvent *event) {
    TeamSheetPlanningPanels::dragUpdated(this, mapToGlobal(event->position().toPoint()));
    if (accepts(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TeamSheetOperativePool::dragLeaveEvent(QDragLeaveEvent *event) {
    setDropHover(false);
    QWidget::dragLeaveEvent(event);
}

void TeamSheetOperativePool::dropEvent(QDropEvent *event) {
    // A drop is not followed by a leave event, so the banner and outline are taken down here.
    setDropHover(false);
    const std::optional<TeamSheetAssignment> assignment =
        accepts(event->mimeData()) ? draggedTeamSheetAssignment(event->mimeData()) : std::nullopt;
    // Also covers data of the right kind from which no row can be read, and the right to edit lost
    // during the drag.
    if (!assignment) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // This only starts the removal; the list of cards itself changes at the next refresh().
    async::detach(m_sheet->removeAssignment(*assignment), m_sheet, lcProgramme);
}

void TeamSheetOperativePool::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (!m_dropHover) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(teamsheetlook::colour(teamsheetlook::accent), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius::card, radius::card);
}

} // namespace pellorin::team_plan
