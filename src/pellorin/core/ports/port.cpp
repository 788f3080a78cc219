/*
 * Builds the error text, for instance: The port "x" is not bound.
 */
#include "core/ports/port.h"

namespace pellorin {

UnboundPortError::UnboundPortError(const QString &port, const QString &why)
    : std::logic_error(QStringLiteral("The port \"%1\" %2.").arg(port, why).toStdString()), m_port(port) { }

} // namespace pellorin
