#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/lead_capture.h"
#include "features/preconstruction/domain/lead_journal.h"
#include "features/preconstruction/domain/lead_outcome.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

namespace pellorin {
class Dropdown;
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// The date picker the lead dialogs open (the app's unless a test puts another in).
using LeadDatePicker =
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)>;
LeadDatePicker appLeadDatePicker();

// A button that picks a day: `emptyText` until one is chosen, then `prefix` and the day as
// "d MMM yyyy". A chosen day cannot be cleared; a cancelled picker changes nothing.
class DayChoiceButton : public PellorinButton {
    Q_OBJECT

public:
    DayChoiceButton(QString emptyText, QString prefix, std::optional<QDate> day, QDate first, QDate last,
                    LeadDatePicker picker, QWidget *parent = nullptr);
    std::optional<QDate> day() const { return m_day; }
    QCoro::Task<> choose();

private:
    void showDay();

    QString m_emptyText;
    QString m_prefix;
    std::optional<QDate> m_day;
    QDate m_first;
    QDate m_last;
    LeadDatePicker m_picker;
};

// "Add potential lead": checked on each press of its add button, whose first problem stays shown
// until the next press; it closes only on a valid entry.
class AddLeadDialog : public DialogFrame {
    Q_OBJECT

public:
    AddLeadDialog(QWidget *parent, QList<WorkspaceMember> choices, const SignedInUser &user, LeadDatePicker picker);
    NewLeadEntry entry() const;
    void pressAdd();

    TextField *nameField() const { return m_name; }
    TextField *locationField() const { return m_location; }
    TextField *clientField() const { return m_client; }
    Dropdown *ownerChoice() const { return m_owner; }
    TextField *valueField() const { return m_value; }
    TextField *statusField() const { return m_status; }
    DayChoiceButton *tenderDateButton() const { return m_tenderDate; }
    PellorinButton *confirmButton() const { return m_add; }
    QLabel *errorLabel() const { return m_error; }

private:
    QList<WorkspaceMember> m_choices;
    TextField *m_name;
    TextField *m_location;
    TextField *m_client;
    Dropdown *m_owner;
    TextField *m_value;
    DayChoiceButton *m_tenderDate;
    TextField *m_status;
    QLabel *m_error;
    PellorinButton *m_add;
};

// The entry, or none when cancelled or dismissed.
QCoro::Task<std::optional<NewLeadEntry>> showAddLeadDialog(QWidget *parent, QList<WorkspaceMember> choices,
                                                           SignedInUser user, LeadDatePicker picker);
// "Assign lead owner" starting on `preselected`: the chosen index, or none.
QCoro::Task<std::optional<qsizetype>> showLeadOwnerDialog(QWidget *parent, QList<WorkspaceMember> choices,
                                                          qsizetype preselected, SignedInUser user);
// "Record tender outcome" for the lead: the outcome and its primary reason, or none.
QCoro::Task<std::optional<LeadOutcomeChoice>> showLeadOutcomeDialog(QWidget *parent, QString leadName);
// "Delete lead?": true on "Delete lead".
QCoro::Task<bool> confirmLeadDeletion(QWidget *parent, QString leadName);
// "Record client contact" or "Update lead status", starting with the lead's contact and follow-up;
// the texts trimmed on a save, none otherwise.
QCoro::Task<std::optional<LeadCapture>> showLeadCaptureDialog(QWidget *parent, bool contacted, QString contactName,
                                                              std::optional<QDate> nextFollowUp, LeadDatePicker picker);

// How the journal sheet closed.
enum class LeadJournalChoice { close, updateStatus, recordContact };
QCoro::Task<LeadJournalChoice> showLeadJournalSheet(QWidget *parent, QString leadName,
                                                    QList<LeadActionJournalEntry> newestFirst);

// The lead details sheet: its design card (none without a backend), its lines and dated history.
struct LeadDetailsContent {
    QString name;
    QWidget *designCard = nullptr;
    QList<std::pair<QString, QString>> lines;
    QList<LeadActionJournalEntry> newestFirst;
    bool offerTender = false; // "Add tender information"
};
enum class LeadDetailsChoice { close, updateStatus, viewJournal, assignOwner, addTender };
QCoro::Task<LeadDetailsChoice> showManualLeadDetails(QWidget *parent, LeadDetailsContent content);

} // namespace pellorin::preconstruction
