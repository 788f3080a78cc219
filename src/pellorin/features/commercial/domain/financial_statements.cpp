/*
 * Works out which financial statements a project has and what each is worth. Statements from the
 * commercial document come first, the project's letter of intent and purchase order values are
 * then laid over them, and a single project statement stands in when neither yields one. The
 * resulting list is therefore never empty.
 */
#include "features/commercial/domain/financial_statements.h"

#include "features/commercial/domain/commercial_money.h"
#include "features/projects/domain/variations.h"

#include <QJsonArray>

namespace pellorin {

namespace {

// The fallback replaces only a missing or null value; a blank text is kept as blank.
QString statementText(const QJsonValue &value, const QString &fallback) {
    return value.isNull() || value.isUndefined() ? fallback : commercial::valueText(value);
}

// A positive project value overrides the amount and source of the statement with this id but keeps
// its name: a document statement of 40000 becomes 50000 when the project says so. A missing, zero
// or negative value changes nothing.
void layProjectValue(QList<ProjectFinancialStatement> &list, const std::optional<double> &value, const QString &id,
                     const QString &defaultName, const QString &source) {
    if (!value || *value <= 0) {
        return;
    }
    for (ProjectFinancialStatement &statement : list) {
        if (statement.id == id) {
            statement.authorisedValue = *value;
            statement.source = source;
            return;
        }
    }
    list.append(ProjectFinancialStatement{id, defaultName, *value, source});
}

} // namespace

ProjectFinancialStatement ProjectFinancialStatement::fromJson(const QJsonObject &map) {
    ProjectFinancialStatement statement;
    statement.id = statementText(map.value(QLatin1String("id")), QString());
    statement.name = statementText(map.value(QLatin1String("name")), statement.name);
    statement.authorisedValue = variations::lenientNumber(map.value(QLatin1String("authorised_value")));
    statement.source = statementText(map.value(QLatin1String("source")), statement.source);
    return statement;
}

QJsonObject ProjectFinancialStatement::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("authorised_value"), authorisedValue},
                       {QStringLiteral("source"), source}};
}

QList<ProjectFinancialStatement> projectFinancialStatements(const Project &project, const QJsonObject &document) {
    QList<ProjectFinancialStatement> list;
    for (const QJsonValue &item : document.value(QLatin1String("financial_statements")).toArray()) {
        if (!item.isObject()) {
            continue;
        }
        const ProjectFinancialStatement statement = ProjectFinancialStatement::fromJson(item.toObject());
        // Lines and valuation entries refer to a statement by id, so one without an id could not
        // be matched and is dropped.
        if (statement.id.isEmpty()) {
            continue;
        }
        // For a repeated id the later statement replaces the earlier one in its place, which keeps
        // ids unique and the order unchanged.
        auto existing = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.id == statement.id; });
        if (existing != list.end()) {
            *existing = statement;
        } else {
            list.append(statement);
        }
    }
    layProjectValue(list, project.letterOfIntentValue, financial_statement_ids::loiWorks, QStringLiteral("LOI works"),
                    QStringLiteral("loi"));
    layProjectValue(list, project.purchaseOrderValue, financial_statement_ids::mainWorks, QStringLiteral("Main works"),
                    QStringLiteral("po"));
    if (!list.isEmpty()) {
        return list;
    }
    // The tender sum is used only when there is no contract value at all; a contract value of 0
    // stands.
    return {ProjectFinancialStatement{
        financial_statement_ids::projectStatement, financial_statement_ids::projectStatementName,
        project.contractValue.value_or(project.originalTenderSum.value_or(0)), QStringLiteral("project")}};
}

// An id that is not in the list gets the general project statement's name.
QString financialStatementName(const QList<ProjectFinancialStatement> &statements, const QString &id) {
    for (const ProjectFinancialStatement &statement : statements) {
        if (statement.id == id) {
            return statement.name;
        }
    }
    return financial_statement_ids::projectStatementName;
}

} // namespace pellorin
