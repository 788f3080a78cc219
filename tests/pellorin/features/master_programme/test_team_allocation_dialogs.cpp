// The delivery-team dialogs as a user answers them: what each shows and chooses at opening, how
// search, selection and the nested cover period dialog change the working copy, and what each
// answers.

#include "async/detach.h"
#include "async/wait_for.h"
#include "core/session/roles.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/master_programme_team.h"
#include "features/master_programme/presentation/team_allocation_dialogs.h"
#include "shared/kit/text_labels.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "event_turns.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::day;

namespace {

// The user id is derived from the id ("an" gives "u-an"), so the two always differ. Leaving out
// the title keeps `jobTitle` unset, which is not the same as the blank title one of the manager
// tests passes.
WorkspaceMember dialogMember(const QString &id, const QString &name, AccessRole role,
                             std::optional<QString> title = std::nullopt) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.storedDisplayName = name;
    member.accessRole = role;
    member.jobTitle = title;
    return member;
}

// The order is part of the fixture, because the tests choose by index: 0 is TBC, 1 Ann Lee, 2 Anna
// Marsh, 3 Olly Op. Two names begin with "Ann" so that a search can leave more than one row. TBC
// has no member behind it, and the flag set on the last entry is what gets Olly listed as a
// non-login resource.
QList<StaffCandidate> dialogCandidates() {
    return {
        {QStringLiteral("TBC"), QStringLiteral("TBC"), QStringLiteral("TBC"), std::nullopt, false},
        {QStringLiteral("Ann Lee"), QString(), QString(), dialogMember("an", "Ann Lee", AccessRole::siteManager),
         false},
        {QStringLiteral("Anna Marsh"), QString(), QString(), dialogMember("am", "Anna Marsh", AccessRole::siteManager),
         false},
        {QStringLiteral("Olly Op"), QString(), QString(), dialogMember("o", "Olly Op", AccessRole::siteManager), true}};
}

// An entry holds its name and its detail on two lines. Joining them with " / " lets one string
// check both, and since `text()` returns a copy the replacement does not touch the dialog.
QStringList listedLines(const StaffEditorDialog &dialog) {
    QStringList lines;
    for (int i = 0; i < dialog.candidateList()->count(); ++i) {
        lines << dialog.candidateList()->item(i)->text().replace(QLatin1Char('\n'), QStringLiteral(" / "));
    }
    return lines;
}

// A date picker that answers the dates it is given in turn, recording what it was asked.
struct ScriptedDates {
    // Consumed from the front, one for each time the picker is asked. An empty optional in the
    // list and a list that has run out both stand for a picker closed without a date.
    QList<std::optional<QDate>> answers;
    // One line per question, as "help initial first..last" with ISO dates, so a test can check the
    // offered range as well as the wording.
    QStringList asked;
    // The returned function keeps a pointer to this object, so the object must outlive the dialog
    // that holds the picker. The tests ensure this by declaring the dates before the dialog.
    resource_plan::ResourcePlanPickDate picker() {
        return [this](QWidget *, QString help, QDate initial, QDate first,
                      QDate last) -> QCoro::Task<std::optional<QDate>> {
            asked << help + " " + initial.toString(Qt::ISODate) + " " + first.toString(Qt::ISODate) + ".." +
                         last.toString(Qt::ISODate);
            const std::optional<QDate> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            co_return answer;
        };
    }
};

// The manager's name is padded with spaces on purpose, as the plan is expected to show it trimmed.
// Stored periods and leave cover are left out here, and the tests that need them add their own.
SiteManagerCoverPlanInputs planInputs() {
    SiteManagerCoverPlanInputs inputs;
    inputs.projectName = QStringLiteral("Mill Lane");
    inputs.start = day(2026, 6, 1);
    inputs.finish = day(2026, 6, 30);
    inputs.siteManagerName = QStringLiteral(" Ann Lee ");
    inputs.candidates = dialogCandidates();
    return inputs;
}

// Answers the cover period dialog the plan opens: the manager at `index`, the mode and the dates
// the scripted picker gives.
void answerPeriodDialog(SiteManagerCoverDialog &plan, int index, SiteManagerAllocationMode mode,
                        bool pickDates = false) {
    SiteManagerCoverPeriodDialog *period = nullptr;
    // The nested dialog is opened by a coroutine, so it may not exist yet and has to be polled
    // for. The inner parentheses keep the assignment a single condition. A failure returns from
    // this helper only, and the calling test carries on to its next check.
    QTRY_VERIFY((period = plan.findChild<SiteManagerCoverPeriodDialog *>()));
    period->managerBox()->setCurrentIndex(index);
    // Replacing is the mode the dialog starts in once periods exist, so only working alongside
    // needs a click.
    if (mode == SiteManagerAllocationMode::additional) {
        period->findChild<QPushButton *>(QStringLiteral("siteManagerCoverConcurrent"))->click();
    }
    if (pickDates) {
        // The queued work is run after each click so that the start picker has taken its answer
        // before the end picker asks. The scripted dates are handed out in that order, start
        // first.
        period->fromButton()->click();
        testing::runQueuedWork();
        period->toButton()->click();
        testing::runQueuedWork();
    }
    period->confirmButton()->click();
    // Waits until the closed dialog is really gone from the plan. Otherwise the next call could
    // find this old one by type and answer it instead of the new one.
    QTRY_VERIFY(!plan.findChild<SiteManagerCoverPeriodDialog *>());
}

} // namespace

class TestTeamAllocationDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so resumptions and deletions
    // still queued by one test run before the next one starts.
    void cleanup() { testing::runQueuedWork(); }

    void theStaffEditorSearchesAndChooses() {
        QWidget host;
        StaffEditorDialog dialog(QStringLiteral("Mill Lane"), ProjectStaffRole::quantitySurveyor,
                                 QStringLiteral(" ann lee "), dialogCandidates(), &host);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Quantity Surveyor"));
        // `focusWidget()` reports the child that holds the focus within the dialog, so the check
        // does not need the window to be the active one. The cast gives both sides the same type,
        // as the comparison macro requires.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.searchField()));
        // The full list is shown at opening although Ann Lee is already chosen: the current name
        // does not act as a search. The three kinds of detail are covered here, for the
        // placeholder, a member with a login and a resource without one.
        QCOMPARE(listedLines(dialog), QStringList({"TBC / Role not yet confirmed • no dashboard access",
                                                   "Ann Lee / Pellorin team member • dashboard access added",
                                                   "Anna Marsh / Pellorin team member • dashboard access added",
                                                   "Olly Op / Non-login site resource • no dashboard access"}));
        // The current name is chosen at opening, whatever its case and spaces.
        QCOMPARE(dialog.selected()->name, QStringLiteral("Ann Lee"));
        QVERIFY(dialog.saveButton()->isEnabled());

        // Typing clears the choice even while the text still matches it.
        QTest::keyClicks(dialog.searchField(), QStringLiteral("ann"));
        QVERIFY(!dialog.selected());
        QVERIFY(!dialog.saveButton()->isEnabled());
        // Ann Lee and Anna Marsh remain, which also shows that the search ignores case.
        QCOMPARE(listedLines(dialog).size(), 2);

        // Clicking an entry chooses it and puts its name into the search.
        const QRect second = dialog.candidateList()->visualItemRect(dialog.candidateList()->item(1));
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list widget. Row 1 is counted in the filtered list, which makes it Anna
        // Marsh.
        QTest::mouseClick(dialog.candidateList()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(dialog.selected()->name, QStringLiteral("Anna Marsh"));
        QCOMPARE(dialog.searchField()->text(), QStringLiteral("Anna Marsh"));
        // The name put into the search narrows the list to its own row but, unlike typing, keeps
        // the choice. Anna therefore moves from row 1 to row 0, where the selection is checked
        // next.
        QCOMPARE(listedLines(dialog), QStringList({"Anna Marsh / Pellorin team member • dashboard access added"}));
        QVERIFY(dialog.candidateList()->item(0)->isSelected());
        QVERIFY(dialog.saveButton()->isEnabled());

        // The letters are added to the name already in the field, giving "Anna Marshzz", which
        // matches nobody. The choice is dropped with it, so saving is disabled again.
        QTest::keyClicks(dialog.searchField(), QStringLiteral("zz"));
        QCOMPARE(dialog.emptyText(), QStringLiteral("No team members with this specialism match the search."));
        QVERIFY(!dialog.saveButton()->isEnabled());
    }

    void aStaffEditorWithoutAMatchWaitsForAChoice() {
        QWidget host;
        StaffEditorDialog dialog(QStringLiteral("Mill Lane"), ProjectStaffRole::projectManager,
                                 QStringLiteral("Nobody"), dialogCandidates(), &host);
        QVERIFY(!dialog.selected());
        QVERIFY(!dialog.saveButton()->isEnabled());
        // The empty text belongs to a list without rows. Here the candidates are still listed and
        // only the choice is missing, so there is no message.
        QCOMPARE(dialog.emptyText(), QString());
        // Row 0 is TBC. The placeholder counts as a real choice and can be saved, which is how a
        // role is put back to unconfirmed.
        dialog.choose(0);
        QCOMPARE(dialog.selected()->name, QStringLiteral("TBC"));
        QVERIFY(dialog.saveButton()->isEnabled());
    }

    void theAllocatedManagerEditorMatchesByName_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("selected");
        // The second column is the id expected to be chosen, and a blank one means that no manager
        // is. The name is compared trimmed and without regard to case, so "  sal SENIOR " finds
        // "sal".
        QTest::newRow("case and spaces ignored") << "  sal SENIOR "
                                                 << "sal";
        // The text "tbc" is matched to the placeholder member, which carries a fixed id of its own
        // in place of a member's id.
        QTest::newRow("the placeholder") << "tbc"
                                         << "__tbc_senior_manager__";
        QTest::newRow("nobody") << "Someone Else"
                                << "";
    }
    void theAllocatedManagerEditorMatchesByName() {
        QFETCH(QString, current);
        QFETCH(QString, selected);
        QWidget host;
        // The radio buttons and details below follow this order: 0 is the placeholder, 1 Sal, 2
        // Cal. Cal's title consists of spaces only, to test the fallback for a blank title.
        const QList<WorkspaceMember> members{
            tbcSeniorManager(QStringLiteral("w1")),
            dialogMember("sal", "Sal Senior", AccessRole::accountManager, QStringLiteral("Regional director")),
            dialogMember("cm", "Cal Contracts", AccessRole::contractsManager, QStringLiteral("  "))};
        AllocatedManagerEditorDialog dialog(QStringLiteral("Mill Lane"), current, members, &host);
        // An absent id is turned into an empty string so that one column can express both
        // outcomes. The update button must agree with it, enabled only when somebody was matched.
        QCOMPARE(dialog.selectedId().value_or(QString()), selected);
        QCOMPARE(dialog.updateButton()->isEnabled(), !selected.isEmpty());
        QStringList details;
        for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("allocatedManagerDetail"))) {
            details << label->text();
        }
        // A member's detail is the job title if there is one, otherwise the label of the access
        // role. Cal's blank title counts as none, and the placeholder has a sentence of its own.
        QCOMPARE(details, QStringList({"Use when the Account Manager has not yet been confirmed", "Regional director",
                                       roles::label(AccessRole::contractsManager)}));
        const QList<QRadioButton *> radios = dialog.findChildren<QRadioButton *>();
        // In the first data row Sal at index 1 starts out chosen, so clicking Cal there also
        // proves that the choice moves and that two buttons are not left checked.
        radios.at(2)->click();
        QCOMPARE(dialog.selected()->id, QStringLiteral("cm"));
        QVERIFY(radios.at(2)->isChecked());
        QVERIFY(!radios.at(1)->isChecked());
        QVERIFY(dialog.updateButton()->isEnabled());
    }

    void anAllocatedManagerEditorWithoutManagersSaysSo() {
        QWidget host;
        AllocatedManagerEditorDialog dialog(QStringLiteral("Mill Lane"), QStringLiteral("Sal"), {}, &host);
        // Checked before its text is read, since `findChild` returns null when there is no such
        // label.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("allocatedManagerEmpty")));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("allocatedManagerEmpty"))->text(),
                 QStringLiteral("No active managers are available."));
        QVERIFY(!dialog.updateButton()->isEnabled());
    }

    // The working list across nested period dialogs: the site manager over the whole bar at first,
    // a replacement through the cover algebra, a concurrent period beside it, an edit that takes its
    // period out first, and a removal.
    void theCoverPlanKeepsItsWorkingList() {
        QWidget host;
        SiteManagerCoverPlanInputs inputs = planInputs();
        // Leave cover is only shown as a card. Anna's days from the 8th to the 12th must not turn
        // up among the periods checked below.
        inputs.annualLeaveCover = {{QStringLiteral("Anna Marsh"), day(2026, 6, 8), day(2026, 6, 12)}};
        ScriptedDates dates;
        SiteManagerCoverDialog plan(inputs, &host, dates.picker());
        plan.show();
        using Period = SiteManagerCoverPeriod;
        // With nothing stored, the list is seeded with one period for the named site manager, from
        // the start of the bar to its finish.
        QCOMPARE(plan.periods(), QList<Period>({{"Ann Lee", day(2026, 6, 1), day(2026, 6, 30)}}));
        QCOMPARE(plan.leaveCardTexts(), QStringList({"Anna Marsh / 08 Jun 2026 – 12 Jun 2026 • Annual leave cover"}));

        // Anna replaces Ann from the 10th to the 20th; Ann resumes afterwards.
        dates.answers = {day(2026, 6, 10), day(2026, 6, 20)};
        plan.addButton()->click();
        answerPeriodDialog(plan, 2, SiteManagerAllocationMode::replace, true);
        // A new period is offered the whole bar. Choosing the 10th as the start does not narrow
        // the end picker, which still allows dates from 1 June, so the dialog itself has to keep
        // the two in order.
        QCOMPARE(dates.asked, QStringList({"Choose the cover start date 2026-06-01 2026-06-01..2026-06-30",
                                           "Choose the cover end date 2026-06-30 2026-06-01..2026-06-30"}));
        // Both ends of a period are included, so cutting the 10th to the 20th out of 1 to 30 June
        // leaves 1 to 9 and 21 to 30, with no day shared and none lost.
        QCOMPARE(plan.periods(), QList<Period>({{"Ann Lee", day(2026, 6, 1), day(2026, 6, 9)},
                                                {"Anna Marsh", day(2026, 6, 10), day(2026, 6, 20)},
                                                {"Ann Lee", day(2026, 6, 21), day(2026, 6, 30)}}));

        // Olly works alongside over the whole bar: appended and sorted, nothing cut.
        plan.addButton()->click();
        answerPeriodDialog(plan, 3, SiteManagerAllocationMode::additional);
        QCOMPARE(plan.periods().size(), 4);
        // Olly's period and Ann's first piece both start on 1 June, and Ann's stays ahead, which
        // puts Olly at index 1.
        QCOMPARE(plan.periods().at(1), Period({"Olly Op", day(2026, 6, 1), day(2026, 6, 30)}));

        // Editing Anna's period to TBC: hers is taken out first, then TBC replaces those days.
        const auto index = plan.periods().indexOf(Period{"Anna Marsh", day(2026, 6, 10), day(2026, 6, 20)});
        // `indexOf` returns -1 for a period that is not there, and that must not be passed on to
        // `editPeriod`.
        QVERIFY(index >= 0);
        // The edit does not finish until its nested dialog is answered, and this test is what
        // answers it. It is therefore detached rather than waited for.
        async::detach(plan.editPeriod(index), &plan, lcProgramme);
        // Index 0 is TBC. No dates are picked, so the new period keeps the 10th to the 20th from
        // the one being edited.
        answerPeriodDialog(plan, 0, SiteManagerAllocationMode::additional);
        // The additional mode cuts nothing by itself, so Anna's period is gone only because the
        // edit took it out. Both checks are needed to tell an edit from an addition.
        QVERIFY(!plan.periods().contains(Period{"Anna Marsh", day(2026, 6, 10), day(2026, 6, 20)}));
        QVERIFY(plan.periods().contains(Period{"TBC", day(2026, 6, 10), day(2026, 6, 20)}));

        // The remaining periods move down after each removal, so index 0 stays valid until the
        // list is empty. The last period may go too: the site manager is not put back.
        while (!plan.periods().isEmpty()) {
            plan.removePeriod(0);
        }
        QVERIFY(plan.findChild<QLabel *>(QStringLiteral("siteManagerCoverEmpty")));
    }

    void theCoverPlanAnswersItsPeriodsOnly() {
        QWidget host;
        host.show();
        SiteManagerCoverPlanInputs inputs = planInputs();
        // Stored periods take the place of the seeded one. They are given latest first, and the
        // answer is expected sorted by start date.
        inputs.stored = {{QStringLiteral("Olly Op"), day(2026, 6, 15), day(2026, 6, 30)},
                         {QStringLiteral("Ann Lee"), day(2026, 6, 1), day(2026, 6, 14)}};
        inputs.annualLeaveCover = {{QStringLiteral("Anna Marsh"), day(2026, 6, 8), day(2026, 6, 12)}};
        // The outer optional says whether the dialog has answered at all, the inner one whether
        // that answer holds a list. With a single optional, waiting for the dialog would look the
        // same as an answer without periods.
        std::optional<std::optional<QList<SiteManagerCoverPeriod>>> answer;
        // The captures live in the lambda object, not in the coroutine it starts. It is given a
        // name so that it is still there when the coroutine resumes after the dialog closes.
        auto run = [&]() -> QCoro::Task<> { answer = co_await showSiteManagerCoverDialog(&host, inputs); };
        async::detach(run(), &host, lcProgramme);
        SiteManagerCoverDialog *plan = nullptr;
        QTRY_VERIFY((plan = host.findChild<SiteManagerCoverDialog *>()));
        plan->findChild<QPushButton *>(QStringLiteral("saveSiteManagerCover"))->click();
        QTRY_VERIFY(answer.has_value());
        // Anna's leave cover is missing from the answer, because it is shown in the plan but is
        // not one of its periods.
        QCOMPARE(answer->value(), QList<SiteManagerCoverPeriod>({{"Ann Lee", day(2026, 6, 1), day(2026, 6, 14)},
                                                                 {"Olly Op", day(2026, 6, 15), day(2026, 6, 30)}}));
        // Without candidates nobody can be added.
        inputs.candidates.clear();
        SiteManagerCoverDialog empty(inputs, &host);
        QVERIFY(!empty.addButton()->isEnabled());
    }

    void theCoverPeriodDialogFollowsWhatExists_data() {
        QTest::addColumn<bool>("periodsExist");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("modeText");
        const QString replace = QStringLiteral(
            "The selected Site Manager replaces the existing manager for these dates. The original manager resumes "
            "afterwards.");
        // With no periods yet there is nobody to replace or to work beside, so the text describes
        // a first allocation and not a mode.
        QTest::newRow("the first") << false << false << "Allocate the first Site Manager"
                                   << "Set first Site Manager"
                                   << "This person will be set as the project’s first Site Manager for the selected "
                                      "dates.";
        QTest::newRow("another") << true << false << "Add or replace Site Manager"
                                 << "Save allocation" << replace;
        QTest::newRow("an edit") << true << true << "Edit Site Manager allocation"
                                 << "Save allocation" << replace;
    }
    void theCoverPeriodDialogFollowsWhatExists() {
        QFETCH(bool, periodsExist);
        QFETCH(bool, editing);
        QWidget host;
        std::optional<SiteManagerCoverPeriod> period;
        if (editing) {
            // The lower-case name must still find Anna Marsh, at index 2 of the candidates.
            period = SiteManagerCoverPeriod{QStringLiteral("anna marsh"), day(2026, 6, 10), day(2026, 6, 20)};
        }
        SiteManagerCoverPeriodDialog dialog(dialogCandidates(), day(2026, 6, 1), day(2026, 6, 30), periodsExist, period,
                                            &host);
        QTEST(dialog.windowTitle(), "title");
        QTEST(writtenText(dialog.confirmButton()), "confirm");
        QTEST(dialog.modeText(), "modeText");
        // Nobody is chosen beforehand for a new period, and confirming waits for a manager even
        // though the dates are already filled in.
        QCOMPARE(dialog.managerBox()->currentIndex(), editing ? 2 : -1);
        QCOMPARE(dialog.confirmButton()->isEnabled(), editing);
        // An edit starts from the dates of its own period, and a new one from the start and finish
        // of the bar.
        QCOMPARE(writtenText(dialog.fromButton()),
                 editing ? QStringLiteral("From 10 Jun 2026") : QStringLiteral("From 01 Jun 2026"));
        QCOMPARE(writtenText(dialog.toButton()),
                 editing ? QStringLiteral("To 20 Jun 2026") : QStringLiteral("To 30 Jun 2026"));
        if (periodsExist) {
            dialog.setMode(SiteManagerAllocationMode::additional);
            QCOMPARE(
                dialog.modeText(),
                QStringLiteral("Both Site Managers remain allocated and work alongside each other for these dates."));
        }
        dialog.managerBox()->setCurrentIndex(1);
        QVERIFY(dialog.confirmButton()->isEnabled());
        // The period takes the name as the candidate spells it, here from index 1, and in the
        // editing row it replaces the name the period came with.
        QCOMPARE(dialog.chosenPeriod()->period.managerName, QStringLiteral("Ann Lee"));
    }

    void theCoverDatesKeepStartBeforeEnd() {
        QWidget host;
        ScriptedDates dates;
        SiteManagerCoverPeriodDialog dialog(
            dialogCandidates(), day(2026, 6, 1), day(2026, 6, 30), true,
            SiteManagerCoverPeriod{QStringLiteral("Nobody"), day(2026, 6, 10), day(2026, 6, 20)}, &host,
            dates.picker());
        // A manager who is not a candidate: none chosen, nothing to confirm.
        QCOMPARE(dialog.managerBox()->currentIndex(), -1);
        QVERIFY(!dialog.confirmButton()->isEnabled());
        dialog.managerBox()->setCurrentIndex(1);
        dates.answers = {day(2026, 6, 25), day(2026, 6, 5), std::nullopt};
        // The end is still 20 June when the start becomes the 25th. The end is moved along to the
        // 25th, leaving a period of one day. Waiting for the task makes sure the pick is finished
        // before the period is read.
        async::waitForTask(dialog.pickStart());
        QCOMPARE(dialog.chosenPeriod()->period,
                 SiteManagerCoverPeriod({"Ann Lee", day(2026, 6, 25), day(2026, 6, 25)}));
        // The same rule the other way round: an end on 5 June lies before the start on the 25th,
        // so the start is pulled back to the 5th.
        async::waitForTask(dialog.pickEnd());
        QCOMPARE(dialog.chosenPeriod()->period, SiteManagerCoverPeriod({"Ann Lee", day(2026, 6, 5), day(2026, 6, 5)}));
        // A picker closed without a date changes nothing.
        async::waitForTask(dialog.pickEnd());
        QCOMPARE(dialog.chosenPeriod()->period, SiteManagerCoverPeriod({"Ann Lee", day(2026, 6, 5), day(2026, 6, 5)}));
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a source file.
// Without it the generated meta-object code would be missing when the test is linked.
PELLORIN_TEST_MAIN(TestTeamAllocationDialogs)
#include "test_team_allocation_dialogs.moc"
