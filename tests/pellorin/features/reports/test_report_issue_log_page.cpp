// The Commercial tab's PDF issue log and client issue register, reached as a user reaches them: the
// reports page on the app's composition, its Commercial tab rendered, the row and header buttons
// pressed. The log's copies are read and kept by the real log functions over a backend in memory;
// the builders, the preview and the log's read and recording are faked.

#include "composed_app.h"
#include "event_turns.h"
#include "fake_report_export_remote.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/digest.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/presentation/pdf_issue_log_panel.h"
#include "features/reports/presentation/project_reports_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "state/provider.h"

#include "pdf_readback.h"
#include "test_registry.h"

#include <QCoroSignal>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <ctime>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

QString shaOf(const QByteArray &bytes) { return sha256Hex(bytes); }

// Builds an entry with no PDF bytes, fingerprint or upload path, so a test adds just the ones its
// case is about. The result of the parse is dereferenced unchecked, so `at` must be a valid
// timestamp. The title joins type and reference: "Site Survey Report" with "SS" gives "Site Survey
// Report SS", which the site survey case expects to reach the builder.
ReportExportLogEntry loggedIssue(const QString &id, const QString &type, const QString &reference, const QString &at) {
    ReportExportLogEntry entry;
    entry.id = id;
    entry.projectId = QStringLiteral("p-1");
    entry.workspaceId = QStringLiteral("w-1");
    entry.reportType = type;
    entry.title = type + QStringLiteral(" ") + reference;
    entry.reference = reference;
    entry.fileName = id + QStringLiteral(".pdf");
    entry.generatedAt = *Instant::parse(at);
    entry.revisionSequence = 1;
    return entry;
}

ProjectActionItem projectRecord(const QString &id, const QString &category, const QString &reference,
                                QStringList tags = {}, QStringList photos = {}) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.category = category;
    item.reference = reference;
    item.title = category + QStringLiteral(" ") + id;
    item.tags = tags;
    item.photoUrls = photos;
    item.createdAt = *Instant::parse(QStringLiteral("2026-03-01T09:00:00Z"));
    return item;
}

// Holds the preview open until the test lets it close.
class PreviewHold : public QObject {
    Q_OBJECT
public:
    // A signal is not remembered for late listeners, so this flag lets a preview that starts after
    // close() skip the wait instead of hanging.
    bool closed = false;
    void close() {
        // Set before the signal, because the waiting coroutine can resume inside the emit and must
        // then find the hold already closed.
        closed = true;
        Q_EMIT closedNow();
    }
Q_SIGNALS:
    void closedNow();
};

// What the fakes answer and what reached them.
struct IssueLogCalls {
    // What the log read answers, copied at the moment of the read. Recording an export does not
    // add to it, so a second read gives the same entries unless the test changes the list.
    QList<ReportExportLogEntry> log;
    QList<ProjectActionItem> records;
    // JSON text whose events supply the formal submissions; nullopt stands for a project with no
    // saved state.
    std::optional<QString> delayState;
    ProgrammeTitleDefaults defaults;
    QStringList built; // "event REF", "submission REF", "survey TITLE 2/1", "photo 3/1"
    QStringList saved; // entry ids whose copy was kept
    // Bytes of previews that succeeded; one that fails adds nothing here.
    QList<QByteArray> previews;
    QList<PdfReportExport> recorded;
    // When set, the preview throws an AppError with this text, after waiting for the hold if there
    // is one.
    std::optional<QString> previewFailure;
    // Null lets a preview finish at once.
    std::shared_ptr<PreviewHold> previewHold;
    int logReads = 0;
};

// Wraps a ready value as a task. The value is taken by copy or move, so the coroutine owns it and
// does not depend on the caller's data. A QCoro task starts running when it is called, so this one
// is already finished when the caller receives it.
template<typename T>
QCoro::Task<T> answered(T value) {
    co_return value;
}

// Stands in for the preview window in a fixed order: wait for the hold, then fail if asked, then
// note the bytes. Both parameters are taken by value because the coroutine may be suspended long
// after the calling lambda has returned, when a reference would dangle.
QCoro::Task<> previewed(std::shared_ptr<IssueLogCalls> calls, QByteArray bytes) {
    if (calls->previewHold && !calls->previewHold->closed) {
        co_await qCoro(calls->previewHold.get(), &PreviewHold::closedNow);
    }
    if (calls->previewFailure) {
        throw AppError(*calls->previewFailure);
    }
    calls->previews << bytes;
    co_return;
}

// Notes the export without touching `log` or `logReads`, so a test can tell recording apart from
// reading.
QCoro::Task<> recorded(std::shared_ptr<IssueLogCalls> calls, PdfReportExport pdf) {
    calls->recorded << pdf;
    co_return;
}

// Notes the id, then hands over to the real save. The id has to be read first, since the entry is
// moved from on the next line. An id in `saved` therefore means the save was asked for, even if
// the save itself then fails.
QCoro::Task<> copyKept(std::shared_ptr<IssueLogCalls> calls, ReportExportLogEntry entry, QByteArray bytes) {
    calls->saved << entry.id;
    co_await savePdfCopyForReportExportEntry(std::move(entry), std::move(bytes));
}

// Gives bytes that carry the description of what was asked for: "event EW-1" becomes "%PDF-rebuilt
// event EW-1". The preview can then be matched to the builder and the arguments that produced it.
QCoro::Task<QByteArray> builtAs(std::shared_ptr<IssueLogCalls> calls, QString what) {
    calls->built << what;
    co_return QByteArray("%PDF-rebuilt ") + what.toUtf8();
}

// The ids match those in loggedIssue and projectRecord. The name and client come back in the
// register test, as the file name "harbour-view-flats-client-issue-register.pdf" and as the party
// it is issued to.
Project issueLogProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.clientName = QStringLiteral("Harbour Trust");
    project.siteAddress = QStringLiteral("1 Quay Street");
    return project;
}

// Holds one test's fakes, composed app and project. Set `calls`, `remote` and `project` up first,
// then call open(). Members are destroyed in reverse order, so the app goes before the fakes that
// the test reads.
struct IssueLogHost {
    std::shared_ptr<IssueLogCalls> calls = std::make_shared<IssueLogCalls>();
    std::shared_ptr<testing::FakeReportExportRemote> remote = std::make_shared<testing::FakeReportExportRemote>();
    testing::ComposedHost host;
    // Copied when open() runs, so a change made after that does not reach the page.
    Project project = issueLogProject();

    // Builds the page's data sources. The lambdas capture shared pointers and a copy of the
    // project, not `this`, so a task still running keeps what it uses alive. Answers are read from
    // `calls` when a source is called, not when it is bound.
    ProjectReportSources sources() {
        const std::shared_ptr<IssueLogCalls> shared = calls;
        const std::shared_ptr<ReportExportRemote> backend = remote;
        const Project given = project;
        ProjectReportSources s;
        s.rereadProject = [given](QString) { return answered<Project>(given); };
        s.loadTitleDefaults = [shared] { return answered<ProgrammeTitleDefaults>(shared->defaults); };
        s.records = [shared](QString) { return answered<QList<ProjectActionItem>>(shared->records); };
        s.loadDelayStateJson = [shared](QString) { return answered<std::optional<QString>>(shared->delayState); };
        s.loadReportExportLog = [shared](QString) {
            // Counted on the call itself, so the tests can tell a fresh read from a redraw of
            // entries already loaded.
            ++shared->logReads;
            return answered<QList<ReportExportLogEntry>>(shared->log);
        };
        s.recordPdfReportExport = [shared](PdfReportExport pdf) { return recorded(shared, std::move(pdf)); };
        s.previewPdf = [shared](QByteArray bytes) { return previewed(shared, std::move(bytes)); };
        // The real loader over the in-memory backend, so the choice between the local copy and the
        // upload, and the fingerprint check, are exercised here and not faked.
        s.loadPdfCopy = [backend](ReportExportLogEntry entry) {
            return loadPdfCopyForReportExportEntry(backend, std::move(entry));
        };
        s.savePdfCopy = [shared](ReportExportLogEntry entry, QByteArray bytes) {
            return copyKept(shared, std::move(entry), std::move(bytes));
        };
        // Uses the display reference, not the stored one: the record whose reference is two spaces
        // comes out as "event ACT".
        s.buildPotentialEventRecord = [shared](ProgrammeTitleDefaults, ProjectActionItem item, Project) {
            return builtAs(shared, QStringLiteral("event ") + item.displayReference());
        };
        s.buildFormalSubmissionRecord = [shared](ProgrammeTitleDefaults, Project,
                                                 ProjectFormalSubmissionRecord record) {
            return builtAs(shared, QStringLiteral("submission ") + record.reference);
        };
        // The drawings arrive before the surveys, but the text puts the survey count first. One
        // "Site Survey" and one "site survey drawing" record give "1/1".
        s.buildSiteSurveyPdf = [shared](QList<ProjectActionItem> drawings, Project, QList<ProjectActionItem> surveys,
                                        QString title) {
            return builtAs(shared,
                           QStringLiteral("survey %1 %2/%3").arg(title).arg(surveys.size()).arg(drawings.size()));
        };
        // The first number is the whole record list, the second the records chosen for the log.
        // With the six records in reprints() the expected text is "photo 6/1".
        s.buildPhotoLogPdf = [shared](QList<ProjectActionItem> all, ProgrammeTitleDefaults, Project,
                                      QList<ProjectActionItem> photos) {
            return builtAs(shared, QStringLiteral("photo %1/%2").arg(all.size()).arg(photos.size()));
        };
        s.loadDefectsWorkflowJson = [](QString) { return answered<std::optional<QString>>(std::nullopt); };
        return s;
    }

    // Binds the sources and overrides before the page is created, so that the page finds the fakes
    // from its first read. The page is a child of the host's window, which owns it; tests must not
    // delete it or use it after the host is gone.
    ProjectReportsPage *open() {
        host.bind(projectReportSourcesPort, sources());
        const Project given = project;
        host.container().overrideFamily(projectProvider,
                                        state::FutureProviderFamily<Project, QString>(
                                            [given](state::Ref &, QString) -> QCoro::Task<Project> { co_return given; },
                                            state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
        // Left empty on purpose as far as rebuilding goes: the records a reprint is made from
        // arrive through the `records` source, so a case that rebuilds shows that this source was
        // used.
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return {}; },
                state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")));
        auto *page =
            new ProjectReportsPage({QStringLiteral("p-1"), QStringLiteral("commercial"), std::nullopt}, host.window());
        host.window()->resize(1200, 900);
        host.window()->show();
        page->resize(1200, 900);
        page->show();
        return page;
    }
};

// Null until the page has built the panel.
PdfIssueLog *issueLogOf(const ProjectReportsPage *page) { return page->findChild<PdfIssueLog *>(); }

// Waits for the rendered tab to show the log as read, and answers the row of `id`.
PdfIssueLogRow *rowOf(const ProjectReportsPage *page, const QString &id) {
    // Looks once and returns null when the panel or the row is absent, which is why the tests call
    // it inside QTRY_VERIFY first. That macro repeats the call while events are processed, giving
    // the log's read time to finish.
    PdfIssueLog *panel = issueLogOf(page);
    if (!panel) {
        return nullptr;
    }
    for (PdfIssueLogRow *row : panel->findChildren<PdfIssueLogRow *>()) {
        if (row->entry().id == id) {
            return row;
        }
    }
    return nullptr;
}

// Whether every character of `value` follows `label` in order: a fingerprint wraps in its box, and
// the text of the boxes beside it is read between its lines.
bool inOrderAfter(const QString &text, const QString &label, const QString &value) {
    // With label "SHA-256" and value "abcd", the text "SHA-256 ab Status cd" passes: a and b match
    // directly, then the search skips ahead to c and d. It shows order, not adjacency. An empty
    // value passes wherever the label is found.
    qsizetype at = text.indexOf(label);
    if (at < 0) {
        return false;
    }
    // Starts behind the label, so that the digits of "SHA-256" itself cannot count as part of the
    // fingerprint.
    at += label.size();
    for (const QChar c : value) {
        at = text.indexOf(c, at);
        if (at < 0) {
            return false;
        }
        // Moves past the matched character, so a doubled one such as "aa" needs two occurrences in
        // the text.
        ++at;
    }
    return true;
}

// Empty when no message is showing, so comparing with an empty string asserts that the page
// reported nothing.
QString noticeOf(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Drives the real page through its buttons. The time zone is fixed for the whole run, while the
// app's platform is set up afresh before each case and data row.
class TestReportIssueLogPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Kept so that cleanupTestCase can put it back.
        m_zone = qgetenv("TZ");
        // The sign in a POSIX zone is reversed: "UTC-1" lies one hour east of UTC. An entry
        // generated at 21:30 UTC is therefore printed as 22:30.
        qputenv("TZ", "UTC-1");
        // Makes the C library read the changed variable at once.
        tzset();
    }
    void init() {
        // Gives each function and data row its own path in the temporary directory. The cases
        // reuse entry ids such as "pdf-1", so a copy kept by one could otherwise be found by the
        // next. The data tag is empty for functions without rows.
        pellorin::detail::resetAppPlatform(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                                                          QString::fromLatin1(QTest::currentDataTag())));
        // Blocks until the platform is ready, so no test opens a page against half-started
        // settings.
        async::waitForTask(initialiseAppPlatform());
    }
    void cleanupTestCase() {
        pellorin::detail::resetAppPlatform({});
        qputenv("TZ", m_zone);
        tzset();
    }

    // What a row's button opens, by what the entry keeps and what its type allows.
    void reprints_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("copy"); // 0 none, 1 matching here, 2 mismatching here and uploaded, 3 uploaded
        QTest::addColumn<bool>("fingerprint");
        QTest::addColumn<QString>("opened"); // the bytes previewed, empty for none
        QTest::addColumn<QString>("built");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("notice");
        // Expected when the entry has a fingerprint but no bytes that match it can be found.
        const QString verified =
            "The verified original could not be retrieved, so no recreated or altered PDF was opened.";
        const QString unavailable = "The original PDF is not available from this device or secure storage and "
                                    "cannot be recreated automatically. Open its report section and create it again "
                                    "once.";
        QTest::newRow("a matching copy here opens") << "Programme"
                                                    << "P" << 1 << true << "%PDF-issued"
                                                    << "" << false << "";
        // The local bytes "%PDF-altered" do not hash to the fingerprint of "%PDF-issued", so the
        // uploaded object is opened. No save is expected here, unlike the next row, where the
        // entry starts without local bytes.
        QTest::newRow("a changed copy here gives way to the upload") << "Programme"
                                                                     << "P" << 2 << true << "%PDF-issued"
                                                                     << "" << false << "";
        QTest::newRow("an uploaded copy is kept here") << "Programme"
                                                       << "P" << 3 << true << "%PDF-issued"
                                                       << "" << true << "";
        // The same type and reference as the next row, which is rebuilt. The fingerprint alone
        // makes the difference: a newly built PDF could not stand for the issued one.
        QTest::newRow("a fingerprint without a copy opens nothing") << "Potential Event Record"
                                                                    << "EW-1" << 0 << true << ""
                                                                    << "" << false << verified;
        QTest::newRow("a potential event by reference") << "Potential Event Record"
                                                        << "EW-1" << 0 << false << "%PDF-rebuilt event EW-1"
                                                        << "event EW-1" << true << "";
        QTest::newRow("a blank reference reads ACT") << "Potential Event Record"
                                                     << "ACT" << 0 << false << "%PDF-rebuilt event ACT"
                                                     << "event ACT" << true << "";
        // NOT-1 exists only in the delay state's events, not among the project records.
        QTest::newRow("a formal submission by reference") << "Formal Submission Record"
                                                          << "NOT-1" << 0 << false << "%PDF-rebuilt submission NOT-1"
                                                          << "submission NOT-1" << true << "";
        // The entry's reference is just "SS" while the record's is "SS-1". The title passed to the
        // builder is the entry's own, "Site Survey Report SS".
        QTest::newRow("a site survey by its prefix")
            << "Site Survey Report"
            << "SS" << 0 << false << "%PDF-rebuilt survey Site Survey Report SS 1/1"
            << "survey Site Survey Report SS 1/1" << true << "";
        QTest::newRow("a photo log with photo records") << "Photo Log Report"
                                                        << "PL" << 0 << false << "%PDF-rebuilt photo 6/1"
                                                        << "photo 6/1" << true << "";
        // Differs from the row above only in letter case, and that is enough to rule out a
        // rebuild.
        QTest::newRow("types compare exactly") << "photo log report"
                                               << "PL" << 0 << false << ""
                                               << "" << false << unavailable;
        QTest::newRow("an unknown reference") << "Potential Event Record"
                                              << "EW-9" << 0 << false << ""
                                              << "" << false << unavailable;
        // Programme reprints need a stored copy; with none here or uploaded, the user is told to
        // create the report again.
        QTest::newRow("a type that is never rebuilt") << "Programme"
                                                      << "P" << 0 << false << ""
                                                      << "" << false << unavailable;
    }
    void reprints() {
        QFETCH(QString, type);
        QFETCH(QString, reference);
        QFETCH(int, copy);
        QFETCH(bool, fingerprint);
        QFETCH(QString, opened);
        QFETCH(QString, built);
        QFETCH(bool, kept);
        QFETCH(QString, notice);
        IssueLogHost reports;
        const QByteArray issuedBytes("%PDF-issued");
        ReportExportLogEntry entry = loggedIssue(QStringLiteral("pdf-1"), type, reference, "2026-03-02T10:00:00Z");
        // The fingerprint is always of the issued bytes, also when the local copy is the altered
        // one; that is what makes copy 2 a mismatch.
        if (fingerprint) {
            entry.fileSha256 = shaOf(issuedBytes);
        }
        if (copy == 1) {
            entry.pdfBytes = issuedBytes;
        } else if (copy == 2) {
            entry.pdfBytes = QByteArray("%PDF-altered");
        }
        // The path is both the entry's pointer and the object's key in the fake backend, so the
        // two must be the same string.
        if (copy >= 2) {
            entry.remoteStoragePath = QStringLiteral("w-1/p-1/pdf-1.pdf");
            reports.remote->objects.insert(*entry.remoteStoragePath, issuedBytes);
        }
        // The entry is copied into the log here, so it must be complete by this point.
        reports.calls->log = {entry};
        // One list serves all the rows. "plan" has its category in lower case and still counts as
        // a survey drawing.
        reports.calls->records = {
            projectRecord("ew", "Early warning", "EW-1"),
            projectRecord("blank", "Early warning", "  "),
            projectRecord("survey", "Site Survey", "SS-1"),
            projectRecord("plan", "site survey drawing", "SD-1"),
            projectRecord("photos", "Photo evidence", "PH-1", {}, {"a.jpg", "b.jpg"}),
            projectRecord("drawing", "Project drawing", "DR-1", {"photo-log"}, {"c.jpg"}),
        };
        reports.calls->delayState = QStringLiteral(R"({"events": [{"reference": "NOT-1", "title": "Notice"}]})");
        ProjectReportsPage *page = reports.open();
        PdfIssueLogRow *row = nullptr;
        // The inner parentheses mark the assignment as intended; the macro repeats it until a row
        // is found.
        QTRY_VERIFY((row = rowOf(page, QStringLiteral("pdf-1"))));
        // The label follows whether a copy is held or uploaded, not whether the reprint will
        // succeed: a fingerprint without a copy also reads "Create PDF", though pressing it opens
        // nothing.
        QCOMPARE(row->button()->text(), copy > 0 ? QStringLiteral("Reprint PDF") : QStringLiteral("Create PDF"));
        // Taken before the click, so that the reads made while opening the page do not count.
        const int readsBefore = reports.calls->logReads;
        row->button()->click();
        // The click raises the flag before it returns, so waiting for it to drop cannot succeed
        // before the reprint has begun.
        QTRY_VERIFY(!page->busyFlags().reprintingReportExport);
        QCOMPARE(reports.calls->previews.isEmpty() ? QString() : QString::fromLatin1(reports.calls->previews.value(0)),
                 opened);
        // value(0) is empty for an empty list, so this one line covers both the built and the
        // not-built rows.
        QCOMPARE(reports.calls->built.value(0), built);
        QCOMPARE(reports.calls->saved, kept ? QStringList{"pdf-1"} : QStringList());
        QCOMPARE(noticeOf(page), notice);
        // A reprint never logs; one that opened reads the log again.
        QVERIFY(reports.calls->recorded.isEmpty());
        if (!opened.isEmpty()) {
            // Polled, because the new read may come after the busy flag has dropped.
            QTRY_COMPARE(reports.calls->logReads, readsBefore + 1);
        }
    }

    // While a reprint runs every row waits, showing "Opening...".
    void aReprintHoldsEveryRow() {
        IssueLogHost reports;
        reports.calls->log = {loggedIssue("pdf-2", "Programme", "P", "2026-03-03T10:00:00Z"),
                              loggedIssue("pdf-1", "Weather", "W", "2026-03-02T10:00:00Z")};
        // Local bytes without a fingerprint are enough to take this row as far as the preview,
        // where the hold stops it.
        reports.calls->log[0].pdfBytes = QByteArray("%PDF-two");
        // Takes effect only after the hold is released, so the busy state can be checked first and
        // the error notice afterwards, in one run.
        reports.calls->previewFailure = QStringLiteral("The preview is closed.");
        reports.calls->previewHold = std::make_shared<PreviewHold>();
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(rowOf(page, QStringLiteral("pdf-2")));
        rowOf(page, QStringLiteral("pdf-2"))->button()->click();
        QVERIFY(page->busyFlags().reprintingReportExport);
        // Checked on the row that was not pressed.
        QCOMPARE(rowOf(page, QStringLiteral("pdf-1"))->button()->text(), QStringLiteral("Opening..."));
        QVERIFY(!rowOf(page, QStringLiteral("pdf-1"))->button()->isEnabled());
        // A register may be prepared meanwhile.
        QVERIFY(issueLogOf(page)->findChild<PellorinButton *>(QStringLiteral("issueRegisterButton"))->isEnabled());
        // Resumes the waiting preview, which then throws; the page puts its own sentence in front
        // of the error's text.
        reports.calls->previewHold->close();
        QTRY_VERIFY(!page->busyFlags().reprintingReportExport);
        QCOMPARE(noticeOf(page), QStringLiteral("PDF could not be reopened. The preview is closed."));
        QCOMPARE(rowOf(page, QStringLiteral("pdf-1"))->button()->text(), QStringLiteral("Create PDF"));
    }

    // The register from its header button: built over the log without earlier registers, read back
    // from the previewed PDF, then logged.
    void theRegisterIsPreviewedThenLogged() {
        IssueLogHost reports;
        const QByteArray programmeBytes("%PDF-programme");
        ReportExportLogEntry held = loggedIssue("pdf-3", "Progress Report", "PR-7", "2026-03-04T21:30:00Z");
        held.pdfBytes = programmeBytes;
        held.fileSha256 = shaOf(programmeBytes);
        // Both a local copy and an upload, for the check that the register names the device copy.
        held.remoteStoragePath = QStringLiteral("w-1/p-1/pdf-3.pdf");
        // Its type differs from the register's own only in case, so it is treated as an ordinary
        // issue and must be listed, while "CIR-old" below, with the exact type, is left out.
        ReportExportLogEntry lower = loggedIssue("pdf-2", "client issue register", "CIR-lower", "2026-03-04T09:00:00Z");
        const ReportExportLogEntry earlier =
            loggedIssue("pdf-9", "Client Issue Register", "CIR-old", "2026-03-04T08:00:00Z");
        ReportExportLogEntry uploaded =
            loggedIssue("pdf-1", "Weather and Rainfall Report", "WR-1", "2026-03-03T08:00:00Z");
        // Upload only, so this entry is the one that yields "Secure cloud copy".
        uploaded.remoteStoragePath = QStringLiteral("w-1/p-1/pdf-1.pdf");
        reports.calls->log = {held, lower, earlier, uploaded};
        reports.calls->defaults.companyName = QStringLiteral("Northgate Build");
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(rowOf(page, QStringLiteral("pdf-3")));
        auto *button = issueLogOf(page)->findChild<PellorinButton *>(QStringLiteral("issueRegisterButton"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(page->busyFlags().exportingIssueRegister);
        QCOMPARE(button->text(), QStringLiteral("Preparing..."));
        // The register's PDF is really built in this test, so the wait is longer than
        // QTRY_VERIFY's usual five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!page->busyFlags().exportingIssueRegister, 20000);
        // Checked before the previews are used, so that a failure shows its message here.
        QCOMPARE(noticeOf(page), QString());
        QCOMPARE(reports.calls->previews.size(), 1);
        const QStringList pages = testing::pdfPageTexts(reports.calls->previews.first());
        QVERIFY(!pages.isEmpty());
        const QString all = pages.join(QLatin1Char(' '));
        QVERIFY(all.contains(QStringLiteral("PDF Issue Log / Client Issue Register")));
        QVERIFY(all.contains(QStringLiteral("Harbour View Flats")));
        QVERIFY(all.contains(QStringLiteral("Client: Harbour Trust")));
        for (const char *given : {"PR-7", "CIR-lower", "WR-1"}) {
            const QString reference = QString::fromLatin1(given);
            QVERIFY2(all.contains(reference), qPrintable(reference));
        }
        QVERIFY(!all.contains(QStringLiteral("CIR-old")));
        // Compared in order rather than as one string, since the 64 characters are broken over
        // several lines.
        QVERIFY(inOrderAfter(all, QStringLiteral("SHA-256"), shaOf(programmeBytes)));
        // 21:30 UTC on the 4th is 22:30 here, still the 4th; the copy held here wins over the upload.
        QVERIFY(all.contains(QStringLiteral("Wednesday 04.03.2026")));
        QVERIFY(all.contains(QStringLiteral("22:30")));
        QVERIFY(all.contains(QStringLiteral("Saved on this device")));
        QVERIFY(all.contains(QStringLiteral("Secure cloud copy")));
        QVERIFY(pages.first().contains(QStringLiteral("Page 1 of %1").arg(pages.size())));
        // arg() replaces both %1 markers with the same number, so a two-page register must end
        // with "Page 2 of 2".
        QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));

        QCOMPARE(reports.calls->recorded.size(), 1);
        const PdfReportExport &pdf = reports.calls->recorded.first();
        // The logged file must be the very bytes the user saw, not a second build.
        QCOMPARE(pdf.bytes, reports.calls->previews.first());
        QCOMPARE(pdf.fileName, QStringLiteral("harbour-view-flats-client-issue-register.pdf"));
        QCOMPARE(pdf.reportType, QStringLiteral("Client Issue Register"));
        QCOMPARE(pdf.title, QStringLiteral("PDF Issue Log / Client Issue Register"));
        QCOMPARE(pdf.issuedTo, std::optional<QString>("Harbour Trust"));
        QCOMPARE(pdf.issuedBy, std::optional<QString>("Northgate Build"));
        QCOMPARE(pdf.workspaceId, std::optional<QString>("w-1"));
        QCOMPARE(pdf.projectId, QStringLiteral("p-1"));
        QVERIFY(pdf.reference.startsWith(QStringLiteral("Client Issue Register - ")));
        // The reference ends in the time of the run, so only its length is compared: 24 characters
        // of prefix and 16 of date and time.
        QCOMPARE(pdf.reference.size(), QStringLiteral("Client Issue Register - dd/MM/yyyy HH:mm").size());
        // The period starts on the day of the oldest listed issue, WR-1 on 3 March, and ends on
        // the day the register is made, not on that of the newest issue.
        QCOMPARE(pdf.periodStart, std::optional<QDate>(QDate(2026, 3, 3)));
        QCOMPARE(pdf.periodEnd, std::optional<QDate>(QDate::currentDate()));
    }

    // A log of only earlier registers still offers the button; the register is the empty box, and
    // its period has no start.
    void aLogOfRegistersGivesTheEmptyRegister() {
        IssueLogHost reports;
        reports.calls->log = {loggedIssue("pdf-1", "Client Issue Register", "CIR", "2026-03-02T10:00:00Z")};
        // Changed before open(), which copies the project. The name has no letters or digits to
        // build a file name from, so the expected name starts with "pellorin" instead.
        reports.project.projectName = QStringLiteral("!!!");
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(rowOf(page, QStringLiteral("pdf-1")));
        issueLogOf(page)->findChild<PellorinButton *>(QStringLiteral("issueRegisterButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->busyFlags().exportingIssueRegister, 20000);
        QCOMPARE(reports.calls->previews.size(), 1);
        QVERIFY(testing::pdfPageTexts(reports.calls->previews.first())
                    .join(' ')
                    .contains(QStringLiteral("No PDF issues have been logged yet.")));
        // An empty register is still an issued PDF and is logged like any other.
        QCOMPARE(reports.calls->recorded.size(), 1);
        QCOMPARE(reports.calls->recorded.first().periodStart, std::optional<QDate>());
        QCOMPARE(reports.calls->recorded.first().fileName, QStringLiteral("pellorin-client-issue-register.pdf"));
    }

    // A failure up to the preview logs nothing.
    void aFailedPreviewLogsNoRegister() {
        IssueLogHost reports;
        reports.calls->log = {loggedIssue("pdf-1", "Programme", "P", "2026-03-02T10:00:00Z")};
        // With no hold set, the preview throws at once.
        reports.calls->previewFailure = QStringLiteral("The window has closed.");
        ProjectReportsPage *page = reports.open();
        QTRY_VERIFY(rowOf(page, QStringLiteral("pdf-1")));
        issueLogOf(page)->findChild<PellorinButton *>(QStringLiteral("issueRegisterButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->busyFlags().exportingIssueRegister, 20000);
        QCOMPARE(noticeOf(page), QStringLiteral("Client Issue Register could not open. The window has closed."));
        // Recording comes after the preview, so a register that the user never saw leaves no trace
        // in the log.
        QVERIFY(reports.calls->recorded.isEmpty());
    }

private:
    // Lives as long as the test object, so the paths handed out in init() stay valid through all
    // the cases; the directory is removed with it.
    QTemporaryDir m_dir;
    QByteArray m_zone;
};

} // namespace

PELLORIN_TEST_MAIN(TestReportIssueLogPage)
#include "test_report_issue_log_page.moc"
