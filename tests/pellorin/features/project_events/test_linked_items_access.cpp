// Linked commercial time items are read only for a member who may read the commercial document:
// the copy cached on the computer is not kept per user, so for anyone else nothing is read at all.

#include "features/project_events/data/delay_signal_loading.h"

#include "async/wait_for.h"
#include "core/session/current_member.h"
#include "model/commercial/data/commercial_providers.h"
#include "state/container.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "../cvr/cvr_fake_commercial.h"
#include "test_registry.h"

// Needed so that the optional member can be a test data column. It has to stand at global scope
// and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::optional<pellorin::WorkspaceMember>)

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// The ids are fixed, so the cases differ just in role, flag and status, the three things that the
// access decision is tested on.
WorkspaceMember accessMember(CompanyRole role, bool commercialFlag, const QString &status) {
    WorkspaceMember member;
    member.id = "m1";
    member.workspaceId = "w1";
    member.userId = "u1";
    member.companyRole = role;
    member.canViewCommercial = commercialFlag;
    member.status = status;
    return member;
}

// The viewer is kept as a member because the overridden provider reads it when it runs; it must be
// set before the load begins.
class TestLinkedItemsAccess : public QObject {
    Q_OBJECT

    std::optional<WorkspaceMember> viewer;

private Q_SLOTS:
    // The number is both the items expected and the server reads expected. An administrator gets
    // in without the flag, but a status other than active shuts out even an administrator who has
    // it.
    void onlyMembersWhoMayReadTheDocument_data() {
        QTest::addColumn<std::optional<WorkspaceMember>>("member");
        QTest::addColumn<int>("items");
        QTest::newRow("administrator with commercial access")
            << std::optional(accessMember(CompanyRole::companyAdmin, true, "active")) << 1;
        QTest::newRow("administrator without the flag")
            << std::optional(accessMember(CompanyRole::companyAdmin, false, "active")) << 1;
        QTest::newRow("inactive administrator")
            << std::optional(accessMember(CompanyRole::companyAdmin, true, "suspended")) << 0;
        QTest::newRow("user without the flag") << std::optional(accessMember(CompanyRole::user, false, "active")) << 0;
        QTest::newRow("signed out") << std::optional<WorkspaceMember>() << 0;
    }
    void onlyMembersWhoMayReadTheDocument() {
        QFETCH(std::optional<WorkspaceMember>, member);
        QFETCH(int, items);
        viewer = member;

        // The server has no row; the computer holds a copy cached for whoever read it last.
        auto remote = std::make_shared<CvrFakeCommercialRemote>();
        LocalTextStore store = cvrMemoryTextStore();
        const QJsonObject cached{{"variations", QJsonArray{QJsonObject{{"item", "V1"}, {"eot_requested_days", 5}}}}};
        // The copy is stored under the key built from the fake server's user and the same project
        // id as the load below; with another key the storage would find nothing and the allowed
        // cases would fail.
        async::waitForTask(store.write(CommercialStatementStorage::cacheKey(*remote->user, "p1"),
                                       QString::fromUtf8(QJsonDocument(cached).toJson())));
        auto storage = std::make_shared<CommercialStatementStorage>(remote, store);

        // Both overrides are in place before the load, so it sees this storage and this member in
        // place of the real providers.
        state::ProviderContainer container;
        container.overrideProvider(
            commercialStatementStorageProvider,
            state::Provider<std::shared_ptr<CommercialStatementStorage>>([storage](state::Ref &) { return storage; }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           const std::optional<WorkspaceMember> copy = viewer;
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        const QList<LinkedCommercialEotItem> read =
            async::waitForTask(project_events::loadLinkedCommercialEotItems(container, "p1"));
        QCOMPARE(read.size(), items);
        // Checks the refusal itself. An empty result alone could also come from a filter applied
        // after reading, while zero reads shows that the server was not even asked. In the allowed
        // cases the one read finds no row and the item comes from the cached copy.
        QCOMPARE(remote->reads, items);
        // Guards first(), which must not be called on the empty list of a refused viewer.
        if (items > 0) {
            QCOMPARE(read.first().reference, QStringLiteral("VAR-V1"));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLinkedItemsAccess)
#include "test_linked_items_access.moc"
