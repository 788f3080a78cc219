/*
 * Turns a stored exception into display text, asking one process-wide resolver before the
 * exception itself. A null error gives an empty string.
 */
#include "state/async_value.h"

namespace pellorin::state {

namespace {

std::function<std::optional<QString>(std::exception_ptr)> &resolver() {
    // Built on first call, so a resolver can be set even during static initialisation.
    static std::function<std::optional<QString>(std::exception_ptr)> instance;
    return instance;
}

} // namespace

void setErrorMessageResolver(std::function<std::optional<QString>(std::exception_ptr)> fn) {
    resolver() = std::move(fn);
}

QString errorMessageOf(std::exception_ptr error) {
    if (!error) {
        return {};
    }
    if (resolver()) {
        // Even an empty string counts as an answer.
        if (auto message = resolver()(error)) {
            return *message;
        }
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace pellorin::state
