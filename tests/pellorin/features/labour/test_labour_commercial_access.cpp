// Who may open the commercial view of the labour model: an active member who is a company
// administrator or holds the commercial permission, whatever blanks or case the status carries.

#include "features/labour/presentation/project_labour_model_page.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;

namespace {

// Runs labourCommercialAccess over a table of members. Each row gives the facts about a member and
// the answer expected; the test turns the row into an optional WorkspaceMember and compares the
// result. QtTest pairs the two slots by name: the one ending in _data fills the table, then the
// other runs once per row.
class TestLabourCommercialAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCommercialViewNeedsAnActiveMemberWithCommercialRights_data() {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("allowed");
        // Status, role and permission would all pass here, so the refusal can only come from the
        // empty optional.
        QTest::newRow("no member") << false << "active" << true << true << false;
        QTest::newRow("Active with a trailing blank and the permission") << true << "Active " << false << true << true;
        QTest::newRow("active administrator") << true << "active" << true << false << true;
        QTest::newRow("active, neither") << true << "active" << false << false << false;
        QTest::newRow("suspended with the permission") << true << "suspended" << false << true << false;
        // The status outweighs both rights together: an invited administrator who also holds the
        // permission is refused.
        QTest::newRow("invited administrator") << true << "invited" << true << true << false;
    }
    void theCommercialViewNeedsAnActiveMemberWithCommercialRights() {
        QFETCH(bool, member);
        QFETCH(QString, status);
        QFETCH(bool, admin);
        QFETCH(bool, permission);
        QFETCH(bool, allowed);
        // Stays empty for the row without a member, whose status, role and permission are then
        // fetched but not used.
        std::optional<WorkspaceMember> shown;
        if (member) {
            WorkspaceMember record;
            record.status = status;
            record.companyRole = admin ? CompanyRole::companyAdmin : CompanyRole::user;
            record.canViewCommercial = permission;
            shown = record;
        }
        QCOMPARE(labourCommercialAccess(shown), allowed);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourCommercialAccess)
#include "test_labour_commercial_access.moc"
