/*
 * Defines the logging category the notification widgets report under.
 */
#include "features/notifications/data/notifications_logging.h"

Q_LOGGING_CATEGORY(lcNotifications, "pellorin.notifications")
