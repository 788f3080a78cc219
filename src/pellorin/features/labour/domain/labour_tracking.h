#pragma once

#include "model/labour/domain/labour_forecast.h"
#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::labour {

// The actual labour log and the additional future labour of one statement: which entries and
// weeks they list, how the dialogs' input is checked, and how a saved or deleted entry or
// forecast changes the model. Every change is made in place; the caller saves.

// The statement's entries, latest week first; entries of one week keep the model's order.
QList<LabourActualEntry> labourStatementEntries(const ProjectLabourModel &model, const QString &statementId);
// The week keys the log's filter lists: the current week and every entry's week, each once, newest
// first.
QStringList labourActualWeekKeys(const QList<LabourActualEntry> &entries, const QDate &today);
// The week the log shows: none (all weeks) when nothing is selected; the selected key when it is
// listed; otherwise the current week.
std::optional<QString> labourActualWeekInForce(const std::optional<QString> &selected, const QStringList &listed,
                                               const QDate &today);

// The first role, in the model's order, whose name compares equal to the trade's.
const LabourRolePlan *labourRoleForTrade(const ProjectLabourModel &model, const QString &trade);
// The trade drop-down's items: the roles' names and the field's trimmed text, each once, by
// character code (capitals first).
QStringList labourTradeItems(const ProjectLabourModel &model, const QString &fieldText);

// What the actual labour dialog holds when saved.
struct LabourActualForm {
    QDate week;
    QString trade;
    QString operative;
    QString hours;
    QString rate;
    bool agency = false;
    QString agencyName;
    QString notes;
};
// Trade and operative given, hours above 0, a rate of 0 or more, and the agency named while the
// flag is on. The figures are read as they stand (no "," removed).
bool labourActualFormAccepted(const LabourActualForm &form);
// Replaces `previous` (none: adds) by the entry the form describes, appended at the end: matched to
// a role by its trade, keeping the previous entry's id and team sheet key.
void saveLabourActualEntry(ProjectLabourModel &model, const QString &statementId, const LabourActualForm &form,
                           const std::optional<LabourActualEntry> &previous);
// Removes the entry; a team sheet entry's key is excluded so the sync never books it again.
bool deleteLabourActualEntry(ProjectLabourModel &model, const QString &entryId);

// What the forecast dialog holds when saved.
struct LabourForecastForm {
    QDate week;
    QString trade;
    QString operatives;
    QString weeklyHours;
    QString rate;
    bool agency = false;
    QString agencyName;
    QString notes;
};
// Trade given, a whole number of operatives of 0 or more, weekly hours and rate of 0 or more, and
// the agency named while the flag is on.
bool labourForecastFormAccepted(const LabourForecastForm &form);
// The override behind a manual line, or null.
const LabourForecastOverride *labourOverrideOf(const ProjectLabourModel &model, const LabourForecastLine &line);
// Replaces the line's override (none: adds an extra forecast) by the one the form describes,
// appended at the end; the override keeps the line's role.
void saveLabourForecastOverride(ProjectLabourModel &model, const QString &statementId, const LabourForecastForm &form,
                                const std::optional<LabourForecastLine> &line);
// Removes the line's override; false when it is no longer in the model.
bool deleteLabourForecastOverride(ProjectLabourModel &model, const LabourForecastLine &line);

} // namespace pellorin::labour
