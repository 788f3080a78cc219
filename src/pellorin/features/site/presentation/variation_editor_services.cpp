/*
 * Builds the set of functions through which the variation editor and the pricing sheet reach
 * storage, records, estimates, the signed-in member, photos and sharing. Each repository is read
 * from the container once, up front, and held by the lambdas that use it. A repository that cannot
 * be read is logged and its functions stay empty, so callers test a function before calling it.
 * The lambdas mostly forward to the small coroutines at the top, which own their arguments while
 * suspended.
 */
#include "features/site/presentation/variation_editor_services.h"

#include "core/pdf/pdf_output.h"
#include "core/session/current_member.h"
#include "features/site/data/site_logging.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_pdf.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/members/domain/account_settings.h"
#include "model/projects/data/project_data_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/review_link_share.h"
#include "state/container.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

namespace pellorin::site {

namespace {

// A coroutine copies its by-value parameters into its own frame, so the repository and the id live
// until the answer comes. Were the lambda itself the coroutine, its captures would live in the
// lambda object and vanish if the services were destroyed during the wait. The other helpers below
// follow the same pattern.
QCoro::Task<QList<ProjectActionItem>> listVariationRecords(std::shared_ptr<ProjectActionItemsRepository> repository,
                                                           QString projectId) {
    co_return co_await repository->listForProject(projectId);
}

QCoro::Task<ProjectActionItem> updateVariationRecord(std::shared_ptr<ProjectActionItemsRepository> repository,
                                                     ProjectActionItem record) {
    co_return co_await repository->update(record);
}

QCoro::Task<QMap<QString, VariationResourceEstimate>>
listVariationEstimates(std::shared_ptr<VariationResourceEstimatesRepository> repository, QString projectId) {
    co_return co_await repository->listForProject(projectId);
}

QCoro::Task<> upsertVariationEstimate(std::shared_ptr<VariationResourceEstimatesRepository> repository,
                                      QString createdBy, QList<VariationResourceItem> items, QString notes,
                                      QString projectId, QString key, QString workspaceId) {
    co_await repository->upsert(createdBy, items, notes, projectId, key, workspaceId);
}

QCoro::Task<> removeVariationEstimate(std::shared_ptr<VariationResourceEstimatesRepository> repository,
                                      QString projectId, QString key) {
    co_await repository->remove(projectId, key);
}

// The container is tested when the call is made, not when the services were built; once it is gone
// the answer is no member rather than an error.
QCoro::Task<std::optional<WorkspaceMember>> readVariationMember(QPointer<state::ProviderContainer> container) {
    if (!container) {
        co_return std::nullopt;
    }
    auto reading = container->future(currentWorkspaceMemberProvider);
    co_return co_await std::move(reading);
}

QCoro::Task<> shareVariationLink(QPointer<QWidget> context, QString subject, QString text) {
    co_await shareExternalReviewLink(context.data(), subject, text);
}

// Adds the title defaults, which the caller's signature does not carry, as the last argument of
// the PDF builder. They may be null.
QCoro::Task<QByteArray> clientStatementPdfOf(std::shared_ptr<ProgrammeDefaultsStorage> defaults,
                                             std::optional<QString> statementId, bool includeBreakdown, Project project,
                                             QJsonObject document) {
    co_return co_await buildMobileClientFinancialStatementPdf(statementId, includeBreakdown, project, document,
                                                              defaults);
}

// Turns a provider that throws into a null pointer, so that one broken dependency does not stop
// the editor from opening. The text in `what` ends with a colon because the failure message
// follows it in the log, as in "the records:" and then the reason.
template<typename T, typename P>
std::shared_ptr<T> readOptional(state::ProviderContainer &container, const P &provider, const char *what) {
    try {
        return container.read(provider);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "The variation editor works without" << what << failureMessage(error);
        return nullptr;
    }
}

} // namespace

VariationEditorServices variationEditorServicesOf(state::ProviderContainer &container) {
    VariationEditorServices services;
    // May be null. The pricing sheet tests it when loading and reports a failed load.
    services.storage = readOptional<CommercialStatementStorage>(container, commercialStatementStorageProvider,
                                                                "the commercial storage:");
    // The services can be copied and kept longer than the container, so the member functions hold
    // it weakly.
    QPointer<state::ProviderContainer> at(&container);
    if (auto records = readOptional<ProjectActionItemsRepository>(container, projectActionItemsRepositoryProvider,
                                                                  "the records:")) {
        services.records.list = [records](QString projectId) {
            return listVariationRecords(records, std::move(projectId));
        };
        services.records.update = [records](ProjectActionItem record) {
            return updateVariationRecord(records, std::move(record));
        };
    }
    // The three estimate functions are set together or not at all, so testing one of them answers
    // for the others.
    if (auto estimates = readOptional<VariationResourceEstimatesRepository>(
            container, variationResourceEstimatesRepositoryProvider, "the resource estimates:")) {
        services.listEstimates = [estimates](QString projectId) {
            return listVariationEstimates(estimates, std::move(projectId));
        };
        services.upsertEstimate = [estimates](QString createdBy, QList<VariationResourceItem> items, QString notes,
                                              QString projectId, QString key, QString workspaceId) {
            return upsertVariationEstimate(estimates, std::move(createdBy), std::move(items), std::move(notes),
                                           std::move(projectId), std::move(key), std::move(workspaceId));
        };
        services.removeEstimate = [estimates](QString projectId, QString key) {
            return removeVariationEstimate(estimates, std::move(projectId), std::move(key));
        };
    }
    services.readMember = [at] { return readVariationMember(at); };
    services.watchMember = [at](QObject *context, std::function<void(std::optional<WorkspaceMember>)> told) {
        if (!at) {
            // Without a container the watcher is told once that there is no member, and nothing
            // follows.
            told(std::nullopt);
            return;
        }
        at->listen(
            currentWorkspaceMemberProvider, context,
            [told](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
                // A member still loading, or one that failed to load, has no value and is reported
                // as nullopt. The watcher therefore cannot tell these cases from having no member
                // at all.
                const std::optional<WorkspaceMember> *loaded = member.valuePtr();
                // The inner optional is copied out: a loaded answer can itself be empty.
                told(loaded ? *loaded : std::nullopt);
            },
            true);
    };
    services.pickPhotos = [](QWidget *context) { return pickSitePhotoDataUrls(context, true); };
    // The workspace's title defaults give the client copy its logo; without them
    // it has the built-in ones.
    const std::shared_ptr<ProgrammeDefaultsStorage> defaults =
        readOptional<ProgrammeDefaultsStorage>(container, programmeDefaultsStorageProvider, "the title defaults:");
    services.buildStatementPdf = [defaults](std::optional<QString> statementId, bool includeBreakdown, Project project,
                                            QJsonObject document) {
        return clientStatementPdfOf(defaults, std::move(statementId), includeBreakdown, std::move(project),
                                    std::move(document));
    };
    services.sharePdf = [](QWidget *context, QByteArray bytes, QString fileName) {
        return PdfOutput::sharePdf(context, std::move(bytes), std::move(fileName));
    };
    services.shareLink = [](QWidget *context, QString subject, QString text) {
        return shareVariationLink(QPointer<QWidget>(context), std::move(subject), std::move(text));
    };
    services.webAppAddress = QUrl(AccountSettings::built().webAppAddress);
    return services;
}

} // namespace pellorin::site
