// The financial period panel: its heading, actions and figures with and without a period, where the
// actions stand at each width, and the outcome messages of the Excel and PDF exports.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "features/dashboard/presentation/financial_period_panel.h"
#include "features/dashboard/presentation/money_section_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include <QFile>
#include <QTemporaryDir>

#include "composed_app.h"
#include "state/provider_scope.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

PeriodCommercialRow periodPanelRow(const QString &name, double contract, std::optional<double> cvrCost) {
    Project project;
    project.id = QStringLiteral("id-") + name;
    project.projectName = name;
    project.projectStartDate = QDate(2026, 3, 1);
    project.proposedHandoverDate = QDate(2026, 3, 31);
    CommercialStatementSummary summary;
    summary.contractSum = contract;
    summary.approvedMovement = 500;
    summary.pendingMovement = 0;
    summary.cvrForecastCost = cvrCost;
    if (cvrCost) {
        summary.cvrSections = {{"labour", "Labour", *cvrCost / 2, *cvrCost / 2, *cvrCost}};
    }
    return dashboard::periodCommercialRow(project, summary, std::nullopt);
}

// Matches the dates of periodPanelRow exactly, so the rows are live for the whole period and their
// amounts are the same with or without it.
DashboardReportingPeriod panelMarch() { return DashboardReportingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)}; }

// Tiles come back in child order, which the tests expect to be income, outgoings, profit, margin.
// Reordering the tiles changes these lists.
QStringList headlineValues(const QWidget *panel) {
    QStringList values;
    for (const FinancialHeadlineTile *tile : panel->findChildren<FinancialHeadlineTile *>()) {
        values << tile->value();
    }
    return values;
}

// No message yields an empty string, which lets a test expect "" for an export that ends silently.
QString panelMessage(QWidget *panel) {
    const TransientMessage *message = TransientMessage::current(panel);
    return message ? message->text() : QString();
}

// Export sources that read nothing from a backend; the workbook build fails when asked to.
FinancialPeriodExportSources panelSources(bool failingBuild) {
    FinancialPeriodExportSources sources;
    sources.storedDefaults = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    sources.accountManagers = [](QString) -> QCoro::Task<QMap<QString, QString>> { co_return {}; };
    if (failingBuild) {
        sources.buildWorkbook = [](DashboardFinancialPeriodXlsxData) -> QCoro::Task<QByteArray> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // The error is then kept in the task and surfaces when the task is awaited; without it
            // the call itself would throw.
            throw AppError(QStringLiteral("The disk is full."));
            co_return QByteArray();
        };
    } else {
        // The real builder is used here, so the successful case goes through actual workbook
        // creation.
        sources.buildWorkbook = buildDashboardFinancialPeriodXlsxInBackground;
    }
    return sources;
}

// Records the texts set on the one-line labels under a widget from its creation on.
class TextSetCounter : public QObject {
public:
    // Only labels that exist now are watched, so the counter has to be created after the first
    // setPeriod, and a label added later would go unnoticed.
    explicit TextSetCounter(QWidget *root) {
        for (ElidingLabel *label : root->findChildren<ElidingLabel *>()) {
            label->installEventFilter(this);
        }
    }
    // Hands over the recorded texts and empties the list, so each check sees only what was set
    // since the previous one.
    QStringList take() { return std::exchange(m_set, {}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTipChange) {
            // The cast holds because the constructor installs this filter on ElidingLabel objects
            // alone; installing it on another widget type would break it.
            m_set << static_cast<ElidingLabel *>(watched)->fullText();
        }
        // Passing the event on to the base class leaves it unfiltered, so the labels behave as
        // they would without the counter.
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_set;
};

class TestFinancialPeriodPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void withoutAPeriodTheExportsWaitForOne() {
        FinancialPeriodPanel panel;
        panel.setPeriod(std::nullopt, {periodPanelRow("Alpha", 1000, 800), periodPanelRow("Beta", 2000, std::nullopt)},
                        QStringLiteral("w-1"), {}, {});
        QCOMPARE(panel.periodLine(), QStringLiteral("Full portfolio · all dates · 2 projects shown"));
        QVERIFY(!panel.pdfButton()->isEnabled());
        QCOMPARE(panel.pdfButton()->toolTip(), QStringLiteral("Select a reporting period before creating the PDF."));
        QVERIFY(!panel.excelButton()->isEnabled());
        QCOMPARE(panel.excelButton()->toolTip(),
                 QStringLiteral("Select a reporting period before creating the Excel report."));
        QVERIFY(panel.breakdownButton()->isEnabled());
        // The accessor gives null while no period is set. The widget list stays the same when a
        // period arrives, as newRowsUpdateThePanelInPlace checks, so null does not mean the button
        // has yet to be built.
        QVERIFY(!panel.clearButton());
        QCOMPARE(panel.pickButton()->text(), QStringLiteral("Select reporting period"));
        QVERIFY(!panel.noteShown());
        QCOMPARE(panel.coverageLine(),
                 QStringLiteral("CVR coverage: 1 of 2 projects. Forecast costs, profit and margin "
                                "cover projects with a saved CVR."));
        // Income 4,000 with the agreed variations; CVR income 1,500 less 800 of outgoings.
        QCOMPARE(headlineValues(&panel), QStringList({"GBP 4,000.00", "GBP 800.00", "GBP 700.00", "46.7%"}));
    }

    void withAPeriodOneProjectWithoutCvr() {
        int cleared = 0;
        int picked = 0;
        FinancialPeriodPanel panel;
        // The pick callback comes before the clear callback. Each has its own counter, so swapped
        // wiring would need both buttons clicked to go unnoticed; the clicks below are therefore
        // best kept together with both counts.
        panel.setPeriod(
            panelMarch(), {periodPanelRow("Alpha", 1000, std::nullopt)}, QStringLiteral("w-1"), [&picked] { ++picked; },
            [&cleared] { ++cleared; });
        QCOMPARE(panel.periodLine(), QStringLiteral("1 Mar 2026 – 31 Mar 2026 · 1 project shown"));
        QVERIFY(panel.pdfButton()->isEnabled());
        QCOMPARE(panel.pdfButton()->toolTip(), QStringLiteral("Create a branded PDF of this financial period."));
        QCOMPARE(panel.excelButton()->toolTip(),
                 QStringLiteral("Download a branded Excel report for this financial period."));
        QCOMPARE(panel.pickButton()->text(), QStringLiteral("Change reporting period"));
        QVERIFY(panel.noteShown());
        QVERIFY(panel.clearButton());
        panel.clearButton()->click();
        panel.pickButton()->click();
        QCOMPARE(cleared, 1);
        QCOMPARE(picked, 1);
        QVERIFY(panel.coverageLine().startsWith("CVR coverage: 0 of 1 projects. "));
        // Income is 1,000 + 500. Without any CVR, outgoings and profit read "Not set" instead of a
        // zero amount, while the margin still shows 0.0%.
        QCOMPARE(headlineValues(&panel), QStringList({"GBP 1,500.00", "Not set", "Not set", "0.0%"}));
        const QList<FinancialOutgoingsTable *> tables = panel.findChildren<FinancialOutgoingsTable *>();
        // The outgoings table stays in the panel even with nothing to list and reports itself
        // empty.
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables.first()->empty());
    }

    // Each answer of the summaries hands the panel new rows: its widgets stay, and only the texts that
    // changed are set (a set text tells its label of a new tooltip, counted here).
    void newRowsUpdateThePanelInPlace() {
        FinancialPeriodPanel panel;
        const QList<PeriodCommercialRow> rows{periodPanelRow("Alpha", 1000, 800),
                                              periodPanelRow("Beta", 2000, std::nullopt)};
        panel.setPeriod(std::nullopt, rows, QStringLiteral("w-1"), {}, {});
        // The pointers are kept for comparison, so replacing, adding or removing a single widget
        // in a later setPeriod makes the lists differ.
        const QList<QWidget *> built = panel.findChildren<QWidget *>();
        TextSetCounter counter(&panel);

        panel.setPeriod(std::nullopt, rows, QStringLiteral("w-1"), {}, {});
        QCOMPARE(panel.findChildren<QWidget *>(), built);
        // Equal rows must set no text at all, not even the same one again, because setting a
        // tooltip sends its event whether or not the text differs.
        QCOMPARE(counter.take(), QStringList());

        // Beta, without a CVR, grows by 1,000: the income figures move, the CVR figures do not.
        const QList<PeriodCommercialRow> grown{rows.at(0), periodPanelRow("Beta", 3000, std::nullopt)};
        panel.setPeriod(std::nullopt, grown, QStringLiteral("w-1"), {}, {});
        QCOMPARE(panel.findChildren<QWidget *>(), built);
        // Income becomes 1,500 + 3,500 and the contract sum 1,000 + 3,000. The list follows the
        // order in which the panel sets its texts, so changing that order changes the expected
        // value.
        QCOMPARE(counter.take(), (QStringList{"GBP 5,000.00", "GBP 4,000.00"}));
        QCOMPARE(headlineValues(&panel), QStringList({"GBP 5,000.00", "GBP 800.00", "GBP 700.00", "46.7%"}));

        // A period brings the clear button and the note into the same widgets.
        panel.setPeriod(panelMarch(), grown, QStringLiteral("w-1"), {}, {});
        QCOMPARE(panel.findChildren<QWidget *>(), built);
        QVERIFY(panel.clearButton());
        QVERIFY(panel.noteShown());
        QCOMPARE(panel.pickButton()->text(), QStringLiteral("Change reporting period"));
        // Going back to no period checks the other direction: the clear button and the note must
        // disappear again and the pick button regain its first text.
        panel.setPeriod(std::nullopt, rows, QStringLiteral("w-1"), {}, {});
        QVERIFY(!panel.clearButton());
        QVERIFY(!panel.noteShown());
        QCOMPARE(panel.pickButton()->text(), QStringLiteral("Select reporting period"));
    }

    void actionsStandBesideTheHeadingOnlyWhenWide() {
        FinancialPeriodPanel panel;
        panel.setPeriod(panelMarch(), {periodPanelRow("Alpha", 1000, 800)}, std::nullopt, {}, {});
        panel.resize(1200, 600);
        panel.show();
        // Showing and resizing take effect through the event loop, so the layout checks retry
        // instead of reading the geometry at once.
        QTRY_VERIFY(panel.actionsBeside());
        // The actions may take at most 65 % of the panel, 780 of 1,200 pixels, which leaves the
        // rest for the heading.
        QVERIFY(panel.actions()->maximumWidth() <= 1200 * 65 / 100);
        QTRY_VERIFY(panel.actions()->x() > 300);
        // The switch to the stacked layout lies somewhere between the widths tried, 1,000 and
        // 1,200 pixels.
        panel.resize(1000, 600);
        QTRY_VERIFY(!panel.actionsBeside());
        // Under the heading block: below its three lines.
        QTRY_VERIFY(panel.actions()->y() > 40);
    }

    void excelOutcome_data() {
        QTest::addColumn<bool>("choosePlace");
        QTest::addColumn<bool>("failingBuild");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << true << false << "Financial period Excel report downloaded.";
        // Dismissing the save panel is a choice and not a failure, so no message is expected and
        // no file may appear.
        QTest::newRow("panel dismissed") << false << false << "";
        QTest::newRow("build fails") << true << true
                                     << "Financial period Excel report could not be created. The disk is full.";
    }
    void excelOutcome() {
        QFETCH(bool, choosePlace);
        QFETCH(bool, failingBuild);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("period.xlsx"));
        QString offered;
        FinancialPeriodExportSources sources = panelSources(failingBuild);
        // The file name is captured by reference to be checked after the export, while the target
        // path is copied into the lambda. Returning nullopt plays the user dismissing the save
        // panel.
        sources.saveLocation = [&offered, choosePlace,
                                target](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            offered = fileName;
            co_return choosePlace ? std::optional<QString>(target) : std::nullopt;
        };
        // The host is declared before the panel, so the panel is destroyed first and never
        // outlives the container it is attached to.
        testing::ComposedHost host;
        host.bind(financialPeriodExportSourcesPort, sources);
        FinancialPeriodPanel panel;
        state::attachProviderContainer(&panel, &host.container());
        panel.setPeriod(panelMarch(), {periodPanelRow("Alpha", 1000, 800)}, QStringLiteral("w-1"), {}, {});
        panel.show();
        // Clears any message already standing, so that what panelMessage finds afterwards comes
        // from this export.
        TransientMessage::hideCurrent(&panel);
        async::waitForTask(panel.exportExcel());
        QCOMPARE(panelMessage(&panel), message);
        // A file may exist only when a place was chosen and the build succeeded; a failed build
        // must not leave one behind.
        QCOMPARE(QFile::exists(target), choosePlace && !failingBuild);
        if (!failingBuild) {
            // The suggested name carries both period dates in ISO form. It is checked for a
            // dismissed panel too, since the name is offered before the user decides.
            QCOMPARE(offered, QStringLiteral("pellorin-financial-period-2026-03-01-to-2026-03-31.xlsx"));
        }
    }

    void pdfFailureIsReported() {
        FinancialPeriodExportSources sources = panelSources(false);
        // Replaces the harmless source with one that throws, which shows that the PDF export reads
        // the stored defaults and turns an AppError into a message, with the error's own text
        // after the fixed sentence.
        sources.storedDefaults = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            throw AppError(QStringLiteral("Defaults unavailable."));
            co_return std::nullopt;
        };
        testing::ComposedHost host;
        host.bind(financialPeriodExportSourcesPort, sources);
        FinancialPeriodPanel panel;
        state::attachProviderContainer(&panel, &host.container());
        panel.setPeriod(panelMarch(), {periodPanelRow("Alpha", 1000, 800)}, QStringLiteral("w-1"), {}, {});
        panel.show();
        async::waitForTask(panel.exportPdf());
        QCOMPARE(panelMessage(&panel),
                 QStringLiteral("Financial period PDF could not be created. Defaults unavailable."));
    }
};

} // namespace

// Widgets need a full QApplication, so this test uses the other main macro than the figures test,
// which creates none.
PELLORIN_TEST_MAIN(TestFinancialPeriodPanel)
#include "test_financial_period_panel.moc"
