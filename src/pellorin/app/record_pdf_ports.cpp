#include "app/record_pdf_ports.h"

#include "backend/backend_client.h"
#include "features/programme/data/programme_defaults_remote.h"
#include "features/programme/data/programme_defaults_storage.h"
#include "features/records/data/pdf/record_pdf_builders.h"
#include "features/site/data/site_record_pdfs.h"
#include "features/site/data/snag_list_ports.h"

#include <memory>

namespace pellorin {

namespace {

QCoro::Task<std::optional<QString>> storedReportDefaults(QString workspaceId) {
    if (!backend::BackendClient::hasInstance() || workspaceId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    static const std::shared_ptr<ProgrammeDefaultsStorage> storage = ProgrammeDefaultsStorage::create(
        std::make_shared<ClientProgrammeDefaultsRemote>(backend::BackendClient::instance()));
    co_return co_await storage->loadProgrammeDefaultsJson(workspaceId);
}

QCoro::Task<QByteArray> siteDiaryPdf(QList<ProjectActionItem> entries, Project project, QString title) {
    co_return co_await buildDailySiteDiaryPdf(std::move(entries), std::move(project), std::move(title));
}

} // namespace

void bindRecordPdfs() {
    setRecordPdfDefaultsLoader(storedReportDefaults);
    setSiteRecordPdfBuilders(SiteRecordPdfBuilders{siteDiaryPdf, buildSiteSurveyPdf});
    setSnagListPdfBuilder(buildSnagListPdf);
}

} // namespace pellorin
