#include "features/action_log/domain/action_project_summary.h"

#include "core/values/row_reader.h"
#include "model/commercial/domain/commercial_statement_summary.h"
#include "model/commercial/domain/financial_statements.h"

#include <QHash>

namespace pellorin {

namespace {

constexpr double defaultMargin = 15;

double recordMargin(const QJsonObject &record) {
    bool ok = false;
    const double margin =
        rows::textForm(record.value(QLatin1String("proposed_margin_percent"))).value_or(QString()).toDouble(&ok);
    return ok ? margin : defaultMargin;
}

} // namespace

QString ActionProjectSummary::percentage(const std::optional<double> &value) {
    if (!value) {
        return QStringLiteral("Not set");
    }
    return QString::number(*value, 'f', 1) + QLatin1Char('%');
}

QString ActionProjectSummary::programmeLabel() const {
    return QStringLiteral("Programme: ") + percentage(planned) + QStringLiteral(" planned / ") + percentage(actual) +
           QStringLiteral(" actual");
}

QString ActionProjectSummary::marginLabel() const {
    if (commercialUnavailable) {
        return QStringLiteral("Margin: unavailable - refresh to retry");
    }
    return QStringLiteral("Margin: ") + percentage(proposedMargin) + QStringLiteral(" proposed / ") +
           percentage(forecastMargin) + QStringLiteral(" forecast");
}

std::optional<double> proposedCvrMargin(const Project &project, const std::optional<QJsonObject> &document,
                                        const std::optional<double> &tenderMargin) {
    const QList<QJsonObject> records =
        document ? commercial::selectedAuthoritativeCvrRecords(*document) : QList<QJsonObject>();
    if (records.isEmpty()) {
        return tenderMargin.value_or(defaultMargin);
    }
    if (records.size() == 1) {
        return recordMargin(records.first());
    }
    QHash<QString, double> authorised;
    for (const ProjectFinancialStatement &statement :
         projectFinancialStatements(project, document.value_or(QJsonObject()))) {
        authorised.insert(statement.id, statement.authorisedValue);
    }
    double weightSum = 0;
    double total = 0;
    for (const QJsonObject &record : records) {
        const QString statementId =
            rows::textForm(record.value(QLatin1String("financial_statement_id"))).value_or(QString());
        const double weight = authorised.value(statementId, 0);
        if (!(weight > 0)) {
            continue;
        }
        weightSum += weight;
        total += weight * recordMargin(record);
    }
    if (weightSum > 0) {
        return total / weightSum;
    }
    const double first = recordMargin(records.first());
    for (const QJsonObject &record : records) {
        if (recordMargin(record) != first) {
            return std::nullopt;
        }
    }
    return first;
}

ActionProjectSummary buildActionProjectSummary(const Project &project, const QList<ProgrammeTask> &tasks,
                                               const QDateTime &asOf, const std::optional<double> &tenderMargin,
                                               bool canViewCommercial, const std::optional<QJsonObject> &document,
                                               bool commercialUnavailable) {
    ActionProjectSummary summary;
    double actualSum = 0;
    int counted = 0;
    double plannedSum = 0;
    int dated = 0;
    for (const ProgrammeTask &task : tasks) {
        const QString type = task.taskType.toLower();
        if (type == QLatin1String("summary") || type == QLatin1String("section")) {
            continue;
        }
        actualSum += task.progressPercentage;
        ++counted;
        if (task.startDate && task.endDate) {
            plannedSum += task.plannedProgressAsOf(asOf);
            ++dated;
        }
    }
    if (counted > 0) {
        summary.actual = actualSum / counted;
    }
    if (dated > 0) {
        summary.planned = plannedSum / dated;
    }
    if (canViewCommercial) {
        summary.proposedMargin = proposedCvrMargin(project, document, tenderMargin);
        summary.forecastMargin =
            CommercialStatementSummary::fromProjectAndJson(project, document).forecastMarginPercent();
    }
    summary.canViewCommercial = canViewCommercial;
    summary.commercialUnavailable = commercialUnavailable;
    return summary;
}

} // namespace pellorin
