/*
 * Shows the workspace's candidates in a scrolling list and lets the user edit a private copy of
 * the tender's team selection. Ticking a box changes that copy and then rebuilds the rows, because
 * the tick decides whether a row offers a tender role. Choosing a role changes the copy without a
 * rebuild. The function at the end opens the dialog, waits for it and hands the copy back only if
 * it was accepted, so cancelling needs no undo.
 */
#include "features/intelligence/presentation/tender_team_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/intelligence/presentation/pipeline_dialog_support.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::intelligence {

namespace {
namespace tenderteamdialog {

constexpr int dialogWidth = 650;
constexpr double windowHeightShare = 0.72;

// Created without a parent; the layout it is added to gives it one, and that parent then owns it.
QWidget *thinDivider() {
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    return divider;
}

} // namespace tenderteamdialog
} // namespace

using namespace tenderteamdialog;

// Both lists are moved into members before the body runs, and m_members must exist before
// showMembers() is called, since that method reads all three.
TenderTeamDialog::TenderTeamDialog(QWidget *parent, const QString &tenderName, QList<WorkspaceMember> candidates,
                                   TenderTeamSelection selection)
    : DialogFrame(parent, QStringLiteral("Pre-construction team & mobile access"), dialogWidth),
      m_candidates(std::move(candidates)), m_selection(std::move(selection)) {
    lightDialog(this, QStringLiteral("tenderTeamDialog"));
    setWindowHeightShare(windowHeightShare, windowHeightShare, windowHeightShare);
    QVBoxLayout *form = content();
    form->setSpacing(space::items);
    auto *name = headingLabel(tenderName);
    name->setObjectName(QStringLiteral("dialogText"));
    form->addWidget(name);
    form->addWidget(wrappedLabel(QStringLiteral(
        "Allocated people see this tender under Tendering or Tender submitted in the mobile app and can complete its "
        "ISV. They do not gain access to the leads or company tender pipeline.")));

    form->addWidget(headingLabel(QStringLiteral("Team access")));
    auto *list = new QWidget;
    // The layout is installed on the list before setWidget() below, as QScrollArea requires for
    // the content to become visible. Rows may be added later.
    m_members = new QVBoxLayout(list);
    m_members->setContentsMargins(insets::flush);
    m_members->setSpacing(space::related);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("teamMembers"));
    // Lets the list follow the width of the scroll area. With the horizontal bar switched off, a
    // list wider than the area could not be scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(scroll, "surface", QStringLiteral("clear"));
    scroll->setWidget(list);
    // The stretch factor gives spare height to the list, as the other widgets are added without
    // one.
    form->addWidget(scroll, 1);
    showMembers();

    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save team access"))
        ->setObjectName(QStringLiteral("saveTeamAccess"));
}

// Rebuilds the whole list from m_candidates and m_selection, so these two are the only state to
// keep right. It serves both the first filling and the redraw after a tick.
void TenderTeamDialog::showMembers() {
    // Deleting a layout item does not delete its widget, so the two are released separately. The
    // closing stretch has no widget, hence the test. Widgets go through deleteLater() because one
    // may still have events under way.
    while (QLayoutItem *item = m_members->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_candidates.isEmpty()) {
        m_members->addWidget(roleLabel(QStringLiteral("No active team members."), QStringLiteral("muted")));
    }
    // Dividers stand between rows only: three candidates give three rows and two dividers, and one
    // candidate gives none.
    for (qsizetype index = 0; index < m_candidates.size(); ++index) {
        if (index > 0)
            m_members->addWidget(thinDivider());
        m_members->addWidget(memberRow(m_candidates.at(index)));
    }
    // Takes up the height left below a short list, so the rows stay together at the top.
    m_members->addStretch(1);
}

// Builds one of three forms: a locked member shows the scope text and a disabled box, a ticked
// member gets a role dropdown, and an unticked one has just the box and the names. Locked is
// tested before ticked, so a locked member gets no dropdown.
QWidget *TenderTeamDialog::memberRow(const WorkspaceMember &member) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("teamMember:") + member.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::items);
    const bool ticked = m_selection.selected.contains(member.id);
    const QString locked = m_selection.lockedScopes.value(member.id);
    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("teamTick"));
    // Set before the toggled signal is connected further down. Connected first, a ticked box would
    // report a change while being built and queue another rebuild, which would build it again
    // without end.
    tick->setChecked(ticked);
    tick->setEnabled(locked.isEmpty());
    tick->setAccessibleName(member.displayName());
    line->addWidget(tick, 0, Qt::AlignTop);

    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    column->addWidget(new QLabel(literalText(member.displayName())));
    // A title that is missing or holds only spaces falls back to the label of the member's company
    // role.
    const QString title = member.jobTitle.value_or(QString()).trimmed();
    column->addWidget(roleLabel(title.isEmpty() ? roles::label(member.companyRole) : title, QStringLiteral("muted")));
    line->addWidget(texts, 1);

    if (!locked.isEmpty()) {
        auto *scope = roleLabel(locked, QStringLiteral("muted"), false);
        scope->setObjectName(QStringLiteral("teamScope"));
        line->addWidget(scope, 0, Qt::AlignVCenter);
    } else if (ticked) {
        QList<QVariant> values;
        for (const QString &role : tenderRoleChoices(member))
            values << role;
        // Copied because the callback runs long after this method has returned, when the reference
        // parameter must no longer be relied on.
        const QString memberId = member.id;
        auto *role = new Dropdown(
            QVariant(shownTenderRole(member, m_selection)), values,
            [this, memberId](const QVariant &value) { chooseTenderRole(m_selection, memberId, value.toString()); });
        role->setObjectName(QStringLiteral("tenderRole"));
        role->setFixedWidth(220);
        line->addWidget(captionedControl(QStringLiteral("Tender role"), role), 0, Qt::AlignVCenter);
    }
    // The handler keeps its own copy of the member for the same reason. Using the dialog as
    // context for both the connection and the queued call means that neither runs once the dialog
    // is destroyed.
    const WorkspaceMember held = member;
    connect(tick, &QCheckBox::toggled, this, [this, held](bool checked) {
        tickTeamMember(m_selection, held, checked);
        // Redrawn on the next turn: the box that sent this is one of the rows replaced.
        QMetaObject::invokeMethod(
            this, [this] { showMembers(); }, Qt::QueuedConnection);
    });
    return row;
}

QCoro::Task<std::optional<TenderTeamSelection>> showTenderTeamDialog(QWidget *parent, QString tenderName,
                                                                     QList<WorkspaceMember> candidates,
                                                                     TenderTeamSelection selection) {
    QPointer<TenderTeamDialog> dialog =
        new TenderTeamDialog(parent, tenderName, std::move(candidates), std::move(selection));
    const DialogGone gone(dialog);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Tested before the dialog is touched again, as it may have been destroyed during the wait,
    // for instance together with its parent.
    if (gone())
        co_return std::nullopt;
    // selection() returns a reference into the dialog, so the choices are copied before the dialog
    // is released. The release comes before the result test so that a cancelled dialog is released
    // too.
    const TenderTeamSelection chosen = dialog->selection();
    releaseLater(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

} // namespace pellorin::intelligence
