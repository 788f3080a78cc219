#pragma once

namespace pellorin {

// Puts every feature's pages on their routes: each feature registers its own.
void registerAppPages();

} // namespace pellorin
