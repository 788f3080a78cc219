// A client report pack as the store writes it: the order of the backend calls, what each carries,
// and what a failure half-way leaves behind (nothing) and reports (the failed call's own error).

#include "fake_client_report_pack_remote.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"

#include "test_registry.h"

using namespace pellorin;
using testing::FakeClientReportPackRemote;

namespace {

// Key, title, file name and bytes differ in each file, so a value written to the wrong place
// shows. The third key mixes digits, hyphens and an underscore, which must reach the storage path
// unchanged.
QList<ClientReportPackFile> threeFiles() {
    return {{QStringLiteral("programme"), QStringLiteral("Programme PDF"), QStringLiteral("programme.pdf"), "%PDF-a"},
            {QStringLiteral("site-notes"), QStringLiteral("Site notes PDF"), QStringLiteral("notes.pdf"), "%PDF-b"},
            {QStringLiteral("diary-2026-03-02_wk-10"), QStringLiteral("Diary"), QStringLiteral("diary.pdf"), "%PDF-c"}};
}

// Runs createPack to its end and turns a failure into its message; an empty string means that the
// pack was stored. An exception of another type is not caught and reaches the test.
QString storeFailure(ClientReportPackRepository &store, QList<ClientReportPackFile> files) {
    try {
        async::waitForTask(store.createPack(std::move(files), QStringLiteral("p1"), QStringLiteral("visit-1"),
                                            QStringLiteral("Visit"), QStringLiteral("Week 10"), QStringLiteral("ws1")));
    } catch (const backend::BackendError &error) {
        return error.message();
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

class TestClientReportPackStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storesEveryFileInOrderAndAnswersTheToken() {
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        ClientReportPackRepository store(remote);
        QList<ClientReportPackFile> files = threeFiles();
        // The order becomes diary, site-notes, programme, which is neither that of threeFiles nor
        // alphabetical, so only a store that keeps the caller's order passes.
        std::swap(files[0], files[2]);
        const ClientReportPackResult result = async::waitForTask(
            store.createPack(files, QStringLiteral("p1"), QStringLiteral("visit-1"), QStringLiteral("Visit 4"),
                             QStringLiteral("Week 10"), QStringLiteral("ws1")));

        QCOMPARE(result.shareToken, QStringLiteral("tok123"));
        // The pack row comes first because its answer brings the token that the paths are made of:
        // project, token, then key. After that each file is uploaded and its row written before
        // the next one starts, which makes 1 + 3 x 2 = 7 calls.
        QCOMPARE(remote->calls, QStringList({"insertPack", "upload p1/tok123/diary-2026-03-02_wk-10.pdf",
                                             "file diary-2026-03-02_wk-10", "upload p1/tok123/site-notes.pdf",
                                             "file site-notes", "upload p1/tok123/programme.pdf", "file programme"}));
        QCOMPARE(remote->packRow.value("selected_reports").toArray(),
                 QJsonArray({"diary-2026-03-02_wk-10", "site-notes", "programme"}));
        QCOMPARE(remote->packRow.value("project_id").toString(), QStringLiteral("p1"));
        QCOMPARE(remote->packRow.value("workspace_id").toString(), QStringLiteral("ws1"));
        QCOMPARE(remote->packRow.value("site_report_id").toString(), QStringLiteral("visit-1"));
        QCOMPARE(remote->packRow.value("title").toString(), QStringLiteral("Visit 4"));
        QCOMPARE(remote->packRow.value("week_label").toString(), QStringLiteral("Week 10"));
        // The store does not send a token of its own; the one in the result comes from the
        // backend's answer to the insert.
        QVERIFY(!remote->packRow.contains("share_token"));
        // The object is named after the report key, not after the file name, which is "notes.pdf"
        // for this file.
        QCOMPARE(remote->objects.value("p1/tok123/site-notes.pdf"), QByteArray("%PDF-b"));
        // The diary's row, as the swap put that file first.
        const QJsonObject first = remote->fileRows.first();
        QCOMPARE(first.value("pack_id").toString(), QStringLiteral("pack-1"));
        QCOMPARE(first.value("title").toString(), QStringLiteral("Diary"));
        QCOMPARE(first.value("file_name").toString(), QStringLiteral("diary.pdf"));
        QCOMPARE(first.value("storage_path").toString(), QStringLiteral("p1/tok123/diary-2026-03-02_wk-10.pdf"));
    }

    // The refusal comes before the first backend call, so there is nothing to roll back.
    void anEmptyPackWritesNothing() {
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        ClientReportPackRepository store(remote);
        QCOMPARE(storeFailure(store, {}), QStringLiteral("Select at least one report for the client pack."));
        QVERIFY(remote->calls.isEmpty());
    }

    void aFailureHalfWayRollsThePackBack_data() {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("failRemove");
        QTest::addColumn<QStringList>("after"); // the calls after the failed one
        QTest::addColumn<QString>("error");
        // Without a pack row there is nothing to delete, so no call follows the failed one.
        QTest::newRow("the pack row: nothing to undo") << "insertPack"
                                                       << "" << QStringList() << "insertPack refused";
        // Only the programme was stored by then, so only its path is removed; the refused upload
        // is not in the list.
        QTest::newRow("the second upload") << "upload p1/tok123/site-notes.pdf"
                                           << "" << QStringList({"remove p1/tok123/programme.pdf", "delete pack-1"})
                                           << "upload p1/tok123/site-notes.pdf refused";
        // The upload had succeeded before its row was refused. The object is removed all the same,
        // as the rollback follows the uploads and not the rows.
        QTest::newRow("the first file row")
            << "file programme"
            << "" << QStringList({"remove p1/tok123/programme.pdf", "delete pack-1"}) << "file programme refused";
        // With no object stored, the remove call is left out altogether and only the row is
        // deleted.
        QTest::newRow("the first upload: no object to remove")
            << "upload p1/tok123/programme.pdf"
            << "" << QStringList({"delete pack-1"}) << "upload p1/tok123/programme.pdf refused";
        // The objects go in a single remove call, written here with a comma between the paths. Its
        // failure neither stops the delete nor replaces the error that started the rollback.
        QTest::newRow("a failed remove still deletes the row and keeps the first error")
            << "file site-notes"
            << "storage down"
            << QStringList({"remove p1/tok123/programme.pdf,p1/tok123/site-notes.pdf", "delete pack-1"})
            << "file site-notes refused";
    }
    void aFailureHalfWayRollsThePackBack() {
        QFETCH(QString, failOn);
        QFETCH(QString, failRemove);
        QFETCH(QStringList, after);
        QFETCH(QString, error);
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        remote->failOn = failOn;
        remote->failRemove = failRemove;
        ClientReportPackRepository store(remote);

        QCOMPARE(storeFailure(store, threeFiles()), error);
        // The fake records a call even when it refuses it, so the calls after this position are
        // the rollback. The check for >= 0 matters because mid(-1 + 1) would otherwise return the
        // whole list.
        const qsizetype failed = remote->calls.indexOf(failOn);
        QVERIFY(failed >= 0);
        QCOMPARE(remote->calls.mid(failed + 1), after);
        QVERIFY(!remote->packStored);
        // No call deletes file rows one by one: in the fake they are gone once the pack is
        // deleted, including the programme's row in the last case.
        QVERIFY(remote->fileRows.isEmpty());
        // When the remove itself is refused the objects stay behind, so their absence is checked
        // only where it could succeed.
        if (failRemove.isEmpty()) {
            QVERIFY(remote->objects.isEmpty());
        }
    }

    // Both steps of the rollback fail here. Each is still tried once, and the caller still gets
    // the error of the upload, not one from the clean-up.
    void aFailedRollbackKeepsTheFirstError() {
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        remote->failOn = QStringLiteral("upload p1/tok123/site-notes.pdf");
        remote->failRemove = QStringLiteral("storage down");
        remote->failDelete = true;
        ClientReportPackRepository store(remote);
        QCOMPARE(storeFailure(store, threeFiles()), QStringLiteral("upload p1/tok123/site-notes.pdf refused"));
        QCOMPARE(remote->calls.mid(remote->calls.size() - 2),
                 QStringList({"remove p1/tok123/programme.pdf", "delete pack-1"}));
    }

    void twoFilesOfOneKeyRollTheWholePackBack() {
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        ClientReportPackRepository store(remote);
        QList<ClientReportPackFile> files = threeFiles();
        // Both files now map to p1/tok123/programme.pdf. The second upload is refused instead of
        // overwriting the first file's content.
        files[1].reportKey = files[0].reportKey;
        QCOMPARE(storeFailure(store, files), QStringLiteral("The resource already exists"));
        // The object of the first file is removed as well, although it was stored without an
        // error.
        QVERIFY(remote->objects.isEmpty());
        QVERIFY(!remote->packStored);
    }

    // The delays of 1000 and 4000 ms lie a full second to either side of the 3 s limit, which
    // leaves room for a slow machine. Both refusals give false whatever their code, so a missing
    // table is not told apart from a denied one.
    void isAvailableAnswersWhetherTheTablesAnswer_data() {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("available");
        QTest::newRow("an empty answer") << ""
                                         << "" << 0 << true;
        QTest::newRow("an answer within the limit") << ""
                                                    << "" << 1000 << true;
        QTest::newRow("no table") << "probe"
                                  << "PGRST205" << 0 << false;
        QTest::newRow("any other refusal") << "probe"
                                           << "42501" << 0 << false;
        QTest::newRow("no answer within 3 s") << ""
                                              << "" << 4000 << false;
    }
    void isAvailableAnswersWhetherTheTablesAnswer() {
        QFETCH(QString, failOn);
        QFETCH(QString, code);
        QFETCH(int, delayMs);
        QFETCH(bool, available);
        auto remote = std::make_shared<FakeClientReportPackRemote>();
        remote->failOn = failOn;
        remote->failCode = code;
        remote->probeDelay = std::chrono::milliseconds(delayMs);
        ClientReportPackRepository store(remote);
        // A refusal or a late answer has to come back as false: an exception leaving isAvailable
        // would fail the test here.
        QCOMPARE(async::waitForTask(store.isAvailable()), available);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestClientReportPackStore)
#include "test_client_report_pack_store.moc"
