// The preconstruction lists screens watch: empty without a workspace, refused without a backend,
// the active workspace's leads and tenders in their order, a fresh read when the active workspace
// changes, and a fresh read after each write of the repository, which nobody asks for.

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

QStringList registerNames(const QList<ManualLeadRow> &leads) {
    QStringList names;
    for (const auto &lead : leads) {
        names.append(lead.name.value_or(QString()));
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

    // A lead written through the container's repository reaches the register and the summaries
    // without anybody invalidating them, once per write; a write that stored nothing (an unknown
    // lead, a lead in another company's workspace) reads nothing again.
    void aWriteReadsTheListsAgain_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("reread");
        QTest::newRow("a lead created") << "create" << true;
        QTest::newRow("a lead deleted") << "delete" << true;
        QTest::newRow("an unknown lead deleted") << "delete unknown" << false;
        QTest::newRow("refused: a lead in another company") << "create elsewhere" << false;
    }
    void aWriteReadsTheListsAgain() {
        QFETCH(QString, write);
        QFETCH(bool, reread);
        state::ProviderContainer container;
        useBackendAndChosenWorkspace(container, firstClient.get());
        state::setState(container, chosenWorkspaceId, firstWorkspace);
        const std::shared_ptr<PreconstructionRepository> repository = container.read(preconstructionRepositoryProvider);
        QVERIFY(repository);
        const QString name = QStringLiteral("Elm Yard ") + QString::fromLatin1(QTest::currentDataTag());
        ManualLeadInput lead;
        lead.workspaceId = firstWorkspace;
        lead.name = name;
        QString existing;
        if (write == QLatin1String("delete")) {
            existing = waitForTask(repository->createManualLead(lead)).id;
        }

        // A reader like any other: it counts its reads.
        auto reads = std::make_shared<int>(0);
        const state::FutureProvider<int> counted([reads](state::Ref &ref) -> QCoro::Task<int> {
            pellorin::detail::requirePreconstruction(ref);
            co_return ++*reads;
        });
        const auto register_ = preconstructionRegisterLeadsProvider(firstWorkspace);
        auto listening = container.listen(counted, [](const auto &) {});
        auto listeningRegister = container.listen(register_, [](const auto &) {});
        auto listeningSummaries = container.listen(workspacePotentialLeadsProvider, [](const auto &) {});
        const QStringList before = leadNames(waitForTask(container.future(workspacePotentialLeadsProvider)));
        QCOMPARE(waitForTask(container.future(counted)), 1);
        QCOMPARE(before.contains(name), !existing.isEmpty());

        try {
            if (write == QLatin1String("create")) {
                waitForTask(repository->createManualLead(lead));
            } else if (write == QLatin1String("delete")) {
                QVERIFY(waitForTask(repository->deleteManualLead(existing, firstWorkspace)));
            } else if (write == QLatin1String("delete unknown")) {
                QVERIFY(!waitForTask(repository->deleteManualLead(
                    QStringLiteral("4b8f0000-0000-4000-8000-0000000000ff"), firstWorkspace)));
            } else {
                lead.workspaceId = secondWorkspace;
                waitForTask(repository->createManualLead(lead));
                QFAIL("a lead was stored in another company's workspace");
            }
        } catch (const std::exception &) {
            QVERIFY(write == QLatin1String("create elsewhere"));
        }

        const bool created = write == QLatin1String("create");
        if (reread) {
            QTRY_COMPARE(*reads, 2);
            const auto shown = [&container](const auto &provider) {
                const auto value = container.read(provider);
                return value.hasValue() && !value.isLoading() ? value.value() : std::decay_t<decltype(value.value())>();
            };
            QTRY_COMPARE(leadNames(shown(workspacePotentialLeadsProvider)).contains(name), created);
            QTRY_COMPARE(registerNames(shown(register_)).contains(name), created);
        } else {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(200);
            QCOMPARE(leadNames(container.read(workspacePotentialLeadsProvider).value()), before);
        }
        QCOMPARE(*reads, reread ? 2 : 1);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPreconstructionProvidersLive)
#include "test_preconstruction_providers_live.moc"
