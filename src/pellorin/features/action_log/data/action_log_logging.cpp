/*
 * Defines the logging category under which the action log reports.
 */
#include "features/action_log/data/action_log_logging.h"

Q_LOGGING_CATEGORY(lcActionLog, "pellorin.action_log")
