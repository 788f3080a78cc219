/*
 * Defines the logging category "pellorin.project_events", which logging rules can filter by that
 * name.
 */
#include "features/project_events/data/project_events_logging.h"

Q_LOGGING_CATEGORY(lcProjectEvents, "pellorin.project_events")
