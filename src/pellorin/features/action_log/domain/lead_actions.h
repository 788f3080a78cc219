#pragma once

#include "features/action_log/domain/action_log_rows.h"
#include "features/action_log/domain/action_log_types.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::action_log {

// The workspace-wide context of the log, worked out from rows already read: member names, lead
// follow-ups, the phase of tender workspaces and the recent closings of design records.

// Member id and user id -> trimmed display name, for every member row with a non-blank name.
ActionMemberNames actionMemberNames(const QList<ActionMemberRow> &members);

// The follow-ups of the given open leads (in their order) from the lead journal, newest entry first.
QList<LeadMeetingAction> leadMeetingActions(const QList<LeadJournalRow> &journalNewestFirst,
                                            const QList<OpenLeadRow> &leads, const QString &workspaceId,
                                            const ActionMemberNames &memberNames);

// "Submitted", "Pre-start" (won), "Lost / withdrawn", "On hold", else "Tendering".
QString tenderActionPhase(const QString &tenderStatus);
// Project id -> phase: a lead's health workspace is "Leads", a tender's planning project takes the
// tender's phase (which wins over "Leads").
QHash<QString, QString> tenderActionPhases(const QStringList &leadHealthProjectIds,
                                           const QList<ActionTenderRow> &tenders);

// complete, notApplicable, withdrawn, approved and issued.
bool closedDesignStatus(const QString &statusName);
// Record id -> its newest closing change among the history rows (newest first). With `records`,
// rows of other records are skipped.
QHash<QString, ActionClosure> designClosures(const QList<DesignHistoryRow> &historyNewestFirst,
                                             const ActionMemberNames &memberNames,
                                             const std::optional<QSet<QString>> &records = std::nullopt);

} // namespace pellorin::action_log
