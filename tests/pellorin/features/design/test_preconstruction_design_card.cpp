// The design card of a lead or tender and the tender design steps over an in-memory repository:
// what each route and placement shows, the route dialog's write, the health check's project and
// phase, the register step's progress text, and the counts after returning from the register.

#include "fake_design_repository.h"

#include "event_turns.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/records/domain/tender_design_steps.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "features/projects/presentation/procurement_route_fields.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/kit_views.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// The three ids are well formed and differ only in their last group, a1, b1 and c1, so a tender id
// passed where the lead's or the planning project's belongs fails a comparison. The card reads
// rows for ids of this shape, while a preview id makes it read nothing.
const QString cardTenderId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000a1");
const QString cardLeadId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000b1");
const QString cardPlanningId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000c1");

// One entry for each call of the health check port, kept together so that a test can compare the
// project and the phase of the same opening.
struct HealthOpening {
    QString projectId;
    int phase = 0;
};

// Everything a card needs, with a record of each port call. The window is declared last and so is
// destroyed first, taking its cards with it while the container and the repository they use still
// exist. The port lambdas hold this fixture's address, so a fixture has to stay where it was
// built.
struct CardFixture {
    testing::AppContainer container;
    std::shared_ptr<FakeDesignRepository> repository = std::make_shared<FakeDesignRepository>();
    QStringList planningAsked;
    QList<HealthOpening> healthOpened;
    QList<DesignWorkspaceOpening> workspacesOpened;
    // What the design workspace page does while it is open (adds records, say).
    std::function<void()> whileWorkspaceOpen;
    QWidget window;

    CardFixture() {
        useFakeDesignData(container, repository, std::make_shared<Project>());
        // The ports replace real navigation: the first answers any tender with the same planning
        // project, and the other two note what they were given and finish without opening a page.
        bindPort(container, preconstructionDesignPort,
                 PreconstructionDesignPorts{[this](QWidget *, QString tenderId) -> QCoro::Task<QString> {
                                                planningAsked.append(tenderId);
                                                co_return std::as_const(cardPlanningId);
                                            },
                                            [this](QWidget *, QString projectId, int phase) -> QCoro::Task<> {
                                                healthOpened.append({projectId, phase});
                                                co_return;
                                            },
                                            [this](QWidget *, DesignWorkspaceOpening opening) -> QCoro::Task<> {
                                                // The opening is noted before the callback runs, and
                                                // the callback runs before the coroutine finishes.
                                                // Whatever the callback stores is therefore in place
                                                // when the code that awaited the workspace goes on.
                                                workspacesOpened.append(opening);
                                                if (whileWorkspaceOpen) {
                                                    whileWorkspaceOpen();
                                                }
                                                co_return;
                                            }});
        state::attachProviderContainer(&window, &container);
        // show() adds its card through window.layout(), which would be null without this layout.
        new QVBoxLayout(&window);
        window.resize(900, 640);
    }

    // Builds a tender's row in the column names of the stored table. The route is passed as raw
    // text, so a test can also give one that the program does not know, such as "two-stage".
    static QJsonObject tenderRow(const QString &route, bool contractorDesign, const QString &status = "received",
                                 const QString &planning = cardPlanningId) {
        QJsonObject row{{"id", cardTenderId},
                        {"procurement_route", route},
                        {"contractor_design", contractorDesign},
                        {"status", status}};
        // An empty planning id becomes a JSON null under a key that is still present, not an empty
        // string.
        row.insert("planning_project_id", planning.isEmpty() ? QJsonValue() : QJsonValue(planning));
        return row;
    }
    // A lead's row has neither a status nor a planning project key, so the card must get by
    // without them.
    static QJsonObject leadRow(const QString &route, bool contractorDesign) {
        return {{"id", cardLeadId}, {"procurement_route", route}, {"contractor_design", contractorDesign}};
    }

    // The layout makes the window the card's parent, so the window deletes it and callers must
    // not. Queued work is run before returning, which lets the card's first read finish before a
    // test looks at it.
    PreconstructionDesignCard *show(PreconstructionDesignCard::Options options) {
        auto *card = new PreconstructionDesignCard(std::move(options));
        window.layout()->addWidget(card);
        window.show();
        runQueuedWork();
        return card;
    }

    // Collects button texts at any depth, including those inside the design steps. Buttons in an
    // open dialog are also descendants of the window, so they are left out by the type of their
    // own top-level window. The order is that of findChildren, and tests compare it as it comes.
    QStringList visibleButtons() const {
        QStringList names;
        for (auto *button : window.findChildren<PellorinButton *>()) {
            if (button->isVisibleTo(&window) && !button->window()->inherits("QDialog")) {
                names << button->text();
            }
        }
        return names;
    }
    // A label that is missing, one that is hidden and one without text all give an empty string,
    // so an expected "" means only that the user sees no such text.
    QString labelText(const char *name) const {
        auto *label = window.findChild<QLabel *>(name);
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }
    // The dialog is looked up among the window's descendants by its object name; the result is
    // null while no route dialog exists.
    DialogFrame *routeDialog() const { return window.findChild<DialogFrame *>("preconstructionRouteDialog"); }
};

// Tests that need a window build their own CardFixture, so the call lists start empty and exact
// counts such as one read or two reads can be compared.
class TestPreconstructionDesignCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idThatCannotNameARowShowsNothingAndAsksNothing_data() {
        QTest::addColumn<bool>("isLead");
        QTest::newRow("preview tender") << false;
        QTest::newRow("preview lead") << true;
    }
    void idThatCannotNameARowShowsNothingAndAsksNothing() {
        QFETCH(bool, isLead);
        CardFixture f;
        // A row that would show the design parts is ready in the repository, so an empty card can
        // only come from the id and not from absent data.
        f.repository->routeRow = CardFixture::tenderRow("designBuild", true);
        auto *card = f.show({QStringLiteral("preview-tender-1"), isLead, true, false});
        QVERIFY(f.repository->routeReads.isEmpty());
        QVERIFY(f.repository->leadHealthCalls.isEmpty());
        QVERIFY(f.planningAsked.isEmpty());
        // No child widget at all may exist, which is stricter than having nothing visible.
        QVERIFY(card->findChildren<QWidget *>().isEmpty());
    }

    // The register button and the tender sentence need a tender with design work, either by the
    // design and build route or by the contractor design flag, and a card that is not embedded.
    // The steps also need showSteps. A lead on design and build gets a sentence of its own but no
    // register button.
    void sectionsFollowRouteAndPlacement_data() {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("contractorDesign");
        QTest::addColumn<bool>("showSteps");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("steps");
        QTest::addColumn<QString>("sentence");
        const QStringList base{"Change route", "Project Health Check"};
        const QStringList withRegister = base + QStringList{"Design Management Register"};
        const QString tenderSentence = "Manage the design team, deliverables, coordination meetings and approvals "
                                       "alongside the tender.";
        QTest::newRow("lead, design and build") << true << "designBuild" << false << false << false << base << false
                                                << "The design workflow will follow this lead into preconstruction.";
        QTest::newRow("lead, traditional") << true << "traditional" << false << false << false << base << false << "";
        QTest::newRow("tender, traditional") << false << "traditional" << false << true << false << base << false << "";
        // A route text the program does not know is treated as no route yet: the label reads "Not
        // yet confirmed" and the design parts stay away, although showSteps is true.
        QTest::newRow("tender, unknown route") << false << "two-stage" << false << true << false << base << false << "";
        QTest::newRow("tender, design and build, with steps")
            << false << "designBuild" << false << true << false << withRegister << true << tenderSentence;
        // The flag alone brings the register button on a traditional route; with showSteps off the
        // steps are still absent.
        QTest::newRow("tender, contractor design, no steps")
            << false << "traditional" << true << false << false << withRegister << false << tenderSentence;
        // The same route that gives the button and sentence elsewhere gives neither here, because
        // the card is embedded.
        QTest::newRow("tender dashboard, embedded")
            << false << "designBuild" << false << false << true << base << false << "";
    }
    void sectionsFollowRouteAndPlacement() {
        QFETCH(bool, isLead);
        QFETCH(QString, route);
        QFETCH(bool, contractorDesign);
        QFETCH(bool, showSteps);
        QFETCH(bool, embedded);
        QFETCH(QStringList, buttons);
        QFETCH(bool, steps);
        QFETCH(QString, sentence);
        CardFixture f;
        f.repository->routeRow =
            isLead ? CardFixture::leadRow(route, contractorDesign) : CardFixture::tenderRow(route, contractorDesign);
        f.show({isLead ? cardLeadId : cardTenderId, isLead, showSteps, embedded});
        // Exactly one read, carrying the lead flag as well as the id, since the flag decides which
        // kind of row is meant.
        QCOMPARE(f.repository->routeReads, (QList<QPair<QString, bool>>{{isLead ? cardLeadId : cardTenderId, isLead}}));
        const QString label = route == "designBuild"   ? "Design & Build"
                              : route == "traditional" ? "Traditional"
                                                       : "Not yet confirmed";
        QCOMPARE(f.labelText("designCardRoute"), "Procurement route: " + label);
        QStringList shown = f.visibleButtons();
        // This retry button belongs to the progress of the steps and not to the route or placement
        // under test. It is removed where it appears, and removeAll does nothing where it does
        // not.
        shown.removeAll("Design progress unavailable \u2014 retry");
        QCOMPARE(shown, buttons);
        // Looks for the widget itself, so steps that were built but hidden would fail the cases
        // that expect none.
        QCOMPARE(f.window.findChild<TenderDesignSteps *>() != nullptr, steps);
        QCOMPARE(f.labelText("designCardSentence"), sentence);
    }

    // Two outcomes that must look different: a read that finds no row leaves the card empty, while
    // a read that fails leaves one button to try again. The first fixture gets no row, which is
    // what makes its read come back empty.
    void noRowShowsNothingAndAFailedReadOffersARetry() {
        CardFixture f;
        f.show({cardTenderId, false, true, false});
        QVERIFY(f.visibleButtons().isEmpty());
        QVERIFY(f.labelText("designCardRoute").isEmpty());

        CardFixture failing;
        failing.repository->failRoute = true;
        failing.show({cardTenderId, false, true, false});
        QCOMPARE(failing.visibleButtons(), QStringList{"Load procurement route \u2014 retry"});
        // The repository is mended before the click, so the second read succeeds. The failed
        // attempt counts too, which gives the two reads expected at the end.
        failing.repository->failRoute = false;
        failing.repository->routeRow = CardFixture::tenderRow("traditional", false);
        failing.window.findChild<PellorinButton *>("routeRetry")->click();
        QTRY_COMPARE(failing.labelText("designCardRoute"), QString("Procurement route: Traditional"));
        QCOMPARE(failing.repository->routeReads.size(), 2);
    }

    // Covers both kinds of row for saving and cancelling, and a refused save, which must leave the
    // card as a cancel does.
    void routeDialogSavesOnlyOnSave_data() {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("failSave");
        QTest::newRow("tender saved") << false << true << false;
        QTest::newRow("lead saved") << true << true << false;
        QTest::newRow("tender cancelled") << false << false << false;
        QTest::newRow("lead cancelled") << true << false << false;
        QTest::newRow("save refused") << false << true << true;
    }
    void routeDialogSavesOnlyOnSave() {
        QFETCH(bool, isLead);
        QFETCH(bool, save);
        QFETCH(bool, failSave);
        CardFixture f;
        const QString id = isLead ? cardLeadId : cardTenderId;
        f.repository->routeRow =
            isLead ? CardFixture::leadRow("traditional", false) : CardFixture::tenderRow("traditional", false);
        f.repository->failRouteSave = failSave;
        auto *card = f.show({id, isLead, true, false});
        card->findChild<PellorinButton *>("changeRoute")->click();
        DialogFrame *dialog = f.routeDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Project procurement route"));
        auto *fields = dialog->findChild<projects::ProcurementRouteFields *>();
        // The dialog starts from the route the card shows, so saving without a choice would not
        // silently change it.
        QCOMPARE(fields->routeBox()->currentData().toInt(), int(ProcurementRoute::traditional));
        // The user picks design and build; the card keeps its route until the save goes through.
        const int designBuild = fields->routeBox()->findData(int(ProcurementRoute::designBuild));
        fields->routeBox()->setCurrentIndex(designBuild);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it to stand for the click.
        Q_EMIT fields->routeBox()->activated(designBuild);
        QCOMPARE(f.labelText("designCardRoute"), QString("Procurement route: Traditional"));
        dialog->findChild<PellorinButton *>(save ? "routeSave" : "routeCancel")->click();
        runQueuedWork();
        if (!save || failSave) {
            // Neither a cancel nor a refused save leaves an entry in routeSaves. The read count
            // stays at 1, so the card keeps its route without asking for the row again.
            QCOMPARE(f.repository->routeSaves.size(), 0);
            QTRY_COMPARE(f.labelText("designCardRoute"), QString("Procurement route: Traditional"));
            QCOMPARE(f.repository->routeReads.size(), 1);
            return;
        }
        QCOMPARE(f.repository->routeSaves.size(), 1);
        const RouteSave written = f.repository->routeSaves.first();
        QCOMPARE(written.id, id);
        QCOMPARE(written.isLead, isLead);
        QCOMPARE(written.route, ProcurementRoute::designBuild);
        // Choosing design and build does not switch on the separate contractor design flag; it is
        // written back as the row had it.
        QCOMPARE(written.contractorDesign, false);
        QTRY_COMPARE(f.labelText("designCardRoute"), QString("Procurement route: Design & Build"));
        // One read when the card was shown and one after the save: the new label comes with a
        // fresh read of the row.
        QCOMPARE(f.repository->routeReads.size(), 2);
    }

    // A lead has no status, so its phase is always 1. A tender's phase follows its status, with
    // received and in_progress sharing phase 2, submitted giving 3 and won giving 4.
    void healthCheckOpensTheRightProjectAtItsPhase_data() {
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("phase");
        QTest::newRow("lead") << true << "" << 1;
        QTest::newRow("tender received") << false << "received" << 2;
        QTest::newRow("tender in progress") << false << "in_progress" << 2;
        QTest::newRow("tender submitted") << false << "submitted" << 3;
        QTest::newRow("tender won") << false << "won" << 4;
    }
    void healthCheckOpensTheRightProjectAtItsPhase() {
        QFETCH(bool, isLead);
        QFETCH(QString, status);
        QFETCH(int, phase);
        CardFixture f;
        f.repository->routeRow =
            isLead ? CardFixture::leadRow("traditional", false) : CardFixture::tenderRow("traditional", false, status);
        auto *card = f.show({isLead ? cardLeadId : cardTenderId, isLead, false, false});
        card->findChild<PellorinButton *>("healthCheck")->click();
        QTRY_COMPARE(f.healthOpened.size(), 1);
        QCOMPARE(f.healthOpened.first().phase, phase);
        // The two kinds get their project from different places: a lead from the repository's
        // health call, a tender from the planning port, which is asked although the row already
        // names a planning project. Each branch also checks that the other source was left alone.
        if (isLead) {
            QCOMPARE(f.repository->leadHealthCalls, QStringList{cardLeadId});
            QVERIFY(f.planningAsked.isEmpty());
            QCOMPARE(f.healthOpened.first().projectId, f.repository->leadHealthProject);
        } else {
            QCOMPARE(f.planningAsked, QStringList{cardTenderId});
            QVERIFY(f.repository->leadHealthCalls.isEmpty());
            QCOMPARE(f.healthOpened.first().projectId, cardPlanningId);
        }
    }

    void registerButtonOpensThePlanningProjectOutsideTenderPlanning() {
        CardFixture f;
        f.repository->routeRow = CardFixture::tenderRow("designBuild", false);
        auto *card = f.show({cardTenderId, false, false, false});
        card->findChild<PellorinButton *>("designRegister")->click();
        QTRY_COMPARE(f.workspacesOpened.size(), 1);
        const DesignWorkspaceOpening opened = f.workspacesOpened.first();
        QCOMPARE(opened.projectId, cardPlanningId);
        // Opened from the card's button, the register is a plain project workspace with no tender
        // attached. Opening it from a design step instead sets tenderPlanning and passes the
        // tender id.
        QVERIFY(!opened.tenderPlanning);
        QVERIFY(!opened.fromActionLog);
        QCOMPARE(opened.tenderId, std::nullopt);
    }

    // A count of -1 stands for records that could not be had, which is not the same as 0 for an
    // empty register. The first adds no progress text and reads "Unavailable"; the second adds
    // "Not started" and reads "To complete".
    void stepDescriptionAndStatus_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<DesignRecordStatus>>("statuses");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("status");
        using S = DesignRecordStatus;
        QTest::newRow("not available") << -1 << QList<S>{} << ""
                                       << "Unavailable";
        QTest::newRow("empty register") << 0 << QList<S>{} << " \u00B7 Not started"
                                        << "To complete";
        QTest::newRow("one record") << 1 << QList<S>{S::approved} << " \u00B7 1 record \u00B7 0 open / in review"
                                    << "View records";
        // Open, in review and revise count as open while issued and not applicable do not, so five
        // records give three open.
        QTest::newRow("open, in review and revise count")
            << 5 << QList<S>{S::open, S::inReview, S::revise, S::issued, S::notApplicable}
            << " \u00B7 5 records \u00B7 3 open / in review"
            << "View records";
        QTest::newRow("three, one open") << 3 << QList<S>{S::complete, S::open, S::withdrawn}
                                         << " \u00B7 3 records \u00B7 1 open / in review"
                                         << "View records";
    }
    void stepDescriptionAndStatus() {
        QFETCH(int, records);
        QFETCH(QList<DesignRecordStatus>, statuses);
        QFETCH(QString, progress);
        QFETCH(QString, status);
        std::optional<QList<DesignRecord>> available;
        // For -1 the optional stays empty; for 0 it holds an empty list. The statuses column needs
        // at least as many entries as the records column, because at(i) must stay in range.
        if (records >= 0) {
            available.emplace();
            for (int i = 0; i < records; ++i) {
                available->append(fakeDesignRecord(QString("r%1").arg(i), "Record", DesignRecordKind::deliverable,
                                                   std::nullopt, statuses.at(i)));
            }
        }
        const QString base =
            "Manage the brief, design stages, deliverables, decisions, changes and handover in one register";
        // The records are deliverables while the step asked about is the team one, so the count
        // covers the whole register and is not limited to the kind given.
        QCOMPARE(tenderDesignStepDescription(DesignRecordKind::team, available), base + progress);
        QCOMPARE(tenderDesignStepStatusText(available), status);
    }

    void stepRowsNumberFromTheirFirstNumber_data() {
        QTest::addColumn<bool>("hideHeader");
        QTest::addColumn<int>("firstNumber");
        QTest::newRow("in the card") << false << 1;
        QTest::newRow("on the tender dashboard") << true << 4;
    }
    // Builds the steps directly, without a card around them, so that the header and the first
    // number can be set by the test.
    void stepRowsNumberFromTheirFirstNumber() {
        QFETCH(bool, hideHeader);
        QFETCH(int, firstNumber);
        CardFixture f;
        auto *steps =
            new TenderDesignSteps({cardTenderId, std::nullopt, ProcurementRoute::designBuild, hideHeader, firstNumber});
        f.window.layout()->addWidget(steps);
        f.window.show();
        runQueuedWork();
        QCOMPARE(steps->rows().size(), 1);
        const TenderWorkflowRow *row = steps->rows().first();
        // Numbers are padded to two digits: 1 shows as "01" and 4 as "04".
        QCOMPARE(row->row()->numberText(), QString::number(firstNumber).rightJustified(2, QLatin1Char('0')));
        // Without a planning project nothing is read and the register has not been started.
        QCOMPARE(f.repository->reads, 0);
        QVERIFY(row->state().description.endsWith(" \u00B7 Not started"));
        QCOMPARE(row->state().statusText, QString("To complete"));
        // The heading's text is empty exactly when the header is hidden.
        QCOMPARE(f.labelText("designStepsHeading").isEmpty(), hideHeader);
        QCOMPARE(f.window.findChildren<QFrame *>("designStepDivider").size(), 1);
    }

    void stepCountsFollowRecordsAddedInTheRegister() {
        CardFixture f;
        // The brief is stored without naming a status and counts as open, hence "1 record · 1 open
        // / in review" before the register is opened.
        f.repository->stored = {fakeDesignRecord("r1", "Brief", DesignRecordKind::brief)};
        f.repository->routeRow = CardFixture::tenderRow("designBuild", false);
        f.whileWorkspaceOpen = [&f] {
            // A record saved in the register: the store tells the register's readers.
            f.repository->stored.prepend(fakeDesignRecord("r2", "Fire strategy", DesignRecordKind::deliverable,
                                                          std::nullopt, DesignRecordStatus::approved));
            // The notice goes out after the record is stored, so a reader that reads again on
            // hearing it finds both records. It is keyed by the planning project whose register
            // changed.
            f.repository->designReaders.notifyChanged(cardPlanningId);
        };
        f.show({cardTenderId, false, true, false});
        // The steps exist only once the route has been read, and their rows fill in later. The
        // whole expression is evaluated again on each try, and its first two parts keep first()
        // from running on an empty list.
        QTRY_VERIFY(f.window.findChild<TenderDesignSteps *>() &&
                    !f.window.findChild<TenderDesignSteps *>()->rows().isEmpty() &&
                    f.window.findChild<TenderDesignSteps *>()->rows().first()->state().description.endsWith(
                        "1 record \u00B7 1 open / in review"));
        TenderDesignSteps *steps = f.window.findChild<TenderDesignSteps *>();
        QCOMPARE(steps->rows().first()->state().statusText, QString("View records"));
        QCOMPARE(f.workspacesOpened.size(), 0);
        steps->openStep();
        QTRY_COMPARE(f.workspacesOpened.size(), 1);
        QCOMPARE(f.workspacesOpened.first().projectId, cardPlanningId);
        QVERIFY(f.workspacesOpened.first().tenderPlanning);
        QCOMPARE(f.workspacesOpened.first().tenderId, std::optional<QString>(cardTenderId));
        // The widget is looked up again rather than reached through steps, so the check holds even
        // if the card has replaced it. The added record is approved, so the total goes from 1 to 2
        // while the open count stays at 1.
        QTRY_VERIFY(f.window.findChild<TenderDesignSteps *>() &&
                    !f.window.findChild<TenderDesignSteps *>()->rows().isEmpty() &&
                    f.window.findChild<TenderDesignSteps *>()->rows().first()->state().description.endsWith(
                        "2 records \u00B7 1 open / in review"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPreconstructionDesignCard)
#include "test_preconstruction_design_card.moc"
