/*
 * Creates site meeting reports, site visits and progress report drafts as records, and works out
 * which notes, photos and earlier items belong to a report. Nothing is stored here: the functions
 * take the record list and the current instant and return new values. A report's week is not a
 * field but is read back out of its text, so the titles built here also drive ordering and
 * headings. Notes are tied to a report by a tag holding one of its ids, while a meeting report's
 * photos are listed by id in a journal entry.
 */
#include "model/records/domain/site_reports.h"

#include "model/records/domain/programme_snapshots.h"

#include "core/values/date_forms.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_notes.h"

#include <QCborArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::site {

namespace {

// Returns the pattern's first capture group at its first match, so every pattern passed in needs a
// group of digits. Missing or blank text, no match, and a number too large for 64 bits all give
// none.
std::optional<qint64> firstNumber(const QRegularExpression &pattern, const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The ids a report is known by: its own, and the creation id it was inserted under.
QStringList reportIds(const ProjectActionItem &report) {
    return QStringList{report.id} + records::creationIdsOf(report);
}

// True for a link to any report, unlike isLinkedToReport, which asks about one. The prefix must
// stay in step with siteReportTag. The plain "site-report" tag that new reports carry has no colon
// and does not match.
bool hasReportLinkTag(const ProjectActionItem &record) {
    return std::any_of(record.tags.cbegin(), record.tags.cend(),
                       [](const QString &tag) { return tag.startsWith(QLatin1String("site-report:")); });
}

// The date must be valid, because the parsed result is dereferenced directly.
Instant dateOnly(const QDate &date) { return *Instant::parse(date.toString(Qt::ISODate)); }

// The typed name wins, then the site manager, then the project manager. Only the typed name is
// trimmed and tested for blanks; a project name that is set is used as it stands.
QString siteReportAuthor(const Project &project, const QString &typed) {
    if (!typed.trimmed().isEmpty()) {
        return typed.trimmed();
    }
    if (project.siteManagerName) {
        return *project.siteManagerName;
    }
    if (project.projectManagerName) {
        return *project.projectManagerName;
    }
    return QStringLiteral("Site Manager");
}

QString siteReportClient(const Project &project, const QString &typed) {
    if (!typed.trimmed().isEmpty()) {
        return typed.trimmed();
    }
    return records::fallbackText(project.clientName, QStringLiteral("Client"));
}

QCborMap photoSnapshot(const Instant &now, const QStringList &photoIds) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("site-report-photo-snapshot"));
    entry.insert(QStringLiteral("captured_at"), now.toIsoUtc());
    entry.insert(QStringLiteral("photo_record_ids"), QCborArray::fromStringList(photoIds));
    return entry;
}

// The fields a meeting report and a site visit share.
ProjectActionItem siteReportBase(const Project &project, const QList<ProjectActionItem> &records, const Instant &now) {
    ProjectActionItem report;
    report.id = newSiteReportId(now);
    report.projectId = project.id;
    report.workspaceId = project.workspaceId;
    report.reference = records::nextSiteReference(records, QStringLiteral("Site note"));
    report.category = QStringLiteral("Site meeting report");
    report.ownerType = QStringLiteral("Contractor");
    report.status = QStringLiteral("Open");
    report.priority = QStringLiteral("Green");
    report.riskAllocation = QStringLiteral("No immediate risk");
    report.delayDaysClaimed = 0;
    report.delayDaysAgreed = 0;
    report.costImpact = QCborValue(qint64(0));
    report.requiresClientResponse = false;
    report.clientStatus = QStringLiteral("Pending");
    report.tags = {QStringLiteral("mobile"), QStringLiteral("site-report")};
    report.createdAt = now;
    report.updatedAt = now;
    return report;
}

// Joins the chosen day to the time of day of `now`, so a programme snapshot linked to a back-dated
// report carries a full date and time.
QDateTime visitDateTime(const QDate &date, const Instant &now) {
    return records::dateWithCurrentTime(date, now).toDateTime().toLocalTime();
}

} // namespace

// Leading zeros are dropped and the space is optional: "Week 07" and "week7" both give 7, and
// "Week 0" gives 0. The number must end at a word boundary, so "Week 7a" gives none.
std::optional<qint64> weekNumberFromText(const std::optional<QString> &text) {
    static const QRegularExpression pattern(QStringLiteral("\\bweek\\s*0*(\\d+)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return firstNumber(pattern, text);
}

std::optional<qint64> siteNoteNumberFromText(const std::optional<QString> &text) {
    static const QRegularExpression pattern(QStringLiteral("\\bSN-0*(\\d+)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return firstNumber(pattern, text);
}

// The first source that yields a number wins: title, details, then reference. The last resort
// takes the site note number as the week, so a report with the reference "SN-012" and no week in
// its text counts as week 12.
std::optional<qint64> siteReportWeekNumber(const ProjectActionItem &report) {
    if (auto week = weekNumberFromText(report.title)) {
        return week;
    }
    if (auto week = weekNumberFromText(report.details)) {
        return week;
    }
    if (auto week = weekNumberFromText(report.reference)) {
        return week;
    }
    return siteNoteNumberFromText(report.reference);
}

// A negative result puts `a` first. Higher weeks lead, reports with a week come before those
// without, and then the later raised day and the later creation time decide. The week outranks the
// date: Week 12 raised in March stands ahead of Week 11 raised in April.
int compareSiteReports(const ProjectActionItem &a, const ProjectActionItem &b) {
    const std::optional<qint64> weekA = siteReportWeekNumber(a);
    const std::optional<qint64> weekB = siteReportWeekNumber(b);
    if (weekA && weekB && *weekA != *weekB) {
        return *weekA > *weekB ? -1 : 1;
    }
    if (weekA.has_value() != weekB.has_value()) {
        return weekA ? -1 : 1;
    }
    const QDate dayA = a.raisedAt.calendarDate();
    const QDate dayB = b.raisedAt.calendarDate();
    if (dayA != dayB) {
        return dayA > dayB ? -1 : 1;
    }
    if (a.createdAt != b.createdAt) {
        return a.createdAt > b.createdAt ? -1 : 1;
    }
    return 0;
}

QList<ProjectActionItem> orderedSiteReports(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> reports;
    for (const ProjectActionItem &record : records) {
        if (records::isSiteReportItem(record)) {
            reports.append(record);
        }
    }
    // The stable sort keeps reports that compare equal in the order of the input, so the list does
    // not shuffle between calls.
    std::stable_sort(reports.begin(), reports.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return compareSiteReports(a, b) < 0;
    });
    return reports;
}

QString siteReportTag(const QString &reportId) { return QStringLiteral("site-report:") + reportId; }

// Tags are compared whole and case-sensitively. Checking every id of the report keeps notes
// attached that were tagged with its creation id before it had its present one.
bool isLinkedToReport(const ProjectActionItem &record, const ProjectActionItem &report) {
    const QStringList ids = reportIds(report);
    return std::any_of(ids.cbegin(), ids.cend(),
                       [&](const QString &id) { return record.tags.contains(siteReportTag(id)); });
}

// Oldest first, the reverse of the report list, so the notes read in the order they were made.
QList<ProjectActionItem> siteReportItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report) {
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records) {
        if (isLinkedToReport(record, report) && !isAutomaticProgrammeHistory(record)) {
            items.append(record);
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; });
    return items;
}

QString siteReportHeading(const ProjectActionItem &report) {
    const std::optional<qint64> week = siteReportWeekNumber(report);
    return week ? QStringLiteral("Week ") + QString::number(*week) : report.title;
}

// With a week, the heading already shows it, so the prefix is cut from the title: "Week 7 -
// Progress meeting - 04/03/2026" leaves "Progress meeting - 04/03/2026". If the week came from the
// details or the reference, the title has no such prefix and is returned whole. Without a week the
// heading is the title, so this line gives the raised date.
QString siteReportSubline(const ProjectActionItem &report) {
    if (siteReportWeekNumber(report)) {
        static const QRegularExpression weekPart(QStringLiteral("^week\\s+\\d+\\s*-\\s*"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QString title = report.title;
        return title.remove(weekPart);
    }
    return formatDateDotted(report.raisedAt.calendarDate());
}

QString noteCountText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"));
}

// The status text is checked as well as isClosed(), so a record marked "Approved" or "Signed off"
// counts as resolved. Case and surrounding spaces do not matter, but the wording must match an
// entry in full.
bool isResolvedForCarryForward(const ProjectActionItem &record) {
    if (record.isClosed()) {
        return true;
    }
    static const QStringList resolved{QStringLiteral("approved"),   QStringLiteral("accepted"),
                                      QStringLiteral("signed off"), QStringLiteral("signed-off"),
                                      QStringLiteral("complete"),   QStringLiteral("completed"),
                                      QStringLiteral("closed"),     QStringLiteral("no action required")};
    return resolved.contains(record.status.trimmed().toLower());
}

// Gathers the items a meeting inherits from earlier records, leaving out the report itself, its
// own notes, other reports and photo logs. They are ordered by due date, with the creation time
// standing in where there is none.
QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &report) {
    static const QStringList carried{QStringLiteral("action"),        QStringLiteral("rfi"),
                                     QStringLiteral("variation"),     QStringLiteral("potential event"),
                                     QStringLiteral("early warning"), QStringLiteral("h&s")};
    const QDate meetingDay = report.raisedAt.calendarDate();
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : records) {
        if (record.id == report.id || isLinkedToReport(record, report) || records::isSiteReportItem(record) ||
            records::isPhotoLogItem(record)) {
            continue;
        }
        // A resolved item drops out only if its last update came before the report was created.
        // One resolved afterwards stays, so an older report still lists what was open at its
        // meeting. Any later edit to a resolved item also moves updatedAt and brings it back into
        // that list.
        if (isResolvedForCarryForward(record) && record.updatedAt < report.createdAt) {
            continue;
        }
        // The comparison is by calendar day, so an item raised later on the meeting day itself
        // still counts.
        if (!carried.contains(record.category.toLower()) || record.raisedAt.calendarDate() > meetingDay) {
            continue;
        }
        items.append(record);
    }
    std::stable_sort(items.begin(), items.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return a.dueAt.value_or(a.createdAt) < b.dueAt.value_or(b.createdAt);
    });
    return items;
}

// Strictly earlier by raisedAt. Reports made here carry a date without a time, so two on the same
// day are not each other's predecessor. None when the report is the first.
std::optional<Instant> previousSiteReportDate(const QList<ProjectActionItem> &records,
                                              const ProjectActionItem &report) {
    std::optional<Instant> latest;
    for (const ProjectActionItem &record : records) {
        if (records::isSiteReportItem(record) && record.id != report.id && record.raisedAt < report.raisedAt &&
            (!latest || record.raisedAt > *latest)) {
            latest = record.raisedAt;
        }
    }
    return latest;
}

QString carriedForwardLine(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" carried-forward item") : QStringLiteral(" carried-forward items")) +
           QStringLiteral(" for this meeting.");
}

// The field normally holds just the number, so "Week " is put in front to suit the shared parser:
// "7" gives 7, while blank text or "seven" gives none.
std::optional<qint64> setupWeekNumber(const SiteReportSetup &setup) {
    return weekNumberFromText(QStringLiteral("Week ") + setup.weekText.trimmed());
}

// The "Week N" part must keep this form, because siteReportWeekNumber reads the title first and
// siteReportSubline strips it. Week 7 without notes on 4 March 2026 gives "Week 7 - Progress
// meeting - 04/03/2026"; without a week the first part is left out.
QString siteReportTitle(const SiteReportSetup &setup) {
    QStringList parts;
    const QString week = setup.weekText.trimmed();
    if (!week.isEmpty()) {
        parts.append(QStringLiteral("Week ") + week);
    }
    const QString summary = setup.notes.trimmed();
    parts.append(summary.isEmpty() ? QStringLiteral("Progress meeting") : summary);
    parts.append(formatDateNumericFull(setup.reportDate));
    return parts.join(QStringLiteral(" - "));
}

// Picks the day's photos that no earlier report of that day could have taken. With reports created
// at 09:00 and 13:00 and `now` at 15:00, the cut-off is 13:00: a photo from 12:50 is left out and
// one from 14:00 is included. Ids keep the order of `records`.
QStringList meetingPhotoIds(const QList<ProjectActionItem> &records, const QDate &reportDate, const Instant &now) {
    std::optional<Instant> cutOff;
    // The cut-off has to be known before any photo is judged, so it takes a full pass of its own.
    // Only reports created strictly before `now` count, which keeps a report being created at
    // `now` from cutting off its own photos.
    for (const ProjectActionItem &record : records) {
        if (records::isSiteReportItem(record) && record.raisedAt.calendarDate() == reportDate &&
            record.createdAt < now && (!cutOff || record.createdAt > *cutOff)) {
            cutOff = record.createdAt;
        }
    }
    QStringList ids;
    for (const ProjectActionItem &record : records) {
        if (!records::isPhotoLogItem(record) || hasReportLinkTag(record)) {
            continue;
        }
        // Either date is enough, so a photo uploaded on the report day but raised under another
        // day is still found.
        const bool thatDay =
            record.raisedAt.calendarDate() == reportDate || record.createdAt.calendarDate() == reportDate;
        if (thatDay && record.createdAt <= now && (!cutOff || record.createdAt > *cutOff)) {
            ids.append(record.id);
        }
    }
    return ids;
}

// Unique only as far as `now` is: two reports built with the same instant get the same id.
QString newSiteReportId(const Instant &now) {
    return QStringLiteral("mobile-site-report-") + QString::number(now.utcMicroseconds());
}

ProjectActionItem siteMeetingReportRecord(const Project &project, const QList<ProjectActionItem> &records,
                                          const SiteReportSetup &setup, const Instant &now,
                                          const ProgrammeSnapshotEntry &snapshot) {
    ProjectActionItem report = siteReportBase(project, records, now);
    const QString summary = setup.notes.trimmed();
    const QString author = siteReportAuthor(project, setup.author);
    report.source = QStringLiteral("Mobile site meeting report");
    report.title = siteReportTitle(setup);
    report.details = summary.isEmpty() ? QStringLiteral("Progress meeting") : summary;
    report.ownerName = author;
    report.raisedBy = author;
    report.ownerCompany = siteReportClient(project, setup.client);
    report.raisedAt = dateOnly(setup.reportDate);
    if (snapshot) {
        // The entry is linked to report.id, which siteReportBase has already set. The result is
        // dereferenced directly, so a snapshot that is present must yield an entry.
        report.clientJournal.append(*linkedProgrammeSnapshotEntry(
            snapshot, report.id, visitDateTime(setup.reportDate, now), setupWeekNumber(setup)));
    }
    // Added even when no photo qualifies; the entry then holds an empty list.
    report.clientJournal.append(photoSnapshot(now, meetingPhotoIds(records, setup.reportDate, now)));
    return report;
}

QString siteVisitTitle(const QString &name, const QDate &visitDate) {
    return name.trimmed() + QStringLiteral(" - Site visit - ") + formatDateNumericFull(visitDate);
}

// Unlike a meeting report, a visit takes its author and client from the project alone, and its
// week is read from the typed name.
ProjectActionItem siteVisitRecord(const Project &project, const QList<ProjectActionItem> &records, const QString &name,
                                  const QDate &visitDate, const Instant &now, const ProgrammeSnapshotEntry &snapshot) {
    ProjectActionItem visit = siteReportBase(project, records, now);
    const QString author = siteReportAuthor(project, QString());
    visit.source = QStringLiteral("Mobile Photo Log site visit");
    visit.title = siteVisitTitle(name, visitDate);
    visit.details = QStringLiteral("Site visit ready for notes.");
    visit.ownerName = author;
    visit.raisedBy = author;
    visit.ownerCompany = siteReportClient(project, QString());
    visit.raisedAt = dateOnly(visitDate);
    if (snapshot) {
        visit.clientJournal.append(
            *linkedProgrammeSnapshotEntry(snapshot, visit.id, visitDateTime(visitDate, now), weekNumberFromText(name)));
    }
    // A visit starts with no photos, so the snapshot is deliberately empty instead of collecting
    // the day's photos as a meeting report does.
    visit.clientJournal.append(photoSnapshot(now, {}));
    return visit;
}

// One above the highest week found in the titles of reports and photo logs; gaps are not filled,
// so weeks 7 and 9 suggest "Week 10". Only titles are read, so a week taken from details or a site
// note number has no effect. With no week anywhere the answer is "Week 1".
QString suggestedVisitName(const QList<ProjectActionItem> &records) {
    qint64 highest = 0;
    for (const ProjectActionItem &record : records) {
        if (records::isSiteReportItem(record) || records::isPhotoLogItem(record)) {
            highest = std::max(highest, weekNumberFromText(record.title).value_or(0));
        }
    }
    return QStringLiteral("Week ") + QString::number(highest + 1);
}

// Built apart from siteReportBase: a draft has its own id prefix and category, takes no site
// reference or tags, and keeps the full time in raisedAt. It also gets no photo snapshot.
ProjectActionItem progressReportDraft(const Project &project, const QList<ProjectActionItem> &records,
                                      const Instant &now) {
    ProjectActionItem draft;
    draft.id = QStringLiteral("progress-draft-") + QString::number(now.utcMicroseconds());
    draft.projectId = project.id;
    draft.workspaceId = project.workspaceId;
    draft.title = QStringLiteral("Progress Report");
    draft.category = QStringLiteral("Progress report draft");
    draft.status = QStringLiteral("Draft");
    draft.priority = QStringLiteral("Green");
    draft.riskAllocation = QStringLiteral("No immediate risk");
    draft.ownerType = QStringLiteral("Contractor");
    draft.source = QStringLiteral("Mobile progress report draft");
    draft.details = QStringLiteral("Progress report from available project records.");
    draft.raisedBy = siteLead(project).value_or(QString());
    draft.raisedAt = now;
    draft.createdAt = now;
    draft.updatedAt = now;
    draft.costImpact = QCborValue(qint64(0));
    draft.clientStatus = QStringLiteral("Pending");
    const QDateTime today = now.toUtc().toLocalTime();
    // The draft finds its own programme snapshot among the records, where the other two builders
    // are handed one. When none is found the journal stays empty.
    if (const std::optional<QCborMap> snapshot = linkedProgrammeSnapshotEntry(
            programmeSnapshotSourceForDraftReport(records, today, draft.id, std::nullopt))) {
        draft.clientJournal.append(*snapshot);
    }
    return draft;
}

} // namespace pellorin::site
