// The site visit history on the reports page's Operations tab, reached as a user reaches it on the
// app's composition with the page's sources faked: the listed rows and their counts, the buttons'
// states, what each PDF logs, the progress flow and the deletion of a visit's report record.

#include "composed_app.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/site_visit_history.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "state/provider.h"

#include "test_registry.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QTimer>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Lets a test hold a faked PDF preview half way and look at the page while a report is still being
// opened. It has to be a QObject because the waiting coroutine is woken by a Qt signal.
class VisitGate : public QObject {
    Q_OBJECT
public:
    // Open by default, so previews finish at once unless a test closes the gate before it clicks.
    bool open = true;
    // Wakes the previews that are waiting. The flag is set before the signal goes out, so a
    // preview that starts during or after the signal finds the gate open; one that began to wait
    // after the signal would never be woken by it.
    void release() {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// What the fakes were asked to do, together with two settings a test may change: the delete
// failure and the preview gate. Test and fakes share one instance through a shared pointer, so a
// setting changed after the page was opened still reaches the next call, and a coroutine that is
// still suspended keeps the object alive.
struct VisitCalls {
    QList<PdfReportExport> recorded;
    // One entry for each time the progress sheet is reached. The date is optional, so an entry
    // without one still counts as a sheet that was reached.
    QList<std::optional<QDate>> progressEndDates;
    QStringList deleted;
    int reloads = 0;
    int previews = 0;
    // While this is set, each delete fails with this text and nothing is added to `deleted`; reset
    // it to let deletes succeed again.
    std::optional<QString> deleteFailure;
    std::shared_ptr<VisitGate> previewGate = std::make_shared<VisitGate>();
};

// The names matter to the PDF test: the project name becomes the start of the file name, and the
// client and manager become the recipient and issuer when the visit has none of its own.
Project visitProject(const QString &id) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.clientName = QStringLiteral("Harbour Homes");
    project.projectManagerName = QStringLiteral("Pat Manager");
    return project;
}

// `at` must be a time that Instant::parse can read, as the result is used without a check. Created
// and raised get the same instant, so a test that needs them to differ must change one afterwards.
ProjectActionItem visitItem(const QString &id, const QString &title, const char *at) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.title = title;
    item.category = QStringLiteral("Site note");
    item.source = QStringLiteral("Desktop");
    item.createdAt = *Instant::parse(QString::fromLatin1(at));
    item.raisedAt = item.createdAt;
    return item;
}

// Turns a plain record into a visit report through its category and the bare "site-report" tag.
// Other records point to it with "site-report:" and its id, as the note and the photo of week 12
// do.
ProjectActionItem siteVisit(const QString &id, const QString &title, const char *at) {
    ProjectActionItem visit = visitItem(id, title, at);
    visit.category = QStringLiteral("Site meeting report");
    visit.tags = {QStringLiteral("site-report")};
    return visit;
}

// The arguments of these fake coroutines come by value, so the coroutine's frame owns them and
// they outlive the lambda call that passed them in.
QCoro::Task<> visitRecorded(std::shared_ptr<VisitCalls> calls, PdfReportExport pdf) {
    calls->recorded << pdf;
    co_return;
}

QCoro::Task<> visitPreviewed(std::shared_ptr<VisitCalls> calls) {
    // Counted before the wait, so a test can tell that a preview has begun while the gate still
    // holds it.
    ++calls->previews;
    // An open gate must not be awaited: no further signal would be due, and the preview would
    // hang.
    if (!calls->previewGate->open) {
        co_await qCoro(calls->previewGate.get(), &VisitGate::opened);
    }
}

QCoro::Task<> visitDeleted(std::shared_ptr<VisitCalls> calls, QString id) {
    // The failure comes first, so `deleted` lists only deletes that succeeded. As this is a
    // coroutine, the error is kept in the task and reaches the page when it awaits the task, not
    // at the call.
    if (calls->deleteFailure) {
        throw AppError(*calls->deleteFailure);
    }
    calls->deleted << id;
    co_return;
}

// Wraps a ready value in a task. Callers name T themselves, because it can't be deduced from `{}`
// and std::nullopt would give the wrong type.
template<typename T>
QCoro::Task<T> visitAnswer(T value) {
    co_return value;
}

// The reads answer with defaults or nothing, so the visits' own records decide what the history
// shows. The four sources that capture `calls` are the ones that leave a trace for the tests.
ProjectReportSources visitSources(std::shared_ptr<VisitCalls> calls) {
    ProjectReportSources sources;
    sources.rereadProject = [](QString id) { return visitAnswer<Project>(visitProject(id)); };
    sources.loadTitleDefaults = [] { return visitAnswer<ProgrammeTitleDefaults>(ProgrammeTitleDefaults()); };
    // Stays empty even after a PDF was logged; what was logged is seen in `recorded` alone.
    sources.loadReportExportLog = [](QString) { return visitAnswer<QList<ReportExportLogEntry>>({}); };
    sources.loadDelayStateJson = [](QString) { return visitAnswer<std::optional<QString>>(std::nullopt); };
    sources.loadProgrammeStateJson = [](QString) { return visitAnswer<std::optional<QString>>(std::nullopt); };
    sources.loadCommercialStatementJson = [](QString) { return visitAnswer<std::optional<QString>>(std::nullopt); };
    sources.contractSettings = [](QString) { return visitAnswer<ProjectContractSettings>(ProjectContractSettings()); };
    sources.recordPdfReportExport = [calls](PdfReportExport pdf) { return visitRecorded(calls, std::move(pdf)); };
    // The bytes are dropped here, since the tests read them from the recorded export.
    sources.previewPdf = [calls](QByteArray) { return visitPreviewed(calls); };
    sources.deleteRecordForProject = [calls](QString id, QString) { return visitDeleted(calls, std::move(id)); };
    sources.reloadRecords = [calls](QString) { ++calls->reloads; };
    return sources;
}

// Takes the place of the options sheet: it notes the suggested end date and finishes at once, so
// no window has to be answered.
QCoro::Task<> progressShown(std::shared_ptr<VisitCalls> calls, ProgressReportSheetInputs inputs) {
    calls->progressEndDates << inputs.initialReportEndDate;
    co_return;
}

// One page on its own composition. Fill `records` or `recordsFailure` before open(), which copies
// both; changes made later do not reach the page. `calls` is shared instead and may be changed at
// any time.
struct VisitHost {
    std::shared_ptr<VisitCalls> calls = std::make_shared<VisitCalls>();
    testing::ComposedHost host;
    QList<ProjectActionItem> records;
    std::optional<QString> recordsFailure;

    ProjectReportsPage *open() {
        // The fakes are bound before the page is built, so its first reads already reach them.
        host.bind(projectReportSourcesPort, visitSources(calls));
        // The closure holds its own copy of the pointer instead of `this`, so it does not depend
        // on where the host lives.
        const std::shared_ptr<VisitCalls> shared = calls;
        // The progress flow gathers more than these fakes give: its sheet is reached with what it has.
        host.bind(progressReportOptionsSheetPort,
                  ProgressReportOptionsSheet([shared](QWidget *, ProgressReportSheetInputs inputs) {
                      return progressShown(shared, std::move(inputs));
                  }));
        host.container().overrideFamily(
            projectProvider, state::FutureProviderFamily<Project, QString>(
                                 [](state::Ref &, QString id) -> QCoro::Task<Project> { co_return visitProject(id); },
                                 state::Lifetime::AutoDispose, QStringLiteral("projectProvider")));
        // The provider may run its read more than once, so it gets copies that stay the same for
        // each run.
        const QList<ProjectActionItem> given = records;
        const std::optional<QString> failure = recordsFailure;
        host.container().overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [given, failure](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                    // A failure wins over records: with both set, the read throws and the history
                    // shows its retry.
                    if (failure) {
                        throw AppError(*failure);
                    }
                    co_return given;
                },
                state::Lifetime::AutoDispose, QStringLiteral("projectActionItemsProvider")));
        auto *page = new ProjectReportsPage({QStringLiteral("p-1"), std::nullopt, std::nullopt}, host.window());
        host.window()->resize(1200, 900);
        // A widget counts as visible only when its ancestors are shown too, and the pack builder's
        // test asks isVisible() of a child of this page.
        host.window()->show();
        page->resize(1200, 900);
        page->show();
        return page;
    }
};

// Two listed visits (week 12 with a note and a photo, week 3 with a programme snapshot), one site
// report nobody links to, and a note of another project.
QList<ProjectActionItem> historyRecords() {
    // Tests pick these records by position: 0 is week 3 and 1 is week 12. Week 3 is given first
    // and dated later, yet is expected below week 12, so neither the given order nor newest first
    // would pass. Its title also lacks the capital and the space that the row shows.
    ProjectActionItem week3 =
        siteVisit(QStringLiteral("v3"), QStringLiteral("week3 - Early visit"), "2026-06-20T10:00:00");
    QCborMap snapshot;
    // This one journal entry is enough for the row to say that a snapshot is saved and to enable
    // its Programme button.
    snapshot.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
    week3.clientJournal = {snapshot};
    ProjectActionItem week12 =
        siteVisit(QStringLiteral("v12"), QStringLiteral("Week 12 - Progress meeting"), "2026-03-04T12:00:00");
    // Without a raiser the PDF's issuer has to fall back to the project manager, "Pat Manager".
    week12.raisedBy = QString();
    ProjectActionItem note = visitItem(QStringLiteral("n1"), QStringLiteral("Scaffold"), "2026-03-04T11:00:00");
    note.tags = {QStringLiteral("site-report:v12")};
    ProjectActionItem photo = visitItem(QStringLiteral("ph1"), QStringLiteral("Gable"), "2026-03-04T11:30:00");
    // The photo is linked like the note, so it counts twice in the row: once among the 2 notes and
    // once as the 1 photo.
    photo.category = QStringLiteral("Photo evidence");
    photo.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    photo.tags = {QStringLiteral("site-report:v12")};
    ProjectActionItem rfi = visitItem(QStringLiteral("rfi"), QStringLiteral("Lintel size"), "2026-03-01T09:00:00");
    rfi.category = QStringLiteral("RFI");
    // The RFI has no site-report tag, so no visit claims it as a note. "Bare" is a visit report
    // but has neither a linked record nor a snapshot, which keeps it out of the list and leaves 2
    // visits.
    return {week3, week12, note,
            photo, rfi,    siteVisit(QStringLiteral("bare"), QStringLiteral("Bare"), "2026-03-05T10:00:00")};
}

// Gives null until the row exists, which makes it the condition that tests wait on after opening
// the page. Ask again after an action instead of keeping the pointer, as the page may have built
// its rows anew.
SiteVisitHistoryRow *visitRowOf(const ProjectReportsPage *page, const QString &visitId) {
    for (SiteVisitHistoryRow *row : page->findChildren<SiteVisitHistoryRow *>()) {
        if (row->row().visit.id == visitId) {
            return row;
        }
    }
    return nullptr;
}

// A null row is passed on as null, but callers use the result directly, so `name` must belong to a
// button that exists. The report buttons are named "siteVisitOpen-" and the report, such as
// "siteVisitOpen-Photo log".
PellorinButton *visitButtonOf(const QWidget *row, const QString &name) {
    return row ? row->findChild<PellorinButton *>(name) : nullptr;
}

// A missing row or label reads as an empty string, so a comparison fails with a message instead of
// a crash.
QString visitLabelOf(const QWidget *row, const QString &name) {
    const QLabel *label = row ? row->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

QString pageMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Presses `button` of the dialog named `name` as soon as it opens.
void answerVisitDialog(const QString &name, const QString &button) {
    // Start this before the call that opens the dialog, since the test then waits for that call
    // and can't press anything itself. The timer has no parent and goes away only after a press,
    // so each call needs a dialog with that button to follow.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, button] {
        for (QWidget *widget : QApplication::topLevelWidgets() + QApplication::allWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            // The visibility check passes over a dialog of the same name that was already closed
            // but not yet deleted, which matters where one test opens the confirmation several
            // times.
            if (!dialog || dialog->objectName() != name || !dialog->isVisible()) {
                continue;
            }
            for (PellorinButton *each : dialog->findChildren<PellorinButton *>()) {
                if (each->text() == button) {
                    // Polling stops before the click, because the click may run more events and a
                    // second tick must not press again. The timer is inside its own signal here,
                    // so it is deleted later, not at once. The return matters too: the click may
                    // close the dialog and leave the widget lists out of date.
                    poll->stop();
                    poll->deleteLater();
                    each->click();
                    return;
                }
            }
        }
    });
    poll->start();
}

} // namespace

// Each test builds its own VisitHost, so recorded calls never carry over from one test to the
// next.
class TestSiteVisitHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test, a failed one included, so the navigation set as current
    // for one page is not left for the next.
    void cleanup() { AppNavigation::setCurrent(nullptr); }

    void theOperationsTabListsTheVisits() {
        VisitHost visits;
        visits.records = historyRecords();
        ProjectReportsPage *page = visits.open();
        // The records arrive asynchronously, so the rows can be read only once one of them has
        // appeared.
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        const QList<SiteVisitHistoryRow *> rows = page->findChild<SiteVisitHistory *>()->rows();
        QStringList titles;
        for (const SiteVisitHistoryRow *row : rows) {
            titles << visitLabelOf(row, QStringLiteral("siteVisitTitle"));
        }
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Week 12 - Progress meeting"), QStringLiteral("Week 3 - Early visit")}));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("siteVisitCount"))->text(), QStringLiteral("2 visits"));

        SiteVisitHistoryRow *week12 = visitRowOf(page, QStringLiteral("v12"));
        QCOMPARE(visitLabelOf(week12, QStringLiteral("siteVisitNotes")), QStringLiteral("2 notes"));
        QCOMPARE(visitLabelOf(week12, QStringLiteral("siteVisitPhotos")), QStringLiteral("1 photos"));
        QCOMPARE(visitLabelOf(week12, QStringLiteral("siteVisitOpenItems")), QStringLiteral("1 open items"));
        QCOMPARE(visitLabelOf(week12, QStringLiteral("siteVisitSnapshot")),
                 QStringLiteral("No programme snapshot saved for this visit"));
        // Created and raised are the same instant in these records, so both dates read 04.03.2026.
        QCOMPARE(visitLabelOf(week12, QStringLiteral("siteVisitLine")),
                 QStringLiteral("04.03.2026 | Harbour View Flats | Created 04.03.2026 12:00"));
        // The two visits mirror each other: week 12 has a photo but no snapshot, week 3 a snapshot
        // but no photo, so each report button is seen both enabled and disabled.
        QVERIFY(!visitButtonOf(week12, QStringLiteral("siteVisitOpen-Programme"))->isEnabled());
        QVERIFY(visitButtonOf(week12, QStringLiteral("siteVisitOpen-Photo log"))->isEnabled());
        SiteVisitHistoryRow *week3 = visitRowOf(page, QStringLiteral("v3"));
        QCOMPARE(visitLabelOf(week3, QStringLiteral("siteVisitSnapshot")), QStringLiteral("Programme snapshot saved"));
        QVERIFY(visitButtonOf(week3, QStringLiteral("siteVisitOpen-Programme"))->isEnabled());
        QVERIFY(!visitButtonOf(week3, QStringLiteral("siteVisitOpen-Photo log"))->isEnabled());
        // Wide rows put the buttons beside the text.
        week12->resize(1000, week12->height());
        QVERIFY(!week12->buttonsBelow());
        // The layout changes somewhere between 700 and 1000 pixels; the test fixes only these two
        // sides, not the exact width.
        week12->resize(700, week12->height());
        QVERIFY(week12->buttonsBelow());
    }

    // The row's pack button opens the builder; until the client report pack store is bound the
    // composition offers the ZIP alone.
    void thePackButtonOpensTheBuilder() {
        VisitHost visits;
        visits.records = historyRecords();
        ProjectReportsPage *page = visits.open();
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        visitButtonOf(visitRowOf(page, QStringLiteral("v12")), QStringLiteral("siteVisitPack"))->click();
        VisitReportPackBuilder *builder = nullptr;
        // The lookup is part of the condition and so is repeated on each try, until the builder
        // both exists and is shown.
        QTRY_VERIFY((builder = page->findChild<VisitReportPackBuilder *>()) && builder->isVisible());
        // Lists compare by position, so the order of the reports is checked along with their
        // presence.
        QCOMPARE(builder->available(),
                 (QList<site_visit_exports::VisitReportType>{site_visit_exports::VisitReportType::siteNotes,
                                                             site_visit_exports::VisitReportType::photoLog,
                                                             site_visit_exports::VisitReportType::progressSummary}));
        QVERIFY(builder->findChild<QLabel *>(QStringLiteral("visitPackLinkWarning")));
        visitButtonOf(builder, QStringLiteral("visitPackCancel"))->click();
        // Waits until the builder is gone from the page's children; hiding it would not be enough.
        QTRY_VERIFY(!page->findChild<VisitReportPackBuilder *>());
    }

    void aFailedReadOffersARetry() {
        VisitHost visits;
        visits.recordsFailure = QStringLiteral("offline");
        ProjectReportsPage *page = visits.open();
        PellorinButton *retry = nullptr;
        QTRY_VERIFY((retry = page->findChild<PellorinButton *>(QStringLiteral("siteVisitHistoryRetry"))));
        // The text is fixed and leaves out the cause "offline", unlike the message of a failed
        // delete, which adds the error's own text.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("siteVisitHistoryFailure"))->text(),
                 QStringLiteral("Site visit reports could not be refreshed. Please try again."));
        retry->click();
        // No wait is needed, as the click asks for the reload before it returns.
        QCOMPARE(visits.calls->reloads, 1);
    }

    void progressOpensTheProgressFlowAndLogsNothing() {
        VisitHost visits;
        visits.records = historyRecords();
        ProjectReportsPage *page = visits.open();
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        visitButtonOf(visitRowOf(page, QStringLiteral("v12")), QStringLiteral("siteVisitOpen-Progress"))->click();
        QTRY_COMPARE(visits.calls->progressEndDates.size(), 1);
        // The sheet is offered the day of the visit, 4 March 2026, as the end of the report
        // period.
        QCOMPARE(visits.calls->progressEndDates.first(), std::optional<QDate>(QDate(2026, 3, 4)));
        QVERIFY(visits.calls->recorded.isEmpty());
    }

    // Opening the same visit's notes twice logs two issues of one series, with the fallbacks for the
    // recipient and issuer.
    void siteNotesAreLoggedInTheVisitsSeries() {
        VisitHost visits;
        visits.records = historyRecords();
        ProjectReportsPage *page = visits.open();
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        for (int i = 0; i < 2; ++i) {
            visitButtonOf(visitRowOf(page, QStringLiteral("v12")), QStringLiteral("siteVisitOpen-Site notes"))->click();
            QTRY_COMPARE(visits.calls->recorded.size(), i + 1);
            // The export is logged before the flow has ended. Without this wait the second click
            // could come while the page is still busy with the first PDF.
            QTRY_VERIFY(!page->busyFlags().openingVisitReport);
        }
        const PdfReportExport first = visits.calls->recorded.first();
        QVERIFY(first.bytes.startsWith("%PDF-"));
        // Built from the project name, the report and the week: "Harbour View Flats", "site notes"
        // and "Week 12", in lower case and joined by hyphens.
        QCOMPARE(first.fileName, QStringLiteral("harbour-view-flats-site-notes-week-12.pdf"));
        // The reference carries the whole visit title while the title below stops at the week.
        // Reference and report type together must be the same on each issue, or the second would
        // start a series of its own.
        QCOMPARE(first.reference, QStringLiteral("Site notes PDF - Week 12 - Progress meeting"));
        QCOMPARE(first.reportType, QStringLiteral("Site Visit Notes"));
        QCOMPARE(first.title, QStringLiteral("Site notes PDF - Week 12"));
        QCOMPARE(first.issuedTo, std::optional<QString>(QStringLiteral("Harbour Homes")));
        QCOMPARE(first.issuedBy, std::optional<QString>(QStringLiteral("Pat Manager")));
        QCOMPARE(first.periodStart, std::optional<QDate>(QDate(2026, 3, 4)));
        const PdfReportExport second = visits.calls->recorded.last();
        QCOMPARE(second.reference, first.reference);
        QCOMPARE(second.reportType, first.reportType);
        QCOMPARE(visits.calls->previews, 2);
    }

    void deletingAVisitReport() {
        VisitHost visits;
        visits.records = historyRecords();
        ProjectReportsPage *page = visits.open();
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        // A copy of week 12 moved to another project. No dialog is answered for it, so the page
        // has to refuse before it asks for confirmation; otherwise the wait below would not end.
        ProjectActionItem other = visits.records.at(1);
        other.projectId = QStringLiteral("p-2");
        async::waitForTask(page->deleteVisitReport(other));
        QCOMPARE(pageMessage(page), QStringLiteral("This report belongs to a different project and was not deleted."));

        answerVisitDialog(QStringLiteral("deleteSiteVisitReport"), QStringLiteral("Cancel"));
        async::waitForTask(page->deleteVisitReport(visits.records.at(1)));
        QVERIFY(visits.calls->deleted.isEmpty());

        visits.calls->deleteFailure = QStringLiteral("permission denied");
        answerVisitDialog(QStringLiteral("deleteSiteVisitReport"), QStringLiteral("Delete report"));
        async::waitForTask(page->deleteVisitReport(visits.records.at(1)));
        QCOMPARE(pageMessage(page), QStringLiteral("Site visit report could not be deleted. permission denied"));
        // After a failed delete the row must still be there and its busy mark gone, so that the
        // user can try again.
        QVERIFY(visitRowOf(page, QStringLiteral("v12")));
        QVERIFY(page->busyFlags().deletingVisitReportIds.isEmpty());

        visits.calls->deleteFailure.reset();
        answerVisitDialog(QStringLiteral("deleteSiteVisitReport"), QStringLiteral("Delete report"));
        // The task is kept instead of awaited at once, so the page can be looked at while the
        // delete is under way.
        auto deleting = page->deleteVisitReport(visits.records.at(1));
        // The faked delete finishes at once, so the busy mark may already be gone at the first
        // look. Either the mark or the finished delete is accepted.
        QTRY_VERIFY(page->busyFlags().deletingVisitReportIds.contains(QStringLiteral("v12")) ||
                    !visits.calls->deleted.isEmpty());
        async::waitForTask(std::move(deleting));
        QCOMPARE(visits.calls->deleted, QStringList{QStringLiteral("v12")});
        QCOMPARE(visits.calls->reloads, 0); // the records' store tells their readers of the delete
        QCOMPARE(pageMessage(page), QStringLiteral("Site visit report deleted."));
    }

    void theDeleteButtonWaitsForAPdfAndShowsItsConfirmation() {
        VisitHost visits;
        visits.records = historyRecords();
        // Closed before the click, so the preview stops half way and the busy state lasts until
        // release().
        visits.calls->previewGate->open = false;
        ProjectReportsPage *page = visits.open();
        QTRY_VERIFY(visitRowOf(page, QStringLiteral("v12")));
        visitButtonOf(visitRowOf(page, QStringLiteral("v12")), QStringLiteral("siteVisitOpen-Site notes"))->click();
        QTRY_COMPARE(visits.calls->previews, 1);
        SiteVisitHistoryRow *other = visitRowOf(page, QStringLiteral("v3"));
        // One PDF in the making locks the other visits' rows as well, not just the row that was
        // clicked.
        QVERIFY(!visitButtonOf(other, QStringLiteral("siteVisitDelete"))->isEnabled());
        QVERIFY(!visitButtonOf(other, QStringLiteral("siteVisitPack"))->isEnabled());
        QCOMPARE(visitButtonOf(other, QStringLiteral("siteVisitOpen-Progress"))->text(),
                 QStringLiteral("Preparing..."));
        visits.calls->previewGate->release();
        QTRY_VERIFY(
            visitButtonOf(visitRowOf(page, QStringLiteral("v3")), QStringLiteral("siteVisitDelete"))->isEnabled());

        // The confirmation names the record in plain words.
        QString shown;
        // Declared after `shown`, so the polling stops before `shown` goes.
        QTimer poll;
        poll.setInterval(5);
        // This timer must read the text before the other one presses Cancel, because a closed
        // dialog is no longer visible and would be passed over.
        connect(&poll, &QTimer::timeout, &poll, [&shown, &poll] {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (widget->objectName() == QStringLiteral("deleteSiteVisitReport") && widget->isVisible()) {
                    shown = widget->findChild<QLabel *>(QStringLiteral("dialogText"))->text();
                    poll.stop();
                }
            }
        });
        poll.start();
        answerVisitDialog(QStringLiteral("deleteSiteVisitReport"), QStringLiteral("Cancel"));
        async::waitForTask(page->deleteVisitReport(visits.records.at(0)));
        // The confirmation quotes the title as stored, "week3 - Early visit", where the row shows
        // the tidied "Week 3 - Early visit".
        QCOMPARE(shown, QStringLiteral("This will remove \"week3 - Early visit\" from the report history. Linked site "
                                       "notes and photos will remain in the project records. This cannot be undone."));
    }
};

// The moc output is included below because both Q_OBJECT classes are declared in this source file,
// and it has to come after them.
PELLORIN_TEST_MAIN(TestSiteVisitHistory)
#include "test_site_visit_history.moc"
