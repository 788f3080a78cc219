/*
 * Prepares the records of a site visit for display: it groups them by category and by owner, and
 * words their titles, due dates and statuses. ownerGroups keeps the records that isOwnerActionItem
 * accepts and files them under the name from ownerActionName. The status functions take today's
 * date from the caller, so one report can use the same day throughout. Nothing is kept between
 * calls except constant tables and patterns.
 */
#include "features/reports/domain/site_visit_notes.h"

#include "model/records/domain/record_annotations.h"
#include "features/reports/domain/site_visit_selection.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pellorin::reports::site_visit_notes {

namespace {

QString lowered(const QString &text) { return text.trimmed().toLower(); }

QString trimmedText(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

} // namespace

QList<CategoryGroup> categoryGroups(const QList<ProjectActionItem> &visitNotes) {
    // The first text of a pair is matched against the record's category, the second is the printed
    // heading. The order of this table is the order of the groups, and a record whose category is
    // not listed here appears in no group.
    static const QList<std::pair<QString, QString>> order{
        {QStringLiteral("Action"), QStringLiteral("Actions")},
        {QStringLiteral("RFI"), QStringLiteral("RFIs")},
        {QStringLiteral("Variation"), QStringLiteral("Variations")},
        {QStringLiteral("Early warning"), QStringLiteral("Potential Events")},
        {QStringLiteral("Weather"), QStringLiteral("Weather")},
        {QStringLiteral("H&S"), QStringLiteral("H&S")},
        {QStringLiteral("Site note"), QStringLiteral("Site Notes")},
    };
    QList<CategoryGroup> groups;
    for (const auto &[name, heading] : order) {
        CategoryGroup group{name, heading, {}};
        for (const ProjectActionItem &record : visitNotes) {
            if (record.category.toLower() == name.toLower() && !isAutomaticProgrammeHistory(record)) {
                group.records.append(record);
            }
        }
        // Newest records come first within a category, and the stable sort leaves records with
        // equal creation times in their incoming order.
        std::stable_sort(
            group.records.begin(), group.records.end(),
            [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
        if (!group.records.isEmpty()) {
            groups.append(group);
        }
    }
    return groups;
}

bool isOwnerActionItem(const ProjectActionItem &record) {
    static const QSet<QString> excluded{QStringLiteral("photo evidence"), QStringLiteral("project drawing"),
                                        QStringLiteral("site survey drawing"), QStringLiteral("snag drawing")};
    const QString category = lowered(record.category);
    if (isAutomaticProgrammeHistory(record) || excluded.contains(category)) {
        return false;
    }
    const bool hasOwner = !trimmedText(record.ownerName).isEmpty() || !trimmedText(record.ownerCompany).isEmpty() ||
                          !record.ownerType.trimmed().isEmpty();
    // A due date is enough by itself, even for a site note. Without one, the record needs an owner
    // and must not be a site note: a site note with an owner but no due date is left out, while an
    // RFI with the same owner is kept.
    return record.dueAt.has_value() || (hasOwner && category != QStringLiteral("site note"));
}

QString ownerActionName(const ProjectActionItem &record) {
    // The first non-blank value wins: a name of spaces, no company and the type "Contractor" give
    // "Contractor".
    for (const QString &name :
         {trimmedText(record.ownerName), trimmedText(record.ownerCompany), record.ownerType.trimmed()}) {
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QStringLiteral("Unassigned");
}

QList<OwnerGroup> ownerGroups(const QList<ProjectActionItem> &carriedNotes,
                              const QList<ProjectActionItem> &visitNotes) {
    // A record may be in both lists. Collecting the carried ids first lets the carried copy win
    // and keeps the visit copy from listing the same action twice.
    QSet<QString> carriedIds;
    for (const ProjectActionItem &record : carriedNotes) {
        carriedIds.insert(record.id);
    }
    QList<ProjectActionItem> items;
    for (const ProjectActionItem &record : carriedNotes) {
        if (isOwnerActionItem(record)) {
            items.append(record);
        }
    }
    for (const ProjectActionItem &record : visitNotes) {
        if (!carriedIds.contains(record.id) && isOwnerActionItem(record)) {
            items.append(record);
        }
    }
    // Undated records are compared as if due on 1 January 2099, which places them after records
    // due earlier than that. The result of parse is dereferenced unchecked, so this text must stay
    // a date that it accepts.
    const Instant noDueDate = *Instant::parse(QStringLiteral("2099-01-01"));
    std::stable_sort(items.begin(), items.end(), [&noDueDate](const ProjectActionItem &a, const ProjectActionItem &b) {
        const Instant dueA = a.dueAt.value_or(noDueDate);
        const Instant dueB = b.dueAt.value_or(noDueDate);
        if (dueA != dueB) {
            return dueA < dueB;
        }
        // Among equal due dates the older record comes first, the reverse of the order in
        // categoryGroups.
        return a.createdAt < b.createdAt;
    });
    QList<OwnerGroup> groups;
    for (const ProjectActionItem &record : items) {
        const QString owner = ownerActionName(record);
        // Owners are matched exactly, including letter case. Since the items are already sorted,
        // appending them one by one keeps each group in due-date order. The iterator must not be
        // used after groups.append, which can move the list's storage.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&owner](const OwnerGroup &each) { return each.owner == owner; });
        if (group == groups.end()) {
            groups.append(OwnerGroup{owner, {record}});
        } else {
            group->records.append(record);
        }
    }
    const QString unassigned = QStringLiteral("Unassigned");
    std::stable_sort(groups.begin(), groups.end(), [&unassigned](const OwnerGroup &a, const OwnerGroup &b) {
        // When just one of the two is "Unassigned", the other goes first, so that group ends up
        // last whatever its place in the alphabet. The remaining names sort without regard to
        // letter case.
        if ((a.owner == unassigned) != (b.owner == unassigned)) {
            return b.owner == unassigned;
        }
        return a.owner.toLower() < b.owner.toLower();
    });
    return groups;
}

QString shortActionNote(const ProjectActionItem &record) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QString note = trimmedText(record.details).replace(whitespace, QStringLiteral(" "));
    // Length is measured after runs of spaces and line breaks have shrunk to one space. A note of
    // 120 characters stays whole; one of 121 is cut to 117 plus three dots, which is 120 again.
    if (note.size() > 120) {
        return note.left(117) + QStringLiteral("...");
    }
    return note;
}

// The order of the checks decides the label. The finished states come before the overdue test, so
// a completed record past its due date reads "Complete", not "Overdue". A client status of "signed
// off" also takes precedence over an overdue date. Statuses without a fixed label are returned
// trimmed, in their own letter case.
QString statusLabel(const ProjectActionItem &record, const QDate &today) {
    const QString status = lowered(record.status);
    if (status.isEmpty()) {
        return QStringLiteral("Open");
    }
    if (status == QStringLiteral("complete") || status == QStringLiteral("completed") ||
        status == QStringLiteral("closed")) {
        return QStringLiteral("Complete");
    }
    if (status == QStringLiteral("no action required")) {
        return QStringLiteral("Closed");
    }
    if (status == QStringLiteral("signed off") || lowered(record.clientStatus) == QStringLiteral("signed off")) {
        return QStringLiteral("Signed off");
    }
    if (status == QStringLiteral("approved") || status == QStringLiteral("accepted")) {
        return record.status.trimmed();
    }
    if (record.isOverdue(today)) {
        return QStringLiteral("Overdue");
    }
    return record.status.trimmed();
}

StatusTone statusTone(const ProjectActionItem &record, const QDate &today) {
    static const QSet<QString> done{QStringLiteral("approved"),   QStringLiteral("accepted"),
                                    QStringLiteral("signed off"), QStringLiteral("no action required"),
                                    QStringLiteral("complete"),   QStringLiteral("completed"),
                                    QStringLiteral("closed")};
    // Done is tested before overdue, so a finished record with a past due date does not get the
    // overdue tone.
    if (done.contains(lowered(record.status)) || record.isClosed()) {
        return StatusTone::done;
    }
    return record.isOverdue(today) ? StatusTone::overdue : StatusTone::open;
}

namespace {

bool isWeather(const ProjectActionItem &record) { return record.category == QStringLiteral("Weather"); }

// The record must have a due date, since dueAt is dereferenced unchecked; both callers return
// early when it is empty.
QString dueDay(const ProjectActionItem &record) {
    return record.dueAt->calendarDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString recordDueText(const ProjectActionItem &record) {
    if (!record.dueAt) {
        return QString();
    }
    return (isWeather(record) ? QStringLiteral("Weather date ") : QStringLiteral("Due ")) + dueDay(record);
}

// Unlike recordDueText, this puts words in place of a missing date, and a line break sets the
// weather date on a line of its own.
QString actionDueLine(const ProjectActionItem &record) {
    if (!record.dueAt) {
        return isWeather(record) ? QStringLiteral("No weather date") : QStringLiteral("No due date");
    }
    return isWeather(record) ? QStringLiteral("Weather date\n") + dueDay(record)
                             : QStringLiteral("Due ") + dueDay(record);
}

QString displayTitle(const ProjectActionItem &visit) {
    // Removes the dash before a date that ends the title: "Site visit - 05.06.2026" becomes "Site
    // visit 05.06.2026". The pattern is tied to the end of the text, so the title is trimmed
    // first, and a date in the middle keeps its dash.
    static const QRegularExpression datedEnding(QStringLiteral("\\s+-\\s+(\\d{1,2}[./]\\d{1,2}[./]\\d{2,4})$"));
    QString title = visit.title.trimmed();
    return title.replace(datedEnding, QStringLiteral(" \\1"));
}

QString headerTitle(const ProjectActionItem &visit) {
    const QString date = site_visit_selection::localDay(visit.raisedAt).toString(QStringLiteral("dd/MM/yyyy"));
    // With a week number the header reads like "Week 12 - 05/06/2026"; without one it is the date
    // alone.
    if (const std::optional<int> week = site_visit_selection::weekNumber(visit)) {
        return QStringLiteral("Week %1 - ").arg(*week) + date;
    }
    return date;
}

} // namespace pellorin::reports::site_visit_notes
