#pragma once

namespace pellorin::project_events {

// Puts the delay log's pages on their routes.
void registerDelayLogPages();

} // namespace pellorin::project_events
