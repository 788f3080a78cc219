#pragma once

namespace pellorin::projects {

// The pages of the projects feature, registered under their names: "ProjectWorkspacePage" (args
// "id" and, when the caller already holds it, "project").
void registerProjectsPages();

} // namespace pellorin::projects
