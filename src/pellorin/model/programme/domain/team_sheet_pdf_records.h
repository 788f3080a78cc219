#pragma once

#include "model/programme/domain/team_sheet_assignment.h"
#include "model/programme/domain/team_sheet_calculations.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// The records the Team Plan PDF is drawn from; the team sheet page fills them for the week shown.

// One person's line on a project card: the days worked there, which of them are nights, and how many
// allocations the person has on each day across every project (a day missing counts as one; empty on
// site-manager lines).
struct TeamSheetPdfOperative {
    QString name;
    QString trade;
    TeamSheetDaySet days;
    TeamSheetDaySet nightDays;
    QMap<int, int> allocationCounts;
    bool operator==(const TeamSheetPdfOperative &) const = default;
};

// One live project of the week, in display order.
struct TeamSheetPdfProject {
    QString projectName;
    QString jobNumber;   // empty when none
    QString siteAddress; // empty when none
    QList<TeamSheetPdfOperative> siteManagers;
    QList<TeamSheetPdfOperative> operatives;
    bool operator==(const TeamSheetPdfProject &) const = default;
};

// The whole document: saved as "team-plan-" + the Monday as "yyyy-MM-dd" + ".pdf".
struct TeamSheetPdfDocument {
    std::optional<QByteArray> logoBytes;
    QString companyName;
    QList<TeamSheetPdfProject> projects;
    QString dayHours;
    QString nightHours;
    QList<TeamSheetPdfUnplaced> unplaced;
    QDate weekStart;
};

} // namespace pellorin
