#pragma once

#include "model/commercial/domain/financial_statements.h"
#include "model/projects/domain/project.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

struct CommercialValuationEntrySummary {
    std::optional<QDateTime> date;
    double value = 0;
};

struct CommercialClientSubmissionSummary {
    QString title;
    QString status;
    QString responder;
    QDateTime clientRespondedAt;
};

struct CommercialNamedStatementSummary {
    QString id;
    QString name;
    double authorisedValue = 0;
    double approvedMovement = 0;
    double pendingMovement = 0;
    double netInvoiced = 0;
    double approvedFinalAccount() const { return authorisedValue + approvedMovement; }
};

// The cost of one CVR section across the chosen records.
struct CommercialCvrSectionSummary {
    QString key;
    QString name;
    double actualCost = 0;
    double remainingCost = 0;
    double forecastCost = 0;
};

// The figures of a project's commercial document that dashboards and reports show without the
// statement screen; money in pounds.
struct CommercialStatementSummary {
    QString projectId;
    QString projectName;
    ProjectStatus status = ProjectStatus::planned;
    double contractSum = 0;
    double provisionalSumOmits = 0;
    double provisionalSumAdds = 0;
    double variationOmits = 0;
    double variationAdds = 0;
    double approvedMovement = 0;
    double pendingMovement = 0;
    std::optional<double> currentValuation;
    QList<CommercialValuationEntrySummary> valuationEntries;
    bool hasStatement = false;
    QList<CommercialClientSubmissionSummary> clientSubmissions; // newest first
    QList<CommercialNamedStatementSummary> statements;
    QList<CommercialCvrSectionSummary> cvrSections;
    std::optional<double> cvrForecastCost;
    std::optional<QDateTime> cvrUpdatedAt;

    // `document` is the decoded document, none when the project has none.
    static CommercialStatementSummary fromProjectAndJson(const Project &project,
                                                         const std::optional<QJsonObject> &document);

    std::optional<double> forecastProfit() const;
    std::optional<double> forecastMarginPercent() const;
    double potentialFinalAccount() const { return contractSum + approvedMovement + pendingMovement; }
};

namespace commercial {
// The CVR period records that describe the project's cost position now: the latest open combined
// record; else the latest record of each statement (open ones first); else the latest closed
// combined record.
QList<QJsonObject> selectedAuthoritativeCvrRecords(const QJsonObject &document);
std::optional<QDateTime> cvrUpdatedAt(const QList<QJsonObject> &chosen);
QList<CommercialCvrSectionSummary> cvrSectionSummaries(const QList<QJsonObject> &chosen);
} // namespace commercial

} // namespace pellorin
