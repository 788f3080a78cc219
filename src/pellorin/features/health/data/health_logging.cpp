/*
 * Defines the logging category that health feature code writes its messages to.
 */
#include "features/health/data/health_logging.h"

Q_LOGGING_CATEGORY(lcHealth, "pellorin.health")
