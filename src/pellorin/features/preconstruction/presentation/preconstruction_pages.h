#pragma once

namespace pellorin {

// The preconstruction screens join the route table.
void registerPreconstructionPages();

} // namespace pellorin
