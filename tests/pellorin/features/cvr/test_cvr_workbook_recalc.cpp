// The CVR workbook recalculated by a spreadsheet program (gnumeric's ssconvert): every formula cell
// must come out equal to the figure the app cached in it, and the checks must read OK and PASS.
// Covers an empty period, a busy one (custom sections, postings, risks, variations and labour lines
// fed by the labour model), a closed period shown from its snapshot, and sections that share a name.

#include "features/cvr/data/cvr_xlsx.h"
#include "model/commercial/domain/cvr_sync.h"
#include "model/labour/domain/labour_cvr_sources.h"

#include "archive/zip_archive.h"
#include "features/cvr/data/cvr_xlsx_sheets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include "cvr_workbook_fixtures.h"
#include "test_registry.h"
#include "workbook_parts.h"

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// Builds a role priced for the one statement passed in and leaves its weeks empty for the caller
// to fill. The costing matters: a role with none for the statement is priced at 8 hours a day and
// rate 0, so its cost formulas would compare nothing but zeros.
LabourRolePlan recalcRole(const QString &id, const QString &name, const QString &statement, double rate, double hours) {
    LabourRolePlan role;
    role.id = id;
    role.name = name;
    role.costings.insert(statement, {rate, hours, 0});
    return role;
}

// Without a role id an entry is placed by its trade name; with one, the role decides the labour
// type. Entries start as direct labour, so agency ones have to be flagged afterwards.
LabourActualEntry recalcEntry(const QString &statement, const QDate &week, const QString &trade, double hours,
                              double rate, std::optional<QString> roleId = std::nullopt) {
    LabourActualEntry entry;
    entry.id = newLabourEntryId();
    entry.statementId = statement;
    entry.weekStart = week;
    entry.tradeName = trade;
    entry.operativeName = QStringLiteral("Operative ") + trade;
    entry.hours = hours;
    entry.hourlyRate = rate;
    entry.sourceRoleId = roleId;
    return entry;
}

// The roles are filled in as local values and copied into the model near the end, so a change made
// to a role after that assignment would not reach the workbook.
ProjectLabourModel recalcLabourModel(const QString &statement) {
    ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p1"));
    LabourRolePlan joiner = recalcRole("j", "Joiner", statement, 22.5, 8);
    LabourRolePlan labourer = recalcRole("l", "Labourer", statement, 16, 8);
    LabourRolePlan manager = recalcRole("sm", "Site Manager", statement, 35, 9);
    const QList<QDate> weeks{QDate(2024, 12, 23), QDate(2024, 12, 30), QDate(2025, 1, 6), QDate(2025, 1, 13),
                             QDate(2025, 1, 20)};
    // The headcount of joiners runs 1, 2, 3, 1, 2 over the five weeks, while two labourers work
    // six days, which brings in weekend work: 2 people on 6 days make 12 operative days a week.
    for (int i = 0; i < weeks.size(); ++i) {
        joiner.weeks.insert({weeks.at(i), 1 + i % 3, {1, 2, 3, 4, 5}});
        labourer.weeks.insert({weeks.at(i), 2, {1, 2, 3, 4, 5, 6}});
        manager.weeks.insert({weeks.at(i), 1, {1, 2, 3, 4, 5}});
    }
    // The extension is filed under the statement and overlaps the plan on purpose: the week of 6
    // January is also among the joiner's own weeks, while 27 January lies past the last of them.
    LabourWeekMap extension;
    extension.insert({QDate(2025, 1, 6), 3, {1, 2, 3, 4, 5}});
    extension.insert({QDate(2025, 1, 27), 2, {1, 2, 3}});
    joiner.commercialExtensionWeeks.insert(statement, extension);
    // Agency joiners count under the Joiner trade with their own price.
    LabourRolePlan agencyJoiner = recalcRole("aj", "Agency Joiner", statement, 28, 8);
    agencyJoiner.weeks.insert({QDate(2025, 1, 13), 2, {1, 2, 3, 4, 5}});
    agencyJoiner.weeks.insert({QDate(2025, 1, 20), 1, {1, 2, 3}});
    model.roles = {joiner, labourer, manager, agencyJoiner};
    // The mix covers an entry whose trade differs from its role (Carpentry booked to the joiner
    // role), an agency trade name, a trade with no role (Scaffolder) and an entry for another
    // statement, which the labour log leaves out.
    model.actualEntries = {
        recalcEntry(statement, QDate(2024, 12, 23), "Joiner", 40, 22.5),
        recalcEntry(statement, QDate(2024, 12, 30), "Carpentry", 32, 24.25, QStringLiteral("j")),
        recalcEntry(statement, QDate(2025, 1, 6), "Joiner", 20, 22.5),
        recalcEntry(statement, QDate(2024, 12, 23), "Labourer", 48, 16),
        recalcEntry(statement, QDate(2024, 12, 30), "Agency labourer", 45, 18.4),
        recalcEntry(statement, QDate(2024, 12, 30), "Scaffolder", 12, 30),
        recalcEntry(QStringLiteral("loi-works"), QDate(2024, 12, 30), "Joiner", 100, 50),
    };
    // Index 4 is the "Agency labourer" entry, counting from zero. An entry inserted above it would
    // move the flag and agency name to a different booking.
    model.actualEntries[4].isAgency = true;
    model.actualEntries[4].agencyName = QStringLiteral("Hire & Co");
    // This override falls in a week the labourer role also plans, 20 January, with 3 people where
    // the role has 2.
    LabourForecastOverride labourers;
    labourers.id = newLabourEntryId();
    labourers.statementId = statement;
    labourers.weekStart = QDate(2025, 1, 20);
    labourers.tradeName = QStringLiteral("Labourer");
    labourers.quantity = 3;
    labourers.hoursPerPerson = 37.5;
    labourers.hourlyRate = 16;
    labourers.sourceRoleId = QStringLiteral("l");
    labourers.isAgency = true;
    // The copy keeps the quantity of 3 and the 37.5 hours, so whatever must differ is set again: a
    // new id, no role behind the trade, direct labour, and a week and rate of its own.
    LabourForecastOverride roofer = labourers;
    roofer.id = newLabourEntryId();
    roofer.tradeName = QStringLiteral("Roofer");
    roofer.sourceRoleId.reset();
    roofer.isAgency = false;
    roofer.weekStart = QDate(2025, 1, 27);
    roofer.hourlyRate = 25;
    model.forecastOverrides = {labourers, roofer};
    return model;
}

// Order matters here: the 40 lines come first, because postings, variations and progress find them
// by index, and the labour sync comes last because it adds lines of its own.
CvrXlsxData recalcBusyData() {
    CvrXlsxData data = workbookData();
    CvrRecord &record = data.record;
    const QString statement = record.financialStatementId;
    record.sections.append(
        {QStringLiteral("custom-temp"), QStringLiteral("Prelim*"), CvrSection::preliminaries}); // not a wildcard
    // The ampersand and double quotes have to survive the workbook's XML and the quoting of the
    // exported CSV.
    record.sections.append(
        {QStringLiteral("custom-me"), QStringLiteral("M&E \"Packages\""), CvrSection::subcontractors});
    // Labour is absent from the list because those lines come from the sync at the end.
    static const CvrSection bases[] = {CvrSection::preliminaries, CvrSection::subcontractors,
                                       CvrSection::materials,     CvrSection::plant,
                                       CvrSection::contingency,   CvrSection::provisionalSums};
    // The conditions below use different moduli, so the optional parts fall on changing
    // combinations of lines instead of the same few.
    for (int i = 0; i < 40; ++i) {
        CvrCostLine line =
            workbookLine(QStringLiteral("line-%1").arg(i), bases[i % 6], QStringLiteral("Package %1 & <works>").arg(i));
        if (i % 7 == 5) {
            line.customSectionId = QStringLiteral("custom-temp");
        } else if (i % 7 == 6) {
            line.customSectionId = QStringLiteral("custom-me");
        }
        line.clientValue = 12000 + i * 137.25;
        line.originalBudget = 10000 + i * 101.1;
        line.approvedChanges = i % 4 == 0 ? 250.5 : 0;
        line.budgetTransfer = 0;
        line.actualCost = 3000 + i * 55.55;
        line.accruedCost = i % 3 == 0 ? 120.4 : 0;
        line.forecastToComplete = 6000 - i * 40.2;
        line.notes = i % 5 == 0 ? QStringLiteral("Checked on site") : QString();
        if (i % 4 == 1) {
            CvrCostEntry entry;
            entry.date = QDate(2024, 12, 1 + i % 20);
            entry.amount = 1000.25;
            entry.supplier = QStringLiteral("Supplier %1").arg(i);
            line.costEntries = {entry};
        }
        if (i % 6 == 2) {
            CvrClientVariationEntry variation;
            variation.date = QDate(2024, 12, 12);
            variation.description = QStringLiteral("Manual variation %1").arg(i);
            variation.amount = 480.75;
            line.clientVariationEntries = {variation};
        }
        // These are the lines given approved changes of 250.5 above. The dated entry explains 200,
        // which leaves 50.5 to be shown as brought forward.
        if (i % 4 == 0) {
            CvrApprovedChangeEntry change;
            change.date = QDate(2024, 12, 14);
            change.amount = 200;
            line.approvedChangeEntries = {change};
        }
        record.lines.append(line);
    }
    // Postings as they leave the lines: the figures above move with them.
    auto post = [&](QList<CvrTransfer> &list, int from, int to, double amount, double CvrCostLine::*field) {
        CvrTransfer transfer;
        transfer.fromLineId = record.lines[from].id;
        transfer.toLineId = record.lines[to].id;
        transfer.amount = amount;
        transfer.createdAt = *Instant::parse(QStringLiteral("2024-12-20T10:00:00Z"));
        transfer.note = QStringLiteral("Reallocated");
        list.append(transfer);
        record.lines[from].*field -= amount;
        record.lines[to].*field += amount;
    };
    post(record.transfers, 1, 2, 750, &CvrCostLine::budgetTransfer);
    post(record.transfers, 3, 9, 125.5, &CvrCostLine::budgetTransfer);
    post(record.incomeTransfers, 4, 8, 900, &CvrCostLine::incomeTransfer);
    for (int i = 0; i < 2; ++i) {
        CvrContraCharge charge;
        charge.responsibleLineId = record.lines[10 + i].id;
        charge.affectedLineId = record.lines[20 + i].id;
        charge.amount = 150 + i * 25;
        charge.status = i == 0 ? CvrContraChargeStatus::pending : CvrContraChargeStatus::agreed;
        charge.createdAt = *Instant::parse(QStringLiteral("2024-12-21T09:00:00Z"));
        record.contraCharges.append(charge);
        record.lines[10 + i].contraChargeAdjustment -= charge.amount;
        record.lines[20 + i].contraChargeAdjustment += charge.amount;
    }
    // The opportunity is stored as a negative amount, yet it counts in favour: the summary works
    // with magnitudes, so the net is 400 - 3750.5 = -3350.5.
    record.risksAndOpportunities = {
        {QStringLiteral("r1"), CvrRiskOpportunityType::risk, QStringLiteral("Ground conditions"), 1500, QString()},
        {QStringLiteral("r2"), CvrRiskOpportunityType::risk, QStringLiteral("Late design"), 2250.5,
         QStringLiteral("Chase")},
        {QStringLiteral("o1"), CvrRiskOpportunityType::opportunity, QStringLiteral("Value engineering"), -400,
         QString()},
    };
    record.proposedMarginPercent = 12.5;

    CvrApprovedVariationSource variation;
    variation.sourceKey = QStringLiteral("variation:main-works:v1");
    variation.description = QStringLiteral("Extra drainage");
    variation.bqRef = QStringLiteral("VO-1");
    variation.date = QDateTime(QDate(2024, 12, 18), QTime(12, 0), Qt::UTC);
    variation.amount = 3400.5;
    data.approvedVariationsByLineId.insert(record.lines[7].id, {variation});
    // Two variations on one line add up to 6801, the figure the closed fixture stores as this
    // line's single snapshot amount.
    data.approvedVariationsByLineId.insert(record.lines[13].id, {variation, variation});
    // Odd lines hold a fraction and even ones a percentage, as progress may arrive in either form:
    // 0.35 stands for 35% and 62.5 for 62.5%.
    for (int i = 0; i < 40; i += 3) {
        data.progressByLineId.insert(record.lines[i].id, i % 2 ? 0.35 : 62.5);
    }
    data.position.currentAgreedValue = 640000;
    data.position.pendingMovement = 12500.75;

    // The model has to be in place before the sync below reads it; otherwise the lines would be
    // built from whatever labour the base fixture holds.
    data.labourModel = recalcLabourModel(statement);
    // The labour lines as the CVR's own sync leaves them.
    syncCvrLabourSources(
        labourCvrSources(data.labourModel, statement, labourCvrSyncWeeks(data.labourModel, statement), data.today),
        record);
    return data;
}

// A custom "Preliminaries" beside the built-in one, and a "preliminaries" differing only in case:
// each heading sums its own lines.
CvrXlsxData recalcSameNamedSectionsData() {
    CvrXlsxData data = workbookData();
    CvrRecord &record = data.record;
    record.sections.append(
        {QStringLiteral("custom-prelims"), QStringLiteral("Preliminaries"), CvrSection::preliminaries});
    record.sections.append(
        {QStringLiteral("custom-lower"), QStringLiteral("preliminaries"), CvrSection::preliminaries});
    // Each owner gets two items: client values of 5000 for the built-in section, 7000 for the
    // second and 9000 for the third. Summing by name without regard to case would put 21000 under
    // each heading.
    const QList<std::optional<QString>> owners{std::nullopt, QStringLiteral("custom-prelims"),
                                               QStringLiteral("custom-lower")};
    for (int i = 0; i < 6; ++i) {
        CvrCostLine line =
            workbookLine(QStringLiteral("same-%1").arg(i), CvrSection::preliminaries, QStringLiteral("Item %1").arg(i));
        line.customSectionId = owners.at(i % 3);
        line.clientValue = 1000 * (i + 1);
        line.originalBudget = 800 * (i + 1);
        line.actualCost = 300 * (i + 1);
        line.forecastToComplete = 200 * (i + 1);
        record.lines.append(line);
    }
    data.position.currentAgreedValue = 25000;
    return data;
}

// Closes the busy period, then empties or leaves stale the live inputs so that the snapshot has to
// supply them. The agreed value shows the difference: 640000 live against 655000 in the snapshot.
CvrXlsxData recalcClosedData() {
    CvrXlsxData data = recalcBusyData();
    CvrRecord &record = data.record;
    record.closedAt = Instant::parse(QStringLiteral("2025-01-03T16:45:00Z"));
    record.snapshotStatementName = QStringLiteral("Main works (closed)");
    record.snapshotCurrentAgreedValue = 655000;
    record.snapshotPendingMovement = 0;
    record.snapshotApprovedClientVariationsByLineId = {{record.lines[7].id, 3400.5}, {record.lines[13].id, 6801}};
    record.snapshotProgrammeProgressByLineId = {{record.lines[0].id, 40}, {record.lines[5].id, 0.5}};
    // The snapshot must be taken before the next statement blanks the live model, or it would
    // store the blank one.
    record.snapshotLabourModel = data.labourModel.toJson();
    data.labourModel = ProjectLabourModel::blank(QStringLiteral("p1"));
    data.approvedVariationsByLineId.clear();
    data.progressByLineId.clear();
    // Runs last, since it replaces the live inputs with the snapshot's and the lines above would
    // otherwise wipe out its result.
    cvrXlsxClosedPeriodInputs(data);
    return data;
}

class TestCvrWorkbookRecalc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Needs no spreadsheet program, so the snapshot handling is still tested on a machine where
    // the recalculation is skipped.
    void closedPeriodInputsComeFromTheSnapshot() {
        const CvrXlsxData data = recalcClosedData();
        QCOMPARE(data.statementName, QStringLiteral("Main works (closed)"));
        QCOMPARE(data.position.currentAgreedValue, 655000.0);
        QCOMPARE(data.position.pendingMovement, 0.0);
        QCOMPARE(data.progressByLineId.size(), 2);
        const QList<CvrApprovedVariationSource> closed =
            data.approvedVariationsByLineId.value(data.record.lines[13].id);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().amount, 6801.0);
        QCOMPARE(closed.first().bqRef, QStringLiteral("CLOSED PERIOD"));
        QCOMPARE(closed.first().description, QStringLiteral("Approved variations at period close"));
        QCOMPARE(closed.first().date->date(), QDate(2025, 1, 3));
        QCOMPARE(data.labourModel.roles.size(), 4);
        QCOMPARE(data.labourModel.roles.first().name, QStringLiteral("Joiner"));
    }

    void recalculatedFiguresEqualTheCachedOnes_data() {
        // The number is an index into the list of fixture functions in the test, which also uses
        // it to pick its extra checks. Reordering either side means changing both.
        QTest::addColumn<int>("fixture");
        QTest::newRow("empty period") << 0;
        QTest::newRow("busy period") << 1;
        QTest::newRow("closed period") << 2;
        QTest::newRow("sections sharing a name") << 3;
    }
    void recalculatedFiguresEqualTheCachedOnes() {
        QFETCH(int, fixture);
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty()) {
            QSKIP("ssconvert (Debian package gnumeric) is not installed; scripts/install-deps installs it.");
        }
        // The list holds functions, not finished data, so a run builds just the fixture it needs.
        const QList<std::function<CvrXlsxData()>> fixtures{workbookData, recalcBusyData, recalcClosedData,
                                                           recalcSameNamedSectionsData};
        const CvrXlsxData data = fixtures.at(fixture)();
        if (fixture == 1) {
            QVERIFY(data.record.lines.size() > 40); // the labour lines joined
        }
        const QByteArray workbook = buildCvrXlsx(data);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("cvr.xlsx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(workbook);
        // Closing flushes the buffered bytes to disk before the other process opens the file.
        file.close();
        QProcess process;
        // The recalc option is what gives the test its meaning: without it the exported values
        // could simply be the cached ones. Raw format exports unrounded values, and %n numbers the
        // CSV files by sheet from 0.
        process.start(ssconvert, {QStringLiteral("--recalc"), QStringLiteral("--export-file-per-sheet"),
                                  QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"),
                                  QStringLiteral("--export-options=format=raw separator=, quoting-mode=auto"),
                                  file.fileName(), dir.filePath(QStringLiteral("sheet-%n.csv"))});
        QVERIFY(process.waitForFinished(180000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

        int compared = 0;
        for (int sheet = 0; sheet < 7; ++sheet) {
            QFile csv(dir.filePath(QStringLiteral("sheet-%1.csv").arg(sheet)));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(csv.fileName()));
            const RecalcTable table = recalcCsv(QString::fromUtf8(csv.readAll()));
            // CSV files count from 0 but worksheet parts from 1, so sheet-0.csv belongs with
            // sheet1.xml.
            const WorkbookSheetView view =
                readWorkbookSheet(workbookPart(workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet + 1)));
            for (auto it = view.cells.begin(); it != view.cells.end(); ++it) {
                if (it->formula.isEmpty()) {
                    continue;
                }
                const int row = recalcRowIndex(it.key());
                const int column = recalcColumnIndex(it.key());
                // The CSV may end before the cell's row or column. The empty string used then
                // fails a numeric comparison and matches a text formula only if its cached text is
                // empty too.
                const QString recalculated =
                    row < table.size() && column < table.at(row).size() ? table.at(row).at(column) : QString();
                const QString where = QStringLiteral("sheet %1 %2 = %3: cached %4, recalculated %5")
                                          .arg(sheet + 1)
                                          .arg(it.key(), it->formula, it->value, recalculated);
                if (it->type == QLatin1String("str")) {
                    QVERIFY2(recalculated == it->value, qPrintable(where));
                } else {
                    bool ok = false;
                    const double value = recalculated.toDouble(&ok);
                    QVERIFY2(ok && std::abs(value - it->value.toDouble()) < 0.005, qPrintable(where));
                }
                ++compared;
            }
            if (sheet == 6) {
                // Zero-based positions: rows 5 to 7 in column 4 are E6 to E8 on the checks sheet,
                // and row 9 in column 1 is B10.
                for (int row = 5; row <= 7; ++row) {
                    QCOMPARE(table.at(row).at(4), QStringLiteral("OK"));
                }
                QCOMPARE(table.at(9).at(1), QStringLiteral("PASS"));
            }
        }
        // Guards against a pass in which few or no formulas were found, for instance if the reader
        // stopped recognising them. The two small fixtures have a lower floor.
        QVERIFY(compared > (fixture == 0 || fixture == 3 ? 40 : 400));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrWorkbookRecalc)
#include "test_cvr_workbook_recalc.moc"
