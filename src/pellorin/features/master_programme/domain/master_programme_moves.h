#pragma once

#include <QDate>
#include <QString>

namespace pellorin::master_programme {

// The words of moving a project's start, and with it its whole programme, by whole calendar days.

// "1 day earlier", "31 days later": the number of days without its sign.
QString programmeMoveAmount(qint64 days);
// What the user confirms before a move: the amount, the new start and completion, and that every
// activity and baseline moves with them.
QString programmeMoveConfirmation(const QString &projectName, qint64 days, const QDate &newStart,
                                  const QDate &newCompletion);

} // namespace pellorin::master_programme
