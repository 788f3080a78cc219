#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/tender_ga_drawings.h"
#include "features/preconstruction/domain/tender_team.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace pellorin::preconstruction {

// Picks plan files and makes them plans; empty when nothing was picked or a file could not be made
// one.
using GaDrawingPicker = std::function<QCoro::Task<QList<PendingGaDrawing>>(QWidget *parent)>;

// What "Save team access" closed the dialog with.
struct TenderTeamEntry {
    TenderTeamSelection selection;
    QList<PendingGaDrawing> drawings;
};

// "Pre-construction team & mobile access": the tender's general-arrangement plans (the stored ones
// as chips, the ones added in this run named one by one) and the workspace's active members, each
// ticked for the tender's team with a tender role; members holding a manager's or client's access
// are listed ticked with that access and cannot be unticked. The member list takes the room left
// over and scrolls. "Add plans" shows that it is busy while the plans are made, and the dialog stays
// usable meanwhile. Edits stay in the dialog until "Save team access".
class TenderTeamDialog : public DialogFrame {
    Q_OBJECT

public:
    TenderTeamDialog(QWidget *parent, const QString &tenderName, QList<WorkspaceMember> candidates,
                     TenderTeamSelection selection, QStringList storedPlans, GaDrawingPicker pickPlans);

    TenderTeamEntry entry() const { return {m_selection, m_drawings}; }
    bool addingPlans() const { return m_adding; }

private:
    void showMembers();
    void showPlans();
    QWidget *memberRow(const WorkspaceMember &member);
    QWidget *planRow(qsizetype index);
    QCoro::Task<> addPlans();

    QList<WorkspaceMember> m_candidates;
    TenderTeamSelection m_selection;
    QList<PendingGaDrawing> m_drawings;
    GaDrawingPicker m_pickPlans;
    bool m_adding = false;
    QVBoxLayout *m_members = nullptr;
    QVBoxLayout *m_plans = nullptr;
    PellorinButton *m_addPlans = nullptr;
    QProgressBar *m_busy = nullptr;
};

// The entry once "Save team access" closed the dialog; none when it was cancelled or closed.
QCoro::Task<std::optional<TenderTeamEntry>> showTenderTeamDialog(QWidget *parent, QString tenderName,
                                                                 QList<WorkspaceMember> candidates,
                                                                 TenderTeamSelection selection, QStringList storedPlans,
                                                                 GaDrawingPicker pickPlans);

} // namespace pellorin::preconstruction
