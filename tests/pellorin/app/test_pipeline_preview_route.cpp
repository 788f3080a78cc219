// The demonstration pipeline reached the way a visitor reaches it: its address opened signed out,
// through the app's own router, with the accounts backend played by a stand-in that records every
// request. The page shows the three registers and asks the backend for nothing.

#include "fake_accounts_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "core/session/auth_state.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"
#include "state/provider_container.h"

#include <QtTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

struct SignedOutApp {
    std::shared_ptr<testing::FakeAccountsBackend> backend = std::make_shared<testing::FakeAccountsBackend>();
    std::unique_ptr<PellorinApp> app;

    SignedOutApp() {
        backend->user.reset();
        app = std::make_unique<PellorinApp>(QString(), nullptr, [this](state::ProviderContainer &c) {
            state::setState(c, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
            c.overrideProvider(authStateProvider, state::StreamProvider<backend::AuthState>(
                                                      [](state::Ref &, state::StreamSink<backend::AuthState> sink) {
                                                          sink.add({backend::AuthChangeEvent::SignedOut, std::nullopt});
                                                      }));
        });
        app->resize(1280, 800);
        app->show();
    }
    preconstruction::IntelligencePage *page() const {
        return qobject_cast<preconstruction::IntelligencePage *>(app->routerView()->currentPage());
    }
};

} // namespace

class TestPipelinePreviewRoute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    void previewOpensSignedOutWithoutARequest_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("section");
        QTest::newRow("preview") << "/pre-construction-preview" << 0;
        QTest::newRow("old preview address") << "/intelligence-preview" << 0;
        QTest::newRow("submitted section") << "/pre-construction-preview?section=submitted" << 2;
    }
    void previewOpensSignedOutWithoutARequest() {
        QFETCH(QString, address);
        QFETCH(int, section);
        SignedOutApp run;
        // Signed out, the app settles on its sign-in page first.
        QTRY_VERIFY_WITH_TIMEOUT(run.app->router()->currentLocation().startsWith(QLatin1String("/login")), 10000);
        run.app->router()->go(address);
        QTRY_VERIFY2_WITH_TIMEOUT(run.page(), qPrintable(run.app->router()->currentLocation()), 10000);
        preconstruction::IntelligencePage *page = run.page();
        QCOMPARE(int(page->controller()->state().section), section);
        QStringList counts;
        for (const PellorinButton *button : page->selector()->buttons())
            counts << button->text();
        QCOMPARE(counts, (QStringList{"Leads  3", "Tenders  2", "Tender Submitted  1"}));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(200);
        for (const auto &call : run.backend->calls)
            QVERIFY2(!call.target.startsWith(QLatin1String("intelligence")), qPrintable(call.kind + " " + call.target));
        QVERIFY(run.page()); // still there: signed out is no reason to leave
    }
};

PELLORIN_TEST_MAIN(TestPipelinePreviewRoute)
#include "test_pipeline_preview_route.moc"
