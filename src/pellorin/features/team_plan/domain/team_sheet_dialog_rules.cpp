/*
 * Collects the team sheet's e-mail addresses for copying, labels, filters and sorts its people,
 * and turns the text typed into the resource dialog into a record. That last step gives back
 * either a finished person or one message for the user, so the first failed test decides what is
 * shown. The time helpers test a single time of day and split a stored range into its two ends.
 * Nothing is kept between calls, so the functions may be called in any order.
 */
#include "features/team_plan/domain/team_sheet_dialog_rules.h"

#include "model/programme/domain/team_sheet_calculations.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::team_plan {

namespace {

bool isCopyableEmail(const QString &address) {
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at > 0 && at < address.size() - 3 && address.indexOf(QLatin1Char('.'), at) >= 0;
}

QString sheetContactText(const std::optional<QString> &text) { return text.value_or(QString()); }

} // namespace

QStringList teamSheetTeamEmails(const QList<TeamSheetOperative> &people, const QList<WorkspaceMember> &members) {
    QStringList candidates;
    for (const TeamSheetOperative &person : people) {
        candidates << sheetContactText(person.contactEmail) << sheetContactText(person.agencyEmail);
    }
    for (const WorkspaceMember &member : members) {
        if (member.isActive() && team_plan::isSiteResourceMember(member)) {
            candidates << sheetContactText(member.invitedEmail);
        }
    }
    QStringList kept;
    for (const QString &candidate : candidates) {
        const QString address = candidate.trimmed().toLower();
        if (isCopyableEmail(address) && !kept.contains(address)) {
            kept << address;
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

QString teamSheetEmailsCopiedMessage(qsizetype count) {
    return QString::number(count) + QStringLiteral(" email address") + (count == 1 ? QString() : QStringLiteral("es")) +
           QStringLiteral(" copied. Paste into To, Cc or Bcc, then press Tab or Enter.");
}

QString teamSheetOperativeTypeLabel(const TeamSheetOperative &person) {
    // The manager test comes first, so a site manager gets the fixed label whatever the job
    // description holds.
    if (person.isSiteManager()) {
        return QStringLiteral("Non-login Site Manager");
    }
    if (person.isAgencyLabour()) {
        return QStringLiteral("Agency ") + person.jobDescription;
    }
    return person.jobDescription;
}

bool teamSheetOperativeMatches(const TeamSheetOperative &person, const QString &search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) {
        return true;
    }
    // A site manager is searched by the fixed label instead of the stored job description,
    // matching what teamSheetOperativeTypeLabel shows.
    const QStringList parts{person.name,
                            person.isSiteManager() ? QStringLiteral("Non-login Site Manager") : person.jobDescription,
                            person.homeLocation,
                            sheetContactText(person.contactPhone),
                            sheetContactText(person.contactEmail),
                            sheetContactText(person.agencyName),
                            sheetContactText(person.agencyContactName),
                            sheetContactText(person.agencyPhone),
                            sheetContactText(person.agencyEmail)};
    // Joining with a space lets a search run across neighbouring fields: "smith carpenter" finds a
    // Jo Smith whose job is Carpenter. An empty field in between leaves two spaces, which a search
    // with a single space does not match.
    return parts.join(QLatin1Char(' ')).toLower().contains(needle);
}

QList<TeamSheetOperative> teamSheetOperativesSorted(QList<TeamSheetOperative> people) {
    // The stable sort leaves people with equal surname keys in the order they came in.
    std::stable_sort(people.begin(), people.end(), [](const TeamSheetOperative &a, const TeamSheetOperative &b) {
        return team_plan::surnameSortKey(a.name) < team_plan::surnameSortKey(b.name);
    });
    return people;
}

std::variant<TeamSheetOperative, QString> teamSheetOperativeFromFields(const TeamSheetOperativeFields &fields,
                                                                       const QString &id) {
    const bool manager = fields.resourceType == QLatin1String("site_manager");
    const bool agency = fields.resourceType == QLatin1String("agency_labour");
    QString job = fields.job.trimmed();
    // The default is filled in before the blank test below, so a manager without a job passes it
    // while other types are turned back.
    if (manager && job.isEmpty()) {
        job = QStringLiteral("Site Manager");
    }
    if (fields.name.trimmed().isEmpty() || job.isEmpty()) {
        return QStringLiteral("Enter the resource name and job description.");
    }
    if (agency && fields.agencyName.trimmed().isEmpty()) {
        return QStringLiteral("Enter the agency company name.");
    }
    if (manager && fields.phone.trimmed().isEmpty()) {
        return QStringLiteral("Enter the Site Manager phone number.");
    }
    const QString email = fields.email.trimmed().toLower();
    // Only managers must have an address; for other types the e-mail is stored as typed, trimmed
    // and lower-cased, and may be blank.
    if (manager && (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))) {
        return QStringLiteral("Enter a valid Site Manager email address.");
    }
    TeamSheetOperative person;
    person.id = id;
    person.name = fields.name.trimmed();
    person.jobDescription = job;
    person.homeLocation = fields.location.trimmed();
    person.resourceType = fields.resourceType;
    person.contactPhone = fields.phone.trimmed();
    person.contactEmail = email;
    // Agency text typed before the type was changed stays out of the record, because these fields
    // are copied for agency labour alone.
    if (agency) {
        person.agencyName = fields.agencyName.trimmed();
        person.agencyContactName = fields.agencyContact.trimmed();
        person.agencyPhone = fields.agencyPhone.trimmed();
        person.agencyEmail = fields.agencyEmail.trimmed().toLower();
    }
    return person;
}

bool isTeamSheetTime(const QString &text) {
    // Both hour digits are required: "09:30" matches, "9:30" and "24:00" do not. The pattern is
    // static, so it is built once and reused.
    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return time.match(text.trimmed()).hasMatch();
}

QPair<QString, QString> teamSheetHoursParts(const QString &hours, const QString &start, const QString &finish) {
    const QStringList parts = hours.split(QLatin1Char('-'));
    // "08:00 - 16:30" gives "08:00" and "16:30"; an empty text splits into one part and takes the
    // fallbacks. The parts are not tested as times, so "-" gives two empty texts.
    if (parts.size() != 2) {
        return {start, finish};
    }
    return {parts.at(0).trimmed(), parts.at(1).trimmed()};
}

} // namespace pellorin::team_plan
