/*
 * Registers two page builders by name, each of which turns the loosely typed arguments of a
 * request into the typed options of its page and returns a new widget.
 */
#include "features/commercial/presentation/commercial_pages.h"

#include "core/navigation/page_registry.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "features/commercial/presentation/commercial_page.h"

namespace pellorin::commercial {

void registerCommercialPages() {
    registerAppPage(QStringLiteral("CommercialPage"), [](const AppPageRequest &request) -> QWidget * {
        CommercialPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        // A missing, null or empty path leaves the option at its default, so the page isn't handed
        // an empty path as if one had been asked for.
        if (returnPath.isValid() && !returnPath.isNull() && !returnPath.toString().isEmpty()) {
            options.returnPath = returnPath.toString();
        }
        return new CommercialPage(options);
    });
    registerAppPage(QStringLiteral("CommercialClientReviewPage"), [](const AppPageRequest &request) -> QWidget * {
        // Keeps absent apart from empty: a missing or null argument becomes nullopt, while one
        // present with empty text comes back as an empty string.
        const auto optionalText = [&request](const char *key) -> std::optional<QString> {
            const QVariant value = request.args.value(QString::fromLatin1(key));
            return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        return new CommercialClientReviewPage(
            CommercialClientReviewPage::Arguments{request.args.value(QStringLiteral("id")).toString(),
                                                  optionalText("token"), optionalText("financialStatement")},
            CommercialClientReviewServices::forApp(request.container));
    });
}

} // namespace pellorin::commercial
