#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::planner {

// Lets a company administrator edit the title-block defaults that programme prints use; other
// members get a short explanation ("Company defaults") instead. `parent` must belong to a view
// with a provider container. Completes when the dialog has closed: the saved defaults, or none
// when nothing was saved. When the backend did not take a save, the dialog still closes (the
// defaults are in force on this device) and the reason shows as a transient message on `parent`.
QCoro::Task<std::optional<ProgrammeTitleDefaults>> showProgrammeDefaultsDialog(QWidget *parent);

// The editor: filled from the current defaults when it opens; nothing is stored before
// "Save defaults". A refused save leaves it open with what was entered.
class ProgrammeDefaultsDialog : public DialogFrame {
    Q_OBJECT

public:
    ProgrammeDefaultsDialog(state::ProviderContainer &container, QWidget *parent);

    QLineEdit *companyNameField() const { return m_companyName; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *noteField() const { return m_note; }
    QLineEdit *firstContactField() const { return m_firstContact; }
    QLineEdit *secondContactField() const { return m_secondContact; }
    QComboBox *pageSizeBox() const { return m_pageSizeBox; }
    QComboBox *orientationBox() const { return m_orientationBox; }
    QCheckBox *focusSwitch() const { return m_focusSwitch; }
    QCheckBox *tradeKeySwitch() const { return m_tradeKeySwitch; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }

    bool isSaving() const { return m_saving; }
    // The defaults stored by "Save defaults", once they are.
    std::optional<ProgrammeTitleDefaults> savedDefaults() const { return m_saved; }

private:
    QCoro::Task<> save();

    QPointer<state::ProviderContainer> m_container;
    QLineEdit *m_companyName;
    QLineEdit *m_title;
    QLineEdit *m_note;
    QLineEdit *m_firstContact;
    QLineEdit *m_secondContact;
    QComboBox *m_pageSizeBox;
    QComboBox *m_orientationBox;
    QCheckBox *m_focusSwitch;
    QCheckBox *m_tradeKeySwitch;
    QPushButton *m_cancel;
    QPushButton *m_save;
    // The chosen options; a stored value the lists do not offer stays until another is chosen.
    QString m_pageSize;
    QString m_orientation;
    bool m_saving = false;
    std::optional<ProgrammeTitleDefaults> m_saved;
};

} // namespace pellorin::planner
