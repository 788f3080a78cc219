/*
 * Shows the company's current projects as a filtered table with a Gantt window, and starts the
 * edits, the navigation and the PDF that belong to it. Providers feed m_rows, m_leave, m_member
 * and m_workspaceId through the listeners set in attach, while the user's choices live in m_view;
 * rebuild redraws the page from these. Edits are coroutines that write through the projects
 * repository and then invalidate providers, so new values come back through the listeners and are
 * not patched into the table. After each wait they check that the page still exists.
 */
#include "features/programme/presentation/master_programme_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "features/programme/data/company_programme_providers.h"
#include "features/programme/data/programme_logging.h"
#include "features/programme/data/master_programme_data_providers.h"
#include "core/pdf/pdf_output.h"
#include "features/programme/data/print/master_programme_pdf_rows.h"
#include "features/programme/data/print/master_programme_pdf_service.h"
#include "features/programme/data/programme_defaults_providers.h"
#include "features/programme/domain/master_programme_labels.h"
#include "features/programme/domain/master_programme_timeline.h"
#include "features/programme/domain/site_manager_cover.h"
#include "features/programme/presentation/master_programme_dialogs.h"
#include "features/programme/presentation/master_programme_table.h"
#include "features/projects/domain/project_update.h"
#include "features/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

namespace pellorin {

namespace {

const QString routeHere = QStringLiteral("/master-programme");

// The page's provider scope after a wait; gone only when the app is closing.
state::ProviderContainer &masterProgrammeScope(const QPointer<state::ProviderContainer> &container) {
    // Throwing turns a lost scope into a failure that the waiting coroutine can catch, where
    // following the empty pointer would crash.
    if (!container) {
        throw AppError(QStringLiteral("The Master Programme has closed."));
    }
    return *container;
}

} // namespace

MasterProgrammePage::MasterProgrammePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("masterProgrammePage"));
    // Goes through the same function as every later change of week, so the window begins by one
    // rule from the start.
    m_view.windowStart = masterProgrammeWindowStart(QDate::currentDate());

    m_addProject = primaryButton(QStringLiteral("Add project"), QStringLiteral("add"));
    m_addProject->setObjectName(QStringLiteral("masterProgrammeAddProject"));
    connect(m_addProject, &QPushButton::clicked, this, [this] { async::detach(openProjectForm(), this, lcProgramme); });
    m_resourcePlan = outlinedButton(QStringLiteral("Resource Plan"), QStringLiteral("groups"));
    connect(m_resourcePlan, &QPushButton::clicked, this, [this] { go(QStringLiteral("/master-programme/resources")); });
    m_teamPlan = outlinedButton(QStringLiteral("Team Plan"), QStringLiteral("supervisor_account"));
    connect(m_teamPlan, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/master-programme/site-deployment-plan")); });
    m_masterPdf = outlinedButton(QStringLiteral("Master PDF"), QStringLiteral("picture_as_pdf"));
    connect(m_masterPdf, &QPushButton::clicked, this,
            [this] { async::detach(previewMasterProgrammePdf(), this, lcProgramme); });
    m_refresh = outlinedButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    // Refresh only marks the two company reads as out of date. The listeners set in attach receive
    // the new values and redraw, so nothing is rebuilt here.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_container) {
            m_container->invalidate(companyMasterProgrammeProvider);
            m_container->invalidate(companyResourceLeaveProvider);
        }
    });

    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(insets::flush);
    content->setSpacing(space::groups);
    m_summary = roleLabel(QString(), QStringLiteral("muted"));
    m_summary->setObjectName(QStringLiteral("masterProgrammeSummary"));
    content->addWidget(m_summary);

    m_controls = new QWidget;
    auto *controls = new FlowLayout(m_controls, space::related);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("masterProgrammeSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search projects, people, status or dates"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(280);
    // Runs on each keystroke and on the clear button. It filters the rows already held and starts
    // no new read.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_view.rows.search = text;
        rebuild();
    });
    controls->addWidget(m_search);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("masterProgrammeStatusFilter"));
    for (MasterProgrammeFilter filter : allMasterProgrammeFilters) {
        m_status->addItem(masterProgrammeFilterLabel(filter), int(filter));
    }
    // The activated signal comes only from a choice by the user, not from setCurrentIndex or from
    // filling the box, so code can change the box without starting a rebuild.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        m_view.rows.filter = MasterProgrammeFilter(m_status->itemData(index).toInt());
        rebuild();
    });
    controls->addWidget(m_status);
    m_team = new QComboBox;
    m_team->setObjectName(QStringLiteral("masterProgrammeTeamFilter"));
    m_team->setMinimumWidth(220);
    connect(m_team, &QComboBox::activated, this, [this](int index) {
        // A person's entry carries two strings, the role number and the name. "All project team"
        // carries no data, so its list is empty and the team filter is cleared.
        const QStringList parts = m_team->itemData(index).toStringList();
        if (parts.size() == 2) {
            m_view.rows.team = ResourcePersonFilter{ResourceRole(parts.at(0).toInt()), parts.at(1)};
        } else {
            m_view.rows.team.reset();
        }
        rebuild();
    });
    controls->addWidget(m_team);
    m_previousWeek = outlinedButton(QString(), QStringLiteral("chevron_left"));
    m_previousWeek->setToolTip(QStringLiteral("Previous week"));
    connect(m_previousWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowMovedBy(m_view.windowStart, -1)); });
    m_thisWeek = outlinedButton(QStringLiteral("This week"));
    // Today is read when the button is pressed, so a page left open for days still goes to the
    // present week.
    connect(m_thisWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowStart(QDate::currentDate())); });
    m_nextWeek = outlinedButton(QString(), QStringLiteral("chevron_right"));
    m_nextWeek->setToolTip(QStringLiteral("Next week"));
    connect(m_nextWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(masterProgrammeWindowMovedBy(m_view.windowStart, 1)); });
    m_chooseWeek = outlinedButton(QString(), QStringLiteral("calendar_month"));
    m_chooseWeek->setObjectName(QStringLiteral("masterProgrammeChooseWeek"));
    connect(m_chooseWeek, &QPushButton::clicked, this, [this] { async::detach(chooseFirstWeek(), this, lcProgramme); });
    for (QPushButton *button : {m_previousWeek, m_thisWeek, m_nextWeek, m_chooseWeek}) {
        controls->addWidget(button);
    }
    content->addWidget(m_controls);

    m_message = roleLabel(QString(), QStringLiteral("muted"));
    m_message->setObjectName(QStringLiteral("masterProgrammeMessage"));
    content->addWidget(m_message);

    m_table = new MasterProgrammeTableView;
    connect(m_table, &MasterProgrammeTableView::targetPressed, this, &MasterProgrammePage::onTargetPressed);
    content->addWidget(m_table);
    content->addStretch(1);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Master Programme");
    options.subtitle =
        QStringLiteral("Company-wide view of every current project, its team, progress and full duration.");
    options.currentRoute = routeHere;
    options.backRoute = QStringLiteral("/");
    options.backTooltip = QStringLiteral("Back to dashboard");
    options.actions = {m_addProject, m_resourcePlan, m_teamPlan, m_masterPdf, m_refresh};
    auto *shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(shell);

    // Both calls need the table, labels and buttons made above. Running them before any provider
    // is attached gives the page its week caption and its loading text straight away.
    refreshWindowControls();
    rebuild();
    // Attached last because the listeners call rebuild, which uses the widgets created above.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

MasterProgrammePage::~MasterProgrammePage() = default;

void MasterProgrammePage::attach(state::ProviderContainer &container) {
    m_container = &container;
    container.listen(
        companyMasterProgrammeProvider, this,
        [this](const state::AsyncValue<QList<MasterProgrammeProjectRow>> &rows) {
            // A read again keeps the rows shown until the new ones arrive.
            if (rows.isLoading() && m_rows.isData()) {
                return;
            }
            m_rows = rows;
            rebuildTeamChoices();
            rebuild();
        },
        true);
    container.listen(
        companyResourceLeaveProvider, this,
        [this](const state::AsyncValue<QList<ResourceLeavePeriod>> &leave) {
            // Cover without leave is still cover: the lines do not wait for it.
            if (leave.isLoading()) {
                return;
            }
            // A failed read counts as no leave, so the table still draws its cover lines, and the
            // next successful read replaces them.
            m_leave = leave.isData() ? leave.value() : QList<ResourceLeavePeriod>();
            rebuild();
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            // An unknown member is stored as none. The rebuild is needed because the lines are
            // drawn according to isEditor, which depends on this value.
            m_member = member.isData() ? member.value() : std::nullopt;
            rebuild();
        },
        true);
    container.listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &workspace) {
            // Cleared first, so that a workspace that is loading, failed or absent does not leave
            // the previous id for openProjectForm to pass on. No rebuild follows because nothing
            // drawn uses it.
            m_workspaceId.reset();
            if (workspace.isData() && workspace.value()) {
                m_workspaceId = workspace.value()->id;
            }
        },
        true);
    // The value of the pulse is ignored. A change in it does the same as the Refresh button.
    container.listen(manualRefreshPulseProvider, this, [this](const int &) {
        if (m_container) {
            m_container->invalidate(companyMasterProgrammeProvider);
            m_container->invalidate(companyResourceLeaveProvider);
        }
    });
}

bool MasterProgrammePage::isEditor() const { return isMasterProgrammeEditor(m_member); }

// Redraws from the state already held and reads no provider, so any change to the rows, leave,
// member or view can call it. It has three outcomes: no rows loaded, no row matching the view, or
// a filled table.
void MasterProgrammePage::rebuild() {
    m_addProject->setText(m_view.openingProjectForm ? QStringLiteral("Opening...") : QStringLiteral("Add project"));
    m_addProject->setEnabled(!m_view.openingProjectForm);
    if (!m_rows.isData()) {
        m_summary->hide();
        m_controls->hide();
        m_table->hide();
        m_message->show();
        m_message->setProperty("textRole", m_rows.hasError() ? QStringLiteral("error") : QStringLiteral("muted"));
        m_message->setText(m_rows.hasError()
                               ? QStringLiteral("The Master Programme could not be loaded. ") + m_rows.errorMessage()
                               : QStringLiteral("Loading the Master Programme..."));
        // The table is hidden here but keeps the lines it had, which is why shownProjectIds and
        // lineRect test for a hidden table first.
        return;
    }
    const QList<MasterProgrammeProjectRow> &rows = m_rows.value();
    int planned = 0;
    int live = 0;
    int defects = 0;
    // Counted over all the rows, not the visible ones, so searching or filtering leaves the
    // summary unchanged. The three counts need not add up to the total: a row with any other
    // status counts only in the total.
    for (const MasterProgrammeProjectRow &row : rows) {
        planned += row.project.status == ProjectStatus::planned ? 1 : 0;
        live += row.project.status == ProjectStatus::active ? 1 : 0;
        defects += row.project.status == ProjectStatus::defectsPeriod ? 1 : 0;
    }
    m_summary->setText(QStringLiteral("%1 current projects · %2 planned · %3 live · %4 in defects period")
                           .arg(rows.size())
                           .arg(planned)
                           .arg(live)
                           .arg(defects));
    m_summary->show();
    m_controls->show();
    const QList<MasterProgrammeProjectRow> visible = masterProgrammeVisibleRows(rows, m_view.rows);
    if (visible.isEmpty()) {
        m_table->hide();
        m_message->setProperty("textRole", QStringLiteral("muted"));
        m_message->setText(QStringLiteral("No current projects match this view."));
        m_message->show();
    } else {
        m_message->hide();
        m_message->clear();
        m_table->show();
    }
    // Called for an empty result too, so the hidden table drops its old lines and shownRow cannot
    // find a project that was filtered out.
    rebuildTable(visible);
}

// Refills the box from the loaded rows and selects the person in m_view again, because clearing
// the box loses the selection. The filter itself is not changed here.
void MasterProgrammePage::rebuildTeamChoices() {
    m_team->clear();
    m_team->addItem(QStringLiteral("All project team"));
    if (!m_rows.isData()) {
        return;
    }
    for (const ResourcePersonFilter &filter : masterProgrammeTeamFilters(m_rows.value())) {
        const QString role = resourceRoleName(filter.role);
        // The role is part of the label because one name can appear under more than one role. The
        // attached pair has the order that the activated handler reads: role number, then name.
        m_team->addItem(filter.name + QStringLiteral(" (") + role + QStringLiteral(")"),
                        QStringList{QString::number(int(filter.role)), filter.name});
        if (m_view.rows.team && *m_view.rows.team == filter) {
            m_team->setCurrentIndex(m_team->count() - 1);
        }
    }
}

void MasterProgrammePage::rebuildTable(const QList<MasterProgrammeProjectRow> &visible) {
    QList<MasterProgrammeLine> lines;
    lines.reserve(visible.size());
    for (const MasterProgrammeProjectRow &row : visible) {
        // Cover is worked out afresh from the row and the leave held at this moment, so leave that
        // arrives after the rows takes effect at the next rebuild.
        lines.append(MasterProgrammeLine{row, effectiveSiteManagerCoverPeriods(row, m_leave)});
    }
    m_table->lines()->setContext(
        MasterProgrammeCellContext{TimelineWindow::fromStart(m_view.windowStart), QDate::currentDate(), isEditor()});
    m_table->lines()->setLines(lines);
    // The height follows the lines just set, so this must come after setLines. Done earlier, it
    // would fit the previous set of rows.
    m_table->setFixedHeight(m_table->fullHeight());
}

// A change of week alters no line and no filter, so only the caption, the drawing context and the
// header are renewed, without a full rebuild.
void MasterProgrammePage::refreshWindowControls() {
    const TimelineWindow window = TimelineWindow::fromStart(m_view.windowStart);
    m_chooseWeek->setText(timelineWindowCaption(window));
    m_chooseWeek->setToolTip(QStringLiteral("Choose the first week shown on the Gantt chart"));
    m_table->lines()->setContext(MasterProgrammeCellContext{window, QDate::currentDate(), isEditor()});
    m_table->horizontalHeader()->viewport()->update();
}

void MasterProgrammePage::setWindowStart(const QDate &start) {
    // Dates from the picker, the arrows and "This week" all pass through
    // masterProgrammeWindowStart here, so callers need not align them first.
    m_view.windowStart = masterProgrammeWindowStart(start);
    refreshWindowControls();
}

QCoro::Task<> MasterProgrammePage::chooseFirstWeek() {
    // The page can be destroyed while the picker is open. The pointer then reads null, and the
    // coroutine ends without touching any member.
    QPointer<MasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the first week shown on the Gantt chart");
    const QDate initial = m_view.windowStart;
    auto pick = showPellorinDatePicker(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    // No date means the picker was dismissed, so the window stays where it was.
    if (!self || !chosen) {
        co_return;
    }
    setWindowStart(*chosen);
}

QCoro::Task<> MasterProgrammePage::openProjectForm() {
    // The flag turns away a second request while a form is open, even one that does not come
    // through the disabled button.
    if (m_view.openingProjectForm) {
        co_return;
    }
    // The button is shown to every member, so the right to add is tested on the press and a
    // refusal is explained.
    if (!mayAddProjectsFromMasterProgramme(m_member)) {
        showTransientMessage(this, QStringLiteral("Only company admins and managers can add projects."));
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    // Set before the first wait and followed by a rebuild, so the button reads "Opening..." and is
    // disabled for as long as the form is open.
    m_view.openingProjectForm = true;
    rebuild();
    const MasterProgrammePagePorts ports = portOf(this, masterProgrammePagePort);
    std::optional<QString> failure;
    try {
        // With no form supplied nothing opens and no failure is reported. The steps below still
        // run and restore the button.
        if (ports.openProjectForm) {
            auto open = ports.openProjectForm(this, m_workspaceId);
            co_await std::move(open);
        }
    } catch (...) {
        // Kept for later instead of shown here, so that success and failure share the same
        // clean-up below.
        failure = state::errorMessageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // The form's outcome is not reported back, so the lists are read again whether or not a
    // project was added.
    if (m_container) {
        m_container->invalidate(projectsProvider);
        m_container->invalidate(companyMasterProgrammeProvider);
    }
    m_view.openingProjectForm = false;
    rebuild();
    if (failure) {
        showTransientMessage(this, QStringLiteral("The project form could not open. ") + *failure);
    }
}

QStringList MasterProgrammePage::shownProjectIds() const {
    QStringList ids;
    // isHidden reads the table's own flag, so the answer is right even when the page itself is not
    // on screen.
    if (m_table->isHidden()) {
        return ids;
    }
    for (const MasterProgrammeLine &line : m_table->lines()->lines()) {
        ids << line.row.project.id;
    }
    return ids;
}

QRect MasterProgrammePage::lineRect(const QString &projectId) const {
    if (m_table->isHidden()) {
        return {};
    }
    const QRect first = m_table->targetRect(projectId, MasterProgrammeColumn::project);
    const QRect last = m_table->targetRect(projectId, MasterProgrammeColumn::gantt);
    // Spans the line from the project column to the Gantt column. An empty first cell gives an
    // empty result, where uniting it would return the Gantt cell alone.
    return first.isEmpty() ? QRect() : first.united(last);
}

void MasterProgrammePage::onTargetPressed(const QString &projectId, MasterProgrammeTarget target,
                                          const QRect &globalRect) {
    switch (target) {
    case MasterProgrammeTarget::actions: openProjectActions(projectId, globalRect); return;
    case MasterProgrammeTarget::statusPill: async::detach(changeProjectStatus(projectId), this, lcProgramme); return;
    case MasterProgrammeTarget::finishDate: async::detach(editCompletionDate(projectId), this, lcProgramme); return;
    // The purchase-order pill takes its press; its edit belongs to the purchase-order screens.
    case MasterProgrammeTarget::purchaseOrder: return;
    // A press on any target without a case of its own opens the project's programme.
    default: openProgramme(projectId); return;
    }
}

void MasterProgrammePage::openProjectActions(const QString &projectId, const QRect &globalRect) {
    // popup returns at once, so the menu has to live on the heap and delete itself when it closes.
    // Its actions capture the id by value because the reference passed in may be gone by the time
    // one is chosen.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("masterProgrammeProjectActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open programme"), this, [this, projectId] { openProgramme(projectId); });
    // A member who is not an editor gets only "Open programme".
    if (isEditor()) {
        menu->addAction(QStringLiteral("Change status"), this,
                        [this, projectId] { async::detach(changeProjectStatus(projectId), this, lcProgramme); });
        menu->addAction(QStringLiteral("Delete project"), this,
                        [this, projectId] { async::detach(deleteProject(projectId), this, lcProgramme); });
    }
    menu->popup(globalRect.bottomLeft());
}

QString MasterProgrammePage::bodyMessage() const { return m_message->isHidden() ? QString() : m_message->text(); }

// Returns a copy, so a coroutine can go on using the row after a wait even if the table's lines
// have been replaced meanwhile.
std::optional<MasterProgrammeProjectRow> MasterProgrammePage::shownRow(const QString &projectId) const {
    for (const MasterProgrammeLine &line : m_table->lines()->lines()) {
        if (line.row.project.id == projectId) {
            return line.row;
        }
    }
    return std::nullopt;
}

// The project itself and both lists are invalidated, since each can hold the changed status or
// date. The page's own table follows through the listener on the company rows.
void MasterProgrammePage::refreshProject(const QString &projectId) {
    if (m_container) {
        m_container->invalidate(projectProvider(projectId));
        m_container->invalidate(projectsProvider);
        m_container->invalidate(companyMasterProgrammeProvider);
    }
}

// The id is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait.
QCoro::Task<> MasterProgrammePage::changeProjectStatus(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    const Project project = row->project;
    auto choose = chooseMasterProgrammeStatus(this, project.status);
    const std::optional<ProjectStatus> chosen = co_await std::move(choose);
    // Choosing the status the project already has ends here, without a write or a message. The
    // container is tested again because it may have gone during the wait.
    if (!self || !chosen || *chosen == project.status || !m_container) {
        co_return;
    }
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto update = repository->updateStatus(project.id, *chosen);
        co_await std::move(update);
    } catch (...) {
        // The write can fail after the page has closed, and then there is no widget to show the
        // message on.
        if (self) {
            showTransientMessage(this, QStringLiteral("Project status could not be updated. ") +
                                           state::errorMessageOf(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    refreshProject(project.id);
    showTransientMessage(this, project.projectName + QStringLiteral(" moved to ") + projectstatus::label(*chosen) +
                                   QStringLiteral("."));
}

QCoro::Task<> MasterProgrammePage::editCompletionDate(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    // Refused before the picker opens: with a detailed programme the finish follows its
    // activities, so a date typed here would have no lasting place.
    if (row->hasProgramme) {
        showTransientMessage(
            this,
            QStringLiteral(
                "Completion is controlled by the latest activity end date in the detailed project programme."),
            std::chrono::seconds(4));
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the expected completion date");
    // The row's start is given as the earliest date, so that completion is not set before the
    // project begins.
    auto pick = showPellorinDatePicker(this, row->finish, row->start, QDate(2100, 1, 1), options);
    const std::optional<QDate> chosen = co_await std::move(pick);
    if (!self || !chosen || !m_container) {
        co_return;
    }
    ProjectUpdate update;
    // The proposed and forecast handover get the same date, so one choice leaves the two in
    // agreement.
    update.proposedHandoverDate = *chosen;
    update.forecastHandoverDate = *chosen;
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto write = repository->updateProject(row->project, update);
        co_await std::move(write);
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("Completion date could not be updated. ") +
                                           state::errorMessageOf(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    refreshProject(row->project.id);
    // The C locale writes English month names whatever the system language, for example "05 Mar
    // 2025".
    showTransientMessage(this, row->project.projectName + QStringLiteral(" expected completion set to ") +
                                   QLocale::c().toString(*chosen, QStringLiteral("dd MMM yyyy")) + QStringLiteral("."));
}

QCoro::Task<> MasterProgrammePage::deleteProject(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    // Copied before the question is asked, so the name in the dialog, the id deleted and the
    // closing message all belong to the same project even if the table changes meanwhile.
    const Project project = row->project;
    auto ask = confirmMasterProgrammeEdit(this, QStringLiteral("Delete project permanently?"),
                                          QStringLiteral("This permanently deletes ") + project.projectName +
                                              QStringLiteral(" and its linked project records. This cannot be undone."),
                                          QStringLiteral("Delete permanently"), true);
    const bool confirmed = co_await std::move(ask);
    // Nothing is deleted unless the user confirmed and both the page and the container are still
    // there.
    if (!self || !confirmed || !m_container) {
        co_return;
    }
    try {
        const auto repository = m_container->read(projectsRepositoryProvider);
        auto removal = repository->deleteProject(project.id);
        co_await std::move(removal);
    } catch (...) {
        if (self) {
            // The repository already says what failed; the page says it once, in its own words.
            QString reason = state::errorMessageOf(std::current_exception());
            const QString repositoryPrefix = QStringLiteral("The project was not deleted. ");
            // A reason of "The project was not deleted. No connection." is shown as "The project
            // could not be deleted. No connection." A reason without that opening is shown whole.
            if (reason.startsWith(repositoryPrefix)) {
                reason = reason.mid(repositoryPrefix.size());
            }
            showTransientMessage(this, QStringLiteral("The project could not be deleted. ") + reason);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (m_container) {
        // Only the lists are read again. refreshProject would also ask for the single project,
        // which no longer exists.
        m_container->invalidate(projectsProvider);
        m_container->invalidate(companyMasterProgrammeProvider);
    }
    showTransientMessage(this, project.projectName + QStringLiteral(" was deleted."));
}

void MasterProgrammePage::openProgramme(const QString &projectId) {
    // An id of p1 leads to /projects/p1/programme.
    go(QStringLiteral("/projects/") + projectId + QStringLiteral("/programme"));
}

void MasterProgrammePage::go(const QString &location) {
    // With no navigation in place the request is dropped and the page stays as it is.
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// Changes the flag and the button together. previewMasterProgrammePdf tests the flag, so the two
// must not drift apart.
void MasterProgrammePage::setBuildingPdf(bool building) {
    m_view.buildingPdf = building;
    m_masterPdf->setEnabled(!building);
    m_masterPdf->setText(building ? QStringLiteral("Building...") : QStringLiteral("Master PDF"));
}

QCoro::Task<> MasterProgrammePage::previewMasterProgrammePdf() {
    if (m_view.buildingPdf || !m_container) {
        co_return;
    }
    const QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    // The filter, the week and the save chooser are taken before the first wait, so the PDF shows
    // the view as it was when the button was pressed, even if the user changes it while the
    // document is built.
    const MasterProgrammeView view = m_view.rows;
    const QDate windowStart = m_view.windowStart;
    const SaveLocationChooser choose = portOf(this, pdfSaveLocationPort);
    setBuildingPdf(true);
    std::optional<QString> failure;
    try {
        auto readRows = container->future(companyMasterProgrammeProvider);
        const QList<MasterProgrammeProjectRow> rows = co_await std::move(readRows);
        // Leaving without setBuildingPdf is right here, because the button has gone with the page.
        if (!self) {
            co_return;
        }
        // Leave and the custom columns count as none when they fail, as on the table.
        QList<ResourceLeavePeriod> leave;
        MasterProgrammeResourceData resources;
        // Leave and resources have a try each, so a failure in one neither stops the other nor
        // ends the PDF.
        try {
            auto readLeave = masterProgrammeScope(container).future(companyResourceLeaveProvider);
            leave = co_await std::move(readLeave);
        } catch (const std::exception &) { }
        try {
            auto readResources = masterProgrammeScope(container).future(masterProgrammeResourceDataProvider);
            resources = co_await std::move(readResources);
        } catch (const std::exception &) { }
        // Unlike the two reads above, a failure here goes to the outer handler and ends the PDF.
        // The load has to finish before the defaults are read below, since they supply the company
        // name and logo.
        auto loadDefaults = state::notifierOf(masterProgrammeScope(container), programmeTitleDefaultsProvider).load();
        co_await std::move(loadDefaults);
        if (!self) {
            co_return;
        }
        const ProgrammeTitleDefaults defaults = masterProgrammeScope(container).read(programmeTitleDefaultsProvider);
        auto save = MasterProgrammePdfService().previewMasterProgramme(
            choose, defaults.companyLogoBytes(), defaults.companyName, masterProgrammePdfColumns(resources),
            masterProgrammePdfRows(masterProgrammeVisibleRows(rows, view), leave, resources), windowStart);
        co_await std::move(save);
    } catch (...) {
        // Only recorded here, so that the code below runs after a failure as well.
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showTransientMessage(this, QStringLiteral("Master Programme PDF could not open. ") + *failure);
    }
    // Reached after success and failure alike. Without it the button would stay disabled and the
    // guard at the top would refuse every later request.
    setBuildingPdf(false);
}

} // namespace pellorin
