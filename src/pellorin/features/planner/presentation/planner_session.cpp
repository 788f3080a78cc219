/*
 * Keeps a programme in memory in step with its stored text while a planner page shows it. A local
 * edit runs through an encode, change, encode comparison; a real difference puts the old text on
 * the undo list and the new text in m_pendingText. A queued flush saves that text against
 * m_baseText, the last text both sides agreed on, and merges the outcome back into memory. Flags
 * such as m_loading, m_saveScheduled, m_removed and m_closed decide which of load, save, refresh
 * and restart may act. Coroutines that use members after an await check a QPointer first, because
 * the session can be destroyed while they are suspended.
 */
#include "features/planner/presentation/planner_session.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_scheduling.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_updates.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_progress.h"

#include <QDateTime>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace pellorin::planner {

namespace {
// The timer lives in the coroutine's frame, so it lasts until the wait is over without blocking
// the event loop.
QCoro::Task<> plannerPause(int milliseconds) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    co_await timer;
}
} // namespace

ProgrammePlannerSession::ProgrammePlannerSession(PlannerSessionProject project, std::shared_ptr<PlannerStorage> storage,
                                                 PlannerRecords *records, PlannerHost *host, QObject *parent)
    : QObject(parent), m_project(std::move(project)), m_storage(std::move(storage)), m_records(records), m_host(host) {
}

ProgrammePlannerSession::~ProgrammePlannerSession() = default;

void ProgrammePlannerSession::open(PlannerProgramme programme, bool loadStored, bool rowsFromPdfImport) {
    m_programme = std::move(programme);
    // The cached encoding belongs to the programme just replaced. Each place that writes
    // m_programme has to drop it, or encode() would go on returning the old text and changes would
    // pass unnoticed.
    m_encoded.reset();
    m_loading = loadStored;
    m_rowsFromPdfImport = rowsFromPdfImport;
}

void ProgrammePlannerSession::start(PlannerOpening opening, bool rowsFromPdfImport) {
    open(std::move(opening.programme), opening.loadStored, rowsFromPdfImport);
    if (opening.loadStored) {
        async::detach(loadExistingProgramme(), QCoreApplication::instance(), lcProgramme);
    } else {
        if (opening.loadTradeTemplate) {
            async::detach(loadTradeTemplate(), QCoreApplication::instance(), lcProgramme);
        }
        // The programme has no stored text to load here, so it is queued for saving as it stands,
        // without waiting for an edit.
        scheduleProgrammeStateSave();
    }
    if (opening.alignedToAnchorName) {
        // If a flush is already queued, this only replaces the pending text, so the two calls in
        // this method still give one save. While the stored programme is loading it does nothing.
        scheduleProgrammeStateSave();
        const QString message = QStringLiteral("Programme aligned to the Master Programme Start on Site date using “") +
                                *opening.alignedToAnchorName + QStringLiteral("”.");
        // The zero timer shows the message after the caller has finished. Having this as its
        // context drops the call if the session is destroyed first, and m_closed is read again
        // because the page can close in between.
        QTimer::singleShot(0, this, [this, message]() {
            if (!m_closed) {
                m_host->showMessage(message);
            }
        });
    } else if (opening.offerAnchorChooser) {
        QTimer::singleShot(0, this, [this]() {
            if (!m_closed) {
                m_host->offerAnchorChooser();
            }
        });
    }
}

void ProgrammePlannerSession::close() { m_closed = true; }

QString ProgrammePlannerSession::encode() const {
    // Every change compares encodings of the whole programme; the last one is kept until the
    // programme changes again.
    if (!m_encoded) {
        m_encoded = programmeStateText(m_programme);
    }
    return *m_encoded;
}

PlannerPageProject ProgrammePlannerSession::page() const {
    return PlannerPageProject{m_project.name, m_project.siteAddress};
}

// Takes the encoding from before a change, not after it, since that is what undo puts back. With
// 50 entries held, the next one pushes out the oldest.
void ProgrammePlannerSession::record(const QString &before) {
    m_undoHistory << before;
    while (m_undoHistory.size() > undoLimit) {
        m_undoHistory.removeFirst();
    }
    scheduleProgrammeStateSave();
}

// The old text must be taken before the change runs, as the programme is edited in place. The host
// is told of the call even when the text turns out the same; only the undo entry and the save
// depend on a difference.
void ProgrammePlannerSession::update(const std::function<void(PlannerProgramme &)> &change) {
    // In these three states the change is applied and shown but not recorded here. An edit session
    // records itself when it ends, an undo schedules its own save, and a load only takes over
    // stored data.
    if (m_loading || m_restoring || m_editSessionBefore) {
        change(m_programme);
        m_encoded.reset();
        m_host->programmeChanged();
        return;
    }
    const QString before = encode();
    change(m_programme);
    m_encoded.reset();
    m_host->programmeChanged();
    if (encode() != before) {
        record(before);
    }
}

void ProgrammePlannerSession::beginEditSession() {
    // A second begin while a session is open keeps the first text, so the undo step reaches back
    // to where the typing started.
    if (!m_editSessionBefore && !m_loading) {
        m_editSessionBefore = encode();
    }
}

void ProgrammePlannerSession::endEditSession() {
    if (!m_editSessionBefore) {
        return;
    }
    // Copied out first because the reset empties the optional. Three updates while typing “abc”
    // therefore leave one undo entry, the text from before the “a”, and a session that ends where
    // it began leaves none.
    const QString before = *m_editSessionBefore;
    m_editSessionBefore.reset();
    if (encode() != before) {
        record(before);
    }
}

void ProgrammePlannerSession::undoLastProgrammeChange() {
    if (m_undoHistory.isEmpty()) {
        return;
    }
    // The entry leaves the list before it is decoded, so one that cannot be decoded is used up
    // without touching the programme.
    const QString previous = m_undoHistory.takeLast();
    const auto saved = decodeProgrammeState(previous);
    if (!saved) {
        return;
    }
    // Stops update() from recording the undo as a new change, which would put the undone state
    // back on the list and make a second undo reverse the first. The save that update() then
    // leaves out is scheduled below.
    m_restoring = true;
    update([&](PlannerProgramme &programme) { applyProgrammeState(programme, *saved, page()); });
    m_restoring = false;
    scheduleProgrammeStateSave();
}

void ProgrammePlannerSession::scheduleProgrammeStateSave() {
    if (m_loading || m_removed) {
        return;
    }
    // Later calls overwrite the text, so only the newest state waits to be saved. m_saveScheduled
    // stays set until the flush has finished, which means an edit made during a save queues
    // nothing and is picked up by the running loop.
    m_pendingText = encode();
    if (!m_saveScheduled) {
        m_saveScheduled = true;
        queueFlush();
    }
}

// Callers set m_saveScheduled before calling this; the flush clears it. The queued call is bound
// to the session and is discarded if the session is destroyed first.
void ProgrammePlannerSession::queueFlush() {
    // After the current turn of the event loop: every change made in it gives one save.
    QMetaObject::invokeMethod(
        this, [this]() { async::detach(flushProgrammeStateSaves(), QCoreApplication::instance(), lcProgramme); },
        Qt::QueuedConnection);
}

// Saves until no text is pending, then pushes the project dates. Only one flush runs at a time
// when it is started through queueFlush(), because m_saveScheduled guards the queue.
QCoro::Task<> ProgrammePlannerSession::flushProgrammeStateSaves() {
    QPointer<ProgrammePlannerSession> self = this;
    std::exception_ptr failure;
    try {
        while (m_pendingText) {
            const QString text = *m_pendingText;
            // Cleared before the await, so a value found here afterwards can only come from an
            // edit made during the save.
            m_pendingText.reset();
            co_await m_storage->saveProgrammeStateJson(m_project.id, text, m_baseText);
            if (!self) {
                co_return;
            }
            if (m_pendingText || m_closed) {
                // A newer edit wins over the merged copy of this one. What was just saved is what the
                // newer edit started from, so it is the next merge's base: rows this save added are
                // then not taken for rows added elsewhere, and what others changed meanwhile stays.
                m_baseText = text;
                continue;
            }
            // After the save, the cached text is what gets merged into memory. If it cannot be
            // decoded, the text just sent becomes the base and memory is left alone.
            const auto cached = m_storage->readCachedProgrammeStateJson(m_project.id);
            const auto merged = decodeProgrammeState(cached);
            if (!merged) {
                m_baseText = text;
                continue;
            }
            applySharedProgrammeData(m_programme, *merged, page());
            m_encoded.reset();
            m_host->programmeChanged();
            // The base is encoded from memory after the merge, so the next save is compared with
            // what the user's edits really start from. The cached text is kept separately, for a
            // refresh to recognise it as already seen.
            m_baseText = encode();
            m_lastLoadedText = cached;
        }
        // Runs while m_saveScheduled is still set, so a refresh stays away and a restart waits
        // until the dates are done. An edit made during this await is caught by the check further
        // down.
        co_await syncProjectDatesFromProgramme();
        if (!self) {
            co_return;
        }
    } catch (...) {
        // Held back so that a failed save still clears the flag and emits the signal. It is logged
        // last.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // If this stayed set, no later change could queue a flush and restartProgramme() would never
    // leave its waiting loop.
    m_saveScheduled = false;
    if (m_pendingText && !m_removed) {
        m_saveScheduled = true;
        queueFlush();
    }
    // Emitted after a failure too, and also when another flush has just been queued, so it marks
    // the end of one run and not that everything is stored.
    Q_EMIT savesFlushed();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            qWarning("The programme could not be saved: %s", error.what());
        } catch (...) {
            qWarning("The programme could not be saved.");
        }
    }
}

// The finish is the latest end date among named rows that are not sections. With named tasks
// ending on 3 and 12 May and an unnamed one on 20 May, it is 12 May.
QCoro::Task<> ProgrammePlannerSession::syncProjectDatesFromProgramme() {
    QPointer<ProgrammePlannerSession> self = this;
    const PlannerSectionIndex sections(m_programme.tasks);
    QDate finish;
    bool named = false;
    for (const PlannerItem &row : m_programme.tasks) {
        if (sections.isSectionRow(row) || row.name.trimmed().isEmpty()) {
            continue;
        }
        named = true;
        if (!finish.isValid() || row.endDate > finish) {
            finish = row.endDate;
        }
    }
    // A programme without a named task has no finish to report, so the dates held for the project
    // are left as they are.
    if (!named) {
        co_return;
    }
    const QDate start = startOnSiteDate(m_programme, today());
    // Both values are empty until a push succeeds, so the first call always goes through. After
    // that, saves that leave the two dates alone cause no project or tender update.
    if (m_lastPushedStart == start && m_lastPushedFinish == finish) {
        co_return;
    }
    // Kept in the coroutine's frame, so the id handed to the awaited calls outlives the session if
    // need be.
    const QString projectId = m_project.id;
    PlannerRecords *records = m_records;
    try {
        co_await records->updateProjectProgrammeDates(projectId, start, finish);
        if (!self) {
            co_return;
        }
        // Set only after the update has succeeded; a failed one leaves the old values, and the
        // comparison above lets the next attempt through.
        m_lastPushedStart = start;
        m_lastPushedFinish = finish;
    } catch (...) {
        // Tried again by the next save.
        qCWarning(lcProgramme) << "Updating the project programme dates failed:"
                               << failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    try {
        const auto tender = co_await records->findTenderIdForProject(projectId);
        if (tender && self) {
            co_await records->updateTenderDates(*tender, start, finish);
        }
    } catch (...) {
        // The tender catches up on a later save.
        qCWarning(lcProgramme) << "Updating the tender programme dates failed:"
                               << failureMessage(std::current_exception());
    }
}

// With a cached text there is no await before it is applied, so the programme is filled in before
// the first suspension. Otherwise the session stays in its loading state until the storage
// answers.
QCoro::Task<> ProgrammePlannerSession::loadExistingProgramme() {
    QPointer<ProgrammePlannerSession> self = this;
    std::optional<QString> text = m_storage->readCachedProgrammeStateJson(m_project.id);
    const bool fromCache = text.has_value();
    if (!fromCache) {
        text = co_await m_storage->loadProgrammeStateJson(m_project.id);
        if (!self) {
            co_return;
        }
    }
    const auto saved = decodeProgrammeState(text);
    if (!m_closed) {
        if (saved) {
            applyProgrammeState(m_programme, *saved, page());
            m_encoded.reset();
        }
        // Cleared before the refresh is queued and before the trade template is loaded: a refresh
        // returns at once while loading, and the template's update would be neither recorded nor
        // saved.
        m_loading = false;
        m_lastLoadedText = text;
        m_baseText = encode();
        m_host->programmeChanged();
    }
    if (fromCache && !m_closed) {
        // The server's copy follows once the cached one is on screen.
        QTimer::singleShot(0, this, [this]() {
            if (!m_closed) {
                async::detach(refreshSharedProgramme(), QCoreApplication::instance(), lcProgramme);
            }
        });
    }
    // Covers both a programme that has never been stored and a stored one that carries no trades.
    if (!saved || saved->trades.isEmpty()) {
        co_await loadTradeTemplate();
    }
}

QCoro::Task<> ProgrammePlannerSession::refreshSharedProgramme() {
    // The conditions are checked here to avoid a needless request and largely repeated after the
    // await, because the user may have started typing, edited or left in the meantime.
    if (m_refreshing || m_loading || m_saveScheduled || m_pendingText || m_removed || m_closed || m_editSessionBefore ||
        m_host->isTextFieldFocused() || !m_host->isRouteCurrent()) {
        co_return;
    }
    QPointer<ProgrammePlannerSession> self = this;
    m_refreshing = true;
    // Comparing with this text after the await reveals an edit that has already been saved and so
    // no longer shows in the flags.
    const QString snapshot = encode();
    std::optional<QString> text;
    try {
        text = co_await m_storage->loadProgrammeStateJson(m_project.id);
    } catch (...) {
        // Without this a single failed request would leave the flag set and block every later
        // refresh.
        if (self) {
            m_refreshing = false;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    m_refreshing = false;
    if (m_closed || m_saveScheduled || m_pendingText || m_editSessionBefore || m_host->isTextFieldFocused() ||
        encode() != snapshot || !m_host->isRouteCurrent()) {
        co_return;
    }
    if (sameProgrammeJson(text, m_lastLoadedText)) {
        co_return;
    }
    if (text) {
        const auto saved = decodeProgrammeState(text);
        if (!saved) {
            co_return;
        }
        applySharedProgrammeData(m_programme, *saved, page());
        m_encoded.reset();
        // Undo entries are whole programmes from before the incoming changes, so applying one now
        // would bring back content from before them.
        m_undoHistory.clear();
        m_lastLoadedText = text;
        m_baseText = encode();
        m_host->programmeChanged();
        co_return;
    }
    // No text means the stored programme is gone. Setting the flag first stops later saves from
    // creating it again while the page is being left.
    m_removed = true;
    m_host->navigate(QStringLiteral("/projects/") + m_project.id + QStringLiteral("/programme"));
}

QCoro::Task<> ProgrammePlannerSession::restartProgramme() {
    QPointer<ProgrammePlannerSession> self = this;
    // Set before waiting, so no new save can be scheduled. Dropping the pending text lets a
    // running flush end after the save it is in.
    m_removed = true;
    m_pendingText.reset();
    // A save still under way could write the programme back after it had been cleared, so the
    // clearing waits for the flush to finish.
    while (self && m_saveScheduled) {
        co_await plannerPause(25);
    }
    if (!self) {
        co_return;
    }
    const QString projectId = m_project.id;
    PlannerHost *host = m_host;
    try {
        co_await m_storage->clearProgrammeStateJson(projectId);
    } catch (...) {
        if (self) {
            // The session carries on with the programme it has, so saving must be possible again.
            m_removed = false;
            host->showMessage(QStringLiteral("The shared programme could not be restarted. Nothing was removed; "
                                             "please check the connection and try again."));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    co_await m_records->clearImportDraft(projectId);
    if (!self) {
        co_return;
    }
    host->navigate(QStringLiteral("/projects/") + projectId + QStringLiteral("/programme"));
}

QCoro::Task<> ProgrammePlannerSession::updateTask(PlannerItem row) {
    const PlannerItem *stored = findPlannerItem(m_programme.tasks, row.id);
    if (!stored) {
        co_return;
    }
    // A copy, since stored points into the task list and that list can change while the user is
    // asked for a reason.
    const PlannerItem previous = *stored;
    const PlannerItem candidate = taskUpdateCandidate(m_programme, row);
    co_await applyTaskUpdateWithReason(previous, candidate, {});
}

QCoro::Task<> ProgrammePlannerSession::saveDependencies(qint64 rowId, QList<TaskDependency> links) {
    const PlannerItem *stored = findPlannerItem(m_programme.tasks, rowId);
    if (!stored || stored->type == ItemType::section) {
        co_return;
    }
    const PlannerItem previous = *stored;
    PlannerItem edited = previous;
    edited.dependencies = dependencyEditorResult(links);
    const PlannerItem candidate = taskUpdateCandidate(m_programme, edited);
    // The new links are also passed as the ones whose reverse chains are to be cut; updateTask()
    // passes none.
    co_await applyTaskUpdateWithReason(previous, candidate, edited.dependencies);
}

QCoro::Task<> ProgrammePlannerSession::addDependency(qint64 rowId, TaskDependency link) {
    const PlannerItem *stored = findPlannerItem(m_programme.tasks, rowId);
    if (!stored || link.predecessorId == rowId) {
        co_return;
    }
    QList<TaskDependency> links;
    // A row with links from 3 and 5 that gets a new link from 5 hands on the old link from 3
    // followed by the new one from 5.
    for (const TaskDependency &existing : stored->dependencies) {
        if (existing.predecessorId != link.predecessorId) {
            links << existing;
        }
    }
    links << link;
    co_await saveDependencies(rowId, links);
}

QCoro::Task<> ProgrammePlannerSession::applyTaskUpdateWithReason(PlannerItem stored, PlannerItem candidate,
                                                                 QList<TaskDependency> cut) {
    TaskUpdateOptions options;
    options.cutReverseLinksOf = cut;
    if (shouldCaptureProgrammeMovement(m_programme, stored, candidate, today())) {
        QPointer<ProgrammePlannerSession> self = this;
        const auto movement = co_await m_host->askMovementReason(stored, candidate);
        // The question can stay open for long, so the session may be gone or closed by the time it
        // is answered. An empty answer from an open session means the user cancelled, and the row
        // keeps its dates.
        if (!self || m_closed) {
            co_return;
        }
        if (!movement) {
            m_host->showMessage(QStringLiteral("Programme date change cancelled."));
            co_return;
        }
        options.movement = movement;
    }
    update([&](PlannerProgramme &programme) {
        // The selection moves to the row only if the update was accepted.
        if (applyTaskUpdate(programme, candidate, options)) {
            m_selectedRowId = candidate.id;
        }
    });
}

// Moves the whole programme by the difference in days between the wanted and the present start,
// and clears the selection in the same update.
void ProgrammePlannerSession::shiftProgrammeStart(const QDate &date) {
    const qint64 shift = programmeCalendarDayDifference(date, startOnSiteDate(m_programme, today()));
    if (shift == 0) {
        return;
    }
    update([&](PlannerProgramme &programme) {
        m_selectedRowId.reset();
        shiftProgrammeDatesBy(programme, shift);
    });
}

void ProgrammePlannerSession::chooseStartOnSiteAnchor(qint64 rowId, const QDate &date) {
    // The anchor goes in first, so that the start date read next is the one it gives. When the
    // dates differ, the shift is an update of its own, and undoing the choice can take two steps.
    update([&](PlannerProgramme &programme) { programme.startOnSiteAnchorItemId = rowId; });
    if (startOnSiteDate(m_programme, today()) != date) {
        shiftProgrammeStart(date);
    }
    if (const PlannerItem *anchor = findPlannerItem(m_programme.tasks, rowId)) {
        m_host->showMessage(QStringLiteral("Start on Site is anchored to “") + anchor->name + QStringLiteral("”."));
    }
}

void ProgrammePlannerSession::sortProgrammeByDate() {
    // The namespace is spelled out because the method's own name would otherwise hide the free
    // function.
    update([](PlannerProgramme &programme) { pellorin::sortProgrammeByDate(programme.tasks, programme.calendar()); });
    m_host->showMessage(QStringLiteral("Programme rows sorted by start date."));
}

// The project's own workspace wins over the active one. A failed lookup gives no value, which both
// callers turn into an empty id instead of failing.
QCoro::Task<std::optional<QString>> ProgrammePlannerSession::tradeTemplateWorkspaceId() {
    const QString own = m_project.workspaceId.trimmed();
    if (!own.isEmpty()) {
        co_return own;
    }
    try {
        co_return co_await m_records->activeWorkspaceId();
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> ProgrammePlannerSession::loadTradeTemplate() {
    QPointer<ProgrammePlannerSession> self = this;
    const QString workspaceId = (co_await tradeTemplateWorkspaceId()).value_or(QString());
    if (!self) {
        co_return;
    }
    const auto text = co_await m_storage->loadTradeTemplateJson(workspaceId);
    if (!self || m_closed) {
        co_return;
    }
    const auto styles = decodeTradeTemplate(text);
    if (styles && !styles->isEmpty()) {
        // Goes through update(), so a template that alters the programme can be undone and is
        // saved. The trades are replaced before the rows are matched to them.
        update([&](PlannerProgramme &programme) {
            programme.trades = *styles;
            if (m_rowsFromPdfImport) {
                clearUnknownImportedTrades(programme);
            }
            syncTasksToTradeStyles(programme);
        });
        if (!workspaceId.trimmed().isEmpty()) {
            // Stores the template again from the trades now in the programme, without a message as
            // the user did not ask for it.
            co_await saveTradeTemplate(false);
        }
    } else if (m_rowsFromPdfImport) {
        // Without a usable template, imported rows still have their unknown trades cleared.
        update([](PlannerProgramme &programme) { clearUnknownImportedTrades(programme); });
    }
}

QCoro::Task<> ProgrammePlannerSession::saveTradeTemplate(bool showMessage) {
    QPointer<ProgrammePlannerSession> self = this;
    const QString workspaceId = (co_await tradeTemplateWorkspaceId()).value_or(QString());
    if (!self) {
        co_return;
    }
    // Built before the save is awaited, so trades edited meanwhile do not alter what is written.
    // The save goes ahead even if the page closes; only the message depends on it being open.
    const QString text = tradeTemplateText(m_programme.trades, QDateTime::currentDateTimeUtc());
    PlannerHost *host = m_host;
    co_await m_storage->saveTradeTemplateJson(text, workspaceId);
    if (showMessage && self && !m_closed) {
        host->showMessage(QStringLiteral("Company standard trade key saved. It will apply to future programmes; "
                                         "existing programmes are unchanged."));
    }
}

} // namespace pellorin::planner
