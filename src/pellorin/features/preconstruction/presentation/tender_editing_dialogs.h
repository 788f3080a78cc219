/*
 * Declares three modal forms for a tender (its controls, its project information and its handover
 * to a Pre-start project) and the coroutines that show them. A form takes its starting values in
 * the constructor and gives what the user left in it back through `entry()`, as a plain value that
 * outlives the widget. The matching `show…` coroutine hands that entry to its caller as an
 * optional, so an empty result has to be handled before anything is stored. The accessors expose
 * the live controls, which belong to an open dialog and must not be kept past it.
 */
#pragma once

#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_handover.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/tender_date_time_fields.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>

#include <optional>

class QComboBox;

namespace pellorin {
class TextField;
} // namespace pellorin

namespace pellorin::preconstruction {

// "Update tender controls": value, workstream, region, the margin (only where the member may see
// it) and the return. Read as it closes with "Save changes".
class TenderControlsDialog : public DialogFrame {
    Q_OBJECT

public:
    TenderControlsDialog(QWidget *parent, const TenderRecord &tender, const TenderControlsEntry &defaults,
                         TenderReturnDateTimeFields::Range range, LeadDatePicker picker);
    // Returned by value, so the entry stays usable once the dialog has been deleted.
    TenderControlsEntry entry() const;

    TextField *valueField() const { return m_value; }
    TextField *workstreamField() const { return m_workstream; }
    TextField *regionField() const { return m_region; }
    TextField *marginField() const { return m_margin; } // none without margin access
    TenderReturnDateTimeFields *returnFields() const { return m_return; }
    PellorinButton *saveButton() const { return m_save; }

private:
    TextField *m_value;
    TextField *m_workstream;
    TextField *m_region;
    // The one control pointer with a default, so it is null and not indeterminate when the
    // constructor builds no margin field. Test `marginField()` before using it. The other pointers
    // have no initialiser, so the constructor has to set them.
    TextField *m_margin = nullptr;
    TenderReturnDateTimeFields *m_return;
    PellorinButton *m_save;
};

// The record, defaults and range are taken by value because a coroutine keeps copies of its value
// parameters in its frame. With references, a temporary passed by the caller could be gone by the
// time the dialog closes.
QCoro::Task<std::optional<TenderControlsEntry>> showTenderControlsDialog(QWidget *parent, TenderRecord tender,
                                                                         TenderControlsEntry defaults,
                                                                         TenderReturnDateTimeFields::Range range,
                                                                         LeadDatePicker picker);

// "Pre-construction project information": site, contacts, proposed project manager and dates.
class ProjectInformationDialog : public DialogFrame {
    Q_OBJECT

public:
    ProjectInformationDialog(QWidget *parent, const TenderRecord &tender, const ProjectInformationEntry &defaults,
                             const QStringList &managerNames, LeadDatePicker picker);
    ProjectInformationEntry entry() const;

    TextField *addressField() const { return m_address; }
    TextField *contactNameField() const { return m_contactName; }
    TextField *phoneField() const { return m_phone; }
    TextField *emailField() const { return m_email; }
    QComboBox *managerChoice() const { return m_manager; }
    OptionalTenderDateButton *startButton() const { return m_start; }
    OptionalTenderDateButton *handoverButton() const { return m_handover; }
    PellorinButton *saveButton() const { return m_save; }

private:
    TextField *m_address;
    TextField *m_contactName;
    TextField *m_phone;
    TextField *m_email;
    QComboBox *m_manager;
    OptionalTenderDateButton *m_start;
    OptionalTenderDateButton *m_handover;
    PellorinButton *m_save;
};

// `managerNames` is a copy here too, while the dialog constructor takes a reference: the
// constructor finishes at once, but this coroutine stays suspended while the form is open.
QCoro::Task<std::optional<ProjectInformationEntry>> showProjectInformationDialog(QWidget *parent, TenderRecord tender,
                                                                                 ProjectInformationEntry defaults,
                                                                                 QStringList managerNames,
                                                                                 LeadDatePicker picker);

// "Tender secured · create Pre-start project": the reason, the project manager, the anticipated dates
// and the programme's starting point, with what carries across following the choice.
class HandoverDialog : public DialogFrame {
    Q_OBJECT

public:
    HandoverDialog(QWidget *parent, const TenderRecord &tender, const HandoverEntry &initial,
                   const QStringList &managerNames, LeadDatePicker picker);
    HandoverEntry entry() const;

    TextField *reasonField() const { return m_reason; }
    QComboBox *managerChoice() const { return m_manager; }
    OptionalTenderDateButton *startButton() const { return m_start; }
    OptionalTenderDateButton *handoverButton() const { return m_handover; }
    QComboBox *programmeChoice() const { return m_programme; }
    QComboBox *duplicateChoice() const { return m_duplicate; }
    PellorinButton *chooseFileButton() const { return m_chooseFile; }
    // Whether each asset row shows as carried, in order.
    QList<bool> carriedAssets() const;
    PellorinButton *createButton() const { return m_create; }

Q_SIGNALS:
    // Carries no file: the dialog only announces the wish, and `showHandoverDialog` takes the
    // `chooseFile` callback for the work itself.
    void fileChoiceAsked();

private:
    void showChoice();

    // Held as a plain flag because the class stores no `TenderRecord`; the constructor's reference
    // may not be used after construction.
    bool m_labourModelPrepared;
    TextField *m_reason;
    QComboBox *m_manager;
    OptionalTenderDateButton *m_start;
    OptionalTenderDateButton *m_handover;
    QComboBox *m_programme;
    QWidget *m_duplicateBox;
    QComboBox *m_duplicate;
    PellorinButton *m_chooseFile;
    // The order of this list matters, since `carriedAssets()` reports one flag per row by
    // position.
    QList<QWidget *> m_assetRows;
    PellorinButton *m_create;
};

// The entry as the dialog closed with "Create Pre-start project"; none otherwise. `chooseFile` runs
// for "Choose programme file".
QCoro::Task<std::optional<HandoverEntry>> showHandoverDialog(QWidget *parent, TenderRecord tender,
                                                             HandoverEntry initial, QStringList managerNames,
                                                             LeadDatePicker picker, std::function<void()> chooseFile);

// How "Pre-start project created" closed.
enum class HandoverSummaryChoice { stay, masterProgramme, projectWorkspace };
// The answer is an enum and not an optional, so closing without going anywhere needs a value of
// its own, `stay`. It is also the zero value, which a value-initialised choice takes.
QCoro::Task<HandoverSummaryChoice> showHandoverSummary(QWidget *parent, QString paragraph, bool offerWorkspace);

} // namespace pellorin::preconstruction
