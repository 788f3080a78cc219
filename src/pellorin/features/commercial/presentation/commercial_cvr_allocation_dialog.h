#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/cvr_allocation.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// What the allocation dialog works on: the variation, the CVR rows it may go to (sorted) and copies
// of its allocations.
struct CvrAllocationDialogInput {
    CommercialLine line;
    QList<commercial::CvrAllocationDestination> destinations;
    QList<CommercialCvrAllocation> allocations;
};

// Splits the variation's approved client value across CVR rows. The allocations once they pass the
// save tests (they add up to the value in pence, each with a destination and the value's direction),
// or none when cancelled.
QCoro::Task<std::optional<QList<CommercialCvrAllocation>>> showCvrAllocationDialog(QWidget *parent,
                                                                                   CvrAllocationDialogInput input);

} // namespace pellorin::commercial
