/*
 * Hosts the programme editor: a session object holds the programme and the selected row, while
 * this widget draws them and turns user actions into edits. Edits reach the session through
 * change(), which runs a function on the programme, or through session coroutines such as
 * updateTask(). Redraws are queued and merged, and render() builds the screen once and then
 * refreshes its panels in place. Actions that open a dialog are coroutines that check a guarded
 * pointer after the wait, because the page can be destroyed meanwhile. Printing works from a
 * separate flat task list built out of the same programme.
 */
#include "features/planner/presentation/programme_planner_page.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/navigation/app_navigation.h"
#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_editing.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_updates.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_status_strip.h"
#include "features/planner/presentation/planner_toolbar.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "features/planner/presentation/programme_calendar_dialog.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "shared/sync/background_sync.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// Derives the stored word from the display label, so a label "In progress" would become
// "in_progress". Rewording a label therefore changes the exported status too.
QString statusWord(bool section, int actual, int planned) {
    return programmeStatusFor(section, actual, planned).label.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString taskTypeName(ItemType type) {
    switch (type) {
    case ItemType::section: return QStringLiteral("section");
    case ItemType::milestone: return QStringLiteral("milestone");
    case ItemType::task: break;
    }
    return QStringLiteral("task");
}

} // namespace

QList<ProgrammeTask> programmeTasksForPdf(const PlannerProgramme &programme, const QString &projectId,
                                          const QDate &today) {
    // Names are gathered from every row, not from the filtered ones below, so a task can still
    // name its section when the section's own row is filtered out.
    QHash<qint64, QString> sectionNames;
    for (const PlannerItem &row : programme.tasks) {
        if (row.type == ItemType::section) {
            sectionNames.insert(row.id, row.name);
        }
    }
    const PlannerSectionIndex sections(programme.tasks);
    QList<ProgrammeTask> tasks;
    // The page's visibleItems() passes true where this passes false, so the printed rows need not
    // match those on screen.
    for (const PlannerItem &row : filteredProgrammeItems(programme, false, today)) {
        // The status goes by the index's answer, while summarySection below goes by the row's type
        // alone.
        const bool section = sections.isSectionRow(row);
        const int planned = plannedProgress(programme, row, today);
        ProgrammeTask task;
        task.id = QString::number(row.id);
        task.projectId = projectId;
        task.taskName = row.name;
        task.taskType = taskTypeName(row.type);
        task.plannedProgressPercentage = planned;
        task.progressPercentage = row.actual;
        task.status = statusWord(section, row.actual, planned);
        // A section row carries its own name as its section and a task carries that of its parent.
        // A task with no section id, or with one that matches no section row, leaves the field
        // unset.
        if (row.type == ItemType::section) {
            task.summarySection = row.name;
        } else if (row.sectionId && sectionNames.contains(*row.sectionId)) {
            task.summarySection = sectionNames.value(*row.sectionId);
        }
        task.sectionOrder = int(row.order);
        task.trade = row.trade;
        task.barColor = plannerHexColor(row.color);
        task.barPattern = patternName(row.pattern);
        task.startDate = row.startDate;
        task.endDate = row.endDate;
        task.baselineStartDate = row.baselineStartDate;
        task.baselineEndDate = row.baselineEndDate;
        for (const TaskSegment &segment : row.segments) {
            task.segments << ProgrammeTaskSegment{segment.startDate, segment.endDate, segment.label};
        }
        for (const TaskDependency &link : row.dependencies) {
            // Each link is written twice, as a bare predecessor id and as a full record with type,
            // lag and segments. Both lists are filled in the same pass so that they stay in step.
            task.predecessorIds << QString::number(link.predecessorId);
            task.dependencies << ProgrammeTaskDependency{QString::number(link.predecessorId),
                                                         dependencyTypeName(link.type), link.lagDays,
                                                         link.predecessorSegmentIndex, link.successorSegmentIndex};
        }
        task.isCritical = row.critical;
        tasks << task;
    }
    return tasks;
}

// Copies the project field by field and takes only the name and address from the programme, where
// they may have been edited. A field added to Project reaches the print preview only once it is
// copied here as well.
Project previewProjectFrom(const Project &project, const QString &projectName, const QString &projectAddress) {
    Project preview;
    preview.id = project.id;
    preview.workspaceId = project.workspaceId;
    preview.clientName = project.clientName;
    preview.projectStartDate = project.projectStartDate;
    preview.proposedHandoverDate = project.proposedHandoverDate;
    preview.forecastHandoverDate = project.forecastHandoverDate;
    preview.handoverStatus = project.handoverStatus;
    preview.delayNotes = project.delayNotes;
    preview.status = project.status;
    preview.createdAt = project.createdAt;
    preview.createdBy = project.createdBy;
    preview.contractValue = project.contractValue;
    preview.originalTenderSum = project.originalTenderSum;
    preview.purchaseOrderValue = project.purchaseOrderValue;
    preview.purchaseOrderReference = project.purchaseOrderReference;
    preview.currentValuation = project.currentValuation;
    preview.retentionPercentage = project.retentionPercentage;
    preview.certifiedPercentage = project.certifiedPercentage;
    preview.projectManagerName = project.projectManagerName;
    preview.projectManagerPhone = project.projectManagerPhone;
    preview.projectManagerEmail = project.projectManagerEmail;
    preview.siteManagerName = project.siteManagerName;
    preview.siteManagerPhone = project.siteManagerPhone;
    preview.siteManagerEmail = project.siteManagerEmail;
    preview.projectName = projectName;
    preview.siteAddress = projectAddress;
    return preview;
}

ProgrammePlannerPage::ProgrammePlannerPage(ProgrammePlannerInputs inputs, ProgrammePlannerServices services,
                                           QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("programmePlanner"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    const Project &project = m_inputs.project;
    m_session = std::make_unique<ProgrammePlannerSession>(
        PlannerSessionProject{project.id, project.workspaceId.value_or(QString()), project.projectName,
                              project.siteAddress},
        m_services.storage, this, this);
    // The session gets its date from the page's own today(), so both agree when m_services.today
    // replaces the system clock.
    m_session->setToday(today());

    PlannerOpeningInputs opening;
    opening.projectName = project.projectName;
    opening.siteAddress = project.siteAddress;
    opening.projectStartDate = project.projectStartDate;
    opening.programmeTasks = m_inputs.programmeTasks;
    opening.stateToDuplicate = m_inputs.sourceStateJson;
    opening.startBlank = m_inputs.blankProgramme;
    opening.loadStoredProgramme = m_inputs.loadSavedProgramme;
    opening.alignToProjectStart = m_inputs.fromExistingProgramme;
    opening.rowsFromPdfImport = m_inputs.hasImportedDraft;
    // The session has to be started before the first render() below, which asks it whether a
    // stored programme is still loading.
    m_session->start(openPlannerProgramme(opening, today()), m_inputs.hasImportedDraft);

    QPointer<ProgrammePlannerPage> self = this;
    // The refresher outlives this constructor, so it holds a guarded pointer rather than relying
    // on the page. It is registered under the page's address, the same key the destructor uses to
    // remove it.
    BackgroundSync::registerRefresher(this, [self]() -> QCoro::Task<> {
        if (self) {
            co_await self->m_session->refreshSharedProgramme();
        }
    });
    render();
}

ProgrammePlannerPage::~ProgrammePlannerPage() {
    // The refresher goes first, so that no background refresh is started on a session that is
    // already closed. The session object itself is a member and is destroyed only after this body
    // has run.
    BackgroundSync::remove(this);
    m_session->close();
    // The screen goes while the session still stands: an editor open in the grid commits and ends
    // its edit against the session, not against one already gone.
    delete m_frame.data();
}

QDate ProgrammePlannerPage::today() const { return m_services.today ? m_services.today() : QDate::currentDate(); }

double ProgrammePlannerPage::dayWidth() const { return programme().compactTimeline ? 22 : 28; }

QList<PlannerItem> ProgrammePlannerPage::visibleItems() const {
    return filteredProgrammeItems(programme(), true, today());
}

int ProgrammePlannerPage::plannedProgressOf(const PlannerItem &row) const {
    return plannedProgress(programme(), row, today());
}

bool ProgrammePlannerPage::isShowingLoadingPanel() const { return m_frameIsLoading; }

void ProgrammePlannerPage::programmeChanged() { scheduleRender(); }

// Merges any number of requests made in one turn of the event loop into a single redraw. The page
// is the timer's context object, so a queued redraw is dropped if the page is destroyed first.
void ProgrammePlannerPage::scheduleRender() {
    if (m_renderQueued) {
        return;
    }
    m_renderQueued = true;
    // After the current turn: the control that started the change may be rebuilt.
    QTimer::singleShot(0, this, [this]() {
        // Cleared before drawing, so that a change raised while render() runs can queue another
        // redraw instead of being lost.
        m_renderQueued = false;
        render();
    });
}

QWidget *ProgrammePlannerPage::frame(QWidget *body, bool scrollable) {
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Programme Planner");
    options.subtitle = QStringLiteral("Day-by-day desktop programme with trade colours and site progress.");
    options.currentRoute = QStringLiteral("/projects/") + projectId() + QStringLiteral("/programme");
    options.projectId = projectId();
    options.projectName = programme().projectName;
    options.homeRoute = QStringLiteral("/dashboard");
    options.backRoute = m_inputs.backLocation;
    // The tooltip is set only when there is somewhere to go back to, by route or by callback; the
    // default wording applies when no label was given.
    if (m_inputs.backLocation || m_inputs.onBack) {
        options.backTooltip = m_inputs.backLabel.value_or(QStringLiteral("Back to programme breakdown"));
    }
    options.onBack = m_inputs.onBack;
    options.scrollable = scrollable;
    return new DesktopPortalShell(options, body);
}

QWidget *ProgrammePlannerPage::loadingBody() {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->addWidget(new PellorinSpinner);
    row->addWidget(new QLabel(QStringLiteral("Loading saved programme...")));
    row->addStretch();
    return new PortalPanel(body, insets::card);
}

QWidget *ProgrammePlannerPage::collapsedToolsBar() {
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("Programme tools")), 1);
    auto *show = textButton(QStringLiteral("Show tools"), QStringLiteral("expand_more"));
    show->setObjectName(QStringLiteral("programme-show-tools"));
    connect(show, &QPushButton::clicked, this, [this]() { setShowTools(true); });
    row->addWidget(show);
    return new PortalPanel(bar, insets::row);
}

// Switches between two frames, a loading panel and the planner. A frame is built only when nothing
// or the other one is showing; later calls refresh the existing widgets, which keeps things such
// as the scroll position. Both paths emit rendered(), so a listener hears of every pass.
void ProgrammePlannerPage::render() {
    const bool loading = m_session->isLoading();
    if (loading) {
        if (!m_frame || !m_frameIsLoading) {
            if (m_frame) {
                // Hiding takes the old frame out of the layout at once, while deleteLater() leaves
                // the object alive until control is back in the event loop. Without it both frames
                // would briefly share the page.
                m_frame->hide();
                m_frame->deleteLater();
            }
            m_frame = frame(loadingBody());
            m_frameIsLoading = true;
            m_host->addWidget(m_frame);
        }
        Q_EMIT rendered();
        return;
    }
    if (!m_frame || m_frameIsLoading) {
        if (m_frame) {
            m_frame->hide();
            m_frame->deleteLater();
        }
        m_body = new QWidget;
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(insets::flush);
        column->setSpacing(space::items);
        m_statusStrip = new PlannerStatusStrip;
        m_toolbar = new PlannerToolbar(this);
        m_toolsBar = collapsedToolsBar();
        m_siteFocus = new SiteFocusPanel;
        m_tradePanel = new PlannerTradePanel(this);
        m_gantt = new PlannerGanttPanel(this);
        // All but the chart keep to the visible width (see eventFilter), from the left edge: the
        // strip's figures, the ribbon and the panels then show without scrolling across.
        for (QWidget *part : aboveChart()) {
            // aboveChart() reads the five members assigned above, so this loop must follow their
            // creation. The order it returns is the order on screen.
            column->addWidget(part, 0, Qt::AlignLeft);
        }
        column->addWidget(m_gantt, 1);
        // The grid keeps its columns' minimum widths, so a narrow window scrolls the page sideways.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        setStyleRole(scroll, "surface", QStringLiteral("clear"));
        scroll->setWidget(m_body);
        m_scrollViewport = scroll->viewport();
        // The filter is what gives the parts above the chart their width: the viewport's resize
        // events lead to setFixedWidth() in eventFilter().
        m_scrollViewport->installEventFilter(this);
        // The body already sits in its own scroll area, so the shell is told not to add scrolling.
        m_frame = frame(scroll, false);
        m_frameIsLoading = false;
        m_host->addWidget(m_frame);
    }
    const PlannerProgramme &current = programme();
    m_statusStrip->show(current.projectName, today(), current.revision, plannerStatusFigures(current, today()));
    // Exactly one of the full toolbar and the collapsed bar is shown at a time.
    m_toolbar->setVisible(showTools());
    m_toolsBar->setVisible(!showTools());
    // A hidden toolbar is left out of date. That is harmless because showing it again goes through
    // this method, which refreshes it; the trade key panels below follow the same rule.
    if (showTools()) {
        m_toolbar->refresh();
    }
    m_siteFocus->setVisible(m_showTradeKey);
    m_tradePanel->setVisible(m_showTradeKey);
    if (m_showTradeKey) {
        m_siteFocus->show(current.tasks, today(), [this](const PlannerItem &row) { return plannedProgressOf(row); });
        m_tradePanel->refresh();
    }
    m_gantt->refresh();
    Q_EMIT rendered();
}

QList<QWidget *> ProgrammePlannerPage::aboveChart() const {
    return {m_statusStrip, m_toolbar, m_toolsBar, m_siteFocus, m_tradePanel};
}

// In a window narrower than the grid the page scrolls sideways; a ribbon or strip as wide as the grid
// would put its right-hand controls and figures out of view and lay out fewer, longer rows than the
// window shows. Everything above the chart takes the width that is seen instead.
bool ProgrammePlannerPage::eventFilter(QObject *watched, QEvent *event) {
    // The viewport's own events reach here while the scroll area around it is being destroyed, so
    // the scroll area is not touched to recognise them.
    if (event->type() == QEvent::Resize && watched == m_scrollViewport) {
        const int seen = m_scrollViewport->width();
        for (QWidget *part : aboveChart()) {
            part->setFixedWidth(seen);
        }
        m_gantt->followShownWidth();
        const bool narrow = seen < PlannerToolbar::compactWidth;
        // Only crossing the compact width counts. Dragging a window edge sends many resize events,
        // but the redraw is considered once on the way down and once on the way up.
        if (narrow != m_narrow) {
            m_narrow = narrow;
            if (!m_showTools) {
                scheduleRender();
            }
        }
    }
    // The event is passed on, never consumed, so the scroll area still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Until the user has chosen, the settings show unless the toolbar's top line has wrapped. Before
// the toolbar exists they count as shown. An explicit choice wins from then on.
bool ProgrammePlannerPage::showProgrammeSettings() const {
    return m_showProgrammeSettings.value_or(!m_toolbar || !m_toolbar->isTopLineWrapped());
}

void ProgrammePlannerPage::setShowTools(bool shown) {
    m_showTools = shown;
    scheduleRender();
}

void ProgrammePlannerPage::setShowProgrammeSettings(bool shown) {
    m_showProgrammeSettings = shown;
    scheduleRender();
}

void ProgrammePlannerPage::setShowTradeKey(bool shown) {
    m_showTradeKey = shown;
    scheduleRender();
}

// Only remembers the style that addTrade() will use next. The programme itself does not change, so
// the redraw has to be requested here.
void ProgrammePlannerPage::setNewTradeStyle(quint32 color, BarPattern pattern) {
    m_newTradeColor = color;
    m_newTradePattern = pattern;
    scheduleRender();
}

void ProgrammePlannerPage::openTradeKey() {
    setShowTradeKey(true);
    showMessage(QStringLiteral("Trade key opened. Add the missing trade, then return to the row to select it."));
}

// Runs an edit on the session's programme. The edit receives a copy of the selected row id that it
// may alter or clear, and the result is written back within the same update. Callers such as
// addTrade() and updateTrade() read locals set by their edit as soon as this returns, so the edit
// must run before update() returns and must not be deferred.
void ProgrammePlannerPage::change(const std::function<void(PlannerProgramme &, std::optional<qint64> &)> &edit) {
    m_session->update([&](PlannerProgramme &programme) {
        std::optional<qint64> selected = m_session->selectedRowId();
        edit(programme, selected);
        m_session->selectRow(selected);
    });
}

// The row is taken by value because setStartDate() and its siblings detach this coroutine and
// return, which ends the life of their own copy while the update may still be waiting.
QCoro::Task<> ProgrammePlannerPage::updateTask(PlannerItem row) { co_await m_session->updateTask(row); }

void ProgrammePlannerPage::addTask() {
    const QDate day = today();
    // The namespace is spelled out because the member of the same name hides the free function.
    // The date is read beforehand so that the edit does not need the page.
    change(
        [day](PlannerProgramme &p, std::optional<qint64> &selected) { pellorin::planner::addTask(p, selected, day); });
}

void ProgrammePlannerPage::addSection() {
    const QDate day = today();
    change([day](PlannerProgramme &p, std::optional<qint64> &selected) {
        pellorin::planner::addSection(p, selected, day);
    });
}

void ProgrammePlannerPage::addTaskBelow(qint64 anchorId) {
    const QDate day = today();
    change([day, anchorId](PlannerProgramme &p, std::optional<qint64> &selected) {
        // The row is captured by id and looked up in the list being edited, so no pointer from an
        // earlier state of the list is used.
        pellorin::planner::addTaskBelow(p, selected, findPlannerItem(p.tasks, anchorId), day);
    });
}

void ProgrammePlannerPage::deleteRow(qint64 rowId) {
    change([rowId](PlannerProgramme &p, std::optional<qint64> &selected) { deletePlannerRow(p, selected, rowId); });
}

void ProgrammePlannerPage::moveRowBy(qint64 rowId, int delta) {
    // A refusal changes nothing, so it is worked out on a copy first.
    PlannerProgramme trial = programme();
    std::optional<qint64> selected = m_session->selectedRowId();
    // The trial works on a copied programme and a copied selection, so a refused move leaves the
    // session untouched and only shows its reason.
    const auto refusal = pellorin::planner::moveRowBy(trial, selected, rowId, delta, today());
    if (refusal) {
        showMessage(*refusal);
        return;
    }
    const QDate day = today();
    // The trial was accepted, so the same move is repeated on the real programme and its return
    // value is not needed.
    change([rowId, delta, day](PlannerProgramme &p, std::optional<qint64> &sel) {
        pellorin::planner::moveRowBy(p, sel, rowId, delta, day);
    });
}

// Moves a row by working days in the programme's calendar. A zero shift, an unknown row or a move
// that yields no result ends here without an update.
QCoro::Task<> ProgrammePlannerPage::moveTaskDays(qint64 rowId, int days) {
    const PlannerItem *row = findPlannerItem(programme().tasks, rowId);
    if (!row || days == 0) {
        co_return;
    }
    const auto moved = rowMovedByWorkingDays(programme(), *row, days);
    if (moved) {
        co_await m_session->updateTask(*moved);
    }
}

void ProgrammePlannerPage::selectItem(qint64 rowId) {
    change([rowId](PlannerProgramme &p, std::optional<qint64> &selected) {
        if (const PlannerItem *row = findPlannerItem(p.tasks, rowId)) {
            // A copy is passed because the pointer refers into the very list that belongs to the
            // programme being edited.
            selectPlannerItem(p, selected, PlannerItem(*row));
        }
    });
}

// Sets the programme's chosen section and the selected row together so they cannot disagree;
// passing none clears both.
void ProgrammePlannerPage::selectSummary(std::optional<qint64> sectionId) {
    change([sectionId](PlannerProgramme &p, std::optional<qint64> &selected) {
        p.selectedSummaryId = sectionId;
        selected = sectionId;
    });
}

void ProgrammePlannerPage::toggleSummaryCollapsed(qint64 sectionId) {
    change([sectionId](PlannerProgramme &p, std::optional<qint64> &selected) {
        pellorin::planner::toggleSummaryCollapsed(p, selected, sectionId);
    });
}

void ProgrammePlannerPage::setStartDate(qint64 rowId, const QDate &picked) {
    const PlannerItem *found = findPlannerItem(programme().tasks, rowId);
    if (!found) {
        return;
    }
    const PlannerCalendar calendar = programme().calendar();
    PlannerItem row = *found;
    // The working length is measured before the start changes, and the finish is then counted
    // again from the new start. In a five-day week, a Monday to Friday task moved to start on
    // Wednesday finishes the next Tuesday: still five working days, though its calendar span grows
    // from five days to seven.
    const int days = calendar.workingDurationBetween(row.startDate, row.endDate);
    row.startDate = calendar.nextWorkingDate(picked);
    // A milestone has no length, so its finish simply follows its start.
    row.endDate = row.type == ItemType::milestone ? row.startDate : finishFromDuration(row.startDate, days, calendar);
    // This returns without waiting for the update, so a caller cannot assume that the row has been
    // stored yet.
    async::detach(updateTask(row), QCoreApplication::instance(), lcProgramme);
}

void ProgrammePlannerPage::setFinishDate(qint64 rowId, const QDate &picked) {
    const PlannerItem *found = findPlannerItem(programme().tasks, rowId);
    // A finish before the start is ignored without a message; one on the start date itself is
    // accepted. Unlike setStartDate(), this changes the task's length and leaves the start alone.
    if (!found || picked < found->startDate) {
        return;
    }
    PlannerItem row = *found;
    row.endDate = programme().calendar().nextWorkingDate(picked);
    async::detach(updateTask(row), QCoreApplication::instance(), lcProgramme);
}

void ProgrammePlannerPage::setDuration(qint64 rowId, int days) {
    const PlannerItem *found = findPlannerItem(programme().tasks, rowId);
    if (!found) {
        return;
    }
    PlannerItem row = *found;
    // The length is held between 1 and 999 working days, so 0 becomes 1 and 1500 becomes 999.
    row.endDate = finishFromDuration(row.startDate, std::clamp(days, 1, 999), programme().calendar());
    // Entering the length the row already has gives the same finish, and no update is sent.
    if (row.endDate != found->endDate) {
        async::detach(updateTask(row), QCoreApplication::instance(), lcProgramme);
    }
}

void ProgrammePlannerPage::setWorkingWeekDays(int days) {
    change([days](PlannerProgramme &p, std::optional<qint64> &) {
        // The week is held to 5, 6 or 7 days, so 4 becomes 5. Existing dates may fall on days that
        // are no longer worked, so the rows are normalised in the same edit.
        p.workingWeekDays = std::clamp(days, 5, 7);
        normaliseProgrammeToWorkingCalendar(p);
    });
}

void ProgrammePlannerPage::setWorkBankHolidays(bool worked) {
    change([worked](PlannerProgramme &p, std::optional<qint64> &) {
        p.workBankHolidays = worked;
        normaliseProgrammeToWorkingCalendar(p);
    });
}

void ProgrammePlannerPage::toggleExtraWorkingDate(const QDate &date) {
    change(
        [date](PlannerProgramme &p, std::optional<qint64> &) { pellorin::planner::toggleExtraWorkingDate(p, date); });
}

QCoro::Task<> ProgrammePlannerPage::manageNonWorkingDays() {
    QPointer<ProgrammePlannerPage> self = this;
    const QDate sos = startOnSiteDate(programme(), today());
    const auto periods = co_await showNonWorkingDaysDialog(this, programme().nonWorkingPeriods, sos);
    // No result means the dialog was cancelled. An empty list is a real answer that clears every
    // period, which is why the two are told apart here and in the message below.
    if (!self || !periods) {
        co_return;
    }
    change([&periods](PlannerProgramme &p, std::optional<qint64> &) { replaceNonWorkingPeriods(p, *periods); });
    showMessage(
        periods->isEmpty()
            ? QStringLiteral("No-working periods cleared.")
            : QStringLiteral("Programme calendar updated. Shutdown dates are excluded from working durations."));
}

QCoro::Task<> ProgrammePlannerPage::manageExtraWorkingDates() {
    QPointer<ProgrammePlannerPage> self = this;
    const QDate sos = startOnSiteDate(programme(), today());
    const auto dates = co_await showExtraWorkingDatesDialog(this, programme().extraWorkingDates, sos);
    if (!self || !dates) {
        co_return;
    }
    change([&dates](PlannerProgramme &p, std::optional<qint64> &) { replaceExtraWorkingDates(p, *dates); });
}

QCoro::Task<> ProgrammePlannerPage::restartProgramme() {
    QPointer<ProgrammePlannerPage> self = this;
    const bool confirmed = co_await confirmRestartProgramme(this);
    if (!self || !confirmed) {
        co_return;
    }
    co_await m_session->restartProgramme();
}

QCoro::Task<> ProgrammePlannerPage::showPrintPreview() {
    QPointer<ProgrammePlannerPage> self = this;
    // The service is looked up before the first wait, while the page certainly exists, and the
    // shared pointer keeps it alive for as long as this coroutine runs.
    const std::shared_ptr<ProgrammePrintService> service =
        m_services.print ? m_services.print : portOf(this, programmePrintServicePort);
    Project latest = m_inputs.project;
    if (m_services.latestProject) {
        // The page may have been open for some time, so the project is fetched afresh. A failed
        // fetch does not stop printing: the preview falls back to the project the page was opened
        // with.
        try {
            latest = co_await m_services.latestProject(projectId());
        } catch (...) {
            latest = m_inputs.project;
        }
        // Placed after the handler so that it covers both outcomes, as the page may have gone
        // whether the fetch succeeded or failed.
        if (!self) {
            co_return;
        }
    }
    // The programme is read after the wait, so edits made during the fetch are included in the
    // print.
    const PlannerProgramme &current = programme();
    ProgrammePrintRequest request;
    request.project = previewProjectFrom(latest, current.projectName, current.projectAddress);
    request.tasks = programmeTasksForPdf(current, projectId(), today());
    request.workingWeekDays = current.workingWeekDays;
    request.workBankHolidays = current.workBankHolidays;
    request.extraWorkingDates = current.extraWorkingDates;
    request.nonWorkingPeriods = current.nonWorkingPeriods;
    request.revision = current.revision;
    request.contentLabel = plannerFilterContentLabel(current);
    co_await service->showPrintOptions(this, request);
}

QCoro::Task<> ProgrammePlannerPage::chooseStartOnSiteAnchor() {
    QPointer<ProgrammePlannerPage> self = this;
    const QList<PlannerItem> offered = programmeItemsForAnchorSelection(programme().tasks);
    if (offered.isEmpty()) {
        co_return;
    }
    // The row chosen first: the anchor, else the row named like a Start on Site, else the first.
    qint64 chosenRow = offered.first().id;
    // A stored anchor counts only while its row is among those offered; otherwise the choice falls
    // through to the suggested row.
    if (const auto anchor = programme().startOnSiteAnchorItemId; anchor && findPlannerItem(offered, *anchor)) {
        chosenRow = *anchor;
    } else if (const auto suggested = suggestStartOnSiteAnchorId(offered)) {
        chosenRow = *suggested;
    }
    const QDate sos = startOnSiteDate(programme(), today());
    const bool fromMasterProgramme = m_inputs.project.projectStartDate.has_value();
    const auto chosen =
        co_await showStartOnSiteAnchorChooser(this, offered, programme().tasks, chosenRow, sos, fromMasterProgramme);
    if (!self || !chosen) {
        co_return;
    }
    m_session->chooseStartOnSiteAnchor(chosen->rowId, chosen->date);
}

void ProgrammePlannerPage::undo() {
    m_session->undoLastProgrammeChange();
    // A half-made link is dropped, since its first handle may belong to a row that the undo has
    // just changed or removed.
    m_dependencyLinking = false;
    m_pendingLinkPoint.reset();
    scheduleRender();
}

void ProgrammePlannerPage::startDependencyLinking(qint64 rowId) {
    const PlannerItem *row = findPlannerItem(programme().tasks, rowId);
    if (!row || isSectionRow(programme().tasks, *row)) {
        return;
    }
    // A second request while link mode is on switches it off, so the same control starts and
    // cancels it, whichever row it is used on.
    if (m_dependencyLinking) {
        cancelDependencyLinking();
        showMessage(QStringLiteral("Dependency link mode cancelled."));
        return;
    }
    m_dependencyLinking = true;
    m_pendingLinkPoint.reset();
    // Starting link mode also turns on the programme's critical display, which is part of the
    // programme's own data; cancelling the mode does not turn it off again.
    change([rowId](PlannerProgramme &p, std::optional<qint64> &selected) {
        selected = rowId;
        p.showCritical = true;
    });
    showMessage(QStringLiteral("Link mode: click the two start or finish handles you want to connect. You can select "
                               "the earlier or later bar first."));
}

void ProgrammePlannerPage::cancelDependencyLinking() {
    m_dependencyLinking = false;
    m_pendingLinkPoint.reset();
    // The selected row marks where the link began, so it is cleared along with the pending handle.
    m_session->selectRow(std::nullopt);
    scheduleRender();
}

// Handles one click on a bar's handle in link mode. The first click is kept as pending and the
// second normally completes the pair. Predecessor and successor are taken from the returned
// choice, not from the click order, so either bar may be clicked first. Choosing the same row
// twice or a pair that would loop forgets the first handle but stays in link mode, so the user can
// begin another pair straight away.
QCoro::Task<> ProgrammePlannerPage::selectDependencyLinkPoint(DependencyLinkPoint point) {
    QPointer<ProgrammePlannerPage> self = this;
    const DependencyLinkChoice choice = chooseDependencyLinkPoint(programme(), m_pendingLinkPoint, point);
    switch (choice.outcome) {
    case DependencyLinkChoice::Outcome::pending:
        m_pendingLinkPoint = point;
        m_session->selectRow(point.itemId);
        scheduleRender();
        co_return;
    case DependencyLinkChoice::Outcome::sameRow:
        m_pendingLinkPoint.reset();
        scheduleRender();
        showMessage(QStringLiteral("Choose the second handle on a different task bar."));
        co_return;
    case DependencyLinkChoice::Outcome::cancelled: cancelDependencyLinking(); co_return;
    case DependencyLinkChoice::Outcome::loop:
        m_pendingLinkPoint.reset();
        scheduleRender();
        showMessage(QStringLiteral("That link would create a dependency loop. Choose a different pair."));
        co_return;
    case DependencyLinkChoice::Outcome::complete: break;
    }
    // Link mode ends before the timing dialog opens, so cancelling that dialog discards the pair
    // and leaves the mode off.
    m_dependencyLinking = false;
    m_pendingLinkPoint.reset();
    scheduleRender();
    const PlannerItem *predecessor = findPlannerItem(programme().tasks, choice.predecessorId);
    const PlannerItem *successor = findPlannerItem(programme().tasks, choice.successorId);
    if (!predecessor || !successor) {
        co_return;
    }
    // The names are copied now because the pointers refer into the programme's list, which may
    // change while the dialog is open.
    const QString predecessorName = predecessor->name;
    const QString successorName = successor->name;
    TaskDependency link{choice.predecessorId, choice.type, 0, choice.predecessorSegmentIndex,
                        choice.successorSegmentIndex};
    // The dialog can call this for each lag it wants to show. It works on copies and a guarded
    // pointer: every call sets the lag on its own candidate, nothing is stored, and a vanished
    // page gives a pair of null dates.
    const auto preview = [self, link, choice](int lag) -> QPair<QDate, QDate> {
        if (!self) {
            return {};
        }
        TaskDependency candidate = link;
        candidate.lagDays = lag;
        return previewDependencyLink(self->programme(), choice.successorId, candidate);
    };
    const auto lag = co_await showDependencyTimingDialog(this, predecessorName, successorName, choice.type, preview);
    if (!self || !lag) {
        co_return;
    }
    link.lagDays = *lag;
    co_await m_session->addDependency(choice.successorId, link);
    // Storing the link is a further wait, so the page is checked again before the message is
    // shown.
    if (!self) {
        co_return;
    }
    showMessage(dependencyLinkedMessage(predecessorName, successorName, choice.type, *lag));
}

QCoro::Task<> ProgrammePlannerPage::editDependencies(qint64 rowId) {
    QPointer<ProgrammePlannerPage> self = this;
    const PlannerItem *found = findPlannerItem(programme().tasks, rowId);
    if (!found || isSectionRow(programme().tasks, *found)) {
        co_return;
    }
    const PlannerItem row = *found;
    // The scheduler is given its own copy of the rows, declared first so that it outlives the
    // scheduler.
    QList<PlannerItem> rows = programme().tasks;
    const DependencyScheduler scheduler(rows, programme().calendar());
    QList<DependencyCandidate> candidates;
    for (const PlannerItem &candidate : dependencyEditorCandidates(programme().tasks, row)) {
        // Marks each candidate that already depends on this row, directly or through others, since
        // making it a predecessor would close a loop. If B follows A, then B is marked while A is
        // being edited.
        candidates << DependencyCandidate{candidate, scheduler.dependsOn(candidate.id, row.id)};
    }
    const auto links = co_await showTaskDependenciesDialog(this, row, candidates);
    if (!self || !links) {
        co_return;
    }
    co_await m_session->saveDependencies(rowId, *links);
}

QCoro::Task<> ProgrammePlannerPage::splitTask(qint64 rowId) {
    QPointer<ProgrammePlannerPage> self = this;
    const PlannerItem *found = findPlannerItem(programme().tasks, rowId);
    if (!found || found->type != ItemType::task) {
        co_return;
    }
    const PlannerItem row = *found;
    const auto result = co_await showSplitTaskDialog(this, row, programme().calendar());
    if (!self || !result) {
        co_return;
    }
    // The row is looked up again because it may have changed or been deleted while the dialog was
    // open. Only its segments are replaced, so other edits made in the meantime survive.
    const PlannerItem *stored = findPlannerItem(programme().tasks, rowId);
    if (!stored) {
        co_return;
    }
    PlannerItem changed = *stored;
    // An empty segment list is how an unsplit bar is stored.
    changed.segments = result->useContinuousBar ? QList<TaskSegment>() : result->segments;
    co_await m_session->updateTask(changed);
}

void ProgrammePlannerPage::addTrade(const QString &name) {
    bool added = false;
    const TradeStyle style{name, m_newTradeColor, m_newTradePattern};
    change([&](PlannerProgramme &p, std::optional<qint64> &) { added = addTradeStyle(p, style); });
    // The name is cleared only when the trade was added, so a refused one stays in the field to be
    // corrected.
    if (added && m_tradePanel) {
        m_tradePanel->nameField()->clear();
    }
}

void ProgrammePlannerPage::updateTrade(const QString &oldName, const TradeEdit &edit) {
    std::optional<QString> message;
    QList<TradeStyle> before = programme().trades;
    change([&](PlannerProgramme &p, std::optional<qint64> &selected) {
        message = updateTradeStyle(p, selected, oldName, edit);
    });
    // Comparing with the earlier list shows whether the edit took effect. If it did, its colour
    // and pattern become the starting style for the next new trade. A deletion also alters the
    // list but says nothing about style, so it is left out.
    if (!edit.deleteRequested && programme().trades != before) {
        m_newTradeColor = edit.color;
        m_newTradePattern = edit.pattern;
    }
    if (message) {
        showMessage(*message);
    }
}

QCoro::Task<> ProgrammePlannerPage::chooseTradeKeySaveScope() {
    QPointer<ProgrammePlannerPage> self = this;
    const auto scope = co_await showTradeKeySaveScopeDialog(this);
    if (!self || !scope) {
        co_return;
    }
    // The outer optional says whether the user answered at all. The inner value is the answer:
    // true stores the key as the company template, false saves only this project's state.
    if (*scope) {
        co_await m_session->saveTradeTemplate(true);
        co_return;
    }
    m_session->scheduleProgrammeStateSave();
    showMessage(QStringLiteral("Trade key saved for this project only. The company standard is unchanged."));
}

QCoro::Task<> ProgrammePlannerPage::loadStandardTradeTemplate() {
    QPointer<ProgrammePlannerPage> self = this;
    QString workspaceId = m_inputs.project.workspaceId.value_or(QString()).trimmed();
    // The project's own workspace comes first and the active one is the fallback. If that lookup
    // fails, the id stays empty and loading still goes ahead.
    if (workspaceId.isEmpty()) {
        try {
            workspaceId = (co_await activeWorkspaceId()).value_or(QString());
        } catch (...) {
            workspaceId.clear();
        }
        if (!self) {
            co_return;
        }
    }
    std::optional<QString> text;
    try {
        text = co_await m_services.storage->loadTradeTemplateJson(workspaceId);
    } catch (...) {
        text.reset();
    }
    if (!self) {
        co_return;
    }
    const auto standard = decodeTradeTemplate(text);
    change([&standard](PlannerProgramme &p, std::optional<qint64> &) { useStandardTradeKey(p, standard); });
    showMessage(QStringLiteral("This programme is now using the company standard trade key."));
}

// Keeps the latest 20 messages, so the 21st pushes out the oldest. A message is recorded even
// while the page is hidden, but it pops up only when the page is visible.
void ProgrammePlannerPage::showMessage(const QString &text) {
    m_messages << text;
    while (m_messages.size() > 20) {
        m_messages.removeFirst();
    }
    if (isVisible()) {
        showTransientMessage(this, text);
    }
}

bool ProgrammePlannerPage::isTextFieldFocused() const {
    QWidget *focus = QApplication::focusWidget();
    // Only fields inside this page count, so typing in a separate dialog does not make this true.
    return focus && isAncestorOf(focus) && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus));
}

// An open modal dialog anywhere in the application makes the page count as not current, even
// though it is still visible behind it.
bool ProgrammePlannerPage::isRouteCurrent() const { return isVisible() && !QApplication::activeModalWidget(); }

void ProgrammePlannerPage::navigate(const QString &location) {
    // A supplied navigation callback takes the place of the application's own. With neither
    // present the request does nothing.
    if (m_services.navigate) {
        m_services.navigate(location);
    } else if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

void ProgrammePlannerPage::offerAnchorChooser() {
    if (m_anchorChooserOffered) {
        return;
    }
    // Set before the chooser opens, so repeated calls cannot stack dialogs. Cancelling does not
    // clear it, so the offer is made at most once for each page.
    m_anchorChooserOffered = true;
    async::detach(chooseStartOnSiteAnchor(), QCoreApplication::instance(), lcProgramme);
}

QCoro::Task<std::optional<ProgrammeMovement>> ProgrammePlannerPage::askMovementReason(PlannerItem stored,
                                                                                      PlannerItem edited) {
    co_return co_await showProgrammeMovementReasonDialog(this, stored, edited);
}

QCoro::Task<> ProgrammePlannerPage::updateProjectProgrammeDates(QString projectId, QDate start, QDate finish) {
    // The callback is optional; without one this completes at once and no date is written.
    if (m_services.updateProjectDates) {
        co_await m_services.updateProjectDates(projectId, start, finish);
    }
}

ProgrammeTenderDates ProgrammePlannerPage::tenderDates() const {
    return m_services.tenderDates ? *m_services.tenderDates : portOf(this, programmeTenderDatesPort);
}

QCoro::Task<std::optional<QString>> ProgrammePlannerPage::findTenderIdForProject(QString projectId) {
    // The set of callbacks is held by value in the coroutine, so the function being awaited stays
    // alive until it finishes, even if the page does not.
    const ProgrammeTenderDates tenders = tenderDates();
    if (!tenders.findTenderForProject) {
        co_return std::nullopt;
    }
    co_return co_await tenders.findTenderForProject(std::move(projectId));
}

QCoro::Task<> ProgrammePlannerPage::updateTenderDates(QString tenderId, QDate proposedStart, QDate proposedHandover) {
    const ProgrammeTenderDates tenders = tenderDates();
    if (tenders.updateTenderDates) {
        co_await tenders.updateTenderDates(std::move(tenderId), proposedStart, proposedHandover);
    }
}

QCoro::Task<std::optional<QString>> ProgrammePlannerPage::activeWorkspaceId() {
    if (!m_services.activeWorkspaceId) {
        co_return std::nullopt;
    }
    co_return co_await m_services.activeWorkspaceId();
}

QCoro::Task<> ProgrammePlannerPage::clearImportDraft(QString projectId) {
    if (m_services.clearImportDraft) {
        m_services.clearImportDraft(projectId);
    }
    // Nothing is awaited here, so this statement is what makes the function a coroutine; the
    // callback itself has already run synchronously.
    co_return;
}

} // namespace pellorin::planner
