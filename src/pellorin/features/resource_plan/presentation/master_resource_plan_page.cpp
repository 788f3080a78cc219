/*
 * Shows how busy the people of one resource role are over a run of weeks, and lets managers change
 * allocations and leave from there. Provider listeners copy rows, staff, leave and the current
 * member into the page, and rebuild() turns these, with the chosen role and first week, into the
 * grid, badge and messages. Presses in the grid arrive as line and week numbers and start
 * coroutines that open a dialog, wait and then write through a flow context. Because the page may
 * be destroyed during a wait, these coroutines hold a QPointer to it and test it before touching
 * the page again.
 */
#include "features/resource_plan/presentation/master_resource_plan_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/master_programme_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_logging.h"
#include "features/resource_plan/data/resource_plan_providers.h"
#include "model/programme/domain/master_programme_timeline.h"
#include "model/programme/domain/resource_plan_pdf_records.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "features/resource_plan/presentation/resource_plan_dialogs.h"
#include "features/resource_plan/presentation/resource_plan_grid.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace pellorin::resource_plan {

namespace {

const QString resourcePlanRoute = QStringLiteral("/master-programme/resources");

// Qt numbers days from 1 for Monday to 7 for Sunday, so a Wednesday (3) moves back 2 days, a
// Sunday (7) moves back 6 and a Monday stays where it is.
QDate resourcePlanMonday(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }

// The page's provider scope after a wait; gone only when the app is closing.
state::ProviderContainer &resourcePlanScope(const QPointer<state::ProviderContainer> &container) {
    if (!container) {
        // Thrown inside the PDF coroutine, this ends in one of its catch blocks instead of a null
        // dereference after a wait.
        throw AppError(QStringLiteral("The resource plan has closed."));
    }
    return *container;
}

} // namespace

MasterResourcePlanPage::MasterResourcePlanPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("masterResourcePlanPage"));
    m_firstWeek = resourcePlanMonday(QDate::currentDate());

    m_pdf = outlinedButton(QStringLiteral("Resource PDF"), QStringLiteral("picture_as_pdf"));
    connect(m_pdf, &QPushButton::clicked, this, [this] { async::detach(previewResourcePlanPdf(), this, lcProgramme); });
    m_back = outlinedButton(QStringLiteral("Back to Master Programme"), QStringLiteral("arrow_back"));
    connect(m_back, &QPushButton::clicked, this, [] {
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/master-programme"));
        }
    });
    m_refresh = outlinedButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    connect(m_refresh, &QPushButton::clicked, this, [this] { invalidateSources(); });

    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(insets::flush);
    content->setSpacing(space::groups);

    auto *band = new QWidget;
    auto *bandLayout = new FlowLayout(band, space::related);
    auto *intro = new QWidget;
    auto *introLayout = new QVBoxLayout(intro);
    introLayout->setContentsMargins(insets::flush);
    introLayout->addWidget(headingLabel(QStringLiteral("Weekly resource plan")));
    QLabel *explanation = roleLabel(QStringLiteral("See every available person and their project load across the "
                                                   "selected 12 weeks. Select a weekly number to review the projects."),
                                    QStringLiteral("muted"));
    explanation->setMaximumWidth(520);
    introLayout->addWidget(explanation);
    bandLayout->addWidget(intro);

    auto *roles = new QWidget;
    auto *rolesLayout = new QHBoxLayout(roles);
    rolesLayout->setContentsMargins(insets::flush);
    rolesLayout->setSpacing(space::tight);
    m_roles = new QButtonGroup(this);
    m_roles->setExclusive(true);
    for (ResourceRole role : allResourceRoles) {
        auto *segment = new QPushButton(literalText(resourceRoleCaption(role)));
        setStyleRole(segment, "variant", QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setChecked(role == m_role);
        // The role's number is the button id, which lets the click handler cast the id back to a
        // role and lets setRole and roleButton find the segment again.
        m_roles->addButton(segment, int(role));
        rolesLayout->addWidget(segment);
    }
    // idClicked follows clicks and not setChecked, so setRole can check the segment itself without
    // being called a second time.
    connect(m_roles, &QButtonGroup::idClicked, this, [this](int id) { setRole(ResourceRole(id)); });
    bandLayout->addWidget(roles);

    auto *weeks = new QWidget;
    auto *weeksLayout = new QHBoxLayout(weeks);
    weeksLayout->setContentsMargins(insets::flush);
    weeksLayout->setSpacing(space::tight);
    m_previousWeek = outlinedButton(QString(), QStringLiteral("chevron_left"));
    m_previousWeek->setToolTip(QStringLiteral("Show the previous week first"));
    connect(m_previousWeek, &QPushButton::clicked, this, [this] { setFirstWeek(m_firstWeek.addDays(-7)); });
    m_chooseWeek = outlinedButton(QString(), QStringLiteral("calendar_month"));
    m_chooseWeek->setObjectName(QStringLiteral("resourcePlanChooseWeek"));
    connect(m_chooseWeek, &QPushButton::clicked, this, [this] { async::detach(chooseFirstWeek(), this, lcProgramme); });
    m_nextWeek = outlinedButton(QString(), QStringLiteral("chevron_right"));
    m_nextWeek->setToolTip(QStringLiteral("Show the next week first"));
    connect(m_nextWeek, &QPushButton::clicked, this, [this] { setFirstWeek(m_firstWeek.addDays(7)); });
    m_thisWeek = outlinedButton(QStringLiteral("This week"));
    // Passes today as it is; setFirstWeek moves it back to the Monday.
    connect(m_thisWeek, &QPushButton::clicked, this, [this] { setFirstWeek(QDate::currentDate()); });
    for (QPushButton *button : {m_previousWeek, m_chooseWeek, m_nextWeek, m_thisWeek}) {
        weeksLayout->addWidget(button);
    }
    bandLayout->addWidget(weeks);
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("resourcePlanClashBadge"));
    bandLayout->addWidget(m_badge);
    content->addWidget(band);

    m_loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new PellorinSpinner(30), 0, Qt::AlignCenter);
    content->addWidget(m_loading);
    m_message = roleLabel(QString(), QStringLiteral("muted"));
    m_message->setObjectName(QStringLiteral("resourcePlanMessage"));
    content->addWidget(m_message);

    m_grid = new ResourcePlanGrid;
    // The grid reports positions in the plan it holds at that moment. The handlers look them up in
    // m_grid->loads() and check the bounds first, so a number is good only until the next setPlan.
    connect(m_grid, &ResourcePlanGrid::weekPressed, this,
            [this](int line, int week) { async::detach(showWeekDetail(line, week), this, lcProgramme); });
    connect(m_grid, &ResourcePlanGrid::leavePressed, this,
            [this](int line) { async::detach(manageAnnualLeave(line), this, lcProgramme); });
    connect(m_grid, &ResourcePlanGrid::allocatePressed, this,
            [this](int line) { async::detach(allocateProjectToPerson(line), this, lcProgramme); });
    // The grid scrolls sideways as one piece, its bar always shown; the page scrolls it down.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("resourcePlanScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the grid. As it does not resize its widget, the grid
    // keeps its own size, and rebuild() reads that height to fit the area around it.
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no vertical bar, the area has to be as tall as the grid, or the lower lines would be
    // cut off; rebuild() sets that height with each filled plan.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(m_scroll);

    m_footnote = new QWidget;
    auto *footnote = new QHBoxLayout(m_footnote);
    footnote->setContentsMargins(insets::flush);
    auto *mark = new QLabel;
    mark->setPixmap(
        materialPixmap(u"info", QColor::fromRgba(masterprogrammepalette::footnoteMark), 18, devicePixelRatioF()));
    footnote->addWidget(mark, 0, Qt::AlignTop);
    footnote->addWidget(roleLabel(QStringLiteral("A red week means projects overlap on the same day. Select the weekly "
                                                 "number to review the projects and recommended available team "
                                                 "members."),
                                  QStringLiteral("muted")),
                        1);
    content->addWidget(m_footnote);
    content->addStretch(1);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Weekly Resource Plan");
    options.subtitle =
        QStringLiteral("Review weekly workloads, identify clashes and reallocate available team members.");
    options.currentRoute = resourcePlanRoute;
    options.backRoute = QStringLiteral("/master-programme");
    options.backTooltip = QStringLiteral("Back to Master Programme");
    options.actions = {m_pdf, m_back, m_refresh};
    auto *shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(shell);

    // Comes after the widgets are made, because rebuild() uses the badge, message, footnote,
    // scroll area and week button without null checks. It gives the page a first state before a
    // provider scope is attached.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

MasterResourcePlanPage::~MasterResourcePlanPage() = default;

// Each data listener stores its value in a member and then calls rebuild(), which reads only
// members. The sources can therefore arrive in whatever order they finish, and the plan is worked
// out again with what is known so far.
void MasterResourcePlanPage::attach(state::ProviderContainer &container) {
    m_container = &container;
    container.listen(
        companyMasterProgrammeProvider, this,
        [this](const state::AsyncValue<QList<MasterProgrammeProjectRow>> &rows) {
            // A read again keeps the plan shown until the new rows arrive.
            if (rows.isLoading() && m_rows.isData()) {
                return;
            }
            // Whatever gets past the check above replaces the old rows, an error included, so a
            // failed read swaps the plan for the error text.
            m_rows = rows;
            rebuild();
        },
        true);
    // Staff and leave count as empty while they load or when they fail.
    container.listen(
        companyStaffMembersProvider, this,
        [this](const state::AsyncValue<QList<WorkspaceMember>> &staff) {
            // A reload keeps the known staff, so people do not drop out of the plan and come back.
            // With an empty list there is nothing to keep, and the assignment below leaves it
            // empty until data arrives.
            if (staff.isLoading() && !m_staff.isEmpty()) {
                return;
            }
            m_staff = staff.isData() ? staff.value() : QList<WorkspaceMember>();
            rebuild();
        },
        true);
    container.listen(
        companyResourceLeaveProvider, this,
        [this](const state::AsyncValue<QList<ResourceLeavePeriod>> &leave) {
            if (leave.isLoading() && !m_leave.isEmpty()) {
                return;
            }
            m_leave = leave.isData() ? leave.value() : QList<ResourceLeavePeriod>();
            rebuild();
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            // Kept apart from the member itself, since a finished read may also answer that there
            // is no member. While the read is running or has failed, this is false and mayManage()
            // refuses.
            m_memberLoaded = member.isData();
            m_member = member.isData() ? member.value() : std::nullopt;
            rebuild();
        },
        true);
    // Takes the same path as the Refresh button.
    container.listen(manualRefreshPulseProvider, this, [this](const int &) { invalidateSources(); });
}

// Marks the three plan sources to be read again; the results come back through the listeners in
// attach(). The current member is not among them, so a refresh does not ask for management rights
// again. Before a scope is attached it does nothing.
void MasterResourcePlanPage::invalidateSources() {
    if (m_container) {
        m_container->invalidate(companyMasterProgrammeProvider);
        m_container->invalidate(companyStaffMembersProvider);
        m_container->invalidate(companyResourceLeaveProvider);
    }
}

// Needs a finished read, a member and the manager role together, so the answer is no while
// anything is still unknown. The grid and the week dialog are given this answer, and the
// allocation and leave handlers ask again before they start.
bool MasterResourcePlanPage::mayManage() const { return m_memberLoaded && m_member && m_member->isManager(); }

void MasterResourcePlanPage::setRole(ResourceRole role) {
    m_role = role;
    if (QAbstractButton *segment = m_roles->button(int(role))) {
        // Needed when the role is set from code and not by a click; the exclusive group then
        // unchecks the segment that was checked before.
        segment->setChecked(true);
    }
    rebuild();
}

void MasterResourcePlanPage::setFirstWeek(const QDate &anyDay) {
    // Accepts a day from anywhere in the week, so callers need not work out the Monday: a Thursday
    // (4) goes back 3 days. It also keeps m_firstWeek a Monday, which lets the arrow buttons step
    // by 7 days.
    m_firstWeek = resourcePlanMonday(anyDay);
    rebuild();
}

QAbstractButton *MasterResourcePlanPage::roleButton(ResourceRole role) const { return m_roles->button(int(role)); }

// isHidden() tells whether the label itself was hidden, whereas isVisible() would also be false
// while the page is not on screen. The text can thus be read before the page is shown; the badge
// and footnote are asked in the same way.
QString MasterResourcePlanPage::bodyMessage() const { return m_message->isHidden() ? QString() : m_message->text(); }

QString MasterResourcePlanPage::clashBadgeText() const { return m_badge->isHidden() ? QString() : m_badge->text(); }

bool MasterResourcePlanPage::footnoteShown() const { return !m_footnote->isHidden(); }

// Brings the page in line with its members and may be called at any time after construction. It
// ends in one of three states: no rows yet or an error, rows but nobody to list, or a filled grid.
// Each branch sets the visibility of the message and scroll area itself, because the call before
// may have left another state behind.
void MasterResourcePlanPage::rebuild() {
    m_chooseWeek->setText(timelineWindowCaption(TimelineWindow::fromStart(m_firstWeek)));
    m_chooseWeek->setToolTip(QStringLiteral("Choose the first week shown in the resource plan"));
    const bool siteManagers = m_role == ResourceRole::siteManager;
    m_loading->setVisible(m_rows.isLoading());
    if (!m_rows.isData()) {
        m_badge->hide();
        m_footnote->hide();
        m_scroll->hide();
        // Rows without data are either still loading or failed. The error text is set in both
        // cases but shown only after a failure, while the spinner covers the loading.
        m_message->setVisible(m_rows.hasError());
        m_message->setProperty("textRole", QStringLiteral("error"));
        m_message->setText(QStringLiteral("The resource plan could not be loaded. ") + m_rows.errorMessage());
        // A style sheet does not look again at a changed dynamic property by itself; unpolish
        // followed by polish makes the label take on the colours of its new role.
        m_message->style()->unpolish(m_message);
        m_message->style()->polish(m_message);
        return;
    }
    const QList<QDate> weeks = resourceWeeks(m_firstWeek);
    QList<ResourcePersonLoad> loads =
        resourceLoads(m_rows.value(), weeks, m_role, resourceAvailableNames(m_staff, m_role), m_leave);
    // Counted here because the loads are moved into the grid further down and must not be read
    // after that.
    const int clashes = resourceClashCount(loads, m_role);
    m_badge->setVisible(siteManagers);
    m_badge->setText(resourceClashBadgeText(clashes));
    // Restyled as a whole: the pill's padding and border become its margins, so it is sized for them.
    setStyleRole(m_badge, "pill", clashes > 0 ? QStringLiteral("danger") : QStringLiteral("success"));
    m_footnote->setVisible(siteManagers);
    m_message->setProperty("textRole", QStringLiteral("muted"));
    m_message->style()->unpolish(m_message);
    m_message->style()->polish(m_message);
    if (loads.isEmpty()) {
        m_scroll->hide();
        m_message->setText(resourceEmptyPlanText(m_role));
        m_message->show();
        // Emptying the hidden grid also empties loads(), so a line number left over from the
        // former plan fails the bounds check in the handlers.
        m_grid->setPlan({}, weeks, false);
        return;
    }
    m_message->hide();
    m_grid->setPlan(std::move(loads), weeks, mayManage());
    // The height is read after setPlan, when the grid holds the new lines. A grid 400 high with a
    // bar hint of 14 gives 400 + 14 + 2 = 416, so the bar that is always shown does not cover the
    // last line.
    m_scroll->setFixedHeight(m_grid->height() + m_scroll->horizontalScrollBar()->sizeHint().height() + 2);
    m_scroll->show();
}

QCoro::Task<> MasterResourcePlanPage::chooseFirstWeek() {
    QPointer<MasterResourcePlanPage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the first week shown in the resource plan");
    const QDate initial = m_firstWeek;
    auto pick = showPellorinDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    // The page is tested first, as it may have gone while the picker was open; a cancelled picker
    // leaves the week as it was.
    if (!self || !chosen) {
        co_return;
    }
    setFirstWeek(*chosen);
}

// The flag and the button change together: the disabled button stops further clicks, and the flag
// stops a call that does not come from the button.
void MasterResourcePlanPage::setBuildingPdf(bool building) {
    m_buildingPdf = building;
    m_pdf->setEnabled(!building);
    m_pdf->setText(building ? QStringLiteral("Building PDF...") : QStringLiteral("Resource PDF"));
}

// Builds the PDF from values awaited from the providers and not from the grid, so it also works
// while the page is still loading. Rows are essential and their failure ends in the message at the
// bottom; staff and leave have try blocks of their own and fall back to empty lists. The early
// returns after a wait are taken when the page has gone, so a living page always reaches the last
// line and gets its button back.
QCoro::Task<> MasterResourcePlanPage::previewResourcePlanPdf() {
    if (m_buildingPdf || !m_container) {
        co_return;
    }
    const QPointer<MasterResourcePlanPage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    // Role and weeks are fixed before the first wait. Choosing another role or week during the
    // build changes the screen but not the document.
    const ResourceRole role = m_role;
    const QList<QDate> weeks = resourceWeeks(m_firstWeek);
    setBuildingPdf(true);
    std::optional<QString> failure;
    try {
        auto readRows = container->future(companyMasterProgrammeProvider);
        const QList<MasterProgrammeProjectRow> rows = co_await std::move(readRows);
        if (!self) {
            co_return;
        }
        // The staff and the leave count as none when they fail, as on the screen.
        QList<WorkspaceMember> staff;
        QList<ResourceLeavePeriod> leave;
        try {
            auto readStaff = resourcePlanScope(container).future(companyStaffMembersProvider);
            staff = co_await std::move(readStaff);
        } catch (const std::exception &error) {
            qCWarning(lcProgramme) << "The resource PDF counts no staff: reading them failed:" << error.what();
        }
        try {
            auto readLeave = resourcePlanScope(container).future(companyResourceLeaveProvider);
            leave = co_await std::move(readLeave);
        } catch (const std::exception &error) {
            qCWarning(lcProgramme) << "The resource PDF counts no leave: reading it failed:" << error.what();
        }
        if (!self) {
            co_return;
        }
        // The load has to finish before the defaults are read below, since the company name and
        // logo on the PDF come from them.
        auto loadDefaults = state::notifierOf(resourcePlanScope(container), programmeTitleDefaultsProvider).load();
        co_await std::move(loadDefaults);
        if (!self) {
            co_return;
        }
        const ProgrammeTitleDefaults defaults = resourcePlanScope(container).read(programmeTitleDefaultsProvider);
        // Uses the same calculation as rebuild(), but on the rows, staff and leave read here, so
        // the members may change meanwhile without mixing two states.
        const QList<ResourcePersonLoad> loads =
            resourceLoads(rows, weeks, role, resourceAvailableNames(staff, role), leave);
        auto preview = MasterProgrammePdfService().previewWeeklyResourcePlan(
            defaults.companyLogoBytes(), defaults.companyName, resourceRoleLabel(role),
            resourcePlanPdfRows(loads, role), weeks);
        co_await std::move(preview);
    } catch (...) {
        // Only the text is kept here; it is shown further down, once the page is known to be still
        // there.
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("Resource Plan PDF could not open. ") + *failure);
    }
    setBuildingPdf(false);
}

// Gathers what the write flows need at the moment a change is confirmed, so the date and member
// are those after the dialog and not those from before it. Without a scope the writer stays unset,
// which manageAnnualLeave tests before it saves.
ResourcePlanFlowContext MasterResourcePlanPage::flowContext() const {
    ResourcePlanFlowContext context;
    if (m_container) {
        context.writer = m_container->read(resourcePlanWriterProvider);
    }
    context.currentMember = m_member;
    context.today = QDate::currentDate();
    return context;
}

// Changes the project's holder of a staff role and reports the outcome; both the week dialog and
// the direct allocation use it for roles other than site manager. The arguments are taken by value
// so that they stay alive in the coroutine while it waits.
QCoro::Task<> MasterResourcePlanPage::reallocate(QList<WorkspaceMember> staff, ProjectStaffRole staffRole,
                                                 MasterProgrammeProjectRow row, StaffCandidate candidate) {
    QPointer<MasterResourcePlanPage> self(this);
    const ResourcePlanFlowContext context = flowContext();
    std::optional<QString> failure;
    try {
        co_await reallocateProjectStaff(context, staff, staffRole, row, candidate);
    } catch (...) {
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("The project could not be reallocated. ") + *failure);
        co_return;
    }
    showTransientMessage(this, candidate.name + QStringLiteral(" is now the ") + projectStaffRoleLabel(staffRole) +
                                   QStringLiteral(" for ") + row.project.projectName + QStringLiteral("."));
}

QCoro::Task<> MasterResourcePlanPage::showWeekDetail(int line, int week) {
    const QList<ResourcePersonLoad> loads = m_grid->loads();
    if (line < 0 || line >= loads.size() || week < 0 || week >= loads.at(line).weeks.size() || !m_rows.isData()) {
        co_return;
    }
    // Copies of the person and week, because a rebuild during the dialog may replace the plan and
    // the same numbers would then point at someone else.
    const ResourcePersonLoad person = loads.at(line);
    const ResourceWeekLoad weekLoad = person.weeks.at(week);
    if (weekLoad.rows.isEmpty()) {
        co_return;
    }
    // Settled before the dialog opens, so switching the role meanwhile does not alter what is
    // written. A role without a staff role still gets its dialog, but with no candidates, and a
    // choice from it goes no further.
    const std::optional<ProjectStaffRole> staffRole = staffRoleOf(m_role);
    const QList<WorkspaceMember> staff = m_staff;
    QList<StaffCandidate> candidates;
    if (staffRole) {
        candidates = resourceWeekCandidates(staff, *staffRole, person.name);
    }
    QPointer<MasterResourcePlanPage> self(this);
    auto open = showResourceWeekDetail(this, person, weekLoad, candidates, m_rows.value(), mayManage());
    const std::optional<ResourceReallocation> chosen = co_await std::move(open);
    if (!self || !chosen || !staffRole) {
        co_return;
    }
    // For the other staff roles the choice is a project and a person without dates. A site manager
    // is instead given cover for a stretch of days, which takes the path below.
    if (*staffRole != ProjectStaffRole::siteManager) {
        co_await reallocate(staff, *staffRole, chosen->row, chosen->candidate);
        co_return;
    }
    const ResourcePlanFlowContext context = flowContext();
    // A site resource without a login has no project access to give.
    std::optional<WorkspaceMember> member = chosen->candidate.member;
    if (chosen->candidate.isNonLogin) {
        member.reset();
    }
    std::optional<QString> failure;
    try {
        co_await addSiteManagerProjectCover(context, chosen->row, chosen->candidate.name, member,
                                            SiteManagerAllocationMode::replace, chosen->startDate, chosen->endDate);
    } catch (...) {
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("The Site Manager cover could not be changed. ") + *failure);
        co_return;
    }
    showTransientMessage(this, chosen->candidate.name + QStringLiteral(" will cover ") +
                                   chosen->row.project.projectName + QStringLiteral(" from ") +
                                   formatDatePattern(chosen->startDate, u"dd MMM") + QStringLiteral(" to ") +
                                   formatDatePattern(chosen->endDate, u"dd MMM yyyy") + QStringLiteral("."));
}

QCoro::Task<> MasterResourcePlanPage::allocateProjectToPerson(int line) {
    const QList<ResourcePersonLoad> loads = m_grid->loads();
    // The right to manage is required before the dialog opens, whereas the week dialog opens for
    // everyone and is merely told whether changes are allowed.
    if (line < 0 || line >= loads.size() || !m_rows.isData() || !mayManage()) {
        co_return;
    }
    const QString name = loads.at(line).name;
    const ResourceRole role = m_role;
    const QList<WorkspaceMember> staff = m_staff;
    QPointer<MasterResourcePlanPage> self(this);
    auto open = showDirectResourceAllocation(this, name, role, m_rows.value());
    const std::optional<DirectResourceAllocation> chosen = co_await std::move(open);
    if (!self || !chosen) {
        co_return;
    }
    // Looked up in the staff list copied before the dialog, so a reload in between cannot change
    // who is meant. The result may be empty, for a name with no staff member behind it.
    const std::optional<WorkspaceMember> member = resourceStaffMember(staff, name);
    const std::optional<ProjectStaffRole> staffRole = staffRoleOf(role);
    // There are three ways to write: staff roles other than site manager go through reallocate,
    // the allocated manager role has its own call below, and what remains becomes dated site
    // manager cover.
    if (staffRole && *staffRole != ProjectStaffRole::siteManager) {
        co_await reallocate(staff, *staffRole, chosen->row, directAllocationCandidate(name, member));
        co_return;
    }
    const ResourcePlanFlowContext context = flowContext();
    // A site resource without a login has no project access to give.
    const std::optional<WorkspaceMember> withLogin = directAllocationCandidate(name, member).member;
    std::optional<QString> failure;
    try {
        if (role == ResourceRole::allocatedManager) {
            co_await allocateSeniorManager(context, name, withLogin, chosen->row);
        } else {
            co_await addSiteManagerProjectCover(context, chosen->row, name, withLogin, chosen->mode, chosen->startDate,
                                                chosen->endDate);
        }
    } catch (...) {
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("The project could not be allocated. ") + *failure);
        co_return;
    }
    showTransientMessage(this, chosen->row.project.projectName + QStringLiteral(" has been allocated to ") + name +
                                   QStringLiteral("."));
}

QCoro::Task<> MasterResourcePlanPage::manageAnnualLeave(int line) {
    const QList<ResourcePersonLoad> loads = m_grid->loads();
    if (line < 0 || line >= loads.size() || !m_rows.isData() || !m_container || !mayManage()) {
        co_return;
    }
    QPointer<MasterResourcePlanPage> self(this);
    const QString name = loads.at(line).name;
    const ResourceRole role = m_role;
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    std::optional<Workspace> workspace;
    try {
        // The workspace id is needed for saving, so it is fetched before the dialog opens. If the
        // read fails or finds none, the method ends without a dialog and nothing typed can be
        // lost.
        workspace = co_await m_container->future(active);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "no workspace for annual leave:" << error.what();
    }
    if (!self || !workspace) {
        co_return;
    }
    AnnualLeaveInputs inputs;
    inputs.personName = name;
    inputs.role = role;
    // Tested again, since the rows may have turned into an error during the wait for the
    // workspace. Staff and leave are likewise taken as they stand now, while name and role are
    // those of the line that was pressed.
    inputs.rows = m_rows.isData() ? m_rows.value() : QList<MasterProgrammeProjectRow>();
    inputs.coverNames = resourceAvailableNames(m_staff, role);
    inputs.allLeave = m_leave;
    QList<ResourceLeavePeriod> own;
    // Picks the periods the dialog may edit. Names are compared trimmed and without regard to
    // case, so "Ann " and "ann" are one person; the role key must match exactly, which keeps leave
    // held under another role out of the list.
    for (const ResourceLeavePeriod &period : std::as_const(m_leave)) {
        if (period.roleKey == resourceRoleName(role) &&
            period.personName.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            own.append(period);
        }
    }
    auto open = showAnnualLeavePlanDialog(this, inputs, own);
    const std::optional<QList<ResourceLeavePeriod>> edited = co_await std::move(open);
    // No answer and an empty list differ: cancelling stops here and saves nothing, while an empty
    // list goes on to saveLeave and is reported as leave removed.
    if (!self || !edited) {
        co_return;
    }
    const ResourcePlanFlowContext context = flowContext();
    std::optional<QString> failure;
    try {
        if (!context.writer) {
            // Thrown inside the try so that a missing writer is reported by the same message as a
            // failed save.
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await context.writer->saveLeave(*edited, name, resourceRoleName(role), workspace->id);
    } catch (...) {
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("Annual leave could not be saved. ") + *failure);
        co_return;
    }
    showTransientMessage(
        this, edited->isEmpty() ? QStringLiteral("Annual leave removed for ") + name + QStringLiteral(".")
                                : QStringLiteral("Annual leave and cover updated for ") + name + QStringLiteral("."));
}

} // namespace pellorin::resource_plan
