#pragma once

namespace pellorin {

// Puts the labour model page on its two routes.
void registerLabourPages();

} // namespace pellorin
