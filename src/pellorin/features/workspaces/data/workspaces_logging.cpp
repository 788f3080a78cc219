/*
 * Defines the logging category under which workspace messages are filtered and labelled.
 */
#include "features/workspaces/data/workspaces_logging.h"

Q_LOGGING_CATEGORY(lcWorkspaces, "pellorin.workspaces")
