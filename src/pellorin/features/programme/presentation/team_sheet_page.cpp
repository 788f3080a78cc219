/*
 * Builds the Team Plan page around a TeamSheetController it owns. The header buttons and the week
 * picker call the controller, its changed() signal runs refresh(), and refresh() copies the week
 * and the body state into the widgets, so the page keeps no week or source state itself. The
 * controller is attached to the providers last, once the widgets its signals update exist. The
 * More menu works apart from this and only navigates.
 */
#include "features/programme/presentation/team_sheet_page.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "features/programme/data/programme_logging.h"
#include "features/programme/domain/team_sheet_week.h"
#include "async/detach.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/desktop_portal_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace {

// One key for writing the value onto each menu action and reading it back in moreMenuValues().
constexpr auto moreValueProperty = "teamSheetMoreValue";

// Both arguments are taken by value because the coroutine may outlive its caller's variables while
// the picker is open, and the QPointer goes null if the page is destroyed meanwhile.
QCoro::Task<std::optional<QDate>> pickTeamSheetWeek(QPointer<QWidget> context, QDate monday) {
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose a week commencing date");
    co_return co_await showPellorinDatePicker(context, monday, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
}

void goTo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

} // namespace

TeamSheetPage::TeamSheetPage(Options options, QWidget *parent) : QWidget(parent) {
    TeamSheetController::Services services = std::move(options.services);
    // Defaults are filled in for whatever the caller left empty, and this has to happen before the
    // services are moved into the controller. They capture the page, whose child the controller
    // is.
    if (!services.pickWeek) {
        services.pickWeek = [this](QDate monday) { return pickTeamSheetWeek(QPointer<QWidget>(this), monday); };
    }
    if (!services.routeIsCurrent) {
        services.routeIsCurrent = [this]() { return isVisible(); };
    }
    m_controller = new TeamSheetController(options.week, std::move(services), this);

    m_more = symbolButton(QStringLiteral("expand_more"), QStringLiteral("More Team Plan tools"));
    m_more->setObjectName(QStringLiteral("teamSheetMore"));
    m_more->setText(QStringLiteral("More"));
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_moreMenu = new QMenu(m_more);
    const auto addItem = [this](const QString &text, const QString &value) {
        QAction *action = m_moreMenu->addAction(text, this, [this, value] { openMoreItem(value); });
        action->setProperty(moreValueProperty, value);
        return action;
    };
    addItem(QStringLiteral("Weekly Resource Plan"), QStringLiteral("weekly"));
    addItem(QStringLiteral("Master Programme"), QStringLiteral("programme"));
    m_more->setMenu(m_moreMenu);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(buildWeekHeader());
    // The order of the pages is a contract with refresh(), which selects them by number: 0
    // loading, 1 failure, 2 plan. Adding or moving one means changing refresh() too.
    m_body = new QStackedWidget;
    m_body->addWidget(new PellorinLoadingState(QStringLiteral("Loading the Team Plan")));
    m_failure = roleLabel(QString(), QStringLiteral("error"));
    m_failure->setObjectName(QStringLiteral("teamSheetFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_failure);
    auto *plan = new QWidget;
    plan->setObjectName(QStringLiteral("teamSheetPlan"));
    m_body->addWidget(plan);
    column->addWidget(m_body, 1);

    const TeamSheetBackTarget back = teamSheetBackTarget(options.from);
    DesktopPortalShell::Options frame;
    frame.title = QStringLiteral("Team Plan");
    frame.subtitle = QStringLiteral("Plan site labour and management coverage by project, working day and shift.");
    frame.currentRoute = QStringLiteral("/master-programme");
    frame.showProjectSidebar = false;
    frame.backRoute = back.location;
    frame.backTooltip = back.tooltip;
    frame.scrollable = false;
    frame.actions = {m_more};
    m_shell = new DesktopPortalShell(frame, content, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    // Connected before attaching, so a change emitted while the sources are being attached is not
    // missed. The direct refresh() fills the week button, which was created without text, and
    // picks the first body.
    connect(m_controller, &TeamSheetController::changed, this, &TeamSheetPage::refresh);
    refresh();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { m_controller->attach(container); });
}

QWidget *TeamSheetPage::buildWeekHeader() {
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("teamSheetWeekHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    // The week controls take focus when pressed, so a field being edited saves into its own week
    // before the week changes.
    auto *previous = outlinedButton(QStringLiteral("Previous week"), QStringLiteral("chevron_left"));
    previous->setObjectName(QStringLiteral("teamSheetPreviousWeek"));
    m_weekButton = outlinedButton(QString(), QStringLiteral("calendar_month"));
    m_weekButton->setObjectName(QStringLiteral("teamSheetWeekButton"));
    auto *next = outlinedButton(QStringLiteral("Next week"), QStringLiteral("chevron_right"));
    next->setObjectName(QStringLiteral("teamSheetNextWeek"));
    auto *thisWeek = textButton(QStringLiteral("This week"));
    thisWeek->setObjectName(QStringLiteral("teamSheetThisWeek"));
    // The casts give the braced list a single element type. StrongFocus accepts both click and
    // Tab, and the click half is what takes focus from the field being edited.
    for (QPushButton *button : {static_cast<QPushButton *>(previous), static_cast<QPushButton *>(m_weekButton),
                                static_cast<QPushButton *>(next), static_cast<QPushButton *>(thisWeek)}) {
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button);
    }
    connect(previous, &QPushButton::clicked, this, [this] { m_controller->moveWeek(-1); });
    connect(next, &QPushButton::clicked, this, [this] { m_controller->moveWeek(1); });
    connect(thisWeek, &QPushButton::clicked, this, [this] { m_controller->showThisWeek(); });
    connect(m_weekButton, &QPushButton::clicked, this,
            [this] { async::detach(m_controller->chooseWeek(), this, lcProgramme); });
    m_figures = roleLabel(QString(), QStringLiteral("muted"), false);
    m_figures->setObjectName(QStringLiteral("teamSheetFigures"));
    row->addSpacing(space::groups);
    row->addWidget(m_figures);
    row->addStretch(1);
    return header;
}

void TeamSheetPage::refresh() {
    // Set in every state, because the header sits outside the stack and the week can be changed
    // while the body is loading or failed.
    m_weekButton->setText(weekButtonText());
    switch (m_controller->body()) {
    case TeamSheetController::Body::loading: m_body->setCurrentIndex(0); break;
    case TeamSheetController::Body::failed:
        m_failure->setText(m_controller->failureText());
        m_body->setCurrentIndex(1);
        break;
    case TeamSheetController::Body::plan: m_body->setCurrentIndex(2); break;
    }
}

QString TeamSheetPage::weekButtonText() const {
    // A week starting on the third of March is shown as "w/c 3 Mar" followed by the four-digit
    // year.
    return QStringLiteral("w/c ") + formatDatePattern(m_controller->weekStart(), u"d MMM yyyy");
}

QStringList TeamSheetPage::moreMenuValues() const {
    QStringList values;
    for (QAction *action : m_moreMenu->actions()) {
        // Hidden actions are left out, so the result lists what a user can see, in menu order.
        if (action->isVisible()) {
            values << action->property(moreValueProperty).toString();
        }
    }
    return values;
}

void TeamSheetPage::openMoreItem(const QString &value) {
    // The strings must match those given to addItem(). An unknown value falls through and does
    // nothing, so a new menu item needs a branch here.
    if (value == QLatin1String("weekly")) {
        goTo(QStringLiteral("/master-programme/resources"));
    } else if (value == QLatin1String("programme")) {
        goTo(QStringLiteral("/master-programme"));
    }
}

} // namespace pellorin
