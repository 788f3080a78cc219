/*
 * Turns a project, or one of its named statements, into titled cells of finished text, and words
 * the identity lines and group headings that go with them. projectCells and statementCells each
 * choose a set of cells by the project's status, then hand over to the same helpers for the
 * programme, ratios, defects and not-started cells, so changing a helper changes both kinds of
 * row. Amounts come in with the figures or the statement and are formatted here, while the dates
 * come from the project itself. No state is kept between calls, so they can be made in any order.
 */
#include "features/dashboard/presentation/project_row_cells.h"

#include "features/dashboard/domain/defects_retention.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "model/projects/domain/project_status.h"

namespace pellorin::dashboard {

namespace {

// The test is on the optional, not on its value: an absent amount reads "Not set", while a zero is
// still printed as money.
QString moneyOrNotSet(const std::optional<double> &amount) {
    return amount ? dashboard_texts::money(*amount) : QStringLiteral("Not set");
}

QString exactOrNotSet(const std::optional<double> &amount) {
    return amount ? dashboard_texts::moneyExact(*amount) : QStringLiteral("Not set");
}

RowCell one(const QString &title, const QString &value, int width) { return {title, {{QString(), value}}, width}; }

// The dates belong to the project, so each active statement line of one project shows the same
// programme.
RowCell programmeCell(const Project &project) {
    return {QStringLiteral("Programme"),
            {{QStringLiteral("Start"), dashboard_texts::date(project.projectStartDate)},
             {QStringLiteral("H/O"), dashboard_texts::date(project.proposedHandoverDate)}},
            165};
}

// `outstanding` arrives as text because the callers differ: a project's figure may be absent and
// then reads "Not set", while a statement's is a plain number. Absent snags also read "Not set",
// whereas a count of zero prints "0". The four widths add up to 552.
QList<RowCell> defectsCells(const Project &project, double agreed, const QString &outstanding,
                            const std::optional<double> &owed, const std::optional<int> &snags) {
    return {{QStringLiteral("Commercial position"),
             {{QStringLiteral("Agreed"), dashboard_texts::money(agreed)}, {QStringLiteral("Outstanding"), outstanding}},
             178},
            {QStringLiteral("Retention"),
             {{QStringLiteral("Rate"), retentionLabel(project)}, {QStringLiteral("Owed"), exactOrNotSet(owed)}},
             158},
            one(QStringLiteral("Retention release"), dashboard_texts::date(project.defectsEndDate), 126),
            one(QStringLiteral("Snags open"), snags ? QString::number(*snags) : QStringLiteral("Not set"), 90)};
}

// The sum is passed in because its source differs: the project's contract sum for a whole row, the
// statement's authorised value for a statement line.
QList<RowCell> notStartedCells(const Project &project, double contractSum) {
    return {one(QStringLiteral("Start"), dashboard_texts::date(project.projectStartDate), 118),
            one(QStringLiteral("Handover"), dashboard_texts::date(project.proposedHandoverDate), 118),
            one(QStringLiteral("Contract sum"), dashboard_texts::money(contractSum), 168)};
}

RowCell ratiosCell(const Project &project, const QString &ratio) {
    return {QStringLiteral("Ratios"),
            {{QStringLiteral("Var."), ratio}, {QStringLiteral("Retention"), retentionLabel(project)}},
            135};
}

} // namespace

int teamStackWidth(ProjectStatus status) { return status == ProjectStatus::planned ? 270 : 220; }

// The limit is inclusive: a row 1750 wide gets 600, one of 1749 gets 470.
int statementIdentityWidth(int rowWidth) { return rowWidth >= 1750 ? 600 : 470; }

// An active project's five cells take 165 + 168 + 165 + 178 + 135 = 811, a planned or held one's
// three take 118 + 118 + 168 = 404. Changing a width here moves the column for statement lines too
// only where the cell comes from a shared helper; the others are repeated in statementCells and
// must be kept equal by hand.
QList<RowCell> projectCells(const Project &project, const ProjectRowFigures &f) {
    switch (project.status) {
    case ProjectStatus::defectsPeriod:
        return defectsCells(project, f.agreed, moneyOrNotSet(f.outstanding), f.retentionOwed, f.snagsOpen);
    case ProjectStatus::active:
        return {programmeCell(project),
                one(QStringLiteral("Contract sum"), dashboard_texts::money(f.contractSum), 168),
                {QStringLiteral("Variations"),
                 {{QStringLiteral("Agreed"), dashboard_texts::moneySigned(f.approved)},
                  {QStringLiteral("Pending"), dashboard_texts::moneySigned(f.pending)}},
                 165},
                {QStringLiteral("Valuation"),
                 {{QStringLiteral("Invoiced"), moneyOrNotSet(f.invoiced)},
                  {QStringLiteral("Outstanding"), moneyOrNotSet(f.outstanding)}},
                 178},
                ratiosCell(project, f.variationRatio)};
    case ProjectStatus::planned:
    case ProjectStatus::onHold: return notStartedCells(project, f.contractSum);
    case ProjectStatus::completed: return {};
    }
    // Reached only by a value that matches no case. Leaving out a default label lets compilers
    // warn when a new status is not handled above.
    return {};
}

// Draws on two sources: the authorised value, movements and invoiced amount come from the
// statement, the outstanding amount and the variation ratio from the figures.
QList<RowCell> statementCells(const Project &project, const CommercialNamedStatementSummary &n,
                              const StatementRowFigures &f) {
    switch (project.status) {
    case ProjectStatus::defectsPeriod:
        // No snag count is passed for a single statement, so its "Snags open" cell reads "Not
        // set".
        return defectsCells(project, f.agreed, dashboard_texts::money(f.outstanding), f.retentionOwed, std::nullopt);
    case ProjectStatus::active:
        return {programmeCell(project),
                one(QStringLiteral("Contract sum"), dashboard_texts::money(n.authorisedValue), 168),
                {QStringLiteral("Variations"),
                 {{QStringLiteral("Agreed"), dashboard_texts::moneySigned(n.approvedMovement)},
                  {QStringLiteral("Pending"), dashboard_texts::moneySigned(n.pendingMovement)}},
                 165},
                {QStringLiteral("Valuation"),
                 {{QStringLiteral("Invoiced"), dashboard_texts::money(n.netInvoiced)},
                  {QStringLiteral("Outstanding"), dashboard_texts::money(f.outstanding)}},
                 178},
                ratiosCell(project, f.variationRatio)};
    // Takes planned, on hold and also completed, for which projectCells returns no cells.
    default: return notStartedCells(project, n.authorisedValue);
    }
}

QString bucketTitle(ProjectStatus status) {
    return status == ProjectStatus::planned ? QStringLiteral("Secured / Pre-start") : projectstatus::label(status);
}

// Only a count of exactly one is singular, so an empty list starts with "0 projects".
QString bucketLine(const QList<Project> &projects) {
    const qsizetype count = projects.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" project") : QStringLiteral(" projects")) +
           QStringLiteral(" | ") + dashboard_texts::money(contractTotal(projects));
}

QString bucketSymbol(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return QStringLiteral("flag");
    case ProjectStatus::active: return QStringLiteral("play_circle");
    case ProjectStatus::defectsPeriod: return QStringLiteral("construction");
    case ProjectStatus::onHold: return QStringLiteral("hourglass_empty");
    case ProjectStatus::completed: return QStringLiteral("task_alt");
    }
    // A value outside the cases falls back to the planned symbol.
    return QStringLiteral("flag");
}

QString jobLine(const Project &project) {
    return QStringLiteral("Job no. ") + dashboard_texts::displayJobNumber(project);
}

// An absent address first becomes an empty string, so absent, empty and blank ones all meet the
// same test.
QString addressLine(const Project &project) {
    const QString address = project.siteAddress.value_or(QString()).trimmed();
    return address.isEmpty() ? QStringLiteral("No address recorded") : address;
}

// The account manager is a separate argument, while the other two names are read from the project.
QString teamInline(const Project &project, const std::optional<QString> &accountManager) {
    const QString dot = QStringLiteral("  ·  ");
    return QStringLiteral("AM ") + teamMemberName(accountManager) + dot + QStringLiteral("PM ") +
           teamMemberName(project.projectManagerName) + dot + QStringLiteral("QS ") +
           teamMemberName(project.quantitySurveyorName);
}

} // namespace pellorin::dashboard
