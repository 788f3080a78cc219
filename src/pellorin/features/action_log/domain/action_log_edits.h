#pragma once

#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/action_log_types.h"
#include "model/records/domain/design_record.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::action_log {

// What one edit of a lead's follow-up writes: a new journal entry and the lead's next action, both
// in one backend step that first checks the journal still ends with the entry the page read.
// Edits carry any of "status" ("open", "complete", "notApplicable"), "current_update", "due_date"
// (text or null), "owner_member_id" (text or null) and "removed" (true).
struct LeadFollowUpWrite {
    QString leadId;
    QString workspaceId;
    std::optional<QString> expectedJournalEntryId;
    QString activityType;
    QString summary;
    std::optional<QString> dueAt;       // as sent, or the lead's due date as UTC ISO-8601 text
    std::optional<QString> completedAt; // UTC ISO-8601; none while the follow-up is open
    bool setsOwner = false;
    std::optional<QString> ownerMemberId;

    // The parameters of `save_lead_follow_up`.
    QJsonObject procedureParams() const;
};

LeadFollowUpWrite leadFollowUpWrite(const LeadMeetingAction &lead, const QJsonObject &edits, const QDateTime &now);

// A new action chosen in the add dialog.
struct NewLogAction {
    DesignActionGroup group;
    QString area;
    DesignRecordKind section = DesignRecordKind::meeting;
    QString text;
    QString assignedTo;
    std::optional<QDate> dueDate;
    QString update;
};

namespace log_edits {
inline const QString commercialTag = QStringLiteral("commercial-action");
inline constexpr int textLimit = 240;
inline constexpr int updateLimit = 500;
} // namespace log_edits

// The areas offered for a group: "Preconstruction" and "Design" for preconstruction work,
// "Operations", "Commercial" and "Design" otherwise.
QStringList projectActionAreas(const DesignActionGroup &group);
// The area a chosen group starts at.
QString projectActionDefaultArea(const DesignActionGroup &group);
// Who a new action is assigned to by default: the project's quantity surveyor for "Commercial",
// its project manager otherwise; empty without one.
QString projectActionDefaultAssignee(const DesignActionGroup &group, const QString &area);

// The lead edits that add an action to a lead: reopened, the text (and update on its own line) as
// the follow-up, the due date as ISO-8601 text or none.
QJsonObject newLeadActionEdits(const NewLogAction &action);
// The project record an added action inserts (with its id; workspace from the group's project).
ProjectActionItem newLogActionRecord(const QString &id, const NewLogAction &action, const QDateTime &now,
                                     const QString &userId, const QString &responder);
// The design record an added "Design" action saves (version 0: inserted).
DesignRecord newLogDesignRecord(const QString &id, const NewLogAction &action);

} // namespace pellorin::action_log
