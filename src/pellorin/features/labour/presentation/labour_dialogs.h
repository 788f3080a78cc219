#pragma once

#include "features/labour/domain/labour_operations_plan.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::labour {

// What the labour type dialog answers when its "Delete" was pressed.
inline const QString labourDeleteMarker = QStringLiteral("__delete__");

// The labour type dialog titled `title`: one "Labour / trade type" field holding `name`. Answers the
// field's text trimmed ("Save" or Enter, blank included), labourDeleteMarker for "Delete" (offered
// only with `offerDelete`), or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showLabourTypeDialog(QWidget *parent, QString title, QString name,
                                                         bool offerDelete);

// "Delete labour type?" for the named type: true only for "Delete labour type".
QCoro::Task<bool> showDeleteLabourTypeDialog(QWidget *parent, QString roleName);

struct LabourWeekDialogRequest {
    QString roleName;
    QDate week;
    LabourWeekPlan start; // the quantity and days the dialog opens with
    bool extension = false;
};

// The week dialog: the number of operatives (anything but a whole number reads 0) and the working
// days, with a summary that follows every change. Answers what "Save week" saved (quantity as
// read, days as chosen, the role id left for the caller), or none when cancelled or dismissed.
QCoro::Task<std::optional<LabourWeekEdit>> showLabourWeekDialog(QWidget *parent, LabourWeekDialogRequest request);

} // namespace pellorin::labour
