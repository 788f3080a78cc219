#pragma once

#include "model/programme/domain/resource_plan.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class QButtonGroup;
class QLabel;
class QListWidget;
class QVBoxLayout;

namespace pellorin::resource_plan {

// The resource plan's two allocation dialogs. Each answers what was chosen, or none on "Close" or
// "Cancel"; neither writes anything.

// A project of the week handed to a colleague, for site managers only over the chosen dates.
struct ResourceReallocation {
    MasterProgrammeProjectRow row;
    StaffCandidate candidate;
    QDate startDate;
    QDate endDate;
};

// Person + " • Weekly projects": the week's projects, and for the roles with a staff role the
// colleagues free to take the selected one.
class ResourceWeekDetailDialog : public DialogFrame {
    Q_OBJECT

public:
    ResourceWeekDetailDialog(ResourcePersonLoad person, ResourceWeekLoad week, QList<StaffCandidate> candidates,
                             QList<MasterProgrammeProjectRow> rows, bool canManage, QWidget *parent,
                             ResourcePlanPickDate pickDate = {});

    QString selectedProjectId() const { return m_selectedProjectId; }
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    QString statusText() const;
    // The project entries, in order; whether they can be chosen.
    QListWidget *projectList() const { return m_projects; }
    void selectProject(const QString &projectId);
    // The names of the candidate buttons shown, in order.
    QStringList offeredNames() const;
    // The text shown instead of candidates (no access, nobody free), if any.
    QString candidatesMessage() const;
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    // What choosing the candidate closes the dialog with.
    void choose(const QString &name);
    std::optional<ResourceReallocation> chosen() const { return m_chosen; }

private:
    void resetPeriod();
    void redraw();
    std::optional<MasterProgrammeProjectRow> selectedRow() const;

    ResourcePersonLoad m_person;
    ResourceWeekLoad m_week;
    std::optional<ProjectStaffRole> m_staffRole;
    QList<StaffCandidate> m_candidates;
    QList<MasterProgrammeProjectRow> m_rows;
    bool m_canManage = false;
    ResourcePlanPickDate m_pickDate;
    QString m_selectedProjectId;
    QDate m_start;
    QDate m_end;
    std::optional<ResourceReallocation> m_chosen;
    QListWidget *m_projects = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_from = nullptr;
    QPushButton *m_to = nullptr;
    QLabel *m_recommendedNote = nullptr;
    QVBoxLayout *m_offers = nullptr;
};

// A project given straight to a person; for site managers with the cover dates and the mode.
struct DirectResourceAllocation {
    MasterProgrammeProjectRow row;
    QDate startDate;
    QDate endDate;
    SiteManagerAllocationMode mode = SiteManagerAllocationMode::replace;
};

// "Allocate project to " + person: one project of the plan, and for site managers the cover dates.
class DirectResourceAllocationDialog : public DialogFrame {
    Q_OBJECT

public:
    DirectResourceAllocationDialog(QString personName, ResourceRole role, QList<MasterProgrammeProjectRow> rows,
                                   QWidget *parent, ResourcePlanPickDate pickDate = {});

    QListWidget *projectList() const { return m_projects; }
    // The unallocated date ranges offered (replace mode), as shown.
    QStringList uncoveredTexts() const;
    QString noteText() const;
    SiteManagerAllocationMode mode() const { return m_mode; }
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    QPushButton *allocateButton() const { return m_allocate; }
    void selectProject(const QString &projectId);
    void setMode(SiteManagerAllocationMode mode);
    void chooseUncovered(int index);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    std::optional<DirectResourceAllocation> allocation() const;

private:
    void resetDates();
    void redraw();
    std::optional<MasterProgrammeProjectRow> selectedRow() const;

    QString m_personName;
    ResourceRole m_role;
    QList<MasterProgrammeProjectRow> m_rows;
    ResourcePlanPickDate m_pickDate;
    QString m_selectedProjectId;
    int m_uncoveredIndex = 0;
    SiteManagerAllocationMode m_mode = SiteManagerAllocationMode::replace;
    QDate m_start;
    QDate m_end;
    QListWidget *m_projects = nullptr;
    QWidget *m_siteManagerPart = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLabel *m_uncoveredCaption = nullptr;
    QListWidget *m_uncovered = nullptr;
    QPushButton *m_from = nullptr;
    QPushButton *m_to = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_allocate = nullptr;
};

QCoro::Task<std::optional<ResourceReallocation>>
showResourceWeekDetail(QWidget *parent, ResourcePersonLoad person, ResourceWeekLoad week,
                       QList<StaffCandidate> candidates, QList<MasterProgrammeProjectRow> rows, bool canManage);
QCoro::Task<std::optional<DirectResourceAllocation>>
showDirectResourceAllocation(QWidget *parent, QString personName, ResourceRole role,
                             QList<MasterProgrammeProjectRow> rows);

} // namespace pellorin::resource_plan
