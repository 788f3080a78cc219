// The team plan notice as a member reaches it in the composed app: the site home's bell, a published
// team plan in the inbox, the project list under "Review Team Plan", and the workforce view of the
// chosen project opened alone on the published week.

#include "features/site/data/site_project_lists.h"
#include "features/site/data/site_workforce_providers.h"
#include "features/site/presentation/mobile_programme_workforce.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/team_plan_notice.h"

#include "core/session/backend_client_provider.h"
#include "core/session/auth_state.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "event_turns.h"
#include "fake_accounts_backend.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"
#include "condition_wait.h"

namespace {
namespace noticetest {

using namespace pellorin;
using namespace pellorin::site;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

Project ntProject(const QString &id, const QString &name) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w1");
    project.projectName = name;
    return project;
}

// The answer carries whatever id was asked for, so the project the workforce view ends up on is
// decided by the row tapped and not by this reader. The argument is taken by value because a
// coroutine keeps its own copy of its parameters, while a reference could outlive what it names.
QCoro::Task<Project> ntReadProject(QString projectId) { co_return ntProject(projectId, QStringLiteral("Read")); }
// The one assignment belongs to p2 in the week starting Monday 14 December 2026, the same week the
// notification names. If either moved, the name awaited at the end of the test would not appear in
// the opened week.
QCoro::Task<TeamSheetWorkspaceState> ntReadSheet(QString) {
    TeamSheetAssignment row;
    row.weekStart = QDate(2026, 12, 14);
    row.projectId = QStringLiteral("p2");
    row.operativeId = QStringLiteral("op-ann");
    row.operativeName = QStringLiteral("Ann");
    row.jobDescription = QStringLiteral("Labourer");
    row.days = {1, 2};
    TeamSheetWorkspaceState state;
    state.assignments = {row};
    co_return state;
}
// Cover, leave, members and the labour model are all answered empty, which leaves the team sheet
// row as the only fake source of a worker's name.
QCoro::Task<QHash<QString, QList<SiteManagerCoverPeriod>>> ntReadCover(QString) {
    co_return QHash<QString, QList<SiteManagerCoverPeriod>>();
}
QCoro::Task<QList<ResourceLeavePeriod>> ntReadLeave(QString) { co_return QList<ResourceLeavePeriod>(); }
QCoro::Task<QList<WorkspaceMember>> ntReadMembers(QString) { co_return QList<WorkspaceMember>(); }
QCoro::Task<ProjectLabourModel> ntReadLabour(QString) { co_return ProjectLabourModel(); }

} // namespace noticetest
} // namespace

using namespace noticetest;

class TestTeamPlanNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Walks one path from end to end: bell, inbox row, notice, project row, workforce view. Each
    // step waits for the widget the next one clicks, since pages and provider reads arrive through
    // the event loop.
    void aPublishedPlanInTheInboxOpensTheWorkforceOnItsWeek() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        // Answers every call the app makes to the backend, not just the notification read, so the
        // fallbacks below have to suit reads the test does not care about.
        backend->answer = [](const BackendCall &call) -> QJsonValue {
            // One unread notification, its read_at being null. The week travels in week_start; the
            // body is only text to show.
            if (call.kind == "select" && call.target == "user_notifications") {
                return QJsonArray{QJsonObject{{"id", "n1"},
                                              {"title", "Team Plan published"},
                                              {"body", "Week of 14 December"},
                                              {"week_start", "2026-12-14"},
                                              {"created_at", "2026-12-12T09:30:00+00:00"},
                                              {"read_at", QJsonValue()}}};
            }
            // Every count is one, which agrees with the single unread row.
            if (call.kind == "count") {
                return 1.0;
            }
            // Other selects get an empty list, which reads as no rows, and calls of other kinds
            // get null.
            return call.kind == "select" ? QJsonValue(QJsonArray()) : QJsonValue();
        };
        // Declared before the window, so it is destroyed after it: widgets that look up providers
        // through the attached container go first.
        testing::AppContainer container;
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        state::setState(container, signedInUserIdProvider, std::optional<QString>(QStringLiteral("u1")));
        // Replaces the project list with two ready projects. Two are needed so that choosing the
        // second shows the tapped row's id is used, rather than whichever comes first.
        container.overrideProvider(mobileProjectsProvider,
                                   state::Provider<state::AsyncValue<QList<Project>>>(
                                       [](state::Ref &) {
                                           // Already in the data state, so the list has no loading
                                           // phase to wait out.
                                           return state::AsyncValue<QList<Project>>::data(
                                               {ntProject(QStringLiteral("p1"), QStringLiteral("Clinic")),
                                                ntProject(QStringLiteral("p2"), QStringLiteral("Riverside School"))});
                                       },
                                       state::Lifetime::KeepAlive, QStringLiteral("fakeMobileProjects")));
        container.overrideProvider(mobileWorkforceSourcesProvider,
                                   state::Provider<std::shared_ptr<const MobileWorkforceSources>>(
                                       [](state::Ref &) {
                                           auto sources = std::make_shared<MobileWorkforceSources>();
                                           sources->project = ntReadProject;
                                           sources->teamSheet = ntReadSheet;
                                           sources->cover = ntReadCover;
                                           sources->leave = ntReadLeave;
                                           sources->members = ntReadMembers;
                                           sources->labourModel = ntReadLabour;
                                           // Fixes the app's clock at Wednesday 23 December 2026,
                                           // in the week starting on the 21st. The published week
                                           // of the 14th is then a past one whatever day the test
                                           // runs.
                                           sources->now = [] { return QDateTime(QDate(2026, 12, 23), QTime(9, 0)); };
                                           return std::shared_ptr<const MobileWorkforceSources>(sources);
                                       },
                                       state::Lifetime::KeepAlive, QStringLiteral("fakeWorkforceSources")));
        QWidget window;
        // Done before the header is created and shown, so that widgets below the window can find
        // the container.
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        auto *header = new MobileDashboardHeader({}, 0, 0, 0, {});
        // The layout already belongs to the window, so adding the header hands it to the window,
        // which deletes it.
        layout->addWidget(header);
        window.resize(390, 844);
        window.show();

        QAbstractButton *bell = nullptr;
        PELLORIN_WAIT_FOR(
            [&] {
                // Looked up afresh on each try, because the button may not exist yet on the first
                // one.
                bell = header->findChild<QAbstractButton *>(QStringLiteral("appNotificationsButton"));
                return bell != nullptr;
            },
            "the notifications bell");
        bell->click();
        QAbstractButton *row = nullptr;
        PELLORIN_WAIT_FOR(
            [&] {
                // Existing is not enough: the row must also be on show before it is clicked.
                row = window.findChild<QAbstractButton *>(QStringLiteral("notificationRow"));
                return row && row->isVisible();
            },
            "the notice's row to show");
        row->click();

        MobileTeamPlanNotice *notice = nullptr;
        PELLORIN_WAIT_FOR(
            [&] {
                notice = window.findChild<MobileTeamPlanNotice *>();
                // Waits for the project rows too, since the notice can be visible before its list
                // is filled and the names are read straight afterwards.
                return notice && notice->isVisible() &&
                       !notice->findChildren<MobileTapRow *>(QStringLiteral("teamPlanNoticeProject")).isEmpty();
            },
            "the team plan notice with its projects");
        // Matches week_start, neither the creation date of the 12th nor the app's own week.
        QCOMPARE(notice->weekStart(), QDate(2026, 12, 14));
        QStringList names;
        for (const QLabel *name : notice->findChildren<QLabel *>(QStringLiteral("teamPlanNoticeProjectName"))) {
            names << name->text();
        }
        QCOMPARE(names, QStringList({"Clinic", "Riverside School"}));
        bool heading = false;
        for (const QLabel *label : notice->findChildren<QLabel *>()) {
            // The heading is looked for by its text among all the notice's labels, so its place in
            // the notice does not matter.
            heading = heading || label->text() == QStringLiteral("Review Team Plan");
        }
        QVERIFY(heading);

        // The second row is Riverside School, p2, the project the team sheet's assignment belongs
        // to.
        notice->findChildren<MobileTapRow *>(QStringLiteral("teamPlanNoticeProject")).at(1)->click();
        MobileProgrammeWorkforce *view = nullptr;
        PELLORIN_WAIT_FOR(
            [&] {
                view = window.findChild<MobileProgrammeWorkforce *>();
                return view && view->isVisible();
            },
            "the project's workforce to show");
        QCOMPARE(view->projectId(), QStringLiteral("p2"));
        // The view stands alone here, opened from the notice and not placed inside another page.
        QVERIFY(!view->embedded());
        // The published week lies before the app's week: History, with that week's card open.
        QCOMPARE(view->selectedWeek(), int(MobileProgrammeWorkforce::history));
        // Cards of past weeks are keyed by "history-" and the ISO date the week starts on.
        QVERIFY(view->cardExpanded(QStringLiteral("history-2026-12-14")));
        PELLORIN_WAIT_FOR(
            [&] {
                for (const QLabel *label : view->findChildren<QLabel *>(QStringLiteral("workforceName"))) {
                    // Checked against the view because a label can exist inside a closed card;
                    // isVisibleTo is false when any parent below the view is hidden.
                    if (label->isVisibleTo(view) && label->text() == QStringLiteral("Ann")) {
                        return true;
                    }
                }
                return false;
            },
            "Ann in the week's workforce");
    }
};

PELLORIN_TEST_MAIN(TestTeamPlanNotice)
#include "test_team_plan_notice.moc"
