#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace pellorin {

// How a project, lead or tender is procured; unknown names read as unconfirmed.
enum class ProcurementRoute { unconfirmed, traditional, designBuild };

namespace procurementroute {

// Every route in declaration order (the order of the route drop-down).
inline QList<ProcurementRoute> all() {
    return {ProcurementRoute::unconfirmed, ProcurementRoute::traditional, ProcurementRoute::designBuild};
}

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

// "ProcurementRoute." followed by the name, for logs.
inline QString toString(ProcurementRoute route) { return QStringLiteral("ProcurementRoute.") + name(route); }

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

// The same for a stored value: only a text can name a route; null, numbers and the rest are
// unconfirmed.
inline ProcurementRoute fromJson(const QJsonValue &value) {
    return value.isString() ? parse(value.toString()) : ProcurementRoute::unconfirmed;
}

} // namespace procurementroute
} // namespace pellorin
