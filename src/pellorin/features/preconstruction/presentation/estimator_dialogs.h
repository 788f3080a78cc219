#pragma once

#include "core/session/access_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::preconstruction {

// What "Assign lead estimator" closed with: the chosen estimator's index, or the Team Access page.
struct EstimatorChoice {
    std::optional<qsizetype> chosen;
    bool openTeamAccess = false;
};
QCoro::Task<EstimatorChoice> showAssignEstimatorDialog(QWidget *parent, QString tenderName,
                                                       QList<WorkspaceMember> estimators, qsizetype preselected);

// "No estimator is available": true when the user asked for Team Access.
QCoro::Task<bool> showNoEstimatorDialog(QWidget *parent);

} // namespace pellorin::preconstruction
