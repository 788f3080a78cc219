/*
 * Defines the one logging category object that the header declares.
 */
#include "core/errors/app_logging.h"

Q_LOGGING_CATEGORY(lcApp, "pellorin.app")
