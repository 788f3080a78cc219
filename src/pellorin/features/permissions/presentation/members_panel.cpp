/*
 * Draws a fixed snapshot of the team: the constructor builds a row per member, and a changed list
 * or viewer needs a new panel. Edit and Remove hand the row's member to the two callbacks; the
 * panel itself changes no data. The accessors find a row by its position in m_rows and its parts
 * by object name, so the names set while building and those searched for later must stay the same.
 */
#include "features/permissions/presentation/members_panel.h"

#include "features/permissions/domain/team_rules.h"
#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions::detail {

namespace {

// Administrators are tested first, then managers; whatever role remains gets the plain person
// symbol.
QString roleSymbol(const WorkspaceMember &member) {
    if (member.isCompanyAdmin()) {
        return QStringLiteral("admin_panel_settings");
    }
    if (member.companyRole == CompanyRole::manager) {
        return QStringLiteral("manage_accounts");
    }
    return QStringLiteral("person");
}

QPushButton *rowButton(const QString &objectName, const QString &text, const QString &symbol, bool enabled) {
    auto *button = outlinedButton(text, symbol);
    button->setObjectName(objectName);
    button->setEnabled(enabled);
    return button;
}

} // namespace

// Both actions must hold a callable function, because a click invokes them without a check; an
// empty std::function would throw std::bad_function_call.
MembersPanel::MembersPanel(const QList<WorkspaceMember> &members, const std::optional<WorkspaceMember> &viewer,
                           MemberAction onEdit, MemberAction onRemove, QWidget *parent)
    : QWidget(parent) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    m_header =
        new PanelHeader(QStringLiteral("group"), QStringLiteral("Company team"),
                        QString::number(members.size()) + QStringLiteral(" active or invited workspace members."));
    layout->addWidget(m_header);
    // An empty list leaves m_rows empty and the loop below idle, so the panel shows its header
    // with a count of 0 and this text.
    if (members.isEmpty()) {
        m_emptyText = QStringLiteral("No team members found yet.");
        layout->addWidget(emptyState(m_emptyText));
    }
    for (const WorkspaceMember &member : members) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(space::none, space::tight, space::none, space::tight);
        rowLayout->setSpacing(space::items);
        rowLayout->addWidget(new IconTile(roleSymbol(member)), 0, Qt::AlignTop);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        auto *name = roleLabel(member.displayName(), QStringLiteral("title"));
        name->setObjectName(QStringLiteral("memberName"));
        texts->addWidget(name);
        for (const QString &line : memberDetailLines(member)) {
            auto *detail = roleLabel(line, QStringLiteral("muted"));
            detail->setObjectName(QStringLiteral("memberDetail"));
            detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
            texts->addWidget(detail);
        }
        // The stretch factor 1 gives the spare width to the texts, which pushes the status pill
        // and the buttons to the far end of the row.
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(new Pill(member.status), 0, Qt::AlignTop);

        // A viewer without the right still gets the button, but disabled. The rows therefore keep
        // the same layout, and editButton() finds a button in each of them.
        auto *edit = rowButton(QStringLiteral("editMember"), QStringLiteral("Edit"), QStringLiteral("edit"),
                               canEditMember(viewer, member));
        // The member is captured by value: the loop variable refers into the caller's list, which
        // may be gone by the time of the click.
        connect(edit, &QPushButton::clicked, this, [onEdit, member] { onEdit(member); });
        rowLayout->addWidget(edit, 0, Qt::AlignTop);
        auto *remove = rowButton(QStringLiteral("removeMember"), QStringLiteral("Remove"), QStringLiteral("delete"),
                                 canRemoveMember(viewer, member));
        connect(remove, &QPushButton::clicked, this, [onRemove, member] { onRemove(member); });
        rowLayout->addWidget(remove, 0, Qt::AlignTop);

        layout->addWidget(row);
        m_rows.append(row);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(teamPanel(content));
}

// QList::value() returns a null pointer for an index outside the list, so a negative or too large
// index gives nullptr here. The other row accessors rely on the same behaviour and return an empty
// result.
QPushButton *MembersPanel::editButton(int index) const {
    QWidget *row = m_rows.value(index);
    return row ? row->findChild<QPushButton *>(QStringLiteral("editMember")) : nullptr;
}

QPushButton *MembersPanel::removeButton(int index) const {
    QWidget *row = m_rows.value(index);
    return row ? row->findChild<QPushButton *>(QStringLiteral("removeMember")) : nullptr;
}

QString MembersPanel::rowName(int index) const {
    QWidget *row = m_rows.value(index);
    const auto *label = row ? row->findChild<QLabel *>(QStringLiteral("memberName")) : nullptr;
    return label ? label->text() : QString();
}

QStringList MembersPanel::rowDetails(int index) const {
    QStringList lines;
    if (QWidget *row = m_rows.value(index)) {
        // The Name label and other labels in the row are left out because they do not carry this
        // object name.
        for (const QLabel *label : row->findChildren<QLabel *>(QStringLiteral("memberDetail"))) {
            lines << label->text();
        }
    }
    return lines;
}

QString MembersPanel::emptyText() const { return m_emptyText; }

} // namespace pellorin::permissions::detail
