#pragma once

#include "model/projects/domain/project.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace pellorin {

// A separately authorised package of a project's commercial work (works under a letter of intent,
// the main works under a purchase order); lines, CVR periods and valuation entries name it by id.
struct ProjectFinancialStatement {
    QString id;
    QString name = QStringLiteral("Financial statement");
    double authorisedValue = 0;                // pounds
    QString source = QStringLiteral("custom"); // "custom", "loi", "po" or "project"

    static ProjectFinancialStatement fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const ProjectFinancialStatement &) const = default;
};

namespace financial_statement_ids {
inline const QString loiWorks = QStringLiteral("loi-works");
inline const QString mainWorks = QStringLiteral("main-works");
inline const QString projectStatement = QStringLiteral("project-statement");
inline const QString projectStatementName = QStringLiteral("Project financial statement");
} // namespace financial_statement_ids

// The statements every screen and summary uses: those stored in the document (an empty document
// object when there is none), with the project's letter of intent and purchase order values laid
// over them; one statement for the whole project when that leaves none.
QList<ProjectFinancialStatement> projectFinancialStatements(const Project &project, const QJsonObject &document);
QString financialStatementName(const QList<ProjectFinancialStatement> &statements, const QString &id);

// The document a writer other than the statement screen starts from when the project has none;
// the master programme's also holds an empty list of valuation entries.
QJsonObject newWriterCommercialDocument(bool withValuationEntries);

// The document with the statement recorded: a stored statement with its id is replaced by it,
// keeping the stored name when that is not blank; otherwise it is added at the end. Every other
// key is kept.
QJsonObject withFinancialStatement(QJsonObject document, const ProjectFinancialStatement &statement);

// The document without the statements of that id; the lines and valuation entries that named it
// name the first remaining statement instead (empty when none remains). Every other key is kept.
QJsonObject withoutFinancialStatement(QJsonObject document, const QString &statementId);

} // namespace pellorin
