/*
 * Builds a titled panel with three buttons side by side and relays each click as a signal of its
 * own, so what a click leads to is decided by whoever connects. The widget keeps no request state:
 * setSubmitting is called from outside when a deletion request starts and again when it ends. In
 * between, the deletion button alone is locked and the legal pages stay within reach.
 */
#include "features/settings/presentation/account_legal_panel.h"

#include "features/settings/presentation/settings_panel_header.h"
#include "shared/kit/buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

namespace {
// Shared by the constructor and setSubmitting, so the button gets back the same wording once a
// request ends.
const QString deletionText = QStringLiteral("Request account deletion");
}

AccountLegalPanel::AccountLegalPanel(QWidget *parent) : QWidget(parent) {
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(insets::flush);
    // The stretch comes first and pushes the buttons to the trailing edge.
    row->addStretch();
    m_privacy = outlinedButton(QStringLiteral("Privacy Notice"), QStringLiteral("policy"));
    m_terms = outlinedButton(QStringLiteral("Terms & Conditions"), QStringLiteral("gavel"));
    m_deletion = destructiveButton(deletionText, QStringLiteral("delete"));
    m_deletion->setObjectName(QStringLiteral("requestDeletion"));
    for (QPushButton *button : {m_privacy, m_terms, m_deletion}) {
        row->addWidget(button);
    }
    connect(m_privacy, &QPushButton::clicked, this, &AccountLegalPanel::privacyRequested);
    connect(m_terms, &QPushButton::clicked, this, &AccountLegalPanel::termsRequested);
    connect(m_deletion, &QPushButton::clicked, this, &AccountLegalPanel::deletionRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(settingsPanel(
        QStringLiteral("shield"), QStringLiteral("Account, Privacy And Legal"),
        QStringLiteral("Review Pellorin legal information or request deletion of your personal account and associated "
                       "personal data."),
        buttons));
}

void AccountLegalPanel::setSubmitting(bool submitting) {
    m_deletion->setEnabled(!submitting);
    m_deletion->setText(submitting ? QStringLiteral("Submitting...") : deletionText);
}

} // namespace pellorin::settings
