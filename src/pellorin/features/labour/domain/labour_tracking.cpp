/*
 * Keeps one statement's log of actual labour and its forecast overrides, from the text typed in a
 * form to the stored record. The accept functions check a form and the save functions build the
 * record, but saving does not run the check itself, so a caller has to ask first. A save replaces
 * a record by removing the old one by id and appending the new one, which moves it to the end of
 * the model's list. Deleting an actual entry also records its team sheet key, which the team sheet
 * sync reads.
 */
#include "features/labour/domain/labour_tracking.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::labour {

namespace tracking {
namespace {

// A decimal as typed, or `fallback` when it cannot be read.
double decimal(const QString &text, double fallback) {
    // The fallback decides what unreadable text means to the caller: -1 fails a check for 0 or
    // more, while 0 passes it. A value that parses but is not finite counts as unreadable too.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Text such as "2.5" is not a whole number and gives the fallback; it is not rounded.
int whole(const QString &text, int fallback) {
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    return ok ? value : fallback;
}

} // namespace
} // namespace tracking

QList<LabourActualEntry> labourStatementEntries(const ProjectLabourModel &model, const QString &statementId) {
    QList<LabourActualEntry> entries;
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.statementId == statementId) {
            entries.append(entry);
        }
    }
    // Compares Mondays, so entries dated Monday and Thursday of one week tie, and the stable sort
    // leaves them in the model's order.
    std::stable_sort(entries.begin(), entries.end(), [](const LabourActualEntry &a, const LabourActualEntry &b) {
        return labourMondayOf(a.weekStart) > labourMondayOf(b.weekStart);
    });
    return entries;
}

QStringList labourActualWeekKeys(const QList<LabourActualEntry> &entries, const QDate &today) {
    // Seeded with the current week, so the list has that week even when there are no entries.
    QSet<QString> seen{labourWeekKey(today)};
    QStringList keys{labourWeekKey(today)};
    for (const LabourActualEntry &entry : entries) {
        const QString key = labourWeekKey(entry.weekStart);
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    // The keys' text order is their date order.
    std::sort(keys.begin(), keys.end(), std::greater<>());
    return keys;
}

std::optional<QString> labourActualWeekInForce(const std::optional<QString> &selected, const QStringList &listed,
                                               const QDate &today) {
    if (!selected) {
        return std::nullopt;
    }
    // A selected week drops out of the list when its last entry is deleted or moved; the current
    // week then takes its place.
    return listed.contains(*selected) ? *selected : labourWeekKey(today);
}

// The pointer leads into model.roles and holds only until that list changes. Null when no role
// matches.
const LabourRolePlan *labourRoleForTrade(const ProjectLabourModel &model, const QString &trade) {
    const QString wanted = normaliseLabourTrade(trade);
    for (const LabourRolePlan &role : model.roles) {
        if (normaliseLabourTrade(role.name) == wanted) {
            return &role;
        }
    }
    return nullptr;
}

QStringList labourTradeItems(const ProjectLabourModel &model, const QString &fieldText) {
    QStringList items;
    for (const LabourRolePlan &role : model.roles) {
        items.append(role.name);
    }
    const QString text = fieldText.trimmed();
    if (!text.isEmpty()) {
        items.append(text);
    }
    // Only exact repeats go: a typed "joiner" stays beside a role named "Joiner".
    items.removeDuplicates();
    std::sort(items.begin(), items.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    return items;
}

// Blank hours read as 0 and fail the test for more than 0. A blank rate reads as -1 and fails,
// while a typed 0 is accepted.
bool labourActualFormAccepted(const LabourActualForm &form) {
    return !form.trade.trimmed().isEmpty() && !form.operative.trimmed().isEmpty() &&
           tracking::decimal(form.hours, 0) > 0 && tracking::decimal(form.rate, -1) >= 0 &&
           (!form.agency || !form.agencyName.trimmed().isEmpty());
}

void saveLabourActualEntry(ProjectLabourModel &model, const QString &statementId, const LabourActualForm &form,
                           const std::optional<LabourActualEntry> &previous) {
    const LabourRolePlan *role = labourRoleForTrade(model, form.trade);
    LabourActualEntry entry;
    entry.id = previous ? previous->id : newLabourEntryId();
    entry.statementId = statementId;
    entry.weekStart = labourMondayOf(form.week);
    // A matching role's own spelling replaces the typed trade. Without a match the typed text
    // stays and the entry has no source role.
    entry.tradeName = role ? role->name : form.trade.trimmed();
    entry.operativeName = form.operative.trimmed();
    // Unreadable or negative figures are stored as 0 here, whatever the form check would have
    // said.
    entry.hours = std::max(0.0, tracking::decimal(form.hours, 0));
    entry.hourlyRate = std::max(0.0, tracking::decimal(form.rate, 0));
    entry.sourceRoleId = role ? std::optional<QString>(role->id) : std::nullopt;
    entry.isAgency = form.agency;
    entry.agencyName = form.agency ? form.agencyName.trimmed() : QString();
    entry.notes = form.notes.trimmed();
    // The key has to survive an edit: without it the next sync would not recognise the assignment
    // as booked and would add it again.
    entry.teamSheetSourceKey = previous ? previous->teamSheetSourceKey : std::nullopt;
    if (previous) {
        model.actualEntries.removeIf([&](const LabourActualEntry &item) { return item.id == previous->id; });
    }
    model.actualEntries.append(entry);
}

bool deleteLabourActualEntry(ProjectLabourModel &model, const QString &entryId) {
    for (qsizetype i = 0; i < model.actualEntries.size(); ++i) {
        if (model.actualEntries.at(i).id != entryId) {
            continue;
        }
        // Taken out as a copy because its key is still needed once the entry has left the list.
        const LabourActualEntry entry = model.actualEntries.takeAt(i);
        if (entry.teamSheetSourceKey) {
            model.excludedTeamSheetSourceKeys.insert(*entry.teamSheetSourceKey);
        }
        return true;
    }
    return false;
}

bool labourForecastFormAccepted(const LabourForecastForm &form) {
    // Operatives of "2.5" or blank read as -1 and are refused; 0 operatives is a valid forecast.
    return !form.trade.trimmed().isEmpty() && tracking::whole(form.operatives, -1) >= 0 &&
           tracking::decimal(form.weeklyHours, -1) >= 0 && tracking::decimal(form.rate, -1) >= 0 &&
           (!form.agency || !form.agencyName.trimmed().isEmpty());
}

// The pointer leads into model.forecastOverrides, so it must not be used after that list changes.
const LabourForecastOverride *labourOverrideOf(const ProjectLabourModel &model, const LabourForecastLine &line) {
    if (!line.overrideId) {
        return nullptr;
    }
    for (const LabourForecastOverride &item : model.forecastOverrides) {
        if (item.id == *line.overrideId) {
            return &item;
        }
    }
    return nullptr;
}

void saveLabourForecastOverride(ProjectLabourModel &model, const QString &statementId, const LabourForecastForm &form,
                                const std::optional<LabourForecastLine> &line) {
    const LabourForecastOverride *found = line ? labourOverrideOf(model, *line) : nullptr;
    LabourForecastOverride item;
    // A line whose override has gone from the model gets a new id and is saved as an extra
    // forecast.
    item.id = found ? found->id : newLabourEntryId();
    item.statementId = statementId;
    item.weekStart = labourMondayOf(form.week);
    item.tradeName = form.trade.trimmed();
    item.quantity = std::max(0, tracking::whole(form.operatives, 0));
    item.hoursPerPerson = std::max(0.0, tracking::decimal(form.weeklyHours, 0));
    item.hourlyRate = std::max(0.0, tracking::decimal(form.rate, 0));
    // Unlike an actual entry, the role comes from the line and not from the trade, so typing
    // another trade leaves the role link as it was.
    item.sourceRoleId = line ? line->sourceRoleId : std::nullopt;
    item.isAgency = form.agency;
    item.agencyName = form.agency ? form.agencyName.trimmed() : QString();
    item.notes = form.notes.trimmed();
    if (found) {
        // Copied first, since `found` points into the list that removeIf is about to rearrange.
        const QString id = found->id;
        model.forecastOverrides.removeIf([&id](const LabourForecastOverride &other) { return other.id == id; });
    }
    model.forecastOverrides.append(item);
}

bool deleteLabourForecastOverride(ProjectLabourModel &model, const LabourForecastLine &line) {
    const LabourForecastOverride *found = labourOverrideOf(model, line);
    if (!found) {
        return false;
    }
    // The id is copied for the same reason as in saving: the removal would pull it from under the
    // comparison.
    const QString id = found->id;
    model.forecastOverrides.removeIf([&id](const LabourForecastOverride &other) { return other.id == id; });
    return true;
}

} // namespace pellorin::labour
