// CVR records inside the commercial document: loading them, saving the open record of a statement
// and closing a period, all under the document's revision guard.

#include "async/wait_for.h"
#include "cvr_fake_commercial.h"
#include "features/cvr/data/cvr_storage.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

const QString storageProject = QStringLiteral("project-1");

// The line id is the mark by which the tests recognise a record after it has been stored. A closed
// record gets a fixed closing time, so nothing depends on the clock.
CvrRecord storedRecord(const QString &statement, bool closed, const QString &lineId) {
    CvrRecord record = CvrRecord::blank(statement);
    CvrCostLine line;
    line.id = lineId;
    line.description = lineId;
    line.originalBudget = 100;
    record.lines.append(line);
    if (closed) {
        record.closedAt = Instant::parse(QStringLiteral("2026-10-31T17:00:00Z"));
    }
    return record;
}

// Sums up each stored record as statement, first line id and, if it has a closing time, "/closed",
// for example "main-works/open1/closed". Order and number of records are thereby compared too.
QStringList lineIdsOf(const QJsonObject &document) {
    QStringList out;
    for (const auto records = document.value("cvr_records").toArray(); const QJsonValue &record : records) {
        const QJsonObject map = record.toObject();
        out.append(map.value("financial_statement_id").toString() + "/" +
                   map.value("lines").toArray().first().toObject().value("id").toString() +
                   (map.contains("closed_at") ? "/closed" : ""));
    }
    return out;
}

// Runs the task to its end and returns the message it failed with. Success gives an empty string,
// so a test that expects a refusal has to compare the text or check that there is some.
QString storageFailure(QCoro::Task<> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const std::exception &error) {
        return failureMessage(error);
    }
    return {};
}

class TestCvrStorage : public QObject {
    Q_OBJECT

    std::shared_ptr<CvrFakeCommercialRemote> remote;
    // Shares the remote with the test, which can therefore look at the stored rows and the read
    // and write counts behind the storage's back.
    std::unique_ptr<CvrStorage> storage;

    // Puts the row straight into the remote's table instead of saving it, so the write count stays
    // at zero. Other keys of the document are kept, but a row from an earlier seed is replaced as
    // a whole, under a new revision.
    void seed(const QList<CvrRecord> &records, QJsonObject document = {}) {
        QJsonArray list;
        for (const CvrRecord &record : records) {
            list.append(record.toJson());
        }
        document.insert("cvr_records", list);
        remote->rows.insert(storageProject, QJsonObject{{"project_id", storageProject},
                                                        {"statement_json", document},
                                                        {"updated_at", remote->nextRevision()}});
    }

private Q_SLOTS:
    // Qt runs this before each test and each data row, so counts, stored rows and the text store
    // start afresh.
    void init() {
        remote = std::make_shared<CvrFakeCommercialRemote>();
        storage =
            std::make_unique<CvrStorage>(std::make_shared<CommercialStatementStorage>(remote, cvrMemoryTextStore()));
    }

    void firstSaveCreatesTheDocument() {
        // A project that has no row yet loads as an empty document and not as a failure.
        const CvrProjectPayload empty = async::waitForTask(storage->loadCvrProjectPayload(storageProject));
        QVERIFY(empty.document.json().isEmpty() && empty.records.isEmpty());

        CvrRecord record = storedRecord("main-works", false, "l1");
        async::waitForTask(storage->saveCvrRecord(storageProject, record));
        // The save hands its time back through the caller's record, which is compared with the
        // stored one below.
        QVERIFY(record.updatedAt.has_value());
        QCOMPARE(lineIdsOf(remote->document(storageProject)), QStringList({"main-works/l1"}));

        const CvrProjectPayload loaded = async::waitForTask(storage->loadCvrProjectPayload(storageProject));
        QCOMPARE(loaded.records.size(), 1);
        // Compared in whole milliseconds: 1234567 and 1234000 microseconds both give 1234, so
        // finer digits may differ.
        QCOMPARE(loaded.records.first().updatedAt->utcMicroseconds() / 1000,
                 record.updatedAt->utcMicroseconds() / 1000);
        QVERIFY(loaded.document.hasReadMarker());
    }

    void saveReplacesTheFirstOpenRecordOfItsStatement() {
        // The closed record comes first and must be passed over, though its statement matches. The
        // edited one then takes the place of open1, while open2 and the other statement's record
        // keep theirs.
        seed({storedRecord("main-works", true, "closed"), storedRecord("main-works", false, "open1"),
              storedRecord("main-works", false, "open2"), storedRecord("loi-works", false, "other")},
             QJsonObject{{"variations", QJsonArray{QJsonObject{{"id", 7}}}}});
        CvrRecord record = storedRecord("main-works", false, "edited");
        async::waitForTask(storage->saveCvrRecord(storageProject, record));
        const QJsonObject document = remote->document(storageProject);
        QCOMPARE(lineIdsOf(document),
                 QStringList({"main-works/closed/closed", "main-works/edited", "main-works/open2", "loi-works/other"}));
        // Keys other writers own stay, and the read marker does not reach the stored document.
        QCOMPARE(document.value("variations").toArray().first().toObject().value("id").toInt(), 7);
        QVERIFY(!document.contains(commercialReadMarkerKey));

        // With only a closed period stored there is no open record to replace, so the new one is
        // added at the end and the closed one stays untouched.
        CvrRecord onlyClosedBefore = storedRecord("combined-project", false, "new");
        seed({storedRecord("combined-project", true, "old")});
        async::waitForTask(storage->saveCvrRecord(storageProject, onlyClosedBefore));
        QCOMPARE(lineIdsOf(remote->document(storageProject)),
                 QStringList({"combined-project/old/closed", "combined-project/new"}));
    }

    void closeFreezesACopyAndStartsTheNextPeriod() {
        CvrRecord open = storedRecord("main-works", false, "open1");
        CvrTransfer transfer;
        transfer.fromLineId = "open1";
        transfer.toLineId = "open1";
        open.transfers.append(transfer);
        // Already in the open record before the close. It must end up in the closed copy next to
        // the new open1 value and be gone from the next period.
        open.snapshotProgrammeProgressByLineId.insert("stale", 1);
        seed({storedRecord("main-works", true, "older"), open, storedRecord("loi-works", false, "other"),
              storedRecord("main-works", false, "open2")});

        CvrPeriodSnapshot snapshot;
        snapshot.statementName = "Main works";
        snapshot.currentAgreedValue = 105000;
        snapshot.pendingMovement = 2000;
        snapshot.approvedVariationTotal = 5000;
        snapshot.approvedClientVariationsByLineId.insert("open1", 120.5);
        snapshot.programmeProgressByLineId.insert("open1", 54.5);
        snapshot.labourModel.insert("roles", QJsonArray());
        // The date is the end of the period that starts now, not of the one being closed.
        const CvrRecord next =
            async::waitForTask(storage->closeCvrPeriod(storageProject, open, snapshot, QDate(2026, 12, 31)));

        // The caller's record isn't turned into the closed one; the freezing happens on a copy.
        QVERIFY(!open.isClosed());
        QVERIFY(!next.isClosed() && next.updatedAt);
        QCOMPARE(next.periodEnding, QDate(2026, 12, 31));
        QVERIFY(!next.snapshotStatementName && next.snapshotProgrammeProgressByLineId.isEmpty());

        const CvrProjectPayload stored = async::waitForTask(storage->loadCvrProjectPayload(storageProject));
        // Both open records of the statement leave their places, and the closed copy and the next
        // period are added at the end in that order. Of the four seeded records open2 has no
        // successor; the older closed one and the other statement's stay in front.
        QCOMPARE(
            lineIdsOf(remote->document(storageProject)),
            QStringList({"main-works/older/closed", "loi-works/other", "main-works/open1/closed", "main-works/open1"}));
        // Position 2 follows from the order just checked. The reference leads into stored, which
        // has to stay alive for the checks below.
        const CvrRecord &closed = stored.records.at(2);
        // One instant serves both fields, so a closed record was last updated at the moment it was
        // closed.
        QCOMPARE(closed.closedAt, closed.updatedAt);
        QCOMPARE(closed.snapshotStatementName, std::optional<QString>("Main works"));
        QCOMPARE(closed.snapshotCurrentAgreedValue, std::optional<double>(105000));
        QCOMPARE(closed.snapshotApprovedClientVariationsByLineId.value("open1"), 120.5);
        QCOMPARE(closed.snapshotProgrammeProgressByLineId, (QMap<QString, double>{{"open1", 54.5}, {"stale", 1}}));
        QVERIFY(closed.snapshotLabourModel.contains("roles"));
        // Both periods share their ids, so postings and entries can be followed across the close.
        QCOMPARE(stored.records.at(3).transfers.first().id, closed.transfers.first().id);
        QCOMPARE(stored.records.at(3).lines.first().id, closed.lines.first().id);
    }

    void refusalsReadAndWriteNothing() {
        seed({storedRecord("main-works", false, "open")});
        // Compared again at the end to show that both refusals come before the document is even
        // fetched.
        const int readsBefore = remote->reads;
        CvrRecord closed = storedRecord("main-works", true, "x");
        QCOMPARE(storageFailure(storage->saveCvrRecord(storageProject, closed)),
                 QStringLiteral("Closed CVR periods are read-only."));
        // Closing returns a record, while the helper takes a task without a result, so a small
        // coroutine wraps the call. It uses the captures of a temporary lambda, which is fine only
        // because the helper waits for the task within the same statement.
        QCOMPARE(storageFailure([&]() -> QCoro::Task<> {
                     co_await storage->closeCvrPeriod(storageProject, closed, {}, QDate(2027, 1, 31));
                 }()),
                 QStringLiteral("This CVR period has already been closed."));
        QCOMPARE(remote->reads, readsBefore);
        QCOMPARE(remote->writes, 0);
    }

    void lostRaceLeavesTheStoreUnchanged() {
        seed({storedRecord("main-works", false, "open")});
        // Runs between the read and the write of the save and moves the revision on, so the write
        // no longer matches what was read. Only the revision changes, which is why the document
        // can be compared as a whole afterwards.
        remote->beforeWrite = [this] {
            // Someone else saves between this save's read and its write.
            remote->rows[storageProject].insert("updated_at", remote->nextRevision());
            remote->beforeWrite = nullptr;
        };
        const QJsonObject before = remote->document(storageProject);
        CvrRecord record = storedRecord("main-works", false, "mine");
        QCOMPARE(storageFailure(storage->saveCvrRecord(storageProject, record)),
                 commercial_messages::changedSinceOpened);
        QCOMPARE(remote->document(storageProject), before);
    }

    // Damage in the stored records has to stop a save as well: going on as if there were none
    // would overwrite them.
    void malformedRecordsFailTheLoad_data() {
        QTest::addColumn<QJsonValue>("records");
        QTest::newRow("records not a list") << QJsonValue("x");
        QTest::newRow("a line list not a list") << QJsonValue(QJsonArray{QJsonObject{{"lines", 5}}});
    }
    void malformedRecordsFailTheLoad() {
        QFETCH(QJsonValue, records);
        // Inserted by hand, since seed() can only store a proper list of records.
        remote->rows.insert(storageProject, QJsonObject{{"project_id", storageProject},
                                                        {"statement_json", QJsonObject{{"cvr_records", records}}},
                                                        {"updated_at", remote->nextRevision()}});
        // The record itself is sound; the failure comes from the stored document that the save
        // reads first.
        CvrRecord record = storedRecord("main-works", false, "mine");
        QVERIFY(!storageFailure(storage->saveCvrRecord(storageProject, record)).isEmpty());
        QCOMPARE(remote->writes, 0);
    }

    void documentTexts() {
        // Blank text and a list at the top level both count as an empty document.
        QCOMPARE(cvr::payloadOfText(QStringLiteral("  ")).records.size(), 0);
        QCOMPARE(cvr::payloadOfText(QStringLiteral("[1, 2]")).document.json().size(), 0);
        // Text cut off in the middle is an error, so that a damaged document isn't mistaken for an
        // empty one.
        QVERIFY_THROWS_EXCEPTION(AppError, cvr::payloadOfText(QStringLiteral("{\"cvr_records\": [")));
        // Inside a proper list, entries that aren't objects are passed over, so 1 and "x" vanish
        // and one record is left. That is milder than for a line list of the wrong type, which
        // fails the load.
        const CvrProjectPayload skipped =
            cvr::payloadOfText(QStringLiteral("{\"cvr_records\": [1, \"x\", {\"financial_statement_id\": \"a\"}]}"));
        QCOMPARE(skipped.records.size(), 1);
        QCOMPARE(skipped.records.first().financialStatementId, QStringLiteral("a"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrStorage)
#include "test_cvr_storage.moc"
