#pragma once

#include "model/commercial/domain/procurement_cvr.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::procurement {

// "Add procurement package": the trimmed name typed, or none when cancelled. A blank name cannot be
// submitted.
QCoro::Task<std::optional<QString>> showAddProcurementPackageDialog(QWidget *parent);

// "Hidden procurement packages": one line per hidden trade key with a "Restore" button. `restore`
// restores one key and answers the keys still hidden; the dialog closes when none is left.
QCoro::Task<> showHiddenProcurementPackagesDialog(QWidget *parent, QStringList hiddenKeys,
                                                  std::function<QStringList(const QString &key)> restore);

// "Select CVR destination" for a row whose order is being placed: the chosen line or create tile,
// or none when cancelled.
QCoro::Task<std::optional<ProcurementCvrDestination>>
showProcurementCvrDestinationDialog(QWidget *parent, StoredCommercialDocument document, ProcurementScheduleRow row);

} // namespace pellorin::procurement
