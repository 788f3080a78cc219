#pragma once

#include <QString>

namespace pellorin {

// How a project is procured; unknown names read as unconfirmed.
enum class ProcurementRoute { unconfirmed, traditional, designBuild };

namespace procurementroute {

inline QString name(ProcurementRoute route) {
    switch (route) {
    case ProcurementRoute::traditional: return QStringLiteral("traditional");
    case ProcurementRoute::designBuild: return QStringLiteral("designBuild");
    case ProcurementRoute::unconfirmed: break;
    }
    return QStringLiteral("unconfirmed");
}

// The text the user sees: "Not yet confirmed", "Traditional" or "Design & Build".
inline QString label(ProcurementRoute route) {
    switch (route) {
    case ProcurementRoute::traditional: return QStringLiteral("Traditional");
    case ProcurementRoute::designBuild: return QStringLiteral("Design & Build");
    case ProcurementRoute::unconfirmed: break;
    }
    return QStringLiteral("Not yet confirmed");
}

// The exact value name; anything else is unconfirmed.
inline ProcurementRoute parse(const QString &text) {
    if (text == QLatin1String("traditional")) {
        return ProcurementRoute::traditional;
    }
    if (text == QLatin1String("designBuild")) {
        return ProcurementRoute::designBuild;
    }
    return ProcurementRoute::unconfirmed;
}

} // namespace procurementroute
} // namespace pellorin
