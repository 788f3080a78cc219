#pragma once

#include "core/values/instant.h"

#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pellorin {

// A stored record that cannot be read: a required column is missing or a column holds a value of
// the wrong kind.
class ActionFormatError : public std::runtime_error {
public:
    explicit ActionFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The edit baseline: column name (and membership or meta marks) to the hash of the value as read.
using ActionBaseline = QMap<QString, QString>;

inline constexpr auto storedMediaPrefix = "storage://project-media/";
inline constexpr auto mediaStillLoadingMessage =
    "Some photos are still loading. Retry photos before exporting this report.";

// One project record: an action, a request for information, a snag, a site note, a diary entry
// and every other kind, told apart by `category`, `tags` and `source`. One row of
// `project_action_items`.
//
// Besides its content a record carries its edit baseline: the server update time and a hash of
// every column as read. A save compares the present values with it to find what the user changed.
// Change a record by copying it with editedCopy() and setting fields: the copy keeps the time the
// edit started from even when its `updatedAt` moves on.
//
// Numbers keep their kind (`costImpact` is a kinded QCborValue: Integer or Double), because the
// baseline hashes tell the integer 100 from the real 100.0. Times are Instants: the backend's
// revision texts keep their microseconds.
struct ProjectActionItem {
    QString id;
    QString projectId;
    std::optional<QString> workspaceId;
    std::optional<QString> reference;
    QString source = QStringLiteral("Site meeting");
    QString category = QStringLiteral("Action");
    QString title = QStringLiteral("Untitled action");
    std::optional<QString> details;
    QString ownerType = QStringLiteral("TBC / under review");
    std::optional<QString> ownerName;
    std::optional<QString> ownerCompany;
    std::optional<QString> raisedBy;
    Instant raisedAt = Instant::now();
    std::optional<Instant> dueAt;
    std::optional<Instant> closedAt;
    QString status = QStringLiteral("Open");
    QString priority = QStringLiteral("Amber");
    QString riskAllocation = QStringLiteral("TBC / under review");
    std::optional<QString> linkedProgrammeTaskId;
    std::optional<QString> linkedProgrammeActivity;
    std::optional<QString> linkedCommercialReference;
    qint64 delayDaysClaimed = 0;
    qint64 delayDaysAgreed = 0;
    QCborValue costImpact = QCborValue(qint64(0));
    bool requiresClientResponse = false;
    std::optional<QString> evidenceNote;
    QStringList photoUrls;
    QString clientStatus = QStringLiteral("Pending");
    std::optional<QString> clientComment;
    std::optional<QString> clientResponder;
    std::optional<QString> clientSignature;
    std::optional<Instant> clientRespondedAt;
    std::optional<Instant> clientSubmissionReviewedAt;
    QList<QCborMap> clientJournal;
    QStringList tags;
    Instant createdAt = Instant::now();
    Instant updatedAt = Instant::now();
    std::optional<Instant> baseUpdatedAt;
    std::optional<ActionBaseline> baseFieldHashes;
    // Read from the summary columns: the long texts, photos and journal were not loaded, so a save
    // must keep the stored ones (the repository lays it over the full row first).
    bool summaryOnly = false;

    // Reads a backend row or a stored document. Throws ActionFormatError when "id" or "project_id"
    // is not text, an optional text holds another kind, "requires_client_response" is not a
    // boolean or "_base_field_hashes" holds a value that is not text; everything else falls back.
    // A row without the key "_base_updated_at" is a fresh server copy and gets the baseline of
    // its own row; a stored local write keeps the baseline it carries.
    // A reader that never edits (a log across many projects) asks for no baseline: the record
    // then carries an empty one, and its fingerprints, which cost more than the rest of the
    // reading, are not taken.
    enum class EditBaseline { captured, notWanted };
    static ProjectActionItem fromJson(const QCborMap &row, EditBaseline baseline = EditBaseline::captured);
    static ProjectActionItem fromJson(const QJsonObject &row, EditBaseline baseline = EditBaseline::captured);

    // The 33 writable columns in their fixed order (no id, creation, update or review time).
    QCborMap toDatabaseJson() const;
    // The row plus "id", "created_at" and "updated_at" as full ISO-8601 texts.
    QCborMap toRowWithIdentity() const;

    // A copy to edit: it remembers the server time this record's edit started from.
    ProjectActionItem editedCopy() const;
    // The update time the edit started from: the baseline time, else `updatedAt`.
    Instant baseTime() const { return baseUpdatedAt.value_or(updatedAt); }

    // Derived tests. `today` is the local calendar day; days are counted between calendar days.
    bool isClosed() const;
    bool isOverdue(const QDate &today = QDate::currentDate()) const;
    bool isDueSoon(const QDate &today = QDate::currentDate()) const;
    qint64 daysOverdue(const QDate &today = QDate::currentDate()) const;
    QString displayReference() const;
    bool isClientSubmissionReviewed() const;

    // Equal when every field is, the edit baseline included.
    bool operator==(const ProjectActionItem &) const = default;
};

namespace actionrows {

// The kinded value of a plain JSON value (whole reals read back as integers, as Qt reads them).
QCborValue kinded(const QJsonValue &value);
// "date part": the calendar day as written (a UTC value gives its UTC day), "yyyy-MM-dd".
QCborValue datePart(const std::optional<Instant> &value);
// "full time text": milliseconds, three more digits for microseconds, "Z" for UTC.
QCborValue fullTimeText(const std::optional<Instant> &value);
// Every text anywhere inside a value, lists and object values included.
void forEachText(const QCborValue &value, const std::function<void(const QString &)> &visit);

} // namespace actionrows

// The hash of one JSON value: SHA-256 of its canonical encoding, 64 lower-case hex characters.
QString actionFieldHash(const QCborValue &value);
// The canonical encoding itself, for equality tests without the digest.
QString actionValueFingerprint(const QCborValue &value);
// The baseline of a database row: a hash per column, membership marks for the photo and tag
// lists, and a hash per key of every meta entry of the journal.
ActionBaseline captureActionBaseline(const QCborMap &row);

// Fails with AppError(mediaStillLoadingMessage) when any record still holds a stored-media
// reference anywhere in its row (the photos were not loaded). Export builders call it first.
void requireResolvedActionMedia(const QList<ProjectActionItem> &records);
// True when no record holds a stored-media reference any more (the test the function above makes).
bool actionMediaResolved(const QList<ProjectActionItem> &records);

} // namespace pellorin
