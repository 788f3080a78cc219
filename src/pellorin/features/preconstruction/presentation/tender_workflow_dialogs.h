#pragma once

#include "features/preconstruction/domain/tender_workflow_steps.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/tender_date_time_fields.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The dialogs of a tender's steps after intake. Each answers what was entered once it closed with
// its confirm button, or none; it checks nothing itself.
namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// "Confirm tender submitted": the actual submission time (never later than today's date), the
// returned value, workstream and region, the margin (only where the member may see it) and the
// client status. The original return deadline is shown, not changed.
class SubmissionDialog : public DialogFrame {
    Q_OBJECT

public:
    SubmissionDialog(QWidget *parent, const TenderRecord &tender, const SubmissionEntry &defaults,
                     TenderReturnDateTimeFields::Range range, LeadDatePicker picker);
    SubmissionEntry entry() const;

    QLabel *deadlineLine() const { return m_deadline; }
    TenderReturnDateTimeFields *submittedFields() const { return m_submitted; }
    TextField *valueField() const { return m_value; }
    TextField *workstreamField() const { return m_workstream; }
    TextField *regionField() const { return m_region; }
    TextField *marginField() const { return m_margin; } // none without margin access
    TextField *noteField() const { return m_note; }
    PellorinButton *saveButton() const { return m_save; }

private:
    QLabel *m_deadline;
    TenderReturnDateTimeFields *m_submitted;
    TextField *m_value;
    TextField *m_workstream;
    TextField *m_region;
    TextField *m_margin = nullptr;
    TextField *m_note;
    PellorinButton *m_save;
};

QCoro::Task<std::optional<SubmissionEntry>> showSubmissionDialog(QWidget *parent, TenderRecord tender,
                                                                 SubmissionEntry defaults,
                                                                 TenderReturnDateTimeFields::Range range,
                                                                 LeadDatePicker picker);

// "Return submitted tender for revision": why the client asked, and the resubmission date and time.
class RevisionDialog : public DialogFrame {
    Q_OBJECT

public:
    RevisionDialog(QWidget *parent, const TenderRecord &tender, const RevisionEntry &defaults,
                   TenderReturnDateTimeFields::Range range, LeadDatePicker picker);
    RevisionEntry entry() const;

    TextField *reasonField() const { return m_reason; }
    TenderReturnDateTimeFields *resubmissionFields() const { return m_resubmission; }
    PellorinButton *returnButton() const { return m_return; }

private:
    TextField *m_reason;
    TenderReturnDateTimeFields *m_resubmission;
    PellorinButton *m_return;
};

QCoro::Task<std::optional<RevisionEntry>> showRevisionDialog(QWidget *parent, TenderRecord tender,
                                                             RevisionEntry defaults,
                                                             TenderReturnDateTimeFields::Range range,
                                                             LeadDatePicker picker);

// "Add client follow-up": the new status, the likelihood, the day the client was contacted and the
// next follow-up. A next follow-up once set can be moved, not removed; a picker opened on a day
// before its first offered day opens on that first day.
class FollowUpDialog : public DialogFrame {
    Q_OBJECT

public:
    FollowUpDialog(QWidget *parent, const TenderRecord &tender, const FollowUpEntry &defaults, QDate today,
                   LeadDatePicker picker);
    FollowUpEntry entry() const;

    QLabel *latestStatusLine() const { return m_latest; } // none without a recorded status
    TextField *updateField() const { return m_update; }
    TextField *likelihoodField() const { return m_likelihood; }
    PellorinButton *contactedButton() const { return m_contacted; }
    PellorinButton *nextButton() const { return m_next; }
    PellorinButton *saveButton() const { return m_save; }
    QCoro::Task<> chooseContacted();
    QCoro::Task<> chooseNext();

private:
    void showDates();

    FollowUpEntry m_entry;
    QDate m_today;
    LeadDatePicker m_picker;
    QLabel *m_latest = nullptr;
    TextField *m_update;
    TextField *m_likelihood;
    PellorinButton *m_contacted;
    PellorinButton *m_next;
    PellorinButton *m_save;
};

QCoro::Task<std::optional<FollowUpEntry>>
showFollowUpDialog(QWidget *parent, TenderRecord tender, FollowUpEntry defaults, QDate today, LeadDatePicker picker);

struct ArchiveEntry {
    ArchiveOutcome outcome = ArchiveOutcome::lost;
    QString note;
};
// "Remove from live tenders" for the tender named `tenderName`.
QCoro::Task<std::optional<ArchiveEntry>> showArchiveTenderDialog(QWidget *parent, QString tenderName);

} // namespace pellorin::preconstruction
