// Shaping the project register once its rows have arrived: reading 5,000 rows, laying the stored
// detail overrides over them, aligning statuses, sorting, and limiting the register to what a
// member's assignments show. Target: under 100 ms for the whole register.
// The time is wall time; the CPU column counts every thread of the process.

#include "model/projects/domain/project_register.h"
#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;

namespace {

constexpr int rowCount = 5000;
// A fixed day in place of the current one: the rows are dated around it and shape() receives it
// too, so the work does not change with the day of the run.
const QDate today(2026, 6, 10);

// The columns the register read asks for.
const QStringList registerColumns =
    QStringLiteral(
        "id workspace_id project_name job_number client_name client_contact_name client_phone client_email "
        "client_address site_address project_start_date proposed_handover_date forecast_handover_date "
        "defects_start_date defects_end_date defects_inspection_date defects_liability_months handover_status "
        "delay_notes status created_at created_by contract_value original_tender_sum purchase_order_value "
        "letter_of_intent_value purchase_order_reference current_valuation retention_percentage certified_percentage "
        "project_manager_name project_manager_phone project_manager_email site_manager_name site_manager_phone "
        "site_manager_email quantity_surveyor_name quantity_surveyor_phone quantity_surveyor_email archived_at "
        "archived_by project_visibility status_changed_at procurement_route contractor_design design_stage "
        "design_approach updated_at")
        .split(QLatin1Char(' '));

// Builds the rows as the JSON a read would return, with values that vary by index. Project names
// count down, from "Project 5000 North Yard" in row 0 to "Project 1 North Yard" in the last, so
// the rows do not arrive in ascending name order.
QJsonArray registerRows() {
    // The closing nullptr makes every sixth row carry a JSON null status.
    static const char *const statuses[] = {"Planned", "Active", "Defects Period", "On-Hold", "Completed", nullptr};
    QJsonArray rows;
    for (int i = 0; i < rowCount; ++i) {
        const char *status = statuses[i % 6];
        // Some columns mix types on purpose, so that reading has to cope with both: the liability
        // months are a number in every third row and text in the others, and the contract value is
        // a number in even rows and text with a pound sign and commas in odd ones. A default
        // QJsonValue() is a JSON null.
        QJsonObject row{
            {"id", QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"workspace_id", "11111111-1111-4111-8111-111111111111"},
            {"project_name", QStringLiteral("Project %1 North Yard").arg(rowCount - i)},
            {"job_number", QStringLiteral("J-%1").arg(i)},
            {"client_name", QStringLiteral("Client %1 Homes Ltd").arg(i % 97)},
            {"client_contact_name", "Ann Example"},
            {"client_phone", "01234 567890"},
            {"client_email", "ann@example.com"},
            {"site_address", "1 High Street, Leeds"},
            {"project_start_date", today.addDays((i % 200) - 100).toString(Qt::ISODate)},
            {"proposed_handover_date", today.addDays(200 + i % 50).toString(Qt::ISODate)},
            {"defects_liability_months", i % 3 == 0 ? QJsonValue(12) : QJsonValue("12")},
            {"status", status ? QJsonValue(status) : QJsonValue(QJsonValue::Null)},
            {"status_changed_at", i % 5 == 0 ? QJsonValue("2026-06-09T08:00:00.123456+00:00") : QJsonValue()},
            {"created_at", "2026-01-05T10:00:00.123456+00:00"},
            {"updated_at", "2026-06-01T10:00:00.123456+00:00"},
            {"contract_value", i % 2 == 0 ? QJsonValue(1250000.5) : QJsonValue("£1,250,000.50")},
            {"retention_percentage", 3},
            {"project_visibility", i % 50 == 0 ? "tender_workspace" : "delivery"},
            {"archived_at", i % 40 == 0 ? QJsonValue("2026-05-01T00:00:00Z") : QJsonValue()},
            {"procurement_route", "traditional"},
            {"contractor_design", false},
        };
        // The register asks for every column; the ones not set above arrive as nulls.
        for (const QString &column : registerColumns) {
            // insert() replaces a value that is already there, so without this test the columns
            // set above would be wiped. A column set to null above counts as contained.
            if (!row.contains(column)) {
                row.insert(column, QJsonValue(QJsonValue::Null));
            }
        }
        rows.append(row);
    }
    return rows;
}

// One project in ten carries stored overrides, half of them already spent.
QHash<QString, QString> storedOverrides(const QJsonArray &rows) {
    // Keyed by project id, with each document held as JSON text, so parsing it is left to the code
    // being measured. Stepping by 10 over 5,000 rows gives 500 documents.
    QHash<QString, QString> stored;
    for (int i = 0; i < rows.size(); i += 10) {
        const QJsonObject row = rows[i].toObject();
        // In rows divisible by 20 the stored phone equals the row's own, and in the others it
        // differs. The save times lie on both sides of the row's updated_at of 1 June: phone and
        // address were saved on 2 June, the contract value on 2 May.
        const QJsonObject document{{"client_phone", i % 20 == 0 ? "01234 567890" : "07000 000000"},
                                   {"site_address", "2 Low Road"},
                                   {"contract_value", "£1,300,000"},
                                   {"saved_at", QJsonObject{{"client_phone", "2026-06-02T00:00:00.000Z"},
                                                            {"site_address", "2026-06-02T00:00:00.000Z"},
                                                            {"contract_value", "2026-05-02T00:00:00.000Z"}}}};
        stored.insert(row.value("id").toString(), QString::fromUtf8(QJsonDocument(document).toJson()));
    }
    return stored;
}

void BM_ShapeRegister(benchmark::State &state) {
    const QJsonArray rows = registerRows();
    const QHash<QString, QString> stored = storedOverrides(rows);
    // Every third project is assigned, 1,667 of the 5,000, so the visibility step has both matches
    // and misses to deal with.
    QList<ProjectAssignment> assignments;
    for (int i = 0; i < rows.size(); i += 3) {
        ProjectAssignment a;
        a.projectId = rows[i].toObject().value("id").toString();
        assignments.append(a);
    }
    // Nine rows in ten have no override and get nullopt. The lambda holds stored by reference,
    // which is fine here because stored outlives the loop.
    const auto lookup = [&stored](const QString &id) -> std::optional<QString> {
        const auto found = stored.constFind(id);
        return found == stored.constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
    // Rows, overrides and assignments are built before the loop and are not timed. The write-backs
    // are only counted, not put into stored, so each iteration starts from the same overrides.
    for (auto _ : state) {
        const auto shaped = projectregister::shape(rows, lookup, today);
        const auto visible = projectregister::visibleThrough(shaped.projects, assignments);
        benchmark::DoNotOptimize(visible.size());
        benchmark::DoNotOptimize(shaped.writeBacks.size());
    }
    state.counters["rows"] = rowCount;
}
// The library picks the number of iterations needed to fill about two seconds, which steadies the
// average of a short operation.
BENCHMARK(BM_ShapeRegister)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runBenchmarksInAppTimeZone(argc, argv); }
