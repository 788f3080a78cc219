// The team sheet of a workspace that kept three years of plans (12,500 assignments, 300 operatives).
// Every save reloads the whole state on every open page, so both must stay quick:
//   decode the stored state and pick one week: under 40 ms;
//   one week's save through the week procedure against the local backend: under 150 ms.

#include "model/programme/data/team_sheet_remote.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend/raw_columns.h"
#include "backend_http.h"
#include "live_backend.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

// Times reading a stored team sheet and saving one week of it, over generated data that is the
// same on every run. The generators build assignments and operatives, and benchStoredRow turns
// them into the bytes of a one-row answer. Two benchmarks decode those bytes by different routes
// and count the same week, so their times can be compared. The save benchmark uses the generated
// assignments directly and needs a running backend, without which it reports an error and times
// nothing.
constexpr int benchWeeks = 156;
constexpr int benchOperatives = 300;
constexpr int benchRows = 12500;
// A Monday, so adding multiples of seven days keeps every generated weekStart on a Monday. Week
// 100, the one picked below, starts on 1 December 2025.
const QDate benchFirstMonday(2024, 1, 1);

QList<TeamSheetAssignment> benchAssignments() {
    QList<TeamSheetAssignment> rows;
    rows.reserve(benchRows);
    // The remainders spread the rows without randomness: row 256 lands in week 100, project-16 and
    // operative 256. As 12,500 is 80 × 156 + 20, weeks 0 to 19 hold 81 rows and the later ones 80.
    for (int i = 0; i < benchRows; ++i) {
        TeamSheetAssignment row;
        row.weekStart = benchFirstMonday.addDays(7 * (i % benchWeeks));
        row.projectId = QStringLiteral("project-%1").arg(i % 40);
        row.operativeId = QStringLiteral("pellorin-team-sheet-operative-%1").arg(i % benchOperatives);
        row.operativeName = QStringLiteral("Operative %1").arg(i % benchOperatives);
        row.jobDescription = QStringLiteral("Joiner");
        row.days = {1, 2, 3, 4, 5};
        // Every seventh row is a night row. Its night days 4 and 5 are also among its days, and
        // shift is chosen by the same test so that the two fields agree.
        row.nightDays = i % 7 == 0 ? TeamSheetDaySet{4, 5} : TeamSheetDaySet{};
        row.shift = i % 7 == 0 ? QStringLiteral("night") : QStringLiteral("day");
        row.comments = i % 11 == 0 ? QStringLiteral("Induction on Monday") : QString();
        rows.append(row);
    }
    return rows;
}

QList<TeamSheetOperative> benchOperativesList() {
    QList<TeamSheetOperative> people;
    for (int i = 0; i < benchOperatives; ++i) {
        TeamSheetOperative person;
        // Must be spelt as in benchAssignments, so that each assignment's operativeId names
        // somebody in this list.
        person.id = QStringLiteral("pellorin-team-sheet-operative-%1").arg(i);
        person.name = QStringLiteral("Operative %1").arg(i);
        person.jobDescription = QStringLiteral("Joiner");
        person.contactPhone = QStringLiteral("07000 %1").arg(i);
        people.append(person);
    }
    return people;
}

// The row as the backend sends it.
QByteArray benchStoredRow() {
    // The three documents go in as nested JSON, not as quoted strings. One arg call with all three
    // fills the places in a single pass, so a percent sign followed by a digit inside a document
    // could not be taken for a later place.
    return QStringLiteral("[{\"assignments_json\":%1,\"operatives_json\":%2,\"hours_json\":%3}]")
        .arg(teamSheetAssignmentsJsonText(benchAssignments()), teamSheetOperativesJsonText(benchOperativesList()),
             teamSheetHoursJsonText(TeamSheetHoursSettings()))
        .toUtf8();
}

// The store's path: the backend client cuts the three documents out of the answer as text, the
// readers read them straight into records, and one week is picked.
void BM_DecodeStateAndPickWeek(benchmark::State &state) {
    // Built before the loop, so generating and writing the JSON is not part of the measured time.
    const QByteArray wire = benchStoredRow();
    const QString week = teamSheetWeekKey(benchFirstMonday.addDays(7 * 100));
    // The order matters: the readers below take their text by position, 0 for assignments, 1 for
    // operatives and 2 for hours.
    const QStringList columns{QStringLiteral("assignments_json"), QStringLiteral("operatives_json"),
                              QStringLiteral("hours_json")};
    for (auto _ : state) {
        const backend::BodyWithRawColumns body = backend::parseWithRawColumnsNow(wire, columns);
        // A reference into body, which therefore has to stay alive until all three columns have
        // been read.
        const backend::RawColumns &row = body.rows.first();
        TeamSheetWorkspaceState sheet;
        sheet.assignments = teamSheetAssignmentsFromJsonText(row.value(columns.at(0)));
        sheet.operatives = teamSheetOperativesFromJsonText(row.value(columns.at(1)));
        sheet.hours = teamSheetHoursFromJsonText(row.value(columns.at(2)));
        qsizetype inWeek = 0;
        for (const TeamSheetAssignment &assignment : std::as_const(sheet.assignments)) {
            // The key is worked out for every one of the 12,500 rows, as part of the measured
            // work; 80 of them match week 100.
            inWeek += teamSheetWeekKey(assignment.weekStart) == week ? 1 : 0;
        }
        benchmark::DoNotOptimize(inWeek);
    }
    state.SetLabel("target: under 40 ms");
}
BENCHMARK(BM_DecodeStateAndPickWeek)->Unit(benchmark::kMillisecond);

// The same row parsed whole by Qt and read a QJsonObject per assignment, as the store read before:
// the comparison for the one above.
void BM_DecodeStateAndPickWeekThroughObjects(benchmark::State &state) {
    const QByteArray wire = benchStoredRow();
    const QString week = teamSheetWeekKey(benchFirstMonday.addDays(7 * 100));
    for (auto _ : state) {
        // The parse is inside the loop, because building the whole document tree is part of the
        // cost being compared.
        const QJsonObject row = QJsonDocument::fromJson(wire).array().first().toObject();
        TeamSheetWorkspaceState sheet;
        sheet.assignments = teamSheetAssignmentsFromJson(row.value(QLatin1String("assignments_json")));
        sheet.operatives = teamSheetOperativesFromJson(row.value(QLatin1String("operatives_json")));
        sheet.hours = TeamSheetHoursSettings::fromJson(row.value(QLatin1String("hours_json")).toObject());
        qsizetype inWeek = 0;
        for (const TeamSheetAssignment &assignment : std::as_const(sheet.assignments)) {
            inWeek += teamSheetWeekKey(assignment.weekStart) == week ? 1 : 0;
        }
        benchmark::DoNotOptimize(inWeek);
    }
}
BENCHMARK(BM_DecodeStateAndPickWeekThroughObjects)->Unit(benchmark::kMillisecond);

void BM_SaveWeekRoundTrip(benchmark::State &state) {
    // Checked before any sign-up or request, and the return keeps the setup from running without a
    // backend.
    if (!testing::TestBackend::running()) {
        state.SkipWithError("no local backend: set the live tests' backend variables");
        return;
    }
    testing::BackendHttp http;
    // Each call signs up under its own address and works in that account's workspace.
    const QString email = testing::uniqueEmail("bench.sheet");
    const auto [token, userId] = http.signUp(email, {{"full_name", "Bench Manager"}, {"business_name", "Bench Build"}});
    const QString workspaceId = http.workspaceOf(token);
    auto client = testing::liveClient(email);
    ClientTeamSheetRemote remote(*client);
    const QList<TeamSheetAssignment> all = benchAssignments();
    const QDate monday = benchFirstMonday.addDays(7 * 100);
    QJsonArray everything = QJsonDocument::fromJson(teamSheetAssignmentsJsonText(all).toUtf8()).array();
    // Untimed setup: all 12,500 rows go in one call under the key for 25 December 2023, the Monday
    // before the first generated week, so no generated row has that week as its own.
    async::waitForTask(remote.saveWeek(workspaceId, teamSheetWeekKey(benchFirstMonday.addDays(-7)), everything));
    QList<TeamSheetAssignment> week;
    for (const TeamSheetAssignment &row : all) {
        // Exact date equality is enough because every weekStart is a whole number of weeks from
        // the same Monday. This leaves 80 rows to send.
        if (row.weekStart == monday) {
            week.append(row);
        }
    }
    const QJsonArray weekJson = QJsonDocument::fromJson(teamSheetAssignmentsJsonText(week).toUtf8()).array();
    for (auto _ : state) {
        // Waiting for the task inside the loop makes each iteration cover the full round trip. The
        // same 80 rows are sent every time.
        const QJsonValue stored = async::waitForTask(remote.saveWeek(workspaceId, teamSheetWeekKey(monday), weekJson));
        benchmark::DoNotOptimize(stored.toArray().size());
    }
    state.SetLabel("target: under 150 ms");
}
// The count is fixed at 20, so the library does not choose how many requests reach the backend.
BENCHMARK(BM_SaveWeekRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    // Created before the benchmarks and alive until they end, since Qt's event handling relies on
    // an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
