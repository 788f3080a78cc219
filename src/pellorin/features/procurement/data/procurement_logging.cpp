/*
 * Defines the logging category that the procurement schedule code logs under.
 */
#include "features/procurement/data/procurement_logging.h"

Q_LOGGING_CATEGORY(lcProcurement, "pellorin.procurement")
