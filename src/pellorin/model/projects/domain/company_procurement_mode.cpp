/*
 * Converts the procurement mode between its enum value, its stored name and the text the user
 * sees. Reading matches against the same names that writing produces, so the two directions cannot
 * drift apart.
 */
#include "model/projects/domain/company_procurement_mode.h"

namespace pellorin::companyprocurement {

QList<CompanyProcurementMode> allModes() {
    return {CompanyProcurementMode::both, CompanyProcurementMode::traditional, CompanyProcurementMode::designBuild};
}

// `both` leaves the switch and shares the final return, so a value outside the enumerators also
// yields "both".
QString name(CompanyProcurementMode mode) {
    switch (mode) {
    case CompanyProcurementMode::traditional: return QStringLiteral("traditional");
    case CompanyProcurementMode::designBuild: return QStringLiteral("designBuild");
    case CompanyProcurementMode::both: break;
    }
    return QStringLiteral("both");
}

QString label(CompanyProcurementMode mode) {
    switch (mode) {
    case CompanyProcurementMode::traditional: return QStringLiteral("Traditional only");
    case CompanyProcurementMode::designBuild: return QStringLiteral("Design & Build only");
    case CompanyProcurementMode::both: break;
    }
    return QString::fromUtf8("Both \u2014 choose for each project");
}

CompanyProcurementMode parse(const QJsonValue &value) {
    if (!value.isString()) {
        return CompanyProcurementMode::both;
    }
    const QString text = value.toString();
    // Compares exactly: "designBuild" gives designBuild, while "DesignBuild" or " designBuild"
    // matches no name and falls through to both.
    for (const CompanyProcurementMode mode : allModes()) {
        if (name(mode) == text) {
            return mode;
        }
    }
    return CompanyProcurementMode::both;
}

QString toString(CompanyProcurementMode mode) { return QStringLiteral("CompanyProcurementMode.") + name(mode); }

} // namespace pellorin::companyprocurement
