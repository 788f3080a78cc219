/*
 * Defines the logging category that the preconstruction repository's warnings are written to.
 */
#include "model/preconstruction/data/preconstruction_logging.h"

Q_LOGGING_CATEGORY(lcPreconstruction, "pellorin.preconstruction")
