#pragma once

#include "features/site/data/site_notes_port.h"
#include "model/records/domain/photo_log.h"

#include <QCoroTask>

#include <memory>

namespace pellorin::site {

struct PhotoBatchOutcome {
    int saved = 0;
    int total = 0;
};

// Writes a captured batch linked to `report`, one record per photo, strictly
// one after another in capture order, each numbered after the records held and
// the photos already saved. A write the repository queues offline counts as
// saved; a failed one is logged with its photo number and the error and the
// rest go on (the failed photos are not kept).
QCoro::Task<PhotoBatchOutcome> writePhotoLogBatch(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  site::PhotoCaptureBatch batch, ProjectActionItem report,
                                                  QList<ProjectActionItem> records);

} // namespace pellorin::site
