// Placed procurement orders reaching the open CVR periods: the destination offered when an order is
// placed, the link it makes, and the step every schedule save runs over the periods' lines.

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/procurement_cvr.h"

#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The steps over a document written out here as its map.
void applyOrderValuesToExistingCvrs(QJsonObject &document, const QList<ProcurementScheduleRow> &rows,
                                    const QSet<QString> &programmeTradeKeys, const Instant &now = Instant::now()) {
    // The qualified call is needed: this wrapper has the same name, and the tests' JSON map is
    // turned into the stored form and back around it. Writing the result to `document` is what
    // makes the step's changes visible to the caller.
    StoredCommercialDocument stored = StoredCommercialDocument::ofJson(document);
    pellorin::applyOrderValuesToExistingCvrs(stored, rows, programmeTradeKeys, now);
    document = stored.json();
}

void linkProcurementRowToCvr(QJsonObject &document, ProcurementScheduleRow &row,
                             const ProcurementCvrDestination &destination) {
    StoredCommercialDocument stored = StoredCommercialDocument::ofJson(document);
    // `row` is passed on by reference, so the link changes the caller's row as well as the
    // document.
    pellorin::linkProcurementRowToCvr(stored, row, destination);
    document = stored.json();
}

QList<ProcurementCvrChoiceGroup> procurementCvrDestinationChoices(const QJsonObject &document,
                                                                  const ProcurementScheduleRow &row) {
    return pellorin::procurementCvrDestinationChoices(StoredCommercialDocument::ofJson(document), row);
}

// A null `sourceKey` marks a line entered by hand; a key such as "trade:glazing" or
// "procurement:r-old" says where the line came from.
QJsonObject cvrTestLine(const QString &id, const QString &description, const QJsonValue &sourceKey, double budget,
                        bool managed) {
    return QJsonObject{{"id", id},
                       {"section", "subcontractors"},
                       {"description", description},
                       {"source_key", sourceKey},
                       {"source_managed", managed},
                       {"original_budget", budget}};
}

// An open period of "fs-1" with a manual groundworks line, a manual steel line, a line a deleted
// row created, a custom package's line and a programme trade's line.
QJsonObject cvrTestOpenPeriod() {
    return QJsonObject{
        {"financial_statement_id", "fs-1"},
        {"updated_at", "2025-01-01T00:00:00.000Z"},
        {"excluded_programme_trades", QJsonArray{"piling"}},
        {"lines", QJsonArray{cvrTestLine("m-ground", "Groundworks", QJsonValue::Null, 999, false),
                             cvrTestLine("m-steel", "Steel frame", QJsonValue::Null, 5, false),
                             cvrTestLine("p-old", "Old package", "procurement:r-old", 40, true),
                             cvrTestLine("pkg-scaffold", "Scaffold", "procurement-package:scaffold", 0, true),
                             cvrTestLine("t-glazing", "Glazing", "trade:glazing", 0, true)}}};
}

// Holds a roofing line on purpose: an order for roofing must make its own line in the open period
// and leave this one at 7.
QJsonObject cvrTestClosedPeriod() {
    return QJsonObject{{"financial_statement_id", "fs-1"},
                       {"closed_at", "2024-12-31T00:00:00.000Z"},
                       {"lines", QJsonArray{cvrTestLine("c-1", "Roofing", "trade:roofing", 7, true)}}};
}

// The closed period comes first, so tests that edit the open one reach for index 1.
QJsonObject cvrTestDocument() {
    return QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "fs-1"}, {"name", "Main works"}}}},
                       {"cvr_records", QJsonArray{cvrTestClosedPeriod(), cvrTestOpenPeriod()}}};
}

// A row from "trade|status|order value|line id".
ProcurementScheduleRow cvrTestRow(const QString &shape) {
    // "Steel|orderPlaced|100|m-steel" is a placed order of 100 linked to that line;
    // "roofing|outstanding||" has neither a value nor a link. Missing parts read as empty.
    const QStringList parts = shape.split(u'|');
    ProcurementScheduleRow row;
    row.trade = parts.value(0);
    row.status = procurementstatus::fromKey(parts.value(1));
    // An empty part leaves the order value unset, which is not the same as an order of 0.
    if (!parts.value(2).isEmpty()) {
        row.orderValue = parts.value(2).toDouble();
    }
    // A link needs both the statement and the line, so the two are set together or not at all.
    if (!parts.value(3).isEmpty()) {
        row.cvrFinancialStatementId = QStringLiteral("fs-1");
        row.cvrLineId = parts.value(3);
    }
    return row;
}

// The fixture's periods carry no id of their own: "open" is the one without `closed_at`.
QJsonObject cvrTestPeriod(const QJsonObject &document, const QString &which) {
    // The array is kept in a named variable so that it lives as long as the loop over its
    // elements.
    for (const auto items = document.value("cvr_records").toArray(); const QJsonValue &item : items) {
        if (item.toObject().contains("closed_at") == (which == QLatin1String("closed"))) {
            return item.toObject();
        }
    }
    return {};
}

// "description|source key|budget" of each line of that period.
QStringList cvrTestLines(const QJsonObject &document, const QString &which) {
    // Lines are read through CvrRecord, so the tests compare what the model understands from the
    // JSON. A manual line gives "Groundworks|-|999.00", with "-" for its missing key.
    QStringList out;
    for (const CvrCostLine &line : CvrRecord::fromJson(cvrTestPeriod(document, which)).lines) {
        out.append(line.description + u'|' + line.sourceKey.value_or("-") + u'|' +
                   QString::number(line.originalBudget, 'f', 2));
    }
    return out;
}

// What remains of the open period when no row claims anything: "Old package" and "Scaffold" have
// lost their row and package, while manual lines and the glazing trade line stay.
const QStringList cvrTestUntouched{"Groundworks|-|999.00", "Steel frame|-|5.00", "Glazing|trade:glazing|0.00"};

class TestProcurementCvr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveStep_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("programme");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no rows: lines of gone rows and packages go")
            << QStringList{} << QStringList{} << QStringList{} << cvrTestUntouched;
        // The order replaces the line's budget of 5, it is not added to it, and the half penny
        // goes up: 12345.675 becomes 12345.68.
        QTest::newRow("linked manual line takes the order rounded to the penny")
            << QStringList{"Steel|orderPlaced|12345.675|m-steel"} << QStringList{} << QStringList{}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|12345.68", "Glazing|trade:glazing|0.00"};
        // 100 and 50.5 make 150.50; the 900 is linked to the same line but is not a placed order,
        // so it does not count.
        QTest::newRow("two rows on one line are summed")
            << QStringList{"Steel|orderPlaced|100|m-steel", "Steel|orderPlaced|50.5|m-steel",
                           "Steel|contacted|900|m-steel"}
            << QStringList{} << QStringList{}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|150.50", "Glazing|trade:glazing|0.00"};
        // The link alone lets the schedule own the line's budget, so the 5 it held becomes 0 once
        // no placed order is left on it.
        QTest::newRow("row moved back to quote received leaves its line at 0")
            << QStringList{"Steel|quoteReceived|500|m-steel"} << QStringList{} << QStringList{}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|0.00", "Glazing|trade:glazing|0.00"};
        // The row is tied to "p-old" by its line id, and that is enough to keep a line which goes
        // when no row refers to it.
        QTest::newRow("line of a remaining row stays and is valued")
            << QStringList{"Old package|orderPlaced|75|p-old"} << QStringList{} << QStringList{}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|5.00", "Old package|procurement:r-old|75.00",
                           "Glazing|trade:glazing|0.00"};
        // The two rows differ in case and still share one line, keyed by the lower-case trade. The
        // outstanding row has no value to add, so the line stands at 1000.
        QTest::newRow("programme trade line created and valued")
            << QStringList{"Roofing|orderPlaced|1000|", "roofing|outstanding||"} << QStringList{"roofing"}
            << QStringList{} << (cvrTestUntouched + QStringList{"Roofing|trade:roofing|1000.00"});
        QTest::newRow("programme trade line at 0 before an order")
            << QStringList{"Glazing|contacted|300|"} << QStringList{"glazing"} << QStringList{} << cvrTestUntouched;
        // A trade outside the programme gets a package key instead of a trade key, with the
        // description in title case. The scaffold line stays at 0 because a row still names its
        // package, even without an order.
        QTest::newRow("custom package line created, existing package line kept")
            << QStringList{"Specialist metalwork|orderPlaced|250|", "Scaffold|outstanding||"} << QStringList{}
            << QStringList{}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|5.00", "Scaffold|procurement-package:scaffold|0.00",
                           "Glazing|trade:glazing|0.00",
                           "Specialist Metalwork|procurement-package:specialist metalwork|250.00"};
        // The match ignores case. The row is not linked to the manual line, so the 300 is not
        // written over its 999, and no second groundworks line appears beside it.
        QTest::newRow("manual line of the same trade wins and keeps its budget")
            << QStringList{"GROUNDWORKS|orderPlaced|300|"} << QStringList{"groundworks"} << QStringList{}
            << cvrTestUntouched;
        // "piling" is in the open period's own `excluded_programme_trades`, which outweighs both
        // the programme and a placed order.
        QTest::newRow("trade the period excludes gets no line")
            << QStringList{"Piling|orderPlaced|300|"} << QStringList{"piling"} << QStringList{} << cvrTestUntouched;
        // This exclusion comes from the document's schedule, not from the period. The glazing line
        // has no budget entered, so it goes with its trade.
        QTest::newRow("untouched line of a trade the schedule excludes goes")
            << QStringList{} << QStringList{} << QStringList{"Glazing"}
            << QStringList{"Groundworks|-|999.00", "Steel frame|-|5.00"};
    }
    void saveStep() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, programme);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, lines);
        QJsonObject document = cvrTestDocument();
        document.insert("procurement_excluded_trades", QJsonArray::fromStringList(excluded));
        QList<ProcurementScheduleRow> scheduleRows;
        for (const QString &shape : rows) {
            scheduleRows.append(cvrTestRow(shape));
        }
        // A fixed time, so that the period's `updated_at` can be checked exactly.
        const Instant now = *Instant::parse("2026-02-02T10:00:00.000Z");
        applyOrderValuesToExistingCvrs(document, scheduleRows, QSet<QString>(programme.begin(), programme.end()), now);
        QCOMPARE(cvrTestLines(document, "open"), lines);
        // Compared as a whole with a fresh fixture: no row of the table may alter a closed period
        // in any key.
        QCOMPARE(cvrTestPeriod(document, "closed"), cvrTestClosedPeriod());
        // Holds even for the table's rows without orders, since removing the lines of gone
        // packages is itself a change to the period.
        QCOMPARE(Instant::parse(cvrTestPeriod(document, "open").value("updated_at").toString()), std::optional(now));
    }

    void unchangedPeriodKeepsItsTime() {
        QJsonObject document = cvrTestDocument();
        const QList<ProcurementScheduleRow> rows{cvrTestRow("Steel|orderPlaced|10|m-steel")};
        applyOrderValuesToExistingCvrs(document, rows, {}, *Instant::parse("2026-02-02T10:00:00Z"));
        const QJsonObject first = cvrTestPeriod(document, "open");
        // The same rows a month later change no line, so the period must keep its February time.
        // Stamping it regardless would make each schedule save look like an edit of the CVR.
        applyOrderValuesToExistingCvrs(document, rows, {}, *Instant::parse("2026-03-03T10:00:00Z"));
        QCOMPARE(cvrTestPeriod(document, "open"), first);
    }

    void changedPeriodRewritesOnlyItsChangedLines() {
        QJsonObject document = cvrTestDocument();
        // Qt's JSON values are copies, so each changed level has to be put back into the one above
        // it: line, lines, period, periods, document.
        QJsonArray periods = document.value("cvr_records").toArray();
        QJsonObject open = periods[1].toObject();
        QJsonArray lines = open.value("lines").toArray();
        QJsonObject ground = lines[0].toObject();
        ground.insert("legacy_note", "kept"); // a key the record does not know
        lines[0] = ground;
        QJsonObject steel = lines[1].toObject();
        steel.insert("legacy_note", "steel");
        lines[1] = steel;
        open.insert("lines", lines);
        periods[1] = open;
        document.insert("cvr_records", periods);

        // The row is linked to the steel line, so that line is valued while groundworks and
        // glazing have no reason to change.
        applyOrderValuesToExistingCvrs(document, {cvrTestRow("Steel|orderPlaced|10|m-steel")}, {},
                                       *Instant::parse("2026-02-02T10:00:00Z"));
        const QJsonObject written = cvrTestPeriod(document, "open");
        const QJsonArray writtenLines = written.value("lines").toArray();
        QStringList ids;
        for (const QJsonValue &line : writtenLines) {
            ids.append(line["id"].toString());
        }
        // The lines of the gone row and package are dropped and the others keep their order, so
        // glazing moves from index 4 to 2.
        QCOMPARE(ids, (QStringList{"m-ground", "m-steel", "t-glazing"}));
        QCOMPARE(writtenLines[0].toObject(), ground); // untouched: as stored
        // The valued line keeps what it held besides its budget.
        QCOMPARE(writtenLines[1]["legacy_note"].toString(), QStringLiteral("steel"));
        QCOMPARE(writtenLines[1]["original_budget"].toDouble(), 10.0);
        // The amount is written twice, as 10.0 and as 1000 whole pence, and the two have to agree.
        QCOMPARE(writtenLines[1]["original_budget_pence"].toInteger(), 1000);
        QCOMPARE(writtenLines[2].toObject(), lines[4].toObject());
        QCOMPARE(written.value("schema_version").toInteger(), 4); // the period's own keys are written anew
    }

    // A placed order does not bring a CVR into being through the save step; a document without
    // periods stays without the key. Creating one belongs to the link step.
    void documentWithoutPeriodsGetsNone() {
        QJsonObject document{{"procurement_schedule", QJsonArray{}}};
        applyOrderValuesToExistingCvrs(document, {cvrTestRow("Roofing|orderPlaced|10|")}, {"roofing"});
        QVERIFY(!document.contains("cvr_records"));
    }

    void destinationsOfferOpenPeriods() {
        QJsonObject document = cvrTestDocument();
        QJsonArray periods = document.value("cvr_records").toArray();
        // A second open period with no lines, whose statement has a name of blanks, covers the
        // fallback heading and a group with nothing but its create tile.
        QJsonObject unnamed = cvrTestOpenPeriod();
        unnamed.insert("financial_statement_id", "fs-2");
        unnamed.insert("lines", QJsonArray{});
        periods.append(unnamed);
        document.insert("cvr_records", periods);
        document.insert("financial_statements", QJsonArray{QJsonObject{{"id", "fs-1"}, {"name", "Main works"}},
                                                           QJsonObject{{"id", "fs-2"}, {"name", "  "}}});

        // The link to "m-steel" is what marks the second choice as selected.
        ProcurementScheduleRow row = cvrTestRow("Steel|quoteReceived|10|m-steel");
        const QList<ProcurementCvrChoiceGroup> groups = procurementCvrDestinationChoices(document, row);
        QCOMPARE(groups.size(), 2); // the closed period is not offered
        QCOMPARE(groups[0].heading, QStringLiteral("Main works"));
        // The five lines of the open period plus the tile for a new one, which comes last at index
        // 5.
        QCOMPARE(groups[0].choices.size(), 6);
        QCOMPARE(groups[0].choices[1].title, QStringLiteral("Steel frame"));
        QCOMPARE(groups[0].choices[1].subtitle, QStringLiteral("Subcontractors"));
        QVERIFY(groups[0].choices[1].selected);
        QVERIFY(!groups[0].choices[0].selected);
        QCOMPARE(groups[0].choices[5].title, QStringLiteral("Create new \u201CSteel\u201D line"));
        QVERIFY(groups[0].choices[5].create);
        // A name of two spaces counts as missing, so the general heading takes its place.
        QCOMPARE(groups[1].heading, QStringLiteral("Project financial statement"));
        QCOMPARE(groups[1].choices.size(), 1);
    }

    void newProjectPeriodFromTheCreateTile() {
        // With just a closed period there is nothing open to link to, so a single group offers to
        // start a project period.
        QJsonObject document{{"cvr_records", QJsonArray{cvrTestClosedPeriod()}}};
        ProcurementScheduleRow row = cvrTestRow("Roofing|quoteReceived|2500|");
        // The new line's source key is built from the row's id, "procurement:row-1", so the id
        // must be set before linking.
        row.id = QStringLiteral("row-1");
        const QList<ProcurementCvrChoiceGroup> groups = procurementCvrDestinationChoices(document, row);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].heading, QStringLiteral("Project CVR"));
        QCOMPARE(groups[0].choices.size(), 1);
        QVERIFY(groups[0].choices[0].create);

        // Linking does three things at once: it adds the period with its line, marks the row as
        // ordered and stores both link ids in it.
        linkProcurementRowToCvr(document, row, groups[0].choices[0].destination);
        QCOMPARE(row.status, ProcurementQuoteStatus::orderPlaced);
        QCOMPARE(row.cvrFinancialStatementId, std::optional<QString>("combined-project"));
        // The new period is appended behind the closed one, which is why it is read at index 1
        // from here on.
        const QJsonArray periods = document.value("cvr_records").toArray();
        QCOMPARE(periods.size(), 2);
        const CvrRecord added = CvrRecord::fromJson(periods[1].toObject());
        QCOMPARE(added.financialStatementId, QStringLiteral("combined-project"));
        QCOMPARE(added.lines.size(), 1);
        // The row must point at the very line just made; the save step finds the line to value
        // through this id.
        QCOMPARE(added.lines[0].id, *row.cvrLineId);
        QCOMPARE(added.lines[0].sourceKey, std::optional<QString>("procurement:row-1"));
        QVERIFY(added.lines[0].sourceManaged);

        // The value arrives with the save.
        applyOrderValuesToExistingCvrs(document, {row}, {});
        // The row now counts as a placed order, so its 2500 reaches the linked line. Before
        // linking it was at quote received, which would have left the line at 0.
        QCOMPARE(CvrRecord::fromJson(document.value("cvr_records").toArray()[1].toObject()).lines[0].originalBudget,
                 2500.0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProcurementCvr)
#include "test_procurement_cvr.moc"
