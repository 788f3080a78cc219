// The company procurement mode and its settings panel, with a stand-in repository.

#include "async/timeout.h"
#include "event_turns.h"
#include "model/projects/data/company_procurement_providers.h"
#include "core/session/current_member.h"
#include "features/settings/presentation/procurement_settings.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::settings;

// Checks the company procurement mode at two levels: the plain functions that parse, name and
// label it, and the panel that shows and changes it. The panel tests build a PanelFixture, which
// replaces the repository, workspace and member providers before it creates the panel in a shown
// window. A test then sets the fake repository's fields, waits until the panel has loaded, and
// acts through the drop-down or the retry button. The fake reads those fields only after a short
// delay, so values set just after the fixture is built still reach the first load. The results are
// read both from the widgets and from the fake's record of loads and saves.
Q_DECLARE_METATYPE(CompanyProcurementMode)

namespace {

// Keeps the mode in memory and can be told to fail. Both operations really suspend, so a test can
// look at the panel while it waits.
class FakeProcurementRepository : public CompanyProcurementRepository {
public:
    // The base gets a null pointer; the two overrides below work from the fields of this class
    // alone.
    FakeProcurementRepository() : CompanyProcurementRepository(nullptr) { }
    // What a load returns. Only a save that succeeds replaces it.
    CompanyProcurementMode stored = CompanyProcurementMode::both;
    bool failLoad = false;
    bool failSave = false;
    // Counted when a load starts, so loads that fail are included.
    int loads = 0;
    // One "workspace=mode" entry for each attempt, refused ones too, for example
    // "ws1=designBuild".
    QStringList saves;

    QCoro::Task<CompanyProcurementMode> companyMode(QString) override {
        ++loads;
        co_await async::delay(std::chrono::milliseconds(5));
        // Checked after the delay, so it is the flag's value at the end of the wait that decides.
        if (failLoad) {
            throw std::runtime_error("offline");
        }
        co_return std::as_const(stored);
    }
    // The parameters are taken by value because the coroutine still needs the mode after it has
    // suspended.
    QCoro::Task<> saveCompanyMode(QString workspaceId, CompanyProcurementMode mode) override {
        // Recorded before the delay, so a test can see the attempt without waiting for the save to
        // end.
        saves << workspaceId + "=" + companyprocurement::name(mode);
        co_await async::delay(std::chrono::milliseconds(5));
        if (failSave) {
            // Leaves before the assignment below, so a refused save keeps the earlier mode for the
            // next load.
            throw std::runtime_error("permission denied");
        }
        stored = mode;
    }
};

// The first three are members with a role. With noMembership the member provider answers with no
// value, and with unreadable it throws.
enum class PanelViewer { admin, manager, user, noMembership, unreadable };

// The panel in a shown window, over a stand-in repository, workspace and member.
struct PanelFixture {
    // Declared before the window and so destroyed after it: the panel goes while the container it
    // uses still exists.
    testing::AppContainer container;
    // Shared with the provider, so flags a test sets here act on the same object the panel loads
    // from and saves to.
    std::shared_ptr<FakeProcurementRepository> repository = std::make_shared<FakeProcurementRepository>();
    QWidget window;
    // Owned by the window through Qt's parent link; it must not be deleted separately.
    ProcurementSettings *panel = nullptr;

    explicit PanelFixture(PanelViewer viewer, bool hasWorkspace = true) {
        container.overrideProvider(
            companyProcurementRepositoryProvider,
            state::Provider<std::shared_ptr<CompanyProcurementRepository>>(
                [repo = repository](state::Ref &) { return std::shared_ptr<CompanyProcurementRepository>(repo); }));
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [hasWorkspace](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                           if (!hasWorkspace)
                                               co_return std::nullopt;
                                           co_return Workspace{"ws1", "Acme Build", {}, {}};
                                       }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [viewer](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           if (viewer == PanelViewer::unreadable)
                                               throw std::runtime_error("timed out");
                                           if (viewer == PanelViewer::noMembership)
                                               co_return std::nullopt;
                                           WorkspaceMember member;
                                           member.id = "m1";
                                           member.workspaceId = "ws1";
                                           member.userId = "u1";
                                           // The two cases without a member have left above, so
                                           // whatever is neither admin nor manager here is a plain
                                           // user.
                                           member.companyRole = viewer == PanelViewer::admin ? CompanyRole::companyAdmin
                                                                : viewer == PanelViewer::manager ? CompanyRole::manager
                                                                                                 : CompanyRole::user;
                                           co_return member;
                                       }));
        // The panel is given no container, only its parent window, so the container has to be
        // attached to that window first.
        state::attachProviderContainer(&window, &container);
        panel = new ProcurementSettings(&window);
        window.resize(600, 400);
        // Needed because isVisible() is false for every widget in a window that is not shown, and
        // loaded() and many checks rely on it.
        window.show();
    }
    // Gives an empty string when no message is showing, so a comparison fails cleanly instead of
    // using a null pointer.
    QString message() const {
        auto *current = TransientMessage::current(panel);
        return current ? current->text() : QString();
    }
    // Each item carries its mode as an int. With no current item toInt() gives 0, so the answer
    // means something only after loading.
    CompanyProcurementMode shown() const {
        return static_cast<CompanyProcurementMode>(panel->modeBox()->currentData().toInt());
    }
    // Picks a mode as a user would. Qt emits activated only for a user's own choice, not for
    // setCurrentIndex, so it is emitted by hand. That also works on a disabled drop-down, which
    // the administrator test uses to force a choice.
    void choose(CompanyProcurementMode mode) {
        const int index = panel->modeBox()->findData(static_cast<int>(mode));
        panel->modeBox()->setCurrentIndex(index);
        Q_EMIT panel->modeBox()->activated(index);
    }
    // Stays false after a failed load, because the drop-down is then hidden even though loading
    // has ended.
    bool loaded() const { return panel->modeBox()->isVisible() && !panel->loadingBar()->isVisible(); }
};

} // namespace

class TestProcurementSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the three exact strings select a mode by name. Any other value tried here, whatever its
    // JSON type, falls back to both.
    void parse_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<CompanyProcurementMode>("expected");
        QTest::newRow("both") << QJsonValue("both") << CompanyProcurementMode::both;
        QTest::newRow("traditional") << QJsonValue("traditional") << CompanyProcurementMode::traditional;
        QTest::newRow("design and build") << QJsonValue("designBuild") << CompanyProcurementMode::designBuild;
        QTest::newRow("other letter case") << QJsonValue("Traditional") << CompanyProcurementMode::both;
        QTest::newRow("snake case") << QJsonValue("design_build") << CompanyProcurementMode::both;
        QTest::newRow("padded") << QJsonValue(" traditional") << CompanyProcurementMode::both;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << CompanyProcurementMode::both;
        // Undefined is what QJsonObject returns for a key that is absent.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << CompanyProcurementMode::both;
        // A number is not taken as the position of a mode.
        QTest::newRow("number") << QJsonValue(1) << CompanyProcurementMode::both;
    }
    void parse() {
        QFETCH(QJsonValue, stored);
        QFETCH(CompanyProcurementMode, expected);
        QCOMPARE(companyprocurement::parse(stored), expected);
    }

    void labelsAndNames_data() {
        QTest::addColumn<CompanyProcurementMode>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << CompanyProcurementMode::both
                              << QString::fromUtf8("Both \u2014 choose for each project")
                              << "CompanyProcurementMode.both";
        QTest::newRow("traditional") << CompanyProcurementMode::traditional << "Traditional only"
                                     << "CompanyProcurementMode.traditional";
        QTest::newRow("design and build") << CompanyProcurementMode::designBuild << "Design & Build only"
                                          << "CompanyProcurementMode.designBuild";
    }
    void labelsAndNames() {
        QFETCH(CompanyProcurementMode, mode);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(companyprocurement::label(mode), label);
        QCOMPARE(companyprocurement::toString(mode), text);
        // What is stored reads back as the same mode.
        QCOMPARE(companyprocurement::parse(companyprocurement::name(mode)), mode);
        // The list order follows the enum's numbers, so a position in the list and a mode's int
        // value are the same.
        QCOMPARE(companyprocurement::allModes().indexOf(mode), static_cast<int>(mode));
    }

    void onlyAdministratorsMayChange_data() {
        QTest::addColumn<PanelViewer>("viewer");
        QTest::addColumn<bool>("editable");
        QTest::newRow("administrator") << PanelViewer::admin << true;
        QTest::newRow("manager") << PanelViewer::manager << false;
        QTest::newRow("user") << PanelViewer::user << false;
        QTest::newRow("no membership") << PanelViewer::noMembership << false;
        // A member read that fails must lock the panel, just as having no membership does.
        QTest::newRow("membership unreadable") << PanelViewer::unreadable << false;
    }
    void onlyAdministratorsMayChange() {
        QFETCH(PanelViewer, viewer);
        QFETCH(bool, editable);
        PanelFixture f(viewer);
        f.repository->stored = CompanyProcurementMode::traditional;
        QTRY_VERIFY(f.loaded());
        // The member comes from a provider of its own and may arrive later than the mode, so the
        // note is waited for.
        QTRY_COMPARE(f.panel->adminOnlyNote()->isVisible(), !editable);
        QCOMPARE(f.panel->modeBox()->isEnabled(), editable);
        // A locked panel still shows the stored mode, not a default.
        QCOMPARE(f.shown(), CompanyProcurementMode::traditional);
        QCOMPARE(f.panel->modeBox()->currentText(), QString("Traditional only"));
        QCOMPARE(f.panel->modeBox()->count(), 3);
        // The action checks again: a forced choice from a locked panel stores nothing.
        f.choose(CompanyProcurementMode::designBuild);
        pellorin::testing::runQueuedWork();
        // Works in both directions: the administrator's forced choice must reach the repository,
        // everyone else's must not.
        QCOMPARE(f.repository->saves.isEmpty(), !editable);
    }

    void saveOutcome_data() {
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<QString>("message");
        QTest::addColumn<CompanyProcurementMode>("shownAfter");
        const QString saved = "Company preference saved. Existing projects are unchanged.";
        const QString failed = "Could not save. Check your connection and company-admin access.";
        QTest::newRow("saved") << false << true << QStringList{"ws1=designBuild"} << saved
                               << CompanyProcurementMode::designBuild;
        // The attempt is recorded, but the fake throws before storing, so the mode read afterwards
        // is still traditional.
        QTest::newRow("refused: back to the stored mode")
            << true << true << QStringList{"ws1=designBuild"} << failed << CompanyProcurementMode::traditional;
        // The repository is never asked to save, the failure message is the same, and the panel
        // shows both although the fake holds traditional.
        QTest::newRow("no company") << false << false << QStringList{} << failed << CompanyProcurementMode::both;
    }
    void saveOutcome() {
        QFETCH(bool, failSave);
        QFETCH(bool, hasWorkspace);
        QFETCH(QStringList, saves);
        QFETCH(QString, message);
        QFETCH(CompanyProcurementMode, shownAfter);
        PanelFixture f(PanelViewer::admin, hasWorkspace);
        f.repository->stored = CompanyProcurementMode::traditional;
        f.repository->failSave = failSave;
        QTRY_VERIFY(f.loaded());
        QTRY_VERIFY(f.panel->modeBox()->isEnabled());
        // The first load is already counted here, so only a later one can raise the number.
        const int loadsBefore = f.repository->loads;

        f.choose(CompanyProcurementMode::designBuild);
        if (hasWorkspace) {
            // While the repository works, the choice is locked and progress shows.
            QVERIFY(f.panel->isSaving());
            QVERIFY(!f.panel->modeBox()->isEnabled());
            QVERIFY(f.panel->savingBar()->isVisible());
        }
        QTRY_VERIFY(!f.panel->isSaving());
        QCOMPARE(f.message(), message);
        QCOMPARE(f.repository->saves, saves);
        QVERIFY(!f.panel->savingBar()->isVisible());
        QVERIFY(f.panel->modeBox()->isEnabled());
        // The stored value is read again either way, and the drop-down shows it.
        QTRY_VERIFY(f.repository->loads > loadsBefore || !hasWorkspace);
        // choose() has already moved the drop-down to designBuild, so in the refused row only a
        // reset by the panel can bring traditional back. The reload has its own delay, hence the
        // wait.
        QTRY_COMPARE(f.shown(), shownAfter);
    }

    void failedLoadOffersRetry() {
        PanelFixture f(PanelViewer::admin);
        f.repository->failLoad = true;
        f.repository->stored = CompanyProcurementMode::designBuild;
        QTRY_VERIFY(f.panel->retryButton()->isVisible());
        QCOMPARE(f.panel->retryButton()->text(), QString::fromUtf8("Could not load company preference \u2014 retry"));
        QVERIFY(!f.panel->modeBox()->isVisible());

        // Cleared before the click, so the load that the button starts succeeds.
        f.repository->failLoad = false;
        QTest::mouseClick(f.panel->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(f.loaded());
        QVERIFY(!f.panel->retryButton()->isVisible());
        QCOMPARE(f.shown(), CompanyProcurementMode::designBuild);
    }
};

PELLORIN_TEST_MAIN(TestProcurementSettings)
#include "test_procurement_settings.moc"
