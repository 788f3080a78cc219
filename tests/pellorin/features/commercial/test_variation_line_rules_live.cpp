// The site app's road to a project's variation lines against the test backend: what each kind of
// member reads, and which line changes the database keeps, drops or refuses.

#include "async/wait_for.h"
#include "backend_http.h"
#include "fake_commercial_remote.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "live_backend.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// One member's storage over their own signed-in client.
struct RulesApp {
    // Declared ahead of storage because members are destroyed in reverse order: storage, whose
    // remote is built from this client, lets go first. The client must also exist before the
    // constructor body dereferences it.
    std::unique_ptr<backend::BackendClient> client;
    CommercialMemoryStore memory;
    std::shared_ptr<CommercialStatementStorage> storage;

    // Each instance has its own client and its own memory store, so two of them in one test act
    // like two devices that meet only in the backend.
    explicit RulesApp(const QString &email) : client(liveClient(email)) {
        storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
    }
};

// Runs the task to its end and gives the failure as text, so a refusal can be compared with the
// message a member would see. The task's own result is dropped. A task that succeeds gives "no
// failure", which then shows in the failed comparison. Only exceptions derived from std::exception
// are turned into text.
template<typename T>
QString rulesFailureOf(QCoro::Task<T> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const std::exception &error) {
        return failureMessage(error);
    }
    return QStringLiteral("no failure");
}

// These ids are far beyond 32 bits, so they must stay 64-bit all the way. They are below 2^53,
// about 9.007e15, so they stay exact even where a JSON number is held as a double.
constexpr qint64 doorId = 1700000000000001LL;
constexpr qint64 hatchId = 1700000000000002LL;

// A document with an id-less line at position 1 and a stray text entry at position 2.
QJsonObject rulesStoredDocument() {
    // The variations sit at 0 (door), 1 (no id), 2 (text) and 3 (hatch), so an added line lands at
    // 4. The tests rely on these positions. Each call builds an equal copy, which lets a test
    // compare the database with it to show that nothing was written.
    return QJsonObject{
        {"vat_rate", "20"},
        {"valuation_entries", QJsonArray{QJsonObject{{"id", "val-1"}, {"gross", "1000"}}}},
        {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}, {"order_value", "90000"}}}},
        {"procurement_schedule", QJsonArray{QJsonObject{{"trade", "roofing"}}}},
        {"procurement_excluded_trades", QJsonArray{"groundworks"}},
        {"financial_statements",
         QJsonArray{
             QJsonObject{{"id", "loi-works"}, {"name", "LOI"}, {"authorised_value", 5000}, {"notes", "internal"}},
             "stray"}},
        {"variations", QJsonArray{QJsonObject{{"id", doorId},
                                              {"description", "Extra door"},
                                              {"add", "450"},
                                              {"status", "Pending"},
                                              {"client_status", "Pending"}},
                                  QJsonObject{{"description", "Old line"}, {"add", "75"}}, "note to self",
                                  QJsonObject{{"id", hatchId}, {"description", "Hatch"}}}},
        {"provisional_sums", QJsonArray{QJsonObject{{"id", 5}, {"item", "1"}}}}};
}

// The accounts are made once in initTestCase, while every test creates its own project, so changes
// to one document do not reach another test. Most tests call the database functions directly to
// see the raw codes; the last one goes through the storage class.
class TestVariationLineRulesLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Filled by initTestCase and sent as the credentials of each request, so the token chosen
    // decides whose rights a call runs under.
    QByteArray admin, plain, variations, qs, manager, commercial;
    QString adminId, workspaceId;
    // RulesApp signs in by email instead of using a token, so the addresses made in initTestCase
    // are kept.
    QString variationsEmail, qsEmail, commercialEmail;

    // Creates a project and assigns the five members to it as the admin. An id is returned only
    // when the insert answered 201; otherwise it is empty.
    QString project(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, admin);
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        // Everyone may view the project; only the variations and commercial members hold a flag.
        for (const auto &[token, flag] :
             {std::pair{plain, QString()}, std::pair{variations, QStringLiteral("can_manage_variations")},
              std::pair{qs, QString()}, std::pair{manager, QString()},
              std::pair{commercial, QStringLiteral("can_view_commercial")}}) {
            // Only the tokens are kept for these members, so the user id that the assignment row
            // needs is asked for with each token.
            const QString userId = b.get("/auth/v1/user", token).object()["id"].toString();
            QJsonObject row{{"project_id", id}, {"workspace_id", workspaceId}, {"user_id", userId}};
            // A member without a flag gets a row that names no flag at all, instead of one set to
            // false.
            if (!flag.isEmpty()) {
                row.insert(flag, true);
            }
            const Reply assigned = b.send("POST", "/rest/v1/project_assignments", row, admin);
            // QVERIFY returns without a value, so it cannot be used in a function that returns a
            // QString. The problem is logged and the test goes on, so look for this warning first
            // when a member is unexpectedly refused.
            if (assigned.status != 201) {
                qWarning() << "assignment failed" << assigned.body;
            }
        }
        return id;
    }
    // The document is inserted directly as a row, not through the merge function, so the text
    // entry and the id-less line are stored as given.
    QString projectWith(const QString &name, const QJsonObject &document) {
        const QString id = project(name);
        const Reply stored = b.send("POST", "/rest/v1/commercial_statements",
                                    QJsonObject{{"project_id", id}, {"statement_json", document}}, admin);
        if (stored.status != 201) {
            qWarning() << "document failed" << stored.body;
        }
        return id;
    }
    // Read with the service key instead of a member's token, so the check does not depend on what
    // the member under test may see. A project without a document gives an empty object.
    QJsonObject storedDocument(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows();
        return rows.isEmpty() ? QJsonObject() : rows.first()["statement_json"].toObject();
    }
    // A name not listed here gets the plain member's token, so a misspelt name in a data row shows
    // up as a refusal.
    QByteArray tokenOf(const QString &who) const {
        return who == "variations"   ? variations
               : who == "qs"         ? qs
               : who == "manager"    ? manager
               : who == "commercial" ? commercial
                                     : plain;
    }
    // Reads the marker afresh as the same member just before merging, so the outcome depends on
    // the line rules and not on a stale read. The member must therefore be allowed to read. The
    // refusal test for the plain member calls the function itself, and the stale case is covered
    // through the storage class.
    Reply merge(const QString &who, const QString &projectId, const QJsonArray &lines, const QJsonArray &removed = {}) {
        const QString marker = b.rpc("commercial_statement_variations", {{"p_project_id", projectId}}, tokenOf(who))
                                   .object()[commercialReadMarkerKey]
                                   .toString();
        QJsonObject args{{"p_project_id", projectId}, {"p_read_revision", marker}, {"p_variations", lines}};
        // With nothing to remove, the argument is left out altogether, so the call also works as
        // one that only changes lines.
        if (!removed.isEmpty()) {
            args.insert("p_removed_variations", removed);
        }
        return b.rpc("merge_commercial_statement_variations", args, tokenOf(who));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The admin comes first: every later join needs the admin's id and the workspace that
        // belongs to this account.
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("vr.admin"), {{"full_name", "Val Admin"}, {"business_name", "Rules Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        plain = b.join(adminId, workspaceId, uniqueEmail("vr.plain"), "Pat Plain", "user").first;
        variationsEmail = uniqueEmail("vr.variations");
        variations = b.join(adminId, workspaceId, variationsEmail, "Vi Variations", "user").first;
        qsEmail = uniqueEmail("vr.qs");
        // Joins with the same "user" role as the plain member; the extra "qs" is what sets this
        // member apart in the tests below.
        qs = b.join(adminId, workspaceId, qsEmail, "Quin Surveyor", "user", "qs").first;
        manager = b.join(adminId, workspaceId, uniqueEmail("vr.manager"), "Mo Manager", "manager").first;
        commercialEmail = uniqueEmail("vr.commercial");
        QString commercialId;
        std::tie(commercial, commercialId) = b.join(adminId, workspaceId, commercialEmail, "Cy Commercial", "user");
        // This member holds the commercial flag in two places: on the workspace membership, set
        // here with the service key, and on each project's assignment, set in project().
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(commercialId),
                        QJsonObject{{"can_view_commercial", true}}, b.serviceKey)
                     .status,
                 200);
        // An empty token means that an account could not be made. Stopping here keeps that from
        // showing up later as a puzzling permission result.
        QVERIFY(!plain.isEmpty() && !variations.isEmpty() && !qs.isEmpty() && !manager.isEmpty() &&
                !commercial.isEmpty());
    }

    void eachMemberReadsWhatTheirRoleAllows_data() {
        QTest::addColumn<QString>("who");
        // True for members whose answer also carries the valuations, the VAT rate and the
        // statements exactly as stored; false for the one who gets only what the lines need.
        QTest::addColumn<bool>("clientFacing");
        QTest::newRow("variations flag only") << "variations" << false;
        QTest::newRow("quantity surveyor") << "qs" << true;
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("commercial member") << "commercial" << true;
    }
    void eachMemberReadsWhatTheirRoleAllows() {
        QFETCH(QString, who);
        QFETCH(bool, clientFacing);
        const QJsonObject stored = rulesStoredDocument();
        const QString projectId = projectWith("Read Yard", stored);
        const Reply read = b.rpc("commercial_statement_variations", {{"p_project_id", projectId}}, tokenOf(who));
        QVERIFY2(read.status == 200, read.body.constData());
        const QJsonObject answer = read.object();
        // Every entry in place, so positions name the id-less lines.
        QCOMPARE(answer["variations"], stored["variations"]);
        QCOMPARE(answer["provisional_sums"], stored["provisional_sums"]);
        QVERIFY(!answer[commercialReadMarkerKey].toString().isEmpty());
        // These three lists stay out of the answer for every member in the table, the manager and
        // the commercial member included.
        for (const char *internal : {"cvr_records", "procurement_schedule", "procurement_excluded_trades"}) {
            QVERIFY2(!answer.contains(internal), internal);
        }
        if (clientFacing) {
            QCOMPARE(answer["valuation_entries"], stored["valuation_entries"]);
            QCOMPARE(answer["vat_rate"].toString(), QStringLiteral("20"));
            // The statements come back untouched here, with the "notes" key and the stray text
            // entry still in the list.
            QCOMPARE(answer["financial_statements"], stored["financial_statements"]);
        } else {
            // The whole key list is compared, so any extra key in the narrow answer fails the
            // test. QJsonObject returns its keys sorted, and the expected list has to follow that
            // order.
            QCOMPARE(answer.keys(),
                     (QStringList{commercialReadMarkerKey, "financial_statements", "provisional_sums", "variations"}));
            // The narrow answer cuts each statement down to its id, name and authorised value:
            // "notes" is gone, and so is the stray text entry, leaving one entry of two.
            QCOMPARE(answer["financial_statements"],
                     (QJsonArray{QJsonObject{{"id", "loi-works"}, {"name", "LOI"}, {"authorised_value", 5000}}}));
        }
    }

    void aMemberWithoutFlagOrPricingRoleIsRefused() {
        const QString projectId = projectWith("Closed Yard", rulesStoredDocument());
        const Reply read = b.rpc("commercial_statement_variations", {{"p_project_id", projectId}}, plain);
        // 42501 is PostgreSQL's code for insufficient privilege.
        QCOMPARE(read.code(), QStringLiteral("42501"));
        QCOMPARE(read.message(), QStringLiteral("You do not have permission to manage this project's variations."));
        // The null marker does not match the stored document, yet the answer must still be the
        // permission code and not a complaint about a stale read.
        const Reply merged = b.rpc("merge_commercial_statement_variations",
                                   {{"p_project_id", projectId},
                                    {"p_read_revision", QJsonValue::Null},
                                    {"p_variations", QJsonArray{QJsonObject{{"id", 9}, {"description", "Sneaky"}}}}},
                                   plain);
        QCOMPARE(merged.code(), QStringLiteral("42501"));
        QCOMPARE(storedDocument(projectId), rulesStoredDocument());
    }

    void aVariationsMemberChangesOnlyTheSiteHeldKeys() {
        const QString projectId = projectWith("Site Yard", rulesStoredDocument());
        // One call carries three cases: a change by id, a change by position and a line whose id
        // is not stored, which is added. Keys this member may not change are dropped quietly: the
        // call still answers 200.
        const Reply merged =
            merge("variations", projectId,
                  QJsonArray{QJsonObject{{"id", doorId},
                                         {"status", "Approved"},
                                         {"client_status", "Approved"},
                                         {"client_responder", "Cleo"},
                                         {"add", "9999"},
                                         {"breakdown_items", QJsonArray{"priced"}}},
                             QJsonObject{{commercialLinePositionKey, 1}, {"description", "Old line, renamed"}},
                             // An append keeps the pending keys only, and stays pending.
                             QJsonObject{{"id", 1700000000000009LL},
                                         {"item", "3"},
                                         {"description", "New hatch"},
                                         {"add", "120.00"},
                                         {"status", "Approved"},
                                         {"client_status", "Approved"},
                                         {"breakdown_overheads_profit", "15"}}});
        QVERIFY2(merged.status == 200, merged.body.constData());
        const QJsonArray lines = storedDocument(projectId)["variations"].toArray();
        // Four stored entries plus the added one. The text entry counts as well, and it keeps its
        // place at 2.
        QCOMPARE(lines.size(), 5);
        const QJsonObject door = lines[0].toObject();
        QCOMPARE(door["status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(door["client_responder"].toString(), QStringLiteral("Cleo"));
        // The 9999 sent with the allowed keys is ignored and the stored 450 stays, while the
        // status from the same entry is taken.
        QCOMPARE(door["add"].toString(), QStringLiteral("450"));
        QVERIFY(!door.contains("breakdown_items"));
        // The position only finds the line. It is not stored, so the entry still has no id and no
        // position key, and the untouched "add" is kept.
        QCOMPARE(lines[1].toObject(), (QJsonObject{{"description", "Old line, renamed"}, {"add", "75"}}));
        QCOMPARE(lines[2].toString(), QStringLiteral("note to self"));
        const QJsonObject appended = lines[4].toObject();
        QCOMPARE(appended["description"].toString(), QStringLiteral("New hatch"));
        // The price is accepted on a new line although it was ignored on the stored door: the keys
        // allowed for adding differ from those for changing.
        QCOMPARE(appended["add"].toString(), QStringLiteral("120.00"));
        // Both statuses were sent as Approved but are stored as Pending, so this member cannot add
        // a line that is already agreed.
        QCOMPARE(appended["status"].toString(), QStringLiteral("Pending"));
        QCOMPARE(appended["client_status"].toString(), QStringLiteral("Pending"));
        QVERIFY(!appended.contains("breakdown_overheads_profit"));
    }

    void onlyPricersRemoveLines_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("variations flag only") << "variations" << false;
        QTest::newRow("quantity surveyor") << "qs" << true;
        QTest::newRow("commercial member") << "commercial" << true;
    }
    void onlyPricersRemoveLines() {
        QFETCH(QString, who);
        QFETCH(bool, allowed);
        const QString projectId = projectWith("Removal Yard", rulesStoredDocument());
        // Both ways of naming a line in one list: the door by its id and the old line by position
        // 1.
        const QJsonArray removed{doorId, QJsonObject{{commercialLinePositionKey, 1}}};
        const Reply merged = merge(who, projectId, QJsonArray{}, removed);
        if (!allowed) {
            QCOMPARE(merged.code(), QStringLiteral("42501"));
            QCOMPARE(merged.message(),
                     QStringLiteral("Only QS, Admin and Manager members can remove pending variations."));
            // The refusal covers the whole call, so neither of the two lines is gone.
            QCOMPARE(storedDocument(projectId), rulesStoredDocument());
            return;
        }
        QVERIFY2(merged.status == 200, merged.body.constData());
        const QJsonArray lines = storedDocument(projectId)["variations"].toArray();
        // The position counts in the list as it was read, not as it shrinks. If the door went
        // first and the positions moved up, 1 would name "note to self"; instead the text entry
        // stays and the old line goes.
        QCOMPARE(lines, (QJsonArray{"note to self", QJsonObject{{"id", hatchId}, {"description", "Hatch"}}}));
    }

    void aPricerChangesAnyKey() {
        const QString projectId = projectWith("Pricing Yard", rulesStoredDocument());
        // The same two keys that are dropped for the variations member are stored when a quantity
        // surveyor sends them.
        const Reply merged =
            merge("qs", projectId,
                  QJsonArray{QJsonObject{{"id", doorId}, {"add", "500"}, {"breakdown_items", QJsonArray{"priced"}}}});
        QVERIFY2(merged.status == 200, merged.body.constData());
        const QJsonObject door = storedDocument(projectId)["variations"].toArray()[0].toObject();
        QCOMPARE(door["add"].toString(), QStringLiteral("500"));
        QCOMPARE(door["breakdown_items"].toArray(), QJsonArray{"priced"});
        // The description was not sent, so it must survive: an entry is merged key by key and does
        // not replace the stored line.
        QCOMPARE(door["description"].toString(), QStringLiteral("Extra door"));
    }

    void aPositionMustStillNameAnIdlessLine() {
        const QString projectId = projectWith("Moved Yard", rulesStoredDocument());
        // Three ways to miss: 0 holds a line that has an id, 2 holds a text entry, and 7 is past
        // the end of the four entries. The quantity surveyor may change any key, so the refusal
        // comes from the position alone.
        for (const int position : {0, 2, 7}) {
            const Reply merged =
                merge("qs", projectId, QJsonArray{QJsonObject{{commercialLinePositionKey, position}, {"add", "1"}}});
            // 22023 is PostgreSQL's code for an invalid parameter value. A wrong position is an
            // error, not a line to be skipped or added.
            QCOMPARE(merged.code(), QStringLiteral("22023"));
        }
        QCOMPARE(storedDocument(projectId), rulesStoredDocument());
    }

    void theStorageMergesUnderItsMarkerAndCreatesAMissingDocument() {
        RulesApp site(variationsEmail);
        const QString empty = project("Empty Yard");
        // A project without a document reads as no value, which is different from a document with
        // empty lists.
        QCOMPARE(async::waitForTask(site.storage->loadCommercialVariations(empty)), std::nullopt);
        const QJsonArray line{QJsonObject{{"id", hatchId}, {"description", "First"}, {"status", "Pending"}}};
        // A null marker says that no document was there when the member read. As that is still
        // true, the merge creates one around the line.
        QVERIFY(!async::waitForTask(site.storage->mergeCommercialVariations(empty, QJsonValue::Null, line)).isEmpty());
        const QJsonObject created = storedDocument(empty);
        // The created document starts with the same VAT rate and empty lists as
        // StoredCommercialDocument::fresh().
        QCOMPARE(created["vat_rate"].toString(), QStringLiteral("20"));
        QCOMPARE(created["provisional_sums"].toArray(), QJsonArray());
        QCOMPARE(created["financial_issue_log"].toArray(), QJsonArray());
        QCOMPARE(created["variations"].toArray().size(), 1);
        // A second device that also read no document is refused.
        const QString raced = rulesFailureOf(site.storage->mergeCommercialVariations(empty, QJsonValue::Null, line));
        // The null marker that worked a moment ago is refused now that a document exists, so the
        // second device cannot overwrite the first one's line. Only the start of the message is
        // fixed.
        QVERIFY2(raced.startsWith(commercial_messages::createdElsewhere), qPrintable(raced));

        const QString projectId = projectWith("Stale Yard", rulesStoredDocument());
        const auto read = async::waitForTask(site.storage->loadCommercialVariations(projectId));
        QVERIFY(read);
        const QJsonValue marker = read->value(commercialReadMarkerKey);
        const QJsonArray change{QJsonObject{{"id", doorId}, {"status", "Rejected"}}};
        QVERIFY(!async::waitForTask(site.storage->mergeCommercialVariations(projectId, marker, change)).isEmpty());
        // The same marker is used twice on purpose. The first merge made it out of date, so the
        // second is refused although it would change nothing.
        QCOMPARE(rulesFailureOf(site.storage->mergeCommercialVariations(projectId, marker, change)),
                 commercial_messages::changedSinceOpened);

        // The desktop's whole-document save still works on what the site changed.
        RulesApp desk(commercialEmail);
        const auto whole = async::waitForTask(desk.storage->loadLatestCommercialStatementJson(projectId));
        QVERIFY(whole);
        QJsonObject edited = QJsonDocument::fromJson(whole->toUtf8()).object();
        // The Rejected status merged by the site must be in what the desktop loads, or its save
        // would put the old status back.
        QCOMPARE(edited["variations"].toArray()[0].toObject()["status"].toString(), QStringLiteral("Rejected"));
        edited.insert("vat_rate", "5");
        QVERIFY(!async::waitForTask(desk.storage->saveCommercialStatementJson(
                                        projectId, QString::fromUtf8(QJsonDocument(edited).toJson())))
                     .isEmpty());
        QCOMPARE(storedDocument(projectId)["vat_rate"].toString(), QStringLiteral("5"));
        // The text entry has now been through a merge of single lines and a save of the whole
        // document, and it still stands at position 2.
        QCOMPARE(storedDocument(projectId)["variations"].toArray()[2].toString(), QStringLiteral("note to self"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestVariationLineRulesLive)
#include "test_variation_line_rules_live.moc"
