#include "features/settings/presentation/account_legal_panel.h"

#include "features/settings/presentation/settings_panel_header.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin {

namespace {
const QString deletionText = QStringLiteral("Request account deletion");
}

AccountLegalPanel::AccountLegalPanel(QWidget *parent) : QWidget(parent) {
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    m_privacy = new QPushButton(QStringLiteral("Privacy Notice"));
    // "&&" shows one ampersand (a single one would mark a shortcut letter).
    m_terms = new QPushButton(QStringLiteral("Terms && Conditions"));
    m_deletion = new QPushButton(deletionText);
    m_deletion->setObjectName(QStringLiteral("requestDeletion"));
    m_deletion->setStyleSheet(QStringLiteral(
        "QPushButton { background: #B42332; color: white; border: none; border-radius: 10px; padding: 6px 16px; "
        "font-weight: 600; } QPushButton:hover { background: #9A1C2A; } "
        "QPushButton:disabled { background: #B4233280; color: #FFFFFFB0; }"));
    for (QPushButton *button : {m_privacy, m_terms, m_deletion}) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    connect(m_privacy, &QPushButton::clicked, this, &AccountLegalPanel::privacyRequested);
    connect(m_terms, &QPushButton::clicked, this, &AccountLegalPanel::termsRequested);
    connect(m_deletion, &QPushButton::clicked, this, &AccountLegalPanel::deletionRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsPanel(
        QString::fromUtf8("\u2696"), QStringLiteral("Account, Privacy And Legal"),
        QStringLiteral("Review Pellorin legal information or request deletion of your personal account and associated "
                       "personal data."),
        buttons));
}

void AccountLegalPanel::setSubmitting(bool submitting) {
    m_deletion->setEnabled(!submitting);
    m_deletion->setText(submitting ? QStringLiteral("Submitting...") : deletionText);
}

} // namespace pellorin
