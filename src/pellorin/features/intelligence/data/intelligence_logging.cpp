/*
 * Defines the log category that filter rules address as pellorin.intelligence.
 */
#include "features/intelligence/data/intelligence_logging.h"

Q_LOGGING_CATEGORY(lcIntelligence, "pellorin.intelligence")
