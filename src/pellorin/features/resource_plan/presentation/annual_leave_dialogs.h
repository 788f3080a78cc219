#pragma once

#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_plan.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace pellorin::resource_plan {

// Asks for a date (help text, preselected, first, last); none when cancelled. Tests answer it.
using ResourcePlanPickDate = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QString, QDate, QDate, QDate)>;

// What both annual leave dialogs know of a person's leave in one resource role.
struct AnnualLeaveInputs {
    QString personName;
    ResourceRole role = ResourceRole::siteManager;
    QList<MasterProgrammeProjectRow> rows;
    QStringList coverNames;              // the role's staff names
    QList<ResourceLeavePeriod> allLeave; // every period of the workspace
};

// "Annual leave — " + name: the person's periods in the role, added, edited and removed on a working
// copy. Answers the whole list sorted by start (possibly empty) on "Save annual leave"; nothing is
// stored here.
class AnnualLeavePlanDialog : public DialogFrame {
    Q_OBJECT

public:
    AnnualLeavePlanDialog(AnnualLeaveInputs inputs, QList<ResourceLeavePeriod> periods, QWidget *parent,
                          ResourcePlanPickDate pickDate = {});

    const QList<ResourceLeavePeriod> &periods() const { return m_periods; }
    // Each period's dates line and cover line, in order; the empty text alone without periods.
    QStringList lineTexts() const;
    // The period dialog for a new period (appended) or period `index` (replaced); started by the
    // "Add annual leave" and edit buttons.
    QCoro::Task<> editPeriod(std::optional<qsizetype> index);
    void removePeriod(qsizetype index);

private:
    void redraw();

    AnnualLeaveInputs m_inputs;
    QList<ResourceLeavePeriod> m_periods;
    ResourcePlanPickDate m_pickDate;
    QVBoxLayout *m_lines = nullptr;
};

// "Add annual leave" / "Edit annual leave": one period's dates and cover person. With projects of the
// person inside the dates it cannot be confirmed until someone covers them.
class AnnualLeavePeriodDialog : public DialogFrame {
    Q_OBJECT

public:
    AnnualLeavePeriodDialog(AnnualLeaveInputs inputs, std::optional<ResourceLeavePeriod> period, QWidget *parent,
                            ResourcePlanPickDate pickDate = {});

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    std::optional<QString> cover() const { return m_cover; }
    QString noticeText() const;
    // The cover names offered now.
    QStringList offeredCover() const;
    QString coverCaption() const;
    // The red message when projects are affected and nobody may cover; empty otherwise.
    QString noCoverText() const;
    QPushButton *confirmButton() const { return m_confirm; }
    void chooseCover(const std::optional<QString> &name);
    // The "From" and "To" buttons: pick a date, keep start ≤ end, clear the cover.
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    ResourceLeavePeriod period() const;

private:
    void redraw();

    AnnualLeaveInputs m_inputs;
    ResourcePlanPickDate m_pickDate;
    QDate m_start;
    QDate m_end;
    std::optional<QString> m_cover;
    QPushButton *m_from = nullptr;
    QPushButton *m_to = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_coverCaption = nullptr;
    QComboBox *m_coverBox = nullptr;
    QLabel *m_noCover = nullptr;
    QPushButton *m_confirm = nullptr;
};

// Opens the plan dialog; answers the edited list, or none when cancelled or its screen went away.
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>>
showAnnualLeavePlanDialog(QWidget *parent, AnnualLeaveInputs inputs, QList<ResourceLeavePeriod> periods);

// The app's date picker with a help text.
QCoro::Task<std::optional<QDate>> pickResourcePlanDate(QWidget *context, QString help, QDate initial, QDate first,
                                                       QDate last);

} // namespace pellorin::resource_plan
