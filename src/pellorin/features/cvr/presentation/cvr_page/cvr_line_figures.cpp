/*
 * Works out what a CVR grid row shows for one cost line, summing money in whole pence before
 * formatting it into cell texts, hover sentences and history rows. cvrLinePostings reduces a
 * record's transfers and contra-charges to a short summary per line id; cvrLineFigures combines
 * that summary with the line, its progress and its variations to fill a CvrLineFigures. The apply
 * and restore functions go the other way: they change a line in place, after which its figures
 * have to be worked out again. No state is kept between calls.
 */
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"

#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include <cmath>

namespace pellorin::cvr {

namespace {

const QString minusSign = QStringLiteral("\u2212");
const QString rightArrow = QStringLiteral(" \u2192 ");
const QString leftArrow = QStringLiteral(" \u2190 ");

// cvrMoney takes pounds, so a pence total is divided only for display: 12345 becomes 123.45.
QString penceMoney(qint64 pence) { return cvrMoney(double(pence) / 100); }

QString oneDecimalPercent(double percent) { return formatDecimal(percent, 1, false) + QLatin1Char('%'); }

// The detail text describes one posting and this adds how many others there are: 3 postings give
// "+2 more", while 0 or 1 give an empty string that callers can append without a check.
QString moreSuffix(int count) {
    return count >= 2 ? QStringLiteral(" \u00B7 +") + QString::number(count - 1) + QStringLiteral(" more") : QString();
}

// Counts a posting on `touch` and makes it the last one seen.
void touchLine(CvrPostingTouch &touch, bool outgoing, double amount, const QString &otherLine) {
    // `pending` is left untouched here; the contra-charge loop sets it after this call. The other
    // fields are overwritten, so list order decides which posting is described.
    ++touch.count;
    touch.outgoing = outgoing;
    touch.amount = amount;
    touch.otherLine = otherLine;
}

QString withDetail(const QString &text, const std::optional<QString> &detail) {
    return detail ? text + QLatin1Char('\n') + *detail : text;
}

// Text made of spaces counts as empty too. Other text is returned untrimmed.
QString dashWhenEmpty(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("\u2014") : text; }

// A missing date and an invalid one are treated alike.
QString historyDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Opening");
}

} // namespace

// Both tests must pass: a labour line without a source key, or with a key of another form, is not
// labour-managed, nor is a matching key in another section.
bool isCvrLabourManaged(const CvrCostLine &line) {
    if (line.section != CvrSection::labour || !line.sourceKey) {
        return false;
    }
    return line.sourceKey->startsWith(QLatin1String("labour:")) ||
           line.sourceKey->startsWith(QLatin1String("labour-trade:"));
}

// Postings refer to lines by id, and an id that no line carries still gets an entry. The later
// posting replaces the earlier one in the summary while the count keeps growing.
QHash<QString, CvrLinePostings> cvrLinePostings(const CvrRecord &record) {
    QHash<QString, QString> names;
    names.reserve(record.lines.size());
    for (const CvrCostLine &line : record.lines) {
        names.insert(line.id, line.description); // the first line of an id names it
    }
    const auto nameOf = [&names](const QString &lineId) {
        const auto found = names.constFind(lineId);
        return found == names.constEnd() ? QStringLiteral("removed row") : *found;
    };
    QHash<QString, CvrLinePostings> out;
    // The member pointer picks the summary to fill, so budget and income transfers share one loop
    // and the same direction rules. `out[...]` creates an empty summary on first touch.
    const auto transfers = [&](const QList<CvrTransfer> &list, CvrPostingTouch CvrLinePostings::*kind) {
        for (const CvrTransfer &transfer : list) {
            touchLine(out[transfer.fromLineId].*kind, true, transfer.amount, nameOf(transfer.toLineId));
            // A transfer from a line to itself counts once, as outgoing. Without this test it
            // would count twice and read as incoming with "+1 more".
            if (transfer.toLineId != transfer.fromLineId) {
                touchLine(out[transfer.toLineId].*kind, false, transfer.amount, nameOf(transfer.fromLineId));
            }
        }
    };
    transfers(record.transfers, &CvrLinePostings::budgetTransfers);
    transfers(record.incomeTransfers, &CvrLinePostings::incomeTransfers);
    for (const CvrContraCharge &charge : record.contraCharges) {
        const bool pending = charge.status == CvrContraChargeStatus::pending;
        CvrPostingTouch &responsible = out[charge.responsibleLineId].contraCharges;
        touchLine(responsible, true, charge.amount, nameOf(charge.affectedLineId));
        // Set before the affected line is looked up: `out[...]` below may insert and move the
        // table's entries, after which the `responsible` reference must not be used.
        responsible.pending = pending;
        if (charge.affectedLineId != charge.responsibleLineId) {
            CvrPostingTouch &affected = out[charge.affectedLineId].contraCharges;
            touchLine(affected, false, charge.amount, nameOf(charge.responsibleLineId));
            affected.pending = pending;
        }
    }
    return out;
}

// The direction comes from `outgoing`, not from the sign of the amount, so the amount is made
// absolute and the sign is written here. The second of two transfers, giving 500 to "Roofing",
// shows minus 500, a right arrow and "Roofing · +1 more".
std::optional<QString> cvrTransferDetail(const CvrPostingTouch &touch) {
    if (touch.count == 0) {
        return std::nullopt;
    }
    const QString amount = cvrMoney(std::abs(touch.amount));
    const QString text = touch.outgoing ? minusSign + amount + rightArrow + touch.otherLine
                                        : QStringLiteral("+") + amount + leftArrow + touch.otherLine;
    return text + moreSuffix(touch.count);
}

std::optional<QString> cvrContraChargeDetail(const CvrPostingTouch &touch) {
    if (touch.count == 0) {
        return std::nullopt;
    }
    // The word reflects the last charge alone; earlier ones add to the count whatever their
    // status.
    const QString word = touch.pending ? QStringLiteral("Pending") : QStringLiteral("Contra");
    const QString amount = cvrMoney(std::abs(touch.amount));
    const QString text = touch.outgoing ? word + QStringLiteral(" ") + minusSign + amount + rightArrow + touch.otherLine
                                        : word + QStringLiteral(" +") + amount + leftArrow + touch.otherLine;
    return text + moreSuffix(touch.count);
}

// This and the two functions below summarise the whole record to read one line, so for many lines
// it is cheaper to call cvrLinePostings once. An unknown id yields a default summary with count 0,
// hence no detail.
std::optional<QString> cvrBudgetTransferDetail(const CvrRecord &record, const QString &lineId) {
    return cvrTransferDetail(cvrLinePostings(record).value(lineId).budgetTransfers);
}

std::optional<QString> cvrIncomeTransferDetail(const CvrRecord &record, const QString &lineId) {
    return cvrTransferDetail(cvrLinePostings(record).value(lineId).incomeTransfers);
}

std::optional<QString> cvrContraChargeDetail(const CvrRecord &record, const QString &lineId) {
    return cvrContraChargeDetail(cvrLinePostings(record).value(lineId).contraCharges);
}

CvrLineFigures cvrLineFigures(const CvrRecord &record, const CvrCostLine &line, std::optional<double> progress,
                              const QList<CvrApprovedVariationSource> &credited, const QStringList &costedKeys) {
    CvrLineContext context;
    context.progress = progress;
    context.credited = credited;
    context.uncosted = uncostedApprovedVariations(credited, costedKeys);
    context.postings = cvrLinePostings(record).value(line.id);
    return cvrLineFigures(line, context);
}

// The steps build on each other: totals first, then differences, then the texts that quote them. A
// new figure has to be set before the text that prints it.
CvrLineFigures cvrLineFigures(const CvrCostLine &line, const CvrLineContext &context) {
    const std::optional<double> &progress = context.progress;
    const QList<CvrApprovedVariationSource> &credited = context.credited;
    CvrLineFigures f;
    f.labourManaged = isCvrLabourManaged(line);
    f.provisionalSum = line.section == CvrSection::provisionalSums;
    for (const CvrApprovedVariationSource &source : credited) {
        f.linkedPence += penceOf(source.amount);
    }
    f.manualPence = line.manualClientVariationsPence();
    // With 50,000 client income, 2,000 linked, 500 manual and -1,000 of income transfers, the
    // current client value is 51,500.
    f.currentClientValuePence = f.linkedPence + f.manualPence + line.clientValuePence() + line.incomeTransferPence();
    f.revisedBudgetPence = line.revisedBudgetPence();
    f.forecastFinalPence = line.forecastFinalCostPence();
    const qint64 unpaid = f.forecastFinalPence - line.actualCostPence();
    // Costs paid beyond the forecast leave nothing to pay: 42,000 forecast against 43,000 paid
    // gives 0, not -1,000.
    f.stillToPayPence = unpaid < 1 ? 0 : unpaid;
    // With a revised budget of 40,000 and a forecast of 42,000 the variance is -2,000; against the
    // 51,500 client value above, the profit is 9,500.
    f.costVariancePence = f.revisedBudgetPence - f.forecastFinalPence;
    f.forecastProfitPence = f.currentClientValuePence - f.forecastFinalPence;
    // Guards the division. At zero the margin stays unset, and the texts below show a dash and a
    // reason instead; otherwise 9,500 / 51,500 * 100 shows as 18.4%.
    if (f.currentClientValuePence != 0) {
        f.marginPercent = double(f.forecastProfitPence) / double(f.currentClientValuePence) * 100;
    }
    f.uncosted = context.uncosted;
    qint64 uncostedPence = 0;
    for (const CvrApprovedVariationSource &source : f.uncosted) {
        uncostedPence += penceOf(source.amount);
    }
    f.uncostedTotal = double(uncostedPence) / 100;

    f.workCompletedText = progress ? oneDecimalPercent(*progress) : QStringLiteral("Not linked");
    f.marginText = f.marginPercent ? oneDecimalPercent(*f.marginPercent) : QStringLiteral("\u2014");

    // Worked out ahead of the hover texts, which append them as a second line.
    f.incomeTransferDetail = cvrTransferDetail(context.postings.incomeTransfers);
    f.budgetTransferDetail = cvrTransferDetail(context.postings.budgetTransfers);
    f.contraChargeDetail = cvrContraChargeDetail(context.postings.contraCharges);

    f.currentValueHover =
        withDetail(cvrMoney(line.clientValue) + QStringLiteral(" client income + ") +
                       penceMoney(f.linkedPence + f.manualPence) + QStringLiteral(" approved client variations + ") +
                       cvrMoney(line.incomeTransfer) + QStringLiteral(" local income transfers = ") +
                       penceMoney(f.currentClientValuePence) + QStringLiteral(" current client value"),
                   f.incomeTransferDetail);
    // The operator follows the sign of the budget transfer and the amount is made absolute, so a
    // transfer of -300 reads as minus 300.
    f.revisedBudgetHover = withDetail(cvrMoney(line.originalBudget) + QStringLiteral(" baseline + ") +
                                          cvrMoney(line.approvedChanges) + QStringLiteral(" budget adjustments ") +
                                          (line.budgetTransferPence() < 0 ? minusSign : QStringLiteral("+")) +
                                          QLatin1Char(' ') + cvrMoney(std::abs(line.budgetTransfer)) +
                                          QStringLiteral(" transfers = ") + penceMoney(f.revisedBudgetPence),
                                      f.budgetTransferDetail);
    f.stillToPayHover = withDetail(
        penceMoney(f.forecastFinalPence) + QStringLiteral(" forecast final cost ") + minusSign + QLatin1Char(' ') +
            cvrMoney(line.actualCost) + QStringLiteral(" costs paid to date = ") + penceMoney(f.stillToPayPence) +
            QStringLiteral(" still to pay. This comprises ") + cvrMoney(line.accruedCost) +
            QStringLiteral(" accrual and ") + cvrMoney(line.forecastToComplete) + QStringLiteral(" future work."),
        f.contraChargeDetail);
    // A contra-charge takes precedence in the subtitle; without one it tells where the forecast
    // comes from.
    if (f.contraChargeDetail) {
        f.stillToPaySubtitle = *f.contraChargeDetail;
    } else {
        f.stillToPaySubtitle = f.labourManaged ? QStringLiteral("From Labour Model") : QStringLiteral("Edit forecast");
    }

    f.costVarianceFormula = penceMoney(f.revisedBudgetPence) + QStringLiteral(" revised budget ") + minusSign +
                            QLatin1Char(' ') + penceMoney(f.forecastFinalPence) +
                            QStringLiteral(" forecast final cost = ") + penceMoney(f.costVariancePence) +
                            QStringLiteral(". Positive is under budget; negative is over budget.");
    f.costVarianceSource = f.labourManaged ? QStringLiteral("Pellorin Labour Model and CVR budget")
                                           : QStringLiteral("CVR budget and cost forecast");
    f.forecastProfitFormula = penceMoney(f.currentClientValuePence) + QStringLiteral(" current client value ") +
                              minusSign + QLatin1Char(' ') + penceMoney(f.forecastFinalPence) +
                              QStringLiteral(" forecast final cost = ") + penceMoney(f.forecastProfitPence) +
                              QLatin1Char('.');
    f.forecastProfitSource = QStringLiteral("CVR income allocation and cost forecast");
    f.marginFormula = f.marginPercent ? penceMoney(f.forecastProfitPence) + QStringLiteral(" forecast profit \u00F7 ") +
                                            penceMoney(f.currentClientValuePence) +
                                            QStringLiteral(" current client value \u00D7 100.")
                                      : QStringLiteral("No margin is shown until this row has a current client value.");
    f.marginSource = QStringLiteral("CVR forecast profit and current client value");

    f.accrualAutomatic = progress.has_value() && !line.accrualManualOverride;
    if (progress) {
        // Worked out even under a manual override, because the restore control's hover text quotes
        // the value that would come back. As the explanation sets it out, 40,000 at 62.5% is
        // 25,000, and less 20,000 already paid leaves 5,000.
        const double suggested = suggestedCvrAccrual(line, *progress);
        f.accrualSuggested = suggested;
        f.accrualExplanation = penceMoney(f.revisedBudgetPence) + QStringLiteral(" forecast cost basis \u00D7 ") +
                               oneDecimalPercent(*progress) + QStringLiteral(" work completed ") + minusSign +
                               QLatin1Char(' ') + cvrMoney(line.actualCost) + QStringLiteral(" costs to date = ") +
                               cvrMoney(suggested) +
                               QStringLiteral(" accrual. A negative value means costs are paid ahead of recorded "
                                              "work.");
    }
    // An automatic accrual implies progress, and with progress the suggestion was set above, so
    // the dereference has a value to read.
    f.accrualValue = f.accrualAutomatic ? *f.accrualSuggested : line.accruedCost;
    return f;
}

void applyCvrBaselineBudget(CvrCostLine &line, double pounds, std::optional<double> progress) {
    // Order matters: the suggestions are given the line itself, so the budget goes in first, then
    // the accrual, then the forecast. Each override flag shields its own value, so a typed accrual
    // can stay while the forecast moves.
    line.originalBudget = pounds;
    if (progress && !line.accrualManualOverride) {
        line.accruedCost = suggestedCvrAccrual(line, *progress);
    }
    if (!line.forecastManualOverride) {
        line.forecastToComplete = suggestedCvrForecastToComplete(line);
    }
}

void applyCvrManualAccrual(CvrCostLine &line, double pounds) {
    line.accruedCost = pounds;
    // The flag keeps later baseline edits from replacing the typed amount, until
    // restoreCvrAutomaticAccrual clears it.
    line.accrualManualOverride = true;
    if (!line.forecastManualOverride) {
        line.forecastToComplete = suggestedCvrForecastToComplete(line);
    }
}

void restoreCvrAutomaticAccrual(CvrCostLine &line, double progress) {
    // The caller must have a progress value. The forecast comes last so that it is suggested from
    // a line that already holds the restored accrual.
    line.accruedCost = suggestedCvrAccrual(line, progress);
    line.accrualManualOverride = false;
    if (!line.forecastManualOverride) {
        line.forecastToComplete = suggestedCvrForecastToComplete(line);
    }
}

// Going through penceOf makes the field show the same whole pence that the totals use.
QString cvrClientIncomeText(double pounds) { return formatDecimal(double(penceOf(pounds)) / 100, 2, false); }

QString cvrClientVariationCountText(int count) {
    if (count == 0) {
        return QStringLiteral("Add variations");
    }
    return QString::number(count) + (count == 1 ? QStringLiteral(" variation") : QStringLiteral(" variations"));
}

QString cvrCostEntryCountText(int count) {
    if (count == 0) {
        return QStringLiteral("Add costs");
    }
    return QString::number(count) + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

QString cvrChangeHistorySubtitle(int entryCount, int uncostedCount) {
    // Missing costs win over the count: with 4 entries and 1 uncosted variation the cell does not
    // read "4 approved".
    if (uncostedCount >= 1) {
        return QStringLiteral("VO COST REQUIRED");
    }
    return entryCount >= 1 ? QString::number(entryCount) + QStringLiteral(" approved")
                           : QStringLiteral("Add adjustment");
}

QString cvrUncostedVariationsHover(int uncostedCount, double uncostedTotal) {
    return QString::number(uncostedCount) + QStringLiteral(" approved client variation allocation") +
           (uncostedCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (") + cvrMoney(uncostedTotal) +
           QStringLiteral(") need a forecast cost.");
}

QString cvrAccrualHover(bool automatic, std::optional<double> suggested, const std::optional<QString> &explanation) {
    // The general sentence stands in when no explanation is given, as cvrLineFigures leaves it
    // unset without progress.
    const QString why =
        explanation.value_or(QStringLiteral("This accrual is calculated automatically from the linked information."));
    if (automatic) {
        return QStringLiteral("Automatic accrual: ") + why;
    }
    return QStringLiteral("Manual override. Select to restore the automatic accrual of ") +
           cvrMoney(suggested.value_or(0)) + QStringLiteral(". ") + why;
}

CvrHistoryRowTexts cvrCostHistoryRowTexts(const std::optional<QDate> &date, const QString &supplier,
                                          const QString &reference, const QString &notes, double amount) {
    // The values must follow the member order of CvrHistoryRowTexts. All five are QString, so a
    // swap would still compile and put a text in the wrong column.
    return {historyDate(date), supplier.trimmed().isEmpty() ? QStringLiteral("Not specified") : supplier,
            dashWhenEmpty(reference), dashWhenEmpty(notes), cvrMoney(amount)};
}

CvrHistoryRowTexts cvrApprovedChangeRowTexts(const std::optional<QDate> &date, const QString &description,
                                             const QString &reference, const QString &notes, double amount,
                                             std::optional<double> clientValue) {
    // Holds up to two parts, joined by a middle dot. With neither, the detail stays empty and gets
    // no dash, unlike the notes of a cost history row.
    QStringList detail;
    if (clientValue) {
        detail << QStringLiteral("Client value ") + cvrMoney(*clientValue);
    }
    if (!notes.trimmed().isEmpty()) {
        detail << notes;
    }
    return {historyDate(date), description, dashWhenEmpty(reference), detail.join(QStringLiteral(" \u00B7 ")),
            cvrMoney(amount)};
}

} // namespace pellorin::cvr
