#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/resource_plan.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace pellorin::master_programme {

// The master programme's delivery-team dialogs. Each works on its own copy of what it is given,
// writes nothing, and answers one value, or none when cancelled or its screen went away.

// "Change " + role: the project manager or quantity surveyor, chosen from the candidates by search.
class StaffEditorDialog : public DialogFrame {
    Q_OBJECT

public:
    StaffEditorDialog(QString projectName, ProjectStaffRole role, QString currentName, QList<StaffCandidate> candidates,
                      QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *candidateList() const { return m_list; }
    QPushButton *saveButton() const { return m_save; }
    // The text shown instead of the list when nothing matches; empty while names are listed.
    QString emptyText() const;
    std::optional<StaffCandidate> selected() const;
    // Selects the listed candidate at `row` and puts its name into the search.
    void choose(int row);

private:
    void relist();

    QList<StaffCandidate> m_candidates;
    QList<int> m_listed; // indexes of m_candidates, as listed
    std::optional<int> m_selected;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_save = nullptr;
};

// "Change Allocated Account Manager": one of the members (the page puts the TBC manager first).
class AllocatedManagerEditorDialog : public DialogFrame {
    Q_OBJECT

public:
    AllocatedManagerEditorDialog(QString projectName, QString currentManager, QList<WorkspaceMember> members,
                                 QWidget *parent);

    QPushButton *updateButton() const { return m_update; }
    std::optional<QString> selectedId() const { return m_selectedId; }
    std::optional<WorkspaceMember> selected() const;
    void select(const QString &memberId);

private:
    void redraw();

    QList<WorkspaceMember> m_members;
    std::optional<QString> m_selectedId;
    QButtonGroup *m_group = nullptr;
    QPushButton *m_update = nullptr;
};

// "Site Manager cover plan": the project's dated cover periods, added, edited and removed on a
// working copy kept across the nested period dialogs; annual-leave cover is shown locked and is never
// part of the answer.
struct SiteManagerCoverPlanInputs {
    QString projectName;
    QDate start;
    QDate finish;
    QString siteManagerName;
    QList<SiteManagerCoverPeriod> stored;
    QList<SiteManagerCoverPeriod> annualLeaveCover;
    QList<StaffCandidate> candidates;
};

class SiteManagerCoverDialog : public DialogFrame {
    Q_OBJECT

public:
    SiteManagerCoverDialog(SiteManagerCoverPlanInputs inputs, QWidget *parent,
                           resource_plan::ResourcePlanPickDate pickDate = {});

    // Sorted by start date.
    const QList<SiteManagerCoverPeriod> &periods() const { return m_periods; }
    QPushButton *addButton() const { return m_add; }
    // The locked annual-leave cards' texts; none without leave cover.
    QStringList leaveCardTexts() const;
    // The cover period dialog for a new period (none) or the listed period `index`; started by the
    // add and edit buttons.
    QCoro::Task<> editPeriod(std::optional<qsizetype> index);
    void removePeriod(qsizetype index);

private:
    void redraw();

    SiteManagerCoverPlanInputs m_inputs;
    resource_plan::ResourcePlanPickDate m_pickDate;
    QList<SiteManagerCoverPeriod> m_periods;
    QVBoxLayout *m_lines = nullptr;
    QPushButton *m_add = nullptr;
};

// What the cover period dialog answers: the period and whether it replaces or joins the cover.
struct SiteManagerCoverPeriodResult {
    SiteManagerCoverPeriod period;
    SiteManagerAllocationMode mode = SiteManagerAllocationMode::replace;
};

class SiteManagerCoverPeriodDialog : public DialogFrame {
    Q_OBJECT

public:
    SiteManagerCoverPeriodDialog(QList<StaffCandidate> candidates, QDate first, QDate last, bool periodsExist,
                                 std::optional<SiteManagerCoverPeriod> editing, QWidget *parent,
                                 resource_plan::ResourcePlanPickDate pickDate = {});

    QComboBox *managerBox() const { return m_manager; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *fromButton() const { return m_from; }
    QPushButton *toButton() const { return m_to; }
    // The explanation under the mode segments, or the first manager's note.
    QString modeText() const;
    void setMode(SiteManagerAllocationMode mode);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    // The chosen manager's period and the mode; none until a manager is chosen.
    std::optional<SiteManagerCoverPeriodResult> chosenPeriod() const;

private:
    void redraw();

    QList<StaffCandidate> m_candidates;
    QDate m_first;
    QDate m_last;
    bool m_periodsExist = false;
    resource_plan::ResourcePlanPickDate m_pickDate;
    QDate m_start;
    QDate m_end;
    SiteManagerAllocationMode m_mode = SiteManagerAllocationMode::replace;
    QComboBox *m_manager = nullptr;
    QLabel *m_modeText = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_additional = nullptr;
    QPushButton *m_from = nullptr;
    QPushButton *m_to = nullptr;
    QPushButton *m_confirm = nullptr;
};

QCoro::Task<std::optional<StaffCandidate>> showStaffEditorDialog(QWidget *parent, QString projectName,
                                                                 ProjectStaffRole role, QString currentName,
                                                                 QList<StaffCandidate> candidates);
QCoro::Task<std::optional<WorkspaceMember>> showAllocatedManagerEditorDialog(QWidget *parent, QString projectName,
                                                                             QString currentManager,
                                                                             QList<WorkspaceMember> members);
// The complete new cover list, sorted by start (possibly empty).
QCoro::Task<std::optional<QList<SiteManagerCoverPeriod>>> showSiteManagerCoverDialog(QWidget *parent,
                                                                                     SiteManagerCoverPlanInputs inputs);

} // namespace pellorin::master_programme
