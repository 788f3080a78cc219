/*
 * Moves money between two cost lines of a record and keeps the log entries that explain each
 * movement. Budget and income transfers share one set of helpers, told apart by which log and
 * which line field they are given; contra-charges have their own functions because only agreed
 * ones touch the lines. The functions that answer a bool finish every check before the first
 * change, so a false leaves the record as it was. Updating or removing an entry first reverses
 * what it did, which relies on the logged amount and status matching what was applied to the
 * lines. The two suggestion functions at the end only calculate.
 */
#include "features/cvr/domain/cvr_postings.h"

#include "core/values/money.h"

#include <algorithm>

namespace pellorin::cvr {

namespace {

// Adds in whole pence and converts back, so repeated postings do not gather binary fraction
// errors: 10.10 moved by 20 pence is 1010 + 20 = 1030, stored as 10.30.
void postingMove(double &pounds, qint64 pence) { pounds = double(penceOf(pounds) + pence) / 100; }

using TransferLog = QList<CvrTransfer> CvrRecord::*;
using LineField = double CvrCostLine::*;

// Answers a pointer into the record's own list, so it holds only until that list is next appended
// to or has entries removed. Null when no entry has the id; the first match wins.
CvrTransfer *postingTransfer(CvrRecord &record, TransferLog log, const QString &id) {
    for (CvrTransfer &transfer : record.*log) {
        if (transfer.id == id) {
            return &transfer;
        }
    }
    return nullptr;
}

CvrContraCharge *postingCharge(CvrRecord &record, const QString &id) {
    for (CvrContraCharge &charge : record.contraCharges) {
        if (charge.id == id) {
            return &charge;
        }
    }
    return nullptr;
}

bool postTransfer(CvrRecord &record, TransferLog log, LineField field, const QString &fromId, const QString &toId,
                  double amount, const QString &note) {
    CvrCostLine *from = record.lineById(fromId);
    CvrCostLine *to = record.lineById(toId);
    // Written as !(amount > 0) so that NaN is rejected along with zero and negative amounts.
    if (fromId == toId || !(amount > 0) || !from || !to) {
        return false;
    }
    // Converted once and used for both sides, so what leaves one line is exactly what reaches the
    // other.
    const qint64 pence = penceOf(amount);
    postingMove(from->*field, -pence);
    postingMove(to->*field, pence);
    CvrTransfer transfer;
    transfer.fromLineId = fromId;
    transfer.toLineId = toId;
    // Stored as given; an update or removal passes it through penceOf again to find the pence to
    // reverse.
    transfer.amount = amount;
    transfer.note = note.trimmed();
    (record.*log).append(transfer);
    return true;
}

// Replaces a transfer by undoing the old one in full and then applying the new one, which also
// works when the old and new lines overlap. Changing 100 from A to B into 60 from A to C moves A
// by +100 - 60, B by -100 and C by +60.
bool updateTransfer(CvrRecord &record, TransferLog log, LineField field, const QString &transferId,
                    const QString &fromId, const QString &toId, double amount, const QString &note) {
    CvrTransfer *transfer = postingTransfer(record, log, transferId);
    if (!transfer || fromId == toId || !(amount > 0)) {
        return false;
    }
    CvrCostLine *oldFrom = record.lineById(transfer->fromLineId);
    CvrCostLine *oldTo = record.lineById(transfer->toLineId);
    CvrCostLine *newFrom = record.lineById(fromId);
    CvrCostLine *newTo = record.lineById(toId);
    // All four lines must exist before anything moves; otherwise the old transfer could be
    // reversed without the new one being applied.
    if (!oldFrom || !oldTo || !newFrom || !newTo) {
        return false;
    }
    const qint64 old = penceOf(transfer->amount);
    postingMove(oldFrom->*field, old);
    postingMove(oldTo->*field, -old);
    const qint64 pence = penceOf(amount);
    postingMove(newFrom->*field, -pence);
    postingMove(newTo->*field, pence);
    // The entry is overwritten only now, because the reversal above needed its old amount. It
    // keeps its id, so callers can go on naming it.
    transfer->fromLineId = fromId;
    transfer->toLineId = toId;
    transfer->amount = double(pence) / 100;
    transfer->note = note.trimmed();
    return true;
}

bool removeTransfer(CvrRecord &record, TransferLog log, LineField field, const QString &transferId) {
    CvrTransfer *transfer = postingTransfer(record, log, transferId);
    if (!transfer) {
        return false;
    }
    CvrCostLine *from = record.lineById(transfer->fromLineId);
    CvrCostLine *to = record.lineById(transfer->toLineId);
    // Without both lines the movement cannot be undone on both sides, so the entry stays in the
    // log and the caller gets false.
    if (!from || !to) {
        return false;
    }
    // Reverses the movement before the entry leaves the log, since the transfer pointer is no
    // longer usable after that. The entry is then matched by address, which removes just the one
    // that was found.
    const qint64 pence = penceOf(transfer->amount);
    postingMove(from->*field, pence);
    postingMove(to->*field, -pence);
    (record.*log).removeIf([&](const CvrTransfer &t) { return &t == transfer; });
    return true;
}

// Takes every transfer naming the line out of the log, reversing it on the other line.
void dropTransfersOf(CvrRecord &record, TransferLog log, LineField field, const QString &lineId) {
    QList<CvrTransfer> kept;
    for (const CvrTransfer &transfer : record.*log) {
        if (transfer.fromLineId != lineId && transfer.toLineId != lineId) {
            kept.append(transfer);
            continue;
        }
        const qint64 pence = penceOf(transfer.amount);
        // Only the other line is corrected; the named line keeps its own field, as removeCvrLine
        // deletes that line afterwards. A transfer of 50 out of it takes 50 back from the
        // receiver, and one of 50 into it returns 50 to the giver. If the other line no longer
        // exists, the entry is simply dropped.
        if (transfer.fromLineId == lineId) {
            if (CvrCostLine *to = record.lineById(transfer.toLineId)) {
                postingMove(to->*field, -pence);
            }
        } else if (CvrCostLine *from = record.lineById(transfer.fromLineId)) {
            postingMove(from->*field, pence);
        }
    }
    record.*log = kept;
}

// The revised budget in pence, with a negative budget counted as 0 so that the suggestions below
// do not start from less than nothing.
qint64 postingBudgetFloor(const CvrCostLine &line) {
    const qint64 budget = line.revisedBudgetPence();
    return budget < 1 ? 0 : budget;
}

} // namespace

// The budget functions all pass the same log and field, so a transfer is updated and removed on
// the field it was posted to. A change to this pairing must also be made in removeCvrLine.
bool postCvrBudgetTransfer(CvrRecord &record, const QString &fromLineId, const QString &toLineId, double amount,
                           const QString &note) {
    return postTransfer(record, &CvrRecord::transfers, &CvrCostLine::budgetTransfer, fromLineId, toLineId, amount,
                        note);
}

bool updateCvrBudgetTransfer(CvrRecord &record, const QString &transferId, const QString &fromLineId,
                             const QString &toLineId, double amount, const QString &note) {
    return updateTransfer(record, &CvrRecord::transfers, &CvrCostLine::budgetTransfer, transferId, fromLineId, toLineId,
                          amount, note);
}

bool removeCvrBudgetTransfer(CvrRecord &record, const QString &transferId) {
    return removeTransfer(record, &CvrRecord::transfers, &CvrCostLine::budgetTransfer, transferId);
}

// Same rules as the budget transfers, but on the income log and field, so the two kinds never
// affect each other's totals.
bool postCvrIncomeTransfer(CvrRecord &record, const QString &fromLineId, const QString &toLineId, double amount,
                           const QString &note) {
    return postTransfer(record, &CvrRecord::incomeTransfers, &CvrCostLine::incomeTransfer, fromLineId, toLineId, amount,
                        note);
}

bool updateCvrIncomeTransfer(CvrRecord &record, const QString &transferId, const QString &fromLineId,
                             const QString &toLineId, double amount, const QString &note) {
    return updateTransfer(record, &CvrRecord::incomeTransfers, &CvrCostLine::incomeTransfer, transferId, fromLineId,
                          toLineId, amount, note);
}

bool removeCvrIncomeTransfer(CvrRecord &record, const QString &transferId) {
    return removeTransfer(record, &CvrRecord::incomeTransfers, &CvrCostLine::incomeTransfer, transferId);
}

bool postCvrContraCharge(CvrRecord &record, const QString &responsibleLineId, const QString &affectedLineId,
                         CvrContraChargeStatus status, double amount, const QString &note) {
    CvrCostLine *responsible = record.lineById(responsibleLineId);
    CvrCostLine *affected = record.lineById(affectedLineId);
    if (responsibleLineId == affectedLineId || !(amount > 0) || !responsible || !affected) {
        return false;
    }
    // Only an agreed charge moves money. With any other status it is logged alone, and the lines
    // change later through agreeCvrContraCharge or an update. An agreed charge of 40 lowers the
    // responsible line's adjustment by 40 and raises the affected line's by 40.
    if (status == CvrContraChargeStatus::agreed) {
        const qint64 pence = penceOf(amount);
        postingMove(responsible->contraChargeAdjustment, -pence);
        postingMove(affected->contraChargeAdjustment, pence);
    }
    CvrContraCharge charge;
    charge.responsibleLineId = responsibleLineId;
    charge.affectedLineId = affectedLineId;
    charge.amount = amount;
    charge.status = status;
    charge.note = note.trimmed();
    record.contraCharges.append(charge);
    return true;
}

bool updateCvrContraCharge(CvrRecord &record, const QString &chargeId, const QString &responsibleLineId,
                           const QString &affectedLineId, CvrContraChargeStatus status, double amount,
                           const QString &note) {
    CvrContraCharge *charge = postingCharge(record, chargeId);
    if (!charge || responsibleLineId == affectedLineId || !(amount > 0)) {
        return false;
    }
    CvrCostLine *oldResponsible = record.lineById(charge->responsibleLineId);
    CvrCostLine *oldAffected = record.lineById(charge->affectedLineId);
    CvrCostLine *newResponsible = record.lineById(responsibleLineId);
    CvrCostLine *newAffected = record.lineById(affectedLineId);
    if (!oldResponsible || !oldAffected || !newResponsible || !newAffected) {
        return false;
    }
    // The old status decides whether there is anything to reverse and the new status whether there
    // is anything to apply, so all four combinations work. Going from agreed to another status
    // only gives the money back; going the other way only applies it.
    if (charge->status == CvrContraChargeStatus::agreed) {
        const qint64 old = penceOf(charge->amount);
        postingMove(oldResponsible->contraChargeAdjustment, old);
        postingMove(oldAffected->contraChargeAdjustment, -old);
    }
    const qint64 pence = penceOf(amount);
    if (status == CvrContraChargeStatus::agreed) {
        postingMove(newResponsible->contraChargeAdjustment, -pence);
        postingMove(newAffected->contraChargeAdjustment, pence);
    }
    // Written after the reversal, which reads the old amount and status. From here on the entry
    // must describe what the lines now hold, since the next update or removal relies on it.
    charge->responsibleLineId = responsibleLineId;
    charge->affectedLineId = affectedLineId;
    charge->amount = double(pence) / 100;
    charge->status = status;
    charge->note = note.trimmed();
    return true;
}

bool agreeCvrContraCharge(CvrRecord &record, const QString &chargeId) {
    CvrContraCharge *charge = postingCharge(record, chargeId);
    // A charge already agreed is refused, because agreeing it twice would move its amount a second
    // time.
    if (!charge || charge->status == CvrContraChargeStatus::agreed) {
        return false;
    }
    CvrCostLine *responsible = record.lineById(charge->responsibleLineId);
    CvrCostLine *affected = record.lineById(charge->affectedLineId);
    if (!responsible || !affected) {
        return false;
    }
    const qint64 pence = penceOf(charge->amount);
    postingMove(responsible->contraChargeAdjustment, -pence);
    postingMove(affected->contraChargeAdjustment, pence);
    // Set together with the movement: this status is what tells later updates and removals that
    // there is money to reverse.
    charge->status = CvrContraChargeStatus::agreed;
    return true;
}

bool removeCvrContraCharge(CvrRecord &record, const QString &chargeId) {
    CvrContraCharge *charge = postingCharge(record, chargeId);
    if (!charge) {
        return false;
    }
    CvrCostLine *responsible = record.lineById(charge->responsibleLineId);
    CvrCostLine *affected = record.lineById(charge->affectedLineId);
    if (!responsible || !affected) {
        return false;
    }
    // A charge that was never agreed left the lines alone, so it is removed without any movement.
    if (charge->status == CvrContraChargeStatus::agreed) {
        const qint64 pence = penceOf(charge->amount);
        postingMove(responsible->contraChargeAdjustment, pence);
        postingMove(affected->contraChargeAdjustment, -pence);
    }
    record.contraCharges.removeIf([&](const CvrContraCharge &c) { return &c == charge; });
    return true;
}

void removeCvrLine(CvrRecord &record, const QString &lineId) {
    const CvrCostLine *line = record.lineById(lineId);
    if (!line) {
        return;
    }
    // The exclusions are taken from the line while it still exists; the pointer is not valid once
    // record.lines shrinks at the end. Manual lines add no exclusion.
    if (line->sourceManaged && line->sourceKey) {
        addToCvrSet(record.excludedSourceKeys, *line->sourceKey);
    }
    if (line->sourceManaged && line->section == CvrSection::subcontractors) {
        addToCvrSet(record.excludedProgrammeTrades, normaliseCvrTrade(line->description));
    }
    // Both logs are cleared before the line goes, so no transfer is left naming a line that does
    // not exist. Such an entry could no longer be updated or removed, as both need to find its
    // lines.
    dropTransfersOf(record, &CvrRecord::transfers, &CvrCostLine::budgetTransfer, lineId);
    dropTransfersOf(record, &CvrRecord::incomeTransfers, &CvrCostLine::incomeTransfer, lineId);
    QList<CvrContraCharge> kept;
    for (const CvrContraCharge &charge : record.contraCharges) {
        if (charge.responsibleLineId != lineId && charge.affectedLineId != lineId) {
            kept.append(charge);
            continue;
        }
        // As with transfers, only the other line is corrected, and only for agreed charges. The
        // rest are dropped without a movement.
        if (charge.status == CvrContraChargeStatus::agreed) {
            const qint64 pence = penceOf(charge.amount);
            if (charge.responsibleLineId == lineId) {
                if (CvrCostLine *affected = record.lineById(charge.affectedLineId)) {
                    postingMove(affected->contraChargeAdjustment, -pence);
                }
            } else if (CvrCostLine *responsible = record.lineById(charge.responsibleLineId)) {
                postingMove(responsible->contraChargeAdjustment, pence);
            }
        }
    }
    record.contraCharges = kept;
    record.lines.removeIf([&](const CvrCostLine &l) { return l.id == lineId; });
}

// Source lines of other sections, and manual lines, only change their description. An unknown id
// does nothing.
void renameCvrLine(CvrRecord &record, const QString &lineId, const QString &description) {
    CvrCostLine *line = record.lineById(lineId);
    if (!line) {
        return;
    }
    if (line->sourceManaged && line->section == CvrSection::subcontractors) {
        const QString tradePrefix = QStringLiteral("trade:");
        // Prefers the trade held in the source key, so "trade:roofing" gives "roofing", and
        // otherwise derives it from the description. This must come before the description is
        // overwritten, or the new name would be excluded in place of the old trade.
        const QString key = line->sourceKey && line->sourceKey->startsWith(tradePrefix)
                                ? line->sourceKey->mid(tradePrefix.size())
                                : normaliseCvrTrade(line->description);
        if (!key.isEmpty()) {
            addToCvrSet(record.excludedProgrammeTrades, key);
        }
        // Both are cleared, so the line no longer counts as source managed and a later rename or
        // removal adds no further exclusion for it.
        line->sourceManaged = false;
        line->sourceKey.reset();
    }
    line->description = description;
}

double suggestedCvrAccrual(const CvrCostLine &line, double percentComplete) {
    // Expressed in hundredths of a percent, so 45.5 becomes 4550 and 100 becomes 10000; values
    // outside 0 to 100 are clamped first. A budget of 200000 pence at 45.5 percent earns 91000,
    // and with 50000 already spent the suggestion is 410.00 pounds.
    const qint64 ratio = penceOf(std::clamp(percentComplete, 0.0, 100.0));
    const qint64 earned = penceTimesRatio(postingBudgetFloor(line), ratio);
    return double(earned - line.actualCostPence()) / 100;
}

double suggestedCvrForecastToComplete(const CvrCostLine &line) {
    // A budget of 1000 pounds with 700 spent and 400 accrued leaves -100, which is answered as 0.
    const qint64 remaining = postingBudgetFloor(line) - line.actualCostPence() - line.accruedCostPence();
    return double(remaining < 1 ? 0 : remaining) / 100;
}

} // namespace pellorin::cvr
