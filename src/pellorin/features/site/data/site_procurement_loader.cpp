/*
 * Loads a project's procurement schedule and programme side by side and turns them into the data
 * of the site view. The two reads fill one shared result, and each falls back to the device's copy
 * when its live read fails, marking the result as offline. A live schedule answer is written back
 * to the device, which is what a later offline load reads. Storage access goes through a set of
 * replaceable functions, so the loading code does not touch the providers itself.
 */
#include "features/site/data/site_procurement_loader.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "features/site/data/site_logging.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/programme/data/programme_providers.h"

#include <functional>

namespace pellorin::site {

namespace procurement_loader {
namespace {

// Shared by both reads, which write separate fields apart from offline. That flag only ever turns
// true, so the order in which they finish does not matter. Each read holds its own reference, in
// case one is still running when the other's failure ends the load.
struct Read {
    std::optional<StoredCommercialDocument> schedule;
    std::optional<QString> programme;
    bool offline = false;
};

QCoro::Task<std::optional<QJsonObject>> schedule(std::shared_ptr<CommercialStatementStorage> storage,
                                                 QString projectId) {
    if (!storage) {
        // Thrown inside the guarded read of readSchedule(), so a missing backend leads to the
        // device's copy like any other failure.
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    co_return co_await storage->loadSiteProcurementSchedule(projectId);
}

QCoro::Task<std::optional<QString>> programme(std::shared_ptr<ProgrammeStateStorage> storage, QString projectId) {
    if (!storage) {
        // Having no storage is not a failure here: the cached programme is returned without
        // marking the result offline.
        co_return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    }
    co_return co_await storage->loadProgrammeStateJson(projectId);
}

std::optional<QString> cachedProgramme(QString projectId) {
    return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
}

std::optional<QString> cachedSchedule(QString projectId) { return readAppSetting(siteProcurementCacheKey(projectId)); }

QCoro::Task<> keepSchedule(QString projectId, QString answer) {
    co_await writeAppSetting(siteProcurementCacheKey(projectId), answer);
}

// The schedule's answer, kept on the device; else the device's copy (offline).
QCoro::Task<> readSchedule(std::shared_ptr<const MobileProcurementSources> sources, QString projectId,
                           std::shared_ptr<Read> read) {
    // Kept instead of handled at once, since it is thrown on only if the device has no copy
    // either.
    std::exception_ptr failure;
    try {
        const std::optional<QJsonObject> answer =
            co_await async::withTimeout(sources->schedule(projectId), sources->readLimit,
                                        QStringLiteral("The procurement schedule took too long to load."));
        if (answer) {
            read->schedule = StoredCommercialDocument::ofJson(*answer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // A project without a document is a valid answer and is stored as "null". Offline, that
        // can then be told apart from a project that was never loaded, which has no copy at all.
        const QString answer = read->schedule ? read->schedule->text() : QStringLiteral("null");
        try {
            co_await sources->keepSchedule(projectId, answer);
        } catch (const std::exception &error) {
            // Failing to store the copy must not fail the load, because the live answer is already
            // in hand.
            qCWarning(lcSite) << "The procurement schedule could not be kept on the device:" << error.what();
        }
        co_return;
    }
    const std::optional<QString> copy = sources->cachedSchedule(projectId);
    if (!copy) {
        std::rethrow_exception(failure);
    }
    read->offline = true;
    if (copy->trimmed() == QLatin1String("null")) {
        read->schedule.reset();
        co_return;
    }
    read->schedule = StoredCommercialDocument::read(*copy);
    if (!read->schedule) {
        throw AppError(QStringLiteral("The device's copy of the procurement schedule could not be read."));
    }
}

QCoro::Task<> readProgramme(std::shared_ptr<const MobileProcurementSources> sources, QString projectId,
                            std::shared_ptr<Read> read) {
    try {
        read->programme = co_await async::withTimeout(sources->programme(projectId), sources->readLimit,
                                                      QStringLiteral("The programme took too long to load."));
        co_return;
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "The procurement view reads the device's programme:" << error.what();
    }
    read->programme = sources->cachedProgramme(projectId);
    // Set even when there is no cached programme, so an absent programme after a failed read still
    // shows as offline.
    read->offline = true;
}

} // namespace
} // namespace procurement_loader

// Used for both writing and reading the copy. Project "p7" gives "pellorin.siteProcurement.v1.p7";
// changing the prefix would leave copies already stored unread.
QString siteProcurementCacheKey(const QString &projectId) {
    return QStringLiteral("pellorin.siteProcurement.v1.") + projectId;
}

const state::Provider<std::shared_ptr<const MobileProcurementSources>> mobileProcurementSourcesProvider{
    [](state::Ref &ref) -> std::shared_ptr<const MobileProcurementSources> {
        // The storages are bound in advance, so callers pass only a project id. A null storage is
        // bound too and dealt with when the function is called. The clock and the read limit keep
        // their defaults.
        auto sources = std::make_shared<MobileProcurementSources>();
        sources->schedule =
            std::bind_front(procurement_loader::schedule, ref.watch(commercialStatementStorageProvider));
        sources->programme = std::bind_front(procurement_loader::programme, ref.watch(programmeStateStorageProvider));
        sources->cachedProgramme = procurement_loader::cachedProgramme;
        sources->cachedSchedule = procurement_loader::cachedSchedule;
        sources->keepSchedule = procurement_loader::keepSchedule;
        return sources;
    },
    state::Lifetime::KeepAlive, QStringLiteral("mobileProcurementSourcesProvider")};

QCoro::Task<site::MobileProcurementData> loadMobileProcurement(std::shared_ptr<const MobileProcurementSources> sources,
                                                               QString projectId) {
    auto read = std::make_shared<procurement_loader::Read>();
    // Started together, awaited in turn.
    QCoro::Task<> programme = procurement_loader::readProgramme(sources, projectId, read);
    QCoro::Task<> schedule = procurement_loader::readSchedule(sources, projectId, read);
    // Both are already running, so the waits overlap: a schedule taking 4 s and a programme taking
    // 5 s need about 5 s, not 9.
    co_await std::move(schedule);
    co_await std::move(programme);
    // No document becomes a default-constructed one, so the view's data is built the same way in
    // both cases.
    const StoredCommercialDocument document = read->schedule.value_or(StoredCommercialDocument());
    co_return site::mobileProcurementData(document.json(), read->programme, read->offline, sources->now().date());
}

} // namespace pellorin::site
