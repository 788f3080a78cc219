/*
 * Turns a project's records into the content of a client progress report, and decides which
 * reports can be offered, preselected and shared alongside it. Small classifiers and converters
 * come first; fullProgressReportPack runs the records through them, fills the pack list by list
 * and derives the flags and summary from those lists at the end. The option functions describe
 * each report on offer by key, title and file name, and the default selection and the sharing rule
 * work on those keys. Nothing here keeps state between calls: the functions read what they are
 * given and return new values, so the order of steps matters only inside each function.
 */
#include "features/site/domain/report_pack.h"

#include "model/records/domain/programme_snapshots.h"

#include "core/errors/app_error.h"
#include "core/values/date_forms.h"
#include "model/commercial/domain/variation_statuses.h"
#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_progress.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_values.h"

#include <QCborArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace pellorin::site {

namespace {

QString packLowerTrimmed(const QString &text) { return text.trimmed().toLower(); }

// The two wordings carry their own leading space, because the number is joined straight onto them.
// Only exactly 1 takes the singular, so zero reads "0 site records".
QString packCountText(qint64 count, const QString &one, const QString &many) {
    return QString::number(count) + (count == 1 ? one : many);
}

// Joins only the parts that have content, for example "Linked activity: Roof. 3 delay days noted.
// Risk: Client". The result is empty when there are none, and progressTextItemFromRecord then
// leaves the programme risk unset.
QString programmeRiskText(const ProjectActionItem &record) {
    QStringList parts;
    if (const std::optional<QString> activity = text(record.linkedProgrammeActivity)) {
        parts.append(QStringLiteral("Linked activity: ") + *activity);
    }
    if (record.delayDaysClaimed > 0) {
        parts.append(
            packCountText(record.delayDaysClaimed, QStringLiteral(" delay day"), QStringLiteral(" delay days")) +
            QStringLiteral(" noted"));
    }
    if (!record.riskAllocation.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Risk: ") + record.riskAllocation.trimmed());
    }
    return parts.join(QStringLiteral(". "));
}

// Decides which of the visit's records become site note lines. The category is compared trimmed
// and in lower case, while the tag has to match exactly as written. Variations and health and
// safety records pass too, so they appear among the notes as well as in their own sections.
bool isSiteNoteLine(const ProjectActionItem &record) {
    const QString category = packLowerTrimmed(record.category);
    return category == QLatin1String("site note") || category == QLatin1String("daily site diary") ||
           category == QLatin1String("h&s") || category == QLatin1String("variation") ||
           record.tags.contains(QStringLiteral("daily-site-diary"));
}

// Narrower than isSiteNoteLine: whatever passes here passes there as well, so diary entries added
// to the visit's records are sure to reach the notes.
bool isDiaryEntry(const ProjectActionItem &record) {
    return packLowerTrimmed(record.category) == QLatin1String("daily site diary") ||
           record.tags.contains(QStringLiteral("daily-site-diary"));
}

// Unlike progressTextItemFromRecord, this sets no status, due date or programme risk, and its
// owner combines person and company instead of the company alone.
reports::ProgressReportTextItem earlyWarningLine(const ProjectActionItem &record) {
    reports::ProgressReportTextItem line;
    line.title = record.title;
    line.reference = record.displayReference();
    line.owner = progressRecordOwner(record);
    line.date = record.raisedAt.toDateTime();
    line.notes = progressRecordNotes(record);
    return line;
}

// One score is shown as it is, several as a rounded mean marked as an average. Scores of 80 and 85
// have the mean 82.5, and std::round takes halves away from zero, giving "83% average". The early
// return for an empty list also keeps the division below from having a zero divisor.
QString healthSafetyScoreText(const QList<qint64> &scores) {
    if (scores.isEmpty()) {
        return QString();
    }
    if (scores.size() == 1) {
        return QString::number(scores.first()) + QStringLiteral("%");
    }
    double sum = 0;
    for (const qint64 score : scores) {
        sum += double(score);
    }
    return QString::number(qint64(std::round(sum / double(scores.size())))) + QStringLiteral("% average");
}

} // namespace

// Both end days count in full, from midnight on the first to the last millisecond of the last. A
// missing or invalid time is never inside, so callers can pass optional timestamps unchecked.
bool ReportPackPeriod::contains(const std::optional<Instant> &time) const {
    if (!time || !time->isValid()) {
        return false;
    }
    const QDateTime at = time->toDateTime();
    return at >= QDateTime(start, QTime(0, 0)) && at <= QDateTime(end, QTime(23, 59, 59, 999));
}

// An explicit date wins over its default. The end falls back to the day the visit was raised, and
// the start is counted from the end actually used: an end of the 14th gives a start on the 8th,
// seven days with both ends included.
ReportPackPeriod reportPackPeriod(const ProjectActionItem &visit, const std::optional<QDate> &start,
                                  const std::optional<QDate> &end) {
    ReportPackPeriod period;
    period.end = end.value_or(visit.raisedAt.calendarDate());
    // Calendar days, not 6 × 24 hours: in the week the clocks go back that would
    // reach into the evening of the seventh day before and make the period eight
    // days long.
    period.start = start.value_or(period.end.addDays(-6));
    return period;
}

// Either the category or the reference prefix is enough, so a record filed under another category
// with the reference "RFI-012" still counts.
bool progressIsRfi(const ProjectActionItem &record) {
    return packLowerTrimmed(record.category) == QLatin1String("rfi") ||
           packLowerTrimmed(record.displayReference()).startsWith(QLatin1String("rfi"));
}

// Same rule as for RFIs, with "act" as the prefix. The two tests don't exclude each other: a
// record in category "rfi" whose reference begins with "ACT" passes both.
bool progressIsAction(const ProjectActionItem &record) {
    return packLowerTrimmed(record.category) == QLatin1String("action") ||
           packLowerTrimmed(record.displayReference()).startsWith(QLatin1String("act"));
}

// Searches the record's text fields and tags as one lower-case string, so wording in the title
// alone is enough. The details are not searched. Phrases are listed with spaces and with hyphens
// because tags may use either form.
bool progressIsEarlyWarning(const ProjectActionItem &record) {
    QStringList parts{record.category};
    if (record.reference) {
        parts.append(*record.reference);
    }
    parts.append(record.title);
    parts.append(record.source);
    parts.append(record.tags);
    const QString joined = parts.join(QLatin1Char(' ')).toLower();
    for (const char *phrase :
         {"early warning", "potential event", "potential-event", "potential-contract-event", "early-warning"}) {
        if (joined.contains(QLatin1String(phrase))) {
            return true;
        }
    }
    // Last resort for records whose text has none of the phrases but whose reference begins with
    // "EW".
    return record.displayReference().toLower().startsWith(QLatin1String("ew"));
}

// Gives "name / company", leaving out blank values. When both hold the same text it is shown once,
// and with neither the result is empty.
QString progressRecordOwner(const ProjectActionItem &record) {
    QStringList parts;
    for (const std::optional<QString> &value : {record.ownerName, record.ownerCompany}) {
        const std::optional<QString> trimmed = text(value);
        if (trimmed && !parts.contains(*trimmed)) {
            parts.append(*trimmed);
        }
    }
    return parts.join(QStringLiteral(" / "));
}

// Puts each filled field on its own line, in a fixed order. Trimming is used only to test for
// blank fields; the text itself goes in unchanged. The client status shows up only next to a
// comment, so a bare status adds no line. Without any line the result is nullopt, not an empty
// string.
std::optional<QString> progressRecordNotes(const ProjectActionItem &record) {
    QStringList lines;
    if (record.details && !record.details->trimmed().isEmpty()) {
        lines.append(*record.details);
    }
    if (record.evidenceNote && !record.evidenceNote->trimmed().isEmpty()) {
        lines.append(QStringLiteral("Evidence: ") + *record.evidenceNote);
    }
    if (record.clientComment && !record.clientComment->trimmed().isEmpty()) {
        lines.append(QStringLiteral("Client response (") + record.clientStatus + QStringLiteral("): ") +
                     *record.clientComment);
    }
    if (record.clientResponder && !record.clientResponder->trimmed().isEmpty()) {
        lines.append(QStringLiteral("Responded by ") + *record.clientResponder);
    }
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    return lines.join(QLatin1Char('\n'));
}

// Common conversion for site notes, RFIs and actions. Optional fields stay unset when the record
// has no usable value, so an invalid raised time doesn't end up as a date on the line.
reports::ProgressReportTextItem progressTextItemFromRecord(const ProjectActionItem &record) {
    reports::ProgressReportTextItem line;
    line.title = record.title;
    line.reference = record.displayReference();
    line.status = record.status;
    line.owner = record.ownerCompany;
    if (record.raisedAt.isValid()) {
        line.date = record.raisedAt.toDateTime();
    }
    if (record.dueAt) {
        line.dueDate = record.dueAt->calendarDate();
    }
    line.notes = progressRecordNotes(record);
    const QString risk = programmeRiskText(record);
    if (!risk.isEmpty()) {
        line.programmeRisk = risk;
    }
    return line;
}

QString normalisedVariationStatus(const QString &status) { return normaliseVariationStatus(status); }

// Splits one signed cost into separate add and omit amounts, both stored as positive numbers. A
// cost of -250 gives a submitted omit of 250 and an add of 0; the approved omit is 250 once
// approved and 0 while pending or rejected.
VariationLog progressVariation(const Project &project, const ProjectActionItem &record) {
    // The client's answer takes precedence over the record's own status, which is used only while
    // the client status is blank.
    const QString statusText = record.clientStatus.trimmed().isEmpty() ? record.status : record.clientStatus;
    const QString answer = normaliseVariationStatus(statusText);
    const double cost = record.costImpact.toDouble();
    const bool approved = answer == variation_status::approved;
    const double approvedAmount = approved ? cost : 0;
    VariationLog line;
    line.projectId = project.id;
    line.title = record.title;
    line.reference = record.reference;
    line.description = record.details;
    line.sourceReference = record.linkedCommercialReference;
    // Any normalised status other than approved or rejected counts as pending, so an unfamiliar
    // one never yields approved amounts.
    line.approvalStatus = approved                               ? VariationApprovalStatus::approved
                          : answer == variation_status::rejected ? VariationApprovalStatus::rejected
                                                                 : VariationApprovalStatus::pending;
    if (record.raisedAt.isValid()) {
        line.submittedDate = record.raisedAt.toDateTime();
    }
    line.submittedAddValue = cost >= 0 ? cost : 0;
    line.submittedOmitValue = cost < 0 ? std::abs(cost) : 0;
    line.approvedAddValue = cost >= 0 ? approvedAmount : 0;
    line.approvedOmitValue = cost < 0 ? std::abs(approvedAmount) : 0;
    // These three fields depend only on there being a response time, not on the answer, so a
    // rejected variation carries them too.
    if (record.clientRespondedAt) {
        line.approvalDate = record.clientRespondedAt->toDateTime();
        line.approvalReceivedAt = line.approvalDate;
        line.approvalMethod = QStringLiteral("Mobile review");
    }
    line.approvedBy = record.clientResponder;
    line.approvalEvidenceNote = record.evidenceNote;
    line.comments = record.clientComment;
    return line;
}

// Looks among the records for the one whose snapshot belongs to this report, and reads the visit
// itself when the search finds none.
QList<ProgrammeTask> savedProgrammeRowsOfVisit(const Project &project, const ProjectActionItem &visit,
                                               const QList<ProjectActionItem> &records) {
    const std::optional<ProjectActionItem> source = programmeSnapshotSourceForReport(visit, records);
    return programmeTasksFromSnapshot(project, source ? source : std::optional<ProjectActionItem>(visit));
}

// Writes the summary purely from what is already in the pack. The programme tasks, the lists and
// the report end date must therefore be filled first, or the counts and percentages would describe
// a half-built pack.
QString progressReportSummary(const reports::ProgressReportPack &pack, const ProjectActionItem &visit) {
    const ProgrammeProgressPosition position =
        programmeProgressPosition(pack.programmeTasks, pack.reportEndDate.startOfDay());
    QStringList sentences;
    sentences.append(QStringLiteral("The programme position is ") + QString::number(position.actual) +
                     QStringLiteral("% actual against ") + QString::number(position.planned) +
                     QStringLiteral("% planned."));
    const std::optional<qint64> week = siteReportWeekNumber(visit);
    sentences.append(
        packCountText(pack.siteNoteItems.size(), QStringLiteral(" site record"), QStringLiteral(" site records")) +
        QStringLiteral(" and ") +
        packCountText(pack.progressPhotos.size(), QStringLiteral(" progress photo"),
                      QStringLiteral(" progress photos")) +
        QStringLiteral(" were captured for ") +
        (week ? QStringLiteral("Week ") + QString::number(*week) : QStringLiteral("this reporting period")) +
        QStringLiteral("."));
    // RFIs and actions are counted together as one figure. Completed lines can be in these lists,
    // because records closed during the period are kept, so each line has to be tested here.
    qint64 open = 0;
    for (const QList<reports::ProgressReportTextItem> *lines : {&pack.rfiItems, &pack.actionItems}) {
        open += std::count_if(lines->cbegin(), lines->cend(),
                              [](const reports::ProgressReportTextItem &line) { return !line.isComplete(); });
    }
    sentences.append(open > 0 ? packCountText(open, QStringLiteral(" open RFI/action item remains"),
                                              QStringLiteral(" open RFI/action items remain")) +
                                    QStringLiteral(" for review.")
                              : QStringLiteral("No open RFIs or actions are recorded for client review."));
    // Variations and potential events get a sentence only when there are some, whereas the RFI and
    // action sentence is always written, with its own wording for none. No amounts are quoted.
    if (!pack.variations.isEmpty()) {
        sentences.append(packCountText(pack.variations.size(), QStringLiteral(" outstanding variation is"),
                                       QStringLiteral(" outstanding variations are")) +
                         QStringLiteral(" listed for review. Refer to the separate Financial "
                                        "Statement for values and "
                                        "approval."));
    }
    if (!pack.earlyWarningItems.isEmpty()) {
        sentences.append(packCountText(pack.earlyWarningItems.size(), QStringLiteral(" potential event is"),
                                       QStringLiteral(" potential events are")) +
                         QStringLiteral(" currently recorded."));
    }
    return sentences.join(QLatin1Char(' '));
}

// Assembles the whole report. The period is settled first because nearly every selection below
// tests against it; the include flags and the summary come last because they read the finished
// lists.
reports::ProgressReportPack fullProgressReportPack(const FullProgressReportInputs &in) {
    const ReportPackPeriod period = reportPackPeriod(in.visit, in.reportStartDate, in.reportEndDate);
    reports::ProgressReportPack pack;
    pack.project = in.project;
    pack.programmeTasks = in.programmeRows;
    for (const ProgrammeMovement &movement : programmeMovementsFromStateJson(in.programmeStateJson)) {
        if (movement.changedWithin(period.start, period.end)) {
            pack.programmeMovements.append(movement);
        }
    }

    // Starts from the visit's own items and then adds diary entries raised in the period that are
    // not among them. The ids are collected before the second loop so that no entry already
    // present is added twice, and the visit record itself is left out.
    QList<ProjectActionItem> visitRecords = siteReportItems(in.records, in.visit);
    QSet<QString> visitIds;
    for (const ProjectActionItem &record : visitRecords) {
        visitIds.insert(record.id);
    }
    for (const ProjectActionItem &record : in.records) {
        if (!visitIds.contains(record.id) && record.id != in.visit.id && isDiaryEntry(record) &&
            period.contains(record.raisedAt)) {
            visitRecords.append(record);
        }
    }

    QList<ProjectActionItem> noteRecords;
    std::copy_if(visitRecords.cbegin(), visitRecords.cend(), std::back_inserter(noteRecords), isSiteNoteLine);
    const QDateTime undated(QDate(1900, 1, 1), QTime(0, 0));
    const auto raisedOf = [&](const ProjectActionItem &record) {
        return record.raisedAt.isValid() ? record.raisedAt.toDateTime() : undated;
    };
    std::stable_sort(noteRecords.begin(), noteRecords.end(),
                     [&](const ProjectActionItem &a, const ProjectActionItem &b) { return raisedOf(a) < raisedOf(b); });
    for (const ProjectActionItem &record : noteRecords) {
        pack.siteNoteItems.append(progressTextItemFromRecord(record));
    }

    // Looks at all the records, not just the visit's. An open record is kept however old it is; a
    // closed one only if it was updated or answered by the client within the period, so an RFI
    // closed this week is still reported once more.
    for (const ProjectActionItem &record : in.records) {
        const bool recent =
            !record.isClosed() || period.contains(record.updatedAt) || period.contains(record.clientRespondedAt);
        if (!recent) {
            continue;
        }
        // Three separate tests, not an else-if chain, so one record may appear in several lists.
        // An action tagged "early warning" gives both an action line and an early warning line.
        if (progressIsRfi(record)) {
            pack.rfiItems.append(progressTextItemFromRecord(record));
        }
        if (progressIsAction(record)) {
            pack.actionItems.append(progressTextItemFromRecord(record));
        }
        if (progressIsEarlyWarning(record)) {
            pack.earlyWarningItems.append(earlyWarningLine(record));
        }
    }

    // Here the raised date decides for closed variations, not the update or response time as in
    // the loop above. Open ones are listed whatever their age.
    for (const ProjectActionItem &record : in.records) {
        if (packLowerTrimmed(record.category) == QLatin1String("variation") &&
            (period.contains(record.raisedAt) || !record.isClosed())) {
            pack.variations.append(progressVariation(in.project, record));
        }
    }

    // Uses the visit's records, including the diary entries added above, rather than every record.
    // An entry without a score is still listed but doesn't enter the average. With a score the
    // text reads like "Weekly check - All clear - Score: 90%".
    QList<qint64> scores;
    for (const ProjectActionItem &record : visitRecords) {
        if (packLowerTrimmed(record.category) != QLatin1String("h&s")) {
            continue;
        }
        QStringList parts{record.title};
        if (const std::optional<QString> details = text(record.details)) {
            parts.append(*details);
        }
        if (const std::optional<qint64> score = records::healthSafetyScore(record)) {
            scores.append(*score);
            parts.append(QStringLiteral("Score: ") + QString::number(*score) + QStringLiteral("%"));
        }
        reports::ProgressReportHealthSafetyEntry entry;
        if (record.raisedAt.isValid()) {
            entry.date = record.raisedAt.calendarDate();
        }
        entry.text = parts.join(QStringLiteral(" - "));
        pack.healthSafetyEntries.append(entry);
    }
    // With no scored entry the field stays unset, which keeps "no score" distinct from a score of
    // 0%.
    if (!scores.isEmpty()) {
        pack.healthSafetyScore = healthSafetyScoreText(scores);
    }

    // A photo whose image bytes can't be obtained is skipped, so the photo count in the summary
    // and the include flag cover only pictures that are really in the pack.
    for (const PhotoLogEntry &entry : in.photos) {
        const std::optional<QByteArray> bytes = bytesFromImageSource(entry.photo);
        if (!bytes) {
            continue;
        }
        reports::ProgressReportPhoto photo;
        photo.takenAt = entry.record.raisedAt.toDateTime();
        photo.caption = entry.record.title;
        photo.activity = entry.record.category;
        photo.bytes = *bytes;
        pack.progressPhotos.append(photo);
    }

    const QString endText = formatDateShortNumeric(period.end);
    // One row per report that can accompany this one: the option key to look for, the title, the
    // report key and the start of the reference. The rows are filled by position, so a reordered
    // field needs reordered rows. The progress report has no row, as it is the report being built.
    struct Supporting {
        const char *key;
        const char *title;
        const char *reportKey;
        const char *reference;
    };
    for (const Supporting &report :
         {Supporting{programmeOptionKey, "Programme PDF Report", "programme_pdf", "Programme - "},
          Supporting{siteNotesOptionKey, "Site Notes / Action Report", "site_meeting_notes", "Site Notes - "},
          Supporting{photoLogOptionKey, "Photo Log Report", "photo_log", "Photo Log - "}}) {
        if (in.selectedKeys.contains(QLatin1String(report.key))) {
            pack.supportingReports.append({QString::fromUtf8(report.title), QString::fromUtf8(report.reportKey),
                                           period.end, QString::fromUtf8(report.reference) + endText, std::nullopt});
        }
    }

    pack.reportStartDate = period.start;
    pack.reportEndDate = period.end;
    pack.reportDate = in.generatedAt;
    pack.projectStartDate = in.project.projectStartDate;
    pack.reportReference = QStringLiteral("PR - ") + formatDateNumericFull(period.end);
    pack.revision = QStringLiteral("Draft");
    // Falls back step by step: whoever raised the visit, then the project manager, then the
    // company. Only a missing value moves on to the next step; one that is present but empty is
    // used as it is.
    pack.preparedBy =
        in.visit.raisedBy ? *in.visit.raisedBy : in.project.projectManagerName.value_or(in.defaults.companyName);
    pack.clientName = in.visit.ownerCompany ? *in.visit.ownerCompany : in.project.clientName.value_or(QString());
    pack.companyName = in.defaults.companyName;
    pack.projectManagerTitle = in.defaults.projectManagerTitle;
    pack.siteManagerTitle = in.defaults.siteManagerTitle;
    pack.companyLogo = in.defaults.companyLogoBytes();
    // A progress draft is not treated as a site visit, so its raised date isn't given as a visit
    // date.
    if (in.visit.category != QLatin1String(progressDraftCategory)) {
        pack.siteVisitDates = formatDateNumericFull(in.visit.raisedAt.calendarDate());
    }
    pack.additionalProjectNotes = in.visit.details;
    // Programme, changes, variations and photos are switched on by their content, so an empty list
    // leaves its section out. RFIs, actions and site notes are included even when empty, and
    // weather is never included here.
    pack.includeProgramme = !pack.programmeTasks.isEmpty();
    pack.includeProgrammeChanges = !pack.programmeMovements.isEmpty();
    pack.includeWeather = false;
    pack.includeVariations = !pack.variations.isEmpty();
    pack.includeRfis = true;
    pack.includeActions = true;
    pack.includeSiteNotes = true;
    pack.includePhotos = !pack.progressPhotos.isEmpty();
    // Has to stay after the lists and the report end date are set, since the summary reads all of
    // them from the pack.
    pack.summary = progressReportSummary(pack, in.visit);
    return pack;
}

// ---- options
// -------------------------------------------------------------------------------------

bool ReportPackUpdateWindow::contains(const std::optional<Instant> &time) const {
    // The upper limit is inclusive and the lower one exclusive. Something made at the very moment
    // of the previous visit belongs to that visit and isn't offered again. Without a previous
    // visit there is no lower limit.
    if (!time || !time->isValid() || time->toDateTime() > end) {
        return false;
    }
    return !previousVisit || *time > *previousVisit;
}

// The window runs to the end of the visit's day rather than to its raised time, so a PDF made that
// same evening still belongs to the visit.
ReportPackUpdateWindow reportPackUpdateWindow(const QList<ProjectActionItem> &records, const ProjectActionItem &visit) {
    return {previousSiteReportDate(records, visit), QDateTime(visit.raisedAt.calendarDate(), QTime(23, 59, 59, 999))};
}

// The four entries are always returned, in this order. Programme and photo log stay in the list
// when there is nothing to show, with a subtitle that says so and the first of their two flags
// false, which keeps them out of the default selection.
QList<ReportPackOptionInfo> fixedReportPackOptions(const Project &project, const ProjectActionItem &visit,
                                                   bool programmeHasRows, int photoCount) {
    const auto fileName = [&](const char *title) {
        return clientReportFileName(project, visit, QString::fromUtf8(title));
    };
    return {
        {QString::fromUtf8(programmeOptionKey), QStringLiteral("Adjusted programme"),
         programmeHasRows ? QStringLiteral("Programme at this visit")
                          : QStringLiteral("No saved programme snapshot for this visit"),
         fileName("Adjusted Programme"), programmeHasRows, false},
        {QString::fromUtf8(siteNotesOptionKey), QStringLiteral("Site Meeting Notes"),
         QStringLiteral("Meeting notes and carried-forward actions"), fileName("Site Meeting Notes"), true, false},
        {QString::fromUtf8(photoLogOptionKey), QStringLiteral("Photo log"),
         photoCount == 0 ? QStringLiteral("No photos are linked to this visit")
                         : QStringLiteral("Live log of ") + packCountText(photoCount, QStringLiteral(" linked photo"),
                                                                          QStringLiteral(" linked photos")),
         fileName("Photo Log"), photoCount > 0, false},
        {QString::fromUtf8(progressOptionKey), QStringLiteral("Full Progress Report"),
         QStringLiteral("Progress summary with selected supporting reports"), fileName("Progress Report"), true, false},
    };
}

// The key is the prefix plus a slug of the group key. The group's own date goes into both the
// title and the file name call, so the two refer to the same day even if the visit was on another.
ReportPackOptionInfo captureGroupReportPackOption(const Project &project, const ProjectActionItem &visit,
                                                  const QString &keyPrefix, const QString &groupKey,
                                                  const QString &title, const QDate &date, const QString &subtitle) {
    return {keyPrefix + sitePdfSlug(groupKey),
            title + QStringLiteral(" - ") + formatDateDottedShort(date),
            subtitle,
            clientReportFileName(project, visit, title, date),
            true,
            false};
}

ReportPackOptionInfo savedDesktopReportPackOption(const Project &project, const ProjectActionItem &visit,
                                                  const ReportExportLogEntry &entry) {
    // Converted to local time once and used for both the subtitle and the file name's date, so
    // they can't disagree. In a zone one hour ahead of UTC, a PDF made at 23:30 UTC shows 00:30
    // and takes the next day's date.
    const QDateTime generated = entry.generatedAt.toUtc().toLocalTime();
    return {QStringLiteral("desktop-") + sitePdfSlug(entry.id),
            entry.title,
            QStringLiteral("Saved desktop PDF \u2022 ") + generated.toString(QStringLiteral("dd MMM yyyy HH:mm")),
            clientReportFileName(project, visit, entry.title, generated.date()),
            true,
            true};
}

// An entry needs both a stored PDF copy and a generation time inside the window. The order of the
// log is kept.
QList<ReportExportLogEntry> offeredDesktopPdfs(const QList<ReportExportLogEntry> &log,
                                               const ReportPackUpdateWindow &window) {
    QList<ReportExportLogEntry> offered;
    for (const ReportExportLogEntry &entry : log) {
        if (entry.hasPdfCopy() && window.contains(entry.generatedAt)) {
            offered.append(entry);
        }
    }
    return offered;
}

// Builds the wanted keys first and then keeps those that are on offer and enabled. The result
// follows the wanted order, not that of the options. For a progress draft without photos or
// programme rows, only the progress report is left.
QStringList defaultReportPackSelection(const QList<ReportPackOptionInfo> &options, const ProjectActionItem &visit,
                                       bool hasPhotos) {
    QStringList wanted{QString::fromUtf8(programmeOptionKey)};
    if (visit.category != QLatin1String(progressDraftCategory)) {
        wanted.append(QString::fromUtf8(siteNotesOptionKey));
    }
    if (hasPhotos) {
        wanted.append(QString::fromUtf8(photoLogOptionKey));
    }
    wanted.append(QString::fromUtf8(progressOptionKey));
    QStringList selection;
    for (const QString &key : wanted) {
        const bool enabled = std::any_of(options.cbegin(), options.cend(), [&](const ReportPackOptionInfo &option) {
            return option.key == key && option.enabled;
        });
        if (enabled) {
            selection.append(key);
        }
    }
    return selection;
}

// The full progress report must have been previewed before sharing; a selection without it can be
// shared straight away. An empty selection or work in progress blocks sharing in either case.
bool reportPackSharingEnabled(bool busy, const QStringList &selection, bool previewed) {
    return !busy && !selection.isEmpty() && (previewed || !selection.contains(QString::fromUtf8(progressOptionKey)));
}

// Cuts a date off the end of a title, so "Site visit - 3/6/2024" becomes "Site visit". The hyphen
// or en dash before the date is required, and a date in the middle stays. If nothing would be
// left, the title is returned unchanged so that the card is never blank because of the cut.
QString visitCardTitle(const QString &title) {
    static const QRegularExpression trailingDate(QStringLiteral("\\s*[-\u2013]\\s*\\d{1,2}/\\d{1,2}/\\d{2,4}\\s*$"));
    const QString stripped = QString(title).remove(trailingDate).trimmed();
    return stripped.isEmpty() ? title : stripped;
}

// ---- sharing
// -------------------------------------------------------------------------------------

QStringList reportPackZipEntryNames(const QStringList &fileNames) {
    QStringList names;
    QSet<QString> taken;
    for (const QString &fileName : fileNames) {
        QString name = fileName;
        const bool pdf = fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
        const QString stem = pdf ? fileName.chopped(4) : fileName;
        const QString suffix = pdf ? fileName.right(4) : QString();
        // Counts up until the name is free, starting at 2 because the first file keeps its plain
        // name. "Photo Log.pdf" followed by "photo log.pdf" gives "photo log (2).pdf" for the
        // second. The number goes before the suffix so the file is still recognised as a PDF.
        for (int copy = 2; taken.contains(name.toLower()); ++copy) {
            name = stem + QStringLiteral(" (") + QString::number(copy) + QStringLiteral(")") + suffix;
        }
        taken.insert(name.toLower());
        names.append(name);
    }
    return names;
}

QString reportPackZipShareText(const ProjectActionItem &visit, int fileCount) {
    return visit.title + QStringLiteral(" report pack containing ") +
           packCountText(fileCount, QStringLiteral(" PDF"), QStringLiteral(" PDFs")) + QStringLiteral(".");
}

// A visit without a week number is labelled with its own title instead.
QString reportPackWeekLabel(const ProjectActionItem &visit) {
    const std::optional<qint64> week = siteReportWeekNumber(visit);
    return week ? QStringLiteral("Week ") + QString::number(*week) : visit.title;
}

// Gives "Week 12 - " followed by the visit's date, or the date alone when no week number is known.
QString reportPackExportReference(const ProjectActionItem &visit) {
    const QString date = formatDateNumericFull(visit.raisedAt.calendarDate());
    const std::optional<qint64> week = siteReportWeekNumber(visit);
    return week ? QStringLiteral("Week ") + QString::number(*week) + QStringLiteral(" - ") + date : date;
}

// Keeps any base path of the backend address and replaces its query and fragment.
QUrl clientReportPackLink(const QUrl &backendAddress, const QString &token) {
    QUrl link = backendAddress;
    QString path = link.path();
    // Trailing slashes go first because the added path begins with one: "/base/" and "/base" both
    // lead to "/base/functions/v1/client-report-pack".
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    link.setPath(path + QStringLiteral("/functions/v1/client-report-pack"));
    QUrlQuery query;
    // QUrlQuery expects values that are already encoded where characters are ambiguous. Encoding
    // the token first turns "a+b" into "a%2Bb"; a bare plus sign would stay as it is and could be
    // read as a space at the other end.
    query.addQueryItem(QStringLiteral("token"), QString::fromUtf8(QUrl::toPercentEncoding(token)));
    link.setQuery(query);
    link.setFragment(QString());
    return link;
}

} // namespace pellorin::site
