/*
 * Holds the record being worked on and takes it through loading, editing, delayed saving, closing
 * and reloading after changes made elsewhere. Project and member arrive first and start the load,
 * which fills the payload and the working record; an edit then alters the record and calls
 * changed(), which marks it unsaved and arms the timer for save(). refresh() derives the figures
 * again and tells the view. After every wait the code checks the guard and m_disposed before
 * touching members, and looks at the record again, since it may have been replaced or closed
 * meanwhile. The destructor stores nothing, so the owner must call dispose() first for unsaved
 * edits to be written.
 */
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/values/canonical_json.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_workbook_download.h"
#include "model/commercial/domain/cvr_sync.h"
#include "model/labour/domain/labour_cvr_sources.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellorin::cvr {

namespace detail {

// The result and the flag are set before the signal goes out, because a waiter resumed by it reads
// m_succeeded straight away.
void CvrSaveRun::finish(bool succeeded) {
    m_succeeded = succeeded;
    m_finished = true;
    Q_EMIT finishedNow();
}

QCoro::Task<bool> CvrSaveRun::finished() {
    // A caller that comes after the end must not wait: the signal is emitted once, and waiting for
    // it then would never finish.
    if (!m_finished) {
        co_await qCoro(this, &CvrSaveRun::finishedNow);
    }
    co_return std::as_const(m_succeeded);
}

} // namespace detail

namespace {

// One of the first loads: its value, or why it failed. Never throws, so the other loads are always
// awaited to their end.
template<typename T>
struct CvrLoadOutcome {
    // The caller takes an empty `failure` as success and reads `value` only then. For the
    // programme state T is itself optional, so an outer value holding an empty inner one means the
    // load worked and there is no state.
    std::optional<T> value;
    QString failure;
};

// The task is taken by value and so lives in this coroutine's frame until it has ended. Any
// exception becomes text here, which lets the caller await several loads in turn without one
// failure skipping the rest.
template<typename T>
QCoro::Task<CvrLoadOutcome<T>> settleCvrLoad(QCoro::Task<T> task) {
    CvrLoadOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.failure = failureMessage(std::current_exception());
    }
    co_return outcome;
}

// The last save of a page that has gone, after the save it had in flight.
// The copy holds every edit of the one in flight, so a failure of that one is made good here.
QCoro::Task<> saveCvrOnClose(CvrPageStore store, QString projectId, std::shared_ptr<CvrRecord> copy,
                             std::shared_ptr<detail::CvrSaveRun> inFlight,
                             std::function<void(const QString &)> reportFailure) {
    // Waiting first keeps the two writes in order; otherwise the older copy could land after this
    // newer one and undo its edits.
    if (inFlight) {
        co_await inFlight->finished();
    }
    try {
        // The store takes the record by reference, and the shared pointer in this frame keeps it
        // alive until the write has ended.
        QCoro::Task<> saving = store.saveRecord(projectId, *copy);
        co_await std::move(saving);
    } catch (...) {
        const QString failure = failureMessage(std::current_exception());
        qCWarning(lcCvr).noquote() << "Final CVR save failed:" << failure;
        // The page can no longer show a message, so the failure goes to the callback its owner
        // supplied, if there is one.
        if (reportFailure) {
            reportFailure(cvr_page_state::saveFailed + failure);
        }
    }
}

// Puts the open record first, then closed ones with the latest ending on top: live, 31 March, 28
// February. Two records that tie compare as neither before the other, as a sort requires, and the
// stable sort then keeps their stored order.
bool cvrPeriodBefore(const CvrRecord &a, const CvrRecord &b) {
    if (a.isClosed() != b.isClosed()) {
        return !a.isClosed();
    }
    return a.periodEnding > b.periodEnding;
}

} // namespace

// Nothing is read here; the first load waits for setProject() or setMember() to bring in what
// maybeStartLoad() needs.
CvrPageState::CvrPageState(Options options, CvrPageStore store, CvrPageDialogs dialogs,
                           std::unique_ptr<async::SaveTimer> timer, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_store(std::move(store)), m_dialogs(std::move(dialogs)),
      m_timer(std::move(timer)) { }

CvrPageState::~CvrPageState() = default;

void CvrPageState::setProject(const state::AsyncValue<Project> &project) {
    // This may be called again with a newer project. A payload already held is not loaded a second
    // time; only the figures are worked out anew.
    m_project = project;
    m_documentFigures.reset(); // the position reads the project
    maybeStartLoad();
    refresh();
}

void CvrPageState::setMember(const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
    m_member = member;
    maybeStartLoad();
    refresh();
}

// The order of the tests decides what the user sees. A project that has a value is shown even if
// it also carries an error, and access is tested before the load state, so a member who loses the
// right is refused even with a record already loaded.
CvrPageBodyKind CvrPageState::bodyKind() const {
    if (!m_project.hasValue()) {
        return m_project.hasError() ? CvrPageBodyKind::projectError : CvrPageBodyKind::projectLoading;
    }
    if (m_member.isLoading()) {
        return CvrPageBodyKind::memberLoading;
    }
    if (!accessAllowsLoad()) {
        return CvrPageBodyKind::accessDenied;
    }
    if (m_loadError) {
        return CvrPageBodyKind::loadFailed;
    }
    if (m_loading || !m_payload || !m_record) {
        return CvrPageBodyKind::loading;
    }
    return CvrPageBodyKind::loaded;
}

// Follows the order of bodyKind(): a project without a value speaks first, then the page's own
// load. With neither failing the text is empty.
QString CvrPageState::errorText() const {
    if (!m_project.hasValue() && m_project.hasError()) {
        return m_project.errorMessage();
    }
    return m_loadError.value_or(QString());
}

bool CvrPageState::accessAllowsLoad() const {
    // Without a member record (also when it could not be read) the page goes on: the database
    // decides what the member can read.
    const std::optional<WorkspaceMember> *member = m_member.valuePtr();
    // Two kinds of absence meet here: a null pointer when the member value is not there, and an
    // empty optional when it was read but there is no member.
    if (!member || !member->has_value()) {
        return true;
    }
    return (*member)->isCompanyAdmin() || (*member)->canViewCommercial;
}

void CvrPageState::maybeStartLoad() {
    // A failed load blocks further attempts until retryLoad() clears the error, so a new project
    // or member value does not repeat it by itself. Waiting for the member keeps the page from
    // reading anything for someone it is about to refuse.
    if (m_disposed || m_loadError || !m_project.hasValue() || m_member.isLoading() || !accessAllowsLoad()) {
        return;
    }
    async::detach(ensureLoaded(), this, lcCvr);
}

void CvrPageState::retryLoad() {
    if (!m_loadError) {
        return;
    }
    // The error has to go before maybeStartLoad(), which returns at once while one is set.
    m_loadError.reset();
    maybeStartLoad();
    refresh();
}

StoredCommercialDocument CvrPageState::document() const {
    return m_payload ? m_payload->document : StoredCommercialDocument();
}

// Payloads are replaced through here so that the figures read from the old document go with them.
// refresh() compares only the statement id, and without this reset it would go on showing the old
// document's figures for the same statement.
void CvrPageState::setPayload(CvrProjectPayload payload) {
    m_payload = std::move(payload);
    m_documentFigures.reset();
}

// Gives a copy, so the result stays good after the payload is moved or replaced. The first open
// record of the statement is taken; with none, the callers decide between a blank record and
// leaving things as they are.
std::optional<CvrRecord> CvrPageState::openRecordOf(const CvrProjectPayload &payload,
                                                    const QString &statementId) const {
    for (const CvrRecord &record : payload.records) {
        if (record.financialStatementId == statementId && !record.isClosed()) {
            return record;
        }
    }
    return std::nullopt;
}

void CvrPageState::syncFully(CvrRecord &record, const QString &statementId,
                             const StoredCommercialDocument &document) const {
    const Project project = m_project.valueOr(Project());
    // The date is read once, so the list of weeks and the sync work from the same day even if
    // midnight passes between them.
    const QDate today = m_options.today();
    // Uses the programme state and labour model held by the page, so both must be set before this
    // runs. A labour model not yet loaded counts as an empty one.
    syncCvrRecordFully(record, statementId, m_programmeStateJson, document,
                       m_labourModel.value_or(ProjectLabourModel()), cvrLabourWeeks(project, today), today);
}

// Call this after any change of state the view shows. It signals on every call, even when no
// figure has moved, and drops the figures when there is no record or payload so that old ones
// cannot linger.
void CvrPageState::refresh() {
    if (m_disposed) {
        return;
    }
    if (m_record && m_payload) {
        // The document is read again only when another one arrives (or the statement changes); an
        // edit of the record works from the figures already read.
        if (!m_documentFigures || m_documentFigures->statementId != m_record->financialStatementId) {
            m_documentFigures =
                cvrDocumentFigures(m_payload->document, m_record->financialStatementId, m_project.valueOr(Project()));
        }
        m_figures = deriveCvrFigures(*m_record, *m_documentFigures, m_progressByTrade);
    } else {
        m_figures.reset();
    }
    Q_EMIT stateChanged();
}

QCoro::Task<> CvrPageState::ensureLoaded() {
    // Both setProject() and setMember() can lead here, so a load that is running or done must not
    // start again. After a failure the payload is still empty and a retry gets through.
    if (m_loading || m_payload) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // Set before refresh(), whose signal may bring a listener back into this object; a second load
    // would then be turned away above.
    m_loading = true;
    refresh();
    const QString projectId = m_options.projectId;
    // All three start at once; each settles without throwing.
    QCoro::Task<CvrLoadOutcome<CvrProjectPayload>> payloadLoad = settleCvrLoad(m_store.loadPayload(projectId));
    QCoro::Task<CvrLoadOutcome<std::optional<QString>>> programmeLoad =
        settleCvrLoad(m_store.loadProgrammeState(projectId));
    QCoro::Task<CvrLoadOutcome<ProjectLabourModel>> labourLoad = settleCvrLoad(m_store.loadLabourModel(projectId));
    // The waits come one after another but the loads are already running, so the total time is
    // about that of the slowest one.
    CvrLoadOutcome<CvrProjectPayload> payload = co_await std::move(payloadLoad);
    CvrLoadOutcome<std::optional<QString>> programme = co_await std::move(programmeLoad);
    CvrLoadOutcome<ProjectLabourModel> labour = co_await std::move(labourLoad);
    if (!guard || m_disposed) {
        co_return;
    }
    // The first failure in this order is the one shown: if both the payload and the labour model
    // fail, the user reads the payload's message. Nothing has been stored in the page yet, so a
    // failure leaves no half-loaded state.
    for (const QString &failure : {payload.failure, programme.failure, labour.failure}) {
        if (!failure.isEmpty()) {
            m_loading = false;
            m_loadError = failure;
            refresh();
            co_return;
        }
    }
    const Project project = m_project.valueOr(Project());
    const QList<ProjectFinancialStatement> statements = payload.value->document.financialStatements(project);
    // The first statement of the document is opened; a document that lists none falls back to the
    // combined statement.
    const QString statementId = statements.isEmpty() ? cvrCombinedStatementId : statements.first().id;
    std::optional<CvrRecord> stored = openRecordOf(*payload.value, statementId);
    // Only a record found in the payload counts as saved. A blank one starts as unsaved, which
    // also brings up the setup question below.
    const bool saved = stored.has_value();
    CvrRecord record = stored ? *stored : CvrRecord::blank(statementId);

    setPayload(std::move(*payload.value));
    m_programmeStateJson = *programme.value;
    m_progressByTrade = programmeTradeProgressFromState(m_programmeStateJson);
    m_labourModel = std::move(*labour.value);
    // Comes after the programme state, labour model and payload are in place, because the sync
    // reads them. What it brings into the record is not treated as an edit: m_saved depends only
    // on whether a stored record was found.
    syncFully(record, statementId, document());
    m_statementId = statementId;
    m_record = std::move(record);
    m_loading = false;
    m_saved = saved;
    refresh();
    // The watch starts once the payload is held, so that the first delivery has a revision to be
    // compared with.
    watchRemoteStatement();
    // Asked at most once for each page object, and only when the statement has no stored open
    // record.
    if (!m_saved && !m_setupPrompted) {
        m_setupPrompted = true;
        Q_EMIT initialSetupRequested();
    }
}

void CvrPageState::watchRemoteStatement() {
    // One subscription serves the whole life of the page. It covers the project's document, not a
    // single statement, so switching statements needs no new one.
    if (m_watching || m_disposed) {
        return;
    }
    m_watching = true;
    QPointer<CvrPageState> guard(this);
    m_remoteSubscription = m_store.watchDocument(m_options.projectId, [guard](std::optional<QString> revision) {
        // The callback can run when the page is gone or disposed, so it reaches the page only
        // through the guard.
        if (guard && !guard->m_disposed) {
            async::detach(guard->onRemoteChange(std::move(revision)), guard, lcCvr);
        }
    });
}

QCoro::Task<> CvrPageState::onRemoteChange(std::optional<QString> deliveredRevision) {
    const bool firstDelivery = !m_remoteDelivered;
    // Noted before the early return, so a delivery that arrives during a save still uses up the
    // place of the first one.
    m_remoteDelivered = true;
    // A running save loads the payload again by itself once it has written, so a delivery
    // meanwhile needs no reload here.
    if (m_disposed || m_saving) {
        co_return;
    }
    // The feed's first delivery, and the echo of this page's own save, carry the revision already
    // held: nothing changed elsewhere. A project with no stored document holds no revision and its
    // feed delivers none; a first delivery is what is stored now, and without a revision it says
    // nothing was stored.
    const std::optional<QString> heldRevision = m_payload ? m_payload->document.readRevision() : std::nullopt;
    if (deliveredRevision == heldRevision || (firstDelivery && !deliveredRevision)) {
        co_return;
    }
    // Unsaved edits win over the remote version: the user is told, and the record on screen stays
    // as it is.
    if (!m_saved) {
        Q_EMIT messageShown(cvr_page_state::changedElsewhere);
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // Remembered so that edits made during the reload can be noticed. If it is 4 here and the user
    // types while the payload loads, it is 5 afterwards and the loaded version is dropped below.
    const int revision = m_revision;
    std::optional<CvrProjectPayload> payload;
    try {
        QCoro::Task<CvrProjectPayload> loading = m_store.loadPayload(m_options.projectId);
        payload = co_await std::move(loading);
    } catch (...) {
        // The next change of the document tries again; nothing on screen is touched.
        if (guard) {
            qCWarning(lcCvr).noquote() << "Reloading the live CVR failed:" << failureMessage(std::current_exception());
        }
        co_return;
    }
    // Conditions tested before the wait are tested again: a save may have started or an edit been
    // made, and replacing the record now would lose it.
    if (!guard || m_disposed || m_saving || !m_saved || m_revision != revision) {
        co_return;
    }
    if (!m_record || m_record->isClosed() || !m_payload) {
        co_return;
    }
    const QString statementId = m_statementId.value_or(cvrCombinedStatementId);
    std::optional<CvrRecord> candidate = openRecordOf(*payload, statementId);
    if (!candidate) {
        co_return;
    }
    // Brought up to date as the first load does, so that a record equal to the one on screen compares
    // equal and keeps its labour lines and automatic figures.
    syncFully(*candidate, statementId, payload->document);
    // The record alone is not enough for this test, since the position figures come from the
    // document and can change while the record stays the same.
    if (jsonEquals(QJsonValue(candidate->toJson()), QJsonValue(m_record->toJson())) &&
        payload->document == m_payload->document) {
        co_return;
    }
    setPayload(std::move(*payload));
    m_record = std::move(*candidate);
    refresh();
    Q_EMIT messageShown(cvr_page_state::updatedLive);
}

// Every edit of the open record ends here, after the record has been altered. The higher revision
// tells a running save or reload that its copy is out of date, and the timer brings the write
// later.
void CvrPageState::changed() {
    if (m_disposed || !m_record || m_record->isClosed()) {
        return;
    }
    ++m_revision;
    m_saved = false;
    refresh();
    QPointer<CvrPageState> guard(this);
    m_timer->start(saveDelay, [guard] {
        if (guard) {
            async::detach(guard->save(), guard, lcCvr);
        }
    });
}

QCoro::Task<bool> CvrPageState::save() {
    // With no open record there is nothing to write, and that counts as success so that callers
    // waiting on a save can go on.
    if (!m_record || m_record->isClosed() || m_disposed) {
        co_return true;
    }
    // Callers during a running save join it instead of starting a second write; they all get the
    // same result.
    std::shared_ptr<detail::CvrSaveRun> run = m_saveRun;
    if (!run) {
        run = std::make_shared<detail::CvrSaveRun>();
        // The member is set before the run starts. The task begins at once, and if it ended
        // without a pause it would clear m_saveRun first, and an assignment afterwards would leave
        // a finished run in place.
        m_saveRun = run;
        async::detach(performSave(run), this, lcCvr);
    }
    co_return co_await run->finished();
}

// Writes the record, loads the payload back, and goes round again if the record was edited
// meanwhile. The run ends as stored only when the written copy matched the latest revision and the
// reload worked too.
QCoro::Task<> CvrPageState::performSave(std::shared_ptr<detail::CvrSaveRun> run) {
    QPointer<CvrPageState> guard(this);
    // A copy of the store keeps its functions, and the storages they hold, alive if the page is
    // destroyed while a write is under way.
    const CvrPageStore store = m_store;
    const QString projectId = m_options.projectId;
    // The record is copied below with every edit made so far, so the waiting timer has nothing of
    // its own left to save.
    m_timer->cancel();
    m_saving = true;
    m_saved = false;
    refresh();
    bool stored = false;
    while (guard && !m_disposed && m_record && !m_record->isClosed()) {
        // Taken together with the copy, with no wait between them, so the number names exactly the
        // edits the copy holds.
        const int revision = m_revision;
        // The write works on a separate copy, because the user can go on editing while it runs and
        // the store stamps `updatedAt` on what it is given.
        auto copy = std::make_shared<CvrRecord>(CvrRecord::fromJson(m_record->toJson()));
        std::optional<CvrProjectPayload> reloaded;
        QString failure;
        try {
            QCoro::Task<> saving = store.saveRecord(projectId, *copy);
            co_await std::move(saving);
            // Loading after the write brings in the revision the document now has. The feed's echo
            // of this save then matches the held one and is ignored by onRemoteChange().
            QCoro::Task<CvrProjectPayload> loading = store.loadPayload(projectId);
            reloaded = co_await std::move(loading);
        } catch (...) {
            failure = failureMessage(std::current_exception());
        }
        if (!guard || m_disposed) {
            break;
        }
        // Also reached when the write worked but the reload did not. The edits stay on screen as
        // unsaved, and another save() tries again.
        if (!reloaded) {
            m_saving = false;
            refresh();
            Q_EMIT messageShown(cvr_page_state::saveFailed + failure);
            break;
        }
        if (m_record && copy->updatedAt) {
            // The working record now matches its stored copy, stamp included.
            m_record->updatedAt = copy->updatedAt;
        }
        // If the copy was made at revision 7 and an edit has since made it 8, this payload is
        // dropped and the loop saves the newer record.
        if (m_revision == revision) {
            setPayload(std::move(*reloaded));
            m_saving = false;
            m_saved = true;
            stored = true;
            refresh();
            break;
        }
    }
    // Reached with m_saving still set when the loop ended because the record had been closed or
    // was gone.
    if (guard && !m_disposed && m_saving) {
        m_saving = false;
        refresh();
    }
    // Cleared before finish(), since a waiter it resumes may call save() again and must get a new
    // run, not the one just ending.
    if (guard && m_saveRun == run) {
        m_saveRun.reset();
    }
    // Every way out of the loop leads here, also when the page has gone; callers of save() and the
    // final save on closing wait for this and would hang without it.
    run->finish(stored);
}

// While the first load runs there is no record to speak of, so the button is given the state for
// none.
CvrSaveButton CvrPageState::saveButton() const {
    if (!m_record || m_loading) {
        return cvrSaveButton(CvrWorkingRecord::none, false, false);
    }
    return cvrSaveButton(m_record->isClosed() ? CvrWorkingRecord::closed : CvrWorkingRecord::open, m_saving, m_saved);
}

CvrPageFrame CvrPageState::frame() const {
    CvrPageFrame frame;
    frame.title = QStringLiteral("Cost Value Reconciliation");
    const Project *project = m_project.valuePtr();
    frame.subtitle =
        project ? project->projectName + QStringLiteral(" / CVR") : QStringLiteral("Loading project profitability.");
    frame.currentPath = QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/cvr");
    frame.backRoute = QStringLiteral("/dashboard");
    frame.hasActions = project != nullptr;
    frame.excelEnabled = m_record.has_value();
    // Off while a search for copies runs, in step with duplicate(), which refuses to start a
    // second one.
    frame.duplicateEnabled = m_payload.has_value() && !m_findingCopies;
    frame.duplicateBusy = m_findingCopies;
    frame.saveButton = saveButton();
    return frame;
}

QList<CvrRecord> CvrPageState::periodRecordsForSelectedStatement() const {
    QList<CvrRecord> records;
    if (!m_record) {
        return records;
    }
    // With the live record on screen, the working copy takes the place of the stored one, so
    // unsaved edits show in the list. With a closed period on screen, the stored live record is
    // listed, which gives the user a way back to it.
    const bool workingIsLive = !m_record->isClosed();
    if (workingIsLive) {
        records.append(*m_record);
    }
    if (m_payload) {
        for (const CvrRecord &record : m_payload->records) {
            if (record.financialStatementId != m_record->financialStatementId) {
                continue;
            }
            if (workingIsLive && !record.isClosed()) {
                continue; // the working record stands for the live period
            }
            records.append(record);
        }
    }
    std::stable_sort(records.begin(), records.end(), cvrPeriodBefore);
    return records;
}

// Switches to the open record of another statement, or to a blank one if none is stored. The
// current record is about to be replaced, so unsaved edits are written first.
QCoro::Task<> CvrPageState::selectStatement(QString statementId) {
    if (statementId.isEmpty() || m_statementId == statementId || !m_payload || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    if (!m_saved) {
        QCoro::Task<bool> saving = save();
        const bool stored = co_await std::move(saving);
        if (!guard || m_disposed || !stored) {
            // A failed save keeps the edits on screen; the next switch saves first again.
            co_return;
        }
    }
    // The payload is read after the save, which has replaced it, so it already includes what was
    // just written.
    std::optional<CvrRecord> stored = openRecordOf(*m_payload, statementId);
    const bool saved = stored.has_value();
    CvrRecord record = stored ? *stored : CvrRecord::blank(statementId);
    syncFully(record, statementId, document());
    m_statementId = statementId;
    m_record = std::move(record);
    // A blank record counts as unsaved from the start, so leaving it by a switch or through
    // dispose() stores it even without an edit.
    m_saved = saved;
    refresh();
}

// The period is named by the key from cvrPeriodKey(), so "live" leads back to the open record.
// Asking for the period already on screen does nothing.
QCoro::Task<> CvrPageState::selectPeriod(QString periodKey) {
    if (periodKey.isEmpty() || !m_record || cvrPeriodKey(*m_record) == periodKey || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    if (!m_record->isClosed() && !m_saved) {
        QCoro::Task<bool> saving = save();
        const bool stored = co_await std::move(saving);
        if (!guard || m_disposed || !stored) {
            co_return;
        }
    }
    // Built after the save, because that replaces the payload the list is made from. A key that no
    // longer matches any record leaves the page unchanged.
    const QList<CvrRecord> periods = periodRecordsForSelectedStatement();
    const auto target = std::find_if(periods.begin(), periods.end(), [&periodKey](const CvrRecord &record) {
        return cvrPeriodKey(record) == periodKey;
    });
    if (target == periods.end()) {
        co_return;
    }
    CvrRecord record = *target;
    // Only the live record is brought up to date; a closed one is shown just as it was stored.
    if (!record.isClosed()) {
        syncFully(record, record.financialStatementId, document());
    }
    m_record = std::move(record);
    // The record comes straight from the payload, so there is nothing to write.
    m_saved = true;
    refresh();
}

QCoro::Task<> CvrPageState::pickPeriod() {
    if (!m_record || m_record->isClosed() || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<QDate>> picking = m_dialogs.pickPeriodEnding(m_record->periodEnding);
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!guard || m_disposed || !chosen || !m_record || m_record->isClosed()) {
        co_return;
    }
    // A statement may not have two closed periods with the same ending. The check stands after the
    // dialog because the payload may have been replaced while it was open.
    if (m_payload) {
        for (const CvrRecord &record : m_payload->records) {
            if (record.isClosed() && record.financialStatementId == m_record->financialStatementId &&
                record.periodEnding == *chosen) {
                Q_EMIT messageShown(cvr_page_state::periodAlreadyClosed);
                co_return;
            }
        }
    }
    m_record->periodEnding = *chosen;
    changed();
}

QCoro::Task<> CvrPageState::closeCurrentPeriod() {
    if (!m_record || m_record->isClosed() || !m_figures || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    const QDate ending = m_record->periodEnding;
    // Worked out once, so the date the user confirms is the one stored: closing 31 March offers 30
    // April.
    const QDate next = nextCvrPeriodEnding(ending);
    QCoro::Task<bool> asking = m_dialogs.closePeriod(ending, next);
    const bool confirmed = co_await std::move(asking);
    if (!guard || m_disposed || !confirmed || !m_record || m_record->isClosed()) {
        co_return;
    }
    // A failed save reports itself; the close goes on from the record on screen.
    QCoro::Task<bool> saving = save();
    co_await std::move(saving);
    if (!guard || m_disposed || !m_record || m_record->isClosed()) {
        co_return;
    }
    // Brings the figures in line with the record and payload as they stand after the save; the
    // snapshot below is taken from them.
    refresh();
    const CvrDerivedFigures figures = *m_figures;
    CvrPeriodSnapshot snapshot;
    snapshot.statementName = figures.position.statementName;
    snapshot.currentAgreedValue = figures.position.currentAgreedValue;
    snapshot.pendingMovement = figures.position.pendingMovement;
    snapshot.approvedVariationTotal = figures.approvedVariationTotal;
    snapshot.approvedClientVariationsByLineId = figures.approvedVariationTotalsByLine();
    // A line without programme progress is left out of the map instead of being stored as 0, which
    // keeps "no progress known" apart from "not started".
    for (const CvrCostLine &line : m_record->lines) {
        if (const std::optional<double> progress = cvrProgrammeProgressForLine(line, figures.progressByTrade)) {
            snapshot.programmeProgressByLineId.insert(line.id, *progress);
        }
    }
    snapshot.labourModel = m_labourModel.value_or(ProjectLabourModel()).toJson();
    // A copy, since the working record can be replaced while the close is being written, and its
    // statement id is still needed afterwards.
    const CvrRecord closing = *m_record;
    const QString projectId = m_options.projectId;
    std::optional<CvrRecord> nextRecord;
    std::optional<CvrProjectPayload> reloaded;
    QString failure;
    try {
        QCoro::Task<CvrRecord> storing = m_store.closePeriod(projectId, closing, snapshot, next);
        nextRecord = co_await std::move(storing);
        QCoro::Task<CvrProjectPayload> loading = m_store.loadPayload(projectId);
        reloaded = co_await std::move(loading);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!guard || m_disposed) {
        co_return;
    }
    // On failure the record on screen stays as it was, and the message carries the reason.
    if (!reloaded) {
        Q_EMIT messageShown(cvr_page_state::closeFailed + failure);
        co_return;
    }
    std::optional<CvrRecord> open = openRecordOf(*reloaded, closing.financialStatementId);
    setPayload(std::move(*reloaded));
    // The open record from the reload is preferred; the one returned by the close stands in if the
    // payload has none. That one is set whenever a reload exists, because it is awaited first.
    m_record = open ? std::move(*open) : std::move(*nextRecord);
    m_saved = true;
    refresh();
    Q_EMIT messageShown(formatDatePattern(ending, u"dd MMM yyyy") + cvr_page_state::periodClosed);
}

void CvrPageState::toggleRisks() {
    m_risksExpanded = !m_risksExpanded;
    refresh();
}

void CvrPageState::toggleCostSummary() {
    m_costSummaryExpanded = !m_costSummaryExpanded;
    refresh();
}

void CvrPageState::setProposedMarginText(const QString &text) {
    // Text that does not read as a margin leaves the old value alone and starts no save, so
    // half-typed input does no harm.
    const std::optional<double> margin = readCvrProposedMargin(text);
    if (!margin || !m_record || m_record->isClosed()) {
        return;
    }
    m_record->proposedMarginPercent = *margin;
    changed();
}

void CvrPageState::renameLine(const QString &lineId, const QString &description) {
    // The line is looked up first so that an unknown id does not mark the record as edited.
    if (!m_record || m_record->isClosed() || !m_record->lineById(lineId)) {
        return;
    }
    renameCvrLine(*m_record, lineId, description);
    changed();
}

QCoro::Task<> CvrPageState::editRiskOpportunity(std::optional<QString> entryId, CvrRiskOpportunityType initialType) {
    if (!m_record || m_record->isClosed() || m_disposed || !m_dialogs.riskOpportunity) {
        co_return;
    }
    // Held as a copy, because the entry in the record may move or vanish while the dialog is open.
    std::optional<CvrRiskOpportunity> existing;
    if (entryId) {
        for (const CvrRiskOpportunity &entry : std::as_const(m_record->risksAndOpportunities)) {
            if (entry.id == *entryId) {
                existing = entry;
            }
        }
        // An id that is not in the record ends here, so that an edit is not turned into a new
        // entry.
        if (!existing) {
            co_return;
        }
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<CvrRiskOpportunityForm>> asking = m_dialogs.riskOpportunity(existing, initialType);
    const std::optional<CvrRiskOpportunityForm> form = co_await std::move(asking);
    if (!guard || m_disposed || !form || !m_record || m_record->isClosed()) {
        co_return;
    }
    if (!existing) {
        m_record->risksAndOpportunities.append(cvrRiskOpportunityFrom(*form, std::nullopt));
        changed();
        co_return;
    }
    // The record may have been replaced meanwhile: the entry is found again by its id.
    for (CvrRiskOpportunity &entry : m_record->risksAndOpportunities) {
        // If the entry was removed while the dialog was open, nothing matches and the form is
        // dropped without a save.
        if (entry.id == existing->id) {
            entry = cvrRiskOpportunityFrom(*form, entry);
            changed();
            co_return;
        }
    }
}

QCoro::Task<> CvrPageState::showTransfersMenu() {
    if (!m_record || m_record->isClosed() || m_disposed || !m_dialogs.transfersMenu) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<QString>> asking = m_dialogs.transfersMenu(cvrPostingCount(*m_record));
    const std::optional<QString> choice = co_await std::move(asking);
    if (!guard || m_disposed || !choice) {
        co_return;
    }
    // An answer other than these four does nothing. Each branch is awaited, so this task lasts
    // until the dialogs it leads to have closed.
    if (*choice == QLatin1String("review")) {
        co_await showTransferRegister();
    } else if (*choice == QLatin1String("income")) {
        co_await postTransfer(CvrPostingKind::income, std::nullopt);
    } else if (*choice == QLatin1String("budget")) {
        co_await postTransfer(CvrPostingKind::budget, std::nullopt);
    } else if (*choice == QLatin1String("contra")) {
        co_await postTransfer(CvrPostingKind::contra, std::nullopt);
    }
}

QCoro::Task<> CvrPageState::postTransfer(CvrPostingKind kind, std::optional<QString> entryId) {
    if (!m_record || m_record->isClosed() || m_disposed || !m_dialogs.posting) {
        co_return;
    }
    // Without an entry id the form starts fresh; with one it is filled from that posting. If no
    // form can be made, no dialog opens.
    const std::optional<CvrPostingForm> initial =
        entryId ? cvrPostingFormOf(*m_record, kind, *entryId) : cvrNewPostingForm(*m_record);
    if (!initial) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<CvrPostingForm>> asking =
        m_dialogs.posting(kind, *m_record, *initial, entryId.has_value());
    const std::optional<CvrPostingForm> form = co_await std::move(asking);
    if (!guard || m_disposed || !form || !m_record || m_record->isClosed()) {
        co_return;
    }
    // The form is applied to the record as it is now, which may differ from the one the dialog was
    // opened on. A refusal is reported and starts no save.
    if (!applyCvrPosting(*m_record, kind, entryId, *form)) {
        Q_EMIT messageShown(cvrPostingTexts(kind, entryId.has_value()).refusal);
        co_return;
    }
    changed();
}

QCoro::Task<> CvrPageState::showTransferRegister() {
    if (!m_record || m_record->isClosed() || m_disposed || !m_dialogs.transferRegister) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    CvrRegisterAccess access;
    access.record = [guard]() -> const CvrRecord * { return guard && !guard->m_disposed ? guard->record() : nullptr; };
    // Works on the working record at the moment of the call, not on the one the dialog opened
    // with. False tells the dialog that nothing was removed, for example because the period has
    // been closed meanwhile.
    access.remove = [guard](CvrPostingKind kind, const QString &entryId) {
        if (!guard || guard->m_disposed || !guard->m_record || guard->m_record->isClosed() ||
            !removeCvrPosting(*guard->m_record, kind, entryId)) {
            return false;
        }
        guard->changed();
        return true;
    };
    QCoro::Task<std::optional<CvrRegisterEdit>> asking = m_dialogs.transferRegister(std::move(access));
    const std::optional<CvrRegisterEdit> edit = co_await std::move(asking);
    if (!guard || m_disposed || !edit) {
        co_return;
    }
    // The register can close with an entry to amend, and the posting dialog then opens for it.
    co_await postTransfer(edit->kind, edit->entryId);
}

QCoro::Task<> CvrPageState::showLineHistory(CvrLineHistory which, QString lineId) {
    if (!m_record || m_record->isClosed() || m_disposed || !m_dialogs.lineHistory || !m_record->lineById(lineId)) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    CvrHistoryAccess access;
    // Found again on every read: the working record may be replaced while the dialog is open.
    access.line = [guard, lineId]() -> CvrCostLine * {
        if (!guard || guard->m_disposed || !guard->m_record || guard->m_record->isClosed()) {
            return nullptr;
        }
        return guard->m_record->lineById(lineId);
    };
    access.record = [guard]() -> const CvrRecord * { return guard && !guard->m_disposed ? guard->record() : nullptr; };
    access.approvedSources = [guard]() {
        if (!guard || !guard->m_payload) {
            return QList<CvrApprovedVariationSource>();
        }
        return guard->m_payload->document.approvedVariationSources(
            guard->m_statementId.value_or(cvrCombinedStatementId));
    };
    // This alters the line but does not mark the record as edited; the dialog reports that through
    // `changed`.
    access.refreshSuggestedAccrual = [guard](const QString &id) {
        if (guard) {
            guard->refreshSuggestedAccrual(id);
        }
    };
    // The dialog writes straight into the line, so this call is the only way the page learns of
    // it, derives the figures again and plans a save.
    access.changed = [guard] {
        if (guard) {
            guard->changed();
        }
    };
    QCoro::Task<> showing = m_dialogs.lineHistory(which, std::move(access));
    co_await std::move(showing);
}

void CvrPageState::removeRiskOpportunity(const QString &entryId) {
    if (!m_record || m_record->isClosed()) {
        return;
    }
    const auto removed = m_record->risksAndOpportunities.removeIf(
        [&entryId](const CvrRiskOpportunity &entry) { return entry.id == entryId; });
    // An unknown id removes nothing, and then no save is planned.
    if (removed > 0) {
        changed();
    }
}

void CvrPageState::agreeContraCharge(const QString &chargeId) {
    if (m_record && !m_record->isClosed() && agreeCvrContraCharge(*m_record, chargeId)) {
        changed();
    }
}

void CvrPageState::refreshProgrammeTrades() {
    if (!m_record || m_record->isClosed() || !m_payload) {
        return;
    }
    // New trades are counted by how far the list of lines grows: 12 before and 14 after gives "2
    // new programme trades added.", and a growth of 1 drops the plural s.
    const qsizetype before = m_record->lines.size();
    syncCvrCommercialSources(*m_record, m_statementId.value_or(cvrCombinedStatementId), m_programmeStateJson,
                             m_payload->document);
    const qsizetype added = m_record->lines.size() - before;
    if (added > 0) {
        Q_EMIT messageShown(QString::number(added) + QStringLiteral(" new programme trade") +
                            (added == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" added."));
        changed();
        return;
    }
    // The view is brought up to date, but with no trade added the record is not marked as edited.
    refresh();
    Q_EMIT messageShown(cvr_page_state::allTradesPresent);
}

// Changes the line in place without calling changed(), so the caller has to do that for the new
// value to be shown and saved. An unknown line or a closed record is left alone.
void CvrPageState::refreshSuggestedAccrual(const QString &lineId) {
    CvrCostLine *line = m_record ? m_record->lineById(lineId) : nullptr;
    if (!line || m_record->isClosed()) {
        return;
    }
    applyCvrWorkCompletedForecast(*line, cvrProgrammeProgressForLine(*line, m_progressByTrade));
}

QCoro::Task<> CvrPageState::showInitialSetup() {
    if (m_disposed || !m_dialogs.initialSetup) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<CvrInitialSetupChoice>> asking = m_dialogs.initialSetup();
    const std::optional<CvrInitialSetupChoice> choice = co_await std::move(asking);
    if (!guard || m_disposed || !choice) {
        co_return;
    }
    if (*choice == CvrInitialSetupChoice::previousProject) {
        co_await duplicate(false);
        co_return;
    }
    // A fresh start is written at once instead of waiting for the first edit, so the next load
    // finds a stored record and does not ask again.
    QCoro::Task<bool> saving = save();
    co_await std::move(saving);
}

// Finds CVRs of other projects, lets the user pick one and copies either its preliminaries into
// the working record or its whole structure over it.
QCoro::Task<> CvrPageState::duplicate(bool prelimsOnly) {
    if (m_disposed || !m_payload || !m_record || m_findingCopies) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // Refuses a second search and disables the button while the two reads run; it is cleared again
    // before the dialog opens.
    m_findingCopies = true;
    refresh();
    QList<Project> projects;
    if (m_store.loadProjects) {
        QCoro::Task<QList<Project>> reading = m_store.loadProjects();
        projects = co_await std::move(reading);
    }
    if (!guard || m_disposed) {
        co_return;
    }
    QStringList others;
    for (const Project &project : std::as_const(projects)) {
        if (project.id != m_options.projectId) {
            others.append(project.id);
        }
    }
    QHash<QString, QString> documents;
    // With no other project there is nothing to read, and the empty list of choices below leads to
    // the message that there are no candidates.
    if (m_store.loadDocuments && !others.isEmpty()) {
        QCoro::Task<QHash<QString, QString>> reading = m_store.loadDocuments(others);
        documents = co_await std::move(reading);
    }
    if (!guard || m_disposed) {
        co_return;
    }
    m_findingCopies = false;
    refresh();
    const QList<CvrDuplicateChoice> choices = cvrDuplicateChoices(projects, m_options.projectId, documents);
    if (choices.isEmpty() || !m_dialogs.duplicateChoice) {
        Q_EMIT messageShown(cvr_copy_dialogs::noCandidates);
        co_return;
    }
    QCoro::Task<std::optional<int>> asking = m_dialogs.duplicateChoice(choices, prelimsOnly);
    const std::optional<int> index = co_await std::move(asking);
    // The answer is an index into `choices`, so it is held to 0 up to the size less one before it
    // is used.
    if (!guard || m_disposed || !index || *index < 0 || *index >= choices.size() || !m_record || !m_payload) {
        co_return;
    }
    const CvrDuplicateChoice &chosen = choices.at(*index);
    if (prelimsOnly) {
        if (m_record->isClosed()) {
            co_return;
        }
        copyCvrPrelimsStructure(chosen.record, *m_record);
        changed();
        Q_EMIT messageShown(cvr_copy_dialogs::prelimsCopied + chosen.projectName + cvr_copy_dialogs::prelimsCopiedEnd);
        co_return;
    }
    const QString statementId = m_record->financialStatementId;
    // Structure comes from the chosen record, but the trades and provisional sums are those of
    // this project, under the statement now on screen.
    CvrRecord copy = duplicateCvrForProject(chosen.record, statementId, programmeTradesFromState(m_programmeStateJson),
                                            m_payload->document.provisionalSources(statementId));
    const QDate today = m_options.today();
    const QList<QDate> weeks = cvrLabourWeeks(m_project.valueOr(Project()), today);
    // Labour is brought in from this project's own model, over the same weeks a normal sync would
    // use.
    syncCvrLabourSources(labourCvrSources(m_labourModel.value_or(ProjectLabourModel()), statementId, weeks, today),
                         copy);
    m_record = std::move(copy);
    // Besides planning the save, the new revision makes a remote reload still under way drop its
    // result instead of replacing the copy.
    changed();
    Q_EMIT messageShown(cvr_copy_dialogs::structureCopied + chosen.projectName + cvr_copy_dialogs::structureCopiedEnd);
}

QCoro::Task<> CvrPageState::downloadExcel() {
    if (m_disposed || !m_record) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // A failed save reports itself; the workbook is made from the record on screen.
    QCoro::Task<bool> saving = save();
    co_await std::move(saving);
    if (!guard || m_disposed || !m_record || !m_payload) {
        co_return;
    }
    bool written = false;
    QString message;
    try {
        if (!m_store.saveFile) {
            // Thrown inside the try block, so it reaches the user through the same failure message
            // as a write that goes wrong.
            throw AppError(QStringLiteral("Files cannot be saved here."));
        }
        CvrWorkbookSources sources;
        sources.project = m_project.valueOr(Project());
        if (m_store.loadTitleDefaults) {
            QCoro::Task<ProgrammeTitleDefaults> reading = m_store.loadTitleDefaults(sources.project.workspaceId);
            sources.defaults = co_await std::move(reading);
        }
        // Reading the defaults may have taken a while, so the record and payload are tested again
        // before they are read.
        if (!guard || m_disposed || !m_record || !m_payload) {
            co_return;
        }
        refresh();
        // The record, document and figures are copied into the sources, so edits made while the
        // workbook is built in the background do not reach it.
        sources.record = *m_record;
        sources.document = m_payload->document;
        sources.programmeStateJson = m_programmeStateJson;
        sources.labourModel = m_labourModel.value_or(ProjectLabourModel());
        if (m_figures) {
            sources.approvedVariationsByLine = m_figures->approvedVariationsByLine;
        }
        sources.today = m_options.today();
        const CvrXlsxData data = cvrWorkbookInputs(sources);
        const QString fileName = cvrXlsxFileName(data.projectName, data.statementName, data.record);
        // The name and message are fixed here from the same data as the workbook, so they still
        // fit it if the user moves to another period meanwhile.
        message = cvrWorkbookDownloadedMessage(data.record);
        QCoro::Task<QByteArray> building = buildCvrXlsxInBackground(data);
        QByteArray bytes = co_await std::move(building);
        if (!guard || m_disposed) {
            co_return;
        }
        QCoro::Task<bool> writing =
            m_store.saveFile(std::move(bytes), fileName, QString::fromLatin1(cvrWorkbookContentType));
        written = co_await std::move(writing);
    } catch (...) {
        const QString failure = failureMessage(std::current_exception());
        // When the page has gone there is nobody to tell, so the failure is dropped.
        if (guard && !m_disposed) {
            Q_EMIT messageShown(cvr_workbook_download::failed + failure);
        }
        co_return;
    }
    // A dismissed save panel wrote nothing, so nothing is said.
    if (guard && !m_disposed && written) {
        Q_EMIT messageShown(message);
    }
}

QCoro::Task<> CvrPageState::addSection() {
    if (!m_record || m_record->isClosed() || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    QCoro::Task<std::optional<QString>> asking = m_dialogs.addSummary();
    const std::optional<QString> answer = co_await std::move(asking);
    if (!guard || m_disposed || !answer || !m_record) {
        co_return;
    }
    const QString name = answer->trimmed();
    // A name of nothing but spaces is treated like a cancelled dialog.
    if (name.isEmpty() || m_record->isClosed()) {
        co_return;
    }
    // New sections are based on preliminaries; lines added to them later take over that base
    // section and carry this new id as well.
    m_record->sections.append(CvrSectionDefinition{newCvrSectionId(), name, CvrSection::preliminaries});
    changed();
}

QCoro::Task<> CvrPageState::renameSection(QString sectionId) {
    if (!m_record || m_record->isClosed() || m_disposed) {
        co_return;
    }
    const auto found = std::find_if(m_record->sections.cbegin(), m_record->sections.cend(),
                                    [&sectionId](const CvrSectionDefinition &s) { return s.id == sectionId; });
    if (found == m_record->sections.cend()) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // Copied before the wait, as the iterator cannot be relied on once the record may have
    // changed.
    const QString current = found->name;
    QCoro::Task<std::optional<QString>> asking = m_dialogs.renameSummary(current);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!guard || m_disposed || !answer || !m_record || m_record->isClosed()) {
        co_return;
    }
    const QString name = answer->trimmed();
    for (CvrSectionDefinition &section : m_record->sections) {
        // The section is searched for again by id. A blank or unchanged name is no edit, so it
        // starts no save.
        if (section.id == sectionId && !name.isEmpty() && name != section.name) {
            section.name = name;
            changed();
            co_return;
        }
    }
}

void CvrPageState::moveSection(const QString &sectionId, int delta) {
    if (!m_record || m_record->isClosed()) {
        return;
    }
    QList<CvrSectionDefinition> &sections = m_record->sections;
    const auto found = std::find_if(sections.cbegin(), sections.cend(),
                                    [&sectionId](const CvrSectionDefinition &s) { return s.id == sectionId; });
    if (found == sections.cend()) {
        return;
    }
    const qsizetype from = found - sections.cbegin();
    const qsizetype to = from + delta;
    // Moves beyond either end are ignored: with 5 sections, moving the one at index 4 by +1 gives
    // 5 and is refused.
    if (to < 0 || to >= sections.size()) {
        return;
    }
    sections.move(from, to);
    changed();
}

QCoro::Task<> CvrPageState::removeSection(QString sectionId) {
    if (!m_record || m_record->isClosed() || m_disposed) {
        co_return;
    }
    const auto found = std::find_if(m_record->sections.cbegin(), m_record->sections.cend(),
                                    [&sectionId](const CvrSectionDefinition &s) { return s.id == sectionId; });
    if (found == m_record->sections.cend()) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    // The prompt is built before the wait, while `found` still points into the record.
    const CvrConfirmPrompt prompt = cvrRemoveSummaryPrompt(*m_record, *found);
    QCoro::Task<bool> asking = m_dialogs.removeSummary(prompt);
    const bool confirmed = co_await std::move(asking);
    if (!guard || m_disposed || !confirmed || !m_record || m_record->isClosed()) {
        co_return;
    }
    // The ids are gathered first, because removing a line changes the list that the pointers from
    // cvrSectionLines() lead into.
    QStringList lineIds;
    for (const CvrCostLine *line : cvrSectionLines(*m_record, sectionId)) {
        lineIds.append(line->id);
    }
    for (const QString &lineId : lineIds) {
        removeCvrLine(*m_record, lineId);
    }
    // The section goes last, after its lines, so no line is left behind naming a section that no
    // longer exists.
    m_record->sections.removeIf([&sectionId](const CvrSectionDefinition &s) { return s.id == sectionId; });
    changed();
}

void CvrPageState::addLine(const QString &sectionId) {
    if (!m_record || m_record->isClosed()) {
        return;
    }
    // The section supplies the base type for the line, so an id that matches none adds nothing.
    for (const CvrSectionDefinition &section : m_record->sections) {
        if (section.id != sectionId) {
            continue;
        }
        CvrCostLine line;
        line.section = section.baseSection;
        // Lines of a default section are placed by `section` alone; lines of an added one also
        // need its id, since it shares its base section with others.
        line.customSectionId = section.isDefault() ? std::nullopt : std::optional<QString>(section.id);
        m_record->lines.append(line);
        changed();
        return;
    }
}

QCoro::Task<> CvrPageState::removeLine(QString lineId) {
    const CvrCostLine *line = m_record ? m_record->lineById(lineId) : nullptr;
    if (!line || m_record->isClosed() || m_disposed) {
        co_return;
    }
    QPointer<CvrPageState> guard(this);
    const CvrConfirmPrompt prompt = cvrRemoveLinePrompt(*line);
    QCoro::Task<bool> asking = m_dialogs.removeLine(prompt);
    const bool confirmed = co_await std::move(asking);
    // The line is looked up again by id, as the pointer from before the dialog may no longer be
    // valid.
    if (!guard || m_disposed || !confirmed || !m_record || m_record->isClosed() || !m_record->lineById(lineId)) {
        co_return;
    }
    removeCvrLine(*m_record, lineId);
    changed();
}

// Builds what the view draws from the current record, payload and figures. Until all three exist
// the body comes back empty.
CvrLoadedBody CvrPageState::loadedBody() {
    using Block = CvrLoadedBody::Block;
    CvrLoadedBody body;
    if (!m_record || !m_payload || !m_figures) {
        return body;
    }
    const CvrRecord &record = *m_record;
    body.open = !record.isClosed();
    body.statements = m_payload->document.financialStatements(m_project.valueOr(Project()));
    body.statementId = m_statementId.value_or(cvrCombinedStatementId);
    body.metrics = cvrMetrics(*m_figures);
    // The key differs between periods, such as "proposed-margin-live" for the open one, so the
    // field of one period is not taken for that of another.
    body.proposedMarginKey = QStringLiteral("proposed-margin-") + cvrPeriodKey(record);
    body.proposedMarginText = cvrProposedMarginText(record.proposedMarginPercent);
    body.forecastMarginText = cvrForecastMarginText(m_figures->forecastMargin);
    body.marginGap = cvrMarginGap(m_figures->forecastMargin, record.proposedMarginPercent);
    body.transfersEnabled = body.open && record.lines.size() >= 2;
    body.blocks = {Block::hero, Block::metrics, Block::marginTarget};
    // A closed period gets its banner and review in place of the editing blocks, and no section
    // panels or callbacks are made for it.
    if (!body.open) {
        body.blocks.append({Block::closedBanner, Block::closedReview});
        return body;
    }
    body.blocks.append({Block::risksAndOpportunities, Block::costSummary, Block::summariesHeading, Block::sectionPanels,
                        Block::columnGuide});
    // The callbacks below may outlive the page and this list, so they hold the guard and the
    // section's id, never a reference to the section.
    QPointer<CvrPageState> guard(this);
    const qsizetype count = record.sections.size();
    for (qsizetype i = 0; i < count; ++i) {
        const CvrSectionDefinition &section = record.sections.at(i);
        const QString id = section.id;
        CvrSectionPanelModel panel;
        panel.section = section;
        for (const CvrCostLine *line : cvrSectionLines(record, id)) {
            panel.lineIds.append(line->id);
        }
        // The outer sections lack the move that would take them past the end. Of three sections,
        // the first can only go down, the second both ways and the last only up.
        if (i > 0) {
            panel.moveUp = [guard, id] {
                if (guard) {
                    guard->moveSection(id, -1);
                }
            };
        }
        if (i < count - 1) {
            panel.moveDown = [guard, id] {
                if (guard) {
                    guard->moveSection(id, +1);
                }
            };
        }
        panel.rename = [guard, id] {
            if (guard) {
                async::detach(guard->renameSection(id), guard, lcCvr);
            }
        };
        panel.remove = [guard, id] {
            if (guard) {
                async::detach(guard->removeSection(id), guard, lcCvr);
            }
        };
        panel.transfers = [guard] {
            if (guard) {
                async::detach(guard->showTransfersMenu(), guard, lcCvr);
            }
        };
        // Provisional sums are left without a way to add lines by hand.
        if (id != cvrSectionKey(CvrSection::provisionalSums)) {
            panel.addLine = [guard, id] {
                if (guard) {
                    guard->addLine(id);
                }
            };
        }
        if (id == cvrSectionKey(CvrSection::subcontractors)) {
            panel.checkProgrammeTrades = [guard] {
                if (guard) {
                    guard->refreshProgrammeTrades();
                }
            };
        }
        if (id == cvrSectionKey(CvrSection::preliminaries)) {
            panel.copyPreviousPrelims = [guard] {
                if (guard) {
                    async::detach(guard->duplicate(true), guard, lcCvr);
                }
            };
        }
        body.sections.append(panel);
    }
    return body;
}

// Ends the page's work and sends off a last save if the open record has unsaved edits. A second
// call does nothing.
void CvrPageState::dispose() {
    if (m_disposed) {
        return;
    }
    // Set first, so that tasks still waiting stop at their next check and leave the page alone.
    m_disposed = true;
    m_timer->cancel();
    m_remoteSubscription.reset();
    // A save in flight has m_saved at false, so the final save is made in that case as well and
    // waits for the running one.
    if (!m_record || m_record->isClosed() || m_saved) {
        return;
    }
    auto copy = std::make_shared<CvrRecord>(CvrRecord::fromJson(m_record->toJson()));
    // Tied to the application object instead of this page, so the write can finish after the page
    // is destroyed; for the same reason all it needs is handed over by value.
    async::detach(saveCvrOnClose(m_store, m_options.projectId, copy, m_saveRun, m_options.reportFinalFailure),
                  QCoreApplication::instance(), lcCvr);
}

} // namespace pellorin::cvr
