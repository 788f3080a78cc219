// The statement lines of the stored commercial document as the site app edits them: a line put
// back keeps every key it was read with and every other entry of its list stays as stored; the
// merge names each line by its id, or by its read position when it has none; priced items and
// journal entries read and write as the exchange has always written them.

#include "model/commercial/domain/stored_commercial_document.h"
#include "model/commercial/domain/variation_lines_merge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "test_registry.h"

namespace {
namespace storedlinestest {

using namespace pellorin;

// Text that does not parse, or whose top level is not an object, gives an empty object without an
// error, so a slip in a row's JSON shows up as missing keys in the comparisons below.
QJsonObject mapOf(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
// QJsonObject keeps its keys sorted, so every expected text must list its keys alphabetically,
// whatever order they were read or set in. A value that is not an array is written as an object: a
// missing value or a plain string comes out as "{}".
QString textOf(const QJsonValue &value) {
    return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

class TestStoredCommercialLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The second line read, its status changed and put back at its place (or past the end).
    void aLinePutBackKeepsEverythingElse_data() {
        // The line put back is the one read at index 1 in both rows; position only says where it
        // goes. The three column names and types must match the QFETCH calls in the test.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("variations");
        // Index 1 is counted over all entries, stray ones included: "stray" is 0, the line is 1
        // and the number 7 is 2. Only the status changes, and the nested zz_line comes back whole.
        QTest::newRow("in place, unknown keys and stray entries kept")
            << R"({"zz_doc":1,"variations":["stray",{"id":2,"status":"Pending","zz_line":{"k":[1]}},7]})" << 1
            << R"(["stray",{"id":2,"status":"Approved","zz_line":{"k":[1]}},7])";
        // Position 5 in a list of two adds the line at index 2, with no padding between. The
        // stored entry is untouched, so id 2 then appears twice, once Pending and once Approved.
        QTest::newRow("past the end is added")
            << R"({"variations":[{"id":1},{"id":2,"status":"Pending"}]})" << 5
            << R"([{"id":1},{"id":2,"status":"Pending"},{"id":2,"status":"Approved"}])";
    }
    void aLinePutBackKeepsEverythingElse() {
        QFETCH(QString, stored);
        QFETCH(int, position);
        QFETCH(QString, variations);
        StoredCommercialDocument document = StoredCommercialDocument::ofJson(mapOf(stored));
        const QList<std::optional<StoredCommercialLine>> lines = document.lines(CommercialLineList::variations);
        // A stored entry that is not an object still takes its slot, as an empty optional. For
        // "stray" the first test passes; in the other row the first entry is a real line and must
        // hold its id. Dropping stray entries would shift the indexes that putLine takes.
        QVERIFY(!lines.first() || lines.first()->json().contains("id"));
        // This is a copy. Setting its status does not reach the document until putLine, which is
        // why the second row still shows the stored entry as Pending.
        StoredCommercialLine line = *lines.at(1);
        line.set(LineKey::status, QStringLiteral("Approved"));
        document.putLine(CommercialLineList::variations, position, line);
        QCOMPARE(textOf(document.json().value("variations")), variations);
        // With the list taken out of both sides, whatever is left, such as zz_doc in the first
        // row, must match what was stored.
        QJsonObject others = document.json();
        others.remove("variations");
        QJsonObject storedOthers = mapOf(stored);
        storedOthers.remove("variations");
        QCOMPARE(others, storedOthers);
    }

    void listsOfOtherKinds() {
        StoredCommercialDocument document =
            StoredCommercialDocument::ofJson(mapOf(R"({"variations":{"id":1},"provisional_sums":[]})"));
        // The key being present is not enough: an object under it is not a list, while an empty
        // array is.
        QVERIFY(!document.holdsLines(CommercialLineList::variations));
        QVERIFY(document.holdsLines(CommercialLineList::provisionalSums));
        // The object is not read as a single line either; a value of another kind reads as no
        // lines.
        QVERIFY(document.lines(CommercialLineList::variations).isEmpty());
        // Putting a line where the value is not a list starts a new array, so the stored {"id":1}
        // is gone and only id 3 remains.
        document.putLine(CommercialLineList::variations, 0, StoredCommercialLine::ofJson(mapOf(R"({"id":3})")));
        QCOMPARE(textOf(document.json().value("variations")), QStringLiteral(R"([{"id":3}])"));
        // A list copied from another document, or taken out when that one has none.
        StoredCommercialDocument other;
        other.setLinesAsIn(CommercialLineList::variations, document);
        QCOMPARE(other.json().value("variations"), document.json().value("variations"));
        // Copying from a document without the list removes the key instead of leaving the old
        // lines or writing an empty array.
        other.setLinesAsIn(CommercialLineList::variations, StoredCommercialDocument());
        QVERIFY(!other.json().contains("variations"));
    }

    void theMergeNamesEachLine_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("removed");
        QTest::newRow("a number id") << R"({"id":7,"zz":1})"
                                     << R"({"id":7,"status":"Approved"})"
                                     << "[7]";
        // The id goes out in its stored JSON type. Text "7" must not turn into the number 7, in
        // the change or in the removal.
        QTest::newRow("an id stored as text") << R"({"id":"7"})"
                                              << R"({"id":"7","status":"Approved"})"
                                              << R"(["7"])";
        // The id key being present decides, not its value, so a null id does not fall back to the
        // position.
        QTest::newRow("a null id is still an id") << R"({"id":null})"
                                                  << R"({"id":null,"status":"Approved"})"
                                                  << "[null]";
        // The 4 is the position passed to change and remove below, and it goes under its own key
        // so that it cannot be taken for an id.
        QTest::newRow("no id: the read position") << R"({"description":"Door"})"
                                                  << R"({"__pellorin_position":4,"status":"Approved"})"
                                                  << R"([{"__pellorin_position":4}])";
    }
    void theMergeNamesEachLine() {
        QFETCH(QString, stored);
        QFETCH(QString, changed);
        QFETCH(QString, removed);
        const StoredCommercialLine line = StoredCommercialLine::ofJson(mapOf(stored));
        StoredCommercialLine changes;
        changes.set(LineKey::status, QStringLiteral("Approved"));
        VariationLinesMerge merge;
        // Only the keys in changes travel with the line's name. Stored keys such as zz or
        // description are left out of the entry.
        merge.change(line, 4, changes);
        merge.remove(line, 4);
        // Removing the line after changing it does not withdraw the change: the same line stands
        // in both lists.
        QCOMPARE(merge.variations(), (QJsonArray{mapOf(changed)}));
        QCOMPARE(textOf(merge.removed()), removed);
        QVERIFY(merge.provisionalSums().isEmpty());
        // A whole line goes as it is, or to the position it was read from.
        VariationLinesMerge whole;
        whole.put(line);
        // The position is added even when the line has an id, so the first row expects both id 7
        // and position 2.
        whole.putAtReadPosition(line, 2);
        QCOMPARE(whole.variations().at(0).toObject(), line.json());
        QJsonObject placed = line.json();
        placed.insert("__pellorin_position", 2);
        QCOMPARE(whole.variations().at(1).toObject(), placed);
    }

    void pricedItemsReadAsTextAndWriteTheirKeys() {
        const StoredCommercialLine line = StoredCommercialLine::ofJson(
            mapOf(R"({"breakdown_items":[{"id":5,"category":null,"quantity":[1],"rate":"80","zz":true},"junk",{}]})"));
        // Three entries give two items: the text "junk" is skipped, while the empty object counts
        // as an item with no field set.
        const QList<LinePriceItem> items = line.priceItems();
        QCOMPARE(items.size(), 2);
        // A number becomes text, so 5 reads as "5". Null and a missing key both read as unset, but
        // a value with no text form, like the array [1], reads as empty text, which is set.
        QCOMPARE(items[0].id, std::optional<QString>("5"));
        QCOMPARE(items[0].category, std::nullopt);
        QCOMPARE(items[0].description, std::nullopt);
        QCOMPARE(items[0].quantity, std::optional<QString>(""));
        QCOMPARE(items[0].rate, std::optional<QString>("80"));
        QCOMPARE(items[1], LinePriceItem());
        StoredCommercialLine written;
        // The fields are filled in the order id, category, description, quantity, unit, rate. An
        // unset field writes no key at all, so the empty item comes out as {} and not as a row of
        // nulls.
        written.setPriceItems({LinePriceItem{"r1", "Labour", "Joiner", "2", "days", "100"}, LinePriceItem{}});
        QCOMPARE(textOf(written.json().value("breakdown_items")),
                 QStringLiteral(R"([{"category":"Labour","description":"Joiner","id":"r1","quantity":"2",)"
                                R"("rate":"100","unit":"days"},{}])"));
        QCOMPARE(StoredCommercialLine().priceItems(), QList<LinePriceItem>());
    }

    void photosComeFromTheFirstKeyThatHoldsThem_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("photos");
        QTest::newRow("current key") << R"({"photo_urls":["a"],"photoUrls":["b"]})"
                                     << R"(["a"])";
        // A null under the current key counts as not holding photos, so the search goes on to the
        // next key.
        QTest::newRow("null falls through") << R"({"photo_urls":null,"photoUrls":["b"]})"
                                            << R"(["b"])";
        QTest::newRow("oldest key") << R"({"evidence_photos":["c"]})"
                                    << R"(["c"])";
        // Empty text stands for "nothing found" here, since an undefined value has no JSON text of
        // its own.
        QTest::newRow("none") << R"({})"
                              << "";
    }
    void photosComeFromTheFirstKeyThatHoldsThem() {
        QFETCH(QString, stored);
        QFETCH(QString, photos);
        const QJsonValue found = StoredCommercialLine::ofJson(mapOf(stored)).photos();
        QCOMPARE(found.isUndefined() ? QString() : textOf(found), photos);
    }

    void journalEntriesKeepThePreviousPricing() {
        const StoredCommercialLine previous =
            StoredCommercialLine::ofJson(mapOf(R"({"description":"Door","add":"90.00","client_status":"Approved"})"));
        StoredCommercialLine line = StoredCommercialLine::ofJson(
            mapOf(R"({"communication_journal":[{"role":"client","zz":1}],"description":"Door"})"));
        // The snapshot is taken from the line passed in, not from the line that owns the journal:
        // the 90.00 exists only on previous.
        line.appendJournalEntry({"Pricing revised", "kept", "Quin", "2026-05-01T09:30:00Z"}, &previous);
        line.appendJournalEntry({"Pending", "updated", "Quin", "2026-05-01T09:31:00Z"});
        const QJsonArray journal = line.json().value("communication_journal").toArray();
        QCOMPARE(journal.size(), 3);
        // An entry already in the journal keeps its place and its unknown keys; new ones go after
        // it.
        QCOMPARE(journal[0].toObject(), mapOf(R"({"role":"client","zz":1})"));
        // The snapshot has a fixed set of eight keys. Those the previous line lacks, such as omit
        // and status, are written as null instead of being left out.
        QCOMPARE(journal[1].toObject(),
                 mapOf(R"({"role":"contractor","status":"Pricing revised","comment":"kept","responder":"Quin",
                   "created_at":"2026-05-01T09:30:00Z","previous_revision":{"description":"Door","add":"90.00",
                   "omit":null,"status":null,"client_status":"Approved","client_responder":null,
                   "client_responded_at":null,"client_comment":null}})"));
        QVERIFY(!journal[2].toObject().contains("previous_revision"));
        // A journal that is not a list starts again.
        StoredCommercialLine broken = StoredCommercialLine::ofJson(mapOf(R"({"communication_journal":"x"})"));
        broken.appendJournalEntry({"Pending", "c", "Quin", "t"});
        QCOMPARE(broken.json().value("communication_journal").toArray().size(), 1);
    }

    void storedStatements() {
        const StoredCommercialDocument document = StoredCommercialDocument::ofJson(mapOf(
            R"({"financial_statements":[{"id":" loi ","name":" LOI works "},{"id":"main"},"x",{"id":3,"name":"Three"}]})"));
        // Ids and names are trimmed and a number id becomes text. The entry without a name and the
        // stray "x" give no pair, so four entries leave two.
        QCOMPARE(document.storedStatementNames(), (QHash<QString, QString>{{"loi", "LOI works"}, {"3", "Three"}}));
        // Unlike the names above, the first id comes back exactly as stored, with its spaces.
        QCOMPARE(document.firstStoredStatementId(), std::optional<QString>(" loi "));
        QCOMPARE(StoredCommercialDocument::ofJson(mapOf(R"({"financial_statements":["x"]})")).firstStoredStatementId(),
                 std::nullopt);
        QCOMPARE(StoredCommercialDocument().firstStoredStatementId(), std::nullopt);
        // A fresh document already holds its three empty lists and the VAT rate, as text.
        QCOMPARE(StoredCommercialDocument::fresh().text(),
                 QStringLiteral(R"({"financial_issue_log":[],"provisional_sums":[],"variations":[],"vat_rate":"20"})"));
    }
};

} // namespace storedlinestest
} // namespace

using storedlinestest::TestStoredCommercialLines;
PELLORIN_TEST_MAIN(TestStoredCommercialLines)
#include "test_stored_commercial_lines.moc"
