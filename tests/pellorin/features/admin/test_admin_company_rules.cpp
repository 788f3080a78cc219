// The subscriber list's search and order, its contact line, the set-up e-mail's request and reply,
// the editor's first values and the deletion workflow's statuses.

#include "features/admin/domain/deletion_workflow.h"
#include "features/admin/domain/subscriber_company.h"
#include "features/admin/domain/subscriber_list.h"

#include "test_registry.h"

#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;

namespace {

// Sets only the id and the name, so each other field keeps its default and a test assigns just the
// ones it is about.
AdminSubscriberRow company(const QString &id, const QString &name) {
    AdminSubscriberRow row;
    row.workspaceId = id;
    row.companyName = name;
    return row;
}

// Keeps order and repeats, so one comparison of the result checks which rows came back and in what
// sequence.
QStringList idsOf(const QList<AdminSubscriberRow> &rows) {
    QStringList ids;
    for (const AdminSubscriberRow &row : rows) {
        ids << row.workspaceId;
    }
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its `_data` twin by name alone,
// so both must be renamed together. Because `Q_OBJECT` stands in a .cpp file, the .moc include at
// the end has to stay and match the file name.
class TestAdminCompanyRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column names and types must match the `QFETCH` lines in `search()`, which runs once for each
    // row here.
    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // By name the four rows run Abbey, Acme Builders, Harbour Homes, Quay Works, hence w3, w1,
        // w2, w4.
        QTest::newRow("blank: every row, by name") << "  " << QStringList{"w3", "w1", "w2", "w4"};
        QTest::newRow("upper case inside a word") << "ILDER" << QStringList{"w1"};
        QTest::newRow("spaces around the query") << "  harbour  " << QStringList{"w2"};
        QTest::newRow("billing e-mail") << "PAYS@" << QStringList{"w2"};
        QTest::newRow("billing phone") << "0161" << QStringList{"w4"};
        // The Quay row has "fiona" in its first administrator's name and e-mail, so an empty
        // result shows that neither field is searched.
        QTest::newRow("first admin only: nothing") << "fiona" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // The rows are passed in id order, which differs from name order, so the blank query also
        // proves that the result is sorted.
        AdminSubscriberRow builder = company("w1", "Acme Builders");
        AdminSubscriberRow harbour = company("w2", "Harbour Homes");
        harbour.billingContactEmail = "pays@harbour.test";
        AdminSubscriberRow abbey = company("w3", "Abbey");
        AdminSubscriberRow quay = company("w4", "Quay Works");
        quay.billingContactPhone = "0161 555";
        quay.firstAdminName = "Fiona First";
        quay.firstAdminEmail = "fiona@quay.test";
        QCOMPARE(idsOf(subscriber_list::matching({builder, harbour, abbey, quay}, query)), found);
    }

    // Lower-cased names in code units (a capital B after a small a), then ids as stored.
    void order() {
        // "alpha" comes first, the three spellings of "beta" tie, and "bravo" follows because r is
        // after e. The tie is settled by id with case kept: W1 precedes w2 and w9 since a capital
        // W has a lower code than a small one.
        const QList<AdminSubscriberRow> rows{company("w9", "beta"), company("w2", "Beta"), company("w5", "alpha"),
                                             company("W1", "Beta"), company("w3", "Bravo")};
        QCOMPARE(idsOf(subscriber_list::matching(rows, QString())), (QStringList{"w5", "W1", "w2", "w9", "w3"}));
    }

    void contactLine_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QString>("line");
        // The optionals are spelled out because a test row stores the type it is given, and a bare
        // string would not match the column's optional type.
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>() << std::optional<QString>()
                              << QString();
        // The blank name adds neither text nor a separator, and the phone loses its outer spaces
        // but keeps the inner one.
        QTest::newRow("a phone only") << std::optional<QString>("  ") << std::optional<QString>()
                                      << std::optional<QString>(" 0700 1 ") << "0700 1";
        QTest::newRow("all three") << std::optional<QString>("Bill") << std::optional<QString>("b@x.test")
                                   << std::optional<QString>("0700") << "Bill · b@x.test · 0700";
    }
    void contactLine() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, email);
        QFETCH(std::optional<QString>, phone);
        QFETCH(QString, line);
        AdminSubscriberRow row = company("w1", "Acme");
        row.billingContactName = name;
        row.billingContactEmail = email;
        row.billingContactPhone = phone;
        QCOMPARE(subscriber_list::billingContactSummary(row), line);
    }

    void setupInviteBody() {
        AdminSubscriberRow row = company("w1", "Acme");
        row.firstAdminEmail = "  ada@acme.test ";
        row.firstAdminName = "   ";
        // Comparing the whole object also proves that an empty redirect leaves out the
        // `redirectTo` key, while a blank name stays in as an explicit null. The unset title
        // becomes "Company Admin".
        QJsonObject body = subscriber_company::setupInviteBody(row, QString());
        QCOMPARE(body, (QJsonObject{{"workspaceId", "w1"},
                                    {"email", "ada@acme.test"},
                                    {"displayName", QJsonValue::Null},
                                    {"jobTitle", "Company Admin"},
                                    {"companyRole", "company_admin"},
                                    {"accessRole", "director"}}));
        // The same row is reused with a name and title filled in, to show that given values are
        // trimmed and replace the null and the default title.
        row.firstAdminName = " Ada ";
        row.firstAdminTitle = " Director ";
        body = subscriber_company::setupInviteBody(row, " https://app.example/invite ");
        QCOMPARE(body.value("displayName").toString(), QStringLiteral("Ada"));
        QCOMPARE(body.value("jobTitle").toString(), QStringLiteral("Director"));
        QCOMPARE(body.value("redirectTo").toString(), QStringLiteral("https://app.example/invite"));
    }

    void setupInviteReply_data() {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<std::optional<QString>>("failure");
        // An empty optional in the last column means success; a failure holds the text to show.
        QTest::newRow("no status: sent") << std::optional<int>() << QJsonValue() << std::optional<QString>();
        // 399 still counts as sent, so redirects and other codes below 400 are not reported as
        // failures.
        QTest::newRow("399: sent") << std::optional<int>(399) << QJsonValue() << std::optional<QString>();
        QTest::newRow("refused with a message")
            << std::optional<int>(403) << QJsonValue(QJsonObject{{"error", "Only platform admins."}})
            << std::optional<QString>("Only platform admins.");
        // The `error` key is present but holds no string, so the general message is used.
        QTest::newRow("refused with a null error")
            << std::optional<int>(500) << QJsonValue(QJsonObject{{"error", QJsonValue::Null}})
            << std::optional<QString>("The setup email could not be sent.");
        // Here the body is a plain string and not an object; its text is not passed on.
        QTest::newRow("refused with text") << std::optional<int>(502) << QJsonValue("Bad gateway")
                                           << std::optional<QString>("The setup email could not be sent.");
    }
    void setupInviteReply() {
        QFETCH(std::optional<int>, status);
        QFETCH(QJsonValue, body);
        QFETCH(std::optional<QString>, failure);
        QCOMPARE(subscriber_company::setupInviteFailure(status, body), failure);
    }

    // Without an invitation the summary's row carries the billing contact as first administrator.
    void editorFirstValues() {
        AdminSubscriberRow row = company("w1", "Unnamed workspace");
        row.billingContactName = "Bill";
        row.billingContactEmail = "bill@acme.test";
        // Copies the billing contact by hand to build the row that such a summary would deliver.
        row.firstAdminName = row.billingContactName;
        row.firstAdminEmail = row.billingContactEmail;
        const SubscriberCompanyEdit edit = subscriber_company::editFromRow(row);
        QCOMPARE(edit.companyName, QStringLiteral("Unnamed workspace"));
        QCOMPARE(edit.adminName, QStringLiteral("Bill"));
        QCOMPARE(edit.adminEmail, QStringLiteral("bill@acme.test"));
        // The row has no title, so the editor starts from the same default as the set-up e-mail.
        QCOMPARE(edit.adminTitle, QStringLiteral("Company Admin"));
        // Qt treats null and empty strings as equal, so this accepts either for the missing phone.
        QCOMPARE(edit.billingPhone, QString());
    }

    void statuses() {
        QStringList values;
        QStringList finals;
        // Collects the values in the order given, so the comparisons below fix the sequence as
        // well as the set, and the final ones separately.
        for (const deletion_workflow::Status &status : deletion_workflow::statuses()) {
            values << status.value;
            if (status.final) {
                finals << status.value;
            }
        }
        QCOMPARE(values, (QStringList{"pending", "identity_check", "scheduled", "completed", "declined", "cancelled"}));
        QCOMPARE(finals, (QStringList{"completed", "declined", "cancelled"}));
        QCOMPARE(deletion_workflow::labelOf("scheduled"), QStringLiteral("Scheduled for deletion"));
        // An unknown status is shown as its raw value, whereas an unknown scope below falls back
        // to "Personal account".
        QCOMPARE(deletion_workflow::labelOf("on_hold"), QStringLiteral("on_hold"));
        QCOMPARE(deletion_workflow::scopeLabel("company_workspace"), QStringLiteral("Company workspace"));
        QCOMPARE(deletion_workflow::scopeLabel("anything"), QStringLiteral("Personal account"));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAdminCompanyRules)
#include "test_admin_company_rules.moc"
