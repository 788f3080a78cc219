/*
 * Gathers what a progress report for one period says and shows: it files project records by kind,
 * sorts and filters them by date, and words the notes and summaries. buildProgressReportPack
 * drives the work, passing its inputs through the filters and text builders below and filling
 * blank choices with defaults. The kind tests are independent of each other, so one record can
 * land in several tables. The register tables also take closed records that moved in the period,
 * whereas the past-due and carried-forward lists take open ones only. progressReportDraftSummary
 * reads a pack that is already filled, while the pack receives its summary as an argument, so a
 * draft needs a pack built first.
 */
#include "features/reports/domain/progress_report_content.h"

#include "core/values/en_gb_format.h"
#include "features/reports/domain/report_dates.h"

#include <QByteArray>
#include <QCborValue>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellorin::reports {

namespace progress_report_content {
namespace {

// Text of spaces only counts as missing. The fallback is handed back as given, without trimming,
// so calls can be nested to try several sources in turn.
QString trimmedOr(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Turns blank text into an empty optional, so a summary with no lines is stored as absent and not
// as an empty string.
std::optional<QString> presentText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The day is taken after the change to local time, because the two can differ: 23:30 UTC on 30
// June is already 1 July in British Summer Time. A missing or invalid time gives an invalid date,
// so callers that compare days have to test for it.
QDate dayOf(const std::optional<QDateTime> &time) {
    return time && time->isValid() ? time->toLocalTime().date() : QDate();
}

// Instants go through reportCalendarDay, the same rule the register, site notes and photos apply,
// so a record falls on one day wherever it is tested. A missing instant gives an invalid date.
QDate dayOf(const std::optional<Instant> &time) { return time ? reportCalendarDay(*time) : QDate(); }

// Falls back on the creation day both when the visit has no date and when its date is invalid. The
// period filter, the list of visit dates and the photo dates all use this one rule, so they agree
// about which visits belong to the report.
QDate visitDay(const SiteVisit &visit) {
    const QDate visited = dayOf(visit.visitDate);
    return visited.isValid() ? visited : dayOf(visit.createdAt);
}

// Used on both category and tag names before they are compared, so " RFI " and "rfi" are the same;
// the words compared against must therefore be written in lower case.
QString lowered(const QString &text) { return text.trimmed().toLower(); }

// The order of the list is the order of preference: the first text that is not blank wins and is
// returned trimmed. The fallback is used only when every entry is missing or blank.
QString firstText(std::initializer_list<std::optional<QString>> texts, const QString &fallback) {
    for (const std::optional<QString> &text : texts) {
        if (text && !text->trimmed().isEmpty()) {
            return text->trimmed();
        }
    }
    return fallback;
}

// A record needs at least one photo and either the "photo evidence" category or one of the
// progress tags. Any sign of a drawing overrules both, so a category such as "Drawing photo
// evidence" is refused before its tags are read.
bool isProgressPhotoRecord(const ProjectActionItem &record) {
    if (record.photoUrls.isEmpty()) {
        return false;
    }
    const QString category = lowered(record.category);
    if (category.contains(QStringLiteral("drawing"))) {
        return false;
    }
    // The loop only notes a progress tag and carries on, since a drawing tag may follow. Tags
    // "photo-log" then "snag-drawing" must give false, which returning at the first match would
    // get wrong.
    bool tagged = false;
    for (const QString &tag : record.tags) {
        const QString name = lowered(tag);
        if (name == QStringLiteral("site-survey-drawing") || name == QStringLiteral("project-drawing") ||
            name == QStringLiteral("snag-drawing")) {
            return false;
        }
        tagged = tagged || name == QStringLiteral("photo-log") || name == QStringLiteral("programme-update");
    }
    return category == QStringLiteral("photo evidence") || tagged;
}

// A journal entry's "created_at": a date value as it is, else its text read as ISO-8601.
std::optional<Instant> journalEntryTime(const QCborMap &entry) {
    const QCborValue created = entry.value(QStringLiteral("created_at"));
    if (created.isDateTime()) {
        const Instant at = Instant::fromDateTime(created.toDateTime());
        return at.isValid() ? std::optional<Instant>(at) : std::nullopt;
    }
    // A missing key reads as an undefined value, which is neither a date nor a string, so the
    // entry simply counts as undated.
    return created.isString() ? Instant::parse(created.toString()) : std::nullopt;
}

// A value that is not a string reads as empty text, so a status stored as a number would not show
// in the response history.
QString journalText(const QCborMap &entry, const QString &key) { return entry.value(key).toString().trimmed(); }

QDateTime localTime(const Instant &time) { return time.toDateTime().toLocalTime(); }

ProgressReportTextItem textItemOf(const ProjectActionItem &record) {
    ProgressReportTextItem item;
    item.title = record.title;
    item.reference = record.displayReference();
    item.status = record.status;
    const QDate due = dayOf(record.dueAt);
    // The due date is set only from a valid day, so a record without one leaves the field as a new
    // item has it.
    if (due.isValid()) {
        item.dueDate = due;
    }
    item.notes = progressReportRecordNotes(record);
    item.programmeRisk = progressReportProgrammeRisk(record);
    return item;
}

// For an early warning the owner field holds whom the warning was issued to, found through
// earlyWarningIssuedTo, and the date is when the record was created, not when it was raised or is
// due.
ProgressReportTextItem earlyWarningItemOf(const ProjectActionItem &record, const QString &typedClientName,
                                          const QString &projectClientName) {
    ProgressReportTextItem item;
    item.title = record.title;
    item.reference = record.displayReference();
    item.owner = earlyWarningIssuedTo(record, typedClientName, projectClientName);
    item.date = localTime(record.createdAt);
    return item;
}

// Open records, and closed ones that moved within the period.
bool inReportRegister(const ProjectActionItem &record, const ProgressReportPeriod &period) {
    if (!record.isClosed()) {
        return true;
    }
    // A closed record stays in the register if it was closed, answered by the client or last
    // updated within the period. One closed in May and then updated on 4 June is therefore listed
    // again in a report for 3 to 9 June.
    if (period.contains(dayOf(record.closedAt)) || period.contains(dayOf(record.clientRespondedAt)) ||
        period.contains(reportCalendarDay(record.updatedAt))) {
        return true;
    }
    // The journal is searched last, for any entry logged in the period. Entries whose time cannot
    // be read are passed over and do not count as movement.
    for (const QCborMap &entry : record.clientJournal) {
        const std::optional<Instant> at = journalEntryTime(entry);
        if (at && period.contains(reportCalendarDay(*at))) {
            return true;
        }
    }
    return false;
}

// Sorts by due day, then by the moment raised; records equal in both keep the order they came in.
// The list is taken by value, so the sort works on its own copy and the caller's list stays as it
// was.
QList<ProjectActionItem> inReportOrder(QList<ProjectActionItem> records) {
    // Stands in for a missing due date so that undated records follow the dated ones. A real due
    // date after 1 January 2099 would sort behind them.
    const QDate undated(2099, 1, 1);
    std::stable_sort(records.begin(), records.end(), [&](const ProjectActionItem &a, const ProjectActionItem &b) {
        const QDate dueA = a.dueAt ? reportCalendarDay(*a.dueAt) : undated;
        const QDate dueB = b.dueAt ? reportCalendarDay(*b.dueAt) : undated;
        // Due dates are compared as days, so two records due at different hours of one day are
        // tied here and are ordered by when they were raised.
        if (dueA != dueB) {
            return dueA < dueB;
        }
        return a.raisedAt.toDateTime() < b.raisedAt.toDateTime();
    });
    return records;
}

// Names the first four tasks in the order given and counts the rest: six tasks read "A, B, C, D
// and 2 further items". The empty list has its own wording because the draft summary places the
// result in the middle of a sentence.
QString taskNames(const QList<ProgrammeTask> &tasks) {
    if (tasks.isEmpty()) {
        return QStringLiteral("no items currently recorded");
    }
    QStringList names;
    for (qsizetype at = 0; at < tasks.size() && at < 4; ++at) {
        names.append(tasks.at(at).taskName);
    }
    QString text = names.join(QStringLiteral(", "));
    if (tasks.size() > 4) {
        text += QStringLiteral(" and %1 further items").arg(tasks.size() - 4);
    }
    return text;
}

// Only a count of exactly 1 takes the singular, so 0 would take the plural. The wording passed in
// carries its own verb and full stop, since both change with the number.
QString countText(qsizetype count, const QString &plural, const QString &singular) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

} // namespace
} // namespace progress_report_content

// A start date given with the inputs wins over the project's own. The result is empty only when
// neither is set.
std::optional<QDate> ProgressReportInputs::effectiveProjectStartDate() const {
    return projectStartDate ? projectStartDate : project.projectStartDate;
}

// The end day is zero-padded: a period ending on 5 July 2024 gives "PR - 05/07/2024".
QString defaultProgressReportReference(const QDate &end) {
    return QStringLiteral("PR - ") + formatDatePattern(end, u"dd/MM/yyyy");
}

// An empty revision and exactly "Draft 1" both become "Draft". Any other text, "Draft 2" or "draft
// 1" included, is kept as trimmed.
QString defaultProgressIssueStatus(const QString &titleRevision) {
    const QString revision = titleRevision.trimmed();
    return revision.isEmpty() || revision == QStringLiteral("Draft 1") ? QStringLiteral("Draft") : revision;
}

// Tries the project manager's name as externalProjectTeamValue returns it, then the company name,
// then a fixed name, so the result is not empty even for a project with no team details.
QString defaultProgressPreparedBy(const Project &project, const ProgrammeTitleDefaults &defaults) {
    const QString manager = externalProjectTeamValue(project.projectManagerName);
    if (!manager.isEmpty()) {
        return manager;
    }
    return progress_report_content::trimmedOr(defaults.companyName, QStringLiteral("Pellorin"));
}

// Days appear in the order of the visits passed in, with no sorting here. Duplicates are found by
// comparing the written date, so two visits on 4 June 2024 give a single "4 June 2024".
QString defaultProgressVisitDates(const QList<SiteVisit> &visits, const ProgressReportPeriod &period) {
    QStringList days;
    for (const SiteVisit &visit : visits) {
        const QDate day = progress_report_content::visitDay(visit);
        if (!period.contains(day)) {
            continue;
        }
        const QString text = formatDatePattern(day, u"d MMMM yyyy");
        if (!days.contains(text)) {
            days.append(text);
        }
    }
    return days.join(QStringLiteral(", "));
}

// Either sign is enough: the category, or a reference that starts with "rfi" in any case. A record
// of category "Action" with reference "RFI-004" passes this test and progressReportIsAction too,
// and so appears in both tables.
bool progressReportIsRfi(const ProjectActionItem &record) {
    return progress_report_content::lowered(record.category) == QStringLiteral("rfi") ||
           record.displayReference().toLower().startsWith(QStringLiteral("rfi"));
}

// Follows the pattern of progressReportIsRfi, with "act" as the prefix of the reference.
bool progressReportIsAction(const ProjectActionItem &record) {
    return progress_report_content::lowered(record.category) == QStringLiteral("action") ||
           record.displayReference().toLower().startsWith(QStringLiteral("act"));
}

// Goes by the category alone. Tags, titles and references play no part, so a record mentioning
// safety only in its title is not counted.
bool progressReportIsHealthSafety(const ProjectActionItem &record) {
    const QString category = progress_report_content::lowered(record.category);
    return category == QStringLiteral("h&s") || category == QStringLiteral("health & safety") ||
           category == QStringLiteral("health and safety");
}

// Looks wider than the other kind tests: the phrases may stand anywhere in the category,
// reference, title, details, source or tags. A record of another kind whose details mention an
// early warning is therefore listed as one as well.
bool progressReportIsEarlyWarning(const ProjectActionItem &record) {
    QStringList texts{record.category};
    for (const std::optional<QString> &text : {record.reference, std::optional<QString>(record.title), record.details,
                                               std::optional<QString>(record.source)}) {
        if (text) {
            texts.append(*text);
        }
    }
    texts.append(record.tags);
    // The joined text is put in lower case once, so the search words below must stay in lower case
    // to match. They are found as parts of the text, not as whole words.
    const QString words = texts.join(QLatin1Char(' ')).toLower();
    for (const char *word : {"potential event", "potential-contract-event", "early warning", "early-warning", "ewn"}) {
        if (words.contains(QLatin1String(word))) {
            return true;
        }
    }
    return record.displayReference().toLower().startsWith(QStringLiteral("ew"));
}

// Category and source are compared trimmed and without regard to case, whereas the
// "daily-site-diary" tag has to match exactly. A reference starting with "sn" is enough by itself.
bool progressReportIsSiteNote(const ProjectActionItem &record) {
    const QString category = progress_report_content::lowered(record.category);
    return category == QStringLiteral("site note") || category == QStringLiteral("daily site diary") ||
           category == QStringLiteral("site_note") || record.tags.contains(QStringLiteral("daily-site-diary")) ||
           progress_report_content::lowered(record.source) == QStringLiteral("site note") ||
           record.displayReference().toLower().startsWith(QStringLiteral("sn"));
}

// Name and company are joined as "Name / Company", or either stands alone. The owner type is used
// only when both are blank, and the result is empty when that is blank too.
QString progressReportRecordOwner(const ProjectActionItem &record) {
    QStringList parts;
    for (const std::optional<QString> &part : {record.ownerName, record.ownerCompany}) {
        if (part && !part->trimmed().isEmpty()) {
            parts.append(part->trimmed());
        }
    }
    if (parts.isEmpty() && !record.ownerType.trimmed().isEmpty()) {
        parts.append(record.ownerType.trimmed());
    }
    return parts.join(QStringLiteral(" / "));
}

// The record's own owner comes first, then the client name typed for this report, then the
// project's client. The last resort is the word "Client", so the result is not blank.
QString earlyWarningIssuedTo(const ProjectActionItem &record, const QString &typedClientName,
                             const QString &projectClientName) {
    return progress_report_content::firstText({progressReportRecordOwner(record), typedClientName, projectClientName},
                                              QStringLiteral("Client"));
}

// Writes one line per journal entry under a heading, for example "Client response | Status:
// Accepted | By: Architect | Logged: 03/06/24 14:05". Without a journal the text is empty, heading
// included, which lets progressReportRecordNotes leave the block out.
QString progressReportResponseHistory(const ProjectActionItem &record) {
    if (record.clientJournal.isEmpty()) {
        return {};
    }
    QStringList lines{QStringLiteral("Response history:")};
    for (const QCborMap &entry : record.clientJournal) {
        const QString type = entry.value(QStringLiteral("type")).toString();
        // Any type other than "contractor" or "client", a missing one included, is labelled as a
        // review update, so no entry is dropped for its type.
        QStringList parts{type == QStringLiteral("contractor") ? QStringLiteral("Contractor update")
                          : type == QStringLiteral("client")   ? QStringLiteral("Client response")
                                                               : QStringLiteral("Review update")};
        // The order of these pairs is the order of the parts in the line. A blank part is left out
        // together with its label.
        for (const auto &[key, label] :
             {std::pair{"status", "Status: "}, std::pair{"comment", "Comment: "}, std::pair{"responder", "By: "}}) {
            const QString text = progress_report_content::journalText(entry, QString::fromLatin1(key));
            if (!text.isEmpty()) {
                parts.append(QString::fromLatin1(label) + text);
            }
        }
        // An entry whose time cannot be read keeps its line and only loses the "Logged" part.
        if (const std::optional<Instant> at = progress_report_content::journalEntryTime(entry); at && at->isValid()) {
            parts.append(QStringLiteral("Logged: ") +
                         formatDateTimePattern(progress_report_content::localTime(*at), u"dd/MM/yy HH:mm"));
        }
        lines.append(parts.join(QStringLiteral(" | ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Collects the written parts of a record in a fixed order, one below the other, and returns
// nothing when all are blank. Text items and site notes share it, so a change here shows in both.
std::optional<QString> progressReportRecordNotes(const ProjectActionItem &record) {
    QStringList lines;
    // Only the value decides whether a line is added; the prefix alone does not make one. A client
    // status without a comment therefore leaves no line from the client response step.
    const auto add = [&lines](const QString &prefix, const std::optional<QString> &value) {
        if (value && !value->trimmed().isEmpty()) {
            lines.append(prefix + value->trimmed());
        }
    };
    add(QString(), record.details);
    add(QStringLiteral("Evidence: "), record.evidenceNote);
    // The history is added as one block that already holds line breaks, so one element of the list
    // can fill several lines of the notes.
    add(QString(), progressReportResponseHistory(record));
    add(QStringLiteral("Client response (") + record.clientStatus + QStringLiteral("): "), record.clientComment);
    add(QStringLiteral("Responded by: "), record.clientResponder);
    if (lines.isEmpty()) {
        return std::nullopt;
    }
    return lines.join(QLatin1Char('\n'));
}

// Joins whichever parts are present with full stops, for example "Linked activity: Roofing. 3
// delay days noted. Priority: High". Nothing is returned when no part applies.
std::optional<QString> progressReportProgrammeRisk(const ProjectActionItem &record) {
    QStringList parts;
    if (record.linkedProgrammeActivity && !record.linkedProgrammeActivity->trimmed().isEmpty()) {
        parts.append(QStringLiteral("Linked activity: ") + record.linkedProgrammeActivity->trimmed());
    }
    // Zero and negative delay claims are left out, so the text does not mention "0 delay days".
    if (record.delayDaysClaimed > 0) {
        parts.append(QString::number(record.delayDaysClaimed) + QStringLiteral(" delay days noted"));
    }
    if (!record.riskAllocation.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Risk: ") + record.riskAllocation.trimmed());
    }
    if (!record.priority.trimmed().isEmpty()) {
        parts.append(QStringLiteral("Priority: ") + record.priority.trimmed());
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(". "));
}

// Reads the score from the journal, where it sits in an entry of type "health-safety-meta". It may
// be stored as an integer, a decimal or text; anything else, or no such entry, gives no score. No
// range is enforced.
std::optional<int> healthSafetyScoreOf(const ProjectActionItem &record) {
    std::optional<QCborValue> score;
    for (const QCborMap &entry : record.clientJournal) {
        if (entry.value(QStringLiteral("type")).toString() == QStringLiteral("health-safety-meta")) {
            // There is no early exit, so the last such entry wins. If that entry has no readable
            // score the result is empty, even when an earlier one had a score.
            score = entry.value(QStringLiteral("score"));
        }
    }
    if (!score) {
        return std::nullopt;
    }
    if (score->isInteger()) {
        return static_cast<int>(score->toInteger());
    }
    // Infinity and NaN are turned away first because converting them to int is undefined. Halves
    // round away from zero, so 87.5 gives 88.
    if (score->isDouble() && std::isfinite(score->toDouble())) {
        return static_cast<int>(std::round(score->toDouble()));
    }
    if (score->isString()) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 92 " gives 92, while "92%" and "91.5" give
        // no score.
        const int value = score->toString().trimmed().toInt(&ok);
        if (ok) {
            return value;
        }
    }
    return std::nullopt;
}

// Writes one line for each health and safety record raised in the period, oldest first, such as
// "05/06/2024 - 92% - Site inspection - No issues". The leading date has the day-first form
// healthSafetyLineDate reads, so the text can be split again into dated entries. Closed records
// are included.
QString defaultHealthSafetyText(const QList<ProjectActionItem> &records, const ProgressReportPeriod &period) {
    QList<ProjectActionItem> raised;
    for (const ProjectActionItem &record : records) {
        if (progressReportIsHealthSafety(record) && period.contains(reportCalendarDay(record.raisedAt))) {
            raised.append(record);
        }
    }
    std::stable_sort(raised.begin(), raised.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return a.raisedAt.toDateTime() < b.raisedAt.toDateTime();
    });
    QStringList lines;
    for (const ProjectActionItem &record : raised) {
        QStringList parts{formatDatePattern(reportCalendarDay(record.raisedAt), u"dd/MM/yyyy")};
        if (const std::optional<int> score = healthSafetyScoreOf(record)) {
            parts.append(QString::number(*score) + QLatin1Char('%'));
        }
        QStringList texts;
        for (const QString &text : {record.title, record.details.value_or(QString())}) {
            if (!text.trimmed().isEmpty()) {
                texts.append(text.trimmed());
            }
        }
        // A record with neither title nor details still gets a line, made of its date and, if
        // known, its score.
        if (!texts.isEmpty()) {
            parts.append(texts.join(QStringLiteral(" - ")));
        }
        lines.append(parts.join(QStringLiteral(" - ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Filters first and then sorts, and hands the new list over by move. The risk lists rely on this
// order, since their summaries name only the first few records.
QList<ProjectActionItem> openRecordsInReportOrder(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> open;
    for (const ProjectActionItem &record : records) {
        if (!record.isClosed()) {
            open.append(record);
        }
    }
    return progress_report_content::inReportOrder(std::move(open));
}

// Past due and carried forward are separate tests, so a record can be in both lists. For a period
// of 3 to 9 June, an open RFI raised on 28 May and due on 7 June is past due and also carried
// forward. The report order is kept within each list.
ProgressReportRiskLists progressReportRiskLists(const QList<ProjectActionItem> &records,
                                                const ProgressReportPeriod &period) {
    ProgressReportRiskLists lists;
    for (const ProjectActionItem &record : openRecordsInReportOrder(records)) {
        const bool rfi = progressReportIsRfi(record);
        const bool action = progressReportIsAction(record);
        const QDate due = progress_report_content::dayOf(record.dueAt);
        // A record due on the last day of the period is not yet past due, in line with
        // progressReportDaysOverdue, which gives 0 for that day. The validity test is needed
        // because an invalid QDate compares as earlier than any valid one, which would make
        // undated records overdue.
        if (due.isValid() && due < period.end) {
            if (rfi) {
                lists.pastDueRfis.append(record);
            }
            if (action) {
                lists.pastDueActions.append(record);
            }
        }
        // Carried forward means raised before the first day of the period; a record raised on that
        // day is new to this report.
        if (reportCalendarDay(record.raisedAt) < period.start) {
            if (rfi) {
                lists.carriedForwardRfis.append(record);
            }
            if (action) {
                lists.carriedForwardActions.append(record);
            }
        }
    }
    return lists;
}

// Sorts all records, then keeps those that belong in the register, so each table comes out in
// report order. The tests are plain ifs and not a chain, because a record may belong in more than
// one table. The client names serve only to fill in the addressee of early warnings.
ProgressReportRecordTables progressReportRecordTables(const QList<ProjectActionItem> &records,
                                                      const ProgressReportPeriod &period,
                                                      const QString &typedClientName,
                                                      const QString &projectClientName) {
    ProgressReportRecordTables tables;
    for (const ProjectActionItem &record : progress_report_content::inReportOrder(records)) {
        if (!progress_report_content::inReportRegister(record, period)) {
            continue;
        }
        if (progressReportIsRfi(record)) {
            tables.rfiItems.append(progress_report_content::textItemOf(record));
        }
        if (progressReportIsAction(record)) {
            tables.actionItems.append(progress_report_content::textItemOf(record));
        }
        if (progressReportIsEarlyWarning(record)) {
            tables.earlyWarningItems.append(
                progress_report_content::earlyWarningItemOf(record, typedClientName, projectClientName));
        }
    }
    return tables;
}

// Lists site notes of the period in order of time, open or closed alike.
QList<ProgressReportTextItem> progressReportSiteNoteItems(const QList<ProjectActionItem> &records,
                                                          const ProgressReportPeriod &period) {
    QList<ProgressReportTextItem> items;
    for (const ProjectActionItem &record : records) {
        if (!progressReportIsSiteNote(record)) {
            continue;
        }
        // The due date, when set, is taken as the date of the note; otherwise the time raised is
        // used. The same instant decides whether the note falls in the period and is shown as its
        // date, so the two cannot disagree.
        const Instant &noted = record.dueAt ? *record.dueAt : record.raisedAt;
        if (!period.contains(reportCalendarDay(noted))) {
            continue;
        }
        ProgressReportTextItem item;
        item.title = record.title;
        item.reference = record.displayReference();
        item.date = progress_report_content::localTime(noted);
        item.notes = progressReportRecordNotes(record);
        items.append(item);
    }
    // Every item listed is dated within the period, so the undated stand-in never sorts here.
    std::stable_sort(items.begin(), items.end(),
                     [](const ProgressReportTextItem &a, const ProgressReportTextItem &b) { return a.date < b.date; });
    return items;
}

// Counts whole days from the due day to the end of the period: due on 1 June with an end of 9 June
// gives 8. A later due date would count as negative and is held at 0; no due date gives 0 as well.
qint64 progressReportDaysOverdue(const ProjectActionItem &record, const QDate &end) {
    const QDate due = progress_report_content::dayOf(record.dueAt);
    if (!due.isValid()) {
        return 0;
    }
    return std::max<qint64>(0, due.daysTo(end));
}

// Writes lines like "RFI-012: Slab levels (8 days overdue, owner: Architect)" for the first five
// records and a count for the rest, so seven records end with "2 further item(s)". The records
// must arrive already sorted, as nothing is ordered here. An empty list gives empty text, which
// presentText then turns into an absent summary.
QString generatedActionSummary(const QList<ProjectActionItem> &records, const QDate &end) {
    QStringList lines;
    for (qsizetype at = 0; at < records.size() && at < 5; ++at) {
        const ProjectActionItem &record = records.at(at);
        QString line = record.displayReference() + QStringLiteral(": ") + record.title;
        QStringList parts;
        const qint64 overdue = progressReportDaysOverdue(record, end);
        // Carried-forward records need not be overdue, so this part is optional; the brackets
        // disappear when there is no owner either.
        if (overdue > 0) {
            parts.append(QString::number(overdue) + QStringLiteral(" days overdue"));
        }
        const QString owner = progressReportRecordOwner(record);
        if (!owner.isEmpty()) {
            parts.append(QStringLiteral("owner: ") + owner);
        }
        if (!parts.isEmpty()) {
            line += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        lines.append(line);
    }
    if (records.size() > 5) {
        lines.append(QString::number(records.size() - 5) +
                     QStringLiteral(" further item(s) listed in the report table."));
    }
    return lines.join(QLatin1Char('\n'));
}

// Reads the first date found anywhere in the line, day before month, with dots, slashes or hyphens
// between the numbers. "5.6.24" gives 5 June 2024. A first match that is no real day, such as
// 31/02/2024, gives nothing, and later dates in the line are not tried.
std::optional<QDate> healthSafetyLineDate(const QString &line) {
    static const QRegularExpression pattern(QStringLiteral("(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2,4})"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int year = match.captured(3).toInt();
    // Two-digit years are placed in this century: 24 becomes 2024 and 99 becomes 2099.
    if (year < 100) {
        year += 2000;
    }
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

// Each line that is not blank becomes one entry. A line without a readable date is kept, with its
// date left empty, so no typed text is lost.
QList<ProgressReportHealthSafetyEntry> healthSafetyEntries(const QString &text) {
    QList<ProgressReportHealthSafetyEntry> entries;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty()) {
            entries.append(ProgressReportHealthSafetyEntry{healthSafetyLineDate(line), line});
        }
    }
    return entries;
}

// Gives one entry for every calendar day of the period, both ends included, so 3 to 9 June yields
// seven even if only two days have weather rows. Days without a row carry just the date and the
// non-working flag.
QList<ProgressReportWeatherDay> progressReportWeatherDays(const QList<ProjectWeatherDay> &rows,
                                                          const ProgressReportPeriod &period,
                                                          const ProgrammeWorkingCalendar &calendar) {
    // The map points into the caller's rows and does not copy them, so it may only be used while
    // that list is alive and unchanged, as it is within this function.
    QHash<QDate, const ProjectWeatherDay *> byDay;
    for (const ProjectWeatherDay &row : rows) {
        byDay.insert(row.day(), &row); // the later row of a day wins
    }
    QList<ProgressReportWeatherDay> days;
    // An invalid start ends the loop at once, and a start after the end gives an empty list.
    for (QDate day = period.start; day.isValid() && day <= period.end; day = day.addDays(1)) {
        ProgressReportWeatherDay weather;
        weather.date = day;
        // A day without a row looks up as a null pointer, which is what separates "no reading"
        // from a reading of zero.
        if (const ProjectWeatherDay *row = byDay.value(day)) {
            weather.rainfallMm = row->rainfallMm;
            weather.minTemperatureC = row->temperatureMinC;
            weather.maxTemperatureC = row->temperatureMaxC;
            weather.windSpeedMph = row->windSpeedMph;
            weather.windGustMph = row->windGustMph;
            weather.conditions = row->conditions;
            weather.source = progress_report_content::trimmedOr(
                row->sourceName, QString::fromLatin1(ProjectWeatherDay::defaultSourceName));
        }
        weather.isNonWorkingDay = calendar.isNonWorkingDay(day);
        days.append(weather);
    }
    return days;
}

// Adds an entry for each report that is supplied separately, in the order programme, site notes,
// photo log. All of them carry the period's end as their date and in their reference, for example
// "Photo Log - 09/06/24".
QList<ProgressReportSupportingReport> progressSupportingReports(bool programmePdf, bool siteNotes, bool photoLog,
                                                                const QDate &end) {
    const QString day = formatDatePattern(end, u"dd/MM/yy");
    QList<ProgressReportSupportingReport> reports;
    if (programmePdf) {
        reports.append({QStringLiteral("Programme PDF Report"), QStringLiteral("programme_pdf"), end,
                        QStringLiteral("Programme - ") + day,
                        QStringLiteral("The detailed programme position and programme print are supplied as a "
                                       "separate report. This progress report records the summary position only.")});
    }
    if (siteNotes) {
        reports.append({QStringLiteral("Site Notes / Action Report"), QStringLiteral("site_meeting_notes"), end,
                        QStringLiteral("Site Notes - ") + day,
                        QStringLiteral("Detailed meeting notes, RFIs, actions, variations and close-out dates are "
                                       "supplied separately. This progress report records the overview only.")});
    }
    if (photoLog) {
        reports.append({QStringLiteral("Photo Log Report"), QStringLiteral("photo_log"), end,
                        QStringLiteral("Photo Log - ") + day,
                        QStringLiteral("Progress photographs are supplied separately in the branded photo log "
                                       "report. This progress report records the weekly overview only.")});
    }
    return reports;
}

// Builds without a photo memo; the explicit null pointer selects the longer overload, so both
// forms share one body.
ProgressReportPack buildProgressReportPack(const ProgressReportInputs &inputs, const ProgressReportChoices &choices,
                                           const QString &summary, const QDateTime &now) {
    return buildProgressReportPack(inputs, choices, summary, now, nullptr);
}

// The memo is optional and stays the caller's; it is used only during this call. The rest of the
// pack depends on the arguments, and the current time comes in as "now" instead of being read
// here.
ProgressReportPack buildProgressReportPack(const ProgressReportInputs &inputs, const ProgressReportChoices &choices,
                                           const QString &summary, const QDateTime &now,
                                           ProgressReportPhotoMemo *photos) {
    // Both photo sources below go through this one function, so with a memo an entry is looked up
    // there and without one its bytes are decoded directly.
    const auto photoBytes = [photos](const QString &entry) {
        return photos ? photos->bytesOf(entry) : progressReportEmbeddedPhotoBytes(entry);
    };
    const ProgressReportPeriod &period = choices.period;
    ProgressReportPack pack;
    pack.project = inputs.project;
    pack.programmeTasks = inputs.programmeTasks;
    for (const ProgressUpdate &update : inputs.progressUpdates) {
        if (period.contains(progress_report_content::dayOf(update.createdAt))) {
            pack.progressUpdates.append(ProgressReportUpdate::fromProgressUpdate(update));
        }
    }
    QList<SiteVisit> visits;
    for (const SiteVisit &visit : inputs.siteVisits) {
        if (period.contains(progress_report_content::visitDay(visit))) {
            visits.append(visit);
        }
    }
    pack.siteVisits = visits;

    for (const SiteVisit &visit : visits) {
        const QDate visited = progress_report_content::visitDay(visit);
        // All photos of a visit share one caption, taken from the first of these texts that is
        // filled in, with the requirements preferred.
        const QString caption = progress_report_content::firstText(
            {visit.requirements, visit.notes, visit.materialsNotes, visit.labourNotes, visit.risksIssues},
            QStringLiteral("Progress photo from site note"));
        for (const QString &entry : visit.photos) {
            // The period's end stands in should the visit have no usable day. Visit photos carry
            // no linked programme activity, unlike those from records below.
            pack.progressPhotos.append(ProgressReportPhoto{(visited.isValid() ? visited : period.end).startOfDay(),
                                                           caption, std::nullopt, photoBytes(entry)});
        }
    }
    for (const ProjectActionItem &record : inputs.records) {
        if (!progress_report_content::isProgressPhotoRecord(record)) {
            continue;
        }
        // As with site notes, the due date is preferred over the date raised, and the chosen day
        // both filters and dates the photo.
        const QDate taken = record.dueAt ? reportCalendarDay(*record.dueAt) : reportCalendarDay(record.raisedAt);
        if (!period.contains(taken)) {
            continue;
        }
        const QString caption = progress_report_content::firstText({record.evidenceNote, record.title},
                                                                   QStringLiteral("Progress photo from site record"));
        for (const QString &entry : record.photoUrls) {
            pack.progressPhotos.append(
                ProgressReportPhoto{taken.startOfDay(), caption, record.linkedProgrammeActivity, photoBytes(entry)});
        }
    }
    // Every photo is dated to the start of its day, so photos of one day are equal here. The
    // stable sort then keeps visit photos ahead of record photos, in the order they were added
    // above.
    std::stable_sort(pack.progressPhotos.begin(), pack.progressPhotos.end(),
                     [](const ProgressReportPhoto &a, const ProgressReportPhoto &b) { return a.takenAt < b.takenAt; });

    pack.delays = progressReportDelaysForPeriod(inputs.delayLogs, period.start, period.end);
    for (const ProgrammeMovement &movement : inputs.movements) {
        if (movement.changedWithin(period.start, period.end)) {
            pack.programmeMovements.append(movement);
        }
    }
    pack.variationSummary = inputs.variationSummary;
    for (const VariationLog &variation : inputs.variationLogs) {
        // The first date that is present counts: submitted, then approval, then approval received.
        // A variation submitted in May and approved in June is therefore dated to May.
        const std::optional<QDateTime> dated = variation.submittedDate  ? variation.submittedDate
                                               : variation.approvalDate ? variation.approvalDate
                                                                        : variation.approvalReceivedAt;
        // Pending variations are kept whatever their date, so one submitted long before the period
        // goes on being listed until it is decided. Others need their date within the period.
        if (period.contains(progress_report_content::dayOf(dated)) ||
            variation.approvalStatus == VariationApprovalStatus::pending) {
            pack.variations.append(variation);
        }
    }
    pack.weatherDays = progressReportWeatherDays(inputs.weatherDays, period, inputs.workingCalendar);
    pack.rainThresholdMm = inputs.rainfallThresholdMm;
    pack.windThresholdMph = inputs.windThresholdMph;
    pack.coldThresholdC = inputs.coldThresholdC;

    ProgressReportRecordTables tables = progressReportRecordTables(inputs.records, period, choices.clientName,
                                                                   inputs.project.clientName.value_or(QString()));
    // The tables are moved out one by one, so they must not be read again after this.
    pack.rfiItems = std::move(tables.rfiItems);
    pack.actionItems = std::move(tables.actionItems);
    pack.earlyWarningItems = std::move(tables.earlyWarningItems);
    pack.siteNoteItems = progressReportSiteNoteItems(inputs.records, period);

    pack.reportStartDate = period.start;
    pack.reportEndDate = period.end;
    pack.reportDate = now;
    pack.projectStartDate = inputs.effectiveProjectStartDate();
    pack.reportReference =
        progress_report_content::trimmedOr(choices.reportReference, QStringLiteral("Progress Report"));
    pack.revision = progress_report_content::trimmedOr(choices.issueStatus, QStringLiteral("Draft"));
    pack.preparedBy = progress_report_content::trimmedOr(
        choices.preparedBy, defaultProgressPreparedBy(inputs.project, inputs.titleDefaults));
    // The name typed for this report comes first, then the project's client, then the word
    // "Client". The early warning table above applies the same preference after the record's
    // owner.
    pack.clientName = progress_report_content::trimmedOr(
        choices.clientName,
        progress_report_content::trimmedOr(inputs.project.clientName.value_or(QString()), QStringLiteral("Client")));
    pack.summary = summary;
    pack.companyName = inputs.titleDefaults.companyName;
    pack.projectManagerTitle = inputs.titleDefaults.projectManagerTitle;
    pack.siteManagerTitle = inputs.titleDefaults.siteManagerTitle;
    pack.companyLogo = inputs.titleDefaults.companyLogoBytes();
    // The one typed text is stored twice: whole, and split below into lines with their dates.
    pack.healthSafetyScore = choices.healthSafetyScore.trimmed();
    pack.healthSafetyEntries = healthSafetyEntries(choices.healthSafetyScore);
    pack.siteVisitDates = choices.siteVisitDates.trimmed();
    pack.additionalProjectNotes = choices.additionalProjectNotes.trimmed();

    const ProgressReportRiskLists risks = progressReportRiskLists(inputs.records, period);
    // The overdue days in all four summaries are counted to the end of the period and not to
    // today, so building the same period again later gives the same figures.
    pack.pastDueRfiSummary =
        progress_report_content::presentText(generatedActionSummary(risks.pastDueRfis, period.end));
    pack.pastDueActionSummary =
        progress_report_content::presentText(generatedActionSummary(risks.pastDueActions, period.end));
    pack.carriedForwardRfiSummary =
        progress_report_content::presentText(generatedActionSummary(risks.carriedForwardRfis, period.end));
    pack.carriedForwardActionSummary =
        progress_report_content::presentText(generatedActionSummary(risks.carriedForwardActions, period.end));
    pack.supportingReports =
        progressSupportingReports(choices.programmePdfSuppliedSeparately, choices.siteNotesReportSuppliedSeparately,
                                  choices.photoLogSuppliedSeparately, period.end);
    // The flags are only carried along. The content above is gathered whatever they say, so a
    // section that is switched off still has its data in the pack.
    pack.includeProgramme = choices.includeProgramme;
    pack.includeProgrammeChanges = choices.includeProgrammeChanges;
    pack.includeWeather = choices.includeWeather;
    pack.includeVariations = choices.includeVariations;
    pack.includeRfis = choices.includeRfis;
    pack.includeActions = choices.includeActions;
    pack.includeSiteNotes = choices.includeSiteNotes;
    pack.includePhotos = choices.includePhotos;
    return pack;
}

// Words the filled pack as a single paragraph: programme position, works, overdue activities,
// weather, open records and variations, in that order. Each part has a sentence for the empty
// case, so the paragraph keeps its shape when data is missing.
QString progressReportDraftSummary(const ProgressReportPack &pack) {
    const int actual = pack.actualProgress();
    const int planned = pack.plannedProgress();
    const int variance = pack.progressVariance();
    QString text;
    // Before the start on site only the recorded progress is given; planned progress and variance
    // are left out because no position is claimed yet.
    if (pack.isPreStart()) {
        text += QStringLiteral("The project is currently in its pre-start period. ") + QString::number(actual) +
                QStringLiteral("% progress has been recorded against activities, but no ahead or behind position is "
                               "stated before the start-on-site date.");
    } else {
        // The sign is turned into a word: a variance of -4 reads "4% behind the planned position"
        // and 4 reads "4% ahead of the planned position".
        const QString position = variance == 0 ? QStringLiteral("in line with the planned position")
                                 : variance < 0
                                     ? QString::number(-variance) + QStringLiteral("% behind the planned position")
                                     : QString::number(variance) + QStringLiteral("% ahead of the planned position");
        // Each arg call fills the lowest marker still left, so the calls must keep the order
        // actual, planned, position.
        text += QStringLiteral("The current programme position is %1% actual against %2% planned, placing the "
                               "project %3.")
                    .arg(actual)
                    .arg(planned)
                    .arg(position);
    }
    text += QStringLiteral(" Completed works include ") +
            progress_report_content::taskNames(pack.completedThisPeriod()) + QStringLiteral(". Live works include ") +
            progress_report_content::taskNames(pack.liveTasks()) + QStringLiteral(". Planned works due next include ") +
            progress_report_content::taskNames(pack.nextSevenDays()) + QStringLiteral(". ");
    const qsizetype pastDue = pack.pastDueTasks().size();
    text += pastDue > 0 ? QString::number(pastDue) + QStringLiteral(" programme activities are currently past due and "
                                                                    "should be reviewed against the latest site "
                                                                    "position.")
                        : QStringLiteral("No overdue programme activities are currently identified.");
    text += QLatin1Char(' ');
    // Without this test, missing weather data would read as "0 weather days reached" a threshold,
    // which would claim good weather that was not measured.
    text += pack.hasVerifiedWeather()
                ? QString::number(pack.redWeatherDaysThisPeriod()) +
                      QStringLiteral(" weather days reached at least one rainfall, wind/gust or cold-weather threshold "
                                     "during the report period.")
                : QStringLiteral("The weather section is ready for verified weather import; no source-backed "
                                 "weather records are available yet.");
    QStringList records;
    const qsizetype rfis = pack.openRfiItems().size();
    const qsizetype actions = pack.openActionItems().size();
    if (rfis > 0) {
        records.append(progress_report_content::countText(rfis, QStringLiteral("open RFIs are listed for review."),
                                                          QStringLiteral("open RFI is listed for review.")));
    }
    if (actions > 0) {
        records.append(progress_report_content::countText(actions,
                                                          QStringLiteral("open actions are listed for review."),
                                                          QStringLiteral("open action is listed for review.")));
    }
    text += QLatin1Char(' ');
    text += records.isEmpty() ? QStringLiteral("No open RFIs or actions have been pulled through for this issue.")
                              : records.join(QLatin1Char(' '));
    // Adds 1 for each variation that is pending or part approved. In a pack built above, pending
    // ones count whatever their date, but part-approved ones only when dated within the period.
    qsizetype outstanding = 0;
    for (const VariationLog &variation : pack.variations) {
        outstanding += variation.approvalStatus == VariationApprovalStatus::pending ||
                       variation.approvalStatus == VariationApprovalStatus::partApproved;
    }
    text += QLatin1Char(' ');
    text += outstanding > 0 ? QString::number(outstanding) + QStringLiteral(" outstanding variation") +
                                  (outstanding == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) +
                                  QStringLiteral(" listed for review. Refer to the separate Financial Statement for "
                                                 "values and approval.")
                            : QStringLiteral("No outstanding variations are currently recorded.");
    text += QStringLiteral(" Meeting notes and progress photos are included where connected to the project records.");
    return text;
}

// Returns a pointer to the member of ProgressReportChoices that a chip switches, to be applied to
// a choices object with ".*". The label must match exactly, and the content chips are searched
// before the supplied ones. An unknown label gives a null pointer, which has to be tested before
// use.
bool ProgressReportChoices::*progressReportChipFlag(const QString &label) {
    for (const ProgressReportChip &chip : progressReportContentChips) {
        if (label == QString::fromUtf8(chip.label)) {
            return chip.flag;
        }
    }
    for (const ProgressReportChip &chip : progressReportSuppliedChips) {
        if (label == QString::fromUtf8(chip.label)) {
            return chip.flag;
        }
    }
    return nullptr;
}

} // namespace pellorin::reports
