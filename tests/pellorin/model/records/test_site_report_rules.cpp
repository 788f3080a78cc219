// Site reports: week numbers and order, linked notes, carried-forward items, the records the meeting
// set-up and the quick visit write, and the names of the site app's PDFs.

#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/programme_snapshots.h"
#include "model/records/domain/site_reports.h"
#include "site_record_fixtures.h"

#include <QCborArray>
#include <QTest>

#include "test_registry.h"

namespace {
namespace reportrulestest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// Builds on `siteRecord` with category "Photo evidence", then adds one inline image and the two
// tags. A record given that category alone, such as "no-photo" in the photo cut-off test, is not
// expected to count as a meeting photo.
ProjectActionItem photoRecord(const QString &id, const QString &raised, const QString &created) {
    ProjectActionItem photo = siteRecord(id, QStringLiteral("Photo evidence"), raised, created);
    photo.photoUrls = {QStringLiteral("data:image/jpeg;base64,AA==")};
    photo.tags = {QStringLiteral("mobile"), QStringLiteral("photo-log")};
    return photo;
}

// A bare snapshot with an empty task list. It holds no week number, visit date or report id, so
// when a test finds one of those keys in a journal entry, the code under test must have put it
// there.
QCborMap snapshotEntry() {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
    entry.insert(QStringLiteral("created_at"), QStringLiteral("2026-12-10T08:00:00Z"));
    entry.insert(QStringLiteral("tasks"), QCborArray());
    return entry;
}

// Qt Test runs each private slot as a test. A slot whose name ends in `_data` is run first to fill
// a table, and the slot of the same name without the ending then runs once per row, so the two
// names must stay in step.
class TestSiteReportRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weekNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("week"); // -1: none
        QTest::newRow("plain") << "Week 3" << 3;
        QTest::newRow("padded, no space") << "week03" << 3;
        QTest::newRow("capitals with more") << "WEEK 3 - Progress meeting" << 3;
        // The digits must end the word: "3a" gives no week at all rather than 3, while the row
        // above shows that a space after the digits is fine.
        QTest::newRow("letter after digits") << "Week 3a" << -1;
        QTest::newRow("weekly") << "Weekly" << -1;
        QTest::newRow("blank") << "   " << -1;
    }
    void weekNumbers() {
        QFETCH(QString, text);
        QFETCH(int, week);
        // The -1 in the table stands for an empty optional. The cast gives both sides the same
        // type, which QCOMPARE needs.
        QCOMPARE(weekNumberFromText(text).value_or(-1), qint64(week));
    }

    // Reports with a week number come first, highest week first, and the rest follow with the
    // newest raised day first. Within one day the later creation time wins, so 11:00 comes before
    // 08:00 on 5 December.
    void reportOrder() {
        const QList<ProjectActionItem> records{
            siteReportRecord("w2", "Week 2 - Progress meeting", "2026-12-01", "2026-12-01T09:00:00Z"),
            siteReportRecord("sn7", "Progress meeting - 03/12/2026", "2026-12-03", "2026-12-03T09:00:00Z", "SN-007"),
            siteReportRecord("w10", "Week 10 - Progress meeting", "2026-11-01", "2026-11-01T09:00:00Z"),
            siteReportRecord("plain-early", "Walkround", "2026-12-05", "2026-12-05T08:00:00Z", "ACT"),
            siteReportRecord("plain-late", "Walkround", "2026-12-05", "2026-12-05T11:00:00Z", "ACT"),
            siteReportRecord("plain-next-day", "Walkround", "2026-12-06", "2026-12-06T07:00:00Z", "ACT"),
            siteRecord("note", "Action"),
        };
        // "w10" leads although it was raised on 1 November, before all the others, so the week
        // outranks the date. The plain action "note" is not a report and drops out.
        QCOMPARE(recordIdsOf(orderedSiteReports(records)),
                 (QStringList{"w10", "sn7", "w2", "plain-next-day", "plain-late", "plain-early"}));
        // This title holds a date but no week, so the 7 comes from the reference SN-007. That is
        // also what places "sn7" between weeks 10 and 2 above.
        QCOMPARE(siteReportWeekNumber(records[1]).value_or(-1), qint64(7));
    }

    void headingsAndSublines_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("subline");
        // The title is split after its week: "Week 4" becomes the heading, and the rest, without
        // the joining hyphen, becomes the subline.
        QTest::newRow("week title") << "Week 4 - Progress meeting - 03/02/2027"
                                    << "SN-004"
                                    << "Week 4"
                                    << "Progress meeting - 03/02/2027";
        // With no week in the title or the reference, the whole title is the heading and the
        // raised date fills the subline, written with dots.
        QTest::newRow("no week anywhere") << "Walkround"
                                          << ""
                                          << "Walkround"
                                          << "14.12.2026";
        // SN-012 supplies the week here, with its leading zero dropped. The title is not lost: it
        // moves down to the subline.
        QTest::newRow("week from site-note number") << "Walkround"
                                                    << "SN-012"
                                                    << "Week 12"
                                                    << "Walkround";
    }
    void headingsAndSublines() {
        QFETCH(QString, title);
        QFETCH(QString, reference);
        const ProjectActionItem report = siteReportRecord("r", title, "2026-12-14", "2026-12-14T09:00:00Z", reference);
        // QTEST compares with the named column of the current row, which is why "heading" and
        // "subline" are not fetched above.
        QTEST(siteReportHeading(report), "heading");
        QTEST(siteReportSubline(report), "subline");
    }

    // Links run from the item to the report through a "site-report:" tag that ends in the report's
    // id. "prog" has the right link but is left out because it is also tagged as a programme
    // update, and "other" belongs to r2.
    void linkedItems() {
        const ProjectActionItem report = siteReportRecord("r1", "Week 1", "2026-12-14", "2026-12-14T08:00:00Z");
        const QList<ProjectActionItem> records{
            report,
            tagged(siteRecord("late", "Action", "2026-12-14", "2026-12-14T10:00:00Z"), {"site-report:r1"}),
            tagged(siteRecord("early", "RFI", "2026-12-14", "2026-12-14T09:00:00Z"), {"site-report:r1"}),
            tagged(siteRecord("prog", "Site note", "2026-12-14", "2026-12-14T09:30:00Z"),
                   {"programme-update", "site-report:r1"}),
            tagged(siteRecord("other", "Action"), {"site-report:r2"}),
        };
        // The input lists "late" first, so this also checks the sort: created at 09:00, then at
        // 10:00.
        QCOMPARE(recordIdsOf(siteReportItems(records, report)), (QStringList{"early", "late"}));
        QCOMPARE(noteCountText(1), QStringLiteral("1 note"));
        QCOMPARE(noteCountText(2), QStringLiteral("2 notes"));
    }

    void offlineCreatedReportKeepsItsNotes() {
        // Notes filed while the meeting waited in the queue carry its creation id; once stored, the
        // meeting has the backend's id and the creation id in its create tag.
        ProjectActionItem stored = siteReportRecord("9001", "Week 5", "2026-12-14", "2026-12-14T08:00:00Z");
        // The part after "offline-write:create:" is the id that the note's tag below still points
        // to. Without this tag nothing would tie the note to report 9001.
        stored.tags.append(QStringLiteral("offline-write:create:mobile-site-report-77"));
        const ProjectActionItem note = tagged(siteRecord("n", "Action", "2026-12-14", "2026-12-14T09:00:00Z"),
                                              {"site-report:mobile-site-report-77"});
        QCOMPARE(recordIdsOf(siteReportItems({stored, note}, stored)), QStringList{"n"});
        // The note must also be known as the meeting's own here. Otherwise an action raised on the
        // meeting day would be carried forward as well, and show up twice.
        QVERIFY(carriedForwardItems({stored, note}, stored).isEmpty());
    }

    void carriedForward_data() {
        QTest::addColumn<ProjectActionItem>("record");
        QTest::addColumn<bool>("carried");
        // The report was raised on 14 December and created at 12:00 UTC.
        ProjectActionItem closedBefore = siteRecord("c", "Action", "2026-12-10", "2026-12-10T09:00:00Z");
        closedBefore.status = QStringLiteral("Closed");
        // One minute before the report was created, so the item was already settled when the
        // meeting took place and is not carried.
        closedBefore.updatedAt = at(QStringLiteral("2026-12-14T11:59:00Z"));
        QTest::newRow("resolved before the report") << closedBefore << false;
        ProjectActionItem closedAfter = closedBefore;
        // The limit itself counts as still open: an item closed at exactly 12:00 is carried into
        // the 12:00 report.
        closedAfter.updatedAt = at(QStringLiteral("2026-12-14T12:00:00Z"));
        QTest::newRow("resolved at its creation") << closedAfter << true;
        ProjectActionItem approved = siteRecord("a", "RFI", "2026-12-10");
        // The status is matched without its outer spaces, and "Approved" settles an item just as
        // "Closed" does.
        approved.status = QStringLiteral("  Approved ");
        approved.updatedAt = at(QStringLiteral("2026-12-11T09:00:00Z"));
        QTest::newRow("padded approved is resolved") << approved << false;
        // Unlike the status, the category is not trimmed, so " Action" matches nothing. Letter
        // case is ignored, as the next row shows.
        QTest::newRow("leading space in category") << siteRecord("s", " Action", "2026-12-10") << false;
        QTest::newRow("lower-case category") << siteRecord("l", "h&s", "2026-12-10") << true;
        // An item may be raised up to and including the meeting day: the 14th is carried, the 15th
        // is not.
        QTest::newRow("raised the next day") << siteRecord("n", "RFI", "2026-12-15") << false;
        QTest::newRow("raised the meeting day") << siteRecord("m", "RFI", "2026-12-14") << true;
        QTest::newRow("own note") << tagged(siteRecord("o", "Action", "2026-12-14"), {"site-report:r1"}) << false;
        // A link to another meeting does not hold an item back. Open notes from r0 are what r1 is
        // meant to carry forward.
        QTest::newRow("another meeting's note")
            << tagged(siteRecord("o2", "Action", "2026-12-10"), {"site-report:r0"}) << true;
        // Site notes and photo records stay out whatever their dates, because carrying depends on
        // the category.
        QTest::newRow("site note") << siteRecord("sn", "Site note", "2026-12-10") << false;
        QTest::newRow("photo action") << photoRecord("ph", "2026-12-10", "2026-12-10T09:00:00Z") << false;
    }
    void carriedForward() {
        QFETCH(ProjectActionItem, record);
        QFETCH(bool, carried);
        const ProjectActionItem report = siteReportRecord("r1", "Week 3", "2026-12-14", "2026-12-14T12:00:00Z");
        // The report itself is in the list too, so an expected size of 1 also proves that it does
        // not carry itself forward.
        QCOMPARE(carriedForwardItems({report, record}, report).size(), carried ? 1 : 0);
    }

    // Items are sorted by due date. "undated" is given none and lands between 3 and 20 December,
    // where its raised date of 5 December would put it.
    void carriedForwardOrderAndPreviousMeeting() {
        const ProjectActionItem first = siteReportRecord("r0", "Week 2", "2026-12-07", "2026-12-07T12:00:00Z");
        const ProjectActionItem report = siteReportRecord("r1", "Week 3", "2026-12-14", "2026-12-14T12:00:00Z");
        // Both due items are raised on 1 December, before "undated", so sorting by raised date
        // alone would give a different order from the one expected below.
        ProjectActionItem dueLate = siteRecord("due-late", "Action", "2026-12-01", "2026-12-01T09:00:00Z");
        dueLate.dueAt = at(QStringLiteral("2026-12-20"));
        ProjectActionItem dueEarly = siteRecord("due-early", "Action", "2026-12-01", "2026-12-01T09:00:00Z");
        dueEarly.dueAt = at(QStringLiteral("2026-12-03"));
        const ProjectActionItem undated = siteRecord("undated", "RFI", "2026-12-05", "2026-12-05T09:00:00Z");
        const QList<ProjectActionItem> records{first, report, dueLate, undated, dueEarly};
        QCOMPARE(recordIdsOf(carriedForwardItems(records, report)), (QStringList{"due-early", "undated", "due-late"}));
        QCOMPARE(previousSiteReportDate(records, report), std::optional<Instant>(first.raisedAt));
        // The earliest report has no previous meeting, even though a later one is in the list.
        QVERIFY(!previousSiteReportDate(records, first));
        QCOMPARE(carriedForwardLine(1), QStringLiteral("1 carried-forward item for this meeting."));
    }

    // The author and client columns hold what the record must end up with, not input. Input is the
    // week, the notes and whether the project has names.
    void meetingReportRecord_data() {
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("projectNames");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("snapshotWeek"); // -1: none
        QTest::newRow("week 3") << "3"
                                << "Progress meeting" << true << "Week 3 - Progress meeting - 15/12/2026"
                                << "Sam Site"
                                << "Harbour Homes" << 3;
        // The title keeps the week as typed, "03", while the snapshot stores the number 3. Blank
        // notes become "Progress meeting".
        QTest::newRow("padded week") << "03"
                                     << "" << true << "Week 03 - Progress meeting - 15/12/2026"
                                     << "Sam Site"
                                     << "Harbour Homes" << 3;
        // A blank week drops the "Week" part from the title and leaves the snapshot without a week
        // number.
        QTest::newRow("all blank") << ""
                                   << "  " << true << "Progress meeting - 15/12/2026"
                                   << "Sam Site"
                                   << "Harbour Homes" << -1;
        // A week that is not a number still goes into the title, but gives the snapshot no week.
        // With all the names cleared, the fixed texts "Site Manager" and "Client" are used.
        QTest::newRow("no names on the project") << "x"
                                                 << "Walk" << false << "Week x - Walk - 15/12/2026"
                                                 << "Site Manager"
                                                 << "Client" << -1;
    }
    void meetingReportRecord() {
        QFETCH(QString, week);
        QFETCH(QString, notes);
        QFETCH(bool, projectNames);
        QFETCH(int, snapshotWeek);
        Project project = siteNotesProject();
        // Both managers must be cleared to reach the fixed author text, because the project
        // manager stands in for a missing site manager, as the quick visit test shows.
        if (!projectNames) {
            project.siteManagerName.reset();
            project.projectManagerName.reset();
            project.clientName.reset();
        }
        // The third value is the author. It is empty here so that the name comes from the project;
        // the test without a snapshot passes "Jo" there and gets "Jo" back.
        const SiteReportSetup setup{week, QStringLiteral(" "), QString(), notes, QDate(2026, 12, 15)};
        // One day after the meeting date on purpose. The title, raised date and visit date must
        // follow the 15th, while the id and the photo entry's capture time must follow `now`.
        const Instant now = at(QStringLiteral("2026-12-16T10:00:00Z"));
        ProjectActionItem earlier = siteRecord("sn", "Site note");
        // Takes the first site-note number, so the new report has to get SN-002.
        earlier.reference = QStringLiteral("SN-001");
        const ProjectActionItem report = siteMeetingReportRecord(project, {earlier}, setup, now, snapshotEntry());
        QTEST(report.title, "title");
        QTEST(report.ownerName.value_or(QString()), "author");
        QTEST(report.raisedBy.value_or(QString()), "author");
        QTEST(report.ownerCompany.value_or(QString()), "client");
        // The id can be worked out again from the same instant, so `now` must be the very value
        // passed to the builder.
        QCOMPARE(report.id, newSiteReportId(now));
        QCOMPARE(report.displayReference(), QStringLiteral("SN-002"));
        QCOMPARE(report.raisedAt.calendarDate(), QDate(2026, 12, 15));
        QCOMPARE(report.tags, (QStringList{"mobile", "site-report"}));
        QCOMPARE(report.source, QStringLiteral("Mobile site meeting report"));
        // The entries are read by position below, the programme snapshot first and the photo entry
        // second. A failed QCOMPARE leaves the test, so this check also guards the indexing.
        QCOMPARE(report.clientJournal.size(), 2);
        const QCborMap snapshot = report.clientJournal[0];
        QCOMPARE(snapshot.value(QStringLiteral("site_report_id")).toString(), report.id);
        // A missing key reads as -1, which is how the rows without a week number are matched.
        QCOMPARE(snapshot.value(QStringLiteral("week_number")).toInteger(-1), qint64(snapshotWeek));
        QCOMPARE(parseDateTime(snapshot.value(QStringLiteral("visit_date")).toString())->date(), QDate(2026, 12, 15));
        QCOMPARE(report.clientJournal[1].value(QStringLiteral("type")).toString(),
                 QStringLiteral("site-report-photo-snapshot"));
        QCOMPARE(report.clientJournal[1].value(QStringLiteral("captured_at")).toString(), now.toIsoUtc());
    }

    void meetingWithoutSnapshotHasOnlyPhotoEntry() {
        const SiteReportSetup setup{QString(), QString(), QStringLiteral("Jo"), QString(), QDate(2026, 12, 15)};
        const ProjectActionItem report =
            siteMeetingReportRecord(siteNotesProject(), {}, setup, Instant::now(), std::nullopt);
        // With no programme snapshot to link, no empty entry takes its place, so the journal
        // shrinks from two entries to one.
        QCOMPARE(report.clientJournal.size(), 1);
        QCOMPARE(report.ownerName.value_or(QString()), QStringLiteral("Jo"));
    }

    // Photos for a second meeting start after the first one that day. With the first created at
    // 11:00 and now at 14:00, the 12:00 photo is taken, while those from 10:00 and 15:00 are not.
    // A photo linked to another report is left alone.
    void photoCutOffWithTwoMeetingsOnOneDay() {
        const QDate day(2026, 12, 15);
        const QList<ProjectActionItem> records{
            siteReportRecord("first", "Week 1", "2026-12-15", "2026-12-15T11:00:00Z"),
            photoRecord("before-first", "2026-12-15", "2026-12-15T10:00:00Z"),
            photoRecord("after-first", "2026-12-15", "2026-12-15T12:00:00Z"),
            tagged(photoRecord("linked", "2026-12-15", "2026-12-15T12:30:00Z"), {"site-report:other"}),
            photoRecord("other-day", "2026-12-14", "2026-12-14T12:00:00Z"),
            photoRecord("future", "2026-12-15", "2026-12-15T15:00:00Z"),
            siteRecord("no-photo", "Photo evidence", "2026-12-15", "2026-12-15T12:00:00Z"),
        };
        const Instant now = at(QStringLiteral("2026-12-15T14:00:00Z"));
        QCOMPARE(meetingPhotoIds(records, day, now), QStringList{"after-first"});
        // A back-dated report takes that day's photos.
        QCOMPARE(meetingPhotoIds(records, QDate(2026, 12, 14), now), QStringList{"other-day"});
    }

    void quickSiteVisit() {
        Project project = siteNotesProject();
        // The project manager is kept, so the owner checked below must be "Pat Manager" and not
        // the fixed text.
        project.siteManagerName.reset();
        project.clientName.reset();
        const Instant now = at(QStringLiteral("2027-03-03T09:15:00Z"));
        // The visit name is passed with outer spaces that must not reach the title. The empty
        // record list makes SN-001 the next free number.
        const ProjectActionItem visit =
            siteVisitRecord(project, {}, QStringLiteral(" Week 7 "), QDate(2027, 3, 3), now, snapshotEntry());
        QCOMPARE(visit.title, QStringLiteral("Week 7 - Site visit - 03/03/2027"));
        QCOMPARE(visit.source, QStringLiteral("Mobile Photo Log site visit"));
        QCOMPARE(visit.details.value_or(QString()), QStringLiteral("Site visit ready for notes."));
        QCOMPARE(visit.ownerName.value_or(QString()), QStringLiteral("Pat Manager"));
        QCOMPARE(visit.ownerCompany.value_or(QString()), QStringLiteral("Client"));
        QCOMPARE(visit.displayReference(), QStringLiteral("SN-001"));
        QCOMPARE(visit.clientJournal[0].value(QStringLiteral("week_number")).toInteger(), qint64(7));
        QCOMPARE(visit.clientJournal[1].value(QStringLiteral("photo_record_ids")).toArray().size(), qsizetype(0));
        const ProjectActionItem unnamedWeek =
            siteVisitRecord(project, {}, QStringLiteral("Roof check"), QDate(2027, 3, 3), now, snapshotEntry());
        // A name without a week leaves the key out altogether, so readers can tell "no week" from
        // a stored value.
        QVERIFY(!unnamedWeek.clientJournal[0].contains(QStringLiteral("week_number")));
        // The week 7 visit leads to the suggestion of week 8, and the photo record changes
        // nothing. With no records at all the count starts at 1.
        QCOMPARE(suggestedVisitName({visit, photoRecord("p", "2027-03-01", "2027-03-01T09:00:00Z")}),
                 QStringLiteral("Week 8"));
        QCOMPARE(suggestedVisitName({}), QStringLiteral("Week 1"));
    }

    void snapshotSourceForDraft() {
        // Builds a programme update whose raised day is the date part of `created`, the first ten
        // characters. The snapshot is taken by value, so the marker goes into a copy, and it later
        // tells which record was chosen.
        const auto update = [](const QString &id, const QString &created, QCborMap snapshot) {
            ProjectActionItem record =
                tagged(siteRecord(id, "Site note", created.left(10), created), {"programme-update"});
            snapshot.insert(QStringLiteral("marker"), id);
            record.clientJournal = {snapshot};
            return record;
        };
        QCborMap weekSix = snapshotEntry();
        // Only this update has a week number. The other two can be found by date alone.
        weekSix.insert(QStringLiteral("week_number"), 6);
        const QList<ProjectActionItem> records{update("old", "2026-12-01T09:00:00Z", snapshotEntry()),
                                               update("week6", "2026-12-05T09:00:00Z", weekSix),
                                               update("today", "2026-12-15T09:00:00Z", snapshotEntry())};
        const QDateTime visit(QDate(2026, 12, 15), QTime(10, 0));
        const auto marker = [](const std::optional<QCborMap> &entry) {
            return entry ? entry->value(QStringLiteral("marker")).toString() : QString();
        };
        // Joins the two steps a caller takes: pick the source record for the draft, then take the
        // snapshot entry out of it.
        const auto programmeSnapshotForDraftReport = [](const QList<ProjectActionItem> &all, const QDateTime &date,
                                                        const QString &id, std::optional<qint64> week) {
            return linkedProgrammeSnapshotEntry(programmeSnapshotSourceForDraftReport(all, date, id, week));
        };
        // A matching week wins over the date: "week6" is chosen although "today" was made on the
        // day of the visit.
        QCOMPARE(marker(programmeSnapshotForDraftReport(records, visit, QStringLiteral("r"), 6)),
                 QStringLiteral("week6"));
        QCOMPARE(marker(programmeSnapshotForDraftReport(records, visit, QStringLiteral("r"), std::nullopt)),
                 QStringLiteral("today"));
        // On 3 December only the update of 1 December exists yet. The later ones must not be used
        // for an earlier visit.
        QCOMPARE(marker(programmeSnapshotForDraftReport(records, QDateTime(QDate(2026, 12, 3), QTime(9, 0)),
                                                        QStringLiteral("r"), std::nullopt)),
                 QStringLiteral("old"));
        // All the updates are later than 1 November, so the result is empty rather than the
        // nearest later snapshot.
        QVERIFY(!programmeSnapshotForDraftReport(records, QDateTime(QDate(2026, 11, 1), QTime(9, 0)),
                                                 QStringLiteral("r"), std::nullopt));
    }

    void progressDraft() {
        Project project = siteNotesProject();
        project.siteManagerName.reset();
        const Instant now = Instant::now();
        ProjectActionItem update = tagged(siteRecord("u", "Site note"), {"programme-update"});
        // Both times are set to the draft's own moment, so the update is not later than the draft
        // and can serve as its source.
        update.raisedAt = now;
        update.createdAt = now;
        update.clientJournal = {snapshotEntry()};
        const ProjectActionItem draft = progressReportDraft(project, {update}, now);
        // The id is a fixed prefix plus the draft's time in microseconds, so drafts made at
        // different microseconds get different ids.
        QCOMPARE(draft.id, QStringLiteral("progress-draft-") + QString::number(now.utcMicroseconds()));
        QCOMPARE(draft.raisedBy.value_or(QString()), QStringLiteral("Pat Manager"));
        QCOMPARE(draft.status, QStringLiteral("Draft"));
        QCOMPARE(draft.category, QStringLiteral("Progress report draft"));
        QVERIFY(draft.tags.isEmpty());
        // The snapshot is copied unchanged: no report id, week or visit date is stamped on it.
        QCOMPARE(draft.clientJournal, QList<QCborMap>{snapshotEntry()});
        project.projectManagerName.reset();
        // The "x" would show up if the optional were empty, so this demands a stored empty string.
        // A draft gets no "Site Manager" text, unlike a meeting report.
        QCOMPARE(progressReportDraft(project, {}, now).raisedBy.value_or(QStringLiteral("x")), QString());
        QVERIFY(progressReportDraft(project, {}, now).clientJournal.isEmpty());
    }

    void reportDefaults_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("company");
        // A null string marks the case where nothing was ever stored. It differs from the blank
        // row, whose spaces are passed on as text.
        QTest::newRow("missing") << QString() << "Pellorin";
        QTest::newRow("not JSON") << "{oops"
                                  << "Pellorin";
        // Valid JSON but not an object, so it holds no company name and the default is used.
        QTest::newRow("a list") << "[1,2]"
                                << "Pellorin";
        QTest::newRow("blank") << "   "
                               << "Pellorin";
        QTest::newRow("stored") << R"({"companyName": "Quay Build"})"
                                << "Quay Build";
    }
    void reportDefaults() {
        QFETCH(QString, stored);
        // Turns the null string into an empty optional, since a table column of QString cannot
        // hold one itself.
        const ProgrammeTitleDefaults defaults =
            ProgrammeTitleDefaults::fromStoredText(stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        QTEST(defaults.companyName, "company");
    }

    void fileNameParts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        // Each unsafe character becomes one hyphen and the space after the colon stays, which
        // gives "A-B- C".
        QTest::newRow("unsafe characters") << "A/B: C"
                                           << "A-B- C";
        // A double hyphen shrinks to one, so that the part does not look broken next to the " - "
        // that joins the parts of a file name.
        QTest::newRow("double hyphen") << "Block A -- Phase 2"
                                       << "Block A - Phase 2";
        QTest::newRow("trailing dots") << "Report..."
                                       << "Report";
        // Nothing is left after trimming, so a fixed name keeps the file name from having an empty
        // part.
        QTest::newRow("spaces only") << "   "
                                     << "Pellorin";
    }
    void fileNameParts() {
        QFETCH(QString, text);
        QTEST(clientFileNamePart(text), "part");
    }

    void slugsAndDisplayTitles() {
        // Letters become lower case, and a run such as " (" turns into a single hyphen. The
        // closing bracket leaves no hyphen at the end.
        QCOMPARE(sitePdfSlug(QStringLiteral("Snag List (Level 2)")), QStringLiteral("snag-list-level-2"));
        // A title with no letters or digits would give an empty slug, so a fixed one is used.
        QCOMPARE(sitePdfSlug(QStringLiteral("---")), QStringLiteral("pellorin-report"));
        QCOMPARE(sitePdfDisplayTitle(QStringLiteral("Week 3 - Site visit")), QStringLiteral("Week 3 - Site visit"));
        // The hyphen is dropped only before a date; "Week 3 - Site visit" above keeps its own.
        // Single-digit days, dots and two-digit years count as dates too, as the next check shows.
        QCOMPARE(sitePdfDisplayTitle(QStringLiteral("Diary - 4/3/2026")), QStringLiteral("Diary 4/3/2026"));
        QCOMPARE(sitePdfDisplayTitle(QStringLiteral(" Site survey - 03.02.26 ")),
                 QStringLiteral("Site survey 03.02.26"));
        QCOMPARE(siteNotesPdfFileName(siteNotesProject()), QStringLiteral("mill-lane-site-notes.pdf"));
        // A blank reference falls back to the date. Any other text is used with its outer spaces
        // removed.
        QCOMPARE(sitePdfLogReference(QStringLiteral("  "), QDate(2026, 12, 16)), QStringLiteral("16/12/2026"));
        QCOMPARE(sitePdfLogReference(QStringLiteral(" Week 3 "), QDate(2026, 12, 16)), QStringLiteral("Week 3"));
    }

    void packFileNames() {
        const ProjectActionItem week7 =
            siteReportRecord("v", "Week 7 - Site visit", "2026-03-04", "2026-03-04T09:00:00Z");
        const ProjectActionItem unnumbered = siteReportRecord("u", "Walkround", "2026-03-04", "2026-03-04T09:00:00Z");
        // The parts run project, document, week, date. The date is written with hyphens because a
        // slash cannot stand in a file name.
        QCOMPARE(clientReportFileName(siteNotesProject(), week7, QStringLiteral("Photo Log")),
                 QStringLiteral("Mill Lane - Photo Log - Week 7 - 04-03-2026.pdf"));
        // Without a week the name says "Site Visit". The date passed in, 9 March, replaces the
        // report's own 4 March, and the colon in the document name becomes a hyphen.
        QCOMPARE(clientReportFileName(siteNotesProject(), unnumbered, QStringLiteral("Snags: L2"), QDate(2026, 3, 9)),
                 QStringLiteral("Mill Lane - Snags- L2 - Site Visit - 09-03-2026.pdf"));
        // The zip uses another order, with the date before the week, and "Progress Report" in
        // place of a document name.
        QCOMPARE(clientZipFileName(siteNotesProject(), week7),
                 QStringLiteral("Mill Lane - Progress Report - 04-03-2026 - Week 7.zip"));
    }
};

} // namespace reportrulestest

using reportrulestest::TestSiteReportRules;

} // namespace

// The using declaration above lets the macro name the class without its namespace. The .moc file
// must be included below because the Q_OBJECT class is declared in a source file and not in a
// header.
PELLORIN_TEST_GUILESS_MAIN(TestSiteReportRules)
#include "test_site_report_rules.moc"
