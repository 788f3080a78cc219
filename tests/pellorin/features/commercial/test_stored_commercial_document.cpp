// The stored commercial document's one reader and writer: a stored text read and written again is the
// same text, every part put back as read leaves it so, and texts that hold no document (or parts of
// the wrong kind) read as the readers before it read them.

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Reads stored JSON text into a document object, writes it again and compares the texts, so any
// lost, added or reformatted part shows as a difference. The expected texts are built with Qt's
// own JSON classes, where an object keeps its keys sorted, so the order of insertion does not
// matter. The first test takes a full document through the readers and writers, the table covers
// damaged or partial input, and the last two check values from the backend and lines read without
// normalising.
QString compactText(const QJsonObject &map) {
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

// A document as the app's writers leave it: the statement screen's keys, two CVR periods, a
// procurement schedule, the read marker and a key of a newer peer that this build does not know.
QJsonObject realisticDocument() {
    CommercialDocument statement = CommercialDocument::blank();
    statement.financialStatements = {ProjectFinancialStatement{"main-works", "Main works", 250000.5, "po"}};
    // Changes the blank document's own first variation in place, which relies on a blank document
    // starting with at least one.
    CommercialLine &variation = statement.variations.first();
    variation.description = "Extra drainage";
    variation.add = "1,250.00";
    variation.clientStatus = "Approved";
    variation.financialStatementId = "main-works";
    variation.communicationJournal = {CommercialJournalEntry{
        "client", "Approved", "OK", "Ann", "", "2026-03-01T10:00:00Z", "", QJsonObject{{"user_id", "u-1"}}}};
    statement.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", "10,000.00")};
    QJsonObject map = statement.toJson();

    CvrRecord open = CvrRecord::blank("main-works");
    open.updatedAt = Instant::parse("2026-03-02T09:00:00Z");
    CvrCostLine line;
    line.id = "l-1";
    line.description = "Groundworks";
    line.section = CvrSection::subcontractors;
    line.originalBudget = 12000.25;
    open.lines.append(line);
    // The closed period is a copy of the open one made through JSON, so the two differ only in
    // their closing time.
    CvrRecord closed = CvrRecord::fromJson(open.toJson());
    closed.closedAt = Instant::parse("2026-02-28T17:00:00Z");
    // The closed record goes first and the open one last. The round-trip test depends on this
    // order when it changes the last record.
    map.insert("cvr_records", QJsonArray{closed.toJson(), open.toJson()});

    ProcurementScheduleRow row = ProcurementScheduleRow::blank(QDate(2026, 4, 1), "Roofing");
    row.orderValue = 8000;
    map.insert("procurement_schedule", procurementRowsJson({row}));
    map.insert("procurement_excluded_trades", QJsonArray{"electrical", "roofing"});
    // The fraction is finer than a millisecond and the offset is spelled "+00:00". The revision
    // must therefore be kept as text, since parsing it into a date and formatting it again could
    // change its characters.
    map.insert("__pellorin_read_revision", "2026-03-02T09:00:00.123456+00:00");
    // The value is a nested object with a boolean and a fraction, so an unknown key has to be kept
    // with its structure and not just by name.
    map.insert("zz_later_peer_key", QJsonObject{{"kept", true}, {"n", 1.5}});
    return map;
}

class TestStoredCommercialDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStoredTextIsWrittenBackByteForByte() {
        const QString stored = compactText(realisticDocument());
        std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(stored);
        QVERIFY(document);
        QCOMPARE(document->text(), stored);

        // Each writer given back the records its reader found leaves the text as it was.
        const QList<CvrRecord> records = document->cvrRecords();
        QCOMPARE(records.size(), 2);
        // Returns the text with these records put in and leaves the document itself alone, so it
        // can still serve as the reference for the comparisons below.
        QCOMPARE(document->textWithCvrRecords(records), stored);
        // The setters work on a copy, so the last comparison sets a document whose parts were all
        // written back against one that was only read.
        StoredCommercialDocument rewritten = *document;
        rewritten.setCvrRecords(records);
        rewritten.setProcurementSchedule(document->procurementSchedule(), document->procurementExcludedTrades());
        // The optional can be dereferenced because the stored text has the marker. The setter must
        // take the text as it is, without a fresh format.
        rewritten.setReadRevision(*document->readRevision());
        QCOMPARE(rewritten.text(), stored);
        QCOMPARE(rewritten, *document);

        // A changed part changes that part only: the peer's key and every other key stay.
        CvrRecord changed = records.last();
        // Only the budget of the open record's single line changes, from 12000.25 to 13000.
        changed.lines.first().originalBudget = 13000;
        // The expected text is made by editing the parsed JSON directly. It does not pass through
        // the class under test, so both sides cannot share the same mistake.
        QJsonObject expected = QJsonDocument::fromJson(stored.toUtf8()).object();
        expected.insert("cvr_records", QJsonArray{records.first().toJson(), changed.toJson()});
        QCOMPARE(document->textWithCvrRecords({records.first(), changed}), compactText(expected));

        // The statement screen's model writes the text QJsonDocument writes for its map.
        CommercialDocument statement = document->statement();
        // The map is taken from a copy, so the statement handed to ofStatement is exactly the one
        // that was read.
        const QJsonObject screenMap = CommercialDocument(statement).toJson();
        QCOMPARE(StoredCommercialDocument::ofStatement(statement).text(), compactText(screenMap));
    }

    // Each row worked by hand from the readers the app had before this one.
    void tolerantReads_data() {
        // Three outcomes are kept apart: no document and no complaint, no document because the
        // text is not JSON, and a document with some parts passed over. The columns after the
        // second flag matter only when a document is expected.
        QTest::addColumn<QString>("text"); // null: no text at all
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("notJson");
        QTest::addColumn<QString>("revision"); // null: none
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("cvrStatements");
        QTest::addColumn<bool>("cvrFails");
        // This is the id that a default project supplies whenever the stored text has no usable
        // statement list.
        const QStringList project{"project-statement"};
        QTest::newRow("no text") << QString() << false << false << QString() << QStringList() << QStringList() << false;
        QTest::newRow("blank") << "  \n" << false << false << QString() << QStringList() << QStringList() << false;
        QTest::newRow("not JSON") << "{\"cvr_records\": [" << false << true << QString() << QStringList()
                                  << QStringList() << false;
        // Valid JSON that is not an object gives no document, yet it is not reported as broken
        // JSON either.
        QTest::newRow("a list") << "[1, 2]" << false << false << QString() << QStringList() << QStringList() << false;
        QTest::newRow("empty map: the project's statement")
            << "{}" << true << false << QString() << project << QStringList() << false;
        QTest::newRow("marker as text") << R"({"__pellorin_read_revision":"r-1"})" << true << false << "r-1" << project
                                        << QStringList() << false;
        QTest::newRow("marker a number: no revision")
            << R"({"__pellorin_read_revision":5})" << true << false << QString() << project << QStringList() << false;
        // Of the four entries only the first is kept. The second has no id, the third is not a
        // map, and the last repeats "s1", where the earlier one wins.
        QTest::newRow("statements of the wrong kinds")
            << R"({"financial_statements":[{"id":"s1","name":"One"},{"name":"no id"},3,{"id":"s1","name":"Again"}]})"
            << true << false << QString() << QStringList{"s1"} << QStringList() << false;
        // Null records count as having none, whereas the text "broken" in the last row is an
        // error. A statement list of the wrong kind falls back to the project's statement instead.
        QTest::newRow("statements not a list, records null")
            << R"({"financial_statements":"x","cvr_records":null})" << true << false << QString() << project
            << QStringList() << false;
        QTest::newRow("records skip what is not a map")
            << R"({"cvr_records":[1,"x",{"financial_statement_id":"a"}]})" << true << false << QString() << project
            << QStringList{"a"} << false;
        QTest::newRow("records not a list")
            << R"({"cvr_records":"broken"})" << true << false << QString() << project << QStringList() << true;
    }
    void tolerantReads() {
        QFETCH(QString, text);
        QFETCH(bool, document);
        QFETCH(bool, notJson);
        QFETCH(QString, revision);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, cvrStatements);
        QFETCH(bool, cvrFails);
        // Starts out null and must stay so unless the text failed to parse, which is how the check
        // below separates broken JSON from text that simply holds no document.
        QString reason;
        const std::optional<StoredCommercialDocument> read =
            StoredCommercialDocument::read(text.isNull() ? std::nullopt : std::optional<QString>(text), &reason);
        QCOMPARE(read.has_value(), document);
        QCOMPARE(!reason.isNull(), notJson);
        if (!read) {
            return;
        }
        QCOMPARE(read->readRevision().value_or(QString()), revision);
        QStringList ids;
        // The statements are read before the CVR records on purpose of the last row: damaged
        // records must not stop the rest of the document from being read.
        for (const ProjectFinancialStatement &statement : read->financialStatements(Project())) {
            ids << statement.id;
        }
        QCOMPARE(ids, statements);
        if (cvrFails) {
            // The error is raised when the records are asked for, not by the read above, which has
            // already returned a document for this row.
            QVERIFY_THROWS_EXCEPTION(CvrFormatError, read->cvrRecords());
            return;
        }
        QStringList records;
        for (const CvrRecord &record : read->cvrRecords()) {
            records << record.financialStatementId;
        }
        QCOMPARE(records, cvrStatements);
    }

    void backendValues() {
        // A size of 1 shows that no default keys are added for parts the value did not have. The
        // same document may also arrive as a string of JSON, as the next line checks, but a list,
        // a number or null gives none.
        QCOMPARE(StoredCommercialDocument::ofValue(QJsonObject{{"vat_rate", "20"}})->json().size(), 1);
        QVERIFY(StoredCommercialDocument::ofValue(QJsonValue(R"({"vat_rate":"20"})")).has_value());
        QVERIFY(!StoredCommercialDocument::ofValue(QJsonValue("[]")).has_value());
        QVERIFY(!StoredCommercialDocument::ofValue(QJsonValue(4)).has_value());
        QVERIFY(!StoredCommercialDocument::ofValue(QJsonValue(QJsonValue::Null)).has_value());
    }

    // Lines read as stored keep what any writer left: numbers (amounts never as exponents), lists as
    // their JSON text, the journal's own keys; nothing is normalised or dropped.
    void linesAsStored() {
        // Each field has a kind or form that a stricter reader would reject or tidy up: a
        // fractional id, a number for the item, a list for the status, spaces around the client
        // status and amounts at both ends of the scale.
        const QJsonObject variation{
            {"id", 3.5},
            {"item", 7},
            {"status", QJsonArray{"a"}},
            {"client_status", " agreed "},
            {"comments", QJsonValue::Null},
            {"add", 0.00001},
            {"omit", 2e16},
            {"eot_requested", QJsonValue::Null},
            {"requested_eot_days", "2 weeks"},
            {"source_action_id", ""},
            {"communication_journal",
             QJsonArray{QJsonObject{{"role", " Contractor "}, {"comment", 5}}, "not an entry"}}};
        const StoredCommercialDocument document = StoredCommercialDocument::ofJson(
            QJsonObject{{"variations", QJsonArray{variation, "not a line",
                                                  QJsonObject{{"source_action_id", 12}, {"status", "Pending"}},
                                                  QJsonObject{{"source_action_id", QJsonValue::Null}}}},
                        {"provisional_sums", "not a list"}});
        // A part that is not a list reads as having no lines and raises no error.
        QVERIFY(document.provisionalSumsAsStored().isEmpty());
        const QList<std::optional<CommercialLine>> lines = document.variationsAsStored();
        // All four positions are kept. The text at index 1 becomes an empty optional and is not
        // removed, so an index here still matches the index in the stored list.
        QCOMPARE(lines.size(), 4);
        QVERIFY(!lines[1]);
        const CommercialLine &line = *lines[0];
        // The id 3.5 is no whole number, so it reads as 0 and is not rounded to 3 or 4.
        QCOMPARE(line.id, 0);
        QCOMPARE(line.item, QStringLiteral("7"));
        QCOMPARE(line.status, QStringLiteral("[\"a\"]"));
        QCOMPARE(line.clientStatus, QStringLiteral(" agreed "));
        QCOMPARE(line.comments, QString());
        // Plain number formatting could give "1e-05" here and "2e+16" for the next amount. Both
        // must be written out in full digits.
        QCOMPARE(line.add, QStringLiteral("0.00001"));
        QCOMPARE(line.omit, QStringLiteral("20000000000000000"));
        QCOMPARE(line.eotRequestedDays, QStringLiteral("2 weeks"));
        // The list holds two items, but the second is a bare text with no fields to read, so one
        // entry remains.
        QCOMPARE(line.communicationJournal.size(), 1);
        QCOMPARE(line.communicationJournal[0].role, QStringLiteral(" Contractor "));
        QCOMPARE(line.communicationJournal[0].comment, QStringLiteral("5"));

        const QHash<QString, QList<CommercialLine>> bySource = document.variationsBySourceRecord();
        // The sources are "", 12 and null, which gives the keys "" and "12". The number is turned
        // into text, so it can be looked up in the same way as an id stored as a string.
        QCOMPARE(bySource.size(), 2); // a null source names no record; a blank one does
        QCOMPARE(bySource.value("").size(), 1);
        QCOMPARE(bySource.value("12").first().status, QStringLiteral("Pending"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestStoredCommercialDocument)
#include "test_stored_commercial_document.moc"
