/*
 * Turns a diary entry into an editable draft and an edited draft back into an entry. Reading finds
 * the last diary meta entry in the journal, takes the answers, title and date from it, and falls
 * back to the record's own fields where it has none. Writing rebuilds that meta entry and derives
 * the record's title, details and raised time from the same draft. Both directions walk one prompt
 * table, so its keys tie stored answers to questions.
 */
#include "model/records/domain/daily_diary.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/record_text.h"

#include <QCborMap>

namespace pellorin::records {

namespace {
// Marks the journal entry that holds the diary data. Reading looks entries up by this text and
// writing both filters and stamps with it, so a changed value would leave entries already stored
// unfound.
const QString diaryMetaType = QStringLiteral("daily-site-diary-meta");
}

const QList<DailyDiaryPrompt> &siteDailyDiaryPrompts() {
    static const QList<DailyDiaryPrompt> prompts{
        {QStringLiteral("work_carried_out"), QStringLiteral("Work carried out today"),
         QStringLiteral("Describe the work undertaken"), QStringLiteral("construction"),
         QStringLiteral("Work & Progress")},
        {QStringLiteral("areas"), QStringLiteral("Areas / rooms worked in"),
         QStringLiteral("Rooms, floors or external areas"), QStringLiteral("meeting_room"), QString()},
        {QStringLiteral("trades_labour"), QStringLiteral("Trades / labour on site"),
         QStringLiteral("Trades, companies and labour numbers"), QStringLiteral("groups"), QString()},
        {QStringLiteral("progress"), QStringLiteral("Progress made / tasks completed"),
         QStringLiteral("Completed milestones and progress"), QStringLiteral("task_alt"), QString()},
        {QStringLiteral("materials"), QStringLiteral("Materials / deliveries"),
         QStringLiteral("Deliveries received, delayed or required"), QStringLiteral("local_shipping"),
         QStringLiteral("Deliveries & Site Issues")},
        {QStringLiteral("attendance"), QStringLiteral("Labour / attendance issues"),
         QStringLiteral("Absences, shortages or attendance notes"), QStringLiteral("person_off"), QString()},
        {QStringLiteral("weather"), QStringLiteral("Weather impact on works"),
         QStringLiteral("Conditions and the works affected"), QStringLiteral("water_drop"), QString()},
        {QStringLiteral("site_issues"), QStringLiteral("Access / client / design / site issues"),
         QStringLiteral("Constraints, blockers or coordination issues"), QStringLiteral("warning"), QString()},
        {QStringLiteral("instructions"), QStringLiteral("Instructions / decisions received"),
         QStringLiteral("Record who instructed or decided what"), QStringLiteral("record_voice_over"), QString()},
        {QStringLiteral("photos"), QStringLiteral("Photos / evidence"), QStringLiteral("Add supporting site evidence"),
         QStringLiteral("photo_camera"), QStringLiteral("Photo Evidence")},
    };
    return prompts;
}

const QList<DailyDiaryPrompt> &dailyDiaryPrompts() {
    static const QList<DailyDiaryPrompt> prompts = [] {
        QList<DailyDiaryPrompt> questions = siteDailyDiaryPrompts();
        // Drops the evidence prompt by position, so "photos" has to stay the last row of the table
        // above; a row added after it would be the one removed instead.
        questions.removeLast();
        return questions;
    }();
    return prompts;
}

QMap<QString, QString> dailyDiaryAnswers(const ProjectActionItem &record) {
    QMap<QString, QString> answers;
    const std::optional<QCborMap> meta = lastJournalEntry(record, diaryMetaType);
    const QCborValue stored = meta ? meta->value(QStringLiteral("answers")) : QCborValue();
    // A stored map is final even when it is empty. An entry saved with photos alone has no
    // answers, and its generated title must not come back as the answer to the first question.
    if (stored.isMap()) {
        const QCborMap map = stored.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            answers.insert(jsonValueText(it.key()), jsonValueText(it.value()));
        }
        return answers;
    }
    // Without a stored map the record's text stands in as the first answer: the details if they
    // hold text, otherwise the title.
    answers.insert(QStringLiteral("work_carried_out"), hasText(record.details) ? *record.details : record.title);
    return answers;
}

DailyDiaryDraft dailyDiaryDraftFor(const ProjectActionItem &record) {
    DailyDiaryDraft draft;
    const std::optional<QCborMap> meta = lastJournalEntry(record, diaryMetaType);
    const QString title = meta ? jsonValueText(meta->value(QStringLiteral("report_title"))) : QString();
    draft.reportName = title.isEmpty() ? QStringLiteral("Daily Site Diary") : title;
    const QMap<QString, QString> answers = dailyDiaryAnswers(record);
    // Gives the draft a value for each dialog prompt, empty where nothing was stored, and leaves
    // out stored keys that the dialog does not ask about.
    for (const DailyDiaryPrompt &prompt : dailyDiaryPrompts()) {
        draft.answers.insert(prompt.key, answers.value(prompt.key));
    }
    // A missing meta entry and a date that is not in ISO form both end as an invalid QDate, which
    // makes the next step take the calendar day the record was raised.
    const QDate stored =
        meta ? QDate::fromString(jsonValueText(meta->value(QStringLiteral("report_date"))).trimmed(), Qt::ISODate)
             : QDate();
    draft.diaryDate = stored.isValid() ? stored : record.raisedAt.calendarDate();
    draft.photos = record.photoUrls;
    return draft;
}

std::optional<ProjectActionItem> dailyDiaryEntryWithDraft(const ProjectActionItem &record, const DailyDiaryDraft &draft,
                                                          const QDateTime &savedAt) {
    QCborMap answers;
    QStringList paragraphs;
    for (const DailyDiaryPrompt &prompt : dailyDiaryPrompts()) {
        // Answers are trimmed first, so one of spaces alone counts as unanswered and reaches
        // neither the meta entry nor the details.
        const QString answer = draft.answers.value(prompt.key).trimmed();
        if (answer.isEmpty()) {
            continue;
        }
        answers.insert(prompt.key, answer);
        paragraphs.append(prompt.question + QStringLiteral(": ") + answer);
    }
    if (answers.isEmpty() && draft.photos.isEmpty()) {
        return std::nullopt;
    }
    const QDateTime local = savedAt.toLocalTime();
    // Empty when the first prompt was skipped, since a missing key gives an undefined value whose
    // string is empty.
    const QString firstAnswer = answers.value(QStringLiteral("work_carried_out")).toString();

    // Starts from the earlier meta entry so that keys this function does not know survive; the
    // inserts below overwrite just the four it owns.
    QCborMap meta = lastJournalEntry(record, diaryMetaType).value_or(QCborMap());
    meta.insert(QStringLiteral("type"), diaryMetaType);
    meta.insert(QStringLiteral("report_title"), fallbackText(draft.reportName, QStringLiteral("Daily Site Diary")));
    meta.insert(QStringLiteral("report_date"), draft.diaryDate.toString(QStringLiteral("yyyy-MM-dd")));
    meta.insert(QStringLiteral("answers"), answers);
    QList<QCborMap> journal;
    // Removes every diary meta entry, not just the last, then appends the new one. Other entries
    // keep their order, and the journal ends with a single diary entry for later reads to find.
    for (const QCborMap &entry : record.clientJournal) {
        if (jsonValueText(entry.value(QStringLiteral("type"))) != diaryMetaType) {
            journal.append(entry);
        }
    }
    journal.append(meta);

    ProjectActionItem updated = record.editedCopy();
    // The first answer doubles as the title. If only the weather was answered at 14:05, the title
    // becomes "Diary entry - 14:05".
    updated.title = firstAnswer.isEmpty() ? QStringLiteral("Diary entry - ") + local.toString(QStringLiteral("HH:mm"))
                                          : firstAnswer;
    updated.details = paragraphs.join(QStringLiteral("\n\n"));
    // Joins the diary's day to the clock time of the save, without seconds: a diary for 30 January
    // saved on 31 January at 14:05:37 is raised on 30 January at 14:05. The update time below
    // keeps the real moment of saving.
    updated.raisedAt =
        Instant::fromDateTime(QDateTime(draft.diaryDate, QTime(local.time().hour(), local.time().minute())));
    updated.photoUrls = draft.photos;
    updated.clientJournal = journal;
    updated.updatedAt = Instant::fromDateTime(savedAt);
    return updated;
}

} // namespace pellorin::records
