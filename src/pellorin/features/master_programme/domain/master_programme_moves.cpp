/*
 * Builds the wording for moving a project by whole days. The sign of the day count picks "earlier"
 * or "later", and the confirmation embeds that phrase.
 */
#include "features/master_programme/domain/master_programme_moves.h"

#include <QLocale>

namespace pellorin::master_programme {

QString programmeMoveAmount(qint64 days) {
    // The sign is dropped because the last word carries it: -1 gives "1 day earlier", 31 gives "31
    // days later" and 0 gives "0 days later".
    const qint64 count = days < 0 ? -days : days;
    return QString::number(count) + (count == 1 ? QStringLiteral(" day ") : QStringLiteral(" days ")) +
           (days < 0 ? QStringLiteral("earlier") : QStringLiteral("later"));
}

QString programmeMoveConfirmation(const QString &projectName, qint64 days, const QDate &newStart,
                                  const QDate &newCompletion) {
    // Formatted with the C locale, so month names stay English whatever the system language.
    const QString format = QStringLiteral("dd MMM yyyy");
    return projectName + QStringLiteral(" will move by ") + programmeMoveAmount(days) + QStringLiteral(".\n\nStart: ") +
           QLocale::c().toString(newStart, format) + QStringLiteral("\nCompletion: ") +
           QLocale::c().toString(newCompletion, format) +
           QStringLiteral("\n\nEvery programme activity and baseline date will move by the same amount.");
}

} // namespace pellorin::master_programme
