// The CVR page state against the real commercial table: a commercial member's edit is stored by
// the debounced save, and a member without commercial access reads no document, cannot store one
// and is offered no other project's CVR to copy.

#include "async/wait_for.h"
#include "cvr_fake_commercial.h"
#include "cvr_live_workspace.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"
#include "live_backend.h"
#include "model/commercial/data/commercial_providers.h"
#include "state/provider.h"

#include "test_registry.h"

#include <QSignalSpy>
#include <utility>

using namespace pellorin;
using namespace pellorin::cvr;
using namespace pellorin::testing;

namespace {

// A hand-driven timer: start() only records the delay and the callback, and no time passes by
// itself. A save therefore runs only when the test invokes the callback, which keeps the debounce
// free of real waiting.
class LiveCvrClock : public async::SaveTimer {
public:
    std::optional<std::chrono::milliseconds> pending;
    // Survives cancel(), so pending alone tells whether the timer is armed.
    std::function<void()> fire;
    void start(std::chrono::milliseconds delay, std::function<void()> callback) override {
        pending = delay;
        fire = std::move(callback);
    }
    void cancel() override { pending.reset(); }
    bool isActive() const override { return pending.has_value(); }
};

// The page of one signed-in user over the real storages.
struct LiveCvrPage {
    // Declared first and so destroyed last, after the storage and the page that are built on it.
    std::unique_ptr<backend::BackendClient> client;
    // A reader of the commercial documents: how often the storage told it that it wrote.
    state::ProviderContainer readers;
    int invalidations = -1; // the reader's first read is no notice
    // Recomputes on each commercial change notice and returns the running count. The first read
    // turns -1 into 0, so one stored save makes it 1.
    state::Provider<int> figures{[this](state::Ref &ref) {
        commercialChanged.watch(ref);
        return ++invalidations;
    }};
    state::Subscription following;
    std::shared_ptr<CommercialStatementStorage> commercial;
    // Not owned: the page holds the timer, so this pointer is good only while page lives.
    LiveCvrClock *clock = nullptr;
    std::unique_ptr<CvrPageState> page;
    // The projects the copy reads from, and the records it offered.
    QList<Project> projects;
    // Filled by the duplicateChoice dialog and left empty when that dialog is never opened.
    QList<CvrDuplicateChoice> offered;

    LiveCvrPage(const QString &email, const QString &projectId) : client(liveClient(email)) {
        // Listening starts before the storage exists, so the initial read is already counted when
        // the first save sends its notice.
        following = readers.listen(figures, [](const int &) {});
        commercial = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), cvrMemoryTextStore(),
            CommercialStorageLimits(), commercialChanged.notifier(readers));
        CvrPageStore store = cvrPageStore(std::make_shared<CvrStorage>(commercial), commercial, nullptr,
                                          [](QString id) -> QCoro::Task<ProjectLabourModel> {
                                              ProjectLabourModel model;
                                              model.projectId = id;
                                              co_return model;
                                          });
        // Reads the member at call time, so a test may assign projects after construction. The
        // captured this also means the struct must stay where it was built.
        store.loadProjects = [this]() -> QCoro::Task<QList<Project>> { co_return std::as_const(projects); };
        CvrPageDialogs dialogs;
        dialogs.duplicateChoice = [this](QList<CvrDuplicateChoice> choices, bool) -> QCoro::Task<std::optional<int>> {
            offered = choices;
            // Answers as a user who picks nothing: the choices are recorded and no record is
            // selected for copying.
            co_return std::nullopt;
        };
        auto timer = std::make_unique<LiveCvrClock>();
        // The raw pointer has to be taken here, since the timer is moved into the page below.
        clock = timer.get();
        page = std::make_unique<CvrPageState>(CvrPageState::Options{projectId}, std::move(store), std::move(dialogs),
                                              std::move(timer));
        Project project;
        project.id = projectId;
        // Every user gets the same resolved but empty member, so the tests tell users apart only
        // by the email their client was made with.
        page->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt));
        page->setProject(pellorin::state::AsyncValue<Project>::data(project));
    }
    bool waitLoaded() {
        // True means only that loading ended, in whatever body kind; tests that need the loaded
        // body compare it themselves.
        return QTest::qWaitFor([this] { return page->bodyKind() != CvrPageBodyKind::loading; }, 20000);
    }
    // The clock reaches the debounce delay; answers once the save has ended.
    bool saveAfterDelay() {
        // An unarmed timer holds nullopt, which also differs from saveDelay, so this returns false
        // both when no save is scheduled and when the delay is another one.
        if (clock->pending != CvrPageState::saveDelay) {
            return false;
        }
        // Disarmed before the call, as a single-shot timer would be, so a start() made during the
        // save leaves pending set.
        clock->pending.reset();
        // Called through a copy because a start() from inside the callback would overwrite
        // clock->fire while it is running.
        auto fire = clock->fire;
        fire();
        // A failed save ends too and gives true, so callers check isSaved() separately.
        return QTest::qWaitFor([this] { return !page->isSaving(); }, 20000);
    }
};

// All tests share one workspace, set up once in initTestCase, so each creates its own projects and
// counts records per project.
class TestCvrPageStateLive : public QObject {
    Q_OBJECT

    CvrLiveWorkspace w;

    // Both members are on the project; the plain member's assignment flag opens nothing.
    QString project(const QString &name) { return w.project(name, true); }
    QJsonArray storedRecords(const QString &projectId) { return w.storedRecords(projectId); }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        w.setUp(QStringLiteral("cvrpage"));
        QVERIFY(w.ready());
    }

    void commercialMemberEditIsStoredAfterTheDelay() {
        const QString projectId = project("Ledger Yard");
        LiveCvrPage app(w.commercialEmail, projectId);
        QVERIFY(app.waitLoaded());
        QCOMPARE(app.page->bodyKind(), CvrPageBodyKind::loaded);
        app.page->addLine(QStringLiteral("preliminaries"));
        // This writes straight into the record, so changed() must follow to tell the page about
        // the edit.
        app.page->record()->lines.last().description = QStringLiteral("Site welfare");
        app.page->changed();
        // The clock has not fired yet, so the edit must still be local.
        QVERIFY(storedRecords(projectId).isEmpty());
        QSignalSpy messages(app.page.get(), &CvrPageState::messageShown);
        QVERIFY(app.saveAfterDelay());
        QVERIFY2(app.page->isSaved(), messages.isEmpty() ? "" : qPrintable(messages.first().first().toString()));
        // Retried because the notice may reach the reader after the save has ended.
        QTRY_COMPARE(app.invalidations, 1); // the save told the commercial readers once
        const QJsonArray stored = storedRecords(projectId);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["lines"].toArray().last()["description"].toString(), QStringLiteral("Site welfare"));
    }

    void memberWithoutCommercialAccessReadsAndStoresNothing() {
        const QString projectId = project("Private Yard");
        {
            // The owner stores a one-line record first, so what the outsider sees as empty is a
            // document that does exist.
            LiveCvrPage owner(w.commercialEmail, projectId);
            QVERIFY(owner.waitLoaded());
            owner.page->addLine(QStringLiteral("preliminaries"));
            QVERIFY(owner.saveAfterDelay());
            QVERIFY(owner.page->isSaved());
        }
        LiveCvrPage outsider(w.plainEmail, projectId);
        QVERIFY(outsider.waitLoaded());
        // Denied reading shows as a loaded page with no records, not as an error body.
        QCOMPARE(outsider.page->bodyKind(), CvrPageBodyKind::loaded);
        QVERIFY(outsider.page->payload()->records.isEmpty());
        QVERIFY(outsider.page->record()->lines.isEmpty());
        QSignalSpy messages(outsider.page.get(), &CvrPageState::messageShown);
        // Two lines against the owner's one: if this save got through, the stored record would no
        // longer have the single line checked at the end.
        outsider.page->addLine(QStringLiteral("preliminaries"));
        outsider.page->addLine(QStringLiteral("preliminaries"));
        QVERIFY(outsider.saveAfterDelay());
        QVERIFY(!outsider.page->isSaved());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0][0].toString().startsWith(QStringLiteral("CVR could not be saved: ")));
        const QJsonArray stored = storedRecords(projectId);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()["lines"].toArray().size(), 1);
    }

    // The copy reads the other projects' documents in one batch: the commercial member is offered
    // the stored record, the member without commercial access nothing at all.
    void copyingOffersOnlyReadableDocuments() {
        const QString source = project("Source Yard");
        {
            LiveCvrPage owner(w.commercialEmail, source);
            QVERIFY(owner.waitLoaded());
            owner.page->addLine(QStringLiteral("preliminaries"));
            QVERIFY(owner.saveAfterDelay());
            QVERIFY(owner.page->isSaved());
        }
        const QString target = project("Target Yard");
        Project sourceProject;
        sourceProject.id = source;
        sourceProject.projectName = QStringLiteral("Source Yard");
        Project targetProject;
        targetProject.id = target;
        targetProject.projectName = QStringLiteral("Target Yard");
        // Both passes can use the same target: the dialog picks nothing and the clock is never
        // fired, so the first pass stores nothing the second could see.
        for (const QString &email : {w.commercialEmail, w.plainEmail}) {
            LiveCvrPage app(email, target);
            app.projects = {sourceProject, targetProject};
            QVERIFY(app.waitLoaded());
            QSignalSpy messages(app.page.get(), &CvrPageState::messageShown);
            async::waitForTask(app.page->duplicate(false));
            // The live watch may also speak up about the blank record meanwhile.
            QStringList shown;
            for (const QList<QVariant> &message : messages) {
                shown.append(message.first().toString());
            }
            const bool none = shown.contains(QStringLiteral("No previous project CVRs are available."));
            if (email == w.commercialEmail) {
                // Two projects are listed but only the source has a stored record, hence one
                // offer.
                QCOMPARE(app.offered.size(), 1);
                QCOMPARE(app.offered.first().projectName, QStringLiteral("Source Yard"));
                QVERIFY(!none);
            } else {
                QVERIFY(app.offered.isEmpty());
                QVERIFY(none);
            }
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrPageStateLive)
#include "test_cvr_page_state_live.moc"
