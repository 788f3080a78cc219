// The report pack's options and both ways of handing them to the client, over recording fakes: the
// PDFs built one after another, the archive saved through the save panel, the client pack created
// once, what is logged and when the progress snapshot is kept.

#include "archive/zip_archive.h"
#include "async/wait_for.h"
#include "model/programme/domain/programme_progress.h"
#include "features/site/data/report_pack_service.h"
#include "model/records/domain/site_reports.h"
#include "report_pack_fake.h"
#include "site_record_fixtures.h"

#include <QTest>

#include <ctime>

#include "scoped_time_zone.h"
#include "test_registry.h"

namespace {
namespace packsharingtest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;
using namespace pellorin::testing;

// Each case fills a fresh shared fake state, wraps it in services and options, runs one
// asynchronous call to its end with waitForTask and then compares results. The fakes append
// builds, saves, pack creation, log entries and snapshots to one calls list, so comparing that
// list checks order as well as content. Cases that look at a second call on the same state clear
// the list first. The helpers supply a fixed visit on 28 October 2026, one part-finished programme
// row and options whose bytes reveal which builder made them.
ReportPackSubject sharingSubject() {
    ReportPackSubject subject;
    subject.project = siteNotesProject();
    subject.visit = siteReportRecord("visit-1", "Week 12 - Progress meeting", "2026-10-28", "2026-10-28T16:00:00Z");
    subject.records = {siteRecord("older-visit-note"), subject.visit};
    return subject;
}

// The row runs from 1 October to 30 November 2026 with 40 % done, so the date a snapshot is taken
// for decides its planned figure: 0 on 1 September, part way on 28 October. The actual figure
// stays 40 either way.
ProgrammeTask halfDoneRow() {
    ProgrammeTask task;
    task.id = QStringLiteral("t1");
    task.taskName = QStringLiteral("Frame");
    task.startDate = QDate(2026, 10, 1);
    task.endDate = QDate(2026, 11, 30);
    task.progressPercentage = 40;
    return task;
}

// A fixed option that answers `bytes` (recording the build), for the file and archive cases.
ReportPackOption namedOption(const std::shared_ptr<ReportPackFakeState> &state, const QString &key,
                             const QString &fileName, bool savedDesktopPdf = false, bool enabled = true) {
    ReportPackOption option;
    option.info = {key, key + QStringLiteral(" title"), QString(), fileName, enabled, savedDesktopPdf};
    // The lambda ignores the selection it is given and holds its own reference to the state, so
    // options stay usable on their own. The key ends up both in the call record and in the bytes:
    // "desktop-pdf-1" gives "%PDF-desktop-pdf-1".
    option.build = [state, key](QStringList) { return fakePackPdf(state, key); };
    return option;
}

// Keys keep the list's order, so one comparison catches a missing, extra or misplaced option.
QStringList optionKeys(const QList<ReportPackOption> &options) {
    QStringList keys;
    for (const ReportPackOption &option : options) {
        keys << option.info.key;
    }
    return keys;
}

class TestSiteReportPackSharing : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // Start-of-day values depend on the local zone, so it is pinned before the first case and
    // released after the last. Otherwise results could change with the machine running them.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    void cleanupTestCase() { m_zone.reset(); }

    void optionList() {
        auto state = std::make_shared<ReportPackFakeState>();
        const ReportPackSubject subject = sharingSubject();
        // The visit is on 28 October: the diary group of the 27th is offered, while the one of the
        // 29th falls after it and must not appear in the expected keys.
        state->diaryGroups = {{"d1", "Diary", QDate(2026, 10, 27), {}}, {"d2", "Diary", QDate(2026, 10, 29), {}}};
        state->snagGroups = {{"Level 2", "Level 2 snags", QDate(2026, 10, 28), {}}};
        ReportExportLogEntry kept;
        kept.id = QStringLiteral("pdf-1");
        kept.title = QStringLiteral("Programme Rev B");
        kept.generatedAt = at("2026-10-26T09:00:00Z");
        kept.pdfBytes = QByteArray("%PDF-desktop");
        ReportExportLogEntry elsewhere = kept;
        elsewhere.id = QStringLiteral("pdf-2");
        // An export log entry without bytes has nothing to hand over, so pdf-2 yields no option
        // while pdf-1 becomes desktop-pdf-1.
        elsewhere.pdfBytes.reset();
        state->exportLog = {kept, elsewhere};
        const QList<ReportPackOption> options = async::waitForTask(
            reportPackOptions(fakeReportPackServices(state), nullptr, subject, [] { return std::nullopt; }));
        // The four standard reports come first, then diaries, snags and saved PDFs. The snag key
        // is made from the group key, "Level 2" becoming "snag-level-2". Later checks index into
        // this order.
        QCOMPARE(optionKeys(options), (QStringList{"programme", "site-notes", "photo-log", "progress", "diary-d1",
                                                   "snag-level-2", "desktop-pdf-1"}));
        // An option without content stays in the list but disabled, so positions don't shift.
        QVERIFY(!options[0].info.enabled); // no saved programme rows
        QVERIFY(!options[2].info.enabled); // no photos
        QVERIFY(options.last().info.savedDesktopPdf);
        // A saved PDF is handed over as its stored bytes, with no new print.
        QCOMPARE(async::waitForTask(options.last().build({})), QByteArray("%PDF-desktop"));
        QCOMPARE(async::waitForTask(options[5].build({})), QByteArray("%PDF-snag Level 2 snags"));
    }

    void buildersReportTheirOwnErrors() {
        auto state = std::make_shared<ReportPackFakeState>();
        state->programmeRows = {halfDoneRow()};
        const auto services = fakeReportPackServices(state);
        QList<ReportPackOption> options =
            async::waitForTask(reportPackOptions(services, nullptr, sharingSubject(), [] { return std::nullopt; }));
        // Index 3 is the progress report. The callback passed above answers nullopt, meaning no
        // preview exists, and the builder must refuse with its own message rather than return an
        // empty file. The exception travels out through waitForTask.
        try {
            async::waitForTask(options[3].build({"progress"}));
            QFAIL("the progress report was built without a preview");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromUtf8(previewFirstMessage));
        }
        QCOMPARE(async::waitForTask(options[0].build({})), QByteArray("%PDF-programme"));
        // The same option built successfully a moment ago, so this shows that rows are looked up
        // at build time and not fixed when the list was made.
        state->programmeRows.clear(); // the print finds nothing any more
        try {
            async::waitForTask(options[0].build({}));
            QFAIL("an empty programme print was accepted");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromUtf8(noProgrammeSnapshotMessage));
        }
    }

    void filesInOptionOrderFirstErrorEnds() {
        auto state = std::make_shared<ReportPackFakeState>();
        const QList<ReportPackOption> options{namedOption(state, "a", "A.pdf"),
                                              namedOption(state, "b", "B.pdf", false, false),
                                              namedOption(state, "c", "C.pdf"), namedOption(state, "d", "D.pdf")};
        // The selection is given backwards and includes the disabled b. The files must still
        // follow the options: a, then d.
        const QList<reports::ClientReportPackFile> files =
            async::waitForTask(buildClientReportPackFiles(options, {"d", "b", "a"}));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].reportKey + files[1].reportKey, QStringLiteral("ad"));
        // Drops the builds of the first half so the final comparison sees the failing run alone.
        state->calls.clear();
        state->failingBuilder = QStringLiteral("c");
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(buildClientReportPackFiles(options, {"a", "c", "d"})));
        // c is recorded before it throws, and d is never started.
        QCOMPARE(state->calls, (QStringList{"build:a", "build:c"}));
    }

    void zipShare_data() {
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("after"); // what follows the builds
        // Three files are called Notes.pdf but two are logged, because the saved desktop PDF is
        // skipped. Log entries use the option's own file name, not the numbered name inside the
        // archive. The snapshot comes last and reads actual/planned.
        QTest::newRow("saved with progress")
            << true << false
            << QStringList{"save:Mill Lane - Progress Report - 28-10-2026 - Week 12.zip", "log:Notes.pdf",
                           "log:Notes.pdf", "log:Progress.pdf", "snapshot:40/0"};
        QTest::newRow("saved without progress: no snapshot")
            << false << false
            << QStringList{"save:Mill Lane - Progress Report - 28-10-2026 - Week 12.zip", "log:Notes.pdf",
                           "log:Notes.pdf"};
        // Progress is selected here too, so this row shows that cancelling suppresses the snapshot
        // as well as the log. The builds still take place, as the archive is needed before it can
        // be saved.
        QTest::newRow("cancelled save panel logs nothing") << true << true << QStringList{};
    }
    void zipShare() {
        QFETCH(bool, progress);
        QFETCH(bool, cancel);
        QFETCH(QStringList, after);
        auto state = std::make_shared<ReportPackFakeState>();
        state->cancelSave = cancel;
        const auto services = fakeReportPackServices(state);
        const QList<ReportPackOption> options{
            namedOption(state, "site-notes", "Notes.pdf"), namedOption(state, "diary-x", "Notes.pdf"),
            namedOption(state, "desktop-pdf-1", "Notes.pdf", true), namedOption(state, "progress", "Progress.pdf")};
        QStringList selection{"site-notes", "diary-x", "desktop-pdf-1"};
        if (progress) {
            selection << QStringLiteral("progress");
        }
        // The preview ends on a different date from the visit, so a planned value of 0 proves that
        // the snapshot came from the preview and not from a pack rebuilt for 28 October.
        reports::ProgressReportPack previewed;
        previewed.programmeTasks = {halfDoneRow()};
        previewed.reportEndDate = QDate(2026, 9, 1); // before the row starts: 0 % planned
        const bool saved = async::waitForTask(shareReportPackZip(
            services, sharingSubject(), options, selection, std::optional<reports::ProgressReportPack>(previewed)));
        QCOMPARE(saved, !cancel);
        // The selection is already in option order, so it doubles as the expected build order.
        QStringList builds;
        for (const QString &key : selection) {
            builds << QStringLiteral("build:") + key;
        }
        QCOMPARE(state->calls, builds + after);
        // After a cancel there are no saved bytes to open as an archive.
        if (cancel) {
            return;
        }
        QCOMPARE(state->savedType, QStringLiteral("application/zip"));
        archive::ZipReader zip(state->savedBytes);
        // Names must be unique within the archive, so repeats are numbered from 2 in option order.
        QStringList expected{"Notes.pdf", "Notes (2).pdf", "Notes (3).pdf"};
        if (progress) {
            expected << QStringLiteral("Progress.pdf");
        }
        QCOMPARE(zip.entryNames(), expected);
        // Checks the content behind the numbered name, since the names alone would also match if
        // two files were swapped. A missing entry reads as empty and fails the comparison.
        QCOMPARE(zip.read("Notes (3).pdf", 1000).value_or(QByteArray()), QByteArray("%PDF-desktop-pdf-1"));
    }

    void zipShareWithoutPreviewBuildsThePackForTheSnapshot() {
        auto state = std::make_shared<ReportPackFakeState>();
        state->programmeRows = {halfDoneRow()};
        // No option has the key "progress", though the selection names it. The snapshot therefore
        // depends on the selection, not on a progress file having been built.
        const QList<ReportPackOption> options{namedOption(state, "site-notes", "Notes.pdf")};
        // With nullopt for the preview, the pack is put together from the services, which is why
        // the state needs programme rows. The expected planned value is computed with the
        // production function, so this case checks the date used and not the formula.
        async::waitForTask(shareReportPackZip(fakeReportPackServices(state), sharingSubject(), options,
                                              {"site-notes", "progress"}, std::nullopt));
        // Planned as of 28 October over 1 October to 30 November, actual 40.
        QCOMPARE(state->calls.last(),
                 QStringLiteral("snapshot:40/%1")
                     .arg(programmeProgressPosition({halfDoneRow()}, QDate(2026, 10, 28).startOfDay()).planned));
    }

    void clientLink() {
        auto state = std::make_shared<ReportPackFakeState>();
        const QList<ReportPackOption> options{namedOption(state, "site-notes", "Notes.pdf"),
                                              namedOption(state, "desktop-pdf-1", "Saved.pdf", true)};
        const ClientReportPackLinkResult result = async::waitForTask(createClientReportPack(
            fakeReportPackServices(state), sharingSubject(), options, {"site-notes", "desktop-pdf-1"}, std::nullopt));
        // The token contains a slash, which has to be percent-encoded as %2F to survive as a
        // single query value.
        QCOMPARE(result.link, QStringLiteral("http://127.0.0.1:24321/functions/v1/client-report-pack?token=tok%2F1"));
        QVERIFY(!result.laterFailure);
        QCOMPARE(state->packArguments, (QStringList{"p-1", "visit-1", "Week 12 - Progress meeting", "Week 12", "w-1"}));
        // Both files go into the pack even though only one of them is logged below.
        QCOMPARE(state->packs.first().size(), 2);
        // A saved desktop PDF was logged when it was issued.
        QCOMPARE(state->calls, (QStringList{"build:site-notes", "build:desktop-pdf-1", "createPack", "log:Notes.pdf"}));
    }

    void clientLinkWithoutWorkspaceUploadsNothing() {
        auto state = std::make_shared<ReportPackFakeState>();
        ReportPackSubject subject = sharingSubject();
        // Two spaces rather than an empty string: a blank workspace id must count as none.
        subject.project.workspaceId = QStringLiteral("  ");
        try {
            async::waitForTask(createClientReportPack(fakeReportPackServices(state), subject,
                                                      {namedOption(state, "site-notes", "Notes.pdf")}, {"site-notes"},
                                                      std::nullopt));
            QFAIL("a pack without a workspace was created");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromUtf8(noWorkspaceMessage));
        }
        // The workspace is checked after the files are built but before createPack, so the build
        // is recorded and nothing else.
        QCOMPARE(state->calls, QStringList{"build:site-notes"});
    }

    void clientLinkFailures() {
        auto state = std::make_shared<ReportPackFakeState>();
        const auto services = fakeReportPackServices(state);
        const QList<ReportPackOption> options{namedOption(state, "site-notes", "Notes.pdf")};
        // A failure while creating the pack leaves no link to return, so it surfaces as an
        // exception.
        state->failCreatePack = true;
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(createClientReportPack(
                                               services, sharingSubject(), options, {"site-notes"}, std::nullopt)));
        // Once the pack exists a failed log entry is reported with the link, and the pack is not
        // published again.
        state->failCreatePack = false;
        state->failLog = true;
        // Clears the failed attempt so that the createPack count below covers the second call
        // only.
        state->calls.clear();
        const ClientReportPackLinkResult result = async::waitForTask(
            createClientReportPack(services, sharingSubject(), options, {"site-notes"}, std::nullopt));
        // The log failure does not throw: the client's link is still returned, with the error text
        // beside it in laterFailure.
        QVERIFY(result.link.endsWith(QStringLiteral("token=tok%2F1")));
        QCOMPARE(result.laterFailure.value_or(QString()), QStringLiteral("log is full"));
        QCOMPARE(state->calls.count(QStringLiteral("createPack")), 1);
    }

    void progressPackPeriodFollowsTheAnswer() {
        auto state = std::make_shared<ReportPackFakeState>();
        // The dates passed in set the period, so the pack ends on 20 October although the visit is
        // on the 28th.
        const reports::ProgressReportPack pack = async::waitForTask(buildFullProgressReportPack(
            fakeReportPackServices(state), sharingSubject(), {"progress"}, QDate(2026, 10, 1), QDate(2026, 10, 20)));
        QCOMPARE(pack.reportStartDate, QDate(2026, 10, 1));
        QCOMPARE(pack.reportEndDate, QDate(2026, 10, 20));
        QCOMPARE(pack.companyName, ProgrammeTitleDefaults::builtIn().companyName);
    }
};

} // namespace packsharingtest

using packsharingtest::TestSiteReportPackSharing;

} // namespace

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after the class for the slots to be found and the test to link.
PELLORIN_TEST_MAIN(TestSiteReportPackSharing)
#include "test_site_report_pack_sharing.moc"
