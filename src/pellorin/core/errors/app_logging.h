#pragma once

#include <QLoggingCategory>

// The log of the app's shared layers (core, shared kit and sync, the app shell): failures that a
// background task or a host call cannot show to the user are written here. Features log to their own.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
