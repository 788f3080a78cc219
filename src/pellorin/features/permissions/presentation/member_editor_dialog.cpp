#include "features/permissions/presentation/member_editor_dialog.h"

#include "core/theme/pellorin_theme.h"
#include "features/permissions/presentation/team_panel_kit.h"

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

namespace pellorin::teamaccess::detail {

namespace {

QLabel *caption(const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("QLabel { color: #344054; font-size: 12px; font-weight: 600; }"));
    return label;
}

QLineEdit *textField(const QString &text, const QString &hint, Qt::InputMethodHints hints = {}) {
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(hints | Qt::ImhNoPredictiveText);
    return edit;
}

} // namespace

MemberEditorDialog::MemberEditorDialog(const WorkspaceMember &member, const std::optional<WorkspaceMember> &viewer,
                                       QWidget *parent)
    : QDialog(parent), m_values(MemberEditorValues::startFor(member, viewer)) {
    setObjectName(QStringLiteral("memberEditorDialog"));
    setWindowTitle(QStringLiteral("Edit team member"));
    setFixedWidth(520);
    PellorinTheme::applyTo(this, PellorinTheme::light());

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Edit team member"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 700; }"));
    layout->addWidget(title);

    m_role = companyRolePicker();
    setAdminChoosable(m_role, m_values.viewerIsAdmin);
    layout->addWidget(caption(QStringLiteral("Company role"), m_role));
    layout->addWidget(m_role);
    connect(m_role, &QComboBox::currentIndexChanged, this, [this](int index) {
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
    auto *emailNote = new QLabel(
        QStringLiteral("Changing this updates their login. Their existing password and permissions stay the same."));
    emailNote->setWordWrap(true);
    emailNote->setStyleSheet(QStringLiteral("QLabel { color: #667085; font-size: 12px; }"));
    layout->addWidget(emailNote);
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

    auto *functionsTitle = new QLabel(QStringLiteral("Project functions"));
    functionsTitle->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; margin-top: 6px; }"));
    layout->addWidget(functionsTitle);
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    for (TeamSpecialism specialism : allSpecialisms()) {
        auto *chip = new QPushButton(glyph(specialism) + QStringLiteral("  ") + label(specialism));
        chip->setCheckable(true);
        chip->setProperty("variant", "segment");
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::toggled, this, [this, specialism](bool selected) {
            if (selected) {
                m_values.functions.insert(specialism);
            } else {
                m_values.functions.erase(specialism);
            }
            redraw();
        });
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

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_values.canSave()) {
            accept();
        }
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    redraw();
}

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

QCoro::Task<std::optional<MemberEditResult>> showMemberEditor(QWidget *parent, WorkspaceMember member,
                                                              std::optional<WorkspaceMember> viewer) {
    QPointer<MemberEditorDialog> dialog = new MemberEditorDialog(member, viewer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int outcome = co_await dialogOutcome(dialog);
    if (outcome != QDialog::Accepted || !dialog) {
        co_return std::nullopt;
    }
    co_return dialog->editResult();
}

} // namespace pellorin::teamaccess::detail
