#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace pellorin::team_plan {

// The rules of the team sheet's dialogs, apart from their widgets. Pure functions.

// The addresses "Copy all team emails" copies: the contact and agency e-mails of the sheet's people
// and the invited e-mail of every active staff member who is a site resource; trimmed, lower-cased,
// once each, sorted. An address counts when its first "@" has a character before it and at least
// three after it, and a "." follows the "@".
QStringList teamSheetTeamEmails(const QList<TeamSheetOperative> &people, const QList<WorkspaceMember> &members);
// What the copy says: the count with "email address" or "email addresses".
QString teamSheetEmailsCopiedMessage(qsizetype count);

// The type line of a person: "Non-login Site Manager", "Agency " + trade, or the trade.
QString teamSheetOperativeTypeLabel(const TeamSheetOperative &person);
// Whether the person matches the search text (trimmed, without regard to case) in any of their
// name, type, location, phone, e-mail or agency details. An empty search matches everyone.
bool teamSheetOperativeMatches(const TeamSheetOperative &person, const QString &search);
// The people sorted by surname, the order the list shows and saves.
QList<TeamSheetOperative> teamSheetOperativesSorted(QList<TeamSheetOperative> people);

// The values typed into the site resource dialog.
struct TeamSheetOperativeFields {
    QString resourceType = QStringLiteral("site_operative");
    QString name;
    QString job;
    QString location;
    QString phone;
    QString email;
    QString agencyName;
    QString agencyContact;
    QString agencyPhone;
    QString agencyEmail;
};
// The person the dialog saves with `id`, or the first message of what is missing: a name and job
// (a site manager's blank job reads "Site Manager"), an agency's name, a site manager's phone and
// e-mail. Agency details are kept for agency labour only.
std::variant<TeamSheetOperative, QString> teamSheetOperativeFromFields(const TeamSheetOperativeFields &fields,
                                                                       const QString &id);

// A 24-hour time "HH:mm" from 00:00 to 23:59, spaces around it allowed.
bool isTeamSheetTime(const QString &text);
// The two times of a stored "start-finish" text, trimmed; the fallbacks unless it has exactly one "-".
QPair<QString, QString> teamSheetHoursParts(const QString &hours, const QString &start, const QString &finish);

} // namespace pellorin::team_plan
