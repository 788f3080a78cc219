#pragma once

#include "core/session/access_records.h"
#include "features/intelligence/domain/tender_team.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QVBoxLayout;

namespace pellorin::intelligence {

// "Pre-construction team & mobile access": the workspace's active members, each ticked for the
// tender's team with a tender role; members holding a manager's or client's access are listed
// ticked with that access and cannot be unticked. The member list takes the room left over and
// scrolls. Edits stay in the dialog until "Save team access".
class TenderTeamDialog : public DialogFrame {
    Q_OBJECT

public:
    TenderTeamDialog(QWidget *parent, const QString &tenderName, QList<WorkspaceMember> candidates,
                     TenderTeamSelection selection);

    const TenderTeamSelection &selection() const { return m_selection; }

private:
    void showMembers();
    QWidget *memberRow(const WorkspaceMember &member);

    QList<WorkspaceMember> m_candidates;
    TenderTeamSelection m_selection;
    QVBoxLayout *m_members = nullptr;
};

// The choices once "Save team access" closed the dialog; none when it was cancelled or closed.
QCoro::Task<std::optional<TenderTeamSelection>> showTenderTeamDialog(QWidget *parent, QString tenderName,
                                                                     QList<WorkspaceMember> candidates,
                                                                     TenderTeamSelection selection);

} // namespace pellorin::intelligence
