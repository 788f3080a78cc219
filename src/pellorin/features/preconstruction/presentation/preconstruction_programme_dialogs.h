#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/programme_row_actions.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The master programme's dialogs. Each answers the values entered when confirmed, none when
// cancelled or closed; the checks are the caller's.
namespace pellorin::preconstruction {

QCoro::Task<std::optional<AddTenderEntry>> showAddTenderDialog(QWidget *parent, AddTenderEntry initial);

QCoro::Task<std::optional<EditProgrammeEntry>> showEditProgrammeDialog(QWidget *parent, PreconstructionProgrammeRow row,
                                                                       QList<WorkspaceMember> estimators,
                                                                       EditProgrammeEntry initial);

struct ArchiveTenderEntry {
    QString outcome; // "lost" or "withdrawn"
    QString note;
};
QCoro::Task<std::optional<ArchiveTenderEntry>> showArchiveTenderDialog(QWidget *parent,
                                                                       PreconstructionProgrammeRow row);

} // namespace pellorin::preconstruction
