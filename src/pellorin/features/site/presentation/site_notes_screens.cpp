/*
 * Builds two project record screens, the site meeting notes and the reports, together with the
 * sheets that create a meeting report or a site visit. Records flow one way: a provider listener
 * hands the project's list to a retained widget, whose builder calls the screen's buildContent,
 * and each content tree works on its own copies of that list. User actions leave through
 * SiteNotesPort in detached coroutines, which hold guarded pointers because a widget can disappear
 * while they wait. The creation forms emit saved only once the port has returned a stored record,
 * and that signal closes their sheet. PDF previews and report packs also go through coroutines,
 * and several of them turn an exception into a message on the screen.
 */
#include "features/site/presentation/site_notes_screens.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/pdf/pdf_output.h"
#include "core/session/auth_state.h"
#include "core/widgets/clear_layout.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_record_detail.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_retained_records.h"
#include "features/site/presentation/site_sheet.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/programme_snapshots.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_notes.h"
#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/site_reports.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// Failures caught in this code are logged under this category, while detached tasks are started
// with lcSite. A failed create or delete is therefore found here and not under the task category.
Q_LOGGING_CATEGORY(lcSiteScreens, "pellorin.site.screens")

const QColor mutedText(siteRole::supportingText);

// Returns a widget without a parent and hands its layout back through `layout`, so the caller can
// fill it. The caller must place the widget in a layout or another owner, since nothing here keeps
// it. The margins are flush; the screens set their own outer margins afterwards.
QWidget *notesColumn(QVBoxLayout **layout, int spacing = 14) {
    auto *box = new QWidget;
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(insets::flush);
    (*layout)->setSpacing(spacing);
    return box;
}

// Makes the kind of box showInHolder expects. The vertical layout is part of that agreement,
// because showInHolder casts the box's layout without checking it.
QWidget *replaceableHolder() {
    auto *box = new QWidget;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(insets::flush);
    return box;
}

// Swaps the holder's content for `replacement`, or empties and hides the holder when it is null.
// Hiding keeps an empty holder from taking up a spacing gap in the form. The holder must have a
// QVBoxLayout, as replaceableHolder gives it, because the static_cast is unchecked.
void showInHolder(QWidget *holder, QWidget *replacement) {
    auto *inner = static_cast<QVBoxLayout *>(holder->layout());
    clearLayout(inner);
    if (replacement) {
        inner->addWidget(replacement);
    }
    holder->setVisible(replacement != nullptr);
}

// The opener of a record's detail over `context`.
std::function<void(const ProjectActionItem &)> detailOpener(QWidget *context, std::shared_ptr<SiteNotesPort> port) {
    // The returned function may be kept longer than the widget it opens over, so it holds a
    // QPointer and does nothing once that widget is gone. The port is shared by value and stays
    // alive with the function.
    QPointer<QWidget> at(context);
    return [at, port](const ProjectActionItem &record) {
        if (at) {
            async::detach(showRecordDetailSheet(at, port, record), QCoreApplication::instance(), lcSite);
        }
    };
}

// Puts the content in a page frame with a width limit and makes the result scroll. The screens
// here pass 820 and return this widget, so `content` is the inner part and not what the caller
// places.
QWidget *scrolled(QWidget *content, double maxWidth) {
    auto *screen = new QWidget;
    mobileScrollingScreen(screen, new MobilePageFrame(content, maxWidth));
    return screen;
}

// One figure with a coloured bar beside it, used for the totals above the meeting list and in a
// single meeting. The value is fixed at construction: a new count needs a new widget, which the
// screens get by rebuilding their content.
class MobileSiteReportStat : public QWidget {
public:
    MobileSiteReportStat(const QString &label, int value, QColor colour, const QString &name) {
        setObjectName(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::flush);
        auto *bar = new QFrame;
        bar->setFixedSize(4, 34);
        // QColor::name() gives the colour as #RRGGBB, so an alpha value in `colour` is not carried
        // into the style sheet. The radius of 2 is half the bar's width of 4, which rounds its
        // ends fully.
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour.name()));
        row->addWidget(bar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        texts->addWidget(sizedLabel(label, 11, QFont::Bold, QStringLiteral("secondary"), false));
        auto *number = sizedLabel(QString::number(value), 20, QFont::Black, QStringLiteral("primary"), false);
        number->setObjectName(QStringLiteral("statValue"));
        texts->addWidget(number);
        row->addLayout(texts, 1);
    }
};

// Builds one meeting's card. `onOpen` serves both the tappable heading and the menu entry, so the
// two routes cannot drift apart. The card calls both functions without testing them, so they must
// be set; the list passes wrappers that do their own checks. The connections use the card's own
// widgets as context and end with them.
QWidget *meetingCard(const ProjectActionItem &report, int notes, int carried, std::function<void()> onOpen,
                     std::function<void()> onDelete) {
    auto *card = new PanelFrame(site::mobilePanelDecoration());
    card->setObjectName(QStringLiteral("siteMeetingCard-") + report.id);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(space::groups, space::items, space::items, space::items);
    cardColumn->setSpacing(space::related);
    auto *top = new QHBoxLayout;
    auto *open = new MobileTapRow;
    open->setObjectName(QStringLiteral("siteMeetingOpen"));
    auto *openColumn = new QVBoxLayout(open);
    openColumn->setContentsMargins(insets::flush);
    auto *heading = sizedLabel(site::siteReportHeading(report), 18, QFont::Black, QStringLiteral("primary"), false);
    heading->setObjectName(QStringLiteral("siteMeetingHeading"));
    openColumn->addWidget(heading);
    auto *subline = sizedLabel(site::siteReportSubline(report), 12, QFont::Normal, QStringLiteral("secondary"));
    subline->setObjectName(QStringLiteral("siteMeetingSubline"));
    openColumn->addWidget(subline);
    QObject::connect(open, &MobileTapRow::clicked, open, [onOpen] { onOpen(); });
    top->addWidget(open, 1);
    top->addWidget(mobileDetailPill(report.raisedAt.calendarDate().toString(QStringLiteral("dd MMM"))), 0,
                   Qt::AlignTop);
    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("siteMeetingOptions"));
    menuButton->setToolTip(QStringLiteral("Meeting options"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    QObject::connect(menu->addAction(QStringLiteral("Open Meeting")), &QAction::triggered, menuButton,
                     [onOpen] { onOpen(); });
    QObject::connect(menu->addAction(QStringLiteral("Delete Meeting")), &QAction::triggered, menuButton,
                     [onDelete] { onDelete(); });
    menuButton->setMenu(menu);
    top->addWidget(menuButton, 0, Qt::AlignTop);
    cardColumn->addLayout(top);
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 6);
    // The client and author chips appear only when records::text yields a value, so a report
    // without those details shows no empty chip. The note count is shown even at zero, while the
    // open count below needs at least one.
    if (const std::optional<QString> client = records::text(report.ownerCompany)) {
        chips->addWidget(mobileSiteReportChip(QStringLiteral("Client: ") + *client));
    }
    if (const std::optional<QString> raiser = records::text(report.raisedBy)) {
        chips->addWidget(mobileSiteReportChip(QStringLiteral("By: ") + *raiser));
    }
    chips->addWidget(mobileSiteReportChip(site::noteCountText(notes)));
    if (carried > 0) {
        chips->addWidget(
            mobileSiteReportChip(QString::number(carried) + QStringLiteral(" open"), siteColour(siteRole::pending)));
    }
    cardColumn->addWidget(chipBox);
    return card;
}

// The wide form is a ready-made panel. The narrow form is built by hand and refers to adding a
// record below, so it has to stay above the screen's creation button.
QWidget *emptyItemsState(bool wide) {
    if (wide) {
        return new TabletEmptyPanel(QStringLiteral("ballot"), QStringLiteral("No site records yet"),
                                    QStringLiteral("Create a visit to record meeting notes, actions and RFIs for this "
                                                   "project."));
    }
    QVBoxLayout *layout = nullptr;
    QWidget *box = notesColumn(&layout, 10);
    box->setObjectName(QStringLiteral("siteItemsEmpty"));
    layout->addSpacing(40);
    // The divisor is a floating-point number on purpose of the result: 199 / 255.0 is about 0.78,
    // whereas integer division would give 0.
    layout->addWidget(mobileSymbol(QStringLiteral("ballot"), siteColour(siteRole::onSurface, 199 / 255.0), 112), 0,
                      Qt::AlignHCenter);
    auto *title = sizedLabel(QStringLiteral("Add Your First Record"), 22, QFont::Black, QStringLiteral("primary"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *text = sizedLabel(QStringLiteral("You do not have any site records in "
                                           "this project yet. Tap Add below and "
                                           "choose the right category."),
                            14, QFont::Normal, QStringLiteral("secondary"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

// Creates a meeting report or visit; none (with the failure logged after
// `logLine`) when it failed.
QCoro::Task<std::optional<ProjectActionItem>> createSiteReport(std::shared_ptr<SiteNotesPort> port,
                                                               ProjectActionItem report, QString logLine) {
    // Turns an exception derived from std::exception into an empty result, so both forms have a
    // single failure test after their wait. The port and the report are taken by value and live in
    // the coroutine's frame until the create has finished, even if the form that asked is closed.
    try {
        auto creating = port->create(report);
        co_return co_await std::move(creating);
    } catch (const std::exception &error) {
        qCWarning(lcSiteScreens).noquote() << logLine + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

// Wraps finished bytes in a task, because the PDF layout callback has to return one. Taking the
// bytes by value keeps them in the coroutine's own frame.
QCoro::Task<QByteArray> finishedPdf(QByteArray bytes) { co_return bytes; }

// Takes a QPointer so that a press arriving after the screen has gone ends quietly. Once started,
// printRecordsReport looks after its own lifetime checks.
QCoro::Task<> printFromDetail(QPointer<MobileSiteReportDetailScreen> screen) {
    if (screen) {
        co_await screen->printRecordsReport();
    }
}

// "Create Progress Report": the builder on an unsaved draft raised now, with no
// photos; a failure to open it is told on the screen.
QCoro::Task<> openProgressReportPack(QPointer<QWidget> at, std::shared_ptr<SiteNotesPort> port,
                                     QList<ProjectActionItem> records, Project project) {
    // The flag carries the failure out of the handler, so the message is shown after the task has
    // been dealt with. `at` is tested again there because the widget can be destroyed while the
    // builder is opening; the log entry is written either way.
    bool failed = false;
    try {
        auto opening = port->openReportPack(at, records, {}, project,
                                            site::progressReportDraft(project, records, Instant::now()), {});
        co_await std::move(opening);
    } catch (const std::exception &error) {
        qCWarning(lcSiteScreens) << "progress report pack not opened:" << error.what();
        failed = true;
    }
    if (failed && at) {
        showTransientMessage(at, QStringLiteral("The report pack could not be opened. Please try again."));
    }
}

// A visit card's builder through the port; unbound, the card's button reports
// that it could not open.
QCoro::Task<> openVisitReportPack(QPointer<QWidget> at, std::shared_ptr<SiteNotesPort> port,
                                  QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos, Project project,
                                  ProjectActionItem visit, std::function<void()> ready) {
    // The two early exits differ deliberately in effect: with no widget left there is nobody to
    // tell and the task just ends, but an unbound port throws, so the card awaiting this task can
    // report it. A failure inside openReportPack passes through to the card in the same way.
    if (!at) {
        co_return;
    }
    if (!port || !port->openReportPack) {
        throw AppError(QStringLiteral("The report pack could not be opened. Please try again."));
    }
    auto opening = port->openReportPack(at, records, photos, project, visit, ready);
    co_await std::move(opening);
}

} // namespace

// ---- the records screens
// -------------------------------------------------------------------------

SiteRecordsScreen::SiteRecordsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_port(std::move(port)) {
    // The column holds the retained widget alone. It is created before the provider scope is
    // attached, because setRecordsState uses m_retained without a null check and needs it in place
    // when the first records arrive.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    resetRetained();
    QPointer<SiteRecordsScreen> self(this);
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        // Screens made through the registry get no port, so it is taken from the container here.
        // This must come before the subscriptions: buildContent copies port() into its buttons,
        // and a port set later would not reach content already built.
        if (!self->m_port) {
            self->m_port = containerSiteNotesPort(container);
        }
        // A change of signed-in user replaces the retained widget, so content kept for one user is
        // not carried over in it to the next. The comparison with m_userId keeps a repeated
        // notification for the same user from throwing the content away.
        container.listen(
            signedInUserIdProvider, self,
            [self](const std::optional<QString> &userId) {
                if (self && userId != self->m_userId) {
                    self->m_userId = userId;
                    self->resetRetained();
                }
            },
            true);
        // The subscription is keyed by the project's id. Loading, error and loaded states all take
        // this one path into setRecordsState, and so does the result of a retry.
        container.listen(
            projectActionItemsProvider(self->m_context.project.id), self,
            [self](const state::AsyncValue<QList<ProjectActionItem>> &records) {
                if (self) {
                    self->setRecordsState(records);
                }
            },
            true);
    });
}

// Replaces the retained widget with a fresh one that has no kept content. The constructor calls it
// for the first widget, and the user listener calls it again when the account changes.
void SiteRecordsScreen::resetRetained() {
    // deleteLater leaves the old widget alive until control returns to the event loop, so it is
    // hidden first. Otherwise the old and the new widget would both be visible in the column for a
    // moment.
    if (m_retained) {
        m_retained->hide();
        m_retained->deleteLater();
    }
    QPointer<SiteRecordsScreen> self(this);
    auto *retained = new MobileRetainedActionRecords(
        [self] {
            if (self) {
                self->retry();
            }
        },
        [] { return static_cast<QWidget *>(new MobileLoading); },
        [] { return static_cast<QWidget *>(new MobileError); },
        [self](const QList<ProjectActionItem> &records) -> QWidget * {
            if (!self) {
                return new QWidget;
            }
            // The list is stored before the content is built, so m_records and the widgets on the
            // screen come from the same delivery.
            self->m_records = records;
            return self->buildContent(records);
        });
    m_retained = retained;
    m_column->addWidget(retained);
    // A replacement widget missed the earlier deliveries, so the last known state is handed to it.
    // A loading state is not passed on, since it has no result to show.
    if (!m_state.isLoading()) {
        retained->setState(m_state);
    }
}

// The state is stored first because resetRetained reads m_state to fill a replacement widget. The
// cast relies on resetRetained being the place where m_retained is set.
void SiteRecordsScreen::setRecordsState(const state::AsyncValue<QList<ProjectActionItem>> &state) {
    m_state = state;
    static_cast<MobileRetainedActionRecords *>(m_retained)->setState(state);
}

// Sends the current state through the retained widget again, for when the content must be made
// anew although the records are unchanged. It acts only when a value is loaded; during a first
// load or after a plain failure it does nothing.
void SiteRecordsScreen::rebuildContent() {
    if (const QList<ProjectActionItem> *loaded = m_state.valuePtr()) {
        static_cast<MobileRetainedActionRecords *>(m_retained)->setState(m_state);
        Q_UNUSED(loaded);
    }
}

// Only invalidates the provider and returns at once. The fresh result comes back through the
// listener set up in the constructor, so nothing is awaited or updated here. Without a container
// around the widget the call has no effect.
void SiteRecordsScreen::retry() {
    // The screen's own list, read again after its read failed.
    if (state::ProviderContainer *container = state::providerContainerOf(this)) {
        container->invalidate(projectActionItemsProvider(m_context.project.id));
    }
}

MobileSiteItemsScreen::MobileSiteItemsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port,
                                             QWidget *parent)
    : SiteRecordsScreen(std::move(context), std::move(port), parent) {
    setObjectName(QStringLiteral("mobileSiteItemsScreen"));
}

// Serves as both list and detail, decided by m_context.selectedItemId. The selected id is looked
// up among the meeting reports alone, so an id that belongs to another kind of record, or to a
// report no longer in the list, falls through to the list and does not leave an empty detail.
QWidget *MobileSiteItemsScreen::buildContent(const QList<ProjectActionItem> &records) {
    const QList<ProjectActionItem> reports = site::orderedSiteReports(records);
    if (m_context.selectedItemId) {
        for (const ProjectActionItem &report : reports) {
            if (report.id == *m_context.selectedItemId) {
                return new MobileSiteReportDetailScreen(m_context.project, report, records, port(),
                                                        m_context.onClearSelection);
            }
        }
    }
    QVBoxLayout *layout = nullptr;
    QWidget *content = notesColumn(&layout);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    content->setObjectName(QStringLiteral("siteItemsContent"));
    // The buttons below guard on the content widget and not on the screen. Content is replaced
    // when new records arrive, and the record copies in these closures belong to this one tree, so
    // they should stop working together with it.
    QPointer<QWidget> at(content);
    layout->addWidget(new MobileItemsTopBar(
        QStringLiteral("Site Meeting Notes"), m_context.onBack, siteColour(siteRole::notesTile),
        QStringLiteral("picture_as_pdf"),
        [at] {
            if (at) {
                showTransientMessage(at, QStringLiteral("Open a site visit below, then use its PDF button."));
            }
        },
        {trainingLesson(9)}));
    layout->addWidget(sizedLabel(m_context.project.projectName, 12, QFont::Normal, QStringLiteral("secondary")));
    // The link button exists only while there is at least one open RFI. Its closure keeps its own
    // copies of the port, project and records, because `records` is a reference that is valid only
    // during this call.
    const int openRfis = site::openRfiCount(records);
    if (openRfis > 0) {
        const std::shared_ptr<SiteNotesPort> linkPort = port();
        const Project linkProject = m_context.project;
        auto *rfiButton = siteActionButton(
            site::rfiLinkButtonText(openRfis), QStringLiteral("link"),
            [at, linkPort, linkProject, records] {
                if (!at) {
                    return;
                }
                if (!linkPort || !linkPort->shareRfiClientLink) {
                    return; // the screen is not placed in the app yet
                }
                async::detach(linkPort->shareRfiClientLink(at, records, linkProject), QCoreApplication::instance(),
                              lcSite);
            },
            true, siteColour(siteRole::notesAction), true);
        rfiButton->setObjectName(QStringLiteral("siteRfiLinkButton"));
        layout->addWidget(rfiButton);
    }
    const std::shared_ptr<SiteNotesPort> notesPort = port();
    if (reports.isEmpty()) {
        // The width is read once, while the content is being built. A later change of width does
        // not switch between the two empty states until the content is built again.
        layout->addWidget(emptyItemsState(MobileTwoPaneLayout::isWideOf(this)));
    } else {
        layout->addWidget(new MobileSiteReportsList(reports, records, notesPort, m_context.onSelectItem));
    }
    const Project project = m_context.project;
    auto *newVisit = siteActionButton(
        QStringLiteral("New Visit"), QStringLiteral("add"),
        [at, notesPort, project, records] {
            if (at) {
                async::detach(showSiteReportSetupSheet(at, notesPort, project, records), QCoreApplication::instance(),
                              lcSite);
            }
        },
        true);
    newVisit->setObjectName(QStringLiteral("siteNewVisit"));
    layout->addWidget(newVisit);
    layout->addStretch();
    return scrolled(content, 820);
}

MobileSiteReportsList::MobileSiteReportsList(QList<ProjectActionItem> reports, QList<ProjectActionItem> records,
                                             std::shared_ptr<SiteNotesPort> port, std::function<void(QString)> onOpen,
                                             QWidget *parent)
    : QWidget(parent), m_port(std::move(port)) {
    setObjectName(QStringLiteral("siteReportsList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    // A first pass gathers the counts because the overview panel stands above the cards and needs
    // the totals before any card is made. The totals are sums over the visits: two visits with 3
    // notes and 1 open, then 2 notes and 1 open, give Notes 5 and Open 2.
    int notes = 0;
    int carried = 0;
    // Holds one pair for each report, notes first and open items second, in the order of
    // `reports`. The card loop reads it by the same index, so the two must stay in step; keeping
    // the pairs also avoids filtering all records a second time.
    QList<std::pair<int, int>> counts;
    for (const ProjectActionItem &report : reports) {
        const int linked = int(site::siteReportItems(records, report).size());
        const int open = int(site::carriedForwardItems(records, report).size());
        counts.append({linked, open});
        notes += linked;
        carried += open;
    }
    auto *overview = new PanelFrame(site::mobilePanelDecoration());
    overview->setObjectName(QStringLiteral("siteReportsOverview"));
    auto *stats = new QHBoxLayout(overview);
    stats->setContentsMargins(insets::card);
    stats->addWidget(new MobileSiteReportStat(QStringLiteral("Visits"), int(reports.size()),
                                              siteColour(siteRole::success), QStringLiteral("statVisits")));
    stats->addWidget(new MobileSiteReportStat(QStringLiteral("Notes"), notes, siteColour(siteRole::information),
                                              QStringLiteral("statNotes")));
    stats->addWidget(new MobileSiteReportStat(QStringLiteral("Open"), carried, siteColour(siteRole::pending),
                                              QStringLiteral("statOpen")));
    layout->addWidget(overview);
    QPointer<MobileSiteReportsList> self(this);
    for (qsizetype index = 0; index < reports.size(); ++index) {
        // A copy, because the delete closure needs the whole report after this constructor has
        // returned. The open closure needs only the id. An empty `onOpen` is allowed and makes
        // opening do nothing.
        const ProjectActionItem report = reports.at(index);
        layout->addWidget(meetingCard(
            report, counts[index].first, counts[index].second,
            [onOpen, id = report.id] {
                if (onOpen) {
                    onOpen(id);
                }
            },
            [self, report] {
                if (self) {
                    async::detach(self->deleteMeeting(report), QCoreApplication::instance(), lcSite);
                }
            }));
    }
}

// Asks first, then deletes through the port. `report` is taken by value because the card that
// started this, along with its closure, may be destroyed during either wait. On success no card is
// removed here; the list is drawn from the records the screen listens to.
QCoro::Task<> MobileSiteReportsList::deleteMeeting(ProjectActionItem report) {
    QPointer<MobileSiteReportsList> self(this);
    auto asking = askMobileQuestion(this, QStringLiteral("Delete meeting?"),
                                    QStringLiteral("Remove \"") + report.title +
                                        QStringLiteral("\" from the meeting list? Linked notes and photos "
                                                       "will remain in the project records. This "
                                                       "cannot be undone."),
                                    QStringLiteral("Cancel"), QStringLiteral("Delete Meeting"), true,
                                    QStringLiteral("deleteSiteMeeting"));
    const bool confirmed = co_await std::move(asking);
    // If the list disappears while the question is open, the deletion is dropped even if the
    // answer was yes. Once the deletion has been started, losing the list no longer stops it.
    if (!self || !confirmed) {
        co_return;
    }
    // The port is copied into the coroutine, so the rest of the work does not depend on this
    // widget. After the wait only `self` may be used to reach the widget, and the failure message
    // checks it.
    const std::shared_ptr<SiteNotesPort> port = m_port;
    try {
        auto deleting = port->deleteForProject(report.id, report.projectId);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        qCWarning(lcSiteScreens) << "meeting not deleted:" << error.what();
        if (self) {
            showTransientMessage(self, QString::fromUtf8(deleteFailedMessage));
        }
    }
}

MobileSiteReportDetailScreen::MobileSiteReportDetailScreen(Project project, ProjectActionItem report,
                                                           QList<ProjectActionItem> records,
                                                           std::shared_ptr<SiteNotesPort> port,
                                                           std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_report(std::move(report)), m_records(std::move(records)),
      m_port(std::move(port)) {
    setObjectName(QStringLiteral("siteReportDetail"));
    // These lists are worked out from the members, since the parameters of the same names were
    // moved from in the initialiser list and must not be read again.
    const QList<ProjectActionItem> linked = site::siteReportItems(m_records, m_report);
    const QList<ProjectActionItem> carried = site::carriedForwardItems(m_records, m_report);
    const QDate today = QDate::currentDate();
    // Only carried-forward items are counted as overdue, all against the same date. With 4 carried
    // items of which 1 is past due the figure is 1; an overdue note that is in the linked list but
    // not in the carried one adds nothing.
    const int overdue = int(std::count_if(carried.cbegin(), carried.cend(),
                                          [&](const ProjectActionItem &item) { return item.isOverdue(today); }));
    QVBoxLayout *layout = nullptr;
    QWidget *content = notesColumn(&layout);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    QPointer<MobileSiteReportDetailScreen> self(this);
    layout->addWidget(new MobileItemsTopBar(
        QStringLiteral("Site Meeting Notes"), std::move(onBack), siteColour(siteRole::notesTile),
        QStringLiteral("picture_as_pdf"),
        [self] { async::detach(printFromDetail(self), QCoreApplication::instance(), lcSite); }, {trainingLesson(14)}));

    auto *summary = new PanelFrame(site::mobilePanelDecoration());
    summary->setObjectName(QStringLiteral("siteVisitSummary"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(insets::card);
    summaryRow->addWidget(new IconTile(QStringLiteral("event_note"), siteColour(siteRole::success), 42, 24), 0,
                          Qt::AlignTop);
    auto *summaryColumn = new QVBoxLayout;
    summaryColumn->addWidget(sizedLabel(
        records::fallbackText(records::text(m_report.details), QStringLiteral("No report description recorded.")), 15,
        QFont::Bold, QStringLiteral("primary")));
    auto *pillBox = new QWidget;
    auto *pills = new FlowLayout(pillBox, 6);
    pills->addWidget(mobileDetailPill(m_report.raisedAt.calendarDate().toString(QStringLiteral("d MMMM yyyy"))));
    if (const std::optional<QString> client = records::text(m_report.ownerCompany)) {
        pills->addWidget(mobileDetailPill(QStringLiteral("Client: ") + *client));
    }
    if (const std::optional<QString> raiser = records::text(m_report.raisedBy)) {
        pills->addWidget(mobileDetailPill(QStringLiteral("By: ") + *raiser));
    }
    summaryColumn->addWidget(pillBox);
    summaryRow->addLayout(summaryColumn, 1);
    layout->addWidget(summary);

    auto *metrics = new QHBoxLayout;
    metrics->addWidget(new MobileSiteReportStat(QStringLiteral("Carried Forward"), int(carried.size()),
                                                siteColour(siteRole::pending), QStringLiteral("metricCarried")));
    metrics->addWidget(new MobileSiteReportStat(QStringLiteral("Notes"), int(linked.size()),
                                                siteColour(siteRole::information), QStringLiteral("metricNotes")));
    metrics->addWidget(new MobileSiteReportStat(QStringLiteral("Overdue"), overdue, siteColour(siteRole::overdue),
                                                QStringLiteral("metricOverdue")));
    layout->addLayout(metrics);
    // One opener serves the carried-forward panel and the notes list, so a record opens in the
    // same way from both. It is guarded on this screen and shares its port.
    const auto open = detailOpener(this, m_port);
    // The panel is left out when nothing is carried forward, whereas the notes section below
    // always keeps its heading and shows a hint when it is empty.
    if (!carried.isEmpty()) {
        layout->addWidget(new MobileCarriedForwardPanel(carried, open));
    }
    layout->addWidget(new MobileSectionHeading(QStringLiteral("Meeting Notes"), int(linked.size()),
                                               QStringLiteral("notes"), siteColour(siteRole::notesTile)));
    if (linked.isEmpty()) {
        auto *empty = new PanelFrame(site::mobilePanelDecoration());
        empty->setObjectName(QStringLiteral("siteMeetingNotesEmpty"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(insets::card);
        emptyColumn->addWidget(sizedLabel(QStringLiteral("No meeting notes yet.\nUse Add Note to "
                                                         "record discussions, decisions and actions."),
                                          14, QFont::Normal, QStringLiteral("secondary")));
        layout->addWidget(empty);
    } else {
        layout->addWidget(new MobileItemsList(linked, open));
    }
    // Copies for the closure below, which runs later. The notes form is thus given the records as
    // they were when this detail was built, along with the id of the report the note is filed
    // under.
    const std::shared_ptr<SiteNotesPort> notesPort = m_port;
    const Project projectCopy = m_project;
    const QList<ProjectActionItem> all = m_records;
    const QString reportId = m_report.id;
    auto *addNote = siteActionButton(
        QStringLiteral("Add Note"), QStringLiteral("add"),
        [self, notesPort, projectCopy, all, reportId] {
            if (self) {
                async::detach(showSiteMeetingNotesSheet(self, notesPort, projectCopy, all, reportId),
                              QCoreApplication::instance(), lcSite);
            }
        },
        true);
    addNote->setObjectName(QStringLiteral("siteAddNote"));
    layout->addWidget(addNote);
    layout->addStretch();
    // The content is wrapped and given to the screen last, once it is complete. Until this point
    // it has no parent, although its closures already refer to the screen through `self`.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(scrolled(content, 820));
}

// Builds the PDF for this meeting from its linked and carried-forward records, then previews and
// logs it. Each failure that is caught ends as one message on the screen, provided the screen
// still exists.
QCoro::Task<> MobileSiteReportDetailScreen::printRecordsReport() {
    QPointer<MobileSiteReportDetailScreen> self(this);
    // Everything the later steps need is copied or computed before the first wait. The screen can
    // be destroyed while the PDF is being built, and reading m_project or m_report after that
    // would touch freed memory.
    const std::shared_ptr<SiteNotesPort> port = m_port;
    const Project project = m_project;
    const ProjectActionItem report = m_report;
    const QList<ProjectActionItem> linked = site::siteReportItems(m_records, m_report);
    const QList<ProjectActionItem> carried = site::carriedForwardItems(m_records, m_report);
    // Stays empty when all goes well and so doubles as the success mark. AppError is caught ahead
    // of the general handler so that its own message() is used; other exceptions supply what().
    QString failure;
    try {
        const QByteArray bytes = co_await buildSiteRecordsReport(port, project, linked, carried, report);
        auto previewing = previewSitePdf(port, bytes, site::siteNotesPdfFileName(project), project,
                                         QStringLiteral("Site Notes Report"), report.title);
        co_await std::move(previewing);
    } catch (const AppError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (self && !failure.isEmpty()) {
        showTransientMessage(self, QString::fromUtf8(pdfFailedPrefix) + failure);
    }
}

MobileReportsScreen::MobileReportsScreen(SiteScreenContext context, std::shared_ptr<SiteNotesPort> port,
                                         QWidget *parent)
    : SiteRecordsScreen(std::move(context), std::move(port), parent) {
    setObjectName(QStringLiteral("mobileReportsScreen"));
}

// Offers a progress report for the whole project and one card for each existing meeting. The
// progress button does not depend on there being meetings, so a project without them still has
// something to create, as the empty text says.
QWidget *MobileReportsScreen::buildContent(const QList<ProjectActionItem> &records) {
    QVBoxLayout *layout = nullptr;
    QWidget *content = notesColumn(&layout);
    layout->setContentsMargins(space::groups, space::items, space::groups, space::sections);
    content->setObjectName(QStringLiteral("siteReportsContent"));
    QPointer<QWidget> at(content);
    layout->addWidget(new MobileItemsTopBar(
        QStringLiteral("Reports"), m_context.onBack, siteColour(siteRole::reportsTile), QStringLiteral("info"),
        [at] {
            if (at) {
                showTransientMessage(at, QStringLiteral("Create a progress report from saved project information, or "
                                                        "choose an existing meeting below."));
            }
        },
        {trainingLesson(14)}));
    const std::shared_ptr<SiteNotesPort> notesPort = port();
    const Project project = m_context.project;
    auto *progress = siteActionButton(
        QStringLiteral("Create Progress Report"), QStringLiteral("picture_as_pdf"), [at, notesPort, project, records] {
            if (!at) {
                return;
            }
            // Both the port and its openReportPack function can be unset, and calling an empty
            // std::function would throw. The check is made before the task is started, so
            // openProgressReportPack can call the function directly.
            if (!notesPort || !notesPort->openReportPack) {
                showTransientMessage(at, QStringLiteral("The report pack could not be opened. Please try again."));
                return;
            }
            async::detach(openProgressReportPack(at, notesPort, records, project), QCoreApplication::instance(),
                          lcSite);
        });
    progress->setObjectName(QStringLiteral("siteCreateProgressReport"));
    layout->addWidget(progress);
    const QList<ProjectActionItem> reports = site::orderedSiteReports(records);
    if (reports.isEmpty()) {
        auto *empty = new PanelFrame(site::mobilePanelDecoration());
        empty->setObjectName(QStringLiteral("siteReportsEmpty"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(insets::card);
        emptyColumn->addWidget(sizedLabel(QStringLiteral("No meeting reports yet. You can create a progress report "
                                                         "using the saved programme and other available project "
                                                         "information."),
                                          14, QFont::Normal, QStringLiteral("secondary")));
        layout->addWidget(empty);
    }
    // Each card gets the full records and the ordered reports beside its own report. The closure
    // copies `report`, because the loop variable is a reference, and returns the task without
    // detaching it, so the card can wait for it and learn of a failure.
    for (const ProjectActionItem &report : reports) {
        layout->addWidget(new MobileVisitReportPackCard(
            report, records, reports,
            [at, notesPort, project, records, report](QList<site::PhotoLogEntry> photos, std::function<void()> ready) {
                return openVisitReportPack(at, notesPort, records, photos, project, report, std::move(ready));
            }));
    }
    layout->addStretch();
    return scrolled(content, 820);
}

// ---- set-up sheets
// -------------------------------------------------------------------------------

MobileSiteReportSetupSheet::MobileSiteReportSetupSheet(std::shared_ptr<SiteNotesPort> port, Project project,
                                                       QList<ProjectActionItem> records, QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_project(std::move(project)), m_records(std::move(records)),
      m_reportDate(QDate::currentDate()) {
    // m_reportDate starts as today and is also the date picker's first value, so a form saved
    // without touching the picker uses the date it shows. The picker's callback then keeps the
    // member up to date.
    setObjectName(QStringLiteral("siteReportSetupSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *row = new QHBoxLayout;
    // The digits hint steers an on-screen keyboard and is not a validator by itself. The text is
    // therefore passed on as typed, and setupWeekNumber works out the number when saving.
    m_week = new TextField(QStringLiteral("Week number"), 1, 1, Qt::ImhDigitsOnly);
    m_week->setObjectName(QStringLiteral("siteSetupWeek"));
    row->addWidget(m_week, 1);
    QPointer<MobileSiteReportSetupSheet> self(this);
    row->addWidget(new DateSelect(QStringLiteral("Report date"), m_reportDate,
                                  [self](QDate date) {
                                      if (self) {
                                          self->m_reportDate = date;
                                      }
                                  }),
                   1);
    layout->addLayout(row);
    m_client = new TextField(QStringLiteral("Client / attendee"), 1, 1);
    m_client->setObjectName(QStringLiteral("siteSetupClient"));
    layout->addWidget(m_client);
    m_author = new TextField(QStringLiteral("Report by"), 1, 1);
    m_author->setObjectName(QStringLiteral("siteSetupAuthor"));
    layout->addWidget(m_author);
    m_notes = new TextField(QStringLiteral("Meeting notes / summary"), 2, 4, std::nullopt, true);
    m_notes->setObjectName(QStringLiteral("siteSetupNotes"));
    layout->addWidget(m_notes);
    m_messageHolder = replaceableHolder();
    layout->addWidget(m_messageHolder);
    // Capturing `this` is enough for the press, because the button is a child of this form. The
    // coroutine it starts can outlast the form and keeps its own guarded pointer for that reason.
    m_button = siteActionButton(QStringLiteral("Create meeting report"), QStringLiteral("save"),
                                [this] { async::detach(save(), QCoreApplication::instance(), lcSite); });
    m_button->setObjectName(QStringLiteral("siteSetupCreate"));
    layout->addWidget(m_button);
    // Has to come last, since refresh uses both m_messageHolder and m_button without checking
    // them.
    refresh();
}

// Brings the error line and the button into line with m_message and m_saving. Changing either
// member shows nothing by itself, so the code that changes them must call this afterwards.
void MobileSiteReportSetupSheet::refresh() {
    showInHolder(m_messageHolder, m_message.isEmpty() ? nullptr : new InlineErrorMessage(m_message));
    m_button->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Create meeting report"));
    m_button->setEnabled(!m_saving);
}

// Creates the report and emits saved with the stored record. No field is required here, unlike in
// the quick visit form. A failed create leaves the form open with its entries and a message, ready
// for another attempt.
QCoro::Task<> MobileSiteReportSetupSheet::save() {
    QPointer<MobileSiteReportSetupSheet> self(this);
    // The wait below returns control to the event loop, so a second press could arrive while the
    // first save is running. m_saving is set before that wait, and this check then stops a second
    // record from being created.
    if (m_saving) {
        co_return;
    }
    const site::SiteReportSetup setup{m_week->text(), m_client->text(), m_author->text(), m_notes->text(),
                                      m_reportDate};
    m_saving = true;
    m_message.clear();
    refresh();
    // One instant is used for the id and for the record. siteMeetingReportRecord is given `now`
    // and the snapshot but not the id, so reading the clock twice could let the snapshot lookup
    // and the record refer to different moments.
    const Instant now = Instant::now();
    const QString id = site::newSiteReportId(now);
    // Joins the chosen day to the current time of day: picking 3 June at 14:30 gives 3 June 14:30,
    // even if today is another date. The snapshot source is then looked up with this time, the new
    // id and the week number.
    const QDateTime visitDate(setup.reportDate, QTime::currentTime());
    const site::ProgrammeSnapshotEntry snapshot = site::linkedProgrammeSnapshotEntry(
        site::programmeSnapshotSourceForDraftReport(m_records, visitDate, id, site::setupWeekNumber(setup)));
    const ProjectActionItem report = site::siteMeetingReportRecord(m_project, m_records, setup, now, snapshot);
    auto creating = createSiteReport(m_port, report, QStringLiteral("Meeting report save failed: "));
    const std::optional<ProjectActionItem> stored = co_await std::move(creating);
    // Nothing but `self` may be used until this test has passed, as the form can be closed during
    // the wait. The create itself is not undone by closing the form.
    if (!self) {
        co_return;
    }
    // Cleared before the result is examined, so success and failure both give the button back.
    // Were it left set on failure, the user could not try again.
    m_saving = false;
    if (!stored) {
        m_message = QString::fromUtf8(createFailedMessage);
        refresh();
        co_return;
    }
    refresh();
    // Emitted last, because the connected sheet closes on this signal and the form should have
    // nothing left to do by then.
    Q_EMIT saved(*stored);
}

MobileQuickSiteVisitSheet::MobileQuickSiteVisitSheet(std::shared_ptr<SiteNotesPort> port, Project project,
                                                     QList<ProjectActionItem> records, QString suggestedName,
                                                     QWidget *parent)
    : QWidget(parent), m_port(std::move(port)), m_project(std::move(project)), m_records(std::move(records)),
      m_visitDate(QDate::currentDate()) {
    // A shorter form than the meeting report: a name and a date, with the name filled in from
    // `suggestedName`. The date starts as today in both the member and the picker, so the two
    // agree before the user touches anything.
    setObjectName(QStringLiteral("siteQuickVisitSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(sizedLabel(QStringLiteral("Name your visit, choose the date, then add "
                                                "photos. Meeting notes can "
                                                "be added later."),
                                 13, QFont::Normal, QStringLiteral("secondary")));
    layout->addWidget(fieldLabel(QStringLiteral("Visit Name")));
    m_name = new TextField(QStringLiteral("e.g. Week 2"), 1, 1, std::nullopt, true);
    m_name->setObjectName(QStringLiteral("siteVisitName"));
    m_name->setText(suggestedName);
    layout->addWidget(m_name);
    QPointer<MobileQuickSiteVisitSheet> self(this);
    layout->addWidget(new DateSelect(QStringLiteral("Visit Date"), m_visitDate, [self](QDate date) {
        if (self) {
            self->m_visitDate = date;
        }
    }));
    m_messageHolder = replaceableHolder();
    layout->addWidget(m_messageHolder);
    // Unlike the other form, this one does not add its button to its own layout.
    // showQuickSiteVisitSheet passes the form's button to the sheet separately; a caller that
    // leaves this out would show a form with no way to save.
    m_button = siteActionButton(
        QStringLiteral("Create & Add Photos"), QStringLiteral("add_a_photo"),
        [this] { async::detach(save(), QCoreApplication::instance(), lcSite); }, false,
        siteColour(siteRole::snaggingArrangedStage));
    m_button->setObjectName(QStringLiteral("siteVisitCreate"));
    refresh();
}

// Works as in the meeting report form, with its own wording: the button is disabled and renamed
// while a visit is being created, and an empty message hides the error line.
void MobileQuickSiteVisitSheet::refresh() {
    showInHolder(m_messageHolder, m_message.isEmpty() ? nullptr : new InlineErrorMessage(m_message));
    m_button->setText(m_saving ? QStringLiteral("Creating Visit...") : QStringLiteral("Create & Add Photos"));
    m_button->setEnabled(!m_saving);
}

// Follows the same steps as the meeting report save, but checks the name first. It emits saved
// only with a record the port has returned, so whoever adds photos next has a stored visit to
// attach them to.
QCoro::Task<> MobileQuickSiteVisitSheet::save() {
    QPointer<MobileQuickSiteVisitSheet> self(this);
    if (m_saving) {
        co_return;
    }
    // Surrounding spaces are removed before the check and the trimmed text is what gets saved: "
    // Week 2 " becomes "Week 2", and a name of spaces alone is refused. The refusal happens before
    // m_saving is set, so the button stays usable.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_message = QStringLiteral("Enter a site visit name before continuing.");
        refresh();
        co_return;
    }
    m_saving = true;
    m_message.clear();
    refresh();
    const Instant now = Instant::now();
    const QString id = site::newSiteReportId(now);
    const QDateTime visitDate(m_visitDate, QTime::currentTime());
    // This form has no week field, so the week number for the snapshot lookup is sought in the
    // visit's name. Changing the name can therefore change which programme snapshot is linked.
    const site::ProgrammeSnapshotEntry snapshot = site::linkedProgrammeSnapshotEntry(
        site::programmeSnapshotSourceForDraftReport(m_records, visitDate, id, site::weekNumberFromText(name)));
    const ProjectActionItem visit = site::siteVisitRecord(m_project, m_records, name, m_visitDate, now, snapshot);
    auto creating = createSiteReport(m_port, visit, QStringLiteral("Mobile photo log site visit save failed: "));
    const std::optional<ProjectActionItem> stored = co_await std::move(creating);
    if (!self) {
        co_return;
    }
    m_saving = false;
    // An empty result means the create failed and has already been logged. The name and date stay
    // as entered, and because m_saving is clear the refresh enables the button again.
    if (!stored) {
        m_message = QString::fromUtf8(createFailedMessage);
        refresh();
        co_return;
    }
    refresh();
    Q_EMIT saved(*stored);
}

// Finishes when the sheet has closed, whether a report was saved or not, and does not tell the
// caller which. It takes its arguments by value since it is a coroutine that waits for as long as
// the sheet is open.
QCoro::Task<> showSiteReportSetupSheet(QWidget *context, std::shared_ptr<SiteNotesPort> port, Project project,
                                       QList<ProjectActionItem> records) {
    auto *form = new MobileSiteReportSetupSheet(port, project, records);
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("event_note"), siteColour(siteRole::success),
                                             QStringLiteral("New meeting report"), form);
    sheet->setObjectName(QStringLiteral("siteReportSetup"));
    // Qt lets accept() ignore the record that saved carries. A failed save emits nothing, so the
    // sheet stays open with the message inside it.
    QObject::connect(form, &MobileSiteReportSetupSheet::saved, sheet, &QDialog::accept);
    co_await openMobileSheet(sheet);
}

// Yields the stored visit, or nothing when the sheet is closed without a successful save. Callers
// must handle the empty case before going on to photos.
QCoro::Task<std::optional<ProjectActionItem>> showQuickSiteVisitSheet(QWidget *context,
                                                                      std::shared_ptr<SiteNotesPort> port,
                                                                      Project project, QList<ProjectActionItem> records,
                                                                      std::optional<QString> suggestedName) {
    // The records supply a name only when the caller gives none. A suggestion that is present but
    // empty is used as it is, and the field then starts blank.
    auto *form = new MobileQuickSiteVisitSheet(port, project, records,
                                               suggestedName.value_or(site::suggestedVisitName(records)));
    auto *sheet = new MobileBottomSheetShell(context, QStringLiteral("event_note"), siteColour(siteRole::success),
                                             QStringLiteral("New Site Visit"), form, form->button());
    sheet->setObjectName(QStringLiteral("siteQuickVisit"));
    // The result is shared between the signal handler, which fills it, and this coroutine, which
    // reads it after the sheet has closed. Keeping it outside the form and sheet means the reading
    // does not depend on either still existing.
    auto stored = std::make_shared<std::optional<ProjectActionItem>>();
    QObject::connect(form, &MobileQuickSiteVisitSheet::saved, sheet, [sheet, stored](ProjectActionItem visit) {
        *stored = visit;
        // Comes after the record has been stored, because accepting the dialog ends the wait below
        // and the result must already be in place.
        sheet->accept();
    });
    co_await openMobileSheet(sheet);
    co_return std::optional<ProjectActionItem>(*stored);
}

// Shows the finished PDF first and records the export afterwards. The outcome of the preview is
// not examined, so the export is recorded when the preview ends normally; an exception from the
// preview skips the record. Failures of either step go to the caller, as in printRecordsReport.
// `port` must be set.
QCoro::Task<> previewSitePdf(std::shared_ptr<SiteNotesPort> port, QByteArray bytes, QString name, Project project,
                             QString kind, std::optional<QString> reference, pdfkit::PageFormat format) {
    // The page format offered to the callback is ignored because the document is already laid out:
    // asking for another paper size returns the same bytes. The closure holds its own copy, so the
    // callback can run more than once.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return finishedPdf(bytes); };
    auto previewing = PdfOutput::layoutPdf(layout, format, name);
    co_await std::move(previewing);
    auto logging = port->recordPdfReportExport(bytes, name, project.clientName, project.id,
                                               site::sitePdfLogReference(reference), kind, kind, project.workspaceId);
    co_await std::move(logging);
}

// Must run before the app asks for either screen. The factories pass only the context; the port is
// then filled in from the provider container when the screen is attached to its scope.
void registerSiteNotesScreens() {
    registerSiteScreen(site::SiteScreen::siteNotes,
                       [](const SiteScreenContext &context) { return new MobileSiteItemsScreen(context); });
    registerSiteScreen(site::SiteScreen::reports,
                       [](const SiteScreenContext &context) { return new MobileReportsScreen(context); });
}

} // namespace pellorin::site
