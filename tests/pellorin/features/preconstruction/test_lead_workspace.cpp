// The lead workspace of a lead not entered by hand: its dossier as the page holds the lead, rebuilt
// after each action; its sections; the professional network searches and what a failed one says;
// the health check; and the move to tendering, which closes it first.

#include "pipeline_fixtures.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "features/preconstruction/presentation/lead_dossier_views.h"
#include "features/preconstruction/presentation/lead_operations.h"
#include "features/preconstruction/presentation/lead_workspace_dialog.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <ctime>
#include <utility>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {

// Finds a shown top-level dialog by object name, or gives null. The isVisible test matters because
// a closed dialog may still exist until it is deleted, so null here means "not on screen", not
// "destroyed". The tests poll it both to catch a dialog opening and to see one close.
QDialog *visibleDialog(const QString &name) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget);
            dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

// Returns the text "missing" when the tile or its value label is absent, so a comparison fails
// with readable text instead of a null dereference. The lookup starts from the root on every call,
// so it can be repeated inside a polling check while the dossier is being rebuilt.
QString tileValue(QWidget *root, const QString &caption) {
    auto *tile = root->findChild<QWidget *>(QStringLiteral("tile:") + caption);
    auto *value = tile ? tile->findChild<QLabel *>(QStringLiteral("tileValue")) : nullptr;
    return value ? value->text() : QStringLiteral("missing");
}

// An empty string means no message is shown over that screen, so comparing with QString() checks
// for silence.
QString messageOver(QWidget *screen) {
    TransientMessage *shown = TransientMessage::current(screen);
    return shown ? shown->text() : QString();
}

// A live page with a lead that came from a planning record (not entered by hand) and stand-ins for
// the health check page, the intake and the address opener; the decision and the outcome are the
// page's own.
struct OpenWorkspace {
    LivePage live;
    QStringList healthChecks; // "project stage"
    QStringList opened;       // addresses asked for
    bool opens = true;
    // Stays empty until the intake is called, which separates "not called yet" from "called while
    // the workspace was still showing".
    std::optional<bool> dialogShownAtIntake;
    // Started in the constructor and waited for in the destructor, once the workspace is closed.
    QCoro::Task<> task;
    // Not owned. It is null if the workspace did not open in time, and it is not reset when the
    // dialog closes, so a test that has closed the workspace asks visibleDialog instead of reading
    // this.
    LeadWorkspaceDialog *dialog = nullptr;

    explicit OpenWorkspace(OpportunityStage stage = OpportunityStage::qualified) : live(PipelineQuery(), false) {
        IntelligencePagePorts ports;
        ports.openHealthCheck = [this](QWidget *, QString projectId, int stage) -> QCoro::Task<> {
            healthChecks << projectId + QLatin1Char(' ') + QString::number(stage);
            co_return;
        };
        bindPort(live.host.container(), intelligencePagePort, ports);
        live.settle();
        LeadOperations *operations = live.page->leadOperations();
        // The visibility is noted at the moment of the call, because a check made after the move
        // could not tell which of the two came first.
        operations->setReceiveTender(
            [this](IntelligenceOpportunity) { dialogShownAtIntake = visibleDialog("leadWorkspaceDialog") != nullptr; });
        // The flag is read when an address is asked for, not now, so a test can change it after
        // the workspace is open.
        operations->setAddressOpener([this](QString address) -> QCoro::Task<bool> {
            opened << address;
            co_return std::as_const(opens);
        });
        IntelligenceOpportunity lead;
        for (const IntelligenceOpportunity &held : live.state().opportunities) {
            if (held.id == QLatin1String("lead-1"))
                lead = held;
        }
        // This label decides which view opens: one containing "manual" in any casing would bring
        // up the details sheet, and the wait below would time out.
        lead.sourceLabel = QStringLiteral("Planning portal record");
        lead.stage = stage;
        task = operations->openLeadWorkspace(lead);
        // A timeout fails the test here; the tests check `dialog` before they use it.
        (void)waitFor(
            [this] {
                // The poll stores what it finds, so a successful wait leaves the pointer set. A
                // null from either the lookup or the cast keeps it polling.
                return (dialog = qobject_cast<LeadWorkspaceDialog *>(visibleDialog("leadWorkspaceDialog"))) != nullptr;
            },
            "the lead's workspace to open", 3000);
    }
    ~OpenWorkspace() {
        if (auto *open = visibleDialog("leadWorkspaceDialog"))
            static_cast<QDialog *>(open)->reject();
        async::waitForTask(std::move(task));
    }
    // Looks under the dialog's body afresh on each call, since a widget fetched before an action
    // may have been replaced by the rebuild. The type defaults to a button; other widgets need it
    // spelled out. It dereferences the dialog, so the test must have checked that first, and it
    // gives null for a name that is not there.
    template<typename T = PellorinButton>
    T *find(const QString &name) const {
        return dialog->body()->findChild<T *>(name);
    }
    // Points into the page's own list, so use it at once or copy the lead; a later change of state
    // can leave it dangling. It shows what the page holds, which may differ from the copy the
    // workspace was opened with.
    const IntelligenceOpportunity *heldLead() const {
        for (const IntelligenceOpportunity &held : live.state().opportunities) {
            if (held.id == QLatin1String("lead-1"))
                return &held;
        }
        return nullptr;
    }
    // The chips share one object name, so the right one is told by its written label. It returns
    // straight after the click because choosing a section can rebuild the body, and the remaining
    // pointers in the list must not be read after that.
    void chooseSection(DossierSection section) {
        for (PellorinButton *chip : dialog->body()->findChildren<PellorinButton *>(QStringLiteral("dossierChip"))) {
            if (writtenText(chip) == dossierSectionLabel(section)) {
                chip->click();
                return;
            }
        }
        // QFAIL marks the test failed but returns from this helper alone; the calling test carries
        // on.
        QFAIL("no chip");
    }
};

// Qt Test runs the private slots as cases. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row, with init before every run.
class TestLeadWorkspace : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first run gets folder "1", the next "2", and so on. Rows of a
    // table count separately, which keeps a host setting written for one networkSearches row out
    // of the next row's folder.
    int m_case = 0;

private Q_SLOTS:
    // Fixes the time zone so that local dates do not depend on the machine. The tzset call makes
    // the C library take up the changed variable.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    // Runs after the last case, while the temporary folder still exists; m_dir removes it when the
    // test object is destroyed.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void theBriefFollowsThePage() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        QCOMPARE(open.dialog->section(), DossierSection::overview);
        QVERIFY(open.dialog->healthCheckButton());
        auto *ring = open.find<FitRing>(QStringLiteral("fitRing"));
        QVERIFY(ring);
        QCOMPARE(ring->score(), 75);
        QCOMPARE(ring->tone(), QStringLiteral("accent"));
        QCOMPARE(tileValue(open.dialog->body(), "CURRENT POSITION"), QStringLiteral("Qualification required"));
        QCOMPARE(tileValue(open.dialog->body(), "ACTION OWNER"), QStringLiteral("Mia Manager"));
        QCOMPARE(tileValue(open.dialog->body(), "LAST CONTACT"), QStringLiteral("Not contacted"));
        QCOMPARE(writtenText(open.find(QStringLiteral("briefOwner"))), QStringLiteral("Change owner"));
        QCOMPARE(open.find<QWidget>(QStringLiteral("fitBreakdown"))->findChild<QLabel *>("sectionTitle")->text(),
                 QStringLiteral("PELLORIN FIT  ·  75/100"));
        QStringList fit;
        for (QLabel *value : open.find<QWidget>(QStringLiteral("fitBreakdown"))->findChildren<QLabel *>("fitValue"))
            fit << value->text();
        // The scores add up to 18 + 15 + 15 + 12 + 10 + 5 = 75 and the maxima to 100, matching the
        // ring and the title above. The list is compared in order, so the order of the rows is
        // checked too.
        QCOMPARE(fit, (QStringList{"18/25", "15/20", "15/20", "12/15", "10/10", "5/10"}));

        // "Pursue" records the decision; no way to withdraw it here.
        QCOMPARE(writtenText(open.find(QStringLiteral("briefPursue"))), QStringLiteral("Pursue"));
        // The decision and the stage are compared right after the click, without waiting: the page
        // changes its own state before the write is known to have succeeded. The write itself is
        // polled for.
        open.find(QStringLiteral("briefPursue"))->click();
        QCOMPARE(open.live.state().leadDecisions.value("lead-1"), OpportunityDecision::pursue);
        QCOMPARE(open.heldLead()->stage, OpportunityStage::pursuing);
        QTRY_VERIFY(open.live.records->leadWrites.contains("pursue lead-1"));

        // An update captured from the brief shows in it once saved.
        open.find(QStringLiteral("briefAddUpdate"))->click();
        QDialog *capture = nullptr;
        // The assignment sits inside the polled condition, so the pointer is the dialog seen by
        // the try that succeeded.
        QTRY_VERIFY((capture = visibleDialog("leadCaptureDialog")) != nullptr);
        capture->findChild<TextField *>("captureSummary")->setText(QStringLiteral("Client confirmed budget"));
        capture->findChild<PellorinButton *>("saveCapture")->click();
        // The captured summary takes the place of "Qualification required", which this tile showed
        // at the start.
        QTRY_COMPARE(tileValue(open.dialog->body(), "CURRENT POSITION"), QStringLiteral("Client confirmed budget"));
    }

    // The stage on the opened copy is enough to change the button's text, but not to disable it: a
    // click still sends the write. The whole list is compared, so a different write beside it
    // would fail.
    void aPursuingLeadRecordsPursueAgain() {
        OpenWorkspace open(OpportunityStage::pursuing);
        QVERIFY(open.dialog);
        QCOMPARE(writtenText(open.find(QStringLiteral("briefPursue"))), QStringLiteral("Pursuing"));
        open.find(QStringLiteral("briefPursue"))->click();
        QTRY_COMPARE(open.live.records->leadWrites, QStringList{"pursue lead-1"});
    }

    // A recorded pursuit says so; one the backend refuses is taken back (decision and stage) with its
    // message; a preview lead is never stored, and the page still says it was recorded.
    void pursuitDecisionStored_data() {
        QTest::addColumn<QString>("leadId");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << "lead-1" << false << QStringList{"pursue lead-1"} << true
                                << "Canal flats: Pursue decision recorded.";
        QTest::newRow("refused") << "lead-1" << true << QStringList{"pursue lead-1"} << false
                                 << "Could not save the pursuit decision. Please try again.";
        // The backend is set to refuse here as well. The decision is still kept and the list of
        // writes is empty, which shows that the refusal is never reached for a preview lead.
        QTest::newRow("preview lead") << "preview-lead-1" << true << QStringList{} << true
                                      << "Canal flats: Pursue decision recorded.";
    }
    void pursuitDecisionStored() {
        QFETCH(QString, leadId);
        QFETCH(bool, fails);
        QFETCH(QStringList, writes);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.live.records->failPursue = fails;
        // The workspace is closed because the decision is recorded straight through the page's
        // operations, and the message is then looked for over the page.
        open.dialog->reject();
        IntelligenceOpportunity lead = *open.heldLead();
        // Only the id changes, so the preview row keeps the same title and expects the same "Canal
        // flats" message as the stored one.
        lead.id = leadId;
        async::waitForTask(open.live.page->leadOperations()->recordDecision(lead, OpportunityDecision::pursue));
        QCOMPARE(open.live.records->leadWrites, writes);
        // After a refusal the entry must be gone altogether, not merely hold another decision.
        QCOMPARE(open.live.state().leadDecisions.contains(leadId), kept);
        // The page holds no lead under the preview id, so there is no stage to compare in that
        // row. For lead-1, a refusal must bring the stage back from pursuing to qualified.
        if (leadId == QLatin1String("lead-1"))
            QCOMPARE(open.heldLead()->stage, kept ? OpportunityStage::pursuing : OpportunityStage::qualified);
        QTRY_COMPARE(messageOver(open.live.page), message);
    }

    // The learning section's outcome is held on the page with the lead's stage and shown at once;
    // nothing is stored.
    void recordedOutcome_data() {
        // Outcome and reason are positions in the dialog's two dropdowns, so these rows depend on
        // the order of the choices: 2 and 3 give "Withdrawn · Capacity". Three outcomes map onto
        // two stages, as withdrawn ends in "lost".
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stage");
        QTest::newRow("the first choices") << 0 << 0 << "Won · Relationship and technical approach"
                                           << "won";
        QTest::newRow("lost") << 1 << 1 << "Lost · Price"
                              << "lost";
        QTest::newRow("withdrawn is lost") << 2 << 3 << "Withdrawn · Capacity"
                                           << "lost";
    }
    void recordedOutcome() {
        QFETCH(int, outcome);
        QFETCH(int, reason);
        QFETCH(QString, text);
        QFETCH(QString, stage);
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.chooseSection(DossierSection::learning);
        QCOMPARE(writtenText(open.find(QStringLiteral("recordOutcome"))), QStringLiteral("Record outcome"));
        open.find(QStringLiteral("recordOutcome"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog("leadOutcomeDialog")) != nullptr);
        // "Won" is already chosen when the dialog opens, so the row with 0 and 0 covers saving the
        // choices as they stand.
        QCOMPARE(dialog->findChild<Dropdown *>("leadOutcome")->box()->currentText(), QStringLiteral("Won"));
        dialog->findChild<Dropdown *>("leadOutcome")->box()->setCurrentIndex(outcome);
        dialog->findChild<Dropdown *>("leadOutcomeReason")->box()->setCurrentIndex(reason);
        dialog->findChild<PellorinButton *>("saveOutcome")->click();
        QTRY_COMPARE(open.find<QLabel>("learningHeading")->text(), text);
        QCOMPARE(open.live.state().leadOutcomes.value("lead-1"), text);
        QCOMPARE(opportunityStageKey(open.heldLead()->stage), stage);
        QCOMPARE(writtenText(open.find(QStringLiteral("recordOutcome"))), QStringLiteral("Update outcome"));
        QVERIFY(open.live.records->leadWrites.isEmpty());
        QCOMPARE(messageOver(open.live.page), QString());
    }

    void aCancelledOutcomeChangesNothing() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.chooseSection(DossierSection::learning);
        open.find(QStringLiteral("recordOutcome"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog("leadOutcomeDialog")) != nullptr);
        dialog->reject();
        // The closing is waited for first; otherwise the checks below could pass while the dialog
        // was still up and nothing had been cancelled.
        QTRY_VERIFY(!visibleDialog("leadOutcomeDialog"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(open.live.state().leadOutcomes.isEmpty());
        QCOMPARE(open.heldLead()->stage, OpportunityStage::qualified);
        QCOMPARE(open.find<QLabel>("learningHeading")->text(), QStringLiteral("No outcome has been recorded yet."));
    }

    // The dossier the page builds for its own leads: one organisation route, unnamed practices, an
    // empty forecast.
    void theSections() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.chooseSection(DossierSection::contacts);
        QCOMPARE(open.dialog->section(), DossierSection::contacts);
        QVERIFY(open.find<QWidget>(QStringLiteral("contactsDossier")));
        auto *first = open.find<QWidget>(QStringLiteral("contactCard:1"));
        QVERIFY(first);
        QVERIFY(first->property("highlighted").toBool());
        QCOMPARE(first->findChild<QLabel *>("confidence")->text(), QStringLiteral("ORGANISATION ROUTE"));
        QVERIFY(!open.find<QWidget>(QStringLiteral("contactCard:2")));
        const QList<PellorinButton *> practices = open.dialog->body()->findChildren<PellorinButton *>("findPractices");
        QCOMPARE(practices.size(), 3);
        for (PellorinButton *button : practices)
            QCOMPARE(writtenText(button), QStringLiteral("Find practices"));

        open.chooseSection(DossierSection::timeline);
        // One row has a plain dot and the others a connected one, so 3 rows give 2 connected and 1
        // plain. At least one row is required, or the expected count would be -1. Object names
        // match in full, so the search for "timelineDot" does not also count the connected dots.
        const int rows = open.dialog->body()->findChildren<QWidget *>("timelineRow").size();
        QVERIFY(rows >= 1);
        QCOMPARE(open.dialog->body()->findChildren<QWidget *>("timelineDot:connected").size(), rows - 1);
        QCOMPARE(open.dialog->body()->findChildren<QWidget *>("timelineDot").size(), 1);

        open.chooseSection(DossierSection::delivery);
        QCOMPARE(tileValue(open.dialog->body(), "MASTER PROGRAMME CHECK"), QStringLiteral("Programme review required"));
        QVERIFY(open.find<QWidget>("resourceForecast")->findChildren<QWidget *>("capacityRow").isEmpty());
        QVERIFY(open.find<QWidget>("comparableProjects")
                    ->findChild<QLabel *>("sectionTitle")
                    ->text()
                    .endsWith(QLatin1String("HISTORIC MARGIN 0.0%")));

        open.chooseSection(DossierSection::learning);
        QCOMPARE(open.find<QLabel>("learningHeading")->text(), QStringLiteral("No outcome has been recorded yet."));
        // isHidden asks whether the button itself was hidden, whereas isVisible would also depend
        // on its parents.
        QVERIFY(!open.find(QStringLiteral("recordOutcome"))->isHidden());
        QCOMPARE(open.dialog->body()->findChildren<QWidget *>("learningInsight").size(), 3);
    }

    void networkSearches_data() {
        // An empty host means that no setting is written, and the default host is expected.
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << "" << true << 1 << "";
        QTest::newRow("nothing opened") << "" << false << 1 << "LinkedIn could not be opened.";
        QTest::newRow("set host") << "network.example" << true << 1 << "";
        // The opener would succeed in this row, yet it must not be asked: the message comes from
        // turning down the setting before any address is opened.
        QTest::newRow("host setting that is not a host")
            << "evil.example/collect?x=" << true << 0 << "LinkedIn could not be opened.";
    }
    void networkSearches() {
        QFETCH(QString, host);
        QFETCH(bool, opens);
        QFETCH(int, asked);
        QFETCH(QString, message);
        // Written before the workspace is built, so the setting is in place by the time a search
        // is made.
        if (!host.isEmpty())
            async::waitForTask(writeAppSetting(QString::fromLatin1(professionalNetworkHostSettingKey), host));
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.opens = opens;
        open.chooseSection(DossierSection::contacts);
        open.find(QStringLiteral("findContact"))->click();
        // Where no message is expected this passes at the first look, so the opener must have been
        // reached within the click itself for the count below to hold.
        QTRY_COMPARE(messageOver(open.dialog), message);
        QCOMPARE(open.opened.size(), asked);
        if (asked) {
            const QUrl address(open.opened.first());
            // The address is taken apart instead of being compared whole: a set host replaces the
            // default one, the path stays the same, and the keywords need only be present.
            QCOMPARE(address.host(), host.isEmpty() ? QStringLiteral("www.linkedin.com") : host);
            QCOMPARE(address.path(), QStringLiteral("/search/results/people/"));
            QVERIFY(!QUrlQuery(address).queryItemValue("keywords", QUrl::FullyDecoded).isEmpty());
        }
    }

    // A failure shows nothing once the dialog that asked is gone.
    void aFailedSearchAfterTheDialogClosedShowsNothing() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.opens = false;
        open.chooseSection(DossierSection::contacts);
        // A QPointer turns null if the dialog is deleted, so the opener below can test it before
        // closing the dialog.
        QPointer<QDialog> dialog(open.dialog);
        // Takes the place of the constructor's opener. It closes the dialog in the middle of the
        // request and only then reports failure, so the failure comes back when the dialog that
        // asked has gone.
        open.live.page->leadOperations()->setAddressOpener([dialog](QString) -> QCoro::Task<bool> {
            if (dialog)
                dialog->reject();
            co_return false;
        });
        open.find(QStringLiteral("findContact"))->click();
        // Lets pending work run before the check, so that a message still on its way would have
        // appeared by then.
        testing::runQueuedWork();
        QVERIFY(!TransientMessage::current(open.live.page));
    }

    void theHealthCheck_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("opened") << false;
        QTest::newRow("refused") << true;
    }
    void theHealthCheck() {
        QFETCH(bool, refused);
        OpenWorkspace open;
        QVERIFY(open.dialog);
        if (refused)
            open.live.records->failHealthWorkspace = QStringLiteral("42501");
        open.dialog->healthCheckButton()->click();
        // The request is recorded in both rows: a refusal is the backend's answer, not a reason
        // for the page not to ask.
        QTRY_VERIFY(open.live.records->leadWrites.contains("health lead-1"));
        // Gives a wrongly opened health check the chance to arrive before the refused row checks
        // that the list is empty.
        testing::runQueuedWork();
        if (refused) {
            QTRY_COMPARE(messageOver(open.dialog),
                         QStringLiteral("Could not open the health check. Check your project access and retry."));
            QVERIFY(open.healthChecks.isEmpty());
        } else {
            QTRY_COMPARE(open.healthChecks, QStringList{"project-of-lead-1 1"});
        }
        // Either way the workspace stays open behind the health check, unlike the move to
        // tendering.
        QVERIFY(open.dialog->isVisible());
    }

    void theMoveToTenderingClosesTheWorkspaceFirst() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        open.find(QStringLiteral("briefTenderReceived"))->click();
        // Waits for the intake to be called at all; the value it noted then tells whether the
        // workspace had closed by that time.
        QTRY_VERIFY(open.dialogShownAtIntake.has_value());
        QCOMPARE(*open.dialogShownAtIntake, false);
    }

    void aClickOutsideCloses() {
        OpenWorkspace open;
        QVERIFY(open.dialog);
        QVERIFY(open.dialog->panel()->width() <= LeadWorkspaceDialog::maxWidth);
        // The point is in the dialog's own coordinates, near its top left corner and outside the
        // panel. The result is checked by name, since the stored pointer does not show that the
        // dialog has closed.
        QTest::mouseClick(open.dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!visibleDialog("leadWorkspaceDialog"));
    }

    // The word "manual" is matched anywhere in the label and in any casing: "Manually recorded
    // client lead" and "Imported · MANUAL entry" both lead to the details sheet, while a label
    // without it opens the workspace.
    void whichViewALeadOpens_data() {
        QTest::addColumn<QString>("sourceLabel");
        QTest::addColumn<QString>("opens");
        QTest::newRow("as the page labels its leads") << "Manually recorded client lead"
                                                      << "leadDetailsSheet";
        QTest::newRow("any casing") << "Imported · MANUAL entry"
                                    << "leadDetailsSheet";
        QTest::newRow("anything else") << "Planning portal record"
                                       << "leadWorkspaceDialog";
    }
    void whichViewALeadOpens() {
        QFETCH(QString, sourceLabel);
        QFETCH(QString, opens);
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        IntelligenceOpportunity lead = page->controller()->state().opportunities.first();
        lead.sourceLabel = sourceLabel;
        auto task = page->leadOperations()->openLeadWorkspace(lead);
        QDialog *shown = nullptr;
        QTRY_VERIFY((shown = visibleDialog(opens)) != nullptr);
        // The other view must stay shut, so a lead that opened both would fail here.
        QVERIFY(!visibleDialog(opens == QLatin1String("leadDetailsSheet") ? QStringLiteral("leadWorkspaceDialog")
                                                                          : QStringLiteral("leadDetailsSheet")));
        // The view is closed before its task is waited for, in the same order as when
        // OpenWorkspace is torn down.
        shown->reject();
        async::waitForTask(std::move(task));
    }

    // Tiles stand two (or one) to a row below their breakpoint and four (or two, or three) from it.
    void tileGridsFollowTheirWidth_data() {
        // wideFrom is the first width that gets the wide count, so the breakpoint itself belongs
        // to the wide side.
        QTest::addColumn<int>("wideFrom");
        QTest::addColumn<int>("wide");
        QTest::addColumn<int>("narrow");
        QTest::newRow("action and delivery tiles") << 760 << 4 << 2;
        QTest::newRow("stakeholder grid") << 520 << 2 << 1;
        QTest::newRow("practice cards") << 850 << 3 << 1;
    }
    void tileGridsFollowTheirWidth() {
        QFETCH(int, wideFrom);
        QFETCH(int, wide);
        QFETCH(int, narrow);
        QList<QWidget *> tiles;
        // Four tiles are enough to fill the widest row in the table.
        for (int i = 0; i < 4; ++i)
            tiles << new QLabel(QStringLiteral("tile"));
        TileGrid grid(tiles, wideFrom, wide, narrow, 10);
        // Qt does not resize a widget below its minimum width, so the minimum is cleared before
        // the narrow width is asked for.
        grid.setMinimumWidth(0);
        // One pixel short of the breakpoint and then exactly on it: for the first row, 759 gives 2
        // to a row and 760 gives 4. A comparison that left out the breakpoint itself would fail
        // the second check.
        grid.resize(wideFrom - 1, 200);
        grid.show();
        QTRY_COMPARE(grid.perRow(), narrow);
        grid.resize(wideFrom, 200);
        QTRY_COMPARE(grid.perRow(), wide);
    }

    // The counterpart of theBriefFollowsThePage, where the live page does offer the button. The
    // label is changed so that the lead opens in the workspace and not in the details sheet, which
    // this test could not check for the button.
    void noHealthCheckOnTheDemonstrationPage() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        IntelligenceOpportunity lead = page->controller()->state().opportunities.first();
        lead.sourceLabel = QStringLiteral("Planning portal record");
        auto task = page->leadOperations()->openLeadWorkspace(lead);
        LeadWorkspaceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<LeadWorkspaceDialog *>(visibleDialog("leadWorkspaceDialog"))) != nullptr);
        QVERIFY(!dialog->healthCheckButton());
        dialog->reject();
        async::waitForTask(std::move(task));
    }
};

} // namespace

// The test class has Q_OBJECT inside a .cpp, so its generated moc code has to be included here,
// after the class is defined.
PELLORIN_TEST_MAIN(TestLeadWorkspace)
#include "test_lead_workspace.moc"
