// The "Pre-construction team & mobile access" step of both tender dashboards, driven as a user does
// over a stand-in for the stored records: the dialog lists the active members with their roles,
// managers locked in place; its save is one write of the team with the tender's figures, held and
// said; a load or a save that fails says so and changes nothing on the page; the preview page says
// the team is for a connected workspace.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "features/design/presentation/tender_workflow_row.h"
#include "features/preconstruction/presentation/submitted_tender_dashboard.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "features/preconstruction/presentation/tender_team_dialog.h"
#include "features/preconstruction/presentation/tender_team_operations.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace tenderteamtest {

const QString tenderMill = QStringLiteral("4b8f0000-0000-4000-8000-00000000000d");

// A tap on a dashboard step's row (`prefix` "planningStep:" or "submittedRecord:"), away from its
// status control.
void tapStep(IntelligencePage *page, const QString &prefix) {
    design::TenderWorkflowRow *row = nullptr;
    PELLORIN_WAIT_FOR(
        [&] {
            QWidget *dashboard = page->planningDashboard() ? static_cast<QWidget *>(page->planningDashboard())
                                                           : static_cast<QWidget *>(page->submittedDashboard());
            row = dashboard ? dashboard->findChild<design::TenderWorkflowRow *>(prefix + QStringLiteral("team"))
                            : nullptr;
            return row && row->row() && row->row()->isVisible() && row->row()->width() > 10;
        },
        QStringLiteral("the dashboard's team step (%1) to show").arg(prefix), 3000);
    QTest::mouseClick(row->row(), Qt::LeftButton, {}, QPoint(24, row->row()->height() / 2));
}

QWidget *memberRowOf(QWidget *dialog, const QString &memberId) {
    QWidget *row = nullptr;
    if (!waitFor([&] { return (row = child<QWidget>(dialog, QStringLiteral("teamMember:") + memberId)); },
                 QStringLiteral("the row of member %1 to show").arg(memberId), 3000)) {
        return nullptr;
    }
    return row;
}

// The member's tick, role drop-down (null when not shown) and locked scope label (null when none).
QCheckBox *tickOf(QWidget *dialog, const QString &memberId) {
    return child<QCheckBox>(memberRowOf(dialog, memberId), QStringLiteral("teamTick"));
}
QComboBox *roleOf(QWidget *dialog, const QString &memberId) {
    auto *dropdown = child<Dropdown>(memberRowOf(dialog, memberId), QStringLiteral("tenderRole"));
    return dropdown && dropdown->isVisibleTo(dialog) ? dropdown->box() : nullptr;
}
QLabel *scopeOf(QWidget *dialog, const QString &memberId) {
    return child<QLabel>(memberRowOf(dialog, memberId), QStringLiteral("teamScope"));
}

// A choice picked as a user picks it.
void choose(QComboBox *box, const QString &text) {
    QVERIFY(box);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

ProjectAssignment assignment(const QString &id, const QString &memberId, const QString &notes,
                             ProjectAssignmentScope scope = ProjectAssignmentScope::assignedUser) {
    ProjectAssignment a;
    a.id = id;
    a.projectId = QStringLiteral("planning-a");
    a.memberId = memberId;
    a.assignmentScope = scope;
    if (!notes.isEmpty())
        a.notes = notes;
    return a;
}

ProjectActionItem storedPlan(const QString &title, const QString &tag = QStringLiteral("ga-drawing")) {
    ProjectActionItem item;
    item.id = QStringLiteral("record-") + title;
    item.projectId = QStringLiteral("planning-a");
    item.title = title;
    item.tags = {tag};
    return item;
}

// A plan picker that answers its plans, once `held` is cleared.
struct FakePlanPicker {
    QList<PendingGaDrawing> plans{{"Level 1.pdf", "Level 1", "data:image/png;base64,AAA1"},
                                  {"Level 1.pdf", "Level 1 - page 2", "data:image/png;base64,AAA2"},
                                  {"Roof.jpg", "Roof", "data:image/jpeg;base64,AAA3"}};
    bool held = false;
    int picks = 0;
    GaDrawingPicker picker() {
        return [this](QWidget *) -> QCoro::Task<QList<PendingGaDrawing>> {
            ++picks;
            while (held)
                co_await async::delay(std::chrono::milliseconds(5));
            const QList<PendingGaDrawing> copy = plans;
            co_return copy;
        };
    }
};

QList<QWidget *> pendingPlans(QWidget *dialog) {
    return dialog->findChildren<QWidget *>(QStringLiteral("pendingPlan"));
}

// The name field of the pending plan at `index` (in the dialog's order).
QLineEdit *planNameAt(QWidget *dialog, int index) {
    QList<QWidget *> rows;
    if (!waitFor([&] { return (rows = pendingPlans(dialog)).size() > index; },
                 QStringLiteral("pending plan %1 to show").arg(index + 1), 3000))
        return nullptr;
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    auto *field = rows.at(index)->findChild<TextField *>(QStringLiteral("planName"));
    return field ? qobject_cast<QLineEdit *>(field->editor()) : nullptr;
}

// A live page whose workspace has Mia (signed in, the planning project's primary manager), Bob (an
// estimator on the team) and Cal (not on it).
struct TeamPage : LivePage {
    TeamPage() : LivePage({}, true) {
        WorkspaceMember bob = member(QStringLiteral("m-2"), QStringLiteral("Bob Estimator"));
        bob.jobTitle = QStringLiteral("Senior Estimator");
        records->registers.members << bob << member(QStringLiteral("m-3"), QStringLiteral("Cal Carter"));
        records->registers.tenders << registerTender(tenderMill, "Mill lofts", "received", {}, false);
        records->assignments = {
            assignment(QStringLiteral("a-1"), QStringLiteral("m-1"), {}, ProjectAssignmentScope::primaryManager),
            assignment(QStringLiteral("a-2"), QStringLiteral("m-2"),
                       QStringLiteral("Pre-construction role: Estimator"))};
        // The load asks for the planning projects tenders lack; refused here, so one stays without.
        records->failEnsure = true;
        records->holdReads = false;
        settle();
        records->failEnsure = false;
        records->ensured.clear();
    }
    TenderRecord held(const QString &id) const {
        for (const TenderRecord &tender : state().liveTenders) {
            if (tender.id == id)
                return tender;
        }
        return {};
    }
    DialogFrame *openTeam(const QString &tenderId, const QString &prefix = QStringLiteral("planningStep:")) {
        page->controller()->openTender(tenderId);
        tapStep(page, prefix);
        return awaitDialog(QStringLiteral("tenderTeamDialog"));
    }
};

} // namespace tenderteamtest
} // namespace

using namespace tenderteamtest;

class TestTenderTeam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Mia's manager row is listed ticked and locked; Bob is swapped for Cal as quantity surveyor; the
    // save is one write, held on the page and said.
    void theTeamIsSavedFromThePlanningStep() {
        TeamPage live;
        DialogFrame *dialog = live.openTeam(tenderA);
        QVERIFY(dialog);
        QCOMPARE(live.records->assignmentReads, QStringList{"planning-a"});
        QVERIFY(live.records->ensured.isEmpty());

        QVERIFY(tickOf(dialog, "m-1")->isChecked());
        QVERIFY(!tickOf(dialog, "m-1")->isEnabled());
        QCOMPARE(scopeOf(dialog, "m-1")->text(), QStringLiteral("Primary manager"));
        QVERIFY(!roleOf(dialog, "m-1"));
        QVERIFY(tickOf(dialog, "m-2")->isChecked());
        QCOMPARE(roleOf(dialog, "m-2")->currentText(), QStringLiteral("Estimator"));
        QVERIFY(!tickOf(dialog, "m-3")->isChecked());
        QVERIFY(!roleOf(dialog, "m-3"));

        tickOf(dialog, "m-3")->setChecked(true);
        QTRY_VERIFY(roleOf(dialog, "m-3"));
        QCOMPARE(roleOf(dialog, "m-3")->currentText(), QStringLiteral("ISV attendee"));
        choose(roleOf(dialog, "m-3"), QStringLiteral("Quantity Surveyor"));
        tickOf(dialog, "m-2")->setChecked(false);
        QTRY_VERIFY(!roleOf(dialog, "m-2"));
        press(dialog, "saveTeamAccess");

        QTRY_COMPARE(live.records->teamSaves,
                     QStringList{tenderA + QStringLiteral("|2 pre-construction team members allocated.")});
        const TenderTeamWrite write = live.records->teamWrites.first();
        QCOMPARE(write.revokedIds, QStringList{"a-2"});
        QCOMPARE(write.saved.size(), 1);
        QCOMPARE(write.saved.first().memberId, std::optional<QString>(QStringLiteral("m-3")));
        QVERIFY(!write.saved.first().id);
        QCOMPARE(write.saved.first().notes,
                 std::optional<QString>(QStringLiteral("Pre-construction role: Quantity Surveyor")));
        QVERIFY(write.saved.first().canViewCommercial);
        QCOMPARE(write.saved.first().assignedByMemberId, QStringLiteral("m-1"));
        QCOMPARE(write.memberCount, 2);
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Pre-construction team and mobile ISV access updated."));
        const TenderRecord held = live.held(tenderA);
        QVERIFY(held.teamAllocated);
        QCOMPARE(held.teamMemberCount, 2);
    }

    // Two stored plans are shown; three are added, one renamed and one removed; the two left are
    // stored as records (numbered after the stored ones) before the team, and counted.
    void plansAreAddedNamedAndStored() {
        TeamPage live;
        live.records->projectItems = {storedPlan("Ground"), storedPlan("Snag", "snag"), storedPlan("First")};
        FakePlanPicker plans;
        live.page->teamOperations()->setPlanPicker(plans.picker());
        DialogFrame *dialog = live.openTeam(tenderA);
        QVERIFY(dialog);
        QStringList chips;
        for (QWidget *chip : dialog->findChildren<QWidget *>(QStringLiteral("storedPlan")))
            chips << chip->findChild<QLabel *>()->text();
        QCOMPARE(chips, (QStringList{"Ground", "First"}));

        press(dialog, "addPlans");
        QTRY_COMPARE(pendingPlans(dialog).size(), 3);
        QCOMPARE(planNameAt(dialog, 1)->text(), QStringLiteral("Level 1 - page 2"));
        planNameAt(dialog, 0)->setText(QStringLiteral("Level 1 east"));
        QList<QWidget *> rows = pendingPlans(dialog);
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList texts; // the field's label and, below it, the file it came from
        for (QLabel *label : rows.at(2)->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains("Floor / plan name") && texts.contains("Roof.jpg"), qPrintable(texts.join(" | ")));
        rows.at(1)->findChild<QAbstractButton *>(QStringLiteral("removePlan"))->click();
        QTRY_COMPARE(pendingPlans(dialog).size(), 2);
        QCOMPARE(planNameAt(dialog, 1)->text(), QStringLiteral("Roof"));
        press(dialog, "saveTeamAccess");

        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Team access and 2 GA drawings updated."));
        QCOMPARE(live.records->createdRecords.size(), 2);
        QCOMPARE(live.records->recordsWhenTeamSaved, 2);
        const ProjectActionItem first = live.records->createdRecords.first();
        const ProjectActionItem second = live.records->createdRecords.last();
        QCOMPARE(first.title, QStringLiteral("Level 1 east"));
        QCOMPARE(first.reference, std::optional<QString>("GA-003"));
        QCOMPARE(first.photoUrls, QStringList{"data:image/png;base64,AAA1"});
        QCOMPARE(second.title, QStringLiteral("Roof"));
        QCOMPARE(second.reference, std::optional<QString>("GA-004"));
        QCOMPARE(second.projectId, QStringLiteral("planning-a"));
        QCOMPARE(second.workspaceId, std::optional<QString>("ws-1"));
        QCOMPARE(
            live.records->teamSaves,
            QStringList{tenderA + QStringLiteral("|2 pre-construction team members allocated with 2 GA drawings.")});
    }

    // A plan without a name saves nothing and says why.
    void aPlanWithoutANameSavesNothing() {
        TeamPage live;
        FakePlanPicker plans;
        live.page->teamOperations()->setPlanPicker(plans.picker());
        DialogFrame *dialog = live.openTeam(tenderA);
        QVERIFY(dialog);
        press(dialog, "addPlans");
        QLineEdit *name = planNameAt(dialog, 2);
        QVERIFY(name);
        name->setText(QStringLiteral("   "));
        press(dialog, "saveTeamAccess");
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Add a floor or plan name to every GA drawing."));
        QVERIFY(live.records->createdRecords.isEmpty());
        QVERIFY(live.records->teamSaves.isEmpty());
    }

    // While plans are made the button is busy and the rest of the dialog still answers.
    void addingPlansIsBusyAndTheDialogStaysUsable() {
        TeamPage live;
        FakePlanPicker plans;
        plans.held = true;
        live.page->teamOperations()->setPlanPicker(plans.picker());
        DialogFrame *dialog = live.openTeam(tenderA);
        QVERIFY(dialog);
        press(dialog, "addPlans");
        QTRY_VERIFY(!child<QAbstractButton>(dialog, "addPlans")->isEnabled());
        QVERIFY(child<QProgressBar>(dialog, "addingPlans")->isVisible());
        press(dialog, "addPlans");
        tickOf(dialog, "m-3")->setChecked(true);
        QTRY_VERIFY(roleOf(dialog, "m-3"));
        plans.held = false;
        QTRY_COMPARE(pendingPlans(dialog).size(), 3);
        QCOMPARE(plans.picks, 1);
        QVERIFY(child<QAbstractButton>(dialog, "addPlans")->isEnabled());
        QVERIFY(!child<QProgressBar>(dialog, "addingPlans")->isVisible());
        dialog->reject();
    }

    // A plan refused part-way keeps the ones stored before it, saves no team and says so.
    void aRefusedPlanStopsTheSave() {
        TeamPage live;
        live.records->failRecordWrite = 2;
        FakePlanPicker plans;
        live.page->teamOperations()->setPlanPicker(plans.picker());
        DialogFrame *dialog = live.openTeam(tenderA);
        QVERIFY(dialog);
        press(dialog, "addPlans");
        QTRY_COMPARE(pendingPlans(dialog).size(), 3);
        press(dialog, "saveTeamAccess");
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Team access could not be updated. Please try again."));
        QCOMPARE(live.records->createdRecords.size(), 1);
        QVERIFY(live.records->teamSaves.isEmpty());
    }

    // A tender without a planning project gets one; the page holds it once the team is saved.
    void aTenderWithoutAPlanningProjectGetsOne() {
        TeamPage live;
        live.records->assignments.clear();
        DialogFrame *dialog = live.openTeam(tenderMill);
        QVERIFY(dialog);
        QCOMPARE(live.records->ensured, QStringList{tenderMill});
        QCOMPARE(live.records->assignmentReads, QStringList{"planning-d"});
        tickOf(dialog, "m-3")->setChecked(true);
        QTRY_VERIFY(roleOf(dialog, "m-3"));
        press(dialog, "saveTeamAccess");
        QTRY_COMPARE(live.records->teamWrites.size(), 1);
        QCOMPARE(live.records->teamWrites.first().saved.first().projectId, QStringLiteral("planning-d"));
        QTRY_COMPARE(live.held(tenderMill).planningProjectId, std::optional<QString>(QStringLiteral("planning-d")));
        QCOMPARE(live.held(tenderMill).teamMemberCount, 1);
    }

    // The submitted dashboard's team row opens the same dialog.
    void theSubmittedDashboardOpensTheTeamToo() {
        TeamPage live;
        DialogFrame *dialog = live.openTeam(tenderB, QStringLiteral("submittedRecord:"));
        QVERIFY(dialog);
        QCOMPARE(live.records->assignmentReads, QStringList{"planning-b"});
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(live.records->teamSaves.isEmpty());
    }

    // A failing load opens no dialog; a failing save keeps the page's tender; both say so. A
    // cancelled dialog writes nothing and says nothing.
    void failuresAndCancelChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the members' access fails to load") << "load";
        QTest::newRow("the planning project fails") << "ensure";
        QTest::newRow("the save is refused") << "save";
        QTest::newRow("cancelled") << "cancel";
    }
    void failuresAndCancelChangeNothing() {
        QFETCH(QString, kind);
        TeamPage live;
        live.records->failAssignments = kind == "load";
        live.records->failEnsure = kind == "ensure";
        live.records->failTeamSave = kind == "save";
        const TenderRecord before = live.held(kind == "ensure" ? tenderMill : tenderA);
        live.page->controller()->openTender(before.id);
        tapStep(live.page, QStringLiteral("planningStep:"));
        const QString failure = QStringLiteral("Team access could not be updated. Please try again.");
        if (kind == "load" || kind == "ensure") {
            QTRY_COMPARE(shownMessage(live.page), failure);
            QVERIFY(!shownDialog(QStringLiteral("tenderTeamDialog")));
        } else {
            DialogFrame *dialog = awaitDialog(QStringLiteral("tenderTeamDialog"));
            QVERIFY(dialog);
            tickOf(dialog, "m-3")->setChecked(true);
            QTRY_VERIFY(roleOf(dialog, "m-3"));
            if (kind == "cancel") {
                dialog->reject();
                // Nothing further may happen meanwhile: what follows checks that nothing did.
                QTest::qWait(100);
                QVERIFY(live.records->teamSaves.isEmpty());
                QCOMPARE(shownMessage(live.page), QString());
            } else {
                press(dialog, "saveTeamAccess");
                QTRY_COMPARE(shownMessage(live.page), failure);
                QCOMPARE(live.records->teamSaves.size(), 1);
            }
        }
        QCOMPARE(live.held(before.id), before);
    }
};

PELLORIN_TEST_MAIN(TestTenderTeam)
#include "test_tender_team.moc"
