#pragma once

#include "core/session/access_records.h"
#include "features/resource_plan/data/resource_plan_allocations.h"
#include "model/programme/domain/resource_plan.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::resource_plan {

class ResourcePlanGrid;

// The weekly resource plan: for one resource role, every person's project count in each of twelve
// weeks from a chosen Monday, with leave, cover and site-manager clashes; managers reallocate,
// allocate and record leave from it. It keeps only its role and first week; everything else comes
// from the master programme rows, the staff list and the leave, and is drawn again when they change.
class MasterResourcePlanPage : public QWidget {
    Q_OBJECT

public:
    explicit MasterResourcePlanPage(QWidget *parent = nullptr);
    ~MasterResourcePlanPage() override;

    ResourceRole role() const { return m_role; }
    QDate firstWeek() const { return m_firstWeek; }
    void setRole(ResourceRole role);
    // Shows the twelve weeks from the Monday of the day's week.
    void setFirstWeek(const QDate &anyDay);
    // A current member who is a company manager or administrator; nobody while the member loads.
    bool mayManage() const;

    QAbstractButton *roleButton(ResourceRole role) const;
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *previousWeekButton() const { return m_previousWeek; }
    QPushButton *nextWeekButton() const { return m_nextWeek; }
    QPushButton *thisWeekButton() const { return m_thisWeek; }
    QPushButton *weekChooserButton() const { return m_chooseWeek; }
    ResourcePlanGrid *grid() const { return m_grid; }
    // The text shown instead of the grid (loading, failure, nobody to show), if any.
    QString bodyMessage() const;
    // The clash badge's text; empty when it is not shown (roles other than site managers).
    QString clashBadgeText() const;
    bool footnoteShown() const;

    QCoro::Task<> chooseFirstWeek();
    // "Resource PDF": the shown role's twelve weeks from the first week, opened in the review page.
    QCoro::Task<> previewResourcePlanPdf();
    // The operations a person line starts.
    QCoro::Task<> showWeekDetail(int line, int week);
    QCoro::Task<> allocateProjectToPerson(int line);
    QCoro::Task<> manageAnnualLeave(int line);

private:
    void attach(state::ProviderContainer &container);
    void rebuild();
    void invalidateSources();
    void setBuildingPdf(bool building);
    ResourcePlanFlowContext flowContext() const;
    QCoro::Task<> reallocate(QList<WorkspaceMember> staff, ProjectStaffRole staffRole, MasterProgrammeProjectRow row,
                             StaffCandidate candidate);

    ResourceRole m_role = ResourceRole::siteManager;
    QDate m_firstWeek;
    state::AsyncValue<QList<MasterProgrammeProjectRow>> m_rows =
        state::AsyncValue<QList<MasterProgrammeProjectRow>>::loading();
    QList<WorkspaceMember> m_staff;
    QList<ResourceLeavePeriod> m_leave;
    std::optional<WorkspaceMember> m_member;
    bool m_memberLoaded = false;
    bool m_buildingPdf = false;
    QPointer<state::ProviderContainer> m_container;

    QPushButton *m_pdf = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_refresh = nullptr;
    QButtonGroup *m_roles = nullptr;
    QPushButton *m_previousWeek = nullptr;
    QPushButton *m_nextWeek = nullptr;
    QPushButton *m_thisWeek = nullptr;
    QPushButton *m_chooseWeek = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    ResourcePlanGrid *m_grid = nullptr;
    QWidget *m_footnote = nullptr;
};

} // namespace pellorin::resource_plan
