/*
 * Builds one row per listed invitation, with its label, its pills and, while it is pending, a
 * button that hands the invitation to the callback. Everything is laid out once in the
 * constructor, so a changed list needs a new panel. The lookups below it find their widgets by row
 * index and, for button and label, by object name, so the names set while building and those
 * searched for must stay the same.
 */
#include "features/permissions/presentation/invitations_panel.h"

#include "core/values/count_text.h"
#include "features/permissions/domain/team_rules.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions::detail {

InvitationsPanel::InvitationsPanel(const QList<WorkspaceInvitation> &invitations,
                                   std::function<void(const WorkspaceInvitation &)> onCancel, QWidget *parent)
    : QWidget(parent) {
    // Row indexes count this filtered list, not the one passed in: with pending, cancelled,
    // pending, index 1 is the third invitation.
    const QList<WorkspaceInvitation> listed = listedInvitations(invitations);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    // The count comes from the filtered list too, so it agrees with the rows below and includes
    // invitations that are no longer pending.
    m_header = new PanelHeader(QStringLiteral("mail"), QStringLiteral("Pending invitations"),
                               countText(listed.size(), QStringLiteral("invitation"), QStringLiteral("invitations")) +
                                   QStringLiteral(" recorded."));
    layout->addWidget(m_header);
    if (listed.isEmpty()) {
        layout->addWidget(emptyState(QStringLiteral("No pending invitations.")));
    }
    for (const WorkspaceInvitation &invitation : listed) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("invitationRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(space::none, space::tight, space::none, space::tight);
        rowLayout->setSpacing(space::items);
        rowLayout->addWidget(new IconTile(QStringLiteral("mail")), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *name = roleLabel(invitation.displayLabel(), QStringLiteral("title"));
        name->setObjectName(QStringLiteral("invitationLabel"));
        texts->addWidget(name);
        auto *pillBox = new QWidget;
        auto *pills = new FlowLayout(pillBox, 6);
        pills->setContentsMargins(insets::flush);
        for (const QString &text : invitationPills(invitation)) {
            pills->addWidget(new Pill(text));
        }
        texts->addWidget(pillBox);
        rowLayout->addLayout(texts, 1);
        if (invitation.isPending()) {
            auto *cancel = outlinedButton(QStringLiteral("Cancel"), QStringLiteral("close"));
            cancel->setObjectName(QStringLiteral("cancelInvitation"));
            // Both are captured by copy: the loop variable refers to a list that is gone when the
            // constructor returns, long before a click. The callback must not be empty, since
            // calling an empty std::function throws.
            connect(cancel, &QPushButton::clicked, this, [onCancel, invitation] { onCancel(invitation); });
            rowLayout->addWidget(cancel, 0, Qt::AlignTop);
        }
        layout->addWidget(row);
        m_rows.append(row);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(teamPanel(content));
}

// An index outside the list also gives null, because value() returns a null pointer there.
QPushButton *InvitationsPanel::cancelButton(int index) const {
    QWidget *row = m_rows.value(index);
    return row ? row->findChild<QPushButton *>(QStringLiteral("cancelInvitation")) : nullptr;
}

// The pills sit in a box inside the row; findChildren searches all levels, so it reaches them. A
// row that does not exist gives an empty list.
QStringList InvitationsPanel::pillTexts(int index) const {
    QStringList texts;
    if (QWidget *row = m_rows.value(index)) {
        for (const Pill *pill : row->findChildren<Pill *>()) {
            texts << pill->pillText();
        }
    }
    return texts;
}

// The object name tells the heading apart from any other label in the row.
QString InvitationsPanel::rowLabel(int index) const {
    QWidget *row = m_rows.value(index);
    const auto *label = row ? row->findChild<QLabel *>(QStringLiteral("invitationLabel")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace pellorin::permissions::detail
