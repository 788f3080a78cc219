// The team sheet page: which week it opens on and moves to, where it leads back to, who may plan,
// and that nobody plans over a week whose sources have not all arrived.

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/team_plan/domain/team_sheet_week.h"
#include "features/team_plan/presentation/team_sheet_page.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QAbstractButton>
#include <QCoroTimer>
#include <QLabel>

#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"

#include "composed_app.h"
#include "team_sheet_fixture.h"
#include "event_turns.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::team_plan;

// Runs the team sheet page and its week, back-target and editor rules against table rows and a
// fixture. The page tests build a SheetFixture, change its sources or callbacks, and then call
// open(); what the first load should see has to be set before that call. The checks read both the
// controller from sheet() and the widgets of the page. Loading runs through queued work, so an
// expected change is awaited with a QTRY macro, while an expected absence of change is checked
// after runQueuedWork has given it several turns to show up.
class TestTeamSheetPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A parameter that reads as a date opens the Monday of its week, so Sunday 16 March gives 10
    // March and 1 January 2025 gives 30 December 2024. Text that is no real date falls back to the
    // week of today, 17 March, rather than to an error.
    void openingWeek_data() {
        QTest::addColumn<QString>("parameter"); // "-" for none
        QTest::addColumn<QDate>("monday");
        // Today is Wednesday 19 March 2025.
        QTest::newRow("a Wednesday") << "2025-03-12" << QDate(2025, 3, 10);
        QTest::newRow("a Monday") << "2025-03-10" << QDate(2025, 3, 10);
        QTest::newRow("a Sunday belongs to the week before") << "2025-03-16" << QDate(2025, 3, 10);
        QTest::newRow("across a year end") << "2025-01-01" << QDate(2024, 12, 30);
        QTest::newRow("with spaces") << " 2025-03-12 " << QDate(2025, 3, 10);
        QTest::newRow("unreadable") << "next week" << QDate(2025, 3, 17);
        QTest::newRow("impossible date") << "2025-02-30" << QDate(2025, 3, 17);
        QTest::newRow("empty") << "" << QDate(2025, 3, 17);
        QTest::newRow("none") << "-" << QDate(2025, 3, 17);
    }
    void openingWeek() {
        QFETCH(QString, parameter);
        QFETCH(QDate, monday);
        // A missing parameter and an empty one are separate cases, and a QString column cannot say
        // "missing" clearly in a row, so "-" stands for it and becomes nullopt here. Today is
        // passed in as an argument, which keeps the rows independent of the clock.
        const std::optional<QString> week = parameter == QLatin1String("-") ? std::nullopt : std::optional(parameter);
        QCOMPARE(teamSheetOpeningWeek(week, QDate(2025, 3, 19)), monday);
    }

    // The week buttons count calendar days: a clock change in either direction neither skips a week
    // nor lands on the same one.
    void weekMoves_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QDate>("to");
        QTest::newRow("clocks go forward") << QDate(2025, 3, 24) << 1 << QDate(2025, 3, 31);
        // Adding 168 hours instead of seven days would fail where clocks go back on 26 October:
        // from midnight on Monday the 20th it lands at 23:00 on Sunday the 26th, still in the week
        // it started from.
        QTest::newRow("clocks go back") << QDate(2025, 10, 20) << 1 << QDate(2025, 10, 27);
        QTest::newRow("back over clocks going back") << QDate(2025, 11, 3) << -1 << QDate(2025, 10, 27);
        // The result is a Monday even when the start is not: Wednesday 26 March plus one week is 2
        // April, whose week starts on 31 March.
        QTest::newRow("from a mid-week day") << QDate(2025, 3, 26) << 1 << QDate(2025, 3, 31);
    }
    void weekMoves() {
        QFETCH(QDate, from);
        QFETCH(int, weeks);
        QFETCH(QDate, to);
        QCOMPARE(teamSheetWeekMovedBy(from, weeks), to);
    }

    void backTarget_data() {
        QTest::addColumn<QString>("from"); // "-" for none
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("dashboard") << "dashboard"
                                   << "/dashboard"
                                   << "Back to Dashboard";
        QTest::newRow("none") << "-"
                              << "/master-programme"
                              << "Back to Master Programme";
        QTest::newRow("another page") << "master-programme"
                                      << "/master-programme"
                                      << "Back to Master Programme";
        // The origin is compared exactly, so "Dashboard" is treated like an unknown origin and
        // leads to the master programme.
        QTest::newRow("case matters") << "Dashboard"
                                      << "/master-programme"
                                      << "Back to Master Programme";
    }
    void backTarget() {
        QFETCH(QString, from);
        QFETCH(QString, location);
        QFETCH(QString, tooltip);
        const std::optional<QString> origin = from == QLatin1String("-") ? std::nullopt : std::optional(from);
        // The location is checked on the rule alone; the page opened below then shows that the
        // same origin reaches the tooltip of its back button.
        QCOMPARE(teamSheetBackTarget(origin), (TeamSheetBackTarget{location, tooltip}));
        SheetFixture fixture;
        fixture.open(QStringLiteral("2025-03-12"), origin);
        QCOMPARE(fixture.page->shell()->backButtonTooltip(), tooltip);
    }

    // The address names the week the page opens on; the week buttons then move from there, the
    // picker's choice shows the week of the chosen day, and its cancel changes nothing.
    void weekFollowsTheAddressThenTheButtons() {
        SheetFixture fixture;
        // Empty means the picker was cancelled. The callback reads this shared value at each call,
        // so the test can change the answer between two presses without replacing the callback.
        auto choice = std::make_shared<std::optional<QDate>>();
        auto shownToPicker = std::make_shared<QDate>();
        fixture.pickWeek = [choice, shownToPicker](QDate shown) {
            *shownToPicker = shown;
            return pickAnswer(*choice);
        };
        fixture.open(QStringLiteral("2025-03-12"));
        TeamSheetPage *page = fixture.page;
        QCOMPARE(fixture.sheet()->weekStart(), QDate(2025, 3, 10));
        QCOMPARE(page->weekButtonText(), QStringLiteral("10 Mar – 16 Mar 2025"));
        // Buttons are found by object name and have to be visible before the click, so renaming
        // one in the page breaks this test.
        const auto press = [page](const char *name) {
            auto *button = page->findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        press("teamSheetNextWeek");
        QCOMPARE(fixture.sheet()->weekStart(), QDate(2025, 3, 17));
        press("teamSheetPreviousWeek");
        // Two steps back from 17 March pass the opening week and reach 3 March, which shows that
        // each press moves from the week on screen and not from the one in the address.
        press("teamSheetPreviousWeek");
        QCOMPARE(fixture.sheet()->weekStart(), QDate(2025, 3, 3));
        press("teamSheetThisWeek");
        // The jump to this week ignores the address as well: it goes to the week of the fixture's
        // today, not to 10 March.
        QCOMPARE(fixture.sheet()->weekStart(), QDate(2025, 3, 17));
        QCOMPARE(page->weekButtonText(), QStringLiteral("17 Mar – 23 Mar 2025"));

        press("teamSheetWeekButton");
        // The date starts out null, so this waits until the picker has really been asked, and it
        // also proves that the picker is handed the week on screen.
        QTRY_COMPARE(*shownToPicker, QDate(2025, 3, 17));
        // The cancelled answer needs time to reach the page; checking at once would pass even if a
        // cancel moved the week.
        testing::runQueuedWork(3);
        QCOMPARE(fixture.sheet()->weekStart(), QDate(2025, 3, 17));
        *choice = QDate(2025, 6, 5);
        press("teamSheetWeekButton");
        // 5 June 2025 is a Thursday, so the sheet goes to Monday 2 June.
        QTRY_COMPARE(fixture.sheet()->weekStart(), QDate(2025, 6, 2));
        // The publication read follows the week shown.
        QTRY_VERIFY(fixture.publicationWeeks.contains(QStringLiteral("2025-06-02")));
    }

    // Nobody plans over a week read in part: until the stored sheet, the staff, the members, the
    // operatives and the leave have all arrived the administrator cannot edit, and a failed read
    // shows the failure panel with its reason instead of a week without those people.
    void editingWaitsForEverySource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("body");
        QTest::newRow("stored sheet loading") << "assignments" << false << int(TeamSheetController::Body::plan);
        QTest::newRow("staff loading") << "staff" << false << int(TeamSheetController::Body::plan);
        QTest::newRow("members loading") << "members" << false << int(TeamSheetController::Body::plan);
        QTest::newRow("operatives loading") << "operatives" << false << int(TeamSheetController::Body::plan);
        QTest::newRow("leave loading") << "leave" << false << int(TeamSheetController::Body::plan);
        QTest::newRow("projects loading") << "projects" << false << int(TeamSheetController::Body::loading);
        QTest::newRow("member read failed") << "members" << true << int(TeamSheetController::Body::failed);
        QTest::newRow("stored sheet failed") << "assignments" << true << int(TeamSheetController::Body::failed);
        QTest::newRow("projects failed") << "projects" << true << int(TeamSheetController::Body::failed);
    }
    void editingWaitsForEverySource() {
        QFETCH(QString, source);
        QFETCH(bool, fails);
        QFETCH(int, body);
        SheetFixture fixture;
        // Puts one source back into loading by taking its value away, and returns the step that
        // ends the wait with either a failure or the original value.
        const auto hold = [&](auto &slot) {
            auto value = std::move(slot->value);
            // Moving out of an optional leaves it engaged, so without the reset the source would
            // still count as arrived.
            slot->value.reset();
            // The closure is mutable because the kept value is moved back out of it, so it is
            // meant to run once.
            return [&slot, value, fails]() mutable {
                if (fails) {
                    slot->failure = QStringLiteral("Members could not be read.");
                } else {
                    slot->value = std::move(value);
                }
            };
        };
        // The slots hold different types and hold() returns a different closure type for each;
        // std::function gives them one type to share.
        std::function<void()> release;
        if (source == QLatin1String("assignments")) {
            release = hold(fixture.assignments);
        } else if (source == QLatin1String("staff")) {
            release = hold(fixture.staff);
        } else if (source == QLatin1String("members")) {
            release = hold(fixture.members);
        } else if (source == QLatin1String("operatives")) {
            release = hold(fixture.operatives);
        } else if (source == QLatin1String("leave")) {
            release = hold(fixture.leave);
        } else {
            release = hold(fixture.projects);
        }
        fixture.open();
        TeamSheetController *sheet = fixture.sheet();
        // Waiting for the editor role first makes sure that the refusal below comes from the held
        // source and not from a membership that has yet to load.
        QTRY_VERIFY(sheet->isEditor());
        testing::runQueuedWork(5);
        QVERIFY(!sheet->canEdit());
        // Projects are the one source that holds back the whole plan. With another source held the
        // plan is already on screen, but locked.
        QCOMPARE(int(sheet->body()), source == QLatin1String("projects") ? int(TeamSheetController::Body::loading)
                                                                         : int(TeamSheetController::Body::plan));
        release();
        QTRY_COMPARE(int(sheet->body()), body);
        QTRY_COMPARE(sheet->canEdit(), !fails);
        // The panel is expected to exist in both outcomes, hidden when nothing failed, so its
        // visibility is what tells them apart.
        auto *panel = fixture.page->findChild<QLabel *>(QStringLiteral("teamSheetFailure"));
        QVERIFY(panel);
        QCOMPARE(panel->isVisible(), fails);
        if (fails) {
            // The release step sets the same reason whichever source fails, so one text fits all
            // failing rows.
            QCOMPARE(panel->text(), QStringLiteral("The Team Plan could not be loaded. Members could not be read."));
        }
    }

    void editorRule_data() {
        QTest::addColumn<int>("role"); // -1: no membership
        QTest::addColumn<QString>("legacyRole");
        QTest::addColumn<bool>("editor");
        QTest::newRow("company administrator") << int(CompanyRole::companyAdmin) << "member" << true;
        // The old text role is "member" in these rows, so a manager who may edit shows that
        // CompanyRole decides and the text does not.
        QTest::newRow("manager") << int(CompanyRole::manager) << "member" << true;
        QTest::newRow("user") << int(CompanyRole::user) << "member" << false;
        QTest::newRow("no membership") << -1 << "member" << false;
    }
    void editorRule() {
        QFETCH(int, role);
        QFETCH(QString, legacyRole);
        QFETCH(bool, editor);
        std::optional<WorkspaceMember> member;
        if (role >= 0) {
            member = sheetMemberWithRole(CompanyRole(role));
            member->role = legacyRole;
        }
        QCOMPARE(isTeamSheetEditor(member), editor);
        SheetFixture fixture;
        fixture.member->value = member;
        fixture.open();
        QTRY_VERIFY(fixture.sheet()->body() == TeamSheetController::Body::plan);
        // For those who may not edit there is no change to wait for, so the queue is run on before
        // canEdit is read.
        testing::runQueuedWork(5);
        QCOMPARE(fixture.sheet()->canEdit(), editor);
        if (!editor) {
            QCOMPARE(fixture.page->moreMenuValues(), (QStringList{"weekly", "programme"}));
        }
    }

    // Messages show one after another: a second waits until the first has gone.
    void messagesQueue() {
        SheetFixture fixture;
        fixture.open();
        QTRY_VERIFY(fixture.page->isVisible());
        fixture.page->showMessage(QStringLiteral("The Team Plan could not be saved. Offline."));
        fixture.page->showMessage(QStringLiteral("The Team Plan could not be published. Please retry."));
        const auto shown = [&fixture]() {
            TransientMessage *message = TransientMessage::current(fixture.page);
            // Between two messages there may be none; the empty text lets the final check keep
            // polling instead of reading through null.
            return message ? message->text() : QString();
        };
        QCOMPARE(shown(), QStringLiteral("The Team Plan could not be saved. Offline."));
        // These turns give the second message the chance to replace the first too early.
        testing::runQueuedWork(3);
        QCOMPARE(shown(), QStringLiteral("The Team Plan could not be saved. Offline."));
        TransientMessage::hideCurrent(fixture.page);
        QTRY_COMPARE(shown(), QStringLiteral("The Team Plan could not be published. Please retry."));
    }

    // A manual refresh reloads the page's sources while it is on screen, and none while it is not.
    void manualRefreshReloadsTheSources() {
        SheetFixture fixture;
        bool onScreen = true;
        // Captured by reference, so setting onScreen later changes what the open page is told
        // about its route.
        fixture.routeIsCurrent = [&onScreen]() { return onScreen; };
        fixture.open();
        QTRY_VERIFY(fixture.sheet()->canEdit());
        // Editing is possible once the sources have arrived, so the first reads are already in
        // these counts and a later rise comes from the refresh.
        const int projectReads = fixture.projects->reads;
        const int leaveReads = fixture.leave->reads;
        state::setState(fixture.container, manualRefreshPulseProvider, 1);
        QTRY_VERIFY(fixture.projects->reads > projectReads);
        QTRY_VERIFY(fixture.leave->reads > leaveReads);
        // Reads still under way from the first refresh have to finish before the next count is
        // taken, or they would look like reads made off screen.
        testing::runQueuedWork(5);
        onScreen = false;
        const int afterReads = fixture.projects->reads;
        state::setState(fixture.container, manualRefreshPulseProvider, 2);
        testing::runQueuedWork(10);
        QCOMPARE(fixture.projects->reads, afterReads);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it, as
// below.
PELLORIN_TEST_MAIN(TestTeamSheetPage)
#include "test_team_sheet_page.moc"
