/*
 * Binds the ports that record PDFs are built through. The diary, survey and snag list builders
 * take one defaults loader from its port and hand it, with their own arguments, to the matching
 * build function. The loader looks up a workspace's stored defaults when it is called, not when it
 * is bound. The snag grouping port needs no loader.
 */
#include "app/record_pdf_ports.h"

#include "core/ports/port.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "features/site/data/report_pack_service.h"
#include "model/records/data/site_record_pdfs.h"
#include "model/records/data/snag_list_ports.h"
#include "model/records/domain/snag_lists.h"
#include "state/container.h"

#include <QPointer>

#include <memory>

namespace pellorin {

namespace {

// The stored title defaults of a workspace through the container's programme defaults storage.
QCoro::Task<std::optional<QString>> storedReportDefaults(QPointer<state::ProviderContainer> container,
                                                         QString workspaceId) {
    // A loader copied into a builder can outlive the container; the guarded pointer is then null,
    // so the storage is null too.
    const std::shared_ptr<ProgrammeDefaultsStorage> storage =
        container ? container->read(programmeDefaultsStorageProvider) : nullptr;
    // An id of spaces only trims to empty and yields no defaults without a load; other ids are
    // passed on untrimmed.
    if (!storage || workspaceId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    // The local shared pointer lives in the coroutine frame, so the storage stays alive through
    // the wait even if the container goes.
    co_return co_await storage->loadProgrammeDefaultsJson(workspaceId);
}

} // namespace

void bindRecordPdfPorts(state::ProviderContainer &container) {
    bindPortWith(container, recordPdfDefaultsLoaderPort, [](state::Ref &ref) {
        const QPointer<state::ProviderContainer> at(&ref.container());
        return RecordPdfDefaultsLoader(
            [at](QString workspaceId) { return storedReportDefaults(at, std::move(workspaceId)); });
    });
    bindPortWith(container, siteRecordPdfBuildersPort, [](state::Ref &ref) {
        const RecordPdfDefaultsLoader load = ref.watch(recordPdfDefaultsLoaderPort);
        SiteRecordPdfBuilders builders;
        builders.dailySiteDiary = [load](QList<ProjectActionItem> entries, Project project, QString title) {
            return buildDailySiteDiaryPdf(load, std::move(entries), std::move(project), std::move(title));
        };
        builders.siteSurvey = [load](QList<ProjectActionItem> drawings, Project project, QList<ProjectActionItem> items,
                                     QString title) {
            // Drawings and items have the same list type, so swapping them would still compile;
            // the drawings go before the project.
            return buildSiteSurveyPdf(load, std::move(drawings), std::move(project), std::move(items),
                                      std::move(title));
        };
        return builders;
    });
    // A visit's report pack offers the snag lists as the site app's Snag List screen groups them.
    bindPort(container, site::reportPackSnagGroupsPort, site::ReportPackSnagGroups(site::snagListReportGroups));
    bindPortWith(container, snagListPdfBuilderPort, [](state::Ref &ref) {
        const RecordPdfDefaultsLoader load = ref.watch(recordPdfDefaultsLoaderPort);
        return SnagListPdfBuilder([load](QList<ProjectActionItem> drawings, Project project,
                                         QList<ProjectActionItem> snags, QString title) {
            return buildSnagListPdf(load, std::move(drawings), std::move(project), std::move(snags), std::move(title));
        });
    });
}

} // namespace pellorin
