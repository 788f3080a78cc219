#include "features/auth/presentation/auth_pages.h"

#include "core/navigation/page_registry.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/password_reset_page.h"
#include "features/auth/presentation/sign_up_page.h"

namespace pellorin::auth {

namespace {

std::optional<QString> optionalArg(const AppPageRequest &request, const char *name) {
    const QVariant value = request.args.value(QString::fromLatin1(name));
    return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

void registerAuthPages() {
    registerAppPage(QStringLiteral("LoginPage"), [](const AppPageRequest &request) -> QWidget * {
        return new LoginPage(optionalArg(request, "from"), request.args.value(QStringLiteral("siteMode")).toBool());
    });
    registerAppPage(QStringLiteral("SignUpPage"), [](const AppPageRequest &) -> QWidget * { return new SignUpPage; });
    registerAppPage(QStringLiteral("ResetPasswordPage"),
                    [](const AppPageRequest &) -> QWidget * { return new ResetPasswordPage; });
}

} // namespace pellorin::auth
