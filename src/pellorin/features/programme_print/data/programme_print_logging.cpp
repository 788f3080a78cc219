/*
 * Defines the log category passed to the print sheet's detached tasks.
 */
#include "features/programme_print/data/programme_print_logging.h"

Q_LOGGING_CATEGORY(lcProgrammePrint, "pellorin.programme_print")
