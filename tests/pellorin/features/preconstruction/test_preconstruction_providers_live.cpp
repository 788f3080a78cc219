// The preconstruction lists screens watch: empty without a workspace, refused without a backend,
// the active workspace's leads and tenders in their order, and a fresh read when the active
// workspace changes.

#include "async/wait_for.h"
#include "backend_http.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "live_backend.h"
#include "state/container.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The active workspace's id as the test sets it; empty stands for none.
inline const state::StateProvider<QString> chosenWorkspaceId{
    [](state::Ref &) { return QString(); }, state::Lifetime::KeepAlive, QStringLiteral("chosenWorkspaceId")};

// A container whose backend client is `client` (none for no backend) and whose active workspace is
// chosenWorkspaceId.
void useBackendAndChosenWorkspace(state::ProviderContainer &container, backend::BackendClient *client) {
    container.overrideProvider(backendClientProvider,
                               state::Provider<backend::BackendClient *>([client](state::Ref &) { return client; }));
    container.overrideProvider(
        activeWorkspaceProvider,
        state::FutureProvider<std::optional<Workspace>>([](state::Ref &ref) -> QCoro::Task<std::optional<Workspace>> {
            const QString id = ref.watch(chosenWorkspaceId);
            if (id.isEmpty()) {
                co_return std::nullopt;
            }
            co_return Workspace{id, QStringLiteral("Chosen"), std::nullopt, std::nullopt};
        }));
}

QStringList leadNames(const QList<PotentialLeadSummary> &leads) {
    QStringList names;
    for (const auto &lead : leads) {
        names.append(lead.name);
    }
    return names;
}

QStringList tenderNames(const QList<PreconstructionTenderSummary> &tenders) {
    QStringList names;
    for (const auto &tender : tenders) {
        names.append(tender.name);
    }
    return names;
}

class TestPreconstructionProvidersLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString firstWorkspace, secondWorkspace;
    std::unique_ptr<backend::BackendClient> firstClient;

    // A company of its own with one estimator-made lead per name and one external tender.
    QString companyWith(const QString &who, const QStringList &leads, const QString &tender,
                        std::unique_ptr<backend::BackendClient> *client) {
        const QString email = uniqueEmail(who);
        const QByteArray token = b.signUp(email, {{"full_name", who}, {"business_name", who + " Build"}}).first;
        const QString workspace = b.workspaceOf(token);
        *client = liveClient(email);
        PreconstructionRepository repository(**client);
        for (const QString &name : leads) {
            ManualLeadInput lead;
            lead.workspaceId = workspace;
            lead.name = name;
            waitForTask(repository.createManualLead(lead));
        }
        ExternalTenderInput external;
        external.workspaceId = workspace;
        external.name = tender;
        external.clientName = QStringLiteral("Client");
        external.status = QStringLiteral("estimating");
        waitForTask(repository.createExternalTender(external));
        return workspace;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        firstWorkspace = companyWith("pp.first", {"Beech Lane", "Alder Court"}, "Harbour Wall", &firstClient);
        std::unique_ptr<backend::BackendClient> second;
        secondWorkspace = companyWith("pp.second", {"Cedar Row"}, "Dock Gate", &second);
    }

    void nothingWithoutAWorkspace() {
        state::ProviderContainer container;
        useBackendAndChosenWorkspace(container, nullptr);
        QVERIFY(waitForTask(container.future(workspacePotentialLeadsProvider)).isEmpty());
        QVERIFY(waitForTask(container.future(workspacePreconstructionTendersProvider)).isEmpty());
    }

    void refusedWithoutABackend() {
        state::ProviderContainer container;
        useBackendAndChosenWorkspace(container, nullptr);
        state::setState(container, chosenWorkspaceId, firstWorkspace);
        try {
            waitForTask(container.future(workspacePreconstructionTendersProvider));
            QFAIL("a list was read without a backend");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString::fromUtf8(noBackendMessage));
        }
    }

    void followTheActiveWorkspace() {
        state::ProviderContainer container;
        useBackendAndChosenWorkspace(container, firstClient.get());
        state::setState(container, chosenWorkspaceId, firstWorkspace);
        // Both leads are undated, so their order is not promised: compare them sorted.
        QStringList leads = leadNames(waitForTask(container.future(workspacePotentialLeadsProvider)));
        leads.sort();
        QCOMPARE(leads, QStringList({"Alder Court", "Beech Lane"}));
        QCOMPARE(tenderNames(waitForTask(container.future(workspacePreconstructionTendersProvider))),
                 QStringList({"Harbour Wall"}));

        // The first company's member reads nothing of the second company's workspace: the lists
        // follow the change and row-level security leaves them empty.
        state::setState(container, chosenWorkspaceId, secondWorkspace);
        QVERIFY(waitForTask(container.future(workspacePotentialLeadsProvider)).isEmpty());
        QVERIFY(waitForTask(container.future(workspacePreconstructionTendersProvider)).isEmpty());

        state::setState(container, chosenWorkspaceId, QString());
        QVERIFY(waitForTask(container.future(workspacePreconstructionTendersProvider)).isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPreconstructionProvidersLive)
#include "test_preconstruction_providers_live.moc"
