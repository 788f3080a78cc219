#pragma once

#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace pellorin {

// The commercial document's variation lines as the variation register's own records, so that
// reports and dashboards treat both sources alike. Empty template lines are left out.
QList<VariationLog> commercialVariationLogs(const Project &project, const std::optional<QJsonObject> &document);
// The register's totals over the same lines; none without a document.
std::optional<VariationFinancialSummary>
commercialVariationFinancialSummary(const Project &project, const std::optional<QJsonObject> &document);

} // namespace pellorin
