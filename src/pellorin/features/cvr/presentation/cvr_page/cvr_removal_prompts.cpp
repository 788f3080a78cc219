/*
 * Words the questions asked before a summary or a cost line is taken out of a CVR. Each prompt
 * first checks whether money or log entries are at stake, then chooses between a plain text and
 * one that lists the figures. Nothing is removed here: the prompt is returned for the caller to
 * show.
 */
#include "features/cvr/presentation/cvr_page/cvr_removal_prompts.h"

#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

namespace pellorin::cvr {

namespace {

QString costLinesText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" cost line") : QStringLiteral(" cost lines"));
}

bool hasLogEntries(const CvrCostLine &line) {
    return !line.costEntries.isEmpty() || !line.approvedChangeEntries.isEmpty() ||
           !line.clientVariationEntries.isEmpty();
}

} // namespace

// Each figure is tested by itself rather than as a sum, so a budget of 500 and an adjustment of
// -500 cannot cancel out. Working in pence makes the comparison with zero exact. Log entries count
// even when every figure is zero.
bool cvrLineHoldsFinancialInformation(const CvrCostLine &line) {
    return line.clientValuePence() != 0 || line.incomeTransferPence() != 0 || line.contraChargeAdjustmentPence() != 0 ||
           line.revisedBudgetPence() != 0 || line.committedCostPence() != 0 || line.actualCostPence() != 0 ||
           line.accruedCostPence() != 0 || line.forecastToCompletePence() != 0 || hasLogEntries(line);
}

// The pointers lead into record.lines and own nothing. They hold only while the record lives and
// its list of lines is not changed, so do not pass a temporary record or keep the result across an
// edit.
QList<const CvrCostLine *> cvrSectionLines(const CvrRecord &record, const QString &sectionId) {
    QList<const CvrCostLine *> lines;
    for (const CvrCostLine &line : record.lines) {
        if (line.sectionId() == sectionId) {
            lines.append(&line);
        }
    }
    return lines;
}

CvrConfirmPrompt cvrRemoveSummaryPrompt(const CvrRecord &record, const CvrSectionDefinition &section) {
    const QList<const CvrCostLine *> lines = cvrSectionLines(record, section.id);
    // Totals are added up in whole pence and become pounds only when they are formatted.
    qint64 budget = 0;
    qint64 cost = 0;
    qint64 forecast = 0;
    bool entries = false;
    for (const CvrCostLine *line : lines) {
        budget += line->revisedBudgetPence();
        cost += line->actualCostPence();
        forecast += line->forecastFinalCostPence();
        // Once one line has log entries the flag stays true and later lines are not searched.
        entries = entries || hasLogEntries(*line);
    }
    // The text is left empty because each branch below fills it. The label given here stands
    // unless the financial branch replaces it.
    CvrConfirmPrompt prompt{
        QStringLiteral("Remove ") + section.name + QLatin1Char('?'), {}, QStringLiteral("Remove summary")};
    if (lines.isEmpty()) {
        prompt.text = QStringLiteral("This summary will be removed from this CVR.");
    } else if (budget != 0 || cost != 0 || forecast != 0 || entries) {
        // Reached when one of the three totals is not zero or a line has a log entry. A summary
        // whose totals are all 0 but with one logged entry is still asked about in these words.
        prompt.text = QStringLiteral("This summary contains financial information and ") + costLinesText(lines.size()) +
                      QStringLiteral(".\n\nCurrent budget: ") + cvrMoney(double(budget) / 100) +
                      QStringLiteral("\nCost to date: ") + cvrMoney(double(cost) / 100) +
                      QStringLiteral("\nForecast final cost: ") + cvrMoney(double(forecast) / 100) +
                      QStringLiteral("\n\nRemoving it will exclude these live values from the CVR. Closed period "
                                     "snapshots will remain unchanged.");
        prompt.confirmLabel = QStringLiteral("Remove financial summary");
    } else {
        prompt.text = QStringLiteral("This will remove the summary and its ") + costLinesText(lines.size()) +
                      QStringLiteral(" from this CVR.");
    }
    return prompt;
}

CvrConfirmPrompt cvrRemoveLinePrompt(const CvrCostLine &line) {
    // This flag runs through the whole prompt: a line managed by a source is omitted and the text
    // says it will not be added again, while any other line is deleted. Title, text and button
    // label share the one verb so that they agree.
    const bool linked = line.sourceManaged;
    const QString verb = linked ? QStringLiteral("Omit") : QStringLiteral("Delete");
    // Text and label start empty, and both branches below must set both.
    CvrConfirmPrompt prompt{verb + QLatin1Char(' ') + line.description + QLatin1Char('?'), {}, {}};
    if (cvrLineHoldsFinancialInformation(line)) {
        prompt.text = QStringLiteral("This row contains financial information.\n\nClient income: ") +
                      cvrMoney(line.clientValue) + QStringLiteral("\nCurrent budget: ") +
                      cvrMoney(line.revisedBudget()) + QStringLiteral("\nCost to date: ") + cvrMoney(line.actualCost) +
                      QStringLiteral("\nForecast final cost: ") + cvrMoney(line.forecastFinalCost()) +
                      QStringLiteral("\n\n") +
                      (linked ? QStringLiteral("It will be omitted from this live CVR and will not be automatically "
                                               "added again.")
                              : QStringLiteral("It will be deleted from this live CVR.")) +
                      QStringLiteral(" Closed period snapshots will remain unchanged.");
        prompt.confirmLabel = verb + QStringLiteral(" financial row");
    } else {
        prompt.text = linked ? QStringLiteral("This linked row will be omitted from the live CVR and will not be "
                                              "automatically added again.")
                             : QStringLiteral("This row will be deleted from the live CVR.");
        prompt.confirmLabel = verb + QStringLiteral(" row");
    }
    return prompt;
}

} // namespace pellorin::cvr
