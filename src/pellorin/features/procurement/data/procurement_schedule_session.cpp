/*
 * Keeps one project's procurement schedule in step with two stored texts, the commercial document
 * and the programme state. Loading applies cached text first where there is some, then the
 * backend's answer if nothing changed meanwhile, and reconciles stored rows with the programme's
 * trades. Edits go through changed(), which bumps an edit revision and sets the save timer; the
 * revision tells a load or save that its result has been overtaken. One save runs at a time, and a
 * request made during it causes another. close() writes unsaved work once more, after any save
 * still in flight. Edits are saved only after the sources have been applied successfully.
 */
#include "features/procurement/data/procurement_schedule_session.h"
#include <QCoreApplication>
#include "features/procurement/data/procurement_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/programme/data/programme_state_storage.h"

#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

#include <algorithm>

namespace pellorin::procurement {

namespace detail {

// The value and the flag are set before the signal, so a waiter resumed by it already sees the
// answer.
void ProcurementPendingText::settle(std::optional<QString> value) {
    m_value = std::move(value);
    m_settled = true;
    Q_EMIT settledNow();
}

// Also counts as settled, so waiters go on after a failure instead of hanging.
void ProcurementPendingText::fail(QString message) {
    m_failure = std::move(message);
    m_settled = true;
    Q_EMIT settledNow();
}

QCoro::Task<> ProcurementPendingText::settled() {
    // The signal is not repeated. Waiting for it after the answer has come would suspend for good,
    // so a settled answer returns at once.
    if (!m_settled) {
        co_await qCoro(this, &ProcurementPendingText::settledNow);
    }
}

} // namespace detail

namespace {

using detail::ProcurementPendingText;

// Runs a read into its pending answer; reads never fail, but a thrown one counts as no text.
QCoro::Task<> runProcurementRead(std::function<QCoro::Task<std::optional<QString>>(QString)> read, QString projectId,
                                 std::shared_ptr<ProcurementPendingText> pending) {
    // A read that fails is told apart from one that finds nothing: the local copy stands for it.
    try {
        // The function, the id and the pending answer are parameters by value, so they live in the
        // coroutine frame until the read ends.
        std::optional<QString> text = co_await read(projectId);
        pending->settle(std::move(text));
    } catch (const std::exception &error) {
        pending->fail(failureMessage(error));
    } catch (...) {
        // Something thrown that is not a std::exception has no text to pass on, but the answer
        // must still settle or its waiters would stay suspended.
        pending->fail(QString());
    }
}

} // namespace

// Binds the session's five storage operations to the two backends. The closures hold shared
// pointers, so a storage lives as long as any copy of the store, and either storage may be null.
ProcurementScheduleStore procurementScheduleStore(std::shared_ptr<CommercialStatementStorage> commercial,
                                                  std::shared_ptr<ProgrammeStateStorage> programme) {
    ProcurementScheduleStore store;
    store.readCachedDocument = [commercial](const QString &projectId) -> std::optional<QString> {
        return commercial ? commercial->readCachedCommercialStatementJson(projectId) : std::nullopt;
    };
    store.readCachedProgramme = [](const QString &projectId) {
        return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    };
    store.loadDocument = [commercial](QString projectId) -> QCoro::Task<std::optional<QString>> {
        if (!commercial) {
            // Counts as a successful read that found nothing, not as a failure.
            co_return std::nullopt;
        }
        co_return co_await commercial->loadCommercialStatementJson(projectId);
    };
    store.loadProgramme = [programme](QString projectId) -> QCoro::Task<std::optional<QString>> {
        if (!programme) {
            // Nothing to ask: the local copy stands, as it does when a read fails.
            co_return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
        }
        co_return co_await programme->loadProgrammeStateJson(projectId);
    };
    store.saveDocument = [commercial](QString projectId, QString text) -> QCoro::Task<QString> {
        if (!commercial) {
            // Reading without a backend is harmless, but saving must throw: returning normally
            // would make the session mark the schedule as saved.
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        co_return co_await commercial->saveCommercialStatementJson(projectId, text);
    };
    return store;
}

// The session has to be owned by a shared pointer, because its coroutines call shared_from_this()
// and its timer uses weak_from_this().
std::shared_ptr<ProcurementScheduleSession>
ProcurementScheduleSession::create(Options options, ProcurementScheduleStore store,
                                   std::unique_ptr<async::SaveTimer> timer) {
    return std::shared_ptr<ProcurementScheduleSession>(
        new ProcurementScheduleSession(std::move(options), std::move(store), std::move(timer)));
}

ProcurementScheduleSession::ProcurementScheduleSession(Options options, ProcurementScheduleStore store,
                                                       std::unique_ptr<async::SaveTimer> timer)
    : m_options(std::move(options)), m_store(std::move(store)), m_timer(std::move(timer)) { }

ProcurementScheduleSession::~ProcurementScheduleSession() = default;

// An id of blanks counts as no tender.
bool ProcurementScheduleSession::isTender() const {
    return m_options.tenderId && !m_options.tenderId->trimmed().isEmpty();
}

// Saving takes precedence over the saved flag while a write is running.
QString ProcurementScheduleSession::saveLabel() const {
    if (m_saving) {
        return QStringLiteral("Saving");
    }
    return m_saved ? QStringLiteral("Saved") : QStringLiteral("Save");
}

// The pointer goes into m_rows, so it must not be kept across an append, an erase or a reload.
ProcurementScheduleRow *ProcurementScheduleSession::row(const QString &id) {
    for (ProcurementScheduleRow &candidate : m_rows) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

// Empty outside a tender and for a tender without a return time; otherwise the day of that return.
std::optional<QDate> ProcurementScheduleSession::tenderQuoteDue() const {
    return isTender() && m_options.returnAt ? std::optional<QDate>(m_options.returnAt->date()) : std::nullopt;
}

QSet<QString> ProcurementScheduleSession::programmeTradeKeys() const {
    return QSet<QString>(m_starts.keys.begin(), m_starts.keys.end());
}

// Starts are keyed by normalised trade, so a displayed name has to be normalised before the
// lookup.
std::optional<QDate> ProcurementScheduleSession::programmeStartOf(const QString &trade) const {
    return m_starts.value(normaliseProcurementTrade(trade));
}

// Can be called ahead of ensureLoaded() to get the reads going early; a second call does nothing.
// Cached texts are read at once, and both backend reads then run side by side.
void ProcurementScheduleSession::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_cachedDocument = m_store.readCachedDocument(m_options.projectId);
    m_cachedProgramme = m_store.readCachedProgramme(m_options.projectId);
    m_remoteDocument = std::make_shared<ProcurementPendingText>();
    m_remoteProgramme = std::make_shared<ProcurementPendingText>();
    // The detached read shares ownership of the pending answer, so it can still settle it after
    // the session is gone.
    async::detach(runProcurementRead(m_store.loadDocument, m_options.projectId, m_remoteDocument),
                  QCoreApplication::instance(), lcProcurement);
    async::detach(runProcurementRead(m_store.loadProgramme, m_options.projectId, m_remoteProgramme),
                  QCoreApplication::instance(), lcProcurement);
}

// Loads once; later calls return immediately, even while the first is still waiting.
QCoro::Task<> ProcurementScheduleSession::ensureLoaded() {
    if (m_loadRequested) {
        co_return;
    }
    m_loadRequested = true;
    start();
    auto self = shared_from_this();
    // True when either text was cached. With a cached document but no cached programme, the
    // programme is awaited here, the rows are shown, and refreshSources() then waits for the
    // backend's document.
    const bool fromCache = m_cachedDocument.has_value() || m_cachedProgramme.has_value();
    std::optional<QString> documentText = m_cachedDocument;
    std::optional<QString> programmeText = m_cachedProgramme;
    if (!documentText) {
        co_await m_remoteDocument->settled();
        documentText = m_remoteDocument->value();
    }
    if (!programmeText) {
        co_await m_remoteProgramme->settled();
        programmeText = m_remoteProgramme->value();
    }
    // The session may have been closed during the waits above, and a closed one must not change
    // its rows.
    if (m_closed) {
        co_return;
    }
    applySources(documentText, programmeText);
    // With nothing cached, both texts already came from the backend, so there is nothing to
    // compare again.
    if (fromCache) {
        co_await refreshSources(documentText, programmeText);
    }
    saveReconciledRows();
}

// Rebuilds the document, exclusions, starts and rows from the two texts, replacing what was held.
// Callers must make sure no unsaved edit would be lost.
void ProcurementScheduleSession::applySources(const std::optional<QString> &documentText,
                                              const std::optional<QString> &programmeText) {
    // A text that holds no document is an empty one: the schedule starts from the sources.
    const StoredCommercialDocument document =
        StoredCommercialDocument::read(documentText).value_or(StoredCommercialDocument());
    QList<ProcurementScheduleRow> stored;
    QString failure;
    // An unreadable schedule leaves `stored` empty. Rows are still built from the other sources,
    // but m_applied ends up false, which blocks saving them.
    try {
        stored = document.procurementSchedule();
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    const QStringList excludedList = document.procurementExcludedTrades();
    const QSet<QString> excluded(excludedList.begin(), excludedList.end());
    // A tender takes no trades from the programme, so its start list stays empty.
    const ProcurementTradeStarts starts =
        isTender() ? ProcurementTradeStarts() : procurementTradeStartsFromProgrammeState(programmeText);
    QList<ProcurementScheduleRow> rows = reconcileProcurementSchedule(excluded, starts, stored);

    bool adjusted = false;
    if (isTender()) {
        for (ProcurementScheduleRow &row : rows) {
            // Fills a missing quote date from the tender's return day and leaves a date already
            // entered alone.
            if (!row.quoteRequiredBy && m_options.returnAt) {
                row.quoteRequiredBy = m_options.returnAt->date();
                adjusted = true;
            }
            // Before an order is placed, a lone order value is treated as the quote: an unplaced
            // row with order value 12000 and no quote becomes quote 12000 with no order value. A
            // row that already has a quote keeps both.
            if (!row.quotedValue && row.orderValue && !row.isPlaced()) {
                row.quotedValue = row.orderValue;
                row.orderValue.reset();
                adjusted = true;
            }
        }
    }

    m_document = document;
    m_excluded = excluded;
    m_starts = starts;
    m_rows = rows;
    m_loading = false;
    ++m_sourcesGeneration;
    m_applied = failure.isEmpty();
    m_loadFailure = failure.isEmpty() ? std::nullopt : std::optional<QString>(failure);
    // Saved means the stored text already equals what is shown. Five stored rows that reconcile to
    // seven, a filled-in date or a missing document each leave it false, which lets
    // saveReconciledRows() write them.
    m_saved = documentText.has_value() && rows.size() == stored.size() && !adjusted;
    // Emitted after all fields are set, so a listener reads a consistent state.
    Q_EMIT stateChanged();
    if (!failure.isEmpty()) {
        // A schedule that cannot be read is not written over: the page shows why and stays unsaved.
        Q_EMIT failureReported(failure);
    }
}

// Rows the sources added are written once the server's copy is read (a cached start waits for it,
// so the local copy is not saved over a newer one) and at once: there is no typing to wait out, and
// the page does not change its look a moment after it is shown. An edit made meanwhile has its own
// save pending, and an unreadable schedule is not written over.
void ProcurementScheduleSession::saveReconciledRows() {
    if (m_closed || !m_applied || m_saved || m_saving || m_rows.isEmpty() || (m_timer && m_timer->isActive())) {
        return;
    }
    save();
}

QCoro::Task<> ProcurementScheduleSession::refreshSources(std::optional<QString> firstDocument,
                                                         std::optional<QString> firstProgramme) {
    auto self = shared_from_this();
    // The edit revision and the document's marker are noted before waiting, so a change made
    // meanwhile can be detected afterwards.
    const quint64 revision = m_editRevision;
    const QJsonValue marker = m_document.readMarker();
    // Both reads are already running, so waiting for one after the other takes no longer than the
    // slower of them.
    co_await m_remoteDocument->settled();
    co_await m_remoteProgramme->settled();
    // A side whose read failed keeps the local copy it was first shown from.
    const std::optional<QString> document = m_remoteDocument->succeeded() ? m_remoteDocument->value() : firstDocument;
    const std::optional<QString> programme =
        m_remoteProgramme->succeeded() ? m_remoteProgramme->value() : firstProgramme;
    // Applying now would replace the rows. If the user edited, a save is running or a save has
    // changed the marker, the answer fetched earlier is dropped in favour of what is held.
    if (m_closed || m_editRevision != revision || m_saving || m_document.readMarker() != marker) {
        co_return;
    }
    // Identical texts are not applied again, which avoids rebuilding the rows and signalling a
    // change that did not happen.
    if (document == firstDocument && programme == firstProgramme) {
        co_return;
    }
    applySources(document, programme);
}

// Common end of every edit. Bumping the revision is what makes a running save or refresh notice
// the edit, so code that alters m_rows or m_excluded on the user's behalf must call it.
void ProcurementScheduleSession::changed() {
    ++m_editRevision;
    m_saved = false;
    scheduleSave();
    Q_EMIT stateChanged();
}

void ProcurementScheduleSession::scheduleSave(std::chrono::milliseconds delay) {
    if (!m_timer) {
        return;
    }
    // A weak pointer keeps a waiting timer from holding the session alive; if the session has
    // gone, the callback does nothing.
    std::weak_ptr<ProcurementScheduleSession> weak = weak_from_this();
    m_timer->start(delay, [weak] {
        if (auto self = weak.lock()) {
            self->save();
        }
    });
}

// Refuses before the sources have been applied, after an unreadable schedule and after closing, so
// an incomplete set of rows does not overwrite the stored one.
void ProcurementScheduleSession::save() {
    if (!m_applied || m_closed) {
        return;
    }
    async::detach(runSave(), QCoreApplication::instance(), lcProcurement);
}

// Works on copies, so edits made while the save is in flight do not alter what is being sent, and
// m_document stays as it was if the save fails.
ProcurementScheduleSession::Snapshot ProcurementScheduleSession::buildSaveSnapshot() const {
    Snapshot snapshot;
    snapshot.rows = reconcileProcurementSchedule(m_excluded, m_starts, m_rows);
    snapshot.document = m_document;
    snapshot.document.setProcurementSchedule(snapshot.rows, QStringList(m_excluded.begin(), m_excluded.end()));
    // Uses the reconciled rows, and changes the snapshot's document only.
    applyOrderValuesToExistingCvrs(snapshot.document, snapshot.rows, programmeTradeKeys());
    return snapshot;
}

QCoro::Task<> ProcurementScheduleSession::runSave() {
    // A second request does not start a parallel write. It leaves a mark, and the running save
    // schedules another when it ends.
    if (m_saving) {
        m_saveAgain = true;
        co_return;
    }
    // Keeps the session alive until the write has returned and its state is updated.
    auto self = shared_from_this();
    // This save covers the edits so far, so their pending timer is no longer needed.
    m_timer->cancel();
    m_saving = true;
    const quint64 revision = m_editRevision;
    m_saveAgain = false;
    Q_EMIT stateChanged();

    // Lets close() wait for this write and learn the revision it produced.
    auto inFlight = std::make_shared<ProcurementPendingText>();
    m_inFlight = inFlight;
    try {
        // Built inside the try block, so a failure to build the snapshot is reported like a failed
        // write.
        Snapshot snapshot = buildSaveSnapshot();
        const QString newRevision = co_await m_store.saveDocument(m_options.projectId, snapshot.document.text());
        snapshot.document.setReadRevision(newRevision);
        // The held document needs the new revision too. If edits arrived meanwhile it is not
        // replaced below, and the next save must be based on the revision just written.
        m_document.setReadRevision(newRevision);
        if (m_inFlight == inFlight) {
            m_inFlight.reset();
        }
        // Settled before the closed test, because a final save may be waiting for exactly this
        // answer.
        inFlight->settle(newRevision);
        if (m_closed) {
            co_return;
        }
        // If the save began at edit revision 4 and the session is now at 5, the newer rows are
        // kept, the state stays unsaved and another save is set with no delay. If it is still 4,
        // the snapshot is adopted.
        const bool again = m_saveAgain || m_editRevision != revision;
        if (!again) {
            m_document = snapshot.document;
            m_rows = snapshot.rows;
        }
        m_saving = false;
        m_saved = !again;
        m_saveAgain = false;
        Q_EMIT stateChanged();
        if (again) {
            scheduleSave(std::chrono::milliseconds(0));
        }
    } catch (const std::exception &error) {
        const QString message = failureMessage(error);
        if (m_inFlight == inFlight) {
            m_inFlight.reset();
        }
        // Releases a waiting final save, which then goes ahead with the revision it already has.
        inFlight->fail(message);
        if (m_closed) {
            co_return;
        }
        const bool pending = m_saveAgain;
        m_saving = false;
        m_saveAgain = false;
        // Retries only if a save was asked for during this one. A plain failure waits for the next
        // edit or save, and an edit whose timer has not fired still has its own save coming.
        if (pending) {
            scheduleSave();
        }
        Q_EMIT stateChanged();
        Q_EMIT failureReported(procurement_schedule_session::saveFailed + message);
    }
}

void ProcurementScheduleSession::close() {
    if (m_closed) {
        return;
    }
    // Set first, so a load or save resumed later leaves the rows alone and reports nothing more to
    // the page.
    m_closed = true;
    if (m_timer) {
        m_timer->cancel();
    }
    // Nothing is written when all is saved, or when the sources were not applied and the rows
    // cannot stand for the stored schedule.
    if (m_saved || !m_applied) {
        return;
    }
    StoredCommercialDocument document;
    try {
        // The snapshot is taken now rather than after the wait, so it holds the rows as they were
        // at closing.
        document = buildSaveSnapshot().document;
    } catch (const std::exception &error) {
        if (m_options.reportFinalFailure) {
            // The final failure goes through a callback from the options instead of the session's
            // signal.
            m_options.reportFinalFailure(procurement_schedule_session::finalSaveFailed + failureMessage(error));
        }
        return;
    }
    // Passing the shared pointer keeps the session alive through the final write, so close() must
    // be called while an owner still exists, not from the destructor.
    async::detach(saveFinalSnapshot(shared_from_this(), m_inFlight, std::move(document)), QCoreApplication::instance(),
                  lcProcurement);
}

QCoro::Task<> ProcurementScheduleSession::saveFinalSnapshot(std::shared_ptr<ProcurementScheduleSession> self,
                                                            std::shared_ptr<ProcurementPendingText> inFlight,
                                                            StoredCommercialDocument document) {
    if (inFlight) {
        // Waiting first stops two writes from overlapping and gives the final one the newer
        // revision: if the document was read at A and the earlier save returned B, it is sent as
        // based on B.
        co_await inFlight->settled();
        if (inFlight->succeeded() && inFlight->value()) {
            document.setReadRevision(*inFlight->value());
        }
    }
    try {
        co_await self->m_store.saveDocument(self->m_options.projectId, document.text());
    } catch (const std::exception &error) {
        if (self->m_options.reportFinalFailure) {
            self->m_options.reportFinalFailure(procurement_schedule_session::finalSaveFailed + failureMessage(error));
        }
    }
}

// Adds a blank row for a trade, with its programme start if there is one and, in a tender, the
// quote date.
void ProcurementScheduleSession::addSupplier(const QString &trade) {
    m_rows.append(ProcurementScheduleRow::blank(programmeStartOf(trade), trade, tenderQuoteDue()));
    changed();
}

ProcurementDeletion ProcurementScheduleSession::deleteSupplier(const QString &rowId) {
    ProcurementDeletion deletion;
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const ProcurementScheduleRow &candidate) { return candidate.id == rowId; });
    // An unknown id returns an empty result, with no edit recorded and no save set.
    if (found == m_rows.end()) {
        return deletion;
    }
    // Copied before the erase, which invalidates `found`; undoDeletion() needs the whole row.
    deletion.row = *found;
    deletion.tradeKey = normaliseProcurementTrade(found->trade);
    const auto sameKey = std::count_if(m_rows.begin(), m_rows.end(), [&](const ProcurementScheduleRow &candidate) {
        return normaliseProcurementTrade(candidate.trade) == deletion.tradeKey;
    });
    // The count includes the row itself, so 1 means the last row of its trade. Deleting one of two
    // roofing rows just drops a supplier; deleting the last one, when the programme has that
    // trade, also excludes the trade so that reconciling does not bring it back.
    deletion.hidPackage = sameKey == 1 && m_starts.contains(deletion.tradeKey);
    m_rows.erase(found);
    if (deletion.hidPackage) {
        m_excluded.insert(deletion.tradeKey);
        deletion.message = deletion.row.trade + QStringLiteral(" removed from this procurement schedule.");
    } else {
        const QString company = deletion.row.companyName.trimmed();
        deletion.message = (company.isEmpty() ? QStringLiteral("Supplier row") : deletion.row.companyName) +
                           QStringLiteral(" removed.");
    }
    changed();
    return deletion;
}

// Lifts the exclusion first, then adds the row at the end of the list, not at its former place.
void ProcurementScheduleSession::undoDeletion(const ProcurementDeletion &deletion) {
    m_excluded.remove(deletion.tradeKey);
    // Guards against a duplicate when the same undo is applied twice.
    if (!row(deletion.row.id)) {
        m_rows.append(deletion.row);
    }
    changed();
}

void ProcurementScheduleSession::addCustomPackage(const QString &name) {
    const QString trade = name.trimmed();
    if (trade.isEmpty()) {
        return;
    }
    const QString key = normaliseProcurementTrade(trade);
    // A package named like one removed earlier must lose its exclusion, or its key would still be
    // excluded when the rows are next reconciled.
    m_excluded.remove(key);
    m_rows.append(ProcurementScheduleRow::blank(m_starts.value(key), trade, tenderQuoteDue()));
    changed();
}

// Expects a key that is already normalised, as held in the exclusions, and derives the row's trade
// name from it.
void ProcurementScheduleSession::restorePackage(const QString &tradeKey) {
    m_excluded.remove(tradeKey);
    m_rows.append(ProcurementScheduleRow::blank(m_starts.value(tradeKey), procurementTradeLabel(tradeKey)));
    changed();
}

void ProcurementScheduleSession::changeStatus(const QString &rowId, ProcurementQuoteStatus status) {
    ProcurementScheduleRow *target = row(rowId);
    if (!target) {
        return;
    }
    target->status = status;
    // Only a tender stamps the day of receipt, and only when it is empty, so setting the status
    // again keeps the first date.
    if (isTender() && status == ProcurementQuoteStatus::quoteReceived && !target->quoteReceivedDate) {
        target->quoteReceivedDate = today();
    }
    changed();
}

void ProcurementScheduleSession::placeOrder(const QString &rowId, const ProcurementCvrDestination &destination) {
    ProcurementScheduleRow *target = row(rowId);
    if (!target) {
        return;
    }
    // Changes the held document as well as the row. If a save is running, the revision bumped by
    // changed() keeps its older snapshot from replacing this document.
    linkProcurementRowToCvr(m_document, *target, destination);
    changed();
}

} // namespace pellorin::procurement
