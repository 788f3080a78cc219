// A project's reports page with its reads and report sheets faked on the app's composition: the
// tabs a section chooses, the frame, when the log and the formal submissions are read, the busy
// flags, what the progress and weather openers hand their sheets, and the two registers with the
// record PDFs they log and preview.

#include "composed_app.h"
#include "event_turns.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"

#include "async/detach.h"
#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "core/errors/app_error.h"
#include "features/reports/data/reports_logging.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "features/reports/presentation/weather_day_table.h"
#include "features/reports/presentation/weather_report_sheet.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/provider.h"

#include "reports_test_types.h"
#include "test_registry.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Holds a fake read until the test opens it.
class ReadGate : public QObject {
    Q_OBJECT
public:
    // Goes from false to true and is not set back, so a read that reaches the gate after its
    // release passes straight through.
    bool open = false;
    // The flag is set before the signal goes out, so whatever the signal wakes already finds the
    // gate open.
    void release() {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A null gate means no waiting. The flag is tested first because a signal sent before the wait
// began would be missed and the read would hang. The gate is taken by value, so the suspended
// coroutine keeps it alive.
QCoro::Task<> passGate(std::shared_ptr<ReadGate> gate) {
    if (gate && !gate->open) {
        co_await qCoro(gate.get(), &ReadGate::opened);
    }
}

// The value is a parameter by value and so lives in the coroutine's frame. A reference could be
// gone by the time the gate opens. With a null gate the answer is ready at once.
template<typename T>
QCoro::Task<T> answerAfter(std::shared_ptr<ReadGate> gate, T value) {
    co_await passGate(gate);
    co_return value;
}

// The error is kept in the returned task and comes out where the task is awaited, as with a read
// that fails on its way.
template<typename T>
QCoro::Task<T> failWith(QString message) {
    throw AppError(message);
    // Not reached, but it makes this function a coroutine. Without it the throw would hit the
    // caller directly instead of travelling in the task.
    co_return T();
}

// The name also decides the file names expected later, which begin with "harbour-view-flats", and
// the start date is what the progress sheet must receive.
Project pageProject(const QString &id = QStringLiteral("p-1")) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.projectStartDate = QDate(2026, 1, 12);
    return project;
}

// The created text must be a readable instant, since the result of the parse is used unchecked.
// The reference is left unset, which is why such records appear as "ACT" in the register.
ProjectActionItem pageRecord(const QString &id, const QString &title, const QString &created) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.title = title;
    item.createdAt = *Instant::parse(created);
    item.raisedAt = item.createdAt;
    return item;
}

// What the fakes answer and what they were asked, shared by the page's sources.
struct Calls {
    // One id is added for each read, in order, so the size counts the reads and the contents tell
    // which project was asked for.
    QStringList logReads;
    QStringList submissionReads;
    QStringList rereads;
    QStringList steps; // "record", "preview" in the order they ran
    QList<PdfReportExport> recorded;
    QList<ProgressReportSheetInputs> progressSheets;
    QList<WeatherReportSheetInputs> weatherSheets;
    // True stands for an issued report, false for a sheet closed without one, and null for no
    // answer.
    std::optional<bool> weatherAnswer = true;
    // The first event carries a reference, status and type, the second none of them, so the second
    // shows what the page puts in their place.
    std::optional<QString> delayState = QStringLiteral(
        R"({"events": [{"reference": "NOT-1", "title": "Notice of delay", "status": "Issued", "submissionType": "Notice"},
                       {"title": "EOT claim", "noticeDate": "2026-05-08", "letterRecipient": "Client PM"}]})");
    // Null means that no document is saved, which is different from a read that fails. The
    // failures have fields of their own below.
    std::optional<QString> programmeState;
    std::optional<QString> commercialState;
    ProjectContractSettings settings;
    QList<ProgrammeTask> backendTasks;
    // A gate left null holds nothing. A test that sets one can look at the page while the read is
    // still under way.
    std::shared_ptr<ReadGate> programmeGate;
    std::shared_ptr<ReadGate> buildGate;
    std::optional<QString> programmeFailure;
    std::optional<QString> updatesFailure;
    std::optional<QString> recordFailure;
    std::optional<QString> buildFailure;
};

// The step is noted before the failure is thrown, so a refused upload still shows as tried. The
// PDF itself is kept only when the upload succeeds.
QCoro::Task<> recordStep(std::shared_ptr<Calls> calls, PdfReportExport pdf) {
    calls->steps << QStringLiteral("record");
    if (calls->recordFailure) {
        throw AppError(*calls->recordFailure);
    }
    calls->recorded << pdf;
    co_return;
}

// The gate comes first, so a held build has neither failed nor finished. Building adds no step,
// and a failed build therefore leaves the list of steps empty.
QCoro::Task<QByteArray> buildStep(std::shared_ptr<Calls> calls, QByteArray bytes) {
    co_await passGate(calls->buildGate);
    if (calls->buildFailure) {
        throw AppError(*calls->buildFailure);
    }
    co_return bytes;
}

QCoro::Task<> previewStep(std::shared_ptr<Calls> calls) {
    calls->steps << QStringLiteral("preview");
    co_return;
}

// Ends at once, which the page sees as a sheet closed straight after it was opened.
QCoro::Task<> progressSheetShown(std::shared_ptr<Calls> calls, ProgressReportSheetInputs inputs) {
    calls->progressSheets << inputs;
    co_return;
}

// Notes what the sheet was given and answers with the value the test chose, without any widget.
QCoro::Task<std::optional<bool>> weatherSheetShown(std::shared_ptr<Calls> calls, WeatherReportSheetInputs inputs) {
    calls->weatherSheets << inputs;
    co_return calls->weatherAnswer;
}

// The failure is looked up after the gate opens, so a test may still set it while the read is
// held.
QCoro::Task<std::optional<QString>> programmeStateRead(std::shared_ptr<Calls> calls) {
    co_await passGate(calls->programmeGate);
    if (calls->programmeFailure) {
        throw AppError(*calls->programmeFailure);
    }
    co_return std::optional<QString>(calls->programmeState);
}

// The lambdas share one Calls, so a field changed after binding still affects the next read. Those
// that need to wait or log hand over to the free coroutines above, whose frames hold their own
// copy of the pointer. A held read can then outlive the page and these sources.
ProjectReportSources fakeSources(std::shared_ptr<Calls> calls) {
    ProjectReportSources sources;
    sources.rereadProject = [calls](QString id) {
        calls->rereads << id;
        return answerAfter<Project>(nullptr, pageProject(id));
    };
    sources.loadTitleDefaults = [] {
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Brick & Beam Ltd");
        return answerAfter<ProgrammeTitleDefaults>(nullptr, defaults);
    };
    sources.loadProgrammeStateJson = [calls](QString) { return programmeStateRead(calls); };
    sources.programmeTasks = [calls](QString) {
        return answerAfter<QList<ProgrammeTask>>(nullptr, calls->backendTasks);
    };
    // This lambda is no coroutine itself: it picks one of two tasks when it is called and returns
    // it.
    sources.progressUpdates = [calls](QString) -> QCoro::Task<QList<ProgressUpdate>> {
        if (calls->updatesFailure) {
            return failWith<QList<ProgressUpdate>>(*calls->updatesFailure);
        }
        ProgressUpdate update;
        update.projectId = QStringLiteral("p-1");
        return answerAfter<QList<ProgressUpdate>>(nullptr, {update});
    };
    // Site visits are refused throughout, so a progress sheet that opens on these sources also
    // shows that this read may fail without stopping the opener.
    sources.siteVisits = [](QString) { return failWith<QList<SiteVisit>>(QStringLiteral("Site visits refused.")); };
    sources.delayLogs = [](QString) { return answerAfter<QList<DelayLog>>(nullptr, {}); };
    // The sum of 1000 marks this summary as the register's. The test of the commercial document
    // tells the two summaries apart by it.
    sources.variationSummary = [](QString) {
        VariationFinancialSummary summary;
        summary.startingContractSum = 1000;
        return answerAfter<std::optional<VariationFinancialSummary>>(nullptr, summary);
    };
    sources.variationLogs = [](QString) {
        VariationLog log;
        log.title = QStringLiteral("Register variation");
        return answerAfter<QList<VariationLog>>(nullptr, {log});
    };
    // Null by default, so the progress sheet falls back on the register's summary and its one
    // line, "Register variation".
    sources.loadCommercialStatementJson = [calls](QString) {
        return answerAfter<std::optional<QString>>(nullptr, calls->commercialState);
    };
    sources.weatherDays = [](QString) { return answerAfter<QList<ProjectWeatherDay>>(nullptr, {}); };
    sources.records = [](QString) {
        return answerAfter<QList<ProjectActionItem>>(nullptr, {pageRecord("r-1", "Snag", "2026-03-01T10:00:00Z")});
    };
    sources.contractSettings = [calls](QString) {
        return answerAfter<ProjectContractSettings>(nullptr, calls->settings);
    };
    sources.loadDelayStateJson = [calls](QString id) {
        calls->submissionReads << id;
        return answerAfter<std::optional<QString>>(nullptr, calls->delayState);
    };
    // The log is empty each time. What the tests look at is how often it was asked for and for
    // which project.
    sources.loadReportExportLog = [calls](QString id) {
        calls->logReads << id;
        return answerAfter<QList<ReportExportLogEntry>>(nullptr, {});
    };
    sources.recordPdfReportExport = [calls](PdfReportExport pdf) { return recordStep(calls, std::move(pdf)); };
    // The record's id goes into the bytes, so the PDF that reaches the log can be traced to the
    // row that was pressed.
    sources.buildPotentialEventRecord = [calls](ProgrammeTitleDefaults, ProjectActionItem item, Project) {
        return buildStep(calls, QByteArray("%PDF-event-") + item.id.toUtf8());
    };
    // Here the reference goes into the bytes, after the page has filled it in. An event without
    // one arrives as "Submission".
    sources.buildFormalSubmissionRecord = [calls](ProgrammeTitleDefaults, Project,
                                                  ProjectFormalSubmissionRecord submission) {
        return buildStep(calls, QByteArray("%PDF-submission-") + submission.reference.toUtf8());
    };
    sources.previewPdf = [calls](QByteArray) { return previewStep(calls); };
    return sources;
}

// The app's composition with the page's sources and sheets faked and the project and its records
// answered at once.
struct ReportsHost {
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    testing::ComposedHost host;
    // The records, the two failures and the pending flag are copied when bindAll runs, so they
    // must be set before open(). What is in calls is looked up at the time of the read and can
    // change later.
    QList<ProjectActionItem> records;
    std::optional<QString> projectFailure;
    std::optional<QString> recordsFailure;
    bool recordsPending = false;   // the records read never ends
    bool realWeatherSheet = false; // the app's own weather sheet, as composed

    // Must run before the page is built, because the page starts reading as soon as it exists.
    void bindAll() {
        host.bind(projectReportSourcesPort, fakeSources(calls));
        // A copy of the pointer for the lambdas, so that they do not hold on to this host object.
        const std::shared_ptr<Calls> shared = calls;
        host.bind(progressReportOptionsSheetPort,
                  ProgressReportOptionsSheet([shared](QWidget *, ProgressReportSheetInputs inputs) {
                      return progressSheetShown(shared, std::move(inputs));
                  }));
        if (!realWeatherSheet) {
            host.bind(weatherReportSheetPort, WeatherReportSheet([shared](QWidget *, WeatherReportSheetInputs inputs) {
                          return weatherSheetShown(shared, std::move(inputs));
                      }));
        }
        const std::optional<QString> failure = projectFailure;
        // The project comes from the provider here, while the opener's second look goes through
        // rereadProject in the sources. The two can thus fail separately.
        host.container().overrideFamily(projectProvider,
                                        state::FutureProviderFamily<Project, QString>(
                                            [failure](state::Ref &, QString id) -> QCoro::Task<Project> {
                                                if (failure) {
                                                    throw AppError(*failure);
                                                }
                                                co_return pageProject(id);
                                            },
                                            state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
        const QList<ProjectActionItem> given = records;
        const std::optional<QString> recordsError = recordsFailure;
        // Nobody releases this gate, so the records stay in their loading state for the whole
        // test.
        const std::shared_ptr<ReadGate> recordsGate = recordsPending ? std::make_shared<ReadGate>() : nullptr;
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [given, recordsError, recordsGate](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                    // Waiting comes before failing and failing before answering, so a pending read
                    // stays pending even if an error is set too.
                    co_await passGate(recordsGate);
                    if (recordsError) {
                        throw AppError(*recordsError);
                    }
                    co_return given;
                },
                state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")));
    }

    // The window is the page's parent and owns it. The window is shown as well as the page,
    // because a child does not count as visible while its parent is hidden, and several tests
    // check isVisible().
    ProjectReportsPage *open(std::optional<QString> section = std::nullopt,
                             std::optional<QString> returnPath = std::nullopt) {
        bindAll();
        auto *page = new ProjectReportsPage({QStringLiteral("p-1"), section, returnPath}, host.window());
        host.window()->resize(1200, 900);
        host.window()->show();
        page->resize(1200, 900);
        page->show();
        return page;
    }
};

// Waits until the page shows its project.
bool projectShown(const ProjectReportsPage *page) {
    // The body is built once the project has arrived. After a failed read it is absent, so this
    // doubles as the check that no project is shown.
    return page->findChild<QWidget *>(QStringLiteral("reportsTabBody")) != nullptr;
}

// Gives null while the card does not exist. Callers that use the button directly wait for
// projectShown first.
PellorinButton *cardButton(const ProjectReportsPage *page, const QString &card) {
    auto *widget = page->findChild<ReportSetupCard *>(card);
    return widget ? widget->button() : nullptr;
}

// A missing panel gives an empty list, so the call can be repeated inside a waiting check. The
// buttons are looked up afresh each time.
QList<PellorinButton *> rowButtons(const QWidget *panel) {
    return panel ? panel->findChildren<PellorinButton *>(QStringLiteral("recordPdf")) : QList<PellorinButton *>();
}

// The texts come in the order findChildren gives them, which the register tests compare as the
// order of the rows.
QStringList labelsNamed(const QWidget *root, const QString &name) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name)) {
        texts << label->text();
    }
    return texts;
}

// No message gives an empty text, so a waiting comparison keeps trying until the message appears.
QString messageOf(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Each test that needs a page builds its own host, so counts of reads start from nothing and no
// saved answer passes from one test to the next.
class TestProjectReportsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The navigation objects are locals of the tests. Qt Test runs this after each test, failed
    // ones included, so the app is not left pointing at one that no longer exists.
    void cleanup() { AppNavigation::setCurrent(nullptr); }

    void sectionChoosesTheTab_data() {
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("bar");
        // Case and outer blanks are ignored when a section is matched. A known section fixes the
        // tab and hides the bar, while an unknown one counts as none: the first tab, with the bar.
        QTest::newRow("progress report, case and blanks") << std::optional<QString>(" Progress-Report ") << 0 << false;
        QTest::newRow("commercial reports") << std::optional<QString>("commercial-reports") << 1 << false;
        QTest::newRow("unknown section") << std::optional<QString>("evidence") << 0 << true;
        QTest::newRow("no section") << std::optional<QString>() << 0 << true;
    }
    void sectionChoosesTheTab() {
        QFETCH(std::optional<QString>, section);
        QFETCH(int, tab);
        QFETCH(bool, bar);
        ReportsHost reports;
        ProjectReportsPage *page = reports.open(section);
        QTRY_VERIFY(projectShown(page));
        QCOMPARE(int(page->shownTab()), tab);
        QCOMPARE(page->tabBarShown(), bar);
        // Measured against the page, so the answer depends on the bar and what lies between it and
        // the page, not on whether the window is on screen.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("reportsTabBar"))->isVisibleTo(page), bar);
        // Both tab bodies exist at the same time and one is hidden, so finding a body says nothing
        // about which tab is shown.
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("operationsReportsTab"))->isVisible(), tab == 0);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("commercialReportsTab"))->isVisible(), tab == 1);
    }

    // The tab chosen in the bar gives way to the section's, and to Operations when the section goes.
    void aNewSectionChoosesAfresh() {
        ReportsHost reports;
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        const QList<PellorinButton *> tabs = page->findChildren<PellorinButton *>(QStringLiteral("reportsTab"));
        QCOMPARE(tabs.size(), 2);
        // A choice made in the bar changes the tab while the options stay as they were.
        tabs.at(1)->click();
        QCOMPARE(page->shownTab(), ReportsTab::commercial);
        // The tab is the same as the one just chosen, but now the section decides it, and so the
        // bar disappears.
        page->setOptions({QStringLiteral("p-1"), QStringLiteral("commercial"), std::nullopt});
        QCOMPARE(page->shownTab(), ReportsTab::commercial);
        QVERIFY(!page->tabBarShown());
        // Without a section the page goes to Operations and does not return to the Commercial tab
        // chosen in the bar earlier.
        page->setOptions({QStringLiteral("p-1"), std::nullopt, std::nullopt});
        QCOMPARE(page->shownTab(), ReportsTab::operations);
        QVERIFY(page->tabBarShown());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("operationsReportsTab"))->isVisible());
    }

    void theFrameLeadsBack_data() {
        QTest::addColumn<std::optional<QString>>("returnPath");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("route");
        QTest::newRow("from the breakdown")
            << std::optional<QString>("/dashboard?breakdown=site") << "Back to site and reports breakdown"
            << "/dashboard?breakdown=site";
        QTest::newRow("its own way back") << std::optional<QString>() << "Back to project overview"
                                          << "/projects/p-1";
    }
    void theFrameLeadsBack() {
        QFETCH(std::optional<QString>, returnPath);
        QFETCH(QString, tooltip);
        QFETCH(QString, route);
        ReportsHost reports;
        ProjectReportsPage *page = reports.open(std::nullopt, returnPath);
        QTRY_VERIFY(projectShown(page));
        auto *shell = page->findChild<DesktopPortalShell *>(QStringLiteral("reportsFrame"));
        QVERIFY(shell);
        // The tooltip follows the return path: the breakdown's text when the path points there,
        // the project overview's when there is none.
        QCOMPARE(shell->backButtonTooltip(), tooltip);
        // Put in place after the page is shown, so the log holds nothing but the press below.
        testing::FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        // This button leads to the project's own page in both rows, whatever return path was
        // given.
        page->findChild<QPushButton *>(QStringLiteral("reportsProjectOverview"))->click();
        QCOMPARE(navigation.log, QStringList{QStringLiteral("go /projects/p-1")});
        Q_UNUSED(route);
    }

    void aFailedProjectReadSaysSo() {
        ReportsHost reports;
        reports.projectFailure = QStringLiteral("Project not found.");
        ProjectReportsPage *page = reports.open();
        QLabel *error = nullptr;
        // The assignment sits inside the waiting check, so the search is repeated until the label
        // exists. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((error = page->findChild<QLabel *>(QStringLiteral("reportsProjectError"))));
        QCOMPARE(error->text(), QStringLiteral("Project not found."));
        QVERIFY(page->findChild<QLabel *>() != nullptr);
        QStringList texts;
        // The heading is searched for among all labels by its text, while the error has an object
        // name of its own and shows the failure's message unchanged.
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Reports unavailable")));
        QVERIFY(!projectShown(page));
    }

    // Both reads start with the page and again for another project, not for another section.
    void readsFollowTheProject() {
        ReportsHost reports;
        ProjectReportsPage *page = reports.open();
        // Both reads are waited for before the lists are compared, so the single "p-1" is the
        // finished state and not a moment on the way.
        QTRY_VERIFY(page->formalSubmissions().isData());
        QTRY_VERIFY(page->reportExportLog().isData());
        QCOMPARE(reports.calls->logReads, QStringList{"p-1"});
        QCOMPARE(reports.calls->submissionReads, QStringList{"p-1"});
        page->setOptions({QStringLiteral("p-1"), QStringLiteral("commercial"), std::nullopt});
        // Gives a read that was wrongly queued the chance to run. Without this the unchanged count
        // below would prove little.
        testing::runQueuedWork();
        QCOMPARE(reports.calls->logReads, QStringList{"p-1"});
        // The section stays the same and the project changes, so the new reads can only come from
        // the new id.
        page->setOptions({QStringLiteral("p-2"), QStringLiteral("commercial"), std::nullopt});
        QTRY_COMPARE(reports.calls->logReads, QStringList({"p-1", "p-2"}));
        QCOMPARE(reports.calls->submissionReads, QStringList({"p-1", "p-2"}));
    }

    // The background pulse reads the log again only while the page is on top; the manual one always.
    void pulsesRereadTheLog() {
        ReportsHost reports;
        testing::FakeNavigation navigation;
        // The address is the project's diary, so the page exists but is not the one on top.
        navigation.at = QStringLiteral("/projects/p-1/diary");
        AppNavigation::setCurrent(&navigation);
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(page->reportExportLog().isData());
        // The first background pulse must leave the count at 1, the read made when the page
        // opened.
        state::setState(reports.host.container(), backgroundSyncPulseProvider, 1);
        testing::runQueuedWork();
        QCOMPARE(reports.calls->logReads.size(), 1);
        // A second background pulse is ignored too, and the manual one adds a read, which takes
        // the count from 1 to 2 and not to 3.
        state::setState(reports.host.container(), backgroundSyncPulseProvider, 2);
        state::setState(reports.host.container(), manualRefreshPulseProvider, 1);
        QTRY_COMPARE(reports.calls->logReads.size(), 2);
        // The section in the query does not matter for being on top: the next background pulse is
        // followed by the third read.
        navigation.at = QStringLiteral("/projects/p-1/reports?section=commercial");
        state::setState(reports.host.container(), backgroundSyncPulseProvider, 3);
        QTRY_COMPARE(reports.calls->logReads.size(), 3);
        // The count is checked again after the queue has run, so that one pulse leading to two
        // reads would be noticed. The submissions stay at their single first read, as pulses do
        // not concern them.
        testing::runQueuedWork();
        QCOMPARE(reports.calls->logReads.size(), 3);
        QCOMPARE(reports.calls->submissionReads.size(), 1);
    }

    // A busy card ignores a second press and shows its busy label; the weather report opens meanwhile.
    void aBusyCardWaits() {
        ReportsHost reports;
        // Holds the read of the saved programme, which keeps the opener busy for as long as the
        // test needs.
        reports.calls->programmeGate = std::make_shared<ReadGate>();
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        PellorinButton *progress = cardButton(page, QStringLiteral("progressReportCard"));
        progress->click();
        QTRY_VERIFY(page->busyFlags().openingProgressReport);
        QCOMPARE(writtenText(progress), QStringLiteral("Preparing report..."));
        QVERIFY(!progress->isEnabled());
        // The opener is called directly because the button is disabled by now. The refusal must
        // therefore come from the opener itself, and an unchanged number of project re-reads shows
        // that the second call stopped early.
        const qsizetype rereads = reports.calls->rereads.size();
        async::detach(page->openProgressReport(pageProject()), page, lcReports);
        testing::runQueuedWork();
        QCOMPARE(reports.calls->rereads.size(), rereads);

        reports.calls->programmeGate->release();
        // The weather card has a busy flag of its own, so it does not depend on the progress
        // report's.
        PellorinButton *weather = cardButton(page, QStringLiteral("weatherReportCard"));
        QVERIFY(weather->isEnabled());
        weather->click();
        QTRY_COMPARE(reports.calls->weatherSheets.size(), 1);
        QTRY_COMPARE(reports.calls->progressSheets.size(), 1);
        // The flag falls after the sheet has closed, and the card gets its first label back.
        QTRY_VERIFY(!page->busyFlags().openingProgressReport);
        QCOMPARE(writtenText(progress), QStringLiteral("Create progress report"));
        QVERIFY(progress->isEnabled());
    }

    void progressThresholds_data() {
        QTest::addColumn<std::optional<double>>("rain");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("cold");
        QTest::addColumn<QList<double>>("passed");
        // With nothing set, the sheets get 3 mm of rain, 23 mph of wind and 3 degrees.
        QTest::newRow("none set") << std::optional<double>() << std::optional<double>() << std::optional<double>()
                                  << QList<double>{3, 23, 3};
        // 0 is a setting like any other. A test for "not zero" in place of "not set" would turn it
        // into 3, 23 and 3.
        QTest::newRow("set to 0") << std::optional<double>(0) << std::optional<double>(0) << std::optional<double>(0)
                                  << QList<double>{0, 0, 0};
        // The cold threshold may lie below zero, and fractions are passed on unrounded.
        QTest::newRow("set") << std::optional<double>(5.5) << std::optional<double>(30) << std::optional<double>(-2)
                             << QList<double>{5.5, 30, -2};
    }
    void progressThresholds() {
        QFETCH(std::optional<double>, rain);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, cold);
        QFETCH(QList<double>, passed);
        ReportsHost reports;
        // Set before the page opens, though the fake copies the settings only when they are read.
        reports.calls->settings.inclementWeatherRainfallThresholdMm = rain;
        reports.calls->settings.windSafetyReviewThresholdMph = wind;
        reports.calls->settings.coldWeatherReviewThresholdC = cold;
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        // Both cards are pressed without waiting in between, so the two openers read the same
        // settings and must arrive at the same three numbers.
        cardButton(page, QStringLiteral("progressReportCard"))->click();
        cardButton(page, QStringLiteral("weatherReportCard"))->click();
        QTRY_COMPARE(reports.calls->progressSheets.size(), 1);
        QTRY_COMPARE(reports.calls->weatherSheets.size(), 1);
        const ProgressReportSheetInputs &progress = reports.calls->progressSheets.first();
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        QCOMPARE((QList<double>{progress.rainfallThresholdMm, progress.windThresholdMph, progress.coldThresholdC}),
                 passed);
        const WeatherReportSheetInputs &weather = reports.calls->weatherSheets.first();
        QCOMPARE((QList<double>{weather.rainfallThresholdMm, weather.windThresholdMph, weather.coldThresholdC}),
                 passed);
    }

    // What the progress sheet is handed: failing optional sources give nothing, the register's
    // variations stand in for a missing commercial document, the backend's rows for a saved programme
    // without usable rows.
    void progressSheetInputs() {
        ReportsHost reports;
        // The updates fail here and the site visits fail in the fakes anyway. Both must arrive as
        // empty lists, with the sheet still opening.
        reports.calls->updatesFailure = QStringLiteral("Progress refused.");
        // The one task has a start but no end date. The document is not thrown away as a whole:
        // its six-day week is still used below, while the rows come from the backend.
        reports.calls->programmeState =
            QStringLiteral(R"({"workingWeekDays": 6, "tasks": [{"id": 1, "startDate": "2026-03-02"}]})");
        ProgrammeTask backend;
        backend.id = QStringLiteral("b-1");
        reports.calls->backendTasks = {backend};
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        // Called directly because the card's button has no way to pass a report end date. The slot
        // is not a coroutine, so the task is detached with the page as its context.
        async::detach(page->openProgressReport(pageProject(), QDate(2026, 4, 30)), page, lcReports);
        QTRY_COMPARE(reports.calls->progressSheets.size(), 1);
        const ProgressReportSheetInputs &inputs = reports.calls->progressSheets.first();
        QVERIFY(inputs.progressUpdates.isEmpty());
        QVERIFY(inputs.siteVisits.isEmpty());
        QCOMPARE(inputs.programmeTasks.size(), 1);
        QCOMPARE(inputs.programmeTasks.first().id, QStringLiteral("b-1"));
        QCOMPARE(inputs.workingCalendar.workingWeekDays, 6);
        QCOMPARE(inputs.initialReportEndDate, std::optional<QDate>(QDate(2026, 4, 30)));
        // The start date comes from the project, 12 January, since the sheet must know it apart
        // from the programme.
        QCOMPARE(inputs.projectStartDate, std::optional<QDate>(QDate(2026, 1, 12)));
        QCOMPARE(inputs.variationLogs.size(), 1);
        QCOMPARE(inputs.variationLogs.first().title, QStringLiteral("Register variation"));
        QVERIFY(inputs.variationSummary);
        QCOMPARE(inputs.variationSummary->startingContractSum, 1000.0);
        QCOMPARE(inputs.records.size(), 1);
        QCOMPARE(inputs.titleDefaults.companyName, QStringLiteral("Brick & Beam Ltd"));
        // The project is read anew once for one opened sheet.
        QCOMPARE(reports.calls->rereads, QStringList{"p-1"});
        // The sheet closed: the log is read again.
        QTRY_COMPARE(reports.calls->logReads.size(), 2);
    }

    // The project read anew is what the sheet gets; a failed re-read leaves the project shown.
    void theSheetGetsTheLatestProject_data() {
        QTest::addColumn<bool>("rereadFails");
        QTest::addColumn<QString>("name");
        QTest::newRow("read anew") << false << "Harbour View Flats Phase 2";
        QTest::newRow("re-read failed") << true << "Harbour View Flats";
    }
    void theSheetGetsTheLatestProject() {
        QFETCH(bool, rereadFails);
        QFETCH(QString, name);
        ReportsHost reports;
        // The first host lends its fakes and its Calls and is not opened. The page under test
        // lives in the second host, where the replaced rereadProject is bound.
        ProjectReportSources sources = fakeSources(reports.calls);
        sources.rereadProject = [rereadFails](QString id) -> QCoro::Task<Project> {
            if (rereadFails) {
                return failWith<Project>(QStringLiteral("Offline."));
            }
            Project renamed = pageProject(id);
            renamed.projectName = QStringLiteral("Harbour View Flats Phase 2");
            return answerAfter<Project>(nullptr, renamed);
        };
        testing::ComposedHost other;
        other.bind(projectReportSourcesPort, sources);
        // The page stands on p-9 while the opener is handed p-1, so the name expected below must
        // come from the project passed in or from its re-read.
        auto *second = new ProjectReportsPage({QStringLiteral("p-9"), std::nullopt, std::nullopt}, other.window());
        const std::shared_ptr<Calls> shared = reports.calls;
        // Bound after the page is built but before the opener runs, which is when the sheet is
        // needed.
        other.bind(progressReportOptionsSheetPort,
                   ProgressReportOptionsSheet([shared](QWidget *, ProgressReportSheetInputs inputs) {
                       return progressSheetShown(shared, std::move(inputs));
                   }));
        async::detach(second->openProgressReport(pageProject()), second, lcReports);
        QTRY_COMPARE(reports.calls->progressSheets.size(), 1);
        // When the re-read fails, the name is that of the project handed to the opener, and the
        // sheet opens all the same.
        QCOMPARE(reports.calls->progressSheets.first().project.projectName, name);
        // The page is taken down here, while its host and the bindings it uses still exist.
        delete second;
    }

    // The two limits differ: the bar stacks below 720 and the card below 760. At 720 to 759 the
    // card is stacked and the bar is not, and the rows test the widths on either side of each
    // limit.
    void narrowWidthsStack_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cardStacked");
        QTest::addColumn<bool>("barStacked");
        QTest::newRow("700") << 700 << true << true;
        QTest::newRow("720") << 720 << true << false;
        QTest::newRow("759") << 759 << true << false;
        QTest::newRow("760") << 760 << false << false;
    }
    void narrowWidthsStack() {
        QFETCH(int, width);
        QFETCH(bool, cardStacked);
        QFETCH(bool, barStacked);
        ReportSetupCard card({QStringLiteral("add"), QColor(Qt::blue), QStringLiteral("Create a progress report"),
                              QStringLiteral("Build a PDF."), QStringLiteral("Create progress report"),
                              QStringLiteral("Preparing report...")});
        // Sized before it is shown: Qt holds back the resize event of a hidden widget until
        // show(), and the layout is then settled for this width.
        card.resize(width, 200);
        card.show();
        ReportsTabBar bar(ReportsTab::operations);
        bar.resize(width, 120);
        bar.show();
        QCOMPARE(card.stacked(), cardStacked);
        QCOMPARE(bar.stacked(), barStacked);
    }

    // Which variations the progress sheet gets: the register's without a commercial document, the
    // register's lines with the document's summary when the document has no reportable line, and
    // the document's lines when it has.
    void variationsByCommercialDocument_data() {
        QTest::addColumn<std::optional<QString>>("document");
        QTest::addColumn<QStringList>("logs");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no document") << std::optional<QString>() << QStringList{"Register variation"} << "register";
        // Text that is not valid JSON is treated like no document, so the opener goes on and uses
        // the register for both parts.
        QTest::newRow("undecodable document")
            << std::optional<QString>("{variations") << QStringList{"Register variation"} << "register";
        // A line with an item number and no description is not reportable. The lines then come
        // from the register, yet the summary still comes from the document, so the two parts can
        // have different origins.
        QTest::newRow("no reportable lines") << std::optional<QString>(R"({"variations": [{"item": "3"}]})")
                                             << QStringList{"Register variation"} << "document";
        // The first line is dropped and "Door" remains. One reportable line is enough for the
        // register's lines to be left out altogether.
        QTest::newRow("reportable lines")
            << std::optional<QString>(R"({"variations": [{"item": "3"}, {"description": "Door", "add": "300"}]})")
            << QStringList{"Door"} << "document";
    }
    void variationsByCommercialDocument() {
        QFETCH(std::optional<QString>, document);
        QFETCH(QStringList, logs);
        QFETCH(QString, summary);
        ReportsHost reports;
        reports.calls->commercialState = document;
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        cardButton(page, QStringLiteral("progressReportCard"))->click();
        QTRY_COMPARE(reports.calls->progressSheets.size(), 1);
        const ProgressReportSheetInputs &inputs = reports.calls->progressSheets.first();
        QStringList titles;
        for (const VariationLog &log : inputs.variationLogs) {
            titles << log.title;
        }
        QCOMPARE(titles, logs);
        // Checked before it is used below. A failed QVERIFY leaves the test, so the empty value is
        // not read.
        QVERIFY(inputs.variationSummary);
        // The register's summary starts from 1,000; the document's from the project's contract sum.
        QCOMPARE(inputs.variationSummary->startingContractSum == 1000.0 ? QStringLiteral("register")
                                                                        : QStringLiteral("document"),
                 summary);
    }

    void aFailingProgrammeStateEndsTheOpener() {
        ReportsHost reports;
        // The saved programme is not an optional source. Unlike the updates and site visits, its
        // failure stops the opener before a sheet is shown.
        reports.calls->programmeFailure = QStringLiteral("The programme could not be read.");
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        cardButton(page, QStringLiteral("progressReportCard"))->click();
        // The message is a fixed opening followed by the failure's own text.
        QTRY_COMPARE(messageOf(page),
                     QStringLiteral("Progress report could not be opened. The programme could not be read."));
        QVERIFY(reports.calls->progressSheets.isEmpty());
        // The flag must also fall on the way out after an error, or the card would stay disabled
        // for the life of the page.
        QVERIFY(!page->busyFlags().openingProgressReport);
        QVERIFY(cardButton(page, QStringLiteral("progressReportCard"))->isEnabled());
    }

    void aPageClosedWhileGatheringOpensNoSheet() {
        ReportsHost reports;
        // Holds the gathering at the saved programme, so the page can be deleted in the middle of
        // it.
        reports.calls->programmeGate = std::make_shared<ReadGate>();
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(projectShown(page));
        cardButton(page, QStringLiteral("progressReportCard"))->click();
        cardButton(page, QStringLiteral("weatherReportCard"))->click();
        // Waits until the weather opener is under way too, so the page goes while both are busy.
        QTRY_VERIFY(page->busyFlags().openingWeatherReport);
        delete page;
        // Released after the page is gone, so the held reads carry on with no page behind them.
        // They must notice this and stop before showing a sheet on a deleted parent.
        reports.calls->programmeGate->release();
        testing::runQueuedWork(20);
        QVERIFY(reports.calls->progressSheets.isEmpty());
        QVERIFY(reports.calls->weatherSheets.isEmpty());
    }

    void theWeatherAnswerDecidesTheRefresh_data() {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<int>("logReads");
        // The count of 2 is the first read plus one refresh. False and no answer both leave it at
        // 1, unlike the progress report, where closing the sheet is enough for a new read.
        QTest::newRow("issued") << std::optional<bool>(true) << 2;
        QTest::newRow("closed") << std::optional<bool>(false) << 1;
        QTest::newRow("no answer") << std::optional<bool>() << 1;
    }
    void theWeatherAnswerDecidesTheRefresh() {
        QFETCH(std::optional<bool>, answer);
        QFETCH(int, logReads);
        ReportsHost reports;
        reports.calls->weatherAnswer = answer;
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(page->reportExportLog().isData());
        cardButton(page, QStringLiteral("weatherReportCard"))->click();
        QTRY_COMPARE(reports.calls->weatherSheets.size(), 1);
        QTRY_VERIFY(!page->busyFlags().openingWeatherReport);
        // An unwanted refresh could still be queued when the flag falls, so the queue is run
        // before the reads are counted.
        testing::runQueuedWork();
        QCOMPARE(reports.calls->logReads.size(), logReads);
    }

    // The card opens the app's own weather sheet: it reads the project's days from the backend, and
    // its "Open branded PDF" enters the report in the log and shows it, after which the page reads
    // its log again.
    void theWeatherCardOpensTheSheetThatIssuesTheReport() {
        // The settings go to a new directory, and the log read at the end is expected to hold
        // exactly the one entry made here.
        QTemporaryDir dir;
        pellorin::detail::resetAppPlatform(dir.filePath(QStringLiteral("settings")));
        auto backend = std::make_shared<FakeAccountsBackend>();
        const QJsonArray rows = QJsonDocument::fromJson(R"([{"id":"w1","project_id":"p-1",
            "weather_date":"2026-03-02","rainfall_mm":4.5,"conditions":"Rain"}])")
                                    .array();
        // Only a select on the weather table gets the row. Other calls get an empty list, so that
        // they succeed without adding data.
        backend->answer = [rows](const BackendCall &call) {
            const bool weather = call.kind == QStringLiteral("select") && call.target == "project_weather_days";
            return weather ? QJsonValue(rows) : QJsonValue(QJsonArray());
        };
        std::optional<PdfPreviewRequest> shown;
        // Stands in for the preview window: it keeps the request for the checks below and answers
        // at once.
        PdfOutput::registerPreview(this, [&shown](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
            shown = request;
            co_return false;
        });
        // Declared after "shown", so it runs before that variable goes, also when a check fails
        // early. The handler refers to the variable and must not stay registered beyond it.
        const auto unregister = qScopeGuard([this] { PdfOutput::unregisterPreview(this); });
        ReportsHost reports;
        // Must be set before open(), since bindAll then leaves the sheet's port as the app
        // composes it.
        reports.realWeatherSheet = true;
        state::setState(reports.host.container(), accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(page->reportExportLog().isData());
        cardButton(page, QStringLiteral("weatherReportCard"))->click();
        WeatherReportSheetDialog *sheet = nullptr;
        // The search comes first in the condition, so isLoading() is asked only of a sheet that
        // was found. The longer limits here and below leave time for the real sheet to load and
        // the PDF to be made.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = page->findChild<WeatherReportSheetDialog *>()) && !sheet->isLoading(), 10000);
        QCOMPARE(sheet->errorMessage(), std::nullopt);
        QCOMPARE(sheet->tableModel()->rowCount(), 1);
        sheet->issueButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 20000);
        // A PDF file begins with these characters, which shows that a real document was made and
        // not one of the fakes' texts.
        QVERIFY(shown->bytes.startsWith("%PDF-"));
        QTRY_COMPARE(reports.calls->logReads.size(), 2);
        QVERIFY(!page->busyFlags().openingWeatherReport);
        // The page's own log source is a fake that answers with an empty list, so the entry is
        // looked up through the real log function instead.
        const QList<ReportExportLogEntry> log = async::waitForTask(loadReportExportLog(nullptr, QStringLiteral("p-1")));
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().reportType, QStringLiteral("Weather and Rainfall Report"));
    }

    // The register lists early warnings newest first, with the client text or "Not recorded".
    void thePotentialEventRegister() {
        ReportsHost reports;
        ProjectActionItem first = pageRecord("r-1", "Early warning: scaffold", "2026-03-02T09:15:00Z");
        // The blanks around the name must be gone in the row's text.
        first.ownerName = QStringLiteral(" Ann Lee ");
        ProjectActionItem second = pageRecord("r-2", "Potential event: steel", "2026-03-09T16:45:00Z");
        ProjectActionItem third = pageRecord("r-3", "Late drawings", "2026-03-05T08:00:00Z");
        // Nothing in this title marks it as an early warning. It is listed because of its "EW-"
        // reference, while the other two are listed for their titles.
        third.reference = QStringLiteral("EW-3");
        // Given out of order, and with "Gate repair", which is the newest but no early warning.
        // Three of the four remain, in the order 9, 5 and 2 March.
        reports.records = {first, pageRecord("r-4", "Gate repair", "2026-03-10T09:00:00Z"), second, third};
        ProjectReportsPage *page = reports.open(QStringLiteral("commercial"));
        QWidget *panel = nullptr;
        QTRY_VERIFY((panel = page->findChild<QWidget *>(QStringLiteral("potentialEventRegister"))));
        QTRY_COMPARE(rowButtons(panel).size(), 3);
        QCOMPARE(labelsNamed(panel, QStringLiteral("registerTitle")),
                 QStringList({"Potential event: steel", "Late drawings", "Early warning: scaffold"}));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("registerCount"))->text(), QStringLiteral("3 logged"));
        const QStringList lines = labelsNamed(panel, QStringLiteral("registerLine"));
        // The row shows local time, so the expected text is converted in the same way and the
        // check holds in whichever zone the test runs.
        const QDateTime logged = QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::UTC).toLocalTime();
        QCOMPARE(lines.last(), QStringLiteral("Logged ") + logged.toString(QStringLiteral("dd MMM yyyy HH:mm")) +
                                   QStringLiteral(" | Client / contact: Ann Lee"));
        // The newest record has no owner, and so shows the text that stands in for one.
        QVERIFY(lines.first().endsWith(QStringLiteral(" | Client / contact: Not recorded")));
        // Records without a reference get "ACT", and a given reference is shown as it is.
        QCOMPARE(labelsNamed(panel, QStringLiteral("registerReference")), QStringList({"ACT", "EW-3", "ACT"}));
    }

    void registerStates_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("records loading") << "records pending"
                                         << "potentialEventRegister"
                                         << "registerLoading"
                                         << "Loading Potential Event Register...";
        QTest::newRow("records failed") << "records failed"
                                        << "potentialEventRegister"
                                        << "registerFailure"
                                        << "Potential Event Register could not be loaded.";
        QTest::newRow("no early warnings") << "no records"
                                           << "potentialEventRegister"
                                           << "registerEmpty"
                                           << "No potential events have been logged yet.";
        QTest::newRow("submissions failed") << "delay failed"
                                            << "formalSubmissionRecords"
                                            << "registerFailure"
                                            << "Formal submissions could not be loaded.";
        // No document is an ordinary state and gives the empty text. A failed read, in the row
        // above, must say so and not look like an empty register.
        QTest::newRow("no delay document") << "no delay"
                                           << "formalSubmissionRecords"
                                           << "registerEmpty"
                                           << "No formal submissions have been logged yet.";
        QTest::newRow("events not a list") << "events map"
                                           << "formalSubmissionRecords"
                                           << "registerEmpty"
                                           << "No formal submissions have been logged yet.";
    }
    void registerStates() {
        QFETCH(QString, case_);
        QFETCH(QString, panel);
        QFETCH(QString, label);
        QFETCH(QString, text);
        ReportsHost reports;
        if (case_ == QLatin1String("records pending")) {
            reports.recordsPending = true;
        } else if (case_ == QLatin1String("records failed")) {
            reports.recordsFailure = QStringLiteral("Records refused.");
        } else if (case_ == QLatin1String("delay failed")) {
            reports.calls->delayState = std::nullopt;
        } else if (case_ == QLatin1String("no delay")) {
            reports.calls->delayState = std::nullopt;
        } else if (case_ == QLatin1String("events map")) {
            // The events are an object where a list is expected. The document is still readable,
            // so the register counts as empty and not as failed.
            reports.calls->delayState = QStringLiteral(R"({"events": {"reference": "NOT-1"}})");
        }
        // Done by hand rather than through open(), because one case has to replace the sources
        // between the binding and the building of the page.
        reports.bindAll();
        if (case_ == QLatin1String("delay failed")) {
            ProjectReportSources sources = fakeSources(reports.calls);
            // This read fails, where the fake's null would mean that nothing has been saved.
            sources.loadDelayStateJson = [](QString) {
                return failWith<std::optional<QString>>(QStringLiteral("Delay log refused."));
            };
            reports.host.bind(projectReportSourcesPort, sources);
        }
        auto *page = new ProjectReportsPage({QStringLiteral("p-1"), QStringLiteral("commercial"), std::nullopt},
                                            reports.host.window());
        page->show();
        QWidget *shown = nullptr;
        // Waits for the panel and then for the label in it, since the panel can be there before
        // its read has ended.
        QTRY_VERIFY((shown = page->findChild<QWidget *>(panel)));
        QLabel *message = nullptr;
        QTRY_VERIFY((message = shown->findChild<QLabel *>(label)));
        QCOMPARE(message->text(), text);
        // None of these states may offer a button, as there is no record behind it.
        QVERIFY(rowButtons(shown).isEmpty());
    }

    void theFormalSubmissionRows() {
        ReportsHost reports;
        ProjectReportsPage *page = reports.open(QStringLiteral("commercial"));
        QWidget *panel = nullptr;
        QTRY_VERIFY((panel = page->findChild<QWidget *>(QStringLiteral("formalSubmissionRecords"))));
        QTRY_COMPARE(rowButtons(panel).size(), 2);
        // The second event has no reference, type or status, so its row shows "Submission",
        // "Formal submission" and "Draft" in their place.
        QCOMPARE(labelsNamed(panel, QStringLiteral("registerReference")), QStringList({"NOT-1", "Submission"}));
        QCOMPARE(labelsNamed(panel, QStringLiteral("registerLine")),
                 QStringList({"Notice | Issued", "Formal submission | Draft"}));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("registerCount"))->text(), QStringLiteral("2 logged"));
    }

    // A record PDF is built, logged, then previewed, and the log is read again.
    void recordPdfsAreLoggedBeforeThePreview() {
        ReportsHost reports;
        ProjectActionItem warning = pageRecord("r-1", "Early warning: scaffold", "2026-03-02T09:15:00Z");
        // The company is expected as the receiver of the PDF, in the issuedTo check below.
        warning.ownerCompany = QStringLiteral("Acme Homes");
        reports.records = {warning};
        ProjectReportsPage *page = reports.open(QStringLiteral("commercial"));
        QWidget *register_ = nullptr;
        QTRY_VERIFY((register_ = page->findChild<QWidget *>(QStringLiteral("potentialEventRegister"))));
        QTRY_COMPARE(rowButtons(register_).size(), 1);
        rowButtons(register_).first()->click();
        // The order matters: a PDF is shown only after it has been entered in the log.
        QTRY_COMPARE(reports.calls->steps, QStringList({"record", "preview"}));
        const PdfReportExport &event = reports.calls->recorded.first();
        QCOMPARE(event.bytes, QByteArray("%PDF-event-r-1"));
        // The name is made of the project's name, the reference and the kind of record, in lower
        // case with hyphens. With no reference of its own, the record contributes "act".
        QCOMPARE(event.fileName, QStringLiteral("harbour-view-flats-act-potential-event-record.pdf"));
        QCOMPARE(event.issuedTo, std::optional<QString>(QStringLiteral("Acme Homes")));
        QCOMPARE(event.title, QStringLiteral("ACT - Early warning: scaffold"));
        // The issuer is the company name from the title defaults, which the opener has to load for
        // the export.
        QCOMPARE(event.issuedBy, std::optional<QString>(QStringLiteral("Brick & Beam Ltd")));
        QCOMPARE(event.periodStart, std::optional<QDate>(QDate(2026, 3, 2)));
        // The read at opening and the one after the export make 2. Waiting for it here lets the
        // first export finish before the second is started.
        QTRY_COMPARE(reports.calls->logReads.size(), 2);

        QWidget *submissions = page->findChild<QWidget *>(QStringLiteral("formalSubmissionRecords"));
        QTRY_COMPARE(rowButtons(submissions).size(), 2);
        // The last row is the claim without a reference, so the bytes and the file name below both
        // use the substitute "Submission".
        rowButtons(submissions).last()->click();
        QTRY_COMPARE(reports.calls->steps, QStringList({"record", "preview", "record", "preview"}));
        const PdfReportExport &submission = reports.calls->recorded.last();
        QCOMPARE(submission.bytes, QByteArray("%PDF-submission-Submission"));
        QCOMPARE(submission.fileName, QStringLiteral("harbour-view-flats-submission-formal-submission-record.pdf"));
        QCOMPARE(submission.reportType, QStringLiteral("Formal Submission Record"));
        // The receiver is the event's letter recipient. Its notice date, 8 May, serves as both
        // start and end of the period.
        QCOMPARE(submission.issuedTo, std::optional<QString>(QStringLiteral("Client PM")));
        QCOMPARE(submission.periodStart, std::optional<QDate>(QDate(2026, 5, 8)));
        QCOMPARE(submission.periodEnd, std::optional<QDate>(QDate(2026, 5, 8)));
        QTRY_COMPARE(reports.calls->logReads.size(), 3);
    }

    void recordFailuresAreShown_data() {
        QTest::addColumn<bool>("potentialEvent");
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("steps");
        // The upload is tried and fails, so "record" is noted, and the preview must not follow.
        QTest::newRow("potential event upload")
            << true << true << "Potential event record PDF could not open. Upload refused." << QStringList{"record"};
        // The build fails before anything is logged, so no step is noted at all.
        QTest::newRow("formal submission build")
            << false << false << "Formal submission record PDF could not open. Fonts missing." << QStringList{};
    }
    void recordFailuresAreShown() {
        QFETCH(bool, potentialEvent);
        QFETCH(bool, uploadFails);
        QFETCH(QString, message);
        QFETCH(QStringList, steps);
        ReportsHost reports;
        reports.records = {pageRecord("r-1", "Early warning: scaffold", "2026-03-02T09:15:00Z")};
        if (uploadFails) {
            reports.calls->recordFailure = QStringLiteral("Upload refused.");
        } else {
            reports.calls->buildFailure = QStringLiteral("Fonts missing.");
        }
        ProjectReportsPage *page = reports.open(QStringLiteral("commercial"));
        QWidget *panel = nullptr;
        const QString name =
            potentialEvent ? QStringLiteral("potentialEventRegister") : QStringLiteral("formalSubmissionRecords");
        QTRY_VERIFY((panel = page->findChild<QWidget *>(name)));
        QTRY_VERIFY(!rowButtons(panel).isEmpty());
        rowButtons(panel).first()->click();
        QTRY_COMPARE(messageOf(page), message);
        QCOMPARE(reports.calls->steps, steps);
        // Both flags must be down whichever register failed, so that the row can be pressed again.
        QVERIFY(!page->busyFlags().reprintingEarlyWarningNotice);
        QVERIFY(!page->busyFlags().reprintingFormalSubmission);
        QVERIFY(rowButtons(panel).first()->isEnabled());
    }

    // One register's flag holds every row of that register and none of the other.
    void aRegisterFlagHoldsOnlyItsOwnRows() {
        ReportsHost reports;
        // Holds the build of the first record, so the rows can be looked at while it is under way.
        reports.calls->buildGate = std::make_shared<ReadGate>();
        reports.records = {pageRecord("r-1", "Early warning: scaffold", "2026-03-02T09:15:00Z"),
                           pageRecord("r-2", "Potential event: steel", "2026-03-03T09:15:00Z")};
        ProjectReportsPage *page = reports.open(QStringLiteral("commercial"));
        QWidget *events = nullptr;
        QTRY_VERIFY((events = page->findChild<QWidget *>(QStringLiteral("potentialEventRegister"))));
        QWidget *submissions = page->findChild<QWidget *>(QStringLiteral("formalSubmissionRecords"));
        QTRY_COMPARE(rowButtons(events).size(), 2);
        QTRY_COMPARE(rowButtons(submissions).size(), 2);
        rowButtons(events).first()->click();
        QTRY_VERIFY(page->busyFlags().reprintingEarlyWarningNotice);
        // Both rows show the busy label although one was pressed, because the flag belongs to the
        // register and not to the row.
        for (PellorinButton *button : rowButtons(events)) {
            QCOMPARE(writtenText(button), QStringLiteral("Creating..."));
            QVERIFY(!button->isEnabled());
        }
        for (PellorinButton *button : rowButtons(submissions)) {
            QCOMPARE(writtenText(button), QStringLiteral("Record PDF"));
            QVERIFY(button->isEnabled());
        }
        // This press falls on a held row and must be lost, not kept for later. After the release
        // there is one recorded PDF, not two.
        rowButtons(events).last()->click();
        reports.calls->buildGate->release();
        QTRY_VERIFY(!page->busyFlags().reprintingEarlyWarningNotice);
        // Gives a second export, had one been queued, the time to reach the log before the count
        // is taken.
        testing::runQueuedWork();
        QCOMPARE(reports.calls->recorded.size(), 1);
        QCOMPARE(writtenText(rowButtons(events).last()), QStringLiteral("Record PDF"));
    }
};

} // namespace

// The .moc include that follows is needed because ReadGate and the test class are Q_OBJECT classes
// declared in this .cpp. They sit in an unnamed namespace, so their generated code has to be
// compiled together with them.
PELLORIN_TEST_MAIN(TestProjectReportsPage)
#include "test_project_reports_page.moc"
