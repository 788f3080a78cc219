#pragma once

#include <QLoggingCategory>

// The backend client's log: failures it recovers from by itself (a refresh that could not reach the
// service, a reply that is not what it announced) are written here. Never tokens or passwords.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)
