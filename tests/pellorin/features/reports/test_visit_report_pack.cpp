// A site visit's report pack: the files' names and contents, the progress summary of the visit, and
// the builder dialog's rows, ZIP and client link paths with their failures, over fakes.

#include "archive/zip_archive.h"
#include "async/detach.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/data/site_visit_pack_files.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

using namespace pellorin;
using namespace pellorin::reports;
using site_visit_exports::VisitReportType;

namespace {

// The text must parse, since the result is dereferenced unchecked.
Instant packAt(const char *text) { return *Instant::parse(QString::fromLatin1(text)); }

// The default name equals the default of PackCalls::renamedTo, so only a test that changes one of
// the two sees a rename. The client and manager names turn up again as issuedTo of the log entries
// and preparedBy of the progress pack.
Project packProject(const QString &name = QStringLiteral("Mill Lane Flats")) {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = name;
    project.clientName = QStringLiteral("Lane Homes");
    project.projectManagerName = QStringLiteral("Pat Manager");
    return project;
}

// Raised and created times are the same here; the summary test later moves only raisedAt.
ProjectActionItem packRecord(const QString &id, const QString &category, const char *at) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.title = id;
    item.category = category;
    item.source = QStringLiteral("Desktop");
    item.createdAt = packAt(at);
    item.raisedAt = item.createdAt;
    return item;
}

ProjectActionItem packVisit(const QString &title = QStringLiteral("Week 12 - Progress meeting")) {
    ProjectActionItem visit =
        packRecord(QStringLiteral("v"), QStringLiteral("Site meeting report"), "2025-03-04T12:00:00");
    visit.title = title;
    visit.tags = {QStringLiteral("site-report")};
    return visit;
}

// What the fakes were asked to do, together with the answers they give. It is held by shared_ptr
// because the service callbacks and their coroutines keep it too, and a test changes an answer
// between two calls on the same dialog.
struct PackCalls {
    QList<PdfReportExport> recorded;
    QList<std::pair<QByteArray, QString>> saved;
    bool saveAnswer = true;
    std::optional<QString> recordFailure;
    std::optional<QString> progressFailure;
    QStringList created; // the week labels
    QList<QStringList> shared;
    QString renamedTo = QStringLiteral("Mill Lane Flats");
};

// Wraps a ready value in a task for services that need no waiting. Callers name the type, as in
// packValue<QByteArray>, because deduction from a string literal would give a pointer instead.
template<typename T>
QCoro::Task<T> packValue(T value) {
    co_return value;
}

// Throws before it appends, so recorded holds successful log entries only. Like the other fakes it
// takes its arguments by value, which copies them into the coroutine's frame.
QCoro::Task<> packRecorded(std::shared_ptr<PackCalls> calls, PdfReportExport pdf) {
    if (calls->recordFailure) {
        throw AppError(*calls->recordFailure);
    }
    calls->recorded << pdf;
    co_return;
}

QCoro::Task<bool> packSaved(std::shared_ptr<PackCalls> calls, QByteArray bytes, QString name) {
    // The call is noted before the answer is given, so a cancelled save also appears in saved.
    calls->saved.append({bytes, name});
    co_return calls->saveAnswer;
}

QCoro::Task<QByteArray> packProgress(std::shared_ptr<PackCalls> calls, ProgressReportPack pack) {
    if (calls->progressFailure) {
        throw AppError(*calls->progressFailure);
    }
    // The number of photos goes into the bytes, so a test can read from the finished file how many
    // reached the report.
    co_return QByteArray("%PDF-progress-") + QByteArray::number(pack.progressPhotos.size());
}

QCoro::Task<QString> packCreated(std::shared_ptr<PackCalls> calls, QString weekLabel) {
    calls->created << weekLabel;
    // The space is deliberate test data: the shared link must show it encoded as %20.
    co_return QStringLiteral("tok en");
}

QCoro::Task<> packShared(std::shared_ptr<PackCalls> calls, QString subject, QString text) {
    calls->shared << QStringList{subject, text};
    co_return;
}

// Fills the services with fakes that report to calls. The lambdas are no coroutines themselves but
// pass their captures as arguments to the functions above; a coroutine lambda would keep using
// captures that vanish with the closure. Without the store its callbacks remain unset.
VisitPackServices packServices(std::shared_ptr<PackCalls> calls, bool withStore = true) {
    VisitPackServices services;
    services.builders.latestProject = [calls](Project project) {
        // Changes a copy of the project, so the name in the results shows whether the latest
        // project was used or the one passed in.
        project.projectName = calls->renamedTo;
        return packValue<Project>(project);
    };
    services.builders.loadTitleDefaults = [] { return packValue<ProgrammeTitleDefaults>(ProgrammeTitleDefaults()); };
    services.builders.previewProgramme = [](ProgrammeReportOptions, ProgrammePageOrientation, ProgrammePageSize,
                                            Project,
                                            QList<ProgrammeTask>) { return packValue<QByteArray>("%PDF-programme"); };
    services.builders.buildPhotoLogPdf = [](QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                            QList<ProjectActionItem>) { return packValue<QByteArray>("%PDF-photos"); };
    services.builders.buildProgressPdf = [calls](ProgressReportPack pack) {
        return packProgress(calls, std::move(pack));
    };
    if (withStore) {
        services.store.isAvailable = [] { return packValue<bool>(true); };
        services.store.createPack = [calls](QList<site_visit_pack_files::VisitPackFile>, QString, QString, QString,
                                            QString weekLabel, QString) { return packCreated(calls, weekLabel); };
    }
    services.record = [calls](PdfReportExport pdf) { return packRecorded(calls, std::move(pdf)); };
    services.saveZip = [calls](QByteArray bytes, QString name) { return packSaved(calls, bytes, name); };
    services.shareLink = [calls](QWidget *, QString subject, QString text) {
        return packShared(calls, std::move(subject), std::move(text));
    };
    // Ends in a slash, and the link expected further down has a single slash at that point.
    services.backendAddress = QUrl(QStringLiteral("https://backend.example/"));
    return services;
}

// The rows are found by object name, made of a fixed prefix and the report key. findChild returns
// null for an unknown name, and the callers use the result directly.
QCheckBox *packRow(const QWidget *dialog, const QString &key) {
    return dialog->findChild<QCheckBox *>(QStringLiteral("visitPackRow-") + key);
}

PellorinButton *packButton(const QWidget *dialog, const QString &name) {
    return dialog->findChild<PellorinButton *>(name);
}

// Gives an empty text when no message is showing, so a missing message fails a comparison instead
// of dereferencing null.
QString packMessage(const QWidget *widget) {
    const TransientMessage *message = TransientMessage::current(widget);
    return message ? message->text() : QString();
}

} // namespace

// Goes from the inside out: first names and page settings, then the contents of the progress pack,
// then the built files, and last the dialog with its ZIP and link paths. The dialog slots call
// makeZip and makeLink directly and wait for the returned task, then look at what the fakes noted
// in PackCalls and at the message shown. Every slot that needs services creates its own PackCalls,
// so nothing carries over between them.
class TestVisitReportPack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A visit without a week uses "Site Visit" in file names, the bare date as log reference and
    // its own title as week label. File names write the date with hyphens, because a slash cannot
    // be part of one, while the log reference keeps the slashes.
    void fileNames() {
        ProjectActionItem visit = packVisit(QStringLiteral("Progress meeting"));
        QCOMPARE(site_visit_pack_files::packFileName(packProject(), visit, VisitReportType::progressSummary),
                 QStringLiteral("Mill Lane Flats - Progress report - Site Visit - 04-03-2025.pdf"));
        QCOMPARE(site_visit_pack_files::packZipName(packProject(), visit),
                 QStringLiteral("Mill Lane Flats - Site Visit - Progress Report.zip"));
        QCOMPARE(site_visit_pack_files::packLogReference(visit), QStringLiteral("04/03/2025"));
        QCOMPARE(site_visit_pack_files::packWeekLabel(visit), QStringLiteral("Progress meeting"));
        visit = packVisit();
        QCOMPARE(site_visit_pack_files::packZipName(packProject(), visit),
                 QStringLiteral("Mill Lane Flats - Week 12 - Progress Report.zip"));
        QCOMPARE(site_visit_pack_files::packLogReference(visit), QStringLiteral("Week 12 - 04/03/2025"));
    }

    void safeNames_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("safe");
        // Nothing usable is left of this name or of the blank one, so a fixed name replaces it and
        // the file name cannot come out empty.
        QTest::newRow("dots and spaces only") << " . . "
                                              << "Pellorin";
        QTest::newRow("blank") << ""
                               << "Pellorin";
        // Four unsafe characters in a row become a single hyphen, not four.
        QTest::newRow("unsafe only") << "<>:|"
                                     << "-";
        // Three separated hyphens lose one and become two. They are not reduced further to a
        // single one.
        QTest::newRow("hyphen runs do not overlap") << "a - - - b"
                                                    << "a - - b";
        QTest::newRow("spaces folded, trailing dots dropped") << "  Mill   Lane: Flats.. "
                                                              << "Mill Lane- Flats";
    }
    void safeNames() {
        QFETCH(QString, part);
        QFETCH(QString, safe);
        QCOMPARE(site_visit_pack_files::fileNameSafe(part), safe);
    }

    // The enums travel as int, which Qt Test can store and print. The rows also show the
    // fallbacks: an unknown size such as "Letter" gives A3 and an empty orientation gives
    // landscape.
    void programmePageSetup_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<int>("pageOrientation");
        QTest::newRow("a1 with spaces") << " a1 " << int(ProgrammePageSize::a1) << "Landscape"
                                        << int(ProgrammePageOrientation::landscape);
        QTest::newRow("letter") << "Letter" << int(ProgrammePageSize::a3) << "Portrait (tall)"
                                << int(ProgrammePageOrientation::portrait);
        QTest::newRow("a4") << "A4" << int(ProgrammePageSize::a4) << "" << int(ProgrammePageOrientation::landscape);
    }
    void programmePageSetup() {
        QFETCH(QString, size);
        QFETCH(int, pageSize);
        QFETCH(QString, orientation);
        QFETCH(int, pageOrientation);
        QCOMPARE(int(site_visit_exports::programmePageSize(size)), pageSize);
        QCOMPARE(int(site_visit_exports::programmeOrientation(orientation)), pageOrientation);
    }

    // Checks which items reach which list of the pack and how the period is worked out. Of the
    // four items the open site note is the only one among the actions: the variation and the
    // closed action are left out, and the RFI has a list of its own.
    void progressSummaryItemsAndPeriod() {
        ProjectActionItem blank =
            packRecord(QStringLiteral("blank"), QStringLiteral("Site note"), "2025-03-01T09:00:00");
        ProjectActionItem variation =
            packRecord(QStringLiteral("vo"), QStringLiteral("Variation"), "2025-03-01T09:00:00");
        variation.reference = QStringLiteral("VO-3");
        ProjectActionItem rfi = packRecord(QStringLiteral("rfi"), QStringLiteral("RFI"), "2025-03-01T09:00:00");
        rfi.reference = QStringLiteral("RFI-1");
        rfi.delayDaysClaimed = 2;
        // With the risk text empty, the programme risk is worded from the claimed days: 2 becomes
        // "2 delay days noted".
        rfi.riskAllocation = QString();
        ProjectActionItem closed = packRecord(QStringLiteral("done"), QStringLiteral("Action"), "2025-03-01T09:00:00");
        closed.status = QStringLiteral("Closed");
        ProjectActionItem photo =
            packRecord(QStringLiteral("ph"), QStringLiteral("Photo evidence"), "2025-03-04T10:00:00");
        // Three forms of photo source: a data URL, a text that is not base64, and bare base64
        // without the data prefix.
        photo.photoUrls = {QStringLiteral("data:image/png;base64,QUJD"), QStringLiteral("not base64!"),
                           QStringLiteral("QUJD")};
        const QList<DesktopPhotoLogEntry> photos = desktop_photo_log::entries({photo});
        // Wednesday 29 October 2025, in the week the clocks go back.
        ProjectActionItem visit = packVisit();
        // createdAt stays on 4 March, so a period in October shows that the raised date sets it.
        visit.raisedAt = packAt("2025-10-29T12:00:00");
        // The RFI is passed in the first list and again in the third, and must still appear only
        // once in the pack.
        const ProgressReportPack pack = site_visit_pack_files::visitProgressPack(
            {rfi, blank, variation, closed}, ProgrammeTitleDefaults(), {rfi}, photos, {}, packProject(), visit);
        // The period covers seven calendar days with the visit's day as the last one: 29 - 6 = 23.
        QCOMPARE(pack.reportStartDate, QDate(2025, 10, 23));
        QCOMPARE(pack.reportEndDate, QDate(2025, 10, 29));
        QCOMPARE(pack.rfiItems.size(), 1);
        QCOMPARE(pack.rfiItems.first().programmeRisk, std::optional<QString>(QStringLiteral("2 delay days noted")));
        QCOMPARE(pack.actionItems.size(), 1);
        QCOMPARE(pack.actionItems.first().title, QStringLiteral("blank"));
        QCOMPARE(pack.progressPhotos.size(), 3);
        QCOMPARE(pack.progressPhotos.at(0).bytes, std::optional<QByteArray>("ABC"));
        // The text that cannot be decoded keeps its place in the list without bytes, so the pack
        // still counts three photos.
        QVERIFY(!pack.progressPhotos.at(1).bytes);
        QCOMPARE(pack.preparedBy, QStringLiteral("Pat Manager"));
        QVERIFY(!pack.includeWeather);
    }

    // The project passed in has the old name and latestProject returns the new one; the file names
    // must carry the new one.
    void filesOfARenamedProject() {
        auto calls = std::make_shared<PackCalls>();
        calls->renamedTo = QStringLiteral("Mill Lane Flats Phase 2");
        ProjectActionItem visit = packVisit();
        ProjectActionItem three =
            packRecord(QStringLiteral("ph"), QStringLiteral("Photo evidence"), "2025-03-04T10:00:00");
        three.photoUrls = {QStringLiteral("QUJD"), QStringLiteral("QUJD"), QStringLiteral("QUJD")};
        const QList<site_visit_pack_files::VisitPackFile> files =
            async::waitForTask(site_visit_pack_files::buildVisitPackFiles(
                packServices(calls).builders, {visit, three}, packProject(), visit,
                {VisitReportType::progressSummary, VisitReportType::siteNotes}));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).fileName,
                 QStringLiteral("Mill Lane Flats Phase 2 - Site meeting notes - Week 12 - 04-03-2025.pdf"));
        QCOMPARE(files.at(1).reportKey, QStringLiteral("progress"));
        // One record with three URLs counts as three photos in the report.
        QCOMPARE(files.at(1).bytes, QByteArray("%PDF-progress-3"));
        // No snapshot rows: a selected programme fails the build.
        bool failed = false;
        // Only an AppError with the expected text sets the flag. If the build succeeds or reports
        // something else, the check after the block fails.
        try {
            async::waitForTask(site_visit_pack_files::buildVisitPackFiles(
                packServices(calls).builders, {visit}, packProject(), visit, {VisitReportType::programme}));
        } catch (const AppError &error) {
            failed = error.message() == QString::fromUtf8(site_visit_pack_files::noProgrammeSnapshotMessage);
        }
        QVERIFY(failed);
    }

    // The lone visit has no programme snapshot and no photos, so those two rows are disabled,
    // unchecked and explained by a label. The last constructor argument is false, which disables
    // the link and shows its warning, while the ZIP stays possible.
    void rowsOfAVisitWithoutSnapshotOrPhotos() {
        auto calls = std::make_shared<PackCalls>();
        QWidget host;
        VisitReportPackBuilder dialog(&host, packServices(calls), packProject(), packVisit(), {packVisit()}, false);
        QCOMPARE(dialog.available(),
                 (QList<VisitReportType>{VisitReportType::siteNotes, VisitReportType::progressSummary}));
        for (const QString &key : {QStringLiteral("programme"), QStringLiteral("photo-log")}) {
            QVERIFY(!packRow(&dialog, key)->isEnabled());
            QVERIFY(!packRow(&dialog, key)->isChecked());
            QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("visitPackUnavailable-") + key));
        }
        QVERIFY(packRow(&dialog, QStringLiteral("site-notes"))->isChecked());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("visitPackLinkWarning")));
        QVERIFY(!packButton(&dialog, QStringLiteral("visitPackLink"))->isEnabled());
        QVERIFY(packButton(&dialog, QStringLiteral("visitPackZip"))->isEnabled());
        // Both remaining rows start out checked, so these clicks clear the selection. Without one
        // there is nothing to pack, and the ZIP button goes off while cancelling still works.
        packRow(&dialog, QStringLiteral("site-notes"))->click();
        packRow(&dialog, QStringLiteral("progress"))->click();
        QVERIFY(dialog.selected().isEmpty());
        QVERIFY(!packButton(&dialog, QStringLiteral("visitPackZip"))->isEnabled());
        QVERIFY(packButton(&dialog, QStringLiteral("visitPackCancel"))->isEnabled());
    }

    // Runs three attempts on one dialog: a cancelled save, a written one and a failed build. It
    // has to remain open and usable after each.
    void aWrittenZipIsRecordedAndACancelledOneIsNot() {
        auto calls = std::make_shared<PackCalls>();
        QWidget host;
        host.show();
        VisitReportPackBuilder dialog(&host, packServices(calls), packProject(), packVisit(), {packVisit()}, true);
        dialog.show();
        calls->saveAnswer = false;
        async::waitForTask(dialog.makeZip());
        // The ZIP was built and offered for saving, yet nothing is logged, because log entries are
        // made only after the save reports success.
        QCOMPARE(calls->saved.size(), 1);
        QVERIFY(calls->recorded.isEmpty());
        calls->saveAnswer = true;
        async::waitForTask(dialog.makeZip());
        // last() is needed because the cancelled attempt is still the first entry in the list.
        QCOMPARE(calls->saved.last().second, QStringLiteral("Mill Lane Flats - Week 12 - Progress Report.zip"));
        archive::ZipReader zip(calls->saved.last().first);
        // Programme and photo log are missing since this visit has no content for them. The
        // entries keep the same fixed order as the built files.
        QCOMPARE(zip.entryNames(),
                 (QStringList{QStringLiteral("Mill Lane Flats - Site meeting notes - Week 12 - 04-03-2025.pdf"),
                              QStringLiteral("Mill Lane Flats - Progress report - Week 12 - 04-03-2025.pdf")}));
        // One log entry is made per report in the ZIP, not one for the ZIP itself.
        QCOMPARE(calls->recorded.size(), 2);
        QCOMPARE(calls->recorded.at(1).reference, QStringLiteral("Week 12 - 04/03/2025"));
        QCOMPARE(calls->recorded.at(1).reportType, QStringLiteral("Progress report PDF"));
        QCOMPARE(calls->recorded.at(1).issuedTo, std::optional<QString>(QStringLiteral("Lane Homes")));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.busy());
        // A file that cannot be built says so and keeps the dialog.
        calls->progressFailure = QStringLiteral("no fonts");
        async::waitForTask(dialog.makeZip());
        // The user sees the general message; the cause "no fonts" is not part of the expected
        // text.
        QCOMPARE(packMessage(&dialog), QString::fromUtf8(visitZipFailedMessage));
        QVERIFY(dialog.isVisible());
    }

    void aLinkNeedsAWorkspace() {
        auto calls = std::make_shared<PackCalls>();
        Project project = packProject();
        // Spaces only: a blank id has to count as no workspace, just as an empty one would.
        project.workspaceId = QStringLiteral("  ");
        QWidget host;
        host.show();
        VisitReportPackBuilder dialog(&host, packServices(calls), project, packVisit(), {packVisit()}, true);
        dialog.show();
        async::waitForTask(dialog.makeLink());
        QCOMPARE(packMessage(&dialog),
                 QStringLiteral("The client link could not be created: This project is not linked "
                                "to a workspace."));
        // The check comes before the store is called, so a refused link leaves neither a pack nor
        // log entries behind.
        QVERIFY(calls->created.isEmpty());
        QVERIFY(calls->recorded.isEmpty());
    }

    // Once the pack exists the link is shared even when its log entries fail.
    void aLinkIsSharedAlsoWhenItsLogFails_data() {
        QTest::addColumn<bool>("logFails");
        QTest::newRow("logged") << false;
        QTest::newRow("log fails") << true;
    }
    void aLinkIsSharedAlsoWhenItsLogFails() {
        QFETCH(bool, logFails);
        auto calls = std::make_shared<PackCalls>();
        if (logFails) {
            calls->recordFailure = QStringLiteral("disk full");
        }
        QWidget host;
        host.show();
        auto *poll = new QTimer(&host);
        poll->setInterval(5);
        // The wait further down returns only when the dialog is finished, so the dialog has to be
        // driven from the event loop. The timer looks for it every 5 ms until it is visible and
        // then starts the link.
        connect(poll, &QTimer::timeout, poll, [poll] {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *dialog = qobject_cast<VisitReportPackBuilder *>(widget); dialog && dialog->isVisible()) {
                    // Stopped before the link starts, so that a later tick cannot start a second
                    // one; the test expects exactly one pack and one share.
                    poll->stop();
                    async::detach(dialog->makeLink(), dialog, lcReports);
                }
            }
        });
        poll->start();
        async::waitForTask(
            showDesktopVisitReportPackBuilder(&host, packServices(calls), packProject(), packVisit(), {packVisit()}));
        QCOMPARE(calls->created, QStringList{QStringLiteral("Week 12")});
        QCOMPARE(calls->shared.size(), 1);
        QCOMPARE(calls->shared.first().at(0), QStringLiteral("Mill Lane Flats - Progress reports"));
        QCOMPARE(calls->shared.first().at(1),
                 QStringLiteral("Mill Lane Flats - Progress report pack\nhttps://backend.example/functions/v1/"
                                "client-report-pack?token=tok%20en"));
        if (logFails) {
            // The message is looked for on the host, because the dialog is finished by now. It
            // joins the fixed prefix with the text of the failure.
            QCOMPARE(packMessage(&host), QString::fromUtf8(visitLinkLogFailedPrefix) + QStringLiteral("disk full"));
        } else {
            QCOMPARE(calls->recorded.size(), 2);
        }
    }
};

// As in the selection tests, the moc output must follow the class, and its name follows the name
// of this .cpp.
PELLORIN_TEST_MAIN(TestVisitReportPack)
#include "test_visit_report_pack.moc"
