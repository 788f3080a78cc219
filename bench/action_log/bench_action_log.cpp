// The cross-project action log gathered for a company administrator with commercial access: 200
// projects, each with 30 design records, 150 project records, a 400-task programme, a 40-event
// delay document and a commercial document of about 200 KB, and 100 open leads, all served from
// rows already fetched (an in-memory backend). Documents arrive as stored JSON text, the form the
// log must decode. Targets: under 300 ms for a cold gathering, under 60 ms for a refresh pulse
// that changes nothing. Local times are read as the app reads them: with the system zone named in
// TZ once at start-up (see useAppTimeZone).
// The time is wall time (documents and records are read on every core); the CPU column counts
// every thread of the process.

#include "async/wait_for.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/domain/action_log_view.h"
#include "model/records/data/design_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using namespace pellorin;
using namespace pellorin::action_log;

namespace {

constexpr int projectCount = 200;
constexpr int leadCount = 100;
// Shared by the generated rows, the active workspace and the current member, so that all three
// name the same workspace. Change it here only, or the rows and the member part company.
const QString workspace = QStringLiteral("00000000-0000-4000-8000-00000000aaaa");

// The number is padded with zeros to the twelve digits of the last UUID group, so project 7 ends
// in 000000000007. Rows, documents and the byProject keys all take their ids from here and must
// keep doing so to match.
QString projectIdOf(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The project number shifts the start dates, which makes each project's text its own: task 0
// starts p days after 5 January 2026, and p stays below the 300-day wrap for all 200 projects.
QString programmeText(int project) {
    QJsonArray tasks;
    for (int i = 0; i < 400; ++i) {
        // Starts are spread over 300 days and then wrap. Task 100 of project 5 gives (300 + 5) %
        // 300 = 5, so it starts on 10 January 2026.
        const QDate start = QDate(2026, 1, 5).addDays((i * 3 + project) % 300);
        // Every fortieth task is a section, which makes 10 sections among the 400. The actual
        // value runs through 0 to 100 inclusive because of the % 101, and the end date lies 10 to
        // 39 days after the start, so no task ends before it begins.
        tasks.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                 {"name", QStringLiteral("Activity %1").arg(i)},
                                 {"type", i % 40 == 0 ? "section" : "task"},
                                 {"trade", QStringLiteral("Trade %1").arg(i % 25)},
                                 {"actual", (i * 7) % 101},
                                 {"startDate", start.toString(Qt::ISODate)},
                                 {"endDate", start.addDays(10 + i % 30).toString(Qt::ISODate)}});
    }
    return compact(QJsonObject{{"tasks", tasks}});
}

// The text is the same for every project, so portfolioRows() makes it once and varies it
// afterwards.
QString delayText() {
    // The index below is taken modulo 5, the length of this list; change both together. Forty
    // events give eight of each status.
    static const char *statuses[] = {"Sent to client", "Draft", "Awaiting response", "Agreed", "Issued"};
    QJsonArray events;
    for (int i = 0; i < 40; ++i) {
        events.append(QJsonObject{{"id", QStringLiteral("e%1").arg(i)},
                                  {"status", statuses[i % 5]},
                                  {"title", QStringLiteral("Late access to area %1").arg(i)},
                                  {"reference", QStringLiteral("EOT-%1").arg(i)},
                                  {"noticeDate", "2026-04-01"},
                                  {"nextReviewDate", "2026-06-01"},
                                  {"submissionType", "Early warning"},
                                  {"cause", "Client access not given on the agreed date."},
                                  {"actionRequired", "Confirm the revised access date."},
                                  {"claimUpdate", "Awaiting the client's response."}});
    }
    return compact(QJsonObject{{"events", events}});
}

// About 200 KB: two financial statements, 700 variations and two CVR records.
QString commercialText() {
    QJsonArray variations;
    for (int i = 0; i < 700; ++i) {
        // Odd numbers go to the main statement and even ones to the fit-out, 350 each. Every third
        // variation, starting with the first, is submitted and the others are approved: 234
        // against 466. The amounts are text, one of them with a thousands comma, so reading them
        // takes more than a plain number conversion.
        variations.append(
            QJsonObject{{"id", 10000 + i},
                        {"financial_statement_id", i % 2 ? "main" : "fitout"},
                        {"description", QStringLiteral("Variation %1: additional works instructed").arg(i)},
                        {"status", i % 3 ? "Approved" : "Submitted"},
                        {"add", "2,500.00"},
                        {"omit", "125.25"},
                        {"source_action_id", QStringLiteral("rec-%1").arg(i % 150)},
                        {"comments", "Priced and sent."}});
    }
    // The two ids are the ones that the variations above and the CVR records below refer to; a
    // renamed id here would leave those rows pointing at no statement.
    const QJsonArray statements{QJsonObject{{"id", "main"}, {"name", "Main works"}, {"contract_sum", "2,400,000.00"}},
                                QJsonObject{{"id", "fitout"}, {"name", "Fit-out"}, {"contract_sum", "600,000.00"}}};
    const QJsonArray cvr{
        QJsonObject{{"id", "c1"}, {"financial_statement_id", "main"}, {"proposed_margin_percent", 12}},
        QJsonObject{{"id", "c2"}, {"financial_statement_id", "fitout"}, {"proposed_margin_percent", 9}}};
    return compact(QJsonObject{{"financial_statements", statements}, {"variations", variations}, {"cvr_records", cvr}});
}

// Values cycle with the record number, so each project gets the same mix: 25 records in each of
// the six categories, and 38 closed against 112 open. The project number goes into the id, which
// keeps record 3 of project 1 (rec-1-3) apart from record 3 of project 2 (rec-2-3).
QJsonObject recordRow(int project, int i) {
    static const char *categories[] = {"Action", "RFI", "Variation", "Early warning", "Snag", "H&S"};
    QJsonObject row{{"id", QStringLiteral("rec-%1-%2").arg(project).arg(i)},
                    {"project_id", projectIdOf(project)},
                    {"workspace_id", workspace},
                    {"reference", QStringLiteral("A-%1").arg(i)},
                    {"category", categories[i % 6]},
                    {"title", QStringLiteral("Record %1 of the project").arg(i)},
                    {"details", "Raised at the progress meeting."},
                    {"owner_name", "Pat Manager"},
                    {"status", i % 4 ? "Open" : "Closed"},
                    {"due_at", "2026-06-15"},
                    {"tags", QJsonArray{}},
                    {"raised_at", "2026-04-20T08:00:00Z"},
                    {"created_at", "2026-04-20T08:00:00.000001Z"},
                    {"updated_at", "2026-05-01T09:30:00.123456Z"},
                    {"client_journal", QJsonArray{QJsonObject{{"type", "contractor"},
                                                              {"comment", "Chased the designer."},
                                                              {"created_at", "2026-05-01T09:30:00Z"}}}}};
    // The same test as for the status above, so exactly the closed records carry a closing date.
    // Open ones lack the key altogether rather than holding a null.
    if (i % 4 == 0) {
        row.insert("closed_at", "2026-05-10");
    }
    return row;
}

// Rows already fetched, served the way the backend pages them.
class FetchedRows : public ActionLogRemote {
public:
    QHash<QString, QHash<QString, QJsonArray>> byProject; // table -> project id -> rows
    QHash<QString, QJsonArray> whole;                     // workspace-wide tables

    // Both ends of the range are inclusive, so 0 to 99 asks for 100 rows. A range that runs past
    // the end gives a short page, and one that starts past it gives an empty page instead of an
    // error.
    QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) override {
        // This is a reference into one of the hashes, which a later insertion may move. It holds
        // because the rows are copied into the page with no co_await in between; keep it so if
        // this function grows.
        const QJsonArray &rows = matching(read);
        QJsonArray page;
        for (qint64 i = from; i <= to && i < rows.size(); ++i) {
            page.append(rows.at(i));
        }
        co_return page;
    }
    // Every permission question is answered yes whatever is asked, and no tender has a margin, so
    // neither call adds waiting or rows to the gathering.
    QCoro::Task<bool> allowed(QString, QJsonObject) override { co_return true; }
    QCoro::Task<QHash<QString, double>> tenderMargins(QStringList) override { co_return {}; }

private:
    // Joined answers by table name and id list, filled on first request and never dropped. Rows
    // added to byProject after a read do not show up in an answer already kept here, so fill the
    // tables before the first gathering.
    QHash<QString, QJsonArray> m_answers;

    // Picks the stored rows for a read. The first id list decides, from within or, when that is
    // empty, from withinAny; further conditions and the column name are not looked at. A read
    // without lists, or of a table not held by project, gets the workspace-wide rows, and an
    // unknown table gets an empty array.
    const QJsonArray &matching(const ActionLogRead &read) {
        const auto &lists = read.within.isEmpty() ? read.withinAny : read.within;
        if (lists.isEmpty() || !byProject.contains(read.table)) {
            return whole[read.table];
        }
        // The ids are joined in the order given, so the same projects in another order make a
        // second entry with its rows in that other order.
        const QString key = read.table + lists.first().second.join(QLatin1Char(','));
        auto found = m_answers.find(key);
        if (found == m_answers.end()) {
            QJsonArray rows;
            const auto &tableRows = byProject[read.table];
            for (const QString &id : lists.first().second) {
                // An id without rows yields an empty array here and simply adds nothing to the
                // answer.
                for (const QJsonValue &row : tableRows.value(id)) {
                    rows.append(row);
                }
            }
            found = m_answers.insert(key, rows);
        }
        return *found;
    }
};

// Design records already fetched: each project's list is made on its first read and served as
// it is afterwards, so a pulse measures the log rather than the making of test records.
class FixedDesigns : public DesignRepository {
public:
    // The base receives a null pointer, since records() below answers from its own map and asks
    // nothing of the base.
    FixedDesigns() : DesignRepository(nullptr) { }
    // A new repository starts with an empty map. The first read of a project therefore builds its
    // 30 records, and later reads hand out the kept list, whose copy is cheap because QList shares
    // its data.
    QCoro::Task<QList<DesignRecord>> records(QString projectId) override {
        auto found = m_fetched.constFind(projectId);
        if (found == m_fetched.cend()) {
            found = m_fetched.insert(projectId, made(projectId));
        }
        co_return *found;
    }

private:
    QHash<QString, QList<DesignRecord>> m_fetched;

    static QList<DesignRecord> made(const QString &projectId) {
        QList<DesignRecord> records;
        for (int i = 0; i < 30; ++i) {
            DesignRecord record;
            record.id = projectId + QStringLiteral("-design-%1").arg(i);
            record.projectId = projectId;
            record.title = QStringLiteral("Design deliverable %1").arg(i);
            // Numbers divisible by 5 are complete, so 6 of the 30 are done and 24 are open.
            record.status = i % 5 ? DesignRecordStatus::open : DesignRecordStatus::complete;
            // Due dates run from 1 to 30 June 2026, all after the fixed clock that Gathering
            // supplies, so none of these records is overdue in the gathering.
            record.dueDate = QDate(2026, 6, 1).addDays(i);
            records << record;
        }
        return records;
    }
};

std::shared_ptr<FetchedRows> portfolioRows() {
    auto rows = std::make_shared<FetchedRows>();
    // Both texts are built once, outside the loop, as they do not depend on the project.
    const QString delay = delayText();
    const QString commercial = commercialText();
    for (int p = 0; p < projectCount; ++p) {
        const QString id = projectIdOf(p);
        // Projects, leads, lead activities and members go into the workspace-wide tables. The
        // tables filled through byProject are looked up by project id instead.
        rows->whole["projects"].append(QJsonObject{{"id", id},
                                                   {"workspace_id", workspace},
                                                   {"project_name", QStringLiteral("Project %1").arg(p)},
                                                   {"status", "Active"},
                                                   {"project_manager_name", "Pat Manager"}});
        QJsonArray records;
        for (int i = 0; i < 150; ++i) {
            records.append(recordRow(p, i));
        }
        rows->byProject["project_action_items"].insert(id, records);
        // Each project's documents differ, as they would, so the decoding is not shared.
        rows->byProject["programme_states"].insert(
            id, QJsonArray{QJsonObject{{"project_id", id}, {"state_json", programmeText(p)}}});
        // Project p gets p trailing spaces, here and in the commercial text below. JSON ignores
        // white space after the value, so the content stays equal while each of the 200 texts
        // differs from the others.
        rows->byProject["delay_eot_states"].insert(
            id, QJsonArray{QJsonObject{{"project_id", id},
                                       {"updated_at", "2026-05-10T09:00:00.000001Z"},
                                       {"state_json", delay + QStringLiteral(" ").repeated(p)}}});
        rows->byProject["commercial_statements"].insert(
            id, QJsonArray{
                    QJsonObject{{"project_id", id}, {"statement_json", commercial + QStringLiteral(" ").repeated(p)}}});
        // Entered but empty: a read by project id finds the table and gets no rows from it.
        rows->byProject["programme_tasks"].insert(id, QJsonArray{});
        rows->byProject["intelligence_tenders"].insert(id, QJsonArray{});
    }
    for (int l = 0; l < leadCount; ++l) {
        // The leading 1 keeps lead ids apart from project ids, which start with 0 and otherwise
        // have the same shape.
        const QString lead = QStringLiteral("10000000-0000-4000-8000-%1").arg(l, 12, 10, QLatin1Char('0'));
        rows->whole["intelligence_opportunities"].append(
            QJsonObject{{"id", lead},
                        {"workspace_id", workspace},
                        {"canonical_name", QStringLiteral("Lead %1").arg(l)},
                        {"origin", "imported"},
                        {"stage", "qualified"},
                        {"next_action", "Call the client"}});
        // One activity per lead, tied to it by opportunity_id, so 100 leads bring 100 activities.
        rows->whole["intelligence_pursuit_activities"].append(QJsonObject{{"id", QStringLiteral("j%1").arg(l)},
                                                                          {"opportunity_id", lead},
                                                                          {"summary", "Sent the capability statement."},
                                                                          {"activity_type", "status_update"},
                                                                          {"created_at", "2026-05-01T09:00:00Z"}});
    }
    // The first member, m0 with user u0, is the one that Gathering presents as the current member.
    for (int m = 0; m < 40; ++m) {
        rows->whole["workspace_members"].append(QJsonObject{{"id", QStringLiteral("m%1").arg(m)},
                                                            {"user_id", QStringLiteral("u%1").arg(m)},
                                                            {"display_name", QStringLiteral("Member %1").arg(m)}});
    }
    return rows;
}

// A window's providers over the fetched rows, listening to the log as the page does.
struct Gathering {
    // Declared before the subscription, so it is destroyed after it: members go in reverse order,
    // and the subscription ends while its container still exists.
    state::ProviderContainer container;
    state::Subscription listening;

    // All overrides are in place before listen() at the end, so the log is first built over the
    // in-memory backend. The lambda holds its own share of the rows, which keeps them alive as
    // long as the container needs them.
    explicit Gathering(std::shared_ptr<FetchedRows> rows) {
        container.overrideProvider(actionLogRemoteProvider,
                                   state::Provider<std::shared_ptr<ActionLogRemote>>(
                                       [rows](state::Ref &) { return std::shared_ptr<ActionLogRemote>(rows); }));
        container.overrideProvider(designRepositoryProvider,
                                   state::Provider<std::shared_ptr<DesignRepository>>(
                                       [](state::Ref &) { return std::make_shared<FixedDesigns>(); }));
        container.overrideProvider(
            actionLogClockProvider, state::Provider<std::function<QDateTime()>>([](state::Ref &) {
                // Noon on 16 May 2026, whatever the day of the run. The generated dates are fixed
                // too, so what counts as due or overdue does not drift between runs.
                return std::function<QDateTime()>([] { return QDateTime(QDate(2026, 5, 16), QTime(12, 0)); });
            }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                co_return Workspace{workspace, "Bench Build", std::nullopt, std::nullopt};
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.id = "m0";
                                           member.workspaceId = workspace;
                                           member.userId = "u0";
                                           member.companyRole = CompanyRole::companyAdmin;
                                           member.status = "active";
                                           member.canViewCommercial = true;
                                           co_return member;
                                       }));
        // The callback is empty, as holding the subscription is what matters here. The argument
        // must equal the one in groups(), so that both mean the same log.
        listening = container.listen(globalDesignActionsProvider(false), [](const auto &) {});
    }

    // Blocks until the log's future completes. The count goes into the benchmark's counter, where
    // a wrong number of groups shows that the run did not gather what it should.
    qsizetype groups() { return async::waitForTask(container.future(globalDesignActionsProvider(false))).size(); }

    // One refresh pulse; waits until the log has gathered again.
    qsizetype pulse() {
        // Adding one gives a new value each time; writing the same number again would be no change
        // to announce.
        state::updateState(container, backgroundSyncPulseProvider, [](int pulse) { return pulse + 1; });
        QCoreApplication::processEvents(); // the pulse's invalidations take effect on the next turn
        // Asked only after that turn. Any earlier, the future could still be the finished one from
        // the previous gathering, and the timing would show next to nothing.
        return groups();
    }
};

void coldGathering(benchmark::State &state) {
    const auto rows = portfolioRows();
    qsizetype groups = Gathering(rows).groups(); // the fetched rows' own answers are ready before timing
    for (auto _ : state) {
        // Held by pointer so that it can be destroyed at a chosen moment, while the clock is
        // paused. Creating the container and its overrides does count towards the time.
        auto gathering = std::make_unique<Gathering>(rows);
        groups = gathering->groups();
        state.PauseTiming();
        gathering.reset(); // tearing the providers down is not part of the gathering
        state.ResumeTiming();
    }
    state.counters["groups"] = double(groups);
}

void unchangedPulse(benchmark::State &state) {
    const auto rows = portfolioRows();
    Gathering gathering(rows);
    // The first, cold gathering happens here, before timing. After it the container lives on, so
    // each iteration measures only a pulse over rows that have not changed.
    qsizetype groups = gathering.groups();
    for (auto _ : state) {
        groups = gathering.pulse();
    }
    state.counters["groups"] = double(groups);
}

// The page's layout on one keystroke in the search field: 200 loaded groups of 40 rows (30 design
// records and 10 project records each), filters and search over the prepared groups. Target: under
// 20 ms.
QList<DesignActionGroup> layoutGroups() {
    QList<DesignActionGroup> groups;
    // Today's real date, unlike the fixed clock of the gathering, because layoutKeystroke() passes
    // the real current time to the layout. The mix of past and coming due dates then stays the
    // same on any day.
    const QDate today = QDate::currentDate();
    for (int p = 0; p < projectCount; ++p) {
        DesignActionGroup group;
        group.project.id = projectIdOf(p);
        group.project.projectName = QStringLiteral("Project %1").arg(p);
        group.project.status = ProjectStatus::active;
        for (int r = 0; r < 30; ++r) {
            DesignRecord row;
            row.id = QStringLiteral("d-%1-%2").arg(p).arg(r);
            row.projectId = group.project.id;
            row.title = QStringLiteral("Design item %1 of project %2").arg(r).arg(p);
            row.owner = QStringLiteral("Owner %1").arg(r % 12);
            row.currentUpdate = QStringLiteral("Waiting for the engineer's comments on revision %1").arg(r);
            row.kind = DesignRecordKind::deliverable;
            row.status = r % 5 == 0 ? DesignRecordStatus::complete : DesignRecordStatus::open;
            // Due dates run from 15 days ago (r = 0) through today (r = 15) to 14 days ahead (r =
            // 29).
            row.dueDate = today.addDays(r - 15);
            group.records << row;
        }
        for (int r = 0; r < 10; ++r) {
            ProjectActionItem record;
            record.id = QStringLiteral("r-%1-%2").arg(p).arg(r);
            record.projectId = group.project.id;
            record.title = QStringLiteral("Site action %1").arg(r);
            record.source = QStringLiteral("Project Action Log");
            record.ownerName = QStringLiteral("Owner %1").arg(r);
            // From five days ago to four days ahead, passed as an ISO date without a time of day.
            record.dueAt = Instant::parse(today.addDays(r - 5).toString(Qt::ISODate));
            group.actions << record;
        }
        groups << group;
    }
    return groups;
}

// One keystroke: the groups were prepared when they loaded, so only the filtering runs.
void layoutKeystroke(benchmark::State &state) {
    const PreparedActionLog prepared = prepareActionLog(layoutGroups());
    ActionLogFilters filters;
    const QStringList keystrokes{QStringLiteral("o"), QStringLiteral("ow"), QStringLiteral("own"),
                                 QStringLiteral("owne"), QStringLiteral("owner 1")};
    int turn = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        // The search text changes with every iteration and starts over after five. Twenty
        // iterations use each text four times and end on "owner 1", so the rows counter reports
        // the matches of that last text.
        filters.search = keystrokes.at(turn++ % keystrokes.size());
        const ActionLogView view = layoutActionLog(prepared, filters, QDateTime::currentDateTime());
        rows = view.rowCount;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The preparing done once per load (and after every write that reloads the groups).
void layoutPreparing(benchmark::State &state) {
    const QList<DesignActionGroup> groups = layoutGroups();
    qsizetype prepared = 0;
    for (auto _ : state) {
        // The prepared log is a temporary, so the time includes freeing it as well as building it.
        prepared = prepareActionLog(groups).groups.size();
        benchmark::DoNotOptimize(prepared);
    }
    state.counters["groups"] = double(prepared);
}

} // namespace

// The iteration count is fixed, here and below, instead of being chosen by the library. Keep it a
// multiple of five so that each search text weighs the same in the average.
BENCHMARK(layoutKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(layoutPreparing)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(coldGathering)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
BENCHMARK(unchangedPulse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(10);

int main(int argc, char **argv) {
    // Comes first because TZ belongs to the whole process: it has to be set before a local time is
    // read or another thread starts.
    pellorin::bench::useAppTimeZone();
    // The pulse benchmark processes events by hand, and that needs an application object for as
    // long as the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
