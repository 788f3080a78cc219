/*
 * Supplies the fixed wording and the in-app locations for the five project modules. A module type
 * picks its row from one constant table, and `route` appends that row's path to the project's own.
 * `fromName` turns a stable name into a type through a separate list, while `statusBody` and
 * `programmeBuilderRoute` build their results without the table. A change to a module may
 * therefore have to be made in several places.
 */
#include "model/projects/domain/project_module.h"

#include "routing/location.h"

#include <array>

namespace pellorin::projectmodule {

namespace {

// Rows are found by position, so their order must follow the numeric values of
// `ProjectModuleType`. The table is built on the first call and lives until the program ends,
// which keeps references to its rows valid.
const std::array<ProjectModuleTexts, 5> &moduleTable() {
    static const std::array<ProjectModuleTexts, 5> table{{
        {"Programme", "programme", "/programme", "timeline",
         "Use when the job has a unique sequence or is being planned from scratch.",
         "Copy rows, summaries, colours, durations, dependencies and print settings.",
         "The next pass will connect this setup choice to the full programme builder."},
        {"Commercial", "commercial setup", "/commercial", "request_quote",
         "Use when the contract sum, allowances and valuation layout are unique.",
         "Copy headings, valuation structure, allowances and statement layout.",
         "The next pass will replace this setup screen with the project financial statement."},
        {"Variations", "variation register", "/variations", "change_circle",
         "Use when no previous variation structure fits this project.",
         "Copy variation categories, provisional sum headings and approval structure.",
         "The next pass will build the live variation and provisional sum workflow."},
        {"Project Events", "Project Event Register", "/delay-log", "warning",
         "Use when the project should begin with no carried-over potential-event or formal-submission headings.",
         "Copy potential-event, formal-submission, responsibility and evidence prompts.",
         "The next pass will build the Project Event Register workflow."},
        {"Reports", "report pack", "/reports", "picture_as_pdf",
         "Use when the project needs a fresh client report format.",
         "Copy report sections, branding choices and PDF issue layout.",
         "The next pass will build project-specific report generation and issue history."},
    }};
    return table;
}

} // namespace

// The type's numeric value is the index: 2 gives the Variations row. `at` throws
// `std::out_of_range` for a value of 5 or more instead of reading past the table.
const ProjectModuleTexts &texts(ProjectModuleType type) { return moduleTable().at(static_cast<size_t>(type)); }

// Matches the whole name, case included: "projectEvents" is found, while "ProjectEvents",
// "delay-log" and an empty name give none.
std::optional<ProjectModuleType> fromName(const QString &name) {
    static const std::array<std::pair<const char *, ProjectModuleType>, 5> names{{
        {"programme", ProjectModuleType::programme},
        {"commercial", ProjectModuleType::commercial},
        {"variations", ProjectModuleType::variations},
        {"projectEvents", ProjectModuleType::projectEvents},
        {"reports", ProjectModuleType::reports},
    }};
    for (const auto &[text, type] : names) {
        if (name == QLatin1String(text)) {
            return type;
        }
    }
    return std::nullopt;
}

// The table's paths begin with a slash, so none is added here: id "p1" with the "/delay-log" row
// gives "/projects/p1/delay-log". The id is inserted as it stands.
QString route(const QString &projectId, ProjectModuleType type) {
    return QStringLiteral("/projects/") + projectId + texts(type).location;
}

// The project name goes into the sentence unchanged, so an empty one leaves a gap between two
// spaces.
QString statusBody(ProjectModuleType type, const QString &projectName) {
    switch (type) {
    case ProjectModuleType::programme:
        return QStringLiteral("Choose how the programme for ") + projectName +
               QStringLiteral(" should be created. Project name and address will be filled in automatically.");
    case ProjectModuleType::commercial:
        return QStringLiteral("Choose how the commercial statement for ") + projectName +
               QStringLiteral(" should be created.");
    case ProjectModuleType::variations:
        return QStringLiteral("Choose how the variation and provisional sum register for ") + projectName +
               QStringLiteral(" should be created.");
    case ProjectModuleType::projectEvents:
        return QStringLiteral("Choose how the Project Event Register for ") + projectName +
               QStringLiteral(" should be created.");
    case ProjectModuleType::reports:
        return QStringLiteral("Choose how the report pack for ") + projectName + QStringLiteral(" should be created.");
    }
    // Reached only by a value that matches no case. With no `default` above, a compiler that
    // checks switches can report a module type left out.
    return QString();
}

// Query items are added in a fixed order: mode, source, from, type. An optional that holds an
// empty string still adds its item; only an unset one is skipped.
QString programmeBuilderRoute(const QString &projectId, const std::optional<QString> &mode,
                              const std::optional<QString> &source, bool hasReturnLocation) {
    routing::QueryItems query;
    if (mode) {
        query.append({QStringLiteral("mode"), *mode});
    }
    if (source) {
        query.append({QStringLiteral("source"), *source});
    }
    // The flag adds a fixed pair of items that belong together; the caller chooses only whether
    // they appear.
    if (hasReturnLocation) {
        query.append({QStringLiteral("from"), QStringLiteral("dashboard-breakdown")});
        query.append({QStringLiteral("type"), QStringLiteral("programme")});
    }
    // This path is spelled out here and does not come from `route`, so changing the programme path
    // in the table leaves it as it is.
    return routing::buildLocation(QStringLiteral("/projects/") + projectId + QStringLiteral("/programme/builder"),
                                  query);
}

} // namespace pellorin::projectmodule
