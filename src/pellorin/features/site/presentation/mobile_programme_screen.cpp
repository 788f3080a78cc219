/*
 * Builds the mobile Programme & Resources screen: an editable programme list and two embedded
 * areas kept on one stack. Rows are loaded into m_tasks, and edits collect beside them in maps
 * that inputs() copies into one snapshot for autosave, the closing save, the PDF and the
 * destructor. Each edit raises m_hasChanges, which nothing here lowers again, so silent reloads
 * stop from then on. Writes of percentages take m_writes so that they follow one another.
 * Coroutines hold the screen through a QPointer and test it after each suspension that may outlive
 * it.
 */
#include "features/site/presentation/mobile_programme_screen.h"

#include "features/site/presentation/mobile_programme_procurement.h"
#include "features/site/presentation/mobile_programme_workforce.h"

#include "async/detach.h"
#include "core/ports/port.h"
#include "core/theme/metrics.h"
#include "core/theme/site_palette.h"
#include "core/widgets/clear_layout.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_notes_port.h"
#include "features/site/data/site_programme_pdf.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/programme_date_sheet.h"
#include "features/site/presentation/programme_photo_sheet.h"
#include "features/site/presentation/programme_row_views.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_lazy_column.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_status_views.h"
#include "model/programme/domain/programme_update_view.h"
#include "shared/input/site_photo_picker.h"
#include "shared/input/training_lessons.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace pellorin::site {

namespace programme_screen {
namespace {

constexpr auto programmeLoadFailedMessage = "The programme could not be loaded. Check the connection and try again.";
constexpr auto programmePdfFailedMessage = "The programme PDF could not be created. Your progress updates are still "
                                           "on screen. Please try again.";

// The programme case breaks out to the shared return below the switch, so a value outside the
// enumerators also gets a colour instead of running off the end of the function.
QColor areaColour(MobileProgrammeScreen::Area area) {
    switch (area) {
    case MobileProgrammeScreen::Area::labour: return siteColour(siteRole::labourArea);
    case MobileProgrammeScreen::Area::procurement: return siteColour(siteRole::procurementArea);
    case MobileProgrammeScreen::Area::programme: break;
    }
    return siteColour(siteRole::programmeTile);
}

QCoro::Task<QStringList> pickPhotos(QWidget *context) { co_return co_await pickSitePhotoDataUrls(context, true); }

// The save that runs when the screen went without its back action: on copies,
// reporting a failure over the window the screen was in.
QCoro::Task<> saveOnLeaving(site::ProgrammeUpdateStore store, std::shared_ptr<async::AsyncMutex> writes,
                            site::ProgrammeUpdateInputs inputs, QPointer<QWidget> host) {
    // This runs detached and nobody awaits its result, so the failure has to be dealt with here.
    // The host is tested only after the write, because the window may have closed while the write
    // was under way.
    try {
        co_await site::saveProgrammeUpdate(store, writes, inputs);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme update of a screen left without back "
                             "could not be saved:"
                          << error.what();
        if (host) {
            showTransientMessage(host, QString::fromUtf8(site::programmeUpdateSaveFailedMessage));
        }
    }
}

// A free coroutine rather than a coroutine lambda: its parameters are copied into the coroutine's
// own frame, whereas a lambda's captures would die with the lambda object while the coroutine is
// still suspended. The same holds for the preview, print and refresh helpers here.
QCoro::Task<> addPhotos(QPointer<MobileProgrammeScreen> screen, QString taskId) {
    if (screen) {
        co_await screen->pickPhotos(std::move(taskId));
    }
}

// The bytes, name and project are held by value, so they stay alive for as long as the preview is
// awaited, even after the caller's variables are gone.
QCoro::Task<> preview(std::shared_ptr<SiteNotesPort> port, QByteArray bytes, QString name, Project project,
                      pdfkit::PageFormat format) {
    co_await previewSitePdf(port, bytes, name, project, QStringLiteral("Adjusted Programme"), std::nullopt, format);
}

// The context is a QPointer because the report is prepared asynchronously and the widget that
// asked for it may be deleted in the meantime; it then reads as null instead of dangling.
QCoro::Task<> print(SiteProgrammePrintServices print, QPointer<QWidget> context, Project project,
                    QMap<QString, int> actuals) {
    co_await printMobileProgrammeReport(print, context, project, actuals, true);
}

// One entry of the programme list: a section's heading, one of its rows, or
// (neither) the closing "Back to top".
struct ListEntry {
    // The two indexes tell the three kinds apart: {2, -1} is the heading of the third section, {2,
    // 0} is that section's first row, and the default {-1, -1} is the closing entry. A row index
    // means nothing without its section.
    qsizetype section = -1;
    qsizetype row = -1;
};

QCoro::Task<> refresh(QPointer<MobileProgrammeScreen> screen) {
    if (screen) {
        co_await screen->refreshSilently();
    }
}

} // namespace
} // namespace programme_screen

// Fills the gaps in the given services, lays out the three pages, and only then arranges for the
// store and the first load. The order matters: the provider callback and render() both use the
// slots, the stack and the timer, so these have to exist first.
MobileProgrammeScreen::MobileProgrammeScreen(SiteScreenContext context, MobileProgrammeServices services,
                                             QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("mobileProgrammeScreen"));
    // Defaults go in only where the caller left a service empty, so a replacement passed in is
    // kept. The later code can then call these functions without testing them.
    if (!m_services.pickPhotos) {
        m_services.pickPhotos = programme_screen::pickPhotos;
    }
    if (!m_services.adjustDates) {
        m_services.adjustDates = showMobileProgrammeDateAdjustmentSheet;
    }
    if (!m_services.userIsTyping) {
        m_services.userIsTyping = [] { return BackgroundSyncScope::userIsTyping(); };
    }
    if (!m_services.store.now) {
        m_services.store.now = [] { return QDateTime::currentDateTime(); };
    }
    // The destructor and each save path call the timer without a null test, so a makeTimer service
    // has to return a timer.
    m_timer = m_services.makeTimer ? m_services.makeTimer() : async::makeSaveTimer();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::none);
    auto *head = new QWidget;
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(space::groups, space::items, space::groups, space::related);
    headColumn->setSpacing(space::items);
    m_topBarSlot = new QVBoxLayout;
    headColumn->addLayout(m_topBarSlot);
    auto *name = sizedLabel(m_context.project.projectName, 14, QFont::Bold, QStringLiteral("primary"));
    name->setObjectName(QStringLiteral("programmeProjectName"));
    headColumn->addWidget(name);
    m_areaButtons = new QVBoxLayout;
    headColumn->addLayout(m_areaButtons);
    outer->addWidget(new MobilePageFrame(head, maxWidth));

    // Pages are added in a fixed order: the programme list is index 0, labour 1 and procurement 2.
    // chooseArea() selects by these numbers, so a page put in between has to be matched there.
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    outer->addWidget(stackHost, 1);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("programmeArea"));
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(space::groups, space::related, space::groups, space::sections);
    listColumn->setSpacing(space::items);
    listColumn->addWidget(mobileSectionLabel(QStringLiteral("Programme Update")));
    m_summarySlot = new QVBoxLayout;
    listColumn->addLayout(m_summarySlot);
    m_body = new QVBoxLayout;
    m_body->setSpacing(space::related);
    listColumn->addLayout(m_body);
    listColumn->addStretch();
    auto *listPage = new QWidget;
    m_scroll = mobileScrollingScreen(listPage, new MobilePageFrame(list, maxWidth));
    m_scroll->setObjectName(QStringLiteral("programmeScroll"));
    m_stack->addWidget(listPage);
    // The page is added to the stack even when there is no factory or the factory returns null.
    // Without the labour view, procurement would otherwise move from index 2 to 1 and chooseArea()
    // would show the wrong page.
    const auto areaPage = [this](const std::function<QWidget *(QWidget *)> &factory, const QString &name) {
        auto *page = new QWidget;
        page->setObjectName(name);
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(insets::flush);
        QWidget *view = factory ? factory(page) : nullptr;
        if (view) {
            pageColumn->addWidget(view);
        }
        m_stack->addWidget(page);
        return view;
    };
    m_workforce = areaPage(m_services.workforceArea, QStringLiteral("labourAreaPage"));
    m_procurement = areaPage(m_services.procurementArea, QStringLiteral("procurementAreaPage"));

    QPointer<MobileProgrammeScreen> self(this);
    // The container's functions are filled in one by one, only where none was injected, so a
    // caller may replace the loading alone and still write through the container. The load has to
    // come after this, since it reads store.loadState.
    attachToProviderScope(this, [self](state::ProviderContainer &container) {
        if (!self) {
            return;
        }
        const site::ProgrammeUpdateStore app = site::containerProgrammeUpdateStore(container);
        site::ProgrammeUpdateStore &store = self->m_services.store;
        if (!store.loadState) {
            store.loadState = app.loadState;
        }
        if (!store.saveState) {
            store.saveState = app.saveState;
        }
        if (!store.listRecords) {
            store.listRecords = app.listRecords;
        }
        if (!store.createRecord) {
            store.createRecord = app.createRecord;
        }
        // The whole print service is built only when none was given. Its preview is replaced by
        // one that goes through the notes port, and the outer lambda holds copies of the services,
        // so it does not depend on the container reference after this callback ends.
        if (!self->m_services.printProgramme) {
            const std::shared_ptr<SiteNotesPort> port = containerSiteNotesPort(container);
            SiteProgrammePrintServices print = containerSiteProgrammePrintServices(container, port);
            print.preview = [port](QByteArray bytes, QString name, Project project, pdfkit::PageFormat format) {
                return programme_screen::preview(port, std::move(bytes), std::move(name), std::move(project), format);
            };
            self->m_services.printProgramme = [print](QWidget *context, Project project, QMap<QString, int> actuals) {
                return programme_screen::print(print, QPointer<QWidget>(context), std::move(project),
                                               std::move(actuals));
            };
        }
        self->startFirstLoad();
    });
    // The refresher is registered with this screen as its key, and the destructor removes it with
    // the same key. The QPointer covers a refresh that was already started when the screen goes.
    BackgroundSync::registerRefresher(this, [self] { return programme_screen::refresh(self); });
    rebuildTopBar();
    rebuildAreaButtons();
    render();
    // With an injected loadState there is no need to wait for a container. If the callback above
    // has already run, startFirstLoad() sees its flag and does nothing.
    if (m_services.store.loadState) {
        startFirstLoad();
    }
}

// Both the constructor and the provider callback come here, in either order. The flag is set
// before the load begins and is never reset, so the first load runs once; "Try loading again"
// calls load() directly and is not held back by it.
void MobileProgrammeScreen::startFirstLoad() {
    if (m_loadStarted) {
        return;
    }
    m_loadStarted = true;
    async::detach(load(), this, lcSite);
}

// Stops the background refresh and the pending autosave, then decides whether the visit still has
// to be saved. Nothing is started when the screen was closed by closeProgramme(), when a save is
// already running, or when the store cannot both load and save.
MobileProgrammeScreen::~MobileProgrammeScreen() {
    BackgroundSync::remove(this);
    m_timer->cancel();
    if (m_closed || m_saving || !m_services.store.loadState || !m_services.store.saveState) {
        return;
    }
    // The snapshot is taken while the members still exist. It replaces the cancelled autosave too:
    // a percentage moved 200 ms before leaving has not reached its 700 ms delay, but it is in this
    // copy.
    const site::ProgrammeUpdateInputs visit = inputs();
    if (!visit.hasChanges && !site::programmeUpdateFilesRecord(visit)) {
        return;
    }
    // Left some other way than back (another project chosen, say): what back
    // would save is saved from here, on copies, so the visit's dates, photos and
    // latest percentages are not lost.
    QWidget *host = window() != this ? window() : parentWidget();
    // The application object is the context here, not this screen, because the save has to go on
    // after the destructor has ended.
    async::detach(programme_screen::saveOnLeaving(m_services.store, m_writes, visit, QPointer<QWidget>(host)),
                  QCoreApplication::instance(), lcSite);
}

QDate MobileProgrammeScreen::today() const { return m_services.today ? m_services.today() : QDate::currentDate(); }

// Procurement is tested first, so it wins when both flags are set. That happens when the user goes
// from Labour to Procurement, since chooseArea() leaves m_showLabour as it was.
MobileProgrammeScreen::Area MobileProgrammeScreen::area() const {
    if (m_showProcurement) {
        return Area::procurement;
    }
    return m_showLabour ? Area::labour : Area::programme;
}

QWidget *MobileProgrammeScreen::areaView(Area which) const {
    switch (which) {
    case Area::labour: return m_workforce;
    case Area::procurement: return m_procurement;
    case Area::programme: break;
    }
    return m_scroll;
}

// Gives null for a row that has no card at the moment: an unknown id, a row in a folded section,
// or one the lazy list has not built yet. Callers have to allow for that.
MobileProgrammeRowCard *MobileProgrammeScreen::card(const QString &taskId) const {
    return m_cards.value(taskId).data();
}

// Copies the state of the visit into one value. The saves hold it across suspensions, during which
// the user may go on editing or the screen may be deleted, so they must not read the members
// directly.
site::ProgrammeUpdateInputs MobileProgrammeScreen::inputs() const {
    site::ProgrammeUpdateInputs visit;
    visit.project = m_context.project;
    visit.tasks = m_tasks;
    visit.progress = m_progress;
    visit.photos = m_photos;
    visit.touched = m_touched;
    visit.direct = m_direct;
    visit.linked = m_linked;
    visit.hasChanges = m_hasChanges;
    return visit;
}

// Reads the rows and hands them to applyRows(). A loud load shows the progress bar and ends in
// either the list or the error with its retry button; a silent one leaves the screen as it is
// unless it brings rows that may be applied.
QCoro::Task<> MobileProgrammeScreen::load(bool silent) {
    QPointer<MobileProgrammeScreen> self(this);
    if (!silent) {
        m_loading = true;
        m_loadError.reset();
        rebuildTopBar();
        render();
    }
    const QString projectId = m_context.project.id;
    const QDate day = today();
    QList<site::MobileProgrammeTask> rows;
    // The failure is carried out of the catch block in a flag, so that success and failure both
    // pass the test for a deleted screen before any member is touched.
    bool failed = false;
    try {
        if (!m_services.store.loadState) {
            throw AppError(QStringLiteral("The programme is not available here."));
        }
        auto reading = site::loadMobileProgrammeTasks(m_services.store.loadState, projectId, day);
        rows = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme could not be loaded:" << error.what();
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        if (!silent) {
            self->m_loading = false;
            self->m_loadError = QString::fromUtf8(programme_screen::programmeLoadFailedMessage);
            self->rebuildTopBar();
            self->render();
        }
        co_return;
    }
    // The conditions checked by mayRefresh() may have changed while the rows were being read.
    // Applying them now would clear m_progress and m_photos, and with them an edit made during the
    // wait, so the fresh rows are dropped.
    if (silent && (self->m_hasChanges || self->m_services.userIsTyping())) {
        co_return;
    }
    self->applyRows(std::move(rows));
}

// Replaces the rows and everything keyed by them. Percentages go back to the stored ones and photo
// lists to empty, so this may only run when no edit is waiting. Folding is also worked out afresh
// from the new rows, so sections the user opened or closed by hand do not keep that state.
void MobileProgrammeScreen::applyRows(QList<site::MobileProgrammeTask> rows) {
    m_tasks = std::move(rows);
    m_progress.clear();
    m_photos.clear();
    for (const site::MobileProgrammeTask &row : m_tasks) {
        m_progress.insert(row.id, row.actual);
        m_photos.insert(row.id, {});
    }
    m_collapsed.clear();
    for (const site::MobileProgrammeSection &section : site::mobileProgrammeSections(m_tasks)) {
        if (site::mobileProgrammeSectionStartsCollapsed(section.rows)) {
            m_collapsed.insert(section.key);
        }
    }
    m_loading = false;
    rebuildTopBar();
    render();
}

// All of these have to hold before a background reload may start. An open dialog or popup counts
// as being busy, because it may be working on a row that the reload would replace, as the date
// sheet does.
bool MobileProgrammeScreen::mayRefresh() const {
    return isVisible() && !m_loading && !m_saving && !m_hasChanges && !m_services.userIsTyping() &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

QCoro::Task<> MobileProgrammeScreen::refreshSilently() {
    if (!mayRefresh()) {
        co_return;
    }
    co_await load(true);
}

// Records one percentage and updates only what depends on it: the row's card, its section heading
// and the totals. The list is rebuilt only when a section folds, so a slider being dragged is
// normally not replaced under the finger.
void MobileProgrammeScreen::setProgress(const QString &taskId, double value) {
    m_progress.insert(taskId, value);
    // Each id is listed once, in the order of first change, however often its slider moves. This
    // list marks which rows the user has set in this visit.
    if (!m_touched.contains(taskId)) {
        m_touched.append(taskId);
    }
    m_hasChanges = true;
    bool folded = false;
    for (const site::MobileProgrammeSection &section : site::mobileProgrammeSections(m_tasks)) {
        const bool holds = std::any_of(section.rows.cbegin(), section.rows.cend(),
                                       [&taskId](const site::MobileProgrammeTask &row) { return row.id == taskId; });
        if (!holds) {
            continue;
        }
        // The new value is already in m_progress, so it counts here. In a section of 4 rows with 3
        // complete, completing the last gives 4 == 4 and the section folds. A completed section
        // that the user opened again folds once more at the next change that leaves it complete.
        const int complete = site::completeProgrammeRows(section.rows, m_progress);
        if (complete == section.rows.size() && !m_collapsed.contains(section.key)) {
            m_collapsed.insert(section.key);
            folded = true;
        }
        if (auto toggle = m_toggles.value(section.key)) {
            toggle->setComplete(complete);
        }
    }
    scheduleAutosave();
    if (auto shown = m_cards.value(taskId)) {
        shown->setProgress(value);
    }
    refreshTotals();
    if (folded) {
        // After this turn: the slider that sent the change is among the widgets
        // replaced.
        QTimer::singleShot(0, this, [this] { render(); });
    }
}

// The save is put off by 700 ms so that it does not run for each step of a slider. The callback
// holds a QPointer, since the screen may be gone when the time is up.
void MobileProgrammeScreen::scheduleAutosave() {
    QPointer<MobileProgrammeScreen> self(this);
    m_timer->start(std::chrono::milliseconds(700), [self] {
        if (self) {
            async::detach(self->autosave(), self, lcSite);
        }
    });
}

// Writes the touched percentages only; dates and photos wait for save(). Store, mutex, values and
// project id are copied before the first suspension, so the write itself needs no member. A
// failure is logged and shown, and the values stay on screen with m_hasChanges set, so the closing
// save includes them again.
QCoro::Task<> MobileProgrammeScreen::autosave() {
    QPointer<MobileProgrammeScreen> self(this);
    const site::ProgrammeUpdateStore store = m_services.store;
    const std::shared_ptr<async::AsyncMutex> writes = m_writes;
    const QMap<QString, int> values = site::touchedProgrammeValues(inputs());
    const QString projectId = m_context.project.id;
    // The lock is held until the coroutine ends, so an autosave and an export never write
    // percentages at the same time.
    auto locker = co_await writes->lock();
    try {
        co_await site::updateProgrammeActuals(store, projectId, values, {});
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme autosave failed:" << error.what();
        if (self) {
            showTransientMessage(self, QString::fromUtf8(site::programmeAutosaveFailedMessage));
        }
    }
}

// Asks for new dates, then applies them to the row and the rows linked behind it. Tasks, direct
// and linked adjustments are replaced together or not at all, so the three never disagree. An
// unknown id or a dismissed sheet changes nothing.
QCoro::Task<> MobileProgrammeScreen::adjustDates(QString taskId) {
    QPointer<MobileProgrammeScreen> self(this);
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                    [&taskId](const site::MobileProgrammeTask &row) { return row.id == taskId; });
    if (found == m_tasks.cend()) {
        co_return;
    }
    // The row is copied because the sheet stays open across a suspension, and an iterator into
    // m_tasks would not survive the list being replaced.
    const site::MobileProgrammeTask row = *found;
    const QList<site::MobileProgrammeTask> followOn = site::linkedProgrammeSuccessors(m_tasks, row);
    std::optional<site::MobileProgrammeDateAdjustment> existing;
    if (const site::MobileProgrammeDateAdjustment *earlier = m_direct.find(taskId)) {
        existing = *earlier;
    }
    auto asking = m_services.adjustDates(this, existing, followOn, row);
    const std::optional<site::MobileProgrammeDateAdjustment> change = co_await std::move(asking);
    if (!self || !change) {
        co_return;
    }
    site::ProgrammeDateEdits edits{self->m_tasks, self->m_direct, self->m_linked};
    const std::optional<site::ProgrammeDateEdits> applied =
        site::applyProgrammeDateAdjustment(edits, followOn, *change, self->today());
    // No result means that the move was refused. The three members have not been touched at this
    // point, so showing the message is all that is needed.
    if (!applied) {
        showTransientMessage(self, QString::fromUtf8(site::splitBarMoveMessage));
        co_return;
    }
    self->m_tasks = applied->tasks;
    self->m_direct = applied->direct;
    self->m_linked = applied->linked;
    self->m_hasChanges = true;
    self->render();
}

// New photos are added behind those the row already has. An empty choice returns before
// m_hasChanges is set, so opening and cancelling the picker does not turn into a save.
QCoro::Task<> MobileProgrammeScreen::pickPhotos(QString taskId) {
    QPointer<MobileProgrammeScreen> self(this);
    auto picking = m_services.pickPhotos(this);
    const QStringList picked = co_await std::move(picking);
    if (!self || picked.isEmpty()) {
        co_return;
    }
    self->m_photos[taskId] += picked;
    self->m_hasChanges = true;
    self->render();
}

// Only the first match is removed, so a photo picked twice loses one copy at a time. A photo that
// is not in the list leaves m_hasChanges alone.
void MobileProgrammeScreen::removePhoto(const QString &taskId, const QString &photo) {
    QStringList &list = m_photos[taskId];
    const qsizetype at = list.indexOf(photo);
    if (at >= 0) {
        list.removeAt(at);
        m_hasChanges = true;
        render();
    }
}

QCoro::Task<> MobileProgrammeScreen::reviewPhotos(QString taskId) {
    QPointer<MobileProgrammeScreen> self(this);
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                    [&taskId](const site::MobileProgrammeTask &row) { return row.id == taskId; });
    if (found == m_tasks.cend()) {
        co_return;
    }
    ProgrammePhotoSheetActions actions;
    // The sheet gets a function and not a copy of the list, so each call reads the photos as they
    // are then, including those added or removed while the sheet is open. With the screen gone it
    // reads as an empty list.
    actions.photos = [self, taskId] { return self ? self->m_photos.value(taskId) : QStringList(); };
    actions.remove = [self, taskId](const QString &photo) {
        if (self) {
            self->removePhoto(taskId, photo);
        }
    };
    actions.addMore = [self, taskId] { return programme_screen::addPhotos(self, taskId); };
    co_await showProgrammePhotoSheet(this, found->name, actions);
}

// Leaves at once when the visit has nothing to save, otherwise goes through save(), which closes
// the screen only on success. A second press during a save is ignored, so the same update is not
// sent twice.
QCoro::Task<> MobileProgrammeScreen::back() {
    if (m_saving) {
        co_return;
    }
    const bool anyPhoto = !site::programmeUpdatePhotos(inputs()).isEmpty();
    if (!m_hasChanges && m_direct.isEmpty() && !anyPhoto) {
        closeProgramme();
        co_return;
    }
    co_await save();
}

// Saves the whole visit and then closes. On failure the screen stays open with all edits in place,
// so going back once more tries again.
QCoro::Task<> MobileProgrammeScreen::save() {
    QPointer<MobileProgrammeScreen> self(this);
    // The pending autosave is dropped because the snapshot taken next already holds its values.
    // Nothing suspends in between, so no change can slip through.
    m_timer->cancel();
    const site::ProgrammeUpdateInputs visit = inputs();
    if (!visit.hasChanges && !site::programmeUpdateFilesRecord(visit)) {
        closeProgramme();
        co_return;
    }
    // While this is set, back() and the export do nothing, a silent refresh does not start, and
    // the destructor does not begin a second save of the same visit.
    m_saving = true;
    bool saved = false;
    try {
        auto saving = site::saveProgrammeUpdate(m_services.store, m_writes, visit);
        co_await std::move(saving);
        saved = true;
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme update could not be saved:" << error.what();
    }
    if (!self) {
        co_return;
    }
    self->m_saving = false;
    if (saved) {
        self->closeProgramme();
        co_return;
    }
    showTransientMessage(self, QString::fromUtf8(site::programmeUpdateSaveFailedMessage));
}

void MobileProgrammeScreen::closeProgramme() {
    // This has to be set before onBack(), which may delete the screen: the destructor reads it to
    // see that the visit is finished. For the same reason nothing here touches a member after that
    // call.
    m_closed = true;
    m_timer->cancel();
    if (m_context.onBack) {
        m_context.onBack();
    }
}

// Writes the touched percentages first and then prints with those same values, so the report and
// the stored programme agree. If the write fails, no PDF is made and the user sees the PDF
// message.
QCoro::Task<> MobileProgrammeScreen::exportProgramme() {
    if (m_loading || m_exporting || m_saving) {
        co_return;
    }
    QPointer<MobileProgrammeScreen> self(this);
    const QMap<QString, int> values = site::touchedProgrammeValues(inputs());
    // The values for the waiting autosave were just copied and are written below, so the timer is
    // not needed. A slider moved during the export starts it again.
    m_timer->cancel();
    m_exporting = true;
    rebuildTopBar();
    const site::ProgrammeUpdateStore store = m_services.store;
    const std::shared_ptr<async::AsyncMutex> writes = m_writes;
    const Project project = m_context.project;
    bool failed = false;
    try {
        {
            // The inner block releases the lock before printing starts. Held any longer, it would
            // make autosaves wait until the report is done.
            auto locker = co_await writes->lock();
            co_await site::updateProgrammeActuals(store, project.id, values, {});
        }
        // The write is finished even if the user has left meanwhile; only the printing needs the
        // screen.
        if (self) {
            auto printing = self->m_services.printProgramme(self, project, values);
            co_await std::move(printing);
        }
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme PDF could not be created:" << error.what();
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        showTransientMessage(self, QString::fromUtf8(programme_screen::programmePdfFailedMessage));
    }
    self->m_exporting = false;
    self->rebuildTopBar();
}

// Shows one area and raises its counter, which tells the embedded view to load again. The counter
// goes up on each choice, also when the area is already open, so tapping Procurement twice sends 1
// and then 2.
void MobileProgrammeScreen::chooseArea(Area chosen) {
    // Focus is given up before the page changes, so a text field on the page being left does not
    // go on receiving keys.
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    switch (chosen) {
    case Area::programme:
        m_showProcurement = false;
        m_showLabour = false;
        break;
    case Area::labour:
        m_showProcurement = false;
        m_showLabour = true;
        ++m_workforceToken;
        Q_EMIT workforceRefreshTokenChanged(m_workforceToken);
        break;
    case Area::procurement:
        ++m_procurementToken;
        m_showProcurement = true;
        Q_EMIT procurementRefreshTokenChanged(m_procurementToken);
        break;
    }
    m_stack->setCurrentIndex(area() == Area::procurement ? 2 : area() == Area::labour ? 1 : 0);
    rebuildTopBar();
    rebuildAreaButtons();
}

void MobileProgrammeScreen::toggleSection(const QString &key) {
    if (m_collapsed.contains(key)) {
        m_collapsed.remove(key);
    } else {
        m_collapsed.insert(key);
    }
    // Set only for the length of this render(), which copies it into the list's factory. The
    // heading that was tapped is thus built as turning, while later rebuilds do not mark it again.
    m_turningSection = key;
    render();
    m_turningSection.reset();
}

void MobileProgrammeScreen::scrollToTop() {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(350);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    // The scroll bar is the context of the connection, so the steps stop reaching it if it is
    // deleted before the animation ends.
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The bar gets its colour and PDF action when it is built, so it has to be built again whenever
// the area, m_loading or m_exporting changes. Leaving the PDF symbol and action empty during a
// load or an export also keeps a second export from being started there.
void MobileProgrammeScreen::rebuildTopBar() {
    clearLayout(m_topBarSlot);
    QPointer<MobileProgrammeScreen> self(this);
    const bool offersPdf = area() == Area::programme && !m_loading && !m_exporting;
    std::optional<QString> symbol;
    std::function<void()> action;
    if (offersPdf) {
        symbol = QStringLiteral("picture_as_pdf");
        action = [self] {
            if (self) {
                async::detach(self->exportProgramme(), self, lcSite);
            }
        };
    }
    m_topBar = new MobileItemsTopBar(QStringLiteral("Programme\n& Resources"),
                                     [self] {
                                         if (self) {
                                             async::detach(self->back(), self, lcSite);
                                         }
                                     },
                                     programme_screen::areaColour(area()), symbol, action,
                                     {trainingLesson(6), trainingLesson(12)});
    m_topBar->setObjectName(QStringLiteral("programmeTopBar"));
    m_topBarSlot->addWidget(m_topBar);
}

void MobileProgrammeScreen::rebuildAreaButtons() {
    clearLayout(m_areaButtons);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::related);
    const struct {
        QString label;
        QString key;
        Area area;
    } buttons[] = {{QStringLiteral("Programme"), QStringLiteral("programme-area"), Area::programme},
                   {QStringLiteral("Labour & Team"), QStringLiteral("labour-area"), Area::labour},
                   {QStringLiteral("Procurement"), QStringLiteral("procurement-area"), Area::procurement}};
    QPointer<MobileProgrammeScreen> self(this);
    for (const auto &button : buttons) {
        const bool selected = area() == button.area;
        const QColor colour = programme_screen::areaColour(button.area);
        // The area is copied into the handler because the table of buttons is local and is gone
        // when the button is pressed. Which button is selected is fixed here too, so chooseArea()
        // rebuilds the row after each change.
        auto *widget = siteActionButton(
            button.label, QString(),
            [self, which = button.area] {
                if (self) {
                    self->chooseArea(which);
                }
            },
            true, colour, !selected);
        widget->setObjectName(button.key);
        widget->setCheckable(true);
        widget->setChecked(selected);
        widget->setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
        row->addWidget(widget, 1);
    }
    m_areaButtons->addLayout(row);
}

// Updates the summary in place, without a render(), so it can follow a slider while it moves.
void MobileProgrammeScreen::refreshTotals() {
    const auto summaries = findChildren<MobileProgrammePositionSummary *>();
    for (MobileProgrammePositionSummary *summary : summaries) {
        summary->setTotals(site::plannedProgrammeTotal(m_tasks), site::actualProgrammeTotal(m_tasks, m_progress));
    }
}

// Rebuilds the summary and the list from the members. Exactly one of four bodies is shown:
// loading, error, empty, or the sections. It replaces the cards, so it must not run directly
// inside a signal from one of them.
void MobileProgrammeScreen::render() {
    // The old list's numbers have to be read before clearLayout() takes it away. The pointer is
    // cleared as well, because the loading, error and empty bodies return without making a new
    // list.
    const qsizetype built = m_list ? m_list->builtCount() : 0;
    const qsizetype listed = m_list ? m_list->count() : 0;
    m_list = nullptr;
    clearLayout(m_summarySlot);
    clearLayout(m_body);
    // Built apart and placed once: cards shown one by one cost a layout pass
    // each.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("programmeList"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(insets::flush);
    list->setSpacing(space::related);
    // The guard places the content on each way out, so the early returns below need no call of
    // their own.
    const auto place = qScopeGuard([this, content] { m_body->addWidget(content); });
    m_cards.clear();
    m_toggles.clear();
    QPointer<MobileProgrammeScreen> self(this);
    if (!m_loading && !m_loadError && !m_tasks.isEmpty()) {
        auto *summary = new MobileProgrammePositionSummary;
        summary->setTotals(site::plannedProgrammeTotal(m_tasks), site::actualProgrammeTotal(m_tasks, m_progress));
        m_summarySlot->addWidget(summary);
    }
    if (m_loading) {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("programmeLoading"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        list->addWidget(busy);
        return;
    }
    if (m_loadError) {
        auto *message = tintedLabel(*m_loadError, 13, QFont::DemiBold, siteColour(siteRole::alert));
        message->setObjectName(QStringLiteral("programmeLoadError"));
        list->addWidget(message);
        auto *retry = siteActionButton(QStringLiteral("Try loading again"), QStringLiteral("refresh"), [self] {
            if (self) {
                async::detach(self->load(), self, lcSite);
            }
        });
        retry->setObjectName(QStringLiteral("programmeRetry"));
        list->addWidget(retry);
        return;
    }
    if (m_tasks.isEmpty()) {
        auto *empty =
            new MobileFeatureEmptyState(QStringLiteral("view_timeline"), QStringLiteral("Programme not set up yet"),
                                        QStringLiteral("Programme rows created on desktop will appear here for "
                                                       "quick site progress updates."));
        empty->setObjectName(QStringLiteral("programmeEmpty"));
        list->addWidget(empty);
        return;
    }
    list->addWidget(mobileSectionLabel(QStringLiteral("Progress by phase")));
    // Headings and cards are made as they scroll into view: a long programme's
    // hundreds of cards, made and laid out at once, held the first paint back by
    // half a second.
    auto sections = std::make_shared<const QList<site::MobileProgrammeSection>>(site::mobileProgrammeSections(m_tasks));
    QList<programme_screen::ListEntry> entries;
    // Each section gives a heading, and its rows only when it is open. With an open section of 3
    // rows and a folded one of 2, the entries are 1 + 3 + 1, plus the closing one: 6 in all.
    for (qsizetype at = 0; at < sections->size(); ++at) {
        entries.append(programme_screen::ListEntry{at, -1});
        if (!m_collapsed.contains(sections->at(at).key)) {
            for (qsizetype row = 0; row < sections->at(at).rows.size(); ++row) {
                entries.append(programme_screen::ListEntry{at, row});
            }
        }
    }
    entries.append(programme_screen::ListEntry{});
    // A list made again reaches as far as the one it replaces, and as many
    // entries further as a folded section took away, so the scroll stays where it
    // was.
    const qsizetype reach = built + std::max<qsizetype>(0, listed - entries.size());
    const std::optional<QString> turning = m_turningSection;
    // The factory runs long after render() has returned, as the user scrolls, so it owns the
    // entries and shares the sections. Percentages, photos and adjustments are read from the
    // members when a card is made, so a card built late shows the current values.
    const auto make = [this, sections, entries, turning](qsizetype index) -> QWidget * {
        const programme_screen::ListEntry entry = entries.at(index);
        if (entry.section < 0) {
            return makeBackToTop();
        }
        const site::MobileProgrammeSection &section = sections->at(entry.section);
        return entry.row < 0 ? makeSectionToggle(section, turning == section.key)
                             : makeRowCard(section.rows.at(entry.row));
    };
    m_list = new MobileLazyColumn(entries.size(), make, m_scroll, reach, space::related);
    m_list->setObjectName(QStringLiteral("programmeRows"));
    list->addWidget(m_list);
}

QWidget *MobileProgrammeScreen::makeSectionToggle(const site::MobileProgrammeSection &section, bool turning) {
    QPointer<MobileProgrammeScreen> self(this);
    auto *toggle = new MobileProgrammeSummaryToggle(
        section.title, int(section.rows.size()), site::completeProgrammeRows(section.rows, m_progress),
        !m_collapsed.contains(section.key),
        [self, key = section.key] {
            if (self) {
                self->toggleSection(key);
            }
        },
        turning);
    toggle->setObjectName(QStringLiteral("programmeSection-") + section.key);
    // Registered so that setProgress() can update the count on this heading without rebuilding the
    // list.
    m_toggles.insert(section.key, toggle);
    return toggle;
}

QWidget *MobileProgrammeScreen::makeRowCard(const site::MobileProgrammeTask &row) {
    QPointer<MobileProgrammeScreen> self(this);
    std::optional<site::MobileProgrammeDateAdjustment> adjustment;
    // The user's own change to a row comes before one that followed from a linked row, so when
    // both exist the direct one is shown.
    if (const auto *direct = m_direct.find(row.id)) {
        adjustment = *direct;
    } else if (const auto *linked = m_linked.find(row.id)) {
        adjustment = *linked;
    }
    MobileProgrammeRowActions actions;
    const QString id = row.id;
    actions.onProgress = [self, id](double value) {
        if (self) {
            self->setProgress(id, value);
        }
    };
    actions.onAdjustDates = [self, id] {
        if (self) {
            async::detach(self->adjustDates(id), self, lcSite);
        }
    };
    actions.onAddPhoto = [self, id] {
        if (self) {
            async::detach(self->pickPhotos(id), self, lcSite);
        }
    };
    actions.onReviewPhotos = [self, id] {
        if (self) {
            async::detach(self->reviewPhotos(id), self, lcSite);
        }
    };
    // A row without an entry in the maps shows 0 percent and no photos; value() does not add an
    // entry while reading.
    auto *card = new MobileProgrammeRowCard(row, m_progress.value(row.id, 0), int(m_photos.value(row.id).size()),
                                            adjustment, actions);
    m_cards.insert(row.id, card);
    return card;
}

QWidget *MobileProgrammeScreen::makeBackToTop() {
    QPointer<MobileProgrammeScreen> self(this);
    auto *top = siteActionButton(
        QStringLiteral("Back to top"), QStringLiteral("arrow_upward"),
        [self] {
            if (self) {
                self->scrollToTop();
            }
        },
        true, siteColour(siteRole::programmeTile), true);
    top->setObjectName(QStringLiteral("programmeBackToTop"));
    return top;
}

void registerMobileProgrammeScreen() {
    registerSiteScreen(site::SiteScreen::programme, [](const SiteScreenContext &context) {
        // The labour and procurement areas are the project's own views,
        // refreshed each time their area is opened.
        MobileProgrammeServices services;
        // The project is copied because the context is only a reference, while the two factories
        // keep what they capture for as long as the services live.
        const Project project = context.project;
        services.workforceArea = [project](QWidget *parent) -> QWidget * {
            return new MobileProgrammeWorkforce({project.id, project.workspaceId, std::nullopt, 0, true}, {}, parent);
        };
        services.procurementArea = [project](QWidget *parent) -> QWidget * {
            return new MobileProcurementSchedule({project.id, 0}, {}, parent);
        };
        auto *screen = new MobileProgrammeScreen(context, std::move(services));
        // The constructor has already called the factories, so the views can be found as children
        // here. They are connected before any area can be chosen, so the first counter is not
        // missed. The procurement view starts with 0 and the first choice sends 1, which differs
        // and so makes it load again.
        if (auto *workforce = screen->findChild<MobileProgrammeWorkforce *>()) {
            QObject::connect(screen, &MobileProgrammeScreen::workforceRefreshTokenChanged, workforce,
                             &MobileProgrammeWorkforce::setRefreshToken);
        }
        if (auto *procurement = screen->findChild<MobileProcurementSchedule *>()) {
            QObject::connect(screen, &MobileProgrammeScreen::procurementRefreshTokenChanged, procurement,
                             &MobileProcurementSchedule::setRefreshToken);
        }
        return screen;
    });
}

} // namespace pellorin::site
