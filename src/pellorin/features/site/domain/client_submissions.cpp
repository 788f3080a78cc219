/*
 * Builds the list of client answers to review from two sources: project records, and the lines of
 * the commercial document grouped by answer. Both become ClientSubmission values, and
 * hubClientSubmissions picks the few still to be reviewed from whatever list it is given.
 * Commercial answers are marked as reviewed on their lines in the document, while a stored set of
 * review keys can mark any submission. Grouping, matching and keys share the same minute and
 * responder rules, so a change to one of these helpers affects them all.
 */
#include "features/site/domain/client_submissions.h"
#include "core/theme/site_palette.h"

#include "core/values/date_forms.h"
#include "core/values/json_value_text.h"
#include "core/values/tolerant_json.h"
#include "model/commercial/domain/commercial_line_status.h"
#include "model/projects/domain/variation_answer.h"
#include "model/records/domain/record_client_status.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_link_stamp.h"
#include "model/records/domain/record_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUrlQuery>

#include <algorithm>

namespace pellorin::site {

namespace {

// A value that is not a string reads as empty, so callers treat it like a missing one.
QString lineText(const StoredCommercialLine &line, LineKey key) {
    const QJsonValue value = line.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// Empty or unparsable text gives no time, and the line then counts as unanswered.
std::optional<Instant> lineResponseTime(const StoredCommercialLine &line) {
    const QString text = lineText(line, LineKey::clientRespondedAt);
    return text.isEmpty() ? std::nullopt : Instant::parse(text);
}

// The minute as the time's own fields give it: "2026-03-04T10:15:00.000".
QString minuteText(const Instant &at) {
    // Seconds are dropped, not rounded: 10:15:00 and 10:15:59 share a minute, while 10:16:00
    // starts the next. The fields are taken as the time holds them, without conversion to local
    // time.
    const QDateTime own = at.toDateTime();
    return QDateTime(own.date(), QTime(own.time().hour(), own.time().minute()))
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

bool sameMinute(const Instant &a, const Instant &b) { return minuteText(a) == minuteText(b); }

void newestSubmissionsFirst(QList<ClientSubmission> &submissions) {
    std::stable_sort(submissions.begin(), submissions.end(), [](const ClientSubmission &a, const ClientSubmission &b) {
        return a.respondedAt > b.respondedAt;
    });
}

// The order of the values is their priority, and the fallback is used when none of them has text.
QString firstNonBlank(std::initializer_list<std::optional<QString>> values, const QString &fallback) {
    for (const std::optional<QString> &value : values) {
        if (const std::optional<QString> trimmed = records::text(value)) {
            return *trimmed;
        }
    }
    return fallback;
}

} // namespace

// Converts to the device's local time for display, unlike the keys, so the hour shown can differ
// from the one in a group key. The fixed locale keeps month names in English whatever the device
// language.
QString ClientSubmission::timeLabel() const {
    return QLocale(QLocale::English, QLocale::UnitedKingdom)
        .toString(respondedAt.toDateTime().toLocalTime(), QStringLiteral("d MMM HH:mm"));
}

// Submissions with equal keys count as one answer. An unnamed RFI answer gives, for example, "RFI
// review|RFI review returned|2026-03-04T10:15:00.000|Client".
QString clientSubmissionGroupKey(const ClientSubmission &submission) {
    return QStringList{submission.kindLabel, submission.title, minuteText(submission.respondedAt), submission.responder}
        .join(QLatin1Char('|'));
}

// Adds the project and the exact answer time in UTC to the group key, so a later answer within the
// same minute needs its own review. These keys are compared with stored ones, so changing the
// format, or a label or title inside it, makes earlier reviews stop matching.
QString clientSubmissionReviewKey(const QString &projectId, const ClientSubmission &submission) {
    return QStringList{projectId, clientSubmissionGroupKey(submission),
                       Instant::fromUtcMicroseconds(submission.respondedAt.utcMicroseconds()).toIsoText()}
        .join(QLatin1Char('|'));
}

// The result is also part of the group and review keys, so rewording a title changes more than
// what is displayed.
QString clientSubmissionTitle(const ProjectActionItem &record, const SnagListNames &snagNames) {
    if (records::isSnagItem(record)) {
        return snagNames.title(record) + QStringLiteral(" - ") + formatDateDottedShort(snagNames.date(record));
    }
    if (records::isRfiSubmission(record)) {
        return QStringLiteral("RFI review returned");
    }
    return firstNonBlank({record.title}, QStringLiteral("Client review returned"));
}

QList<ClientSubmission> clientSubmissionsForProject(const QList<ProjectActionItem> &records,
                                                    const SnagListNames &snagNames) {
    QList<ClientSubmission> submissions;
    for (const ProjectActionItem &record : records) {
        // Only records with a valid answer time go on, as sorting and the keys depend on it.
        if (!record.clientRespondedAt || !record.clientRespondedAt->isValid()) {
            continue;
        }
        ClientSubmission submission;
        submission.record = record;
        submission.title = clientSubmissionTitle(record, snagNames);
        submission.respondedAt = *record.clientRespondedAt;
        submission.isSnag = records::isSnagItem(record);
        submission.kindLabel = submission.isSnag                  ? QStringLiteral("Snag list")
                               : records::isRfiSubmission(record) ? QStringLiteral("RFI review")
                                                                  : QStringLiteral("Client review");
        // The signature comes before the responder's name, the same priority as in
        // commercialResponder.
        submission.responder =
            firstNonBlank({record.clientSignature, record.clientResponder}, QStringLiteral("Client"));
        submission.status = firstNonBlank({record.clientStatus}, QStringLiteral("Submitted"));
        submission.reviewedAtSource = record.isClientSubmissionReviewed();
        submission.icon =
            submission.isSnag ? QStringLiteral("assignment_turned_in") : QStringLiteral("mark_email_read");
        submissions.append(submission);
    }
    // Sorting first means that the newest submission of each group is the one kept below. Snags
    // answered together with the same title and responder therefore appear once.
    newestSubmissionsFirst(submissions);
    QSet<QString> seen;
    QList<ClientSubmission> kept;
    for (const ClientSubmission &submission : submissions) {
        const QString key = clientSubmissionGroupKey(submission);
        if (!seen.contains(key)) {
            seen.insert(key);
            kept.append(submission);
        }
    }
    return kept;
}

// The client's own status comes first, then the line's general status, then a fixed word, so the
// result is not blank.
QString commercialClientStatus(const StoredCommercialLine &line) {
    return firstNonBlank({lineText(line, LineKey::clientStatus), lineText(line, LineKey::status)},
                         QStringLiteral("Submitted"));
}

QString commercialLineTitle(const StoredCommercialLine &line) {
    return firstNonBlank({lineText(line, LineKey::item), lineText(line, LineKey::description)},
                         QStringLiteral("Commercial review"));
}

QString commercialResponder(const StoredCommercialLine &line) {
    return firstNonBlank({lineText(line, LineKey::clientSignature), lineText(line, LineKey::clientResponder)},
                         QStringLiteral("Client"));
}

// Compares only minute and responder, the two parts of the grouping key in
// commercialClientSubmissionsOf. Each line of a group therefore matches the submission made from
// it, including lines answered at a different second.
bool commercialLineMatchesSubmission(const StoredCommercialLine &line, const ClientSubmission &submission) {
    const std::optional<Instant> answered = lineResponseTime(line);
    return answered && sameMinute(*answered, submission.respondedAt) &&
           commercialResponder(line) == submission.responder;
}

// A document that cannot be read gives an empty list, the same result as one without answers.
QList<ClientSubmission> commercialClientSubmissions(const std::optional<QString> &documentText) {
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(documentText);
    return document ? commercialClientSubmissionsOf(*document) : QList<ClientSubmission>();
}

QList<ClientSubmission> commercialClientSubmissionsOf(const StoredCommercialDocument &document) {
    // The lines one responder answered within one minute. The time is that of the first line
    // found, not the latest, and becomes the submission's time.
    struct Group {
        QString key;
        QList<StoredCommercialLine> lines;
        Instant at;
    };
    QList<Group> groups;
    for (const CommercialLineList list : {CommercialLineList::provisionalSums, CommercialLineList::variations}) {
        // Entries without a value are skipped, as are lines without a usable answer time.
        for (const std::optional<StoredCommercialLine> &line : document.lines(list)) {
            if (!line) {
                continue;
            }
            const std::optional<Instant> answered = lineResponseTime(*line);
            if (!answered) {
                continue;
            }
            const QString key = minuteText(*answered) + QLatin1Char('|') + commercialResponder(*line);
            // A linear search keeps the groups in order of first appearance. The stable sort below
            // then keeps that order for equal times.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.key == key; });
            if (group == groups.end()) {
                groups.append({key, {*line}, *answered});
            } else {
                group->lines.append(*line);
            }
        }
    }
    QList<ClientSubmission> submissions;
    for (const Group &group : groups) {
        ClientSubmission submission;
        submission.respondedAt = group.at;
        // One line shows its own title, and more show a count: three lines give "Commercial review
        // (3 items)".
        submission.title = group.lines.size() == 1
                               ? commercialLineTitle(group.lines.first())
                               : QStringLiteral("Commercial review (") + QString::number(group.lines.size()) +
                                     QStringLiteral(" items)");
        QSet<QString> statuses;
        bool reviewed = true;
        for (const StoredCommercialLine &line : group.lines) {
            statuses.insert(commercialClientStatus(line));
            // A group counts as reviewed only when each of its lines has a review time, so one
            // unmarked line keeps the whole submission open.
            reviewed = reviewed && !lineText(line, LineKey::contractorReviewedAt).isEmpty();
        }
        // Lines that agree show their shared status; mixed ones, such as "Approved" and
        // "Rejected", show the neutral text.
        submission.status = statuses.size() == 1 ? *statuses.cbegin() : QStringLiteral("Client response");
        submission.kindLabel = QStringLiteral("Commercial review");
        // The responder is part of the group key, so the first line speaks for all of them.
        submission.responder = commercialResponder(group.lines.first());
        submission.isCommercial = true;
        submission.reviewedAtSource = reviewed;
        submission.icon = QStringLiteral("request_quote");
        submissions.append(submission);
    }
    newestSubmissionsFirst(submissions);
    return submissions;
}

// Changes only the document in memory and returns how many lines were marked. The caller has to
// store it, and 0 means that no line matched. Lines that already carry a review time get the new
// one.
int markCommercialSubmissionReviewed(StoredCommercialDocument &document, const ClientSubmission &submission,
                                     const QString &reviewedAt) {
    int changed = 0;
    for (const CommercialLineList list : {CommercialLineList::provisionalSums, CommercialLineList::variations}) {
        const QList<std::optional<StoredCommercialLine>> lines = document.lines(list);
        // The index counts empty entries as well, so that putLine writes back to the same place in
        // the stored list.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines.at(i) || !commercialLineMatchesSubmission(*lines.at(i), submission)) {
                continue;
            }
            StoredCommercialLine line = *lines.at(i);
            line.set(LineKey::contractorReviewedAt, reviewedAt);
            document.putLine(list, i, line);
            ++changed;
        }
    }
    return changed;
}

// Missing, blank or unparsable text reads as no reviews, so the submissions show again instead of
// raising an error.
QSet<QString> reviewedClientSubmissionKeys(const std::optional<QString> &storedText) {
    QSet<QString> keys;
    if (!storedText || storedText->trimmed().isEmpty()) {
        return keys;
    }
    const std::optional<QJsonArray> document = parseJsonArray(*storedText);
    if (!document) {
        return keys;
    }
    for (const QJsonValue &value : *document) {
        keys.insert(jsonValueText(value));
    }
    return keys;
}

// A set has no fixed order, so the keys are sorted to give the same text for the same set each
// time.
QString reviewedClientSubmissionKeysText(const QSet<QString> &keys) {
    QStringList sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end());
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
}

// Sorts its own copy, so the caller's list keeps its order. Commercial submissions and those from
// records can be passed together, since the sort puts them into one sequence.
QList<ClientSubmission> hubClientSubmissions(const QString &projectId, QList<ClientSubmission> submissions,
                                             const QSet<QString> &reviewed) {
    newestSubmissionsFirst(submissions);
    QSet<QString> taken;
    QList<ClientSubmission> shown;
    for (const ClientSubmission &submission : submissions) {
        // Counts only submissions that are shown, so skipped ones do not use up the four places.
        if (shown.size() == 4) {
            break;
        }
        const QString group = clientSubmissionGroupKey(submission);
        // Reviewed at the source or by a stored key is enough to skip a submission. Its group is
        // not taken then, so an unreviewed one from the same group can still appear.
        if (submission.reviewedAtSource || taken.contains(group) ||
            reviewed.contains(clientSubmissionReviewKey(projectId, submission))) {
            continue;
        }
        taken.insert(group);
        shown.append(submission);
    }
    return shown;
}

// Tries three readings of the text in turn: a record's client answer, a commercial line's status,
// then a variation answer. A status known to the first is settled there, and text that none of
// them places gets the open colour.
quint32 clientSubmissionStatusColor(const QString &status) {
    constexpr quint32 settled = siteRole::success;
    constexpr quint32 refused = siteRole::alert;
    constexpr quint32 asked = siteRole::pending;
    constexpr quint32 open = siteRole::information;
    // A submission's status is a record's client answer or a statement line's
    // status.
    switch (records::parseRecordClientStatus(status)) {
    case records::RecordClientStatus::approved:
    case records::RecordClientStatus::approvedWithComments:
    case records::RecordClientStatus::partApproved:
    case records::RecordClientStatus::signedOff: return settled;
    case records::RecordClientStatus::rejected:
    case records::RecordClientStatus::disputed: return refused;
    case records::RecordClientStatus::moreInformationRequired:
    case records::RecordClientStatus::furtherActionRequired:
    case records::RecordClientStatus::furtherAttentionRequired:
    case records::RecordClientStatus::furtherInformationRequired: return asked;
    case records::RecordClientStatus::pending:
    case records::RecordClientStatus::agreed:
    case records::RecordClientStatus::notAgreed:
    case records::RecordClientStatus::noted: return open;
    // Only an unknown record status leaves the switch and goes on to the commercial readings; the
    // other cases return.
    case records::RecordClientStatus::unknown: break;
    }
    switch (parseCommercialLineStatus(status)) {
    case CommercialLineStatus::needsClarification:
    case CommercialLineStatus::breakdownRequested: return asked;
    default: break;
    }
    return parseVariationAnswer(status) == VariationAnswer::approved ? settled : open;
}

} // namespace pellorin::site
