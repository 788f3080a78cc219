#include "features/permissions/presentation/remove_member_dialog.h"

#include "core/theme/pellorin_theme.h"
#include "features/permissions/presentation/team_panel_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin::teamaccess::detail {

RemoveMemberDialog::RemoveMemberDialog(const WorkspaceMember &member, QWidget *parent)
    : QDialog(parent),
      m_text(member.displayName() + QStringLiteral(" will be removed from this company workspace and their active "
                                                   "project access will be revoked.")) {
    setObjectName(QStringLiteral("removeMemberDialog"));
    setWindowTitle(QStringLiteral("Remove team member?"));
    PellorinTheme::applyTo(this, PellorinTheme::light());
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Remove team member?"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 700; }"));
    layout->addWidget(title);
    auto *text = new QLabel(m_text);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_remove = new QPushButton(QStringLiteral("\U0001F5D1  Remove"));
    m_remove->setProperty("variant", "outlined");
    m_remove->setStyleSheet(QStringLiteral("QPushButton { background: #FEE4E2; color: #B42318; border: none; }"));
    connect(m_remove, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
}

QCoro::Task<bool> confirmRemoveMember(QWidget *parent, WorkspaceMember member) {
    auto *dialog = new RemoveMemberDialog(member, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int outcome = co_await dialogOutcome(dialog);
    co_return outcome == QDialog::Accepted;
}

} // namespace pellorin::teamaccess::detail
