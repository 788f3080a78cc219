#pragma once

#include "features/site/data/site_notes_port.h"
#include "model/projects/domain/project.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace pellorin::site {

// The photo log PDF of a group of entries, without preview or log entry (the
// report pack's use): the workspace's report defaults, the report (when there
// is one) and the entries' records, each once. The builder is
// buildSharedPhotoLogPdf unless given.
QCoro::Task<QByteArray> buildPhotoLogPdfOfEntries(std::shared_ptr<SiteNotesPort> port, Project project,
                                                  QList<site::PhotoLogEntry> entries,
                                                  std::optional<ProjectActionItem> report,
                                                  PhotoLogPdfBuilder builder = {});

} // namespace pellorin::site
