#pragma once

namespace pellorin::labour {

// Puts the labour model page on its two routes.
void registerLabourPages();

} // namespace pellorin::labour
