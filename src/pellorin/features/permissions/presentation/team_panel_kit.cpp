/*
 * Builds the shared widgets of the team screens and turns a dialog's finish into something a
 * coroutine can await. The role picker stores each CompanyRole as its item's data, and the two
 * admin helpers find their row through that data, so neither depends on the row order or on the
 * label text. Both panel classes put their content through teamPanel.
 */
#include "features/permissions/presentation/team_panel_kit.h"

#include "core/session/roles.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/portal/portal_panel.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::permissions::detail {

QWidget *teamPanel(QWidget *content) { return new PortalPanel(content, insets::panel); }

QComboBox *companyRolePicker() {
    auto *box = new QComboBox;
    for (CompanyRole role : {CompanyRole::companyAdmin, CompanyRole::manager, CompanyRole::user}) {
        box->addItem(roles::label(role), int(role));
    }
    return box;
}

namespace {
// Null when the picker has another kind of model or no admin entry: findData then gives -1, and
// item(-1) is null. Both callers rely on this instead of checking the picker themselves.
QStandardItem *adminItem(const QComboBox *picker) {
    auto *model = qobject_cast<QStandardItemModel *>(picker->model());
    return model ? model->item(picker->findData(int(CompanyRole::companyAdmin))) : nullptr;
}
} // namespace

// Disabling the row does not move the current selection, so a picker already on that role stays on
// it.
void setAdminChoosable(QComboBox *picker, bool choosable) {
    if (QStandardItem *item = adminItem(picker)) {
        item->setEnabled(choosable);
    }
}

// A picker without an admin row answers false, the same as one whose row is disabled.
bool adminChoosable(const QComboBox *picker) {
    const QStandardItem *item = adminItem(picker);
    return item && item->isEnabled();
}

QCoro::Task<int> dialogOutcome(QDialog *dialog) {
    // The waiter is attached before the dialog opens, so no outcome can come ahead of it.
    DialogResult finished(dialog);
    dialog->open();
    co_return co_await finished;
}

QLabel *emptyState(const QString &text) {
    auto *label = roleLabel(text, QStringLiteral("muted"));
    label->setContentsMargins(space::none, space::items, space::none, space::items);
    return label;
}

LoadingPanel::LoadingPanel(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *inner = new QHBoxLayout(content);
    inner->addStretch();
    inner->addWidget(new PellorinSpinner(30));
    inner->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(teamPanel(content));
}

MessagePanel::MessagePanel(const QString &symbol, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), m_title(title), m_message(message) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(teamPanel(new PanelHeader(symbol, title, message)));
}

} // namespace pellorin::permissions::detail
