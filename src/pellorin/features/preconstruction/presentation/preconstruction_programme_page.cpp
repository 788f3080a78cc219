/*
 * Shows the live tenders of the active workspace as summary, estimator workload and a week-based
 * table, and runs the add, edit, archive and PDF actions. Data flows one way: the workspace
 * listener picks which rows and members to subscribe to, arriving rows are stored, and render()
 * chooses between loading, failure and content. Search and week changes only redraw the stored
 * rows. The actions are detached coroutines that may outlive the page, so each holds a QPointer to
 * it and tests that after a wait before touching the page again. A write is followed by a wait for
 * the reloaded rows.
 */
#include "features/preconstruction/presentation/preconstruction_programme_page.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/values/date_forms.h"
#include "core/theme/board_palette.h"
#include "model/preconstruction/data/preconstruction_logging.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/preconstruction/data/preconstruction_programme_providers.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/data/print/preconstruction_programme_pdf_service.h"
#include "features/preconstruction/presentation/preconstruction_programme_dialogs.h"
#include "features/preconstruction/presentation/preconstruction_programme_views.h"
#include "model/company/data/programme_defaults_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/notifier_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::preconstruction {

namespace preconstruction_programme_page {
namespace {

QWidget *lightPanel(QWidget *child) { return new PortalPanel(child, insets::panel, true); }

// Stacks the children from top to bottom in a new widget that becomes their parent. The widget
// itself has no parent until the caller places it.
QWidget *programmeColumn(const QList<QWidget *> &children, int spacing = 12) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    return host;
}

QString lead(const char *text) { return QString::fromUtf8(text); }

} // namespace
} // namespace preconstruction_programme_page

using namespace preconstruction_programme_page;

// Creates all widgets before attaching to the provider scope, because the listener set up in
// attach() calls render(), which uses nearly all of them. The first window start is already cut to
// the start of the current week, as setWindowStart() does for later ones.
PreconstructionMasterProgrammePage::PreconstructionMasterProgrammePage(QWidget *parent)
    : QWidget(parent), m_windowStart(preconstructionWeekStart(QDateTime::currentDateTime())) {
    setObjectName(QStringLiteral("preconstructionMasterProgrammePage"));

    m_add = primaryButton(QStringLiteral("Add tender"), QStringLiteral("add"));
    m_teamAccess = outlinedButton(QStringLiteral("Team Access"), QStringLiteral("group"));
    m_pdf = outlinedButton(QStringLiteral("Programme PDF"), QStringLiteral("picture_as_pdf"));
    m_refresh = outlinedButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    // The workspace id is read at the click and handed over by value, so the action stays with
    // that workspace even if another becomes active while the dialog is open. The application
    // object, not the page, is the context given to detach(); the coroutine itself checks whether
    // the page still exists.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const auto id = workspaceId()) {
            async::detach(addTender(*id), QCoreApplication::instance(), lcPreconstruction);
        }
    });
    connect(m_teamAccess, &QPushButton::clicked, this, [] {
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/team-access"));
        }
    });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        if (const auto id = workspaceId()) {
            async::detach(previewPdf(*id), QCoreApplication::instance(), lcPreconstruction);
        }
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });

    // Loading and failure take the content's place.
    m_loading = lightPanel(new PellorinLoadingState(QStringLiteral("Loading the pre-construction programme")));
    m_failure = new QLabel;
    m_failure->setWordWrap(true);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgba(boardpalette::error));
    m_failure->setPalette(red);
    m_failurePanel = lightPanel(m_failure);

    // Summary.
    auto *heading = new PanelHeader(QStringLiteral("insights"), QStringLiteral("Pre-construction portfolio"),
                                    QStringLiteral("Live tendering workload, capacity and delivery dates in "
                                                   "return-date order."));
    m_summary = new ProgrammeSummaryTiles;
    auto *summaryPanel = lightPanel(programmeColumn({heading, m_summary}));

    // Workload.
    m_workload = new EstimatorWorkloadTable;
    m_workloadScroll = new QScrollArea;
    m_workloadScroll->setWidget(m_workload);
    m_workloadScroll->setWidgetResizable(true);
    m_workloadScroll->setFrameShape(QFrame::NoFrame);
    // Only the vertical bar is switched off. The horizontal one keeps its default and appears when
    // the table needs more width than the panel has.
    m_workloadScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(m_workloadScroll, "surface", QStringLiteral("clear"));
    auto *workloadPanel = lightPanel(programmeColumn(
        {headingLabel(QStringLiteral("Estimator workload · 10-week tender capacity")), m_workloadScroll}));

    // Controls.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("programmeSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search project, scope, status or owner"));
    m_search->addAction(materialIcon(u"search", QColor::fromRgba(boardpalette::faintIcon)), QLineEdit::LeadingPosition);
    // Each change of the text filters the rows already held, with no new load. The text is kept in
    // a member so that rows arriving later are filtered by it too.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        renderContent();
    });
    QToolButton *previous = symbolButton(QStringLiteral("chevron_left"), QStringLiteral("Previous week"));
    previous->setObjectName(QStringLiteral("previousWeek"));
    QToolButton *next = symbolButton(QStringLiteral("chevron_right"), QStringLiteral("Next week"));
    next->setObjectName(QStringLiteral("nextWeek"));
    m_from = outlinedButton(QString(), QStringLiteral("calendar_today"));
    PellorinButton *thisWeek = textButton(QStringLiteral("This week"));
    connect(previous, &QToolButton::clicked, this, [this] { moveWindow(-1); });
    connect(next, &QToolButton::clicked, this, [this] { moveWindow(1); });
    connect(m_from, &QPushButton::clicked, this,
            [this] { async::detach(chooseWindowStart(), QCoreApplication::instance(), lcPreconstruction); });
    connect(thisWeek, &QPushButton::clicked, this,
            [this] { setWindowStart(preconstructionWeekStart(QDateTime::currentDateTime())); });
    auto *controls = new QWidget;
    auto *controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(insets::flush);
    controlsLayout->addWidget(m_search, 1);
    controlsLayout->addSpacing(12);
    controlsLayout->addWidget(previous);
    controlsLayout->addWidget(m_from);
    controlsLayout->addWidget(next);
    controlsLayout->addWidget(thisWeek);

    // Cards.
    m_table = new ProgrammeTableView;
    // The index is a position among the rows the table shows, so it is looked up there and not in
    // allRows(). If a search leaves only the second and fourth of five tenders, index 1 means the
    // fourth. The row is passed by value, since a reload during the dialog can replace the table's
    // list.
    connect(m_table, &ProgrammeTableView::editRequested, this, [this](int index) {
        const auto id = workspaceId();
        if (id && index < m_table->rows().size()) {
            async::detach(editRow(members(), m_table->rows().at(index), *id), QCoreApplication::instance(),
                          lcPreconstruction);
        }
    });
    connect(m_table, &ProgrammeTableView::archiveRequested, this, [this](int index) {
        const auto id = workspaceId();
        if (id && index < m_table->rows().size()) {
            async::detach(archiveTender(m_table->rows().at(index), *id), QCoreApplication::instance(),
                          lcPreconstruction);
        }
    });
    m_tablePanel = lightPanel(m_table);
    m_empty = new QLabel(QStringLiteral("No live tenders match this view."));
    m_empty->setAlignment(Qt::AlignCenter);
    m_emptyPanel = lightPanel(m_empty);

    // The table panel and the empty panel both sit in the column, and renderContent() shows
    // exactly one of them.
    m_content = programmeColumn({summaryPanel, workloadPanel, controls, m_tablePanel, m_emptyPanel}, 16);
    // The three children are alternatives: render() makes one visible and hides the other two.
    auto *body = programmeColumn({m_loading, m_failurePanel, m_content}, 16);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Pre-construction Master Programme");
    options.subtitle = QStringLiteral("Tender workload, ownership and durations planned backwards from each return "
                                      "date.");
    options.currentRoute = QStringLiteral("/pre-construction");
    options.showProjectSidebar = false;
    options.homeRoute = QStringLiteral("/dashboard");
    options.backRoute = QStringLiteral("/pre-construction");
    options.backTooltip = QStringLiteral("Back to pre-construction");
    options.actions = {m_add, m_teamAccess, m_pdf, m_refresh};
    m_shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
    // Gives the page a defined state even if no workspace value has come yet: the workspace
    // actions are disabled and the content is shown with no rows.
    render();
}

void PreconstructionMasterProgrammePage::attach(state::ProviderContainer &container) {
    m_container = &container;
    m_container->listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &value) {
            m_workspace = value;
            // Has to run before render(). After a workspace change it drops the old rows first;
            // otherwise render() would draw them under the new workspace.
            followWorkspace();
            render();
        },
        true);
}

// Answers none in two cases: the workspace value has not arrived, or it has arrived and says that
// there is no workspace. Callers treat both alike.
std::optional<QString> PreconstructionMasterProgrammePage::workspaceId() const {
    const std::optional<Workspace> *workspace = m_workspace.valuePtr();
    if (!workspace || !*workspace) {
        return std::nullopt;
    }
    return (*workspace)->id;
}

void PreconstructionMasterProgrammePage::followWorkspace() {
    const std::optional<QString> id = workspaceId();
    // The listener also fires when the workspace changes in some other way than its id. The
    // subscriptions and rows then stay, so the page does not fall back to loading.
    if (id == m_followed) {
        return;
    }
    m_followed = id;
    // The old subscriptions are closed before the stored values are cleared, so that a late update
    // for the previous workspace cannot fill them again. With no new workspace the page stays in
    // this cleared state.
    m_rowsSubscription.close();
    m_membersSubscription.close();
    m_rows = {};
    m_members = {};
    if (!id || !m_container) {
        return;
    }
    m_rowsSubscription = m_container->listen(
        preconstructionMasterProgrammeProvider(*id), this,
        [this](const state::AsyncValue<QList<PreconstructionProgrammeRow>> &value) {
            m_rows = value;
            render();
        },
        true);
    // Members are stored without a render, because nothing drawn on the page depends on them. They
    // are read when an edit is requested.
    m_membersSubscription = m_container->listen(
        preconstructionProgrammeMembersProvider(*id), this,
        [this](const state::AsyncValue<QList<WorkspaceMember>> &value) { m_members = value; }, true);
}

// Gives an empty list without a workspace and also while no rows have arrived, so renderContent()
// needs no case of its own for either.
QList<PreconstructionProgrammeRow> PreconstructionMasterProgrammePage::allRows() const {
    return workspaceId() ? m_rows.valueOr({}) : QList<PreconstructionProgrammeRow>();
}

QList<WorkspaceMember> PreconstructionMasterProgrammePage::members() const { return m_members.valueOr({}); }

// Asks for the hidden flags that render() and renderContent() set. isVisible() would not do, as it
// is also false while the page itself is not on screen. Both levels are tested because the empty
// panel's own flag stays as it was when the whole content is hidden.
QLabel *PreconstructionMasterProgrammePage::emptyNotice() const {
    return m_content->isHidden() || m_emptyPanel->isHidden() ? nullptr : m_empty;
}

bool PreconstructionMasterProgrammePage::showsLoading() const { return !m_loading->isHidden(); }

// The single place that derives the page state from the workspace and the rows; it can be called
// at any time after construction and repeats without harm. The PDF button also depends on m_busy,
// so rows arriving during a build do not enable it early.
void PreconstructionMasterProgrammePage::render() {
    const bool active = workspaceId().has_value();
    m_add->setEnabled(active);
    m_pdf->setEnabled(active && !m_busy);
    m_refresh->setEnabled(active);
    m_table->setActionsEnabled(active);

    // A reload keeps what was shown until the new rows arrive; without a workspace the rows are
    // loaded and empty.
    const bool failed = active && m_rows.hasError() && !m_rows.isLoading();
    // On a first load there is neither value nor error, so this is true. During a reload with
    // earlier rows it is false and the content stays. An error whose retry is still running counts
    // as loading if there are no rows to show.
    const bool loading = active && !failed && !m_rows.hasValue();
    m_loading->setVisible(loading);
    m_failurePanel->setVisible(failed);
    m_content->setVisible(!loading && !failed);
    if (failed) {
        m_failure->setText(lead("The pre-construction programme could not be loaded. ") + m_rows.errorMessage());
    }
    if (!loading && !failed) {
        renderContent();
    }
}

// Redraws from stored state only. The summary and the workload take all rows, so searching does
// not change their figures; the search narrows the table alone. The summary is measured against
// today, not against the first week shown.
void PreconstructionMasterProgrammePage::renderContent() {
    const QList<PreconstructionProgrammeRow> rows = allRows();
    m_from->setText(QStringLiteral("From ") + formatDateMedium(m_windowStart.date()));
    m_summary->setSummary(programmeSummary(rows, QDate::currentDate()));
    m_workload->setRows(rows, m_windowStart);
    const QList<PreconstructionProgrammeRow> visible = programmeRowsMatching(rows, m_searchText);
    // The colours are built from all rows, not from the visible ones, so they do not depend on
    // what the search leaves.
    m_table->setRows(visible, m_windowStart, EstimatorColours(rows));
    m_tablePanel->setVisible(!visible.isEmpty());
    m_emptyPanel->setVisible(visible.isEmpty());
}

// Every later change of the first week comes through here, and the value is cut to its week start
// again, so a caller may pass any day of the week. Nothing is loaded.
void PreconstructionMasterProgrammePage::setWindowStart(const QDateTime &start) {
    m_windowStart = preconstructionWeekStart(start);
    renderContent();
}

// Moves by calendar days and sets midnight afresh instead of adding hours. A week in which the
// clocks go forward has 167 hours, and this still lands on midnight seven dates later. Negative
// counts go back.
void PreconstructionMasterProgrammePage::moveWindow(int weeks) {
    setWindowStart(QDateTime(m_windowStart.date().addDays(7LL * weeks), QTime(0, 0)));
}

QCoro::Task<> PreconstructionMasterProgrammePage::chooseWindowStart() {
    QPointer<PreconstructionMasterProgrammePage> self(this);
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the first week shown");
    const std::optional<QDate> picked =
        co_await showPellorinDatePicker(this, m_windowStart.date(), QDate(2020, 1, 1), QDate(2100, 1, 1), options);
    // The page may have been closed while the picker was open, so self is tested before
    // setWindowStart() touches any member. A cancelled picker leaves the window alone.
    if (!self || !picked) {
        co_return;
    }
    setWindowStart(QDateTime(*picked, QTime(0, 0)));
}

// Only marks both providers as outdated and does not wait. The new values come back through the
// listeners, and the rows listener then calls render().
void PreconstructionMasterProgrammePage::refresh() {
    const auto id = workspaceId();
    if (!id || !m_container) {
        return;
    }
    m_container->invalidate(preconstructionMasterProgrammeProvider(*id));
    m_container->invalidate(preconstructionProgrammeMembersProvider(*id));
}

void PreconstructionMasterProgrammePage::showMessage(const QString &text) { showTransientMessage(this, text); }

void PreconstructionMasterProgrammePage::setBusy(bool busy) {
    m_busy = busy;
    m_pdf->setText(busy ? QStringLiteral("Building PDF…") : QStringLiteral("Programme PDF"));
    // Repeats the condition in render(), so the button ends up the same whichever of the two ran
    // last. Clearing the busy state without a workspace leaves it disabled.
    m_pdf->setEnabled(workspaceId().has_value() && !busy);
}

// Waits for the rows of the given workspace, which need not be the active one any more. A failed
// read is thrown to the caller, and without a container there is nothing to wait for. The rows
// reach the page through its own subscription, so the result is not used here.
QCoro::Task<> PreconstructionMasterProgrammePage::reload(QString workspaceId) {
    QPointer<state::ProviderContainer> container(m_container);
    if (!container) {
        co_return;
    }
    // The write told the rows; this waits for their new read, so that its failure is heard.
    co_await container->future(preconstructionMasterProgrammeProvider(workspaceId));
}

// The pattern shared with editRow() and archiveTender(): ask, prepare the write, carry it out,
// report, then wait for the reload. Before the dialog returns this is the page; after each wait
// self must be tested first.
QCoro::Task<> PreconstructionMasterProgrammePage::addTender(QString workspaceId) {
    QPointer<PreconstructionMasterProgrammePage> self(this);
    const std::optional<AddTenderEntry> entry =
        co_await showAddTenderDialog(this, AddTenderEntry::initial(QDateTime::currentDateTime()));
    if (!self || !entry) {
        co_return;
    }
    // The result holds either the reason for refusal as text or the finished write. A refusal is
    // shown as a message after the dialog has closed, and nothing is written.
    const auto checked = checkAddTender(*entry, workspaceId);
    if (const QString *refusal = std::get_if<QString>(&checked)) {
        showMessage(*refusal);
        co_return;
    }
    const AddTenderWrite write = std::get<AddTenderWrite>(checked);
    // The shared_ptr sits in the coroutine frame and keeps the writer alive through the co_await,
    // even if the page goes meanwhile.
    std::shared_ptr<TenderProgrammeWrites> writes =
        m_container ? m_container->read(tenderProgrammeWritesProvider) : nullptr;
    try {
        // Thrown inside the try on purpose of one path: a missing writer is reported with the same
        // wording as a failed write.
        if (!writes) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await writes->addTender(write);
    } catch (...) {
        // Closing the page during the write loses only the message.
        if (self) {
            self->showMessage(lead("The tender could not be added. ") + failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // Saved: the rows load again; a failing reload leaves the page as it was and says nothing more.
    self->showMessage(write.name + QStringLiteral(" added to the tender programme."));
    // A try of its own, because the tender is already saved here. Sharing the one above would
    // report a failed reload as a failed write.
    try {
        co_await self->reload(workspaceId);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender programme reload after a write failed:" << error.what();
    }
}

// The members are those known at the click. The one filtered list feeds the dialog, its initial
// values and the check, so the choice is judged against exactly what was offered, even if the
// members change while the dialog is open.
QCoro::Task<> PreconstructionMasterProgrammePage::editRow(QList<WorkspaceMember> members,
                                                          PreconstructionProgrammeRow row, QString workspaceId) {
    QPointer<PreconstructionMasterProgrammePage> self(this);
    const QList<WorkspaceMember> estimators = programmeEstimators(members);
    const std::optional<EditProgrammeEntry> entry =
        co_await showEditProgrammeDialog(this, row, estimators, EditProgrammeEntry::initial(row, estimators));
    if (!self || !entry) {
        co_return;
    }
    const auto checked = checkProgrammeEdit(row, *entry, estimators);
    if (const QString *refusal = std::get_if<QString>(&checked)) {
        showMessage(*refusal);
        co_return;
    }
    const EditProgrammeWrite write = std::get<EditProgrammeWrite>(checked);
    std::shared_ptr<TenderProgrammeWrites> writes =
        m_container ? m_container->read(tenderProgrammeWritesProvider) : nullptr;
    try {
        if (!writes) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await writes->updateProgramme(write);
    } catch (...) {
        if (self) {
            self->showMessage(lead("The programme could not be updated. ") + failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    self->showMessage(QStringLiteral("Programme and tender return date updated across Pre-construction."));
    try {
        co_await self->reload(workspaceId);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender programme reload after a write failed:" << error.what();
    }
}

// There is no refusal step here: the outcome comes from a fixed choice, and the write is built
// directly from the row and the answer. The row is the coroutine's own copy, so its name is still
// there for the message once the tender has left the list.
QCoro::Task<> PreconstructionMasterProgrammePage::archiveTender(PreconstructionProgrammeRow row, QString workspaceId) {
    QPointer<PreconstructionMasterProgrammePage> self(this);
    const std::optional<ArchiveTenderEntry> entry = co_await showArchiveTenderDialog(this, row);
    if (!self || !entry) {
        co_return;
    }
    const ArchiveTenderWrite write = archiveTenderWrite(row, entry->outcome, entry->note);
    std::shared_ptr<TenderProgrammeWrites> writes =
        m_container ? m_container->read(tenderProgrammeWritesProvider) : nullptr;
    try {
        if (!writes) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await writes->archiveTender(write);
    } catch (...) {
        if (self) {
            self->showMessage(lead("The tender could not be archived. ") + failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    self->showMessage(row.name + QStringLiteral(" removed from all live tender views and retained in reporting."));
    try {
        co_await self->reload(workspaceId);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender programme reload after a write failed:" << error.what();
    }
}

// Lets one build run at a time. It works through the container and local copies, so closing the
// page alone does not stop it; self is needed only for messages and the busy state.
QCoro::Task<> PreconstructionMasterProgrammePage::previewPdf(QString workspaceId) {
    QPointer<PreconstructionMasterProgrammePage> self(this);
    QPointer<state::ProviderContainer> container(m_container);
    if (m_busy || !container) {
        co_return;
    }
    // Set before the first wait, so a second click finds m_busy already true.
    setBusy(true);
    // Copied now so that moving the window during the build does not change the document, and so
    // that no member has to be read after a wait.
    const QDateTime weekStart = m_windowStart;
    try {
        // Takes the provider's full list, not the table's rows, so a search on the page does not
        // shorten the document.
        const QList<PreconstructionProgrammeRow> rows =
            co_await container->future(preconstructionMasterProgrammeProvider(workspaceId));
        // The container can disappear during any wait, so it is tested again after each one that
        // is followed by another use of it. The exception leads to the common exit below.
        if (!container) {
            throw AppError(QStringLiteral("The page was closed."));
        }
        // Awaited before the read() below, so that the company name and logo come from the loaded
        // defaults.
        co_await state::notifierOf(*container, programmeTitleDefaultsProvider).load();
        if (!container) {
            throw AppError(QStringLiteral("The page was closed."));
        }
        const ProgrammeTitleDefaults defaults = container->read(programmeTitleDefaultsProvider);
        // Fetched before the build starts, while the container is known to exist. Nothing after
        // the build needs the container, so no further test follows.
        SaveLocationChooser choose = container->read(pdfSaveLocationPort);
        const QByteArray bytes = co_await PreconstructionMasterProgrammePdfService::build(
            defaults.companyLogoBytes(), defaults.companyName, rows, weekStart);
        // The year comes first in the file name, as in
        // preconstruction-master-programme-2030-03-14.pdf, so files sort by day.
        co_await PdfOutput::sharePdf(std::move(choose), bytes,
                                     QStringLiteral("preconstruction-master-programme-") +
                                         formatDatePattern(QDate::currentDate(), u"yyyy-MM-dd") +
                                         QStringLiteral(".pdf"));
    } catch (...) {
        if (self) {
            self->showMessage(lead("The programme PDF could not open. ") + failureMessage(std::current_exception()));
        }
    }
    // Reached after success and failure alike, as the handler above does not return. Leaving early
    // there would keep the button disabled with its building text.
    if (self) {
        self->setBusy(false);
    }
}

} // namespace pellorin::preconstruction
