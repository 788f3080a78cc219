/*
 * Lets the user edit a copy of one member's values and hands the result to a waiting coroutine
 * once Save is accepted. Controls and m_values form a loop: a control's signal writes into
 * m_values, then redraw() sets the role, chips, switch and Save button from m_values again, so the
 * values stay the single source for what these controls show. showMemberEditor() opens the dialog,
 * waits for its outcome and returns the edited values or none. Nothing is sent to a backend here.
 */
#include "features/permissions/presentation/member_editor_dialog.h"

#include "core/theme/pellorin_theme.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/material_symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions::detail {

namespace {

QLabel *caption(const QString &text, QWidget *buddy) {
    auto *label = roleLabel(text, QStringLiteral("caption"), false);
    label->setBuddy(buddy);
    return label;
}

// ImhNoPredictiveText is added to whatever hints the caller passes, so names, addresses and
// numbers are all entered without dictionary lookups by the input method.
QLineEdit *textField(const QString &text, const QString &hint, Qt::InputMethodHints hints = {}) {
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(hints | Qt::ImhNoPredictiveText);
    return edit;
}

} // namespace

// The fields get their starting text before their signals are connected, and the first redraw()
// comes last. redraw() uses m_role, m_manageUsers and m_save, which hold no valid pointer until
// they are created here, so no handler may run before the end of the constructor.
MemberEditorDialog::MemberEditorDialog(const WorkspaceMember &member, const std::optional<WorkspaceMember> &viewer,
                                       QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Edit team member"), 520),
      m_values(MemberEditorValues::startFor(member, viewer)) {
    setObjectName(QStringLiteral("memberEditorDialog"));
    QVBoxLayout *layout = content();
    layout->setSpacing(space::related);

    m_role = companyRolePicker();
    setAdminChoosable(m_role, m_values.viewerIsAdmin);
    layout->addWidget(caption(QStringLiteral("Company role"), m_role));
    layout->addWidget(m_role);
    connect(m_role, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The item's data holds the CompanyRole as an int, the same form in which redraw() looks
        // the row up with findData().
        m_values.chooseCompanyRole(CompanyRole(m_role->itemData(index).toInt()));
        redraw();
    });

    m_name = textField(m_values.name, QStringLiteral("Alex Morgan"));
    layout->addWidget(caption(QStringLiteral("Name"), m_name));
    layout->addWidget(m_name);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.name = text;
        redraw();
    });

    m_email = textField(m_values.email, QString(), Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(caption(QStringLiteral("Email and Pellorin login"), m_email));
    layout->addWidget(m_email);
    layout->addWidget(roleLabel(
        QStringLiteral("Changing this updates their login. Their existing password and permissions stay the same."),
        QStringLiteral("note")));
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.email = text;
        redraw();
    });

    m_phone = textField(m_values.phone, QString(), Qt::ImhDialableCharactersOnly);
    layout->addWidget(caption(QStringLiteral("Contact phone number"), m_phone));
    layout->addWidget(m_phone);
    connect(m_phone, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.phone = text;
        redraw();
    });

    layout->addSpacing(6);
    layout->addWidget(roleLabel(QStringLiteral("Project functions"), QStringLiteral("title"), false));
    auto *chips = new QGridLayout;
    chips->setSpacing(space::related);
    for (TeamSpecialism specialism : allSpecialisms()) {
        auto *chip = new QPushButton(
            materialIcon(symbol(specialism), PellorinTheme::of(parent).tone(QStringLiteral("neutral")).ink, 18),
            label(specialism));
        chip->setCheckable(true);
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::toggled, this, [this, specialism](bool selected) {
            if (selected) {
                m_values.functions.insert(specialism);
            } else {
                m_values.functions.erase(specialism);
            }
            redraw();
        });
        // The map's size before the insert is the new chip's position, filling two columns row by
        // row: the third chip has index 2 and lands in row 1, column 0. Taking the size after the
        // insert would shift the whole grid by one cell.
        const int index = int(m_chips.size());
        m_chips.insert(specialism, chip);
        chips->addWidget(chip, index / 2, index % 2);
    }
    layout->addLayout(chips);

    m_jobTitle = textField(m_values.jobTitle, QStringLiteral("Project Manager, QS, Site Manager..."));
    layout->addWidget(caption(QStringLiteral("Job title"), m_jobTitle));
    layout->addWidget(m_jobTitle);
    connect(m_jobTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.jobTitle = text;
        redraw();
    });

    m_manageUsers = new QCheckBox(QStringLiteral("Can manage company users"));
    layout->addWidget(m_manageUsers);
    connect(m_manageUsers, &QCheckBox::toggled, this, [this](bool on) {
        m_values.canManageUsers = on;
        redraw();
    });

    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save"), QStringLiteral("check"));
    // canSave() is asked again at the click, so accepting depends on the values themselves and not
    // on the button's enabled state.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_values.canSave()) {
            accept();
        }
    });

    redraw();
}

// The blockers last until the function returns. They keep setCurrentIndex() and setChecked() from
// running the handlers, which would write to m_values and enter redraw() again. The text fields
// are left out on purpose: they already show what was typed, and setting their text would move the
// cursor to the end while the user is typing.
void MemberEditorDialog::redraw() {
    const QSignalBlocker roleBlock(m_role);
    m_role->setCurrentIndex(m_role->findData(int(m_values.companyRole)));
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        const QSignalBlocker chipBlock(it.value());
        it.value()->setChecked(m_values.functions.contains(it.key()));
    }
    const QSignalBlocker switchBlock(m_manageUsers);
    m_manageUsers->setChecked(m_values.canManageUsers);
    // An administrator manages users by being one; the switch only matters for other roles.
    m_manageUsers->setEnabled(m_values.companyRole != CompanyRole::companyAdmin);
    m_save->setEnabled(m_values.canSave());
}

// Member and viewer are taken by value because the coroutine is suspended while the dialog is
// open, and references could outlive the caller's objects.
QCoro::Task<std::optional<MemberEditResult>> showMemberEditor(QWidget *parent, WorkspaceMember member,
                                                              std::optional<WorkspaceMember> viewer) {
    // WA_DeleteOnClose lets Qt destroy the dialog once it closes, so the pointer is tested after
    // the wait. A dialog that is already gone counts as cancelled, even with an accepted outcome.
    QPointer<MemberEditorDialog> dialog = new MemberEditorDialog(member, viewer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int outcome = co_await dialogOutcome(dialog);
    if (outcome != QDialog::Accepted || !dialog) {
        co_return std::nullopt;
    }
    co_return dialog->editResult();
}

} // namespace pellorin::permissions::detail
