#pragma once

#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>

// How a tender enters the pipeline page: received against a lead the page holds, or added as an
// external tender; the entries read back from their dialogs, checked, and the record built locally
// in preview mode. Pure functions over the page's data; the page asks the backend.
namespace pellorin::preconstruction {

// --- The return date and time ---

// A typed return time: the trimmed text is, as a whole, one or two digits, ":" and two digits,
// with the hour at most 23 and the minute at most 59. Anything else reads as none.
std::optional<QTime> readReturnTime(const QString &text);
// `current`'s local day at `time`, seconds zero.
QDateTime withReturnTime(const QDateTime &current, const QTime &time);
// The return a new tender starts with: 28 calendar days after `opened`, at 17:00 local time.
QDateTime defaultTenderReturn(const QDateTime &opened);
// A picker's last selectable day: `fixed`, or 1 January of `today`'s year plus ten once that is
// later, so a fixed date that has passed never leaves a picker with no day to choose.
QDate lastSelectableDay(const QDate &fixed, const QDate &today);
// 1 January of `today`'s year plus ten.
QDate tenYearsAhead(const QDate &today);

// --- Money as typed ---

// The intake's tender value: "," and "£" removed, trimmed, a decimal greater than zero.
std::optional<double> readIntakeValue(const QString &text);
// A value shown for editing: a whole number without separators; empty when zero or less.
QString wholeValueText(double value);

// --- Ids ---

// An id in the stored form: 36 characters of hexadecimal digits and hyphens.
bool isStoredRecordId(const QString &id);
// A locally built tender's id: `prefix` and the moment in microseconds since the epoch.
QString localTenderId(const QString &prefix, const QDateTime &now);

// --- Tender received against a lead ---

// The dialog's eleven texts and two anticipated dates.
struct ReceivedTenderEntry {
    QString name;
    QString client;
    QString workstream;
    QString projectType;
    QString siteAddress;
    QString region;
    QString value;
    QString contactName;
    QString contactPhone;
    QString contactEmail;
    QString notes;
    std::optional<QDate> start;
    std::optional<QDate> handover;
    QDateTime returnAt;

    bool operator==(const ReceivedTenderEntry &) const = default;
};

// What the dialog opens with for `lead`, given the page's lead data and the moment it opens.
ReceivedTenderEntry receivedTenderDefaults(const IntelligenceOpportunity &lead, const LeadRegisterState &leads,
                                           const QDateTime &opened);
// The notes composed from the lead's owner, status, expected tender arrival and its own notes, one
// line each; a line whose source is absent or blank is left out.
QString receivedTenderNotes(const QString &leadId, const LeadRegisterState &leads);

// An accepted entry: its texts trimmed and the value read.
struct ReceivedTender {
    ReceivedTenderEntry entry;
    double value = 0;
};
// The entry checked as the dialog closed with its confirm button: the message to show, or the tender.
std::variant<QString, ReceivedTender> checkReceivedTender(const ReceivedTenderEntry &entry);

// The tender built on the page alone (preview mode).
TenderRecord localReceivedTender(const IntelligenceOpportunity &lead, const ReceivedTender &received,
                                 const QDateTime &now);

// --- External tender ---

struct ExternalTenderEntry {
    QString name;
    QString client;
    QString value;
    TenderWorkStatus stage = TenderWorkStatus::received;
    QDateTime returnAt;
    std::optional<QDate> start;
    std::optional<QDate> handover;
};

// The stages a new external tender may be added at, in the order offered.
QList<TenderWorkStatus> externalTenderStages();
// An external tender's first progress by its stage.
double externalTenderProgress(TenderWorkStatus stage);

struct ExternalTender {
    ExternalTenderEntry entry;
    double value = 0;
};
std::variant<QString, ExternalTender> checkExternalTender(const ExternalTenderEntry &entry);

TenderRecord localExternalTender(const ExternalTender &tender, const QDateTime &now);

// "Anticipated H/O cannot be before anticipated SOS." when both are set and the hand-over is the
// earlier day.
std::optional<QString> anticipatedDatesProblem(const std::optional<QDate> &start, const std::optional<QDate> &handover);

} // namespace pellorin::preconstruction
