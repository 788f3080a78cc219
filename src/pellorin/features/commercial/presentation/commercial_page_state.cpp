/*
 * Loads a project's financial statement, holds it as an editable copy and writes it back, with
 * each step run as a coroutine on shared storage. Text from the realtime feed, a draft, the
 * device's cache or the server is parsed and handed to apply(), which fills the working copy. An
 * edit goes through scheduleSave() to saveNow(), and close() hands leftover edits to finalSave().
 * The flags for loading, refreshing, saving, saved and closed decide which of these may run, so
 * they are tested on entry and again after waits. A QPointer guard tells a resumed coroutine
 * whether the object still exists.
 */
#include "features/commercial/presentation/commercial_page_state.h"

#include "features/commercial/presentation/commercial_draft_writer.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/values/json_value_text.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/financial_statements.h"
#include "shared/sync/background_sync.h"

#include <QCoroSignal>
#include <QTimer>

namespace pellorin::commercial {

namespace {

// A stored text read into the model, or why it cannot be.
struct ReadStatement {
    // Kept beside the model because the read marker and the list of financial statements are taken
    // from the stored form.
    std::optional<StoredCommercialDocument> stored;
    std::optional<CommercialDocument> document;
    // Empty when `document` is set; otherwise the text shown or logged as the reason.
    QString failure;
};

// Reports both kinds of failure in the result. Text that is no document leaves `stored` empty as
// well; text that parses but breaks the model's format leaves `stored` set and `document` empty,
// so callers test `document`.
ReadStatement readStatementText(const QString &text) {
    ReadStatement read;
    read.stored = StoredCommercialDocument::read(text);
    if (!read.stored) {
        read.failure = QStringLiteral("The Financial Statement is not a valid document.");
        return read;
    }
    try {
        read.document = read.stored->statement();
    } catch (const CommercialFormatError &error) {
        read.failure = error.message();
    }
    return read;
}

// The copy's text and its compared form, from one writing of the model.
struct WrittenCopy {
    QString text;
    QByteArray normalised;
};
WrittenCopy writtenCopy(CommercialDocument &document) {
    const StoredCommercialDocument written = StoredCommercialDocument::ofStatement(document);
    return WrittenCopy{written.text(), written.comparedForm()};
}

// The project's current valuation a copy gives: the sum of its valuation entries, none without
// any. Taken from the copy as saved, not from the saved text read back: reading turns the written
// net-invoiced total of a copy without entries into a legacy "Valuation 1" of 0.
std::optional<double> copyValuation(const CommercialDocument &document) {
    // None and 0 differ here: none clears the project's valuation, while entries adding up to 0
    // write a 0.
    if (document.valuationEntries.isEmpty()) {
        return std::nullopt;
    }
    return document.currentValuationNetInvoicedTotal();
}

// Turns a failure into screen text. A conflict gets the state error prefix, so after a refused
// save the user reads "Financial Statement could not be saved: Bad state: " and the storage's
// message.
QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommercialStatementConflict &conflict) {
        return page_state::badState + conflict.message();
    } catch (...) {
        return failureMessage(std::current_exception());
    }
}

// Rethrows to learn the type, since an exception_ptr cannot be inspected directly. It must hold an
// exception: rethrowing a null one is undefined.
bool isConflict(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommercialStatementConflict &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// The revision and the done mark are set before the signal, because a final save waiting on it
// reads the revision when it resumes. Without a value, the document save gave no revision.
void detail::CommercialSaveFlight::finish(std::optional<QString> revision) {
    m_revision = std::move(revision);
    m_done = true;
    Q_EMIT finished();
}

CommercialPageState::CommercialPageState(CommercialPagePorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)) {
    // Only the timer has a fallback; the other ports are called without a test for being set, so
    // the caller must bind those it needs.
    if (!m_ports.timer) {
        m_ports.timer = async::makeSaveTimer();
    }
}

// Covers a page destroyed without an explicit close(); after one, this second call does nothing.
CommercialPageState::~CommercialPageState() { close(); }

void CommercialPageState::discardPendingDrafts() {
    if (m_draftWriter) {
        m_draftWriter->discardPending();
    }
}

int CommercialPageState::pendingDraftWrites() const { return m_draftWriter ? m_draftWriter->pending() : 0; }

// Selection is view state: it redraws the page but neither marks the copy unsaved nor schedules a
// save.
void CommercialPageState::setSelectedStatementId(std::optional<QString> id) {
    m_selectedStatementId = std::move(id);
    Q_EMIT changed();
}

bool CommercialPageState::canRefreshStatement() const {
    // `m_saved` is what protects edits: a draft or an edited copy has it false, so no refresh can
    // replace it. A project without stored text also starts with it false.
    return !m_closed && !m_saving && m_saved && !m_readFailure && !m_ports.userIsTyping() && m_ports.isTopmost();
}

QCoro::Task<> CommercialPageState::ensureLoaded(Project project, bool background, std::optional<QString> remoteSource) {
    // One load at a time; a second call is dropped, not queued.
    if (m_loading || m_refreshing || m_closed) {
        co_return;
    }
    if (!background) {
        if (m_loadedProjectId == project.id) {
            co_return;
        }
        // Recorded before the first wait, so that the check after the waits can tell whether
        // another project has been asked for since.
        m_loadedProjectId = project.id;
        m_loading = true;
        Q_EMIT changed();
    } else {
        if (m_loadedProjectId != project.id || !canRefreshStatement()) {
            co_return;
        }
        m_refreshing = true;
    }
    QPointer<CommercialPageState> guard(this);
    // A copy of the shared pointer keeps the storage alive across the waits even if this object is
    // destroyed.
    const std::shared_ptr<CommercialStatementStorage> storage = m_ports.storage;
    const QString projectId = project.id;

    Source source;
    bool fromDraft = false;
    bool fromCache = false;
    bool draftSetAside = false;
    std::optional<QString> draft;
    std::optional<QString> cached;
    if (!background) {
        // Stored copies the reader cannot use are removed so that they are not offered again.
        draft = storage->readCommercialStatementDraft(projectId);
        if (draft && !readStatementText(*draft).document) {
            qCWarning(lcCommercial) << "The Financial Statement draft could not be read and was set aside.";
            draft.reset();
            draftSetAside = true;
            co_await storage->clearCommercialStatementDraft(projectId);
        }
        cached = storage->readCachedCommercialStatementJson(projectId);
        // Reads and saves stamp the copy they cache; one without the marker cannot be saved over the row.
        const ReadStatement cachedRead = cached ? readStatementText(*cached) : ReadStatement();
        // Parsing alone is not enough for a cached copy; a draft, in contrast, is accepted without
        // the marker.
        const bool cachedUsable = cachedRead.document && cachedRead.stored->hasReadMarker();
        if (cached && !cachedUsable) {
            cached.reset();
            co_await storage->clearCachedCommercialStatementJson(projectId);
        }
    }
    // A background load leaves `draft` and `cached` empty, so it uses the feed's text if given and
    // otherwise asks the server.
    if (remoteSource) {
        source.text = remoteSource;
    } else if (draft) {
        source.text = draft;
        fromDraft = true;
    } else if (cached) {
        source.text = cached;
        fromCache = true;
    } else {
        source.text = co_await storage->loadCommercialStatementJson(projectId);
    }

    // The waits above may have outlived the object, the page or the chosen project. No member may
    // be touched before the guard is tested.
    if (!guard || m_closed || m_loadedProjectId != projectId) {
        if (guard) {
            m_loading = false;
            m_refreshing = false;
        }
        co_return;
    }
    // Blank text skips parsing and leaves no document, which apply() turns into a blank statement;
    // it still counts as stored text.
    if (source.text && !source.text->trimmed().isEmpty()) {
        ReadStatement read = readStatementText(*source.text);
        if (!read.document) {
            m_loading = false;
            m_refreshing = false;
            // An unreadable update leaves the readable copy on screen and is only logged. On a
            // first load there is nothing to fall back on, so the reason is shown and saving stays
            // off.
            if (background) {
                qCWarning(lcCommercial) << "A Financial Statement update could not be read:" << read.failure;
            } else {
                m_readFailure = read.failure;
                Q_EMIT changed();
            }
            co_return;
        }
        source.document = std::move(read.document);
        source.stored = std::move(read.stored);
    }
    if (background) {
        // Tested again because the user may have edited, typed or opened a dialog during the wait.
        // A server answer of no text also leaves the shown copy alone.
        if (!canRefreshStatement() || !source.text) {
            m_refreshing = false;
            co_return;
        }
        const QByteArray normalised = commercial::normalisedStatementJson(*source.text);
        if (m_lastLoadedJson && normalised == *m_lastLoadedJson) {
            // Only the revision moved: the screen is not rebuilt.
            const QJsonValue marker = source.stored ? source.stored->readMarker() : QJsonValue();
            // The newer revision must still be taken over, or the next save would carry the old
            // one. A marker that is present but not a string is kept as null, distinct from having
            // no marker.
            m_statement.hasReadMarker = !marker.isUndefined();
            m_statement.readRevision = marker.isString() ? marker : QJsonValue(QJsonValue::Null);
            m_refreshing = false;
            co_return;
        }
    }
    apply(project, source, fromDraft);
    if (draftSetAside) {
        Q_EMIT transientMessage(page_state::draftUnreadable);
    }
    registerWithBackgroundSync(project);
    watchRemoteStatement(project);
    // Both flags must be down before the detached load below, which returns at once while either
    // is set.
    m_loading = false;
    m_refreshing = false;
    Q_EMIT changed();
    if (fromCache) {
        // The device's copy is shown at once; the server's replaces it as soon as it differs.
        async::detach(ensureLoaded(project, true), this, lcCommercial);
    }
}

// Replaces the working copy and everything derived from it, dropping whatever was there; callers
// first make sure that no edits are lost. The values filled in below do not count as edits, as
// they bypass scheduleSave().
void CommercialPageState::apply(const Project &project, const Source &source, bool fromDraft) {
    m_project = project;
    // The compared form comes from the source text, not from the filled-in copy, so that later
    // texts are compared like with like.
    m_lastLoadedJson =
        source.text ? std::optional<QByteArray>(commercial::normalisedStatementJson(*source.text)) : std::nullopt;
    m_statement = source.document ? *source.document : CommercialDocument::blank();
    m_statement.financialStatements = source.stored.value_or(StoredCommercialDocument()).financialStatements(project);
    const QList<ProjectFinancialStatement> &statements = m_statement.financialStatements;
    // A reload keeps the user's selection if that statement still exists; otherwise the first one
    // is selected, or none when the list is empty.
    const bool selectedExists =
        m_selectedStatementId && std::any_of(statements.cbegin(), statements.cend(), [&](const auto &statement) {
            return statement.id == *m_selectedStatementId;
        });
    if (!selectedExists) {
        m_selectedStatementId = statements.isEmpty() ? std::nullopt : std::optional<QString>(statements.first().id);
    }
    if (!statements.isEmpty()) {
        const QString first = statements.first().id;
        // Lines and entries that name no statement are given to the first. With statements "a" and
        // "b", a variation with a blank id lands under "a".
        for (QList<CommercialLine> *lines : {&m_statement.provisionalSums, &m_statement.variations}) {
            for (CommercialLine &line : *lines) {
                if (line.financialStatementId.trimmed().isEmpty()) {
                    line.financialStatementId = first;
                }
            }
        }
        for (CommercialValuationEntry &entry : m_statement.valuationEntries) {
            if (entry.workPackage.trimmed().isEmpty()) {
                entry.workPackage = first;
            }
        }
    }
    // A project with a current valuation of 1250 but no entries shows one "Valuation 1" made from
    // that figure.
    if (m_statement.valuationEntries.isEmpty() && project.currentValuation) {
        m_statement.valuationEntries.append(CommercialValuationEntry::blank(
            QStringLiteral("Valuation 1"), jsonScalarText(QJsonValue(*project.currentValuation))));
    }
    m_readFailure.reset();
    // A draft is by definition not yet on the server, so it opens as unsaved.
    m_saved = source.text.has_value() && !fromDraft;
}

// The callbacks hold a guard, not a bare pointer, so they do nothing once the object is gone.
// close() removes the registration.
void CommercialPageState::registerWithBackgroundSync(const Project &project) {
    QPointer<CommercialPageState> guard(this);
    BackgroundSync::protect(this, [guard] { return guard && guard->hasUnsavedChanges(); });
    BackgroundSync::registerRefresher(this, [guard, project] { return backgroundRefresh(guard, project); });
}

// Static, with the guard as its own parameter, so the coroutine can start safely without relying
// on `this`.
QCoro::Task<> CommercialPageState::backgroundRefresh(QPointer<CommercialPageState> state, Project project) {
    if (state) {
        co_await state->ensureLoaded(project, true);
    }
}

void CommercialPageState::watchRemoteStatement(const Project &project) {
    if (m_feed) {
        return;
    }
    QPointer<CommercialPageState> guard(this);
    m_feed = m_ports.storage->watchCommercialStatementJson(
        project.id,
        [guard, project](const QString &text) {
            if (guard) {
                guard->onRemoteText(project, text);
            }
        },
        [](const AppError &error) {
            // The refresh pulse still reloads; nothing to show.
            qCInfo(lcCommercial) << "Financial Statement live updates:" << error.message();
        });
}

void CommercialPageState::onRemoteText(const Project &project, const QString &text) {
    // Dropped, not kept for later, while the copy is dirty, a save runs, the user types or a
    // dialog is open: the refresh pulse picks the change up once the page is clean.
    if (m_closed || text.trimmed().isEmpty() || !canRefreshStatement()) {
        return;
    }
    // Ends the echo of this page's own save, whose compared form saveNow() has stored here.
    if (m_lastLoadedJson && commercial::normalisedStatementJson(text) == *m_lastLoadedJson) {
        return;
    }
    async::detach(ensureLoaded(project, true, text), this, lcCommercial);
}

void CommercialPageState::scheduleSave() {
    if (!m_project || m_readFailure || m_closed) {
        return;
    }
    m_saved = false;
    // Counted even while a save runs; that save sees the difference at its end and schedules
    // another.
    ++m_edits;
    if (!m_draftWriter) {
        m_draftWriter = new CommercialDraftWriter(m_ports.storage, m_project->id, this);
    }
    // The whole document as the draft, written out off the UI thread in edit order.
    m_draftWriter->write(m_statement);
    QPointer<CommercialPageState> guard(this);
    // Starting again replaces the pending pause: edits at 0 and 400 ms give one save at 1050 ms.
    m_ports.timer->start(saveDelay, [guard] {
        if (guard) {
            async::detach(guard->saveNow(), guard, lcCommercial);
        }
    });
    Q_EMIT changed();
}

// Stores the draft, then the document, then the valuation. The answer follows the document: if
// only the valuation write fails, the failure is shown and the copy stays unsaved, yet the result
// is true.
QCoro::Task<bool> CommercialPageState::saveNow() {
    if (m_saving || !m_project || m_readFailure || m_closed) {
        co_return false;
    }
    m_ports.timer->cancel();
    m_saving = true;
    m_saved = false;
    // Empty until the copy is written below, so close() can tell a save that has not yet fixed its
    // content.
    m_flightJson.reset();
    Q_EMIT changed();

    QPointer<CommercialPageState> guard(this);
    const auto flight = std::make_shared<detail::CommercialSaveFlight>();
    m_flight = flight;
    // Everything needed after a wait is copied out now, since `this` may be gone by then.
    const std::shared_ptr<CommercialStatementStorage> storage = m_ports.storage;
    const auto updateValuation = m_ports.updateCurrentValuation;
    const QString projectId = m_project->id;
    const std::optional<QString> workspaceId = m_project->workspaceId;

    std::optional<QString> revision;
    std::exception_ptr failure;
    QString text;
    std::optional<double> valuation;
    quint64 editsSaved = 0;
    bool gone = false;
    try {
        const std::optional<QString> defaultsText = co_await m_ports.loadDefaultsJson(workspaceId);
        if (!guard || m_closed) {
            gone = true;
        } else {
            // From here to the first storage call nothing waits, so text, edit count, valuation
            // and compared form all describe the same copy. Edits made while the defaults loaded
            // are included.
            m_statement.documentDefaults = ProgrammeTitleDefaults::fromStoredText(defaultsText);
            const WrittenCopy copy = writtenCopy(m_statement);
            editsSaved = m_edits;
            text = copy.text;
            valuation = copyValuation(m_statement);
            m_flightJson = copy.normalised;
            discardPendingDrafts(); // this save's draft is newer than any still on its way
            // Stored ahead of the document, so a refused or failed save leaves the work on this
            // computer.
            co_await storage->saveCommercialStatementDraft(projectId, text);
            revision = co_await storage->saveCommercialStatementJson(projectId, text);
            if (guard) {
                m_statement.hasReadMarker = true;
                // The next save must carry the revision this one produced, or the storage would
                // see it as based on an older document.
                m_statement.readRevision = *revision;
                m_lastLoadedJson = m_flightJson;
            }
            co_await updateValuation(projectId, valuation);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and failure alike; a final save waiting for this flight would otherwise
    // never start.
    flight->finish(revision);

    if (!guard || m_closed) {
        // The page went during the save. Its draft is cleared here unless a final save follows
        // with edits of its own, which clears it in turn.
        if (!gone && !failure && !flight->finalSaveQueued) {
            co_await storage->clearCommercialStatementDraft(projectId);
        }
        co_return revision.has_value();
    }
    m_saving = false;
    // The draft is left in place and no retry is scheduled; the next edit or saveNow() call tries
    // again.
    if (failure) {
        m_saved = false;
        if (isConflict(failure)) {
            m_changedElsewhere = true;
        }
        Q_EMIT changed();
        Q_EMIT transientMessage(page_state::saveFailed + failureText(failure));
        co_return revision.has_value();
    }
    // Every edit goes through scheduleSave(), which counts it: no second writing of a large copy.
    const bool editedMeanwhile = m_edits != editsSaved;
    m_saved = !editedMeanwhile;
    Q_EMIT changed();
    if (editedMeanwhile) {
        scheduleSave();
    } else {
        // Queued drafts go first, so that none can be written after the stored one is cleared.
        discardPendingDrafts();
        co_await storage->clearCommercialStatementDraft(projectId);
    }
    co_return true;
}

QCoro::Task<> CommercialPageState::reloadLatest() {
    if (!m_project || m_saving || m_loading || m_closed) {
        co_return;
    }
    QPointer<CommercialPageState> guard(this);
    const std::shared_ptr<CommercialStatementStorage> storage = m_ports.storage;
    const Project project = *m_project;
    // A pause still running would otherwise save the very edits being dropped.
    m_ports.timer->cancel();
    m_loading = true;
    Q_EMIT changed();
    std::optional<QString> text;
    std::exception_ptr failure;
    discardPendingDrafts();
    try {
        co_await storage->clearCommercialStatementDraft(project.id);
        text = co_await storage->loadLatestCommercialStatementJson(project.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || m_closed) {
        co_return;
    }
    m_loading = false;
    // The working copy and its saved flag stay as they were; only the message tells of the
    // failure.
    if (failure) {
        Q_EMIT changed();
        Q_EMIT transientMessage(failureMessage(failure));
        co_return;
    }
    Source source;
    source.text = text;
    if (text && !text->trimmed().isEmpty()) {
        ReadStatement read = readStatementText(*text);
        if (!read.document) {
            m_readFailure = read.failure;
            Q_EMIT changed();
            co_return;
        }
        source.document = std::move(read.document);
        source.stored = std::move(read.stored);
    }
    apply(project, source, false);
    // Cleared only after the latest document is in place, so a failed reload still shows the
    // conflict.
    m_changedElsewhere = false;
    registerWithBackgroundSync(project);
    watchRemoteStatement(project);
    Q_EMIT changed();
}

void CommercialPageState::close() {
    if (m_closed) {
        return;
    }
    // Set before anything else, so that coroutines resuming later stop and no new save or load
    // begins.
    m_closed = true;
    m_ports.timer->cancel();
    // The final save writes its own draft first; nothing older may land after it.
    discardPendingDrafts();
    BackgroundSync::remove(this);
    m_feed.reset();
    // An unreadable or half-loaded document must not be written over the stored one. A running
    // save counts as unsaved here, so it reaches the comparison below.
    if (!m_project || m_readFailure || m_loading || !hasUnsavedChanges()) {
        return;
    }
    const WrittenCopy copy = writtenCopy(m_statement);
    const QString text = copy.text;
    const std::optional<double> valuation = copyValuation(m_statement);
    std::shared_ptr<detail::CommercialSaveFlight> flight = m_saving ? m_flight : nullptr;
    // With no compared form yet, the running save will notice the closing and store nothing, so
    // the final save is still needed.
    if (flight && m_flightJson && copy.normalised == *m_flightJson) {
        return; // the save in flight stores exactly this copy and clears the draft after it
    }
    if (flight) {
        // Set before the final save starts, so that the running save does not clear a draft that
        // now belongs to its successor.
        flight->finalSaveQueued = true;
    }
    // Detached without an owner and given copies of all it uses, because this object may be
    // destroyed before it ends.
    async::detach(finalSave(m_ports.storage, m_ports.updateCurrentValuation, m_project->id, text, valuation, flight),
                  nullptr, lcCommercial);
}

QCoro::Task<>
CommercialPageState::finalSave(std::shared_ptr<CommercialStatementStorage> storage,
                               std::function<QCoro::Task<>(QString, std::optional<double>)> updateCurrentValuation,
                               QString projectId, QString text, std::optional<double> valuation,
                               std::shared_ptr<detail::CommercialSaveFlight> flight) {
    // A finished flight will not signal again, so waiting for it would never end.
    if (flight && !flight->isDone()) {
        co_await qCoro(flight.get(), &detail::CommercialSaveFlight::finished);
    }
    QString saved = text;
    // If the copy was opened at revision "r1" and the running save answered "r2", the text written
    // on closing may still say "r1" and would be refused as a conflict; it is restamped with "r2".
    // After a failed save there is no revision and the text keeps its own.
    if (flight && flight->revision()) {
        std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(text);
        if (document) {
            document->setReadRevision(*flight->revision());
            saved = document->text();
        }
    }
    try {
        // The draft first: a failure below leaves it to be opened next time.
        co_await storage->saveCommercialStatementDraft(projectId, saved);
        co_await storage->saveCommercialStatementJson(projectId, saved);
        co_await updateCurrentValuation(projectId, valuation);
        // Reached only when all three writes succeeded, so the draft is never cleared ahead of the
        // data it backs up.
        co_await storage->clearCommercialStatementDraft(projectId);
    } catch (...) {
        // No page is left to show a message, so the failure goes to the log.
        qCWarning(lcCommercial) << "The last Financial Statement save on closing failed:"
                                << failureMessage(std::current_exception());
    }
}

} // namespace pellorin::commercial
