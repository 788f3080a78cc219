#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace pellorin {

// The company's default procurement route for new leads and projects, stored by value name.
enum class CompanyProcurementMode { both, traditional, designBuild };

namespace companyprocurement {

// Every mode in declaration order (the order of the settings drop-down).
QList<CompanyProcurementMode> allModes();
// The stored form: the value's name.
QString name(CompanyProcurementMode mode);
// The text the user sees.
QString label(CompanyProcurementMode mode);
// The value whose name equals `value` exactly (no trimming, same letter case); anything else,
// null and non-text values included, gives both.
CompanyProcurementMode parse(const QJsonValue &value);
// "CompanyProcurementMode." followed by the name, for logs.
QString toString(CompanyProcurementMode mode);

} // namespace companyprocurement

} // namespace pellorin
