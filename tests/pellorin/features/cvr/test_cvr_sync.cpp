// Keeping a CVR record's source-managed lines in step with provisional sums, programme and
// procurement trades and the labour model, without ever taking away what a user entered; and
// starting a record from another project's.

#include "features/cvr/domain/cvr_postings.h"
#include "model/commercial/domain/cvr_sync.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Builds a line whose id equals its description, which lets the tests pass plain names to the
// posting functions that expect line ids. A line counts as source-managed exactly when a key is
// given; one without a key stands for something the user typed.
CvrCostLine syncTestLine(CvrSection section, const QString &description, std::optional<QString> key = {}) {
    CvrCostLine line;
    line.id = description;
    line.section = section;
    line.description = description;
    line.sourceKey = key;
    line.sourceManaged = key.has_value();
    return line;
}

QStringList syncDescriptions(const CvrRecord &record) {
    QStringList out;
    for (const CvrCostLine &line : record.lines) {
        out.append(line.description);
    }
    return out;
}

// Returns the first line with this description, or null. The pointer goes into record.lines, so it
// must be looked up again after a sync that may add, remove or reorder lines.
const CvrCostLine *syncLineNamed(const CvrRecord &record, const QString &description) {
    for (const CvrCostLine &line : record.lines) {
        if (line.description == description) {
            return &line;
        }
    }
    return nullptr;
}

class TestCvrSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Lines are matched to sources by key, not by description. Key 1 renames Old drainage to
    // Drainage, key 9 is no longer offered so Gone is removed, and Manual PS has no key and is
    // left alone.
    void provisionalLinesFollowTheirSources() {
        CvrRecord record;
        record.lines = {syncTestLine(CvrSection::provisionalSums, "Old drainage", "provisional:main:1"),
                        syncTestLine(CvrSection::provisionalSums, "Gone", "provisional:main:9"),
                        syncTestLine(CvrSection::provisionalSums, "Manual PS")};
        // The accrued cost and the forecast override are not fed by provisional sums, so both must
        // survive while the description and client value are replaced.
        record.lines[0].accruedCost = 40;
        record.lines[0].forecastManualOverride = true;
        // A key listed here was taken out by the user, so the sync must not add its line again
        // even though the source still offers it.
        record.excludedSourceKeys = {"provisional:main:3"};
        // Key 2 is offered twice. It must give one line, and the later entry wins with Fees again
        // and 12.
        syncCvrSources({},
                       {{"provisional:main:1", "Drainage", 900},
                        {"provisional:main:2", "Fees", 10},
                        {"provisional:main:3", "Removed by user", 5},
                        {"provisional:main:2", "Fees again", 12}},
                       record);
        QCOMPARE(syncDescriptions(record), QStringList({"Drainage", "Manual PS", "Fees again"}));
        QCOMPARE(record.lines[0].clientValue, 900.0);
        QCOMPARE(record.lines[0].accruedCost, 40.0);
        QVERIFY(record.lines[0].forecastManualOverride);
        QCOMPARE(record.lines[2].clientValue, 12.0);

        // Without the provisional sums section nothing is offered and untouched lines go.
        record.sections.removeFirst();
        // The source for Drainage is still offered, yet its line goes because the section is gone.
        // The accrued cost of 40 and the forecast override do not save it. Manual PS stays, having
        // no source key.
        syncCvrSources({}, {{"provisional:main:1", "Drainage", 900}}, record);
        QCOMPARE(syncDescriptions(record), QStringList({"Manual PS"}));
    }

    // The source value is 1250.004 in each row. A budget of 1250.00 differs by 0.004 and counts as
    // a repeat of it, so it is cleared; 1250.01 differs by 0.006 and stays. A client value that is
    // already set, such as 1000, stops the budget from being cleared at all.
    void halfPennyBudgetRule_data() {
        QTest::addColumn<double>("clientValue");
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("expectedBudget");
        QTest::newRow("budget repeating the value gives way") << 0.0 << 1250.00 << 0.0;
        QTest::newRow("budget a penny off stays") << 0.0 << 1250.01 << 1250.01;
        QTest::newRow("client value already set keeps the budget") << 1000.0 << 1250.00 << 1250.0;
    }
    void halfPennyBudgetRule() {
        QFETCH(double, clientValue);
        QFETCH(double, budget);
        QFETCH(double, expectedBudget);
        CvrRecord record;
        record.lines = {syncTestLine(CvrSection::provisionalSums, "PS", "provisional:main:1")};
        record.lines[0].clientValue = clientValue;
        record.lines[0].originalBudget = budget;
        syncCvrSources({}, {{"provisional:main:1", "PS", 1250.004}}, record);
        QCOMPARE(record.lines[0].originalBudget, expectedBudget);
        // The comparison of doubles is fuzzy but far finer than 0.004, so this shows that the
        // source value is taken over without rounding to pence.
        QCOMPARE(record.lines[0].clientValue, 1250.004);
    }

    // What a user entered keeps a line whose source has gone; its source-fed figure becomes 0
    // and the line picks its source up again if it returns.
    void userWorkKeepsALineWhoseSourceWent_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("work");
        // Crosses 3 kinds of source with 7 kinds of work into 21 rows. The "nothing" rows are the
        // control in which the line must disappear.
        for (const char *kind : {"provisional", "package", "labour"}) {
            for (const char *work : {"cost entry", "approved change", "client variation", "notes", "transfer",
                                     "contra-charge", "nothing"}) {
                QTest::addRow("%s, %s", kind, work) << kind << work;
            }
        }
    }
    // Puts one piece of user work on a managed line, empties all sources, checks what is left of
    // the line, then brings the source back. The local line stays as it was built and serves as
    // the reference for the id and key comparisons.
    void userWorkKeepsALineWhoseSourceWent() {
        QFETCH(QString, kind);
        QFETCH(QString, work);
        CvrRecord record;
        CvrCostLine line = kind == "provisional" ? syncTestLine(CvrSection::provisionalSums, "PS", "provisional:m:1")
                           : kind == "package"
                               ? syncTestLine(CvrSection::subcontractors, "Glazing", "procurement-package:glazing")
                               : syncTestLine(CvrSection::labour, "Joiners", "labour-trade:joiners");
        // All three figures are non-zero so that the checks below can tell which of them a sync
        // clears. They do not keep the line themselves: the "nothing" rows have them too and still
        // lose it.
        line.clientValue = 500;
        line.originalBudget = 800;
        line.forecastToComplete = 300;
        // Other is the second party for the transfer and the contra-charge. It has no source key,
        // so the syncs leave it in place and the record ends with two lines.
        record.lines = {line, syncTestLine(CvrSection::materials, "Other")};
        if (work == "cost entry") {
            CvrCostEntry entry;
            entry.amount = 75;
            record.lines[0].addCostEntry(entry);
        } else if (work == "approved change") {
            CvrApprovedChangeEntry entry;
            entry.description = "Extra drainage run";
            entry.amount = 120;
            record.lines[0].addApprovedChangeEntry(entry);
        } else if (work == "client variation") {
            CvrClientVariationEntry entry;
            entry.description = "Client's added gully";
            entry.amount = 60;
            record.lines[0].clientVariationEntries.append(entry);
        } else if (work == "notes") {
            record.lines[0].notes = "Retention held";
        } else if (work == "transfer") {
            QVERIFY(postCvrBudgetTransfer(record, line.id, "Other", 100, {}));
        } else if (work == "contra-charge") {
            // The charge is still pending and the managed line is its second party, yet that is
            // enough to keep the line.
            QVERIFY(postCvrContraCharge(record, "Other", line.id, CvrContraChargeStatus::pending, 10, {}));
        }
        // Labour lines are fed by the second call, provisional and package lines by the first, so
        // it takes both to withdraw every source.
        syncCvrSources({}, {}, record);
        syncCvrLabourSources({}, record);
        const CvrCostLine *kept = syncLineNamed(record, line.description);
        QCOMPARE(kept != nullptr, work != "nothing");
        // In the "nothing" rows the line is rightly gone, and the checks below would dereference
        // null.
        if (!kept) {
            return;
        }
        // The key has to stay on the orphaned line, since it is what a returning source is matched
        // by.
        QCOMPARE(kept->sourceKey, line.sourceKey);
        QVERIFY(kept->sourceManaged);
        // Each kind clears just the figures its source feeds. For a provisional sum that is the
        // client value, so 500 becomes 0 and the budget of 800 stays.
        if (kind == "provisional") {
            QCOMPARE(kept->clientValue, 0.0);
            QCOMPARE(kept->originalBudget, 800.0);
        } else if (kind == "package") {
            // A package feeds the budget, so here it is the other way round: 800 becomes 0 and the
            // client value of 500 stays.
            QCOMPARE(kept->originalBudget, 0.0);
            QCOMPARE(kept->clientValue, 500.0);
        } else {
            // Labour feeds budget, actual cost and forecast. The actual cost must be 0 even in the
            // row where a cost entry of 75 was added.
            QCOMPARE(kept->originalBudget, 0.0);
            QCOMPARE(kept->actualCost, 0.0);
            QCOMPARE(kept->forecastToComplete, 0.0);
        }
        // The source returns: the same line follows it again.
        if (kind == "provisional") {
            syncCvrSources({}, {{"provisional:m:1", "PS back", 42}}, record);
        } else if (kind == "package") {
            // The last argument holds the excluded trades, the trades on the procurement schedule
            // and the order values. Glazing has to be on the schedule to be offered, and its order
            // value of 640 becomes the budget.
            syncCvrSources({}, {}, record, {{}, {"glazing"}, {{"glazing", 640}}});
        } else {
            syncCvrLabourSources({{"labour-trade:joiners", "Joiners back", 10, 20, 30}}, record);
        }
        // Still two lines, so the returning source was attached to the kept line and did not add
        // another.
        QCOMPARE(record.lines.size(), 2);
        // The lookup is by id because a returning source may rename the line, as with "PS back".
        const CvrCostLine *back = record.lineById(line.id);
        QVERIFY(back);
        // Each kind is checked on the field its source feeds: client value 42 for a provisional
        // sum, budget 640 for a package and budget 10 for labour.
        QCOMPARE(kind == "provisional" ? back->clientValue : back->originalBudget, kind == "provisional" ? 42.0
                                                                                   : kind == "package"   ? 640.0
                                                                                                         : 10.0);
    }

    // Follows subcontractor lines that come from two sources, programme trades and the procurement
    // schedule, through three syncs. Each sync works on the lines left by the one before, so the
    // steps can't be reordered.
    void tradesAndProcurementPackages() {
        CvrRecord record;
        record.lines = {syncTestLine(CvrSection::subcontractors, "groundworks"), // typed by the user
                        syncTestLine(CvrSection::subcontractors, "Old Package", "procurement-package:old package"),
                        syncTestLine(CvrSection::subcontractors, "Left Programme", "trade:left programme")};
        record.excludedProgrammeTrades = {"removed trade"};
        CvrSourceSyncOptions options;
        // Roofing is also a programme trade and must not get a second line as a package. Glazing
        // and scaffold are on the schedule alone, so they become package lines with a capital
        // first letter.
        options.procurementScheduleTrades = {"roofing", "glazing", "scaffold"};
        options.subcontractorOrderValues = {{"roofing", 5000}, {"left programme", 99}};
        // Covers the awkward names in one call. Groundworks matches the user's own line despite
        // the capital, Removed Trade is excluded, the blank name is skipped, and the two spellings
        // of roofing give one line, described by the later spelling.
        syncCvrSources({"Groundworks", "Roofing", "Removed Trade", "  ", "ROOFING"}, {}, record, options);

        // Sorted by description within the section.
        QCOMPARE(syncDescriptions(record),
                 QStringList({"Glazing", "groundworks", "Left Programme", "ROOFING", "Scaffold"}));
        QCOMPARE(syncLineNamed(record, "ROOFING")->sourceKey, std::optional<QString>("trade:roofing"));
        QCOMPARE(syncLineNamed(record, "ROOFING")->originalBudget, 5000.0);
        QCOMPARE(syncLineNamed(record, "Glazing")->sourceKey, std::optional<QString>("procurement-package:glazing"));
        QCOMPARE(syncLineNamed(record, "Glazing")->originalBudget, 0.0);
        // An order sets the budget of a trade line even when the trade is neither in the programme
        // nor on the schedule.
        QCOMPARE(syncLineNamed(record, "Left Programme")->originalBudget, 99.0);
        // A user's line that matches a programme trade prevents a duplicate but is not turned into
        // a managed line.
        QVERIFY(!syncLineNamed(record, "groundworks")->sourceManaged);

        // A trade on the schedule without a placed order has no budget; one off the schedule
        // without an order keeps its own.
        record.lines[2].originalBudget = 70; // Left Programme
        options.subcontractorOrderValues = {};
        // The programme now says Roofing, but the line is still found below as ROOFING: the match
        // is on the lower-case key, and an existing trade line keeps its description.
        syncCvrSources({"Roofing"}, {}, record, options);
        QCOMPARE(syncLineNamed(record, "ROOFING")->originalBudget, 0.0);
        QCOMPARE(syncLineNamed(record, "Left Programme")->originalBudget, 70.0);

        // A package that leaves the schedule goes; a trade that leaves the programme stays.
        options.procurementScheduleTrades = {"roofing"};
        // Glazing and Scaffold have no user work on them, so nothing holds them once the schedule
        // drops them.
        syncCvrSources({}, {}, record, options);
        QVERIFY(!syncLineNamed(record, "Glazing") && !syncLineNamed(record, "Scaffold"));
        QVERIFY(syncLineNamed(record, "ROOFING"));
    }

    // Excluding a trade removes both its programme and its package lines, unless the line carries
    // user work. Each surviving subcontractor line has a different reason to stay.
    void excludedProcurementTrades() {
        CvrRecord record;
        record.lines = {syncTestLine(CvrSection::subcontractors, "Piling", "trade:piling"),
                        syncTestLine(CvrSection::subcontractors, "Piling works", "procurement-package:piling"),
                        syncTestLine(CvrSection::subcontractors, "Steel", "trade:steel"),
                        syncTestLine(CvrSection::subcontractors, "Steel frame", "trade:steel frame"),
                        syncTestLine(CvrSection::materials, "Bricks")};
        // A reference is enough to keep Piling works, a committed cost of one penny keeps Steel,
        // and the transfer below keeps Steel frame. Piling has none of these and goes.
        record.lines[1].reference = "PO-7";
        record.lines[2].committedCost = 0.01;
        QVERIFY(postCvrBudgetTransfer(record, "Steel frame", "Bricks", 5, {}));
        // A second line with the same key, added after the postings. Exclusion has to remove every
        // bare line of the trade, not just the first one found.
        record.lines.append(syncTestLine(CvrSection::subcontractors, "Piling again", "trade:piling"));
        // Piling and Steel are still in the programme, so this also shows that an excluded trade
        // is not added again by the same sync that removed its line.
        syncCvrSources({"Piling", "Steel"}, {}, record, {{"piling", "steel", "steel frame"}, {}, {}});
        QCOMPARE(syncDescriptions(record), QStringList({"Piling works", "Steel", "Steel frame", "Bricks"}));

        // An empty exclusion list changes nothing, so the four lines go on to the closed case.
        applyProcurementTradeExclusions(record, {});
        record.closedAt = Instant::now();
        // Without its reference Piling works would now be removed on an open record. The count of
        // 4 shows that a closed record is left untouched.
        record.lines[0].reference.clear();
        applyProcurementTradeExclusions(record, {"piling"});
        QCOMPARE(record.lines.size(), 4);
    }

    // Labour sources carry a key, a name and then figures that start with budget and actual cost.
    // The test covers a line taken over under a new key, one updated in place, one removed and one
    // added.
    void labourLines() {
        CvrRecord record;
        record.lines = {syncTestLine(CvrSection::labour, "Site Manager", "labour:site-manager-old"),
                        syncTestLine(CvrSection::labour, "Labourers", "labour-trade:labourers"),
                        syncTestLine(CvrSection::labour, "Gone", "labour-trade:gone"),
                        syncTestLine(CvrSection::labour, "Own labour")};
        record.lines[1].accruedCost = 55;
        // The excluded key has another form than the labour-trade key offered below, yet it must
        // still hold back the Scaffolders line.
        record.excludedSourceKeys = {"labour:agency-scaffolders"};
        syncCvrLabourSources({{"labour-trade:labourers", "Labourers", 100, 60, 40},
                              {"labour-trade:site-management", "Site management", 200, 0, 0},
                              {"labour-trade:scaffolders", "Scaffolders", 9, 9, 9},
                              {"labour-trade:carpenters", "Carpenters", 300, 10, 20}},
                             record);
        QCOMPARE(syncDescriptions(record), QStringList({"Site management", "Labourers", "Own labour", "Carpenters"}));
        // The id shows that the Site Manager line was taken over, renamed and given the new key.
        // It was not deleted and replaced, so anything that refers to the line by id still finds
        // it.
        QCOMPARE(record.lines[0].id, QStringLiteral("Site Manager"));
        QCOMPARE(record.lines[0].sourceKey, std::optional<QString>("labour-trade:site-management"));
        const CvrCostLine &labourers = record.lines[1];
        QCOMPARE(labourers.actualCost, 60.0);
        // The accrual of 55 is cleared and both override flags are set, so the figures from the
        // labour model stand as given.
        QCOMPARE(labourers.accruedCost, 0.0);
        QVERIFY(labourers.accrualManualOverride && labourers.forecastManualOverride);
        QCOMPARE(record.lines[3].originalBudget, 300.0);

        record.sections.removeIf([](const CvrSectionDefinition &s) { return s.id == "labour"; });
        // As with provisional sums, a missing section removes the managed lines even while their
        // source is offered, and the user's own line stays.
        syncCvrLabourSources({{"labour-trade:labourers", "Labourers", 1, 1, 1}}, record);
        QCOMPARE(syncDescriptions(record), QStringList({"Own labour"}));
    }

    // Only the source-fed sections may be sorted by name; the rest must keep the order the user
    // gave them. The list is long because an unstable sort can happen to preserve the order of a
    // short one.
    void sortKeepsTheUsersOrder() {
        CvrRecord record;
        // 40 lines in a deliberate order: manual preliminaries and plant lines, subcontractor
        // lines in reverse, and a few lines of a section the record no longer has.
        QStringList prelims, subcontractors, orphans;
        for (int i = 0; i < 40; ++i) {
            // Names run down from 39 to 00, the reverse of alphabetical order, so any section that
            // gets sorted shows it. The zero padding makes text order equal number order.
            const QString name = QStringLiteral("%1").arg(39 - i, 2, 10, QLatin1Char('0'));
            const CvrSection section = i % 3 == 0   ? CvrSection::plant
                                       : i % 3 == 1 ? CvrSection::subcontractors
                                                    : CvrSection::preliminaries;
            CvrCostLine line = syncTestLine(section, name);
            // Tested before the built-in sections, because a custom section id takes precedence
            // over them. It applies to i = 9, 19, 29 and 39, giving the orphans 30, 20, 10 and 00.
            if (i % 10 == 9) {
                line.customSectionId = QStringLiteral("removed");
                orphans.append(name);
            } else if (section == CvrSection::preliminaries) {
                prelims.append(name);
            } else if (section == CvrSection::subcontractors) {
                subcontractors.append(name);
            }
            record.lines.append(line);
        }
        sortCvrSourceSections(record);
        std::sort(subcontractors.begin(), subcontractors.end());
        const QStringList sorted = syncDescriptions(record);
        // Preliminaries come first in their original order, then the sorted subcontractors. The
        // plant lines are not checked by name; they fill the gap before the orphans, which come
        // last in their original order.
        QCOMPARE(sorted.mid(0, prelims.size()), prelims);
        QCOMPARE(sorted.mid(prelims.size(), subcontractors.size()), subcontractors);
        QCOMPARE(sorted.mid(sorted.size() - orphans.size()), orphans);
    }

    // A copy takes over the margin and the user's line structure but no money, notes or postings.
    // Provisional sums and trades come from the new project's own sources, so Manual PS and
    // Roofing are left behind.
    void duplicateStartsFromTheStructure() {
        CvrRecord source = CvrRecord::blank("main");
        source.targetMarginPercent = 7;
        source.sections.append({"custom-x", "Welfare", CvrSection::preliminaries});
        CvrCostLine manual = syncTestLine(CvrSection::preliminaries, "Site cabins");
        manual.customSectionId = "custom-x";
        manual.originalBudget = 900;
        manual.notes = "hire";
        CvrCostEntry entry;
        entry.amount = 10;
        manual.addCostEntry(entry);
        source.lines = {manual, syncTestLine(CvrSection::provisionalSums, "Manual PS"),
                        syncTestLine(CvrSection::subcontractors, "Roofing", "trade:roofing")};
        // Brickwork is excluded in the source record but offered by the new project. The exclusion
        // must not be carried over, or the Brickwork line would be missing from the copy.
        source.excludedProgrammeTrades = {"brickwork"};
        // Gives the source a transfer, so the checks that the copy has none and that
        // budgetTransfer is 0 have something to catch.
        QVERIFY(postCvrBudgetTransfer(source, "Site cabins", "Roofing", 5, {}));

        const CvrRecord copy = duplicateCvrForProject(source, "loi", {"Brickwork"}, {{"provisional:loi:1", "Fees", 3}});
        QCOMPARE(copy.financialStatementId, QStringLiteral("loi"));
        QCOMPARE(copy.targetMarginPercent, 7.0);
        // Site cabins comes after Brickwork although its base section is preliminaries, because
        // its place follows the custom section.
        QCOMPARE(syncDescriptions(copy), QStringList({"Fees", "Brickwork", "Site cabins"}));
        const CvrCostLine &cabins = copy.lines[2];
        // A new id keeps the copied line distinct from the original in the other record.
        QVERIFY(cabins.id != manual.id);
        QCOMPARE(cabins.customSectionId, std::optional<QString>("custom-x"));
        QVERIFY(cabins.originalBudget == 0 && cabins.actualCost == 0 && cabins.costEntries.isEmpty() &&
                cabins.notes.isEmpty() && cabins.budgetTransfer == 0);
        QVERIFY(copy.transfers.isEmpty() && copy.excludedProgrammeTrades.isEmpty());
        QCOMPARE(copy.lines[1].sourceKey, std::optional<QString>("trade:brickwork"));
        QCOMPARE(source.lines.size(), 3);
    }

    // Copies the preliminaries section's name and its unmanaged lines into another record. The
    // target's own unmanaged preliminaries are replaced, while its managed lines and other
    // sections stay.
    void preliminariesStructureCopy() {
        CvrRecord source;
        source.sections[1].name = "Site set-up";
        source.sections.append({"custom-p", "Welfare", CvrSection::preliminaries});
        CvrCostLine cabins = syncTestLine(CvrSection::preliminaries, "Cabins");
        cabins.originalBudget = 100;
        // Toilets belongs to a custom section that is merely based on preliminaries, so it is not
        // copied. Managed is left out too, because its source belongs to the source record.
        CvrCostLine welfare = syncTestLine(CvrSection::preliminaries, "Toilets");
        welfare.customSectionId = "custom-p";
        source.lines = {cabins, welfare, syncTestLine(CvrSection::preliminaries, "Managed", "labour-trade:x")};
        CvrRecord target;
        target.lines = {syncTestLine(CvrSection::preliminaries, "Old prelim"),
                        syncTestLine(CvrSection::preliminaries, "Kept managed", "provisional:a:b"),
                        syncTestLine(CvrSection::plant, "Crane")};
        copyCvrPrelimsStructure(source, target);
        QCOMPARE(target.sections[1].name, QStringLiteral("Site set-up"));
        QCOMPARE(syncDescriptions(target), QStringList({"Kept managed", "Cabins", "Crane"}));
        // The budget of 100 is not carried over; just the structure is.
        QCOMPARE(target.lines[1].originalBudget, 0.0);

        CvrRecord without;
        // With no preliminaries section in the source there is nothing to copy. The target must
        // then stay as it is, not lose its preliminaries to an empty list.
        without.sections.removeAt(1);
        const CvrRecord before = target;
        copyCvrPrelimsStructure(without, target);
        QCOMPARE(syncDescriptions(target), syncDescriptions(before));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrSync)
#include "test_cvr_sync.moc"
