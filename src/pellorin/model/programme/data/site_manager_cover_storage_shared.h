#pragma once

#include "model/programme/data/resource_plan_remote.h"
#include "model/programme/domain/resource_cover_periods.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace pellorin {

using SiteManagerCoverMap = QHash<QString, QList<SiteManagerCoverPeriod>>;

// The dated site-manager cover of a workspace's projects: table `project_site_manager_cover` and a
// local copy in the settings store (project id -> periods).
//
// Loading never fails. A successful table read is the answer even when it holds no row, and
// replaces the local copy (removed when empty), so cover deleted elsewhere does not come back; a
// failed or late read gives the local copy.
//
// A save tells the resource plan's readers (`changes`) once the backend took it, or, without a
// backend, once the local copy they then read has changed.
class SiteManagerCoverStorage {
public:
    explicit SiteManagerCoverStorage(std::shared_ptr<ResourcePlanRemote> remote,
                                     std::chrono::milliseconds readLimit = std::chrono::seconds(5),
                                     state::ChangeNotifier changes = {})
        : m_remote(std::move(remote)), m_readLimit(readLimit), m_changes(std::move(changes)) { }

    QCoro::Task<SiteManagerCoverMap> loadSiteManagerCoverPeriods(QString workspaceId);

    // Replaces the project's cover: the local copy first (a settings-store failure is thrown), then
    // the backend in one transaction, whose refusal is thrown.
    QCoro::Task<> saveSiteManagerCoverPeriods(QList<SiteManagerCoverPeriod> periods, QString projectId,
                                              QString workspaceId);

    // The local copy after the backend moved the project's cover by `days` itself: the project's
    // periods move the same way, keeping their managers. A settings-store failure is thrown.
    static QCoro::Task<> shiftLocalSiteManagerCover(QString projectId, QString workspaceId, int days);

    static QString localKey(const QString &workspaceId);

private:
    std::shared_ptr<ResourcePlanRemote> m_remote;
    std::chrono::milliseconds m_readLimit;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
