#include "features/permissions/presentation/team_panel_kit.h"

#include "core/theme/pellorin_theme.h"
#include "features/permissions/domain/roles.h"
#include "shared/kit/dialog_result.h"
#include "shared/kit/kit_views.h"
#include "shared/portal/portal_panel.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace pellorin::teamaccess::detail {

QWidget *teamLightPanel(QWidget *content) {
    auto *panel = new PortalPanel(content, QMargins(20, 20, 20, 20), true);
    PellorinTheme::applyTo(panel, PellorinTheme::light());
    return panel;
}

QComboBox *companyRolePicker() {
    auto *box = new QComboBox;
    for (CompanyRole role : {CompanyRole::companyAdmin, CompanyRole::manager, CompanyRole::user}) {
        box->addItem(roles::label(role), int(role));
    }
    return box;
}

namespace {
QStandardItem *adminItem(const QComboBox *picker) {
    auto *model = qobject_cast<QStandardItemModel *>(picker->model());
    return model ? model->item(picker->findData(int(CompanyRole::companyAdmin))) : nullptr;
}
} // namespace

void setAdminChoosable(QComboBox *picker, bool choosable) {
    if (QStandardItem *item = adminItem(picker)) {
        item->setEnabled(choosable);
    }
}

bool adminChoosable(const QComboBox *picker) {
    const QStandardItem *item = adminItem(picker);
    return item && item->isEnabled();
}

namespace {


} // namespace

QCoro::Task<int> dialogOutcome(QDialog *dialog) {
    DialogResult finished(dialog);
    dialog->open();
    co_return co_await finished;
}

PanelIcon::PanelIcon(const QString &glyph, QWidget *parent) : QLabel(glyph, parent) {
    setAlignment(Qt::AlignCenter);
    setFixedSize(40, 40);
    setStyleSheet(QStringLiteral("QLabel { background: #EEF0FF; color: #4F46E5; border-radius: 12px; "
                                 "font-size: 18px; font-weight: 600; }"));
}

PanelHeader::PanelHeader(const QString &glyph, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel(subtitle)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new PanelIcon(glyph), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setStyleSheet(QStringLiteral("QLabel { font-size: 17px; font-weight: 700; color: #101828; }"));
    m_subtitle->setStyleSheet(QStringLiteral("QLabel { color: #475467; }"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
}

Pill::Pill(const QString &text, const QString &glyph, QWidget *parent)
    : QLabel(glyph.isEmpty() ? text : glyph + QStringLiteral("  ") + text, parent), m_text(text) {
    setStyleSheet(QStringLiteral("QLabel { background: #F2F4F7; color: #344054; border: 1px solid #E4E7EC; "
                                 "border-radius: 10px; padding: 2px 9px; font-size: 12px; font-weight: 600; }"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

EmptyState::EmptyState(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setStyleSheet(QStringLiteral("QLabel { color: #667085; padding: 12px 0; }"));
    setWordWrap(true);
}

LoadingPanel::LoadingPanel(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *inner = new QHBoxLayout(content);
    inner->addStretch();
    inner->addWidget(new PellorinSpinner(30));
    inner->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(teamLightPanel(content));
}

MessagePanel::MessagePanel(const QString &glyph, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), m_title(title), m_message(message) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(teamLightPanel(new PanelHeader(glyph, title, message)));
}

} // namespace pellorin::teamaccess::detail
