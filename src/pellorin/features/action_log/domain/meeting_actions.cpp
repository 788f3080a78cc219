/*
 * Presents project records as rows of the action log and turns edits of those rows back into
 * column changes. The client journal links the two directions: meetingActionUpdate and
 * operationalActionClosure read the latest text and closing from it, and meetingActionPatch
 * appends the entries they will find later. variationStatementUpdates puts a financial statement's
 * wording into copies of the records, so it has to run before the rows are built if they are to
 * show it. Those statement entries are left out again when a patch rebuilds the journal. Journal
 * order matters throughout, since the last suitable entry is taken as the latest.
 */
#include "features/action_log/domain/meeting_actions.h"

#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "model/records/domain/health_check.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"

#include <QCborArray>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pellorin::action_log {

namespace {

// Written by variationStatementUpdates, put in front by meetingActionUpdate and cut off again by
// meetingActionPatch. All three must use the same wording, or the line would be doubled or saved
// as part of a user's text.
const QString statusLinePrefix = QStringLiteral("Financial statement status: ");

QString cborText(const QCborMap &entry, const QString &key) { return jsonValueText(entry.value(key)); }

// A missing key reads as undefined in a QCborMap, and a stored null counts as absent too. Empty
// text counts as present.
bool cborPresent(const QCborMap &entry, const QString &key) {
    const QCborValue value = entry.value(key);
    return !value.isUndefined() && !value.isNull();
}

// Only entries of these types can supply the latest update; comments on entries of other types are
// passed over.
bool isUpdateEntryType(const QString &type) {
    return type == QLatin1String("contractor") || type == QLatin1String("client") || type == QLatin1String("trade") ||
           type == meeting_actions::updateEntryType || type == meeting_actions::statementEntryType;
}

bool isStatementEntry(const QCborMap &entry) {
    return cborText(entry, QStringLiteral("type")) == meeting_actions::statementEntryType;
}

// The status of the record's first statement entry, empty when it has none.
QString firstStatementStatus(const ProjectActionItem &record) {
    for (const QCborMap &entry : record.clientJournal) {
        if (isStatementEntry(entry)) {
            return cborText(entry, QStringLiteral("financial_status"));
        }
    }
    return {};
}

bool blank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

} // namespace

QString meetingActionAssignee(const ProjectActionItem &record, const Project &project) {
    // A health check never falls back to a project role: without an owner it shows empty text.
    if (isHealthCheck(record)) {
        return record.ownerName.value_or(QString());
    }
    const std::optional<QString> fallback =
        isCommercialMeetingAction(record) ? project.quantitySurveyorName : project.projectManagerName;
    // An owner name on the record counts only with one of these two signs that it was chosen in
    // the log. Otherwise the project's role holder is shown, even if the record names someone.
    const bool chosenInLog =
        record.tags.contains(meeting_actions::assigneeOverrideTag) || record.source == meeting_actions::logSource;
    if (chosenInLog && !blank(record.ownerName)) {
        return *record.ownerName;
    }
    return blank(fallback) ? QString() : *fallback;
}

QString meetingActionUpdate(const ProjectActionItem &record) {
    const QCborMap *last = nullptr;
    for (const QCborMap &entry : record.clientJournal) {
        // The last match in journal order wins, without comparing times. A comment that is present
        // but empty also wins, so clearing an update in the log does not bring the previous text
        // back.
        if (cborPresent(entry, QStringLiteral("comment")) &&
            isUpdateEntryType(cborText(entry, QStringLiteral("type")))) {
            last = &entry;
        }
    }
    const QString text = last ? cborText(*last, QStringLiteral("comment")) : QString();
    if (record.tags.contains(meeting_actions::programmeReviewTag)) {
        return programmeMeetingNote(text);
    }
    const QString status = firstStatementStatus(record);
    if (status.isEmpty()) {
        return text;
    }
    // A statement entry's comment already holds the status as its first line when there is one, so
    // nothing is added.
    if (last && isStatementEntry(*last)) {
        return text;
    }
    // A newer update by a person would otherwise hide the statement's status. With status "Agreed"
    // and text "Waiting for the order", the result is "Financial statement status: Agreed." with
    // the text on the next line.
    const QString line = statusLinePrefix + status + QLatin1Char('.');
    return text.startsWith(line) ? text : line + QLatin1Char('\n') + text;
}

QString programmeMeetingNote(const QString &text) {
    // Matches two forms of progress line: "Roof: 40% complete against 55% planned." and "Roof: 40%
    // actual / 55% planned (15 percentage points behind)". The group with the two alternatives
    // opens in the first literal and closes in the second, so the two must be changed together.
    static const QRegularExpression generated(
        QStringLiteral(R"(^.+: \d+(?:\.\d+)?% (?:complete against \d+(?:\.\d+)?% planned\.|actual / )"
                       R"(\d+(?:\.\d+)?% planned \(.*percentage points behind\))$)"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Lines are taken only from the head, and the first one that is neither blank, reminder nor
    // progress ends the loop. A similar line further down is kept as part of the note. Text made
    // up of such lines alone gives an empty note.
    while (!lines.isEmpty()) {
        const QString first = lines.first();
        const QString trimmed = first.trimmed();
        const bool reminder =
            trimmed == QLatin1String("Confirm the reason for the delay, the agreed recovery measures and the revised "
                                     "completion date.") ||
            trimmed == QLatin1String("PM update required: reason for delay, recovery measures and recovery date.");
        if (trimmed.isEmpty() || reminder || generated.match(first).hasMatch()) {
            lines.removeFirst();
            continue;
        }
        break;
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::optional<ActionClosure> operationalActionClosure(const ProjectActionItem &record,
                                                      const ActionMemberNames &memberNames) {
    if (!record.isClosed()) {
        return std::nullopt;
    }
    const QCborMap *last = nullptr;
    for (const QCborMap &entry : record.clientJournal) {
        // Reopening and closing again leaves several completed entries, and the last in journal
        // order describes the current closing.
        if (cborPresent(entry, QStringLiteral("completed_at"))) {
            last = &entry;
        }
    }
    if (last) {
        // If the completion time cannot be parsed, the whole entry is passed over and the record's
        // closed date below is used.
        if (const auto completed = parseDateTime(cborText(*last, QStringLiteral("completed_at")))) {
            ActionClosure closure;
            closure.closedAt = completed->toLocalTime();
            closure.recorded = true;
            const QString userId = cborText(*last, QStringLiteral("user_id"));
            // The member list comes first, so a known user appears under the name it gives; the
            // responder text stored with the entry serves users not in it. With neither, closedBy
            // keeps its default.
            if (memberNames.contains(userId)) {
                closure.closedBy = memberNames.value(userId);
            } else if (cborPresent(*last, QStringLiteral("responder"))) {
                closure.closedBy = cborText(*last, QStringLiteral("responder"));
            }
            if (cborPresent(*last, QStringLiteral("previous_status"))) {
                closure.previousStatus = cborText(*last, QStringLiteral("previous_status"));
            }
            // Entries without a status of their own take the record's present one.
            closure.status = cborPresent(*last, QStringLiteral("status")) ? cborText(*last, QStringLiteral("status"))
                                                                          : record.status;
            closure.comment = cborText(*last, QStringLiteral("comment"));
            return closure;
        }
    }
    if (!record.closedAt || !record.closedAt->isValid()) {
        return std::nullopt;
    }
    // A closed date alone says nothing about who closed the record or from which status, so
    // closedBy, previousStatus and recorded keep their defaults here.
    ActionClosure closure;
    closure.closedAt = record.closedAt->toDateTime().toLocalTime();
    closure.status = record.status;
    closure.comment = meetingActionUpdate(record);
    return closure;
}

bool isCommercialMeetingAction(const ProjectActionItem &record) {
    // Any one of these signs is enough. The category is searched for the words, so "Early Warning
    // Notice" counts as commercial as well.
    const QString category = record.category.toLower();
    return category.contains(QLatin1String("variation")) || category.contains(QLatin1String("early warning")) ||
           category.contains(QLatin1String("commercial")) || record.tags.contains(QLatin1String("commercial-action")) ||
           !blank(record.linkedCommercialReference);
}

QString meetingActionSection(const ProjectActionItem &record) {
    static const QString separator = QStringLiteral(" \u00B7 ");
    const QString kind = records::recordKindText(record);
    // The source is tested before the commercial signs, so a preconstruction variation is listed
    // under "Preconstruction".
    if (record.source == meeting_actions::preconstructionSource) {
        return QStringLiteral("Preconstruction") + separator + kind;
    }
    return (isCommercialMeetingAction(record) ? QStringLiteral("Commercial") : QStringLiteral("Operations")) +
           separator + kind;
}

QString meetingActionStatus(const ProjectActionItem &record) {
    if (isProgrammeMeetingAction(record) || isFormalNoticeAction(record)) {
        return record.status;
    }
    return records::actionDisplayStatus(record);
}

QString meetingActionOriginalSection(const ProjectActionItem &record) {
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a kind added later. Until it is handled, such a kind ends up under "All".
    switch (records::recordKindOf(record)) {
    case records::RecordKind::rfi: return QStringLiteral("RFIs");
    case records::RecordKind::action: return QStringLiteral("Actions");
    case records::RecordKind::variation: return QStringLiteral("Variations");
    case records::RecordKind::earlyWarning: return QStringLiteral("Early Warnings");
    case records::RecordKind::snag: return QStringLiteral("Snag List");
    case records::RecordKind::siteSurvey: return QStringLiteral("Site Survey");
    case records::RecordKind::dailyDiary: return QStringLiteral("Daily Site Diary");
    case records::RecordKind::healthSafety: return QStringLiteral("H&S");
    case records::RecordKind::siteNote:
    case records::RecordKind::siteReport:
    case records::RecordKind::photoEvidence:
    case records::RecordKind::other: break;
    }
    return QStringLiteral("All");
}

bool meetingDateVisible(const std::optional<QDate> &date, const std::optional<int> &horizonDays, const QDate &today,
                        bool undated) {
    if (!date) {
        return undated;
    }
    if (!horizonDays) {
        return true;
    }
    // There is no lower bound, so overdue dates stay visible. With today at 10 March and a horizon
    // of 7 days, everything up to and including 17 March is shown.
    return *date <= today.addDays(*horizonDays);
}

bool alwaysShowMeetingAction(const std::optional<ProjectActionItem> &record) {
    if (!record || isHealthCheck(*record) || record->isClosed()) {
        return false;
    }
    static const QStringList hiddenStatuses{QStringLiteral("draft"), QStringLiteral("not issued"),
                                            QStringLiteral("planned")};
    static const QStringList hiddenCategories{
        QStringLiteral("photo"),       QStringLiteral("photo log"),       QStringLiteral("daily site diary"),
        QStringLiteral("site survey"), QStringLiteral("project drawing"), QStringLiteral("site survey drawing"),
        QStringLiteral("snag drawing")};
    // Both lists are compared with the whole text in lower case: "Photo" is hidden, while a
    // category that merely contains the word is not.
    return !hiddenStatuses.contains(record->status.toLower()) && !hiddenCategories.contains(record->category.toLower());
}

bool isMeetingActionRecord(const ProjectActionItem &record) {
    // The category is searched for "drawing" in any letter case, whereas the tags here and below
    // must match exactly.
    if (record.tags.contains(QLatin1String(health::removedTag)) ||
        record.category.contains(QLatin1String("drawing"), Qt::CaseInsensitive)) {
        return false;
    }
    for (const char *drawing : {"project-drawing", "snag-drawing", "site-survey-drawing"}) {
        if (record.tags.contains(QLatin1String(drawing))) {
            return false;
        }
    }
    return true;
}

DesignRecord meetingActionRow(const ProjectActionItem &record, const Project &project) {
    DesignRecord row;
    row.id = log_types::actionRowId(record.id);
    row.projectId = record.projectId;
    row.kind = DesignRecordKind::team;
    row.title = record.title;
    row.owner = meetingActionAssignee(record, project);
    row.reference = record.reference.value_or(QString());
    row.notes = record.details.value_or(QString());
    row.currentUpdate = meetingActionUpdate(record);
    // Without a valid due date the row keeps its default due date.
    if (record.dueAt && record.dueAt->isValid()) {
        row.dueDate = record.dueAt->calendarDate();
    }
    // This is tested first, so a programme review reads as "revise" even when the record is
    // closed.
    if (record.tags.contains(meeting_actions::programmeReviewTag)) {
        row.status = DesignRecordStatus::revise;
    } else {
        const records::RegisterStatus status = records::recordRegisterStatus(record);
        // This has to come before the closed test: meetingActionPatch also sets a closing date for
        // "No action required", and such a record would otherwise show as complete.
        if (status == records::RegisterStatus::noActionRequired) {
            row.status = DesignRecordStatus::notApplicable;
        } else if (status == records::RegisterStatus::closed || record.isClosed()) {
            row.status = DesignRecordStatus::complete;
        } else {
            row.status = DesignRecordStatus::open;
        }
    }
    // Taken from the record's last update, so the number changes when updatedAt does.
    row.version = record.updatedAt.utcMicroseconds();
    return row;
}

QJsonObject meetingActionPatch(const ProjectActionItem &record, const QJsonObject &changes, const QDateTime &now,
                               const QString &userId, const QString &actor) {
    QJsonObject patch;
    if (changes.contains(QLatin1String("owner"))) {
        patch.insert(QStringLiteral("owner_name"), changes.value(QLatin1String("owner")));
        QStringList tags;
        for (const QString &tag : record.tags) {
            // The patch replaces the whole tag list, so the tags to keep are copied, once each,
            // without the unsaved marker. Tags "a", "a" and "programme-review-unsaved" become "a"
            // and "meeting-assignee-override".
            if (tag != meeting_actions::programmeReviewUnsavedTag && !tags.contains(tag)) {
                tags << tag;
            }
        }
        // Without this tag meetingActionAssignee would pass over the new name and show the
        // project's role holder again, unless the record was created in the log.
        if (!tags.contains(meeting_actions::assigneeOverrideTag)) {
            tags << meeting_actions::assigneeOverrideTag;
        }
        patch.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    }
    if (changes.contains(QLatin1String("due_date"))) {
        patch.insert(QStringLiteral("due_at"), changes.value(QLatin1String("due_date")));
    }
    if (changes.contains(QLatin1String("status"))) {
        // A check that follows a source record takes its completion from there. The exception
        // leaves the function before anything is returned, so owner or date changes in the same
        // call are not passed on either.
        if (hasHealthSource(record)) {
            throw AppError(QStringLiteral("Update completion in the linked source record."));
        }
        // A value that is not a string reads as empty text here and ends in the unsupported status
        // error.
        const QString wanted = changes.value(QLatin1String("status")).toString();
        QString text;
        if (wanted == QLatin1String("open")) {
            text = QStringLiteral("Open");
        } else if (wanted == QLatin1String("complete")) {
            text = QStringLiteral("Closed");
        } else if (wanted == QLatin1String("notApplicable")) {
            text = QStringLiteral("No action required");
        } else {
            throw AppError(QStringLiteral("Unsupported action status"));
        }
        // Choosing the status the record already has writes nothing, so the first closing date is
        // kept. A real change stores the local calendar date, and reopening stores null to clear
        // it.
        if (text != record.status) {
            patch.insert(QStringLiteral("status"), text);
            patch.insert(QStringLiteral("closed_at"), wanted == QLatin1String("open")
                                                          ? QJsonValue(QJsonValue::Null)
                                                          : QJsonValue(now.toLocalTime().date().toString(Qt::ISODate)));
        }
    }
    const bool updateGiven = changes.contains(QLatin1String("current_update"));
    // Owner and due date changes alone leave no journal entry. The same holds for a status that
    // turned out to be unchanged.
    if (!updateGiven && !patch.contains(QLatin1String("status"))) {
        return patch;
    }
    // A change of status alone carries the present update into the new entry. That entry becomes
    // the latest one, and without the text the row would lose its update.
    QString text = updateGiven ? rows::textForm(changes.value(QLatin1String("current_update"))).value_or(QString())
                               : meetingActionUpdate(record);
    const QString statementStatus = firstStatementStatus(record);
    if (!statementStatus.isEmpty()) {
        const QString line = statusLinePrefix + statementStatus + QLatin1Char('.');
        // The row's text may begin with the line that meetingActionUpdate put there. It is removed
        // with the white space after it, so that "Financial statement status: Agreed." followed by
        // "Waiting" on the next line is saved as "Waiting". The line is added again on reading.
        if (text.startsWith(line)) {
            text = text.mid(line.size());
            qsizetype start = 0;
            while (start < text.size() && text.at(start).isSpace()) {
                ++start;
            }
            text = text.mid(start);
        }
    }
    const bool anyStatementEntry = std::any_of(record.clientJournal.cbegin(), record.clientJournal.cend(),
                                               [](const QCborMap &entry) { return isStatementEntry(entry); });
    // Measured after the status line is removed, in UTF-16 units as QString counts them: 500 pass
    // and 501 are refused.
    if (text.size() > meeting_actions::updateLimit && !record.tags.contains(meeting_actions::programmeReviewTag) &&
        !anyStatementEntry) {
        throw AppError(QStringLiteral("Keep meeting updates within 500 characters"));
    }
    // The patch replaces the whole journal column, so the existing entries are copied first.
    // Statement entries are left out because variationStatementUpdates builds them anew from the
    // document.
    QJsonArray journal;
    for (const QCborMap &entry : record.clientJournal) {
        if (!isStatementEntry(entry)) {
            journal.append(entry.toJsonObject());
        }
    }
    const QString at = formatUtcIso(now.toUTC());
    QJsonObject entry{{QStringLiteral("type"), meeting_actions::updateEntryType},
                      {QStringLiteral("status"), patch.value(QLatin1String("status")).toString(record.status)},
                      {QStringLiteral("previous_status"), record.status},
                      {QStringLiteral("comment"), text},
                      {QStringLiteral("responder"), actor},
                      {QStringLiteral("user_id"), userId},
                      {QStringLiteral("created_at"), at}};
    // The closing date is a string only when this edit closes the record. It is null on reopening
    // and undefined when the status did not change. operationalActionClosure recognises closings
    // by the completed_at set here.
    if (patch.value(QLatin1String("closed_at")).isString()) {
        entry.insert(QStringLiteral("completed_at"), at);
    }
    journal.append(entry);
    patch.insert(QStringLiteral("client_journal"), journal);
    return patch;
}

bool isVariationRecord(const ProjectActionItem &record) {
    return record.category.contains(QLatin1String("variation"), Qt::CaseInsensitive);
}

StatementVariationsBySource statementVariationsBySource(const StoredCommercialDocument &document) {
    return document.variationsBySourceRecord();
}

QList<ProjectActionItem> variationStatementUpdates(const QList<ProjectActionItem> &records,
                                                   const StoredCommercialDocument &document) {
    // Only variation records take statement updates: without one the document is not read.
    const bool anyVariation = std::any_of(records.cbegin(), records.cend(), isVariationRecord);
    if (!anyVariation) {
        return records;
    }
    return variationStatementUpdates(records, statementVariationsBySource(document));
}

QList<ProjectActionItem> variationStatementUpdates(const QList<ProjectActionItem> &records,
                                                   const StatementVariationsBySource &bySource) {
    if (bySource.isEmpty()) {
        return records;
    }
    // Shares the records until one of them takes an update: most variations name no record.
    QList<ProjectActionItem> out = records;
    for (qsizetype index = 0; index < records.size(); ++index) {
        const ProjectActionItem &record = records.at(index);
        if (!isVariationRecord(record)) {
            continue;
        }
        const auto named = bySource.constFind(record.id);
        // Several statement lines may name one record, and no single status would then be right
        // for it, so only an exact single match is used.
        if (named == bySource.cend() || named->size() != 1) {
            continue;
        }
        const CommercialLine *match = &named->first();
        const QString status = match->status.trimmed();
        const QString comments = match->comments.trimmed();
        const QString clientStatus = match->clientStatus.trimmed();
        const QString clientComment = match->clientComment.trimmed();
        QStringList lines;
        // The status has to be the first line, because meetingActionUpdate and meetingActionPatch
        // look for it at the start of the text. A statement with status "Agreed" and client status
        // "Accepted" gives "Financial statement status: Agreed." and then "Client response:
        // Accepted."
        if (!status.isEmpty()) {
            lines << statusLinePrefix + status + QLatin1Char('.');
        }
        if (!comments.isEmpty()) {
            lines << comments;
        }
        if (!clientStatus.isEmpty()) {
            lines << QStringLiteral("Client response: ") + clientStatus + QLatin1Char('.');
        }
        if (!clientComment.isEmpty()) {
            lines << clientComment;
        }
        // With nothing to say, the record keeps its journal as it is.
        if (lines.isEmpty()) {
            continue;
        }
        // The later of the contractor's and the client's times dates the entry; a time that cannot
        // be parsed is ignored.
        std::optional<QDateTime> latest;
        for (const QString *text : {&match->contractorUpdatedAt, &match->clientRespondedAt}) {
            const auto at = parseDateTime(text->trimmed());
            if (at && (!latest || *at > *latest)) {
                latest = at;
            }
        }
        QCborMap statementEntry;
        statementEntry.insert(QStringLiteral("type"), meeting_actions::statementEntryType);
        statementEntry.insert(QStringLiteral("financial_status"), status);
        statementEntry.insert(QStringLiteral("comment"), lines.join(QLatin1Char('\n')));
        statementEntry.insert(QStringLiteral("created_at"), latest ? formatUtcIso(latest->toUTC()) : QString());

        struct Placed {
            QDateTime at;
            bool statement = false;
            QCborMap entry;
        };
        // Stands in for times that cannot be parsed. It sorts such entries ahead of later ones, so
        // they do not pass for the latest update.
        static const QDateTime unreadable(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime);
        QList<Placed> placed;
        const auto timeOf = [](const QCborMap &entry) {
            return parseDateTime(cborText(entry, QStringLiteral("created_at"))).value_or(unreadable);
        };
        for (const QCborMap &entry : record.clientJournal) {
            // Earlier statement entries are dropped, which leaves one per record however often
            // this runs.
            if (!isStatementEntry(entry)) {
                placed << Placed{timeOf(entry), false, entry};
            }
        }
        placed << Placed{timeOf(statementEntry), true, statementEntry};
        // Since the last entry counts as the latest update, the order decides what the row shows.
        // With a statement at 10:00 and a user's update at 11:00, the update is shown. At equal
        // times the statement goes first so that the user's text still wins, and the stable sort
        // keeps the other entries in their journal order.
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            if (a.at != b.at) {
                return a.at < b.at;
            }
            return a.statement && !b.statement;
        });
        QList<QCborMap> journal;
        journal.reserve(placed.size());
        for (const Placed &entry : placed) {
            journal << entry.entry;
        }
        // Writing through out detaches it from the caller's list on the first change. The
        // reference record still points into that list and stays valid.
        out[index].clientJournal = std::move(journal);
    }
    return out;
}

} // namespace pellorin::action_log
