/*
 * Builds the page's store from the providers of a container, filling in the operations that need
 * the container at the time they run. The storages are read once here, while the callbacks read
 * their providers on each call. Each callback first checks that the container still exists.
 */
#include "features/cvr/presentation/cvr_page/cvr_container_store.h"

#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/data/cvr_providers.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/projects_providers.h"

#include "state/container.h"

#include <QPointer>

namespace pellorin::cvr {

CvrPageStore cvrPageStoreOf(state::ProviderContainer &container,
                            std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> loadLabourModel) {
    // The store and its callbacks may outlive the container; QPointer becomes null when it is
    // destroyed, where a plain reference would dangle.
    QPointer<state::ProviderContainer> guard(&container);
    CvrPageStore store =
        cvrPageStore(container.read(cvrStorageProvider), container.read(commercialStatementStorageProvider),
                     container.read(programmeStateStorageProvider), std::move(loadLabourModel));
    store.loadProjects = [guard]() -> QCoro::Task<QList<Project>> {
        if (!guard) {
            co_return QList<Project>();
        }
        try {
            // The register's current list: waited for while it loads, not followed afterwards.
            QCoro::Task<QList<Project>> reading = guard->future(projectsProvider);
            co_return co_await std::move(reading);
        } catch (...) {
            // A failed read is logged and answered with an empty list, so the caller gets no
            // exception.
            qCWarning(lcCvr).noquote() << "The projects to copy from could not be read:"
                                       << failureMessage(std::current_exception());
        }
        co_return QList<Project>();
    };
    // The id is taken by value so that the coroutine keeps its own copy while suspended.
    store.loadTitleDefaults = [guard](std::optional<QString> workspaceId) -> QCoro::Task<ProgrammeTitleDefaults> {
        std::shared_ptr<ProgrammeDefaultsStorage> storage;
        if (guard) {
            // The storage pointer stays null when the container is gone, and loadCvrDefaults is
            // still called with it.
            storage = guard->read(programmeDefaultsStorageProvider);
        }
        co_return co_await loadCvrDefaults(storage, workspaceId);
    };
    store.saveFile = [guard](QByteArray bytes, QString fileName, QString contentType) -> QCoro::Task<bool> {
        if (!guard) {
            co_return false;
        }
        // Read before the first suspension, so the container is not needed while the download is
        // awaited.
        SaveLocationChooser choose = guard->read(downloadSaveLocationPort);
        co_return co_await downloadBinaryFile(std::move(choose), std::move(bytes), std::move(fileName),
                                              std::move(contentType));
    };
    return store;
}

} // namespace pellorin::cvr
