#include "features/auth/presentation/auth_page_services.h"

#include "core/errors/app_error.h"
#include "core/theme/pellorin_theme.h"
#include "features/auth/data/auth_logging.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "state/provider_scope.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include "core/theme/metrics.h"

namespace pellorin::auth::auth_page_services {

QWidget *footerLine(const QString &question, const QString &linkText, std::function<void()> onClick) {
    auto *footer = new QWidget;
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(insets::flush);
    layout->addStretch();
    layout->addWidget(new QLabel(question));
    auto *link = textButton(linkText);
    link->setObjectName(QStringLiteral("footerLink"));
    QObject::connect(link, &QPushButton::clicked, footer, std::move(onClick));
    layout->addWidget(link);
    layout->addStretch();
    return footer;
}

QCoro::Task<> signOutQuietly(QWidget *context) {
    auto *container = state::providerContainerOf(context);
    const auto repository = container ? container->read(authRepositoryProvider) : nullptr;
    if (!repository) {
        co_return;
    }
    try {
        co_await repository->signOut();
    } catch (const std::exception &error) {
        // The session ends locally whatever the backend answered.
        qCWarning(lcAuth) << "Signing out at the backend failed:" << failureMessage(error);
    }
}

QAction *fieldSymbol(QLineEdit *field, const QString &symbol, bool leading) {
    // The card's fields: leading marks in the hint colour, trailing actions a shade darker.
    const PellorinTheme &light = PellorinTheme::light();
    const QColor colour =
        leading ? light.palette.color(QPalette::PlaceholderText) : light.tone(QStringLiteral("neutral")).ink;
    return field->addAction(materialIcon(symbol, colour, 20),
                            leading ? QLineEdit::LeadingPosition : QLineEdit::TrailingPosition);
}

QAction *addVisibilityToggle(QLineEdit *field) {
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    QAction *eye = fieldSymbol(field, QStringLiteral("visibility_off"), false);
    eye->setToolTip(QStringLiteral("Show password"));
    QObject::connect(eye, &QAction::triggered, field, [field, eye] {
        const bool hidden = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        // Closed eye while hidden, open eye while shown.
        const QColor colour = PellorinTheme::light().tone(QStringLiteral("neutral")).ink;
        eye->setIcon(materialIcon(hidden ? u"visibility" : u"visibility_off", colour, 20));
        eye->setToolTip(hidden ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
    return eye;
}

} // namespace pellorin::auth::auth_page_services
