// The reports page's two look-back reports on the app's composition, with the page's sources
// faked: the Project Close-Out Review card gathers, builds, previews and logs the review; the
// Project Evidence Report card gathers, asks for the sections and hands the report its inputs.

#include "composed_app.h"
#include "event_turns.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "features/projects/data/projects_providers.h"
#include "features/records/data/project_action_items_providers.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "optional_text_metatype.h"
#include "reports_test_types.h"
#include "test_registry.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;

namespace {

// Holds a fake step until the test lets it go.
class ReviewGate : public QObject {
    Q_OBJECT
public:
    bool open = false;
    void release() {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

QCoro::Task<> throughGate(std::shared_ptr<ReviewGate> gate) {
    if (gate && !gate->open) {
        co_await qCoro(gate.get(), &ReviewGate::opened);
    }
}

template<typename T>
QCoro::Task<T> reviewAnswer(T value) {
    co_return value;
}

template<typename T>
QCoro::Task<T> reviewFailure(QString message) {
    throw AppError(message);
    co_return T();
}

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

QString reviewDocumentText(const QJsonObject &document) {
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// What the fakes answer and what they were asked.
struct ReviewCalls {
    QStringList steps; // "build", "preview", "record" in the order they ran
    QList<PdfReportExport> recorded;
    QList<LessonsLearnedInputs> closeOutBuilds;
    QList<Project> closeOutProjects;
    std::optional<QString> commercialState;
    ProjectLabourModel labourModel;
    std::shared_ptr<ReviewGate> programmeGate;
    std::shared_ptr<ReviewGate> previewGate;
    std::optional<QString> labourFailure;
    std::optional<QString> buildFailure;
    int logReads = 0;
};

QCoro::Task<std::optional<QString>> gatedProgramme(std::shared_ptr<ReviewCalls> calls) {
    co_await throughGate(calls->programmeGate);
    co_return std::optional<QString>();
}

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

QCoro::Task<> reviewPreviewed(std::shared_ptr<ReviewCalls> calls) {
    calls->steps << QStringLiteral("preview");
    co_await throughGate(calls->previewGate);
}

QCoro::Task<> reviewRecorded(std::shared_ptr<ReviewCalls> calls, PdfReportExport pdf) {
    calls->steps << QStringLiteral("record");
    calls->recorded << pdf;
    co_return;
}

QCoro::Task<ProjectLabourModel> labourRead(std::shared_ptr<ReviewCalls> calls) {
    if (calls->labourFailure) {
        throw AppError(*calls->labourFailure);
    }
    co_return calls->labourModel;
}

ProjectReportSources reviewSources(std::shared_ptr<ReviewCalls> calls) {
    ProjectReportSources sources;
    sources.rereadProject = [](QString id) { return reviewAnswer<Project>(reviewProject(id)); };
    sources.loadTitleDefaults = [] {
        ProgrammeTitleDefaults defaults;
        defaults.companyName = QStringLiteral("Brick & Beam Ltd");
        return reviewAnswer<ProgrammeTitleDefaults>(defaults);
    };
    sources.loadProgrammeStateJson = [calls](QString) { return gatedProgramme(calls); };
    sources.programmeTasks = [](QString) { return reviewAnswer<QList<ProgrammeTask>>({}); };
    sources.progressUpdates = [](QString) {
        return reviewFailure<QList<ProgressUpdate>>(QStringLiteral("Progress updates refused."));
    };
    sources.siteVisits = [](QString) { return reviewAnswer<QList<SiteVisit>>({}); };
    sources.delayLogs = [](QString) {
        DelayLog log;
        log.impact = QStringLiteral("5 days");
        log.responsibleParty = QStringLiteral("Client");
        return reviewAnswer<QList<DelayLog>>({log});
    };
    sources.variationSummary = [](QString) {
        VariationFinancialSummary summary;
        summary.startingContractSum = 1000;
        return reviewAnswer<std::optional<VariationFinancialSummary>>(summary);
    };
    sources.variationLogs = [](QString) {
        return reviewAnswer<QList<VariationLog>>({namedVariation(QStringLiteral("Register variation"))});
    };
    sources.loadCommercialStatementJson = [calls](QString) {
        return reviewAnswer<std::optional<QString>>(calls->commercialState);
    };
    sources.weatherDays = [](QString) { return reviewAnswer<QList<ProjectWeatherDay>>({}); };
    sources.records = [](QString) { return reviewAnswer<QList<ProjectActionItem>>({}); };
    sources.contractSettings = [](QString) { return reviewAnswer<ProjectContractSettings>({}); };
    sources.loadDelayStateJson = [](QString) { return reviewAnswer<std::optional<QString>>(std::nullopt); };
    sources.loadReportExportLog = [calls](QString) {
        ++calls->logReads;
        return reviewAnswer<QList<ReportExportLogEntry>>({});
    };
    sources.loadDefectsWorkflowJson = [](QString) { return reviewAnswer<std::optional<QString>>(std::nullopt); };
    sources.loadProjectLabourModel = [calls](QString) { return labourRead(calls); };
    sources.buildCloseOutReview = [calls](LessonsLearnedInputs inputs, ProgrammeTitleDefaults, Project project) {
        return closeOutBuilt(calls, std::move(inputs), std::move(project));
    };
    sources.previewPdf = [calls](QByteArray) { return reviewPreviewed(calls); };
    sources.recordPdfReportExport = [calls](PdfReportExport pdf) { return reviewRecorded(calls, std::move(pdf)); };
    return sources;
}

// The composed app with the page's sources faked and the project answered at once.
struct ReviewHost {
    std::shared_ptr<ReviewCalls> calls = std::make_shared<ReviewCalls>();
    testing::ComposedHost host;

    ProjectReportsPage *open(const QString &section) {
        host.bind(projectReportSourcesPort, reviewSources(calls));
        host.container().overrideFamily(
            projectProvider, state::FutureProviderFamily<Project, QString>(
                                 [](state::Ref &, QString id) -> QCoro::Task<Project> { co_return reviewProject(id); },
                                 state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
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

PellorinButton *reviewCardButton(const ProjectReportsPage *page, const QString &card) {
    auto *widget = page->findChild<ReportSetupCard *>(card);
    return widget ? widget->button() : nullptr;
}

bool reviewPageShown(const ProjectReportsPage *page) {
    return page->findChild<QWidget *>(QStringLiteral("reportsTabBody")) != nullptr;
}

QString reviewMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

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

class TestProjectReviewReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCloseOutReviewIsBuiltPreviewedAndLogged() {
        ReviewHost reviews;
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
        const int logReads = reviews.calls->logReads;
        const QDateTime before = QDateTime::currentDateTime();
        card->click();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        QTRY_VERIFY(!page->busyFlags().openingLessonsLearned);
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(reviews.calls->steps, (QStringList{"build", "preview", "record"}));
        const LessonsLearnedInputs &inputs = reviews.calls->closeOutBuilds.first();
        // A failed optional read leaves the review without it; the document's lines replace the register.
        QVERIFY(inputs.progressUpdates.isEmpty());
        QCOMPARE(inputs.delays.size(), 1);
        QCOMPARE(inputs.variations.size(), 1);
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
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(after.date()));
        const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
        QVERIFY2(pdf.reference == QStringLiteral("Close-Out Review - ") + before.toString(format) ||
                     pdf.reference == QStringLiteral("Close-Out Review - ") + after.toString(format),
                 qPrintable(pdf.reference));
        QTRY_VERIFY(reviews.calls->logReads > logReads);
        QVERIFY(card->isEnabled());
    }

    void aDoublePressBuildsOneReview() {
        ReviewHost reviews;
        reviews.calls->programmeGate = std::make_shared<ReviewGate>();
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        PellorinButton *card = reviewCardButton(page, QStringLiteral("closeOutReviewCard"));
        card->click();
        QTRY_VERIFY(page->busyFlags().openingLessonsLearned);
        QCOMPARE(writtenText(card), QStringLiteral("Analysing project..."));
        QVERIFY(!card->isEnabled());
        async::detach(page->openLessonsLearnedReport(reviewProject()), page, lcReports);
        reviews.calls->programmeGate->release();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        testing::runQueuedWork(20);
        QCOMPARE(reviews.calls->closeOutBuilds.size(), 1);
    }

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
        if (!labourFailure.isEmpty()) {
            reviews.calls->labourFailure = labourFailure;
        }
        if (!buildFailure.isEmpty()) {
            reviews.calls->buildFailure = buildFailure;
        }
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("closeOutReviewCard"))->click();
        QTRY_COMPARE(reviewMessage(page), message);
        QVERIFY(reviews.calls->recorded.isEmpty());
        QVERIFY(!reviews.calls->steps.contains(QStringLiteral("preview")));
        QVERIFY(!page->busyFlags().openingLessonsLearned);
    }

    // Once started, the review is still previewed and logged when the page goes meanwhile.
    void leavingThePageKeepsTheReview() {
        ReviewHost reviews;
        reviews.calls->previewGate = std::make_shared<ReviewGate>();
        ProjectReportsPage *page = reviews.open(QStringLiteral("operations"));
        QTRY_VERIFY(reviewPageShown(page));
        reviewCardButton(page, QStringLiteral("closeOutReviewCard"))->click();
        QTRY_COMPARE(reviews.calls->steps, (QStringList{"build", "preview"}));
        const int logReads = reviews.calls->logReads;
        delete page;
        reviews.calls->previewGate->release();
        QTRY_COMPARE(reviews.calls->recorded.size(), 1);
        testing::runQueuedWork(10);
        QCOMPARE(reviews.calls->logReads, logReads);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectReviewReports)
#include "test_project_review_reports.moc"
