#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/financial_statements.h"
#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

namespace commercial {

// The omit and add a section's lines really contribute (rejected lines none).
struct SectionTotals {
    double omitTotal = 0;
    double addTotal = 0;

    static SectionTotals from(const QList<CommercialLine> &lines);
};

// The value beside a line: quantity x rate, 0 when either reads as 0. Not the line's movement.
double lineValue(const CommercialLine &line);
// The omit and add as read, or 0 for a rejected line.
double effectiveOmit(const CommercialLine &line);
double effectiveAdd(const CommercialLine &line);
// add - omit over the lines whose effective status holds "approved" or "agreed" (any case).
double approvedMovement(const QList<CommercialLine> &lines);
// add - omit over the lines whose effective status holds "pending", "review" or "disputed". A status
// with words of both sets counts in both; rejected lines count in neither.
double pendingMovement(const QList<CommercialLine> &lines);
// The project's own contract sum: letter of intent plus purchase order when either is above 0,
// else the contract value, else the original tender sum, else 0.
double contractSum(const Project &project);
// The sum of the breakdown items (quantity x rate) when there are any, else of the six amounts.
double breakdownTotal(const CommercialLine &line);
// The financial statement a valuation entry counts towards: its own when not blank, else
// "loi-works" for a project with a letter of intent value and no purchase order value, else
// "main-works".
QString resolvedWorkPackage(const CommercialValuationEntry &entry, const Project &project);
bool hasIssuedBreakdown(const CommercialLine &line);
bool hasBreakdownDraft(const CommercialLine &line);
// A provisional sum the client sees: its omit or add is larger than 0.0001 either way.
bool isClientReviewableProvisionalSum(const CommercialLine &line);
// The title of a statement: its one financial statement's name, else "Combined project".
QString statementLabel(const CommercialDocument &statement);

} // namespace commercial

// The figures of one view of a statement, in pounds as doubles; nothing is rounded before display.
struct CommercialTotals {
    double contractSum = 0;
    commercial::SectionTotals provisionalSumTotals;
    commercial::SectionTotals variationTotals;
    double vatRate = 0; // per cent
    double pendingMovement = 0;
    double approvedMovement = 0;
    double netInvoiced = 0;

    // What each view passes: one financial statement with its lines and entries, or nothing for
    // the whole statement. A list not given is the statement's own.
    struct View {
        std::optional<ProjectFinancialStatement> financialStatement;
        std::optional<QList<CommercialLine>> provisionalSums;
        std::optional<QList<CommercialLine>> variations;
        std::optional<QList<CommercialValuationEntry>> valuationEntries;
    };
    static CommercialTotals from(const Project &project, const CommercialDocument &statement, const View &view = {});

    double potentialFinalAccount() const { return contractSum + approvedMovement + pendingMovement; }
    double vatValue() const { return potentialFinalAccount() * vatRate / 100; }
    double grossTotal() const { return potentialFinalAccount() + potentialFinalAccount() * vatRate / 100; }
    // Never below 0; pending movement left out.
    double agreedOutstanding() const;
};

} // namespace pellorin
