/*
 * Reads the address and key compiled into the build, trimming whitespace around each one.
 */
#include "core/config/app_config.h"

#include "pellorin_build_config.h"

namespace pellorin {

AppConfig AppConfig::built() {
    return AppConfig{QStringLiteral(PELLORIN_BUILD_BACKEND_URL).trimmed(),
                     QStringLiteral(PELLORIN_BUILD_BACKEND_ANON_KEY).trimmed()};
}

} // namespace pellorin
