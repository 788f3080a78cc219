/*
 * Defines the lcLabour logging category under the name that Qt's filter rules match.
 */
#include "model/labour/data/labour_logging.h"

Q_LOGGING_CATEGORY(lcLabour, "pellorin.labour")
