#pragma once

#include "features/reports/domain/progress_report_content.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::reports::progress_report_sheet_rules {

// The rules of the progress report sheets that need no widget: the panels' texts, the draft
// document the desktop sheet keeps per project, and the issued file's name.

// "dd/MM/yy", or "Not set" without a date.
QString shortDate(const std::optional<QDate> &date);
// A team member's name as the context chips show it: "Not set" for a blank or unconfirmed one.
QString cleanProjectText(const std::optional<QString> &name);
// The initials of the first two words of a role title ("Project Manager" gives "PM"); the fallback
// for a blank title.
QString shortRoleLabel(const QString &title, const QString &fallback);
// The forecast hand-over date, else the proposed one.
std::optional<QDate> handoverDate(const Project &project);
// The weather rows whose day lies within the period.
int weatherEntriesThisPeriod(const QList<ProjectWeatherDay> &rows, const ProgressReportPeriod &period);
QString weatherSourceNote(int entries, qint64 reportDays);
// The reference made safe for a file name: runs of anything but ASCII letters, digits, ".", "_"
// and "-" become one "-", edge dashes go; "report" when nothing is left.
QString reportFilePart(const QString &reference);
// The seven days ending on `end`.
ProgressReportPeriod weekEndingOn(const QDate &end);

// What a saved draft restores; a value missing or of the wrong kind is absent.
struct SavedDraft {
    std::optional<QDate> lastReportEndDate;
    std::optional<QString> issueStatus; // "issueStatus", else the older "revision"
    std::optional<QString> preparedBy;
    std::optional<QString> clientName;
    std::optional<QString> healthSafetyScore;
    std::optional<QString> additionalProjectNotes;
    std::optional<bool> includeProgramme;
    std::optional<bool> includeProgrammeChanges;
    std::optional<bool> includeWeather;
    std::optional<bool> includeVariations;
    std::optional<bool> includeRfis;
    std::optional<bool> includeActions;
    std::optional<bool> includeSiteNotes;
    std::optional<bool> includePhotos;
    std::optional<bool> programmePdfSuppliedSeparately;
    std::optional<bool> siteNotesReportSuppliedSeparately;
    std::optional<bool> photoLogSuppliedSeparately;
};

// None for a missing, blank, broken or non-object text. Texts are trimmed and an empty one is
// absent; the last report end date is the calendar day of any ISO date or date-time.
std::optional<SavedDraft> readSavedDraft(const std::optional<QString> &text);
// The flags of `draft` laid over `choices` (texts are the caller's: their fallbacks differ).
void applySavedFlags(const SavedDraft &draft, ProgressReportChoices &choices);
// The draft document of the choices. The reference, period, visit dates and summary are not kept.
QJsonObject draftDocument(const ProgressReportChoices &choices, const QString &defaultPreparedBy,
                          const std::optional<QDate> &lastReportEndDate, const QDateTime &savedAt);

// What the site app's questionnaire answers for a pack.
struct QuestionnaireAnswers {
    ProgressReportChoices choices; // the period, the texts and the chips
    QString summary;
};
// The questionnaire's opening answers: the pack's own, the supplied flags from its reports.
QuestionnaireAnswers questionnaireAnswersOf(const ProgressReportPack &pack);
// The chosen supporting reports, each dated the end date with its reference and no note.
QList<ProgressReportSupportingReport> questionnaireSupportingReports(const QuestionnaireAnswers &answers);
// A copy of `pack` with the answers: trimmed texts ("Progress Report" and "Draft" for a blank
// reference and status), the period, the flags, exactly the chosen supporting reports, made at `now`.
ProgressReportPack answeredPack(const ProgressReportPack &pack, const QuestionnaireAnswers &answers,
                                const QDateTime &now);

} // namespace pellorin::reports::progress_report_sheet_rules
