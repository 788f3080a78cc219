#pragma once

#include "features/dashboard/domain/project_portfolio.h"

#include <QList>
#include <QString>

// What the projects panel's rows print, cell by cell, without widgets: each cell has a fixed width
// so that the rows of a group line up as columns.
namespace pellorin::dashboard {

struct CellLine {
    QString label; // empty: the value stands alone
    QString value;
    bool operator==(const CellLine &) const = default;
};

struct RowCell {
    QString title;
    QList<CellLine> lines;
    int width = 0;
    bool operator==(const RowCell &) const = default;
};

inline constexpr int statusBadgeWidth = 150;
inline constexpr int statementNameWidth = 132;
inline constexpr int statementRowHeight = 86;
// The team stack is wider for a project not yet started.
int teamStackWidth(ProjectStatus status);
// The identity block of a row with statement lines: wider on wide rows.
int statementIdentityWidth(int rowWidth);

// The cells of a project row by its status (none for a completed project).
QList<RowCell> projectCells(const Project &project, const ProjectRowFigures &figures);
// The cells of one named statement's line.
QList<RowCell> statementCells(const Project &project, const CommercialNamedStatementSummary &statement,
                              const StatementRowFigures &figures);

// "Secured / Pre-start" for planned projects, else the status label.
QString bucketTitle(ProjectStatus status);
// "2 projects | GBP 1,000.00".
QString bucketLine(const QList<Project> &projects);
// The material symbol of a status's group.
QString bucketSymbol(ProjectStatus status);
// "Job no. " and the job number or "TBC"; the site address or "No address recorded".
QString jobLine(const Project &project);
QString addressLine(const Project &project);
// "AM a  ·  PM b  ·  QS c".
QString teamInline(const Project &project, const std::optional<QString> &accountManager);
inline constexpr auto statusActionTooltip = "Change project status";
inline constexpr auto statusRefusedTooltip = "Admin or Manager access is required to change project status.";

} // namespace pellorin::dashboard
