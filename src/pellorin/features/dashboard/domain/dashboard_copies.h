#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"
#include "core/session/workspace.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The offline copies the dashboard keeps of its sources in the app settings store, and how it
// prepares the open leads it shows. Dates inside the copies are ISO-8601 texts (UTC ones with "Z").
namespace pellorin::dashboard {

QString projectsKey(const QString &userId);
QString workspaceKey(const QString &userId);
QString memberKey(const QString &workspaceId, const QString &userId);
QString leadsKey(const QString &workspaceId);
QString tendersKey(const QString &workspaceId);
QString accountManagersKey(const QString &workspaceId);

// A copy's stamp: local time without a zone, with milliseconds.
QString cachedAtText(const QDateTime &localTime);
// Whether a stamp (with or without microsecond digits) is at most 15 minutes before `now`; a future
// stamp is fresh, an unreadable one is not.
bool isFreshStamp(const QString &cachedAt, const QDateTime &now);

QJsonObject workspaceJson(const Workspace &workspace);
QJsonObject memberJson(const WorkspaceMember &member);

QJsonObject leadJson(const PotentialLeadSummary &lead);
// Throws RowTypeError when "value" holds anything but a number or null.
PotentialLeadSummary leadFromCopy(const QJsonObject &json);
// The tender margin is written as null: the copy is shared by every member of the workspace on the
// device, and margins are not for everyone.
QJsonObject tenderJson(const PreconstructionTenderSummary &tender);
// Throws RowTypeError when a number member holds anything but a number or null.
PreconstructionTenderSummary tenderFromCopy(const QJsonObject &json);

QString encodeLeads(const QList<PotentialLeadSummary> &leads);
QString encodeTenders(const QList<PreconstructionTenderSummary> &tenders);
// None for a blank, unreadable or non-array copy, or one element that cannot be read.
std::optional<QList<PotentialLeadSummary>> decodeLeads(const QString &text);
std::optional<QList<PreconstructionTenderSummary>> decodeTenders(const QString &text);
QString encodeNames(const QMap<QString, QString> &names);
std::optional<QMap<QString, QString>> decodeNames(const QString &text);

// Trimmed, lower-cased, each run of characters other than a-z and 0-9 one space, each run of white
// space one space; not trimmed again ("Acme Ltd." gives "acme ltd ").
QString opportunityNameKey(const QString &name);

// The lead's last journal entry; else, when its own latest action has text, an entry made from it
// (id "persisted-" and the lead id; recorded at its action time, else `now`); else none.
std::optional<LeadActionJournalEntry> latestLeadAction(const std::optional<QList<LeadActionJournalEntry>> &entries,
                                                       const PotentialLeadSummary &lead, const QDateTime &now);

// The open leads to show: without those a tender has taken over (by lead id or by name key), each
// with its assigned owner and its latest action.
QList<PotentialLeadSummary> prepareOpenLeads(const QList<PotentialLeadSummary> &leads,
                                             const QList<PreconstructionTenderSummary> &tenders,
                                             const LeadJournalMap &journal, const LeadOwnerMap &owners,
                                             const QDateTime &now);

} // namespace pellorin::dashboard
