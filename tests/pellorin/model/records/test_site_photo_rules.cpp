// The photo log's rules: the records a capture batch writes, references, names and messages, the
// grid, which photos belong to which site report, the day groups, one photo's edits, and the mark-up
// rules (smoothing, spacing, arrow heads, canvas heights, the stored picture).

#include "model/records/domain/record_annotations.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/photo_markup_rules.h"
#include "model/records/domain/site_values.h"
#include "shared/markup/markup_engine.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QCborArray>
#include <QImageReader>
#include <QTest>

#include <ctime>

#include "test_registry.h"

namespace {
namespace photorulestest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// Builds a photo record as the photo log stores it, with one picture. Without a raised day, the
// first ten characters of the creation time serve, so "2026-12-14T09:00:00Z" is raised on
// 2026-12-14. Passing one separately gives a photo whose raised and created days differ.
ProjectActionItem loggedPhoto(const QString &id, const QString &created, const QStringList &extraTags = {},
                              const QString &raised = QString()) {
    ProjectActionItem photo =
        siteRecord(id, QStringLiteral("Photo evidence"), raised.isEmpty() ? created.left(10) : raised, created);
    // The picture text is made from the id, so records with different ids have different pictures.
    // It is not a decodable image; tests that need pixels encode their own.
    photo.photoUrls = {QStringLiteral("data:image/jpeg;base64,") + id.toLatin1().toBase64()};
    photo.tags = QStringList{QStringLiteral("mobile"), QStringLiteral("photo-log")} + extraTags;
    return photo;
}

// Works on its own copy, so a record shared between rows keeps its original reference.
ProjectActionItem withReference(ProjectActionItem record, const QString &reference) {
    record.reference = reference;
    return record;
}

// Appends the journal entry that fixes which photos a report showed. The ids come as a CBOR value,
// so a caller can pass an empty array or one with blank and null members.
ProjectActionItem withSnapshot(ProjectActionItem report, const QCborValue &ids) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("site-report-photo-snapshot"));
    entry.insert(QStringLiteral("captured_at"), QStringLiteral("2026-12-14T08:00:00Z"));
    entry.insert(QStringLiteral("photo_record_ids"), ids);
    report.clientJournal.append(entry);
    return report;
}

// Writes each entry as id#position. This makes both the order of the entries and the place of each
// picture within its record visible in one comparison.
QStringList entryIds(const QList<PhotoLogEntry> &entries) {
    QStringList ids;
    for (const PhotoLogEntry &entry : entries) {
        ids << entry.record.id + QLatin1Char('#') + QString::number(entry.position);
    }
    return ids;
}

// The format has to be named because a buffer has no file extension to derive it from, and the
// buffer must be open for writing before the image is saved into it.
QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A source that cannot be read yields a null image of size 0 x 0, so the size checks of the
// callers fail instead of comparing stray pixels.
QImage decodedDataUrl(const QString &dataUrl) {
    return QImage::fromData(bytesFromImageSource(dataUrl).value_or(QByteArray()));
}

// Covers the photo log from capture to report, then the mark-up drawn on its pictures. Apart from
// the time zone set once at the start, the slots share nothing and can run alone or in any order.
// The membership table holds the rules that depend most on each other: tag, snapshot, then day and
// time.
class TestSitePhotoRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every other slot. Tile times and day groups are shown in local time, so without
    // a fixed zone "15:30" and the day boundaries would depend on the machine. The call to tzset
    // makes the C library read the changed variable.
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // A batch is written record by record with a zero-based index, the batch size and one common
    // start time. The checks show which fields vary with the index and which tie the batch
    // together.
    void batchRecords() {
        const qint64 start = 1765706400000000; // 2025-12-14 10:00:00 UTC
        Project project = siteNotesProject();
        const CapturedPhoto first{QStringLiteral("data:image/jpeg;base64,AA=="), QStringLiteral("  north wall  ")};
        const CapturedPhoto blank{QStringLiteral("data:image/jpeg;base64,AQ=="), QStringLiteral("   ")};
        // Index 0 of 3 appears as "photo 1 of 3" in the text but adds nothing to the start time.
        const ProjectActionItem one =
            photoLogRecord(project, QStringLiteral("Week 3"), first, 0, 3, start, QStringLiteral("r9"), "PH-004");
        const ProjectActionItem two =
            photoLogRecord(project, QStringLiteral("Week 3"), blank, 1, 3, start, QStringLiteral("r9"), "PH-005");
        QCOMPARE(one.id, QStringLiteral("mobile-photo-log-1765706400000000"));
        // Each record's id and creation time are the start plus its index in microseconds. Records
        // of one batch thus never share an id, and they keep their capture order when sorted by
        // time.
        QCOMPARE(two.id, QStringLiteral("mobile-photo-log-1765706400000001"));
        QCOMPARE(two.createdAt.utcMicroseconds(), start + 1);
        QCOMPARE(two.updatedAt, two.createdAt);
        QCOMPARE(two.raisedAt, two.createdAt);
        // The session tag holds the batch's start, not the record's own time, so every record of
        // the batch carries the same one.
        QCOMPARE(one.tags, (QStringList{"mobile", "photo-log", "photo-session:1765706400000000", "site-report:r9"}));
        QCOMPARE(two.tags, one.tags);
        QCOMPARE(one.details.value_or(QString()), QStringLiteral("Site photo 1 of 3 logged."));
        QCOMPARE(two.details.value_or(QString()), QStringLiteral("Site photo 2 of 3 logged."));
        QCOMPARE(one.evidenceNote.value_or(QString()), QStringLiteral("Photo 1: north wall"));
        // A caption of spaces leaves the note unset, rather than storing a "Photo 1:" line with no
        // text.
        QVERIFY(!two.evidenceNote);
        QCOMPARE(one.photoUrls, QStringList{first.photo});
        QCOMPARE(one.reference.value_or(QString()), QStringLiteral("PH-004"));
        QCOMPARE(one.category, QStringLiteral("Photo evidence"));
        QCOMPARE(one.source, QStringLiteral("Mobile photo log"));
        // A logged photo is evidence and not a task: it starts closed, green and without risk.
        QCOMPARE(one.status, QStringLiteral("Closed"));
        QCOMPARE(one.priority, QStringLiteral("Green"));
        QCOMPARE(one.riskAllocation, QStringLiteral("No immediate risk"));
        QCOMPARE(one.ownerType, QStringLiteral("Contractor"));
        QCOMPARE(one.ownerName.value_or(QString()), QStringLiteral("Sam Site"));
        QCOMPARE(one.raisedBy, one.ownerName);
        QCOMPARE(one.ownerCompany, one.ownerName);
        // In a batch of one the details leave out the "1 of 1" count.
        const ProjectActionItem single =
            photoLogRecord(project, QStringLiteral("Week 3"), first, 0, 1, start, QStringLiteral("r9"), "PH-001");
        QCOMPARE(single.details.value_or(QString()), QStringLiteral("Site photo logged."));
        // A blank site manager name counts as missing, and the owner falls back to the next name
        // the project supplies.
        project.siteManagerName = QStringLiteral("  ");
        QCOMPARE(photoLogRecord(project, "W", first, 0, 1, start, "r9", "PH-001").ownerName.value_or(QString()),
                 QStringLiteral("Pat Manager"));
    }

    // The next number is the highest held PH number plus one, padded to at least three digits.
    // Counting records would fail whenever only part of the log is loaded.
    void references_data() {
        QTest::addColumn<QList<ProjectActionItem>>("held");
        QTest::addColumn<QString>("next");
        QTest::newRow("none held") << QList<ProjectActionItem>{} << "PH-001";
        const ProjectActionItem first = withReference(loggedPhoto("a", "2026-12-14T09:00:00Z"), "PH-001");
        QTest::newRow("the first of the batch saved") << QList<ProjectActionItem>{first} << "PH-002";
        // SN-004 is the higher number here, but another prefix has its own series, so the result
        // follows PH-001.
        QTest::newRow("other prefixes ignored")
            << QList<ProjectActionItem>{withReference(siteRecord("s"), "SN-004"), first} << "PH-002";
        // One record held, yet the answer is 43 and not 2: gaps below the highest number are not
        // filled.
        QTest::newRow("held PH-042 alone")
            << QList<ProjectActionItem>{withReference(loggedPhoto("b", "2026-12-14T09:00:00Z"), "PH-042")} << "PH-043";
        // Stands for a log of 500 of which only the newest 200 are loaded. Their count would
        // suggest PH-201, a number an older photo already has; the highest number gives PH-501.
        QList<ProjectActionItem> newest;
        for (int number = 301; number <= 500; ++number) {
            newest << withReference(loggedPhoto(QString::number(number), "2026-12-14T09:00:00Z"),
                                    QStringLiteral("PH-%1").arg(number));
        }
        QTest::newRow("the 200 newest of 500") << newest << "PH-501";
        // Three digits are a minimum and not a limit, so the series goes on past 999 without
        // wrapping or cutting.
        QTest::newRow("four digits") << QList<ProjectActionItem>{withReference(siteRecord("c"), "PH-999")} << "PH-1000";
    }
    void references() {
        QFETCH(QList<ProjectActionItem>, held);
        QFETCH(QString, next);
        QCOMPARE(nextPhotoReference(held), next);
    }

    // The suggestion is one more than the highest week found in titles of reports and logged
    // photos, starting at week 1 when there is none.
    void suggestedName_data() {
        QTest::addColumn<QList<ProjectActionItem>>("records");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << QList<ProjectActionItem>{} << "Week 1";
        ProjectActionItem week6 = loggedPhoto("p", "2026-12-14T09:00:00Z");
        week6.title = QStringLiteral("Week 6");
        // Has the highest week number in its title but is neither a report nor a logged photo, so
        // it must not push the suggestion to week 10.
        ProjectActionItem untaggedWeek9 = siteRecord("a");
        untaggedWeek9.title = QStringLiteral("Week 9 actions");
        QTest::newRow("reports of week 4 and photos of week 6")
            << QList<ProjectActionItem>{siteReportRecord("r", "Week 4 - Site visit", "2026-12-14",
                                                         "2026-12-14T08:00:00Z"),
                                        week6, untaggedWeek9}
            << "Week 7";
    }
    void suggestedName() {
        QFETCH(QList<ProjectActionItem>, records);
        QFETCH(QString, name);
        QCOMPARE(suggestPhotoLogName(records), name);
    }

    // The label comes from the report and the name from what was typed. A report title starting
    // with a week is cut down to that week; any other title is used whole.
    void batchLabelAndName_data() {
        QTest::addColumn<QString>("reportTitle");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("week report, name cleared") << "Week 3 - Site visit - 14/12/2026"
                                                   << "  "
                                                   << "Week 3"
                                                   << "Week 3";
        QTest::newRow("no week: its title") << "Roof walk"
                                            << ""
                                            << "Roof walk"
                                            << "Roof walk";
        // The typed name is trimmed and replaces only the batch name; the label still follows the
        // report.
        QTest::newRow("typed name wins") << "Week 3"
                                         << "  Gable end  "
                                         << "Week 3"
                                         << "Gable end";
    }
    void batchLabelAndName() {
        QFETCH(QString, reportTitle);
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(QString, name);
        const ProjectActionItem report =
            siteReportRecord("r", reportTitle, "2026-12-14", "2026-12-14T08:00:00Z", "ACT");
        QCOMPARE(photoBatchLabel(report), label);
        QCOMPARE(photoBatchName(typed, photoBatchLabel(report)), name);
    }

    // The second sentence appears only when something failed, and its number is the total less the
    // saved: 2 - 1 = 1. In the failure form the noun follows the total, hence "1 of 2 photos".
    void messages_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("message");
        QTest::newRow("one saved") << 1 << 1 << "1 photo saved to Week 3.";
        QTest::newRow("all saved") << 3 << 3 << "3 photos saved to Week 3.";
        QTest::newRow("one failed")
            << 1 << 2 << "1 of 2 photos saved to Week 3. 1 could not be uploaded; please try those again.";
        QTest::newRow("all failed")
            << 0 << 2 << "0 of 2 photos saved to Week 3. 2 could not be uploaded; please try those again.";
    }
    void messages() {
        QFETCH(int, saved);
        QFETCH(int, total);
        QFETCH(QString, message);
        QCOMPARE(photoBatchResultMessage(saved, total, QStringLiteral("Week 3")), message);
    }

    void countsAndGrid() {
        QCOMPARE(photoBatchSavingMessage(1), QStringLiteral("Saving 1 photo..."));
        QCOMPARE(photoBatchSavingMessage(3), QStringLiteral("Saving 3 photos..."));
        QCOMPARE(photoSectionLabel(0), QStringLiteral("0 Photos"));
        QCOMPARE(photoSectionLabel(1), QStringLiteral("1 Photo"));
        QCOMPARE(photoSaveFailureLine(2, QStringLiteral("timeout")),
                 QStringLiteral("Mobile photo log image 2 failed to save: timeout"));
        // The widths sit on both sides of the breakpoints: one column below 320, two from 320 to
        // 479, three at 480 and four at 700.
        const QList<int> widths{319, 320, 479, 480, 700};
        QList<int> columns;
        for (const int width : widths) {
            columns << photoGridColumns(width);
        }
        QCOMPARE(columns, (QList<int>{1, 2, 2, 3, 4}));
        // A full page of 200 means older photos may exist, so they are offered; with 199 the log
        // has been read to its end. A log of exactly 200 is still offered more.
        QVERIFY(offersOlderPhotos(200, 200));
        QVERIFY(!offersOlderPhotos(199, 200));
    }

    // Follows records through the display chain: filter and sort them, split them into one entry
    // per picture, then gather the entries by day.
    void entriesAndDays() {
        ProjectActionItem three = loggedPhoto("three", "2026-12-14T09:00:00Z");
        three.photoUrls = {QStringLiteral("data:image/jpeg;base64,AA=="), QStringLiteral("data:image/jpeg;base64,AQ=="),
                           QStringLiteral("data:image/jpeg;base64,Ag==")};
        const ProjectActionItem later = loggedPhoto("later", "2026-12-14T15:30:00Z");
        const ProjectActionItem yesterday = loggedPhoto("yesterday", "2026-12-13T11:00:00Z");
        // Keeps its photo-log tag but changes category, which is enough to drop it: the tag alone
        // does not make a record part of the log.
        ProjectActionItem drawing = loggedPhoto("drawing", "2026-12-14T10:00:00Z");
        drawing.category = QStringLiteral("Project drawing");
        const QList<ProjectActionItem> held = photoLogRecords({three, yesterday, drawing, later});
        QCOMPARE(recordIdsOf(held), (QStringList{"later", "three", "yesterday"}));
        const QList<PhotoLogEntry> entries = photoLogEntries(held);
        // Positions start at 1 and count within one record, so a record with three pictures gives
        // three entries that share its id.
        QCOMPARE(entryIds(entries), (QStringList{"later#1", "three#1", "three#2", "three#3", "yesterday#1"}));
        const QList<PhotoLogDay> days = photoLogDays(entries);
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].key(), QStringLiteral("2026-12-14"));
        QCOMPARE(entryIds(days[0].entries).first(), QStringLiteral("later#1"));
        QCOMPARE(photoDayHeading(days[0].day), QStringLiteral("Monday\n14 December 2026"));
        ProjectActionItem untitled = withReference(later, QStringLiteral("PH-007"));
        // A blank title gets a general one, while the line below still shows the local time and
        // the reference.
        untitled.title = QStringLiteral("  ");
        QCOMPARE(photoTileTitle(untitled), QStringLiteral("Photo log"));
        QCOMPARE(photoTileSubline(untitled), QStringLiteral("15:30 · PH-007"));
        const ProjectActionItem report =
            siteReportRecord("r", "Week 3 - Site visit - 14/12/2026", "2026-12-14", "2026-12-14T08:00:00Z");
        QCOMPARE(photoVisitOptionSubline(report), QStringLiteral("14 December 2026 · Week 3"));
    }

    // A site-report tag decides first, then a snapshot, and only then day and time. A photo that
    // no report claims must turn up in the groups without a report.
    void membership_data() {
        QTest::addColumn<QList<ProjectActionItem>>("reports");
        QTest::addColumn<QList<ProjectActionItem>>("photos");
        // "report id: photo ids", one per report in order, then "none: ..." for the unclaimed.
        QTest::addColumn<QStringList>("expected");
        // Two reports on the same day, at 10:00 and 14:00. The photo times in the rows below are
        // chosen around these two.
        const ProjectActionItem morning = siteReportRecord("am", "Morning", "2026-12-14", "2026-12-14T10:00:00Z");
        const ProjectActionItem afternoon = siteReportRecord("pm", "Afternoon", "2026-12-14", "2026-12-14T14:00:00Z");
        QTest::newRow("own tag, whatever the day")
            << QList<ProjectActionItem>{morning, afternoon}
            << QList<ProjectActionItem>{loggedPhoto("x", "2026-11-02T09:00:00Z", {"site-report:pm"})}
            << QStringList{"am:", "pm: x", "none:"};
        // The snapshot lists y, but y's tag names another report and the tag wins. That report is
        // not in the list, so the photo ends up unclaimed instead of going to the nearest one.
        QTest::newRow("another report's tag rules it out")
            << QList<ProjectActionItem>{withSnapshot(morning, QCborArray{"y"})}
            << QList<ProjectActionItem>{loggedPhoto("y", "2026-12-14T09:00:00Z", {"site-report:gone"})}
            << QStringList{"am:", "none: y"};
        // An empty snapshot is not the same as none: it switches off matching by day, so u stays
        // out although it was taken an hour before the report. A tag naming the report still
        // counts.
        QTest::newRow("an empty snapshot claims no untagged photo")
            << QList<ProjectActionItem>{withSnapshot(morning, QCborArray{})}
            << QList<ProjectActionItem>{loggedPhoto("u", "2026-12-14T09:00:00Z"),
                                        loggedPhoto("t", "2026-12-14T09:30:00Z", {"site-report:am"})}
            << QStringList{"am: t", "none: u"};
        // Listed ids are claimed whatever their day, as s1 from 1 December shows. The blank and
        // null members match nothing, and s2 is refused although its day and time would fit.
        QTest::newRow("a snapshot lists its photos (trimmed, blanks dropped)")
            << QList<ProjectActionItem>{withSnapshot(morning, QCborArray{" s1 ", "", QCborValue()})}
            << QList<ProjectActionItem>{loggedPhoto("s1", "2026-12-01T09:00:00Z"),
                                        loggedPhoto("s2", "2026-12-14T09:00:00Z")}
            << QStringList{"am: s1", "none: s2"};
        // Without tags or snapshots a photo goes to the first report of its day written at or
        // after it. 09:00 falls to the 10:00 report and 12:00 to the 14:00 one, while 15:00 comes
        // after both and is left over.
        QTest::newRow("two visits split the day")
            << QList<ProjectActionItem>{morning, afternoon}
            << QList<ProjectActionItem>{loggedPhoto("nine", "2026-12-14T09:00:00Z"),
                                        loggedPhoto("noon", "2026-12-14T12:00:00Z"),
                                        loggedPhoto("three", "2026-12-14T15:00:00Z")}
            << QStringList{"am: nine", "pm: noon", "none: three"};
        // The limit includes the report's own instant and is kept to the microsecond. Comparing in
        // milliseconds would make both photos equal to the report and wrongly claim the second.
        QTest::newRow("the same microsecond belongs, one later does not")
            << QList<ProjectActionItem>{siteReportRecord("r", "Visit", "2026-12-14", "2026-12-14T10:00:00.000005Z")}
            << QList<ProjectActionItem>{loggedPhoto("same", "2026-12-14T10:00:00.000005Z"),
                                        loggedPhoto("after", "2026-12-14T10:00:00.000006Z")}
            << QStringList{"r: same", "none: after"};
        // Both photos were created the evening before, so both pass the time test. What separates
        // them is the raised day, which for the first is the day of the report.
        QTest::newRow("raised on the report day, created before it")
            << QList<ProjectActionItem>{morning}
            << QList<ProjectActionItem>{loggedPhoto("raised", "2026-12-13T18:00:00Z", {}, "2026-12-14"),
                                        loggedPhoto("other day", "2026-12-13T19:00:00Z")}
            << QStringList{"am: raised", "none: other day"};
        // Once sent, an offline report has a new id, while photos taken meanwhile still carry the
        // creation id in their tag. The create tag on the stored report links the two. The empty
        // snapshot and the early photo date rule out a match by day.
        ProjectActionItem offline = siteReportRecord("stored-1", "Offline", "2026-12-14", "2026-12-14T10:00:00Z");
        offline.tags << QStringLiteral("offline-write:create:mobile-site-report-77");
        QTest::newRow("a report made offline by its creation id")
            << QList<ProjectActionItem>{withSnapshot(offline, QCborArray{})}
            << QList<ProjectActionItem>{loggedPhoto("o", "2026-12-01T09:00:00Z", {"site-report:mobile-site-report-77"})}
            << QStringList{"stored-1: o", "none:"};
    }
    void membership() {
        QFETCH(QList<ProjectActionItem>, reports);
        QFETCH(QList<ProjectActionItem>, photos);
        QFETCH(QStringList, expected);
        const QList<PhotoLogEntry> entries = photoLogEntries(photos);
        QStringList actual;
        // Every report is asked separately but sees the full list of reports, which it needs to
        // leave a photo to an earlier visit of the same day. A photo claimed twice would appear in
        // two lines and fail the comparison.
        for (const ProjectActionItem &report : reports) {
            actual << (report.id + QStringLiteral(": ") +
                       recordIdsOf(photoRecordsOfEntries(photoEntriesForReport(report, entries, reports)))
                           .join(QLatin1Char(',')))
                          .trimmed();
        }
        QStringList unclaimed;
        // Uses the function the screen groups leftovers with, so the last line checks that claimed
        // and unclaimed photos complement each other.
        for (const PhotoReportGroup &group : photoDateGroupsWithoutReport(reports, entries)) {
            unclaimed += recordIdsOf(photoRecordsOfEntries(group.entries));
        }
        actual << (QStringLiteral("none: ") + unclaimed.join(QLatin1Char(','))).trimmed();
        QCOMPARE(actual, expected);
    }

    // The report's group comes first, followed by one group per day for photos no report claims.
    // The record "two" was taken an hour before the report, and so belongs to it.
    void groups() {
        const ProjectActionItem report =
            siteReportRecord("r", "Week 3 - Site visit - 14/12/2026", "2026-12-14", "2026-12-14T10:00:00Z");
        ProjectActionItem two = loggedPhoto("two", "2026-12-14T09:00:00Z");
        two.photoUrls << QStringLiteral("data:image/jpeg;base64,AQ==");
        const QList<PhotoLogEntry> entries = photoLogEntries(
            {loggedPhoto("old", "2026-12-12T09:00:00Z"), loggedPhoto("older", "2026-12-11T09:00:00Z"), two});
        const QList<PhotoReportGroup> groups = photoReportGroups({report}, entries);
        QStringList texts;
        for (const PhotoReportGroup &group : groups) {
            texts << group.title + QStringLiteral(" / ") + photoGroupSubline(group);
        }
        // The counts are pictures and not records: "two" is a single record but adds two photos.
        QCOMPARE(texts, (QStringList{"Week 3 - Site visit - 14/12/2026 / 14.12.2026 | 2 photos",
                                     "Photo log - 12.12.2026 / Photos not linked to a site visit report | 1 photo",
                                     "Photo log - 11.12.2026 / Photos not linked to a site visit report | 1 photo"}));
        QVERIFY(groups[0].report && !groups[1].report);
        // A record with two photos is handed to the builder once, after the report.
        const QList<ProjectActionItem> handed =
            photoLogPdfRecords(groups[0].report, photoRecordsOfEntries(groups[0].entries));
        QCOMPARE(recordIdsOf(handed), (QStringList{"r", "two"}));
        QCOMPARE(photoLogPdfFileName(siteNotesProject()), QStringLiteral("mill-lane-photo-log.pdf"));
        // A report without photos offers no group.
        QCOMPARE(photoReportGroups({withSnapshot(report, QCborArray{})}, {}).size(), 0);
    }

    // All notes of a record live in one text, a line "Photo N: ..." for each picture after any
    // free lead text. The edits must change just their own line and leave the rest as it is.
    void detailEdits() {
        ProjectActionItem record = loggedPhoto("r", "2026-12-14T09:00:00Z");
        record.photoUrls = {QStringLiteral("data:image/jpeg;base64,AA=="),
                            QStringLiteral("data:image/jpeg;base64,AQ=="),
                            QStringLiteral("data:image/jpeg;base64,Ag==")};
        record.evidenceNote = QStringLiteral("Lead text\nPhoto 2: second\nPhoto 3: third");
        const Instant now = at(QStringLiteral("2026-12-15T08:00:00Z"));
        // An entry is a snapshot of the record with one picture and its position counted from 1,
        // so position 2 goes with photoUrls[1].
        const PhotoLogEntry second{record, record.photoUrls[1], 2};
        QCOMPARE(photoDetailNote(second), QStringLiteral("second"));
        // Saving a blank note removes the line instead of leaving an empty "Photo 2:", and the
        // lead text and the other notes stay.
        QCOMPARE(photoWithNote(second, QStringLiteral("  "), now).evidenceNote.value_or(QString()),
                 QStringLiteral("Lead text\nPhoto 3: third"));
        QCOMPARE(photoWithNote(second, QStringLiteral("  new  "), now).updatedAt, now);

        ProjectActionItem plain = record;
        // Free text without a numbered line belongs to the whole record. It is not shown as the
        // note of photo 1, and saving a note appends a line below it.
        plain.evidenceNote = QStringLiteral("General view of the yard");
        const PhotoLogEntry plainFirst{plain, plain.photoUrls[0], 1};
        QCOMPARE(photoDetailNote(plainFirst), QString());
        QCOMPARE(photoWithNote(plainFirst, QStringLiteral("gate"), now).evidenceNote.value_or(QString()),
                 QStringLiteral("General view of the yard\nPhoto 1: gate"));

        const std::optional<ProjectActionItem> removed = photoRemoved(second, now);
        QVERIFY(removed);
        QCOMPARE(removed->photoUrls, (QStringList{record.photoUrls[0], record.photoUrls[2]}));
        QCOMPARE(removed->evidenceNote.value_or(QString()), QStringLiteral("Lead text\nPhoto 3: third"));
        ProjectActionItem only = loggedPhoto("only", "2026-12-14T09:00:00Z");
        // The last picture cannot be taken out of a record, as that would leave a photo record
        // without a photo. The empty result tells the caller so.
        QVERIFY(!photoRemoved(PhotoLogEntry{only, only.photoUrls[0], 1}, now));

        // Replacing swaps the picture in place and writes the new note to the same position, so
        // the order of the other pictures holds.
        const std::optional<ProjectActionItem> replaced =
            photoReplaced(second, QStringLiteral("data:image/jpeg;base64,/w=="), QStringLiteral("marked"), now);
        QVERIFY(replaced);
        QCOMPARE(replaced->photoUrls[1], QStringLiteral("data:image/jpeg;base64,/w=="));
        QCOMPARE(replaced->photoUrls[0], record.photoUrls[0]);
        QCOMPARE(photoNoteForIndex(replaced->evidenceNote, 2), QStringLiteral("marked"));
        // Gone from its place and its position past the end: nothing to replace.
        PhotoLogEntry stale{record, QStringLiteral("data:image/jpeg;base64,ZZ=="), 7};
        QVERIFY(!photoReplaced(stale, QStringLiteral("x"), QString(), now));
        // The picture text still matches nothing, but position 3 is now within the list, so the
        // third picture is replaced. The position is the fallback when the text is not found.
        stale.position = 3;
        QCOMPARE(photoReplaced(stale, QStringLiteral("x"), QString(), now)->photoUrls[2], QStringLiteral("x"));
    }

    // Only a data URL holds its picture in the text itself; leading spaces do not hide it. A
    // storage reference or web address is something to fetch.
    void inlineImages_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("inlineImage");
        QTest::newRow("leading spaces") << "   data:image/jpeg;base64,AA==" << true;
        QTest::newRow("stored reference") << "storage://project-media/p/a.jpg" << false;
        QTest::newRow("web address") << "https://example.com/a.jpg" << false;
    }
    void inlineImages() {
        QFETCH(QString, value);
        QFETCH(bool, inlineImage);
        QCOMPARE(isMobileInlineImage(value), inlineImage);
    }

    // ---- mark-up ----

    void smoothing() {
        // The middle point is pulled towards its neighbours while both ends stay put. The numbers
        // fit weights of 0.2, 0.6 and 0.2: y = 0.2 x 10 = 2, and x = 0.6 x 10 + 0.2 x 20 = 10.
        // With two points there is no middle and nothing moves.
        const QList<QPointF> drawn{{0, 0}, {10, 0}, {20, 10}};
        QCOMPARE(markup::smoothedMarkupPoints(drawn), (QList<QPointF>{{0, 0}, {10, 2}, {20, 10}}));
        QCOMPARE(markup::smoothedMarkupPoints({{0, 0}, {5, 5}}), (QList<QPointF>{{0, 0}, {5, 5}}));
        // Stored points stay as drawn; only painting smooths.
        markup::MarkupModel model;
        // Sets a least spacing of 1.25 and turns smoothing on before the stroke starts. The
        // finished stroke carries the flag with it.
        model.setTracing({1.25, true});
        model.start({0, 0}, 0xFFE11D48, 5, markup::MarkupMode::freehand);
        model.extend({10, 0});
        model.extend({20, 10});
        const std::optional<markup::MarkupStroke> stroke = model.finish();
        QVERIFY(stroke && stroke->smoothed);
        QCOMPARE(stroke->points, drawn);
    }

    // Spacing is measured from the last point kept. After the start at 0, the moves to 1 and 1.2
    // are too close, 1.3 is kept, and 3 is 1.7 further on and kept too: three points with the
    // start.
    void thinning_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<int>("points");
        const QList<QPointF> moves{{1, 0}, {1.2, 0}, {1.3, 0}, {3, 0}};
        QTest::newRow("freehand keeps points 1.25 apart") << int(markup::MarkupMode::freehand) << moves << 3;
        QTest::newRow("highlighter too") << int(markup::MarkupMode::highlighter) << moves << 3;
        // Straight shapes keep their start and the latest position, however many moves arrive.
        QTest::newRow("a line keeps two") << int(markup::MarkupMode::line) << moves << 2;
        QTest::newRow("an arrow keeps two") << int(markup::MarkupMode::arrow) << moves << 2;
        // The spacing rule does not apply to the end of a line. Otherwise this move of 0.1 would
        // be dropped and leave a single point, with nothing to draw.
        QTest::newRow("a tiny line drag is still a line")
            << int(markup::MarkupMode::line) << QList<QPointF>{{0.1, 0}} << 2;
    }
    void thinning() {
        QFETCH(int, mode);
        QFETCH(QList<QPointF>, moves);
        QFETCH(int, points);
        markup::MarkupModel model;
        model.setTracing({1.25, true});
        model.start({0, 0}, 0xFFE11D48, 4, markup::MarkupMode(mode));
        for (const QPointF &move : moves) {
            model.extend(move);
        }
        QCOMPARE(model.active()->points.size(), points);
        // A highlighter stroke is stored broader than asked for: 4 becomes 16.
        if (markup::MarkupMode(mode) == markup::MarkupMode::highlighter) {
            QCOMPARE(model.active()->width, 16.0);
        }
    }

    // The three lengths fit 3.2 x width held between 16 and 34. Width 2 would give 6.4 and is
    // raised to 16, width 6 gives 19.2, and width 16 would give 51.2 and is cut to 34.
    void arrowHeads_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("length");
        QTest::newRow("width 2") << 2.0 << 16.0;
        QTest::newRow("width 6") << 6.0 << 19.2;
        QTest::newRow("width 16") << 16.0 << 34.0;
    }
    void arrowHeads() {
        QFETCH(double, width);
        QFETCH(double, length);
        // A level shaft makes the expected points easy to work out: the head's base lies its own
        // length back from the tip, at x = 100 - length.
        const std::optional<markup::ArrowHead> head = markup::arrowHead({0, 0}, {100, 0}, width);
        QVERIFY(head);
        QVERIFY(qFuzzyCompare(head->length, length));
        // Open head: both strokes end on the base line, 0.52 x length to either side.
        QVERIFY(qFuzzyCompare(head->left.x(), 100 - length));
        QVERIFY(qFuzzyCompare(head->left.y(), 0.52 * length));
        QVERIFY(qFuzzyCompare(head->right.y(), -0.52 * length));
        // A drag that ends where it began has no direction, so there is no head and callers must
        // handle the empty result.
        QVERIFY(!markup::arrowHead({5, 5}, {5, 5}, width));
    }

    // The shape of the picture picks 560, 460 or 340, and the screen then limits it to 0.64 of its
    // height. At 1000 high the limit of 640 never bites; at 700 it is 448, which cuts the portrait
    // canvas.
    void canvasHeights_data() {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<double>("screenHeight");
        QTest::addColumn<double>("height");
        QTest::newRow("portrait") << 0.75 << 1000.0 << 560.0;
        QTest::newRow("near square") << 1.0 << 1000.0 << 460.0;
        QTest::newRow("landscape") << 1.6 << 1000.0 << 340.0;
        QTest::newRow("portrait on a short screen") << 0.75 << 700.0 << 448.0;
        // Lies just above the turning point: 0.64 x 532 = 340.48 still leaves room for 340, while
        // 500 gives only 320.
        QTest::newRow("the blank sketch, 532 high") << 1.4 << 532.0 << 340.0;
        QTest::newRow("the blank sketch, 500 high") << 1.4 << 500.0 << 320.0;
        QTest::newRow("a tiny screen") << 1.6 << 300.0 << 192.0;
    }
    void canvasHeights() {
        QFETCH(double, aspect);
        QFETCH(double, screenHeight);
        QFETCH(double, height);
        QCOMPARE(phoneMarkupCanvasHeight(aspect, screenHeight), height);
    }

    // The toolbar goes beside the picture only with at least 950 of width available. The third
    // case has 980 but a window taller than it is wide, so width alone is not enough.
    void toolbarPlacement() {
        QVERIFY(markupToolbarBeside(QSize(1280, 800), 950));
        QVERIFY(!markupToolbarBeside(QSize(1280, 800), 949));
        QVERIFY(!markupToolbarBeside(QSize(1000, 1200), 980));
    }

    void sourcesAndBlankSketch() {
        const QString blank = markup::blankSketchDataUrl();
        QVERIFY(blank.startsWith(QStringLiteral("data:image/png;base64,")));
        const QImage page = decodedDataUrl(blank);
        QCOMPARE(page.size(), QSize(1400, 1000));
        QCOMPARE(page.pixel(0, 0), qRgb(255, 255, 255));
        // The opposite corner is checked as well, to show that the white fill covers the page
        // right to its last pixel.
        QCOMPARE(page.pixel(1399, 999), qRgb(255, 255, 255));
        QCOMPARE(markupImageAspectRatio(blank), 1.4);
        // A source without a comma is bare base64.
        QImage tall(30, 60, QImage::Format_RGB32);
        tall.fill(Qt::red);
        const QString bare = QString::fromLatin1(encoded(tall, "PNG").toBase64());
        QCOMPARE(markupImageAspectRatio(bare), 0.5);
        // Without a readable picture the ratio falls back to 1.6. This holds both for a stored
        // reference, which is not fetched here, and for valid base64 that is no image.
        QCOMPARE(markupImageAspectRatio(QStringLiteral("storage://project-media/a.jpg")), 1.6);
        QCOMPARE(markupImageAspectRatio(QStringLiteral("data:image/png;base64,AAAA")), 1.6);
    }

    void storedPicture() {
        // A portrait photo contained in a wide canvas: white margins, the longer side 1024, JPEG.
        QImage photo(300, 600, QImage::Format_RGB32);
        photo.fill(QColor(0, 0, 255));
        // A 560 canvas comes out as 1400, so the export ratio is 2.5. The photo fits as 280 x 560,
        // leaving 140 of white on each side.
        const QImage flattened = markup::renderMarkup(photo, QSizeF(560, 560), {}, markup::exportPixelRatio);
        QCOMPARE(flattened.size(), QSize(1400, 1400));
        const QString stored = markupJpegDataUrl(flattened);
        QVERIFY(stored.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        const QImage decoded = decodedDataUrl(stored);
        QCOMPARE(decoded.size(), QSize(1024, 1024));
        // After scaling to 1024 the margins are 256 wide, so x = 20 lies in white and x = 512 in
        // the middle of the photo. The limits are loose because JPEG does not keep exact colours.
        QVERIFY(qGray(decoded.pixel(20, 512)) > 240);  // margin
        QVERIFY(qBlue(decoded.pixel(512, 512)) > 200); // photo
        QVERIFY(qRed(decoded.pixel(512, 512)) < 60);
        // Bytes that do not decode come back as they are.
        QCOMPARE(mobilePhotoDataUrl(QByteArray("not an image")),
                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("not an image").toBase64()));
        // A small PNG becomes a JPEG of the same size.
        const QImage small = decodedDataUrl(mobilePhotoDataUrl(encoded(photo, "PNG")));
        // The 1024 limit only shrinks; a picture below it keeps its size.
        QCOMPARE(small.size(), QSize(300, 600));
    }
};

} // namespace photorulestest

using photorulestest::TestSitePhotoRules;

} // namespace

PELLORIN_TEST_MAIN(TestSitePhotoRules)
#include "test_site_photo_rules.moc"
