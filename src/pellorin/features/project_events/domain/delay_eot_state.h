#pragma once

#include "core/values/instant.h"

#include <QCborMap>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::project_events {

// One uploaded correspondence PDF of an event: "fileName", "storagePath", "uploadedAt" in that
// order. The path names an object of the correspondence bucket; the time is written in UTC.
struct ProjectEventAttachment {
    QString fileName = QStringLiteral("Correspondence.pdf");
    QString storagePath;
    Instant uploadedAt = Instant::now();

    // Never fails: a blank name reads as "Correspondence.pdf", a missing or unreadable time as `now`.
    static ProjectEventAttachment fromJson(const QJsonObject &json, const Instant &now = Instant::now());
    QCborMap toJson() const;

    bool operator==(const ProjectEventAttachment &) const = default;
};

// One delay event or formal submission of a project's delay and extension-of-time document.
//
// Others rely on the stored form key for key: the action log patches "claimUpdate",
// "nextReviewDate" and "meetingAssignee" of one event in place, and the formal submission record
// reads events as they are stored. So the 36 keys are always written, in one fixed order, dates as
// "yyyy-MM-dd" or null, day counts as integers and amounts as reals (0 as 0.0).
//
// Reading is tolerant: every key falls back when missing, null, blank or of an odd kind, texts are
// trimmed and earlier status names are mapped to the present ones. Only a "meetingAssignee" that is
// not text, or "attachments" that are neither a list nor null, cannot be read (RowTypeError).
struct DelayEotEvent {
    QString id;
    // The person the action log names for the event: kept exactly as stored, untrimmed.
    std::optional<QString> meetingAssignee;
    QString reference = QStringLiteral("PE-001");
    QString title = QStringLiteral("Delay event");
    QString cause;
    QString responsibleParty = QStringLiteral("Client");
    QString riskAllocation = QStringLiteral("TBC / under review");
    QString status = QStringLiteral("Draft");
    QString eotStatus = QStringLiteral("Potential");
    QString affectedActivity = QStringLiteral("Programme activity");
    QString programmeImpact;
    QString claimUpdate;
    QString evidenceSummary;
    QString actionRequired;
    QString contractClauseReference;
    QString commercialNote;
    QString letterRecipient;
    QString signatoryName;
    QString signatoryRole;
    std::optional<QDate> baselineHandoverDate;
    std::optional<QDate> programmeHandoverDate;
    std::optional<QDate> revisedHandoverDate;
    std::optional<QDate> eventDate;
    std::optional<QDate> noticeDate;
    std::optional<QDate> responseDueDate;
    std::optional<QDate> nextReviewDate;
    qint64 daysClaimed = 0; // in `timeUnit`
    qint64 daysAssessed = 0;
    qint64 daysAgreed = 0;
    double potentialCost = 0; // pounds
    double assessedCost = 0;
    double agreedCost = 0;
    QString contractType = QStringLiteral("Not set");
    QString submissionType = QStringLiteral("Extension of time application");
    QString timeUnit = QStringLiteral("Working days");
    QList<ProjectEventAttachment> attachments;

    // A missing id becomes "delay-" and the microseconds of `now`, so an event stored without one
    // gets a new id at every read until it is saved. Throws RowTypeError as above.
    static DelayEotEvent fromJson(const QJsonObject &json, const Instant &now = Instant::now());
    QCborMap toJson() const;

    // Open unless the status is one of "Closed", "Accepted / agreed", "Rejected", "Withdrawn",
    // "Superseded" (exact).
    bool isOpen() const;
    // Open, with a response due date before `today` (a response due today is not overdue).
    bool isResponseOverdue(const QDate &today = QDate::currentDate()) const;

    bool operator==(const DelayEotEvent &) const = default;
};

// A project's delay and extension-of-time document: its events (newest first as the page adds
// them) and the keys of the delay signals the user dismissed. Written as {"version": 1, "events",
// "dismissedSignalKeys"}; the version is not read back.
struct DelayEotState {
    QList<DelayEotEvent> events;
    QStringList dismissedSignalKeys;

    // Non-object events are skipped and an "events" that is not a list reads as none; keys are the
    // text forms of the list's elements. Throws RowTypeError when an event cannot be read.
    static DelayEotState fromJson(const QJsonObject &json, const Instant &now = Instant::now());
    QCborMap toJson() const;
    // The compact stored text (see kindedJsonText), keys in the written order.
    QString toJsonText() const;

    DelayEotState copyWith(std::optional<QList<DelayEotEvent>> newEvents,
                           std::optional<QStringList> newDismissedSignalKeys = std::nullopt) const;

    bool operator==(const DelayEotState &) const = default;
};

// How a stored document text was found: none (or blank), present but not a readable document (not
// JSON, not an object, or an event that cannot be read), or read. A page must not save over an
// unreadable document as if it were empty.
enum class DelayEotStateSource { absent, unreadable, stored };

struct DelayEotStateReading {
    DelayEotStateSource source = DelayEotStateSource::absent;
    DelayEotState state; // empty unless read
};

DelayEotStateReading readDelayEotState(const std::optional<QString> &text, const Instant &now = Instant::now());

// The submission statuses the screens offer, in their order.
QStringList delayEotSubmissionStatuses();

namespace detail {

// The tolerant readers behind the records, each never failing.
// The value's text form, trimmed; the fallback for null, a missing value or blank text.
QString string(const QJsonValue &value, const QString &fallback = QString());
// An ISO-8601 date or date-time as its calendar day (the UTC day of a zoned time); else none.
std::optional<QDate> readDate(const QJsonValue &value);
// "yyyy-MM-dd", or null.
QJsonValue dateJson(const std::optional<QDate> &date);
// A whole number: numbers rounded half away from zero; texts read by their digits, "-" and a "."
// standing between two digits (commas dropped), then rounded the same way; 0 when unreadable.
qint64 intValue(const QJsonValue &value);
// A real: numbers as they are; texts without commas and without anything but digits, "." and "-";
// 0 when unreadable.
double doubleValue(const QJsonValue &value);
// The trimmed status ("Draft" when blank) with the earlier written forms mapped (exact match).
QString normaliseSubmissionStatus(const QJsonValue &value);

} // namespace detail

} // namespace pellorin::project_events
