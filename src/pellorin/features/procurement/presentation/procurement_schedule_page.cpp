/*
 * Shows one project's procurement schedule and turns the user's actions into calls on a schedule
 * session, which owns the rows and the saving. The page keeps only the project state, the trade
 * filter, the sort order and pointers into its current frame. A session change either rebuilds the
 * whole frame or, when the layout signature is the same, refreshes the figures and the Save
 * button. Dialog actions are coroutines and check that the page still exists before they touch it
 * again. Destroying the page closes the session, which may live on for a last save.
 */
#include "features/procurement/presentation/procurement_schedule_page.h"
#include <QCoreApplication>
#include "features/procurement/data/procurement_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/procurement/presentation/procurement_dialogs.h"
#include "features/procurement/presentation/procurement_schedule_table.h"
#include "model/programme/data/programme_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::procurement {

namespace {

// The label has no parent; the layout or panel it is put in takes it over.
QLabel *pspWrapped(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

// Does nothing when no navigation is current.
void pspGo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// Re-applies the style sheet after a look property changed.
void pspRepolish(QWidget *widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Empty services make the other constructor fill in the real dialogs, timer and clock.
ProcurementSchedulePage::ProcurementSchedulePage(Options options, QWidget *parent)
    : ProcurementSchedulePage(std::move(options), Services{}, parent) { }

// Each service not supplied gets its real counterpart here. The store is the exception: it needs
// the provider container, so startSession() chooses it.
ProcurementSchedulePage::ProcurementSchedulePage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("procurementSchedulePage"));
    if (!m_services.addPackage) {
        m_services.addPackage = showAddProcurementPackageDialog;
    }
    if (!m_services.selectCvrDestination) {
        m_services.selectCvrDestination = showProcurementCvrDestinationDialog;
    }
    if (!m_services.timer) {
        m_services.timer = async::makeSaveTimer;
    }
    if (!m_services.today) {
        m_services.today = [] { return QDate::currentDate(); };
    }
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // Gives the page its opening frame while there is neither a project nor a session; rebuild()
    // and the functions it calls must therefore cope with both missing.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

ProcurementSchedulePage::~ProcurementSchedulePage() {
    if (m_session) {
        // Disconnected before close(), so nothing the session raises while closing can run a
        // handler on a page that is being destroyed.
        disconnect(m_session.get(), nullptr, this, nullptr);
        m_session->close(); // unsaved edits go to a last save that outlives the page
    }
}

// A tender made only of spaces counts as none, and the page then acts as the project schedule.
bool ProcurementSchedulePage::isTender() const { return m_options.tender && !m_options.tender->trimmed().isEmpty(); }

QDate ProcurementSchedulePage::today() const { return m_services.today(); }

QPushButton *ProcurementSchedulePage::saveButton() const { return m_save; }

void ProcurementSchedulePage::attach(state::ProviderContainer &container) {
    // The session must exist before the project is listened to, because the listener starts its
    // loading.
    startSession(container);
    container.listen(
        commercialProjectProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            m_project = project;
            // Loading waits for the project to be readable. Each later project value calls
            // ensureLoaded() again, which leans on the session's rule of loading once.
            if (project.hasValue() && m_session) {
                async::detach(m_session->ensureLoaded(), QCoreApplication::instance(), lcProcurement);
            }
            // Rebuilds directly, since a new project name is not part of the layout signature.
            rebuild();
        },
        true);
}

void ProcurementSchedulePage::startSession(state::ProviderContainer &container) {
    // A supplied store factory replaces the one built on the commercial and programme storages.
    ProcurementScheduleStore store = m_services.store
                                         ? m_services.store(container)
                                         : procurementScheduleStore(container.read(commercialStatementStorageProvider),
                                                                    container.read(programmeStateStorageProvider));
    ProcurementScheduleSession::Options options;
    options.projectId = m_options.projectId;
    options.tenderId = m_options.tender;
    options.returnAt = m_options.returnAt;
    options.today = m_services.today;
    // The page is gone by the time its last save fails: the window it was shown in says so.
    options.reportFinalFailure = [window = QPointer<QWidget>(window())](const QString &message) {
        if (window) {
            showTransientMessage(window, message, std::chrono::seconds(8));
        }
    };
    m_session = ProcurementScheduleSession::create(std::move(options), std::move(store), m_services.timer());
    // A rebuild replaces every field, which would take the focus from someone typing. It is
    // therefore done only when the layout signature has changed; other changes reach the screen
    // through the figures and the Save button.
    connect(m_session.get(), &ProcurementScheduleSession::stateChanged, this, [this] {
        if (layoutSignature() != m_signature) {
            rebuild();
        } else {
            refreshFigures();
        }
    });
    connect(m_session.get(), &ProcurementScheduleSession::failureReported, this,
            [this](const QString &message) { showTransientMessage(this, message); });
    // Started last, so that both signals are already connected for whatever it raises.
    m_session->start();
}

// Describes what the frame's structure depends on: project state, loading, sources, hidden trades,
// each row's id, trade, status and CVR line, the filter and the sort. Quote values and dates are
// left out on purpose: changing a quote from 100 to 200 gives the same text and only refreshes the
// figures, while a new supplier adds a row entry and forces a rebuild. It follows that an edited
// date does not move its row until the next rebuild. Anything new that changes which widgets are
// built belongs in here.
QString ProcurementSchedulePage::layoutSignature() const {
    QStringList parts;
    parts << QString::number(m_project.hasValue() ? 2 : m_project.hasError() ? 1 : 0);
    if (m_session) {
        parts << QString::number(m_session->sourcesGeneration()) << QString::number(m_session->isLoading())
              << m_session->loadFailure().value_or(QString());
        QStringList excluded(m_session->excludedTrades().begin(), m_session->excludedTrades().end());
        // A set has no fixed order; unsorted, the same hidden trades could give different texts
        // and cause needless rebuilds.
        excluded.sort();
        parts << excluded.join(u',');
        QStringList rows;
        for (const ProcurementScheduleRow &row : m_session->rows()) {
            rows << row.id + u'|' + row.trade + u'|' + procurementstatus::name(row.status) + u'|' +
                        row.cvrLineId.value_or(QString());
        }
        // Sorted so that the order in which the session holds the rows does not count as a change.
        rows.sort();
        parts << rows.join(u';');
    }
    // The control character stands for no filter, which keeps it apart from a filter on an empty
    // trade text.
    parts << m_filter.value_or(QStringLiteral("\u0001")) << QString::number(int(m_sort));
    return parts.join(u'\u0002');
}

// Builds a complete new frame from the current state and swaps it in: a loading frame, an error
// frame or the schedule. Any state may call it, with or without a session.
void ProcurementSchedulePage::rebuild() {
    // Taken before building, so the next session change is compared with the state this frame
    // shows.
    m_signature = layoutSignature();
    // These point into the old frame. If the new frame has no overview card they stay empty, and
    // refreshFigures() skips them.
    m_figureValues.clear();
    m_figureBoxes.clear();
    QWidget *next = nullptr;
    if (m_project.hasValue()) {
        const Project project = m_project.value();
        // The project alone is not enough: the rows appear only once the session has finished
        // loading.
        if (!m_session || m_session->isLoading()) {
            next = shell(new PellorinLoadingState(QStringLiteral("Building the procurement schedule"),
                                                  QStringLiteral("Loading subcontract packages and quotations.")),
                         project);
        } else {
            next = shell(scheduleBody(), project);
        }
    } else if (m_project.hasError()) {
        auto *message = pspWrapped(m_project.errorMessage());
        message->setObjectName(QStringLiteral("procurementProjectError"));
        next = shell(new PortalPanel(message, insets::panel), std::nullopt);
    } else {
        next = shell(new PellorinLoadingState(QStringLiteral("Opening procurement schedule")), std::nullopt);
    }
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    if (isVisible()) {
        next->show(); // at once, not on the layout's next turn
    }
    // The overview card and the Save button are built without current values, so they are filled
    // here before the user sees them.
    refreshFigures();
}

// Wraps a body in the portal frame with its title and actions. Without a project it uses a general
// subtitle and no project name, but still builds the buttons, so the user can go back from a
// loading or error frame.
QWidget *ProcurementSchedulePage::shell(QWidget *body, const std::optional<Project> &project) {
    const QString base = QStringLiteral("/projects/") + m_options.projectId;
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Procurement Schedule");
    options.subtitle = !project     ? QStringLiteral("Subcontractor quotes, orders and critical dates")
                       : isTender() ? project->projectName + QStringLiteral(" / tender subcontractor quotations")
                                    : project->projectName + QStringLiteral(" / subcontract procurement");
    options.currentRoute = base + QStringLiteral("/procurement-schedule");
    options.projectId = m_options.projectId;
    if (project) {
        options.projectName = project->projectName;
    }
    options.showProjectSidebar = false;
    options.backRoute = QStringLiteral("/dashboard");

    auto *back =
        outlinedButton(isTender() ? QStringLiteral("Pre-construction tender") : QStringLiteral("Project overview"),
                       QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("procurementBack"));
    // The tender goes into a query string, so it is trimmed and percent-encoded: "T 1&2" becomes
    // "T%201%262". Unencoded, the "&" would start another parameter.
    const QString backTo = isTender() ? QStringLiteral("/pre-construction?tender=") +
                                            QString::fromUtf8(QUrl::toPercentEncoding(m_options.tender->trimmed()))
                                      : base;
    connect(back, &QPushButton::clicked, this, [backTo] { pspGo(backTo); });
    options.actions.append(back);
    if (!isTender()) {
        auto *cvr = outlinedButton(QStringLiteral("Open CVR"), QStringLiteral("account_balance"));
        cvr->setObjectName(QStringLiteral("procurementOpenCvr"));
        connect(cvr, &QPushButton::clicked, this, [base] { pspGo(base + QStringLiteral("/cvr")); });
        options.actions.append(cvr);
    }
    // Each frame has its own Save button, and m_save always follows the newest. Its enabled state
    // and label are set by refreshFigures().
    m_save = primaryButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("procurementSave"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_session) {
            m_session->save();
        }
    });
    options.actions.append(m_save);
    return new DesktopPortalShell(options, body);
}

// Builds the heading, the description and four figure boxes whose values are still blank. The
// boxes and value labels are remembered so that refreshFigures() can update them without a
// rebuild.
QWidget *ProcurementSchedulePage::overviewCard() {
    auto *card = new QWidget;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialIcon(u"inventory_2", QColor(PellorinTheme::accent), 32).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(space::tight);
    auto *title = pspWrapped(isTender() ? QStringLiteral("Tender Quotation Schedule")
                                        : QStringLiteral("Subcontract Procurement Control"),
                             QStringLiteral("section"));
    QString description;
    if (isTender()) {
        description = QStringLiteral("Add subcontract packages manually and record quotations for estimator review. "
                                     "Quote deadlines default to the tender return");
        // The sentence reads on without a return time. With one, it gains the local date and time
        // in the form "4 Mar 2030 · 12:00".
        if (m_options.returnAt) {
            description += QStringLiteral(" on ") +
                           QLocale(QLocale::English, QLocale::UnitedKingdom)
                               .toString(m_options.returnAt->toLocalTime(), QStringLiteral("d MMM yyyy \u00B7 HH:mm"));
        }
        description += QStringLiteral(" and remain editable.");
    } else {
        description = QStringLiteral("Programme trades create packages automatically. Existing tender quotations are "
                                     "retained and missing trades are added without duplication.");
    }
    text->addWidget(title);
    text->addWidget(pspWrapped(description, QStringLiteral("muted")));
    row->addLayout(text, 1);

    // The order is shared with refreshFigures(), which fills the values by position and takes
    // position 1 as the overdue box. Reordering or adding a label means changing both.
    const QStringList labels{QStringLiteral("PACKAGES"), QStringLiteral("OVERDUE"),
                             isTender() ? QStringLiteral("QUOTES RECEIVED") : QStringLiteral("APPOINTED"),
                             isTender() ? QStringLiteral("QUOTED VALUE") : QStringLiteral("ORDER VALUE")};
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // The last figure is an amount of money and needs more room than the counts.
        const bool wide = i == labels.size() - 1;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("procurementFigure-") + labels[i]);
        box->setAttribute(Qt::WA_StyledBackground);
        setStyleRole(box, "surface", QStringLiteral("procurementMetric"));
        box->setProperty("wide", wide);
        box->setFixedWidth(wide ? 170 : 105);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(space::related, space::related, space::related, space::related);
        column->setSpacing(space::hairline);
        auto *label = new QLabel(labels[i]);
        label->setWordWrap(true); // "QUOTES RECEIVED" takes two lines in a narrow figure
        column->addWidget(label);
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("procurementFigureValue"));
        setStyleRole(value, "textRole", QStringLiteral("metricValue"));
        column->addWidget(value);
        row->addWidget(box, 0, Qt::AlignTop);
        m_figureBoxes.append(box);
        m_figureValues.append(value);
    }
    return new PortalPanel(card, insets::panel);
}

// Updates the Save button and the overview figures in place, leaving every other widget alone. It
// runs after each rebuild and after each session change that keeps the layout.
void ProcurementSchedulePage::refreshFigures() {
    if (m_save) {
        // Saving needs a readable project and a session whose sources are applied and which is not
        // already saving.
        const bool canSave = m_project.hasValue() && m_session && m_session->canSave();
        m_save->setEnabled(canSave);
        m_save->setText(m_session ? m_session->saveLabel() : QStringLiteral("Save"));
        m_save->setSymbol(m_session && m_session->isSaved() ? QStringLiteral("check") : QStringLiteral("save"));
    }
    // Loading and error frames have no overview card, so there are no four values to fill; the
    // Save button above has been updated by then.
    if (!m_session || m_figureValues.size() != 4) {
        return;
    }
    const ProcurementOverview overview = procurementOverview(m_session->rows(), isTender(), today());
    const QStringList values{QString::number(overview.trades.size()), QString::number(overview.overdue),
                             QString::number(overview.progressed), procurementMoneyText(overview.money)};
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (m_figureValues[i]) {
            m_figureValues[i]->setText(values[i]);
        }
    }
    if (QWidget *overdue = m_figureBoxes.value(1)) {
        const bool alert = overview.overdue > 0;
        // Restyled only when the alert turns on or off, not on each edit.
        if (overdue->property("alert").toBool() != alert) {
            overdue->setProperty("alert", alert);
            pspRepolish(overdue);
            // A style sheet rule on a property is not looked at again by itself, and the labels
            // inside may be styled through the box's property, so they are restyled as well.
            for (QWidget *child : overdue->findChildren<QWidget *>()) {
                pspRepolish(child);
            }
        }
    }
}

// Needs a session that is set, as it is when scheduleBody() calls it. The counts and choices are
// worked out at build time and change only with a rebuild.
QWidget *ProcurementSchedulePage::toolbar() {
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);

    const ProcurementOverview overview = procurementOverview(m_session->rows(), isTender(), today());
    auto *filter = new QComboBox;
    filter->setObjectName(QStringLiteral("procurementTradeFilter"));
    filter->setAccessibleName(QStringLiteral("Filter by trade"));
    filter->setFixedWidth(240);
    filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    filter->setMinimumContentsLength(12);
    // Carries no data, and that is how the handler below recognises it and clears the filter.
    filter->addItem(QStringLiteral("All trades"));
    for (const QString &trade : overview.trades) {
        // The data is the trade exactly as typed, because the row filter compares the exact text.
        filter->addItem(trade, trade);
    }
    if (m_filter) {
        int index = filter->findData(*m_filter);
        if (index < 0) {
            // A trade whose last row went: the filter stays on it until the user chooses again.
            filter->addItem(*m_filter, *m_filter);
            index = filter->count() - 1;
        }
        filter->setCurrentIndex(index);
    }
    // activated is raised by the user's choice only, so setting the index above does not start
    // another rebuild. The rebuild this leads to discards this combo box while its signal is still
    // running, which is why old frames are deleted later.
    connect(filter, &QComboBox::activated, this, [this, filter](int index) {
        const QVariant data = filter->itemData(index);
        setTradeFilter(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    row->addWidget(filter);

    auto *sort = new QComboBox;
    sort->setObjectName(QStringLiteral("procurementSort"));
    sort->setAccessibleName(QStringLiteral("Work list order"));
    sort->setFixedWidth(280);
    sort->addItem(isTender() ? QStringLiteral("Quote required date") : QStringLiteral("Critical order date"),
                  int(ProcurementSort::criticalDate));
    sort->addItem(QStringLiteral("Trade / package"), int(ProcurementSort::trade));
    // The index follows the order in which the two items were added; the handler reads the item's
    // data instead.
    sort->setCurrentIndex(m_sort == ProcurementSort::trade ? 1 : 0);
    connect(sort, &QComboBox::activated, this,
            [this, sort](int index) { setSort(ProcurementSort(sort->itemData(index).toInt())); });
    row->addWidget(sort);

    auto *add = outlinedButton(QStringLiteral("Add package"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("procurementAddPackage"));
    connect(add, &QPushButton::clicked, this,
            [this] { async::detach(addCustomPackage(), QCoreApplication::instance(), lcProcurement); });
    row->addWidget(add);
    // The button is offered only while some programme trade is hidden.
    const qsizetype hidden = m_session->excludedTrades().size();
    if (hidden > 0) {
        auto *restore = outlinedButton(QStringLiteral("Hidden packages (") + QString::number(hidden) + u')',
                                       QStringLiteral("visibility"));
        restore->setObjectName(QStringLiteral("procurementHiddenPackages"));
        connect(restore, &QPushButton::clicked, this,
                [this] { async::detach(showHiddenPackages(), QCoreApplication::instance(), lcProcurement); });
        row->addWidget(restore);
    }
    // Uses the same filter as the table, so the count matches the rows listed: "1 supplier row",
    // otherwise "0 supplier rows" or "3 supplier rows".
    const qsizetype visible = visibleProcurementRows(m_session->rows(), m_filter, m_sort, isTender()).size();
    auto *count = new QLabel(QString::number(visible) + QStringLiteral(" supplier row") +
                             (visible == 1 ? QString() : QStringLiteral("s")));
    count->setObjectName(QStringLiteral("procurementRowCount"));
    row->addWidget(count);
    row->addStretch(1);
    return bar;
}

// Stacks the overview card, the toolbar and the table for a session that has finished loading.
// Needs m_session to be set, which rebuild() checks first.
QWidget *ProcurementSchedulePage::scheduleBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(overviewCard());
    // A stored schedule that could not be read gets the message alone. Leaving out the toolbar and
    // table keeps the user from editing rows that do not stand for what is stored.
    if (m_session->loadFailure()) {
        auto *message = pspWrapped(*m_session->loadFailure());
        message->setObjectName(QStringLiteral("procurementLoadFailure"));
        column->addWidget(new PortalPanel(message, insets::panel));
        column->addStretch(1);
        return body;
    }
    column->addWidget(toolbar());
    if (isTender()) {
        column->addWidget(new PortalPanel(
            pspWrapped(QStringLiteral("Tender procurement is manual. Add or delete packages as required; only the "
                                      "quotations you record here will carry into the live project schedule.")),
            insets::card));
    }
    if (m_session->programmeTradeStarts().isEmpty() && !isTender()) {
        auto *none = pspWrapped(QStringLiteral("No programme trades are available yet. Add trades to the project "
                                               "programme and they will appear here automatically."));
        none->setObjectName(QStringLiteral("procurementNoTrades"));
        column->addWidget(new PortalPanel(none, insets::panel));
        column->addStretch(1);
        return body;
    }
    ProcurementScheduleTable::Options table;
    const QList<ProcurementScheduleRow> &rows = m_session->rows();
    // The table is built from copies, already filtered and in display order, while `all` below
    // carries the unfiltered rows too.
    for (qsizetype index : visibleProcurementRows(rows, m_filter, m_sort, isTender())) {
        table.visible.append(rows[index]);
    }
    table.all = rows;
    table.programmeTradeKeys = m_session->programmeTradeKeys();
    table.tender = isTender();
    table.today = today();
    // The callbacks hold the session weakly, so a table waiting to be deleted does not keep it
    // alive.
    const std::weak_ptr<ProcurementScheduleSession> weak = m_session;
    // Gives the live row, looked up by id at each use, because the rows may be replaced or removed
    // after the table was built. The answer is null when the row or the session has gone, and the
    // pointer should not be kept.
    table.rowById = [weak](const QString &id) -> ProcurementScheduleRow * {
        const auto session = weak.lock();
        return session ? session->row(id) : nullptr;
    };
    // Writing into a live row does not announce itself; this call is what raises the edit revision
    // and schedules the save.
    table.changed = [weak] {
        if (const auto session = weak.lock()) {
            session->changed();
        }
    };
    // Goes through the page and not straight to the session, since placing an order has to ask for
    // a CVR destination first.
    table.statusChosen = [this](const QString &id, ProcurementQuoteStatus status) {
        async::detach(changeStatus(id, status), QCoreApplication::instance(), lcProcurement);
    };
    table.addSupplier = [this](const QString &trade) { addSupplier(trade); };
    table.deleteRow = [this](const QString &id) { deleteSupplier(id); };
    column->addWidget(new ProcurementScheduleTable(std::move(table)));
    column->addStretch(1);
    return body;
}

void ProcurementSchedulePage::setTradeFilter(std::optional<QString> trade) {
    m_filter = std::move(trade);
    rebuild();
}

void ProcurementSchedulePage::setSort(ProcurementSort sort) {
    m_sort = sort;
    rebuild();
}

// No rebuild is needed here: the new row's id alters the layout signature, so the session's next
// stateChanged builds the new frame.
void ProcurementSchedulePage::addSupplier(const QString &trade) {
    if (m_session) {
        m_session->addSupplier(trade);
    }
}

// Deletes the row at once and offers an undo, rather than asking beforehand. The deletion record
// carries all that the undo needs.
void ProcurementSchedulePage::deleteSupplier(const QString &rowId) {
    if (!m_session) {
        return;
    }
    const ProcurementDeletion deletion = m_session->deleteSupplier(rowId);
    // Without a message there is nothing to announce, and no undo is offered.
    if (deletion.message.isEmpty()) {
        return;
    }
    // If the filter is on "Roofing" and the deletion hid that package, the list would be left
    // empty, so all trades are shown again.
    if (deletion.hidPackage && m_filter == deletion.row.trade) {
        setTradeFilter(std::nullopt);
    }
    const std::weak_ptr<ProcurementScheduleSession> weak = m_session;
    // Takes away an earlier message first, so that an UNDO for a previous deletion is not mistaken
    // for this one.
    TransientMessage::hideCurrent(this);
    TransientMessage::showWithAction(this, deletion.message, QStringLiteral("UNDO"), [weak, deletion] {
        // Being able to lock the session is not enough: a closed one can still be alive for its
        // last save, and an undo then would come too late for it.
        if (const auto session = weak.lock(); session && !session->isClosed()) {
            session->undoDeletion(deletion);
        }
    });
}

QCoro::Task<> ProcurementSchedulePage::addCustomPackage() {
    QPointer<ProcurementSchedulePage> self(this);
    // A copy in the coroutine, so the function being awaited does not go with the page if the page
    // is destroyed while the dialog is open.
    auto ask = m_services.addPackage;
    const std::optional<QString> name = co_await ask(this);
    // The page is checked first, because m_session belongs to it and cannot be read once it has
    // gone.
    if (!self || !name || !m_session) {
        co_return;
    }
    // Cleared before the package is added, so that any rebuild the session sets off already shows
    // the new package, whatever trade was filtered.
    m_filter.reset();
    m_session->addCustomPackage(*name);
    rebuild();
}

// Restores take effect one at a time while the dialog is open, so closing it undoes nothing. The
// page is not touched after the wait and needs no check there.
QCoro::Task<> ProcurementSchedulePage::showHiddenPackages() {
    if (!m_session) {
        co_return;
    }
    QStringList keys(m_session->excludedTrades().begin(), m_session->excludedTrades().end());
    const std::weak_ptr<ProcurementScheduleSession> weak = m_session;
    auto restore = [weak](const QString &key) -> QStringList {
        const auto session = weak.lock();
        // An empty answer tells the dialog that nothing is left, which closes it when the session
        // has ended underneath it.
        if (!session || session->isClosed()) {
            return {};
        }
        session->restorePackage(key);
        return QStringList(session->excludedTrades().begin(), session->excludedTrades().end());
    };
    co_await showHiddenProcurementPackagesDialog(this, std::move(keys), std::move(restore));
}

// Applies a status chosen in the table. Order placed first asks where the order value goes in the
// CVR; the others are applied at once. The arguments are held by value because the dialog may stay
// open long after the caller returned.
QCoro::Task<> ProcurementSchedulePage::changeStatus(QString rowId, ProcurementQuoteStatus status) {
    if (!m_session) {
        co_return;
    }
    if (status != ProcurementQuoteStatus::orderPlaced) {
        m_session->changeStatus(rowId, status);
        co_return;
    }
    const ProcurementScheduleRow *row = m_session->row(rowId);
    if (!row) {
        co_return;
    }
    QPointer<ProcurementSchedulePage> self(this);
    // Held strongly across the dialog, so the session can still be used after the wait without
    // going through the page.
    const std::shared_ptr<ProcurementScheduleSession> session = m_session;
    // Copied because the session may change its rows and document while the dialog is open, which
    // would leave the row pointer dangling.
    const ProcurementScheduleRow shown = *row;
    const StoredCommercialDocument document = session->document();
    std::optional<ProcurementCvrDestination> destination;
    try {
        auto ask = m_services.selectCvrDestination;
        destination = co_await ask(this, document, shown);
    } catch (const std::exception &error) {
        // The error can arrive after the page has gone; only a page that still exists can show it.
        if (self) {
            showTransientMessage(this, failureMessage(error));
        }
        co_return;
    }
    if (!self || session->isClosed()) {
        co_return;
    }
    // Cancelling leaves the session as it was, so the layout signature is unchanged and no session
    // change would redraw the control. The rebuild has to be asked for directly.
    if (!destination) {
        rebuild(); // the status control shows the row's status again
        co_return;
    }
    // Passes the id and not the copied row, so the order is placed on the row as it is now.
    session->placeOrder(rowId, *destination);
}

} // namespace pellorin::procurement
