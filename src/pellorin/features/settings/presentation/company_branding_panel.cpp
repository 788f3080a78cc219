/*
 * Shows the company logo and name with buttons to choose or remove the logo, and turns user input
 * into three signals. Nothing is stored or changed here on a click: the owner reacts to the
 * signal, settles on the new logo and hands it back through setLogo. That call updates the preview
 * and the remove button together.
 */
#include "features/settings/presentation/company_branding_panel.h"

#include "features/settings/presentation/logo_preview.h"
#include "features/settings/presentation/settings_field.h"
#include "features/settings/presentation/settings_panel_header.h"
#include "features/settings/presentation/tooltip_delay.h"
#include "shared/kit/buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

CompanyBrandingPanel::CompanyBrandingPanel(QWidget *parent) : QWidget(parent) {
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::groups);
    m_preview = new LogoPreview;
    row->addWidget(m_preview, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(space::related);
    m_companyName = new QLineEdit;
    m_companyName->setObjectName(QStringLiteral("companyName"));
    column->addWidget(
        settingsField(m_companyName, QStringLiteral("Company / contractor name"), QStringLiteral("Company name")));
    column->addWidget(
        settingsNote(QStringLiteral("Appears on programme PDFs, progress reports and future client documents.")));
    auto *buttons = new QHBoxLayout;
    m_choose = outlinedButton(QStringLiteral("Choose company logo"), QStringLiteral("upload"));
    m_choose->setToolTip(
        QStringLiteral("Upload your company logo for programmes, progress reports and future documents."));
    m_remove = textButton(QStringLiteral("Remove logo"), QStringLiteral("delete"));
    m_remove->setToolTip(QStringLiteral("Remove the saved company logo from future outputs."));
    for (QPushButton *button : {m_choose, m_remove}) {
        setToolTipDelay(button, settingsToolTipDelayMs);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    column->addWidget(
        settingsNote(QStringLiteral("If no company logo is saved, document and shared-link headers are left blank.")));
    // The text column takes the spare width, while the preview keeps its fixed size at the top
    // left.
    row->addLayout(column, 1);

    // textEdited fires for typing but not for setText, so filling the field from stored values
    // does not count as an edit.
    connect(m_companyName, &QLineEdit::textEdited, this, &CompanyBrandingPanel::edited);
    connect(m_choose, &QPushButton::clicked, this, &CompanyBrandingPanel::chooseLogoRequested);
    connect(m_remove, &QPushButton::clicked, this, &CompanyBrandingPanel::removeLogoRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(settingsPanel(
        QStringLiteral("image"), QStringLiteral("Company Branding"),
        QStringLiteral("This logo and company name will carry through to new programmes and progress reports."),
        content));
    // Starts in the "no logo" state, with the remove button hidden, until the owner passes stored
    // bytes.
    setLogo(std::nullopt);
}

void CompanyBrandingPanel::setLogo(const std::optional<QByteArray> &bytes) {
    m_preview->setLogo(bytes);
    // Goes by whether bytes are present, not by whether they decode. A stored logo that cannot be
    // read leaves the preview with its "no logo" text, yet the user can still remove it.
    m_remove->setVisible(bytes.has_value());
}

} // namespace pellorin::settings
