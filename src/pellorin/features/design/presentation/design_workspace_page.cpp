/*
 * Shows one project's design register and carries out what the user asks of it. Listeners put
 * newly loaded values and rights into members and call rebuild(), which sets the page from them;
 * the filters do the same through m_view. Cell edits wait in the register model until saveRow()
 * sends them to the repository, while a chosen status goes there at once. Work that has to wait
 * runs in coroutines detached from the signal that started it. The page or the container may be
 * gone when one resumes, so QPointers are tested before either is used again.
 */
#include "features/design/presentation/design_workspace_page.h"
#include <QCoreApplication>
#include "features/design/data/design_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/navigation/page_registry.h"
#include "core/platform/file_download.h"
#include "core/theme/pellorin_theme.h"
#include "model/records/data/action_log_access_provider.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/design/domain/design_seeding.h"
#include "features/design/presentation/design_record_editor.h"
#include "features/design/presentation/design_register_dialogs.h"
#include "features/design/presentation/design_register_details.h"
#include "features/design/presentation/design_register_model.h"
#include "features/design/presentation/design_register_table.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/domain/project_status.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/page_window.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::design {

namespace {

const QString pageTitleText = QStringLiteral("Design Management Register");
const QString exportFailure = QStringLiteral("Could not export the design register. Please retry.");
const QString statusSaveFailure =
    QStringLiteral("Status could not be saved. The record or your access may have changed. Refresh and try again.");
// These texts are the chips' captions and also the filter values: a click stores the text in
// m_view.viewFilter, and rebuild() checks the chip whose text equals it. A new wording here has to
// suit visibleDesignRecords, which receives the value.
const QStringList viewFilters{QStringLiteral("All"), QStringLiteral("Outstanding"), QStringLiteral("Overdue")};

// The co_return is not reached, but it makes this a coroutine. The error is then kept in the task
// for whoever awaits it and does not escape from the call itself.
QCoro::Task<> designRegisterClosed() {
    throw AppError(QStringLiteral("The design register is closed."));
    co_return;
}

// The delete dialog's action: the guarded delete (the register and the issued view hear of it).
QCoro::Task<> deleteDesignRecord(std::shared_ptr<DesignRepository> repository, DesignRecord record) {
    // Repository and record are taken by value, so they stay in this coroutine's frame until the
    // delete has ended, even if the callback that started it is gone by then.
    co_await repository->deleteRecord(record);
}

// The suggested checklist's action: the chosen templates added (the register hears of it).
QCoro::Task<> addDesignTemplates(std::shared_ptr<DesignRepository> repository, QList<DesignRecord> records) {
    co_await repository->addResponsibilities(records);
}

// Loads the defaults through their notifier and then reads the provider's value. The container is
// tested before the load and again after it, since it may go away during the wait; both cases
// throw the export's own message.
QCoro::Task<ProgrammeTitleDefaults> loadDesignTitleDefaults(QWidget *context) {
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(context);
    if (!scope) {
        throw AppError(exportFailure);
    }
    auto loading = state::notifierOf(*scope, programmeTitleDefaultsProvider).load();
    co_await std::move(loading);
    if (!scope) {
        throw AppError(exportFailure);
    }
    co_return scope->read(programmeTitleDefaultsProvider);
}

QCoro::Task<> recordDesignExport(QPointer<QWidget> page, PdfReportExport pdf) {
    // A page closed in the meantime gives a null container, and the export is still handed on for
    // recording. exportView gets this far after the file has been written, so the page is not
    // needed any more.
    state::ProviderContainer *container = page ? state::providerContainerOf(page) : nullptr;
    co_await recordPdfReportExport(reportExportRemoteOf(container), std::move(pdf));
}

QLabel *summaryTag(const QString &name) {
    auto *tag = new Pill(QString(), QStringLiteral("neutral"));
    tag->setObjectName(name);
    return tag;
}

PellorinButton *namedButton(PellorinButton::Kind kind, const QString &text, const QString &name,
                            const QString &symbol = {}) {
    auto *button = new PellorinButton(kind, text, symbol);
    button->setObjectName(name);
    return button;
}

} // namespace

// Services that were passed in are kept and empty ones get their default before the listeners
// start, as rebuild() calls now() once data has arrived. pickDate may stay empty, because
// pickDueDate has a fallback of its own.
DesignWorkspacePage::DesignWorkspacePage(DesignWorkspaceOpening opening, DesignWorkspaceServices services,
                                         QWidget *parent)
    : QWidget(parent), m_opening(std::move(opening)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("designWorkspacePage"));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    if (!m_services.openEvidence) {
        m_services.openEvidence = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    }
    if (!m_services.titleDefaults) {
        m_services.titleDefaults = loadDesignTitleDefaults;
    }
    if (!m_services.buildPdf) {
        m_services.buildPdf = DesignRegisterPdfService::build;
    }
    if (!m_services.recordExport) {
        // The page is held weakly because exportView works on its own copy of the services and can
        // call this after the page has closed.
        m_services.recordExport = [page = QPointer<QWidget>(this)](PdfReportExport pdf) {
            return recordDesignExport(page, std::move(pdf));
        };
    }
    if (!m_services.now) {
        m_services.now = [] { return QDateTime::currentDateTime(); };
    }
    m_project = state::AsyncValue<Project>::loading();
    m_records = state::AsyncValue<QList<DesignRecord>>::loading();
    m_issued = state::AsyncValue<QList<DesignRecord>>::loading();
    // The order matters: rebuild() writes to the widgets that build() makes, and the listeners
    // that follow() attaches call rebuild().
    build();
    rebuild();
    follow();

    // What is typed and not yet saved holds refreshes and desktop navigation back.
    BackgroundSync::protect(this,
                            [page = QPointer<DesignWorkspacePage>(this)] { return page && page->hasUnsavedWork(); });
}

// Takes back the protection the constructor registered under this pointer, so the sync no longer
// holds an entry for a page that is gone.
DesignWorkspacePage::~DesignWorkspacePage() { BackgroundSync::remove(this); }

// Makes the lasting widgets once and connects them. Parts that need a tender or the project's
// workspace are added later by rebuild(), into the slots laid out here, and what is visible is
// mostly settled there too.
void DesignWorkspacePage::build() {
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(insets::flush);
    root->setSpacing(space::none);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(space::groups, space::related, space::items, space::related);
    m_title = roleLabel(pageTitleText, QStringLiteral("title"));
    m_title->setObjectName(QStringLiteral("designPageTitle"));
    // Allows two lines and 8 pixels more. relayout() repeats the sum, because the line height
    // changes with the font it sets.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 8);
    bar->addWidget(m_title, 1);
    m_refresh = symbolButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
    m_refresh->setObjectName(QStringLiteral("designRefresh"));
    connect(m_refresh, &QToolButton::clicked, this, &DesignWorkspacePage::refresh);
    bar->addWidget(m_refresh);
    root->addLayout(bar);

    m_stateArea = new QWidget;
    auto *stateColumn = new QVBoxLayout(m_stateArea);
    stateColumn->addStretch(1);
    m_spinner = new PellorinSpinner;
    stateColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_stateText = roleLabel(QString(), QStringLiteral("muted"));
    m_stateText->setObjectName(QStringLiteral("designPageState"));
    m_stateText->setAlignment(Qt::AlignCenter);
    stateColumn->addWidget(m_stateText);
    m_retry = namedButton(PellorinButton::Kind::text, QStringLiteral("Could not load design records \u2014 retry"),
                          QStringLiteral("designRetry"));
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // rebuild() offers this button when the list on screen has failed, so that is the one list
        // to read again.
        if (m_view.issuedOnly) {
            invalidateIssued();
        } else {
            invalidateRegister();
        }
    });
    stateColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    stateColumn->addStretch(1);
    root->addWidget(m_stateArea, 1);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setStyleRole(m_scroll, "surface", QStringLiteral("clear"));
    auto *body = new QWidget;
    setStyleRole(body, "surface", QStringLiteral("clear"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(space::groups, space::related, space::groups, space::sections);
    column->setSpacing(space::items);
    m_scroll->setWidget(body);
    root->addWidget(m_scroll, 1);

    // Header card.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("designHeaderCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(card, "surface", QStringLiteral("projectCard"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(insets::card);
    cardColumn->addWidget(roleLabel(QStringLiteral("PROJECT"), QStringLiteral("caption")));
    m_projectName = roleLabel(QString(), QStringLiteral("cardTitle"));
    m_projectName->setObjectName(QStringLiteral("designProjectName"));
    cardColumn->addWidget(m_projectName);
    auto *tags = new FlowLayout;
    m_routeTag = summaryTag(QStringLiteral("routeTag"));
    m_statusTag = summaryTag(QStringLiteral("statusTag"));
    m_countTag = summaryTag(QStringLiteral("countTag"));
    tags->addWidget(m_routeTag);
    tags->addWidget(m_statusTag);
    tags->addWidget(m_countTag);
    cardColumn->addLayout(tags);
    m_workflowSlot = new QHBoxLayout;
    cardColumn->addLayout(m_workflowSlot);
    m_stageLine = roleLabel(QString(), QStringLiteral("muted"));
    m_stageLine->setObjectName(QStringLiteral("designStageLine"));
    cardColumn->addWidget(m_stageLine);
    m_stageButton = namedButton(PellorinButton::Kind::text, QStringLiteral("Set design stage / approach"),
                                QStringLiteral("setDesignStage"));
    connect(m_stageButton, &QPushButton::clicked, this, [this] { async::detach(setDesignStage(), this, lcDesign); });
    cardColumn->addWidget(m_stageButton, 0, Qt::AlignLeft);
    m_notEnabled =
        roleLabel(QStringLiteral("Design management is not enabled for this route. Existing records remain available."),
                  QStringLiteral("note"));
    m_notEnabled->setObjectName(QStringLiteral("designNotEnabled"));
    cardColumn->addWidget(m_notEnabled);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    cardColumn->addWidget(divider);
    auto *links = new FlowLayout;
    m_portfolio = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Portfolio Review & Actions"),
                              QStringLiteral("portfolioReview"));
    m_projectActions = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Project actions & RFIs"),
                                   QStringLiteral("projectActions"));
    m_programme = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Project programme"),
                              QStringLiteral("projectProgramme"));
    m_export = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Export this view"),
                           QStringLiteral("exportView"), QStringLiteral("picture_as_pdf"));
    m_history = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Revision history"),
                            QStringLiteral("revisionHistory"));
    m_healthCheck = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Project Health Check"),
                                QStringLiteral("projectHealthCheck"), QStringLiteral("checklist"));
    for (PellorinButton *button : {m_portfolio, m_projectActions, m_programme, m_healthCheck, m_export, m_history}) {
        links->addWidget(button);
    }
    // Without a current navigation the press does nothing.
    const auto pushTo = [](const QString &location) {
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->push(location);
        }
    };
    connect(m_portfolio, &QPushButton::clicked, this, [pushTo] { pushTo(QStringLiteral("/project-action-log")); });
    connect(m_projectActions, &QPushButton::clicked, this, [this, pushTo] {
        pushTo(QStringLiteral("/projects/") + m_opening.projectId + QStringLiteral("/actions"));
    });
    connect(m_programme, &QPushButton::clicked, this, [this, pushTo] {
        pushTo(QStringLiteral("/projects/") + m_opening.projectId + QStringLiteral("/programme"));
    });
    connect(m_export, &QPushButton::clicked, this, [this] { async::detach(exportView(), this, lcDesign); });
    connect(m_history, &QPushButton::clicked, this, [this] { async::detach(showHistory(), this, lcDesign); });
    connect(m_healthCheck, &QPushButton::clicked, this, [this] {
        // Opened over this page, at the pre-start stage while the project's status fixes none.
        const auto open = portOf(this, preconstructionDesignPort).openHealthCheck;
        async::detach(open(this, m_opening.projectId, 4), this, lcDesign);
    });
    cardColumn->addLayout(links);
    // A tender's planning project carries the tender's design card, whose health check opens at the
    // tender's stage.
    m_tenderCardSlot = new QVBoxLayout;
    m_tenderCardSlot->setContentsMargins(insets::flush);
    cardColumn->addLayout(m_tenderCardSlot);
    column->addWidget(card);

    column->addWidget(wrappedLabel(QStringLiteral("All design work in one register, grouped by RIBA stage. Updates "
                                                  "also appear in Portfolio Review & Actions.")));

    // Filters.
    auto *filters = new FlowLayout;
    m_kindFilter = new QComboBox;
    m_kindFilter->setObjectName(QStringLiteral("kindFilter"));
    // The first entry has no item data, the others carry the stored name of their kind. The filter
    // is read from that data, so the captions can be reworded without changing what is filtered.
    m_kindFilter->addItem(teamRegister() ? QStringLiteral("All item types") : QStringLiteral("All design sections"));
    for (const DesignRecordKind kind : designkind::all()) {
        m_kindFilter->addItem(designKindDisplayLabel(kind), designkind::name(kind));
    }
    auto *kindBox =
        captionedControl(teamRegister() ? QStringLiteral("Item type") : QStringLiteral("Section"), m_kindFilter);
    m_kindCaption = kindBox->findChild<QLabel *>();
    // QComboBox sends `activated` for a choice by the user and not for an index set in code, so
    // filling the box or changing it from code starts no rebuild.
    connect(m_kindFilter, &QComboBox::activated, this, [this](int index) {
        m_view.kind = designkind::fromName(m_kindFilter->itemData(index).toString());
        rebuild();
    });
    filters->addWidget(kindBox);
    m_stageFilter = new QComboBox;
    m_stageFilter->setObjectName(QStringLiteral("stageFilter"));
    m_stageFilter->addItem(QStringLiteral("All stages / unassigned"));
    for (const DesignStage stage : designstage::all()) {
        m_stageFilter->addItem(designstage::label(stage), designstage::name(stage));
    }
    connect(m_stageFilter, &QComboBox::activated, this, [this](int index) {
        m_view.stage = designstage::fromName(m_stageFilter->itemData(index).toString());
        rebuild();
    });
    filters->addWidget(captionedControl(QStringLiteral("RIBA stage"), m_stageFilter));
    for (const QString &filter : viewFilters) {
        auto *chip = new PellorinButton(PellorinButton::Kind::outlined, filter);
        chip->setObjectName(QStringLiteral("chip:") + filter);
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        chip->setCheckable(true);
        // The click has already toggled the chip when this runs, so pressing the current filter
        // would leave it unchecked. The rebuild sets the chips from viewFilter again and puts that
        // right.
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            m_view.viewFilter = filter;
            rebuild();
        });
        m_chips.append(chip);
        filters->addWidget(chip);
    }
    column->addLayout(filters);

    // Search row.
    m_searchRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("designSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search title, package, reference or owner"));
    m_search->setClearButtonEnabled(true);
    // QLineEdit does not send textEdited for setText, so setSearchText can write into the field
    // without being called a second time.
    connect(m_search, &QLineEdit::textEdited, this, &DesignWorkspacePage::setSearchText);
    m_searchRow->addWidget(m_search, 1);
    auto *controls = new QHBoxLayout;
    m_issuedSwitch = new QCheckBox(QStringLiteral("Issued information only"));
    m_issuedSwitch->setObjectName(QStringLiteral("issuedSwitch"));
    m_issuedSwitch->setToolTip(QStringLiteral(
        "Shows the last issued revision, even when a newer draft exists. Check project instructions before use."));
    // Unlike the signals used for the filters, `toggled` is also sent when code changes the box;
    // setIssuedView allows for that.
    connect(m_issuedSwitch, &QCheckBox::toggled, this, &DesignWorkspacePage::setIssuedView);
    controls->addWidget(m_issuedSwitch);
    controls->addStretch(1);
    m_add = namedButton(PellorinButton::Kind::primary, QStringLiteral("Add record"), QStringLiteral("addRecord"),
                        QStringLiteral("add"));
    connect(m_add, &QPushButton::clicked, this, [this] { async::detach(addRecord(), this, lcDesign); });
    controls->addWidget(m_add);
    m_searchRow->addLayout(controls);
    column->addLayout(m_searchRow);

    m_checklist = namedButton(PellorinButton::Kind::outlined, QStringLiteral("Add suggested design checklist"),
                              QStringLiteral("suggestedChecklist"));
    connect(m_checklist, &QPushButton::clicked, this,
            [this] { async::detach(addSuggestedChecklist(), this, lcDesign); });
    column->addWidget(m_checklist, 0, Qt::AlignLeft);
    m_readOnly =
        roleLabel(QStringLiteral("Read-only access. A project editor manages design records."), QStringLiteral("note"));
    m_readOnly->setObjectName(QStringLiteral("designReadOnly"));
    column->addWidget(m_readOnly);
    m_templateSlot = new QVBoxLayout;
    column->addLayout(m_templateSlot);
    m_empty = roleLabel(QStringLiteral("No matching records."), QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("designEmpty"));
    column->addWidget(m_empty);
    m_model = new DesignRegisterModel(this);
    m_table = new DesignRegisterTable(m_model, body); // in the page's look from the start
    column->addWidget(m_table);
    // The panel gets its evidence widgets from the page, so that a link opens through
    // m_services.openEvidence and a failure is reported on this page.
    m_details = new DesignRegisterDetails([this](const QString &evidence) { return evidenceControl(evidence); });
    m_details->hide();
    column->addWidget(m_details);
    column->addStretch(1);

    connect(m_model, &DesignRegisterModel::edited, this,
            [this](const QString &id) { async::detach(saveRow(id), this, lcDesign); });
    connect(m_table, &DesignRegisterTable::statusRequested, this, &DesignWorkspacePage::openStatusMenu);
    connect(m_table, &DesignRegisterTable::stageRequested, this, &DesignWorkspacePage::openStageMenu);
    connect(m_table, &DesignRegisterTable::dueRequested, this,
            [this](const QString &id) { async::detach(pickDueDate(id), this, lcDesign); });
    // A JSON null is an edit in itself, one that empties the date. It differs from a key that is
    // absent from the pending edits, which leaves the stored value standing.
    connect(m_table, &DesignRegisterTable::dueCleared, this,
            [this](const QString &id) { m_model->setPending(id, QStringLiteral("due_date"), QJsonValue::Null); });
    connect(m_table, &DesignRegisterTable::actionRequested, this, &DesignWorkspacePage::actOn);
    // The table got its model in its constructor, so this selection model is the lasting one.
    // Calling setModel again would replace it and leave this connection behind on the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        keepCurrentInView();
        showDetailsOfCurrent();
    });
    // An open details panel is filled again when cells change, so that it does not go on showing
    // an earlier state of the record.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DesignWorkspacePage::showDetailsOfCurrent);
}

void DesignWorkspacePage::follow() {
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        // While a value is read again the last one stays on screen.
        const auto keep = [](auto &slot, const auto &value) {
            if (value.hasValue() || value.hasError() || !slot.hasValue()) {
                slot = value;
            }
        };
        container.listen(
            projectProvider(m_opening.projectId), this,
            [this, keep](const state::AsyncValue<Project> &project) {
                keep(m_project, project);
                rebuild();
            },
            true);
        container.listen(
            designRecordsProvider(m_opening.projectId), this,
            [this, keep](const state::AsyncValue<QList<DesignRecord>> &records) {
                keep(m_records, records);
                rebuild();
            },
            true);
        container.listen(
            designEditProvider(m_opening.projectId), this,
            [this](const state::AsyncValue<bool> &answer) {
                // Rights are reduced to a plain yes or no here, so rebuild() and the actions need
                // no case for an answer that is still loading or has failed.
                m_canEdit = permissionGranted(answer);
                rebuild();
            },
            true);
        container.listen(
            designApproveProvider(m_opening.projectId), this,
            [this](const state::AsyncValue<bool> &answer) {
                m_canApprove = permissionGranted(answer);
                rebuild();
            },
            true);
        container.listen(
            projectActionLogAccessProvider, this,
            [this](const state::AsyncValue<bool> &answer) {
                m_logAccess = permissionGranted(answer);
                rebuild();
            },
            true);
        // An opening that names its tender needs no lookup, as tenderId() would prefer the named
        // one in any case.
        if (!m_opening.tenderId) {
            container.listen(
                projectTenderWorkflowProvider(m_opening.projectId), this,
                [this](const state::AsyncValue<std::optional<QString>> &tender) {
                    // Here a state other than data counts as no tender. This differs from the
                    // project and the lists, whose last value is kept while they load.
                    m_projectTender = tender.isData() ? tender.value() : std::nullopt;
                    rebuild();
                },
                true);
        }
    });
}

// Attached when the issued view is first asked for, so a page that never shows it does not follow
// that list. The flag is not cleared again: later switches add no second listener, and the list
// stays followed after the view is turned off.
void DesignWorkspacePage::followIssued() {
    if (m_followingIssued) {
        return;
    }
    m_followingIssued = true;
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            designIssuedProvider(m_opening.projectId), this,
            [this](const state::AsyncValue<QList<DesignRecord>> &records) {
                // The same rule as `keep` in follow(): loading does not push out a list that is
                // already there.
                if (records.hasValue() || records.hasError() || !m_issued.hasValue()) {
                    m_issued = records;
                }
                rebuild();
            },
            true);
    });
}

std::optional<Project> DesignWorkspacePage::project() const {
    return m_project.hasValue() ? std::optional<Project>(m_project.value()) : std::nullopt;
}

// Returns a reference to the member itself, so its content changes with the next update. Code that
// waits has to copy what it needs first, as exportView does with the visible rows.
const state::AsyncValue<QList<DesignRecord>> &DesignWorkspacePage::shownList() const {
    return m_view.issuedOnly ? m_issued : m_records;
}

// False as well while no project is loaded, so editable() is false until then.
bool DesignWorkspacePage::designEnabled() const {
    const std::optional<Project> shown = project();
    return shown && (shown->procurementRoute == ProcurementRoute::designBuild || shown->contractorDesign);
}

// The issued view is read-only even for an editor, since it shows issued revisions and not the
// working records.
bool DesignWorkspacePage::editable() const { return m_canEdit && designEnabled() && !m_view.issuedOnly; }

std::optional<QString> DesignWorkspacePage::tenderId() const {
    return m_opening.tenderId ? m_opening.tenderId : m_projectTender;
}

QDateTime DesignWorkspacePage::now() const { return m_services.now(); }

// Looks in the table's model first and then through the complete list shown, which also finds a
// record that a filter has hidden. The answer is a copy, so it stays usable after the list has
// been replaced.
std::optional<DesignRecord> DesignWorkspacePage::currentRecord(const QString &recordId) const {
    if (const std::optional<DesignRecord> shown = m_model->recordOf(recordId)) {
        return shown;
    }
    // The two arms of the condition yield a temporary list, and binding it to a const reference
    // keeps it alive until the function ends.
    const QList<DesignRecord> &records = shownList().hasValue() ? shownList().value() : QList<DesignRecord>();
    for (const DesignRecord &record : records) {
        if (record.id == recordId) {
            return record;
        }
    }
    return std::nullopt;
}

void DesignWorkspacePage::setSearchText(const QString &text) {
    m_view.searchText = text;
    // Setting equal text is avoided because setText moves the cursor to the end, which would
    // disturb someone typing in the middle of the field.
    if (m_search->text() != text) {
        m_search->setText(text);
    }
    rebuild();
}

void DesignWorkspacePage::setIssuedView(bool on) {
    m_view.issuedOnly = on;
    // setChecked sends `toggled`, which leads back into this method. issuedOnly is already set and
    // the box then agrees, so the inner call does not set it again.
    if (m_issuedSwitch->isChecked() != on) {
        m_issuedSwitch->setChecked(on);
    }
    if (on) {
        followIssued();
    }
    rebuild();
}

// Brings the page into line with the members, and can be called again whenever one of them
// changes. Until both the project and the shown list have a value it stops after the state area,
// so the code below may read both without asking.
void DesignWorkspacePage::rebuild() {
    const std::optional<Project> shown = project();
    const state::AsyncValue<QList<DesignRecord>> &list = shownList();
    const bool ready = shown && list.hasValue();
    m_stateArea->setVisible(!ready);
    m_scroll->setVisible(ready);
    if (!ready) {
        // The list is judged once the project is there, so exactly one of three things shows: the
        // message for a failed project, the retry button for a failed list, or the spinner.
        const bool projectFailed = !shown && m_project.hasError();
        const bool listFailed = shown && list.hasError();
        m_spinner->setVisible(!projectFailed && !listFailed);
        m_stateText->setVisible(projectFailed);
        m_stateText->setText(QStringLiteral("Could not load project. Refresh to retry."));
        m_retry->setVisible(listFailed);
        return;
    }

    const bool enabled = designEnabled();
    const bool canChange = editable();
    // The filtered list is kept as a member because the count, the table and the export all use
    // it, so they agree on what is in view.
    m_visible = visibleDesignRecords(list.value(), m_view, now());

    m_projectName->setText(shown->projectName);
    m_routeTag->setText(procurementroute::label(shown->procurementRoute));
    m_statusTag->setText(projectstatus::label(shown->status));
    m_countTag->setText(designRecordCountText(m_visible.size()));

    // Opened from the action log, the page acts as if there were no tender: the workflow button
    // and the tender card stay out, and the health check button is offered.
    const std::optional<QString> tender = m_opening.fromActionLog ? std::nullopt : tenderId();
    // The button is made for one tender, so another tender needs a new one, while a rebuild for
    // the same tender keeps it. When there is no tender it is hidden and not deleted, so it can
    // return without being made again.
    if (tender && *tender != m_workflowTender) {
        delete m_workflowButton;
        m_workflowButton = new WorkflowStepStatusButton(*tender, QStringLiteral("design:team"), pageTitleText);
        m_workflowSlot->addWidget(m_workflowButton, 0, Qt::AlignLeft);
        m_workflowTender = *tender;
    }
    if (m_workflowButton) {
        m_workflowButton->setVisible(tender.has_value());
    }
    // Handled like the workflow button: replaced for a different tender, otherwise kept, so that
    // the rebuild after each keystroke in the search does not make the card anew.
    if (tender && *tender != m_tenderCardTender) {
        delete m_tenderCard;
        m_tenderCard = new PreconstructionDesignCard(PreconstructionDesignCard::Options{*tender, false, false, true});
        m_tenderCard->setObjectName(QStringLiteral("tenderDesignCard"));
        m_tenderCardSlot->addWidget(m_tenderCard);
        m_tenderCardTender = *tender;
    }
    if (m_tenderCard) {
        m_tenderCard->setVisible(tender.has_value());
    }
    m_healthCheck->setVisible(!tender.has_value());
    m_stageLine->setVisible(enabled && !m_opening.tenderPlanning);
    m_stageLine->setText(QStringLiteral("Design stage: ") + projectDesignStageLabel(shown->designStage) +
                         QStringLiteral(" \u00B7 ") + shown->designApproach);
    // m_canEdit is used here and not editable(), because the stage belongs to the project and not
    // to the listed records. It can therefore be set from the issued view too.
    m_stageButton->setVisible(enabled && m_canEdit && !m_opening.tenderPlanning);
    m_notEnabled->setVisible(!enabled);
    m_portfolio->setVisible(m_logAccess);
    m_projectActions->setVisible(enabled);
    // Judged by the whole list and not by the filtered one, so the export stays available when the
    // filters match nothing.
    m_export->setEnabled(!list.value().isEmpty());

    for (PellorinButton *chip : m_chips) {
        chip->setChecked(chip->text() == m_view.viewFilter);
    }
    m_add->setVisible(canChange);
    m_checklist->setVisible(canChange);
    m_readOnly->setVisible(!m_canEdit);
    // Made once, when editing first becomes possible, with the workspace id of that moment; later
    // changes of the rights just show or hide it. Its callback holds the page weakly and answers
    // with a failing task when the page is gone, so the control learns that nothing was applied.
    if (canChange && !m_templateControl) {
        QPointer<DesignWorkspacePage> page = this;
        m_templateControl =
            portOf(this, designTemplateControlPort)
                .create(shown->workspaceId.value_or(QString()), QStringLiteral("design:management"),
                        [page](QList<QJsonObject> entries) {
                            return page ? page->applyCompanyTemplate(std::move(entries)) : designRegisterClosed();
                        });
        m_templateSlot->addWidget(m_templateControl);
    }
    if (m_templateControl) {
        m_templateControl->setVisible(canChange);
        // The entries come from the whole register, so the kind, stage and search filters have no
        // influence on them.
        if (canChange && m_records.hasValue()) {
            portOf(this, designTemplateControlPort)
                .setEntries(m_templateControl, designCompanyTemplateEntries(m_records.value()));
        }
    }
    m_empty->setVisible(m_visible.isEmpty());
    rebuildRows();
    relayout();
}

void DesignWorkspacePage::rebuildRows() {
    DesignRegisterModel::Options options;
    options.editable = editable();
    options.canApprove = m_canApprove;
    options.teamRegister = teamRegister();
    // The function is passed and not its result, so the model can ask for the time when it needs
    // it.
    options.now = m_services.now;
    options.mutedInk = PellorinTheme::of(this).mutedText;
    options.errorInk = QColor::fromRgba(PellorinTheme::danger);
    // The cells are read again only when the rights change.
    const DesignRegisterModel::Options &shown = m_model->options();
    // Just these two rights are compared, so a change in another option alone would not reach the
    // model. m_modelReady makes the first pass hand over the options even when the rights happen
    // to equal the model's defaults.
    if (!m_modelReady || shown.editable != options.editable || shown.canApprove != options.canApprove) {
        m_model->setOptions(std::move(options));
        m_modelReady = true;
    }
    m_model->setRegister(m_visible);
    // A record a filter hides keeps its unsaved edits while it is listed.
    m_model->forgetAllBut(shownList().value());
    // The details panel must not outlive its row. When the record is filtered out or deleted, the
    // panel is hidden and the model's mark is cleared with it, so the two do not disagree.
    if (m_details->isVisible() && m_model->rowOf(m_details->recordId()) < 0) {
        m_model->setDetailsShown(QString());
        m_details->hide();
    }
}

// Unsaved work can sit in two places: as edits the model already holds, and as text in an editor
// that has not reached the model. The constructor registers this as the test that holds refreshes
// and navigation back.
bool DesignWorkspacePage::hasUnsavedWork() const {
    if (m_model->hasUnsavedWork()) {
        return true;
    }
    // Text typed into an open editor, not yet committed.
    const QModelIndex current = m_table->currentIndex();
    if (const auto *editor = qobject_cast<const QLineEdit *>(m_table->indexWidget(current))) {
        // Compared with the cell's edit value, so an editor that was opened and left unchanged
        // does not count as unsaved work.
        return editor->text() != current.data(Qt::EditRole).toString();
    }
    return false;
}

void DesignWorkspacePage::keepCurrentInView() {
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid()) {
        // The table is as high as its rows, so the page's own scrolling brings the cell into view.
        const QRect cell = m_table->visualRect(current);
        const QPoint centre = m_table->viewport()->mapTo(m_scroll->widget(), cell.center());
        // The current horizontal position is passed as x with no margin, so the page moves up or
        // down and not sideways. The margin of one cell height is measured from the cell's centre:
        // with rows of 64 it covers the cell and half a row above and below.
        m_scroll->ensureVisible(m_scroll->horizontalScrollBar()->value(), centre.y(), 0, cell.height());
    }
}

// Lets an open details panel follow the current cell. It does not open the panel, which is left to
// toggleDetails.
void DesignWorkspacePage::showDetailsOfCurrent() {
    const QModelIndex current = m_table->currentIndex();
    if (!m_details->isVisible() || !current.isValid()) {
        return;
    }
    const std::optional<DesignRecord> record = m_model->recordOf(m_model->idAt(current.row()));
    if (!record) {
        return; // a stage heading
    }
    // Set just when the record differs, because dataChanged leads back into this method: a model
    // that signals on each call would otherwise keep it going round.
    if (m_model->detailsShown() != record->id) {
        m_model->setDetailsShown(record->id);
    }
    m_details->setRecord(*record);
}

// A second press for the same record closes the panel, while a press for another record moves it
// there. The model's mark and the panel are changed together on each path, as rebuildRows and
// showDetailsOfCurrent compare the two.
void DesignWorkspacePage::toggleDetails(const QString &recordId) {
    const std::optional<DesignRecord> record = m_model->recordOf(recordId);
    if (!record) {
        return;
    }
    if (m_details->isVisible() && m_model->detailsShown() == recordId) {
        m_model->setDetailsShown(QString());
        m_details->hide();
        return;
    }
    m_model->setDetailsShown(recordId);
    m_details->setRecord(*record);
    m_details->show();
    QPointer<DesignWorkspacePage> page = this;
    // The panel has only just been shown and the layout may not have placed it yet. Queueing the
    // scroll lets the event loop get to that first, so the panel's position is known when it is
    // scrolled to.
    QMetaObject::invokeMethod(
        this,
        [page] {
            if (page) {
                page->m_scroll->ensureWidgetVisible(page->m_details);
            }
        },
        Qt::QueuedConnection);
}

// The action arrives as the button's name from the model's actionNames, so the texts compared here
// have to match the names given there. A name that matches neither falls through to the details
// panel.
void DesignWorkspacePage::actOn(const QString &recordId, const QString &action) {
    if (action == QLatin1String("Edit / review")) {
        if (const std::optional<DesignRecord> current = currentRecord(recordId)) {
            async::detach(edit(current, current->kind), this, lcDesign);
        }
    } else if (action == QLatin1String("Delete record")) {
        async::detach(deleteRecord(recordId), this, lcDesign);
    } else {
        toggleDetails(recordId);
    }
}

// Does nothing for a record without a row or without a status choice. The menu is opened with
// popup and so does not block; the list can change while it is open, which is why the entries
// capture the id and chooseStatus looks the record up again.
void DesignWorkspacePage::openStatusMenu(const QString &recordId) {
    const std::optional<DesignRecord> record = m_model->recordOf(recordId);
    if (!record || !m_model->statusMenuOffered(recordId)) {
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("designStatusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DesignRecordStatus status : m_model->statusChoices(*record)) {
        QAction *choice = menu->addAction(designstatus::label(status));
        choice->setCheckable(true);
        choice->setChecked(status == record->status);
        connect(choice, &QAction::triggered, this,
                [this, recordId, status] { async::detach(chooseStatus(recordId, status), this, lcDesign); });
        if (status == record->status) {
            // Makes the present status the active entry, so the arrow keys start from it.
            menu->setActiveAction(choice);
        }
    }
    menu->popup(m_table->menuPoint(m_table->cellOf(recordId, DesignRegisterModel::statusColumn)));
}

void DesignWorkspacePage::openStageMenu(const QString &recordId) {
    const std::optional<DesignRecord> record = m_model->recordOf(recordId);
    if (!record || !editable()) {
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("designStageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A stage chosen but not yet saved takes precedence over the stored one, so the tick matches
    // the edit. With stage 2 stored and stage 3 pending, 3 is ticked; an undefined value means
    // that no stage edit is pending.
    const QJsonValue pending = m_model->pendingEdits(recordId).value(QStringLiteral("riba_stage"));
    const std::optional<DesignStage> shown =
        pending.isUndefined() ? record->ribaStage : designstage::fromName(pending.toString());
    for (const DesignStage stage : designstage::all()) {
        QAction *choice = menu->addAction(designstage::label(stage));
        choice->setCheckable(true);
        choice->setChecked(shown == stage);
        connect(choice, &QAction::triggered, this, [this, recordId, stage] {
            // The choice goes into the model as a pending edit, where it is handled like the row's
            // other edits and not sent from here.
            m_model->setPending(recordId, QStringLiteral("riba_stage"), designstage::name(stage));
        });
        if (shown == stage) {
            menu->setActiveAction(choice);
        }
    }
    menu->popup(m_table->menuPoint(m_table->cellOf(recordId, DesignRegisterModel::stageColumn)));
}

QCoro::Task<> DesignWorkspacePage::pickDueDate(QString recordId) {
    QPointer<DesignWorkspacePage> page = this;
    if (!m_model->recordOf(recordId) || !editable()) {
        co_return;
    }
    // Starts from the date the row shows, which may be an unsaved edit, or from today when it
    // shows none.
    const QDate initial = m_model->shownDueDate(recordId).value_or(QDate::currentDate());
    // Copied into this coroutine's frame, so the function and its captures stay alive while the
    // picker is open, even if the page and its services go away.
    auto picker = m_services.pickDate;
    if (!picker) {
        picker = [](QWidget *context, QDate start, QDate first, QDate last) {
            return showPellorinDatePicker(context, start, first, last);
        };
    }
    auto picking = picker(this, initial, QDate(1900, 1, 1), QDate(2200, 1, 1));
    const std::optional<QDate> picked = co_await std::move(picking);
    // Closing the picker without a date leaves the row as it was; clearing a date goes through
    // dueCleared instead.
    if (!page || !picked) {
        co_return;
    }
    // The day is written as local midnight in ISO form, so the text ends in T00:00:00 and has no
    // offset.
    page->m_model->setPending(recordId, QStringLiteral("due_date"),
                              QDateTime(*picked, QTime(0, 0)).toString(Qt::ISODate));
}

// A status is saved at once and does not wait among the pending edits. The conditions of the menu
// are tested again because the record or the rights may have changed while it was open; picking
// the status the record already has does nothing.
QCoro::Task<> DesignWorkspacePage::chooseStatus(QString recordId, DesignRecordStatus status) {
    QPointer<DesignWorkspacePage> page = this;
    const std::optional<DesignRecord> record = m_model->recordOf(recordId);
    if (!record || status == record->status || !m_model->statusMenuOffered(recordId)) {
        co_return;
    }
    // Marks the row for the time of the save. changeStatus catches a failed save itself, so the
    // mark is taken off again after a failure as well as after a success.
    m_model->setStatusSaving(recordId, true);
    auto changing = changeStatus(recordId, status);
    co_await std::move(changing); // shows its own message
    if (page) {
        page->m_model->setStatusSaving(recordId, false);
    }
}

// Runs at most one save per record. Edits that arrive during a save stay in the model, the call
// they cause returns at the first test, and the running save picks them up at its end.
QCoro::Task<> DesignWorkspacePage::saveRow(QString recordId) {
    QPointer<DesignWorkspacePage> page = this;
    if (m_model->isSaving(recordId) || !m_model->isDirty(recordId) || !editable()) {
        co_return; // a running save saves again when it ends
    }
    // A snapshot of what is being sent. finishSave gets the same object back and can compare it
    // with the edits as they are by then.
    QJsonObject sent = m_model->pendingEdits(recordId);
    // The update text is sent with each save as the row shows it, whether or not it was the field
    // that changed.
    sent.insert(QStringLiteral("current_update"), m_model->shownUpdate(recordId));
    m_model->setSaving(recordId, true);
    bool saved = false;
    // An exception is turned into a failed save so that finishSave is still reached. Otherwise the
    // row would stay marked as saving, and later calls for it would return at the first test.
    try {
        auto saving = saveInlineFields(recordId, sent);
        saved = co_await std::move(saving);
    } catch (...) {
        saved = false;
    }
    if (!page) {
        co_return;
    }
    page->m_model->finishSave(recordId, sent, saved);
    // Goes round again after a success only: the row is still dirty after a failure, and repeating
    // then could go on without end. For example, a due date set while a stage was being saved is
    // sent in the second round.
    if (saved && page->m_model->isDirty(recordId)) {
        co_await page->saveRow(recordId); // edits made while it saved
    }
}

// Adapts the page to its width: from 600 the title is larger, and below 900 the search field
// stands above its controls instead of beside them.
void DesignWorkspacePage::relayout() {
    const bool wide = width() >= 600;
    QFont titleFont = m_title->font();
    // Worked out from the page's font and not from the title's own, so repeated calls do not add
    // up. A page font of 10 points gives a title of 16 when wide and 13 when narrow.
    titleFont.setPointSizeF(QWidget::font().pointSizeF() + (wide ? 6 : 3));
    m_title->setFont(titleFont);
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 8);
    m_searchRow->setDirection(width() < 900 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void DesignWorkspacePage::hideEvent(QHideEvent *event) {
    // Text still in an open editor is passed to the model before the page disappears, so it is
    // kept as an edit and can be saved like the others.
    m_table->commitOpenEditor();
    QWidget::hideEvent(event);
}

void DesignWorkspacePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Text that designEvidenceLink accepts becomes a button that opens it, other text a label that can
// be selected and copied. The widget has no parent yet, so the caller has to place it.
QWidget *DesignWorkspacePage::evidenceControl(const QString &evidence) {
    if (const std::optional<QUrl> link = designEvidenceLink(evidence)) {
        auto *button = new PellorinButton(PellorinButton::Kind::text, evidence, QStringLiteral("open_in_new"));
        button->setObjectName(QStringLiteral("evidenceLink"));
        QPointer<DesignWorkspacePage> page = this;
        const QUrl url = *link;
        // The button is the connection's context, so the connection ends with the button. The page
        // is captured weakly and tested at the click.
        connect(button, &QPushButton::clicked, button, [page, url] {
            if (page) {
                async::detach(page->openEvidence(url), QCoreApplication::instance(), lcDesign);
            }
        });
        return button;
    }
    auto *text = roleLabel(QStringLiteral("Evidence: ") + evidence, QStringLiteral("muted"));
    text->setObjectName(QStringLiteral("evidenceText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return text;
}

// A refusal and an exception from the service are treated alike and lead to the same message. The
// closing co_return is there to mark the function as finished; nothing in it waits.
QCoro::Task<> DesignWorkspacePage::openEvidence(QUrl url) {
    bool opened = false;
    try {
        opened = m_services.openEvidence(url);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        showTransientMessage(this, QStringLiteral("Could not open this evidence link."));
    }
    co_return;
}

// Has the provider read the register again; the listener from follow() then delivers the result,
// and the old list stays on screen until that happens. Without a container around the page there
// is nothing to do.
void DesignWorkspacePage::invalidateRegister() {
    if (state::ProviderContainer *scope = state::providerContainerOf(this)) {
        scope->invalidate(designRecordsProvider(m_opening.projectId));
    }
}

void DesignWorkspacePage::invalidateIssued() {
    if (state::ProviderContainer *scope = state::providerContainerOf(this)) {
        scope->invalidate(designIssuedProvider(m_opening.projectId));
    }
}

// Both lists are read again whichever is shown, so turning the issued switch afterwards does not
// bring up an older one. The rights are not asked for again here.
void DesignWorkspacePage::refresh() {
    invalidateRegister();
    invalidateIssued();
    if (state::ProviderContainer *scope = state::providerContainerOf(this)) {
        scope->invalidate(projectProvider(m_opening.projectId));
    }
}

// Exports the rows as currently filtered: loads the title defaults, builds the PDF, asks where to
// save it, and records the export once the file is written. Without a project or a list it ends
// quietly.
QCoro::Task<> DesignWorkspacePage::exportView() {
    QPointer<DesignWorkspacePage> page = this;
    const std::optional<Project> shown = project();
    if (!shown || !shownList().hasValue()) {
        co_return;
    }
    // Copies are taken before the first wait, so the PDF shows the view as it was at the press,
    // even if filters or data change meanwhile. With its own copy of the services the export can
    // also finish after the page has closed.
    const Project exported = *shown;
    const QList<DesignRecord> rows = m_visible;
    const bool issuedOnly = m_view.issuedOnly;
    const DesignWorkspaceServices services = m_services;
    try {
        // The save location port is looked up through the page, so this has to happen before the
        // first wait, while the page is certain to exist.
        SaveLocationChooser choose = portOf(this, downloadSaveLocationPort);
        auto loading = services.titleDefaults(this);
        const ProgrammeTitleDefaults defaults = co_await std::move(loading);
        DesignRegisterPdfOptions options;
        options.combined = true;
        options.reportTitle = pageTitleText;
        options.groupByStage = true;
        options.issuedOnly = issuedOnly;
        auto building = services.buildPdf(defaults, exported, rows, options);
        const QByteArray bytes = co_await std::move(building);
        const QString fileName = QStringLiteral("Pellorin-design-management-register.pdf");
        auto saving = downloadBinaryFile(std::move(choose), bytes, fileName, QStringLiteral("application/pdf"));
        const bool written = co_await std::move(saving);
        // A cancelled save panel issued nothing, so nothing is recorded as issued.
        if (written) {
            PdfReportExport pdf;
            pdf.bytes = bytes;
            pdf.fileName = fileName;
            pdf.issuedTo = exported.clientName;
            pdf.projectId = exported.id;
            pdf.reference = QStringLiteral("team");
            pdf.reportType = pageTitleText;
            pdf.title = pageTitleText;
            pdf.workspaceId = exported.workspaceId;
            auto recording = services.recordExport(pdf);
            co_await std::move(recording);
        }
    } catch (...) {
        // After the page has closed there is nowhere to show the message, so the export then ends
        // without one.
        if (page) {
            showTransientMessage(page, exportFailure);
        }
    }
}

// Loads the entries first and then the names of their authors. Failing entries end it with a
// message, while failing names do not, since the history can be read without them.
QCoro::Task<> DesignWorkspacePage::showHistory() {
    QPointer<DesignWorkspacePage> page = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope) {
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    QList<DesignHistoryEntry> entries;
    try {
        auto reading = repository->history(m_opening.projectId);
        entries = co_await std::move(reading);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not load revision history."));
        }
        co_return;
    }
    // Each author is asked for once, in the order of first appearance: changes by A, B and A give
    // the list A, B. Entries that name no author are skipped.
    QStringList authors;
    for (const DesignHistoryEntry &entry : entries) {
        if (entry.changedBy && !authors.contains(*entry.changedBy)) {
            authors.append(*entry.changedBy);
        }
    }
    QHash<QString, QString> names;
    try {
        auto naming = repository->profileNames(authors);
        names = co_await std::move(naming);
    } catch (...) {
        names.clear(); // the cards then name no author
    }
    if (!page) {
        co_return;
    }
    co_await showDesignHistoryDialog(page, entries, names);
}

// Asks for the kind and then opens the editor without a record, which makes it a new one.
// Cancelling the first dialog, or closing the page during it, ends the action.
QCoro::Task<> DesignWorkspacePage::addRecord() {
    QPointer<DesignWorkspacePage> page = this;
    auto choosing = chooseDesignRecordKind(this, m_opening.fromActionLog);
    const std::optional<DesignRecordKind> kind = co_await std::move(choosing);
    if (!kind || !page) {
        co_return;
    }
    co_await page->edit(std::nullopt, *kind);
}

QCoro::Task<> DesignWorkspacePage::edit(std::optional<DesignRecord> record, DesignRecordKind kind) {
    DesignRecordEditorInputs inputs;
    inputs.projectId = m_opening.projectId;
    // An existing record keeps its own kind, and the parameter counts for a new record only.
    inputs.kind = record ? record->kind : kind;
    inputs.record = record;
    inputs.canApprove = m_canApprove;
    inputs.pickDate = m_services.pickDate;
    auto editing = showDesignRecordEditor(this, inputs);
    co_await std::move(editing); // a save tells the register, its issued view and closings
}

// Asks before deleting. The delete itself is run by the dialog through `remove`, so this method
// just waits for the dialog and has no failure of its own to handle.
QCoro::Task<> DesignWorkspacePage::deleteRecord(QString recordId) {
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    const std::optional<DesignRecord> record = currentRecord(recordId);
    if (!scope || !record) {
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    const DesignRecord target = *record;
    // The lambda is an ordinary function that passes its captures by value to a coroutine. Were it
    // a coroutine itself, it would read the captures through the lambda object, which may be gone
    // after the first wait.
    auto remove = [repository, target]() { return deleteDesignRecord(repository, target); };
    auto asking = showDesignDeleteDialog(this, target.title, remove);
    co_await std::move(asking);
}

// Saves one status change and shows its own message when that is not possible, so chooseStatus
// needs no result from it. A missing record or container ends it silently.
QCoro::Task<> DesignWorkspacePage::changeStatus(QString recordId, DesignRecordStatus status) {
    QPointer<DesignWorkspacePage> page = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    const std::optional<DesignRecord> record = currentRecord(recordId);
    if (!scope || !record) {
        co_return;
    }
    // The rule is tested before the repository is asked, so a change that is not allowed gets its
    // specific reason and not the general failure text.
    if (const std::optional<QString> problem = designStatusChangeProblem(*record, status)) {
        showTransientMessage(this, *problem);
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    try {
        const QJsonObject change{{QStringLiteral("status"), designstatus::name(status)}};
        // The change is laid over the record as it stands now, so the remaining fields are sent
        // with their present values.
        auto saving = repository->save(designRecordWithChanges(*record, change));
        co_await std::move(saving);
    } catch (...) {
        if (page) {
            showTransientMessage(page, statusSaveFailure);
        }
        co_return;
    }
}

// Saves the update text alone and answers false for a missing record, a missing container or a
// failed save, without showing a message.
QCoro::Task<bool> DesignWorkspacePage::saveUpdate(QString recordId, QString text) {
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    const std::optional<DesignRecord> record = currentRecord(recordId);
    if (!scope || !record) {
        co_return false;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    try {
        const QJsonObject change{{QStringLiteral("current_update"), text}};
        auto saving = repository->save(designRecordWithChanges(*record, change));
        co_await std::move(saving);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// Applies the row's edits to the record, validates the result and then saves it; each step must
// succeed for the answer to be true. The answer goes to saveRow, which passes it to the model
// through finishSave.
QCoro::Task<bool> DesignWorkspacePage::saveInlineFields(QString recordId, QJsonObject changes) {
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    const std::optional<DesignRecord> record = currentRecord(recordId);
    if (!scope || !record) {
        co_return false;
    }
    DesignRecord changed;
    // Applying the edits has its own try, so a value that cannot be applied ends in false before
    // the record reaches validation or the repository.
    try {
        changed = designRecordWithChanges(*record, changes);
    } catch (...) {
        co_return false;
    }
    // Validated as a whole after the edits are in, since a field can be wrong because of another.
    // This is the one failure here that shows a message, as it gives a reason the user can act on.
    if (const std::optional<QString> problem = changed.validate()) {
        showTransientMessage(this, *problem);
        co_return false;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    try {
        auto saving = repository->save(changed);
        co_await std::move(saving);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<> DesignWorkspacePage::setDesignStage() {
    QPointer<DesignWorkspacePage> page = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    const std::optional<Project> shown = project();
    if (!scope || !shown) {
        co_return;
    }
    // The id is taken before the dialog opens, so the choice is saved to the project it was made
    // for, even if the page's project value is replaced meanwhile.
    const QString projectId = shown->id;
    auto asking = showDesignStageDialog(this, DesignStageChoice{shown->designStage, shown->designApproach});
    const std::optional<DesignStageChoice> chosen = co_await std::move(asking);
    // Both are tested again after the dialog: the page for whether the action still stands, the
    // container because the repository is read from it next.
    if (!chosen || !page || !scope) {
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    try {
        auto saving = repository->saveDesignStage(projectId, chosen->stage, chosen->approach);
        co_await std::move(saving);
    } catch (...) {
        if (page) {
            showTransientMessage(page, QStringLiteral("Could not save the design stage. Please retry."));
        }
        co_return;
    }
}

// Works out the suggestions from the stored records and shows them in a dialog. The dialog adds
// the chosen ones through `add`, so nothing is written from here directly.
QCoro::Task<> DesignWorkspacePage::addSuggestedChecklist() {
    QPointer<DesignWorkspacePage> page = this;
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope) {
        co_return;
    }
    const QString projectId = m_opening.projectId;
    QList<DesignRecord> stored;
    try {
        // The provider's future is awaited in place of using m_records, which may be missing or
        // may hold an older list while a new one is loading.
        auto reading = scope->future(designRecordsProvider(projectId));
        stored = co_await std::move(reading);
    } catch (...) {
        co_return; // no register, no dialog
    }
    if (!page || !scope) {
        co_return;
    }
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    auto add = [repository](QList<DesignRecord> records) { return addDesignTemplates(repository, std::move(records)); };
    auto showing = showSuggestedDesignChecklist(page, suggestedDesignChecklist(projectId, stored), add);
    co_await std::move(showing);
}

// Adds records made from the company template's entries. Failures are thrown and not shown as a
// message, because the template control receives this task and has to learn that the entries were
// not applied.
QCoro::Task<> DesignWorkspacePage::applyCompanyTemplate(QList<QJsonObject> entries) {
    QPointer<state::ProviderContainer> scope = state::providerContainerOf(this);
    if (!scope) {
        throw AppError(QStringLiteral("The design register is closed."));
    }
    const QString projectId = m_opening.projectId;
    auto reading = scope->future(designRecordsProvider(projectId));
    const QList<DesignRecord> stored = co_await std::move(reading);
    // After this wait the method uses its own locals and the container, not the page, so a page
    // closed meanwhile does not stop the template from being added.
    if (!scope) {
        throw AppError(QStringLiteral("The design register is closed."));
    }
    // The stored records are passed along, so the result can depend on what the register already
    // holds. It may be empty, and then nothing is written.
    const QList<DesignRecord> fresh = designRecordsFromCompanyEntries(projectId, entries, stored);
    const std::shared_ptr<DesignRepository> repository = scope->read(designRepositoryProvider);
    if (!fresh.isEmpty()) {
        co_await repository->addResponsibilities(fresh);
    }
}

QCoro::Task<> pushDesignWorkspacePage(QWidget *context, DesignWorkspaceOpening opening) {
    co_await showPageWindow(context, new DesignWorkspacePage(std::move(opening)),
                            QStringLiteral("designWorkspaceWindow"), pageTitleText);
}

// Registers the page by name with a function that builds its opening from the request's arguments.
// A flag that is not given reads as false.
void registerDesignPages() {
    registerAppPage(QStringLiteral("DesignWorkspacePage"), [](const AppPageRequest &request) -> QWidget * {
        DesignWorkspaceOpening opening;
        opening.projectId = request.args.value(QStringLiteral("id")).toString();
        opening.tenderPlanning = request.args.value(QStringLiteral("tenderPlanning")).toBool();
        opening.fromActionLog = request.args.value(QStringLiteral("fromActionLog")).toBool();
        const QString tender = request.args.value(QStringLiteral("tenderId")).toString();
        // The tender is set just when one was given. Left unset, it makes follow() look up the
        // project's own tender, whereas an empty id would count as a named one and stop that
        // lookup.
        if (!tender.isEmpty()) {
            opening.tenderId = tender;
        }
        return new DesignWorkspacePage(std::move(opening));
    });
}

} // namespace pellorin::design
