#pragma once

#include "features/site/domain/site_procurement.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin::site {

// Where the site procurement view reads from: the schedule procedure (its last
// answer kept on the device) and the live programme with its cached copy. The
// app's are the container's storages; a test puts fakes in their place.
struct MobileProcurementSources {
    std::function<QCoro::Task<std::optional<QJsonObject>>(QString projectId)> schedule;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> programme;
    std::function<std::optional<QString>(QString projectId)> cachedProgramme;
    // The device's copy of the schedule's last answer ("null" for a project
    // without a document).
    std::function<std::optional<QString>(QString projectId)> cachedSchedule;
    std::function<QCoro::Task<>(QString projectId, QString answer)> keepSchedule;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::chrono::milliseconds readLimit = std::chrono::seconds(6);
};

// The device's copy of a project's schedule answer.
QString siteProcurementCacheKey(const QString &projectId);

extern const state::Provider<std::shared_ptr<const MobileProcurementSources>> mobileProcurementSourcesProvider;

// Both reads at once, each limited: the schedule, else (offline) the device's
// copy of its last answer, and without one the read's failure is thrown; the
// programme, else (offline) its cached copy, which may be none. A copy that
// cannot be read fails the load.
QCoro::Task<site::MobileProcurementData> loadMobileProcurement(std::shared_ptr<const MobileProcurementSources> sources,
                                                               QString projectId);

} // namespace pellorin::site
