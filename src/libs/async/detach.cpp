/*
 * Logs a detached task's failure by rethrowing the stored exception, since its type and text can
 * be reached only through a catch.
 */
#include "async/detach.h"

#include <QString>

#include <stdexcept>

namespace pellorin::async::detail {

void logDetachedFailure(LogCategory category, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(category) << "A background task failed:" << QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(category) << "A background task failed with an unknown error.";
    }
}

} // namespace pellorin::async::detail
