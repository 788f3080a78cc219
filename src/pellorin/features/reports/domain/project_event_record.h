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

namespace pellorin {
struct ProjectActionItem;
} // namespace pellorin

namespace pellorin::reports {

// One formal submission (a notice or a claim) as the delay and extension-of-time document stores
// it: an event object with camel-case keys. Reading is tolerant: every member has a fallback, and
// only an `attachments` value that is neither null nor an array fails.
struct ProjectFormalSubmissionRecord {
    QString id;
    QString reference = QStringLiteral("Submission");
    QString title = QStringLiteral("Formal submission");
    QString status = QStringLiteral("Draft");
    QString responsibleParty;
    QString riskAllocation;
    QString eotStatus;
    QString contractType = QStringLiteral("Not recorded");
    QString submissionType = QStringLiteral("Formal submission");
    QString timeUnit = QStringLiteral("Working days");
    QString cause;
    QString affectedActivity;
    QString programmeImpact;
    QString claimUpdate;
    QString evidenceSummary;
    QString actionRequired;
    QString contractClauseReference;
    QString commercialNote;
    QString letterRecipient;
    QString signatoryName;
    QString signatoryRole;
    std::optional<QDate> eventDate;
    std::optional<QDate> noticeDate;
    std::optional<QDate> responseDueDate;
    std::optional<QDate> nextReviewDate;
    std::optional<QDate> baselineHandoverDate;
    std::optional<QDate> programmeHandoverDate;
    std::optional<QDate> revisedHandoverDate;
    qint64 daysClaimed = 0;
    qint64 daysAssessed = 0;
    qint64 daysAgreed = 0;
    double potentialCost = 0; // pounds claimed
    double assessedCost = 0;
    double agreedCost = 0;
    // One printed label per attachment object: "file.pdf | uploaded 05 Jun 2026 10:30".
    QStringList attachments;

    // Throws RowTypeError when `attachments` is present and neither null nor an array.
    static ProjectFormalSubmissionRecord fromJson(const QJsonObject &json);
};

// A potential event's details text split into the blocks its dialog writes; each is empty when its
// label is missing. `affectedItems` lines start with "- ".
struct PotentialEventSections {
    QString contractFramework;
    QString communicationPurpose;
    QString subject;
    QStringList affectedItems;
    QString description;
    QString impact;
    QString mitigation;
};

struct EventRecordFact {
    QString label;
    QString value;
    bool operator==(const EventRecordFact &) const = default;
};

struct EventRecordSection {
    QString title;
    QString body;
    bool operator==(const EventRecordSection &) const = default;
};

// What one record document prints: only the facts and sections that carry a real value.
struct EventRecordContent {
    QString documentName;
    QString reference;
    QString recordTitle;
    QString status;
    QList<EventRecordFact> facts;
    QList<EventRecordSection> sections;
};

inline constexpr auto formalSubmissionRecordName = "Formal Submission Record";
inline constexpr auto potentialEventRecordName = "Potential Event Record";
inline constexpr auto noSourceCorrespondenceText = "No source PDF correspondence uploaded.";

EventRecordContent formalSubmissionRecordContent(const ProjectFormalSubmissionRecord &record);
EventRecordContent potentialEventRecordContent(const ProjectActionItem &item);

PotentialEventSections potentialEventSections(const QString &details);

namespace project_event_record {

// Worth printing: not blank, not "not recorded", not "not set" (any letter case).
bool meaningful(const QString &text);
// The block after `label` up to the earliest stop label (letter case ignored), as written, trimmed.
QString betweenLabels(const QString &text, const QString &label, const QStringList &stopLabels);
// "dd MMM yyyy HH:mm": a time with a zone in local time, one without as written.
QString dateTime(const Instant &time);
QString dateOnly(const std::optional<QDate> &date);
// The record's status, "Logged only" when blank, "Sent to client" for "sent outside pellorin".
QString potentialEventStatus(const QString &status);

} // namespace project_event_record

} // namespace pellorin::reports
