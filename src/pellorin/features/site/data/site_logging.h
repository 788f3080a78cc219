#pragma once

#include <QLoggingCategory>

// The feature's log: failures a background task cannot show to the user are
// written here.
Q_DECLARE_LOGGING_CATEGORY(lcSite)
