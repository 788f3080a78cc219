#pragma once

namespace pellorin {

// Puts every feature's pages on their routes: each feature registers its own. The ports those pages
// read are bound by the composition root (app/app_composition.h).
void registerAppPages();

} // namespace pellorin
