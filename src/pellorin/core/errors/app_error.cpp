/*
 * Picks the text for a failure by testing its type, and hands the same rule to the providers.
 */
#include "core/errors/app_error.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "state/async_value.h"

namespace pellorin {

QString failureMessage(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error)) {
        return app->message();
    }
    if (const auto *refusal = dynamic_cast<const backend::BackendError *>(&error)) {
        return refusal->message();
    }
    if (const auto *timeout = dynamic_cast<const async::TimeoutError *>(&error)) {
        return timeout->message();
    }
    // A RowTypeError ends up here too; its what() holds its message as UTF-8.
    return QString::fromUtf8(error.what());
}

QString failureMessage(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined behaviour, so no error gives an empty text.
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return failureMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void useFailureMessageForProviders() {
    state::setErrorMessageResolver(
        [](std::exception_ptr error) { return std::optional<QString>(failureMessage(error)); });
}

} // namespace pellorin
