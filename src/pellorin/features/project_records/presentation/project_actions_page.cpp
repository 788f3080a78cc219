/*
 * Shows one section of a project's records with its top bar and exports, and follows the project
 * and its records through container subscriptions. New data and changed choices lead to rebuild(),
 * which first tries to hand fresh inputs to the snag overview, register or gallery on screen and
 * lays out a new frame only when that is refused. Keys stored when those views were built tell
 * whether the surrounding frame still fits. Callbacks from inside the content that cause a redraw
 * are queued, so that the widget which sent them is not replaced during its own handler. Exports,
 * edits and deletions run as detached coroutines.
 */
#include "features/project_records/presentation/project_actions_page.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/drawing_register.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_sections.h"
#include "model/records/domain/register_exports.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "features/project_records/presentation/photo_evidence_gallery.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/register_export_runs.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "features/project_records/presentation/site_survey_overview.h"
#include "features/project_records/presentation/snag_overview.h"
#include "shared/kit/dialogs.h"
#include "routing/location.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/shown_state.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

// Gives an empty string when the location has no query or the key is not in it. For
// "/projects/7/actions?from=notifications" and the key "from" the result is "notifications".
QString queryValue(const QString &location, const QString &key) {
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    if (mark < 0) {
        return QString();
    }
    return QUrlQuery(location.mid(mark + 1)).queryItemValue(key, QUrl::FullyDecoded);
}

PellorinButton *topButton(const QString &name, const QString &label, const QString &tooltip, int width,
                          const QString &symbol = {}) {
    PellorinButton *button = outlinedButton(label, symbol);
    // topBarButton() finds buttons by this name, so renaming one breaks that lookup.
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setFixedWidth(width);
    return button;
}

// Two record lists that the register would show alike: the same records, field for field, in the
// same order.
bool showsSameRecords(const QList<ProjectActionItem> &a, const QList<ProjectActionItem> &b) {
    // Given both ends of both lists, std::equal treats lists of different length as different. The
    // summary flag is compared beside the row, so a summary replaced by its full record counts as
    // a change.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const ProjectActionItem &left, const ProjectActionItem &right) {
            return left.summaryOnly == right.summaryOnly && left.toRowWithIdentity() == right.toRowWithIdentity();
        });
}

QWidget *centredSpinner() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(space::none, space::page * 2, space::none, space::page * 2);
    layout->addWidget(new PellorinSpinner, 0, Qt::AlignCenter);
    return box;
}

} // namespace

ProjectActionsPage::Services ProjectActionsPage::Services::standard() {
    Services services;
    services.checklistControl.create = [](ChecklistControlRequest request) {
        QWidget *context = request.context;
        return portOf(context, standardChecklistControlPort).create(std::move(request));
    };
    services.checklistControl.setEntries = [](QWidget *control, QList<ChecklistEntry> entries) {
        portOf(control, standardChecklistControlPort).setEntries(control, std::move(entries));
    };
    services.commands = [](QWidget *context) { return RecordCommands::Services::standard(context); };
    services.drawings = [](QWidget *context) { return DrawingCommands::Services::standard(context); };
    services.runExport = [](QWidget *context, RegisterExportRequest request) -> QCoro::Task<> {
        // The busy hooks are copied out before the request is moved into run(). The exports object
        // lives in the coroutine's frame and so lasts until the awaited run has ended.
        RegisterBusyFlag busy{request.isBusy, request.setBusy};
        RegisterExports exports(context, RegisterExportServices::standard(context), std::move(busy));
        co_await exports.run(std::move(request));
    };
    // Without a navigation object the location is empty, which fromNotifications() reads as not
    // having come from there.
    services.currentLocation = [] {
        AppNavigation *navigation = AppNavigation::current();
        return navigation ? navigation->location() : QString();
    };
    services.navigate = [](const QString &location) {
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->go(location);
        }
    };
    return services;
}

ProjectActionsPage::ProjectActionsPage(Options options, QWidget *parent)
    : ProjectActionsPage(std::move(options), Services::standard(), parent) { }

ProjectActionsPage::ProjectActionsPage(Options options, Services services, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("ProjectActionsPage"));
    // The command objects are built right here, so a missing factory is replaced by the standard
    // one. The other hooks may stay empty; each is tested where it is used.
    if (!m_services.commands) {
        m_services.commands = [](QWidget *context) { return RecordCommands::Services::standard(context); };
    }
    m_commands = std::make_unique<RecordCommands>(this, m_services.commands(this));
    if (!m_services.drawings) {
        m_services.drawings = [](QWidget *context) { return DrawingCommands::Services::standard(context); };
    }
    m_drawings = std::make_unique<DrawingCommands>(this, m_services.drawings(this));
    if (m_options.initialSection) {
        // The label is passed through the section lookup because later code compares
        // m_sectionLabel with fixed section names.
        m_sectionLabel = records::recordSectionForLabel(*m_options.initialSection).label;
    }
    // A project handed in by the caller is shown directly, and follow() then sets up no project
    // subscription.
    if (m_options.project) {
        m_project = state::AsyncValue<Project>::data(*m_options.project);
    }
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    // Drawn once before the container is attached, so there is a frame on screen whatever the data
    // is doing.
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

// Closed before the members are destroyed, so that no update calls back into a page that is being
// taken down.
ProjectActionsPage::~ProjectActionsPage() {
    m_projectSubscription.close();
    m_recordsSubscription.close();
}

void ProjectActionsPage::follow(state::ProviderContainer &container) {
    m_container = &container;
    if (!m_options.project) {
        m_projectSubscription = container.listen(
            projectScreenProvider(m_options.projectId), this,
            [this](const state::AsyncValue<Project> &project) {
                // The comparison has to come before the assignment below, since it needs the value
                // on screen as well as the new one.
                const bool same = state::showsSame(m_project, project, [](const Project &a, const Project &b) {
                    return a.toCacheJson() == b.toCacheJson();
                });
                m_project = project;
                // A refresh that brought back the project shown leaves the page as it is.
                if (!same) {
                    rebuild();
                }
            },
            true);
    }
    followRecords();
}

// Subscribes to the provider that suits the current section: a paged photo log for Photo Evidence,
// the plain record list for the others. It has to run again when the section crosses between the
// two or when the photo page size changes, because that size is part of the provider's key.
void ProjectActionsPage::followRecords() {
    if (!m_container) {
        return;
    }
    // The old subscription goes first, so a late value from the provider being left cannot
    // overwrite the new one's records.
    m_recordsSubscription.close();
    // Dropping the old value also makes both in-place refreshes decline, so the next rebuild()
    // lays out the waiting state instead of leaving the former provider's records on screen.
    m_records = state::AsyncValue<QList<ProjectActionItem>>::loading();
    const auto onRecords = [this](const state::AsyncValue<QList<ProjectActionItem>> &records) {
        const bool same = state::showsSame(m_records, records, showsSameRecords);
        m_records = records;
        // The refresh pulse reads the records again every few seconds: a redraw when nothing changed
        // would throw away the rows with the scroll position, the focus and the open popups.
        if (!same) {
            rebuild();
        }
    };
    if (m_sectionLabel == QLatin1String("Photo Evidence")) {
        m_recordsSubscription = m_container->listen(
            projectPhotoLogItemsProvider(std::make_pair(m_photoPageSize, m_options.projectId)), this, onRecords, true);
    } else {
        m_recordsSubscription =
            m_container->listen(projectActionItemsProvider(m_options.projectId), this, onRecords, true);
    }
}

// Read from the location at each call instead of being stored, so a rebuild sees where the app
// stands now. The answer is part of the keys that guard the in-place refreshes.
bool ProjectActionsPage::fromNotifications() const {
    return m_services.currentLocation &&
           queryValue(m_services.currentLocation(), QStringLiteral("from")) == QLatin1String("notifications");
}

// Decides the wording of both back controls: label and tooltip for the top bar button, frameLabel
// for the frame. Coming from Notifications takes precedence over a return path in the wording. A
// return path of "/pre-construction/4" alone gives "Pre-construction", width 200 and "Back to
// Pre-construction".
ProjectActionsPage::BackControl ProjectActionsPage::backControlFor(bool fromNotifications,
                                                                   const std::optional<QString> &returnPath,
                                                                   const QString &sectionLabel) {
    const bool fromPipeline = returnPath && returnPath->startsWith(QLatin1String("/pre-construction"));
    BackControl control;
    if (fromNotifications) {
        control.label = QStringLiteral("Notifications");
        control.tooltip = QStringLiteral("Return to Notifications.");
        control.frameLabel = QStringLiteral("Back to Notifications");
    } else if (fromPipeline) {
        control.label = QStringLiteral("Pre-construction");
        control.tooltip = QStringLiteral("Return to Pre-construction.");
    } else {
        control.label = QStringLiteral("Overview");
        control.tooltip = QStringLiteral("Return to the project overview.");
    }
    control.width = fromPipeline ? 200 : (fromNotifications ? 180 : 156);
    // With neither Notifications nor a return path, frameLabel keeps its default.
    if (!fromNotifications && returnPath) {
        control.frameLabel = fromPipeline ? QStringLiteral("Back to Pre-construction")
                             : sectionLabel == QLatin1String("Snag List")
                                 ? QStringLiteral("Back to snag list breakdown")
                                 : QStringLiteral("Back to actions breakdown");
    }
    return control;
}

// Searches the frame now on screen and gives null before there is one. A full rebuild replaces the
// buttons, so a pointer from here should not be kept across one.
QPushButton *ProjectActionsPage::topBarButton(const QString &objectName) const {
    return m_shell ? m_shell->findChild<QPushButton *>(objectName) : nullptr;
}

void ProjectActionsPage::selectSection(const QString &label) {
    const QString before = m_sectionLabel;
    m_sectionLabel = records::recordSectionForLabel(label).label;
    // Open days belong to the section they were opened in. Choosing the section already shown
    // keeps them.
    if (m_sectionLabel != before) {
        m_expandedDays.clear();
    }
    const bool photo = m_sectionLabel == QLatin1String("Photo Evidence");
    // The provider is changed only when Photo Evidence is entered or left. Going from "All" to
    // "Snag List" reuses the records already loaded, while going from "All" to "Photo Evidence"
    // starts loading again.
    if (photo != (before == QLatin1String("Photo Evidence"))) {
        followRecords();
    }
    rebuild();
}

// The filter is part of registerKey(), so a new one gives register sections a new frame. The snag
// overview's key leaves it out, and that view takes the newly filtered records in place.
void ProjectActionsPage::setWorkflowFilter(const QString &filter) {
    m_workflowFilter = filter;
    rebuild();
}

// Raises the limit by 200, for example from 200 to 400, and listens again under the new size. The
// photo list passes through its loading state on the way, since followRecords() resets the
// records.
void ProjectActionsPage::loadMorePhotos() {
    m_photoPageSize += 200;
    if (m_sectionLabel == QLatin1String("Photo Evidence")) {
        followRecords();
    }
    rebuild();
}

// Adds the page's busy hooks to the request and starts it without waiting. Without an export
// service the call does nothing.
void ProjectActionsPage::runExport(RegisterExportRequest request) {
    if (!m_services.runExport) {
        return;
    }
    const QPointer<ProjectActionsPage> self(this);
    // The export can outlast the page, so both hooks go through a guarded pointer; a page that is
    // gone reads as not busy.
    request.isBusy = [self] { return self && self->m_busy; };
    request.setBusy = [self](bool busy) {
        if (self && self->m_busy != busy) {
            // The busy flag is part of snagShellKey() and, through it, of registerKey(). The
            // redraw queued here therefore fails the in-place check and builds a new top bar with
            // the right label and enabled state.
            self->m_busy = busy;
            // Redrawn once the click that started the export has been handled.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) {
                        self->rebuild();
                    }
                },
                Qt::QueuedConnection);
        }
    };
    // The lambda captures nothing and takes what it needs as parameters. Coroutine parameters are
    // kept in the coroutine's frame, whereas captures would vanish with this temporary lambda at
    // the first suspension.
    async::detach(
        [](QPointer<ProjectActionsPage> page, Services services, RegisterExportRequest request) -> QCoro::Task<> {
            try {
                co_await services.runExport(page, std::move(request));
            } catch (const std::exception &) {
                // The failure is shown on the page itself, so it is dropped when the page has been
                // closed or hidden in the meantime.
                if (page && page->isVisible()) {
                    showTransientMessage(page, failureMessage(std::current_exception()));
                }
            }
        }(self, m_services, std::move(request)),
        this, lcRecords);
}

// The commands carry a copy of the record list as it is now, so registerInputs() and the snag
// refresh ask for new ones whenever records change. They also hold a plain pointer to the page's
// command object and must not be called after the page is gone.
RecordRowCommands ProjectActionsPage::rowCommands(const Project &project) {
    const QList<ProjectActionItem> all = m_records.valuePtr() ? *m_records.valuePtr() : QList<ProjectActionItem>();
    RecordCommands *commands = m_commands.get();
    RecordRowCommands row;
    row.edit = [commands, project, all](const ProjectActionItem &record) {
        async::detach(commands->showEditDialog(project, record, all), QCoreApplication::instance(), lcRecords);
    };
    row.remove = [commands, all](const ProjectActionItem &record) {
        async::detach(commands->deleteItem(record, all), QCoreApplication::instance(), lcRecords);
    };
    row.changeStatus = [commands](const ProjectActionItem &record, const QString &status) {
        async::detach(commands->changeStatus(record, status), QCoreApplication::instance(), lcRecords);
    };
    return row;
}

// Builds the buttons for the current section, without parents, for the frame that rebuild()
// creates. Those that export stay disabled until records have loaded; the back button works from
// the start.
QList<QWidget *> ProjectActionsPage::topBarControls(const Project &project, bool notifications) {
    const QString label = m_sectionLabel;
    const bool loaded = m_records.valuePtr() != nullptr;
    const bool photo = label == QLatin1String("Photo Evidence");
    const bool diary = label == QLatin1String("Daily Site Diary");
    const bool snagOrSurvey = label == QLatin1String("Snag List") || label == QLatin1String("Site Survey");
    QList<QWidget *> controls;

    const BackControl back = backControlFor(notifications, m_options.returnPath, label);
    PellorinButton *backButton =
        topButton(QStringLiteral("records-back"), back.label, back.tooltip, back.width, QStringLiteral("arrow_back"));
    // A back handler from the options comes first, then the return path, then the project's own
    // page.
    connect(backButton, &QPushButton::clicked, this, [this] {
        if (m_options.onBack) {
            m_options.onBack();
        } else if (m_services.navigate) {
            m_services.navigate(m_options.returnPath.value_or(QStringLiteral("/projects/") + m_options.projectId));
        }
    });
    controls << backButton;

    // The records as they are when a button is pressed: a refresh lays new records over the register
    // and keeps this bar.
    const auto current = [this] { return m_records.valuePtr() ? *m_records.valuePtr() : QList<ProjectActionItem>(); };
    // Project and label are fixed when the bar is built, while the full record list is fetched
    // through current() at the moment of the press.
    const auto request = [project, current, label](RegisterExportRequest::Kind kind, QList<ProjectActionItem> records) {
        RegisterExportRequest made;
        made.kind = kind;
        made.project = project;
        made.records = std::move(records);
        made.allRecords = current();
        made.sectionLabel = label;
        return made;
    };
    // Snag lists and survey reports have their own PDF action for each group in their overviews,
    // so these two sections get no general PDF button.
    if (!snagOrSurvey) {
        const QString text = m_busy  ? QStringLiteral("Creating...")
                             : photo ? QStringLiteral("Date range PDF")
                             : diary ? QStringLiteral("Collated diary")
                                     : QStringLiteral("PDF");
        const QString tooltip =
            photo   ? QStringLiteral("Choose an inclusive date range and create one collated Photo Log PDF.")
            : diary ? QStringLiteral("Choose an inclusive date range and create one collated Daily Site Diary PDF, "
                                     "split into dated diary records.")
                    : QStringLiteral("Download the action register as a branded PDF report.");
        PellorinButton *pdf = topButton(QStringLiteral("records-pdf"), text, tooltip, photo || diary ? 178 : 120);
        // Among the export buttons in this bar this is the one that also reacts to a running
        // export, both in its text and by being disabled.
        pdf->setEnabled(loaded && !m_busy);
        const auto kind = photo   ? RegisterExportRequest::Kind::photoLogRange
                          : diary ? RegisterExportRequest::Kind::collatedDiary
                                  : RegisterExportRequest::Kind::sectionPdf;
        // The section's records are picked out at the press, so they come from the same current
        // list as allRecords.
        connect(pdf, &QPushButton::clicked, this, [this, request, kind, current, label] {
            runExport(request(kind, records::itemsForSection(current(), records::recordSectionForLabel(label))));
        });
        controls << pdf;
    }
    if (label == QLatin1String("All")) {
        PellorinButton *collated = topButton(
            QStringLiteral("records-collated-diary"), QStringLiteral("Collated diary"),
            QStringLiteral(
                "Choose an inclusive date range and create one collated Daily Site Diary PDF without photos."),
            178);
        collated->setEnabled(loaded);
        // No section records are passed here. The request still carries the complete list in
        // allRecords.
        connect(collated, &QPushButton::clicked, this,
                [this, request] { runExport(request(RegisterExportRequest::Kind::collatedDiary, {})); });
        controls << collated;
    }
    if (!snagOrSurvey && !photo) {
        PellorinButton *rfi = topButton(QStringLiteral("records-rfi-link"), QStringLiteral("RFI link"),
                                        QStringLiteral("Copy a client-only review link for open RFIs."), 120);
        PellorinButton *action = topButton(QStringLiteral("records-action-link"), QStringLiteral("Action link"),
                                           QStringLiteral("Copy a client-only review link for open actions."), 138);
        rfi->setEnabled(loaded);
        action->setEnabled(loaded);
        connect(rfi, &QPushButton::clicked, this,
                [this, request] { runExport(request(RegisterExportRequest::Kind::rfiLink, {})); });
        connect(action, &QPushButton::clicked, this,
                [this, request] { runExport(request(RegisterExportRequest::Kind::actionLink, {})); });
        controls << rfi << action;
    }
    PellorinButton *csv = topButton(QStringLiteral("records-csv"), QStringLiteral("CSV"),
                                    QStringLiteral("Download a spreadsheet-ready CSV action register."), 104);
    csv->setEnabled(loaded);
    // The records as they are when pressed: the Snag List section keeps its top bar across refreshes.
    connect(csv, &QPushButton::clicked, this, [this, project, label] {
        const QList<ProjectActionItem> now = m_records.valuePtr() ? *m_records.valuePtr() : QList<ProjectActionItem>();
        RegisterExportRequest made;
        made.kind = RegisterExportRequest::Kind::csv;
        made.project = project;
        made.records = records::itemsForSection(now, records::recordSectionForLabel(label));
        made.allRecords = now;
        made.sectionLabel = label;
        runExport(std::move(made));
    });
    controls << csv;
    return controls;
}

// Brings the screen in line with the page's state. Each refresh answers true once it has passed
// the new data to the view on screen, and then nothing is left to do. A false from both leads to a
// new frame and body, with the old scroll position carried over.
void ProjectActionsPage::rebuild() {
    if (refreshSnagOverview() || refreshRegister()) {
        return;
    }
    // Cleared before the new body is made, because buildContent() sets just the pointers its
    // section uses. One left over would let the next refresh write into a view of the old frame.
    m_snagOverview.clear();
    m_register.clear();
    m_gallery.clear();
    m_tabs.clear();
    m_commandBar.clear();
    int scrolled = 0;
    if (m_shell && m_shell->scrollArea()) {
        scrolled = m_shell->scrollArea()->verticalScrollBar()->value();
    }
    DesktopPortalShell::Options frame;
    QWidget *body = nullptr;
    const bool notifications = fromNotifications();
    if (const Project *project = m_project.valuePtr()) {
        const QString label = m_sectionLabel;
        const QString id = project->id;
        if (label == QLatin1String("Snag List")) {
            frame.title = QStringLiteral("Snag List");
            frame.subtitle = project->projectName + QStringLiteral(" / Snags, drawings, owners and close-out");
            frame.currentRoute = QStringLiteral("/projects/") + id + QStringLiteral("/snag-list");
        } else if (label == QLatin1String("Site Survey")) {
            frame.title = QStringLiteral("Site Survey");
            frame.subtitle =
                project->projectName + QStringLiteral(" / Survey photos, dimensions / quantities and plan locations");
            frame.currentRoute = QStringLiteral("/projects/") + id + QStringLiteral("/site-survey");
        } else if (label == QLatin1String("Photo Evidence")) {
            frame.title = QStringLiteral("Photo Log");
            frame.subtitle =
                project->projectName + QStringLiteral(" / Project photo evidence grouped by date and record");
            frame.currentRoute = QStringLiteral("/projects/") + id + QStringLiteral("/photo-log");
        } else {
            // The remaining sections, such as "All" and "Daily Site Diary", share one title and
            // route; the tabs in the body tell them apart.
            frame.title = QStringLiteral("Site Notes");
            frame.subtitle =
                project->projectName + QStringLiteral(" / Daily Site Diary, meeting notes, RFIs and actions");
            frame.currentRoute = QStringLiteral("/projects/") + id + QStringLiteral("/actions");
        }
        frame.projectId = id;
        frame.projectName = project->projectName;
        frame.actions = topBarControls(*project, notifications);
        body = buildBody(*project);
    } else {
        frame.title = QStringLiteral("Project Records");
        frame.currentRoute = QStringLiteral("/dashboard");
        // An error matters only on this branch: while a project value is present, the page goes on
        // showing it.
        if (m_project.hasError()) {
            frame.subtitle = QStringLiteral("This project could not be loaded.");
            auto *message = new QLabel(
                QStringLiteral("Unable to open this project. Please go back to the dashboard and reopen it."));
            message->setObjectName(QStringLiteral("records-project-error"));
            message->setWordWrap(true);
            body = new PortalPanel(message, insets::panel);
        } else {
            frame.subtitle = QStringLiteral("Loading project notes and actions.");
            body = centredSpinner();
        }
    }
    const BackControl back = backControlFor(notifications, m_options.returnPath, m_sectionLabel);
    frame.homeRoute = QStringLiteral("/dashboard");
    frame.backRoute = m_options.returnPath;
    frame.backTooltip = back.frameLabel;
    frame.onBack = m_options.onBack;
    frame.scrollable = true;

    auto *shell = new DesktopPortalShell(std::move(frame), body);
    if (m_shell) {
        // The new frame starts at the size of the one it replaces: laid out first at a new child's
        // default size, the section tabs stacked in one narrow column and pushed the page down for
        // a moment, under the pointer.
        shell->setGeometry(m_shell->geometry());
        m_host->replaceWidget(m_shell, shell);
        // Deletion is deferred because the redraw may have started in a handler of a widget inside
        // the old frame. Hiding it keeps it out of sight until the event loop removes it.
        m_shell->deleteLater();
        m_shell->hide();
    } else {
        m_host->addWidget(shell);
    }
    m_shell = shell;
    // The scroll bar limits the value to its own range, so the former position is restored as far
    // as the new content allows.
    if (scrolled > 0 && m_shell->scrollArea()) {
        m_shell->scrollArea()->verticalScrollBar()->setValue(scrolled);
    }
}

// Records that are present win over an error, so a failed reload that still carries a value leaves
// the list on screen. The spinner is left for the case with neither.
QWidget *ProjectActionsPage::buildBody(const Project &project) {
    if (const QList<ProjectActionItem> *records = m_records.valuePtr()) {
        return buildContent(project, *records);
    }
    if (m_records.hasError()) {
        return actionsError(QStringLiteral("Site Notes could not be loaded."), m_records.errorMessage(), [this] {
            if (!m_container) {
                return;
            }
            // The retry must name the same provider, including the page size, that followRecords()
            // listens to; invalidating another one would not reload what is shown.
            if (m_sectionLabel == QLatin1String("Photo Evidence")) {
                m_container->invalidate(
                    projectPhotoLogItemsProvider(std::make_pair(m_photoPageSize, m_options.projectId)));
            } else {
                m_container->invalidate(projectActionItemsProvider(m_options.projectId));
            }
        });
    }
    return centredSpinner();
}

// Puts the section together from top to bottom: checklist control, command bar, tabs, then the
// view for the section. The unfiltered list feeds the counts and the checklist, the filtered list
// the view itself.
QWidget *ProjectActionsPage::buildContent(const Project &project, const QList<ProjectActionItem> &all) {
    const records::RecordSection &section = records::recordSectionForLabel(m_sectionLabel);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("records-content"));
    applyActionFormTheme(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    if (m_services.checklistControl.create) {
        // The key ties the checklist control to its section. While the key stays the same, the
        // existing control is kept across rebuilds and just receives new entries; another section
        // gets a new control.
        const QString sheetKey = QStringLiteral("records:") + section.label;
        QList<ChecklistEntry> entries;
        for (const ProjectActionItem &record : records::itemsForSection(all, section)) {
            entries.append(ChecklistEntry{record.id, record.title, record.category});
        }
        if (m_checklist && m_checklistKey == sheetKey) {
            if (m_services.checklistControl.setEntries) {
                m_services.checklistControl.setEntries(m_checklist, entries);
            }
        } else {
            delete m_checklist;
            ChecklistControlRequest request;
            request.context = this;
            request.workspaceId = project.workspaceId.value_or(QString());
            request.sheetKey = sheetKey;
            request.currentEntries = entries;
            const QPointer<ProjectActionsPage> page(this);
            request.importEntries = [page](QList<ChecklistEntry> chosen) -> QCoro::Task<> {
                // The pointer is copied into the coroutine's own frame, because the capture
                // belongs to the function object, which may be gone while the import is waiting.
                const QPointer<ProjectActionsPage> target = page;
                if (target) {
                    co_await target->importChecklistEntries(std::move(chosen));
                }
            };
            m_checklist = m_services.checklistControl.create(std::move(request));
            m_checklistKey = sheetKey;
        }
        if (m_checklist) {
            // Adding the kept control moves it from the old frame to the new content. That has to
            // happen before rebuild() schedules the old frame for deletion, or the control would
            // be deleted with it.
            column->addWidget(m_checklist);
        }
    }

    const QList<ProjectActionItem> filtered = records::filteredItems(all, m_sectionLabel, m_workflowFilter);
    const bool photo = section.label == QLatin1String("Photo Evidence");
    // The snag and survey overviews carry their own heading and counts.
    const bool overview = section.label == QLatin1String("Snag List") || section.label == QLatin1String("Site Survey");
    if (!overview) {
        // The figures are computed for the whole site notes register and do not depend on the
        // chosen section or filter.
        m_commandBar = actionCommandBar(project.projectName,
                                        records::ActionMetrics::forSection(all, records::siteNotesRegister()));
        column->addWidget(m_commandBar);
    }
    if (!photo && !overview) {
        m_tabs = new RecordSectionTabs(
            records::siteNotesRecordSections(), section.label, all, [this](const records::RecordSection &chosen) {
                // Choosing a section can replace the tabs that are reporting the choice, so the
                // change waits for the event loop. The label is copied, as the section reference
                // need not last that long.
                QMetaObject::invokeMethod(
                    this, [this, label = chosen.label] { selectSection(label); }, Qt::QueuedConnection);
            });
        column->addWidget(m_tabs);
    }
    // Made for each section because the views share parts of it: the overviews take the row
    // commands, the gallery the day export, and the register the whole set.
    ActionRegister::Inputs inputs = registerInputs(project, all, filtered);
    if (section.label == QLatin1String("Snag List")) {
        column->addWidget(snagOverview(project, all, filtered, inputs.commands));
    } else if (section.label == QLatin1String("Site Survey")) {
        column->addWidget(siteSurveyOverview(project, all, filtered, inputs.commands));
    } else if (photo) {
        auto *gallery = new PhotoEvidenceGallery(galleryInputs(all, filtered, inputs.exportDay));
        column->addWidget(gallery);
        m_gallery = gallery;
        // Stored together with the view it describes. refreshRegister() compares it with a new key
        // before it reuses the gallery.
        m_registerShell = registerKey(project);
    } else {
        auto *registerList = new ActionRegister(std::move(inputs));
        registerList->setObjectName(QStringLiteral("records-register"));
        column->addWidget(registerList);
        m_register = registerList;
        m_registerShell = registerKey(project);
    }
    // Takes up the spare height, so that short content stays at the top.
    column->addStretch(1);
    return content;
}

// Used for the first build and for each refresh, so a register updated in place gets the same set
// of callbacks as a new one, with the newer records captured in them.
ActionRegister::Inputs ProjectActionsPage::registerInputs(const Project &project, const QList<ProjectActionItem> &all,
                                                          const QList<ProjectActionItem> &filtered) {
    const records::RecordSection &section = records::recordSectionForLabel(m_sectionLabel);
    ActionRegister::Inputs inputs;
    inputs.records = filtered;
    inputs.section = section;
    inputs.workflowFilter = m_workflowFilter;
    inputs.setWorkflowFilter = [this](const QString &filter) {
        QMetaObject::invokeMethod(
            this, [this, filter] { setWorkflowFilter(filter); }, Qt::QueuedConnection);
    };
    inputs.commands = rowCommands(project);
    inputs.expandedDays = m_expandedDays;
    // The page records the open days without a redraw. They come back through expandedDays when a
    // register is next given its inputs.
    inputs.onExpandedChanged = [this](const QDate &day, bool open) {
        if (open) {
            m_expandedDays.insert(day);
        } else {
            m_expandedDays.remove(day);
        }
    };
    const QString sectionLabel = section.label;
    // The export uses the records these inputs were made from, and a refresh replaces the callback
    // together with them. The title is derived from the day's section label, so the label has to
    // be set first.
    inputs.exportDay = [this, project, all, sectionLabel](const QDate &day,
                                                          const QList<ProjectActionItem> &dayRecords) {
        RegisterExportRequest request;
        request.kind = RegisterExportRequest::Kind::dayPdf;
        request.project = project;
        request.records = dayRecords;
        request.allRecords = all;
        request.sectionLabel = registerexport::dayExportSection(sectionLabel, dayRecords);
        request.title = registerexport::dayExportTitle(request.sectionLabel);
        request.fileNameSuffix = day.toString(QStringLiteral("yyyy-MM-dd"));
        request.day = day;
        runExport(std::move(request));
    };
    return inputs;
}

PhotoEvidenceGallery::Inputs ProjectActionsPage::galleryInputs(const QList<ProjectActionItem> &all,
                                                               const QList<ProjectActionItem> &filtered,
                                                               RecordDayExport exportDay) {
    PhotoEvidenceGallery::Inputs gallery;
    gallery.records = filtered;
    gallery.onExportDay = std::move(exportDay);
    const qsizetype withPhotos = std::count_if(
        all.cbegin(), all.cend(), [](const ProjectActionItem &record) { return !record.photoUrls.isEmpty(); });
    // More photos are offered once the records with photos fill the current limit. With a limit of
    // 200, a count of 199 gives no button and 200 gives one, even if nothing further exists.
    if (withPhotos >= m_photoPageSize) {
        gallery.onLoadMore = [this] {
            QMetaObject::invokeMethod(
                this, [this] { loadMorePhotos(); }, Qt::QueuedConnection);
        };
    }
    return gallery;
}

// Extends the snag key with section and filter, so changing either calls for a new frame. The
// separator character keeps neighbouring parts from running together: "ab" with "c" and "a" with
// "bc" give different keys.
QString ProjectActionsPage::registerKey(const Project &project) const {
    return snagShellKey(project) + QLatin1Char('\x1f') + m_sectionLabel + QLatin1Char('\x1f') + m_workflowFilter;
}

bool ProjectActionsPage::refreshRegister() {
    // A refresh of a register section gives the register on screen its new records, which it lays
    // over what it shows: the frame, the scroll position, the open days and the unchanged rows stay.
    const Project *project = m_project.valuePtr();
    const QList<ProjectActionItem> *all = m_records.valuePtr();
    // A missing view, missing data or a changed key sends rebuild() on to the full layout.
    if ((!m_register && !m_gallery) || !project || !all || registerKey(*project) != m_registerShell) {
        return false;
    }
    const QList<ProjectActionItem> filtered = records::filteredItems(*all, m_sectionLabel, m_workflowFilter);
    ActionRegister::Inputs inputs = registerInputs(*project, *all, filtered);
    if (m_gallery) {
        // The view can turn down the new inputs as well, and a false from it also ends in a full
        // layout.
        if (!m_gallery->setInputs(galleryInputs(*all, filtered, inputs.exportDay))) {
            return false;
        }
    } else if (!m_register->setInputs(std::move(inputs))) {
        return false;
    }
    const records::RecordSection &section = records::recordSectionForLabel(m_sectionLabel);
    if (m_checklist && m_services.checklistControl.setEntries) {
        QList<ChecklistEntry> entries;
        for (const ProjectActionItem &record : records::itemsForSection(*all, section)) {
            entries.append(ChecklistEntry{record.id, record.title, record.category});
        }
        m_services.checklistControl.setEntries(m_checklist, entries);
    }
    if (m_tabs) {
        // The tabs stay in place here, so their counts have to be updated separately from the
        // register.
        m_tabs->setCounts(*all);
    }
    if (m_commandBar && m_commandBar->parentWidget() && m_commandBar->parentWidget()->layout()) {
        QWidget *bar = actionCommandBar(project->projectName,
                                        records::ActionMetrics::forSection(*all, records::siteNotesRegister()));
        // replaceWidget() hands back the layout item of the old bar, which now belongs to the
        // caller. Deleting that item does not delete the bar itself, so the next line does.
        delete m_commandBar->parentWidget()->layout()->replaceWidget(m_commandBar, bar);
        delete m_commandBar;
        m_commandBar = bar;
    }
    return true;
}

// Builds everything the snag overview needs, for its creation and for each later refresh. The
// callbacks hold the record list of that moment, so they have to be made anew when the records
// change.
DesktopSnagOverview::Inputs ProjectActionsPage::snagOverviewInputs(const Project &project,
                                                                   const QList<ProjectActionItem> &all,
                                                                   const QList<ProjectActionItem> &snags,
                                                                   RecordRowCommands commands) {
    const auto request = [project, all](RegisterExportRequest::Kind kind, const records::DesktopSnagListGroup &group) {
        RegisterExportRequest made;
        made.kind = kind;
        made.project = project;
        made.records = group.records;
        made.allRecords = all;
        made.sectionLabel = QStringLiteral("Snag List");
        made.snagList = group;
        return made;
    };
    DesktopSnagOverview::Inputs inputs;
    inputs.snags = snags;
    inputs.selectedKey = m_selectedSnagList;
    inputs.rowCommands = std::move(commands);
    inputs.openList = [this](const QString &key) {
        // The selected list is not part of snagShellKey(), so opening or closing one normally
        // updates the overview in place, with the new selection passed as selectedKey.
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                m_selectedSnagList = key;
                rebuild();
            },
            Qt::QueuedConnection);
    };
    inputs.closeList = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_selectedSnagList.reset();
                rebuild();
            },
            Qt::QueuedConnection);
    };
    inputs.pdf = [this, request](const records::DesktopSnagListGroup &group) {
        RegisterExportRequest made = request(RegisterExportRequest::Kind::sectionPdf, group);
        made.title = registerexport::snagListDisplayLabel(group);
        made.fileNameSuffix = group.key;
        runExport(std::move(made));
    };
    inputs.clientLink = [this, request](const records::DesktopSnagListGroup &group) {
        runExport(request(RegisterExportRequest::Kind::snagClientLink, group));
    };
    inputs.tradeLink = [this, request](const records::DesktopSnagListGroup &group) {
        runExport(request(RegisterExportRequest::Kind::tradeLink, group));
    };
    inputs.deleteList = [this, project](const records::DesktopSnagListGroup &group) { deleteSnagList(project, group); };
    inputs.drawingPanel = [this, project, all] { return drawingPanel(project, records::DrawingShelf::snag, all); };
    // What the drawings panel shows: it is made again only when one of these changes.
    for (const ProjectActionItem &drawing : records::shelfDrawings(records::DrawingShelf::snag, all)) {
        // Each drawing adds its id, update time and a fingerprint of its row, so a changed row
        // shows up even when the time is the same. One separator stands between the parts and
        // another after each drawing.
        inputs.drawingsKey += drawing.id + QLatin1Char('\x1f') + drawing.updatedAt.toIsoUtc() + QLatin1Char('\x1f') +
                              actionValueFingerprint(QCborValue(drawing.toRowWithIdentity())) + QLatin1Char('\x1e');
    }
    return inputs;
}

QWidget *ProjectActionsPage::snagOverview(const Project &project, const QList<ProjectActionItem> &all,
                                          const QList<ProjectActionItem> &snags, RecordRowCommands commands) {
    auto *overview = new DesktopSnagOverview(snagOverviewInputs(project, all, snags, std::move(commands)));
    m_snagOverview = overview;
    // Stored along with the overview, so that refreshSnagOverview() can tell whether the frame
    // around it still fits.
    m_snagShell = snagShellKey(project);
    return overview;
}

// Collects what the frame around the overview depends on: project, busy state and whether the user
// came from Notifications. For project "7" named "Mill", idle and opened from elsewhere, the parts
// are 7, Mill, 0 and 0.
QString ProjectActionsPage::snagShellKey(const Project &project) const {
    return project.id + QLatin1Char('\x1f') + project.projectName + QLatin1Char('\x1f') + QString::number(int(m_busy)) +
           QLatin1Char('\x1f') + QString::number(int(fromNotifications()));
}

// A false answer leaves the work to refreshRegister() or the full layout. This section has neither
// command bar nor tabs, so the checklist and the overview are all there is to update.
bool ProjectActionsPage::refreshSnagOverview() {
    // A refresh of the Snag List section gives the overview on screen its new records, which it
    // lays over what it shows: the frame, the scroll position and the cards stay.
    const Project *project = m_project.valuePtr();
    const QList<ProjectActionItem> *all = m_records.valuePtr();
    if (!m_snagOverview || !project || !all || m_sectionLabel != QLatin1String("Snag List") ||
        snagShellKey(*project) != m_snagShell) {
        return false;
    }
    const records::RecordSection &section = records::recordSectionForLabel(m_sectionLabel);
    if (m_checklist && m_services.checklistControl.setEntries) {
        QList<ChecklistEntry> entries;
        // The checklist gets the section's records without the workflow filter, as in
        // buildContent(); the overview below gets the filtered ones.
        for (const ProjectActionItem &record : records::itemsForSection(*all, section)) {
            entries.append(ChecklistEntry{record.id, record.title, record.category});
        }
        m_services.checklistControl.setEntries(m_checklist, entries);
    }
    const QList<ProjectActionItem> filtered = records::filteredItems(*all, m_sectionLabel, m_workflowFilter);
    m_snagOverview->setInputs(snagOverviewInputs(*project, *all, filtered, rowCommands(*project)));
    return true;
}

void ProjectActionsPage::deleteSnagList(const Project &project, const records::DesktopSnagListGroup &group) {
    // The open list is deselected after the deletion, since its key would point at a list whose
    // records are gone.
    deleteRecordGroup(project.id, group.records, group.title, QStringLiteral("list"),
                      [](ProjectActionsPage *page) { page->m_selectedSnagList.reset(); });
}

// Shared by snag lists and survey reports, which differ in the word shown for the group and in the
// selection that is reset. The deletion is passed to the confirmation as a function, so nothing is
// removed by this call itself.
void ProjectActionsPage::deleteRecordGroup(const QString &projectId, const QList<ProjectActionItem> &records,
                                           const QString &title, const QString &kind,
                                           std::function<void(ProjectActionsPage *)> afterDelete) {
    const QPointer<ProjectActionsPage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    std::function<QCoro::Task<>()> deleteRecords = [container, projectId, records]() -> QCoro::Task<> {
        // Copied from the captures into the coroutine's frame, so the values last through the wait
        // even if the function object does not. The container is guarded too, as it may be gone by
        // the time the user confirms.
        const QPointer<state::ProviderContainer> scope = container;
        const QString id = projectId;
        const QList<ProjectActionItem> doomed = records;
        const auto repository = scope ? scope->read(projectActionItemsRepositoryProvider) : nullptr;
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await repository->deleteRecordsForProject(id, doomed);
    };
    async::detach(
        [](QPointer<ProjectActionsPage> page, int count, QString name, QString what,
           std::function<QCoro::Task<>()> remove, std::function<void(ProjectActionsPage *)> after) -> QCoro::Task<> {
            const bool deleted = co_await confirmDeleteProjectRecords(page, count, name, std::move(remove), what);
            // The page may have been closed while the confirmation was open. The deletion stands
            // either way; just the reset and the redraw are skipped.
            if (deleted && page && page->isVisible()) {
                // The selection is reset before the redraw, so the overview is not asked to show
                // the deleted group.
                after(page);
                page->rebuild();
            }
        }(self, int(records.size()), title, kind, std::move(deleteRecords), std::move(afterDelete)),
        QCoreApplication::instance(), lcRecords);
}

QCoro::Task<> ProjectActionsPage::importChecklistEntries(QList<ChecklistEntry> entries) {
    // The page can be destroyed during the waits below, so what is needed from it is copied first
    // and no member is used after the first suspension.
    const QPointer<state::ProviderContainer> container = m_container;
    const QString projectId = m_options.projectId;
    const std::optional<QString> workspaceId =
        m_project.valuePtr() ? m_project.valuePtr()->workspaceId : std::optional<QString>();
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // Asks for the plain record list whatever the section, because Photo Evidence leaves the page
    // holding the paged photo log instead.
    const QList<ProjectActionItem> existing = co_await container->future(projectActionItemsProvider(projectId));
    // A container lost during the wait ends the import quietly, whereas one that was missing from
    // the start is reported as an error.
    if (!container) {
        co_return;
    }
    const auto repository = container->read(projectActionItemsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const QList<ProjectActionItem> created =
        checklistImportRecords(existing, entries, projectId, workspaceId, Instant::now());
    // Records are created one after another. If the third creation throws, the first two remain,
    // the rest are not attempted and the error goes to the caller.
    for (const ProjectActionItem &record : created) {
        co_await repository->create(record);
    }
}

namespace {

// These tasks answer for a page that is gone. They have the same types as the real commands, so
// both sides of the conditionals in drawingPanel() match.
QCoro::Task<std::optional<ProjectActionItem>> noDrawing() { co_return std::nullopt; }
QCoro::Task<bool> notDeleted() { co_return false; }

} // namespace

QWidget *ProjectActionsPage::drawingPanel(const Project &project, records::DrawingShelf shelf,
                                          const QList<ProjectActionItem> &all) {
    // The dialog outlives this redraw of the page, so its commands read the page's records when they
    // run and do nothing once the page is gone.
    const QPointer<ProjectActionsPage> page(this);
    const auto records = [page] {
        return page && page->m_records.valuePtr() ? *page->m_records.valuePtr() : QList<ProjectActionItem>();
    };
    DrawingShelfActions actions;
    actions.add = [page, shelf, project, records] {
        return page ? page->m_drawings->add(shelf, project, records()) : noDrawing();
    };
    actions.rename = [page, shelf](ProjectActionItem drawing) {
        return page ? page->m_drawings->rename(shelf, std::move(drawing)) : noDrawing();
    };
    actions.remove = [page, shelf, records](ProjectActionItem drawing) {
        return page ? page->m_drawings->remove(shelf, std::move(drawing), records()) : notDeleted();
    };
    // The preview needs nothing from the page, only the widget it is opened over, so it has no
    // page guard.
    actions.preview = [](QWidget *where, QByteArray bytes, QString title) {
        async::detach(showActionImagePreview(where, std::move(bytes), std::move(title)), QCoreApplication::instance(),
                      lcRecords);
    };
    // The panel starts with the drawings in the list passed in, while its add and remove commands
    // fetch the current records when they run.
    return new DrawingShelfPanel(shelf, records::shelfDrawings(shelf, all), std::move(actions));
}

// This view has no refresh in place: it sets none of the pointers the refreshes look at, so each
// rebuild() makes a new one. The open report survives because its key is kept in the page and
// passed in again.
QWidget *ProjectActionsPage::siteSurveyOverview(const Project &project, const QList<ProjectActionItem> &all,
                                                const QList<ProjectActionItem> &surveys, RecordRowCommands commands) {
    DesktopSiteSurveyOverview::Inputs inputs;
    inputs.surveys = surveys;
    inputs.selectedKey = m_selectedSurveyReport;
    inputs.rowCommands = std::move(commands);
    inputs.openReport = [this](const QString &key) {
        // Queued because the redraw replaces this overview, which is still running the callback.
        // The key is captured by value and so outlasts the reference passed in.
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                m_selectedSurveyReport = key;
                rebuild();
            },
            Qt::QueuedConnection);
    };
    inputs.closeReport = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_selectedSurveyReport.reset();
                rebuild();
            },
            Qt::QueuedConnection);
    };
    // The captured list stays in step with the screen, since changed records bring a new overview
    // with new callbacks.
    inputs.pdf = [this, project, all](const records::SiteSurveyReportGroup &group) {
        RegisterExportRequest made;
        made.kind = RegisterExportRequest::Kind::sectionPdf;
        made.project = project;
        made.records = group.records;
        made.allRecords = all;
        made.sectionLabel = QStringLiteral("Site Survey");
        made.title = records::siteSurveyReportDisplayLabel(group);
        made.fileNameSuffix = group.key;
        runExport(std::move(made));
    };
    inputs.deleteReport = [this, project](const records::SiteSurveyReportGroup &group) {
        deleteSurveyReport(project, group);
    };
    inputs.drawingPanel = [this, project, all] {
        return drawingPanel(project, records::DrawingShelf::siteSurvey, all);
    };
    return new DesktopSiteSurveyOverview(std::move(inputs));
}

// Takes the same route as deleteSnagList() but resets the survey selection, so the next overview
// opens without the deleted report.
void ProjectActionsPage::deleteSurveyReport(const Project &project, const records::SiteSurveyReportGroup &group) {
    deleteRecordGroup(project.id, group.records, group.title, QStringLiteral("report"),
                      [](ProjectActionsPage *page) { page->m_selectedSurveyReport.reset(); });
}

} // namespace pellorin::project_records
