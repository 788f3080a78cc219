// The commercial document as the statement screen reads and writes it: defaults and legacy keys,
// journal duplicates, kinds the format insists on, and what a save keeps of other writers' marks.

#include "core/values/canonical_json.h"
#include "model/commercial/domain/commercial_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Builds a document whose only key is "variations" with this one line in it, so a test names just
// the keys it is about and finds the result again at variations[0].
QJsonObject documentWithVariation(const QJsonObject &line) { return QJsonObject{{"variations", QJsonArray{line}}}; }

// Most slots send stored JSON through CommercialDocument::fromJson, then look at the model's
// fields or at what toJson writes back. A slot ending in _data fills the table for the slot of the
// same name, which runs once per row, so the column names and types given to addColumn must match
// those in QFETCH. The slots share no state and can run in any order.
class TestCommercialDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingDefaultsAndLegacyKeys() {
        // The first line carries older spellings and mixed kinds, the second leans on fallbacks,
        // and the third element is no map. Both "eot_requested" and "requested_eot_days" are
        // present with different values, so the test also fixes which of them wins.
        const CommercialDocument document = CommercialDocument::fromJson(QJsonObject{
            {"current_valuation", "12,500"},
            {"variations", QJsonArray{QJsonObject{{"id", 1},
                                                  {"status", " AGREED "},
                                                  {"client_status", "agreed"},
                                                  {"eot_requested", 3},
                                                  {"requested_eot_days", "9"},
                                                  {"agreed_eot_days", "2"},
                                                  {"photoUrls", QJsonArray{" a.jpg ", "", 4}}},
                                      QJsonObject{{"id", 2},
                                                  {"evidence_photos", QJsonArray{"b.jpg"}},
                                                  {"client_responses",
                                                   QJsonArray{QJsonObject{{"responded_at", "2026-01-01T10:00:00Z"}}}}},
                                      "not a line"}},
            {"provisional_sums", "not a list"}});
        // With no "vat_rate" stored the rate is the text "20". It is text in the model as well as
        // in storage, where a number is refused (see kindsTheFormatInsistsOn).
        QCOMPARE(document.vatRate, QStringLiteral("20"));
        QVERIFY(!document.hasReadMarker);
        // No entry list is stored, so the single "current_valuation" becomes the first entry, with
        // a made-up description and the "main-works" package. Its text keeps the comma: "12,500"
        // is not turned into a number on reading.
        QCOMPARE(document.valuationEntries.size(), 1);
        QCOMPARE(document.valuationEntries[0].description, QStringLiteral("Valuation 1"));
        QCOMPARE(document.valuationEntries[0].value, QStringLiteral("12,500"));
        QCOMPARE(document.valuationEntries[0].workPackage, QStringLiteral("main-works"));
        // Text in place of a list reads as an empty list and does not make the document
        // unreadable.
        QCOMPARE(document.provisionalSums.size(), 0);
        // Three elements are stored and two lines come out: "not a line" is skipped without an
        // error.
        QCOMPARE(document.variations.size(), 2);
        const CommercialLine &first = document.variations[0];
        // Both statuses are matched without regard to case, and " AGREED " without its blanks, so
        // either spelling becomes "Approved".
        QCOMPARE(first.status, QStringLiteral("Approved"));
        QCOMPARE(first.clientStatus, QStringLiteral("Approved"));
        // "eot_requested" holds 3 and "requested_eot_days" holds "9"; the first wins, and its
        // number becomes text. The agreed days have just the one older key, so that key supplies
        // the "2".
        QCOMPARE(first.eotRequestedDays, QStringLiteral("3"));
        QCOMPARE(first.eotAgreedDays, QStringLiteral("2"));
        // Entries are trimmed, blank ones dropped and numbers taken as text, so " a.jpg ", "", 4
        // gives two entries. The second line shows "evidence_photos" feeding the same field.
        QCOMPARE(first.photoUrls, (QStringList{"a.jpg", "4"}));
        const CommercialLine &second = document.variations[1];
        QCOMPARE(second.status, QStringLiteral("Pending"));
        QCOMPARE(second.photoUrls, QStringList{"b.jpg"});
        // Without a "communication_journal" the older "client_responses" fill the journal. Such a
        // response names no role, so it gets "client", and its "responded_at" becomes the entry's
        // creation time.
        QCOMPARE(second.communicationJournal.size(), 1);
        QCOMPARE(second.communicationJournal[0].role, QStringLiteral("client"));
        QCOMPARE(second.communicationJournal[0].createdAt, QStringLiteral("2026-01-01T10:00:00Z"));
    }

    // An id made up for a line stored without one belongs to that read alone. Reading the same
    // stored object twice gives two different ids, so code must not match lines of two reads by id
    // unless the stored line had one.
    void aLineWithoutIdGetsANewOneAtEachRead() {
        const QJsonObject stored = documentWithVariation(QJsonObject{{"item", "1"}});
        const qint64 first = CommercialDocument::fromJson(stored).variations[0].id;
        // Lets a microsecond clock move on between the reads, so this check does not rest on ids
        // being distinct within one microsecond. That case has its own test further down.
        QThread::usleep(2);
        QVERIFY(CommercialDocument::fromJson(stored).variations[0].id != first);
        // A stored id must come back digit for digit and as a JSON number. toInteger gives 0 for
        // text, so an id written as a string would fail here too, and the final 1 would show up
        // any rounding.
        QCOMPARE(CommercialDocument::fromJson(documentWithVariation(QJsonObject{{"id", 1700000000000001LL}}))
                     .variations[0]
                     .toJson()["id"]
                     .toInteger(),
                 1700000000000001LL);
    }

    // Two entries are duplicates when role, comment and minute agree after tidying. The first two
    // qualify: the role differs in case and blanks, the comment in case and spacing, and
    // 11:15:59+01:00 is 10:15:59Z, the same minute as 10:15:05Z. The third comes one second after
    // that but falls in minute 10:16, so it stays. Four stored entries leave three.
    void journalDuplicates() {
        const QJsonArray journal{
            QJsonObject{{"role", "client"}, {"comment", "Go  ahead"}, {"created_at", "2026-05-01T10:15:05Z"}},
            QJsonObject{{"role", " Client "}, {"comment", "go ahead "}, {"created_at", "2026-05-01T11:15:59+01:00"}},
            QJsonObject{{"role", "client"}, {"comment", "go ahead"}, {"created_at", "2026-05-01T10:16:00Z"}},
            QJsonObject{
                {"role", "contractor"}, {"comment", "Revised"}, {"previous_revision", QJsonObject{{"add", "100"}}}}};
        CommercialDocument document = CommercialDocument::fromJson(
            documentWithVariation(QJsonObject{{"id", 1}, {"communication_journal", journal}}));
        // The duplicate is already gone from the model after reading, before anything is written.
        QCOMPARE(document.variations[0].communicationJournal.size(), 3);
        const QJsonArray written =
            document.toJson()["variations"].toArray()[0].toObject()["communication_journal"].toArray();
        QCOMPARE(written.size(), 3);
        // The order of the survivors is kept, which puts the contractor's entry at index 2, and
        // its nested revision map comes back whole.
        QCOMPARE(written[2].toObject()["previous_revision"].toObject(), (QJsonObject{{"add", "100"}}));
        // The earlier of the two duplicates survives with its double space intact: the tidied text
        // serves the comparison and is not stored.
        QCOMPARE(written[0].toObject()["comment"].toString(), QStringLiteral("Go  ahead"));
    }

    // Each nested record read from a stored map and written again: the defaults it gains, the
    // values it reads as text, and the keys it does not model kept.
    void nestedRecordDefaults_data() {
        // Names the key that holds the record inside a variation. Two values are handled apart by
        // nestedRecordDefaults: "financial_issue_log", which sits at the top of the document, and
        // "issue log items", which is a label for this table and not a stored key.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QJsonObject>("written");
        QTest::addColumn<QString>("newIdPattern"); // empty when the stored id is kept

        // Carries no "id", because a generated one cannot be known beforehand; the test takes it
        // out of the record before comparing.
        const QJsonObject defaultItem{
            {"category", "Other"}, {"description", ""}, {"quantity", "1"}, {"unit", "item"}, {"rate", ""}};
        // An empty map still counts as a record and gains every default, unlike an element that is
        // no map. The new id is text of at least sixteen digits.
        QTest::newRow("breakdown item, empty") << "breakdown_items" << QJsonObject{} << defaultItem << "^\\d{16,}$";
        // A null counts as missing, so the category falls back to "Other". Numbers become text (7
        // to "7", 2.5 to "2.5"), and the unmodelled "note" survives the round trip.
        QTest::newRow("breakdown item, nulls, numbers and an extra key")
            << "breakdown_items"
            << QJsonObject{{"id", 7}, {"category", QJsonValue::Null}, {"quantity", 2.5}, {"rate", 12}, {"note", "x"}}
            << QJsonObject{{"id", "7"},      {"category", "Other"}, {"description", ""}, {"quantity", "2.5"},
                           {"unit", "item"}, {"rate", "12"},        {"note", "x"}}
            << "";

        // Attachments gain no id, so their rows leave the pattern empty. A missing upload time
        // becomes the start of the Unix epoch, not an empty text.
        const QJsonObject defaultFile{{"file_name", "Supporting document"},
                                      {"storage_path", ""},
                                      {"content_type", "application/octet-stream"},
                                      {"uploaded_at", "1970-01-01T00:00:00.000Z"}};
        // The three attachment lists of a line share one set of defaults, so each is tried with
        // the same empty record.
        for (const char *list :
             {"breakdown_attachments", "external_breakdown_attachments", "approval_evidence_attachments"}) {
            QTest::addRow("%s, empty", list) << list << QJsonObject{} << defaultFile << "";
        }
        // A time that cannot be read, here "yesterday", falls back to the epoch like a missing
        // one; the document stays readable and the other keys keep their values.
        QJsonObject unreadableTime = defaultFile;
        unreadableTime.insert("file_name", "quote.pdf");
        QTest::newRow("attachment, unreadable time")
            << "breakdown_attachments" << QJsonObject{{"file_name", "quote.pdf"}, {"uploaded_at", "yesterday"}}
            << unreadableTime << "";
        // The stored text has microseconds and an offset. A QDateTime holds milliseconds, so
        // writing the time back from one would turn .123456 into .123; the row demands the
        // original text.
        QTest::newRow("attachment, a time with an offset is kept as stored")
            << "breakdown_attachments"
            << QJsonObject{{"storage_path", "p1/v1/a.pdf"}, {"uploaded_at", "2026-03-01T10:00:00.123456+01:00"}}
            << QJsonObject{{"file_name", "Supporting document"},
                           {"storage_path", "p1/v1/a.pdf"},
                           {"content_type", "application/octet-stream"},
                           {"uploaded_at", "2026-03-01T10:00:00.123456+01:00"}}
            << "";

        // Lacks an id for the same reason as the breakdown item; here the generated one is the
        // digits with "allocation-" in front.
        const QJsonObject defaultShare{{"cvr_line_id", ""},          {"cvr_section_id", ""}, {"cvr_section_name", ""},
                                       {"cvr_line_description", ""}, {"amount", ""},         {"value_only", false}};
        QTest::newRow("CVR allocation, empty")
            << "cvr_allocations" << QJsonObject{} << defaultShare << "^allocation-\\d{16,}$";
        // The flag stays false although the stored value is the text "true": text is not taken as
        // a boolean. The amount shows the opposite leniency, with the number 150 read as "150".
        QJsonObject textTrue = defaultShare;
        textTrue.insert("id", "a1");
        textTrue.insert("amount", "150");
        QTest::newRow("CVR allocation, only a stored true is value-only")
            << "cvr_allocations" << QJsonObject{{"id", "a1"}, {"amount", 150}, {"value_only", "true"}} << textTrue
            << "";
        // The row above already holds its own copy, so changing the object here affects the next
        // row alone.
        textTrue.insert("value_only", true);
        QTest::newRow("CVR allocation, value-only")
            << "cvr_allocations" << QJsonObject{{"id", "a1"}, {"amount", "150"}, {"value_only", true}} << textTrue
            << "";

        // Unlike breakdown items and allocations, an entry without an id keeps an empty one. The
        // empty pattern makes the test compare that id as part of the record.
        QTest::newRow("issue log entry, empty") << "financial_issue_log" << QJsonObject{}
                                                << QJsonObject{{"id", ""},
                                                               {"link_label", "Financial statement review"},
                                                               {"issued_at", ""},
                                                               {"issued_by", "Contractor"},
                                                               {"issued_to", "Client"},
                                                               {"items", QJsonArray{}}}
                                                << "";
        // "items" holding text is replaced by an empty list, while the entry around it and its
        // stored "issued_by" are kept.
        QTest::newRow("issue log entry, items that are no list")
            << "financial_issue_log"
            << QJsonObject{{"id", "r1"}, {"issued_by", "Ann"}, {"items", "x"}, {"link_label", QJsonValue::Null}}
            << QJsonObject{{"id", "r1"},
                           {"link_label", "Financial statement review"},
                           {"issued_at", ""},
                           {"issued_by", "Ann"},
                           {"issued_to", "Client"},
                           {"items", QJsonArray{}}}
            << "";
        // The line id defaults to the number 0, whereas the other fields default to empty text.
        QJsonObject emptyItem{{"line_id", 0}};
        for (const char *key :
             {"section", "item", "description", "requested_by", "requested_date", "bq_ref", "omit", "add", "status",
              "client_status", "client_responded_at", "contractor_comment", "contractor_updated_at"}) {
            emptyItem.insert(key, "");
        }
        QTest::newRow("issue log item, empty") << "issue log items" << QJsonObject{} << emptyItem << "";
        QJsonObject sentItem = emptyItem;
        sentItem.insert("line_id", 42);
        sentItem.insert("add", "1,000");
        sentItem.insert("status", "agreed"); // a copy of the line as sent: not re-read as a status
        QTest::newRow("issue log item, a copy as sent")
            << "issue log items" << QJsonObject{{"line_id", 42}, {"add", "1,000"}, {"status", "agreed"}} << sentItem
            << "";
    }
    // Puts the stored record where its list belongs, reads and writes the whole document once,
    // then fetches the record from the same place. The two chains of conditions must stay in step,
    // or a row would look in the wrong list.
    void nestedRecordDefaults() {
        QFETCH(QString, list);
        QFETCH(QJsonObject, stored);
        QFETCH(QJsonObject, written);
        QFETCH(QString, newIdPattern);

        QJsonObject document;
        if (list == "financial_issue_log") {
            // The second element is of the wrong kind and must vanish; the size check below relies
            // on it.
            document = QJsonObject{{"financial_issue_log", QJsonArray{stored, "not a map"}}};
        } else if (list == "issue log items") {
            // The items need an entry around them. That entry holds nothing else, so its own
            // defaults do not matter here.
            document = QJsonObject{{"financial_issue_log", QJsonArray{QJsonObject{{"items", QJsonArray{stored, 3}}}}}};
        } else {
            document = documentWithVariation(QJsonObject{{"id", 1}, {list, QJsonArray{stored, "not a map"}}});
        }
        const QJsonObject out = CommercialDocument::fromJson(document).toJson();
        QJsonArray records;
        if (list == "financial_issue_log") {
            records = out["financial_issue_log"].toArray();
        } else if (list == "issue log items") {
            records = out["financial_issue_log"].toArray()[0].toObject()["items"].toArray();
        } else {
            records = out["variations"].toArray()[0].toObject()[list].toArray();
        }
        // One record is left, so the stray neighbour was dropped and the record under test was
        // not.
        QCOMPARE(records.size(), 1);
        QJsonObject record = records[0].toObject();
        if (!newIdPattern.isEmpty()) {
            // take removes the id as it reads it. Without that, the comparison below would fail on
            // an id that the expected record does not have.
            QVERIFY2(QRegularExpression(newIdPattern).match(record.take("id").toString()).hasMatch(),
                     qPrintable(QJsonDocument(record).toJson()));
        }
        // Compares whole objects, so a key too many fails just as a missing or wrong one does.
        QCOMPARE(record, written);
    }

    void kindsTheFormatInsistsOn_data() {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<bool>("readable");
        // Kinds are checked per key: "add" must be text, so 450 is refused, whereas a breakdown
        // item's quantity may be a number.
        QTest::newRow("a number where money text is required")
            << documentWithVariation(QJsonObject{{"add", 450}}) << false;
        // A line's id must be a whole number, so "7" and 1.5 are both refused. Breakdown items
        // differ: their ids are text, and a number is accepted and converted.
        QTest::newRow("a text id") << documentWithVariation(QJsonObject{{"id", "7"}}) << false;
        QTest::newRow("a fractional id") << documentWithVariation(QJsonObject{{"id", 1.5}}) << false;
        // A list inside a line is strict: text in its place makes the whole document unreadable.
        // The last row shows that the top-level lists named there are not.
        QTest::newRow("allocations that are no list")
            << documentWithVariation(QJsonObject{{"cvr_allocations", "none"}}) << false;
        QTest::newRow("vat as a number") << QJsonObject{{"vat_rate", 20}} << false;
        QTest::newRow("a journal text as a number")
            << documentWithVariation(QJsonObject{{"communication_journal", QJsonArray{QJsonObject{{"comment", 1}}}}})
            << false;
        // Trade and statement id accept a number or a boolean, and a null "add" passes because
        // null counts as missing and not as a wrong kind.
        QTest::newRow("loose keys take any value")
            << documentWithVariation(
                   QJsonObject{{"cost_trade", 5}, {"financial_statement_id", true}, {"add", QJsonValue::Null}})
            << true;
        QTest::newRow("an issue log text as a number")
            << QJsonObject{{"financial_issue_log", QJsonArray{QJsonObject{{"issued_to", 5}}}}} << false;
        QTest::newRow("an issue log item's line id as text")
            << QJsonObject{{"financial_issue_log",
                            QJsonArray{QJsonObject{{"items", QJsonArray{QJsonObject{{"line_id", "42"}}}}}}}}
            << false;
        QTest::newRow("an issue log item's money as a number")
            << QJsonObject{{"financial_issue_log",
                            QJsonArray{QJsonObject{{"items", QJsonArray{QJsonObject{{"add", 10}}}}}}}}
            << false;
        QTest::newRow("breakdown items that are no list")
            << documentWithVariation(QJsonObject{{"breakdown_items", QJsonObject{}}}) << false;
        // The counterpart of the strict lists inside a line: at the top of the document 5 or "x"
        // in place of these lists reads as empty.
        QTest::newRow("lists that are no list read as empty")
            << QJsonObject{{"variations", 5}, {"financial_issue_log", "x"}} << true;
    }
    void kindsTheFormatInsistsOn() {
        QFETCH(QJsonObject, document);
        QFETCH(bool, readable);
        // Stays true unless the reader throws. Just CommercialFormatError counts as a refusal;
        // another exception is not caught here.
        bool read = true;
        try {
            CommercialDocument::fromJson(document);
        } catch (const CommercialFormatError &error) {
            read = false;
            // The message must open with this sentence whichever key was at fault.
            QVERIFY(error.message().startsWith("This Financial Statement could not be read"));
        }
        QCOMPARE(read, readable);
    }

    // "contractor_reviewed_at" says that the contractor has seen the client's answer, so it is
    // tied to that answer's time. The test saves once with the answer unchanged and once with a
    // later one.
    void aSaveKeepsTheSeenMarkOnlyForTheAnswerSeen() {
        const QJsonObject stored =
            QJsonObject{{"__pellorin_read_revision", "2026-12-16T09:00:00.123456+00:00"},
                        {"variations", QJsonArray{QJsonObject{{"id", 1},
                                                              {"client_responded_at", "2026-05-01T10:00:00Z"},
                                                              {"contractor_reviewed_at", "2026-05-02T08:00:00Z"},
                                                              {"source_action_id", "  "},
                                                              {"unknown_key", "dropped"}}}}};
        CommercialDocument document = CommercialDocument::fromJson(stored);
        QJsonObject line = document.toJson()["variations"].toArray()[0].toObject();
        // The answer of 1 May is still the one the mark of 2 May was made for, so the mark is
        // written.
        QCOMPARE(line["contractor_reviewed_at"].toString(), QStringLiteral("2026-05-02T08:00:00Z"));
        // A "source_action_id" of blanks is left out, not written as empty text. An unmodelled key
        // directly on a line is dropped, in contrast to one on a breakdown item.
        QVERIFY(!line.contains("source_action_id") && !line.contains("unknown_key"));
        // The revision text comes back exactly, microseconds and +00:00 included.
        QCOMPARE(document.toJson()["__pellorin_read_revision"].toString(),
                 stored["__pellorin_read_revision"].toString());

        // The answer now dates from 1 June, after the review of 2 May. The stored mark would
        // wrongly call it seen, so the next write leaves the key out.
        document.variations[0].clientRespondedAt = QStringLiteral("2026-06-01T10:00:00Z");
        line = document.toJson()["variations"].toArray()[0].toObject();
        QVERIFY(!line.contains("contractor_reviewed_at"));
    }

    void theWrittenDocument() {
        CommercialDocument document = CommercialDocument::fromJson(
            QJsonObject{{"valuation_invoice_entries", QJsonArray{QJsonObject{{"id", 1}, {"value", "1,000 - 250"}},
                                                                 QJsonObject{{"id", 2}, {"value", "2 x 100"}}}},
                        {"procurement_excluded_trades", QJsonArray{"roofing", "groundworks"}},
                        {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}, {"kept", true}}}}});
        const QJsonObject written = document.toJson();
        // No read revision was stored, and the key is then absent, not written as null or empty.
        QVERIFY(!written.contains("__pellorin_read_revision"));
        // The total works out each entry's money text and is written as a number: "1,000 - 250"
        // gives 750, "2 x 100" gives 200, together 950.
        QCOMPARE(written["current_valuation_net_invoiced"].toDouble(), 950.0);
        QCOMPARE(written["valuation_invoice_entries"].toArray()[1].toObject()["description"].toString(),
                 QStringLiteral("Valuation 2"));
        // Trades are written in alphabetical order, not in the order stored.
        QCOMPARE(written["procurement_excluded_trades"].toArray(), (QJsonArray{"groundworks", "roofing"}));
        QCOMPARE(written["cvr_records"].toArray(), (QJsonArray{QJsonObject{{"id", "cvr-1"}, {"kept", true}}}));
        QVERIFY(!written.contains("document_defaults"));
    }

    // Keys read tolerantly or through a neighbour's reader, and what the written document holds.
    void readingThroughNeighbourReaders() {
        // Mixes stored values of unexpected kinds with entries that should be skipped, then checks
        // the model first and the written document after it.
        CommercialDocument document = CommercialDocument::fromJson(QJsonObject{
            {"current_valuation", 5000},
            {"financial_statements",
             QJsonArray{
                 QJsonObject{{"id", "main-works"}, {"name", "Main"}, {"authorised_value", "12,000"}, {"extra", 1}},
                 "not a map"}},
            {"procurement_schedule",
             QJsonArray{QJsonObject{{"id", "p1"}, {"trade", "Roofing"}}, QJsonObject{{"id", "p2"}, {"trade", "  "}}}},
            {"procurement_excluded_trades", QJsonArray{"M & E", " m and e ", "", "Roofing"}},
            {"document_defaults", QJsonObject{{"showTradeKey", "yes"}}},
            {"unknown_top_level", "dropped"},
            {"variations", QJsonArray{QJsonObject{{"id", 1}, {"cost_trade", 12}, {"eot_requested_days", 3.5}}}}});
        QCOMPARE(document.variations[0].costTrade, QStringLiteral("12"));
        QCOMPARE(document.variations[0].eotRequestedDays, QStringLiteral("3.5"));
        QCOMPARE(document.valuationEntries.size(), 1);
        QCOMPARE(document.valuationEntries[0].description, QStringLiteral("Valuation 1"));
        // The older valuation may be a number, unlike "vat_rate": 5000 becomes an entry with the
        // text "5000".
        QCOMPARE(document.valuationEntries[0].value, QStringLiteral("5000"));
        QCOMPARE(document.valuationEntries[0].workPackage, QStringLiteral("main-works"));
        // A defaults map that cannot be read, here with the text "yes" for its one key, leaves the
        // field unset, and the key is then missing from the written document too.
        QVERIFY(!document.documentDefaults);
        // The second schedule entry has a trade of blanks and is dropped, although it has an id.
        QCOMPARE(document.procurementSchedule.size(), 1);

        const QJsonObject written = document.toJson();
        // The older key is not written again. Its value lives on in the valuation entry, which the
        // net total of 5000 below counts.
        QVERIFY(!written.contains("current_valuation") && !written.contains("unknown_top_level"));
        QCOMPARE(written["current_valuation_net_invoiced"].toDouble(), 5000.0);
        // Statements are rebuilt from known fields: "12,000" becomes the number 12000, "source" is
        // added as "custom", "extra" disappears and the element that is no map is skipped.
        QCOMPARE(written["financial_statements"].toArray(),
                 (QJsonArray{QJsonObject{
                     {"id", "main-works"}, {"name", "Main"}, {"authorised_value", 12000}, {"source", "custom"}}}));
        // Trade names are trimmed, put in lower case and have "&" read as "and", so "M & E" and "
        // m and e " become one entry. The empty name is dropped.
        QCOMPARE(written["procurement_excluded_trades"].toArray(), (QJsonArray{"m and e", "roofing"}));
        QCOMPARE(written["procurement_schedule"].toArray().size(), 1);
        QVERIFY(!written.contains("document_defaults"));

        // Readable defaults come back as the full set the title block writes.
        const QJsonObject withDefaults =
            CommercialDocument::fromJson(QJsonObject{{"document_defaults", QJsonObject{{"companyName", "Quay Ltd"}}}})
                .toJson();
        QCOMPARE(withDefaults["document_defaults"].toObject()["companyName"].toString(), QStringLiteral("Quay Ltd"));
        QVERIFY(withDefaults["document_defaults"].toObject().contains("pageSize"));
    }

    // These records are carried along as they are, so the sample has a fraction, a null, a boolean
    // and nested maps; dropping the null or converting a number would show.
    void cvrRecordsPassThroughUnchanged() {
        const QJsonArray records{
            QJsonObject{{"id", "cvr-1"},
                        {"lines", QJsonArray{QJsonObject{{"budget", 1250.5}, {"note", QJsonValue::Null}}}},
                        {"closed", true},
                        {"margins", QJsonObject{{"target", 12}}}}};
        const QJsonObject written = CommercialDocument::fromJson(QJsonObject{{"cvr_records", records}}).toJson();
        QCOMPARE(canonicalJson(written["cvr_records"]), canonicalJson(QJsonValue(records)));
    }

    void newRecordsMadeInOneMicrosecondGetDistinctIds() {
        // A blank document starts with one provisional sum and one variation, made one right after
        // the other.
        const CommercialDocument blank = CommercialDocument::blank();
        QCOMPARE(blank.provisionalSums.size(), 1);
        QCOMPARE(blank.variations.size(), 1);
        QCOMPARE(blank.provisionalSums[0].unit, QStringLiteral("P Sum"));
        QCOMPARE(blank.variations[0].quantity, QStringLiteral("1"));
        QVERIFY(!blank.hasReadMarker);
        const QList<CommercialLine> lines = blank.allLines();
        // The two lines belong to different lists, so ids must be distinct across the document and
        // not just within a list.
        QVERIFY(lines[0].id != lines[1].id);

        // Each list has two records without ids, read in one call with no pause between them. A
        // bare clock reading could repeat here.
        const CommercialDocument read = CommercialDocument::fromJson(
            QJsonObject{{"variations", QJsonArray{QJsonObject{{"item", "1"}}, QJsonObject{{"item", "2"}}}},
                        {"valuation_invoice_entries", QJsonArray{QJsonObject{}, QJsonObject{}}}});
        QVERIFY(read.variations[0].id != read.variations[1].id);
        QVERIFY(read.valuationEntries[0].id != read.valuationEntries[1].id);
        QVERIFY(CommercialBreakdownItem::blank().id != CommercialBreakdownItem::blank().id);
    }

    // Writing has a side effect: toJson removes duplicates from the model's own journal as well as
    // from its output. A position or reference taken in the journal before a save may not hold
    // after it.
    void writingALineDropsJournalDuplicatesFromTheModel() {
        CommercialDocument document = CommercialDocument::fromJson(documentWithVariation(QJsonObject{{"id", 1}}));
        CommercialJournalEntry entry;
        entry.comment = QStringLiteral("Go ahead");
        entry.createdAt = QStringLiteral("2026-05-01T10:15:05Z");
        CommercialJournalEntry again = entry;
        again.comment = QStringLiteral(" go   AHEAD");
        // 35 seconds after the first entry but in the same minute, and the comment differs just in
        // case and spacing.
        again.createdAt = QStringLiteral("2026-05-01T10:15:40Z");
        // Assigned straight to the model, so the removal done while reading has no part in this.
        document.variations[0].communicationJournal = {entry, again};
        const QJsonArray written =
            document.toJson()["variations"].toArray()[0].toObject()["communication_journal"].toArray();
        QCOMPARE(written.size(), 1);
        QCOMPARE(document.variations[0].communicationJournal.size(), 1);
    }
};

} // namespace

// The class is declared in a source file, so the moc output included below has to supply its
// meta-object, through which Qt Test finds the slots.
PELLORIN_TEST_MAIN(TestCommercialDocument)
#include "test_commercial_document.moc"
