/*
 * Keeps the rules of the progress report sheets that work on plain values: short display texts, a
 * saved draft, and a questionnaire's answers to a pack. A draft goes out through draftDocument as
 * a JSON object and comes back through readSavedDraft as optionals, from which applySavedFlags
 * lays the flags over the choices. The questionnaire opens with questionnaireAnswersOf and closes
 * with answeredPack, which calls questionnaireSupportingReports to build the report list anew. The
 * functions share no changing state, but the JSON key names and the three report keys are spelled
 * out on both sides of their round trips and must stay the same there.
 */
#include "features/reports/domain/progress_report_sheet_rules.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "features/reports/domain/report_dates.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace pellorin::reports::progress_report_sheet_rules {

namespace {

// The value as text, trimmed; absent for null, missing or empty.
std::optional<QString> draftText(const QJsonObject &draft, const QString &key) {
    // A missing key reads as undefined, which is told apart from null here but treated alike.
    const QJsonValue value = draft.value(key);
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    // A value that is not a string is turned into text through its variant, so a score saved as
    // the number 7 reads as "7".
    const QString text = (value.isString() ? value.toString() : value.toVariant().toString()).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// Takes a real JSON boolean and nothing else: the text "true" or the number 1 gives none, and lay
// then leaves the choice as it was.
std::optional<bool> draftFlag(const QJsonObject &draft, const QString &key) {
    const QJsonValue value = draft.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Reads the key as an instant first and then takes its calendar day, so a date and a date-time go
// the same way. A value that is not a string, does not parse or gives an invalid day ends as none,
// and the rest of the draft is still read.
std::optional<QDate> draftDate(const QJsonObject &draft, const QString &key) {
    const QJsonValue value = draft.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    const std::optional<Instant> at = Instant::parse(value.toString().trimmed());
    if (!at) {
        return std::nullopt;
    }
    const QDate day = reportCalendarDay(*at);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Overwrites the flag when a value was saved, false included; an absent one leaves the flag
// untouched.
void lay(const std::optional<bool> &saved, bool &flag) {
    if (saved) {
        flag = *saved;
    }
}

} // namespace

// An optional that holds an invalid date counts as no date, so the formatter gets valid days
// alone.
QString shortDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? formatDatePattern(*date, u"dd/MM/yy") : QStringLiteral("Not set");
}

// The blank and unconfirmed names are sorted out by externalProjectTeamValue; an empty result from
// it is what turns into "Not set" here.
QString cleanProjectText(const std::optional<QString> &name) {
    const QString value = externalProjectTeamValue(name);
    return value.isEmpty() ? QStringLiteral("Not set") : value;
}

// The fallback comes back exactly as given, neither shortened nor put in capitals.
QString shortRoleLabel(const QString &title, const QString &fallback) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = title.trimmed().split(blanks, Qt::SkipEmptyParts);
    QString label;
    // Stops after two words, or sooner for a shorter title: "senior site manager" gives "SS" and
    // "architect" gives "A".
    for (qsizetype at = 0; at < words.size() && at < 2; ++at) {
        label += words.at(at).left(1).toUpper();
    }
    return label.isEmpty() ? fallback : label;
}

// The choice rests on whether a forecast is present, not on whether its date is valid; with
// neither date the result is empty.
std::optional<QDate> handoverDate(const Project &project) {
    return project.forecastHandoverDate ? project.forecastHandoverDate : project.proposedHandoverDate;
}

int weatherEntriesThisPeriod(const QList<ProjectWeatherDay> &rows, const ProgressReportPeriod &period) {
    int entries = 0;
    for (const ProjectWeatherDay &row : rows) {
        // The test adds 1 for a row inside the period and 0 otherwise. Rows are counted, not
        // distinct days, so two rows of one day add 2.
        entries += period.contains(row.day());
    }
    return entries;
}

// Both numbers are the caller's and are put in as they come: 5 and 7 read "5 of 7 report days".
QString weatherSourceNote(int entries, qint64 reportDays) {
    return QStringLiteral("%1 of %2 report days have verified weather entries. Missing days will be listed as "
                          "awaiting verified weather entry.")
        .arg(entries)
        .arg(reportDays);
}

QString reportFilePart(const QString &reference) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString part = reference.trimmed();
    // A whole run of other characters becomes one dash, so "PR 012 / Rev A" gives "PR-012-Rev-A".
    part.replace(unsafe, QStringLiteral("-"));
    // Dashes already in the reference can end up beside the new ones: "PR - 4" is "PR---4" after
    // the first replacement and "PR-4" after this one.
    part.replace(dashes, QStringLiteral("-"));
    // Edge dashes go after the replacements, since those can create them: "(A1)" is "-A1-" by now
    // and leaves as "A1".
    while (part.startsWith(QLatin1Char('-'))) {
        part.remove(0, 1);
    }
    while (part.endsWith(QLatin1Char('-'))) {
        part.chop(1);
    }
    // A reference made up wholly of replaced characters, such as "///", is a single dash before
    // the trimming and empty after it.
    return part.isEmpty() ? QStringLiteral("report") : part;
}

// Both ends belong to the period, hence 6 and not 7: an end on the 14th gives a start on the 8th.
ProgressReportPeriod weekEndingOn(const QDate &end) { return ProgressReportPeriod{end.addDays(-6), end}; }

// None means that there is no draft to restore; a readable object gives a SavedDraft even when all
// its members are absent, as for "{}".
std::optional<SavedDraft> readSavedDraft(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON with a list at its top is turned away as well, because the members below are
    // looked up by key.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject draft = document.object();
    SavedDraft saved;
    saved.lastReportEndDate = draftDate(draft, QStringLiteral("lastReportEndDate"));
    // The older key is used when "issueStatus" is missing or null. An "issueStatus" that is
    // present but blank still wins, and the status is then absent even if "revision" holds a text.
    const QJsonValue status = draft.value(QStringLiteral("issueStatus"));
    saved.issueStatus = draftText(draft, status.isNull() || status.isUndefined() ? QStringLiteral("revision")
                                                                                 : QStringLiteral("issueStatus"));
    saved.preparedBy = draftText(draft, QStringLiteral("preparedBy"));
    // draftDocument writes a blank text as an empty string, which reads back as absent, so a
    // cleared text and one that was not saved look the same to the caller.
    saved.clientName = draftText(draft, QStringLiteral("clientName"));
    saved.healthSafetyScore = draftText(draft, QStringLiteral("healthSafetyScore"));
    saved.additionalProjectNotes = draftText(draft, QStringLiteral("additionalProjectNotes"));
    saved.includeProgramme = draftFlag(draft, QStringLiteral("includeProgramme"));
    saved.includeProgrammeChanges = draftFlag(draft, QStringLiteral("includeProgrammeChanges"));
    saved.includeWeather = draftFlag(draft, QStringLiteral("includeWeather"));
    saved.includeVariations = draftFlag(draft, QStringLiteral("includeVariations"));
    saved.includeRfis = draftFlag(draft, QStringLiteral("includeRfis"));
    saved.includeActions = draftFlag(draft, QStringLiteral("includeActions"));
    saved.includeSiteNotes = draftFlag(draft, QStringLiteral("includeSiteNotes"));
    saved.includePhotos = draftFlag(draft, QStringLiteral("includePhotos"));
    saved.programmePdfSuppliedSeparately = draftFlag(draft, QStringLiteral("programmePdfSuppliedSeparately"));
    saved.siteNotesReportSuppliedSeparately = draftFlag(draft, QStringLiteral("siteNotesReportSuppliedSeparately"));
    saved.photoLogSuppliedSeparately = draftFlag(draft, QStringLiteral("photoLogSuppliedSeparately"));
    return saved;
}

// Call it on choices that already hold their defaults, since a flag the draft lacks keeps the
// value it finds there. A new flag needs its line here as well as in readSavedDraft and
// draftDocument.
void applySavedFlags(const SavedDraft &draft, ProgressReportChoices &choices) {
    lay(draft.includeProgramme, choices.includeProgramme);
    lay(draft.includeProgrammeChanges, choices.includeProgrammeChanges);
    lay(draft.includeWeather, choices.includeWeather);
    lay(draft.includeVariations, choices.includeVariations);
    lay(draft.includeRfis, choices.includeRfis);
    lay(draft.includeActions, choices.includeActions);
    lay(draft.includeSiteNotes, choices.includeSiteNotes);
    lay(draft.includePhotos, choices.includePhotos);
    lay(draft.programmePdfSuppliedSeparately, choices.programmePdfSuppliedSeparately);
    lay(draft.siteNotesReportSuppliedSeparately, choices.siteNotesReportSuppliedSeparately);
    lay(draft.photoLogSuppliedSeparately, choices.photoLogSuppliedSeparately);
}

// The order of the inserts has no effect on the document, because QJsonObject keeps its keys
// sorted.
QJsonObject draftDocument(const ProgressReportChoices &choices, const QString &defaultPreparedBy,
                          const std::optional<QDate> &lastReportEndDate, const QDateTime &savedAt) {
    QJsonObject draft;
    // Without a valid date the key is left out altogether, and draftDate reads that as none.
    if (lastReportEndDate && lastReportEndDate->isValid()) {
        // Midnight is added as plain text with no zone, so 14 March 2025 is stored as
        // "2025-03-14T00:00:00.000".
        draft.insert(QStringLiteral("lastReportEndDate"),
                     lastReportEndDate->toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"));
    }
    const QString status = choices.issueStatus.trimmed();
    draft.insert(QStringLiteral("issueStatus"), status.isEmpty() ? QStringLiteral("Draft") : status);
    const QString preparedBy = choices.preparedBy.trimmed();
    // A blank name is replaced by the default before saving, so the draft names the default
    // preparer rather than nobody.
    draft.insert(QStringLiteral("preparedBy"), preparedBy.isEmpty() ? defaultPreparedBy : preparedBy);
    draft.insert(QStringLiteral("clientName"), choices.clientName.trimmed());
    draft.insert(QStringLiteral("healthSafetyScore"), choices.healthSafetyScore.trimmed());
    draft.insert(QStringLiteral("additionalProjectNotes"), choices.additionalProjectNotes.trimmed());
    draft.insert(QStringLiteral("includeProgramme"), choices.includeProgramme);
    draft.insert(QStringLiteral("includeProgrammeChanges"), choices.includeProgrammeChanges);
    draft.insert(QStringLiteral("includeWeather"), choices.includeWeather);
    // Written as a constant: no choice stands behind this key, and readSavedDraft does not read
    // it.
    draft.insert(QStringLiteral("includeCommercial"), false);
    draft.insert(QStringLiteral("includeVariations"), choices.includeVariations);
    draft.insert(QStringLiteral("includeRfis"), choices.includeRfis);
    draft.insert(QStringLiteral("includeActions"), choices.includeActions);
    draft.insert(QStringLiteral("includeSiteNotes"), choices.includeSiteNotes);
    draft.insert(QStringLiteral("includePhotos"), choices.includePhotos);
    draft.insert(QStringLiteral("programmePdfSuppliedSeparately"), choices.programmePdfSuppliedSeparately);
    draft.insert(QStringLiteral("siteNotesReportSuppliedSeparately"), choices.siteNotesReportSuppliedSeparately);
    draft.insert(QStringLiteral("photoLogSuppliedSeparately"), choices.photoLogSuppliedSeparately);
    // Converted to UTC first, so the text ends in "Z" and stamps made in different zones can be
    // compared.
    draft.insert(QStringLiteral("savedAt"), savedAt.toUTC().toString(Qt::ISODateWithMs));
    return draft;
}

QuestionnaireAnswers questionnaireAnswersOf(const ProgressReportPack &pack) {
    QuestionnaireAnswers answers;
    answers.choices.period.start = pack.reportStartDate;
    answers.choices.period.end = pack.reportEndDate;
    answers.choices.reportReference = pack.reportReference;
    // The pack calls it revision and the choices call it issue status; answeredPack carries it
    // back the other way.
    answers.choices.issueStatus = pack.revision;
    answers.choices.preparedBy = pack.preparedBy;
    answers.choices.clientName = pack.clientName;
    // An absent text opens as an empty field. After answeredPack it is present but empty, so
    // absence does not survive the round trip.
    answers.choices.healthSafetyScore = pack.healthSafetyScore.value_or(QString());
    answers.choices.siteVisitDates = pack.siteVisitDates.value_or(QString());
    answers.choices.additionalProjectNotes = pack.additionalProjectNotes.value_or(QString());
    answers.summary = pack.summary;
    answers.choices.includeProgramme = pack.includeProgramme;
    answers.choices.includeProgrammeChanges = pack.includeProgrammeChanges;
    answers.choices.includeWeather = pack.includeWeather;
    answers.choices.includeVariations = pack.includeVariations;
    answers.choices.includeRfis = pack.includeRfis;
    answers.choices.includeActions = pack.includeActions;
    answers.choices.includeSiteNotes = pack.includeSiteNotes;
    answers.choices.includePhotos = pack.includePhotos;
    // Each flag is joined with its earlier value, so a later report of another kind cannot clear
    // it. A report with some other key sets no flag and therefore drops out when answeredPack
    // builds the list again.
    for (const ProgressReportSupportingReport &report : pack.supportingReports) {
        answers.choices.programmePdfSuppliedSeparately =
            answers.choices.programmePdfSuppliedSeparately || report.reportKey == u"programme_pdf";
        answers.choices.siteNotesReportSuppliedSeparately =
            answers.choices.siteNotesReportSuppliedSeparately || report.reportKey == u"site_meeting_notes";
        answers.choices.photoLogSuppliedSeparately =
            answers.choices.photoLogSuppliedSeparately || report.reportKey == u"photo_log";
    }
    return answers;
}

// The keys given here are the ones questionnaireAnswersOf looks for; change them in both places,
// or a chosen report comes back unticked. The order is fixed as programme, site notes, photo log.
QList<ProgressReportSupportingReport> questionnaireSupportingReports(const QuestionnaireAnswers &answers) {
    // One text serves all three references: an end date of 14 March 2025 gives "Programme -
    // 14/03/25".
    const QString day = formatDatePattern(answers.choices.period.end, u"dd/MM/yy");
    QList<ProgressReportSupportingReport> reports;
    if (answers.choices.programmePdfSuppliedSeparately) {
        reports.append({QStringLiteral("Programme PDF Report"), QStringLiteral("programme_pdf"),
                        answers.choices.period.end, QStringLiteral("Programme - ") + day, std::nullopt});
    }
    if (answers.choices.siteNotesReportSuppliedSeparately) {
        reports.append({QStringLiteral("Site Notes / Action Report"), QStringLiteral("site_meeting_notes"),
                        answers.choices.period.end, QStringLiteral("Site Notes - ") + day, std::nullopt});
    }
    if (answers.choices.photoLogSuppliedSeparately) {
        reports.append({QStringLiteral("Photo Log Report"), QStringLiteral("photo_log"), answers.choices.period.end,
                        QStringLiteral("Photo Log - ") + day, std::nullopt});
    }
    return reports;
}

ProgressReportPack answeredPack(const ProgressReportPack &pack, const QuestionnaireAnswers &answers,
                                const QDateTime &now) {
    // Starting from a copy keeps whatever the questionnaire does not ask about; the pack passed in
    // stays unchanged.
    ProgressReportPack answered = pack;
    answered.reportStartDate = answers.choices.period.start;
    answered.reportEndDate = answers.choices.period.end;
    answered.reportDate = now;
    const QString reference = answers.choices.reportReference.trimmed();
    answered.reportReference = reference.isEmpty() ? QStringLiteral("Progress Report") : reference;
    const QString status = answers.choices.issueStatus.trimmed();
    answered.revision = status.isEmpty() ? QStringLiteral("Draft") : status;
    // A blank name stays blank here, whereas draftDocument puts its default in that place.
    answered.preparedBy = answers.choices.preparedBy.trimmed();
    answered.clientName = answers.choices.clientName.trimmed();
    answered.healthSafetyScore = answers.choices.healthSafetyScore.trimmed();
    answered.siteVisitDates = answers.choices.siteVisitDates.trimmed();
    answered.additionalProjectNotes = answers.choices.additionalProjectNotes.trimmed();
    answered.summary = answers.summary.trimmed();
    answered.includeProgramme = answers.choices.includeProgramme;
    answered.includeProgrammeChanges = answers.choices.includeProgrammeChanges;
    answered.includeWeather = answers.choices.includeWeather;
    answered.includeVariations = answers.choices.includeVariations;
    answered.includeRfis = answers.choices.includeRfis;
    answered.includeActions = answers.choices.includeActions;
    answered.includeSiteNotes = answers.choices.includeSiteNotes;
    answered.includePhotos = answers.choices.includePhotos;
    // Replaces the copied list instead of adding to it, so answering twice does not double the
    // reports.
    answered.supportingReports = questionnaireSupportingReports(answers);
    return answered;
}

} // namespace pellorin::reports::progress_report_sheet_rules
