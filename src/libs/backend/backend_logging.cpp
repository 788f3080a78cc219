/*
 * Defines the log category, whose name "pellorin.backend" is what logging filter rules match.
 */
#include "backend/backend_logging.h"

Q_LOGGING_CATEGORY(lcBackend, "pellorin.backend")
