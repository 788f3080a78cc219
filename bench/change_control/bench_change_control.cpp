// Change Control of a large project: 600 financial statement lines over four statements and 400
// Variation site notes, half of them named by a line and a quarter joined by title. Measured: the
// merge of the two lists (made when either list changes), and one keystroke of the search with a
// statement chosen (the filter, search, counts and sorted groups the screen shows). Target: under
// 10 ms for the merge with a keystroke.

#include "features/site/domain/change_control.h"
#include "model/commercial/domain/variation_statuses.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

using namespace pellorin;

namespace {

// Builds a fixed set of priced lines and site notes, converts both once into status lists, then
// times merging them and viewing the merged result. The generators share one index scheme: line i
// and note i take the same entry of this list, so a pair that belongs together also agrees on its
// statement. The converted lists sit in one shared constant that the benchmarks read, which keeps
// JSON building and conversion out of the timings.
const QStringList statementIds{QStringLiteral("loi-works"), QStringLiteral("main-works"),
                               QStringLiteral("phase_2-works"), QStringLiteral("external-works")};

// Notes 0 to 199 are named by a priced line, 200 to 299 share a line's title, and 300 to 399 match
// neither way. Changing the id or title format here breaks those pairs unless statementDocument
// changes with it.
QList<ProjectActionItem> siteNotes() {
    QList<ProjectActionItem> notes;
    for (int i = 0; i < 400; ++i) {
        ProjectActionItem note;
        note.id = QStringLiteral("note-%1").arg(i);
        note.projectId = QStringLiteral("p1");
        note.category = QStringLiteral("Variation");
        note.title = QStringLiteral("Site variation %1 at gridline %2").arg(i).arg(i % 37);
        note.reference = QStringLiteral("SN-%1").arg(i, 3, 10, QLatin1Char('0'));
        note.raisedBy = QStringLiteral("Site Manager %1 / Trade %2").arg(i % 9).arg(i % 13);
        note.clientStatus = i % 5 == 0 ? QStringLiteral("Approved") : QStringLiteral("Pending");
        note.tags = {QStringLiteral("mobile"), QStringLiteral("financial-statement:") + statementIds.at(i % 4)};
        // Picks 18 of the 400 notes (0, 23, 46 and on to 391), spread over all four statements
        // because 23 and 4 share no factor.
        if (i % 23 == 0) {
            note.tags.append(QStringLiteral("qs-not-required"));
        }
        note.photoUrls = {QStringLiteral("data:image/jpeg;base64,AAAA%1").arg(i)};
        notes.append(note);
    }
    return notes;
}

QJsonObject statementDocument() {
    QJsonArray lines;
    // Seven statuses against four statements repeat only after 28 lines, so each statement meets
    // every status, in mixed wording and letter case.
    static const char *statuses[] = {"Pending", "Approved",     "Rejected",     "Breakdown requested",
                                     "agreed",  "not approved", "Client review"};
    for (int i = 0; i < 600; ++i) {
        QJsonObject line{{"id", qint64(1700000000000000LL + i)},
                         {"item", QString::number(i + 1)},
                         {"bq_ref", QStringLiteral("VAR-%1").arg(i + 1)},
                         {"requested_by", QStringLiteral("Client PM %1 / client pm %1").arg(i % 11)},
                         {"requested_date", QStringLiteral("0%1/03/26").arg(1 + i % 9)},
                         {"client_status", statuses[i % 7]},
                         {"status", "Pending"},
                         {"financial_statement_id", statementIds.at(i % 4)},
                         {"client_comment", QStringLiteral("Comment on line %1").arg(i)}};
        if (i < 200) {
            line.insert("source_action_id", QStringLiteral("note-%1").arg(i)); // named by the line
            line.insert("description", QStringLiteral("Priced variation %1").arg(i));
        } else if (i < 300) {
            line.insert("description",
                        QStringLiteral("Site variation %1 at gridline %2").arg(i).arg(i % 37)); // by title
        } else {
            line.insert("description", QStringLiteral("Desktop variation %1").arg(i));
        }
        lines.append(line);
    }
    QJsonArray statements;
    for (const QString &id : statementIds) {
        statements.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
    }
    return QJsonObject{{"variations", lines}, {"financial_statements", statements}};
}

struct ChangeControlData {
    QList<site::MobileVariationStatus> lines =
        site::variationStatusesOfDocument(StoredCommercialDocument::ofJson(statementDocument()));
    QList<site::MobileVariationStatus> notes = site::suppliedVariationStatuses(siteNotes());
};

// Built on the first call and then reused. Callers fetch it before their loop starts, so whichever
// benchmark runs first does not time the construction.
const ChangeControlData &data() {
    static const ChangeControlData shared;
    return shared;
}

void BM_MergeLinesAndNotes(benchmark::State &state) {
    const ChangeControlData &d = data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(site::mergeVariationStatuses(d.lines, d.notes));
    }
}
BENCHMARK(BM_MergeLinesAndNotes)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State &state) {
    const ChangeControlData &d = data();
    const QList<site::MobileVariationStatus> merged = site::mergeVariationStatuses(d.lines, d.notes);
    const std::optional<QString> statement = QStringLiteral("main-works");
    // Wraps through the four queries below. The divisor in the loop must match the list's length,
    // or at() could go out of range.
    int keystroke = 0;
    const QStringList queries{QStringLiteral("s"), QStringLiteral("si"), QStringLiteral("sit"),
                              QStringLiteral("site m")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(site::changeControlView(merged, statement, queries.at(keystroke++ % 4), false));
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_MergeAndKeystroke(benchmark::State &state) {
    const ChangeControlData &d = data();
    for (auto _ : state) {
        const QList<site::MobileVariationStatus> merged = site::mergeVariationStatuses(d.lines, d.notes);
        benchmark::DoNotOptimize(site::changeControlView(merged, std::nullopt, QStringLiteral("pm 3"), false));
    }
}
BENCHMARK(BM_MergeAndKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Must come before data() is first called, because the lists converted there are kept for the
    // whole process.
    bench::useAppTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
