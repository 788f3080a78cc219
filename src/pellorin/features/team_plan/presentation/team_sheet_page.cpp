/*
 * Shows the Team Plan page and keeps it in step with its TeamSheetController. The constructor
 * fills in the services the caller left out, creates the controller, builds the widgets around it,
 * and attaches it to the provider container last. From then on the controller's changed signal
 * drives refresh(), which updates buttons, header and body; user actions go the other way, as
 * calls on the controller. Rebuilding the plan's panels is queued so that several changes in one
 * turn cost one rebuild. Short messages wait in a queue of their own and appear one at a time.
 */
#include "features/team_plan/presentation/team_sheet_page.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/programme_logging.h"
#include "features/team_plan/domain/team_sheet_week.h"
#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_operative_dialogs.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "features/team_plan/presentation/team_sheet_to_place_panel.h"
#include "features/team_plan/presentation/team_sheet_week_header.h"
#include "features/team_plan/presentation/team_sheet_week_dialogs.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/transient_message.h"
#include "async/detach.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"

#include "shared/kit/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::team_plan {

namespace {

// Key of the property that holds a menu item's value, written when the menu is built and read by
// moreMenuValues().
constexpr auto moreValueProperty = "teamSheetMoreValue";

// Asks for a week with the date picker, limited to dates from 1 January 2000 to 1 January 2100.
// The context is a guarded pointer held by the coroutine, so it turns null rather than dangling if
// the page goes away.
QCoro::Task<std::optional<QDate>> pickTeamSheetWeek(QPointer<QWidget> context, QDate monday) {
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose a week commencing date");
    co_return co_await showPellorinDatePicker(context, monday, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
}

// Without a current navigation object the request is dropped.
void goTo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// The page's column: the week header and its key above the planning panels. The panels take what
// height is left, but never less than their own least height: a window too short for all of it
// scrolls the column (under a menu bar a 640 px window leaves about 620) rather than squeeze the
// header's lines out of sight. Placed by hand, as a layout's own height for a width would give the
// panels the height they would like rather than their least.
class TeamSheetPageColumn : public QWidget {
public:
    // Takes both widgets as children, so they live as long as the column. As no layout is set, the
    // size policy has to say that the height depends on the width.
    TeamSheetPageColumn(QWidget *top, QWidget *body) : m_top(top), m_body(body) {
        top->setParent(this);
        body->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The least height the column accepts at this width. With a header of 150 px, a gap of 20 and
    // a body that needs at least 400, it is 570; a shorter view scrolls.
    int heightForWidth(int width) const override {
        return topHeight(width) + space::groups + m_body->minimumSizeHint().height();
    }
    // Uses the height the body would like, where heightForWidth() uses its least height. The gap
    // between the two is what lets the panels shrink before scrolling starts.
    QSize sizeHint() const override {
        const int width = std::max(m_top->sizeHint().width(), m_body->sizeHint().width());
        return {width, topHeight(width) + space::groups + m_body->sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        const int width = std::max(m_top->minimumSizeHint().width(), m_body->minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    // Qt sends this event when a child's size wishes change. With no layout to answer it, the
    // column must report its own new size upwards and place its children again itself.
    bool event(QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // The header's lines may wrap, so its height is asked for the given width when it supports
    // that; otherwise its preferred height is used.
    int topHeight(int width) const {
        return m_top->hasHeightForWidth() ? m_top->heightForWidth(width) : m_top->sizeHint().height();
    }
    // Gives the header the height it needs and the body the rest. At 600 px high, with a 130 px
    // header and a gap of 20, the body starts at 150 and is 450 high; max() stops the height going
    // below zero in a very short column.
    void place() {
        const int top = topHeight(width());
        m_top->setGeometry(0, 0, width(), top);
        m_body->setGeometry(0, top + space::groups, width(), std::max(0, height() - top - space::groups));
    }

    QWidget *m_top;
    QWidget *m_body;
};

// The column's scroll area asks for what the column would like, as the column itself did before it
// scrolled (a scroll area's own wish is capped at a few dozen lines of text).
class TeamSheetColumnScroll : public QScrollArea {
public:
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

} // namespace

// Each service the caller supplies is kept, and only the empty ones get a default that opens a
// dialog or a message on this page. All must be set before the controller is made, because they
// are moved into it.
TeamSheetPage::TeamSheetPage(Options options, QWidget *parent) : QWidget(parent) {
    // The team sheet has a light look of its own inside the dark app; the frame takes its colours
    // from it as it is built.
    PellorinTheme::applyTo(this, PellorinTheme::teamSheet());
    TeamSheetController::Services services = std::move(options.services);
    if (!services.pickWeek) {
        services.pickWeek = [this](QDate monday) { return pickTeamSheetWeek(QPointer<QWidget>(this), monday); };
    }
    if (!services.routeIsCurrent) {
        // By default the page counts as the current route for as long as it is visible.
        services.routeIsCurrent = [this]() { return isVisible(); };
    }
    if (!services.showMessage) {
        services.showMessage = [this](const QString &text) { showMessage(text); };
    }
    if (!services.manageOperatives) {
        services.manageOperatives = [this](QList<TeamSheetOperative> operatives, QList<WorkspaceMember> members) {
            return showManageOperativesDialog(this, std::move(operatives), std::move(members));
        };
    }
    if (!services.standardHours) {
        services.standardHours = [this](TeamSheetHoursSettings hours) {
            return showStandardHoursDialog(this, std::move(hours));
        };
    }
    if (!services.trainingDays) {
        services.trainingDays = [this](QString name, TeamSheetDaySet selectable, TeamSheetDaySet selected) {
            StatusDaysOptions options;
            options.title = QStringLiteral("Allocate training days");
            options.saveLabel = QStringLiteral("Save training");
            options.note = QStringLiteral("Only days not already allocated to a live project can be used.");
            options.name = std::move(name);
            options.selectable = selectable;
            options.selected = selected;
            return showStatusDaysDialog(this, std::move(options));
        };
    }
    if (!services.operativeLeave) {
        services.operativeLeave = [this](QString name, QList<ResourceLeavePeriod> periods) {
            return showOperativeLeaveDialog(this, std::move(name), std::move(periods));
        };
    }
    // Has to exist before the header, pool, board and to-place panel, which are all built with
    // this pointer. As a child of the page it is destroyed with it.
    m_controller = new TeamSheetController(options.week, std::move(services), this);

    m_more = symbolButton(QStringLiteral("expand_more"), QStringLiteral("More Team Plan tools"));
    m_more->setObjectName(QStringLiteral("teamSheetMore"));
    m_more->setText(QStringLiteral("More"));
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setFocusPolicy(Qt::StrongFocus);
    m_moreMenu = new QMenu(m_more);
    // The value is stored twice: in the click handler, to choose the action, and as a property, so
    // moreMenuValues() can report the items without relying on their text.
    const auto addItem = [this](const QString &text, const QString &value) {
        QAction *action = m_moreMenu->addAction(text, this, [this, value] { openMoreItem(value); });
        action->setProperty(moreValueProperty, value);
        return action;
    };
    // The first two items are kept as members because refresh() hides or disables them; the other
    // two stay available to everybody.
    m_hoursItem = addItem(QStringLiteral("Standard hours"), QStringLiteral("hours"));
    m_resourcesItem = addItem(QStringLiteral("Manage site resources"), QStringLiteral("resources"));
    addItem(QStringLiteral("Weekly Resource Plan"), QStringLiteral("weekly"));
    addItem(QStringLiteral("Master Programme"), QStringLiteral("programme"));
    m_more->setMenu(m_moreMenu);

    QWidget *weekHeader = buildWeekHeader();
    m_body = new QStackedWidget;
    // The order of the three pages matters: refresh() selects them by number, 0 for loading, 1 for
    // failure and 2 for the plan.
    m_body->addWidget(new PellorinLoadingState(QStringLiteral("Loading the Team Plan")));
    m_failure = roleLabel(QString(), QStringLiteral("error"));
    m_failure->setObjectName(QStringLiteral("teamSheetFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_failure);
    m_body->addWidget(buildPlan());
    auto *content = new TeamSheetColumnScroll;
    content->setObjectName(QStringLiteral("teamSheetColumnScroll"));
    // The column follows the width of the view and grows taller than it when its least height
    // demands, which is when the vertical bar appears.
    content->setWidgetResizable(true);
    content->setFrameShape(QFrame::NoFrame);
    content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleRole(content, "surface", QStringLiteral("clear"));
    content->setWidget(new TeamSheetPageColumn(weekHeader, m_body));

    const TeamSheetBackTarget back = teamSheetBackTarget(options.from);
    DesktopPortalShell::Options frame;
    frame.title = QStringLiteral("Team Plan");
    frame.subtitle = QStringLiteral("Plan site labour and management coverage by project, working day and shift.");
    frame.currentRoute = QStringLiteral("/master-programme");
    frame.showProjectSidebar = false;
    frame.backRoute = back.location;
    frame.backTooltip = back.tooltip;
    // Scrolling is left to the column's own scroll area, so the frame is told not to scroll.
    frame.scrollable = false;
    m_publish = primaryButton(QStringLiteral("Publish Team Plan"), QStringLiteral("notifications_none"));
    m_publish->setObjectName(QStringLiteral("teamSheetPublish"));
    // Publishing is a coroutine that the click cannot wait for, so it is detached with the
    // controller as its context. The PDF button and two of the menu items do the same.
    connect(m_publish, &QPushButton::clicked, this,
            [this] { async::detach(m_controller->publishWeek(), m_controller, lcProgramme); });
    m_download = outlinedButton(QStringLiteral("Download PDF"), QStringLiteral("picture_as_pdf"));
    m_download->setObjectName(QStringLiteral("teamSheetDownload"));
    connect(m_download, &QPushButton::clicked, this,
            [this] { async::detach(m_controller->previewPdf(), m_controller, lcProgramme); });
    frame.actions = {m_publish, m_download, m_more};
    m_shell = new DesktopPortalShell(frame, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    connect(m_controller, &TeamSheetController::changed, this, &TeamSheetPage::refresh);
    // Run once by hand so that the page is right before the first change arrives. It uses nearly
    // every widget made above, so it cannot be moved earlier.
    refresh();
    // Attaching comes last, so any change it brings finds the widgets built and the signal
    // connected.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { m_controller->attach(container); });
}

// Stacks the week header over the labour key in one widget, which becomes the upper part of the
// page's column. Both members must be set before the first refresh().
QWidget *TeamSheetPage::buildWeekHeader() {
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("teamSheetWeekHeaderBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_weekHeader = new TeamSheetWeekHeader(m_controller);
    column->addWidget(m_weekHeader);
    m_labourKey = new TeamSheetLabourKey;
    column->addWidget(m_labourKey);
    return block;
}

// Builds the third page of the body: the pool on one side, and the board with the to-place panel
// below it on the other. It also ties the panels' scrolling to the building of rows and cards.
QWidget *TeamSheetPage::buildPlan() {
    m_pool = new TeamSheetOperativePool(m_controller);
    auto *projects = new QWidget;
    auto *projectsColumn = new QVBoxLayout(projects);
    projectsColumn->setContentsMargins(insets::flush);
    projectsColumn->setSpacing(space::groups);
    m_board = new TeamSheetProjectBoard(m_controller);
    m_toPlace = new TeamSheetToPlacePanel(m_controller);
    projectsColumn->addWidget(m_board);
    projectsColumn->addWidget(m_toPlace);
    // The stretch takes up spare height, so a short board and panel stay at the top instead of
    // being spread out.
    projectsColumn->addStretch(1);
    m_panels = new TeamSheetPlanningPanels(m_pool, projects);
    // The signal connected next reports later changes only, so the pool is told the starting state
    // here.
    m_pool->setCompact(m_panels->singleColumn());
    connect(m_panels, &TeamSheetPlanningPanels::singleColumnChanged, m_pool, &TeamSheetOperativePool::setCompact);
    // A busy week's rows are built as they come into view.
    connect(m_panels, &TeamSheetPlanningPanels::projectsScrolled, m_board, &TeamSheetProjectBoard::buildRowsInView);
    connect(m_panels, &TeamSheetPlanningPanels::projectsScrolled, m_toPlace, &TeamSheetToPlacePanel::buildRowsInView);
    // The pool scrolls in its own pane, or with the single column.
    connect(m_panels, &TeamSheetPlanningPanels::operativesScrolled, m_pool, &TeamSheetOperativePool::buildCardsInView);
    connect(m_panels, &TeamSheetPlanningPanels::projectsScrolled, m_pool, &TeamSheetOperativePool::buildCardsInView);
    connect(m_panels, &TeamSheetPlanningPanels::singleColumnChanged, m_board,
            &TeamSheetProjectBoard::buildRowsInViewSoon);
    connect(m_panels, &TeamSheetPlanningPanels::singleColumnChanged, m_toPlace,
            &TeamSheetToPlacePanel::buildRowsInViewSoon);
    return m_panels;
}

// Copies the controller's state into the widgets. It can be called at any time and as often as
// needed, since the costly part is queued and the rest just sets values.
void TeamSheetPage::refresh() {
    const bool editor = m_controller->isEditor();
    m_publish->setVisible(editor);
    m_publish->setText(m_controller->publishLabel());
    // Publishing needs the right to edit and no save or publish under way, so a second click
    // cannot start another while the first is running.
    m_publish->setEnabled(m_controller->canEdit() && !m_controller->saving() && !m_controller->publishing());
    m_download->setText(m_controller->preparingPdf() ? QStringLiteral("Preparing…") : QStringLiteral("Download PDF"));
    // The PDF does not need editing rights, but it waits until the sources have arrived and no
    // other PDF is being prepared.
    m_download->setEnabled(!m_controller->preparingPdf() && m_controller->sourcesArrived());
    // The two editing tools are hidden from those who are not editors, while an editor who cannot
    // edit at the moment sees them greyed out.
    m_hoursItem->setVisible(editor);
    m_resourcesItem->setVisible(editor);
    m_hoursItem->setEnabled(m_controller->canEdit());
    m_resourcesItem->setEnabled(m_controller->canEdit());
    m_weekHeader->refresh();
    m_labourKey->setHours(m_controller->hours());
    m_labourKey->setVisible(m_controller->showLabourKey());
    // The flag lets one rebuild wait at a time. If five changes come in one turn, refresh() runs
    // five times but the first alone queues the work, and the board is rebuilt once with the final
    // state.
    if (m_controller->body() == TeamSheetController::Body::plan && !m_bodyQueued) {
        // The sources arrive one by one and each change says so: the board, the pool and the
        // to-place panel are rebuilt once for all that arrived in one turn of the event loop.
        m_bodyQueued = true;
        // With the page as context, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change raised during it can queue another one
            // instead of being lost.
            m_bodyQueued = false;
            // The body is tested again because it may have turned to loading or failed since the
            // call was queued.
            if (m_controller->body() == TeamSheetController::Body::plan) {
                m_board->refresh();
                m_pool->refresh();
                m_toPlace->refresh();
            }
        });
    }
    // The page numbers follow the order in which the constructor added the pages. The failure text
    // is set before its page is shown.
    switch (m_controller->body()) {
    case TeamSheetController::Body::loading: m_body->setCurrentIndex(0); break;
    case TeamSheetController::Body::failed:
        m_failure->setText(m_controller->failureText());
        m_body->setCurrentIndex(1);
        break;
    case TeamSheetController::Body::plan: m_body->setCurrentIndex(2); break;
    }
}

// Adds the text to the queue and starts it only if nothing is showing; otherwise the end of the
// current message brings up the next.
void TeamSheetPage::showMessage(const QString &text) {
    m_messages << text;
    if (!m_showing) {
        showNextMessage();
    }
}

// Shows the oldest waiting text and arranges for the following one. If A is showing when B and C
// arrive, B comes up after A has gone and C after B.
void TeamSheetPage::showNextMessage() {
    if (m_messages.isEmpty()) {
        return;
    }
    // One after another: the next waits until the one showing has gone.
    m_showing = TransientMessage::show(this, m_messages.takeFirst());
    if (m_showing) {
        // After the message has gone entirely, not while it is being destroyed.
        connect(m_showing, &QObject::destroyed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                // Tested again because a showMessage() call may have started the next message in
                // the meantime, and two would then overlap.
                if (!m_showing) {
                    showNextMessage();
                }
            });
        });
    } else {
        // Nothing was shown, so no destroyed signal will come to move the queue on. The waiting
        // texts are dropped rather than left to appear much later.
        m_messages.clear();
    }
}

QString TeamSheetPage::weekButtonText() const { return m_weekHeader->weekButton()->text(); }

// Lists the values of the visible items in menu order: hours, resources, weekly and programme for
// an editor, and just the last two for others. Disabled items are included as long as they are
// visible.
QStringList TeamSheetPage::moreMenuValues() const {
    QStringList values;
    for (QAction *action : m_moreMenu->actions()) {
        if (action->isVisible()) {
            values << action->property(moreValueProperty).toString();
        }
    }
    return values;
}

// Carries out a menu choice. The first two go through the controller, which holds the dialog
// services set in the constructor, and the other two leave for another route; an unknown value
// does nothing.
void TeamSheetPage::openMoreItem(const QString &value) {
    if (value == QLatin1String("hours")) {
        async::detach(m_controller->manageStandardHours(), m_controller, lcProgramme);
    } else if (value == QLatin1String("resources")) {
        async::detach(m_controller->manageOperatives(), m_controller, lcProgramme);
    } else if (value == QLatin1String("weekly")) {
        goTo(QStringLiteral("/master-programme/resources"));
    } else if (value == QLatin1String("programme")) {
        goTo(QStringLiteral("/master-programme"));
    }
}

} // namespace pellorin::team_plan
