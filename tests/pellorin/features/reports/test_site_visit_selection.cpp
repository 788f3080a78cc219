// What the desktop reports pick as one site visit's content: week numbers, site reports, its photos,
// its own and carried-forward records, its programme snapshot and the history's listing and order.
// Times are written without a zone, so they are local times whatever the machine's zone.

#include "features/reports/domain/site_visit_selection.h"

#include "test_registry.h"

#include <QCborArray>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Turns a zone-less text such as "2025-03-04T09:00:00" into an instant. The parse result is
// dereferenced unchecked, so a text passed here must be one that Instant::parse accepts.
Instant selectionAt(const char *text) { return *Instant::parse(QString::fromLatin1(text)); }

// Base record that the other builders extend. The title is the id, and the ids used here hold no
// week, so a visit has a week number only when a test sets its title, reference or details.
// createdAt and raisedAt start out equal; a test that needs them apart overwrites raisedAt
// afterwards. The status stays at its default, which the hand-worked carried-forward counts
// further down expect to pass as open.
ProjectActionItem record(const QString &id, const char *created = "2025-03-04T09:00:00") {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.title = id;
    item.category = QStringLiteral("Site note");
    item.source = QStringLiteral("Desktop");
    item.tags = {};
    item.createdAt = selectionAt(created);
    item.raisedAt = selectionAt(created);
    return item;
}

// The default time is noon on 4 March 2025, and the photo tests depend on it: a photo of 10:00
// that day lies before the visit and one of 13:00 after it. Category and tag both mark the record
// as a site report, though siteReports shows that either alone is enough.
ProjectActionItem visitRecord(const QString &id, const char *created = "2025-03-04T12:00:00") {
    ProjectActionItem visit = record(id, created);
    visit.category = QStringLiteral("Site meeting report");
    visit.tags = {QStringLiteral("site-report")};
    return visit;
}

// Holds a single URL, so the record yields one photo log entry and the expected ids can be read
// one to one. A link to a visit is made through the tags, for example "site-report:v" for the
// visit with the id "v".
ProjectActionItem photoRecord(const QString &id, const char *created, QStringList tags = {}) {
    ProjectActionItem photo = record(id, created);
    photo.category = QStringLiteral("Photo evidence");
    photo.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    photo.tags = tags;
    return photo;
}

// Builds one client journal entry. An argument that is left out keeps its key out of the map
// altogether, so "no week" differs from a stored value. The week is a QCborValue because both
// forms are tested: the number 3 and the text "Week 9".
QCborMap snapshot(const QCborValue &week = QCborValue(), const QString &siteReportId = QString(),
                  const QCborArray &tasks = {}) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
    // A default-constructed QCborValue is undefined, which is not the same as null, so it can
    // stand for "not given" here.
    if (!week.isUndefined()) {
        entry.insert(QStringLiteral("week_number"), week);
    }
    if (!siteReportId.isEmpty()) {
        entry.insert(QStringLiteral("site_report_id"), siteReportId);
    }
    entry.insert(QStringLiteral("tasks"), tasks);
    return entry;
}

// A record whose journal holds just the given snapshot. The extra tags follow "programme-update";
// snapshotSources uses them to link the record to a visit.
ProjectActionItem programmeUpdate(const QString &id, const char *created, const QCborMap &entry,
                                  QStringList extraTags = {}) {
    ProjectActionItem update = record(id, created);
    update.tags = QStringList{QStringLiteral("programme-update")} + extraTags;
    update.clientJournal = {entry};
    return update;
}

// Keeps order and repeats, so comparing the result checks sorting and duplicates as well as
// membership.
QStringList ids(const QList<ProjectActionItem> &records) {
    QStringList result;
    for (const ProjectActionItem &each : records) {
        result << each.id;
    }
    return result;
}

// Gives one id per entry and not per record: a record with three photos would appear three times.
QStringList entryIds(const QList<DesktopPhotoLogEntry> &entries) {
    QStringList result;
    for (const DesktopPhotoLogEntry &entry : entries) {
        result << entry.record.id;
    }
    return result;
}

} // namespace

// The slots build small record lists in memory and compare what the selection functions return, by
// id wherever order matters. The early slots pin down one rule each: week, site report, photos,
// own records, carried-forward records, snapshot. The history slots then check that historyRows
// reaches the same figures over a whole project as those single-visit rules do. No state is kept
// in the class, so the slots can run alone or in any order.
class TestSiteVisitSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before weekNumbers and runs that slot once per row. The values of a row
    // follow the order of the columns, and the names and types in QFETCH must match the columns.
    void weekNumbers_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("week"); // -1: none
        // The first number after the week word counts; the digits of the date that follows must
        // not disturb it.
        QTest::newRow("title week") << "Week 12 - 04/03/2025 - Progress meeting"
                                    << ""
                                    << "" << 12;
        // A site note number stands in for a week: "SN-007" gives 7, so leading zeros are dropped.
        QTest::newRow("reference site note") << "Progress meeting"
                                             << "SN-007"
                                             << "" << 7;
        QTest::newRow("site note without hyphen") << "Meeting"
                                                  << ""
                                                  << "sn012" << 12;
        QTest::newRow("site note in details") << "Meeting"
                                              << ""
                                              << "See SN3 notes" << 3;
        // The word has to end after "week". Were a prefix enough, "Weekly 5" would wrongly give
        // week 5.
        QTest::newRow("weekly is no week") << "Weekly 5"
                                           << ""
                                           << "" << -1;
        // This row and the next fix the order of precedence: the title is asked before the
        // reference, and the reference before the details. Each has a different week in the lower
        // field, so a swapped order shows up as 9 or 2.
        QTest::newRow("title before reference") << "week 4"
                                                << "Week 9"
                                                << "" << 4;
        QTest::newRow("reference before details") << "Meeting"
                                                  << "WEEK 9"
                                                  << "week 2" << 9;
        QTest::newRow("none") << "Meeting"
                              << ""
                              << "" << -1;
    }
    void weekNumbers() {
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, details);
        QFETCH(int, week);
        ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        visit.title = title;
        visit.reference = reference;
        visit.details = details;
        // The function returns an optional. Mapping an empty one to -1 lets a single int column
        // cover both outcomes.
        QCOMPARE(site_visit_selection::weekNumber(visit).value_or(-1), week);
    }

    void siteReports_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("siteReport");
        // The padded, mixed-case tag must still match, so tags are compared trimmed and without
        // regard to case. The category row does the same for the category.
        QTest::newRow("tag") << QStringList{QStringLiteral(" Site-Report ")} << "Action"
                             << "Desktop" << true;
        // The tag "mobile" counts only together with the source of the site app; the next row has
        // the same tag with another source and must be refused.
        QTest::newRow("mobile capture") << QStringList{QStringLiteral("mobile")} << "Action"
                                        << "Mobile site capture" << true;
        QTest::newRow("mobile elsewhere") << QStringList{QStringLiteral("mobile")} << "Action"
                                          << "Office" << false;
        QTest::newRow("category") << QStringList() << " site meeting report "
                                  << "Desktop" << true;
        QTest::newRow("source") << QStringList() << "Action"
                                << "Mobile Site Meeting Report" << true;
        // Near misses: neither "Site note" as category nor "Site meeting" as source may count, so
        // a partial match on "site" or "meeting" is not enough.
        QTest::newRow("plain note") << QStringList() << "Site note"
                                    << "Site meeting" << false;
    }
    void siteReports() {
        QFETCH(QStringList, tags);
        QFETCH(QString, category);
        QFETCH(QString, source);
        QFETCH(bool, siteReport);
        // The base record has no tags and a plain category, so the outcome depends on just the
        // three values set here.
        ProjectActionItem item = record(QStringLiteral("r"));
        item.tags = tags;
        item.category = category;
        item.source = source;
        QCOMPARE(site_visit_selection::isSiteReport(item), siteReport);
    }

    // Without a photo snapshot a visit at 12:00 gets two kinds of photo: those tagged with its id,
    // whatever their day, and untagged ones of its own day taken before it. Here "tagged-next-day"
    // and "same-day" qualify, "other-visit" is tagged for another visit and "after-visit" is an
    // hour too late.
    void photosOfAVisit() {
        const ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        const QList<ProjectActionItem> records{
            visit,
            photoRecord(QStringLiteral("tagged-next-day"), "2025-03-05T09:00:00", {QStringLiteral("site-report:v")}),
            photoRecord(QStringLiteral("other-visit"), "2025-03-04T10:00:00", {QStringLiteral("site-report:w")}),
            photoRecord(QStringLiteral("same-day"), "2025-03-04T10:00:00"),
            photoRecord(QStringLiteral("after-visit"), "2025-03-04T13:00:00"),
        };
        const QList<DesktopPhotoLogEntry> entries = desktop_photo_log::entries(records);
        // The expected order is by time, not by input: "same-day" of 4 March precedes
        // "tagged-next-day" of 5 March although it comes later in the records. The extra
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(entryIds(site_visit_selection::photoEntriesForVisit(visit, entries, records)),
                 (QStringList{QStringLiteral("same-day"), QStringLiteral("tagged-next-day")}));

        // A photo snapshot decides by id; an empty one leaves the tagged photos only.
        ProjectActionItem withSnapshot = visit;
        QCborMap photos;
        photos.insert(QStringLiteral("type"), QStringLiteral("site-report-photo-snapshot"));
        // The padded id has to be trimmed to match, and the empty one must match nothing.
        // "same-day" drops out of the result because the snapshot replaces the choice by day,
        // while the tagged photo stays.
        photos.insert(QStringLiteral("photo_record_ids"), QCborArray{QStringLiteral(" after-visit "), QString()});
        withSnapshot.clientJournal = {photos};
        QCOMPARE(entryIds(site_visit_selection::photoEntriesForVisit(withSnapshot, entries, records)),
                 (QStringList{QStringLiteral("after-visit"), QStringLiteral("tagged-next-day")}));
        photos.insert(QStringLiteral("photo_record_ids"), QCborArray());
        // The journal was given a copy of the map, so the changed map has to be assigned again.
        // Without this line the last check would still see the earlier ids.
        withSnapshot.clientJournal = {photos};
        QCOMPARE(entryIds(site_visit_selection::photoEntriesForVisit(withSnapshot, entries, records)),
                 QStringList{QStringLiteral("tagged-next-day")});
    }

    // Two visits on one day share out its untagged photos by time. With visits at 10:00 and 14:00,
    // the photo of 09:00 goes to the first, that of 12:00 to the second, and that of 15:00 to
    // neither. No photo may appear under both.
    void photosOfTwoVisitsOnOneDay() {
        const ProjectActionItem first = visitRecord(QStringLiteral("first"), "2025-03-04T10:00:00");
        // A site note captured in the site app counts as a site report too.
        ProjectActionItem second = record(QStringLiteral("second"), "2025-03-04T14:00:00");
        second.tags = {QStringLiteral("mobile")};
        // The "mobile" tag needs this source to make the record a site report. Otherwise "second"
        // would not count as a visit when the day is divided.
        second.source = QStringLiteral("Mobile site capture");
        const QList<ProjectActionItem> records{first, second,
                                               photoRecord(QStringLiteral("before"), "2025-03-04T09:00:00"),
                                               photoRecord(QStringLiteral("between"), "2025-03-04T12:00:00"),
                                               photoRecord(QStringLiteral("after"), "2025-03-04T15:00:00")};
        const QList<DesktopPhotoLogEntry> entries = desktop_photo_log::entries(records);
        QCOMPARE(entryIds(site_visit_selection::photoEntriesForVisit(first, entries, records)),
                 QStringList{QStringLiteral("before")});
        QCOMPARE(entryIds(site_visit_selection::photoEntriesForVisit(second, entries, records)),
                 QStringList{QStringLiteral("between")});
    }

    // The full list repeats a record for each of its photos, after the visit itself, whereas the
    // printed list names it once. One record with three URLs therefore gives four ids in the first
    // and one in the second.
    void photoLogRecordsRepeatPerPhoto() {
        const ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        ProjectActionItem three = photoRecord(QStringLiteral("three"), "2025-03-04T10:00:00");
        three.photoUrls = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        const QList<DesktopPhotoLogEntry> entries = desktop_photo_log::entries({three});
        const site_visit_selection::VisitPhotoLogRecords photoLog =
            site_visit_selection::photoLogRecordsForVisit(visit, entries);
        QCOMPARE(ids(photoLog.all), (QStringList{QStringLiteral("v"), QStringLiteral("three"), QStringLiteral("three"),
                                                 QStringLiteral("three")}));
        QCOMPARE(ids(photoLog.printed), QStringList{QStringLiteral("three")});
    }

    // Own records are those tagged with the visit's id, earliest first: "late" is passed in before
    // "early" and must come out after it. The visit itself is not among them.
    void ownRecordsLeaveAutomaticHistoryOut() {
        const ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        ProjectActionItem late = record(QStringLiteral("late"), "2025-03-04T11:00:00");
        late.tags = {QStringLiteral("site-report:v")};
        ProjectActionItem early = record(QStringLiteral("early"), "2025-03-04T08:00:00");
        early.tags = {QStringLiteral("site-report:v")};
        ProjectActionItem history = record(QStringLiteral("history"), "2025-03-04T09:00:00");
        // This record carries the visit's link too, so only its marks as an automatic programme
        // update can keep it out of the result.
        history.tags = {QStringLiteral("site-report:v"), QStringLiteral("programme-update")};
        history.category = QStringLiteral("Programme update");
        history.source = QStringLiteral("Mobile programme update");
        const QList<ProjectActionItem> own = site_visit_selection::visitItems({visit, late, early, history}, visit);
        QCOMPARE(ids(own), (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
    }

    // Varies category, raised time and status one at a time around the visit of 4 March, so that a
    // failing row points to the rule that broke.
    void carriedForward_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("carried");
        // Raised at 18:00, six hours after the visit began, and still carried: the limit is the
        // end of the visit's day and not its time. The next row, at 08:00 on the following day, is
        // past it.
        QTest::newRow("open rfi of the visit day") << "RFI"
                                                   << "2025-03-04T18:00:00"
                                                   << "Open" << true;
        QTest::newRow("raised the next day") << "RFI"
                                             << "2025-03-05T08:00:00"
                                             << "Open" << false;
        QTest::newRow("closed") << "RFI"
                                << "2025-03-01T08:00:00"
                                << "Closed" << false;
        QTest::newRow("h&s lower-cased") << "H&S"
                                         << "2025-03-01T08:00:00"
                                         << "Open" << true;
        // Unlike the category test for site reports, this one does not trim, so the leading space
        // in " Action" keeps the record out.
        QTest::newRow("untrimmed category") << " Action"
                                            << "2025-03-01T08:00:00"
                                            << "Open" << false;
        QTest::newRow("site note") << "Site note"
                                   << "2025-03-01T08:00:00"
                                   << "Open" << false;
    }
    void carriedForward() {
        QFETCH(QString, category);
        QFETCH(QString, raised);
        QFETCH(QString, status);
        QFETCH(bool, carried);
        const ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        ProjectActionItem item = record(QStringLiteral("item"));
        item.category = category;
        item.raisedAt = *Instant::parse(raised);
        item.status = status;
        // The visit is passed among the records as well. It must not be counted, so the size is
        // exactly 1 or 0.
        QCOMPARE(site_visit_selection::carriedForwardItems({visit, item}, visit).size(), carried ? 1 : 0);
    }

    // Checks the order in which a source is chosen by taking away the stronger candidate step by
    // step: the visit's own journal, then a record linked by tag, then one of the same week, and
    // the day only for a visit without a week.
    void snapshotSources() {
        ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        visit.title = QStringLiteral("Week 9 - Progress meeting");
        // Differs from the visit in week (3 against 9) and in day (1 against 4 March), so nothing
        // but the tag can select it.
        const ProjectActionItem linked = programmeUpdate(QStringLiteral("linked"), "2025-03-01T08:00:00",
                                                         snapshot(QCborValue(3)), {QStringLiteral("site-report:v")});
        const ProjectActionItem sameWeek =
            programmeUpdate(QStringLiteral("same-week"), "2025-03-04T08:00:00", snapshot(QStringLiteral("Week 9")));
        // Created on the visit's day and an hour after "same-week". A choice by day or by latest
        // time would take this one.
        const ProjectActionItem sameDay =
            programmeUpdate(QStringLiteral("same-day"), "2025-03-04T09:00:00", snapshot(QCborValue(4)));
        QCOMPARE(site_visit_selection::programmeSnapshotSource(visit, {linked, sameWeek, sameDay})->id,
                 QStringLiteral("linked"));
        // The week text "Week 9" matches week 9; a same-day snapshot of another week never does.
        QCOMPARE(site_visit_selection::programmeSnapshotSource(visit, {sameWeek, sameDay})->id,
                 QStringLiteral("same-week"));
        QVERIFY(!site_visit_selection::programmeSnapshotSource(visit, {sameDay}).has_value());
        // Without a week the day decides; the visit's own snapshot wins over all.
        ProjectActionItem noWeek = visitRecord(QStringLiteral("n"));
        QCOMPARE(site_visit_selection::programmeSnapshotSource(noWeek, {sameDay})->id, QStringLiteral("same-day"));
        // The journal entry has neither a week nor tasks, and its mere presence is enough to make
        // the visit its own source.
        noWeek.clientJournal = {snapshot()};
        QCOMPARE(site_visit_selection::programmeSnapshotSource(noWeek, {sameDay})->id, QStringLiteral("n"));
    }

    // Rows are made from the snapshot's tasks only when these are maps with an id: the one without
    // an id and the plain text are skipped, which leaves three of five. The others are sorted by
    // start date, with the undated one last.
    void snapshotRows() {
        Project project;
        project.id = QStringLiteral("p-1");
        QCborMap noId;
        noId.insert(QStringLiteral("task_name"), QStringLiteral("No id"));
        QCborMap unnamed;
        unnamed.insert(QStringLiteral("id"), QStringLiteral("t-unnamed"));
        unnamed.insert(QStringLiteral("start_date"), QStringLiteral("2025-03-01"));
        QCborMap undated;
        undated.insert(QStringLiteral("id"), QStringLiteral("t-undated"));
        undated.insert(QStringLiteral("task_name"), QStringLiteral("Roof"));
        QCborMap later;
        later.insert(QStringLiteral("id"), QStringLiteral("t-later"));
        later.insert(QStringLiteral("task_name"), QStringLiteral("Walls"));
        later.insert(QStringLiteral("start_date"), QStringLiteral("2025-03-10"));
        const ProjectActionItem source = programmeUpdate(
            QStringLiteral("u"), "2025-03-04T08:00:00",
            snapshot(QCborValue(), QString(), QCborArray{noId, undated, later, unnamed, QStringLiteral("text")}));
        const QList<ProgrammeTask> rows = site_visit_selection::programmeTasksFromSnapshot(project, source);
        QStringList names;
        for (const ProgrammeTask &row : rows) {
            // Id, name and project go into one string, so a single comparison covers the order,
            // the replacement for a missing name and the project id, which the task maps do not
            // hold.
            names << row.id + QStringLiteral("/") + row.taskName + QStringLiteral("/") + row.projectId;
        }
        QCOMPARE(names, (QStringList{QStringLiteral("t-unnamed/Unnamed programme row/p-1"),
                                     QStringLiteral("t-later/Walls/p-1"), QStringLiteral("t-undated/Roof/p-1")}));
        // No source gives no rows, so the result of programmeSnapshotSource can be passed on
        // without checking it first.
        QVERIFY(site_visit_selection::programmeTasksFromSnapshot(project, std::nullopt).isEmpty());
    }

    // A site report is listed when it has a snapshot of its own or a record tagged with its id.
    // "bare" has neither and stays out, even though another visit of the same day has a snapshot.
    // "note" is tagged but is no site report.
    void historyListing() {
        const ProjectActionItem snapshotVisit = [] {
            ProjectActionItem visit = visitRecord(QStringLiteral("own"));
            visit.clientJournal = {snapshot()};
            return visit;
        }();
        const ProjectActionItem taggedVisit = visitRecord(QStringLiteral("tagged"));
        const ProjectActionItem bareVisit = visitRecord(QStringLiteral("bare"));
        ProjectActionItem note = record(QStringLiteral("note"));
        note.tags = {QStringLiteral("site-report:tagged")};
        const QList<ProjectActionItem> records{snapshotVisit, taggedVisit, bareVisit, note};
        QVERIFY(site_visit_selection::isHistoryEntry(snapshotVisit, records));
        QVERIFY(site_visit_selection::isHistoryEntry(taggedVisit, records));
        QVERIFY(!site_visit_selection::isHistoryEntry(bareVisit, records));
        QVERIFY(!site_visit_selection::isHistoryEntry(note, records));
    }

    // The history counts each visit's content over all the records at once; the counts must be what
    // the visit's own rules give, which its PDFs and pack use.
    void historyCountsAgreeWithEachVisitsRules() {
        QList<ProjectActionItem> records;
        const char *const days[] = {"2025-03-04T12:00:00", "2025-03-04T15:00:00", "2025-03-05T10:00:00",
                                    "2025-03-07T10:00:00"};
        for (int v = 0; v < 4; ++v) {
            ProjectActionItem visit = visitRecord(QStringLiteral("v%1").arg(v), days[v]);
            // Titles give weeks 1, 2 and 3 to v0, v1 and v2 and none to v3, which puts v3 last in
            // the history although it is the latest.
            visit.title = v == 3 ? QStringLiteral("Visit") : QStringLiteral("Week %1 - Visit").arg(v + 1);
            if (v == 2) {
                QCborMap photos;
                photos.insert(QStringLiteral("type"), QStringLiteral("site-report-photo-snapshot"));
                photos.insert(QStringLiteral("photo_record_ids"), QCborArray{QStringLiteral("p-free-1")});
                visit.clientJournal = {snapshot(), photos};
            }
            records << visit;
            ProjectActionItem note = record(QStringLiteral("n%1").arg(v), days[v]);
            // linkTag is used here and literal "site-report:v1" tags below, so the test also ties
            // the function to the literal form.
            note.tags = {site_visit_selection::linkTag(visit)};
            records << note;
        }
        // Photos: linked to a visit, linked to two, free on a visit's day (two visits share it), free
        // on no visit's day, and named by a visit's photo snapshot.
        records << photoRecord(QStringLiteral("p-linked"), "2025-03-04T09:00:00", {QStringLiteral("site-report:v1")});
        records << photoRecord(QStringLiteral("p-both"), "2025-03-06T09:00:00",
                               {QStringLiteral("site-report:v0"), QStringLiteral("site-report:v3")});
        records << photoRecord(QStringLiteral("p-free-1"), "2025-03-04T11:00:00");
        records << photoRecord(QStringLiteral("p-free-2"), "2025-03-04T13:00:00");
        records << photoRecord(QStringLiteral("p-free-3"), "2025-03-08T13:00:00");
        // The photo on no visit's day gets a second URL. This line has to stay directly after the
        // one that adds the record, because last() picks whatever was appended most recently.
        records.last().photoUrls << QStringLiteral("data:image/png;base64,AB==");
        // Carried-forward candidates: open actions and RFIs on various days, one of a visit's own, one closed.
        const char *const raised[] = {"2025-03-01T09:00:00", "2025-03-04T18:00:00", "2025-03-05T09:00:00",
                                      "2025-03-09T09:00:00"};
        for (int c = 0; c < 4; ++c) {
            ProjectActionItem item = record(QStringLiteral("c%1").arg(c), raised[c]);
            item.category = c % 2 ? QStringLiteral("RFI") : QStringLiteral("Action");
            records << item;
        }
        // The third record from the end is c1, the RFI raised on 4 March at 18:00. The index holds
        // only while this line follows the loop directly. The tag makes the RFI one of v2's own
        // records, so it moves from v2's carried count to its notes count.
        records[records.size() - 3].tags = {QStringLiteral("site-report:v2")};
        ProjectActionItem closed = record(QStringLiteral("c-closed"), "2025-03-01T09:00:00");
        closed.category = QStringLiteral("Action");
        closed.status = QStringLiteral("Closed");
        records << closed;
        // Holds week 1 and falls on the day of both v0 and v1, so the week rule and the day rule
        // both come into play when the sources are compared.
        records << programmeUpdate(QStringLiteral("u1"), "2025-03-04T08:00:00", snapshot(1));
        ProjectActionItem elsewhere = record(QStringLiteral("x"), "2025-03-04T09:00:00");
        // Another project's record, with a category and date that would raise the carried counts
        // if historyRows did not filter by project.
        elsewhere.projectId = QStringLiteral("p-2");
        elsewhere.category = QStringLiteral("Action");
        records << elsewhere;

        const QList<site_visit_selection::HistoryRow> rows =
            site_visit_selection::historyRows(QStringLiteral("p-1"), records);
        QCOMPARE(rows.size(), 4);
        QList<ProjectActionItem> projectRecords = records;
        // Removes the record of the other project, which must therefore be the last one appended.
        // The single-visit functions are given project records only, while historyRows gets the
        // whole list.
        projectRecords.removeLast();
        QList<ProjectActionItem> siteReports;
        // as_const keeps the range loop from detaching the implicitly shared list.
        for (const ProjectActionItem &each : std::as_const(projectRecords)) {
            if (site_visit_selection::isSiteReport(each)) {
                siteReports << each;
            }
        }
        const QList<DesktopPhotoLogEntry> entries = desktop_photo_log::entries(projectRecords);
        for (const site_visit_selection::HistoryRow &row : rows) {
            // Both sides are computed from the same records, so this part alone would pass if the
            // two went wrong in the same way. The fixed strings at the end guard against that.
            QCOMPARE(row.notes, site_visit_selection::visitItems(projectRecords, row.visit).size());
            QCOMPARE(row.photos, site_visit_selection::photoEntriesForVisit(row.visit, entries, siteReports).size());
            QCOMPARE(row.carried, site_visit_selection::carriedForwardItems(projectRecords, row.visit).size());
            QCOMPARE(row.hasSnapshotSource,
                     site_visit_selection::programmeSnapshotSource(row.visit, projectRecords).has_value());
        }
        // The figures themselves, worked by hand. Notes: each visit's note and the photo or RFI tagged
        // with it. Photos: v0 the twice-linked one and the free one taken before it; v1 its linked one
        // and the free one taken after v0 was started; v2 the one its snapshot names; v3 the twice-linked
        // one. Carried: the open items raised by the visit's day, less v2's own RFI.
        QStringList counts;
        for (const site_visit_selection::HistoryRow &row : rows) {
            // One row reads id:notes/photos/carried. For example "v3:2/1/3" is its note and the
            // photo p-both, that same photo again as its one picture, and c0, c1 and c2 carried.
            counts << QStringLiteral("%1:%2/%3/%4").arg(row.visit.id).arg(row.notes).arg(row.photos).arg(row.carried);
        }
        // The order is checked too: weeks 3, 2 and 1, then the visit without a week.
        QCOMPARE(counts, (QStringList{QStringLiteral("v2:2/1/2"), QStringLiteral("v1:2/2/2"),
                                      QStringLiteral("v0:2/2/2"), QStringLiteral("v3:2/1/3")}));
    }

    // In each row the first visit must be listed before the second. The keys are the week with the
    // highest first, then the later raised time, then the later creation. The first two rows give
    // the first visit the older date, so a sort by date alone would fail them.
    void historyOrder_data() {
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("firstRaised");
        QTest::addColumn<QString>("secondTitle");
        QTest::addColumn<QString>("secondRaised");
        QTest::newRow("week 12 before week 3, whatever the dates") << "Week 12"
                                                                   << "2025-01-01T09:00:00"
                                                                   << "Week 3"
                                                                   << "2025-06-01T09:00:00";
        QTest::newRow("a week before none") << "Week 1"
                                            << "2025-01-01T09:00:00"
                                            << "Visit"
                                            << "2025-06-01T09:00:00";
        QTest::newRow("same week, later raised first") << "Week 4"
                                                       << "2025-02-02T09:00:00"
                                                       << "Week 4"
                                                       << "2025-02-01T09:00:00";
        QTest::newRow("same raised, later created first") << "Visit"
                                                          << "2025-02-01T09:00:00"
                                                          << "Visit"
                                                          << "2025-02-01T09:00:00";
    }
    void historyOrder() {
        QFETCH(QString, firstTitle);
        QFETCH(QString, firstRaised);
        QFETCH(QString, secondTitle);
        QFETCH(QString, secondRaised);
        // Created an hour after the second visit. That decides only the last row, where week and
        // raised time are equal.
        ProjectActionItem first = visitRecord(QStringLiteral("a"), "2025-03-04T12:00:00");
        first.title = firstTitle;
        first.raisedAt = *Instant::parse(firstRaised);
        ProjectActionItem second = visitRecord(QStringLiteral("b"), "2025-03-04T11:00:00");
        second.title = secondTitle;
        second.raisedAt = *Instant::parse(secondRaised);
        QVERIFY(site_visit_selection::listedBefore(first, second));
        // Asking the other way round as well makes sure that the order is strict, as a sort needs
        // it.
        QVERIFY(!site_visit_selection::listedBefore(second, first));
    }

    void historyTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("shown");
        // The week is read even without a space in "WEEK12". The old label and its hyphen are cut
        // off before the standard one is put in front, so the week does not appear twice.
        QTest::newRow("label normalised") << "  WEEK12 -Progress meeting"
                                          << ""
                                          << "Week 12 - Progress meeting";
        QTest::newRow("site note reference") << "Progress meeting"
                                             << "SN-004"
                                             << "Week 4 - Progress meeting";
        // Nothing is left after the label, so a fixed text takes the place of the missing title.
        QTest::newRow("label only") << "Week 5 - "
                                    << ""
                                    << "Week 5 - Site visit";
        // Without a week the title is returned untouched, including its outer spaces.
        QTest::newRow("no week as stored") << " Handover walk "
                                           << ""
                                           << " Handover walk ";
    }
    void historyTitles() {
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, shown);
        ProjectActionItem visit = visitRecord(QStringLiteral("v"));
        visit.title = title;
        visit.reference = reference;
        QCOMPARE(site_visit_selection::historyTitle(visit), shown);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it, under
// a name that follows the file's name.
PELLORIN_TEST_MAIN(TestSiteVisitSelection)
#include "test_site_visit_selection.moc"
