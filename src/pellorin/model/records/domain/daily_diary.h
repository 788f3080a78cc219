#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::records {

// A daily site diary entry answers fixed prompts about one working day. The answers live in the
// entry's last "daily-site-diary-meta" journal entry; the site app, the register and the diary
// document all read them from there. One table holds the prompts: key, label, hint, the material
// symbol shown beside the field and the section heading that begins before the prompt (empty when
// none does).
struct DailyDiaryPrompt {
    QString key;
    QString question;
    QString hint;
    QString symbol;
    QString section;
};
// The site app's ten prompts in order; the tenth ("photos") notes the evidence.
const QList<DailyDiaryPrompt> &siteDailyDiaryPrompts();
// The register dialog's nine questions: the same table without the evidence prompt.
const QList<DailyDiaryPrompt> &dailyDiaryPrompts();

// The answers by key. An entry written before the questions existed shows its details (or title)
// as the answer to the first question.
QMap<QString, QString> dailyDiaryAnswers(const ProjectActionItem &record);

// What the diary dialog starts from: report name, date and answers of the entry's last meta entry.
struct DailyDiaryDraft {
    QString reportName;
    QDate diaryDate;
    QMap<QString, QString> answers; // only keys of the prompts
    QStringList photos;
};
DailyDiaryDraft dailyDiaryDraftFor(const ProjectActionItem &record);

// The entry rewritten from an edited draft at `savedAt` (local time): title, details, raised date,
// photos and a journal whose diary meta entry is replaced by one that keeps the earlier entry's
// other keys. None when nothing is answered and there are no photos: such an entry is refused.
std::optional<ProjectActionItem> dailyDiaryEntryWithDraft(const ProjectActionItem &record, const DailyDiaryDraft &draft,
                                                          const QDateTime &savedAt);

} // namespace pellorin::records
