#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace pellorin::cvr {

// What a line history reads and changes while it is open: the working line (null once it has
// gone), the working record, the statement's approved variations, the line's automatic accrual, and
// the page's change notice after each edit.
struct CvrHistoryAccess {
    std::function<CvrCostLine *()> line;
    std::function<const CvrRecord *()> record;
    std::function<QList<CvrApprovedVariationSource>()> approvedSources;
    std::function<void(const QString &lineId)> refreshSuggestedAccrual;
    std::function<void()> changed;
};

enum class CvrLineHistory { clientVariations, budgetAdjustments, costs };

// The three histories of a line. Each lists its entries newest first with an add form; additions
// and deletions go into the line at once and the list refreshes in place. Each completes when
// "Done", Escape or the parent closes it.
QCoro::Task<> showCvrClientVariationHistory(QWidget *parent, CvrHistoryAccess access);
QCoro::Task<> showCvrApprovedChangeHistory(QWidget *parent, CvrHistoryAccess access);
// Also edits the line's accrual and forecast remaining; entry changes never rewrite those fields.
QCoro::Task<> showCvrCostHistory(QWidget *parent, CvrHistoryAccess access);
QCoro::Task<> showCvrLineHistory(QWidget *parent, CvrLineHistory which, CvrHistoryAccess access);

} // namespace pellorin::cvr
