// The delay log page's submissions and outputs pressed as a user does, with fake services: "Log
// submission" and "Edit" through the submission dialog (removed files deleted only after the saved
// event is kept), "Export CSV", "Project Event PDF" (one at a time, logged only once a file was
// written), a tile's and a potential event's "Record PDF" (logged, then previewed) and their
// failure messages.

#include "features/project_events/presentation/project_delay_log_page.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/kit/text_labels.h"
#include "state/future_provider.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include "composed_app.h"
#include "delay_log_fakes.h"
#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::delaytest;
using pellorin::testing::ComposedHost;

namespace {

// Finds the first button of that name that is not hidden within its window, since several can
// share a name across tabs and rows. It returns null when there is none, so callers poll for it.
// Disabled buttons are returned too, and callers that care check isEnabled themselves.
QAbstractButton *shownButton(const QWidget *root, const QString &objectName) {
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>(objectName)) {
        if (button->isVisibleTo(root->window())) {
            return button;
        }
    }
    return nullptr;
}

// The name is the source of the "harbourside-medical-centre" file names expected below, and the
// two ids are expected again in the logged exports.
Project exportProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Harbourside Medical Centre");
    return project;
}

// A record that counts as a potential event; the register test changes the category of one to have
// it left out. The reference is the id in capitals, so "ewn-1" gives "EWN-1".
ProjectActionItem loggedNotice(const QString &id) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = QStringLiteral("p1");
    record.reference = id.toUpper();
    record.title = QStringLiteral("Crane down");
    record.category = QStringLiteral("Early warning");
    record.status = QStringLiteral("Notice issued");
    record.ownerName = QStringLiteral("Alex Client");
    return record;
}

// The submission dialog as a user would use it: the test says what it hands back.
struct FakeApplication {
    QList<EotApplicationRequest> requests;
    // Empty until a test sets it, which stands for a dialog dismissed without a result.
    std::optional<EotApplicationResult> answer;
};

// Taking the shared pointer by value keeps the fake alive in the coroutine frame. The answer is
// copied out, so the same one can serve several openings.
QCoro::Task<std::optional<EotApplicationResult>> runFakeApplication(std::shared_ptr<FakeApplication> fake,
                                                                    EotApplicationRequest request) {
    fake->requests << request;
    co_return std::optional<EotApplicationResult>(fake->answer);
}

class TestDelayLogExports : public QObject {
    Q_OBJECT

    std::unique_ptr<ComposedHost> host;
    std::shared_ptr<FakeDelayBackend> backend;
    std::shared_ptr<FakeApplication> application;
    // Points at the timer that the page's service factory made last and does not own it. It is
    // null until that factory runs and must not be used once the page has gone.
    ManualDelayClock *clock = nullptr;

    // Builds a new host and page around the current fakes, so tests set up the backend's stored
    // data before calling it. The given records are what the page's own provider lists; those in
    // backend->listed are separate.
    ProjectDelayLogPage *openPage(QList<ProjectActionItem> records = {}) {
        host = std::make_unique<ComposedHost>();
        // The override is in place before the page is created, so the page's first read already
        // gets these records. The project id is ignored.
        host->container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
                state::Lifetime::AutoDispose));
        ProjectDelayLogPage::Options options;
        options.projectId = QStringLiteral("p1");
        options.project = exportProject();
        ProjectDelayLogPage::Services services;
        // The service lambdas capture local shared pointers by value and so share ownership of the
        // fakes. The timer lambda captures this instead, because it has to write the clock member.
        std::shared_ptr<FakeDelayBackend> store = backend;
        services.services = [store](state::ProviderContainer &) { return fakeServices(store); };
        services.timer = [this] {
            auto timer = std::make_unique<ManualDelayClock>();
            // The raw pointer is taken before the move, which leaves timer empty.
            clock = timer.get();
            return std::unique_ptr<async::SaveTimer>(std::move(timer));
        };
        std::shared_ptr<FakeApplication> fake = application;
        services.application = [fake](QWidget *, EotApplicationRequest request) {
            return runFakeApplication(fake, request);
        };
        auto *page = new ProjectDelayLogPage(options, services, host->window());
        host->window()->resize(1280, 900);
        page->resize(1280, 900);
        host->window()->show();
        page->show();
        return page;
    }

    void showSubmissions(ProjectDelayLogPage *page) {
        // The page state may not exist yet, so it is tested for null before it is asked whether it
        // is loading. The tab is pressed only after the document has loaded.
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        page->workspace()->tabBar()->button(DelayTabBar::Tab::formalSubmissions)->click();
    }

private Q_SLOTS:
    // Runs before each test, so the recorded steps, saves and requests start empty and can be
    // counted exactly. openPage copies both pointers, so they have to exist by then.
    void init() {
        backend = std::make_shared<FakeDelayBackend>();
        application = std::make_shared<FakeApplication>();
    }
    // Destroys the host before the next test puts new fakes in place.
    void cleanup() { host.reset(); }

    // A new submission goes in front and is saved; the dialog got the draft and the project.
    void logSubmissionStoresTheNewEvent() {
        backend->stored = documentWith({"PE-001"});
        ProjectDelayLogPage *page = openPage();
        showSubmissions(page);
        QAbstractButton *log = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // button is both shown and enabled.
        QTRY_VERIFY((log = shownButton(page, QStringLiteral("delayLogSubmission"))) && log->isEnabled());
        // The answer is built from a draft the test asks for itself. The page still offers PE-002
        // when the button is pressed, so asking for a draft does not use up a reference.
        DelayEotEvent answered = page->pageState()->newEventDraft();
        answered.title = QStringLiteral("Late steel");
        application->answer = EotApplicationResult{answered, {}};
        log->click();
        QTRY_COMPARE(page->pageState()->document().events.size(), 2);
        QCOMPARE(application->requests.size(), 1);
        QVERIFY(application->requests.first().isNew);
        QCOMPARE(application->requests.first().event.reference, QStringLiteral("PE-002"));
        QCOMPARE(application->requests.first().project.id, QStringLiteral("p1"));
        QCOMPARE(page->pageState()->document().events.first().title, QStringLiteral("Late steel"));
        // The selection follows the event the dialog handed back, so its id is compared with the
        // answer's id.
        QCOMPARE(page->pageState()->selectedEvent()->id, answered.id);
        // The new event is in the document at once, while its save waits on the timer.
        QVERIFY(clock->isActive());
    }

    // "Edit" hands the dialog a copy; what comes back replaces the event, and the files taken off
    // it are deleted only after the saved event is kept. A dismissed dialog changes nothing.
    void editReplacesTheEventThenDeletesRemovedFiles() {
        backend->stored = documentWith({"PE-002", "PE-001"});
        ProjectDelayLogPage *page = openPage();
        showSubmissions(page);
        QTRY_VERIFY(shownButton(page, QStringLiteral("editSubmission")));
        shownButton(page, QStringLiteral("editSubmission"))->click();
        QTRY_COMPARE(application->requests.size(), 1);
        // The first opening has no answer and so counts as dismissed: no save is scheduled and
        // none is made.
        QVERIFY(!clock->isActive());
        QVERIFY(backend->saves.isEmpty());
        QVERIFY(!application->requests.first().isNew);

        DelayEotEvent edited = application->requests.first().event;
        QCOMPARE(edited.reference, QStringLiteral("PE-002"));
        // The first attachment comes off the event, and its path is handed back separately in the
        // result. The page deletes the files in that list; the shorter attachment list is what it
        // saves.
        edited.attachments.removeFirst();
        application->answer = EotApplicationResult{edited, {QStringLiteral("p/delay/1-letter.pdf")}};
        shownButton(page, QStringLiteral("editSubmission"))->click();
        QTRY_COMPARE(backend->deletedFiles, QStringList{"p/delay/1-letter.pdf"});
        // The test does not fire the clock, so this one save was made by the edit itself instead
        // of waiting for the timer.
        QCOMPARE(backend->saves.size(), 1); // kept before the file went
        const DelayEotState saved = readDelayEotState(backend->saves.first()).state;
        QCOMPARE(saved.events.first().attachments.size(), 1);
        // Still two events: the edited one took the place of the old one and was not added beside
        // it.
        QCOMPARE(page->pageState()->document().events.size(), 2);
    }

    void exportCsvSavesWhatThePageHolds() {
        ProjectDelayLogPage *page = openPage();
        showSubmissions(page);
        QAbstractButton *csv = nullptr;
        QTRY_VERIFY((csv = shownButton(page, QStringLiteral("delayExportCsv"))));
        QVERIFY(!csv->isEnabled()); // nothing to export
        // The first page goes before the stored document changes, so the second page starts by
        // loading the new one.
        host.reset();

        backend->stored = documentWith({"PE-001"});
        page = openPage();
        showSubmissions(page);
        QTRY_VERIFY((csv = shownButton(page, QStringLiteral("delayExportCsv"))) && csv->isEnabled());
        csv->click();
        QTRY_COMPARE(backend->steps, QStringList{"save harbourside-medical-centre-delay-eot-log.csv"});
        // The header and the single event.
        QCOMPARE(backend->savedTexts.first().split(QStringLiteral("\r\n")).size(), 2);
        QVERIFY(backend->saves.isEmpty()); // neither saved nor read again first
    }

    // Two quick presses make one register, one panel and one entry, logged after the file was written.
    void theRegisterIsBuiltOnceAndLoggedOnceWritten() {
        backend->stored = documentWith({"PE-001"});
        // Same status and project as the others, but another category, so the register has to
        // leave it out.
        ProjectActionItem other = loggedNotice("act-1");
        other.category = QStringLiteral("RFI");
        other.title = QStringLiteral("Door schedule");
        ProjectActionItem older = loggedNotice("ewn-1");
        older.raisedAt = *Instant::parse("2026-05-01T09:00:00Z");
        ProjectActionItem newer = loggedNotice("ewn-2");
        newer.raisedAt = *Instant::parse("2026-06-01T09:00:00Z");
        // Listed oldest first with the other category in between, so the expected result needs
        // both filtering and sorting. The page itself was opened without records, so the register
        // takes its records from the backend's list.
        backend->listed = {older, other, newer};
        // Keeps the build unfinished, so the second press falls while the first is still running.
        backend->holdBuilds = true;
        ProjectDelayLogPage *page = openPage();
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QAbstractButton *button = page->registerPdfButton();
        QVERIFY(button && button->isEnabled());
        button->click();
        QTRY_COMPARE(writtenText(button), QStringLiteral("Creating report..."));
        QVERIFY(!button->isEnabled());
        // The button is disabled by now, so the second press is made by calling the page directly.
        // The task ends although builds are still held, which shows that it returns without
        // waiting for a build of its own.
        async::waitForTask(page->exportProjectEventRegister());
        backend->holdBuilds = false;
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(writtenText(button), QStringLiteral("Project Event PDF"));
        const QString file = QStringLiteral("harbourside-medical-centre-project-event-register.pdf");
        // One build, one save and one log entry for two presses, with the log entry after the
        // save.
        QCOMPARE(backend->steps, (QStringList{"build register", "save " + file, "log " + file}));
        QCOMPARE(backend->saves.size(), 1); // saved first
        QCOMPARE(backend->registers.size(), 1);
        // Two of the three listed records, newest first: June's ewn-2 comes before May's ewn-1.
        QCOMPARE(backend->registers.first().records.size(), 2);
        QCOMPARE(backend->registers.first().records.first().id, QStringLiteral("ewn-2"));
        QCOMPARE(backend->registers.first().events.size(), 1);
        QCOMPARE(backend->registers.first().defaults.companyName, QStringLiteral("Northgate Build"));
        const PdfReportExport logged = backend->exportLog->recorded.first();
        QCOMPARE(logged.fileName, file);
        // The register always goes to the project team, unlike the single records below, which
        // take their recipient from the event or the record.
        QCOMPARE(logged.issuedTo, std::optional<QString>(QStringLiteral("Project team")));
        QCOMPARE(logged.projectId, QStringLiteral("p1"));
        QCOMPARE(logged.reference, QStringLiteral("PER-10062026-0905"));
        QCOMPARE(logged.reportType, QStringLiteral("Project Event Register"));
        QCOMPARE(logged.title, QStringLiteral("Project Event Register"));
        QCOMPARE(logged.workspaceId, std::optional<QString>(QStringLiteral("w1")));
    }

    void aCancelledPanelLogsNothing() {
        // The fake panel answers that no file was chosen, which is different from a save that
        // fails.
        backend->saveAnswer = false;
        ProjectDelayLogPage *page = openPage();
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QSignalSpy reported(page->pageState(), &DelayLogPageState::failureReported);
        // Waits for the whole export rather than pressing the button, because the checks that
        // nothing was logged or reported mean something only once the task has ended.
        async::waitForTask(page->exportProjectEventRegister());
        QCOMPARE(backend->steps.size(), 2); // built and offered
        QVERIFY(backend->exportLog->recorded.isEmpty());
        QCOMPARE(reported.size(), 0);
    }

    // A tile's record is logged before it is previewed, under its own name and recipient.
    void aSubmissionRecordIsLoggedThenPreviewed() {
        DelayEotState document;
        DelayEotEvent event;
        event.id = QStringLiteral("delay-1");
        // The space shows two treatments of one reference: the file name turns it into "eot-001",
        // while the log keeps "EOT 001".
        event.reference = QStringLiteral("EOT 001");
        event.title = QStringLiteral("Late steel");
        event.letterRecipient = QStringLiteral("Contract Administrator");
        document.events << event;
        backend->stored = document.toJsonText();
        ProjectDelayLogPage *page = openPage();
        showSubmissions(page);
        QTRY_VERIFY(shownButton(page, QStringLiteral("submissionRecordPdf")));
        shownButton(page, QStringLiteral("submissionRecordPdf"))->click();
        const QString file = QStringLiteral("harbourside-medical-centre-eot-001-formal-submission-record.pdf");
        // The entry is made before the preview opens. The register does it the other way round and
        // logs only after its save.
        QTRY_COMPARE(backend->steps, (QStringList{"build submission record", "log " + file, "preview " + file}));
        const PdfReportExport logged = backend->exportLog->recorded.first();
        // Taken from the letter recipient of the event.
        QCOMPARE(logged.issuedTo, std::optional<QString>(QStringLiteral("Contract Administrator")));
        QCOMPARE(logged.reference, QStringLiteral("EOT 001"));
        QCOMPARE(logged.reportType, QStringLiteral("Formal Submission Record"));
        QCOMPARE(logged.title, QStringLiteral("EOT 001 - Late steel"));
        QCOMPARE(logged.workspaceId, std::optional<QString>(QStringLiteral("w1")));
    }

    // Only the row being printed waits; its record is logged, then previewed.
    void aPotentialEventRecordIsReprinted() {
        backend->holdBuilds = true;
        ProjectDelayLogPage *page = openPage({loggedNotice("ewn-1"), loggedNotice("ewn-2")});
        // The rows come from the page's provider and arrive on their own time, so the test waits
        // for both buttons before pressing one.
        QTRY_COMPARE(page->findChildren<QAbstractButton *>(QStringLiteral("potentialEventRecordPdf")).size(), 2);
        page->findChildren<QAbstractButton *>(QStringLiteral("potentialEventRecordPdf")).first()->click();
        // Describes the visible buttons as text, marking disabled ones with " (off)". The list is
        // sorted so that the result does not depend on which row was found first.
        const auto texts = [page] {
            QStringList shown;
            for (QAbstractButton *button :
                 page->findChildren<QAbstractButton *>(QStringLiteral("potentialEventRecordPdf"))) {
                if (button->isVisibleTo(page->window())) {
                    shown << writtenText(button) + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
                }
            }
            shown.sort();
            return shown;
        };
        // One row shows that it is busy and is disabled, while the other stays ready to press.
        QTRY_COMPARE(texts(), (QStringList{"Creating... (off)", "Record PDF"}));
        backend->holdBuilds = false;
        QTRY_COMPARE(texts(), (QStringList{"Record PDF", "Record PDF"}));
        // A build, a log entry and a preview, so the preview is at index 2.
        QCOMPARE(backend->steps.size(), 3);
        QCOMPARE(backend->steps.at(2).left(8), QStringLiteral("preview "));
        const PdfReportExport logged = backend->exportLog->recorded.first();
        QVERIFY(logged.fileName.endsWith(QStringLiteral("-potential-event-record.pdf")));
        // The recipient is the owner of the record.
        QCOMPARE(logged.issuedTo, std::optional<QString>(QStringLiteral("Alex Client")));
        QCOMPARE(logged.reportType, QStringLiteral("Potential Event Record"));
        // The title is checked against the logged reference itself, so this test does not fix how
        // that reference is formed.
        QCOMPARE(logged.title, logged.reference + QStringLiteral(" - Crane down"));
    }

    // Neither a failed read of the project nor unreadable title defaults stop the register.
    void theRegisterGoesOnWithWhatThePageHas() {
        // Two reads fail on the way to the register, and each has its own fallback: the project
        // the page was opened with, and the built-in title defaults. Neither is reported as a
        // failure.
        backend->projectReadFails = true;
        backend->defaultsFail = true;
        ProjectDelayLogPage *page = openPage();
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QSignalSpy reported(page->pageState(), &DelayLogPageState::failureReported);
        async::waitForTask(page->exportProjectEventRegister());
        QCOMPARE(reported.size(), 0);
        QCOMPARE(backend->exportLog->recorded.size(), 1);
        QCOMPARE(backend->registers.first().project.projectName, QStringLiteral("Harbourside Medical Centre"));
        QCOMPARE(backend->registers.first().defaults.companyName, ProgrammeTitleDefaults::builtIn().companyName);
    }

    void aCsvThatCannotBeWrittenSaysSo() {
        backend->stored = documentWith({"PE-001"});
        backend->saveFails = true;
        ProjectDelayLogPage *page = openPage();
        showSubmissions(page);
        QSignalSpy reported(page->pageState(), &DelayLogPageState::failureReported);
        QAbstractButton *csv = nullptr;
        QTRY_VERIFY((csv = shownButton(page, QStringLiteral("delayExportCsv"))) && csv->isEnabled());
        csv->click();
        QTRY_COMPARE(reported.size(), 1);
        // The first argument of the first report. The message is a fixed sentence for the CSV
        // followed by the reason given by the failed save.
        QCOMPARE(reported.first().first().toString(),
                 QStringLiteral("The delay log CSV could not be saved. The disk is full."));
    }

    void eachExportSaysWhyItFailed_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        // Each output has its own opening sentence, followed by the reason from the build, here
        // "No fonts."
        QTest::newRow("register") << "register"
                                  << "The Project Event Register could not be created. No fonts.";
        QTest::newRow("submission record") << "submission"
                                           << "The formal submission record PDF could not be created. No fonts.";
        QTest::newRow("potential record") << "potential"
                                          << "Potential event record PDF could not open. No fonts.";
    }
    void eachExportSaysWhyItFailed() {
        QFETCH(QString, output);
        QFETCH(QString, message);
        backend->stored = documentWith({"PE-001"});
        backend->buildFailure = QStringLiteral("No fonts.");
        ProjectDelayLogPage *page = openPage({loggedNotice("ewn-1")});
        QTRY_VERIFY(page->pageState() && !page->pageState()->isLoading());
        QSignalSpy reported(page->pageState(), &DelayLogPageState::failureReported);
        // Waits for the record row before the cases part, while the page still shows the tab it
        // opened on. The submission case changes tab afterwards.
        QTRY_VERIFY(shownButton(page, QStringLiteral("potentialEventRecordPdf")));
        if (output == u"register") {
            page->registerPdfButton()->click();
        } else if (output == u"potential") {
            shownButton(page, QStringLiteral("potentialEventRecordPdf"))->click();
        } else {
            // A submission's button is on the formal submissions tab, so that tab has to be opened
            // first; the other two outputs are pressed without changing tab.
            showSubmissions(page);
            QTRY_VERIFY(shownButton(page, QStringLiteral("submissionRecordPdf")));
            shownButton(page, QStringLiteral("submissionRecordPdf"))->click();
        }
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().toString(), message);
        // A build that failed leaves no log entry. Both busy states are checked for each output,
        // since one left set would keep its button waiting after the failure.
        QVERIFY(backend->exportLog->recorded.isEmpty());
        QVERIFY(!page->pageState()->isBuildingRegisterPdf());
        QVERIFY(!page->pageState()->reprintingRecordId());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayLogExports)
#include "test_delay_log_exports.moc"
