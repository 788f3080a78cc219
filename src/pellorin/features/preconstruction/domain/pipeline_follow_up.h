#pragma once

#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// What the follow-up dialogs of submitted tenders and open leads check, write and show, without
// widgets. Times are read in the local zone and written in UTC.
namespace pellorin::preconstruction::pipeline_follow_up {

// The submitted tender follow-up dialog.
inline constexpr auto timeRefusal = "Enter the tender return time as HH:mm.";
inline constexpr auto likelihoodRefusal = "Enter a likelihood between 0% and 100%.";
inline constexpr auto followUpFailure = "Tender follow-up could not be saved. ";
inline constexpr auto journalFailure = "The tender journal could not be loaded.";
inline constexpr auto emptyJournal = "No submitted-tender updates recorded yet.";
// "H:mm" or "HH:mm" with an hour of at most 23; none otherwise.
std::optional<QTime> parseReturnTime(const QString &text);
// A whole number, or none for anything else (empty included).
std::optional<int> parseLikelihood(const QString &text);
bool likelihoodInRange(int likelihood);
// The five columns a follow-up save writes, times in UTC ISO-8601.
QJsonObject followUpFields(const QString &status, const QDateTime &returnMoment, const QDateTime &contacted,
                           const std::optional<QDateTime> &nextFollowUp, const std::optional<int> &likelihood);
// The label of a journal event type; empty for the types the journal does not show.
QString journalEventLabel(const QString &eventType);
// The events of the shown types, newest first.
QList<PreconstructionTenderEvent> journalEvents(QList<PreconstructionTenderEvent> events);

// What the lead action dialog gives back.
struct LeadActionUpdate {
    QString summary;
    std::optional<QDate> nextFollowUp;
    bool contacted = true;
    std::optional<QString> contactName;
};
// None while the trimmed action is empty; the contact name only while contacted and not blank.
std::optional<LeadActionUpdate> leadActionUpdate(const QString &action, const std::optional<QDate> &nextFollowUp,
                                                 bool contacted, const QString &contactName);

// The second line of a journal entry: recorded time, contact and follow-up.
QString journalLineDetail(const LeadActionJournalEntry &entry);

} // namespace pellorin::preconstruction::pipeline_follow_up
