#pragma once

#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::projects {

// One card of a project's module launcher: where it leads and whether the project travels with it.
struct ProjectModuleCard {
    QString title;
    QString description;
    QString icon; // a material symbol name
    QString tone; // the theme tone of its tile and tint ("accent", "success", "danger")
    QString location;
    bool handsOverProject = false;

    // The project action log is opened over the workspace; every other module replaces it.
    bool opensOverWorkspace() const { return location.startsWith(QLatin1String("/project-action-log")); }
};

namespace project_workspace {

// A money amount as the workspace's metrics write it: "Not set" for none or 0, "GBP 1.2m" from a
// million, "GBP 250k" from a thousand, else "GBP 999"; halves away from zero, no separators, and a
// negative amount always in full.
QString money(const std::optional<double> &amount);
// The contract figure: the contract value, else the purchase order value, else the original tender sum.
std::optional<double> contractFigure(const Project &project);
// "7 Mar 2026", or "Not set".
QString dateText(const std::optional<QDate> &date);

// The launcher's two groups, in order, for the project.
QList<ProjectModuleCard> operationsCards(const QString &projectId);
QList<ProjectModuleCard> commercialCards(const QString &projectId);

// The launcher lays its groups side by side, with dense cards, from this width.
inline constexpr int twoColumnWidth = 1050;

QString archiveQuestion(const QString &projectName);
QString deleteQuestion(const QString &projectName);

} // namespace project_workspace
} // namespace pellorin::projects
