#pragma once

#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin {

// What the labour model offers one CVR labour line: one labour trade of one statement.
struct LabourCvrSource {
    QString sourceKey;   // "labour-trade:" + normaliseLabourTrade of the trade
    QString name;        // the trade as first met, trimmed
    double budget = 0;   // pounds: the budgets of the trade's roles
    double actual = 0;   // pounds: the statement's actual entries of the trade
    double forecast = 0; // pounds: the statement's forecast lines of the trade, unrounded sum
};

// One source per labour trade, in the order the trades are first met over the roles, then the
// statement's actual entries, then its forecast lines over `weeks` (see labourForecastLines).
QList<LabourCvrSource> labourCvrSources(const ProjectLabourModel &model, const QString &statementId,
                                        const QList<QDate> &weeks, const QDate &today = QDate::currentDate());

// The weeks a CVR record of the statement is synchronised over: the planning weeks and every week
// of each role's forecast plan for the statement, as Mondays, each once, ascending.
QList<QDate> labourCvrSyncWeeks(const ProjectLabourModel &model, const QString &statementId);

} // namespace pellorin
