#pragma once

namespace pellorin {

// The pipeline screens join the route table.
void registerIntelligencePages();

} // namespace pellorin
