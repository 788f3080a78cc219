/*
 * Registers one builder that turns the loosely typed arguments of a navigation request into the
 * options of the labour model page.
 */
#include "features/labour/presentation/labour_pages.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/page_registry.h"
#include "features/labour/presentation/project_labour_model_page.h"

namespace pellorin::labour {

void registerLabourPages() {
    registerAppPage(QStringLiteral("ProjectLabourModelPage"), [](const AppPageRequest &request) -> QWidget * {
        ProjectLabourModelPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        // Any other view, or none, leaves the commercial flag false.
        options.commercial =
            request.args.value(QStringLiteral("view")).toString() == QLatin1String("commercialPricing");
        // Keeps "not given" apart from "given but empty": a missing or null argument becomes
        // nullopt, an empty string stays a value.
        const auto text = [&request](const char *key) -> std::optional<QString> {
            const QVariant value = request.args.value(QLatin1String(key));
            return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
        };
        options.backLabel = text("backLabel");
        options.returnPath = text("returnPath");
        if (request.args.value(QStringLiteral("backClosesPage")).toBool()) {
            options.onBack = []() {
                // Looked up when back is pressed, not when the page is built, as there may be no
                // navigation by then.
                if (AppNavigation *navigation = AppNavigation::current()) {
                    navigation->pop();
                }
            };
        }
        return new ProjectLabourModelPage(options);
    });
}

} // namespace pellorin::labour
