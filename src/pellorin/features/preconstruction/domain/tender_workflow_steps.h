#pragma once

#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// Moving a tender along its life after intake: one step up the status ladder, its submission to the
// client, its return for a revision, the client follow-ups while it waits and its archiving. Each entry becomes the held copy and the stored columns of one tender save, or the
// message that ends the step with nothing written.
namespace pellorin::preconstruction {

// --- One step up the ladder ---

enum class AdvanceRoute {
    refused,            // a director's no-bid objection stands: `message` says so
    submit,             // internal review: the submission dialog instead
    requestBidApproval, // the bid gate has not been asked yet: the status waits for it
    save,               // `update`, then `message` once stored
};

struct TenderAdvance {
    AdvanceRoute route = AdvanceRoute::save;
    std::optional<TenderUpdate> update;
    QString message;
};

// The next step for `tender` at `now`. A status off the ladder (a tender already handed over) keeps
// its status and progress and is saved as such.
TenderAdvance advanceTender(const TenderRecord &tender, const QDateTime &now);
// The "Tender submitted" step's refusal while a no-bid objection stands.
std::optional<QString> submissionRefusal(const TenderRecord &tender);

// --- Submission ---

// A margin or likelihood as typed: trimmed, one trailing "%" (and the blanks before it) let go,
// read as a decimal. Empty or unreadable text reads as none.
std::optional<double> readPercentText(const QString &text);

struct SubmissionEntry {
    QString value;
    QString workstream;
    QString region;
    QString margin; // unused where the margin is not offered
    QString note;
    QDateTime submittedAt;
};
// What "Confirm tender submitted" opens with at `now`.
SubmissionEntry submissionDefaults(const TenderRecord &tender, const QDateTime &now);
// The save, or the message that refuses the entry. The margin is written only where the tender's
// margin is visible; an emptied one writes null and clears the held margin too.
std::variant<QString, TenderUpdate> submissionUpdate(const TenderRecord &tender, const SubmissionEntry &entry,
                                                     const QDateTime &now);
// What the page says once the submission is stored.
QString submittedMessage(const TenderRecord &tender);

// --- Return for revision ---

struct RevisionEntry {
    QString reason;
    QDateTime resubmission;
};
// What "Return submitted tender for revision" opens with: the stored return, or seven days after
// `today` (at its midnight) once that return lies before today.
RevisionEntry revisionDefaults(const TenderRecord &tender, const QDate &today);
// The last day the resubmission date can take.
QDate lastResubmissionDay(const QDate &today);
// The save, or the message when no reason was given. Its follow-up text keeps the beginning
// "Reopened for revision", which the record loader reads as at least 0.9 progress.
std::variant<QString, TenderUpdate> revisionUpdate(const TenderRecord &tender, const RevisionEntry &entry,
                                                   const QDateTime &now);
QString revisedMessage(const TenderRecord &tender);

// --- Client follow-up ---

// A likelihood as typed: trimmed, one trailing "%" let go, a whole number; otherwise none.
std::optional<int> readLikelihood(const QString &text);

struct FollowUpEntry {
    QString update;
    QString likelihood;
    QDateTime contactedAt;
    std::optional<QDateTime> nextFollowUpAt;
};
// What "Add client follow-up" opens with at `now`.
FollowUpEntry followUpDefaults(const TenderRecord &tender, const QDateTime &now);
// The last day either follow-up picker offers.
QDate lastFollowUpPickerDay(const QDate &today);

// An empty update: nothing is written and nothing said.
struct NoFollowUp { };
// The save, nothing, or the message that refuses the likelihood. An emptied likelihood writes null
// and clears the held one too.
std::variant<NoFollowUp, QString, TenderUpdate> followUpUpdate(const TenderRecord &tender, const FollowUpEntry &entry);
QString followUpMessage(const TenderRecord &tender);

// --- Archiving ---

enum class ArchiveOutcome { lost, withdrawn };
// The stored status: "lost" or "withdrawn".
QString archiveStatusValue(ArchiveOutcome outcome);
// The trimmed note, or the outcome's own when it is empty.
QString archiveNote(const QString &note, ArchiveOutcome outcome);
QString archivedMessage(const TenderRecord &tender);

} // namespace pellorin::preconstruction
