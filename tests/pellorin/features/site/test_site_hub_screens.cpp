// The project picker, the project hub with its workflow cards and status sheet, and adding a project
// from the site app, offscreen at phone (390 × 844), phone-sideways (844 × 390) and tablet
// (1024 × 768) sizes, with the member and the stored defects workflow put in by the test.

#include "core/session/current_member.h"
#include "model/projects/data/project_data_providers.h"
#include "features/site/data/site_defects_workflow.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_project_hub.h"
#include "features/site/presentation/site_project_picker.h"
#include "features/site/presentation/site_project_status.h"
#include "features/site/presentation/site_sheet.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "site_fakes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorotimer.h>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

// The stored defects workflow documents by project id; every read is counted and answers on a later
// turn of the event loop, as a network read would.
struct HubScreensDefectsSync : DefectsDocumentSync {
    // Answers are looked up here by project id. An id that is absent reads as no stored workflow,
    // and a test may replace an entry while a screen is watching, which the next read then
    // returns.
    QHash<QString, QString> documents;
    // Counts are kept by project id, so `reads.size()` is the number of different projects read
    // and `reads.value(id)` is how often that one was read.
    QHash<QString, int> reads;

    // The count rises before the wait, so a read is visible to a test once it has started, even if
    // its answer is still to come. The document is looked up after the wait, so text replaced in
    // between is what gets returned. The id is taken by value because the coroutine still needs it
    // after suspending.
    QCoro::Task<std::optional<QString>> load(QString projectId) override {
        reads[projectId] += 1;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (!documents.contains(projectId)) {
            co_return std::nullopt;
        }
        co_return documents.value(projectId);
    }
    // Writes are dropped and nothing is ever reported as pending, so `documents` changes only when
    // a test changes it.
    QCoro::Task<> save(QString, QString) override { co_return; }
    std::optional<QString> pendingValue(const QString &) const override { return std::nullopt; }
};

// Sets only the id, name and status. Dates, job number, contact details and the tender flag keep
// their defaults until a test fills them in.
Project hubScreensProject(const QString &id, const QString &name, ProjectStatus status = ProjectStatus::active) {
    Project project;
    project.id = id;
    project.projectName = name;
    project.status = status;
    return project;
}

// The ids are fixed, and `w1` is also what the creation tests answer as the active workspace. The
// status is free text rather than an enum, which lets a test try `suspended` or a capitalised
// `Active`.
WorkspaceMember hubScreensMember(CompanyRole role, const QString &status = QStringLiteral("active")) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.workspaceId = QStringLiteral("w1");
    member.userId = QStringLiteral("u1");
    member.companyRole = role;
    member.status = status;
    return member;
}

// Builds the JSON by joining text without escaping, so the stage must be a plain word. An invalid
// date, the default, leaves the date key out: `meeting_scheduled` with 14 March 2027 gives
// `{"stage":"meeting_scheduled","scheduledDate":"2027-03-14"}`, while `completed` alone gives
// `{"stage":"completed"}`.
QString scheduledDocument(const QString &stage, const QDate &date = {}) {
    QString text = QStringLiteral("{\"stage\":\"") + stage + QLatin1Char('"');
    if (date.isValid()) {
        text += QStringLiteral(",\"scheduledDate\":\"") + date.toString(Qt::ISODate) + QLatin1Char('"');
    }
    return text + QLatin1Char('}');
}

// Holds one window with its own provider container, settings directory and fake storage. The order
// of the members matters: they are destroyed in reverse, so the window goes before the container
// it is attached to, and the directory goes last. The provider overrides capture `this`, so the
// fixture has to stay where it was built.
struct HubScreensFixture {
    QTemporaryDir dir;
    testing::AppContainer container;
    std::shared_ptr<HubScreensDefectsSync> sync = std::make_shared<HubScreensDefectsSync>();
    // Read when the provider is evaluated, not when the fixture is built, so a test that wants
    // another role or status sets this before it shows a screen.
    std::optional<WorkspaceMember> member = hubScreensMember(CompanyRole::companyAdmin);
    QWidget window;

    HubScreensFixture() {
        // Points the app's platform state at the temporary directory before any provider or widget
        // is created, so that each test starts from an empty one.
        pellorin::detail::resetAppPlatform(dir.path());
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
        // The storage is built around the same `sync` object that the test holds, which is how a
        // test can plant documents and count reads while the screens go through the real storage
        // class.
        container.overrideProvider(defectsWorkflowStorageProvider,
                                   state::Provider<std::shared_ptr<DefectsWorkflowStorage>>([this](state::Ref &) {
                                       return std::make_shared<DefectsWorkflowStorage>(nullptr, sync);
                                   }));
        // The container is attached to the window rather than handed to each screen, so a widget
        // has to be placed inside this window to see the overrides above.
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Deletes the screens while the container, the fake storage and the platform state they may
    // still use are all alive, and only then resets the platform. `findChildren` returns its own
    // list, so deleting children does not disturb the loop.
    ~HubScreensFixture() {
        for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
        pellorin::detail::resetAppPlatform({});
    }

    // Adding the widget to the layout makes the window its parent, so the fixture deletes it
    // unless the test does so first. The size is set before the window appears, and queued work is
    // run so that layouts and posted events have settled when the caller starts checking. A second
    // call places its widget beside the first in the same layout instead of replacing it.
    template<typename W>
    W *show(W *widget, QSize size) {
        window.layout()->addWidget(widget);
        window.resize(size);
        window.show();
        runQueuedWork();
        return widget;
    }
    // Queued work runs first so that a sheet which opens or closes on a later turn is in its final
    // state. Hidden shells are passed over, so a null result means that no such sheet is showing,
    // even if a closed one has not been deleted yet.
    MobileBottomSheetShell *sheet(const QString &name) const {
        runQueuedWork();
        for (auto *shell : window.findChildren<MobileBottomSheetShell *>(name)) {
            if (shell->isVisible()) {
                return shell;
            }
        }
        return nullptr;
    }
    // Gives an empty string when no message is showing, so a test can check for silence by
    // comparing with `QString()`.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&window);
        return shown ? shown->text() : QString();
    }
};

// Keeps the order of the cards, so comparing the result checks the filter and the sorting at once.
QStringList hubScreensCardIds(const MobileProjectPicker *picker) {
    QStringList ids;
    for (const MobileProjectCard *card : picker->cards()) {
        ids << card->project().id;
    }
    return ids;
}

// What the status sheet asked of the app.
struct HubScreensStatusCalls {
    // Each request is recorded in the order it came, including one that is then refused.
    QList<QPair<QString, ProjectStatus>> updates;
    QStringList deletes;
    int confirmations = 0;
    bool updateFails = false;
    // Project ids that have a write still waiting to be sent. Deleting a project in this set is
    // expected to be turned down.
    QSet<QString> pending;
    int left = 0; // the hub's way back ran
};

// Every callback that records something holds its own share of `calls`, so a task that finishes
// late still writes to a live object. The member given here is separate from the fixture's, and
// the status sheet's offers follow this one.
MobileProjectStatusServices hubScreensStatusServices(const std::shared_ptr<HubScreensStatusCalls> &calls,
                                                     std::optional<WorkspaceMember> member) {
    MobileProjectStatusServices services;
    services.currentMember = [member] { return member; };
    services.updateStatus = [calls](QString projectId, ProjectStatus status) -> QCoro::Task<> {
        calls->updates.append({projectId, status});
        // Throws after the call has been recorded, so a refused change still counts as one update.
        // The text of the error is expected at the end of the message shown to the user.
        if (calls->updateFails) {
            throw AppError(QStringLiteral("Refused by the backend."));
        }
        co_return;
    };
    services.deleteProject = [calls](QString projectId) -> QCoro::Task<> {
        calls->deletes.append(projectId);
        co_return;
    };
    // Always answers that no sign-off was given. The tests check only whether the sheet offers the
    // button and do not press it.
    services.verbalSignoff = [](QWidget *, QString) -> QCoro::Task<bool> { co_return false; };
    services.pendingProjectIds = [calls]() -> QCoro::Task<QSet<QString>> {
        const QSet<QString> pending = calls->pending;
        co_return pending;
    };
    // Always agrees, so once the delete button is pressed, the pending ids alone decide whether
    // the deletion goes ahead.
    services.confirmDelete = [calls](QWidget *, QString, QString) -> QCoro::Task<bool> {
        calls->confirmations += 1;
        co_return true;
    };
    return services;
}

// Qt Test runs each private slot as a test, and one that has a matching `_data` slot once for each
// row. Each test builds its own fixture, or a bare widget for the creation gate, so no provider or
// widget carries over. As the class is declared in a .cpp file, its meta-object code has to be
// included at the end of that file.
class SiteHubScreensTest : public QObject {
    Q_OBJECT

    QList<Project> pickerProjects() const {
        // The projects are returned in an order that differs from the one the picker should show,
        // so a picker that merely kept the input order would fail. Between them they cover every
        // status used here, with one project on hold and one planned project that is a tender.
        Project clinic = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Clinic"));
        clinic.jobNumber = QStringLiteral("J-101");
        Project depot = hubScreensProject(QStringLiteral("p2"), QStringLiteral("Depot"), ProjectStatus::planned);
        depot.projectStartDate = QDate(2027, 2, 1);
        Project library =
            hubScreensProject(QStringLiteral("p3"), QStringLiteral("Library"), ProjectStatus::defectsPeriod);
        // Counted from today, because the card's alert depends on how near the end date is and a
        // fixed date would change the result as time passes.
        library.defectsEndDate = QDate::currentDate().addDays(5);
        Project tender = hubScreensProject(QStringLiteral("p6"), QStringLiteral("Tender Bid"), ProjectStatus::planned);
        tender.isTenderWorkspace = true;
        return {hubScreensProject(QStringLiteral("p5"), QStringLiteral("Archive Hall"), ProjectStatus::completed),
                depot,
                hubScreensProject(QStringLiteral("p4"), QStringLiteral("Halted"), ProjectStatus::onHold),
                library,
                tender,
                clinic};
    }

private Q_SLOTS:
    void pickerChoosesAndSearches() {
        HubScreensFixture fixture;
        QStringList selected;
        auto *picker = fixture.show(
            new MobileProjectPicker(pickerProjects(), [&selected](const Project &project) { selected << project.id; }),
            QSize(390, 844));
        // Nothing is chosen for the user at the start: the picker has projects but shows a prompt
        // in place of cards until a category is set.
        QCOMPARE(picker->category(), std::optional<site::SiteProjectFilter>());
        QVERIFY(picker->cards().isEmpty());
        QVERIFY(picker->listTexts().contains(QStringLiteral("Select a category to view your projects")));

        // Typing before a category chooses All; the query may run from the name into the job number.
        picker->searchField()->setText(QStringLiteral("clinic j-1"));
        QCOMPARE(picker->category(), std::optional(site::SiteProjectFilter::all));
        // The typed text is in lower case and matches `Clinic` followed by `J-101`, so the search
        // ignores case as well as the boundary between the two fields.
        QCOMPARE(hubScreensCardIds(picker), QStringList{QStringLiteral("p1")});

        // Clearing keeps All: every site project but the one on hold, by status rank then name.
        picker->searchField()->clear();
        QCOMPARE(picker->category(), std::optional(site::SiteProjectFilter::all));
        // Worked through: Clinic is active, Library is in its defects period, Depot and Tender Bid
        // are both planned and so go by name, and Archive Hall is completed. Halted, `p4`, is left
        // out, which makes the count of 5 checked next.
        QCOMPARE(hubScreensCardIds(picker), (QStringList{"p1", "p3", "p2", "p6", "p5"}));
        QVERIFY(picker->listTexts().contains(QStringLiteral("5")));
        // Five cards do not fit a phone: the page scrolls rather than squeezing the cards.
        runQueuedWork();
        for (const MobileProjectCard *card : picker->cards()) {
            QVERIFY2(card->height() >= card->minimumSizeHint().height(), qPrintable(card->project().id));
        }
        QVERIFY(picker->findChild<QScrollArea *>()->verticalScrollBar()->maximum() > 0);

        picker->findChild<QPushButton *>(QStringLiteral("mobile-filter-defects"))->click();
        QCOMPARE(hubScreensCardIds(picker), QStringList{QStringLiteral("p3")});
        QVERIFY(picker->findChild<QPushButton *>(QStringLiteral("mobile-filter-defects"))->isChecked());
        QVERIFY(!picker->findChild<QPushButton *>(QStringLiteral("mobile-filter-all"))->isChecked());
        // The header's figures choose categories too.
        auto *planned = picker->header()->findChild<QPushButton *>(QStringLiteral("mobile-category-planned"));
        QVERIFY(planned);
        planned->click();
        QCOMPARE(hubScreensCardIds(picker), (QStringList{"p2", "p6"}));

        // A search replaces the category only when none was chosen. Here Planned was already set,
        // so it stays and the search runs within it, with the count dropping to 0.
        picker->searchField()->setText(QStringLiteral("nowhere"));
        QCOMPARE(picker->category(), std::optional(site::SiteProjectFilter::planned));
        QVERIFY(picker->cards().isEmpty());
        QVERIFY(picker->listTexts().contains(QStringLiteral("No projects match that search.")));
        QVERIFY(picker->listTexts().contains(QStringLiteral("0")));

        picker->searchField()->setText(QStringLiteral("depot"));
        QTest::mouseClick(picker->cards().constFirst(), Qt::LeftButton);
        QCOMPARE(selected, QStringList{QStringLiteral("p2")});
    }

    void pickerWithOnlyProjectsOnHold() {
        HubScreensFixture fixture;
        auto *picker =
            fixture.show(new MobileProjectPicker(
                             {hubScreensProject(QStringLiteral("h"), QStringLiteral("H"), ProjectStatus::onHold)}, {}),
                         QSize(390, 844));
        // The text matches the project's name, yet no card may appear. The exact list of texts
        // also shows that the picker explains which statuses belong in the site app instead of
        // reporting a failed search.
        picker->searchField()->setText(QStringLiteral("h"));
        QVERIFY(picker->cards().isEmpty());
        QCOMPARE(picker->listTexts(),
                 (QStringList{"No site projects",
                              "Active, Defects Period, Planned and Closed projects appear in the site app."}));
    }

    void pickerCardsFollowTheDefectsWorkflow() {
        HubScreensFixture fixture;
        const QDate meeting(2027, 3, 14);
        // Only `p3` gets a stored document. `p7`, added below, is in its defects period too but
        // has none, so the two cards cover both answers that a read can give.
        fixture.sync->documents.insert(QStringLiteral("p3"),
                                       scheduledDocument(QStringLiteral("meeting_scheduled"), meeting));
        QList<Project> projects = pickerProjects();
        Project unread =
            hubScreensProject(QStringLiteral("p7"), QStringLiteral("Museum"), ProjectStatus::defectsPeriod);
        unread.defectsEndDate = QDate::currentDate().addDays(-1);
        projects.append(unread);
        auto *picker = fixture.show(new MobileProjectPicker(projects, {}), QSize(390, 844));
        picker->chooseCategory(site::SiteProjectFilter::all);
        // Searches the current cards on every call, so the retried checks below do not hold on to
        // a pointer from before a refresh. The result is null for an id that is not shown, and the
        // callers use it without checking, so they must ask for projects in the list.
        const auto card = [picker](const QString &id) -> MobileProjectCard * {
            for (MobileProjectCard *shown : picker->cards()) {
                if (shown->project().id == id) {
                    return shown;
                }
            }
            return nullptr;
        };
        // The same day in two forms: the alert leaves the year out and the release pill keeps two
        // digits of it, as in `14 Mar` and `14 Mar 27`.
        const QString endDate = formatDatePattern(QDate::currentDate().addDays(5), u"dd MMM");
        const QString release = formatDatePattern(QDate::currentDate().addDays(5), u"dd MMM yy");
        // Before the workflow has been read: the alert pill and no stage line.
        QCOMPARE(card(QStringLiteral("p3"))->pillTexts(),
                 (QStringList{"Defects Period", "Arrange meeting " + endDate, "Release " + release}));
        // This can be seen because the fake storage suspends before it answers and nothing since
        // the category was chosen has waited on the event loop. Adding a wait above these checks
        // would let the answer in and break them.
        QCOMPARE(card(QStringLiteral("p3"))->stageLine(), QString());
        // A scheduled meeting: the stage line with its date and no alert.
        QTRY_COMPARE(card(QStringLiteral("p3"))->stageLine(), QStringLiteral("Meeting scheduled for 14/03/2027"));
        QCOMPARE(card(QStringLiteral("p3"))->pillTexts(), (QStringList{"Defects Period", "Release " + release}));
        // No stored workflow reads as arranging the meeting: the alert stays, with the stage line.
        QTRY_COMPARE(card(QStringLiteral("p7"))->stageLine(), QStringLiteral("Arrange meeting"));
        QVERIFY(
            card(QStringLiteral("p7"))
                ->pillTexts()
                .contains(QStringLiteral("Overdue ") + formatDatePattern(QDate::currentDate().addDays(-1), u"dd MMM")));
        // Other kinds of card watch nothing.
        QCOMPARE(card(QStringLiteral("p6"))->pillTexts(), QStringList{QStringLiteral("Tendering \u00B7 site visit")});
        QCOMPARE(card(QStringLiteral("p2"))->pillTexts(), (QStringList{"Pre-start", "Starts 01 Feb 27"}));
        QCOMPARE(card(QStringLiteral("p5"))->pillTexts(), QStringList{QStringLiteral("Completed")});
        // Counts projects, not reads: `p3` and `p7` are the two in their defects period, and no
        // other card may cause a read.
        QCOMPARE(fixture.sync->reads.size(), 2);
    }

    void pickerOffersAddingTo_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("offered");
        QTest::newRow("administrator") << int(CompanyRole::companyAdmin) << true;
        QTest::newRow("manager") << int(CompanyRole::manager) << true;
        QTest::newRow("user") << int(CompanyRole::user) << false;
    }
    void pickerOffersAddingTo() {
        QFETCH(int, role);
        QFETCH(bool, offered);
        HubScreensFixture fixture;
        fixture.member = hubScreensMember(CompanyRole(role));
        auto *picker = fixture.show(new MobileProjectPicker(pickerProjects(), {}), QSize(390, 844));
        QTRY_COMPARE(picker->header()->addProjectButton() != nullptr, offered);
    }

    void defectsWorkflowEntryIsSharedAndRefreshed() {
        HubScreensFixture fixture;
        // Shortens the refresh period to 20 ms, so that several reads fit well inside the time for
        // which the retried checks below keep trying.
        fixture.container.overrideProvider(
            mobileDefectsWorkflowRefreshProvider,
            state::Provider<std::chrono::milliseconds>([](state::Ref &) { return std::chrono::milliseconds(20); }));
        fixture.sync->documents.insert(QStringLiteral("p3"), scheduledDocument(QStringLiteral("snagging_arranged")));
        QList<DefectsWorkflowStage> seen;
        const auto entry = mobileDefectsWorkflowProvider(QStringLiteral("p3"));
        auto first = fixture.container.listen(entry, [&seen](const state::AsyncValue<DefectsWorkflowState> &value) {
            // There is no value to point at until a read has produced one, so `seen` collects only
            // the stages that were actually delivered.
            if (const DefectsWorkflowState *state = value.valuePtr()) {
                seen << state->stage;
            }
        });
        auto second = fixture.container.listen(entry, [](const state::AsyncValue<DefectsWorkflowState> &) {});
        QTRY_VERIFY(!seen.isEmpty());
        QCOMPARE(seen.constFirst(), DefectsWorkflowStage::snaggingArranged);
        // Two watchers, one entry: the reads come one per period, not one per watcher.
        QTRY_VERIFY(fixture.sync->reads.value(QStringLiteral("p3")) >= 3);
        // Text that cannot be parsed is expected to behave like a missing document and fall back
        // to arranging the meeting, rather than leave the old stage on show.
        fixture.sync->documents.insert(QStringLiteral("p3"), QStringLiteral("not json"));
        QTRY_COMPARE(seen.constLast(), DefectsWorkflowStage::arrangeMeeting);
        // The entry has to survive the first close because the second listener still holds it.
        // After the last close, queued work is run before checking that the entry has gone, so its
        // removal may happen on a later turn.
        first.close();
        QVERIFY(fixture.container.contains(entry));
        second.close();
        runQueuedWork();
        QVERIFY(!fixture.container.contains(entry));
    }

    void hubLayout_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("floorPlans");
        QTest::addColumn<QString>("cardPrefix");
        const QSize phone(390, 844);
        const QSize sideways(844, 390);
        const QSize tablet(1024, 768);
        // Only the upright phone is compact. Sideways, the phone gets the wide layout but keeps
        // the phone's card names, so the prefix and the compact flag vary separately. Three sizes
        // with three kinds of project make nine rows.
        for (const auto &[size, label, compact, prefix] : {std::tuple{phone, "phone", true, "mobile-workflow-"},
                                                           std::tuple{sideways, "sideways", false, "mobile-workflow-"},
                                                           std::tuple{tablet, "tablet", false, "tablet-workflow-"}}) {
            QTest::addRow("%s, tender", label)
                << size << "tender" << compact << "Site workflow" << 1 << true << QString::fromLatin1(prefix);
            QTest::addRow("%s, defects period", label)
                << size << "defects" << compact << "Defects close-out" << 2 << false << QString::fromLatin1(prefix);
            // A project on hold does not appear in the picker, but its hub still offers the full
            // set of eight cards, against one for a tender and two in the defects period, where
            // floor plans are not offered either.
            QTest::addRow("%s, on hold", label)
                << size << "onHold" << compact << "Site workflow" << 8 << true << QString::fromLatin1(prefix);
        }
    }
    void hubLayout() {
        QFETCH(QSize, size);
        QFETCH(QString, kind);
        QFETCH(bool, compact);
        QFETCH(QString, section);
        QFETCH(int, cards);
        QFETCH(bool, floorPlans);
        QFETCH(QString, cardPrefix);
        HubScreensFixture fixture;
        SiteHubContext context;
        context.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"),
                                            kind == QLatin1String("defects")  ? ProjectStatus::defectsPeriod
                                            : kind == QLatin1String("onHold") ? ProjectStatus::onHold
                                                                              : ProjectStatus::planned);
        // A tender is a planned project with this flag set. The status alone does not make the hub
        // treat it as one.
        context.project.isTenderWorkspace = kind == QLatin1String("tender");
        QList<site::SiteScreen> opened;
        context.onOpen = [&opened](site::SiteScreen screen) { opened << screen; };
        auto *hub = fixture.show(new MobileProjectHub(context), size);
        QCOMPARE(hub->compact(), compact);
        QCOMPARE(hub->sectionLabel(), section);
        QCOMPARE(hub->workflow()->cards().size(), cards);
        QCOMPARE(hub->floorPlansCard() != nullptr, floorPlans);
        if (floorPlans) {
            // The card's line is shown under its title, not only as a tooltip.
            auto *line = hub->floorPlansCard()->findChild<QLabel *>(QStringLiteral("mobileFloorPlansSubtitle"));
            QVERIFY(line && line->isVisible());
            QCOMPARE(line->text(), QStringLiteral("Floor plans for marking locations"));
        }
        // A tender shows its tendering mark where other projects have the button for changing
        // status, so exactly one of the two is expected in every row.
        QCOMPARE(hub->statusButton() != nullptr, kind != QLatin1String("tender"));
        QCOMPARE(hub->findChild<QWidget *>(QStringLiteral("mobileHeroTendering")) != nullptr,
                 kind == QLatin1String("tender"));
        for (MobileWorkflowCard *card : hub->workflow()->cards()) {
            QVERIFY2(card->objectName().startsWith(cardPrefix), qPrintable(card->objectName()));
            QVERIFY(card->isVisible());
            QVERIFY(card->width() > 100);
            // `bottom()` is the last row of pixels inside the card: one that starts at 0 and is
            // 100 high ends at 99, which fits a grid of height 100. Hence the strict comparison.
            QVERIFY(card->geometry().bottom() < hub->workflow()->height());
        }
        // The grid is as tall as its rows need, so no card is cut off.
        QVERIFY(hub->workflow()->height() >= int(hub->workflow()->measures().height));
        QTest::mouseClick(hub->workflow()->cards().constLast(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The expected screen is taken from the clicked card itself, so the check holds for all
        // nine rows without naming a screen for each.
        QCOMPARE(opened.constFirst(), hub->workflow()->cards().constLast()->card().opens);
    }

    void hubContactDetails() {
        HubScreensFixture fixture;
        QList<QUrl> opened;
        MobileProjectHub::Services services;
        services.openLink = [&opened](QUrl url) { opened << url; };
        SiteHubContext bare;
        bare.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"));
        // Spaces alone count as no name. With no other contact detail recorded, the title has
        // nothing to unfold, so it is not tappable and has no chevron.
        bare.project.clientName = QStringLiteral("  ");
        auto *plain = fixture.show(new MobileProjectHub(bare, services), QSize(390, 844));
        QVERIFY(!plain->hero()->titleTappable());
        QVERIFY(!plain->hero()->findChild<QLabel *>(QStringLiteral("mobileHeroChevron")));
        // Removes the first hub from the window's layout, so that the second one has the whole
        // window and its own size to itself.
        delete plain;

        SiteHubContext context = bare;
        context.project.siteAddress = QStringLiteral("1 Quay St");
        // Differs from the site address only by a leading space, so the two are treated as the
        // same place and no separate client address row is expected below.
        context.project.clientAddress = QStringLiteral(" 1 Quay St");
        context.project.clientPhone = QStringLiteral("0161 555 0100");
        auto *hub = fixture.show(new MobileProjectHub(context, services), QSize(390, 844));
        QVERIFY(hub->hero()->titleTappable());
        QVERIFY(hub->hero()->shownRows().isEmpty());
        QWidget *title = hub->hero()->findChild<QWidget *>(QStringLiteral("mobileHeroTitle"));
        // The click goes to the hero, at the centre of the title. `geometry()` is measured from
        // the title's parent, so the point is right only while the title is a direct child of the
        // hero.
        QTest::mouseClick(hub->hero(), Qt::LeftButton, {}, title->geometry().center());
        runQueuedWork();
        // Each row reads as label, `=`, value and, where there is something to do, `>` and the
        // action. Missing details stay in the list as not recorded but get no action, which is why
        // no email button may exist below.
        QCOMPARE(hub->hero()->shownRows(),
                 (QStringList{"Site address=1 Quay St>Directions", "Client name=Not recorded",
                              "Client telephone=0161 555 0100>Call", "Client email=Not recorded"}));
        auto *call = hub->hero()->findChild<QPushButton *>(QStringLiteral("mobileContactAction-Call"));
        QVERIFY(call);
        call->click();
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("tel:0161 555 0100"))});
        QVERIFY(!hub->hero()->findChild<QPushButton *>(QStringLiteral("mobileContactAction-Email")));
    }

    void hubDefectsNotification_data() {
        QTest::addColumn<QString>("memberStatus");
        QTest::addColumn<int>("daysAhead"); // 999: no end date
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("shown");
        // The rows fix the outcome at 10 days and at 22, so the limit lies somewhere between them.
        // An end date that has passed still notifies, and a completed stage silences the notice
        // even when the date is near.
        QTest::newRow("due") << "active" << 10 << "arrange_meeting" << true;
        QTest::newRow("passed") << "active" << -2 << "meeting_scheduled" << true;
        QTest::newRow("inactive member") << "suspended" << 10 << "arrange_meeting" << false;
        QTest::newRow("no end date") << "active" << 999 << "arrange_meeting" << false;
        QTest::newRow("22 days") << "active" << 22 << "arrange_meeting" << false;
        QTest::newRow("completed stage") << "active" << 10 << "completed" << false;
    }
    void hubDefectsNotification() {
        QFETCH(QString, memberStatus);
        QFETCH(int, daysAhead);
        QFETCH(QString, stage);
        QFETCH(bool, shown);
        HubScreensFixture fixture;
        // An ordinary user is enough: the notice depends on the member being active, not on a
        // manager's or administrator's role.
        fixture.member = hubScreensMember(CompanyRole::user, memberStatus);
        fixture.sync->documents.insert(QStringLiteral("p1"), scheduledDocument(stage));
        SiteHubContext context;
        context.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"), ProjectStatus::defectsPeriod);
        if (daysAhead != 999) {
            context.project.defectsEndDate = QDate::currentDate().addDays(daysAhead);
        }
        QList<site::SiteScreen> opened;
        context.onOpen = [&opened](site::SiteScreen screen) { opened << screen; };
        auto *hub = fixture.show(new MobileProjectHub(context), QSize(1024, 768));
        // One read is expected in every row, including those where nothing will be shown. The
        // count rises when the read starts, so the answer may still be on its way, and the
        // comparison below retries to allow for that.
        QTRY_COMPARE(fixture.sync->reads.value(QStringLiteral("p1")), 1);
        runQueuedWork();
        QTRY_COMPARE(hub->notificationShown(), shown);
        if (shown) {
            hub->findChild<QPushButton *>(QStringLiteral("mobileDefectsOpenSnags"))->click();
            QCOMPARE(opened, QList<site::SiteScreen>{site::SiteScreen::snagList});
        }
    }

    void statusSheetChanges_data() {
        QTest::addColumn<ProjectStatus>("current");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("updates");
        QTest::addColumn<QString>("message");
        QTest::newRow("the current status changes nothing")
            << ProjectStatus::active << "mobile-status-active" << false << 0 << QString();
        // The status is called Completed in this message, although the tile and the hub's button
        // for the same status say Closed.
        QTest::newRow("another status") << ProjectStatus::active << "mobile-status-completed" << false << 1
                                        << "Project moved to Completed.";
        QTest::newRow("a refused change") << ProjectStatus::planned << "mobile-status-defectsPeriod" << true << 1
                                          << "Project status could not be updated. Refused by the backend.";
    }
    void statusSheetChanges() {
        QFETCH(ProjectStatus, current);
        QFETCH(QString, tile);
        QFETCH(bool, fails);
        QFETCH(int, updates);
        QFETCH(QString, message);
        HubScreensFixture fixture;
        auto calls = std::make_shared<HubScreensStatusCalls>();
        calls->updateFails = fails;
        MobileProjectHub::Services services;
        services.statusServices = hubScreensStatusServices(calls, hubScreensMember(CompanyRole::companyAdmin));
        SiteHubContext context;
        context.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"), current);
        auto *hub = fixture.show(new MobileProjectHub(context, services), QSize(390, 844));
        hub->statusButton()->click();
        MobileBottomSheetShell *sheet = fixture.sheet(QStringLiteral("mobileProjectStatusSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Change project status"));
        sheet->findChild<QPushButton *>(tile)->click();
        runQueuedWork();
        QTRY_COMPARE(calls->updates.size(), updates);
        QTRY_COMPARE(fixture.message(), message);
        // The sheet closes whatever the outcome: after a change, after a refusal and when the
        // current status is picked again.
        QVERIFY(!fixture.sheet(QStringLiteral("mobileProjectStatusSheet")));
    }

    void statusSheetOffers_data() {
        QTest::addColumn<ProjectStatus>("current");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("completedTile");
        QTest::addColumn<bool>("verbal");
        QTest::addColumn<bool>("remove");
        QTest::newRow("administrator") << ProjectStatus::active << int(CompanyRole::companyAdmin) << "Closed" << true
                                       << true;
        // A manager may record a verbal sign-off but not delete the project. The row below is the
        // reverse: an administrator can still delete a completed project, but there is nothing
        // left to sign off.
        QTest::newRow("manager") << ProjectStatus::defectsPeriod << int(CompanyRole::manager) << "Closed" << true
                                 << false;
        QTest::newRow("completed project")
            << ProjectStatus::completed << int(CompanyRole::companyAdmin) << "Closed" << false << true;
    }
    void statusSheetOffers() {
        QFETCH(ProjectStatus, current);
        QFETCH(int, role);
        QFETCH(QString, completedTile);
        QFETCH(bool, verbal);
        QFETCH(bool, remove);
        HubScreensFixture fixture;
        auto calls = std::make_shared<HubScreensStatusCalls>();
        MobileProjectHub::Services services;
        services.statusServices = hubScreensStatusServices(calls, hubScreensMember(CompanyRole(role)));
        SiteHubContext context;
        context.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"), current);
        auto *hub = fixture.show(new MobileProjectHub(context, services), QSize(844, 390));
        // A completed project is worded as Closed on the button, while every other status uses its
        // ordinary label.
        QCOMPARE(hub->statusButton()->text(),
                 current == ProjectStatus::completed ? QStringLiteral("Closed") : projectstatus::label(current));
        hub->statusButton()->click();
        MobileBottomSheetShell *sheet = fixture.sheet(QStringLiteral("mobileProjectStatusSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("mobile-status-completed"))->accessibleName(),
                 completedTile);
        QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("mobileVerbalSignoff")) != nullptr, verbal);
        QCOMPARE(sheet->findChild<QPushButton *>(QStringLiteral("mobileDeleteProject")) != nullptr, remove);
        // Dismissing the sheet must not count as a choice, so no update may have been requested.
        sheet->reject();
        runQueuedWork();
        QVERIFY(calls->updates.isEmpty());
    }

    void deletingAProject_data() {
        QTest::addColumn<bool>("pendingWrite");
        QTest::newRow("nothing waiting") << false;
        QTest::newRow("an unsent offline write") << true;
    }
    void deletingAProject() {
        QFETCH(bool, pendingWrite);
        HubScreensFixture fixture;
        auto calls = std::make_shared<HubScreensStatusCalls>();
        if (pendingWrite) {
            // The second id is there so that the match has to be found in a set of several. It is
            // `p1`, the project being deleted, that blocks the deletion.
            calls->pending = {QStringLiteral("other"), QStringLiteral("p1")};
        }
        MobileProjectHub::Services services;
        services.statusServices = hubScreensStatusServices(calls, hubScreensMember(CompanyRole::companyAdmin));
        SiteHubContext context;
        context.project = hubScreensProject(QStringLiteral("p1"), QStringLiteral("Quay"));
        context.onChangeProject = [calls] { calls->left += 1; };
        auto *hub = fixture.show(new MobileProjectHub(context, services), QSize(1024, 768));
        hub->statusButton()->click();
        MobileBottomSheetShell *sheet = fixture.sheet(QStringLiteral("mobileProjectStatusSheet"));
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(QStringLiteral("mobileDeleteProject"))->click();
        // The user is asked to confirm in both rows, so a waiting write does not stop the
        // question. What differs is only what happens after the answer.
        QTRY_COMPARE(calls->confirmations, 1);
        if (pendingWrite) {
            QTRY_COMPARE(fixture.message(), mobileProjectDeletionFailure());
            QVERIFY(calls->deletes.isEmpty());
            QCOMPARE(calls->left, 0);
        } else {
            // The way back runs only for a deletion that went through. Waiting for it first means
            // that the deletion has already been recorded when it is checked on the next line.
            QTRY_COMPARE(calls->left, 1);
            QCOMPARE(calls->deletes, QStringList{QStringLiteral("p1")});
            QCOMPARE(fixture.message(), QString());
        }
        QVERIFY(calls->updates.isEmpty());
    }

    void creationGate_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("asked");
        QTest::newRow("active manager") << int(CompanyRole::manager) << "active" << true << true;
        // The status is compared exactly, so `Active` is not accepted as `active`, even for an
        // administrator.
        QTest::newRow("status with a capital") << int(CompanyRole::companyAdmin) << "Active" << true << false;
        QTest::newRow("user") << int(CompanyRole::user) << "active" << true << false;
        QTest::newRow("no workspace") << int(CompanyRole::companyAdmin) << "active" << false << false;
    }
    void creationGate() {
        QFETCH(int, role);
        QFETCH(QString, status);
        QFETCH(bool, workspace);
        QFETCH(bool, asked);
        // A bare widget with no provider container attached, so the member, the workspace and both
        // later steps come from the services set below.
        QWidget context;
        int stageSheets = 0;
        int forms = 0;
        MobileProjectCreateServices services;
        services.currentMember = [role, status]() -> QCoro::Task<std::optional<WorkspaceMember>> {
            co_return hubScreensMember(CompanyRole(role), status);
        };
        services.activeWorkspaceId = [workspace]() -> QCoro::Task<std::optional<QString>> {
            co_return workspace ? std::optional<QString>(QStringLiteral("w1")) : std::nullopt;
        };
        services.chooseStage = [&stageSheets](QWidget *) -> QCoro::Task<std::optional<QString>> {
            ++stageSheets;
            // With no stage chosen, the flow has to end here. That is why the form count stays at
            // 0 in every row, including the one that passes the gate.
            co_return std::nullopt; // left without a choice
        };
        services.openForm = [&forms](QWidget *, QString, std::optional<ProjectStatus>, QString) -> QCoro::Task<> {
            ++forms;
            co_return;
        };
        // Returns once the whole flow has finished, so the counts below are final and need no
        // retrying. It also keeps `services` and the captured counters alive for as long as the
        // task uses them.
        async::waitForTask(showMobileProjectCreate(&context, services));
        QCOMPARE(stageSheets, asked ? 1 : 0);
        QCOMPARE(forms, 0);
    }

    void creationStages_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("status"); // -1: none
        // Lead and Tender Submitted have no matching project status, so the form receives none and
        // has only the stage text to go by. The other two stages pass both.
        QTest::newRow("Lead") << "Lead" << -1;
        QTest::newRow("Tender Submitted") << "Tender Submitted" << -1;
        QTest::newRow("Pre-start") << "Pre-start" << int(ProjectStatus::planned);
        QTest::newRow("On-Hold") << "On-Hold" << int(ProjectStatus::onHold);
    }
    void creationStages() {
        QFETCH(QString, stage);
        QFETCH(int, status);
        HubScreensFixture fixture;
        fixture.show(new QWidget, QSize(390, 844));
        struct Opened {
            QString workspaceId;
            std::optional<ProjectStatus> status;
            QString stage;
        };
        std::optional<Opened> opened;
        // Starting from the standard services keeps the real stage sheet in the test. Only the
        // workspace lookup and the form that would open at the end are replaced.
        MobileProjectCreateServices services = MobileProjectCreateServices::standard(&fixture.window);
        services.activeWorkspaceId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("w1"); };
        services.openForm = [&opened](QWidget *, QString workspaceId, std::optional<ProjectStatus> initial,
                                      QString chosen) -> QCoro::Task<> {
            opened = Opened{workspaceId, initial, chosen};
            co_return;
        };
        bool done = false;
        // Runs the flow without waiting for it, because it cannot finish until the sheet is
        // clicked further down. The values are passed as parameters, not captured: the lambda
        // object is gone at the end of this statement, while parameters live on in the coroutine.
        // `done` and the window must outlast the flow, which the wait for `done` ensures.
        [](QWidget *context, MobileProjectCreateServices given, bool *finished) -> QCoro::Task<> {
            co_await showMobileProjectCreate(context, given);
            *finished = true;
        }(&fixture.window, services, &done);
        MobileBottomSheetShell *sheet = nullptr;
        // The sheet is looked up again on each retry and kept from the one that succeeds. The
        // inner brackets mark the assignment as intended.
        QTRY_VERIFY((sheet = fixture.sheet(QStringLiteral("mobileProjectStageSheet"))));
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Add Project"));
        QCOMPARE(sheet->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^mobileStage-"))).size(), 8);
        sheet->findChild<QPushButton *>(QStringLiteral("mobileStage-") + stage)->click();
        QTRY_VERIFY(done);
        QVERIFY(opened);
        QCOMPARE(opened->workspaceId, QStringLiteral("w1"));
        QCOMPARE(opened->stage, stage);
        // The data row uses -1 for no status, which has to arrive as an empty optional. For
        // example, Lead gives none, while On-Hold gives `ProjectStatus::onHold`.
        QCOMPARE(opened->status, status < 0 ? std::nullopt : std::optional<ProjectStatus>(ProjectStatus(status)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteHubScreensTest)
#include "test_site_hub_screens.moc"
