#pragma once

#include "model/labour/domain/project_labour_model.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace pellorin::labour {

// A labelled one-line input of a labour dialog: the label above a field that carries it as its
// accessible name, with the hint and "£ "-style prefix when given. A numeric field asks for a
// decimal keyboard without a sign.
QWidget *labourDialogField(QLineEdit *field, const QString &label, const QString &hint = {}, bool numeric = false,
                           const QString &prefix = {});

// The budget rates dialog of one labour type in one statement: the cost of an operative per hour
// or per day, and the hours of an operative day, with the resulting day and hour costs. Answers the
// costing to store ("Save budget rates"; the hourly rate unrounded, the client paid value kept), or
// none when cancelled or dismissed. A save with hours outside 0 (excluded) to 24 or a negative cost
// is refused in the dialog.
QCoro::Task<std::optional<LabourRoleCosting>> showBudgetRatesDialog(QWidget *parent, QString roleName,
                                                                    LabourRoleCosting costing);

} // namespace pellorin::labour
