#pragma once

#include "model/projects/data/project_data_remote.h"
#include "model/projects/domain/site_records.h"

#include <memory>

namespace pellorin {

// A project's site visits, newest first (undated last). Every failure reaches the caller.
class SiteVisitsRepository {
public:
    explicit SiteVisitsRepository(std::shared_ptr<ProjectDataRemote> remote) : m_remote(std::move(remote)) { }
    QCoro::Task<QList<SiteVisit>> list(QString projectId);

private:
    std::shared_ptr<ProjectDataRemote> m_remote;
};

// A project's progress updates, newest first (undated last). A backend without the table reads as
// none; every other failure reaches the caller.
class ProgressRepository {
public:
    explicit ProgressRepository(std::shared_ptr<ProjectDataRemote> remote) : m_remote(std::move(remote)) { }
    QCoro::Task<QList<ProgressUpdate>> list(QString projectId);

private:
    std::shared_ptr<ProjectDataRemote> m_remote;
};

} // namespace pellorin
