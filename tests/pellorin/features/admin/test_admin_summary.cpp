// The owner portal's summary from the tables' rows: counts, statuses, the account row and the
// first-admin invitation of each company.

#include "features/admin/domain/admin_dashboard_summary.h"

#include "test_registry.h"

#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;

namespace {

// insert() replaces an existing key, so a repeated key keeps its last value. An Undefined value
// leaves the key out altogether, whereas a default QJsonValue is stored as JSON null.
QJsonObject row(std::initializer_list<QPair<QString, QJsonValue>> values) {
    QJsonObject object;
    for (const auto &[key, value] : values) {
        object.insert(key, value);
    }
    return object;
}

// The traffic summary is empty and the time fixed, so any difference between two results comes
// from the tables alone.
AdminDashboardSummary summaryOf(const AdminSummaryTables &tables) {
    return AdminDashboardSummary::fromTables(tables, WebsiteAnalyticsSummary(),
                                             QDateTime(QDate(2026, 12, 5), QTime(9, 30)));
}

} // namespace

// Nothing here needs a backend or an event loop: each test fills an AdminSummaryTables with raw
// rows, passes it through summaryOf and compares the result. Tables that are not filled stay
// empty, so a test lists just the rows its rule depends on. The order of the rows is part of the
// input wherever several could match one company.
class TestAdminSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Missing or blank statuses count as active members and pending invitations; statuses compare
    // exactly, so "Suspended" counts as neither active nor suspended.
    void statusRules_data() {
        QTest::addColumn<QJsonValue>("memberStatus");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("suspended");
        // Undefined stands for a row without the field, which differs in JSON from the explicit
        // null of the next case; both must give the same counts.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 1 << 0;
        QTest::newRow("null") << QJsonValue() << 1 << 0;
        QTest::newRow("blank") << QJsonValue("  ") << 1 << 0;
        QTest::newRow("active") << QJsonValue("active") << 1 << 0;
        // Surrounding spaces are removed before comparing, so this counts as suspended. Letter
        // case is kept, which is why the capitalised form in the next case matches neither word.
        QTest::newRow("suspended") << QJsonValue(" suspended ") << 0 << 1;
        QTest::newRow("Suspended") << QJsonValue("Suspended") << 0 << 0;
        QTest::newRow("removed") << QJsonValue("removed") << 0 << 0;
    }
    void statusRules() {
        QFETCH(QJsonValue, memberStatus);
        QFETCH(int, active);
        QFETCH(int, suspended);
        AdminSummaryTables tables;
        QJsonObject member = row({{"workspace_id", "w1"}});
        if (!memberStatus.isUndefined()) {
            member.insert("status", memberStatus);
        }
        tables.members = {member};
        const AdminDashboardSummary summary = summaryOf(tables);
        // The total does not depend on the status, so a "removed" member still counts here
        // although it is in neither of the other two figures.
        QCOMPARE(summary.totalMembers, 1);
        QCOMPARE(summary.activeMembers, active);
        QCOMPARE(summary.suspendedMembers, suspended);
    }

    void invitationsPendingWithoutStatus() {
        AdminSummaryTables tables;
        tables.invitations = {row({{"status", "pending"}}), row({}), row({{"status", ""}}),
                              row({{"status", "accepted"}}), row({{"status", "Pending"}})};
        // "pending", the missing status and the empty one make 3. "accepted" is another status,
        // and "Pending" fails the exact comparison.
        QCOMPARE(summaryOf(tables).pendingInvitations, 3);
    }

    // The first-admin invitation: the newest whose trimmed role is exactly "company_admin" for that
    // workspace; missing fields fall back to the account row's billing contact.
    void firstAdministrator() {
        AdminSummaryTables tables;
        tables.workspaces = {row({{"id", " w1 "}, {"name", " Acme Build "}}), row({{"id", "w2"}, {"name", "Beta"}}),
                             row({{"id", "w3"}, {"name", "Gamma"}})};
        // Two rows belong to w1 once the trailing space is trimmed. The later one in the list is
        // used, so the tables are expected newest first. The billing name then comes out as "Old
        // Bill", not "Newer Bill".
        tables.accounts = {row({{"workspace_id", "w1"}, {"billing_contact_name", "Newer Bill"}}),
                           row({{"workspace_id", "w1 "},
                                {"billing_contact_name", " Old Bill "},
                                {"billing_contact_email", "bill@acme.test"},
                                {"billing_contact_phone", "0700"},
                                {"billing_notes", "Pays yearly"}}),
                           row({{"workspace_id", "w2"}, {"billing_contact_name", "Beta Bill"}})};
        // Traced for w1: the first row fails on letter case, the second matches after trimming and
        // is taken, and the third matches too but comes later, so it is older and ignored. The
        // blank workspace id belongs to no company, and the row for w3 has another role.
        tables.invitations = {
            row({{"workspace_id", "w1"}, {"company_role", "Company_Admin"}, {"display_name", "Wrong Case"}}),
            row({{"workspace_id", "w1"},
                 {"company_role", " company_admin "},
                 {"invited_email", "ann@acme.test"},
                 {"job_title", "Director"}}),
            row({{"workspace_id", "w1"}, {"company_role", "company_admin"}, {"display_name", "Older Ann"}}),
            row({{"workspace_id", "  "}, {"company_role", "company_admin"}, {"display_name", "Nobody"}}),
            row({{"workspace_id", "w3"}, {"company_role", "user"}, {"display_name", "Not an admin"}})};
        const AdminDashboardSummary summary = summaryOf(tables);
        QCOMPARE(summary.subscribers.size(), 3);
        const AdminSubscriberRow &acme = summary.subscribers[0];
        QCOMPARE(acme.workspaceId, QStringLiteral("w1"));
        QCOMPARE(acme.companyName, QStringLiteral("Acme Build"));
        QCOMPARE(acme.billingContactName, std::optional<QString>("Old Bill")); // the oldest account row
        QCOMPARE(acme.billingNotes, std::optional<QString>("Pays yearly"));
        QCOMPARE(acme.firstAdminEmail, std::optional<QString>("ann@acme.test"));
        QCOMPARE(acme.firstAdminTitle, std::optional<QString>("Director"));
        QCOMPARE(acme.firstAdminName, std::optional<QString>("Old Bill")); // the invitation has no name
        const AdminSubscriberRow &beta = summary.subscribers[1];
        // w2 has no invitation at all, so the name comes from its account row. The title stays
        // empty, as the billing contact has nothing to supply for it.
        QCOMPARE(beta.firstAdminName, std::optional<QString>("Beta Bill"));
        QCOMPARE(beta.firstAdminTitle, std::nullopt);
        const AdminSubscriberRow &gamma = summary.subscribers[2];
        // With neither an account row nor a matching invitation the fields are nullopt, not empty
        // text, so a caller can tell that nothing is known.
        QCOMPARE(gamma.firstAdminName, std::nullopt);
        QCOMPARE(gamma.billingContactEmail, std::nullopt);
    }

    // Counts group by the trimmed workspace id; rows without one count for no company. A company
    // without a name, or a row without an id, is an unnamed workspace.
    void countsAndNames() {
        AdminSummaryTables tables;
        // Three ways to have no usable name: blank, present but without an id, and missing. The
        // second must still appear in the list under its own name rule and be counted as a
        // workspace.
        tables.workspaces = {row({{"id", "w1"}, {"name", "  "}}), row({{"name", "No id"}}), row({{"id", "w2"}})};
        // "w1" and " w1" both count for the first company, giving 2. The empty and the missing id
        // count for none, yet all four rows are in the overall total.
        tables.members = {row({{"workspace_id", "w1"}}), row({{"workspace_id", " w1"}}), row({{"workspace_id", ""}}),
                          row({})};
        // "w1 " is trimmed and counts for the first company. "w9" matches no listed workspace, so
        // it appears only in the total of 2.
        tables.projects = {row({{"workspace_id", "w1 "}}), row({{"workspace_id", "w9"}})};
        tables.platformAdmins = {row({{"user_id", "a"}}), row({{"user_id", "b"}})};
        const AdminDashboardSummary summary = summaryOf(tables);
        QCOMPARE(summary.totalWorkspaces, 3);
        QCOMPARE(summary.totalMembers, 4);
        QCOMPARE(summary.totalProjects, 2);
        QCOMPARE(summary.platformAdmins, 2);
        QCOMPARE(summary.subscribers[0].companyName, QStringLiteral("Unnamed workspace"));
        QCOMPARE(summary.subscribers[0].memberCount, 2);
        QCOMPARE(summary.subscribers[0].projectCount, 1);
        QCOMPARE(summary.subscribers[1].companyName, QStringLiteral("Unnamed workspace"));
        QCOMPARE(summary.subscribers[1].workspaceId, QString());
        // This company's id is empty, and so is the workspace id of two member rows. They must not
        // be matched with each other, or the count here would be 2.
        QCOMPARE(summary.subscribers[1].memberCount, 0);
        QCOMPARE(summary.subscribers[2].companyName, QStringLiteral("Unnamed workspace"));
        QCOMPARE(summary.subscribers[2].memberCount, 0);
        QVERIFY(summary.hasAdminAccess);
        QCOMPARE(summary.generatedAt, QDateTime(QDate(2026, 12, 5), QTime(9, 30)));
    }

    // The first row checks that given values pass through, the second that an empty row gets a
    // default for each text the panel shows.
    void deletionRequestsKeepTheirTexts() {
        AdminSummaryTables tables;
        tables.deletionRequests = {row({{"id", "d1"},
                                        {"requester_email", " ann@x.test "},
                                        {"request_scope", "company_workspace"},
                                        {"status", "scheduled"},
                                        {"requested_at", "2026-12-01T10:00:00Z"}}),
                                   row({})};
        const AdminDashboardSummary summary = summaryOf(tables);
        QCOMPARE(summary.deletionRequests.size(), 2);
        // The spaces are kept here, unlike company names and workspace ids, which are trimmed.
        QCOMPARE(summary.deletionRequests[0].requesterEmail, QStringLiteral(" ann@x.test "));
        QVERIFY(summary.deletionRequests[0].isOpen());
        // The trailing "Z" marks UTC, so the expected value is built in UTC as well; local time
        // would make the check depend on the machine's zone.
        QCOMPARE(summary.deletionRequests[0].requestedAt, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(summary.deletionRequests[1].requesterEmail, QStringLiteral("Unknown requester"));
        QCOMPARE(summary.deletionRequests[1].requestScope, QStringLiteral("personal_account"));
        QCOMPARE(summary.deletionRequests[1].status, QStringLiteral("pending"));
        // A missing date has no default: it stays nullopt, so no request appears to have been made
        // at an invented time.
        QCOMPARE(summary.deletionRequests[1].requestedAt, std::nullopt);
    }

    // A default-made summary grants no access, so nothing is shown as an administrator's before a
    // load has finished. fromTables does set the access flag, even for empty tables, so it must be
    // called only once the administrator test has passed.
    void theEmptySummary() {
        const AdminDashboardSummary empty;
        QVERIFY(!empty.hasAdminAccess);
        QCOMPARE(empty.generatedAt, std::nullopt);
        QCOMPARE(empty.websiteAnalytics, WebsiteAnalyticsSummary());
        QCOMPARE(summaryOf({}).totalWorkspaces, 0);
    }
};

PELLORIN_TEST_MAIN(TestAdminSummary)
#include "test_admin_summary.moc"
