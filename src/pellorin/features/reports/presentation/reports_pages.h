#pragma once

namespace pellorin::reports {

// Registers a project's reports page, the reports entry page and the company's portfolio performance
// review under their route names.
void registerReportsPages();

} // namespace pellorin::reports
