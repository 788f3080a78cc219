// The backend client against a running localbase: real filtering, embedding, errors, time limits,
// sign-in sessions, recovery links and file storage.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend/table_snapshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include "query_cases.h"
#include "test_registry.h"

using namespace pellorin::backend;
using pellorin::async::waitForTask;
using pellorin::testing::failureOf;
using namespace std::chrono_literals;

namespace {

// Used for each account these tests sign up, so a second client can sign in as the same user
// knowing only the email.
const QString password = "Correct-Horse-9";

// What a test needs to know about one running localbase: its address, the key clients present and
// the folder it writes to. It is filled by position in braces, so the order of the fields matters.
struct Service {
    QUrl url;
    QString anonKey;
    QString dataDir;
};

// Reads the instance from the environment. An unset variable gives an empty string, so the address
// becomes an invalid QUrl, which seed() checks before it builds a client. The data folder is not
// checked there; the recovery test reads mail from it.
Service sharedService() {
    return {QUrl(qEnvironmentVariable("PELLORIN_BACKEND_URL")), qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY"),
            qEnvironmentVariable("PELLORIN_LOCALBASE_DATA")};
}

// Without a storage argument a client gets a memory storage of its own, so two clients never share
// a session by accident. Handing the same storage to two clients one after the other is how the
// tests imitate an app restart.
std::unique_ptr<BackendClient> clientOf(const Service &service, std::shared_ptr<SessionStorage> storage = nullptr) {
    BackendClientOptions options;
    options.sessionStorage = storage ? storage : std::make_shared<MemorySessionStorage>();
    // A query may set a tighter limit of its own with timeout(), as the filter test (10 s) and the
    // slow procedure test (400 ms) do.
    options.httpTimeout = 15s;
    return std::make_unique<BackendClient>(service.url, service.anonKey, options);
}

QString freshEmail() { return "bc-" + QUuid::createUuid().toString(QUuid::Id128).left(12) + "@example.test"; }

// Registers a new account and returns its session; the client itself stays signed in as that user.
// A failure leaves as an exception, which the calling slot turns into a test failure.
Session signUp(BackendClient &client, const QString &email) {
    const AuthResponse response = waitForTask(client.auth().signUp(email, password));
    // A backend that first waits for the address to be confirmed answers without a session.
    // Dereferencing the empty optional would be undefined behaviour, so that case ends here with a
    // clear message.
    if (!response.session) {
        throw std::runtime_error("the test backend must confirm sign-ups at once");
    }
    return *response.session;
}

// The link of the newest mail in the outbox to `to`.
QString lastMailLink(const QString &dataDir, const QString &to) {
    QDir outbox(dataDir + "/outbox");
    // Newest means last by file name: the list is sorted by name and reversed, so this relies on
    // names that sort in the order the mails were written.
    for (const QString &name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        // The recipient must be the very first line of the mail. The newline belongs to the
        // comparison, so an address that merely begins with `to` does not match.
        if (text.startsWith("To: " + to + "\n")) {
            // Takes everything up to the next white space. A mail without a link yields an empty
            // string, just like no mail at all, so one isEmpty() check in the caller covers both.
            static const QRegularExpression link("https?://\\S+");
            return link.match(text).captured(0);
        }
    }
    return {};
}

// Where a link redirects to, without following it.
QUrl redirectOf(const QUrl &link) {
    QNetworkAccessManager manager;
    QNetworkRequest request(link);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    // Connected before the loop starts, and the reply reports its end only through the event loop,
    // so the signal cannot be missed.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The header holds an already percent-encoded address, hence fromEncoded. If the answer is no
    // redirect the header is missing and the result is an empty QUrl.
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
    reply->deleteLater();
    return location;
}

// A plain GET with neither key nor token, so what comes back is what the address alone grants. An
// error gives an empty array, which then fails the comparison with the expected content in the
// caller.
QByteArray fetch(const QUrl &url) {
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// Sorted, so a comparison does not depend on the order in which the backend returns rows. Expected
// lists must therefore be written in sorted order too. Duplicates stay, and a row without a title
// counts as an empty string.
QStringList titlesOf(const QJsonArray &rows) {
    QStringList titles;
    for (const QJsonValue &row : rows) {
        titles << row.toObject().value("title").toString();
    }
    titles.sort();
    return titles;
}

} // namespace

// Runs the client's features against one live service. initTestCase() seeds five records, and the
// slots share the signed-in m_owner and find those records through m_batch. A slot that adds
// records of its own puts them in another batch, so the counts of five hold. Tests that sign out,
// change a password or need a particular session create separate clients and users, which leaves
// m_owner usable throughout. Each slot catches exceptions itself, because waitForTask() reports a
// failed task by throwing.
class TestBackendLocalbase : public QObject {
    Q_OBJECT

    Service m_service;
    std::unique_ptr<BackendClient> m_owner; // signed in, owns the seeded records
    // A random mark stored in every seeded row. Queries filter on it, so rows from other tests or
    // earlier runs do not disturb the expected results.
    QString m_batch;

    // A signed-in owner and five records whose titles and tags hold every character the encoding cares about.
    void seed() {
        m_service = sharedService();
        // A failed check here returns from seed() only, yet Qt Test records the failure and then
        // skips the test slots.
        QVERIFY2(m_service.url.isValid() && !m_service.anonKey.isEmpty(), "run through the localbase fixture");
        m_owner = clientOf(m_service);
        signUp(*m_owner, freshEmail());
        m_batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Every row names every column: rows with differing keys rely on the service's missing=default.
        auto record = [this](const QString &title, const QJsonArray &tags, const QJsonArray &photos,
                             const QJsonValue &amount, const QJsonObject &meta) {
            return QJsonObject{{"batch", m_batch},     {"title", title},   {"tags", tags},
                               {"photo_urls", photos}, {"amount", amount}, {"meta", meta}};
        };
        // The values are chosen for the cases below: amounts of 100.5, null, 7, 250 and null, a
        // photo on Beta alone, a `meta` entry on Delta alone, and no tags on Beta and Delta.
        // Changing a row means checking each expected list again.
        const QJsonArray rows{
            record("Alpha, Ltd", {"site-report", "a,b"}, {}, 100.5, {}),
            record("Beta (North)", {}, {"p/1.jpg"}, QJsonValue::Null, {}),
            record("Gamma \"Quoted\"", {"two words"}, {}, 7, {}),
            record("Delta Smith & Sons + 100% #1", {}, {}, 250, {{"kind", "snag"}}),
            record("Eps back\\slash", {"{braced}"}, {}, QJsonValue::Null, {}),
        };
        RestQuery insert = m_owner->from("bc_records");
        // select() asks for the inserted rows back; their number shows that all five were stored.
        insert.insert(rows).select("id");
        QCOMPARE(waitForTask(insert.rows()).size(), 5);
    }

private Q_SLOTS:
    // Qt Test calls this once before the other slots. An exception must not leave a slot, so it
    // becomes a failure carrying the message of the exception.
    void initTestCase() {
        try {
            seed();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Each case pairs a function that adds filters to a query with the titles it must find. The
    // query is already limited to m_batch, so only the five seeded rows are candidates.
    void filtersMatchTheRightRows_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("titles");
        // Alpha matches through its tag and Beta through its photo; the other three have an empty
        // photo list and lack the tag.
        QTest::newRow("or of array tests")
            << Build([](RestQuery &q) { q.or_("photo_urls.not.eq.{},tags.cs.{site-report}"); })
            << QStringList{"Alpha, Ltd", "Beta (North)"};
        QTest::newRow("eq with comma") << Build([](RestQuery &q) { q.eq("title", "Alpha, Ltd"); })
                                       << QStringList{"Alpha, Ltd"};
        // Sent raw in a query string, & would start a new parameter, # would cut off the rest, and
        // + and % could be decoded into something else.
        QTest::newRow("eq with url-reserved characters")
            << Build([](RestQuery &q) { q.eq("title", "Delta Smith & Sons + 100% #1"); })
            << QStringList{"Delta Smith & Sons + 100% #1"};
        // Commas separate the items of the list and parentheses enclose it, so each value has to
        // be quoted, and the quotes and backslashes inside it escaped. The result comes back
        // sorted, with Eps ahead of Gamma.
        QTest::newRow("in with commas quotes parentheses spaces backslash") << Build([](RestQuery &q) {
            q.in("title", QStringList{"Alpha, Ltd", "Beta (North)", "Gamma \"Quoted\"", "Eps back\\slash"});
        }) << QStringList{"Alpha, Ltd", "Beta (North)", "Eps back\\slash", "Gamma \"Quoted\""};
        // Three of the five titles are excluded, which leaves Delta and Eps.
        QTest::newRow("not in") << Build([](RestQuery &q) {
            q.not_("title", "in", QJsonArray{"Alpha, Ltd", "Beta (North)", "Gamma \"Quoted\""});
        }) << QStringList{"Delta Smith & Sons + 100% #1", "Eps back\\slash"};
        // The comma belongs to one tag. Left unquoted it would ask for two tags, a and b, which no
        // row has, and the result would be empty.
        QTest::newRow("contains item with comma")
            << Build([](RestQuery &q) { q.contains("tags", QJsonArray{"a,b"}); }) << QStringList{"Alpha, Ltd"};
        QTest::newRow("contains item with space")
            << Build([](RestQuery &q) { q.contains("tags", QJsonArray{"two words"}); })
            << QStringList{"Gamma \"Quoted\""};
        // Braces delimit an array literal in PostgreSQL, so a tag that contains them has to be
        // quoted as well.
        QTest::newRow("contains item with braces")
            << Build([](RestQuery &q) { q.contains("tags", QJsonArray{"{braced}"}); })
            << QStringList{"Eps back\\slash"};
        // One common item is enough: Gamma shares "two words" and Alpha shares "a,b".
        QTest::newRow("overlaps") << Build([](RestQuery &q) {
            q.overlaps("tags", QJsonArray{"two words", "a,b"});
        }) << QStringList{"Alpha, Ltd", "Gamma \"Quoted\""};
        // An empty array is contained in any array, so the untagged Beta and Delta would match as
        // well; neq with an empty array takes them out. No row has the tag "x", which shows that
        // the given list may hold more than the row does.
        QTest::newRow("contained by") << Build([](RestQuery &q) {
            q.containedBy("tags", QJsonArray{"two words", "x"}).neq("tags", QJsonArray{});
        }) << QStringList{"Gamma \"Quoted\""};
        QTest::newRow("contains json") << Build([](RestQuery &q) {
            q.contains("meta", QJsonObject{{"kind", "snag"}});
        }) << QStringList{"Delta Smith & Sons + 100% #1"};
        // or_() takes the filter text as written, so the caller quotes the value; its parentheses
        // would otherwise be read as part of the group. Beta matches by title and Delta by 250 >
        // 200, while Alpha's 100.5 is too small.
        QTest::newRow("or with quoted value") << Build([](RestQuery &q) {
            q.or_("title.eq." + RestQuery::quoteListItem("Beta (North)") + ",amount.gt.200");
        }) << QStringList{"Beta (North)", "Delta Smith & Sons + 100% #1"};
        // The outer % signs are wildcards and ilike ignores case, so the lower-case pattern finds
        // "Smith & Sons". Both the % and the & have to survive the encoding of the address.
        QTest::newRow("ilike with ampersand") << Build([](RestQuery &q) { q.ilike("title", "%smith & sons%"); })
                                              << QStringList{"Delta Smith & Sons + 100% #1"};
        // SQL needs `is` for this: a comparison with null by `eq` is never true.
        QTest::newRow("is null") << Build([](RestQuery &q) { q.is("amount", QJsonValue::Null); })
                                 << QStringList{"Beta (North)", "Eps back\\slash"};
        // Tests both edges: Alpha's 100.5 equals the lower bound and is kept, Delta's 250 equals
        // the upper bound and is dropped. Gamma's 7 is too low, and null amounts satisfy neither
        // comparison.
        QTest::newRow("gte fraction and lt")
            << Build([](RestQuery &q) { q.gte("amount", 100.5).lt("amount", 250); }) << QStringList{"Alpha, Ltd"};
    }

    // Called once for each case from the data slot above.
    void filtersMatchTheRightRows() {
        try {
            QFETCH(Build, build);
            QFETCH(QStringList, titles);
            RestQuery query = m_owner->from("bc_records");
            query.select("title").eq("batch", m_batch).timeout(10s);
            // Adds the filters of the case to those already set; all of them must hold for a row
            // to be returned.
            build(query);
            QCOMPARE(titlesOf(waitForTask(query.rows())), titles);
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // In descending order the amounts run 250, 100.5, 7, null, null. The range includes both ends,
    // so 0 to 1 gives two rows, Delta and Alpha, while the count still covers all five matches.
    void orderRangeAndCount() {
        try {
            RestQuery query = m_owner->from("bc_records");
            query.select("title,amount")
                .eq("batch", m_batch)
                .order("amount", {.ascending = false, .nullsFirst = false})
                .range(0, 1)
                .count(Count::Exact);
            const RestResponse response = waitForTask(query.execute());
            QCOMPARE(response.count, std::optional<qint64>(5));
            QCOMPARE(response.rows().size(), 2);
            QCOMPARE(response.rows().at(0).toObject().value("title").toString(),
                     QString("Delta Smith & Sons + 100% #1"));

            RestQuery head = m_owner->from("bc_records");
            // head() asks for the count alone, without the rows; the total must be the same five.
            head.select("id").eq("batch", m_batch).count().head();
            const RestResponse counted = waitForTask(head.execute());
            QCOMPARE(counted.count, std::optional<qint64>(5));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Reads a record together with its items, first from the record's side and then from the
    // item's side.
    void embeddedSelects() {
        try {
            RestQuery parent = m_owner->from("bc_records");
            // The prefixed batch keeps this record out of the five that other slots count.
            parent.insert(QJsonObject{{"batch", "embedded-" + m_batch}, {"title", "Embedded"}}).select("id");
            const qint64 recordId = waitForTask(parent.single()).value("id").toInteger();
            RestQuery items = m_owner->from("bc_items");
            // Stored against their `position` order on purpose: the item with position 2 comes
            // first, so a result in insertion order would fail the check below.
            items.insert(QJsonArray{
                QJsonObject{{"record_id", recordId}, {"title", "Pour slab"}, {"done", true}, {"position", 2}},
                QJsonObject{{"record_id", recordId}, {"title", "Order steel"}, {"done", false}, {"position", 1}}});
            waitForTask(items.execute());

            RestQuery query = m_owner->from("bc_records");
            // With referencedTable the sort applies to the items inside the record, not to the
            // records. "Order steel" has position 1 and must come first.
            query.select("title, bc_items(title,position)")
                .eq("id", recordId)
                .order("position", {.referencedTable = "bc_items"});
            const QJsonObject row = waitForTask(query.single());
            QCOMPARE(row.value("title").toString(), QString("Embedded"));
            const QJsonArray embedded = row.value("bc_items").toArray();
            QCOMPARE(embedded.size(), 2);
            QCOMPARE(embedded.at(0).toObject().value("title").toString(), QString("Order steel"));

            RestQuery filtered = m_owner->from("bc_records");
            // The filter on bc_items.done narrows the embedded list only. The record is still
            // found, with one item left out of two.
            filtered.select("title, bc_items(title)").eq("id", recordId).eq("bc_items.done", true);
            const QJsonArray narrowed = waitForTask(filtered.single()).value("bc_items").toArray();
            QCOMPARE(narrowed.size(), 1);
            QCOMPARE(narrowed.at(0).toObject().value("title").toString(), QString("Pour slab"));

            // And the other way round: each item with its record as one object.
            RestQuery upward = m_owner->from("bc_items");
            // The part before the colon names the key in the result. An item belongs to one
            // record, so the value is an object and not an array. This order() has no
            // referencedTable and sorts the items themselves.
            upward.select("title, record:bc_records(title)").eq("record_id", recordId).order("position");
            const QJsonArray withParent = waitForTask(upward.rows());
            QCOMPARE(withParent.size(), 2);
            QCOMPARE(withParent.at(0).toObject().value("record").toObject().value("title").toString(),
                     QString("Embedded"));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // single() demands exactly one row, whereas maybeSingle() also accepts none. Neither accepts
    // several.
    void singleAndMaybeSingle() {
        try {
            RestQuery none = m_owner->from("bc_records");
            none.select("id").eq("batch", m_batch).eq("title", "no such row");
            // QFAIL returns from the slot instead of throwing, so the catch below does not swallow
            // it. An exception of another type passes on to the outer catch.
            try {
                waitForTask(none.single());
                QFAIL("single() of no rows must fail");
            } catch (const PostgrestError &e) {
                // PostgREST answers a request for a single object with this code and status 406
                // when the number of rows is not one.
                QCOMPARE(e.code(), QString("PGRST116"));
                QCOMPARE(e.httpStatus(), 406);
            }
            // The same query is run a second time: no rows is an error for single() but an empty
            // optional here.
            QCOMPARE(waitForTask(none.maybeSingle()), std::nullopt);

            // Matches all five seeded rows, which both calls must refuse.
            RestQuery many = m_owner->from("bc_records");
            many.select("id").eq("batch", m_batch);
            QVERIFY(failureOf(many.single()).contains("PGRST116"));
            QVERIFY(failureOf(many.maybeSingle()).contains("PGRST116"));

            RestQuery one = m_owner->from("bc_records");
            one.select("title").eq("batch", m_batch).eq("title", "Beta (North)");
            QCOMPARE(waitForTask(one.maybeSingle())->value("title").toString(), QString("Beta (North)"));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Follows one row through its life: inserted with amount 1, merged to 2, left at 2 by an
    // ignored duplicate, updated to 5 and then deleted.
    void upsertOnConflict() {
        try {
            // A batch of its own, since the row is changed and deleted and must not touch the
            // seeded ones.
            const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
            RestQuery first = m_owner->from("bc_records");
            first.insert(QJsonObject{{"batch", batch}, {"title", "Key"}, {"amount", 1}});
            waitForTask(first.execute());

            RestQuery merge = m_owner->from("bc_records");
            merge
                .upsert(QJsonObject{{"batch", batch}, {"title", "Key"}, {"amount", 2}},
                        {.onConflict = "owner_id,batch,title"})
                .select("amount");
            QCOMPARE(waitForTask(merge.single()).value("amount").toDouble(), 2.0);

            RestQuery ignore = m_owner->from("bc_records");
            // With ignoreDuplicates the existing row wins: the 3 is discarded, and the read below
            // must still find 2.
            ignore.upsert(QJsonObject{{"batch", batch}, {"title", "Key"}, {"amount", 3}},
                          {.onConflict = "owner_id,batch,title", .ignoreDuplicates = true});
            waitForTask(ignore.execute());

            RestQuery read = m_owner->from("bc_records");
            read.select("amount").eq("batch", batch);
            const QJsonArray rows = waitForTask(read.rows());
            // One row proves that neither upsert added a second one beside the original.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.at(0).toObject().value("amount").toDouble(), 2.0);

            RestQuery update = m_owner->from("bc_records");
            // The filter limits the change to this batch, and select() returns the rows as they
            // are after the update.
            update.update(QJsonObject{{"amount", 5}}).eq("batch", batch).select("amount");
            QCOMPARE(waitForTask(update.rows()).at(0).toObject().value("amount").toDouble(), 5.0);
            RestQuery remove = m_owner->from("bc_records");
            // select() on a removal returns the deleted rows, which shows what was taken away.
            remove.remove().eq("batch", batch).select("title");
            QCOMPARE(titlesOf(waitForTask(remove.rows())), QStringList{"Key"});
            // Running the earlier `read` query again sends a new request, so it sees the state
            // after the removal.
            QCOMPARE(waitForTask(read.rows()).size(), 0);
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    void remoteProcedures() {
        try {
            RestQuery count = m_owner->rpc("lb_task_count", QJsonObject{{"min_priority", 0}});
            // Only the type is checked, as the number itself depends on the data in the service.
            QVERIFY(waitForTask(count.execute()).data.isDouble());

            RestQuery whoami = m_owner->rpc("lb_whoami");
            QCOMPARE(waitForTask(whoami.execute()).data.toObject().value("role").toString(), QString("authenticated"));
            // This client has a fresh memory storage and never signs in, so the backend sees the
            // role "anon" for the same procedure.
            auto anonymous = clientOf(m_service);
            RestQuery anonWhoami = anonymous->rpc("lb_whoami");
            QCOMPARE(waitForTask(anonWhoami.execute()).data.toObject().value("role").toString(), QString("anon"));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Three kinds of failure, from a procedure, a constraint and an unknown table, must all arrive
    // as PostgrestError with the code and the message of the backend intact.
    void backendErrorsReachTheCaller() {
        try {
            RestQuery fail = m_owner->rpc("lb_fail", QJsonObject{{"message", "Nope, not today"}});
            try {
                waitForTask(fail.execute());
                QFAIL("the procedure's error must reach the caller");
            } catch (const PostgrestError &e) {
                // A five-character SQLSTATE raised inside the database passes through unchanged,
                // as does 23514, a check violation, below. Codes that begin with PGRST come from
                // PostgREST itself.
                QCOMPARE(e.code(), QString("22023"));
                QCOMPARE(e.message(), QString("Nope, not today"));
                QVERIFY(e.httpStatus() >= 400);
            }

            RestQuery invalid = m_owner->from("bc_records");
            invalid.insert(QJsonObject{{"batch", m_batch}, {"title", ""}});
            try {
                waitForTask(invalid.execute());
                QFAIL("a check constraint must refuse the row");
            } catch (const PostgrestError &e) {
                QCOMPARE(e.code(), QString("23514"));
                QVERIFY(!e.message().isEmpty());
            }

            RestQuery missing = m_owner->from("no_such_table");
            missing.select("id");
            try {
                waitForTask(missing.rows());
                QFAIL("a missing table must fail");
            } catch (const PostgrestError &e) {
                QCOMPARE(e.code(), QString("PGRST205"));
                QVERIFY(e.message().contains("Could not find the table"));
            }
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // The procedure is asked to take 5 s while the query allows 400 ms. The bound of 2500 ms
    // leaves room for a slow machine, yet is far enough below 5 s to prove that the caller did not
    // wait for the answer.
    void slowProcedureTimesOutQuickly() {
        try {
            RestQuery slow = m_owner->rpc("lb_slow", QJsonObject{{"seconds", 5}});
            slow.timeout(400ms);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(pellorin::testing::timesOut(slow.execute()));
            QVERIFY2(clock.elapsed() < 2500, "the caller must not wait for the slow call");
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Takes one user through three clients on the same session file: the first signs up, the
    // second restores the session and signs out, and the third must find nothing to restore.
    void sessionSurvivesANewClientAndSignOutClearsIt() {
        try {
            QTemporaryDir dir;
            auto storage = std::make_shared<FileSessionStorage>(dir.filePath("auth-session.json"));
            const QString email = freshEmail();
            QString userId;
            {
                // The inner block destroys this client before the next one starts, so the session
                // can only come from the file.
                auto first = clientOf(m_service, storage);
                userId = signUp(*first, email).user.id;
            }
            auto second = clientOf(m_service, storage);
            std::optional<AuthState> seen;
            // Registered before initializeSession() so that the first event is not missed. The
            // event may be delivered a little later, hence the QTRY_VERIFY below.
            second->auth().onAuthStateChange(this, [&seen](const AuthState &state) { seen = state; });
            waitForTask(second->initializeSession());
            QTRY_VERIFY(seen.has_value());
            QCOMPARE(seen->event, AuthChangeEvent::InitialSession);
            QCOMPARE(seen->session->user.id, userId);
            // The restored session is put to use here, not merely read back from the file.
            QCOMPARE(waitForTask(second->auth().getUser()).email, email);

            // A late listener hears the latest event first.
            std::optional<AuthState> late;
            second->auth().onAuthStateChange(this, [&late](const AuthState &state) { late = state; });
            QTRY_VERIFY(late.has_value());
            QCOMPARE(late->event, AuthChangeEvent::InitialSession);

            waitForTask(second->auth().signOut());
            // Checked without waiting: the listener must have been told by the time the task of
            // signOut() is done.
            QCOMPARE(seen->event, AuthChangeEvent::SignedOut);
            QVERIFY(!second->auth().currentUser());
            // The key under which the session is stored. An empty optional means that the entry is
            // gone, not just blank.
            QCOMPARE(storage->read("backend-auth-session"), std::nullopt);
            auto third = clientOf(m_service, storage);
            waitForTask(third->initializeSession());
            QVERIFY(!third->auth().currentSession());

            // The wrong password is refused with the backend's words; the right one signs in again.
            try {
                waitForTask(third->auth().signInWithPassword(email, "wrong password"));
                QFAIL("a wrong password must be refused");
            } catch (const AuthError &e) {
                QCOMPARE(e.status(), 400);
                QVERIFY(!e.message().isEmpty());
            }
            QCOMPARE(waitForTask(third->auth().signInWithPassword(email, password)).user.id, userId);
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // When the backend rejects a refresh, the client has to drop its session and say so, instead
    // of going on as if signed in.
    void refusedRefreshSignsOut() {
        try {
            auto device = clientOf(m_service);
            const QString email = freshEmail();
            signUp(*device, email);
            // Its own memory storage gives this client a second, separate session of the same
            // user. `device` hears nothing of the global sign-out and still holds its old tokens.
            auto other = clientOf(m_service);
            waitForTask(other->auth().signInWithPassword(email, password));
            waitForTask(other->auth().signOut(SignOutScope::Global)); // ends every session of the user

            // Starts listening only after the sign-up, so the single event counted below is the
            // one caused by the refused refresh.
            QSignalSpy events(&device->auth(), &AuthClient::authStateChanged);
            try {
                waitForTask(device->auth().refreshSession());
                QFAIL("the refresh token was revoked");
            } catch (const AuthError &e) {
                // A status from 400 to 499 is a refusal by the backend; a server fault would lie
                // above it.
                QVERIFY(e.status() >= 400 && e.status() < 500);
            }
            QVERIFY(!device->auth().currentSession());
            QCOMPARE(events.size(), 1);
            QCOMPARE(events.at(0).at(0).value<AuthState>().event, AuthChangeEvent::SignedOut);
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Walks the whole recovery path: request the mail, read its link from the outbox, take the
    // redirect target, start a client with that address and set a new password.
    void recoveryLinkOpensSessionForPasswordChange() {
        try {
            const QString email = freshEmail();
            {
                auto owner = clientOf(m_service);
                signUp(*owner, email);
            }
            QTemporaryDir dir;
            // Both the client that asks for the mail and the one started from the link use this
            // storage, so whatever the request left there is still at hand when the code in the
            // link is exchanged.
            auto storage = std::make_shared<FileSessionStorage>(dir.filePath("auth-session.json"));
            auto app = clientOf(m_service, storage);
            // The target already has a query parameter of its own. It must still be there after
            // the backend has added its part, which is checked on the landing address below.
            waitForTask(app->auth().resetPasswordForEmail(email, "pellorin://app/reset-password?auth=reset-password"));
            const QString link = lastMailLink(m_service.dataDir, email);
            QVERIFY2(!link.isEmpty(), "a recovery mail must be written");
            const QUrl landing = redirectOf(QUrl(link));
            QVERIFY2(AuthClient::urlCarriesSession(landing), qPrintable(landing.toString()));
            QCOMPARE(QUrlQuery(landing).queryItemValue("auth"), QString("reset-password"));

            // The app is started again with the landing address, as the host would do.
            auto restarted = [&] {
                BackendClientOptions options;
                options.sessionStorage = storage;
                options.launchUrl = landing;
                return std::make_unique<BackendClient>(m_service.url, m_service.anonKey, options);
            }();
            // Gone before the restarted client initializes, so two clients do not work on the same
            // storage at once.
            app.reset();
            std::optional<AuthState> seen;
            restarted->auth().onAuthStateChange(this, [&seen](const AuthState &state) { seen = state; });
            waitForTask(restarted->initializeSession());
            QTRY_VERIFY(seen.has_value());
            // A start from a recovery link is announced as such and not as InitialSession, which
            // lets an app open its form for a new password.
            QCOMPARE(seen->event, AuthChangeEvent::PasswordRecovery);
            QCOMPARE(restarted->auth().currentUser()->email, email);

            waitForTask(restarted->auth().updateUser({.password = "New-Password-77"}));
            QCOMPARE(seen->event, AuthChangeEvent::UserUpdated);
            // With a memory storage of its own, this client has no session to fall back on:
            // signing in depends on the password alone. The old one must fail and the new one
            // succeed.
            auto check = clientOf(m_service);
            QVERIFY(failureOf(check->auth().signInWithPassword(email, password)).contains("AuthException"));
            QCOMPARE(waitForTask(check->auth().signInWithPassword(email, "New-Password-77")).user.email, email);

            // The same link cannot be used twice.
            auto again = clientOf(m_service, storage);
            QVERIFY(
                !failureOf(again->auth().exchangeCodeForSession(QUrlQuery(landing).queryItemValue("code"))).isEmpty());
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Keeps a live view of one batch open while rows are inserted, renamed and deleted through
    // ordinary queries. The changes arrive some time after each query is done, so every comparison
    // retries for up to 10 s.
    void realtimeSnapshotFollowsInsertUpdateDelete() {
        try {
            const QString batch = "live-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Stored before the snapshot starts, so this row has to come from the initial load and
            // not from a live change.
            RestQuery seed = m_owner->from("bc_records");
            seed.insert(QJsonObject{{"batch", batch}, {"title", "First"}, {"amount", 1}}).select("id");
            const qint64 firstId = waitForTask(seed.single()).value("id").toInteger();

            TableSnapshot snapshot(*m_owner, {.table = "bc_records",
                                              .select = "id,title,amount",
                                              .filterColumn = "batch",
                                              .filterValue = batch,
                                              .orderColumn = "id"});
            QStringList errors;
            // Connected before start(), so that an error during the first load is collected too.
            // The list must still be empty at the end.
            connect(&snapshot, &TableSnapshot::errorOccurred, this, [&errors](const QString &m) { errors << m; });
            snapshot.start();
            QTRY_VERIFY_WITH_TIMEOUT(snapshot.isReady(), 10000);
            QCOMPARE(titlesOf(snapshot.rows()), QStringList{"First"});

            RestQuery insert = m_owner->from("bc_records");
            insert.insert(QJsonObject{{"batch", batch}, {"title", "Second"}});
            waitForTask(insert.execute());
            RestQuery elsewhere = m_owner->from("bc_records");
            // Belongs to another batch. The snapshot filters on its own batch, so this title must
            // not show up in any of the lists compared below.
            elsewhere.insert(QJsonObject{{"batch", "other-" + batch}, {"title", "Not mine to show"}});
            waitForTask(elsewhere.execute());
            QTRY_COMPARE_WITH_TIMEOUT(titlesOf(snapshot.rows()), (QStringList{"First", "Second"}), 10000);

            RestQuery update = m_owner->from("bc_records");
            // Selected by id because the title is what changes.
            update.update(QJsonObject{{"title", "First, renamed"}}).eq("id", firstId);
            waitForTask(update.execute());
            QTRY_COMPARE_WITH_TIMEOUT(titlesOf(snapshot.rows()), (QStringList{"First, renamed", "Second"}), 10000);

            RestQuery remove = m_owner->from("bc_records");
            remove.remove().eq("id", firstId);
            waitForTask(remove.execute());
            QTRY_COMPARE_WITH_TIMEOUT(titlesOf(snapshot.rows()), QStringList{"Second"}, 10000);
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Starts a private localbase with very short token life and checks two things: a running
    // client renews its session in time, and a client started with an expired session renews it
    // during initialization.
    void shortLivedTokensAreRefreshedAheadOfExpiry() {
        // An instance of its own whose access tokens live three seconds.
        const QString program = qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM");
        QVERIFY2(QFileInfo(program).isExecutable(), "PELLORIN_LOCALBASE_PROGRAM must name localbase");
        QTemporaryDir dir;
        // The database cluster runs as its own system user, which must reach the folder.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
        const QString data = dir.filePath("localbase");
        QProcess server;
        // Error output of the server appears in the test log, while its standard output is thrown
        // away so that it does not mix with the test results.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.setStandardOutputFile(QProcess::nullDevice());
        // Port 0 lets the system choose a free port, so no fixed one can clash. The real address
        // is therefore known only from the env file that the server writes.
        server.start(program, {"serve", "--data", data, "--port", "0", "--access-token-lifetime", "3"});
        // Runs however the slot ends, since a failed check simply returns. It is declared after
        // `server` and `dir` and so runs before either is destroyed. If the process has not ended
        // after 30 s, the stop command is tried on the same data folder.
        auto stop = qScopeGuard([&] {
            server.terminate(); // localbase stops its database cluster on SIGTERM
            if (!server.waitForFinished(30000)) {
                QProcess::execute(program, {"stop", "--data", data});
            }
        });
        // Ends on either outcome, a filled env file or a dead process, so a failed start does not
        // use up the full minute. The next check tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data + "/env").size() > 0 || server.state() == QProcess::NotRunning, 60000);
        QVERIFY2(server.state() == QProcess::Running, "localbase did not start");
        // Address and key stay empty until they are read from the env file below.
        Service own{QUrl(), QString(), data};
        QFile env(data + "/env");
        QVERIFY(env.open(QIODevice::ReadOnly));
        for (const QByteArray &line : env.readAll().split('\n')) {
            if (line.startsWith("PELLORIN_BACKEND_URL=")) {
                // Cuts at the first equals sign only, so a value that contains further ones stays
                // whole.
                own.url = QUrl(QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
            } else if (line.startsWith("PELLORIN_BACKEND_ANON_KEY=")) {
                own.anonKey = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
            }
        }
        try {
            QTemporaryDir storageDir;
            auto storage = std::make_shared<FileSessionStorage>(storageDir.filePath("auth-session.json"));
            auto client = clientOf(own, storage);
            waitForTask(client->initializeSession());
            QList<AuthChangeEvent> events;
            connect(&client->auth(), &AuthClient::authStateChanged, this,
                    [&events](const AuthState &state) { events << state.event; });
            const Session first = signUp(*client, freshEmail());
            // Confirms that the option took effect; with a longer life the waits below would prove
            // nothing.
            QCOMPARE(first.expiresIn, 3);

            // Refreshed before the token runs out, and the new session is what is stored.
            QTRY_VERIFY_WITH_TIMEOUT(events.contains(AuthChangeEvent::TokenRefreshed), 3000);
            // A copy, because the client may replace its current session at the next refresh.
            const Session refreshed = *client->auth().currentSession();
            QVERIFY(refreshed.accessToken != first.accessToken);
            // If the file still held the old tokens, a restart would begin with a session that has
            // already been replaced.
            QVERIFY(storage->read("backend-auth-session")->contains(refreshed.accessToken));
            QTest::qWait(1500); // past the first token's life
            QCOMPARE(waitForTask(client->auth().getUser()).id, first.user.id);

            // A stored session found expired at start is refreshed before anything uses it.
            client.reset();
            // The stored session's token expires meanwhile: time itself is under test.
            QTest::qWait(3500);
            // The wait of 3.5 s exceeds the token life of 3 s, so whichever session was stored
            // last has expired by now.
            auto restored = clientOf(own, storage);
            waitForTask(restored->initializeSession());
            QVERIFY(restored->auth().currentSession().has_value());
            // expiresWithin(0) is true for a token that has already run out. False here means that
            // the session was renewed by the time initializeSession() finished.
            QVERIFY(!restored->auth().currentSession()->expiresWithin(0));
            QCOMPARE(waitForTask(restored->auth().getUser()).id, first.user.id);
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }

    // Takes a file through upload, download, refused and allowed replacement, signed addresses,
    // listing and removal, and then reads one from a public bucket.
    void storageRoundTrip() {
        try {
            auto client = clientOf(m_service);
            const QString userId = signUp(*client, freshEmail()).user.id;
            StorageBucket bucket = client->storage().from("lb-private");
            // The user is new in each run, so the first upload meets no existing object. The space
            // and the # test the encoding: an unencoded # would end the path of the address.
            const QString path = userId + "/reports/site visit #1.txt";
            const QByteArray content = "Slab poured; cubes taken.\n";
            waitForTask(bucket.upload(path, content, "text/plain"));
            QCOMPARE(waitForTask(bucket.download(path)), content);

            // Without upsert an existing object is not replaced; with it, it is.
            try {
                waitForTask(bucket.upload(path, "other", "text/plain"));
                QFAIL("an existing object must not be replaced without upsert");
            } catch (const StorageError &e) {
                QVERIFY(e.statusCode() >= 400);
            }
            const QByteArray replaced = "Slab poured; cubes taken; photos attached.\n";
            // The last argument turns on upsert. The new content differs from the old, so the
            // downloads below show which version is stored.
            waitForTask(bucket.upload(path, replaced, "text/plain", true));

            const QUrl signedUrl = waitForTask(bucket.createSignedUrl(path, 60));
            QCOMPARE(fetch(signedUrl), replaced); // no key, no token: the address alone grants access
            // The overload for several paths returns one entry per path, here a single one.
            const QList<SignedUrl> many = waitForTask(bucket.createSignedUrls({path}, 60));
            QCOMPARE(many.size(), 1);
            QCOMPARE(fetch(many.first().signedUrl), replaced);

            const QJsonArray listed = waitForTask(bucket.list(userId + "/reports"));
            QCOMPARE(listed.size(), 1);
            // Names in a listing are relative to the folder asked for, without the leading user id
            // and "reports".
            QCOMPARE(listed.first().toObject().value("name").toString(), QString("site visit #1.txt"));

            QCOMPARE(waitForTask(bucket.remove({path})).size(), 1);
            try {
                waitForTask(bucket.download(path));
                QFAIL("a removed object must be gone");
            } catch (const StorageError &e) {
                QCOMPARE(e.statusCode(), 404);
            }

            StorageBucket open = client->storage().from("lb-public");
            waitForTask(open.upload(userId + "/logo.txt", "logo", "text/plain"));
            // The public address is available at once, with no task to wait for, and is fetched
            // without key or token.
            QCOMPARE(fetch(open.getPublicUrl(userId + "/logo.txt")), QByteArray("logo"));
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the backend's own words
        }
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the generated meta-object code would be missing at link time.
PELLORIN_TEST_GUILESS_MAIN(TestBackendLocalbase)
#include "test_backend_localbase.moc"
