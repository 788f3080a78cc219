// The dashboard's content: which panels each member gets, the reporting period stored per
// workspace and picked in two steps, the status bar, and the hero's and overview's own state
// surviving new inputs.

#include "dashboard_fixtures.h"
#include "event_turns.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// The id is the lower-cased name, so "Alpha" is found under "alpha", and two projects in one test
// need names that differ by more than case. A date left out stays unset, which is how the tests
// get undated projects.
Project contentProject(const QString &name, ProjectStatus status, std::optional<QDate> start = std::nullopt,
                       std::optional<QDate> handover = std::nullopt) {
    Project project;
    project.id = name.toLower();
    project.projectName = name;
    project.status = status;
    project.projectStartDate = start;
    project.proposedHandoverDate = handover;
    return project;
}

// The return date is counted from today: 0 falls due today and a negative number is already
// overdue, so -2 gives a return two days late. The time is noon, well inside the calendar day.
PreconstructionTenderSummary contentTender(const QString &name, int daysAhead) {
    PreconstructionTenderSummary tender;
    tender.id = name.toLower();
    tender.name = name;
    tender.status = QStringLiteral("estimating");
    tender.bidGateStatus = QStringLiteral("not_requested");
    tender.returnDate = QDateTime(QDate::currentDate().addDays(daysAhead), QTime(12, 0));
    return tender;
}

// The children of `root` with the object name that are shown within it (not those left to go), once
// the widgets added to shown layouts have appeared.
template<typename T = QWidget>
QList<T *> shownIn(QWidget *root, const QString &name) {
    testing::runQueuedWork();
    QList<T *> shown;
    for (T *child : root->findChildren<T *>(name)) {
        // isVisibleTo asks whether the child would show if root did, so a hidden ancestor of root
        // does not matter. A widget hidden while it waits to be deleted is left out, which keeps a
        // replaced card from being counted beside its successor. The root itself must not be null.
        if (child->isVisibleTo(root)) {
            shown << child;
        }
    }
    return shown;
}

// Gives the link's text only when exactly one is shown. With none or with two the result is empty,
// so a comparison fails instead of reading whichever link came first.
QString toggleText(QWidget *root) {
    const QList<PellorinButton *> links = shownIn<PellorinButton>(root, QStringLiteral("toggleLink"));
    return links.size() == 1 ? links.first()->text() : QString();
}

struct ContentFixture {
    QTemporaryDir dir;
    // The date picker the content asks through; a test puts its own in.
    decltype(DashboardContentParts::pickDate) pickDate = showPellorinDatePicker;
    // The lambda reads pickDate through the fixture at the moment it is called. Handing over
    // pickDate itself would copy the picker it holds now, and a test's later replacement would not
    // be used.
    PortalDashboardContent content{DashboardContentParts{
        {}, [this](QWidget *context, QDate initial, QDate first, QDate last, DatePickerOptions options) {
            return pickDate(context, initial, first, last, std::move(options));
        }}};
    // Changes made here reach the content only through apply(), so a test can alter several inputs
    // and hand them over as one update.
    DashboardContentInputs inputs;

    ContentFixture() {
        // The platform is pointed at the temporary directory first, and its start is waited for,
        // so settings a test writes or reads belong to this fixture alone.
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        inputs.workspaceId = QStringLiteral("w-1");
        content.resize(1280, 2400);
        // Shown before it has inputs, so the panels join a layout that is already on screen. That
        // is why lookups run the queued work first.
        content.show();
    }
    // A destructor's body runs before its members are destroyed, so the platform lets go of the
    // directory while the directory still exists.
    ~ContentFixture() { pellorin::detail::resetAppPlatform({}); }
    void apply() { content.setInputs(inputs); }
};

// A slot's panel that counts the inputs it is handed.
class CountingPanel : public DashboardSlotPanel {
public:
    int handed = 0;
    void setInputs(const DashboardPanelInputs &) override { ++handed; }
};

// Content with a counting panel in every slot.
struct CountingFixture {
    QTemporaryDir dir;
    // Holds the panel last made for each slot. If a factory runs again for the same name, insert
    // replaces the older pointer, so the counts are read from the newest panel.
    QHash<QString, CountingPanel *> panels;
    // Held by pointer so that it can be made in the constructor's body, once the platform is ready
    // and the factories exist, and destroyed before the platform is reset.
    std::unique_ptr<PortalDashboardContent> content;
    DashboardContentInputs inputs;

    CountingFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        // Turns a slot's name into the factory for that slot. The factory copies the name and the
        // fixture's pointer because it can be called after the constructor's locals are gone;
        // capturing the name by reference would leave it dangling.
        const auto counting = [this](const QString &name) {
            return [this, name]() -> DashboardSlotPanel * {
                auto *panel = new CountingPanel;
                panels.insert(name, panel);
                return panel;
            };
        };
        DashboardPanelFactories factories;
        factories.projectPortfolio = counting(QStringLiteral("portfolio"));
        factories.portfolioInsight = counting(QStringLiteral("insight"));
        factories.financialPeriod = counting(QStringLiteral("period"));
        factories.profitability = counting(QStringLiteral("profitability"));
        factories.projectControls = counting(QStringLiteral("controls"));
        content = std::make_unique<PortalDashboardContent>(DashboardContentParts{factories});
        inputs.workspaceId = QStringLiteral("w-1");
        inputs.maySeePreconstruction = true;
        inputs.projects = {contentProject("Alpha", ProjectStatus::active)};
        inputs.tenders = {contentTender("Return", 3)};
        inputs.commercial.summaries = {commercialSummaryOf(inputs.projects.first(), 1000)};
        // The inner braces make one default row, so the summary is built from a list of one and
        // not from an empty list.
        inputs.feature = DashboardFeatureSummary(QList<DashboardFeatureProjectRow>{{}});
        inputs.openProjectForm = [] {};
    }
    ~CountingFixture() {
        // The content and its panels go while the platform is still set up. Left to the member's
        // own destruction, they would go after the reset.
        content.reset();
        pellorin::detail::resetAppPlatform({});
    }
    // The panels handed inputs since the last call, by name.
    QStringList handed() {
        QStringList names;
        for (auto it = panels.begin(); it != panels.end(); ++it) {
            // std::exchange reads the count and sets it to zero in one step, so the next call
            // reports only what was handed over since this one. A panel handed inputs twice in
            // between is still named once.
            if (std::exchange(it.value()->handed, 0) > 0) {
                names << it.key();
            }
        }
        // A QHash has no fixed order, so the names are sorted. Expected lists must therefore be
        // written in alphabetical order to match.
        names.sort();
        return names;
    }
};

// Each test makes its own fixture, so content and stored settings start afresh. The last test
// changes the style of the whole application, which no fixture puts back, so new tests belong
// before it.
class TestDashboardContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void panelsFollowTheMember_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("preconstruction");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("panels");
        // The administrator also has the preconstruction flag, yet gets the performance panel and
        // not the preconstruction overview: the first flag wins where both are set.
        QTest::newRow("administrator") << true << true << false
                                       << QStringList{"portfolioHero", "statusFilterPanel",
                                                      "adminPortfolioPerformance"};
        QTest::newRow("bid team member") << false << true << false
                                         << QStringList{"portfolioHero", "statusFilterPanel",
                                                        "preconstructionOverview"};
        QTest::newRow("site member") << false << false << false << QStringList{"portfolioHero", "statusFilterPanel"};
        // The lists are compared in order, so this row also fixes the banner's place, between the
        // hero and the status filter.
        QTest::newRow("figures failed") << false << false << true
                                        << QStringList{"portfolioHero", "dashboardSupplementaryBanner",
                                                       "statusFilterPanel"};
    }
    void panelsFollowTheMember() {
        QFETCH(bool, admin);
        QFETCH(bool, preconstruction);
        QFETCH(bool, failed);
        QFETCH(QStringList, panels);
        ContentFixture f;
        f.inputs.isCompanyAdmin = admin;
        f.inputs.maySeePreconstruction = preconstruction;
        f.inputs.featureFailed = failed;
        f.apply();
        // Exact list comparison: an extra panel fails as surely as a missing one or one out of
        // order.
        QCOMPARE(f.content.shownPanels(), panels);
        // The hero's overview card and its returns card follow the same flags.
        QCOMPARE(shownIn(f.content.hero(), QStringLiteral("financialOverviewCard")).size(), admin ? 0 : 1);
        // This card depends on the preconstruction flag alone, so the administrator row expects it
        // in the hero although it expects no preconstruction overview among the panels.
        QCOMPARE(shownIn(f.content.hero(), QStringLiteral("tenderReturnsCard")).size(), preconstruction ? 1 : 0);
        QCOMPARE(f.content.hero()->header()->subtitleLabel()->text(),
                 admin ? QStringLiteral("Immediate tender returns, upcoming starts, handovers and retention releases.")
                       : QStringLiteral("A current view of portfolio totals, tender returns, upcoming starts, "
                                        "handovers and retention releases."));
    }

    void storedPeriodFollowsTheWorkspace() {
        ContentFixture f;
        // Stored before the first apply, because the content takes up a workspace's period when
        // that workspace's id arrives. The dates here have no time part, while the content writes
        // them with one, so reading has to accept both forms.
        waitForTask(writeAppSetting(QStringLiteral("pellorin.dashboard.financial_period.v1.w-1"),
                                    R"({"start":"2026-04-01","end":"2026-06-30"})"));
        // "Inside" starts on 1 May, within April to June, and hands over on 1 September, after the
        // period ends: it counts although its whole span does not fit. The undated project drops
        // out while a period is set, which leaves 1 of 2.
        f.inputs.projects = {contentProject("Inside", ProjectStatus::active, QDate(2026, 5, 1), QDate(2026, 9, 1)),
                             contentProject("Undated", ProjectStatus::onHold)};
        f.apply();
        QVERIFY(f.content.period());
        QCOMPARE(f.content.period()->start, QDate(2026, 4, 1));
        QCOMPARE(f.content.view().periodProjects.size(), 1);
        f.content.setStatusFilter(ProjectStatus::active);

        // Nothing is stored for the second workspace, so the first one's period must not carry
        // over, while the status filter must. Two period projects are expected with the active
        // filter still on and one project on hold, so that list is not narrowed by status.
        f.inputs.workspaceId = QStringLiteral("w-2");
        f.apply();
        QVERIFY(!f.content.period());
        QCOMPARE(f.content.view().periodProjects.size(), 2);
        QCOMPARE(f.content.statusFilter(), std::optional<ProjectStatus>(ProjectStatus::active));

        // The same id again keeps what is set in memory; a new period is stored for that workspace.
        f.content.setFinancialPeriod(DashboardReportingPeriod{QDate(2026, 1, 1), QDate(2026, 1, 31)});
        f.apply();
        QCOMPARE(f.content.period()->end, QDate(2026, 1, 31));
        // Compared as text, so the order of the keys and the midnight time are part of the stored
        // form. A change to how the period is written shows up here.
        QCOMPARE(readAppSetting(QStringLiteral("pellorin.dashboard.financial_period.v1.w-2")),
                 std::optional<QString>(R"({"start":"2026-01-01T00:00:00.000","end":"2026-01-31T00:00:00.000"})"));
        // Clearing the period keeps an entry for the workspace: the expected optional holds a
        // string, so a setting that was removed altogether would not match.
        f.content.setFinancialPeriod(std::nullopt);
        QCOMPARE(readAppSetting(QStringLiteral("pellorin.dashboard.financial_period.v1.w-2")),
                 std::optional<QString>(QString()));
    }

    void periodIsPickedInTwoSteps() {
        ContentFixture f;
        f.apply();
        f.content.setFinancialPeriod(DashboardReportingPeriod{QDate(2026, 1, 1), QDate(2026, 1, 31)});
        QList<std::optional<QDate>> answers;
        QStringList asked;
        // Stands in for the dialog: it notes the button text, the date it opens on and the
        // earliest date, then gives the next queued answer. takeFirst needs a non-empty list, so
        // each pick must queue one answer for each step it reaches. The lambda is a coroutine
        // whose captures live in f.pickDate, so that must not be replaced while a pick is under
        // way.
        f.pickDate = [&](QWidget *, QDate initial, QDate first, QDate,
                         DatePickerOptions options) -> QCoro::Task<std::optional<QDate>> {
            asked << options.confirmText.value_or(QString()) + " " + initial.toString(Qt::ISODate) + " from " +
                         first.toString(Qt::ISODate);
            co_return answers.takeFirst();
        };

        // One answer for each step: a start of 1 March, then a cancelled end. The start must not
        // be stored by itself, or the period would be left with an end before its start.
        answers = {QDate(2026, 3, 1), std::nullopt};
        waitForTask(f.content.pickFinancialPeriod());
        QCOMPARE(f.content.period()->start, QDate(2026, 1, 1)); // a cancelled second step changes nothing
        QCOMPARE(f.content.period()->end, QDate(2026, 1, 31));
        // The end starts on the chosen start when the period's own end lies before it.
        QCOMPARE(asked,
                 (QStringList{"Select start 2026-01-01 from 2000-01-01", "Apply period 2026-03-01 from 2026-03-01"}));

        // Cancelling the first step ends the pick. The number of questions goes from 2 to 3, not
        // 4, so the end was never asked for.
        answers = {std::nullopt};
        waitForTask(f.content.pickFinancialPeriod());
        QCOMPARE(asked.size(), 3);

        // The period is still 1 to 31 January. Its end lies after the new start of 10 January, so
        // the second step opens on 31 January, with 10 January as the earliest date it allows.
        answers = {QDate(2026, 1, 10), QDate(2026, 1, 20)};
        waitForTask(f.content.pickFinancialPeriod());
        QCOMPARE(asked.last(), QStringLiteral("Apply period 2026-01-31 from 2026-01-10"));
        QCOMPARE(f.content.period()->start, QDate(2026, 1, 10));
        QCOMPARE(f.content.period()->end, QDate(2026, 1, 20));
    }

    void statusChipsFilterTheVisibleProjects() {
        ContentFixture f;
        // The names mix upper and lower case and are not given in order, so the result shows the
        // sorting: "C" comes before "b" as capitals sort first, where ignoring case or keeping the
        // given order would put "b" first.
        f.inputs.projects = {contentProject("b", ProjectStatus::active), contentProject("A", ProjectStatus::onHold),
                             contentProject("C", ProjectStatus::active)};
        f.apply();
        DashboardStatusFilterBar *bar = f.content.statusBar();
        QCOMPARE(bar->headline(), QStringLiteral("Showing all projects"));
        DashboardStatusChip *active = nullptr;
        // The chip is found by the status in its model, so the test does not depend on the order
        // of the chips or on their wording.
        for (DashboardStatusChip *chip : bar->chips()) {
            if (chip->model().status == ProjectStatus::active) {
                active = chip;
            }
        }
        QVERIFY(active);
        active->tap();
        QCOMPARE(f.content.statusFilter(), std::optional<ProjectStatus>(ProjectStatus::active));
        QStringList visible;
        for (const Project &project : f.content.view().visibleProjects) {
            visible << project.projectName;
        }
        QCOMPARE(visible, (QStringList{"C", "b"}));
        // The chip still counts all 3 projects while the filter shows 2. Its number describes what
        // choosing it would show, not what is visible now.
        QCOMPARE(f.content.statusBar()->chips().first()->text(), QStringLiteral("All projects 3"));
        f.content.statusBar()->chips().first()->tap();
        QVERIFY(!f.content.statusFilter());

        // A refresh that changes no count keeps the chips where they were painted; a new count
        // makes them again.
        const QPointer<DashboardStatusChip> first = f.content.statusBar()->chips().first();
        f.apply();
        QCOMPARE(f.content.statusBar()->chips().first(), first.data());
        f.inputs.projects << contentProject("D", ProjectStatus::active);
        f.apply();
        // The replaced chip may be deleted in a later turn of the event loop, so this waits for
        // the guarded pointer to become null instead of checking once.
        QTRY_VERIFY(!first);
        QCOMPARE(f.content.statusBar()->chips().first()->text(), QStringLiteral("All projects 4"));
    }

    void heroListsKeepTheirExpansion() {
        ContentFixture f;
        const QDate today = QDate::currentDate();
        // Starts fall 0, 3, 6 and 9 days from today. Three lines are shown and the fourth is
        // behind the link, hence "+1 more"; the first start, today itself, counts as upcoming.
        for (int i = 0; i < 4; ++i) {
            f.inputs.projects << contentProject(QStringLiteral("Start %1").arg(i), ProjectStatus::planned,
                                                today.addDays(i * 3));
        }
        f.apply();
        PortfolioHero *hero = f.content.hero();
        QWidget *starts = shownIn(hero, QStringLiteral("startsPanel")).value(0);
        QVERIFY(starts);
        QCOMPARE(shownIn(starts, QStringLiteral("portfolioDateLine")).size(), 3);
        QCOMPARE(toggleText(starts), QStringLiteral("+1 more in this period"));
        hero->toggle(PortfolioHero::List::starts);
        f.apply(); // new inputs keep the flag
        // Looked up again, since new inputs or a toggle can replace the panel and the earlier
        // pointer may then be to a widget on its way out.
        starts = shownIn(hero, QStringLiteral("startsPanel")).value(0);
        QCOMPARE(shownIn(starts, QStringLiteral("portfolioDateLine")).size(), 4);
        QCOMPARE(toggleText(starts), QStringLiteral("Show fewer projects"));

        // No period and nothing valued: unset figures and the full-portfolio line.
        QWidget *card = shownIn(hero, QStringLiteral("financialOverviewCard")).value(0);
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("periodLine"))->text(),
                 QStringLiteral("Full portfolio position · 4 projects. Select a financial year or any custom period."));
        // A metric is found by its object name, which ends in its label. A missing one gives an
        // empty text, so the comparison fails with a message where a null pointer would end the
        // run.
        const auto value = [card](const QString &label) {
            auto *metric = card->findChild<dashboard::PortfolioSummaryMetric *>(QStringLiteral("metric:") + label);
            return metric ? metric->valueText()->fullText() : QString();
        };
        // A missing agreed value reads "Not set", while variations with no entries add up to a
        // real zero. The two must stay apart, or a portfolio without values would look like one
        // worth nothing.
        QCOMPARE(value(QStringLiteral("Current agreed")), QStringLiteral("Not set"));
        QCOMPARE(value(QStringLiteral("Agreed variations")), QStringLiteral("GBP 0.00"));
        QCOMPARE(value(QStringLiteral("Pending variations · excluded")), QStringLiteral("GBP 0.00"));
    }

    // The hero's fixed texts and figures are shown whole at every width the app is tried at: card
    // titles wrap, and the overview's figures take fewer columns rather than cut a label or a value.
    // Only names from data (a project's, a tender's) may end in an ellipsis.
    void heroShowsWholeTitlesAndFigures_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("small window") << 860;
        QTest::newRow("laptop") << 1220;
        QTest::newRow("large") << 1560;
    }
    void heroShowsWholeTitlesAndFigures() {
        QFETCH(int, width);
        ContentFixture f;
        const QDate today = QDate::currentDate();
        f.inputs.maySeePreconstruction = true;
        f.inputs.tenders = {contentTender("Return", 3)};
        f.inputs.projects = {contentProject("Starter", ProjectStatus::planned, today.addDays(2)),
                             contentProject("Finisher", ProjectStatus::active, std::nullopt, today.addDays(5))};
        // The width is set before the inputs arrive, so the cards are first laid out at the size
        // under test.
        f.content.resize(width, 2400);
        f.apply();
        PortfolioHero *hero = f.content.hero();
        QVERIFY(!shownIn(hero, QStringLiteral("financialOverviewCard")).isEmpty());
        QStringList cut;
        const auto whole = [&] {
            // The check is polled, so failures from an earlier try are dropped and the message
            // lists only what was still cut at the last one.
            cut.clear();
            for (auto *label : shownIn<dashboard::ElidingLabel>(hero, QString())) {
                // An eliding label keeps its whole text apart from what it paints, so a difference
                // between the two means something was cut.
                if (label->objectName() != QLatin1String("lineName") && label->text() != label->fullText()) {
                    cut << label->fullText() + " shown as " + label->text();
                }
            }
            for (auto *title : shownIn<QLabel>(hero, QStringLiteral("cardTitle"))) {
                // The height test catches a title whose lines do not all fit at its present width.
                // The width test is for titles without wrapping, which would lose their end
                // instead.
                if (title->height() < title->heightForWidth(title->width()) ||
                    (!title->wordWrap() && title->width() < title->sizeHint().width())) {
                    cut << title->text() + " needs more room";
                }
            }
            return cut.isEmpty();
        };
        // Laying out can take several turns of the event loop, and choosing fewer columns may
        // start another pass. The wait runs the loop and tries again for up to two seconds before
        // the result counts.
        const bool settled = QTest::qWaitFor(whole, 2000);
        QVERIFY2(settled, qPrintable(cut.join("; ")));
    }

    void heroRemakesOnlyTheCardsThatChange() {
        ContentFixture f;
        const QDate today = QDate::currentDate();
        f.inputs.maySeePreconstruction = true;
        f.inputs.tenders = {contentTender("Return", 3)};
        f.inputs.projects = {contentProject("Starter", ProjectStatus::planned, today.addDays(2)),
                             contentProject("Finisher", ProjectStatus::active, std::nullopt, today.addDays(5))};
        f.apply();
        PortfolioHero *hero = f.content.hero();
        // Guarded pointers become null when their widget is deleted. With plain ones, a new card
        // placed at a freed address could pass for the old one.
        const auto card = [hero](const QString &name) { return QPointer<QWidget>(shownIn(hero, name).value(0)); };
        // Reads the whole names, not the painted ones, so a narrow panel that shortens a name does
        // not affect the comparison.
        const auto lineNames = [hero](const QString &panel) {
            QStringList names;
            for (auto *name :
                 shownIn<dashboard::ElidingLabel>(shownIn(hero, panel).value(0), QStringLiteral("lineName"))) {
                names << name->fullText();
            }
            return names;
        };
        // Taken before any change; the later steps compare the cards on screen with these three to
        // tell which were kept and which were made again.
        const QPointer<QWidget> returns = card(QStringLiteral("tenderReturnsCard"));
        const QPointer<QWidget> starts = card(QStringLiteral("startsPanel"));
        const QPointer<QWidget> handovers = card(QStringLiteral("handoversPanel"));
        QVERIFY(returns && starts && handovers);
        QCOMPARE(lineNames(QStringLiteral("startsPanel")), QStringList{"Starter"});

        // Only active projects: the starts list empties, the handovers and tender returns stay as they were.
        f.content.setStatusFilter(ProjectStatus::active);
        QCOMPARE(card(QStringLiteral("tenderReturnsCard")).data(), returns.data());
        QCOMPARE(card(QStringLiteral("handoversPanel")).data(), handovers.data());
        QVERIFY(card(QStringLiteral("startsPanel")).data() != starts.data());
        QVERIFY(lineNames(QStringLiteral("startsPanel")).isEmpty());
        // The emptied panel stays in the hero and holds a single "nothing due" widget in place of
        // its lines.
        QCOMPARE(shownIn(hero, QStringLiteral("startsPanel")).value(0)->findChildren<QWidget *>("nothingDue").size(),
                 1);
        QCOMPARE(shownIn<QLabel>(hero, QStringLiteral("periodLine")).value(0)->text(),
                 QStringLiteral("Full portfolio position · 1 project. Select a financial year or any custom period."));

        // A renamed project is shown by its new name, though the list still holds the same dates.
        f.inputs.projects[1].projectName = QStringLiteral("Finisher renamed");
        f.apply();
        QCOMPARE(lineNames(QStringLiteral("handoversPanel")), QStringList{"Finisher renamed"});
        QCOMPARE(card(QStringLiteral("tenderReturnsCard")).data(), returns.data());

        f.content.setStatusFilter(std::nullopt);
        QCOMPARE(lineNames(QStringLiteral("startsPanel")), QStringList{"Starter"});
    }

    // The page hands the content new inputs whenever one of its sources answers; only the panels
    // that read what changed are handed them again, and an answer that changes nothing they show
    // leaves every panel alone.
    void panelsAreHandedOnlyWhatChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("handed");
        // The panels expected to follow a change in the projects, their figures or the filter. The
        // names are in alphabetical order, as handed() returns them.
        const QStringList viewReaders{"controls", "insight", "portfolio", "profitability"};
        QTest::newRow("nothing") << "nothing" << QStringList{};
        QTest::newRow("equal tenders in a new list") << "same tenders" << QStringList{};
        QTest::newRow("account managers") << "names" << QStringList{"portfolio"};
        QTest::newRow("open leads") << "leads" << QStringList{"portfolio"};
        QTest::newRow("tenders") << "tenders" << QStringList{"portfolio"};
        // The loading flag reaches three panels and leaves profitability out, unlike a new feature
        // summary, which reaches all four.
        QTest::newRow("feature summary loaded") << "feature loading" << QStringList{"controls", "insight", "portfolio"};
        QTest::newRow("feature summary") << "feature" << viewReaders;
        QTest::newRow("commercial summary") << "commercial" << viewReaders;
        QTest::newRow("projects") << "projects" << viewReaders;
        QTest::newRow("status filter") << "status" << viewReaders;
        // What the member may do decides the panels: each shown one is handed its inputs.
        QTest::newRow("member") << "access" << QStringList{"controls", "period", "portfolio"};
    }
    void panelsAreHandedOnlyWhatChanged() {
        QFETCH(QString, change);
        QFETCH(QStringList, handed);
        CountingFixture f;
        f.content->setInputs(f.inputs);
        // Besides checking the first hand-over, this sets the counts back to zero. Without it the
        // final comparison would include the panels' first inputs. The period slot is absent
        // because the member is not an administrator.
        QCOMPARE(f.handed(), (QStringList{"controls", "insight", "portfolio", "profitability"}));
        // A copy, so each case differs from the first inputs in one thing. The "nothing" case
        // passes only if the remade action below does not count as a change.
        DashboardContentInputs next = f.inputs;
        // The page's actions are made again on every build.
        next.openProjectForm = [] {};
        if (change == QLatin1String("same tenders")) {
            // A new list built from the same values: it has to compare equal by content for no
            // panel to be handed it.
            next.tenders = {contentTender("Return", 3)};
        } else if (change == QLatin1String("names")) {
            // Keyed by project id, so "alpha" is the project named "Alpha".
            next.accountManagerNames = {{QStringLiteral("alpha"), QStringLiteral("Ann Manager")}};
        } else if (change == QLatin1String("leads")) {
            PotentialLeadSummary lead;
            lead.id = QStringLiteral("lead-1");
            lead.name = QStringLiteral("New lead");
            next.openLeads = {lead};
        } else if (change == QLatin1String("tenders")) {
            next.tenders = {contentTender("Return", 3), contentTender("Another", 8)};
        } else if (change == QLatin1String("feature loading")) {
            next.featureLoading = true;
        } else if (change == QLatin1String("feature")) {
            // Built from the same single default row as the first summary, yet the panels are
            // expected to be handed it: a newly made summary counts as a change even when its rows
            // do not differ, unlike the list of tenders.
            next.feature = DashboardFeatureSummary(QList<DashboardFeatureProjectRow>{{}});
        } else if (change == QLatin1String("commercial")) {
            next.commercial.summaries = {commercialSummaryOf(next.projects.first(), 2000)};
        } else if (change == QLatin1String("projects")) {
            next.projects = {contentProject("Alpha", ProjectStatus::active),
                             contentProject("Beta", ProjectStatus::planned)};
        } else if (change == QLatin1String("access")) {
            next.isCompanyAdmin = true;
        }
        // The filter is the content's own state and not one of its inputs, so it has a separate
        // way in and setInputs is not called for this case.
        if (change == QLatin1String("status")) {
            f.content->setStatusFilter(ProjectStatus::active);
        } else {
            f.content->setInputs(next);
        }
        QCOMPARE(f.handed(), handed);
    }

    void overviewKeepsShowAllDue() {
        ContentFixture f;
        f.inputs.maySeePreconstruction = true;
        // Due in 0, 2, 9 and 14 days, so four returns fall in the period, the fourteenth day
        // included; three are shown and one is behind the link. The return two days late is in
        // neither number and is counted under the overdue heading.
        f.inputs.tenders = {contentTender("One", 0), contentTender("Two", 2), contentTender("Three", 9),
                            contentTender("Four", 14), contentTender("Late", -2)};
        f.apply();
        PreconstructionOverviewPanel *overview = f.content.overview();
        QCOMPARE(shownIn(overview, QStringLiteral("tenderDueRow")).size(), 3);
        QWidget *due = shownIn(overview, QStringLiteral("returnsDueCard")).value(0);
        QCOMPARE(toggleText(due), QStringLiteral("+1 more in this period"));
        overview->toggleShowAllDue();
        // The same inputs again: the choice to show all belongs to the panel and must survive
        // them. The card is then looked up anew, while the panel's own pointer is kept.
        f.apply();
        QCOMPARE(shownIn(overview, QStringLiteral("tenderDueRow")).size(), 4);
        due = shownIn(overview, QStringLiteral("returnsDueCard")).value(0);
        QCOMPARE(toggleText(due), QStringLiteral("Show fewer tenders"));
        QCOMPARE(shownIn<QLabel>(overview, QStringLiteral("overdueHeading")).value(0)->text(),
                 QStringLiteral("1 overdue tender return need attention"));
        QCOMPARE(shownIn<QLabel>(overview, QStringLiteral("dueText")).value(0)->text(), QStringLiteral("Due today"));
    }

    void administratorsSeeThePerformanceSummary() {
        ContentFixture f;
        f.inputs.isCompanyAdmin = true;
        f.apply();
        QCOMPARE(f.content.performance()->periodLine(), QStringLiteral("Full portfolio"));
        // No apply follows: setting the period has to reach the panel by itself.
        f.content.setFinancialPeriod(DashboardReportingPeriod{QDate(2026, 4, 1), QDate(2027, 3, 31)});
        QCOMPARE(f.content.performance()->periodLine(), QStringLiteral("1 Apr 2026 – 31 Mar 2027"));
    }

    // New tenders update the summary's tiles in place; only a tile whose colour and symbol change
    // (the overdue returns, once a return falls overdue) is made again.
    void performanceTilesTakeNewFiguresInPlace() {
        ContentFixture f;
        f.inputs.isCompanyAdmin = true;
        f.inputs.maySeePreconstruction = true;
        f.inputs.tenders = {contentTender("Return", 3)};
        f.apply();
        AdminPortfolioPerformanceSummary *summary = f.content.performance();
        const auto tile = [summary](const QString &label) {
            return QPointer<PortfolioSummaryMetric>(
                summary->findChild<PortfolioSummaryMetric *>(QStringLiteral("metric:") + label));
        };
        // Finds the tile afresh on each call, so it reads the current one even after a tile has
        // been replaced.
        const auto value = [&tile](const QString &label) { return tile(label)->valueText()->fullText(); };
        const QPointer<PortfolioSummaryMetric> tendered = tile(QStringLiteral("Actual tender value"));
        const QPointer<PortfolioSummaryMetric> overdue = tile(QStringLiteral("Overdue tender returns"));
        QVERIFY(tendered && overdue);
        // The widgets themselves, in order. An equal list later means that none inside the summary
        // was added, removed or replaced.
        const QList<QWidget *> built = summary->findChildren<QWidget *>();

        f.inputs.tenders = {contentTender("Return", 3), contentTender("Another", 8)};
        // Only the second tender gets a value, so the total becomes 2,500 with the first adding
        // nothing.
        f.inputs.tenders[1].value = 2500;
        f.apply();
        // Lets queued additions and removals happen first; compared at once, the list could look
        // unchanged while a replacement was still waiting.
        testing::runQueuedWork();
        QCOMPARE(summary->findChildren<QWidget *>(), built);
        QCOMPARE(value(QStringLiteral("Actual tender value")), QStringLiteral("GBP 2,500.00"));
        QCOMPARE(value(QStringLiteral("Overdue tender returns")), QStringLiteral("0"));

        // One late return takes the overdue count from 0 to 1, the step that changes the tile's
        // colour and symbol. A change in the figure alone would leave the tile in place.
        f.inputs.tenders << contentTender("Late", -2);
        f.apply();
        testing::runQueuedWork();
        QCOMPARE(tile(QStringLiteral("Actual tender value")).data(), tendered.data());
        QTRY_VERIFY(!overdue);
        QCOMPARE(value(QStringLiteral("Overdue tender returns")), QStringLiteral("1"));
        // The new tile took the old one's place and was not added beside it, so there are still
        // four.
        QCOMPARE(summary->tiles()->findChildren<PortfolioSummaryMetric *>().size(), 4);
    }

    // The cards come once the data does, into a dashboard already on screen, and are restyled there:
    // their pills keep the sheet's padding, the same room as a pill styled once. Last: it puts the
    // app's own style in place.
    void cardPillsArriveStyled() {
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        ContentFixture f;
        f.inputs.maySeePreconstruction = true;
        f.inputs.tenders = {contentTender("Return", 3)};
        f.apply();
        const QList<Pill *> pills = shownIn<Pill>(f.content.hero(), QStringLiteral("cardBadge"));
        QCOMPARE(pills.size(), 4);
        for (Pill *pill : pills) {
            // The reference pill is in its layout before the window is first shown, so it is
            // styled once. The window is on the stack and owns the layout and the pill, which go
            // with it at the end of each round.
            QWidget laidOutBefore;
            auto *row = new QHBoxLayout(&laidOutBefore);
            auto *reference = new Pill(pill->text(), QStringLiteral("accent"));
            row->addWidget(reference);
            laidOutBefore.show();
            // The pill has its final size only once the window has been shown and laid out;
            // measured earlier, the comparison would be with a provisional size.
            QVERIFY(QTest::qWaitForWindowExposed(&laidOutBefore));
            // A pill may be larger than the reference, since the card's layout can stretch it.
            // Only a smaller one fails, as it has lost padding.
            QVERIFY2(pill->width() >= reference->width() && pill->height() >= reference->height(),
                     qPrintable(QStringLiteral("%1 is %2x%3, styled it needs %4x%5")
                                    .arg(pill->text())
                                    .arg(pill->width())
                                    .arg(pill->height())
                                    .arg(reference->width())
                                    .arg(reference->height())));
        }
    }
};

} // namespace

// The include below brings in the meta-object code for the Q_OBJECT class above. It has to follow
// the class, because that code needs the full definition.
PELLORIN_TEST_MAIN(TestDashboardContent)
#include "test_dashboard_content.moc"
