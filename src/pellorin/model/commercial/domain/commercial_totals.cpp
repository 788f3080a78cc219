/*
 * Computes the figures of a commercial statement from its lines, valuation entries and project.
 * Amounts are held as text and read through `moneyValue`; the omit and add readers turn a rejected
 * line into 0, and the section totals and movements build on them. `CommercialTotals::from` picks
 * the contract sum and lists for a view and passes them through these helpers, leaving the results
 * unrounded.
 */
#include "model/commercial/domain/commercial_totals.h"

#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_money.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace commercial {

namespace {

double amountOf(const QString &text) { return moneyValue(QJsonValue(text)); }

bool countsApproved(const QString &lowered) {
    return lowered.contains(QLatin1String("approved")) || lowered.contains(QLatin1String("agreed"));
}

bool countsPending(const QString &lowered) {
    return lowered.contains(QLatin1String("pending")) || lowered.contains(QLatin1String("review")) ||
           lowered.contains(QLatin1String("disputed"));
}

// Shared by the approved and pending sums, which differ only in the predicate; it receives the
// status already lower-cased, as its case-sensitive searches need.
template<typename Counts>
double movementOf(const QList<CommercialLine> &lines, Counts counts) {
    double movement = 0;
    for (const CommercialLine &line : lines) {
        const QString lowered = effectiveLineStatus(line).toLower();
        // Rejection is tested first, so a status that holds both "rejected" and a counted word
        // adds nothing.
        if (lowered.contains(QLatin1String("rejected")) || !counts(lowered)) {
            continue;
        }
        // An add of 500 with an omit of 200 moves the total by 300; a line that mostly omits moves
        // it down.
        movement += effectiveAdd(line) - effectiveOmit(line);
    }
    return movement;
}

bool aboveZero(const std::optional<double> &value) { return value && *value > 0; }

} // namespace

SectionTotals SectionTotals::from(const QList<CommercialLine> &lines) {
    SectionTotals totals;
    for (const CommercialLine &line : lines) {
        totals.omitTotal += effectiveOmit(line);
        totals.addTotal += effectiveAdd(line);
    }
    return totals;
}

double lineValue(const CommercialLine &line) {
    const double quantity = amountOf(line.quantity);
    const double rate = amountOf(line.rate);
    // Returning a plain 0 avoids the negative zero that 0 x -5 gives in floating point.
    return quantity == 0 || rate == 0 ? 0 : quantity * rate;
}

double effectiveOmit(const CommercialLine &line) { return isRejectedLine(line) ? 0 : amountOf(line.omit); }

double effectiveAdd(const CommercialLine &line) { return isRejectedLine(line) ? 0 : amountOf(line.add); }

double approvedMovement(const QList<CommercialLine> &lines) { return movementOf(lines, countsApproved); }

double pendingMovement(const QList<CommercialLine> &lines) { return movementOf(lines, countsPending); }

double contractSum(const Project &project) {
    // One value above zero is enough to choose this branch, but both are then summed, with a
    // missing one as 0.
    if (aboveZero(project.letterOfIntentValue) || aboveZero(project.purchaseOrderValue)) {
        return project.letterOfIntentValue.value_or(0) + project.purchaseOrderValue.value_or(0);
    }
    // Tested for presence, not for being above zero: a recorded contract value of 0 is returned
    // and the tender sum is not consulted.
    if (project.contractValue) {
        return *project.contractValue;
    }
    return project.originalTenderSum.value_or(0);
}

double breakdownTotal(const CommercialLine &line) {
    double total = 0;
    // Items replace the six amounts altogether, even when the items add up to 0. Two items of 3 x
    // 100 and 1 x 50 give 350 whatever the six fields hold.
    if (!line.breakdownItems.isEmpty()) {
        for (const CommercialBreakdownItem &item : line.breakdownItems) {
            total += amountOf(item.quantity) * amountOf(item.rate);
        }
        return total;
    }
    for (const QString *amount :
         {&line.breakdownMaterials, &line.breakdownLabour, &line.breakdownPlant, &line.breakdownSubcontractors,
          &line.breakdownOverheadsProfit, &line.breakdownOther}) {
        total += amountOf(*amount);
    }
    return total;
}

QString resolvedWorkPackage(const CommercialValuationEntry &entry, const Project &project) {
    // Trimming only decides whether the entry is blank; its own text is returned with any
    // surrounding spaces.
    if (!entry.workPackage.trimmed().isEmpty()) {
        return entry.workPackage;
    }
    // Presence decides here, unlike in `contractSum`: a letter of intent value of 0 still counts
    // as having one.
    return project.letterOfIntentValue && !project.purchaseOrderValue ? financial_statement_ids::loiWorks
                                                                      : financial_statement_ids::mainWorks;
}

bool hasIssuedBreakdown(const CommercialLine &line) { return !line.breakdownIssuedAt.trimmed().isEmpty(); }

bool hasBreakdownDraft(const CommercialLine &line) {
    return breakdownTotal(line) != 0 || !line.breakdownNotes.trimmed().isEmpty() ||
           !line.breakdownAttachments.isEmpty();
}

bool isClientReviewableProvisionalSum(const CommercialLine &line) {
    // Reads the raw amounts rather than the effective ones, so a rejected line with a value still
    // qualifies.
    return std::abs(amountOf(line.omit)) > 0.0001 || std::abs(amountOf(line.add)) > 0.0001;
}

QString statementLabel(const CommercialDocument &statement) {
    if (statement.financialStatements.size() == 1 && !statement.financialStatements.first().name.trimmed().isEmpty()) {
        return statement.financialStatements.first().name.trimmed();
    }
    return QStringLiteral("Combined project");
}

} // namespace commercial

// The parts of `view` are independent. Giving only a financial statement changes the contract sum
// but does not narrow the lines or entries, so a caller that wants one statement's figures must
// pass its lists as well.
CommercialTotals CommercialTotals::from(const Project &project, const CommercialDocument &statement, const View &view) {
    CommercialTotals totals;
    if (view.financialStatement) {
        totals.contractSum = view.financialStatement->authorisedValue;
    } else if (!statement.financialStatements.isEmpty()) {
        for (const ProjectFinancialStatement &financial : statement.financialStatements) {
            totals.contractSum += financial.authorisedValue;
        }
    } else {
        totals.contractSum = commercial::contractSum(project);
    }
    // These references bind to lists owned by `view` or `statement`, which outlive the call, so no
    // list is copied here.
    const QList<CommercialLine> &provisional = view.provisionalSums ? *view.provisionalSums : statement.provisionalSums;
    const QList<CommercialLine> &variations = view.variations ? *view.variations : statement.variations;
    const QList<CommercialValuationEntry> &entries =
        view.valuationEntries ? *view.valuationEntries : statement.valuationEntries;
    totals.provisionalSumTotals = commercial::SectionTotals::from(provisional);
    totals.variationTotals = commercial::SectionTotals::from(variations);
    totals.vatRate = commercial::moneyValue(QJsonValue(statement.vatRate));
    // One pass over provisional sums then variations, so the doubles add up in that order.
    const QList<CommercialLine> lines = provisional + variations;
    totals.pendingMovement = commercial::pendingMovement(lines);
    totals.approvedMovement = commercial::approvedMovement(lines);
    // Every entry is summed whatever its work package; `resolvedWorkPackage` is not applied here.
    for (const CommercialValuationEntry &entry : entries) {
        totals.netInvoiced += commercial::moneyValue(QJsonValue(entry.value));
    }
    return totals;
}

double CommercialTotals::agreedOutstanding() const {
    // With a contract sum of 100000, approved movement of 5000 and 110000 invoiced, the difference
    // is -5000 and the result 0.
    return std::max(0.0, contractSum + approvedMovement - netInvoiced);
}

} // namespace pellorin
