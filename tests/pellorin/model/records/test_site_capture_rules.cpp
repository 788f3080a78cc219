// The daily diary and site survey rules: the diary meta and the entry a save
// writes, report keys and grouping, card texts, the range print, survey report and location plan
// grouping, card counts and the siblings a deletion renumbers.

#include "model/records/domain/record_references.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/site_diary.h"
#include "model/records/domain/site_survey.h"
#include "site_record_fixtures.h"

#include <QCborArray>
#include <QTest>

#include "test_registry.h"

namespace {
namespace sitecapturetest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// A null text leaves its key out, while an empty but non-null text is still written, so callers
// pass QString() to mean that the field is missing. The answers are a general CBOR value so that a
// test can store something other than a map.
QCborMap diaryMeta(const QString &title, const QString &date, const QCborValue &answers) {
    QCborMap meta{{QStringLiteral("type"), QStringLiteral("daily-site-diary-meta")}};
    if (!title.isNull()) {
        meta.insert(QStringLiteral("report_title"), title);
    }
    if (!date.isNull()) {
        meta.insert(QStringLiteral("report_date"), date);
    }
    meta.insert(QStringLiteral("answers"), answers);
    return meta;
}

// One time serves as both raised and created, so tests that depend on the order of entries control
// it through this argument.
ProjectActionItem diaryEntry(const QString &id, const QString &raised, const QList<QCborMap> &journal = {}) {
    ProjectActionItem entry = tagged(siteRecord(id, QStringLiteral("Daily site diary"), raised, raised),
                                     {QStringLiteral("daily-site-diary")});
    entry.clientJournal = journal;
    return entry;
}

// The title can be left out by passing a null text, but the date is written whatever it is.
QCborMap surveyMeta(const QString &title, const QString &date) {
    QCborMap meta{{QStringLiteral("type"), QStringLiteral("site-survey-meta")}};
    if (!title.isNull()) {
        meta.insert(QStringLiteral("report_title"), title);
    }
    meta.insert(QStringLiteral("report_date"), date);
    return meta;
}

// The second argument is the creation time, unlike diaryEntry, where it is the raised time. Items
// in a survey report are ordered by creation; the raised time matters when an item has no meta to
// give its date, and therefore has a default.
ProjectActionItem surveyItem(const QString &id, const QString &created, const QList<QCborMap> &journal = {},
                             const QString &raised = QStringLiteral("2024-05-03T10:00:00Z")) {
    ProjectActionItem item =
        tagged(siteRecord(id, QStringLiteral("Site survey"), raised, created), {QStringLiteral("site-survey")});
    item.clientJournal = journal;
    return item;
}

// The drawing wraps an ordinary record. Its id and its reference are the two things by which an
// item can point to it, and its image is the record's first photo.
MobileSnagDrawing surveyDrawing(const QString &id, const QString &title, const QString &reference) {
    ProjectActionItem record =
        tagged(siteRecord(id, QStringLiteral("Site survey drawing")), {QStringLiteral("site-survey-drawing")});
    record.title = title;
    record.reference = reference;
    record.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    return {record};
}

// Keeps the order of the groups, so comparing the keys also checks how the reports are sorted.
QStringList groupKeys(const QList<CaptureReportGroup> &groups) {
    QStringList keys;
    for (const CaptureReportGroup &group : groups) {
        keys << group.key;
    }
    return keys;
}

// Each slot is a separate test that builds its own records, and the slots ending in _data fill the
// table for the test of the same name. Nothing is kept in the class between them.
class TestSiteCaptureRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diaryMetaReading_data() {
        QTest::addColumn<QCborMap>("meta");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("answers"); // key=value

        // The date is written with slashes here and as year-month-day in the next row; both forms
        // must be read. The spaces around the title are trimmed off.
        QTest::newRow("day-first date") << diaryMeta(QStringLiteral(" Week 5 "), QStringLiteral("03/03/2025"),
                                                     QCborMap{{QStringLiteral("areas"), QStringLiteral("Flat 3")}})
                                        << "Week 5" << QDate(2025, 3, 3) << QStringList{"areas=Flat 3"};
        // A title of spaces reads as no title, and answers stored as a list are taken as no
        // answers, without spoiling the date next to them.
        QTest::newRow("answers not an object")
            << diaryMeta(QStringLiteral("  "), QStringLiteral("2025-01-31"), QCborArray{QStringLiteral("x")})
            << QString() << QDate(2025, 1, 31) << QStringList{};
        // A number becomes its text and a null becomes empty text, so the "areas" key survives
        // with nothing after the equals sign. A date that can't be read gives no date.
        QTest::newRow("numbers and nulls as text")
            << diaryMeta(QString(), QStringLiteral("nonsense"),
                         QCborMap{{QStringLiteral("weather"), 12}, {QStringLiteral("areas"), QCborValue()}})
            << QString() << QDate() << QStringList{"areas=", "weather=12"};
    }
    void diaryMetaReading() {
        QFETCH(QCborMap, meta);
        QFETCH(QString, title);
        QFETCH(QDate, date);
        QFETCH(QStringList, answers);
        // An earlier entry of the same type is ignored: the last one is read.
        const ProjectActionItem entry =
            diaryEntry(QStringLiteral("d"), QStringLiteral("2025-01-31T09:00:00Z"),
                       {diaryMeta(QStringLiteral("Old"), QStringLiteral("2020-01-01"), QCborMap()), meta});
        const MobileDailyDiaryMeta read = dailyDiaryMetaFor(entry);
        // A missing title or date is replaced by an empty one for the comparison, which is how the
        // table writes "none".
        QCOMPARE(read.reportTitle.value_or(QString()), title);
        QCOMPARE(read.reportDate.value_or(QDate()), date);
        QStringList pairs;
        // The answers are held in a sorted map, so the pairs come out by key: "areas" before
        // "weather", whatever order they were stored in.
        for (auto it = read.answers.cbegin(); it != read.answers.cend(); ++it) {
            pairs << it.key() + QLatin1Char('=') + it.value();
        }
        QCOMPARE(pairs, answers);
        // An entry with an empty journal reads as a meta without a title; it is not an error.
        QVERIFY(!dailyDiaryMetaFor(diaryEntry(QStringLiteral("e"), QStringLiteral("2025-01-31"))).reportTitle);
    }

    void diaryMetaWritesPromptOrder() {
        MobileDailyDiaryMeta meta;
        meta.reportTitle = QStringLiteral("Daily Site Diary");
        meta.reportDate = QDate(2025, 1, 31);
        // Sorted by key, these would come out as areas, weather, work_carried_out. The expected
        // output starts with the last of them, which shows that the write follows the order of the
        // prompts and not of the map.
        meta.answers = {{QStringLiteral("weather"), QStringLiteral(" Rain ")},
                        {QStringLiteral("work_carried_out"), QStringLiteral("Brickwork")},
                        {QStringLiteral("areas"), QStringLiteral("   ")}};
        const QCborMap json = meta.toJson();
        QStringList keys;
        // QCborMap keeps its keys in the order they were inserted, so the order of the written
        // fields can be checked by walking through it.
        for (auto it = json.cbegin(); it != json.cend(); ++it) {
            keys << it.key().toString();
        }
        QCOMPARE(keys, (QStringList{"type", "report_title", "report_date", "answers"}));
        const QCborMap answers = json.value(QStringLiteral("answers")).toMap();
        QCOMPARE(answers.keys().first().toString(), QStringLiteral("work_carried_out"));
        // Answers are trimmed as they are written, and one that is blank after trimming is left
        // out altogether, as "areas" is below.
        QCOMPARE(answers.value(QStringLiteral("weather")).toString(), QStringLiteral("Rain"));
        QVERIFY(!answers.contains(QStringLiteral("areas")));
        QCOMPARE(json.value(QStringLiteral("report_date")).toString(), QStringLiteral("2025-01-31"));
    }

    void diaryDetailsOfAnswers() {
        // Three answers go in and two come out: "weather" is only spaces and is dropped, and
        // "areas" loses its outer spaces.
        const QMap<QString, QString> answers =
            trimmedDiaryAnswers({{QStringLiteral("areas"), QStringLiteral(" Flats 3 and 4 ")},
                                 {QStringLiteral("work_carried_out"), QStringLiteral("Second fix electrics")},
                                 {QStringLiteral("weather"), QStringLiteral("  ")}});
        QCOMPARE(answers.size(), 2);
        // Each answer is printed after its prompt's label, in prompt order, with an empty line
        // between them. The work carried out therefore comes first even though "areas" sorts
        // before it.
        QCOMPARE(
            dailyDiaryDetails(answers).value_or(QString()),
            QStringLiteral("Work carried out today: Second fix electrics\n\nAreas / rooms worked in: Flats 3 and 4"));
        // With nothing left after trimming there is no text at all, not an empty one, so an entry
        // can be stored without details.
        QVERIFY(!dailyDiaryDetails(trimmedDiaryAnswers({{QStringLiteral("areas"), QStringLiteral(" ")}})));
    }

    void newDiaryEntry() {
        Project project = siteNotesProject();
        // A name made of spaces counts as missing, so both the owner and the raiser fall back to
        // the project manager below.
        project.siteManagerName = QStringLiteral("  ");
        MobileDailyDiaryEntryInput input;
        input.project = project;
        input.reference = QStringLiteral("DSD-004");
        input.preset = {QStringLiteral("Daily Site Diary"), QDate(2025, 3, 3)};
        input.photos = {QStringLiteral("data:image/jpeg;base64,AA==")};
        // The save happens on 5 March for a diary dated the 3rd, which keeps the report's date and
        // the time of saving apart in the checks.
        const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
        const ProjectActionItem entry = mobileDailyDiaryEntryForSave(input, now);

        // There is no stored entry to take an id from, so a new one is made from the save time in
        // microseconds.
        QCOMPARE(entry.id, QStringLiteral("mobile-daily-diary-") + QString::number(now.utcMicroseconds()));
        QCOMPARE(entry.reference.value_or(QString()), QStringLiteral("DSD-004"));
        QCOMPARE(entry.ownerName.value_or(QString()), QStringLiteral("Pat Manager"));
        QCOMPARE(entry.raisedBy.value_or(QString()), QStringLiteral("Pat Manager"));
        // The raised moment joins the diary's date with the clock time of the save: 3 March at
        // 14:07. It is turned back to local time before comparing, because in some zones the UTC
        // date would be a different day.
        const QDateTime raised = entry.raisedAt.toDateTime().toLocalTime();
        QCOMPARE(raised.date(), QDate(2025, 3, 3));
        QCOMPARE(raised.time(), QTime(14, 7));
        QVERIFY(!entry.details);
        QCOMPARE(entry.photoUrls, input.photos);
        // The client's status starts as pending although the entry itself is already closed; the
        // two are independent.
        QCOMPARE(entry.clientStatus, QStringLiteral("Pending"));
        QCOMPARE(entry.tags, (QStringList{"mobile", "daily-site-diary"}));
        QCOMPARE(entry.status, QStringLiteral("Closed"));
        QCOMPARE(entry.clientJournal.size(), 1);
        // No answers were given, yet the meta still has an "answers" field holding an empty map.
        QCOMPARE(entry.clientJournal.first().value(QStringLiteral("answers")).toMap(), QCborMap());
        QCOMPARE(entry.createdAt, now);
    }

    void resavedDiaryEntry() {
        // Two diary metas stand around a client comment. The save must remove both metas and keep
        // the comment, so the test covers more than replacing the last entry.
        ProjectActionItem old = diaryEntry(QStringLiteral("stored-1"), QStringLiteral("2025-01-31T08:15:00Z"),
                                           {diaryMeta(QStringLiteral("A"), QStringLiteral("2025-01-31"), QCborMap()),
                                            QCborMap{{QStringLiteral("type"), QStringLiteral("client")},
                                                     {QStringLiteral("comment"), QStringLiteral("ok")}},
                                            diaryMeta(QStringLiteral("B"), QStringLiteral("2025-01-31"), QCborMap())});
        old.reference = QStringLiteral("DSD-002");
        old.clientStatus = QStringLiteral("Accepted");
        old.title = QStringLiteral("Something else");
        old.tags << QStringLiteral("extra");
        old.dueAt = at(QStringLiteral("2025-02-10T00:00:00Z"));
        MobileDailyDiaryEntryInput input;
        // Setting the existing entry is what makes this a save over a stored record and not a new
        // one.
        input.existing = old;
        input.project = siteNotesProject();
        // A different reference from the stored one, to show that the old "DSD-002" is kept and
        // this one is not used.
        input.reference = QStringLiteral("DSD-009");
        input.preset = {QStringLiteral("Daily Site Diary"), QDate(2025, 2, 2)};
        input.answers = {{QStringLiteral("progress"), QStringLiteral("Roof on")}};
        const Instant now = at(QStringLiteral("2025-02-03T12:00:00Z"));
        const ProjectActionItem entry = mobileDailyDiaryEntryForSave(input, now);

        QCOMPARE(entry.id, old.id);
        QCOMPARE(entry.reference.value_or(QString()), QStringLiteral("DSD-002"));
        // The diary's date is now 2 February, but the stored raised time stays; the new date goes
        // into the meta alone.
        QCOMPARE(entry.raisedAt, old.raisedAt);
        QCOMPARE(entry.createdAt, old.createdAt);
        QCOMPARE(entry.clientStatus, QStringLiteral("Accepted"));
        // Title, category and tags are set afresh at each save, so the changed title and the
        // additional tag don't survive. The id, reference, creation time and client status do.
        QCOMPARE(entry.title, QStringLiteral("Diary entry"));
        QCOMPARE(entry.category, QStringLiteral("Daily site diary"));
        QCOMPARE(entry.tags, (QStringList{"mobile", "daily-site-diary"}));
        // The stored due date is cleared, and the closing time becomes the moment of this save.
        QVERIFY(!entry.dueAt);
        QCOMPARE(entry.closedAt, std::optional<Instant>(now));
        QCOMPARE(entry.ownerName.value_or(QString()), QStringLiteral("Sam Site"));
        // Three journal entries become two: the client comment keeps its place and a single new
        // meta is added at the end, where reading looks for it.
        QCOMPARE(entry.clientJournal.size(), 2);
        QCOMPARE(entry.clientJournal[0].value(QStringLiteral("type")).toString(), QStringLiteral("client"));
        QCOMPARE(entry.clientJournal[1].value(QStringLiteral("report_date")).toString(), QStringLiteral("2025-02-02"));
        QCOMPARE(entry.details.value_or(QString()), QStringLiteral("Progress made / tasks completed: Roof on"));
    }

    void diaryReferenceAfterTen() {
        QList<ProjectActionItem> records;
        for (int n = 1; n <= 10; ++n) {
            ProjectActionItem entry = diaryEntry(QStringLiteral("d%1").arg(n), QStringLiteral("2025-01-01T09:00:00Z"));
            // The number is padded to three digits, so 7 becomes "DSD-007" and 10 becomes
            // "DSD-010". All ten entries have the same time, so the next number can't be taken
            // from the newest entry by date.
            entry.reference = QStringLiteral("DSD-%1").arg(n, 3, 10, QLatin1Char('0'));
            records << entry;
        }
        QCOMPARE(records::nextReference(records, QStringLiteral("Daily site diary")), QStringLiteral("DSD-011"));
    }

    void diaryReportKeys_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "Daily Site Diary"
                               << "daily-site-diary-2025-01-31";
        // A run of other characters becomes one dash, so the space and bracket before "week" give
        // a single one. The closing bracket also becomes a dash and is not cut off; with the dash
        // before the date, that makes two.
        QTest::newRow("edge dash kept") << "Site diary (week 5)"
                                        << "site-diary-week-5--2025-01-31";
        // The outer spaces are trimmed first, but the hash sign remains as the start of the title
        // and leaves a dash at the front of the key.
        QTest::newRow("trimmed, leading run") << "  #Level 2"
                                              << "-level-2-2025-01-31";
    }
    void diaryReportKeys() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(mobileDailyDiaryReportKey(title, QDate(2025, 1, 31)), key);
    }

    void diaryGrouping() {
        // Without a meta the entry falls back to the default title and to the day it was raised,
        // 30 January, so it forms a report of its own.
        const ProjectActionItem noMeta = diaryEntry(QStringLiteral("none"), QStringLiteral("2025-01-30T10:00:00Z"));
        const ProjectActionItem later =
            diaryEntry(QStringLiteral("later"), QStringLiteral("2025-01-31T15:00:00Z"),
                       {diaryMeta(QStringLiteral("daily site diary"), QStringLiteral("2025-01-31"),
                                  QCborMap{{QStringLiteral("work_carried_out"), QStringLiteral("Second")}})});
        ProjectActionItem earlier =
            diaryEntry(QStringLiteral("earlier"), QStringLiteral("2025-01-31T08:00:00Z"),
                       {diaryMeta(QStringLiteral("Daily Site Diary"), QStringLiteral("2025-01-31"),
                                  QCborMap{{QStringLiteral("work_carried_out"), QStringLiteral("First")},
                                           {QStringLiteral("areas"), QStringLiteral("Flat 1")}})});
        earlier.photoUrls = {QStringLiteral("a")};
        // The entries are passed newest first. The two titles for 31 January differ only in
        // capitals, which the key ignores, so they share one report.
        const QList<CaptureReportGroup> groups = mobileDailyDiaryReportGroups({noMeta, later, earlier});

        // Reports run from the latest date to the earliest.
        QCOMPARE(groupKeys(groups), (QStringList{"daily-site-diary-2025-01-31", "daily-site-diary-2025-01-30"}));
        // Inside a report it is the other way round, earliest raised first.
        QCOMPARE(recordIdsOf(groups[0].records), (QStringList{"earlier", "later"}));
        QCOMPARE(groups[0].title, QStringLiteral("Daily Site Diary")); // the last met entry's title
        QCOMPARE(mobileDailyDiaryReportTitle(groups[0]), QStringLiteral("Daily Site Diary - 31.01.25"));

        const DailyDiaryCardText card = dailyDiaryCardText(groups[0]);
        // Where both entries answer the same prompt, the later one supplies the text. The areas
        // are answered only in the earlier entry, and the card still finds them there.
        QCOMPARE(card.summary.value_or(QString()), QStringLiteral("Second"));
        QCOMPARE(card.areas.value_or(QString()), QStringLiteral("Flat 1"));
        // The count is of different prompts, not of answers: three answers cover two prompts.
        // Photos are added up over the whole report.
        QCOMPARE(card.counts, QStringLiteral("2 sections recorded \u00b7 1 photo"));
        const DailyDiaryCardText empty = dailyDiaryCardText(groups[1]);
        QVERIFY(!empty.summary);
        QCOMPARE(empty.counts, QStringLiteral("0 sections recorded \u00b7 0 photos"));

        QCOMPARE(dailyDiaryReportOn(groups, QDate(2025, 1, 31)).value_or(CaptureReportGroup()).key, groups[0].key);
        // A day without a report gives no value, so a caller has to test the result before using
        // it.
        QVERIFY(!dailyDiaryReportOn(groups, QDate(2025, 2, 1)));
    }

    void diarySummaryFallsBackToProgress() {
        ProjectActionItem entry = diaryEntry(
            QStringLiteral("p"), QStringLiteral("2025-01-31T10:00:00Z"),
            {diaryMeta(QString(), QString(), QCborMap{{QStringLiteral("progress"), QStringLiteral(" Roof ")}})});
        entry.photoUrls = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        entry.reference = QStringLiteral("DSD-001");
        const QList<CaptureReportGroup> groups = mobileDailyDiaryReportGroups({entry});
        const DailyDiaryCardText card = dailyDiaryCardText(groups.first());
        QCOMPARE(card.summary.value_or(QString()), QStringLiteral("Roof"));
        QVERIFY(card.counts.endsWith(QStringLiteral("3 photos")));
        // The line for a single entry opens with its reference and puts the photos on a second
        // line, unlike the card, which joins its counts on one.
        QCOMPARE(dailyDiaryEntryLine(entry), QStringLiteral("DSD-001 \u00b7 1 sections recorded\n3 photos"));
    }

    void diaryRangePrint_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("title");
        // Both ends of the range belong to it, so the same day given twice selects that day's
        // entries, and the title then shows one date.
        QTest::newRow("one day") << QDate(2025, 1, 31) << QDate(2025, 1, 31) << QStringList{"jan31"}
                                 << "Daily Site Diary - 31.01.25";
        // The groups arrive latest first, and the print turns them round so that it reads forward
        // in time.
        QTest::newRow("january, oldest report first")
            << QDate(2025, 1, 1) << QDate(2025, 1, 31) << QStringList{"jan2", "jan31"}
            << "Daily Site Diary - 01.01.25 to 31.01.25";
        // The range starts the day after one report and ends the day before the next. Nothing is
        // selected, but the title still names the dates that were asked for.
        QTest::newRow("between reports") << QDate(2025, 1, 3) << QDate(2025, 1, 30) << QStringList{}
                                         << "Daily Site Diary - 03.01.25 to 30.01.25";
    }
    void diaryRangePrint() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, entries);
        QFETCH(QString, title);
        // One entry has the title "Week 1" and no date, so it is placed by the day it was raised.
        // The print's title stays the general one even when this entry is included.
        const QList<CaptureReportGroup> groups =
            mobileDailyDiaryReportGroups({diaryEntry(QStringLiteral("jan31"), QStringLiteral("2025-01-31T10:00:00Z")),
                                          diaryEntry(QStringLiteral("feb3"), QStringLiteral("2025-02-03T10:00:00Z")),
                                          diaryEntry(QStringLiteral("jan2"), QStringLiteral("2025-01-02T10:00:00Z"),
                                                     {diaryMeta(QStringLiteral("Week 1"), QString(), QCborMap())})});
        const DailyDiaryRangePrint print = dailyDiaryRangePrint(groups, start, end);
        QCOMPARE(recordIdsOf(print.entries), entries);
        QCOMPARE(print.title, title);
        // The span covers all the groups and not the chosen range, from 2 January to 3 February in
        // every row of the table. It may be dereferenced here because there are groups; the empty
        // list below gives no value.
        const DailyDiaryRangeSpan span = *dailyDiaryRangeSpan(groups);
        QCOMPARE(span.first, QDate(2025, 1, 2));
        QCOMPARE(span.last, QDate(2025, 2, 3));
        QVERIFY(!dailyDiaryRangeSpan({}));
    }

    void pdfNames() {
        // The project and the title are joined in lower case, and each run of other characters
        // becomes one dash: the spaced hyphen gives one, and the dots in 31.01.25 give 31-01-25.
        QCOMPARE(capturePdfFileName(QStringLiteral("Oak Court"), QStringLiteral("Daily Site Diary - 31.01.25")),
                 QStringLiteral("oak-court-daily-site-diary-31-01-25.pdf"));
        // The key and the records are left empty because the title needs only the group's own
        // title and date.
        const CaptureReportGroup survey{QString(), QStringLiteral("Site Survey"), QDate(2024, 5, 3), {}};
        QCOMPARE(mobileSiteSurveyReportTitle(survey), QStringLiteral("Site Survey - 03.05.24"));
        QCOMPARE(capturePdfFileName(QStringLiteral("Smith House"), mobileSiteSurveyReportTitle(survey)),
                 QStringLiteral("smith-house-site-survey-03-05-24.pdf"));
    }

    void surveyReportGrouping() {
        // As the screen gives them: newest created first.
        const QList<ProjectActionItem> records{
            surveyItem(QStringLiteral("newest"), QStringLiteral("2024-05-03T12:00:00Z"),
                       {surveyMeta(QStringLiteral("LEVEL-2"), QStringLiteral("2024-05-03"))}),
            surveyItem(QStringLiteral("roof"), QStringLiteral("2024-05-03T11:30:00Z"),
                       {surveyMeta(QStringLiteral("Roof"), QStringLiteral("2024-05-03"))}),
            surveyItem(QStringLiteral("nometa"), QStringLiteral("2024-05-03T11:00:00Z"), {},
                       QStringLiteral("2024-05-02T09:00:00Z")),
            surveyItem(QStringLiteral("oldest"), QStringLiteral("2024-05-03T09:00:00Z"),
                       {surveyMeta(QStringLiteral("Level 2"), QStringLiteral("2024-05-03"))}),
            // Created first, but dated later: its report still comes first.
            surveyItem(QStringLiteral("later-day"), QStringLiteral("2024-05-01T09:00:00Z"),
                       {surveyMeta(QStringLiteral("Basement"), QStringLiteral("2024-05-04"))}),
        };
        // Reports are sorted by date first, so the one dated 4 May leads although its item was
        // created on 1 May. Of the two dated 3 May, the one holding the newest item comes first.
        // The item without a meta is dated by its raised time, 2 May.
        const QList<CaptureReportGroup> groups = mobileSiteSurveyReportGroups(records);
        QCOMPARE(groupKeys(groups), (QStringList{"basement-2024-05-04", "level-2-2024-05-03", "roof-2024-05-03",
                                                 "site-survey-2024-05-02"}));
        // "LEVEL-2" and "Level 2" make the same key. The title shown is that of the last item met,
        // which in a list given newest first is the oldest.
        QCOMPARE(groups[1].title, QStringLiteral("Level 2"));
        // The items were passed newest first and come out in order of creation, 09:00 before
        // 12:00.
        QCOMPARE(recordIdsOf(groups[1].records), (QStringList{"oldest", "newest"}));
        QCOMPARE(groups[3].title, QStringLiteral("Site Survey"));
    }

    void locationPlanGrouping() {
        const QList<MobileSnagDrawing> drawings{
            surveyDrawing(QStringLiteral("drw-1"), QStringLiteral("Ground floor"), QStringLiteral("SSD-001")),
            surveyDrawing(QStringLiteral("drw-2"), QStringLiteral("First floor"), QStringLiteral("SSD-002"))};
        // Takes the map by value, so adding the position leaves the caller's map alone and "base"
        // can be reused without a location.
        const auto located = [](QCborMap meta) {
            meta.insert(QStringLiteral("location_x"), 0.5);
            meta.insert(QStringLiteral("location_y"), 0.5);
            return meta;
        };
        QCborMap base = surveyMeta(QStringLiteral("S"), QStringLiteral("2024-05-03"));
        // This item has a position but no drawing id in its meta; the link to the plan is the
        // drawing's reference on the record.
        ProjectActionItem byReference =
            surveyItem(QStringLiteral("by-ref"), QStringLiteral("2024-05-03T09:00:00Z"), {located(base)});
        byReference.linkedCommercialReference = QStringLiteral("SSD-002");
        QCborMap pinnedMeta = located(base);
        pinnedMeta.insert(QStringLiteral("drawing_id"), QStringLiteral("drw-1"));
        const ProjectActionItem byId =
            surveyItem(QStringLiteral("by-id"), QStringLiteral("2024-05-03T10:00:00Z"), {pinnedMeta});
        // This item has neither position nor drawing id. It carries its own copy of the plan image
        // and the plan's title, and that is enough to give it a plan after the drawing itself has
        // gone.
        QCborMap archived = base;
        archived.insert(QStringLiteral("plan_image"), QStringLiteral("data:image/jpeg;base64,AA=="));
        archived.insert(QStringLiteral("drawing_title"), QStringLiteral("Old Plan!"));
        const ProjectActionItem removed =
            surveyItem(QStringLiteral("removed"), QStringLiteral("2024-05-03T11:00:00Z"), {archived});
        // The drawing exists, but no position was recorded on it, so the item counts as not
        // placed.
        QCborMap unlocated = base;
        unlocated.insert(QStringLiteral("drawing_id"), QStringLiteral("drw-1"));
        const ProjectActionItem neverLocated =
            surveyItem(QStringLiteral("never-located"), QStringLiteral("2024-05-03T08:00:00Z"), {unlocated});
        // The opposite case: there is a position, but the drawing id matches neither drawing and
        // no plan image was kept.
        QCborMap gone = located(base);
        gone.insert(QStringLiteral("drawing_id"), QStringLiteral("drw-9"));
        const ProjectActionItem goneDrawing =
            surveyItem(QStringLiteral("gone"), QStringLiteral("2024-05-03T07:00:00Z"), {gone});

        // The items are passed out of order. Plans are listed by their earliest item, created at
        // 09:00, 10:00 and 11:00. The group without a plan goes last, although its items, from
        // 07:00 and 08:00, are the oldest of all.
        const QList<MobileSiteSurveyLocationPlanGroup> groups =
            mobileSiteSurveyItemsByLocationPlan({removed, byId, neverLocated, byReference, goneDrawing}, drawings);
        QStringList shown;
        for (const MobileSiteSurveyLocationPlanGroup &group : groups) {
            shown << group.key + QLatin1Char('|') + locationPlanHeading(group) + QLatin1Char('|') +
                         recordIdsOf(group.items).join(QLatin1Char(','));
        }
        // The key for an archived plan is made from its title, and here the exclamation mark
        // leaves no dash at the end, unlike in the diary report keys.
        QCOMPARE(shown, (QStringList{"drw-2|First floor|by-ref", "drw-1|Ground floor|by-id",
                                     "archived-old-plan|Old Plan!|removed",
                                     "no-location-plan|Location not assigned|gone,never-located"}));
        QVERIFY(!groups.last().hasPlan);
    }

    void surveyCardCounts_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("one of each") << 1 << QStringList{"1 record", "1 measurement", "1 photo", "1 sketch"};
        QTest::newRow("plurals") << 2 << QStringList{"2 records", "2 measurements", "2 photos", "2 sketches"};
    }
    void surveyCardCounts() {
        QFETCH(int, items);
        QFETCH(QStringList, counts);
        // The group needs no key, title or date, since the counts come from its records alone.
        CaptureReportGroup group;
        for (int n = 0; n < items; ++n) {
            QCborMap meta = surveyMeta(QStringLiteral("S"), QStringLiteral("2024-05-03"));
            meta.insert(QStringLiteral("dimensions"), QStringLiteral("2.4 m"));
            meta.insert(QStringLiteral("sketch_image"), QStringLiteral("data:image/png;base64,AA=="));
            ProjectActionItem item =
                surveyItem(QStringLiteral("s%1").arg(n), QStringLiteral("2024-05-03T09:00:00Z"), {meta});
            // A stored media reference is not an inline image and is not counted.
            item.photoUrls = {QStringLiteral(" data:image/jpeg;base64,AA=="),
                              QStringLiteral("project-media/p-1/a.jpg")};
            group.records << item;
        }
        QCOMPARE(surveyReportCounts(group), counts);
        // Zero takes the plural, and an empty group still has a line for its records.
        QCOMPARE(surveyReportCounts(CaptureReportGroup()).first(), QStringLiteral("0 records"));
    }

    void surveySiblingsRenumbered() {
        // Items with this same meta belong to the same report, which is what makes them siblings.
        // The item "o" has another title on the same date and must be left out.
        const QList<QCborMap> report{surveyMeta(QStringLiteral("Level 2"), QStringLiteral("2024-05-03"))};
        ProjectActionItem deleted = surveyItem(QStringLiteral("a"), QStringLiteral("2024-05-03T09:00:00Z"), report);
        deleted.reference = QStringLiteral("SS-001");
        ProjectActionItem third = surveyItem(QStringLiteral("c"), QStringLiteral("2024-05-03T11:00:00Z"), report);
        third.reference = QStringLiteral("SS-007");
        ProjectActionItem second = surveyItem(QStringLiteral("b"), QStringLiteral("2024-05-03T10:00:00Z"), report);
        second.reference = QStringLiteral("SS-003");
        ProjectActionItem other = surveyItem(QStringLiteral("o"), QStringLiteral("2024-05-03T10:00:00Z"),
                                             {surveyMeta(QStringLiteral("Roof"), QStringLiteral("2024-05-03"))});
        other.reference = QStringLiteral("SS-002");

        // The deleted item is not its own sibling, and the other one belongs to a different
        // report, so nothing needs a new number.
        QVERIFY(surveySiblingsToRenumber({deleted, other}, deleted).isEmpty());
        const QList<ProjectActionItem> siblings = surveySiblingsToRenumber({deleted, third, other, second}, deleted);
        // The siblings keep the order in which they were passed, so "c" is before "b"; putting
        // them in numbering order is left to the next step.
        QCOMPARE(recordIdsOf(siblings), (QStringList{"c", "b"}));
        // The numbers are given out afresh from one, closing the gaps: "b", the earlier item, goes
        // from SS-003 to SS-001, and "c" goes from SS-007 to SS-002. That SS-002 is also held by
        // the item in the other report doesn't matter, since each report is numbered on its own.
        const QList<ProjectActionItem> writes =
            records::renumberedSiteItems(siblings, at(QStringLiteral("2024-05-04T09:00:00Z")));
        QStringList references;
        for (const ProjectActionItem &write : writes) {
            references << write.id + QLatin1Char('=') + write.reference.value_or(QString());
        }
        QCOMPARE(references, (QStringList{"b=SS-001", "c=SS-002"}));

        // Once the client has answered one sibling, the whole report keeps its numbers. "b" has
        // had no answer and is still not renumbered, because the references the client has seen
        // must go on meaning the same items.
        third.clientRespondedAt = at(QStringLiteral("2024-05-03T12:00:00Z"));
        QVERIFY(surveySiblingsToRenumber({deleted, third, second}, deleted).isEmpty());
    }
};

} // namespace sitecapturetest

using sitecapturetest::TestSiteCaptureRules;

} // namespace

// The using declaration above makes the class name available here. The generated moc code is
// included after the class because Q_OBJECT is used in a source file and that code needs the
// complete class.
PELLORIN_TEST_MAIN(TestSiteCaptureRules)
#include "test_site_capture_rules.moc"
