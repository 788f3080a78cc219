/*
 * Defines the `lcProgramme` logging category, which the programme's state stream hands to
 * `async::detach`.
 */
#include "model/programme/data/programme_logging.h"

Q_LOGGING_CATEGORY(lcProgramme, "pellorin.programme")
