// A large labour model: 25 roles over 156 weeks, each with commercial and extension plans for 4
// statements, 6,000 actual entries and 400 forecast overrides. The labour model page writes the
// model's stored text and reads it back at every save, and the commercial grid works out a
// statement's forecast and every role's weekly cost position on every redraw. Targets: the text,
// its parse and the read under 40 ms; the forecast lines of 104 weeks and every role's cost
// position for those weeks under 20 ms.

#include "model/labour/domain/labour_forecast.h"
#include "model/labour/domain/project_labour_model.h"

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

using namespace pellorin;

namespace {

constexpr int benchRoles = 25;
constexpr int benchWeeks = 156;
constexpr int benchEntries = 6000;
constexpr int benchOverrides = 400;
const QDate benchFirstMonday(2025, 1, 6);
const QStringList benchStatements{QStringLiteral("loi-works"), QStringLiteral("main-works"),
                                  QStringLiteral("statement-3"), QStringLiteral("statement-4")};

ProjectLabourModel benchModel() {
    ProjectLabourModel model;
    model.projectId = QStringLiteral("bench-project");
    for (int r = 0; r < benchRoles; ++r) {
        LabourRolePlan role;
        role.id = QStringLiteral("role-%1").arg(r);
        role.name = QStringLiteral("Trade %1").arg(r);
        for (int w = 0; w < benchWeeks; ++w) {
            role.weeks.insert({benchFirstMonday.addDays(7 * w), 1 + (r + w) % 4, {1, 2, 3, 4, 5}});
        }
        for (const QString &statement : benchStatements) {
            LabourWeekMap priced;
            LabourWeekMap extension;
            for (int w = 0; w < benchWeeks; ++w) {
                priced.insert({benchFirstMonday.addDays(7 * w), (r + w) % 3, {1, 2, 3, 4, 5}});
            }
            for (int w = benchWeeks - 12; w < benchWeeks; ++w) {
                extension.insert({benchFirstMonday.addDays(7 * w), 2, {1, 2, 3, 4, 5, 6}});
            }
            role.commercialWeeks.insert(statement, priced);
            role.commercialExtensionWeeks.insert(statement, extension);
            role.costings.insert(statement, {18.5 + r, 8, 2500.75});
        }
        model.roles.append(role);
    }
    for (int w = 0; w < benchWeeks; ++w) {
        model.planningWeeks.append(benchFirstMonday.addDays(7 * w));
    }
    for (int i = 0; i < benchEntries; ++i) {
        LabourActualEntry entry;
        entry.id = newLabourEntryId();
        entry.statementId = benchStatements.at(i % benchStatements.size());
        entry.weekStart = benchFirstMonday.addDays(7 * (i % 60));
        entry.tradeName = QStringLiteral("Trade %1").arg(i % benchRoles);
        entry.operativeName = QStringLiteral("Operative %1").arg(i % 300);
        entry.hours = 37.5;
        entry.hourlyRate = 21.25;
        entry.sourceRoleId = QStringLiteral("role-%1").arg(i % benchRoles);
        entry.teamSheetSourceKey = QStringLiteral("%1:2025-01-06:bench-project:op-%2").arg(entry.statementId).arg(i);
        model.actualEntries.append(entry);
    }
    for (int i = 0; i < benchOverrides; ++i) {
        LabourForecastOverride item;
        item.id = newLabourEntryId();
        item.statementId = benchStatements.at(i % benchStatements.size());
        item.weekStart = benchFirstMonday.addDays(7 * (60 + i % 96));
        item.tradeName = QStringLiteral("Trade %1").arg(i % (benchRoles + 5));
        item.quantity = 2;
        item.hoursPerPerson = 40;
        item.hourlyRate = 24;
        if (i % 2 == 0) {
            item.sourceRoleId = QStringLiteral("role-%1").arg(i % benchRoles);
        }
        model.forecastOverrides.append(item);
    }
    model.updatedAt = Instant::now();
    return model;
}

// The store's path: the text written, then read straight into the records.
void BM_LabourModelSaveAndReadBack(benchmark::State &state) {
    const ProjectLabourModel model = benchModel();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = model.toJsonText();
        const ProjectLabourModel back = ProjectLabourModel::fromJsonText(text);
        benchmark::DoNotOptimize(back.roles.size());
        bytes = text.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LabourModelSaveAndReadBack)->Unit(benchmark::kMillisecond);

// The same text read back through Qt's parse and a QJsonObject per record, as the store read before:
// the comparison for the one above.
void BM_LabourModelSaveAndReadBackThroughObjects(benchmark::State &state) {
    const ProjectLabourModel model = benchModel();
    for (auto _ : state) {
        const QByteArray text = model.toJsonText();
        const ProjectLabourModel back = ProjectLabourModel::fromJson(QJsonDocument::fromJson(text).object());
        benchmark::DoNotOptimize(back.roles.size());
    }
}
BENCHMARK(BM_LabourModelSaveAndReadBackThroughObjects)->Unit(benchmark::kMillisecond);

void BM_LabourCommercialGrid(benchmark::State &state) {
    const ProjectLabourModel model = benchModel();
    const QString statement = benchStatements.at(1);
    // The grid shows two years from the programme's start; today falls in its first year.
    QList<QDate> weeks;
    for (int w = 0; w < 104; ++w) {
        weeks.append(benchFirstMonday.addDays(7 * w));
    }
    const QDate today = benchFirstMonday.addDays(7 * 40 + 2);
    qsizetype lines = 0;
    for (auto _ : state) {
        const QList<LabourForecastLine> forecast = labourForecastLines(model, statement, weeks, today);
        double total = 0;
        for (const LabourRolePlan &role : model.roles) {
            for (const QDate &week : weeks) {
                total += labourWeeklyCostPosition(model, role, statement, week, today).actual;
            }
        }
        benchmark::DoNotOptimize(total);
        lines = forecast.size();
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LabourCommercialGrid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
