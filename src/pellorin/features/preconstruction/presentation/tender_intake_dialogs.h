/*
 * Collects the details of a new tender in one of two dialogs, one for a tender that belongs to a
 * lead and one for a tender that arrived on its own. A caller hands a show function the starting
 * entry, the range for the return fields and a date picker, then awaits an optional entry. The
 * dialogs return what was typed without judging it, so the caller has to check the entry before
 * storing it.
 */
#pragma once

#include "features/preconstruction/domain/tender_intake.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/tender_date_time_fields.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>

#include <optional>

namespace pellorin {
// Forward declarations are enough here because the dialogs only hold and return pointers; code
// that calls into a field needs the full header of its type.
class Dropdown;
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// "Tender received": the formal tender information of a lead, opened with what the page knows of
// it. Nothing is checked while it is open; the entry is read as it closes.
class TenderReceivedDialog : public DialogFrame {
    Q_OBJECT

public:
    TenderReceivedDialog(QWidget *parent, const ReceivedTenderEntry &defaults, TenderReturnDateTimeFields::Range range,
                         LeadDatePicker picker);
    // Returned by value, so the result stays usable after the dialog and its fields are gone.
    ReceivedTenderEntry entry() const;

    // The accessors hand out the live widgets and not copies: a change made through one shows in
    // the open dialog, and no pointer may be kept longer than the dialog lives.
    TextField *nameField() const { return m_name; }
    TextField *clientField() const { return m_client; }
    TextField *workstreamField() const { return m_workstream; }
    TextField *projectTypeField() const { return m_projectType; }
    TextField *addressField() const { return m_address; }
    TextField *regionField() const { return m_region; }
    TextField *valueField() const { return m_value; }
    TextField *contactNameField() const { return m_contactName; }
    TextField *phoneField() const { return m_phone; }
    TextField *emailField() const { return m_email; }
    TextField *notesField() const { return m_notes; }
    OptionalTenderDateButton *startButton() const { return m_start; }
    OptionalTenderDateButton *handoverButton() const { return m_handover; }
    TenderReturnDateTimeFields *returnFields() const { return m_return; }
    PellorinButton *saveButton() const { return m_save; }

private:
    // None of these pointers has an initial value here, so the constructor has to set each one
    // before an accessor or entry() reads it.
    TextField *m_name;
    TextField *m_client;
    TextField *m_workstream;
    TextField *m_projectType;
    TextField *m_address;
    TextField *m_region;
    TextField *m_value;
    TextField *m_contactName;
    TextField *m_phone;
    TextField *m_email;
    TextField *m_notes;
    OptionalTenderDateButton *m_start;
    OptionalTenderDateButton *m_handover;
    TenderReturnDateTimeFields *m_return;
    PellorinButton *m_save;
};

// The entry as the dialog closed with "Save tender information"; none when cancelled or dismissed.
QCoro::Task<std::optional<ReceivedTenderEntry>> showTenderReceivedDialog(QWidget *parent, ReceivedTenderEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker);

// "Add external tender": a tender that arrived without a lead, at its current workflow stage.
class ExternalTenderDialog : public DialogFrame {
    Q_OBJECT

public:
    ExternalTenderDialog(QWidget *parent, const ExternalTenderEntry &defaults, TenderReturnDateTimeFields::Range range,
                         LeadDatePicker picker);
    ExternalTenderEntry entry() const;

    TextField *nameField() const { return m_name; }
    TextField *clientField() const { return m_client; }
    TextField *valueField() const { return m_value; }
    Dropdown *stageChoice() const { return m_stageChoice; }
    OptionalTenderDateButton *startButton() const { return m_start; }
    OptionalTenderDateButton *handoverButton() const { return m_handover; }
    TenderReturnDateTimeFields *returnFields() const { return m_return; }
    PellorinButton *addButton() const { return m_add; }

private:
    // The stage as a typed value, held beside the dropdown that offers it. It has no initial value
    // here, so the constructor must set it.
    TenderWorkStatus m_stage;
    TextField *m_name;
    TextField *m_client;
    TextField *m_value;
    Dropdown *m_stageChoice;
    OptionalTenderDateButton *m_start;
    OptionalTenderDateButton *m_handover;
    TenderReturnDateTimeFields *m_return;
    PellorinButton *m_add;
};

// The defaults and the picker come by value, so a coroutine body owns its copies while it is
// suspended; a reference could outlive the caller's object. An empty result makes
// addIndependentTender stop without a message.
QCoro::Task<std::optional<ExternalTenderEntry>> showExternalTenderDialog(QWidget *parent, ExternalTenderEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker);

} // namespace pellorin::preconstruction
