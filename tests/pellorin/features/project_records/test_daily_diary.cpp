// Rewriting a daily site diary entry from the diary dialog, and applying a company checklist.

#include "core/values/ids.h"
#include "features/project_records/domain/checklist_import.h"
#include "model/records/domain/daily_diary.h"
#include "model/records/domain/record_kinds.h"
#include "record_fixtures.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace dailydiarytest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// The closed status, owner and reference are there so that a save can be seen to leave them alone.
// The entry starts without a diary meta entry in its journal, as an old one would.
ProjectActionItem diaryEntry() {
    ProjectActionItem diary =
        withTags(record("diary-1", "Daily site diary", "DSD-004"), {"mobile", "daily-site-diary"});
    diary.status = QStringLiteral("Closed");
    diary.ownerName = QStringLiteral("Sam");
    diary.raisedAt = at(QStringLiteral("2024-03-05"));
    return diary;
}

class TestDailyDiary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. In a POSIX zone string the sign is reversed, so "UTC-1" is
    // one hour ahead of UTC, and tzset makes the C library read the new value. With local time
    // apart from UTC, mixing up the two shows as an hour's difference.
    void initTestCase() {
        qputenv("TZ", "UTC-1");
        tzset();
    }

    // Without a meta entry the draft is put together from the record: a standard report name, the
    // date it was raised, and its details as the answer on work carried out.
    void oldEntryOpensWithItsDetails() {
        ProjectActionItem old = diaryEntry();
        old.details = QStringLiteral("Poured slab");
        const DailyDiaryDraft draft = dailyDiaryDraftFor(old);
        QCOMPARE(draft.reportName, QStringLiteral("Daily Site Diary"));
        QCOMPARE(draft.diaryDate, QDate(2024, 3, 5));
        QCOMPARE(draft.answers.value(QStringLiteral("work_carried_out")), QStringLiteral("Poured slab"));
        QCOMPARE(dailyDiaryAnswers(withJournal(old, {})).value(QStringLiteral("work_carried_out")),
                 QStringLiteral("Poured slab"));
        // With no details either, the title takes their place, so the old text still appears in
        // the dialog.
        old.details.reset();
        QCOMPARE(dailyDiaryAnswers(old).value(QStringLiteral("work_carried_out")), old.title);
    }

    // The journal holds two meta entries with a client comment between them. The later one wins:
    // the draft opens as "Week 10", not "Old", and takes its date of 4 March over the raised date
    // of 5 March.
    void saveRewritesOnlyItsFields() {
        const ProjectActionItem diary =
            withJournal(diaryEntry(), {entry({{"type", "daily-site-diary-meta"}, {"report_title", "Old"}}),
                                       entry({{"type", "client"}, {"comment", "Noted"}}),
                                       entry({{"type", "daily-site-diary-meta"},
                                              {"report_title", "Week 10"},
                                              {"report_date", "2024-03-04"},
                                              {"weather_source", "site"},
                                              {"answers", entry({{"progress", "Old answer"}})}})});
        DailyDiaryDraft draft = dailyDiaryDraftFor(diary);
        QCOMPARE(draft.reportName, QStringLiteral("Week 10"));
        QCOMPARE(draft.diaryDate, QDate(2024, 3, 4));
        QCOMPARE(draft.answers.value(QStringLiteral("progress")), QStringLiteral("Old answer"));
        draft.diaryDate = QDate(2024, 3, 3);
        // An answer of spaces counts as removed, so it must appear neither in the details nor in
        // the saved answers.
        draft.answers[QStringLiteral("progress")] = QStringLiteral("  ");
        draft.answers[QStringLiteral("materials")] = QStringLiteral(" Bricks ");
        draft.answers[QStringLiteral("work_carried_out")] = QStringLiteral("Blockwork");

        const QDateTime savedAt(QDate(2024, 3, 6), QTime(16, 20, 45));
        const std::optional<ProjectActionItem> saved = dailyDiaryEntryWithDraft(diary, draft, savedAt);
        QVERIFY(saved);
        // The answer on work carried out becomes the title, and the details list the answers that
        // aren't blank under their headings.
        QCOMPARE(saved->title, QStringLiteral("Blockwork"));
        QCOMPARE(saved->details,
                 std::optional<QString>("Work carried out today: Blockwork\n\nMaterials / deliveries: Bricks"));
        // The day comes from the draft and the time from the moment of saving, without its
        // seconds: 3 March and 16:20:45 give 3 March, 16:20 local time.
        QCOMPARE(saved->raisedAt.toUtc().toLocalTime(), QDateTime(QDate(2024, 3, 3), QTime(16, 20)));
        // Identity, reference, status, owner and tags stay.
        QCOMPARE(saved->id, diary.id);
        QCOMPARE(saved->reference, diary.reference);
        QCOMPARE(saved->status, diary.status);
        QCOMPARE(saved->ownerName, diary.ownerName);
        QCOMPARE(saved->tags, diary.tags);
        // The base time is the loaded entry's update time, not the time of this save.
        QCOMPARE(saved->baseTime(), diary.updatedAt);
        // The comment stays; one meta entry at the end keeps the earlier writer's other keys.
        QCOMPARE(saved->clientJournal.size(), 2);
        QCOMPARE(saved->clientJournal[0].value(QStringLiteral("comment")).toString(), QStringLiteral("Noted"));
        const QCborMap meta = saved->clientJournal[1];
        QCOMPARE(meta.value(QStringLiteral("type")).toString(), QStringLiteral("daily-site-diary-meta"));
        QCOMPARE(meta.value(QStringLiteral("report_date")).toString(), QStringLiteral("2024-03-03"));
        QCOMPARE(meta.value(QStringLiteral("weather_source")).toString(), QStringLiteral("site"));
        const QCborMap answers = meta.value(QStringLiteral("answers")).toMap();
        // Work carried out and materials remain; the blanked progress answer is gone, not stored
        // as an empty text.
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.value(QStringLiteral("materials")).toString(), QStringLiteral("Bricks"));
    }

    // A draft with nothing but blanks is refused with an empty optional. One photo is enough to
    // make it valid; the title then comes from the time of saving, 09:07, and the details and
    // answers stay empty.
    void photosAloneAndEmptyRefusal() {
        DailyDiaryDraft draft = dailyDiaryDraftFor(diaryEntry());
        for (auto it = draft.answers.begin(); it != draft.answers.end(); ++it) {
            it.value() = QStringLiteral(" ");
        }
        const QDateTime savedAt(QDate(2024, 3, 6), QTime(9, 7));
        QVERIFY(!dailyDiaryEntryWithDraft(diaryEntry(), draft, savedAt));
        draft.photos = {QStringLiteral("data:image/jpeg;base64,AAAA")};
        const std::optional<ProjectActionItem> saved = dailyDiaryEntryWithDraft(diaryEntry(), draft, savedAt);
        QVERIFY(saved);
        QCOMPARE(saved->title, QStringLiteral("Diary entry - 09:07"));
        QCOMPARE(saved->details.value_or(QString()), QString());
        QVERIFY(saved->clientJournal.last().value(QStringLiteral("answers")).toMap().isEmpty());
    }

    // Of the four entries, k3 is skipped because the project already has a record with its title.
    // The results keep the order of the entries, so index 0 is k1, 1 is k2 and 2 is k4.
    void checklistAppliedTwiceCreatesOnce() {
        const Instant now = at(QStringLiteral("2026-03-05T09:00:00Z"));
        const QList<ChecklistEntry> entries{{"k1", "Check scaffold", "H&S"},
                                            {"k2", "Roof survey", QStringLiteral("Site survey")},
                                            {"k3", "Existing title", QStringLiteral("RFI")},
                                            {"k4", "Default category", std::nullopt}};
        QList<ProjectActionItem> project{record("e", "RFI")};
        project[0].title = QStringLiteral("Existing title");
        const QList<ProjectActionItem> first = checklistImportRecords(project, entries, "p-1", "w-1", now);
        QCOMPARE(first.size(), 3);
        // The id is a name-based UUID of the project and the entry's key, so applying the same
        // entry again gives the same id.
        QCOMPARE(first[0].id, uuidV5Url(QStringLiteral("pellorin:p-1:company-action:k1")));
        QCOMPARE(first[0].ownerType, QStringLiteral("Contractor"));
        QCOMPARE(first[0].source, QStringLiteral("Company checklist template"));
        // An entry without a category becomes an action.
        QCOMPARE(first[2].category, QStringLiteral("Action"));
        QVERIFY(isSiteSurveyItem(first[1]));
        const SiteSurveyMeta meta = siteSurveyMetaForAction(first[1]);
        QCOMPARE(meta.reportTitle, std::optional<QString>(QStringLiteral("Company site survey checklist")));
        // The survey's report date is the day of the import, taken from the time passed in.
        QCOMPARE(meta.reportDate, std::optional<QDate>(QDate(2026, 3, 5)));

        // Stored rows carry the backend's ids; their create tags still name the entries.
        QList<ProjectActionItem> stored = project;
        // Takes each record by value, because the loop changes it and the first result must stay
        // as it was.
        for (ProjectActionItem created : first) {
            // The tag must be added before the id is replaced, since it holds the id that was
            // derived from the entry.
            created.tags.append(QStringLiteral("offline-write:create:") + created.id);
            created.id = newUuidV4();
            // With the titles changed as well, neither the id nor the title can identify these
            // three entries; only the create tag can keep them from being made again.
            created.title += QStringLiteral(" (renamed)");
            stored.append(created);
        }
        QVERIFY(checklistImportRecords(stored, entries, "p-1", "w-1", now).isEmpty());
    }
};

} // namespace dailydiarytest

using dailydiarytest::TestDailyDiary;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestDailyDiary)
#include "test_daily_diary.moc"
