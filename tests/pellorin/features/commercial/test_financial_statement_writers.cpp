// The master programme's writes to a project's financial statements: recording an authorised
// statement and removing one, on the document and through the storage, and which statement each
// authorisation (LOI or PO) is kept as.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "fake_commercial_remote.h"
#include "model/commercial/data/financial_statement_writers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

// Makes the enum usable as a column type in the data tables. It has to stand at global scope,
// before the tests that fetch it.
Q_DECLARE_METATYPE(pellorin::AuthorisationKind)

namespace {

// Built through the model's own toJson, so the expected statements follow the stored form without
// spelling out its keys.
QJsonObject writerStatement(const QString &id, const QString &name, double value, const QString &source) {
    return ProjectFinancialStatement{id, name, value, source}.toJson();
}

// A document whose entries and lines name statements, with keys no writer here owns.
QJsonObject writerDocument(const QJsonArray &statements) {
    // In each list the first item names "loi-works". The others name another statement or, like
    // the string "not a line", are no object at all, and they must come through a removal
    // unchanged. The revision marker and the CVR records stand for content that these writers have
    // to leave alone.
    return QJsonObject{
        {"__pellorin_read_revision", "2026-12-16T09:00:00.123456+00:00"},
        {"financial_statements", statements},
        {"valuation_invoice_entries",
         QJsonArray{QJsonObject{{"id", 1}, {"work_package", "loi-works"}, {"value", "100"}},
                    QJsonObject{{"id", 2}, {"work_package", "other"}}}},
        {"provisional_sums", QJsonArray{QJsonObject{{"id", 3}, {"financial_statement_id", "loi-works"}}, "not a line"}},
        {"variations", QJsonArray{QJsonObject{{"id", 4}, {"financial_statement_id", "loi-works"}, {"add", "5"}},
                                  QJsonObject{{"id", 5}, {"financial_statement_id", "main-works"}}}},
        {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}}}}};
}

// `document` with what named `from` naming `to` instead.
QJsonObject writerMoved(QJsonObject document, const QString &to) {
    // Writes out the expected references by hand, replacing the first item of each list. toArray
    // returns a copy, so each changed array has to be put back into the document.
    QJsonArray entries = document["valuation_invoice_entries"].toArray();
    entries[0] = QJsonObject{{"id", 1}, {"work_package", to}, {"value", "100"}};
    document["valuation_invoice_entries"] = entries;
    QJsonArray sums = document["provisional_sums"].toArray();
    sums[0] = QJsonObject{{"id", 3}, {"financial_statement_id", to}};
    document["provisional_sums"] = sums;
    QJsonArray lines = document["variations"].toArray();
    lines[0] = QJsonObject{{"id", 4}, {"financial_statement_id", to}, {"add", "5"}};
    document["variations"] = lines;
    return document;
}

// Gives the compact JSON text in which a cached copy is kept in the memory store.
QString writerText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The pure functions on a document come first, with each outcome given as JSON. The later slots
// run the same writes through a storage over a fake remote, and check what was saved or that
// nothing was.
class TestFinancialStatementWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row records the same "main-works" statement over a different list. A match by id is
    // replaced where it stands, and a new statement goes to the end.
    void recordingAStatement_data() {
        QTest::addColumn<QJsonObject>("before");
        QTest::addColumn<QJsonArray>("after");
        const QJsonObject loi = writerStatement("loi-works", "LOI works", 5000, "loi");
        const QJsonObject po = writerStatement("main-works", "Main works", 180000, "po");
        QTest::newRow("added to a document without statements") << writerDocument({}) << QJsonArray{po};
        // "Phase 2 works" survives as the name while the value goes from 100 to 180000 and the
        // source from "custom" to "po". The extra "note" disappears because the item is replaced
        // and not merged.
        QTest::newRow("a stored name is kept, the rest replaced")
            << writerDocument({loi, QJsonObject{{"id", "main-works"},
                                                {"name", "Phase 2 works"},
                                                {"authorised_value", 100},
                                                {"source", "custom"},
                                                {"note", "replaced"}}})
            << QJsonArray{loi, writerStatement("main-works", "Phase 2 works", 180000, "po")};
        // A name of spaces counts as no name, so there is nothing to keep.
        QTest::newRow("a blank stored name takes the new one")
            << writerDocument({QJsonObject{{"id", "main-works"}, {"name", "  "}}}) << QJsonArray{po};
        // The second item with the same id stays as it was, name "Two" included.
        QTest::newRow("only the first of a repeated id is replaced")
            << writerDocument({QJsonObject{{"id", "main-works"}}, QJsonObject{{"id", "main-works"}, {"name", "Two"}}})
            << QJsonArray{po, QJsonObject{{"id", "main-works"}, {"name", "Two"}}};
        // The number and the string vanish from the list, and the new statement follows the one
        // real item left.
        QTest::newRow("items that are no statement are dropped")
            << writerDocument({7, "x", loi}) << QJsonArray{loi, po};
    }
    void recordingAStatement() {
        QFETCH(QJsonObject, before);
        QFETCH(QJsonArray, after);
        const QJsonObject written =
            withFinancialStatement(before, ProjectFinancialStatement{"main-works", "Main works", 180000, "po"});
        QCOMPARE(written["financial_statements"].toArray(), after);
        QJsonObject rest = written;
        rest.remove("financial_statements");
        // The same key is taken out of both sides, so the comparison covers the rest of the
        // document. The fetched value is a local copy that may be changed.
        before.remove("financial_statements");
        QCOMPARE(rest, before); // the marker, lines, entries and CVR records as they were
    }

    // Each row removes "loi-works". What pointed to it moves to the first remaining statement with
    // a usable id, or is emptied when there is none.
    void removingAStatement_data() {
        QTest::addColumn<QJsonObject>("before");
        QTest::addColumn<QJsonObject>("after");
        const QJsonObject loi{{"id", "loi-works"}, {"name", "LOI works"}};
        const QJsonObject main{{"id", "main-works"}, {"name", "Main works"}};
        const QJsonObject blank{{"id", ""}, {"name", "No id"}};
        QJsonObject moved = writerMoved(writerDocument({main}), "main-works");
        QTest::newRow("moves to the remaining statement") << writerDocument({loi, main}) << moved;
        // With no statement left, the references become empty strings; the keys stay in place.
        moved = writerMoved(writerDocument({}), "");
        QTest::newRow("the only statement: references emptied") << writerDocument({loi}) << moved;
        // The blank id and the number 3 cannot take over the references, so these go to
        // "main-works". Both stay in the list, while the two copies of "loi-works" are removed.
        // Recording differs here, as it drops items that are no statement.
        moved = writerMoved(writerDocument({blank, 3, main}), "main-works");
        QTest::newRow("the first remaining statement with an id")
            << writerDocument({blank, loi, 3, main, loi}) << moved;
        // The list itself does not change in this case, but the document does, because the entries
        // and lines still named the removed statement.
        moved = writerMoved(writerDocument({main}), "main-works");
        QTest::newRow("references to a statement no longer stored move too") << writerDocument({main}) << moved;
        // The lists that were missing stay missing: the expected document has no empty
        // "financial_statements" added to it.
        const QJsonObject bare{{"variations", QJsonArray{QJsonObject{{"financial_statement_id", "loi-works"}}}}};
        QTest::newRow("a document without statements")
            << bare << QJsonObject{{"variations", QJsonArray{QJsonObject{{"financial_statement_id", ""}}}}};
    }
    void removingAStatement() {
        QFETCH(QJsonObject, before);
        QFETCH(QJsonObject, after);
        QCOMPARE(withoutFinancialStatement(before, "loi-works"), after);
    }

    // Starts from a remote without rows and a store without a copy, so recording a statement must
    // first make a document and then insert its row.
    void aDocumentMadeForTheWriter() {
        const auto remote = std::make_shared<FakeCommercialRemote>();
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        const QString revision = async::waitForTask(upsertMasterProgrammeFinancialStatement(
            storage, "p1", ProjectFinancialStatement{"loi-works", "LOI works", 5000, "loi"}));
        // The write returns the revision of what it saved. The literal holds as long as the fake
        // remote gives this value for a first write.
        QCOMPARE(revision, QStringLiteral("2026-12-16T10:00:00.000001+00:00"));
        QCOMPARE(remote->rows.size(), 1);
        // The whole object is compared, so it fixes the defaults of a new document, a VAT rate of
        // "20" and empty lists. A read marker left in the saved JSON would fail the test.
        QCOMPARE(remote->rows[0].toObject()["statement_json"].toObject(),
                 (QJsonObject{
                     {"vat_rate", "20"},
                     {"valuation_invoice_entries", QJsonArray{}},
                     {"provisional_sums", QJsonArray{}},
                     {"variations", QJsonArray{}},
                     {"financial_issue_log", QJsonArray{}},
                     {"financial_statements", QJsonArray{writerStatement("loi-works", "LOI works", 5000, "loi")}}}));
    }

    // Which statement each authorisation is kept as, and what recording it writes for a project
    // without a commercial document yet.
    void authorisationsAsStatements_data() {
        QTest::addColumn<AuthorisationKind>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QJsonObject>("recorded");
        // The value has a fraction, so the test would notice rounding to whole pounds on the way
        // to the stored JSON.
        QTest::newRow("letter of intent") << AuthorisationKind::letterOfIntent << 12500.5
                                          << writerStatement("loi-works", "LOI works", 12500.5, "loi");
        QTest::newRow("purchase order") << AuthorisationKind::purchaseOrder << 180000.0
                                        << writerStatement("main-works", "Main works", 180000, "po");
    }
    void authorisationsAsStatements() {
        QFETCH(AuthorisationKind, kind);
        QFETCH(double, value);
        QFETCH(QJsonObject, recorded);
        QCOMPARE(authorisationStatement(kind, value).toJson(), recorded);
        // The id on its own and the id within the statement have to agree, or a statement recorded
        // under one could not be found by the other.
        QCOMPARE(authorisationStatementId(kind), recorded["id"].toString());

        const auto remote = std::make_shared<FakeCommercialRemote>();
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        // Waiting finishes the write before the rows are read, and an error in the task would
        // surface here. The returned value is not needed.
        async::waitForTask(recordAuthorisationStatement(storage, "p1", kind, value));
        QCOMPARE(remote->rows.size(), 1);
        QCOMPARE(remote->rows[0].toObject()["statement_json"].toObject()["financial_statements"].toArray(),
                 QJsonArray{recorded});
    }

    // A null storage must end in an AppError when the task is waited for, for recording and for
    // removing alike, and not in a null access.
    void authorisationsNeedABackend() {
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(recordAuthorisationStatement(
                                               nullptr, "p1", AuthorisationKind::purchaseOrder, 1)));
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(removeAuthorisationStatement(
                                               nullptr, "p1", AuthorisationKind::letterOfIntent)));
    }

    // The removal saves nothing when there is nothing to change; it never reads the device's copy
    // in place of the server's.
    void aRemovalThatSavesNothing_data() {
        // A null "cached" text means that the device holds no copy. "fails" says whether the
        // removal throws; when it does not, it must return an empty revision.
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QString>("cached");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("fails");
        const QJsonObject unrelated{{"financial_statements", QJsonArray{QJsonObject{{"id", "main-works"}}}}};
        QTest::newRow("no row, no copy") << QJsonArray{} << QString() << false << false;
        QTest::newRow("a row without a document")
            << QJsonArray{QJsonObject{{"project_id", "p1"}, {"statement_json", QJsonValue::Null}}} << QString() << false
            << false;
        // The text is valid JSON but an array, so it cannot serve as a document and counts as
        // nothing to change.
        QTest::newRow("a copy that is no document") << QJsonArray{} << "[1]" << false << false;
        // The row has a real document, but neither its list nor a reference names "loi-works", so
        // saving it would only make a new revision without a change.
        QTest::newRow("nothing names the statement")
            << QJsonArray{QJsonObject{{"project_id", "p1"}, {"statement_json", unrelated}, {"updated_at", "r1"}}}
            << QString() << false << false;
        // The copy does name the statement, so a removal that fell back on it would succeed. It
        // must fail instead, since writing from an old copy could undo newer changes on the
        // server.
        QTest::newRow("offline with a copy that names it")
            << QJsonArray{} << writerText(writerDocument({QJsonObject{{"id", "loi-works"}}})) << true << true;
    }
    void aRemovalThatSavesNothing() {
        QFETCH(QJsonArray, rows);
        QFETCH(QString, cached);
        QFETCH(bool, offline);
        QFETCH(bool, fails);
        const auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = rows;
        remote->offline = offline;
        CommercialMemoryStore memory;
        // Null and not merely empty is the sign for no copy, so an empty text could still be
        // tested as a stored one.
        if (!cached.isNull()) {
            // The key is made from the user and the project. It has to match the user of the fake
            // remote and the "p1" used below, or the storage would not find the copy.
            memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, "p1"), cached);
        }
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        bool failed = false;
        try {
            // In the offline row the wait throws before the comparison takes place; in the other
            // rows an empty optional reports that nothing was saved.
            QCOMPARE(async::waitForTask(removeFinancialStatementFromProjectJson(storage, "p1", "loi-works")),
                     std::nullopt);
        } catch (const std::exception &) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        // Checked after success and failure alike, so a removal that wrote first and threw
        // afterwards would be caught.
        QCOMPARE(remote->writes, 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestFinancialStatementWriters)
#include "test_financial_statement_writers.moc"
