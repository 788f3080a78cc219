/*
 * Holds one project's labour model while its page is open: it shows a cached copy, replaces it
 * with the loaded one, and writes edits back after a pause. ensureLoaded() starts the detached
 * load(), which ends in applyLoaded() or failLoad(). Edits go through changed(), the timer and
 * save() to runSave(), which starts a follow-up if more edits came in meanwhile. The flags
 * m_loading, m_saving, m_resaveRequested and m_closed keep these paths apart, so that one save
 * runs at a time. After close() only a last snapshot may still be written, by runFinalSave().
 */
#include "features/labour/data/labour_model_session.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "model/labour/data/labour_logging.h"
#include "features/labour/domain/labour_commercial_plan.h"
#include "features/labour/domain/labour_team_sheet_sync.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTimer>

namespace pellorin::labour {

namespace model_session {
namespace {

const QString loadFailedText = QStringLiteral("The labour model could not be read.");

} // namespace
} // namespace model_session

// The constructor is private, so std::make_shared cannot be used. The session must be owned by a
// shared_ptr: load() finds it through weak_from_this(), and the saves hold it through
// shared_from_this().
std::shared_ptr<LabourModelSession> LabourModelSession::create(Options options,
                                                               std::shared_ptr<ProjectLabourModelStorage> storage) {
    return std::shared_ptr<LabourModelSession>(new LabourModelSession(std::move(options), std::move(storage)));
}

LabourModelSession::LabourModelSession(Options options, std::shared_ptr<ProjectLabourModelStorage> storage)
    : m_options(std::move(options)), m_storage(std::move(storage)), m_timer(new QTimer(this)) {
    // Single shot, so each start() in changed() pushes the one pending save back and does not add
    // another.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_closed) {
            save(false);
        }
    });
}

LabourModelSession::~LabourModelSession() = default;

QDate LabourModelSession::today() const { return m_options.today ? m_options.today() : QDate::currentDate(); }

// Exceptions are left to the caller: ensureLoaded() goes on without statements, while in
// applyLoaded() they end the load as failed.
QList<LabourStatement> LabourModelSession::readStatements(const Project &project,
                                                          const std::optional<QString> &statementJson) const {
    const auto &statements = m_options.sources.statements.statements;
    return statements ? statements(project, statementJson) : QList<LabourStatement>();
}

// Selects the first statement, or the project-wide id when there is none, so m_statementId is
// always set to match the list just stored.
void LabourModelSession::selectStatements(QList<LabourStatement> statements) {
    m_statements = std::move(statements);
    m_statementId = m_statements.isEmpty() ? labourProjectStatementId : m_statements.first().id;
}

void LabourModelSession::ensureLoaded(const Project &project) {
    // Repeated calls do nothing once a load is running or has ended. After a failure only retry()
    // opens the way again, and a commercial denial stays for the life of the session, since
    // retry() acts on load errors alone.
    if (m_closed || m_loading || m_loadError || m_model || m_commercialDenied) {
        return;
    }
    m_loading = true;
    m_commercialDenied = false;
    m_project = project;
    const LabourModelSources &sources = m_options.sources;
    // The device's copies show at once, read-only, while the server is asked.
    if (std::optional<ProjectLabourModel> cached = m_storage->readCachedProjectLabourModel(m_options.projectId)) {
        m_model = std::move(*cached);
        // An unreadable cached commercial document costs only the statements; the cached model is
        // still shown.
        try {
            selectStatements(readStatements(project, sources.statements.cachedDocumentJson
                                                         ? sources.statements.cachedDocumentJson(m_options.projectId)
                                                         : std::nullopt));
        } catch (const std::exception &error) {
            qCWarning(lcLabour) << "cached commercial document unusable:" << failureMessage(error);
            selectStatements({});
        }
        m_calendar = LabourProgrammeCalendar::fromStateJson(
            sources.cachedProgrammeJson ? sources.cachedProgrammeJson(m_options.projectId) : std::nullopt);
        ++m_shapeRevision;
    }
    // Sent before the load starts, so the page can draw the cached copy first. A listener that
    // calls ensureLoaded() again is stopped by m_loading.
    Q_EMIT stateChanged();
    // The load gets a weak pointer and its own copies of storage and sources, so it does not keep
    // a closed page's session alive and can still run to its end without it.
    async::detach(load(weak_from_this(), m_storage, sources, project), QCoreApplication::instance(), lcLabour);
}

// Uses the project's own workspace, else the active one. Blank ids count as missing in both
// places, and without an id or a team sheet source the answer is an empty state, not an error.
QCoro::Task<TeamSheetWorkspaceState> LabourModelSession::loadTeamSheet(LabourModelSources sources, Project project) {
    std::optional<QString> workspaceId = project.workspaceId;
    if (!workspaceId || workspaceId->trimmed().isEmpty()) {
        workspaceId.reset();
        if (sources.activeWorkspaceId) {
            workspaceId = co_await sources.activeWorkspaceId();
        }
    }
    if (!workspaceId || workspaceId->trimmed().isEmpty() || !sources.teamSheet) {
        co_return TeamSheetWorkspaceState();
    }
    co_return co_await sources.teamSheet(*workspaceId);
}

namespace model_session {
namespace {

// Stands in for a source that was not given, so load() can await each read in the same way.
QCoro::Task<std::optional<QString>> noText() { co_return std::nullopt; }

} // namespace
} // namespace model_session

QCoro::Task<> LabourModelSession::load(std::weak_ptr<LabourModelSession> self,
                                       std::shared_ptr<ProjectLabourModelStorage> storage, LabourModelSources sources,
                                       Project project) {
    std::optional<Loaded> loaded;
    QString failure;
    try {
        // Started together, then awaited: each read runs with its own limits meanwhile.
        auto modelRead = storage->loadProjectLabourModelForEditing(project.id);
        auto statementRead =
            sources.statements.documentJson ? sources.statements.documentJson(project.id) : model_session::noText();
        auto programmeRead = sources.programmeJson ? sources.programmeJson(project.id) : model_session::noText();
        auto teamSheetRead = loadTeamSheet(sources, project);
        Loaded answers;
        answers.model = co_await std::move(modelRead);
        answers.statementJson = co_await std::move(statementRead);
        answers.programmeJson = co_await std::move(programmeRead);
        answers.teamSheet = co_await std::move(teamSheetRead);
        // Filled only after all four answers are in: if any read throws, `loaded` stays empty and
        // none of the others is applied.
        loaded = std::move(answers);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // The session may have gone during the awaits. From here the lock keeps it alive to the end of
    // the coroutine, and a closed session takes no answer.
    const std::shared_ptr<LabourModelSession> session = self.lock();
    if (!session || session->m_closed) {
        co_return;
    }
    if (!loaded) {
        session->failLoad(failure);
        co_return;
    }
    try {
        session->applyLoaded(std::move(*loaded));
    } catch (const std::exception &error) {
        session->failLoad(failureMessage(error));
    }
}

// A cached model stays in place and visible, but the error keeps it from being edited, and close()
// will not write it.
void LabourModelSession::failLoad(const QString &message) {
    qCWarning(lcLabour) << "labour model load failed:" << message;
    m_loading = false;
    m_loadError = message.isEmpty() ? model_session::loadFailedText : message;
    Q_EMIT stateChanged();
}

void LabourModelSession::applyLoaded(Loaded loaded) {
    if (m_options.commercial && !loaded.model.commercial) {
        // The server withholds the figures this view prices: show no model at all.
        m_loading = false;
        m_commercialDenied = true;
        m_model.reset();
        Q_EMIT stateChanged();
        return;
    }
    if (loaded.model.isFallbackAfterFailure()) {
        // A stand-in for a document that could not be read must never be saved over it.
        failLoad(model_session::loadFailedText);
        return;
    }
    // The work below is done on locals, so if reading the statements throws, the members still
    // hold what the page was showing.
    ProjectLabourModel model = std::move(loaded.model.model);
    QList<LabourStatement> statements = readStatements(*m_project, loaded.statementJson);
    // Must pick the same statement as selectStatements() does further down, because the commercial
    // plan is prepared for this id before the members are set.
    const QString statementId = statements.isEmpty() ? labourProjectStatementId : statements.first().id;
    LabourProgrammeCalendar calendar = LabourProgrammeCalendar::fromStateJson(loaded.programmeJson);
    bool changedOnLoad = false;
    // Only the operations view moves the model onto the programme's weeks; without a programme the
    // stored weeks stay as they are.
    if (!m_options.commercial && calendar.hasProgramme()) {
        changedOnLoad = rebaseLabourPlanningWeeks(
            model, calendar.weeks(), [&calendar](const QDate &week) { return calendar.workingDaysForWeek(week); });
    }
    if (m_options.commercial) {
        // Two separate results, so that both calls run; joined directly with ||, a newly made plan
        // would skip the team sheet.
        const bool ensured = ensureCommercialLabourPlan(model, statementId);
        const bool synced =
            syncTeamSheetToLabourActualsThroughWeek(loaded.teamSheet.assignments, labourMondayOf(today()), model,
                                                    loaded.teamSheet.operatives, m_options.projectId, statementId);
        changedOnLoad = ensured || synced;
    }
    // One state change: model, statements, selection, team sheet and calendar together.
    m_model = std::move(model);
    selectStatements(std::move(statements));
    m_calendar = std::move(calendar);
    m_teamSheet = std::move(loaded.teamSheet);
    ++m_shapeRevision;
    m_loading = false;
    // Cleared before the signal, so listeners never see the altered model marked as saved.
    // changed() then starts the pause before the save.
    if (changedOnLoad) {
        m_saved = false;
    }
    Q_EMIT stateChanged();
    if (changedOnLoad) {
        changed();
    }
}

bool LabourModelSession::selectStatement(const QString &statementId) {
    if (!m_model || statementId.isEmpty()) {
        return false;
    }
    const bool ensured = ensureCommercialLabourPlan(*m_model, statementId);
    const bool synced =
        syncTeamSheetToLabourActualsThroughWeek(m_teamSheet.assignments, labourMondayOf(today()), *m_model,
                                                m_teamSheet.operatives, m_options.projectId, statementId);
    // Set before changed(), whose signal lets the page read the new id. If the model did not
    // change, no signal is sent and the caller has to refresh by itself.
    m_statementId = statementId;
    if (ensured || synced) {
        changed();
    }
    return ensured || synced;
}

void LabourModelSession::retry() {
    if (!m_loadError) {
        return;
    }
    m_loadError.reset();
    // The cached copy has to go as well, or ensureLoaded() would return at once because a model is
    // present.
    m_model.reset();
    if (m_project) {
        ensureLoaded(*m_project);
    }
}

// Each call restarts the pause: with 700 ms, edits at 0, 300 and 600 ms lead to one save at 1300
// ms. The revision lets runSave() see edits made after its snapshot.
void LabourModelSession::changed() {
    if (m_closed) {
        return;
    }
    ++m_revision;
    m_saved = false;
    if (m_saving) {
        m_resaveRequested = true;
    }
    m_timer->start(m_options.saveDelay);
    Q_EMIT stateChanged();
}

// Needs a model; save() and close() check for one first.
ProjectLabourModel LabourModelSession::snapshot() const {
    // Through the reader, so later edits cannot reach what is written and the stored form keeps its limits.
    return ProjectLabourModel::fromJson(m_model->toJson());
}

void LabourModelSession::save(bool announce) {
    if (!m_model || m_closed) {
        return;
    }
    // The running save holds an older snapshot, so another is only requested. Its `announce` is
    // dropped, as follow-ups are silent.
    if (m_saving) {
        m_resaveRequested = true;
        return;
    }
    m_timer->stop();
    // Taken before m_saving is set: an exception here must not leave the session marked as saving,
    // which would block all later saves.
    ProjectLabourModel copy = snapshot();
    m_resaveRequested = false;
    m_saving = true;
    Q_EMIT stateChanged();
    async::detach(runSave(shared_from_this(), std::move(copy), m_revision, announce), QCoreApplication::instance(),
                  lcLabour);
}

QCoro::Task<> LabourModelSession::saveAndWait() {
    if (!m_model || m_closed || m_saving) {
        save(false);
        co_return;
    }
    // The save may end inside save(false), before anything waits for its signal. If the count goes
    // from 4 to 5 during the call, waiting is skipped, since that saveEnded() has already passed.
    const quint64 ended = m_savesEnded;
    save(false);
    if (m_savesEnded == ended) {
        co_await qCoro(this, &LabourModelSession::saveEnded);
    }
}

// Takes all pending edits now, so the timer is stopped. The zero delay starts the save from the
// event loop, after runSave() has finished its own reports.
void LabourModelSession::startFollowUp() {
    m_timer->stop();
    QTimer::singleShot(0, this, [this] {
        if (!m_closed) {
            save(false);
        }
    });
}

QCoro::Task<> LabourModelSession::runSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot,
                                          quint64 revision, bool announce) {
    std::optional<QString> failure;
    try {
        co_await self->m_storage->saveProjectLabourModel(std::move(snapshot));
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!failure && self->m_options.afterSave) {
        self->m_options.afterSave();
    }
    // Read before the reset below. The flags are settled before saveEnded() is sent, so a listener
    // may call save() straight away.
    const bool resave = self->m_resaveRequested;
    self->m_saving = false;
    self->m_resaveRequested = false;
    ++self->m_savesEnded;
    Q_EMIT self->saveEnded();
    // The last snapshot is written only after this save has ended, so the older state cannot land
    // on top of it.
    if (self->m_closed) {
        if (self->m_finalSnapshot) {
            ProjectLabourModel last = std::move(*self->m_finalSnapshot);
            self->m_finalSnapshot.reset();
            co_await runFinalSave(self, std::move(last));
        }
        co_return;
    }
    // Without newer edits a failed save is not repeated by itself; m_saved is left alone, so
    // unsaved edits get another try at the next save or in close().
    if (failure) {
        Q_EMIT self->stateChanged();
        if (resave) {
            self->startFollowUp();
        }
        Q_EMIT self->messageReported(model_session::saveFailed + *failure, std::chrono::seconds(4));
        co_return;
    }
    // A save begun at revision 7 with the model now at 8 does not count as saved. A save() call
    // made meanwhile sets `resave` and leads to a follow-up even at the same revision.
    const bool changedSince = resave || revision != self->m_revision;
    self->m_saved = !changedSince;
    Q_EMIT self->stateChanged();
    if (changedSince) {
        self->startFollowUp();
    } else if (announce) {
        Q_EMIT self->messageReported(model_session::saved, std::chrono::seconds(4));
    }
}

void LabourModelSession::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_timer->stop();
    // While loading or after a failed load the model is at most the cached copy, which must not
    // replace the stored document.
    if (!m_model || m_saved || m_loading || m_loadError) {
        return;
    }
    ProjectLabourModel last = snapshot();
    if (m_saving) {
        m_finalSnapshot = std::move(last); // written by the running save once it ends
        return;
    }
    async::detach(runFinalSave(shared_from_this(), std::move(last)), QCoreApplication::instance(), lcLabour);
}

// Goes straight to the storage, because save() refuses once the session is closed. The shared
// pointer keeps the session alive until the write ends.
QCoro::Task<> LabourModelSession::runFinalSave(std::shared_ptr<LabourModelSession> self, ProjectLabourModel snapshot) {
    try {
        co_await self->m_storage->saveProjectLabourModel(std::move(snapshot));
        if (self->m_options.afterSave) {
            self->m_options.afterSave();
        }
    } catch (const std::exception &error) {
        // Nobody is left to be told: the page has gone.
        qCWarning(lcLabour) << "last labour model save failed:" << failureMessage(error);
    }
}

} // namespace pellorin::labour
