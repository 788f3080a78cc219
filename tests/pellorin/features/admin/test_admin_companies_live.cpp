// Customer companies written by the owner portal's procedures, the set-up invitation and the
// deletion workflow, against the test backend: what each write leaves, what a failure leaves, and
// who is refused.

#include "backend_http.h"

#include "cluster.h"
#include "pg.h"

#include "test_registry.h"

#include <QUuid>
#include <QtTest>

using namespace pellorin::testing;

namespace {

// Eight hex digits of a random UUID go after the name, as in "Created 3f2a9c1e", so a count by
// name in createFailingLateLeavesNothing can't pick up a company left by another test or an
// earlier run.
QString uniqueCompany(const QString &what) {
    return what + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Counts messages by opening each .eml file in the backend's outbox folder and comparing its first
// line with "To: " and the address. The comparison is exact and case-sensitive, so callers pass
// the address in the case the mail is written with. A folder with no matching file gives 0.
int mailsTo(const QString &email) {
    int count = 0;
    QDir outbox(TestBackend::dataDir() + "/outbox");
    for (const QString &name : outbox.entryList({"*.eml"}, QDir::Files)) {
        QFile file(outbox.filePath(name));
        // The open has to come first in the condition: a file that can't be opened is passed over
        // without being read. trimmed() drops the line ending, which would otherwise make the
        // comparison fail.
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == "To: " + email.toUtf8()) {
            ++count;
        }
    }
    return count;
}

} // namespace

// Runs the company procedures, the invitation function and the deletion workflow over HTTP, then
// reads the tables back to see what was stored. The accounts and the company "Own Co" set up in
// initTestCase are shared by all tests, while tests that write to a company create their own. That
// keeps them independent, and "Own Co" must keep its name because othersAreRefused compares it.
class TestAdminCompaniesLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Access tokens of the three shared accounts. An anonymous caller is written as an empty
    // token, which create() and update() replace with the platform administrator's.
    QByteArray platform, companyAdmin, member;
    // User ids belonging to the first two tokens, and the company administrator's workspace, for
    // checks on columns such as created_by and resolved_by.
    QString platformId, companyAdminId, companyWorkspaceId;

    // Calls the creation procedure with all six arguments, sending blanks as they are so that the
    // server's own handling of them is what gets checked. An empty token means the platform
    // administrator, so this helper can't make an anonymous call.
    Reply create(const QString &company, const QString &name, const QString &email, const QString &title = {},
                 const QString &phone = {}, const QString &notes = {}, const QByteArray &token = {}) {
        return b.rpc("admin_create_subscriber_company",
                     {{"p_company_name", company},
                      {"p_admin_name", name},
                      {"p_admin_email", email},
                      {"p_admin_title", title},
                      {"p_admin_phone", phone},
                      {"p_notes", notes}},
                     token.isEmpty() ? platform : token);
    }

    // Shortcut for tests that need a company but don't check its creation. The procedure answers
    // with the new workspace's id as a JSON string; after a failure the body is logged and an
    // answer that is not a string comes back as an empty id.
    QString created(const QString &company, const QString &email) {
        const Reply r = create(company, QStringLiteral("Ada First"), email);
        if (r.status != 200) {
            qWarning() << "create failed" << r.body;
        }
        // An error object is not a JSON string, so toString() gives "" here, which
        // updateSyncsTheOpenInvitation checks before going on.
        return r.json().toString();
    }

    // Starts from a full set of arguments, all blank but the company name, and lays the caller's
    // fields over them. A test therefore names just what it is about, but every argument it leaves
    // out is sent as a blank, and the company is renamed to "Renamed Co" unless p_company_name is
    // given.
    Reply update(const QString &workspaceId, const QJsonObject &fields, const QByteArray &token = {}) {
        QJsonObject args{{"p_workspace_id", workspaceId},
                         {"p_company_name", "Renamed Co"},
                         {"p_admin_name", ""},
                         {"p_admin_email", ""},
                         {"p_admin_title", ""},
                         {"p_billing_name", ""},
                         {"p_billing_email", ""},
                         {"p_billing_phone", ""},
                         {"p_notes", ""}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // insert() replaces the value of a key already there, so an argument is sent once,
            // with the caller's value.
            args.insert(it.key(), it.value());
        }
        return b.rpc("admin_update_subscriber_company", args, token.isEmpty() ? platform : token);
    }

    // Reads with the service key rather than with the token of the account under test, so a check
    // sees what is stored and not what that account may read. The filter goes into the URL as it
    // stands: a value with spaces, such as a company name, must be percent-encoded by the caller.
    QJsonArray rowsOf(const QString &table, const QString &filter) {
        return b.get("/rest/v1/" + table + "?select=*&" + filter, b.serviceKey).rows();
    }

    // Oldest first, so at(0) stays the invitation made with the company even if a later step were
    // to add a second one.
    QJsonArray invitationsOf(const QString &workspaceId) {
        return rowsOf("workspace_invitations", "workspace_id=eq." + workspaceId + "&order=created_at");
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests. The order matters: the administrator's row needs
    // the id from the first sign-up, and the member can join only once the company administrator's
    // workspace is known.
    void initTestCase() {
        // Stands before the first request, since everything below talks to the backend.
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(platform, platformId) = b.signUp(uniqueEmail("companies.staff"), {});
        // The business name given here becomes the name of the company administrator's workspace,
        // which othersAreRefused later expects to find unchanged as "Own Co".
        std::tie(companyAdmin, companyAdminId) =
            b.signUp(uniqueEmail("companies.admin"), {{"full_name", "Cal Admin"}, {"business_name", "Own Co"}});
        QVERIFY(!platform.isEmpty() && !companyAdmin.isEmpty());
        // This row is what makes the first account a platform administrator. It is written with
        // the service key; without it that account would be refused by the procedures like those
        // in othersAreRefused.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", platformId}}, b.serviceKey).status,
                 201);
        companyWorkspaceId = b.workspaceOf(companyAdmin);
        // Just the token of the joined account is kept. The "companies.member" part of its address
        // is looked for again in deletionWorkflow.
        member = b.join(companyAdminId, companyWorkspaceId, uniqueEmail("companies.member"), "Mia", "user").first;
        QVERIFY(!member.isEmpty());
    }

    // Blank values are left out of the account row and others kept as entered; only an e-mail
    // makes the invitation, and the platform administrator gets no place in the company.
    void createWritesTheCompany_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("invited");
        QTest::newRow("with an e-mail") << " First.Admin@Example.com " << true;
        // Spaces alone have to count as no address, giving a null in the account row and no
        // invitation.
        QTest::newRow("without an e-mail") << "   " << false;
    }
    void createWritesTheCompany() {
        QFETCH(QString, email);
        QFETCH(bool, invited);
        const QString company = uniqueCompany("Created");
        // The name has outer spaces to show where trimming happens: the account row keeps "  Ada
        // First " and the invitation shows "Ada First". The empty title should turn into "Company
        // Admin" and the phone of three spaces into null.
        const Reply r = create(company, "  Ada First ", email, "", "   ", "Assisted set-up");
        QCOMPARE(r.status, 200);
        const QString id = r.json().toString();
        const QJsonArray workspaces = rowsOf("workspaces", "id=eq." + id);
        QCOMPARE(workspaces.size(), 1);
        QCOMPARE(workspaces.at(0)["name"].toString(), company);
        // The platform administrator is recorded as the creator, though the count of members below
        // shows that this gives them no membership.
        QCOMPARE(workspaces.at(0)["created_by"].toString(), platformId);
        QCOMPARE(workspaces.at(0)["self_serve"].toBool(), false);
        const QJsonArray accounts = rowsOf("subscription_accounts", "workspace_id=eq." + id);
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0)["billing_contact_name"].toString(), QStringLiteral("  Ada First "));
        // Compared as JSON values and not as strings, because toString() gives "" for a null too
        // and would not tell a null from a stored blank.
        QCOMPARE(accounts.at(0)["billing_contact_email"], invited ? QJsonValue(email) : QJsonValue(QJsonValue::Null));
        QVERIFY(accounts.at(0)["billing_contact_phone"].isNull());
        QCOMPARE(accounts.at(0)["billing_notes"].toString(), QStringLiteral("Assisted set-up"));
        const QJsonArray invitations = invitationsOf(id);
        QCOMPARE(invitations.size(), invited ? 1 : 0);
        if (invited) {
            QCOMPARE(invitations.at(0)["invited_email"].toString(), QStringLiteral("first.admin@example.com"));
            QCOMPARE(invitations.at(0)["company_role"].toString(), QStringLiteral("company_admin"));
            QCOMPARE(invitations.at(0)["access_role"].toString(), QStringLiteral("director"));
            QCOMPARE(invitations.at(0)["display_name"].toString(), QStringLiteral("Ada First"));
            // The title was sent empty, so this is the server's default and not something entered.
            QCOMPARE(invitations.at(0)["job_title"].toString(), QStringLiteral("Company Admin"));
            QCOMPARE(invitations.at(0)["status"].toString(), QStringLiteral("pending"));
            QCOMPARE(invitations.at(0)["invited_by_user_id"].toString(), platformId);
        }
        // Zero in both data rows: neither the caller nor the invited person is a member while the
        // invitation is still pending.
        QCOMPARE(rowsOf("workspace_members", "workspace_id=eq." + id).size(), 0);
        // The caller's own profile was made from their sign-up.
        QCOMPARE(rowsOf("profiles", "id=eq." + platformId).size(), 1);
    }

    // Its last step refused, the creation leaves no company behind, so a retry makes only one.
    void createFailingLateLeavesNothing() {
        const QString company = uniqueCompany("Half made");
        // The company name is valid and the address is not, so the refusal comes from the address.
        const Reply r = create(company, "Ada", "not-an-address", "", "0700", "");
        QCOMPARE(r.status, 400);
        // 22023 is PostgreSQL's code for an invalid parameter value, which arrives as status 400.
        QCOMPARE(r.code(), QStringLiteral("22023"));
        // The name has spaces in it and goes into the query string, hence the encoding. No row
        // with this name means that nothing of the refused creation was kept.
        QCOMPARE(rowsOf("workspaces", "name=eq." + QUrl::toPercentEncoding(company)).size(), 0);
        QCOMPARE(create(company, "Ada", "ada@example.com").status, 200);
        // The retry uses the same name, so a company left over from the refused call would make
        // this count 2.
        QCOMPARE(rowsOf("workspaces", "name=eq." + QUrl::toPercentEncoding(company)).size(), 1);
    }

    // Saving syncs the first administrator's invitation only while it is still open.
    void updateSyncsTheOpenInvitation_data() {
        QTest::addColumn<QString>("existing"); // status of the company's one invitation, "" for none
        // The name, e-mail and title are what the update sends.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("title");
        // From here on the columns hold what is expected afterwards: how many invitations the
        // company has and the values of the first.
        QTest::addColumn<int>("invitations");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("invitedEmail");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("jobTitle");
        // The e-mail is a single space and must be treated like the empty name and title, leaving
        // all three stored values as they were.
        QTest::newRow("all blank: untouched") << "pending"
                                              << ""
                                              << " "
                                              << "" << 1 << "pending"
                                              << "old@example.com"
                                              << "Ada First"
                                              << "Company Admin";
        // Each field is judged by itself: the blank e-mail keeps the stored address while the name
        // is trimmed to "Bo New" and the title replaced.
        QTest::newRow("pending, e-mail blank: e-mail kept") << "pending"
                                                            << " Bo New "
                                                            << ""
                                                            << "Director" << 1 << "pending"
                                                            << "old@example.com"
                                                            << "Bo New"
                                                            << "Director";
        QTest::newRow("pending, new e-mail") << "pending"
                                             << "Bo"
                                             << " New@Example.com"
                                             << "" << 1 << "pending"
                                             << "new@example.com"
                                             << "Bo"
                                             << "Company Admin";
        // A closed invitation is neither rewritten nor joined by a new one, even though an address
        // is given: the count stays 1 and the old values remain.
        QTest::newRow("cancelled: untouched") << "cancelled"
                                              << "Bo"
                                              << "new@example.com"
                                              << "Boss" << 1 << "cancelled"
                                              << "old@example.com"
                                              << "Ada First"
                                              << "Company Admin";
        QTest::newRow("accepted: untouched") << "accepted"
                                             << "Bo"
                                             << "new@example.com"
                                             << "Boss" << 1 << "accepted"
                                             << "old@example.com"
                                             << "Ada First"
                                             << "Company Admin";
        // Without an address there is nobody to invite, so a name and a title alone insert
        // nothing. The last four values are not compared, because the test returns once the count
        // of 0 is confirmed.
        QTest::newRow("none, a name only: nothing") << ""
                                                    << "Bo"
                                                    << ""
                                                    << "Boss" << 0 << ""
                                                    << ""
                                                    << ""
                                                    << "";
        // With no invitation to change, an address is enough to make one. Its blank title is
        // filled in as "Company Admin", as on creation.
        QTest::newRow("none, an e-mail: inserted") << ""
                                                   << "Bo"
                                                   << "new@example.com"
                                                   << "" << 1 << "pending"
                                                   << "new@example.com"
                                                   << "Bo"
                                                   << "Company Admin";
    }
    void updateSyncsTheOpenInvitation() {
        QFETCH(QString, existing);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, title);
        QFETCH(int, invitations);
        QFETCH(QString, status);
        QFETCH(QString, invitedEmail);
        QFETCH(QString, displayName);
        QFETCH(QString, jobTitle);
        // A company created without an address has no invitation, which is the starting point for
        // the rows whose existing status is "".
        const QString id = created(uniqueCompany("Synced"), existing.isEmpty() ? QString() : "old@example.com");
        QVERIFY(!id.isEmpty());
        // Creation always leaves the invitation "pending", so any other starting status has to be
        // written over it. That is done directly in the table with the service key, leaving the
        // other columns alone.
        if (!existing.isEmpty() && existing != QLatin1String("pending")) {
            QCOMPARE(b.send("PATCH", "/rest/v1/workspace_invitations?workspace_id=eq." + id,
                            QJsonObject{{"status", existing}}, b.serviceKey)
                         .status,
                     200);
        }
        const Reply r = update(id, {{"p_admin_name", name}, {"p_admin_email", email}, {"p_admin_title", title}});
        // Both codes count as success, as a procedure without a result may be answered with 200 or
        // with 204 and no body.
        QVERIFY2(r.status == 200 || r.status == 204, r.body.constData());
        // The rename has to happen in every data row, including those where the invitation is left
        // untouched.
        QCOMPARE(rowsOf("workspaces", "id=eq." + id).at(0)["name"].toString(), QStringLiteral("Renamed Co"));
        const QJsonArray rows = invitationsOf(id);
        QCOMPARE(rows.size(), invitations);
        // There is no row whose columns could be compared.
        if (invitations == 0) {
            return;
        }
        QCOMPARE(rows.at(0)["status"].toString(), status);
        QCOMPARE(rows.at(0)["invited_email"].toString(), invitedEmail);
        QCOMPARE(rows.at(0)["display_name"].toString(), displayName);
        QCOMPARE(rows.at(0)["job_title"].toString(), jobTitle);
    }

    // The account row is rewritten trimmed; a cleared field is written as null.
    void updateRewritesTheAccount() {
        const QString id = created(uniqueCompany("Billed"), QString());
        // Stores a phone number first, so that the second update has something to clear. The outer
        // spaces of " Bill Payer " must be gone when it is read back.
        QVERIFY(update(id, {{"p_billing_name", " Bill Payer "}, {"p_billing_phone", "0700 1"}}).status < 300);
        QJsonObject account = rowsOf("subscription_accounts", "workspace_id=eq." + id).at(0).toObject();
        QCOMPARE(account["billing_contact_name"].toString(), QStringLiteral("Bill Payer"));
        QCOMPARE(account["billing_contact_phone"].toString(), QStringLiteral("0700 1"));
        // Two spaces stand for a cleared field: they replace the stored "0700 1" with null, not
        // with a blank string.
        QVERIFY(update(id, {{"p_billing_name", "Bill Payer"}, {"p_billing_phone", "  "}}).status < 300);
        account = rowsOf("subscription_accounts", "workspace_id=eq." + id).at(0).toObject();
        QVERIFY(account["billing_contact_phone"].isNull());
        // Neither update names the notes, so update() sent them as "" both times, and that too is
        // stored as null.
        QVERIFY(account["billing_notes"].isNull());
    }

    // Deleting a company takes everything that names it or its projects with it.
    void deleteRemovesEverything() {
        // The address is there so that the company has an invitation to lose, besides the account
        // row that creation writes.
        const QString id = created(uniqueCompany("Doomed"), "doomed.admin@example.com");
        // A project is added because it hangs on the workspace too; without one, the check of the
        // projects table below would pass with nothing deleted.
        const Reply project = b.send("POST", "/rest/v1/projects",
                                     QJsonObject{{"workspace_id", id}, {"project_name", "Doomed job"}}, b.serviceKey);
        QCOMPARE(project.status, 201);
        const Reply r = b.rpc("admin_delete_subscriber_company", {{"p_workspace_id", id}}, platform);
        QVERIFY2(r.status < 300, r.body.constData());
        for (const char *name : {"workspaces", "subscription_accounts", "workspace_invitations", "projects"}) {
            const QString table = QString::fromLatin1(name);
            // The company's own row is found by its id, the rows that belong to it by
            // workspace_id.
            const QString column = table == QLatin1String("workspaces") ? "id" : "workspace_id";
            QVERIFY2(rowsOf(table, column + "=eq." + id).isEmpty(), qPrintable(table));
        }
        // A company already gone is "not found", which the app does not read as the server failing.
        const Reply again = b.rpc("admin_delete_subscriber_company", {{"p_workspace_id", id}}, platform);
        // PostgREST takes the HTTP status from an SQLSTATE that starts with PT, so PT404 and the
        // status 404 say the same thing.
        QCOMPARE(again.status, 404);
        QCOMPARE(again.code(), QStringLiteral("PT404"));
    }

    // Every key that names a workspace or a project deletes or nulls with it, and one that nulls
    // can hold a null; otherwise deleting a company would fail or leave rows behind.
    void everyCompanyKeyFollowsTheDelete() {
        // Connects straight to the database in the test backend's data directory, because the
        // answer lies in PostgreSQL's catalogue and not in the tables read over HTTP.
        localbase::PgConnection db(localbase::Cluster(TestBackend::dataDir()).conninfo("postgres"));
        QVERIFY(db.ok());
        // Lists the foreign keys to workspaces or projects that would get in the way. A
        // confdeltype of 'c' is cascade and 'n' is set null; anything else, such as restrict or no
        // action, is listed at once. A set-null key is listed too if a column of it is declared
        // not null, because the delete would then fail on writing the null.
        const localbase::PgResult r = db.exec(R"(
            select c.conrelid::regclass::text || '.' || c.conname
            from pg_constraint c
            where c.contype = 'f'
              and c.confrelid in ('public.workspaces'::regclass, 'public.projects'::regclass)
              and (c.confdeltype not in ('c', 'n')
                   or (c.confdeltype = 'n' and exists (
                         select 1 from pg_attribute a
                         where a.attrelid = c.conrelid and a.attnum = any (c.conkey) and a.attnotnull)))
            order by 1)");
        QStringList blocking;
        for (int i = 0; i < r.rows(); ++i) {
            blocking << r.text(i, 0);
        }
        // A new table whose key to a workspace or project lacks a delete rule shows up here as
        // "table.constraint".
        QCOMPARE(blocking, QStringList());
    }

    // Three callers times three procedures give nine rows, each reported under its own name, such
    // as "update, member".
    void othersAreRefused_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("procedure");
        for (const char *who : {"company admin", "member", "anonymous"}) {
            QTest::addRow("create, %s", who) << who << "admin_create_subscriber_company";
            QTest::addRow("update, %s", who) << who << "admin_update_subscriber_company";
            QTest::addRow("delete, %s", who) << who << "admin_delete_subscriber_company";
        }
    }
    void othersAreRefused() {
        QFETCH(QString, who);
        QFETCH(QString, procedure);
        // "anonymous" falls through to an empty token. The procedure is called through b.rpc
        // directly for that reason: create() and update() would swap the empty token for the
        // platform administrator's.
        const QByteArray token = who == "company admin" ? companyAdmin : who == "member" ? member : QByteArray();
        QJsonObject args;
        if (procedure == QLatin1String("admin_create_subscriber_company")) {
            // All arguments are given, as PostgREST looks a procedure up by its argument names; a
            // call it can't match would be answered as not found and would not show the refusal.
            args = {{"p_company_name", "Sneaky Co"}, {"p_admin_name", ""},  {"p_admin_email", ""},
                    {"p_admin_title", ""},           {"p_admin_phone", ""}, {"p_notes", ""}};
        } else if (procedure == QLatin1String("admin_update_subscriber_company")) {
            // The target is the company administrator's own workspace, so running that company
            // does not open the owner portal's procedures either.
            args = {{"p_workspace_id", companyWorkspaceId},
                    {"p_company_name", "Sneaky Co"},
                    {"p_admin_name", ""},
                    {"p_admin_email", ""},
                    {"p_admin_title", ""},
                    {"p_billing_name", ""},
                    {"p_billing_email", ""},
                    {"p_billing_phone", ""},
                    {"p_notes", ""}};
        } else {
            args = {{"p_workspace_id", companyWorkspaceId}};
        }
        const Reply r = b.rpc(procedure, args, token);
        // The status depends on the caller: for the same database error PostgREST answers 401
        // without a session and 403 with one.
        QVERIFY2(r.status == 401 || r.status == 403, r.body.constData());
        // 42501 is PostgreSQL's code for insufficient privilege. It shows that the call was
        // refused for who made it and not for what it sent.
        QCOMPARE(r.code(), QStringLiteral("42501"));
        // Covers a refused update and a refused delete at once: a renamed company would have
        // another name, and a deleted one no row, which reads as "".
        QCOMPARE(rowsOf("workspaces", "id=eq." + companyWorkspaceId).at(0)["name"].toString(),
                 QStringLiteral("Own Co"));
        // Reading the accounts table with the same token may fail or give an empty list; what must
        // not happen is that a row comes back, not even that of the caller's own company.
        const Reply accounts = b.get("/rest/v1/subscription_accounts?select=*", token);
        QVERIFY(accounts.status >= 400 || accounts.rows().isEmpty());
    }

    // Pressed twice, the set-up e-mail keeps one invitation and goes out twice; a failed mail
    // leaves that invitation open. A company administrator cannot send it for another company.
    void setupEmailReusesTheInvitation() {
        // Lower case from the start, since the address is stored that way and mailsTo compares it
        // exactly.
        const QString email = uniqueEmail("setup.admin").toLower();
        const QString id = created(uniqueCompany("Set up"), email);
        // Names the same company, address and roles as the invitation that creation has already
        // made, so the function has one to find again.
        const QJsonObject body{{"workspaceId", id},
                               {"email", email},
                               {"displayName", "Ada First"},
                               {"jobTitle", "Company Admin"},
                               {"companyRole", "company_admin"},
                               {"accessRole", "director"}};
        for (int press = 0; press < 2; ++press) {
            const Reply sent = b.send("POST", "/functions/v1/send-user-invite", body, platform, {});
            QVERIFY2(sent.status == 200, sent.body.constData());
        }
        QJsonArray rows = invitationsOf(id);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0)["status"].toString(), QStringLiteral("pending"));
        // Two mails to one address, against the single invitation counted above. The address is
        // unique to this run, so older mails in the outbox don't count.
        QCOMPARE(mailsTo(email), 2);

        // The next mail fails: the address's magic link cannot be made while its login is blocked.
        localbase::PgConnection db(localbase::Cluster(TestBackend::dataDir()).conninfo("postgres"));
        QVERIFY(db.ok());
        // Moves an existing login aside by changing its address to one ending in ".held", so that
        // the next mail has to insert a new login for this address and meets the trigger below.
        db.exec("update auth.users set email = email || '.held' where email = $1", {email.toUtf8()});
        // The trigger function raises for this one address and returns new for any other, so other
        // sign-ups would still go through. The address is written into the body because a function
        // definition takes no bound parameters.
        db.exec("create or replace function public.lb_refuse_held_login() returns trigger language plpgsql as $$ "
                "begin if new.email = '" +
                email.toUtf8() + "' then raise exception 'held'; end if; return new; end $$");
        db.exec("create trigger lb_refuse_held_login before insert on auth.users for each row "
                "execute function public.lb_refuse_held_login()");
        const Reply failed = b.send("POST", "/functions/v1/send-user-invite", body, platform, {});
        // The clean-up comes before the reply is checked: a failing QCOMPARE returns from the test
        // at once, and the block would then stay in the database. The trigger goes first because
        // it depends on the function.
        db.exec("drop trigger lb_refuse_held_login on auth.users");
        db.exec("drop function public.lb_refuse_held_login()");
        QCOMPARE(failed.status, 500);
        rows = invitationsOf(id);
        // The failed send neither removed the invitation nor added one, so it can be sent again.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0)["status"].toString(), QStringLiteral("pending"));

        // The same body that worked for the platform administrator, now from the administrator of
        // "Own Co", which is not the company it names.
        const Reply refused = b.send("POST", "/functions/v1/send-user-invite", body, companyAdmin, {});
        QCOMPARE(refused.status, 403);
        QCOMPARE(invitationsOf(id).size(), 1);
    }

    // The server stamps a final status and clears an open one, whatever the client sent; only a
    // platform administrator changes a request.
    void deletionWorkflow() {
        const Reply asked = b.send("POST", "/functions/v1/account-deletion",
                                   QJsonObject{{"action", "request"}, {"scope", "personal_account"}}, member, {});
        QCOMPARE(asked.status, 200);
        const QJsonArray requests = b.get("/rest/v1/account_deletion_requests?select=*", member).rows();
        // Read with the member's own token, so this also shows that a requester can see the
        // request they made.
        QCOMPARE(requests.size(), 1);
        const QString id = requests.at(0)["id"].toString();
        QVERIFY(requests.at(0)["requester_email"].toString().contains("companies.member"));
        QCOMPARE(requests.at(0)["request_scope"].toString(), QStringLiteral("personal_account"));
        const QString path = "/rest/v1/account_deletion_requests?id=eq." + id;

        // A refused change can show in two ways: as an error, or as a success that changed no
        // rows. The status is therefore read again with the service key below, which settles it.
        const Reply refused = b.send("PATCH", path, QJsonObject{{"status", "completed"}}, member);
        QVERIFY(refused.status >= 400 || refused.rows().isEmpty());
        QCOMPARE(rowsOf("account_deletion_requests", "id=eq." + id).at(0)["status"].toString(),
                 QStringLiteral("pending"));

        // The date and the resolver are wrong on purpose. If the server took them over, the
        // request would show the year 2001 and the company administrator's id, and the checks
        // below would fail.
        const Reply done = b.send("PATCH", path,
                                  QJsonObject{{"status", "completed"},
                                              {"resolution_note", QJsonValue::Null},
                                              {"resolved_at", "2001-01-01T00:00:00Z"},
                                              {"resolved_by", companyAdminId}},
                                  platform);
        QCOMPARE(done.status, 200);
        QCOMPARE(done.rows().size(), 1);
        const QJsonObject resolved = done.rows().at(0).toObject();
        QCOMPARE(resolved["resolved_by"].toString(), platformId);
        // The first 19 characters are the date and time to the second, as in
        // "2026-01-02T03:04:05"; a fraction or offset after them is cut off before parsing.
        const QDateTime at = QDateTime::fromString(resolved["resolved_at"].toString().left(19), Qt::ISODate);
        // A later year than the 2001 that was sent shows that the server set its own time. An
        // unparsable value has year 0 and fails as well.
        QVERIFY(at.date().year() > 2001);

        // "scheduled" is an open status, so both stamps must go, including the resolver sent along
        // with it. It also leaves the request open for the last check, where a second one is
        // answered with alreadyPending.
        const Reply reopened =
            b.send("PATCH", path, QJsonObject{{"status", "scheduled"}, {"resolved_by", platformId}}, platform);
        QCOMPARE(reopened.status, 200);
        QVERIFY(reopened.rows().at(0)["resolved_at"].isNull());
        QVERIFY(reopened.rows().at(0)["resolved_by"].isNull());
        // An open request blocks another of the same kind.
        QCOMPARE(b.send("POST", "/functions/v1/account-deletion",
                        QJsonObject{{"action", "request"}, {"scope", "personal_account"}}, member, {})
                     .object()
                     .value("alreadyPending")
                     .toBool(),
                 true);
    }
};

// Runs without a GUI application, as no widget is used. The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file needs its generated code compiled in the same
// place.
PELLORIN_TEST_GUILESS_MAIN(TestAdminCompaniesLive)
#include "test_admin_companies_live.moc"
