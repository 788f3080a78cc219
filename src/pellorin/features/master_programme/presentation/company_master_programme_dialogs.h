#pragma once

#include "model/projects/domain/project_status.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::master_programme {

// The master programme's own small dialogs. Each is modal and answers nothing (or false) when it is
// closed without a choice.

// "Change project status": one entry per status, the current one checked.
QCoro::Task<std::optional<ProjectStatus>> chooseMasterProgrammeStatus(QWidget *context, ProjectStatus current);
// A yes/no question with "Cancel" and the confirming button; `danger` draws it in the danger colour.
QCoro::Task<bool> confirmMasterProgrammeEdit(QWidget *context, QString title, QString text, QString confirmLabel,
                                             bool danger = false);
// "Add resource column": the trimmed name typed, none when cancelled. A blank name keeps it open.
QCoro::Task<std::optional<QString>> askResourceColumnName(QWidget *context);

} // namespace pellorin::master_programme
