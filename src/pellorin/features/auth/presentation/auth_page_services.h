#pragma once

#include "core/errors/app_error.h"
#include "model/members/data/account_providers.h"
#include "model/members/data/auth_repository.h"
#include "model/members/domain/account_settings.h"
#include "state/provider.h"

#include <QColor>
#include <QCoroTask>
#include <QIcon>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellorin::auth {

// The maker's web site, which the site-mode sign-in opens for people who have not set up the
// desktop application yet (a build setting; tests override it).
inline const state::StateProvider<QString> makerSiteAddressProvider{
    [](state::Ref &) { return AccountSettings::built().websiteAddress; }, state::Lifetime::KeepAlive,
    QStringLiteral("makerSiteAddressProvider")};

namespace auth_page_services {

// The centred footer line of the account pages: a question and the link that answers it (object
// name "footerLink").
QWidget *footerLine(const QString &question, const QString &linkText, std::function<void()> onClick);

// A material symbol in a field: leading (what the field holds) or trailing (an action on it).
QAction *fieldSymbol(QLineEdit *field, const QString &symbol, bool leading);

// Signs the user out through the repository of `context`'s view. A refusal of the backend does not
// hold the user back: leaving for the sign-in page never depends on it.
QCoro::Task<> signOutQuietly(QWidget *context);

// Hides `field`'s characters and adds the eye that shows or hides them (its tooltip says which).
QAction *addVisibilityToggle(QLineEdit *field);

} // namespace auth_page_services

} // namespace pellorin::auth
