#pragma once

namespace pellorin::preconstruction {

// The pre-construction screens join the route table: the leads and tenders pipeline, the
// pre-construction master programme and the retained records.
void registerPreconstructionPages();

} // namespace pellorin::preconstruction
