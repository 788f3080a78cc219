/*
 * Registers a factory under the route's page name that builds a new pipeline preview page per
 * request, passing on its "section" argument.
 */
#include "features/intelligence/presentation/intelligence_pages.h"

#include "core/navigation/page_registry.h"
#include "features/intelligence/presentation/pipeline_preview_page.h"

namespace pellorin {

void registerIntelligencePages() {
    registerAppPage(QStringLiteral("PipelinePreviewPage"), [](const AppPageRequest &request) -> QWidget * {
        return new PipelinePreviewPage(request.args.value(QStringLiteral("section")).toString());
    });
}

} // namespace pellorin
