#pragma once

namespace pellorin::project_records {

// Registers the project records register on its routes ("/projects/:id/actions", "/snag-list",
// "/site-survey" and "/photo-log").
void registerRecordsPages();

} // namespace pellorin::project_records
