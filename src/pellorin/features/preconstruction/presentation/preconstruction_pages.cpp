/*
 * Ties three page names to factories that build a new page widget for each request. What a page
 * needs is read from the request's arguments, query state and container when the factory runs, not
 * at registration.
 */
#include "features/preconstruction/presentation/preconstruction_pages.h"

#include "core/navigation/page_registry.h"
#include "core/session/backend_client_provider.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/preconstruction_programme_page.h"
#include "features/preconstruction/presentation/retained_record_page.h"
#include "state/container.h"

namespace pellorin::preconstruction {

void registerPreconstructionPages() {
    registerAppPage(QStringLiteral("IntelligencePage"), [](const AppPageRequest &request) -> QWidget * {
        const bool live = request.args.value(QStringLiteral("persistence")).toBool();
        preconstruction::PipelineQuery query;
        // An absent section becomes an empty string, while tender and add are passed on just as
        // the query returned them.
        query.section = request.state.query(QStringLiteral("section")).value_or(QString());
        query.tender = request.state.query(QStringLiteral("tender"));
        query.add = request.state.query(QStringLiteral("add"));
        // The backend client exists only where the build carries a backend configuration (start-up
        // makes it from that configuration and nothing else).
        const bool configured = request.container && request.container->read(backendClientProvider) != nullptr;
        // Without a container the provider is not read and configured is false, but the page is
        // still built; live comes from the arguments alone and does not depend on configured.
        return new IntelligencePage(live, configured, query);
    });
    registerAppPage(QStringLiteral("PreconstructionMasterProgrammePage"),
                    [](const AppPageRequest &) -> QWidget * { return new PreconstructionMasterProgrammePage; });
    registerAppPage(
        QStringLiteral("RetainedPreconstructionRecordPage"), [](const AppPageRequest &request) -> QWidget * {
            // A request without an id still builds the page, with an empty string as the id.
            return new RetainedPreconstructionRecordPage(request.args.value(QStringLiteral("id")).toString());
        });
}

} // namespace pellorin::preconstruction
