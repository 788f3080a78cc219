#pragma once

namespace pellorin::action_log {

// Puts the Project Action Log on its route.
void registerActionLogPages();

} // namespace pellorin::action_log
