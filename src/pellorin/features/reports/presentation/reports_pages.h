#pragma once

namespace pellorin {

// Registers a project's reports page and the reports entry page under their route names.
void registerReportsPages();

} // namespace pellorin
