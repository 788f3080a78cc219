// The commercial document's storage over a recording backend: the batch read's requests and its
// gaps filled from the device's copies, cache writes that fail, and requests refused before they
// are sent.

#include "async/wait_for.h"
#include "fake_commercial_remote.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "state/container.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The VAT rate goes in as a string, so serialised statements hold "vat_rate":"20" with quotes, the
// form the contains() checks look for. The fixed updated_at is the revision that later comparisons
// expect, to the microsecond.
QJsonObject storedCommercialRow(const QString &projectId, const QString &vat) {
    return QJsonObject{{"project_id", projectId},
                       {"statement_json", QJsonObject{{"vat_rate", vat}}},
                       {"updated_at", "2026-12-16T09:00:00.123456+00:00"}};
}

// The AppError a stream value carries, as the screen would show it.
QString streamErrorText(const state::AsyncValue<QString> &value) {
    // Rethrowing recovers the typed error from the stream value. When nothing is thrown the result
    // is an empty string, and an exception that is not an AppError passes through to the caller.
    try {
        value.rethrowError();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// Who is signed in changes once the read has its rows, as when a user signs out and another signs
// in while a slow read is on its way.
struct SwitchingUserRemote : FakeCommercialRemote {
    // An empty optional means signed out, and it is also the default, so a test that wants a
    // second user has to set this before the read.
    std::optional<QString> nextUser;
    QCoro::Task<Rows> select(QString columns, QList<RowFilter> filters, std::optional<int> limit) override {
        // The base read has to finish before the user changes; that puts the switch between the
        // request and the storage's handling of the rows. The parameters are taken by value, so
        // the coroutine keeps its own copies while it is suspended.
        const Rows read = co_await FakeCommercialRemote::select(columns, filters, limit);
        user = nextUser;
        co_return read;
    }
};

// Qt Test runs the private slots, and a slot named like a test with _data added fills that test's
// rows. The class has no fields, so no test depends on what another left behind.
class TestCommercialStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three ids stand for three sources: "a" has a row, "b" has a copy on the device but no row,
    // and "c" has a copy made of spaces. The second read then runs offline against what the first
    // one stored.
    void aBatchReadAsksOnceForEachIdAndFillsGapsFromTheCache() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("a", "20")};
        CommercialMemoryStore memory;
        memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, "b"), R"({"vat_rate":"5"})");
        // Two spaces are stored text but not a document. The id must end up missing from the
        // result, not mapped to a blank string.
        memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, "c"), "  ");
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());

        // Five ids go in and three are asked for: the blank one is dropped and the second "a"
        // folds into the first, leaving a, b, c in order of first appearance.
        const auto result = async::waitForTask(storage->loadCommercialStatementsJson({"a", " ", "a", "b", "c"}));
        QCOMPARE(remote->selects.size(), 1);
        QCOMPARE(remote->selects.first().first().value.toArray(), (QJsonArray{"a", "b", "c"}));
        // The text handed out is the row's statement plus a marker holding the row's updated_at
        // unchanged. It is parsed here, so the check does not depend on where the marker sits.
        QCOMPARE(QJsonDocument::fromJson(result.value("a").toUtf8())[commercialReadMarkerKey].toString(),
                 QStringLiteral("2026-12-16T09:00:00.123456+00:00"));
        // A copy from the device comes back exactly as it was stored; no marker is added to one
        // that lacks it.
        QCOMPARE(result.value("b"), QStringLiteral(R"({"vat_rate":"5"})"));
        QVERIFY(!result.contains("c"));
        // What is cached is the stamped text itself, so a later fallback gives the same revision
        // as the read that stored it.
        QCOMPARE(memory.texts->value(CommercialStatementStorage::cacheKey(fakeCommercialUser, "a")), result.value("a"));

        // Going offline must come after the first read, because the copy of "a" exists only
        // through that read's cache write. "z" has neither row nor copy and is left out without
        // failing the batch.
        remote->offline = true;
        const auto offline = async::waitForTask(storage->loadCommercialStatementsJson({"a", "b", "z"}));
        QCOMPARE(offline.value("a"), result.value("a"));
        QCOMPARE(offline.value("b"), result.value("b"));
        QVERIFY(!offline.contains("z"));
    }

    void hundredsOfIdsGoInChunks() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        // The memory store is a temporary here, so what store() returns has to stay usable after
        // that object is gone. Nothing in this test looks at the cache.
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        QStringList ids;
        for (int i = 0; i < 250; ++i) {
            ids.append(QStringLiteral("p%1").arg(i));
        }
        async::waitForTask(storage->loadCommercialStatementsJson(ids));
        // For 250 ids the last of three requests carries 50, which leaves 200 for the first two;
        // full chunks of 100 give exactly that split.
        QCOMPARE(remote->selects.size(), 3);
        QCOMPARE(remote->selects[0].first().value.toArray().size(), CommercialStatementStorage::batchChunk);
        QCOMPARE(remote->selects[2].first().value.toArray().size(), 50);
        // Ids run from p0 to p249, so finding p249 at the end shows that the order is kept and the
        // remainder is not cut off.
        QCOMPARE(remote->selects[2].first().value.toArray().last().toString(), QStringLiteral("p249"));
    }

    void aFailedCacheWriteLeavesNoStaleCopy_data() {
        QTest::addColumn<bool>("removalFails");
        QTest::newRow("removed") << false;
        QTest::newRow("removal fails too") << true;
    }
    void aFailedCacheWriteLeavesNoStaleCopy() {
        QFETCH(bool, removalFails);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("a", "20")};
        CommercialMemoryStore memory;
        // This older copy is what a failed write would leave in place. Read back offline, it would
        // pass for the current document, so the storage tries to remove it.
        memory.texts->insert(CommercialStatementStorage::cacheKey(fakeCommercialUser, "a"), "old");
        *memory.failWrites = true;
        *memory.failRemovals = removalFails;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        const auto read = async::waitForTask(storage->loadCommercialStatementJson("a"));
        // Failing to cache must not fail the read: the caller still gets the fresh row with rate
        // 20, in both data rows.
        QVERIFY(read && read->contains("\"vat_rate\":\"20\""));
        // The flag doubles as the expected result. If removal works the key is gone; if removal
        // fails as well, the old text is still there and the read has succeeded all the same.
        QCOMPARE(memory.texts->contains(CommercialStatementStorage::cacheKey(fakeCommercialUser, "a")), removalFails);
    }

    void refusalsBeforeAnythingIsSent_data() {
        // The number picks the method in the test body: 0 loads the payload, 1 saves a review
        // response, and anything else saves a statement. A new row for another method needs its
        // own branch there.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("message");
        QTest::newRow("payload, token of spaces") << 0 << commercial_messages::missingReviewToken;
        QTest::newRow("answer, empty token") << 1 << commercial_messages::missingReviewToken;
        QTest::newRow("save, not a document")
            << 2 << QStringLiteral("This Financial Statement could not be saved because it is not a valid document.");
    }
    void refusalsBeforeAnythingIsSent() {
        QFETCH(int, call);
        QFETCH(QString, message);
        auto remote = std::make_shared<FakeCommercialRemote>();
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        // Stays empty when nothing is thrown, so a call that wrongly goes through shows up as a
        // mismatch with the expected message.
        QString failure;
        try {
            if (call == 0) {
                async::waitForTask(storage->loadCommercialReviewPayload("a", "   "));
            } else if (call == 1) {
                async::waitForTask(storage->saveCommercialReviewResponse("a", "", "{}"));
            } else {
                // [1,2] is valid JSON but an array. Parsing alone is therefore not enough for a
                // save; the top level has to be an object.
                async::waitForTask(storage->saveCommercialStatementJson("a", "[1,2]"));
            }
        } catch (const AppError &error) {
            failure = error.message();
        }
        QCOMPARE(failure, message);
        // Procedure calls, reads and writes are all checked, since a refusal that came after a
        // request would still give the right message.
        QVERIFY(remote->rpcs.isEmpty() && remote->selects.isEmpty());
        QCOMPARE(remote->writes, 0);
    }

    // What the review procedure answers, read once into the payload a review screen shows.
    // The token comes from its procedure (pricers may read no other column of the row); any
    // failure or empty answer is none, and nothing reads the row itself.
    void theReviewTokenComesFromItsProcedure_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("token");
        QTest::newRow("token") << QJsonValue(QStringLiteral("t-1")) << false << "t-1";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << "";
        QTest::newRow("blank") << QJsonValue(QStringLiteral("  ")) << false << "";
        // A number is not turned into the text "7"; an answer of the wrong type counts as no
        // token.
        QTest::newRow("not text") << QJsonValue(7) << false << "";
        // The answer is a good token on purpose, so the empty result can come only from the failed
        // call.
        QTest::newRow("failure") << QJsonValue(QStringLiteral("t-1")) << true << "";
    }
    void theReviewTokenComesFromItsProcedure() {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, offline);
        QFETCH(QString, token);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rpcAnswer = answer;
        remote->offline = offline;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        // value_or folds a missing token into an empty string, which lets the data rows write
        // "none" as "".
        QCOMPARE(async::waitForTask(storage->getCommercialReviewToken(QStringLiteral("p1"))).value_or(QString()),
                 token);
        // The call is recorded once in the offline row too, so a failure leads neither to a second
        // attempt nor to a select on the table.
        QCOMPARE(remote->rpcs, QStringList{"commercial_review_token"});
        QVERIFY(remote->selects.isEmpty());
    }

    void reviewPayloadIsReadOnce_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("outcome"); // the project id and VAT rate read, or the failure
        // The project carries the fields the payload needs, and the cases below vary what
        // surrounds it. A good answer is written as id and rate, "p-1 20", with "-" in place of a
        // rate that is absent.
        const QJsonObject project{{"id", "p-1"}, {"project_name", "Quay"}, {"client_name", "Cleo"}};
        const QJsonObject statement{{"vat_rate", "20"}};
        const QString invalid = QStringLiteral("invalid link");
        QTest::newRow("project and document")
            << QJsonValue(QJsonObject{{"project", project}, {"statement_json", statement}}) << "p-1 20";
        QTest::newRow("no document yet reads as an empty one")
            << QJsonValue(QJsonObject{{"project", project}}) << "p-1 -";
        QTest::newRow("null document reads as an empty one")
            << QJsonValue(QJsonObject{{"project", project}, {"statement_json", QJsonValue::Null}}) << "p-1 -";
        QTest::newRow("no project") << QJsonValue(QJsonObject{{"statement_json", statement}}) << invalid;
        QTest::newRow("project is not a row")
            << QJsonValue(QJsonObject{{"project", "p-1"}, {"statement_json", statement}}) << invalid;
        QTest::newRow("empty answer") << QJsonValue(QJsonObject{}) << invalid;
        QTest::newRow("no answer") << QJsonValue(QJsonValue::Null) << invalid;
        // A project object whose id has the wrong type raises RowTypeError, not the invalid link
        // error. The link counts as valid here; it is the row that cannot be read.
        QTest::newRow("project id is a number")
            << QJsonValue(QJsonObject{{"project", QJsonObject{{"id", 7}, {"project_name", "Quay"}}}}) << "row type";
    }
    void reviewPayloadIsReadOnce() {
        QFETCH(QJsonValue, answer);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rpcAnswer = answer;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
        QString outcome;
        try {
            const CommercialReviewPayload payload =
                async::waitForTask(storage->loadCommercialReviewPayload("p-1", "t"));
            // Looking up a key the statement lacks gives an undefined value, not a string, so an
            // empty document comes out as "-" below.
            const QJsonValue vat = payload.statement.value("vat_rate");
            outcome = payload.project.id + " " + (vat.isString() ? vat.toString() : QStringLiteral("-"));
        } catch (const AppError &error) {
            // The invalid link message is swapped for a short name to match the data rows. Other
            // AppErrors keep their own text, so an unexpected one can be read in the test output.
            outcome = error.message() == commercial_messages::invalidReviewLink ? QStringLiteral("invalid link")
                                                                                : error.message();
        } catch (const RowTypeError &) {
            outcome = QStringLiteral("row type");
        }
        QTEST(outcome, "outcome");
        QCOMPARE(remote->rpcs, QStringList{"commercial_statement_for_review"});
    }

    // A stored row is read once; the text a read hands out carries the row's revision.
    void storedRowsAreReadOnce_data() {
        QTest::addColumn<QJsonValue>("row");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("stamped"); // "-" for no document
        QTest::addColumn<QString>("token");   // "-" for none
        const QString at = QStringLiteral("2026-12-16T09:00:00.123456+00:00");
        // QJsonObject keeps its keys sorted, and "_" sorts before lower-case letters, so the
        // revision precedes vat_rate in the expected text whatever order the keys were added in.
        QTest::newRow("document as an object")
            << QJsonValue(QJsonObject{
                   {"project_id", "a"}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}, {"updated_at", at}})
            << "a"
            << R"({"__pellorin_read_revision":"2026-12-16T09:00:00.123456+00:00","vat_rate":"20"})"
            << "-";
        // A statement held as a JSON string is parsed and written out again with the stamp, so
        // callers get the same shape as for one stored as an object.
        QTest::newRow("document held as text")
            << QJsonValue(
                   QJsonObject{{"project_id", "a"}, {"statement_json", R"({"vat_rate":"5"})"}, {"updated_at", at}})
            << "a"
            << R"({"__pellorin_read_revision":"2026-12-16T09:00:00.123456+00:00","vat_rate":"5"})"
            << "-";
        // The string parses, but to an array, so the row counts as having no document. The absent
        // project id reads as an empty string.
        QTest::newRow("text that holds no document") << QJsonValue(QJsonObject{{"statement_json", "[1,2]"}}) << ""
                                                     << "-"
                                                     << "-";
        QTest::newRow("null document") << QJsonValue(QJsonObject{{"statement_json", QJsonValue::Null}}) << ""
                                       << "-"
                                       << "-";
        // An empty object is still a document, unlike null, so it is stamped. A revision of 5 is
        // not converted to text; the marker is kept with null as its value.
        QTest::newRow("revision that is not text stamps null")
            << QJsonValue(QJsonObject{{"statement_json", QJsonObject{}}, {"updated_at", 5}}) << ""
            << R"({"__pellorin_read_revision":null})"
            << "-";
        // Reading is lenient here: a project id of 7 becomes an empty string without throwing, and
        // the token beside it still comes through. The review payload's project id is stricter.
        QTest::newRow("project id that is not text")
            << QJsonValue(QJsonObject{{"project_id", 7}, {"client_review_token", "t-1"}}) << ""
            << "-"
            << "t-1";
        QTest::newRow("empty token") << QJsonValue(QJsonObject{{"client_review_token", ""}}) << ""
                                     << "-"
                                     << "-";
        // A bare string in place of a row gives a row with nothing in it, not an exception.
        QTest::newRow("not a row") << QJsonValue("a") << ""
                                   << "-"
                                   << "-";
    }
    void storedRowsAreReadOnce() {
        QFETCH(QJsonValue, row);
        const CommercialStatementRow read = CommercialStatementRow::fromJson(row);
        QTEST(read.projectId, "project");
        QTEST(CommercialStatementStorage::stampedText(read).value_or(QStringLiteral("-")), "stamped");
        QTEST(read.clientReviewToken.value_or(QStringLiteral("-")), "token");
    }

    void theLiveStreamShowsChannelErrorsAndRecovers() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        state::ProviderContainer container;
        // The provider is overridden before anything listens, so the stream is built on this
        // storage. The lambda holds the same remote as the test, which can then push rows and
        // errors by hand.
        container.overrideProvider(commercialStatementStorageProvider,
                                   state::Provider<std::shared_ptr<CommercialStatementStorage>>([remote](state::Ref &) {
                                       return std::make_shared<CommercialStatementStorage>(
                                           remote, CommercialMemoryStore().store());
                                   }));
        QList<state::AsyncValue<QString>> seen;
        // The listener has to receive the loading state before listen returns: seen.last() is
        // called straight afterwards, with no event loop run in between, and needs a non-empty
        // list.
        auto subscription = container.listen(
            commercialStatementJsonStreamProvider("p1"), [&](const auto &value) { seen << value; }, true);
        QCOMPARE(remote->watchedProjects, QStringList{"p1"});
        QVERIFY(seen.last().isLoading());

        remote->onRows({storedCommercialRow("p1", "5")});
        QVERIFY(seen.last().isData());
        const QString first = seen.last().value();
        QVERIFY(first.contains("\"vat_rate\":\"5\"") && first.contains(commercialReadMarkerKey));

        remote->onError("channel closed");
        QVERIFY(seen.last().hasError());
        // The message is the fixed opening, then the channel's own reason, then a closing bracket,
        // so the cause stays visible to the user.
        QCOMPARE(streamErrorText(seen.last()), commercial_messages::liveUpdatesStopped + "channel closed)");
        QCOMPARE(seen.last().value(), first); // the last document stays beside the error

        remote->onRows({}); // read again after the channel came back: the row is gone
        // No rows is a valid state, not a failure: the error is cleared and the value becomes an
        // empty string, replacing the document that had stayed beside the error.
        QVERIFY(seen.last().isData() && !seen.last().hasError());
        QCOMPARE(seen.last().value(), QString());

        subscription.close();
        // Closing the subscription may not end the feed at once, so this keeps running the event
        // loop until the flag drops or the wait times out.
        QTRY_VERIFY(!*remote->feedAlive);
    }

    void theLiveStreamWithoutABackendIsAnError() {
        state::ProviderContainer container;
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>([](state::Ref &) { return nullptr; }));
        // With a null storage the first read already holds the error, so a screen is not left in a
        // loading state that would never end.
        const auto value = container.read(commercialStatementJsonStreamProvider("p1"));
        QVERIFY(value.hasError());
        QCOMPARE(streamErrorText(value), commercial_messages::noBackendToFollow);
    }

    // One user's copy of a document, kept on a shared computer, is read by no other user on any
    // road that falls back to the device's copies, nor by anyone once they have signed out.
    void aCachedCopyIsReadOnlyByItsOwnUser_data() {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("reader"); // empty: nobody signed in
        QTest::addColumn<bool>("readsCopy");
        // A position in this list is the road number that the test body switches on, so the order
        // here and the cases there must change together. Five roads and three readers make fifteen
        // rows.
        const QStringList roads{"load, server unreachable", "load, no row readable", "latest, no row readable",
                                "batch, server unreachable", "the copy itself"};
        for (int road = 0; road < roads.size(); ++road) {
            QTest::addRow("%s, the same user", qPrintable(roads[road])) << road << fakeCommercialUser << true;
            QTest::addRow("%s, another user", qPrintable(roads[road])) << road << QStringLiteral("user-b") << false;
            QTest::addRow("%s, signed out", qPrintable(roads[road])) << road << QString() << false;
        }
    }
    void aCachedCopyIsReadOnlyByItsOwnUser() {
        QFETCH(int, road);
        QFETCH(QString, reader);
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("p", "20")};
        CommercialMemoryStore memory;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        // This read must run before the user or the backend changes, because it is what puts the
        // signed-in user's copy in the store.
        const auto first = async::waitForTask(storage->loadCommercialStatementJson("p"));
        QVERIFY(first && first->contains("\"vat_rate\":\"20\""));

        remote->user = reader.isEmpty() ? std::nullopt : std::optional<QString>(reader);
        // Roads 0 and 3 fail to reach the server, while roads 1 and 2 reach it and get no rows.
        // Road 4 reads the copy directly, so the backend is left as it was.
        remote->offline = road == 0 || road == 3;
        if (road == 1 || road == 2) {
            remote->rows = {};
        }
        std::optional<QString> read;
        switch (road) {
        case 0:
        case 1: read = async::waitForTask(storage->loadCommercialStatementJson("p")); break;
        case 2: read = async::waitForTask(storage->loadLatestCommercialStatementJson("p")); break;
        case 3: {
            const auto batch = async::waitForTask(storage->loadCommercialStatementsJson({"p"}));
            // A missing batch entry becomes nullopt, so all roads are judged alike; value() alone
            // would give an empty string and pass for a copy.
            read = batch.contains("p") ? std::optional<QString>(batch.value("p")) : std::nullopt;
            break;
        }
        default: read = storage->readCachedCommercialStatementJson("p");
        }
        QFETCH(bool, readsCopy);
        QCOMPARE(read.has_value(), readsCopy);
        if (readsCopy) {
            // The owner gets back the same text as the first read, revision marker included.
            QCOMPARE(*read, *first);
        }
    }

    void nothingIsKeptWithoutASignedInUser() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("p", "20")};
        // Being signed out does not stop a read; it only means there is no user to keep a copy
        // for. All three loading methods must return the row and leave the store empty.
        remote->user.reset();
        CommercialMemoryStore memory;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        QVERIFY(async::waitForTask(storage->loadCommercialStatementJson("p")).has_value());
        QVERIFY(async::waitForTask(storage->loadLatestCommercialStatementJson("p")).has_value());
        QCOMPARE(async::waitForTask(storage->loadCommercialStatementsJson({"p"})).size(), 1);
        QVERIFY(memory.texts->isEmpty());

        // Signing in afterwards finds nothing left behind.
        remote->user = fakeCommercialUser;
        // Offline, a result could come only from a stored copy, so nullopt shows that the earlier
        // reads kept nothing.
        remote->offline = true;
        QCOMPARE(async::waitForTask(storage->loadCommercialStatementJson("p")), std::nullopt);
    }

    // A copy the device kept for every user alike is never handed out, and goes once a copy is kept.
    void aCopySharedByEveryUserIsNeverReadAndIsRemoved() {
        auto remote = std::make_shared<FakeCommercialRemote>();
        remote->rows = {storedCommercialRow("p", "20")};
        remote->offline = true;
        CommercialMemoryStore memory;
        // A usable document is placed under the shared key, so the empty results below come from
        // that key being ignored and not from the text being unreadable.
        memory.texts->insert(CommercialStatementStorage::sharedCacheKey("p"), R"({"vat_rate":"5"})");
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        QCOMPARE(async::waitForTask(storage->loadCommercialStatementJson("p")), std::nullopt);
        QVERIFY(async::waitForTask(storage->loadCommercialStatementsJson({"p"})).isEmpty());

        remote->offline = false;
        // A successful read does two things to the store: it writes the user's own copy and drops
        // the shared one. While offline there was no new copy, so the shared key was not yet due
        // to go.
        QVERIFY(async::waitForTask(storage->loadCommercialStatementJson("p")).has_value());
        QVERIFY(!memory.texts->contains(CommercialStatementStorage::sharedCacheKey("p")));
        QVERIFY(memory.texts->contains(CommercialStatementStorage::cacheKey(fakeCommercialUser, "p")));
    }

    void aReadKeepsItsCopyForTheUserWhoAskedForIt_data() {
        QTest::addColumn<QString>("nextUser"); // empty: signed out
        QTest::newRow("signed out meanwhile") << QString();
        QTest::newRow("another user signed in meanwhile") << QStringLiteral("user-b");
    }
    void aReadKeepsItsCopyForTheUserWhoAskedForIt() {
        QFETCH(QString, nextUser);
        auto remote = std::make_shared<SwitchingUserRemote>();
        remote->rows = {storedCommercialRow("p", "20")};
        remote->nextUser = nextUser.isEmpty() ? std::nullopt : std::optional<QString>(nextUser);
        CommercialMemoryStore memory;
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        QVERIFY(async::waitForTask(storage->loadCommercialStatementJson("p")).has_value());
        // The copy belongs to whoever was signed in when the read began, so the user has to be
        // noted before the request is awaited. Comparing the whole key list also shows that
        // nothing was kept for the next user.
        QCOMPARE(memory.texts->keys(), QStringList{CommercialStatementStorage::cacheKey(fakeCommercialUser, "p")});
        // The storage now sees the switched user, or nobody, and must not hand over the copy it
        // has just written.
        QCOMPARE(storage->readCachedCommercialStatementJson("p"), std::nullopt);
    }

    void drafts() {
        CommercialMemoryStore memory;
        auto remote = std::make_shared<FakeCommercialRemote>();
        const auto storage = std::make_shared<CommercialStatementStorage>(remote, memory.store());
        QCOMPARE(storage->readCommercialStatementDraft("p"), std::nullopt);
        // A draft is kept as plain text and not checked, so unfinished input survives. Saving the
        // statement itself is where a text that is no document gets refused.
        async::waitForTask(storage->saveCommercialStatementDraft("p", "not even json"));
        // The key is spelled out here and not built by a helper: changing its layout would cut
        // users off from drafts already on their devices. It holds the version, the user and the
        // project.
        QCOMPARE(memory.texts->keys(), QStringList{"pellorin.statementDraft.v2.user-a.p"});
        QCOMPARE(storage->readCommercialStatementDraft("p"), QStringLiteral("not even json"));
        // Another user of the computer, or nobody signed in, neither reads nor keeps a draft there.
        remote->user = QStringLiteral("user-b");
        QCOMPARE(storage->readCommercialStatementDraft("p"), std::nullopt);
        remote->user.reset();
        QCOMPARE(storage->readCommercialStatementDraft("p"), std::nullopt);
        // Saving while signed out finishes without an error and stores nothing. The single entry
        // counted next is still the first user's draft.
        async::waitForTask(storage->saveCommercialStatementDraft("p", "signed out"));
        QCOMPARE(memory.texts->size(), 1);
        remote->user = fakeCommercialUser;
        // The user must be restored first, because the draft's key contains the user and clearing
        // acts on the current user's draft.
        async::waitForTask(storage->clearCommercialStatementDraft("p"));
        QCOMPARE(storage->readCommercialStatementDraft("p"), std::nullopt);
        QVERIFY(memory.texts->isEmpty());
    }

    // A draft kept under a key shared by every user goes to the first member who opens the
    // project, and is gone from the shared key.
    void aSharedDraftMovesToItsFirstReader_data() {
        QTest::addColumn<QString>("former");
        QTest::newRow("shared, versioned") << "pellorin.statementDraft.v1.p";
        QTest::newRow("shared, unversioned") << "pellorin.statementDraft.p";
    }
    void aSharedDraftMovesToItsFirstReader() {
        QFETCH(QString, former);
        CommercialMemoryStore memory;
        memory.texts->insert(former, "kept");
        const auto storage =
            std::make_shared<CommercialStatementStorage>(std::make_shared<FakeCommercialRemote>(), memory.store());
        // The first read returns the text straight away, without a task to wait for, even though
        // the draft still sits under its former key.
        QCOMPARE(storage->readCommercialStatementDraft("p"), QStringLiteral("kept"));
        // The move may finish after the read has returned, so the check retries while events run.
        // An exact key list means the new key is written and the former one is gone.
        QTRY_COMPARE(memory.texts->keys(), QStringList{"pellorin.statementDraft.v2.user-a.p"});
    }
};

} // namespace

// The class has Q_OBJECT in a .cpp file, so its generated moc source is included below, where the
// class is already fully defined.
PELLORIN_TEST_MAIN(TestCommercialStorage)
#include "test_commercial_storage.moc"
