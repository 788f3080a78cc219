#pragma once

#include "model/preconstruction/domain/lead_records.h"

#include <QCoroTask>

// The lead journal and lead owners kept in the app settings store, replaced whole on every write.
namespace pellorin {

inline constexpr const char *leadJournalSettingKey = "pellorin.intelligence.lead-journal.v1";
inline constexpr const char *leadOwnersSettingKey = "pellorin.intelligence.lead-owner-assignments.v1";

QCoro::Task<> persistLeadActionJournal(LeadJournalMap journal);
QCoro::Task<> persistLeadOwnerAssignments(LeadOwnerMap owners);
// The stored copies; an unreadable or missing copy reads as empty.
LeadJournalMap loadLocalLeadActionJournal();
LeadOwnerMap loadLeadOwnerAssignments();

} // namespace pellorin
