#pragma once

namespace pellorin {

// Registers the project records register on its routes ("/projects/:id/actions", "/snag-list",
// "/site-survey" and "/photo-log").
void registerRecordsPages();

} // namespace pellorin
