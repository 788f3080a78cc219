// Reading CVR sources out of the commercial document and the programme state: provisional sums,
// approved variations and their allocations, variation movements, the procurement schedule's
// trades and orders, and the programme's trades and progress.

#include "model/commercial/domain/cvr_sources.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Keeps the order and any repeated keys, so comparing the result also checks how many sources were
// read and in what order.
QStringList sourceKeysOf(const QList<CvrProvisionalSource> &sources) {
    QStringList out;
    for (const auto &source : sources) {
        out.append(source.sourceKey);
    }
    return out;
}

QStringList sourceKeysOf(const QList<CvrApprovedVariationSource> &sources) {
    QStringList out;
    for (const auto &source : sources) {
        out.append(source.sourceKey);
    }
    return out;
}

// The programme readers take the state as text, so the tasks are wrapped in an object and written
// out as JSON.
QString stateText(const QJsonArray &tasks) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson());
}

// Dates are passed as text so that a test can give an empty or impossible one. An empty date is
// still written as a key with an empty value, not left out.
QJsonObject stateTask(const QString &trade, double actual, const QString &start, const QString &end,
                      const QString &type = "task") {
    return QJsonObject{{"trade", trade}, {"actual", actual}, {"startDate", start}, {"endDate", end}, {"type", type}};
}

class TestCvrSources : public QObject {
    Q_OBJECT

    QJsonObject provisionalDocument() {
        // Seven entries that give at most five sources: the one with a blank description and the
        // plain text are passed over. Numbers appear both as JSON numbers and as text with a
        // thousands comma, an id may be a number, and the Fees row has an item in place of an id.
        return QJsonObject{
            {"provisional_sums",
             QJsonArray{QJsonObject{{"financial_statement_id", "main"},
                                    {"id", 1},
                                    {"description", " Drainage "},
                                    {"rate", "0"},
                                    {"add", "1,250.50"}},
                        QJsonObject{
                            {"financial_statement_id", "loi"}, {"item", "PS2"}, {"description", "Fees"}, {"rate", 100}},
                        QJsonObject{{"description", "Shared"}, {"quantity", 3}, {"rate", 2.5}},
                        QJsonObject{{"financial_statement_id", "main"}, {"description", " "}},
                        QJsonObject{{"financial_statement_id", "main"}, {"description", "No id A"}},
                        QJsonObject{{"financial_statement_id", "main"}, {"description", "No id B"}}, "not a map"}}};
    }

private Q_SLOTS:
    // A zone with a spring clock change, where elapsed hours lose a day that calendar days keep.
    void initTestCase() {
        // The clocks go forward there on 29 March 2026, so midnight on 20 March to midnight on 11
        // April lasts 21 days and 23 hours. Whole elapsed days plus one would give 22 where the
        // calendar has 23, and the clock change row would come to 100/23, not 100/24.
        qputenv("TZ", "Europe/London");
        // Makes the C library read TZ again, so the new zone holds for the tests that follow.
        tzset();
    }

    void provisionalSources_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("keys");
        // A row without a statement belongs to whichever statement is asked for, and its key keeps
        // both parts empty: "provisional::". The two rows without an id end up with the same key
        // and must both stay, so a key alone doesn't identify a source.
        QTest::newRow("one statement and shared rows")
            << "main" << QStringList{"provisional:main:1", "provisional::", "provisional:main:", "provisional:main:"};
        // The loi row joins in, and the keys name each row's own statement instead of
        // combined-project. A row that has one therefore keeps the same key in both views.
        QTest::newRow("combined takes every row with its own statement")
            << "combined-project"
            << QStringList{"provisional:main:1", "provisional:loi:PS2",
                           "provisional::", "provisional:main:", "provisional:main:"};
    }
    void provisionalSources() {
        QFETCH(QString, statement);
        QFETCH(QStringList, keys);
        const auto sources = provisionalSourcesFromCommercial(provisionalDocument(), statement);
        QCOMPARE(sourceKeysOf(sources), keys);
        // first() needs a filled list; the key comparison before it ends the test if the list is
        // empty.
        QCOMPARE(sources.first().description, QStringLiteral("Drainage"));
        QCOMPARE(sources.first().value, 1250.5); // rate 0: the add
    }

    void provisionalValues() {
        const auto sources = provisionalSourcesFromCommercial(provisionalDocument(), "combined-project");
        QCOMPARE(sources.at(1).value, 100.0); // a rate without quantity counts once
        // The shared row: quantity 3 times rate 2.5.
        QCOMPARE(sources.at(2).value, 7.5);
        // Text in place of the list counts as no sums at all and raises no error.
        QVERIFY(provisionalSourcesFromCommercial(QJsonObject{{"provisional_sums", "x"}}, "main").isEmpty());
    }

    void approvedVariations_data() {
        QTest::addColumn<QJsonObject>("variation");
        QTest::addColumn<QStringList>("keys");
        // Everything an approved variation needs except a status, so each row below adds one and
        // changes only what it is about. Add 1000 less omit 250 would make it worth 750.
        const QJsonObject base{{"financial_statement_id", "main"},
                               {"id", "v1"},
                               {"cost_trade", " Roofing "},
                               {"add", "1000"},
                               {"omit", 250}};
        // Works on a copy, so no row sees another's changes; inserting a key that the base has
        // already replaces its value.
        auto with = [&](std::initializer_list<std::pair<QString, QJsonValue>> changes) {
            QJsonObject out = base;
            for (const auto &[key, value] : changes) {
                out.insert(key, value);
            }
            return out;
        };
        // Case and outer spaces don't matter when a status is matched.
        QTest::newRow("agreed in capitals with spaces")
            << with({{"status", "  AGREED "}}) << QStringList{"variation:main:v1"};
        QTest::newRow("blank client status defers to status")
            << with({{"status", "Approved"}, {"client_status", "  "}}) << QStringList{"variation:main:v1"};
        // A client status that isn't blank decides alone, even against an approved status.
        QTest::newRow("client status wins")
            << with({{"status", "Approved"}, {"client_status", "Rejected"}}) << QStringList{};
        // The whole status is matched, not a word in it, so "Approved in part" gives no source.
        QTest::newRow("further words do not count") << with({{"status", "Approved in part"}}) << QStringList{};
        // With neither a cost trade nor allocations there is nothing to assign the cost to, so
        // even an approved variation is left out.
        QTest::newRow("no cost trade") << with({{"status", "approved"}, {"cost_trade", ""}}) << QStringList{};
        // An allocation needs a line and an amount other than zero; a negative one counts. The
        // second has amount 0 and the fourth no line, so both drop out. The third has no id and
        // takes its position in the full list, counted from 0 with the skipped one included, hence
        // "allocation:2" and not 1.
        QTest::newRow("allocations")
            << with({{"status", "approved"},
                     {"cvr_allocations",
                      QJsonArray{QJsonObject{{"id", "a1"}, {"cvr_line_id", "l1"}, {"amount", 50}},
                                 QJsonObject{{"cvr_line_id", "l2"}, {"amount", 0}},
                                 QJsonObject{{"cvr_line_id", " l3 "}, {"amount", -20}, {"value_only", true}},
                                 QJsonObject{{"amount", 10}}}}})
            << QStringList{"variation:main:v1:allocation:a1", "variation:main:v1:allocation:2"};
        // Once there are allocations, the variation's own trade and amount no longer count: with
        // all of them skipped the result is empty, though the base alone would give Roofing 750.
        QTest::newRow("every allocation skipped")
            << with({{"status", "approved"}, {"cvr_allocations", QJsonArray{QJsonObject{{"amount", 10}}}}})
            << QStringList{};
        QTest::newRow("other statement") << with({{"status", "approved"}, {"financial_statement_id", "loi"}})
                                         << QStringList{};
    }
    void approvedVariations() {
        QFETCH(QJsonObject, variation);
        QFETCH(QStringList, keys);
        const QJsonObject document{{"variations", QJsonArray{variation}}};
        QCOMPARE(sourceKeysOf(approvedVariationSourcesFromCommercial(document, "main")), keys);
    }

    void variationSourceFields() {
        // Neither variation names a statement, and both are still found when main is asked for.
        // The first takes its trade and amount from its own keys, the second from its one
        // allocation.
        const QJsonObject document{
            {"variations",
             QJsonArray{QJsonObject{{"id", 4},
                                    {"status", "approved"},
                                    {"cost_trade", "Roofing"},
                                    {"add", "1000"},
                                    {"omit", "250"},
                                    {"bq_ref", " B1 "},
                                    {"requested_date", "2026-03-02"}},
                        QJsonObject{{"id", 5},
                                    {"status", "approved"},
                                    {"description", "Extra bay"},
                                    {"client_responded_at", "2026-04-01T10:00:00Z"},
                                    {"cvr_allocations", QJsonArray{QJsonObject{{"cvr_line_id", "l3"},
                                                                               {"cvr_line_description", " Steel "},
                                                                               {"amount", -20},
                                                                               {"value_only", true}}}}}}}};
        const auto sources = approvedVariationSourcesFromCommercial(document, "main");
        QCOMPARE(sources.size(), 2);
        // Stands in when the variation has no description of its own.
        QCOMPARE(sources[0].description, QStringLiteral("Approved variation"));
        // Add 1000 less omit 250, both given as text.
        QCOMPARE(sources[0].amount, 750.0);
        QCOMPARE(sources[0].bqRef, QStringLiteral("B1"));
        QCOMPARE(sources[0].date->date(), QDate(2026, 3, 2));
        // A variation without allocations is costed and is tied to no line.
        QVERIFY(sources[0].costed && !sources[0].cvrLineId);
        // There is no cost trade here, so the line description of the allocation serves, with its
        // spaces trimmed.
        QCOMPARE(sources[1].trade, QStringLiteral("Steel"));
        QCOMPARE(sources[1].amount, -20.0);
        QCOMPARE(sources[1].cvrLineId, std::optional<QString>("l3"));
        QVERIFY(!sources[1].costed);
        // The client's response gives the date when no requested date is set. At that time London
        // is an hour ahead, so the comparison is made in UTC.
        QCOMPARE(sources[1].date->toUTC(), QDateTime(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC));

        // Costed keys come from approved change entries; value-only allocations are never uncosted.
        CvrRecord record;
        CvrCostLine line;
        CvrApprovedChangeEntry entry;
        entry.sourceKey = sources[0].sourceKey;
        line.approvedChangeEntries.append(entry);
        // No section with this id was added to the record; the change entry on the line has to
        // count all the same.
        line.customSectionId = "gone";
        record.lines.append(line);
        const QStringList costed = cvrCostedVariationSourceKeys(record);
        QCOMPARE(costed, QStringList{sources[0].sourceKey});
        QVERIFY(uncostedApprovedVariations(sources, costed).isEmpty());
        // With nothing costed yet only the first source is reported; the second isn't costed by
        // its nature and must not show up as a gap.
        QCOMPARE(uncostedApprovedVariations(sources, {}).size(), 1);
    }

    void movements() {
        // The amounts differ in size, so a wrong total shows which row slipped in. Approved is 100
        // plus 50 less 20, which is 130; pending is 7 plus 3, which is 10. The rejected 999, the
        // 9999, the 99999 and the 5 without a status belong to neither sum.
        const QJsonObject document{
            {"variations",
             QJsonArray{QJsonObject{{"status", "Part approved"}, {"add", "100"}},
                        QJsonObject{{"status", "Agreed"}, {"add", "50"}, {"omit", "20"}},
                        QJsonObject{{"status", "Approved"}, {"client_status", "Rejected"}, {"add", "999"}},
                        QJsonObject{{"status", "Approved in part"}, {"add", "9999"}}, // holds a word, is no status
                        QJsonObject{{"status", "Awaiting clarification"}, {"add", "99999"}},
                        QJsonObject{{"status", " needs CLARIFICATION "}, {"add", "7"}},
                        QJsonObject{{"status", "Client review"}, {"add", "3"}},
                        QJsonObject{{"financial_statement_id", "loi"}, {"status", "pending"}, {"add", "1000"}},
                        QJsonObject{{"add", "5"}}}}};
        QCOMPARE(approvedVariationMovementFromCommercial(document, "main"), 130.0);
        QCOMPARE(pendingVariationMovementFromCommercial(document, "main"), 10.0);
        // The combined view adds the 1000 pending on loi to the 10 from the rows without a
        // statement.
        QCOMPARE(pendingVariationMovementFromCommercial(document, "combined-project"), 1010.0);
    }

    void procurement() {
        // Trades are matched by a cleaned key: small letters, outer spaces removed and "&" read as
        // "and". The first three entries therefore fall under one trade, while Steel and Steel
        // frame stay apart.
        const QJsonObject document{
            {"procurement_schedule",
             QJsonArray{
                 QJsonObject{{"trade", "Roofing & Cladding"}, {"status", "orderPlaced"}, {"order_value", 1000}},
                 QJsonObject{{"trade", "roofing and cladding"}, {"status", "orderPlaced"}, {"order_value", 250.5}},
                 QJsonObject{{"trade", "Roofing and cladding"}, {"status", "orderPlaced"}, {"order_value", -5}},
                 QJsonObject{{"trade", "Glazing"}, {"status", "quoteReceived"}, {"order_value", 900}},
                 QJsonObject{
                     {"trade", "Steel"}, {"status", "orderPlaced"}, {"order_value", 400}, {"cvr_line_id", "l1"}},
                 QJsonObject{
                     {"trade", "Steel frame"}, {"status", "orderPlaced"}, {"order_value", 5}, {"cvr_line_id", " "}},
                 QJsonObject{{"trade", "Piling"}, {"status", "orderPlaced"}, {"order_value", 700}},
                 QJsonObject{{"trade", "  "}, {"status", "orderPlaced"}, {"order_value", 1}}}},
            {"procurement_excluded_trades", QJsonArray{" PILING ", ""}}};
        // Cleaned in the same way as the trades, so " PILING " matches the Piling entry; the empty
        // one is dropped.
        QCOMPARE(procurementExcludedTradeKeysFromCommercialJson(document), QStringList{"piling"});
        // In order of first appearance. Steel is missing because it is already tied to line l1,
        // whereas the blank line id of Steel frame counts as none. An order isn't needed, so
        // Glazing is listed with just a quote.
        QCOMPARE(procurementTradeKeysFromCommercial(document),
                 QStringList({"roofing and cladding", "glazing", "steel frame"}));
        // Only placed orders count: 1000 plus 250.5 makes 1250.5, with the negative order ignored
        // and Glazing absent.
        QCOMPARE(procurementOrderValuesFromCommercial(document),
                 (QMap<QString, double>{{"roofing and cladding", 1250.5}, {"steel frame", 5}}));
        // Seven of the eight entries come back, so this reader passes over fewer than the trade
        // list, which skips Steel, Piling and the blank trade.
        QCOMPARE(procurementRowsFromCommercialJson(document).size(), 7);
        // The label folds the double space into one and capitalises each word, "and" included.
        QCOMPARE(procurementTradeLabel("roofing and  cladding"), QStringLiteral("Roofing And Cladding"));
    }

    void programmeTrades() {
        const QString state =
            stateText({stateTask("Groundworks", 0, "", ""), stateTask("  groundworks ", 0, "", ""),
                       stateTask("Electrical", 0, "", ""), stateTask("Prelims", 0, "", ""),
                       stateTask("Summary", 0, "", ""), stateTask("Client", 0, "", ""),
                       stateTask("Zoned Heating", 0, "", "", "SECTION"), stateTask("brickwork", 0, "", "")});
        // Sorted without regard to case, or brickwork would come last. The two spellings of
        // groundworks merge into the first one seen. Prelims, Summary and Client don't count as
        // trades, and neither does the trade of a section, whatever the case of its type.
        QCOMPARE(programmeTradesFromState(state), QStringList({"brickwork", "Electrical", "Groundworks"}));
        // Broken text, no state at all and a list at the top level all mean no trades instead of
        // an error.
        QVERIFY(programmeTradesFromState(QStringLiteral("{not json")).isEmpty());
        QVERIFY(programmeTradesFromState(std::nullopt).isEmpty());
        QVERIFY(programmeTradeProgressFromState(QStringLiteral("[]")).isEmpty());
    }

    void programmeProgress_data() {
        QTest::addColumn<QJsonArray>("tasks");
        QTest::addColumn<double>("expected");
        // A task weighs its calendar days with both ends counted: 2 to 11 March is 10 days at 50,
        // plus one day at 100, so 600 over 11 days, about 54.5.
        QTest::newRow("ten days at half and one day done")
            << QJsonArray{stateTask("Roofing", 50, "2026-03-02T00:00:00.000", "2026-03-11T00:00:00.000"),
                          stateTask("Roofing", 100, "2026-03-12T00:00:00.000", "2026-03-12T00:00:00.000")}
            << 600.0 / 11;
        // 23 calendar days across the spring clock change, whose elapsed hours are a day short.
        QTest::newRow("across the clock change")
            << QJsonArray{stateTask("Roofing", 0, "2026-03-20T00:00:00.000", "2026-04-11T00:00:00.000"),
                          stateTask("Roofing", 100, "2026-04-12T00:00:00.000", "2026-04-12T00:00:00.000")}
            << 100.0 / 24;
        // Both tasks weigh one day, and 150 is capped at 100: (20 + 100) / 2 = 60. Without the cap
        // it would be 85.
        QTest::newRow("missing or reversed dates weigh one")
            << QJsonArray{stateTask("Roofing", 20, "", "2026-03-05T00:00:00.000"),
                          stateTask("Roofing", 150, "2026-03-09T00:00:00.000", "2026-03-02T00:00:00.000")}
            << 60.0;
        // The first task runs for half an hour but touches two calendar days and weighs 2. 30
        // February and hour 25 must be refused, not rolled on to a later date, so those two tasks
        // weigh 1 each: 200 / 4 = 50. Read as 2 March, the February date would make its task four
        // days long and lower the result.
        QTest::newRow("zones, impossible days and hours")
            << QJsonArray{stateTask("Roofing", 100, "2026-03-02T23:30:00Z", "2026-03-03T00:00:00+00:00"),
                          stateTask("Roofing", 0, "2026-02-30T00:00:00.000", "2026-03-05T00:00:00.000"),
                          stateTask("Roofing", 0, "2026-03-02T25:00:00.000", "2026-03-05T00:00:00.000")}
            << 50.0;
        // (0 + 80) / 2 = 40, where counting the -40 would give 20. Punctuation is dropped from the
        // trade key, so both tasks meet under roofing.
        QTest::newRow("negative progress counts as 0")
            << QJsonArray{stateTask("Roofing", -40, "", ""), stateTask("roofing!", 80, "", "")} << 40.0;
    }
    void programmeProgress() {
        QFETCH(QJsonArray, tasks);
        QFETCH(double, expected);
        const auto progress = programmeTradeProgressFromState(stateText(tasks));
        // All rows use spellings of one trade, so a second key would mean that the cleaning of
        // names had failed.
        QCOMPARE(progress.keys(), QStringList{"roofing"});
        // QCOMPARE allows doubles a tiny relative difference, so fractions such as 600/11 needn't
        // match to the last bit.
        QCOMPARE(progress.value("roofing"), expected);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrSources)
#include "test_cvr_sources.moc"
