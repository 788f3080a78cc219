// The register's exports and review links run over fake services: which document is built with
// which records, what is shown, output and logged; the date range pickers; what a link asks for,
// shares and writes; and the busy flag that keeps PDFs and client links one at a time.

#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/register_export_runs.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "record_fixtures.h"

#include <QTest>
#include <QWidget>

#include <tuple>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;
using pellorin::async::waitForTask;

namespace {

// Shared by the today and now fakes, so the stamps expected below come out as 05/03/2024 in log
// references, 05.03.2024 in link titles and 2024-03-05 in file names.
const QDate runToday(2024, 3, 5);

// Every service of the register's exports as a recording fake.
struct ExportFakes {
    QWidget screen;
    QStringList built; // document names, in order
    // Overwritten by each build, so it holds what the latest document was given.
    QList<ProjectActionItem> builtRecords;
    QList<ProjectActionItem> builtContext;
    QString builtTitle;
    // Starts true and is written only by the diary builder, so finding it false proves that the
    // diary was built without photos.
    bool builtWithPhotos = true;
    QStringList outputs; // file names
    QList<pdfkit::PageFormat> formats;
    QList<PdfReportExport> logged;
    QStringList messages;
    QList<ProjectActionItem> saved;
    int resolveCalls = 0;
    // When set, loading photos throws an AppError with this text instead of returning records.
    std::optional<QString> resolveFailure;
    QList<std::tuple<QString, QString, QString>> tokenRequests;
    // A test can set this to blank text to play a server that gives no usable token.
    std::optional<QString> token = QStringLiteral("tok-1");
    QStringList shares; // subject + "|" + text
    bool copied = true;
    // Index of the save that throws, compared with how many have succeeded: 1 lets the first save
    // through and fails the second. The default of -1 never matches.
    int failSaveAt = -1;
    // Taken from the front, one for each picker opened. An empty list or an empty entry both stand
    // for a cancelled picker.
    QList<std::optional<QDate>> dates; // the picker's answers, in order
    QStringList pickerCalls;           // "help|initial|first|last"
    // Zero lets the output finish without suspending; a longer time holds an export open so that a
    // test can try others meanwhile.
    std::chrono::milliseconds outputTakes{0};

    ExportFakes() {
        screen.resize(400, 300);
        screen.show();
    }

    // Common end of the four document builders. The arguments are taken by value because a
    // coroutine keeps its own copies, while references could dangle after a suspension. The bytes
    // start like a PDF so that the log check can recognise them.
    QCoro::Task<QByteArray> build(QString name, QList<ProjectActionItem> records, QList<ProjectActionItem> context) {
        built << name;
        builtRecords = records;
        builtContext = context;
        co_return QByteArrayLiteral("%PDF-1.7 ") + name.toUtf8();
    }

    // The lambdas capture this object by pointer, so the fakes must outlive the RegisterExports
    // that uses them; the tests declare the fakes first for that reason. Settings such as token or
    // outputTakes are read at call time and can therefore change after this call.
    RegisterExportServices services() {
        RegisterExportServices s;
        // The drawings come before the records here, but build takes the records first, so the two
        // are swapped on the way through. Mixing them up would still compile, as both are lists of
        // the same type.
        s.documents.actionRegister = [this](ProgrammeTitleDefaults, QList<ProjectActionItem> drawings,
                                            QList<ProjectActionItem> records, Project, QString title) {
            builtTitle = title;
            return build(QStringLiteral("register"), records, drawings);
        };
        // The leading list is the surrounding context and the trailing one holds the photos the
        // log is about, again the reverse of the order build expects.
        s.documents.photoLog = [this](QList<ProjectActionItem> context, ProgrammeTitleDefaults, Project,
                                      QList<ProjectActionItem> photos) {
            return build(QStringLiteral("photo log"), photos, context);
        };
        s.documents.progressMeeting = [this](QList<ProjectActionItem> context, ProgrammeTitleDefaults, Project,
                                             QList<ProjectActionItem> report) {
            return build(QStringLiteral("meeting"), report, context);
        };
        // The only builder told whether to include photos. It has no context list, so an empty one
        // is recorded.
        s.documents.dailyDiary = [this](QList<ProjectActionItem> entries, Project, QString title,
                                        ProgrammeTitleDefaults, bool includePhotos) {
            builtTitle = title;
            builtWithPhotos = includePhotos;
            return build(QStringLiteral("diary"), entries, {});
        };
        s.pdfDefaults = [](std::optional<QString>) -> QCoro::Task<ProgrammeTitleDefaults> {
            co_return ProgrammeTitleDefaults::builtIn();
        };
        s.resolveMedia = [this](QList<ProjectActionItem> records) -> QCoro::Task<QList<ProjectActionItem>> {
            // Counted before the possible failure, so a failed load still shows as an attempt.
            ++resolveCalls;
            if (resolveFailure) {
                throw AppError(*resolveFailure);
            }
            // The list is this coroutine's own copy, so the swap to inline images reaches the
            // caller only through the returned records. A test can then tell from the built
            // records whether the loaded version was used.
            for (ProjectActionItem &record : records) {
                for (QString &photo : record.photoUrls) {
                    photo = QStringLiteral("data:image/png;base64,AA==");
                }
            }
            co_return records;
        };
        s.outputPdf = [this](QByteArray, QString fileName, pdfkit::PageFormat format) -> QCoro::Task<> {
            // Recorded before the delay, so the file name is already visible while the output is
            // still running.
            outputs << fileName;
            formats << format;
            // Copied into a local before suspending. A lambda's captures live in the lambda object
            // and not in the coroutine frame, so nothing after the wait reads through them.
            const std::chrono::milliseconds takes = outputTakes;
            if (takes.count() > 0) {
                co_await async::delay(takes);
            }
        };
        s.logExport = [this](PdfReportExport pdf) -> QCoro::Task<> {
            logged << pdf;
            co_return;
        };
        s.saveText = [](QString, QString) -> QCoro::Task<> { co_return; };
        s.pickDate = [this](QWidget *, QDate initial, QDate first, QDate last,
                            QString help) -> QCoro::Task<std::optional<QDate>> {
            // The whole question is stored as one string, so a single comparison covers the help
            // text, the preselected day and both limits.
            pickerCalls << help + QLatin1Char('|') + initial.toString(Qt::ISODate) + QLatin1Char('|') +
                               first.toString(Qt::ISODate) + QLatin1Char('|') + last.toString(Qt::ISODate);
            co_return dates.isEmpty() ? std::nullopt : dates.takeFirst();
        };
        s.reviewToken = [this](QString projectId, QString type, QString list) -> QCoro::Task<std::optional<QString>> {
            tokenRequests.append({projectId, type, list});
            co_return std::as_const(token);
        };
        s.shareLink = [this](QWidget *, QString subject, QString text) -> QCoro::Task<bool> {
            shares << subject + QLatin1Char('|') + text;
            // Tells the exports whether the link also reached the clipboard, which decides how the
            // closing message ends.
            co_return std::as_const(copied);
        };
        s.update = [this](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
            // Thrown before the record is stored, so the saved list holds just the successful
            // writes.
            if (failSaveAt == saved.size()) {
                throw AppError(QStringLiteral("The record could not be saved."));
            }
            saved << record;
            co_return record;
        };
        s.showMessage = [this](QWidget *, QString text) { messages << text; };
        // Finishes at once, so no test depends on a frame being painted.
        s.nextFrame = []() -> QCoro::Task<> { co_return; };
        s.now = [] { return at(QStringLiteral("2024-03-05T10:00:00Z")); };
        s.today = [] { return runToday; };
        s.webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
        return s;
    }
};

// The project manager is a TBC placeholder, and the link stamps are expected to name the quantity
// surveyor instead. The client name is what the export log must show as the recipient.
Project runProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Kings Road");
    project.clientName = QStringLiteral("Acme Homes");
    project.projectManagerName = QStringLiteral("TBC");
    project.quantitySurveyorName = QStringLiteral("Quinn Surveyor");
    return project;
}

// The tag and the category mark the record as a diary entry, and the raised time decides its day.
// The callers pass times without a UTC offset, which matters for entries close to midnight.
ProjectActionItem diaryOn(const QString &id, const QString &raised) {
    ProjectActionItem entry =
        withTags(record(id, QStringLiteral("Daily site diary")), {QStringLiteral("daily-site-diary")});
    entry.raisedAt = at(raised);
    return entry;
}

// The journal entry carries the title and date of the list. Snags made here share both, so they
// fall into one group, labelled Level 2 - 05.03.2024. It also means the journal is never empty, so
// a stamp added later has to be read from the end.
ProjectActionItem listSnag(const QString &id, const QString &status, const QString &clientStatus) {
    ProjectActionItem snag = withTags(record(id, QStringLiteral("Snag")), {QStringLiteral("snag-list")});
    snag.status = status;
    snag.clientStatus = clientStatus;
    snag.clientJournal = {entry({{QStringLiteral("type"), QStringLiteral("snag-meta")},
                                 {QStringLiteral("list_title"), QStringLiteral("Level 2")},
                                 {QStringLiteral("list_date"), QStringLiteral("2024-03-05")}})};
    return snag;
}

// Keeps the order of the records, so comparing the result checks both which ones were chosen and
// how they were ordered.
QStringList exportRunIds(const QList<ProjectActionItem> &records) {
    QStringList out;
    for (const ProjectActionItem &r : records) {
        out << r.id;
    }
    return out;
}

// Each test sets up the fakes, hands their services to a RegisterExports, waits for the task and
// then reads what the fakes recorded. Failures are expected as shown messages, not as exceptions
// from the task. The busy flag is an optional third argument, passed only where a test looks at
// it.
class TestRegisterExportRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row for each of the four builders. Of these only the action register is landscape, and
    // All goes to the progress meeting report instead of the register.
    void sectionPdfIsBuiltOutputAndLogged_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("rfis") << "RFIs"
                              << "register" << true << "kings-road-rfis.pdf"
                              << "RFI Register";
        QTest::newRow("all") << "All"
                             << "meeting" << false << "kings-road-project-records.pdf"
                             << "Progress Meeting Report";
        QTest::newRow("photos") << "Photo Evidence"
                                << "photo log" << false << "kings-road-photo-evidence.pdf"
                                << "Photo Log Report";
        QTest::newRow("diary") << "Daily Site Diary"
                               << "diary" << false << "kings-road-daily-site-diary.pdf"
                               << "Daily Site Diary Report";
    }
    void sectionPdfIsBuiltOutputAndLogged() {
        QFETCH(QString, section);
        QFETCH(QString, document);
        QFETCH(bool, landscape);
        QFETCH(QString, file);
        QFETCH(QString, title);
        ExportFakes fakes;
        bool busy = false;
        QList<bool> busyChanges;
        // The flag is a pair of functions, one to read it and one to set it. Recording each change
        // as well as the current value lets the test see that it was raised and lowered exactly
        // once.
        RegisterExports exports(&fakes.screen, fakes.services(),
                                {[&busy] { return busy; },
                                 [&busy, &busyChanges](bool on) {
                                     busy = on;
                                     busyChanges << on;
                                 }});
        // One diary entry and one RFI, so the diary row can prove that its section filters what it
        // is given: d1 must reach the builder and r1 must not.
        const QList<ProjectActionItem> records{diaryOn(QStringLiteral("d1"), QStringLiteral("2024-03-05T09:00:00")),
                                               record(QStringLiteral("r1"), QStringLiteral("RFI"))};
        waitForTask(exports.exportPdf(runProject(), records, section, records));
        QCOMPARE(fakes.built, QStringList{document});
        QCOMPARE(fakes.outputs, QStringList{file});
        QCOMPARE(fakes.formats.first().size.width() > fakes.formats.first().size.height(), landscape);
        QCOMPARE(fakes.logged.size(), 1);
        const PdfReportExport &logged = fakes.logged.first();
        QCOMPARE(logged.fileName, file);
        QCOMPARE(logged.title, title);
        QCOMPARE(logged.reportType, title);
        // The log reference joins the title and the day with slashes, for example RFI Register -
        // 05/03/2024.
        QCOMPARE(logged.reference, title + QStringLiteral(" - 05/03/2024"));
        QCOMPARE(logged.issuedTo, QStringLiteral("Acme Homes"));
        QCOMPARE(logged.workspaceId, QStringLiteral("w-1"));
        QCOMPARE(logged.projectId, QStringLiteral("p-1"));
        QVERIFY(logged.bytes.startsWith("%PDF-"));
        // Raised once at the start and lowered once at the end. A missing false would leave later
        // exports and client links refused.
        QCOMPARE(busyChanges, QList<bool>({true, false}));
        QVERIFY(fakes.messages.isEmpty());
        if (document == QLatin1String("diary")) {
            QCOMPARE(exportRunIds(fakes.builtRecords), QStringList{"d1"}); // only the diary entries
        }
    }

    void photosAreLoadedFirstOrTheExportSaysWhy() {
        ProjectActionItem stored = record(QStringLiteral("r1"), QStringLiteral("RFI"));
        // A storage address has to be replaced by image data before the document is built; the
        // first block checks the swap and the second a failed load.
        stored.photoUrls = {QStringLiteral("storage://project-media/p-1/a.jpg")};
        {
            ExportFakes fakes;
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.exportPdf(runProject(), {stored}, QStringLiteral("RFIs"), {stored}));
            QCOMPARE(fakes.resolveCalls, 1);
            QCOMPARE(fakes.builtRecords.first().photoUrls.first(), QStringLiteral("data:image/png;base64,AA=="));
        }
        {
            ExportFakes fakes;
            fakes.resolveFailure =
                QStringLiteral("Some photos are still loading. Retry photos before exporting this report.");
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.exportPdf(runProject(), {stored}, QStringLiteral("RFIs"), {stored}));
            // The error's own text follows a fixed opening, so the user learns both what failed
            // and why.
            QCOMPARE(fakes.messages, QStringList{QStringLiteral("The action PDF could not be created: Some photos are "
                                                                "still loading. Retry photos before exporting this "
                                                                "report.")});
            // Loading comes before building, so a failed load must leave no document, no output
            // and no log entry behind.
            QVERIFY(fakes.built.isEmpty());
            QVERIFY(fakes.outputs.isEmpty());
            QVERIFY(fakes.logged.isEmpty());
        }
    }

    void anUnboundDocumentFailsWithItsMessage() {
        ExportFakes fakes;
        RegisterExportServices services = fakes.services();
        // Removes the builder that the Actions section needs. The export has to turn this into a
        // message instead of letting the error escape from the task.
        services.documents.actionRegister = nullptr;
        RegisterExports exports(&fakes.screen, services);
        waitForTask(exports.exportPdf(runProject(), {record(QStringLiteral("a"))}, QStringLiteral("Actions"), {}));
        QCOMPARE(fakes.messages.size(), 1);
        // Only the opening is compared, which leaves the wording of the underlying error open.
        QVERIFY(fakes.messages.first().startsWith(QStringLiteral("The action PDF could not be created: ")));
        QVERIFY(fakes.logged.isEmpty());
    }

    void aDayOfAllIsAPortraitMeetingReportWithItsDayInTheName() {
        ExportFakes fakes;
        RegisterExports exports(&fakes.screen, fakes.services());
        RegisterExportRequest request;
        // The run method picks the export from this kind and takes its input from the request, so
        // the fields that belong to the kind must be filled in first.
        request.kind = RegisterExportRequest::Kind::dayPdf;
        request.project = runProject();
        request.records = {record(QStringLiteral("a1"))};
        request.allRecords = request.records;
        request.sectionLabel = QStringLiteral("All");
        request.title = QStringLiteral("Progress Meeting Report");
        // Joined to the usual name with a hyphen before the extension: kings-road-project-records
        // becomes kings-road-project-records-2024-03-05.pdf.
        request.fileNameSuffix = QStringLiteral("2024-03-05");
        request.day = QDate(2024, 3, 5);
        waitForTask(exports.run(request));
        QCOMPARE(fakes.built, QStringList{"meeting"});
        QCOMPARE(fakes.outputs, QStringList{"kings-road-project-records-2024-03-05.pdf"});
        QVERIFY(fakes.formats.first().size.height() > fakes.formats.first().size.width());
        QCOMPARE(fakes.logged.first().title, QStringLiteral("Progress Meeting Report"));
    }

    void collatedDiaryTakesTheChosenDaysWithoutPhotos() {
        ExportFakes fakes;
        ProjectActionItem withStoredPhoto = diaryOn(QStringLiteral("d4"), QStringLiteral("2024-03-04T09:00:00"));
        // A stored photo would normally need loading. It is here so that a resolve count of zero
        // means loading was skipped, not that there was nothing to load.
        withStoredPhoto.photoUrls = {QStringLiteral("storage://project-media/p-1/x.jpg")};
        // Chosen around the limits of 3 to 5 March. d2 is a day early, d5 at 23:00 on the last day
        // still counts, and d6 at 00:30 the next day does not. The plain record a1 must affect
        // neither the result nor the days offered.
        const QList<ProjectActionItem> all{diaryOn(QStringLiteral("d2"), QStringLiteral("2024-03-02T09:00:00")),
                                           diaryOn(QStringLiteral("d3"), QStringLiteral("2024-03-03T09:00:00")),
                                           withStoredPhoto,
                                           diaryOn(QStringLiteral("d5"), QStringLiteral("2024-03-05T23:00:00")),
                                           diaryOn(QStringLiteral("d6"), QStringLiteral("2024-03-06T00:30:00")),
                                           record(QStringLiteral("a1"))};
        fakes.dates = {QDate(2024, 3, 3), QDate(2024, 3, 5)};
        RegisterExports exports(&fakes.screen, fakes.services());
        waitForTask(exports.exportDailyDiaryDateRange(runProject(), all));
        // The first picker opens on the earliest diary day and the second on the latest. The
        // second also takes the chosen start, 3 March, as its lower limit, so a range cannot end
        // before it begins.
        QCOMPARE(fakes.pickerCalls,
                 QStringList({"Choose the first Daily Site Diary date|2024-03-02|2024-03-02|2024-03-06",
                              "Choose the final Daily Site Diary date|2024-03-06|2024-03-03|2024-03-06"}));
        QCOMPARE(exportRunIds(fakes.builtRecords), QStringList({"d3", "d4", "d5"}));
        QVERIFY(!fakes.builtWithPhotos);
        QCOMPARE(fakes.resolveCalls, 0);
        QCOMPARE(fakes.builtTitle, QStringLiteral("Collated Daily Site Diary"));
        QCOMPARE(fakes.outputs, QStringList{"kings-road-daily-site-diary-2024-03-03-to-2024-03-05.pdf"});
        QCOMPARE(fakes.logged.first().title, QStringLiteral("Collated Daily Site Diary"));
        QCOMPARE(fakes.logged.first().reportType, QStringLiteral("Collated Daily Site Diary"));
    }

    void rangePickersCancelOrHaveNothingToOffer() {
        {
            ExportFakes fakes; // the first picker is cancelled
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.exportDailyDiaryDateRange(
                runProject(), {diaryOn(QStringLiteral("d"), QStringLiteral("2024-03-02T09:00:00"))}));
            // With no answers queued the first picker returns nothing, and the second must then
            // not open.
            QCOMPARE(fakes.pickerCalls.size(), 1);
            QVERIFY(fakes.built.isEmpty());
            // Cancelling is the user's choice, so it ends without a message.
            QVERIFY(fakes.messages.isEmpty());
        }
        {
            ExportFakes fakes; // one single day: both pickers offer only that day
            // The start is chosen and the second picker is cancelled, which must stop the export
            // just as cancelling the first does.
            fakes.dates = {QDate(2024, 3, 2), std::nullopt};
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.exportDailyDiaryDateRange(
                runProject(), {diaryOn(QStringLiteral("d"), QStringLiteral("2024-03-02T09:00:00"))}));
            QCOMPARE(fakes.pickerCalls,
                     QStringList({"Choose the first Daily Site Diary date|2024-03-02|2024-03-02|2024-03-02",
                                  "Choose the final Daily Site Diary date|2024-03-02|2024-03-02|2024-03-02"}));
            QVERIFY(fakes.built.isEmpty());
        }
        {
            ExportFakes fakes;
            RegisterExports exports(&fakes.screen, fakes.services());
            // With no matching entries there are no days to offer, so each export answers with its
            // own message before opening a picker.
            waitForTask(exports.exportDailyDiaryDateRange(runProject(), {record(QStringLiteral("a"))}));
            waitForTask(exports.exportPhotoLogDateRange(runProject(), {record(QStringLiteral("a"))}));
            QCOMPARE(fakes.messages, QStringList({"No Daily Site Diary entries are available yet.",
                                                  "No Photo Log images are available yet."}));
            QVERIFY(fakes.pickerCalls.isEmpty());
        }
    }

    void photoLogRangeCountsPhotosByCreationDay() {
        ExportFakes fakes;
        ProjectActionItem early = record(QStringLiteral("p1"), QStringLiteral("Photo evidence"));
        early.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
        // Raised on 1 March but created on the 4th. If the raised day were used, the first picker
        // would start at 2024-03-01 and the range below would leave the photo out.
        early.raisedAt = at(QStringLiteral("2024-03-01T09:00:00"));
        early.createdAt = at(QStringLiteral("2024-03-04T09:00:00Z"));
        // Copies the photo and the raised day, so the creation day is what separates the two
        // records.
        ProjectActionItem late = early;
        late.id = QStringLiteral("p2");
        late.createdAt = at(QStringLiteral("2024-03-06T09:00:00Z"));
        fakes.dates = {QDate(2024, 3, 4), QDate(2024, 3, 5)};
        RegisterExports exports(&fakes.screen, fakes.services());
        waitForTask(exports.exportPhotoLogDateRange(runProject(), {early, late}));
        // The offered days run from the first creation day to the last, 4 to 6 March. Choosing 4
        // to 5 March then keeps p1 and drops p2.
        QCOMPARE(fakes.pickerCalls.first(),
                 QStringLiteral("Choose the first Photo Log date|2024-03-04|2024-03-04|2024-03-06"));
        QCOMPARE(fakes.built, QStringList{"photo log"});
        QCOMPARE(exportRunIds(fakes.builtRecords), QStringList{"p1"});
        QCOMPARE(fakes.outputs, QStringList{"kings-road-photo-evidence-2024-03-04-to-2024-03-05.pdf"});
        // Unlike the collated diary, a photo log for a range keeps its ordinary title.
        QCOMPARE(fakes.logged.first().title, QStringLiteral("Photo Log Report"));
    }

    void rfiLinkStampsTheOpenRfis() {
        ExportFakes fakes;
        ProjectActionItem closed = record(QStringLiteral("r2"), QStringLiteral("RFI"));
        closed.status = QStringLiteral("Closed");
        // Two open RFIs, a closed one and an open action, so the link has to filter by both type
        // and status. Only r1 and r3 may be stamped.
        const QList<ProjectActionItem> all{record(QStringLiteral("r1"), QStringLiteral("RFI")), closed,
                                           record(QStringLiteral("r3"), QStringLiteral("RFI")),
                                           record(QStringLiteral("a1"), QStringLiteral("Action"))};
        RegisterExports exports(&fakes.screen, fakes.services());
        waitForTask(exports.copyClientReviewLink(runProject(), all, QStringLiteral("RFIs")));
        QCOMPARE(fakes.tokenRequests.size(), 1);
        // An RFI link covers the whole project, so the list part of the request stays empty.
        QCOMPARE(fakes.tokenRequests.first(), std::make_tuple(QStringLiteral("p-1"), QStringLiteral("rfi"), QString()));
        QCOMPARE(fakes.shares, QStringList{"Kings Road - RFI Schedule - 05.03.2024|RFI Schedule - 05.03.2024\n"
                                           "https://app.example.com/?clientActionsReview=p-1&token=tok-1&type=rfi"});
        QCOMPARE(exportRunIds(fakes.saved), QStringList({"r1", "r3"}));
        for (const ProjectActionItem &saved : fakes.saved) {
            // The stamp is the single journal entry, so each record was written once and not
            // stamped twice.
            QCOMPARE(saved.clientJournal.size(), 1);
            const QCborMap issued = saved.clientJournal.first();
            QCOMPARE(issued.value(QStringLiteral("status")).toString(), QStringLiteral("Client link issued"));
            QCOMPARE(issued.value(QStringLiteral("comment")).toString(),
                     QStringLiteral("RFI Schedule - 05.03.2024 issued to the client for RFI review."));
            // The TBC project manager is passed over in favour of the quantity surveyor.
            QCOMPARE(issued.value(QStringLiteral("responder")).toString(), QStringLiteral("Quinn Surveyor"));
        }
        QCOMPARE(fakes.messages, QStringList{"RFI Schedule - 05.03.2024 is ready to send and has also been copied."});
    }

    void clientLinkFailuresLeaveTheRecordsAlone() {
        ProjectActionItem closed = record(QStringLiteral("a1"), QStringLiteral("Action"));
        // Complete has to count as closed here, just as Closed does for the RFIs above.
        closed.status = QStringLiteral("Complete");
        {
            ExportFakes fakes; // every action closed: only the message, no token asked for
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.copyClientReviewLink(runProject(), {closed}, QStringLiteral("Actions")));
            QCOMPARE(fakes.messages, QStringList{"There are no open actions to send to the client."});
            QVERIFY(fakes.tokenRequests.isEmpty());
        }
        {
            ExportFakes fakes; // no token: the missing update is named and nothing is written
            // Blank text is treated like a missing token, since a link built from it could not
            // open anything.
            fakes.token = QStringLiteral("  ");
            RegisterExports exports(&fakes.screen, fakes.services());
            waitForTask(exports.copyClientReviewLink(
                runProject(), {record(QStringLiteral("r1"), QStringLiteral("RFI"))}, QStringLiteral("RFIs")));
            QCOMPARE(fakes.messages,
                     QStringList{"Client link failed: The client action review link could not be created. Please "
                                 "apply the action review server update and try again."});
            QVERIFY(fakes.shares.isEmpty());
            QVERIFY(fakes.saved.isEmpty());
        }
        {
            ExportFakes fakes; // a save fails after the link was shared: reported, earlier saves kept
            // The first save succeeds and the second throws. The link has already been shared by
            // then, so it cannot be taken back and r1 keeps its stamp.
            fakes.failSaveAt = 1;
            bool busy = false;
            RegisterExports exports(&fakes.screen, fakes.services(),
                                    {[&busy] { return busy; }, [&busy](bool on) { busy = on; }});
            waitForTask(exports.copyClientReviewLink(runProject(),
                                                     {record(QStringLiteral("r1"), QStringLiteral("RFI")),
                                                      record(QStringLiteral("r2"), QStringLiteral("RFI"))},
                                                     QStringLiteral("RFIs")));
            QCOMPARE(fakes.shares.size(), 1);
            QCOMPARE(exportRunIds(fakes.saved), QStringList{"r1"});
            QCOMPARE(fakes.messages, QStringList{"Client link failed: The record could not be saved."});
            // The flag must be lowered on the failure path too, or the next export or client link
            // would be refused.
            QVERIFY(!busy);
        }
    }

    void snagListLinkReopensClosedSnagsAndSparesSignedOff() {
        ExportFakes fakes;
        // With nothing copied, the closing message must not claim that the link is on the
        // clipboard.
        fakes.copied = false;
        const ProjectActionItem open =
            listSnag(QStringLiteral("s1"), QStringLiteral("Open"), QStringLiteral("Pending"));
        // Closed, but the client has not signed it off, so issuing the link has to reopen it for
        // review.
        const ProjectActionItem closed =
            listSnag(QStringLiteral("s2"), QStringLiteral("Closed"), QStringLiteral("Pending"));
        const ProjectActionItem signedOff =
            listSnag(QStringLiteral("s3"), QStringLiteral("Closed"), QStringLiteral("Signed off"));
        const QList<records::DesktopSnagListGroup> groups = records::desktopSnagListGroups({open, closed, signedOff});
        // All three snags share a list title and date, so they must form one group before its key
        // can be used below.
        QCOMPARE(groups.size(), 1);
        RegisterExportRequest request;
        request.kind = RegisterExportRequest::Kind::snagClientLink;
        request.project = runProject();
        request.allRecords = {open, closed, signedOff};
        request.sectionLabel = QStringLiteral("Snag List");
        request.snagList = groups.first();
        RegisterExports exports(&fakes.screen, fakes.services());
        waitForTask(exports.run(request));
        // Unlike an RFI link, a snag link is tied to one list, so the group's key goes into both
        // the token request and the address.
        QCOMPARE(fakes.tokenRequests.first(),
                 std::make_tuple(QStringLiteral("p-1"), QStringLiteral("snag"), groups.first().key));
        QVERIFY(fakes.shares.first().endsWith(QStringLiteral("&type=snag&snagList=") + groups.first().key));
        // s3 is already signed off and must not be written at all, which keeps its status and
        // journal as they were.
        QCOMPARE(exportRunIds(fakes.saved), QStringList({"s1", "s2"}));
        QCOMPARE(fakes.saved.at(0).status, QStringLiteral("Open"));
        QCOMPARE(fakes.saved.at(1).status, QStringLiteral("Open"));
        // The last entry is the new stamp; the first is the list's own title and date from the
        // fixture.
        QCOMPARE(fakes.saved.at(1).clientJournal.last().value(QStringLiteral("comment")).toString(),
                 QStringLiteral("Sign-off link issued to the client for Level 2 - 05.03.2024."));
        // The date appears more than once: the list label carries the list's date, and the
        // sign-off title carries the day of issue. Both are 5 March here.
        QCOMPARE(fakes.messages,
                 QStringList{"Level 2 - 05.03.2024 Sign-off - 05.03.2024 is ready to send for Level 2 - "
                             "05.03.2024 review."});
    }

    void tradeLinkStampsEverySnagOfTheList() {
        ExportFakes fakes;
        const ProjectActionItem open =
            listSnag(QStringLiteral("s1"), QStringLiteral("Open"), QStringLiteral("Pending"));
        // A signed-off snag is left out of a client link but must be stamped by a trade link.
        const ProjectActionItem signedOff =
            listSnag(QStringLiteral("s3"), QStringLiteral("Closed"), QStringLiteral("Signed off"));
        const records::DesktopSnagListGroup group = records::desktopSnagListGroups({open, signedOff}).first();
        RegisterExports exports(&fakes.screen, fakes.services());
        waitForTask(exports.copyTradeSnagLink(runProject(), {open, signedOff}, group));
        QCOMPARE(fakes.tokenRequests.first(),
                 std::make_tuple(QStringLiteral("p-1"), QStringLiteral("trade-snag"), group.key));
        QCOMPARE(fakes.shares.first(),
                 QStringLiteral("Kings Road - Level 2 - 05.03.2024 trade snagging|Level 2 - 05.03.2024 Trade Snagging\n"
                                "https://app.example.com/?tradeSnagList=p-1&token=tok-1&type=trade-snag&snagList=") +
                     group.key);
        QCOMPARE(fakes.saved.size(), 2);
        QStringList statuses;
        for (const ProjectActionItem &saved : fakes.saved) {
            // Statuses are gathered to show that a trade link leaves them alone: the closed snag
            // stays closed, where a client link would have reopened an unsigned one.
            statuses << saved.status;
            QCOMPARE(saved.clientJournal.last().value(QStringLiteral("status")).toString(),
                     QStringLiteral("Trade link issued"));
        }
        // Sorted because the order of the saves is not part of what this test requires.
        statuses.sort();
        QCOMPARE(statuses, QStringList({"Closed", "Open"}));
        QCOMPARE(fakes.messages,
                 QStringList{"Level 2 - 05.03.2024 trade link is ready to send and has also been copied."});

        // Fresh fakes, so messages and token requests from the first half cannot hide a mistake.
        // An empty list has to fail before a token is asked for.
        ExportFakes empty;
        RegisterExports none(&empty.screen, empty.services());
        waitForTask(none.copyTradeSnagLink(runProject(), {}, records::DesktopSnagListGroup{}));
        QCOMPARE(empty.messages, QStringList{"Trade link failed: There are no snags in this list to send to trades."});
        QVERIFY(empty.tokenRequests.isEmpty());
    }

    void theBusyFlagKeepsPdfsAndClientLinksOneAtATime() {
        ExportFakes fakes;
        // Long enough for the first export to be still waiting on its output while the other two
        // calls are tried.
        fakes.outputTakes = std::chrono::milliseconds(100);
        bool busy = false;
        RegisterBusyFlag flag{[&busy] { return busy; }, [&busy](bool on) { busy = on; }};
        RegisterExports exports(&fakes.screen, fakes.services(), flag);
        const QList<ProjectActionItem> rfis{record(QStringLiteral("r1"), QStringLiteral("RFI"))};
        // A QCoro task starts running when it is called and goes on to its first real wait, here
        // the output delay. The flag is therefore already up when the call returns. The task is
        // kept so that it can be finished later.
        QCoro::Task<> running = exports.exportPdf(runProject(), rfis, QStringLiteral("RFIs"), rfis);
        QVERIFY(busy);
        // Refused while the flag is up: the task ends without asking for a token. The second PDF
        // below is refused the same way, so the build count stays at one.
        waitForTask(exports.copyClientReviewLink(runProject(), rfis, QStringLiteral("RFIs")));
        waitForTask(exports.exportPdf(runProject(), rfis, QStringLiteral("RFIs"), rfis));
        QVERIFY(fakes.tokenRequests.isEmpty());
        QCOMPARE(fakes.built.size(), 1);
        // A task can be moved but not copied, so it is handed over to the wait. Control comes back
        // once the first export has finished and lowered the flag.
        waitForTask(std::move(running));
        QVERIFY(!busy);
        // The first export still completes and is logged once, undisturbed by the refused calls.
        QCOMPARE(fakes.logged.size(), 1);
        // Once free, a link runs.
        waitForTask(exports.copyClientReviewLink(runProject(), rfis, QStringLiteral("RFIs")));
        QCOMPARE(fakes.tokenRequests.size(), 1);
    }
};

} // namespace

// The fakes hold a QWidget, which needs a QApplication to exist first, so the guiless entry point
// used for the CSV tests would not do here.
PELLORIN_TEST_MAIN(TestRegisterExportRuns)
#include "test_register_export_runs.moc"
