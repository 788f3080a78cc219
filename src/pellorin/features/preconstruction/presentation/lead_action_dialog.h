#pragma once

#include "features/preconstruction/domain/pipeline_follow_up.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pellorin::preconstruction {

// The date picker the follow-up dialogs ask; the app's picker unless a test puts another in.
using FollowUpDatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first,
                                                                           QDate last, DatePickerOptions options)>;

// "Update lead action": what was last done on an open lead, whether the client was contacted and
// when to follow it up, above the lead's journal, newest first. Nothing is written here; the
// caller stores what it gives back.
class LeadActionUpdateDialog : public DialogFrame {
    Q_OBJECT

public:
    LeadActionUpdateDialog(QWidget *parent, const PotentialLeadSummary &lead,
                           const QList<LeadActionJournalEntry> &journal, FollowUpDatePicker picker = {});

    std::optional<pipeline_follow_up::LeadActionUpdate> result() const;
    QCoro::Task<> pickFollowUpDate();

    QPlainTextEdit *actionEdit() const { return m_action; }
    QCheckBox *contactedBox() const { return m_contacted; }
    QLineEdit *contactEdit() const { return m_contact; }
    QWidget *contactField() const { return m_contactField; }
    PellorinButton *followUpButton() const { return m_followUp; }
    PellorinButton *saveButton() const { return m_save; }
    std::optional<QDate> nextFollowUp() const { return m_next; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    FollowUpDatePicker m_picker;
    std::optional<QDate> m_next;
    QPlainTextEdit *m_action;
    QCheckBox *m_contacted;
    QLineEdit *m_contact;
    QWidget *m_contactField;
    PellorinButton *m_followUp;
    PellorinButton *m_save;
};

// One entry of a lead's action journal: the summary above when it was recorded, with whom, and the
// follow-up.
class LeadActionJournalLine : public QWidget {
    Q_OBJECT

public:
    explicit LeadActionJournalLine(const LeadActionJournalEntry &entry, QWidget *parent = nullptr);
    QString summary() const;
    QString detail() const;

private:
    QLabel *m_summary;
    QLabel *m_detail;
};

// Opens the dialog and answers the update, or none when cancelled.
QCoro::Task<std::optional<pipeline_follow_up::LeadActionUpdate>>
showLeadActionUpdateDialog(QWidget *context, PotentialLeadSummary lead, QList<LeadActionJournalEntry> journal,
                           FollowUpDatePicker picker = {});

} // namespace pellorin::preconstruction
