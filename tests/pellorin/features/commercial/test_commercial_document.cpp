// The commercial document as the statement screen reads and writes it: defaults and legacy keys,
// journal duplicates, kinds the format insists on, and what a save keeps of other writers' marks.

#include "features/commercial/domain/commercial_document.h"

#include <QJsonArray>
#include <QThread>

#include "test_registry.h"

using namespace pellorin;

namespace {

QJsonObject documentWithVariation(const QJsonObject &line) { return QJsonObject{{"variations", QJsonArray{line}}}; }

class TestCommercialDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingDefaultsAndLegacyKeys() {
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
        QCOMPARE(document.vatRate, QStringLiteral("20"));
        QVERIFY(!document.hasReadMarker);
        QCOMPARE(document.valuationEntries.size(), 1);
        QCOMPARE(document.valuationEntries[0].description, QStringLiteral("Valuation 1"));
        QCOMPARE(document.valuationEntries[0].value, QStringLiteral("12,500"));
        QCOMPARE(document.valuationEntries[0].workPackage, QStringLiteral("main-works"));
        QCOMPARE(document.provisionalSums.size(), 0);
        QCOMPARE(document.variations.size(), 2);
        const CommercialLine &first = document.variations[0];
        QCOMPARE(first.status, QStringLiteral("Approved"));
        QCOMPARE(first.clientStatus, QStringLiteral("Approved"));
        QCOMPARE(first.eotRequestedDays, QStringLiteral("3"));
        QCOMPARE(first.eotAgreedDays, QStringLiteral("2"));
        QCOMPARE(first.photoUrls, (QStringList{"a.jpg", "4"}));
        const CommercialLine &second = document.variations[1];
        QCOMPARE(second.status, QStringLiteral("Pending"));
        QCOMPARE(second.photoUrls, QStringList{"b.jpg"});
        QCOMPARE(second.communicationJournal.size(), 1);
        QCOMPARE(second.communicationJournal[0].role, QStringLiteral("client"));
        QCOMPARE(second.communicationJournal[0].createdAt, QStringLiteral("2026-01-01T10:00:00Z"));
    }

    void aLineWithoutIdGetsANewOneAtEachRead() {
        const QJsonObject stored = documentWithVariation(QJsonObject{{"item", "1"}});
        const qint64 first = CommercialDocument::fromJson(stored).variations[0].id;
        QThread::usleep(2);
        QVERIFY(CommercialDocument::fromJson(stored).variations[0].id != first);
        QCOMPARE(CommercialDocument::fromJson(documentWithVariation(QJsonObject{{"id", 1700000000000001LL}}))
                     .variations[0]
                     .toJson()["id"]
                     .toInteger(),
                 1700000000000001LL);
    }

    void journalDuplicates() {
        const QJsonArray journal{
            QJsonObject{{"role", "client"}, {"comment", "Go  ahead"}, {"created_at", "2026-05-01T10:15:05Z"}},
            QJsonObject{{"role", " Client "}, {"comment", "go ahead "}, {"created_at", "2026-05-01T11:15:59+01:00"}},
            QJsonObject{{"role", "client"}, {"comment", "go ahead"}, {"created_at", "2026-05-01T10:16:00Z"}},
            QJsonObject{
                {"role", "contractor"}, {"comment", "Revised"}, {"previous_revision", QJsonObject{{"add", "100"}}}}};
        const CommercialDocument document = CommercialDocument::fromJson(
            documentWithVariation(QJsonObject{{"id", 1}, {"communication_journal", journal}}));
        QCOMPARE(document.variations[0].communicationJournal.size(), 3);
        const QJsonArray written =
            document.toJson()["variations"].toArray()[0].toObject()["communication_journal"].toArray();
        QCOMPARE(written.size(), 3);
        QCOMPARE(written[2].toObject()["previous_revision"].toObject(), (QJsonObject{{"add", "100"}}));
        QCOMPARE(written[0].toObject()["comment"].toString(), QStringLiteral("Go  ahead"));
    }

    void kindsTheFormatInsistsOn_data() {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a number where money text is required")
            << documentWithVariation(QJsonObject{{"add", 450}}) << false;
        QTest::newRow("a text id") << documentWithVariation(QJsonObject{{"id", "7"}}) << false;
        QTest::newRow("a fractional id") << documentWithVariation(QJsonObject{{"id", 1.5}}) << false;
        QTest::newRow("allocations that are no list")
            << documentWithVariation(QJsonObject{{"cvr_allocations", "none"}}) << false;
        QTest::newRow("vat as a number") << QJsonObject{{"vat_rate", 20}} << false;
        QTest::newRow("a journal text as a number")
            << documentWithVariation(QJsonObject{{"communication_journal", QJsonArray{QJsonObject{{"comment", 1}}}}})
            << false;
        QTest::newRow("loose keys take any value")
            << documentWithVariation(
                   QJsonObject{{"cost_trade", 5}, {"financial_statement_id", true}, {"add", QJsonValue::Null}})
            << true;
        QTest::newRow("lists that are no list read as empty")
            << QJsonObject{{"variations", 5}, {"financial_issue_log", "x"}} << true;
    }
    void kindsTheFormatInsistsOn() {
        QFETCH(QJsonObject, document);
        QFETCH(bool, readable);
        bool read = true;
        try {
            CommercialDocument::fromJson(document);
        } catch (const CommercialFormatError &error) {
            read = false;
            QVERIFY(error.message().startsWith("This Financial Statement could not be read"));
        }
        QCOMPARE(read, readable);
    }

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
        QCOMPARE(line["contractor_reviewed_at"].toString(), QStringLiteral("2026-05-02T08:00:00Z"));
        QVERIFY(!line.contains("source_action_id") && !line.contains("unknown_key"));
        QCOMPARE(document.toJson()["__pellorin_read_revision"].toString(),
                 stored["__pellorin_read_revision"].toString());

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
        QVERIFY(!written.contains("__pellorin_read_revision"));
        QCOMPARE(written["current_valuation_net_invoiced"].toDouble(), 950.0);
        QCOMPARE(written["valuation_invoice_entries"].toArray()[1].toObject()["description"].toString(),
                 QStringLiteral("Valuation 2"));
        QCOMPARE(written["procurement_excluded_trades"].toArray(), (QJsonArray{"groundworks", "roofing"}));
        QCOMPARE(written["cvr_records"].toArray(), (QJsonArray{QJsonObject{{"id", "cvr-1"}, {"kept", true}}}));
        QVERIFY(!written.contains("document_defaults"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialDocument)
#include "test_commercial_document.moc"
