#pragma once

#include "features/cvr/presentation/cvr_page/cvr_transfer_rules.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::cvr {

// The dialogs of the live record's transfers and contra-charges. Each answers once it has closed;
// Cancel, Escape or the parent going answers none.

// "What would you like to transfer?": "review", "income", "budget" or "contra".
QCoro::Task<std::optional<QString>> showCvrTransfersMenu(QWidget *parent, qsizetype existingEntries);

// A posting dialog over `record`'s lines, starting from `form`; answers the form as it stands when
// the confirm button is pressed (the model's posting decides whether it is accepted). A picker whose
// line has gone shows no choice and keeps the stored id.
QCoro::Task<std::optional<CvrPostingForm>> showCvrPostingDialog(QWidget *parent, CvrPostingKind kind, CvrRecord record,
                                                                CvrPostingForm form, bool amending);
QCoro::Task<std::optional<CvrPostingForm>> showCvrBudgetTransferDialog(QWidget *parent, CvrRecord record,
                                                                       CvrPostingForm form, bool amending);
QCoro::Task<std::optional<CvrPostingForm>> showCvrIncomeTransferDialog(QWidget *parent, CvrRecord record,
                                                                       CvrPostingForm form, bool amending);
QCoro::Task<std::optional<CvrPostingForm>> showCvrContraChargeDialog(QWidget *parent, CvrRecord record,
                                                                     CvrPostingForm form, bool amending);

// The entry the register's "Amend transfer" chose.
struct CvrRegisterEdit {
    CvrPostingKind kind = CvrPostingKind::budget;
    QString entryId;
    bool operator==(const CvrRegisterEdit &) const = default;
};
// What the register reads and changes while it is open: the working record (null once it has
// gone) and the removal of a confirmed entry, answering whether it was removed.
struct CvrRegisterAccess {
    std::function<const CvrRecord *()> record;
    std::function<bool(CvrPostingKind kind, const QString &entryId)> remove;
};
// "Review transfers and contra-charges": deleting asks first and refreshes the open list in place;
// amending closes the register and answers the entry.
QCoro::Task<std::optional<CvrRegisterEdit>> showCvrTransferRegister(QWidget *parent, CvrRegisterAccess access);

} // namespace pellorin::cvr
