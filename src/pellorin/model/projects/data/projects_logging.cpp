/*
 * Defines the "pellorin.projects" logging category that the projects repository logs under.
 */
#include "model/projects/data/projects_logging.h"

Q_LOGGING_CATEGORY(lcProjects, "pellorin.projects")
