#pragma once

#include <QString>

#include <optional>

namespace pellorin {

// The project module a set-up page starts for the first time.
enum class ProjectModuleType { programme, commercial, variations, projectEvents, reports };

// What the set-up page says about a module.
struct ProjectModuleTexts {
    QString title;
    QString noun;
    QString location;   // after "/projects/" + id
    QString statusIcon; // a material symbol name
    QString blankDescription;
    QString duplicateDescription;
    QString nextSteps;
};

namespace projectmodule {

const ProjectModuleTexts &texts(ProjectModuleType type);
// "programme", "commercial", "variations", "projectEvents" or "reports"; none for any other name.
std::optional<ProjectModuleType> fromName(const QString &name);
// Where the module lives: "/projects/" + id + its location.
QString route(const QString &projectId, ProjectModuleType type);
// The status panel's body, naming the project.
QString statusBody(ProjectModuleType type, const QString &projectName);

// The programme builder's address: "mode" when given, "source" when given, and, when the set-up page
// has a way back to the dashboard breakdown, "from=dashboard-breakdown&type=programme", in that
// order.
QString programmeBuilderRoute(const QString &projectId, const std::optional<QString> &mode,
                              const std::optional<QString> &source, bool hasReturnLocation);

} // namespace projectmodule

} // namespace pellorin
