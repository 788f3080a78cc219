// The portfolio performance page over the app's composition, its data and report builder replaced by
// fakes: who may see it, what it shows while loading, the period it opens on and the two pickers,
// the planning basis, the report hand-over (everything passed, the button held while it runs, a
// failure said and the button freed again) and "Retry" after a failed load.

#include "features/reports/presentation/portfolio_performance_page/portfolio_performance_page.h"

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/values/en_gb_format.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_pieces.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"
#include "features/reports/presentation/portfolio_performance_page/report_planning_basis_dialog.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <utility>

#include "composed_app.h"
#include "portfolio_fixtures.h"
#include "test_registry.h"

// Needed so that these types can be used as test data columns. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<pellorin::WorkspaceMember>)
Q_DECLARE_METATYPE(QList<std::optional<QDate>>)

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;
using namespace pellorin::portfoliotesting;
using namespace std::chrono_literals;

namespace {

// What the page passed to the date picker on one opening: the date it starts on, the range it
// allows and its two texts.
struct PickerAsk {
    QDate initial;
    QDate first;
    QDate last;
    QString help;
    QString confirm;
};

// What one report request carried. Tenders and options are kept whole for comparison, while leads
// and projects are kept as counts.
struct ShareCall {
    QList<PreconstructionTenderSummary> tenders;
    PreconstructionReportOptions options;
    int leads = 0;
    int projects = 0;
};

// The hour is far longer than a test waits, so in practice the member stays undecided and the page
// can be examined in that state.
QCoro::Task<std::optional<WorkspaceMember>> ppNeverMember() {
    co_await QCoro::sleepFor(1h);
    co_return std::nullopt;
}

// The fields below steer the fakes and record what they were asked. The fakes read them through
// `this` at the moment they are called, so a test may change an answer after the page is open.
class TestPortfolioPerformancePage : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposedHost> host;
    // Empty stands for a user without a membership, which is a finished answer and differs from
    // `memberWaits`, where no answer has come yet.
    std::optional<WorkspaceMember> member;
    // Looked at when the member provider runs, so clearing it does not release a page that is
    // already waiting; loadingTexts opens a new page for that reason.
    bool memberWaits = false;
    bool dataWaits = false;
    QStringList loadFailures; // one per load, "" for a load that succeeds
    // Counts every attempt, including those that fail, so a test can prove that a change of period
    // or targets did not read the data again.
    int loads = 0;
    PortfolioPerformanceData data;
    // Used from the front, one per picker opened. An empty optional means the user cancelled, and
    // so does a list that has run out.
    QList<std::optional<QDate>> pickerAnswers;
    QList<PickerAsk> pickerAsks;
    QList<ShareCall> shares;
    QString shareFailure;

    QCoro::Task<PortfolioPerformanceData> loadData(QString workspaceId) {
        ++loads;
        // A wrong id turns into a failed load, so tests that wait for the review also check that
        // the active workspace's id reached the provider.
        if (workspaceId != QLatin1String("w-portfolio")) {
            throw AppError(QStringLiteral("wrong workspace ") + workspaceId);
        }
        if (dataWaits) {
            co_await QCoro::sleepFor(1h);
        }
        // Takes one entry per load. With a single message in the list, the first load fails and
        // the second finds the list empty and succeeds.
        const QString failure = loadFailures.isEmpty() ? QString() : loadFailures.takeFirst();
        if (!failure.isEmpty()) {
            throw AppError(failure);
        }
        // Returns a copy, so the test can still compare its own `data` with what the page passed
        // on.
        co_return PortfolioPerformanceData(data);
    }

    QCoro::Task<> share(QList<PreconstructionTenderSummary> tenders, PreconstructionReportOptions options, int leads,
                        int projects) {
        // Recorded before the pause, so a test can see the call while the page is still busy with
        // it.
        shares << ShareCall{tenders, options, leads, projects};
        // Keeps the report running long enough for the held button to be observed; a failure is
        // thrown after the pause as well.
        co_await QCoro::sleepFor(30ms);
        if (!shareFailure.isEmpty()) {
            throw AppError(shareFailure);
        }
    }

    QCoro::Task<std::optional<QDate>> answerPicker() {
        co_return pickerAnswers.isEmpty() ? std::nullopt : pickerAnswers.takeFirst();
    }

    // Every override is in place before the page is created, so the page never meets the real
    // providers. A second call destroys the previous host together with its page, so an earlier
    // page pointer must not be used afterwards.
    PortfolioPerformancePage *openPage(QDate today = QDate(2026, 6, 1)) {
        host = std::make_unique<ComposedHost>();
        state::ProviderContainer &container = host->container();
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           // The lambda passes on a task made by another function
                                           // and is not a coroutine itself, so no suspended frame
                                           // depends on the lambda's captures.
                                           if (memberWaits) {
                                               return ppNeverMember();
                                           }
                                           return memberNow();
                                       }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>(
                [](state::Ref &) -> QCoro::Task<std::optional<Workspace>> { return workspaceNow(); }));
        container.overrideFamily(
            portfolioPerformanceDataProvider,
            state::FutureProviderFamily<PortfolioPerformanceData, QString>(
                [this](state::Ref &, QString id) { return loadData(std::move(id)); }, state::Lifetime::AutoDispose));
        // The save location chooser is ignored, so no dialog opens and no file is written.
        container.overrideProvider(
            portfolioReportShareProvider, state::Provider<PortfolioReportShare>([this](state::Ref &) {
                return PortfolioReportShare([this](SaveLocationChooser, QList<PreconstructionTenderSummary> tenders,
                                                   PreconstructionReportOptions options,
                                                   QList<PortfolioLeadReportSummary> leads,
                                                   QList<PortfolioProjectReportSummary> projects) {
                    return share(std::move(tenders), std::move(options), int(leads.size()), int(projects.size()));
                });
            }));
        auto *page = new PortfolioPerformancePage(today, host->window());
        // Replaces the picker dialog: the request is noted and the prepared answer comes back at
        // once. A text the page left out is recorded as an empty string.
        page->setDatePicker([this](QWidget *, QDate initial, QDate first, QDate last, DatePickerOptions options) {
            pickerAsks << PickerAsk{initial, first, last, options.helpText.value_or(QString()),
                                    options.confirmText.value_or(QString())};
            return answerPicker();
        });
        host->window()->resize(1280, 900);
        page->resize(1280, 900);
        // The window must be shown, because isVisible() is false for a widget whose window is
        // hidden and mouse clicks need a laid-out target.
        host->window()->show();
        return page;
    }

    QCoro::Task<std::optional<WorkspaceMember>> memberNow() { co_return std::as_const(member); }
    // The id is the one loadData insists on, so the two have to be changed together.
    static QCoro::Task<std::optional<Workspace>> workspaceNow() {
        Workspace workspace;
        workspace.id = QStringLiteral("w-portfolio");
        workspace.name = QStringLiteral("Portfolio Ltd");
        co_return workspace;
    }

    static WorkspaceMember memberWith(CompanyRole role) {
        WorkspaceMember value;
        value.companyRole = role;
        return value;
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

private Q_SLOTS:
    // Runs before each test and each data row. The default is an administrator with an empty
    // portfolio and loads that succeed, and a test changes only what it is about.
    void init() {
        member = memberWith(CompanyRole::companyAdmin);
        memberWaits = false;
        dataWaits = false;
        loadFailures.clear();
        loads = 0;
        data = PortfolioPerformanceData();
        pickerAnswers.clear();
        pickerAsks.clear();
        shares.clear();
        shareFailure.clear();
    }
    // Destroys the page and its container after each test, while the fields that the fakes capture
    // still exist.
    void cleanup() { host.reset(); }

    void gate_data() {
        QTest::addColumn<std::optional<WorkspaceMember>>("who");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a company administrator") << std::optional(memberWith(CompanyRole::companyAdmin)) << "review";
        QTest::newRow("a manager") << std::optional(memberWith(CompanyRole::manager)) << "restricted";
        // A missing membership is treated like an insufficient role and gets the restricted page.
        QTest::newRow("no member") << std::optional<WorkspaceMember>() << "restricted";
    }
    void gate() {
        QFETCH(std::optional<WorkspaceMember>, who);
        QFETCH(QString, shown);
        member = who;
        PortfolioPerformancePage *page = openPage();
        // The body is polled for, because the member arrives through a task and the page may need
        // the event loop to turn first.
        QTRY_COMPARE(page->shownBody(), shown);
        if (shown == QLatin1String("restricted")) {
            QCOMPARE(page->subtitle(), QStringLiteral("Company-wide management reporting."));
            QCOMPARE(page->restrictedText()->text(),
                     QStringLiteral("Portfolio Performance is available to company administrators only."));
            QVERIFY(page->restrictedDashboardButton()->isVisible());
            QVERIFY(!page->generateButton()->isVisible());
            QVERIFY(!page->settingsButton()->isVisible());
            QVERIFY(page->shownShell()->findChildren<PortfolioReviewView *>().isEmpty());
            // Hiding the review is not enough: without the right role the portfolio data must not
            // even be requested.
            QCOMPARE(loads, 0);
        } else {
            QVERIFY(page->generateButton()->isVisible());
            QVERIFY(page->generateButton()->isEnabled());
            QCOMPARE(loads, 1);
        }
    }

    void loadingTexts() {
        memberWaits = true;
        PortfolioPerformancePage *page = openPage();
        // Checked without polling, since the waiting body has to be there as soon as the page
        // opens.
        QCOMPARE(page->shownBody(), QStringLiteral("waiting"));
        QCOMPARE(page->subtitle(), QStringLiteral("Preparing the company reporting workspace."));
        QVERIFY(!page->generateButton()->isVisible());

        // With the member known and the data held back, the second page gets past the access check
        // and stops at the next stage.
        memberWaits = false;
        dataWaits = true;
        page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("loading"));
        QCOMPARE(page->subtitle(),
                 QStringLiteral("Leads, tenders, delivery and commercial performance in one reconciled view."));
        QVERIFY(page->generateButton()->isVisible());
        // The button already shows at this stage but stays disabled, as there is no data to build
        // a report from.
        QVERIFY(!page->generateButton()->isEnabled());
    }

    void opensOnTheYearToDate() {
        // Today's date is passed in, so the expected period is fixed: 15 December 2026 gives 1
        // January to 15 December 2026, whatever day the test runs.
        PortfolioPerformancePage *page = openPage(QDate(2026, 12, 15));
        QCOMPARE(page->period(), (ReportPeriod{QDate(2026, 1, 1), QDate(2026, 12, 15)}));
        QCOMPARE(writtenText(page->periodButton()),
                 QStringLiteral("1 Jan 26 ") + QChar(0x2013) + QStringLiteral(" 15 Dec 26"));
        QCOMPARE(page->targets(), PlanningTargets());
    }

    void periodFlow_data() {
        QTest::addColumn<QList<std::optional<QDate>>>("answers");
        QTest::addColumn<ReportPeriod>("period");
        // The date the end picker should open on. It is left null in the row where that picker
        // never opens.
        QTest::addColumn<QDate>("endInitial");
        const ReportPeriod opening{QDate(2026, 1, 1), QDate(2026, 6, 1)};
        const std::optional<QDate> none;
        // The chosen start of 1 March lies before the current end of 1 June, so the end picker
        // opens on that current end.
        QTest::newRow("both chosen") << QList<std::optional<QDate>>{QDate(2026, 3, 1), QDate(2026, 3, 31)}
                                     << ReportPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)} << QDate(2026, 6, 1);
        // A start of 1 August is later than the current end of 1 June, which would lie outside the
        // range the end picker allows, so it opens on 1 August instead.
        QTest::newRow("a start after the end opens the end picker there")
            << QList<std::optional<QDate>>{QDate(2026, 8, 1), QDate(2026, 9, 30)}
            << ReportPeriod{QDate(2026, 8, 1), QDate(2026, 9, 30)} << QDate(2026, 8, 1);
        // The start already chosen is dropped too: the period changes only when both pickers are
        // answered, so it never mixes a new start with an old end.
        QTest::newRow("the end picker cancelled keeps the whole period")
            << QList<std::optional<QDate>>{QDate(2026, 8, 1), none} << opening << QDate(2026, 8, 1);
        QTest::newRow("the start picker cancelled") << QList<std::optional<QDate>>{none} << opening << QDate();
    }
    void periodFlow() {
        QFETCH(QList<std::optional<QDate>>, answers);
        QFETCH(ReportPeriod, period);
        QFETCH(QDate, endInitial);
        PortfolioPerformancePage *page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("review"));
        pickerAnswers = answers;
        click(page->periodButton());
        // There must be as many openings as answers, so a cancelled start picker must not be
        // followed by an end picker.
        QTRY_COMPARE(pickerAsks.size(), answers.size());
        const PickerAsk &start = pickerAsks.first();
        QCOMPARE(start.initial, QDate(2026, 1, 1));
        QCOMPARE(start.first, QDate(2020, 1, 1));
        QCOMPARE(start.last, QDate(2100, 1, 1));
        QCOMPARE(start.help, QStringLiteral("Select reporting period start date"));
        QCOMPARE(start.confirm, QStringLiteral("Select start"));
        if (pickerAsks.size() > 1) {
            const PickerAsk &end = pickerAsks.at(1);
            QCOMPARE(end.initial, endInitial);
            // The end picker does not allow a date before the chosen start. Reading the first
            // answer is valid here because a second picker opens only after a start was given.
            QCOMPARE(end.first, *answers.first());
            QCOMPARE(end.help, QStringLiteral("Select reporting period end date"));
            QCOMPARE(end.confirm, QStringLiteral("Apply period"));
        }
        QCOMPARE(page->period(), period);
        // The review is drawn again for the period; the data is not read again.
        const QString subtitleText = formatDatePattern(period.start, u"d MMMM yyyy") + QStringLiteral(" to ") +
                                     formatDatePattern(period.end, u"d MMMM yyyy");
        // Waits for the review to have labels again, as the redraw may finish after the period has
        // changed.
        QTRY_VERIFY(page->review() && !page->review()->findChildren<QLabel *>().isEmpty());
        QStringList labels;
        for (const QLabel *label : page->review()->sections().first()->findChildren<QLabel *>()) {
            labels << label->text();
        }
        // On failure the labels found are printed, so a changed wording can be told from a missing
        // line.
        QVERIFY2(labels.contains(subtitleText), qPrintable(labels.join(" | ")));
        QCOMPARE(loads, 1);
    }

    void planningBasisFromTheHeader() {
        PortfolioPerformancePage *page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("review"));
        click(page->settingsButton());
        ReportPlanningBasisDialog *dialog = nullptr;
        // The lookup sits inside the polled condition, so it is repeated until the dialog exists
        // and is visible.
        QTRY_VERIFY((dialog = page->findChild<ReportPlanningBasisDialog *>()) && dialog->isVisible());
        dialog->marginField()->setText("22.5");
        click(dialog->applyButton());
        // Only the margin was edited, so it becomes 22.5 while the turnover target keeps its
        // default of 26,000,000.
        QTRY_COMPARE(page->targets().grossMarginPercent, 22.5);
        QCOMPARE(page->targets().turnoverTarget, 26'000'000.0);
        // New targets change how the data is shown, not the data, so there is still just the first
        // load.
        QCOMPARE(loads, 1);
    }

    // One tender falls in March 2026 and the other in 2024, so the period chosen below covers only
    // the first, yet both must be handed over.
    void generate() {
        data.tenders = {tenderOf(100, "won", localAt(QDate(2026, 3, 4))),
                        tenderOf(200, "open", localAt(QDate(2024, 1, 1)))};
        data.leads = {leadOf("Lead", 10)};
        data.projects = {projectOf("Active", 5)};
        PortfolioPerformancePage *page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("review"));
        // A period other than the opening one shows that the options carry the user's choice and
        // not the year to date.
        pickerAnswers = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        click(page->periodButton());
        QTRY_COMPARE(page->period().end, QDate(2026, 3, 31));

        click(page->generateButton());
        QTRY_COMPARE(shares.size(), 1);
        // The share has been recorded but is still in its pause, so this is the moment when the
        // button must be held.
        QVERIFY(page->isGenerating());
        QVERIFY(!page->generateButton()->isEnabled());
        QCOMPARE(writtenText(page->generateButton()), QStringLiteral("Building report…"));
        // Calls the button's click slot directly while it is held. The count of one share checked
        // further down shows that this started no second report.
        QMetaObject::invokeMethod(page->generateButton(), "click");
        QTRY_VERIFY(!page->isGenerating());
        QVERIFY(page->generateButton()->isEnabled());
        QCOMPARE(writtenText(page->generateButton()), QStringLiteral("Generate report"));
        QCOMPARE(shares.size(), 1);

        const ShareCall &call = shares.first();
        QCOMPARE(call.tenders, data.tenders); // every tender: the report applies the period itself
        QCOMPARE(call.leads, 1);
        QCOMPARE(call.projects, 1);
        // The options hold date-times, and only their date part is compared here.
        QCOMPARE(call.options.periodStart.date(), QDate(2026, 3, 1));
        QCOMPARE(call.options.periodEnd.date(), QDate(2026, 3, 31));
        QCOMPARE(call.options.turnoverTarget, 26'000'000.0);
        QCOMPARE(call.options.targetMarginPercent, 19.0);
        QCOMPARE(call.options.monthlySharePercents, PlanningTargets().monthlyPhasing);
        // Read from the container the page uses, so the expectation follows the provider's value
        // instead of a name written into the test.
        QCOMPARE(call.options.companyName, host->container().read(programmeTitleDefaultsProvider).companyName);
        // The file name is derived from the chosen period, so 1 to 31 March 2026 must appear in it
        // as two ISO dates.
        QCOMPARE(PreconstructionReportPdfService::shareFileName(call.options),
                 QStringLiteral("portfolio-performance-2026-03-01-to-2026-03-31.pdf"));
    }

    void generateFailure() {
        shareFailure = QStringLiteral("The disk is full.");
        PortfolioPerformancePage *page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("review"));
        click(page->generateButton());
        QTRY_VERIFY(TransientMessage::current(page));
        // The page puts its own sentence in front of the error's text, so the user learns both
        // what failed and why.
        QCOMPARE(TransientMessage::current(page)->text(),
                 QStringLiteral("The report could not be created. The disk is full."));
        QVERIFY(page->generateButton()->isEnabled());
        QCOMPARE(page->shownBody(), QStringLiteral("review"));
        // The same page is used again without the failure: a second recorded share proves that the
        // button works again and does not merely look enabled.
        shareFailure.clear();
        click(page->generateButton());
        QTRY_COMPARE(shares.size(), 2);
        // Waits for the report to finish, so that cleanup does not destroy the page while it is
        // still running.
        QTRY_VERIFY(!page->isGenerating());
    }

    void retryAfterAFailedLoad() {
        // One message for one load: the first attempt takes it, and the load started by "Retry"
        // succeeds.
        loadFailures = {QStringLiteral("The server went away.")};
        PortfolioPerformancePage *page = openPage();
        QTRY_COMPARE(page->shownBody(), QStringLiteral("error"));
        QCOMPARE(page->errorText()->text(),
                 QStringLiteral("Portfolio data could not be loaded. The server went away."));
        QVERIFY(!page->generateButton()->isEnabled());
        click(page->retryButton());
        QTRY_COMPARE(page->shownBody(), QStringLiteral("review"));
        // Retry must cause a fresh read, so the count goes from one to two, and the report button
        // is enabled once the data is there.
        QCOMPARE(loads, 2);
        QVERIFY(page->generateButton()->isEnabled());
    }
};

} // namespace

// As the class is defined in this .cpp, its moc output has to be included here, after the
// definition.
PELLORIN_TEST_MAIN(TestPortfolioPerformancePage)
#include "test_portfolio_performance_page.moc"
