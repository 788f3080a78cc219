// The reports page's two look-back reports on the app's composition, with the page's sources
// faked: the Project Close-Out Review card gathers, builds, previews and logs the review; the
// Project Evidence Report card gathers, asks for the sections and hands the report its inputs.

#include "composed_app.h"
#include "event_turns.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "pdf_readback.h"
#include "reports_test_types.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Holds a fake step until the test lets it go.
class ReviewGate : public QObject {
    Q_OBJECT
public:
    // Stays true once released, so a step arriving later passes without waiting.
    bool open = false;
    // The flag is set before the signal goes out, so whatever the signal resumes already finds the
    // gate open.
    void release() {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A null gate means no waiting, which is the default for both gates in ReviewCalls. The open flag
// is tested first because a signal already emitted would never wake a step that starts waiting
// afterwards. The gate is held by value and so lives as long as the waiting coroutine.
QCoro::Task<> throughGate(std::shared_ptr<ReviewGate> gate) {
    if (gate && !gate->open) {
        co_await qCoro(gate.get(), &ReviewGate::opened);
    }
}

// Callers name T explicitly, which lets them pass {} or std::nullopt and still get a task of the
// right type.
template<typename T>
QCoro::Task<T> reviewAnswer(T value) {
    co_return value;
}

template<typename T>
QCoro::Task<T> reviewFailure(QString message) {
    // Thrown inside a coroutine, the error is stored in the task and reaches whoever awaits it, as
    // a failed read would, and does not escape from the call itself.
    throw AppError(message);
    // Never reached, but it makes this function a coroutine. Without it the throw would leave the
    // call directly.
    co_return T();
}

// Several fields come back in the checks: the client's name as issuedTo, the start date as the
// period's start, and the contract value of 100000 as a figure different from the register
// summary's 1000.
Project reviewProject(const QString &id = QStringLiteral("p-1")) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.clientName = QStringLiteral("Harbour Homes");
    project.projectStartDate = QDate(2026, 1, 12);
    project.proposedHandoverDate = QDate(2026, 9, 30);
    project.contractValue = 100000;
    return project;
}

VariationLog namedVariation(const QString &title) {
    VariationLog log;
    log.projectId = QStringLiteral("p-1");
    log.title = title;
    return log;
}

// The sources deliver saved documents as JSON text, so a test writes an object and hands over its
// text.
QString reviewDocumentText(const QJsonObject &document) {
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// What the fakes answer and what they were asked.
struct ReviewCalls {
    QStringList steps; // "build", "preview", "record" in the order they ran
    QList<PdfReportExport> recorded;
    // Filled only by a build that succeeds, whereas steps also notes a build that then fails.
    QList<LessonsLearnedInputs> closeOutBuilds;
    QList<Project> closeOutProjects;
    // Empty means that the project has no commercial document, and the register's figures are
    // used.
    std::optional<QString> commercialState;
    ProjectLabourModel labourModel;
    // Holds the gathering of inputs, which lets a test act on a page that is still loading.
    std::shared_ptr<ReviewGate> programmeGate;
    // Holds the preview, after the PDF has been built and before it is logged.
    std::shared_ptr<ReviewGate> previewGate;
    // When set, the labour read throws this text. Unlike the refused progress updates, this
    // failure stops the close-out review.
    std::optional<QString> labourFailure;
    std::optional<QString> buildFailure;
    // Tests take the count before an action and compare it later, to learn whether the page read
    // its export log again.
    int logReads = 0;
    ProjectContractSettings settings;
    QList<EvidenceReviewInputs> reviews;
    // By default the faked sheet answers with one section, so the evidence tests get as far as a
    // build. An empty value stands for a sheet closed without a choice.
    std::optional<AdjudicationReportOptions> chosen = AdjudicationReportOptions{{QStringLiteral("weatherRecord")}};
    bool realSheet = false; // the app's own options sheet
    // Starts as true, so a false value can only have been written by evidenceReviewed.
    bool flagWhileReviewing = true;
    QList<EvidenceReportInputs> evidenceBuilds;
    QList<ProjectActionItem> records;
    QList<ProjectWeatherDay> weatherDays;
    QList<ReportExportLogEntry> logEntries;
    std::optional<QString> workflow;
    bool realEvidenceBuilder = false; // the app's own PDF builder
    QList<QByteArray> previewed;
};

// Once past the gate it answers that there is no programme document, so the gate matters here and
// not the content.
QCoro::Task<std::optional<QString>> gatedProgramme(std::shared_ptr<ReviewCalls> calls) {
    co_await throughGate(calls->programmeGate);
    co_return std::optional<QString>();
}

// The step is noted before the possible failure and the inputs after it. A failed build therefore
// leaves "build" in steps and closeOutBuilds empty. Inputs and project are taken by value, so the
// coroutine owns them.
QCoro::Task<QByteArray> closeOutBuilt(std::shared_ptr<ReviewCalls> calls, LessonsLearnedInputs inputs,
                                      Project project) {
    calls->steps << QStringLiteral("build");
    if (calls->buildFailure) {
        throw AppError(*calls->buildFailure);
    }
    calls->closeOutBuilds << inputs;
    calls->closeOutProjects << project;
    co_return QByteArray("%PDF-close-out");
}

// Step and bytes are noted before the wait, so a test can see that the preview has begun while the
// gate still holds it.
QCoro::Task<> reviewPreviewed(std::shared_ptr<ReviewCalls> calls, QByteArray bytes) {
    calls->steps << QStringLiteral("preview");
    calls->previewed << bytes;
    co_await throughGate(calls->previewGate);
}

// The last step of a report. Tests wait for recorded to grow as the sign that a run has got this
// far.
QCoro::Task<> reviewRecorded(std::shared_ptr<ReviewCalls> calls, PdfReportExport pdf) {
    calls->steps << QStringLiteral("record");
    calls->recorded << pdf;
    co_return;
}

QCoro::Task<ProjectLabourModel> labourRead(std::shared_ptr<ReviewCalls> calls) {
    if (calls->labourFailure) {
        throw AppError(*calls->labourFailure);
    }
    // A copy is returned, so the model the test set remains in the shared calls.
    co_return ProjectLabourModel(calls->labourModel);
}

QCoro::Task<std::optional<AdjudicationReportOptions>> evidenceReviewed(std::shared_ptr<ReviewCalls> calls,
                                                                       QWidget *context, EvidenceReviewInputs inputs) {
    calls->reviews << inputs;
    const auto *page = qobject_cast<const ProjectReportsPage *>(context);
    // The flag is read before the answer is given, so it shows the page's state while the choice
    // is still pending.
    calls->flagWhileReviewing = page && page->busyFlags().openingAdjudicationReport;
    co_return std::optional<AdjudicationReportOptions>(calls->chosen);
}

// The bytes are a marker, not a readable PDF. Finding them again in the recorded export proves
// that the built file is the one logged.
QCoro::Task<QByteArray> evidenceBuilt(std::shared_ptr<ReviewCalls> calls, EvidenceReportInputs inputs) {
    calls->steps << QStringLiteral("build");
    if (calls->buildFailure) {
        throw AppError(*calls->buildFailure);
    }
    calls->evidenceBuilds << inputs;
    co_return QByteArray("%PDF-evidence");
}

// Each lambda that needs the shared calls captures the pointer by value, so an answer can be
// changed until it is read, and a report can finish after its page is gone. The lambdas are not
// coroutines themselves: they pass their arguments to coroutine functions whose frames own them,
// so no task depends on a lambda's captures staying alive.
ProjectReportSources reviewSources(std::shared_ptr<ReviewCalls> calls) {
    ProjectReportSources sources;
    // Answers with the id it was asked for, so a wrong id would show in the report's project.
    sources.rereadProject = [](QString id) { return reviewAnswer<Project>(reviewProject(id)); };
    sources.loadTitleDefaults = [] {
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Brick & Beam Ltd");
        return reviewAnswer<ProgrammeTitleDefaults>(defaults);
    };
    sources.loadProgrammeStateJson = [calls](QString) { return gatedProgramme(calls); };
    sources.programmeTasks = [](QString) { return reviewAnswer<QList<ProgrammeTask>>({}); };
    sources.progressUpdates = [](QString) {
        // Refused in each test that uses these sources, so every report built here also shows that
        // this read may fail without stopping it.
        return reviewFailure<QList<ProgressUpdate>>(QStringLiteral("Progress updates refused."));
    };
    sources.siteVisits = [](QString) { return reviewAnswer<QList<SiteVisit>>({}); };
    sources.delayLogs = [](QString) {
        DelayLog log;
        // The single delay each report should carry, counted again in the text of the real PDF.
        log.impact = QStringLiteral("5 days");
        log.responsibleParty = QStringLiteral("Client");
        return reviewAnswer<QList<DelayLog>>({log});
    };
    sources.variationSummary = [](QString) {
        VariationFinancialSummary summary;
        // 1000 marks the register's summary. One made from a commercial document starts from the
        // project's 100000.
        summary.startingContractSum = 1000;
        return reviewAnswer<std::optional<VariationFinancialSummary>>(summary);
    };
    sources.variationLogs = [](QString) {
        // The title marks this row as the register's, in contrast to lines from a commercial
        // document.
        return reviewAnswer<QList<VariationLog>>({namedVariation(QStringLiteral("Register variation"))});
    };
    sources.loadCommercialStatementJson = [calls](QString) {
        return reviewAnswer<std::optional<QString>>(calls->commercialState);
    };
    sources.weatherDays = [calls](QString) { return reviewAnswer<QList<ProjectWeatherDay>>(calls->weatherDays); };
    sources.records = [calls](QString) { return reviewAnswer<QList<ProjectActionItem>>(calls->records); };
    sources.contractSettings = [calls](QString) { return reviewAnswer<ProjectContractSettings>(calls->settings); };
    sources.loadDelayStateJson = [](QString) { return reviewAnswer<std::optional<QString>>(std::nullopt); };
    sources.loadReportExportLog = [calls](QString) {
        // Counted when the read is asked for, not when its answer is used.
        ++calls->logReads;
        return reviewAnswer<QList<ReportExportLogEntry>>(calls->logEntries);
    };
    sources.loadDefectsWorkflowJson = [calls](QString) {
        return reviewAnswer<std::optional<QString>>(calls->workflow);
    };
    sources.loadProjectLabourModel = [calls](QString) { return labourRead(calls); };
    // The title defaults are not kept, since the company name is checked through issuedBy of the
    // recorded PDF.
    sources.buildCloseOutReview = [calls](LessonsLearnedInputs inputs, ProgrammeTitleDefaults, Project project) {
        return closeOutBuilt(calls, std::move(inputs), std::move(project));
    };
    // With the real sheet asked for, this source stays unset and ReviewHost::open fills it from
    // the app's own sources.
    if (!calls->realSheet) {
        sources.reviewEvidenceReport = [calls](QWidget *context, EvidenceReviewInputs inputs) {
            return evidenceReviewed(calls, context, std::move(inputs));
        };
    }
    sources.buildEvidenceReport = [calls](EvidenceReportInputs inputs) {
        return evidenceBuilt(calls, std::move(inputs));
    };
    sources.previewPdf = [calls](QByteArray bytes) { return reviewPreviewed(calls, std::move(bytes)); };
    sources.recordPdfReportExport = [calls](PdfReportExport pdf) { return reviewRecorded(calls, std::move(pdf)); };
    return sources;
}

// The composed app with the page's sources faked and the project answered at once.
struct ReviewHost {
    // Made with the host, so a test can set answers before open(). The realSheet and
    // realEvidenceBuilder flags must be set by then, because open() reads them once, while the
    // other answers are read as the page asks for them.
    std::shared_ptr<ReviewCalls> calls = std::make_shared<ReviewCalls>();
    testing::ComposedHost host;

    // The sources are bound and both providers overridden before the page is created, so its first
    // reads already meet the fakes. The page belongs to the host's window unless a test deletes it
    // earlier.
    ProjectReportsPage *open(const QString &section) {
        ProjectReportSources sources = reviewSources(calls);
        // Only the step the test is about is taken from the app. The reads, the preview and the
        // log stay faked.
        if (calls->realSheet) {
            sources.reviewEvidenceReport = ProjectReportSources::of(host.container()).reviewEvidenceReport;
        }
        if (calls->realEvidenceBuilder) {
            sources.buildEvidenceReport = ProjectReportSources::of(host.container()).buildEvidenceReport;
        }
        host.bind(projectReportSourcesPort, sources);
        host.container().overrideFamily(
            projectProvider, state::FutureProviderFamily<Project, QString>(
                                 [](state::Ref &, QString id) -> QCoro::Task<Project> { co_return reviewProject(id); },
                                 state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
        // The page's own list of records stays empty, separate from the records source. What a
        // test puts in calls->records therefore reaches the reports without filling the page's
        // lists.
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return {}; },
                state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")));
        auto *page = new ProjectReportsPage({QStringLiteral("p-1"), section, std::nullopt}, host.window());
        host.window()->resize(1200, 900);
        host.window()->show();
        page->resize(1200, 900);
        page->show();
        return page;
    }
};

// Gives null when the card is not on the page, so a test must open the section that holds it:
// "operations" for the close-out review, "commercial" for the evidence report.
PellorinButton *reviewCardButton(const ProjectReportsPage *page, const QString &card) {
    auto *widget = page->findChild<ReportSetupCard *>(card);
    return widget ? widget->button() : nullptr;
}

// The tab body stands for a page that has finished its first load. Tests wait for it before they
// look for a card.
bool reviewPageShown(const ProjectReportsPage *page) {
    return page->findChild<QWidget *>(QStringLiteral("reportsTabBody")) != nullptr;
}

// An empty string when no message is showing lets a retried comparison run on until the text
// appears.
QString reviewMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Plans one week of five working days, so the quantity is multiplied by five: two joiners give 10
// planned days.
LabourRolePlan plannedRole(const QString &id, const QString &name, int quantity) {
    LabourRolePlan role;
    role.id = id;
    role.name = name;
    LabourWeekPlan week;
    week.weekStart = QDate(2026, 3, 2);
    week.quantity = quantity;
    week.workingDays = {1, 2, 3, 4, 5};
    role.weeks.insert(week);
    return role;
}

// Each test makes a ReviewHost of its own, so answers, counts and pages do not carry over between
// tests.
class TestProjectReviewReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCloseOutReviewIsBuiltPreviewedAndLogged() {
        ReviewHost reviews;
        // Two joiners over five days are expected as one labour row of 10 days.
        reviews.calls->labourModel.roles = {plannedRole(QStringLiteral("r-1"), QStringLiteral("Joiner"), 2)};
        reviews.calls->commercialState = reviewDocumentText(
            {{"variations",
              QJsonArray{
                  QJsonObject{{"id", 1}, {"description", "Extra lintel"}, {"status", "Approved"}, {"add", "1,200"}}}}});
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        PellorinButton *card = reviewCardButton(page, QStringLiteral("closeOutReviewCard"));
        QVERIFY(card);
        QCOMPARE(writtenText(card), QStringLiteral("Create Close-Out Review"));
        // Taken before the click, so any rise afterwards is the page reading its log again.
        const int logReads = reviews.calls->logReads;
        // The reference holds the time to the minute, so the run is bracketed by two readings of
        // the clock.
        const QDateTime before = QDateTime::currentDateTime();
        card->click();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        // Recording comes before the page clears its flag, so this needs a wait of its own.
        QTRY_VERIFY(!page->busyFlags().openingLessonsLearned);
        const QDateTime after = QDateTime::currentDateTime();

        // The export is logged only after the preview has ended. The parentheses keep the macro
        // from splitting the braced list at its commas.
        QCOMPARE(reviews.calls->steps, (QStringList{"build", "preview", "record"}));
        const LessonsLearnedInputs &inputs = reviews.calls->closeOutBuilds.first();
        // A failed optional read leaves the review without it; the document's lines replace the register.
        QVERIFY(inputs.progressUpdates.isEmpty());
        QCOMPARE(inputs.delays.size(), 1);
        QCOMPARE(inputs.variations.size(), 1);
        // The register also holds one variation, so the count alone would not tell the two apart.
        // The title does.
        QVERIFY(inputs.variations.first().title != QStringLiteral("Register variation"));
        // A document without CVR records gives no position; the labour model gives its rows.
        QVERIFY(!inputs.financialPosition);
        QCOMPARE(inputs.labour.size(), 1);
        QCOMPARE(inputs.labour.first().labourType, QStringLiteral("Joiner"));
        QCOMPARE(inputs.labour.first().originalDays, 10);

        const PdfReportExport &pdf = reviews.calls->recorded.first();
        QCOMPARE(pdf.bytes, QByteArray("%PDF-close-out"));
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-close-out-review.pdf"));
        QCOMPARE(pdf.reportType, QStringLiteral("Project Close-Out Review"));
        QCOMPARE(pdf.title, QStringLiteral("Project Close-Out Review"));
        QCOMPARE(pdf.issuedTo, std::optional<QString>(QStringLiteral("Harbour Homes")));
        QCOMPARE(pdf.issuedBy, std::optional<QString>(QStringLiteral("Brick & Beam Ltd")));
        QCOMPARE(pdf.projectId, QStringLiteral("p-1"));
        QCOMPARE(pdf.workspaceId, std::optional<QString>(QStringLiteral("w-1")));
        QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate(2026, 1, 12)));
        // The period ends on the day the review is made, not on the project's proposed handover
        // date of 30 September.
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(after.date()));
        const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
        // Either minute is accepted, because the clock may move from 10:59 to 11:00 between the
        // click and the log entry.
        QVERIFY2(pdf.reference == QStringLiteral("Close-Out Review - ") + before.toString(format) ||
                     pdf.reference == QStringLiteral("Close-Out Review - ") + after.toString(format),
                 qPrintable(pdf.reference));
        // The log is read again after the recording, so the rise may come a little later.
        QTRY_VERIFY(reviews.calls->logReads > logReads);
        QVERIFY(card->isEnabled());
    }

    void aDoublePressBuildsOneReview() {
        ReviewHost reviews;
        // Holding the programme read keeps the first review in progress while the second is asked
        // for.
        reviews.calls->programmeGate = std::make_shared<ReviewGate>();
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        PellorinButton *card = reviewCardButton(page, QStringLiteral("closeOutReviewCard"));
        card->click();
        QTRY_VERIFY(page->busyFlags().openingLessonsLearned);
        QCOMPARE(writtenText(card), QStringLiteral("Analysing project..."));
        QVERIFY(!card->isEnabled());
        // A disabled button ignores clicks, so the second press calls the page's method directly.
        // This tests the guard in the method and not merely the button's state.
        async::detach(page->openLessonsLearnedReport(reviewProject()), page, lcReports);
        reviews.calls->programmeGate->release();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        // A second review would need some turns of the event loop to reach its build. Counting at
        // once could miss it.
        testing::runQueuedWork(20);
        QCOMPARE(reviews.calls->closeOutBuilds.size(), 1);
    }

    // One failure per row, with an empty string for the step that works. The message shown is the
    // report's name with "could not open." followed by the error's own text.
    void aCloseOutFailureIsShownAndNothingLogged_data() {
        QTest::addColumn<QString>("labourFailure");
        QTest::addColumn<QString>("buildFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("labour model") << "The labour model could not be read."
                                      << ""
                                      << "Project Close-Out Review could not open. The labour model could not be read.";
        QTest::newRow("build") << ""
                               << "Fonts missing."
                               << "Project Close-Out Review could not open. Fonts missing.";
    }
    void aCloseOutFailureIsShownAndNothingLogged() {
        QFETCH(QString, labourFailure);
        QFETCH(QString, buildFailure);
        QFETCH(QString, message);
        ReviewHost reviews;
        // An empty cell must stay unset: a failure holding an empty string would still make the
        // step throw.
        if (!labourFailure.isEmpty()) {
            reviews.calls->labourFailure = labourFailure;
        }
        if (!buildFailure.isEmpty()) {
            reviews.calls->buildFailure = buildFailure;
        }
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("closeOutReviewCard"))->click();
        // The message is the sign that the run has ended, so the checks after it need no wait.
        QTRY_COMPARE(reviewMessage(page), message);
        QVERIFY(reviews.calls->recorded.isEmpty());
        // Only "preview" is ruled out, because the row with the failing build does leave "build"
        // in the steps.
        QVERIFY(!reviews.calls->steps.contains(QStringLiteral("preview")));
        // The flag must be cleared on failure as well, or the card would stay busy and refuse
        // another try.
        QVERIFY(!page->busyFlags().openingLessonsLearned);
    }

    // Once started, the review is still previewed and logged when the page goes meanwhile.
    void leavingThePageKeepsTheReview() {
        ReviewHost reviews;
        reviews.calls->previewGate = std::make_shared<ReviewGate>();
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("closeOutReviewCard"))->click();
        // Waiting for both steps makes sure the page is deleted in the middle of the preview, with
        // the PDF already built.
        QTRY_COMPARE(reviews.calls->steps, (QStringList{"build", "preview"}));
        const int logReads = reviews.calls->logReads;
        delete page;
        // Released only after the page is gone, so the recording has to manage without it.
        reviews.calls->previewGate->release();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        // Gives an unwanted log read time to happen before the count is compared.
        testing::runQueuedWork(10);
        QCOMPARE(reviews.calls->logReads, logReads);
    }

    // ---- the Project Evidence Report -------------------------------------------------------------

    void theEvidenceReportIsGatheredReviewedBuiltAndLogged() {
        // Each source answers with a single item here, so a count of 1 in the inputs shows that
        // the item got through, and a 0 would point to the read that was lost.
        ReviewHost reviews;
        ProjectActionItem rfi;
        rfi.id = QStringLiteral("r-1");
        rfi.projectId = QStringLiteral("p-1");
        rfi.category = QStringLiteral("RFI");
        reviews.calls->records = {rfi};
        ProjectWeatherDay day;
        day.id = QStringLiteral("w-1");
        day.weatherDate = QDateTime(QDate(2026, 2, 2), QTime(0, 0));
        reviews.calls->weatherDays = {day};
        ReportExportLogEntry logged;
        logged.id = QStringLiteral("e-1");
        reviews.calls->logEntries = {logged};
        // The handover documents are not a source of their own. They are taken out of the defects
        // workflow's JSON text.
        reviews.calls->workflow = reviewDocumentText(
            {{"handoverDocuments", QJsonArray{QJsonObject{{"fileName", "om-manual.pdf"},
                                                          {"storagePath", "completion-evidence/p-1/om.pdf"},
                                                          {"uploadedAt", "2026-06-01T10:00:00Z"}}}}});
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        PellorinButton *card = reviewCardButton(page, QStringLiteral("evidenceReportCard"));
        QVERIFY(card);
        QCOMPARE(writtenText(card), QStringLiteral("Create Project Evidence Report"));
        const QDateTime before = QDateTime::currentDateTime();
        card->click();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        QTRY_VERIFY(!page->busyFlags().openingAdjudicationReport);
        const QDateTime after = QDateTime::currentDateTime();

        // The sheet saw what was read, with the flag clear while it was open.
        QCOMPARE(reviews.calls->reviews.size(), 1);
        QVERIFY(!reviews.calls->flagWhileReviewing);
        const EvidenceReviewInputs &review = reviews.calls->reviews.first();
        // The client name shows that the sheet gets the full project, not just its id.
        QCOMPARE(review.project.clientName, std::optional<QString>(QStringLiteral("Harbour Homes")));
        QCOMPARE(review.records.size(), 1);
        QCOMPARE(review.reportExportLog.size(), 1);
        QCOMPARE(review.delayLogs.size(), 1);

        QCOMPARE(reviews.calls->steps, (QStringList{"build", "preview", "record"}));
        const EvidenceReportInputs &inputs = reviews.calls->evidenceBuilds.first();
        // The same read feeds the sheet and the builder, so what was reviewed is also what gets
        // printed.
        QCOMPARE(inputs.records.size(), 1);
        QCOMPARE(inputs.titleDefaults.companyName, QStringLiteral("Brick & Beam Ltd"));
        QCOMPARE(inputs.delayLogs.size(), 1);
        QCOMPARE(inputs.handoverDocuments.size(), 1);
        // The sheet's answer goes to the builder unchanged.
        QCOMPARE(inputs.options, *reviews.calls->chosen);
        QCOMPARE(inputs.reportExportLog.size(), 1);
        QVERIFY(inputs.progressUpdates.isEmpty()); // its read failed
        QCOMPARE(inputs.project.id, QStringLiteral("p-1"));
        QCOMPARE(inputs.weatherDays.size(), 1);

        const PdfReportExport &pdf = reviews.calls->recorded.first();
        QCOMPARE(pdf.bytes, QByteArray("%PDF-evidence"));
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-project-evidence-report.pdf"));
        QCOMPARE(pdf.reportType, QStringLiteral("Project Evidence Report"));
        QCOMPARE(pdf.title, QStringLiteral("Project Evidence Report"));
        QCOMPARE(pdf.issuedTo, std::optional<QString>(QStringLiteral("Harbour Homes")));
        QCOMPARE(pdf.issuedBy, std::optional<QString>(QStringLiteral("Brick & Beam Ltd")));
        QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate(2026, 1, 12)));
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(after.date()));
        const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
        // As with the close-out review, the clock may pass a minute during the run, so both times
        // are accepted.
        QVERIFY2(pdf.reference == QStringLiteral("Project Evidence Report - ") + before.toString(format) ||
                     pdf.reference == QStringLiteral("Project Evidence Report - ") + after.toString(format),
                 qPrintable(pdf.reference));
    }

    // Each row states separately whether the logs and the summary come from the document, since
    // the two are chosen by different conditions.
    void theCommercialDocumentChoosesTheVariations_data() {
        QTest::addColumn<std::optional<QString>>("document");
        QTest::addColumn<bool>("documentLogs");
        QTest::addColumn<bool>("documentSummary");
        QTest::addColumn<int>("issueLinks");
        QTest::addColumn<int>("evidence");
        QTest::newRow("no document") << std::optional<QString>() << false << false << 0 << 0;
        // An empty list of variations leaves the register's row in use, yet the document still
        // supplies the summary and its one issue link.
        QTest::newRow("a document without reportable lines")
            << std::optional<QString>(reviewDocumentText(
                   {{"variations", QJsonArray{}},
                    {"financial_issue_log", QJsonArray{QJsonObject{{"link_label", "March review"}}}}}))
            << false << true << 1 << 0;
        // One usable line replaces the register's row, and its single photo path gives one piece
        // of variation evidence.
        QTest::newRow("a document with lines")
            << std::optional<QString>(reviewDocumentText(
                   {{"variations", QJsonArray{QJsonObject{{"id", 1},
                                                          {"description", "Extra lintel"},
                                                          {"status", "Approved"},
                                                          {"add", "1,200"},
                                                          {"photo_urls", QJsonArray{"site/lintel.jpg"}}}}}}))
            << true << true << 0 << 1;
    }
    void theCommercialDocumentChoosesTheVariations() {
        QFETCH(std::optional<QString>, document);
        QFETCH(bool, documentLogs);
        QFETCH(bool, documentSummary);
        QFETCH(int, issueLinks);
        QFETCH(int, evidence);
        ReviewHost reviews;
        reviews.calls->commercialState = document;
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QTRY_COMPARE(reviews.calls->evidenceBuilds.size(), 1);
        const EvidenceReportInputs &inputs = reviews.calls->evidenceBuilds.first();
        // One variation is expected in each row, either the register's or the document's, so the
        // title has to tell them apart.
        QCOMPARE(inputs.variationLogs.size(), 1);
        QCOMPARE(inputs.variationLogs.first().title == QStringLiteral("Register variation"), !documentLogs);
        // The sheet must show the same variations that the builder prints.
        QCOMPARE(reviews.calls->reviews.first().variationLogs.first().title, inputs.variationLogs.first().title);
        QVERIFY(inputs.variationSummary);
        // The register's summary starts from 1,000; the document's from the project's contract value.
        QCOMPARE(inputs.variationSummary->startingContractSum == 1000, !documentSummary);
        QCOMPARE(inputs.commercialIssueLog.size(), issueLinks);
        QCOMPARE(inputs.variationEvidence.size(), evidence);
    }

    void thresholdsComeFromTheContractSettings_data() {
        QTest::addColumn<std::optional<double>>("rainfall");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("cold");
        QTest::addColumn<QList<double>>("expected"); // rainfall, wind, cold
        // Without settings the thresholds fall back to 3 mm of rain, 23 mph of wind and 3 degrees.
        QTest::newRow("unset") << std::optional<double>() << std::optional<double>() << std::optional<double>()
                               << QList<double>{3, 23, 3};
        // The cold threshold of -1 shows that a negative value is used as it stands and not taken
        // for an unset one.
        QTest::newRow("set") << std::optional<double>(5.5) << std::optional<double>(30) << std::optional<double>(-1)
                             << QList<double>{5.5, 30, -1};
    }
    void thresholdsComeFromTheContractSettings() {
        QFETCH(std::optional<double>, rainfall);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, cold);
        QFETCH(QList<double>, expected);
        ReviewHost reviews;
        reviews.calls->settings.inclementWeatherRainfallThresholdMm = rainfall;
        reviews.calls->settings.windSafetyReviewThresholdMph = wind;
        reviews.calls->settings.coldWeatherReviewThresholdC = cold;
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QTRY_COMPARE(reviews.calls->evidenceBuilds.size(), 1);
        const EvidenceReportInputs &inputs = reviews.calls->evidenceBuilds.first();
        QCOMPARE((QList<double>{inputs.rainfallThresholdMm, inputs.windThresholdMph, inputs.coldThresholdC}), expected);
        const EvidenceReviewInputs &review = reviews.calls->reviews.first();
        // The sheet gets the same three numbers as the builder, so both judge a day alike.
        QCOMPARE((QList<double>{review.rainfallThresholdMm, review.windThresholdMph, review.coldThresholdC}), expected);
    }

    void anEvidenceFailureIsShownAndNothingLogged() {
        ReviewHost reviews;
        // The faked sheet still answers with its default section, so the failure comes from the
        // build after the choice.
        reviews.calls->buildFailure = QStringLiteral("Fonts missing.");
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QTRY_COMPARE(reviewMessage(page), QStringLiteral("Project Evidence Report could not open. Fonts missing."));
        // The error leaves before the preview and the log step, so no export is recorded.
        QVERIFY(reviews.calls->recorded.isEmpty());
        QVERIFY(!page->busyFlags().openingAdjudicationReport);
    }

    void closingTheSheetBuildsNothing() {
        ReviewHost reviews;
        // An empty choice is how the faked sheet reports being closed.
        reviews.calls->chosen = std::nullopt;
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QTRY_COMPARE(reviews.calls->reviews.size(), 1);
        // Once the sheet has answered there is no further event to wait for, so the queue is run
        // to give a wrongly started build its chance.
        testing::runQueuedWork(10);
        QVERIFY(reviews.calls->steps.isEmpty());
        QVERIFY(!page->busyFlags().openingAdjudicationReport);
        // The card must be usable again after a cancelled choice.
        QVERIFY(reviewCardButton(page, QStringLiteral("evidenceReportCard"))->isEnabled());
    }

    void aPageClosedWhileLoadingOpensNoSheet() {
        ReviewHost reviews;
        // The gate stops the run while it gathers its inputs, before the sheet is asked for.
        reviews.calls->programmeGate = std::make_shared<ReviewGate>();
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        // The deletion has to fall inside the gathering. Deleting earlier would test a run that
        // had never started.
        QTRY_VERIFY(page->busyFlags().openingAdjudicationReport);
        QCOMPARE(writtenText(reviewCardButton(page, QStringLiteral("evidenceReportCard"))),
                 QStringLiteral("Preparing pack..."));
        delete page;
        // The gathering now finishes without a page. Unlike a close-out review already being
        // previewed, this run has to end here, since the choice of sections has not been made.
        reviews.calls->programmeGate->release();
        testing::runQueuedWork(20);
        QVERIFY(reviews.calls->reviews.isEmpty());
        QVERIFY(reviews.calls->steps.isEmpty());
    }

    // The app's own sheet: its close control and "Cancel" log nothing and give the card back.
    void theRealSheetClosesWithoutBuilding_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("close") << "evidenceSheetClose";
        QTest::newRow("cancel") << "evidenceSheetCancel";
    }
    void theRealSheetClosesWithoutBuilding() {
        QFETCH(QString, control);
        ReviewHost reviews;
        reviews.calls->realSheet = true;
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QWidget *sheet = nullptr;
        // The sheet is looked for under the window, because it need not be a child of the page.
        QTRY_VERIFY((sheet = reviews.host.window()->findChild<QWidget *>(QStringLiteral("evidenceReportReviewSheet"))));
        QTRY_VERIFY(sheet->isVisible());
        // The flag covers only the gathering and the building. It is clear while the user is
        // choosing.
        QVERIFY(!page->busyFlags().openingAdjudicationReport);
        // The row's control name is the button's object name, so both ways out are pressed through
        // the same code.
        sheet->findChild<PellorinButton *>(control)->click();
        testing::runQueuedWork(10);
        QVERIFY(reviews.calls->steps.isEmpty());
        QVERIFY(reviews.calls->recorded.isEmpty());
        QVERIFY(!page->busyFlags().openingAdjudicationReport);
        QVERIFY(reviewCardButton(page, QStringLiteral("evidenceReportCard"))->isEnabled());
    }

    void theRealSheetsChoiceIsBuilt() {
        ReviewHost reviews;
        reviews.calls->realSheet = true;
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        // A QPointer turns null when its widget is deleted, which is how the last check sees that
        // the sheet is gone.
        QPointer<QWidget> sheet;
        QTRY_VERIFY((sheet = reviews.host.window()->findChild<QWidget *>(QStringLiteral("evidenceReportReviewSheet"))));
        QCheckBox *weather = nullptr;
        // The switches share one object name, so the accessible name is what tells them apart.
        for (QCheckBox *each : sheet->findChildren<QCheckBox *>(QStringLiteral("evidenceSectionSwitch"))) {
            if (each->accessibleName() == QStringLiteral("Weather record")) {
                weather = each;
            }
        }
        QVERIFY(weather);
        // The sections start switched on, so one click takes the weather record out.
        weather->click();
        sheet->findChild<PellorinButton *>(QStringLiteral("evidenceSheetCreate"))->click();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        // The expected list is every key except weatherRecord. Comparing whole lists also fixes
        // their order to that of allKeys().
        QStringList expected = evidence_report_data::allKeys();
        expected.removeAll(QStringLiteral("weatherRecord"));
        QCOMPARE(reviews.calls->evidenceBuilds.first().options.sections, expected);
        QTRY_VERIFY(!sheet);
    }

    // The app's own builder makes the PDF the preview shows and the log keeps: the front matter with
    // the project's counts, the chosen sections and nothing else, and a footer on every page.
    void theAppsBuilderMakesTheReportThatIsPreviewedAndLogged() {
        ReviewHost reviews;
        reviews.calls->realSheet = true;
        reviews.calls->realEvidenceBuilder = true;
        ProjectActionItem rfi;
        rfi.id = QStringLiteral("r-1");
        rfi.projectId = QStringLiteral("p-1");
        rfi.category = QStringLiteral("RFI");
        rfi.title = QStringLiteral("Lintel bearing detail");
        rfi.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 2, 3), QTime(9, 30)));
        reviews.calls->records = {rfi};
        ProjectWeatherDay day;
        day.id = QStringLiteral("w-1");
        day.weatherDate = QDateTime(QDate(2026, 2, 2), QTime(0, 0));
        // The weather table should print this amount beside the conditions, as "Heavy rain
        // 14.0mm".
        day.rainfallMm = 14.0;
        day.conditions = QStringLiteral("Heavy rain");
        reviews.calls->weatherDays = {day};
        ProjectReportsPage *page = reviews.open(QStringLiteral("commercial"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("evidenceReportCard"))->click();
        QPointer<QWidget> sheet;
        QTRY_VERIFY((sheet = reviews.host.window()->findChild<QWidget *>(QStringLiteral("evidenceReportReviewSheet"))));
        // Only the RFI schedule and the weather record stay on.
        for (QCheckBox *each : sheet->findChildren<QCheckBox *>(QStringLiteral("evidenceSectionSwitch"))) {
            const bool keep = each->accessibleName() == QStringLiteral("Weather record") ||
                              each->accessibleName() == QStringLiteral("RFI schedule");
            // A click toggles a switch, so only those whose state differs from the wanted one are
            // clicked.
            if (each->isChecked() != keep) {
                each->click();
            }
        }
        sheet->findChild<PellorinButton *>(QStringLiteral("evidenceSheetCreate"))->click();
        // The real builder lays out a whole PDF, so it gets more time than the faked one.
        QTRY_COMPARE_WITH_TIMEOUT(reviews.calls->recorded.size(), 1, 20000);
        QCOMPARE(reviews.calls->previewed.size(), 1);
        const QByteArray bytes = reviews.calls->previewed.first();
        // The bytes are compared whole, so the file in the log is the very one that was shown, not
        // a second build.
        QCOMPARE(reviews.calls->recorded.first().bytes, bytes);

        const QStringList pages = testing::pdfPageTexts(bytes);
        QVERIFY(!pages.isEmpty());
        // The pages are joined with a blank so that a heading is found whichever page it falls on.
        const QString all = pages.join(QLatin1Char(' '));
        QVERIFY(all.contains(QStringLiteral("Project Evidence Report")));
        QVERIFY(all.contains(QStringLiteral("Client: Harbour Homes")));
        QVERIFY(all.contains(QStringLiteral("Brick & Beam Ltd")));
        // The counts follow from the inputs: the one RFI in records, the register's one variation,
        // as no commercial document is set, and the one delay log.
        QVERIFY(
            all.contains(QStringLiteral("1 open RFI(s) | 1 variation(s) requiring review | 1 open delay record(s)")));
        QVERIFY(all.contains(QStringLiteral("RFI Schedule")));
        QVERIFY(all.contains(QStringLiteral("Lintel bearing detail")));
        QVERIFY(all.contains(QStringLiteral("Weather Record")));
        QVERIFY(all.contains(QStringLiteral("Heavy rain 14.0mm")));
        // Both of these sections were switched off in the sheet, so their headings must not appear
        // on any page.
        QVERIFY(!all.contains(QStringLiteral("Project Particulars")));
        QVERIFY(!all.contains(QStringLiteral("Action Tracker")));
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Harbour View Flats | Project Evidence Report")),
                     qPrintable(pages[i]));
            // The index starts at 0 and the printed number at 1: of three pages the first reads
            // "Page 1 of 3".
            QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectReviewReports)
#include "test_project_review_reports.moc"
