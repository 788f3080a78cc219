#pragma once

namespace pellorin {

// Puts the Project Action Log on its route.
void registerActionLogPages();

} // namespace pellorin
