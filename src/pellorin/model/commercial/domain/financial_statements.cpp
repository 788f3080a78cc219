/*
 * Reads and edits the list of financial statements kept in a project's commercial JSON document.
 * Reading parses the stored items, lays two project values over them and falls back to a single
 * whole-project statement. The writing functions take the document by value and return the changed
 * copy, so a caller has to keep the result. Values laid over during a read are worked out afresh
 * each time and are not put into the document by that read.
 */
#include "model/commercial/domain/financial_statements.h"

#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/projects/domain/variations.h"

#include <QJsonArray>

namespace pellorin {

namespace {

// Only a null or absent value takes the fallback; a stored empty string counts as present and does
// not bring the default back.
QString statementText(const QJsonValue &value, const QString &fallback) {
    return value.isNull() || value.isUndefined() ? fallback : jsonScalarText(value);
}

// A statement already in the list keeps its name and position and takes only the value and source;
// `defaultName` is used when a new one is appended.
void layProjectValue(QList<ProjectFinancialStatement> &list, const std::optional<double> &value, const QString &id,
                     const QString &defaultName, const QString &source) {
    // Without a positive project value the stored statement stands: a stored "loi-works" of 5000
    // stays 5000 when the project's value is absent or 0.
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
    // The fallback is the member's own initial value, so a statement without a name reads as
    // "Financial statement".
    statement.name = statementText(map.value(QLatin1String("name")), statement.name);
    statement.authorisedValue = jsonReal(map.value(QLatin1String("authorised_value")), 0, NumberText::grouped);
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
    const QJsonArray items = document.value(QLatin1String("financial_statements")).toArray();
    for (const QJsonValueConstRef item : items) {
        if (!item.isObject()) {
            continue;
        }
        const ProjectFinancialStatement statement = ProjectFinancialStatement::fromJson(item.toObject());
        // Lines refer to a statement by its id, so an entry without one could not be referred to
        // and is left out.
        if (statement.id.isEmpty()) {
            continue;
        }
        // Ids are unique in the result. A later duplicate overwrites the earlier entry in its
        // place, so stored A, B, A2 (same id as A) gives A2, B.
        auto existing = std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.id == statement.id; });
        if (existing != list.end()) {
            *existing = statement;
        } else {
            list.append(statement);
        }
    }
    // These follow the stored items so that the project's values win over stored ones. When
    // neither is stored, the LOI works come before the main works.
    layProjectValue(list, project.letterOfIntentValue, financial_statement_ids::loiWorks, QStringLiteral("LOI works"),
                    QStringLiteral("loi"));
    layProjectValue(list, project.purchaseOrderValue, financial_statement_ids::mainWorks, QStringLiteral("Main works"),
                    QStringLiteral("po"));
    if (!list.isEmpty()) {
        return list;
    }
    // A contract value that is present is used even when it is 0; the tender sum counts only when
    // there is no contract value, and 0 when both are absent.
    return {ProjectFinancialStatement{
        financial_statement_ids::projectStatement, financial_statement_ids::projectStatementName,
        project.contractValue.value_or(project.originalTenderSum.value_or(0)), QStringLiteral("project")}};
}

// An unknown or empty id gets the whole-project name, which also covers lines left unassigned
// after a removal.
QString financialStatementName(const QList<ProjectFinancialStatement> &statements, const QString &id) {
    for (const ProjectFinancialStatement &statement : statements) {
        if (statement.id == id) {
            return statement.name;
        }
    }
    return financial_statement_ids::projectStatementName;
}

namespace {

const QString statementsKey = QStringLiteral("financial_statements");

// Points every map of the list whose `key` names `from` at `to`.
void renameStatementIn(QJsonObject &document, const QString &list, const QString &key, const QString &from,
                       const QString &to) {
    // Returning here keeps an absent list absent; the insert at the end would otherwise create an
    // empty one.
    if (!document.value(list).isArray()) {
        return;
    }
    QJsonArray items = document.value(list).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        // The object test matters because toObject() turns any other item into an empty object,
        // which must not replace the original.
        if (items.at(i).isObject() && jsonScalarText(item.value(key)) == from) {
            item.insert(key, to);
            items.replace(i, item);
        }
    }
    // `items` is a copy of the stored array, so the changes reach the document only through this
    // insert.
    document.insert(list, items);
}

} // namespace

QJsonObject newWriterCommercialDocument(bool withValuationEntries) {
    QJsonObject document{{QStringLiteral("vat_rate"), QStringLiteral("20")},
                         {QStringLiteral("provisional_sums"), QJsonArray()},
                         {QStringLiteral("variations"), QJsonArray()},
                         {QStringLiteral("financial_issue_log"), QJsonArray()}};
    if (withValuationEntries) {
        document.insert(QStringLiteral("valuation_invoice_entries"), QJsonArray());
    }
    return document;
}

QJsonObject withFinancialStatement(QJsonObject document, const ProjectFinancialStatement &statement) {
    QJsonArray statements;
    for (const auto storedList = document.value(statementsKey).toArray(); const QJsonValue &stored : storedList) {
        // Entries that are not objects are dropped when the list is rewritten here, whereas
        // withoutFinancialStatement carries them over.
        if (stored.isObject()) {
            statements.append(stored);
        }
    }
    QJsonObject written = statement.toJson();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QJsonObject stored = statements.at(i).toObject();
        if (jsonScalarText(stored.value(QLatin1String("id"))) != statement.id) {
            continue;
        }
        const QString storedName = jsonScalarText(stored.value(QLatin1String("name")));
        // A stored "Phase 1" survives a write that carries the name "Main works"; value and source
        // still come from the new statement.
        if (!storedName.trimmed().isEmpty()) {
            written.insert(QStringLiteral("name"), storedName);
        }
        statements.replace(i, written);
        document.insert(statementsKey, statements);
        return document;
    }
    statements.append(written);
    document.insert(statementsKey, statements);
    return document;
}

QJsonObject withoutFinancialStatement(QJsonObject document, const QString &statementId) {
    if (statementId.isEmpty()) {
        return document; // no statement has an empty id; lines without one stay unassigned
    }
    // Stays empty when no remaining statement has an id, which leaves the affected lines
    // unassigned.
    QString replacement;
    if (document.value(statementsKey).isArray()) {
        QJsonArray kept;
        bool replacementFound = false;
        for (const auto storedList = document.value(statementsKey).toArray(); const QJsonValue &stored : storedList) {
            const QString id = jsonScalarText(stored.toObject().value(QLatin1String("id")));
            if (stored.isObject() && id == statementId) {
                continue;
            }
            // The first survivor in stored order with an id takes over: from A, B, C, removing A
            // moves its lines to B, and removing B moves them to A.
            if (stored.isObject() && !replacementFound && !id.isEmpty()) {
                replacement = id;
                replacementFound = true;
            }
            kept.append(stored);
        }
        document.insert(statementsKey, kept);
    }
    // The renaming has to wait until the loop has settled the replacement. Valuation entries hold
    // the statement id under "work_package", the other lines under "financial_statement_id".
    renameStatementIn(document, QStringLiteral("valuation_invoice_entries"), QStringLiteral("work_package"),
                      statementId, replacement);
    for (const QString &lines : {QStringLiteral("provisional_sums"), QStringLiteral("variations")}) {
        renameStatementIn(document, lines, QStringLiteral("financial_statement_id"), statementId, replacement);
    }
    return document;
}

} // namespace pellorin
