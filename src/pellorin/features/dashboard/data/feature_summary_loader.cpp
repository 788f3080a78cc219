/*
 * Loads the per-project data of the dashboard and turns it into two summaries: featureSummary
 * builds one row per project from many reads, while commercialPortfolio needs the commercial
 * documents alone. Both reach the storages and tables through DashboardProjectSources. Reads other
 * than the defects workflows go through joinedRead, so callers asking for the same projects at the
 * same moment share one answer. Reads are started together and awaited afterwards, except that the
 * programme table waits to learn which projects lack usable programme documents. Failed list reads
 * are logged and count as empty, whereas a failed read of programme, commercial or defects
 * documents ends the run.
 */
#include "features/dashboard/data/feature_summary_loader.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/tolerant_json.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "features/dashboard/domain/programme_state_tasks.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/settled_watch.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <vector>

namespace pellorin::dashboard {

namespace {

using namespace std::chrono_literals;

// Applies to each page and not to the whole read: three pages may take up to 36 seconds together
// without hitting it.
constexpr auto projectRowsLimit = 12s;

// Bounds the number of ids one request names: 250 projects become reads of 100, 100 and 50.
constexpr qsizetype projectsPerRead = 100;
// Also the mark of the last page, since a shorter page ends the loop. The backend therefore has to
// allow 500 rows in one answer; a lower cap would look like the end of the table.
constexpr int rowsPerPage = 500;

// The rows of `table` whose `projectColumn` is one of `projectIds`, 500 rows at a time in the order
// of the unique `pageOrder` column (so no page repeats or skips a row).
QCoro::Task<QList<QJsonObject>> rowsOfSomeProjects(std::shared_ptr<ProjectDataRemote> remote, QString table,
                                                   QString projectColumn, QStringList projectIds, QString pageOrder) {
    QList<QJsonObject> found;
    ProjectRowsRead read;
    read.table = table;
    read.filters = {RowFilter{projectColumn, RowFilter::Op::in, QJsonArray::fromStringList(projectIds)}};
    read.newestFirstBy = pageOrder;
    read.limit = rowsPerPage;
    // Pages are read one after another because only the size of one tells whether another follows.
    // With 1200 rows they start at 0, 500 and 1000 and bring 500, 500 and 200 rows; with exactly
    // 1000 a third, empty page ends the loop.
    for (qint64 from = 0;; from += rowsPerPage) {
        read.from = from;
        auto selecting = remote->select(read);
        const QJsonArray rows = co_await async::withTimeout(std::move(selecting), projectRowsLimit,
                                                            QStringLiteral("Loading the projects' records timed out."));
        for (const QJsonValue &row : rows) {
            found.append(row.toObject());
        }
        if (rows.size() < rowsPerPage) {
            break;
        }
    }
    co_return found;
}

// The rows of `table` whose `projectColumn` is one of the projects, a hundred projects a read (all
// reads under way at once), grouped by project in the order of `pageOrder`. None when the backend
// has no such table or view.
QCoro::Task<std::optional<QHash<QString, QList<QJsonObject>>>>
rowsOfProjects(std::shared_ptr<ProjectDataRemote> remote, QString table, QString projectColumn, QStringList projectIds,
               QString pageOrder = QStringLiteral("id")) {
    QHash<QString, QList<QJsonObject>> grouped;
    try {
        // Calling the coroutine already starts its read, so all batches are under way when the
        // loop below ends. The tasks are only collected here and awaited afterwards.
        std::vector<QCoro::Task<QList<QJsonObject>>> reads;
        for (qsizetype start = 0; start < projectIds.size(); start += projectsPerRead) {
            reads.push_back(
                rowsOfSomeProjects(remote, table, projectColumn, projectIds.mid(start, projectsPerRead), pageOrder));
        }
        for (QCoro::Task<QList<QJsonObject>> &read : reads) {
            for (QJsonObject &row : co_await std::move(read)) {
                // With unique ids a project lies in one batch, so its rows come from one read and
                // keep their order. A project without rows gets no entry.
                grouped[row.value(projectColumn).toString()].append(std::move(row));
            }
        }
    } catch (const std::exception &error) {
        // Only a missing table gives none; a timeout or another failure goes on to the caller. An
        // empty id list gives an empty map, which is not the same as none.
        if (!projectsdata::isMissingTable(error)) {
            throw;
        }
        co_return std::nullopt;
    }
    co_return grouped;
}

// Each project's rows newest first by `column` (the same instant is always written the same way,
// so its text orders as the instant does), rows without one last.
void sortNewestFirst(QHash<QString, QList<QJsonObject>> &grouped, const QString &column) {
    for (QList<QJsonObject> &rows : grouped) {
        // The sort is stable, so rows with the same date, and rows without one, stay in the order
        // they were read.
        std::stable_sort(rows.begin(), rows.end(), [&column](const QJsonObject &left, const QJsonObject &right) {
            const QString a = left.value(column).toString();
            const QString b = right.value(column).toString();
            // Two rows without a date compare as equal, as a strict weak ordering demands; a dated
            // row comes before an undated one.
            if (a.isEmpty() || b.isEmpty()) {
                return !a.isEmpty() && b.isEmpty();
            }
            return a > b;
        });
    }
}

// Converts each raw row with the given reader and keeps the order of the rows. None becomes an
// empty map, so from here on a missing table looks like one without rows.
template<typename T, typename Read>
QHash<QString, QList<T>> listsOf(const std::optional<QHash<QString, QList<QJsonObject>>> &grouped, Read read) {
    QHash<QString, QList<T>> lists;
    if (!grouped) {
        return lists;
    }
    for (auto it = grouped->cbegin(); it != grouped->cend(); ++it) {
        QList<T> &list = lists[it.key()];
        list.reserve(it.value().size());
        for (const QJsonObject &row : it.value()) {
            list.append(read(row));
        }
    }
    return lists;
}

// Through the app's storages and tables; a part missing for want of a backend reads nothing.
class StorageProjectSources : public DashboardProjectSources {
public:
    // Any of the pointers may be null: the methods test the one they need and answer with nothing,
    // so the dashboard still gets its project rows.
    StorageProjectSources(std::shared_ptr<ProjectDataRemote> remote,
                          std::shared_ptr<ProjectActionItemsRepository> records,
                          std::shared_ptr<ProgrammeRepository> tasks, std::shared_ptr<ProgrammeStateStorage> programme,
                          std::shared_ptr<CommercialStatementStorage> commercial,
                          std::shared_ptr<DefectsWorkflowStorage> defects)
        : m_remote(std::move(remote)), m_records(std::move(records)), m_tasks(std::move(tasks)),
          m_programme(std::move(programme)), m_commercial(std::move(commercial)), m_defects(std::move(defects)) { }

    QCoro::Task<QMap<QString, QString>> programmeStates(QStringList projectIds) override {
        if (!m_programme) {
            co_return QMap<QString, QString>();
        }
        // The storage gets all ids in one call; there is no batching at this level, unlike in the
        // defects and task reads.
        co_return co_await m_programme->loadProgrammeStatesJson(std::move(projectIds));
    }
    QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList projectIds) override {
        if (!m_commercial) {
            co_return QHash<QString, QString>();
        }
        co_return co_await m_commercial->loadCommercialStatementsJson(std::move(projectIds));
    }
    // A hundred projects a read, all under way at once, so that no request names them all.
    QCoro::Task<QMap<QString, QString>> defectsWorkflows(QStringList projectIds) override {
        QMap<QString, QString> documents;
        if (!m_defects) {
            co_return documents;
        }
        std::vector<QCoro::Task<QMap<QString, QString>>> reads;
        for (qsizetype start = 0; start < projectIds.size(); start += projectsPerRead) {
            reads.push_back(m_defects->loadDefectsWorkflowsJson(projectIds.mid(start, projectsPerRead)));
        }
        for (QCoro::Task<QMap<QString, QString>> &read : reads) {
            // The batches name different projects, so merging the maps does not replace one
            // project's document with another's.
            documents.insert(co_await std::move(read));
        }
        co_return documents;
    }
    QCoro::Task<QMap<QString, QList<ProgrammeTask>>> programmeTasks(QStringList projectIds) override {
        // The id list is empty when every project got its tasks from its programme document; then
        // nothing is asked.
        if (!m_tasks || projectIds.isEmpty()) {
            co_return QMap<QString, QList<ProgrammeTask>>();
        }
        QMap<QString, QList<ProgrammeTask>> tasks;
        try {
            std::vector<QCoro::Task<QMap<QString, QList<ProgrammeTask>>>> reads;
            for (qsizetype start = 0; start < projectIds.size(); start += projectsPerRead) {
                reads.push_back(m_tasks->listForProjects(projectIds.mid(start, projectsPerRead)));
            }
            for (QCoro::Task<QMap<QString, QList<ProgrammeTask>>> &read : reads) {
                tasks.insert(co_await std::move(read));
            }
        } catch (const std::exception &error) {
            // A missing table leaves the project without table rows. Other failures are thrown on,
            // and readProjectLists then logs them and goes on without rows.
            if (!projectsdata::isMissingTable(error)) {
                throw;
            }
        }
        co_return tasks;
    }
    QCoro::Task<QHash<QString, QList<ProjectActionItem>>> recordSummaries(QStringList projectIds) override {
        if (!m_records) {
            co_return QHash<QString, QList<ProjectActionItem>>();
        }
        co_return co_await m_records->listSummariesForProjects(std::move(projectIds));
    }
    // The legacy delay register (`delay_logs`); none where the table is missing.
    QCoro::Task<QHash<QString, QList<reports::DelayLog>>> delayLogs(QStringList projectIds) override {
        auto rows = co_await newestFirst(QStringLiteral("delay_logs"), QStringLiteral("project_id"),
                                         std::move(projectIds), QStringLiteral("created_at"));
        co_return listsOf<reports::DelayLog>(rows,
                                             [](const QJsonObject &row) { return reports::DelayLog::fromJson(row); });
    }
    QCoro::Task<QHash<QString, QList<ProgressUpdate>>> progressUpdates(QStringList projectIds) override {
        auto rows = co_await newestFirst(QStringLiteral("project_progress_updates"), QStringLiteral("project_id"),
                                         std::move(projectIds), QStringLiteral("created_at"));
        co_return listsOf<ProgressUpdate>(rows, [](const QJsonObject &row) { return ProgressUpdate::fromRow(row); });
    }
    QCoro::Task<QHash<QString, QList<SiteVisit>>> siteVisits(QStringList projectIds) override {
        // This table names its project in job_id, and its rows are ordered by the date of the
        // visit and not by their creation.
        auto rows = co_await newestFirst(QStringLiteral("site_visits"), QStringLiteral("job_id"), std::move(projectIds),
                                         QStringLiteral("visit_date"));
        co_return listsOf<SiteVisit>(rows, [](const QJsonObject &row) { return SiteVisit::fromRow(row); });
    }
    // One row per project; a project with more than one has none, as its totals cannot be told.
    QCoro::Task<QHash<QString, VariationFinancialSummary>> variationSummaries(QStringList projectIds) override {
        QHash<QString, VariationFinancialSummary> summaries;
        if (!m_remote || projectIds.isEmpty()) {
            co_return summaries;
        }
        // Pages go by project_id here, which suits a source expected to hold one row per project.
        // No date sort is needed for single rows.
        const auto rows =
            co_await rowsOfProjects(m_remote, QStringLiteral("project_variation_financial_summary"),
                                    QStringLiteral("project_id"), std::move(projectIds), QStringLiteral("project_id"));
        // Where the table is missing the map stays empty, and featureRow can still take the totals
        // from the commercial document.
        if (rows) {
            for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
                if (it.value().size() == 1) {
                    summaries.insert(it.key(), VariationFinancialSummary::fromRow(it.value().first()));
                }
            }
        }
        co_return summaries;
    }
    // The issued PDFs as the backend records them (`report_exports`).
    QCoro::Task<QHash<QString, QList<DashboardReportExportRow>>> reportExports(QStringList projectIds) override {
        auto rows = co_await newestFirst(QStringLiteral("report_exports"), QStringLiteral("project_id"),
                                         std::move(projectIds), QStringLiteral("created_at"));
        co_return listsOf<DashboardReportExportRow>(
            rows, [](const QJsonObject &row) { return DashboardReportExportRow::fromRow(row); });
    }

private:
    // The common path of the dated lists: read, group by project, sort each group. The answer is
    // none without a remote, without ids or where the table is missing, and listsOf turns each of
    // these into an empty map.
    QCoro::Task<std::optional<QHash<QString, QList<QJsonObject>>>>
    newestFirst(QString table, QString projectColumn, QStringList projectIds, QString dateColumn) {
        if (!m_remote || projectIds.isEmpty()) {
            co_return std::nullopt;
        }
        // Pages are cut by the default id order and the date sort follows once all rows are here.
        // Several rows may share a date, so cutting pages by date could repeat or skip rows at a
        // page border.
        auto rows =
            co_await rowsOfProjects(m_remote, std::move(table), std::move(projectColumn), std::move(projectIds));
        if (rows) {
            sortNewestFirst(*rows, dateColumn);
        }
        co_return rows;
    }

    // Set once at construction. When a watched storage changes, storageProjectSources makes a new
    // object, and reads under way finish on the old one.
    std::shared_ptr<ProjectDataRemote> m_remote;
    std::shared_ptr<ProjectActionItemsRepository> m_records;
    std::shared_ptr<ProgrammeRepository> m_tasks;
    std::shared_ptr<ProgrammeStateStorage> m_programme;
    std::shared_ptr<CommercialStatementStorage> m_commercial;
    std::shared_ptr<DefectsWorkflowStorage> m_defects;
};

// Keeps the order of the project list. This matters for joining, because joinedRead compares id
// lists element by element.
QStringList projectIdsOf(const QList<Project> &projects) {
    QStringList ids;
    ids.reserve(projects.size());
    for (const Project &project : projects) {
        ids << project.id;
    }
    return ids;
}

// Works on both the map and the hash results. A project without an entry gives none, which stays
// distinct from an entry holding an empty text.
template<typename T>
std::optional<QString> documentOf(const T &documents, const QString &projectId) {
    const auto found = documents.constFind(projectId);
    return found == documents.cend() ? std::nullopt : std::optional<QString>(*found);
}

// A list read that fails reads as no rows for every project; the dashboard shows what it has.
template<typename T>
QCoro::Task<T> orNothing(QCoro::Task<T> read, const char *what) {
    // The read was started when its task was made; awaiting it inside the try makes its failure
    // surface here and not at the caller. The log line is the only trace that an empty answer came
    // from a failure.
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &error) {
        qCWarning(lcDashboard) << "Loading" << what << "failed:" << failureMessage(error);
    }
    co_return T();
}

// The reads that are joined while under way. The defects workflows are not: a write to them runs
// the feature summary again, and that run must not take the answer of a read begun before the write.
enum class ReadKind {
    programmeStates,
    commercialDocuments,
    programmeTasks,
    records,
    delays,
    progress,
    visits,
    variations,
    reports,
};

// One read under way and the callers waiting for its answer.
struct JoinedReadBase {
    // Makes the type polymorphic, which the checked cast in joinedRead needs, and lets one list
    // hold reads with different results.
    virtual ~JoinedReadBase() = default;
    // Used only as an identity to compare and not to reach the object; the coroutine running the
    // read holds the owning pointer.
    const DashboardProjectSources *sources = nullptr;
    ReadKind kind{};
    // The ids in the order asked for, kept apart from the list that is moved into the read itself.
    QStringList projectIds;
    // Set only after the value or the failure is in place, so a caller that sees it can take the
    // answer at once.
    bool done = false;
    // Kept so that each caller gets the failure, and not just the one that started the read.
    std::exception_ptr failure;
    // Callers suspended on this read. Each handle is resumed once, after the answer is in place.
    std::vector<std::coroutine_handle<>> waiters;
};

template<typename T>
struct JoinedRead : JoinedReadBase {
    // Default-constructed until the read answers, so T needs a default constructor.
    T value;

    // Hands out a copy because several callers may take the same answer; for the Qt containers
    // read here that shares the data until someone changes it.
    T answer() const {
        if (failure) {
            std::rethrow_exception(failure);
        }
        return value;
    }
};

// Waits for a joined read's answer. Holds the read by pointer: the awaiter may be copied.
template<typename T>
struct JoinedReadAnswer {
    std::shared_ptr<JoinedRead<T>> read;

    // A finished read has already resumed its waiters, so a caller that suspended on it now would
    // not be woken. It goes straight on instead.
    bool await_ready() const noexcept { return read->done; }
    void await_suspend(std::coroutine_handle<> waiter) { read->waiters.push_back(waiter); }
    T await_resume() const { return read->answer(); }
};

} // namespace

// Has no lock: the code that uses it relies on joined reads being started and resumed on one
// thread.
class JoinedDocumentReads {
public:
    // Holds the reads that have not answered yet. joinedRead adds an entry before its read starts
    // and takes it out before waking the waiters.
    std::vector<std::shared_ptr<JoinedReadBase>> running;
};

namespace {

// A member pointer to one of the interface's reads; the call through it is virtual and so reaches
// the implementation in use.
template<typename T>
using SourceRead = QCoro::Task<T> (DashboardProjectSources::*)(QStringList);

// The answer of `read` for `projectIds`: that of the same read of the same sources already under
// way when there is one, else of a read started here (which later callers may join). Nothing is
// kept once a read has answered.
template<typename T>
QCoro::Task<T> joinedRead(std::shared_ptr<JoinedDocumentReads> joined, std::shared_ptr<DashboardProjectSources> sources,
                          ReadKind kind, SourceRead<T> read, QStringList projectIds) {
    // A match leaves through co_return, so the loop does not continue after the suspension, when
    // the list may have changed.
    for (const std::shared_ptr<JoinedReadBase> &running : joined->running) {
        // All three must match. Another sources object means other storages, and order counts in
        // the ids: p1, p2 and p2, p1 are two reads, and a request for p1 alone does not join a
        // read of both.
        if (running->sources == sources.get() && running->kind == kind && running->projectIds == projectIds) {
            // A kind stands for one result type. Should a kind be used with two types, the cast
            // gives null and a read of its own is started.
            if (auto same = std::dynamic_pointer_cast<JoinedRead<T>>(running)) {
                JoinedReadAnswer<T> answer{std::move(same)};
                co_return co_await answer;
            }
        }
    }
    auto running = std::make_shared<JoinedRead<T>>();
    running->sources = sources.get();
    running->kind = kind;
    running->projectIds = projectIds;
    // Listed before the read is called, because the call runs at once up to its first suspension
    // and a request made meanwhile has to find the entry.
    joined->running.push_back(running);
    try {
        running->value = co_await (sources.get()->*read)(std::move(projectIds));
    } catch (...) {
        // Stored and not thrown here, since the waiters have to be woken after a failure too;
        // otherwise they would stay suspended.
        running->failure = std::current_exception();
    }
    // The order matters: mark the answer, take the entry out, then wake the waiters. A woken
    // caller may ask for the same read again and must then start a new one, not join this finished
    // one.
    running->done = true;
    std::erase(joined->running, std::shared_ptr<JoinedReadBase>(running));
    // The handles are moved out first, because each resumed caller runs right here inside the loop
    // and must not be able to change the vector being walked.
    for (std::coroutine_handle<> waiter : std::exchange(running->waiters, {})) {
        waiter.resume();
    }
    // The caller that started the read takes its answer last and, like the others, gets a stored
    // failure thrown again.
    co_return running->answer();
}

// Every project's lists, each kind read once for all of them and every read under way at once.
struct ProjectLists {
    QHash<QString, QList<ProgrammeTask>> tasks; // from the programme document, else the table
    // Commercial document texts by project id; featureRow takes the variation totals from them.
    QHash<QString, QString> documents;
    // Workflow texts by project id, still unparsed; featureRow parses the one it needs.
    QMap<QString, QString> defects;
    QHash<QString, QList<ProjectActionItem>> records;
    QHash<QString, QList<reports::DelayLog>> delays;
    QHash<QString, QList<ProgressUpdate>> progress;
    QHash<QString, QList<SiteVisit>> visits;
    // The totals from the table, which featureRow uses only where the commercial document gives
    // none.
    QHash<QString, VariationFinancialSummary> variations;
    QHash<QString, QList<DashboardReportExportRow>> reports;
};

QCoro::Task<ProjectLists> readProjectLists(std::shared_ptr<DashboardProjectSources> sources,
                                           std::shared_ptr<JoinedDocumentReads> joined, QList<Project> projects) {
    using Sources = DashboardProjectSources;
    const QStringList ids = projectIdsOf(projects);
    // From here to the first co_await reads are only started, so the wait is close to that of the
    // slowest one and not to their sum.
    auto statesRead = joinedRead(joined, sources, ReadKind::programmeStates, &Sources::programmeStates, ids);
    auto documentsRead = commercialDocuments(joined, sources, ids);
    auto defectsRead = sources->defectsWorkflows(ids);
    // The joined read stays inside the wrapper: its failure reaches all who share it, and each
    // caller decides for itself whether that means no rows.
    auto recordsRead =
        orNothing(joinedRead(joined, sources, ReadKind::records, &Sources::recordSummaries, ids), "the records");
    auto delaysRead =
        orNothing(joinedRead(joined, sources, ReadKind::delays, &Sources::delayLogs, ids), "the delay logs");
    auto progressRead = orNothing(joinedRead(joined, sources, ReadKind::progress, &Sources::progressUpdates, ids),
                                  "the progress updates");
    auto visitsRead =
        orNothing(joinedRead(joined, sources, ReadKind::visits, &Sources::siteVisits, ids), "the site visits");
    auto variationsRead = orNothing(
        joinedRead(joined, sources, ReadKind::variations, &Sources::variationSummaries, ids), "the variation totals");
    auto reportsRead =
        orNothing(joinedRead(joined, sources, ReadKind::reports, &Sources::reportExports, ids), "the report log");
    ProjectLists lists;
    // Awaited first because the table read below depends on it. It is not wrapped in orNothing, so
    // a failure here ends the whole load.
    const QMap<QString, QString> states = co_await std::move(statesRead);
    // A project's programme document gives its rows; only projects without one read the table's.
    QStringList withoutState;
    for (const Project &project : std::as_const(projects)) {
        QList<ProgrammeTask> fromState = tasksFromState(project, documentOf(states, project.id));
        // This also holds for a document that is present but yields no tasks; such a project reads
        // the table as well.
        if (fromState.isEmpty()) {
            withoutState << project.id;
        } else {
            lists.tasks.insert(project.id, std::move(fromState));
        }
    }
    // Started before the remaining awaits so that it overlaps with them. If of p1, p2 and p3 only
    // p1 has tasks in its document, p2 and p3 are asked for.
    auto tasksRead =
        orNothing(joinedRead(joined, sources, ReadKind::programmeTasks, &Sources::programmeTasks, withoutState),
                  "the programme rows");
    // These reads are all running already, so the order of the awaits adds no waiting. The
    // commercial documents are not wrapped either, and their failure is thrown on from here.
    lists.documents = co_await std::move(documentsRead);
    lists.records = co_await std::move(recordsRead);
    lists.delays = co_await std::move(delaysRead);
    lists.progress = co_await std::move(progressRead);
    lists.visits = co_await std::move(visitsRead);
    lists.variations = co_await std::move(variationsRead);
    lists.reports = co_await std::move(reportsRead);
    const QMap<QString, QList<ProgrammeTask>> tableTasks = co_await std::move(tasksRead);
    for (auto it = tableTasks.cbegin(); it != tableTasks.cend(); ++it) {
        // The table was asked only for projects without tasks from a document, so this insert does
        // not replace a list set above.
        lists.tasks.insert(it.key(), it.value());
    }
    lists.defects = co_await std::move(defectsRead);
    co_return lists;
}

DashboardFeatureProjectRow featureRow(const ProjectLists &lists, Project project) {
    // Refers into project, so project may be moved from only after the last use of the id; hence
    // the move at the end.
    const QString &id = project.id;
    DashboardFeatureProjectRow row;
    // A project without an entry gets an empty list here and in the lookups below, so no rows and
    // a failed list read look the same in the row.
    row.tasks = lists.tasks.value(id);
    row.records = lists.records.value(id);
    row.delays = lists.delays.value(id);
    row.progressUpdates = lists.progress.value(id);
    row.visits = lists.visits.value(id);
    // Looked up by iterator so that a project without totals keeps an empty optional; a plain
    // lookup would give a default summary that passes for a real one.
    const auto variation = lists.variations.constFind(id);
    if (variation != lists.variations.cend()) {
        row.variationSummary = *variation;
    }
    row.reports = lists.reports.value(id);
    row.defectsWorkflow = defectsWorkflowStateFromJson(documentOf(lists.defects, id));
    // Has to follow the table's totals: a summary from the commercial document replaces them, and
    // without one they stay.
    if (std::optional<VariationFinancialSummary> fromDocument =
            commercialVariationSummary(project, documentOf(lists.documents, id))) {
        row.variationSummary = fromDocument;
    }
    row.project = std::move(project);
    return row;
}

// featureSummary awaits this write, so the failure is caught here; otherwise a failed store would
// cost the page a summary that is already complete.
QCoro::Task<> storeFeatureTotals(QString key, QString text) {
    try {
        co_await writeAppSetting(std::move(key), std::move(text));
    } catch (const std::exception &error) {
        // The stored totals only bridge the next start; the next run writes them again.
        qCWarning(lcDashboard) << "Storing the feature totals failed:" << failureMessage(error);
    }
}

} // namespace

// Callers share reads only through the same object, so one instance has to be handed to all of
// them, as the provider read by both summaries does.
std::shared_ptr<JoinedDocumentReads> joinedDocumentReads() { return std::make_shared<JoinedDocumentReads>(); }

QCoro::Task<QHash<QString, QString>> commercialDocuments(std::shared_ptr<JoinedDocumentReads> joined,
                                                         std::shared_ptr<DashboardProjectSources> sources,
                                                         QStringList projectIds) {
    // Both summaries come through here, so when they run at the same time over the same projects
    // the documents are read once.
    return joinedRead(std::move(joined), std::move(sources), ReadKind::commercialDocuments,
                      &DashboardProjectSources::commercialDocuments, std::move(projectIds));
}

// Each storage is watched, so a change of one calls for a new object. Its address differs from the
// old one, which keeps joinedRead from answering with data of the previous storages.
std::shared_ptr<DashboardProjectSources> storageProjectSources(state::Ref &ref) {
    return std::make_shared<StorageProjectSources>(
        ref.watch(projectDataRemoteProvider), ref.watch(projectActionItemsRepositoryProvider),
        ref.watch(programmeRepositoryProvider), ref.watch(programmeStateStorageProvider),
        ref.watch(commercialStatementStorageProvider), ref.watch(defectsWorkflowStorageProvider));
}

// None means the document says nothing usable about variations, and featureRow then keeps the
// totals of the table.
std::optional<VariationFinancialSummary> commercialVariationSummary(const Project &project,
                                                                    const std::optional<QString> &commercialJson) {
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(commercialJson);
    if (!document) {
        return std::nullopt;
    }
    try {
        // A document without variation logs must not answer with a summary, as that would replace
        // the table's totals in featureRow.
        if (document->variationLogs(project).isEmpty()) {
            return std::nullopt;
        }
        return document->variationFinancialSummary(project);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<DashboardFeatureSummary> featureSummary(state::Ref &ref) {
    // The project rows come through the register; the defects workflows are read here.
    defectsWorkflowChanged.watch(ref);
    // These dependencies are watched before the first suspension, so a change of storages is
    // noticed while the run still waits.
    const std::shared_ptr<DashboardProjectSources> sources = ref.watch(dashboardProjectSourcesProvider);
    const std::shared_ptr<JoinedDocumentReads> joined = ref.watch(dashboardJoinedDocumentReadsProvider);
    // Both watched once they have answered: an answer arriving while this run waits would start
    // another run over the same projects (and each run reads every kind for them).
    auto workspaceRead = state::watchWhenSettled(ref, activeWorkspaceProvider);
    // Both watches begin before either is awaited, so the two lookups overlap.
    auto projectsRead = state::watchWhenSettled(ref, projectsProvider);
    const std::optional<Workspace> workspace = co_await std::move(workspaceRead);
    const QList<Project> projects = co_await std::move(projectsRead);

    QList<DashboardFeatureProjectRow> rows;
    rows.reserve(projects.size());
    // Without projects no read is started. The summary is still built, from no rows, and its
    // totals are stored like any others.
    if (!projects.isEmpty()) {
        ProjectLists lists;
        // Without sources the lists stay empty, and each project still gets a row that holds just
        // the project.
        if (sources) {
            auto reading = readProjectLists(sources, joined, projects);
            lists = co_await std::move(reading);
        }
        for (const Project &project : projects) {
            rows.append(featureRow(lists, project));
        }
    }
    const DashboardFeatureSummary summary(std::move(rows));

    // Tested after the awaits because the provider may have been dropped while the reads ran; such
    // a run does not write its totals. Without a workspace there is no key to store them under.
    if (workspace && ref.mounted()) {
        co_await storeFeatureTotals(dashboardFeatureCacheKey(workspace->id), summary.figures().toJsonText());
    }
    co_return summary;
}

// Watches neither the workspace nor the defects workflows, so a write to the latter runs only the
// feature summary again.
QCoro::Task<CommercialPortfolioSummary> commercialPortfolio(state::Ref &ref) {
    const std::shared_ptr<DashboardProjectSources> sources = ref.watch(dashboardProjectSourcesProvider);
    const std::shared_ptr<JoinedDocumentReads> joined = ref.watch(dashboardJoinedDocumentReadsProvider);
    const QList<Project> projects = co_await state::watchWhenSettled(ref, projectsProvider);
    QHash<QString, QString> documents;
    if (sources && !projects.isEmpty()) {
        // Not wrapped in orNothing: a failed read ends this task, so a failure is not mistaken for
        // projects without documents.
        auto reading = commercialDocuments(joined, sources, projectIdsOf(projects));
        documents = co_await std::move(reading);
    }
    // Gets the full project list beside the documents, so projects without a document are still
    // known to it.
    co_return portfolioFromDocuments(projects, documents);
}

// The writer and the reader both build the key here. Workspace w1 gives
// pellorin.dashboard.featureTotals.v1.w1, and a change to the fixed part leaves totals stored
// earlier unread.
QString dashboardFeatureCacheKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.dashboard.featureTotals.v1.") + workspaceId;
}

std::optional<DashboardFeatureTotals> readCachedFeatureTotals(const std::optional<QString> &workspaceId) {
    // Without an id the key would be the bare prefix, which belongs to no workspace.
    if (!workspaceId || workspaceId->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> stored =
        parseJsonObject(readAppSetting(dashboardFeatureCacheKey(*workspaceId)).value_or(QString()));
    if (!stored) {
        return std::nullopt;
    }
    // Stored totals that no longer fit the expected form count as absent; the next feature summary
    // stored for the workspace replaces them.
    try {
        return DashboardFeatureTotals::fromJson(*stored);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace pellorin::dashboard
