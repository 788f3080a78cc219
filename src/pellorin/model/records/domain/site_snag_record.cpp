/*
 * Reads and writes the details that a snag's own columns have no place for, groups snags into
 * lists, and rebuilds a whole snag record from what the editor holds. The details travel as a
 * "snag-meta" journal entry: snagMetaFor reads the last one and MobileSnagMeta::toJson writes it
 * back under the same keys, so a key changed on one side must change on the other. Lists have no
 * record of their own; mobileSnagListGroups derives them from title and date.
 * mobileSnagRecordForSave ties the parts together and appends the fresh meta entry last, which is
 * where the next read looks for it.
 */
#include "model/records/domain/site_snag_record.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "core/values/json_value_text.h"
#include "core/values/lowered_text.h"
#include "core/values/row_reader.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/snag_meta.h"

#include <QCborArray>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace pellorin::records {
namespace {

// Shared by the reader and the writer. Entries already in a journal carry this text, so a new
// value here would leave their details unread.
const QString siteSnagMetaType = QStringLiteral("snag-meta");

bool snagTextBlank(const std::optional<QString> &value) { return !value || value->trimmed().isEmpty(); }

// Letter case and outer spaces do not matter, so " Completed " counts. "completed" must stay among
// the accepted words, because mobileSnagRecordForSave writes "Completed" on a closed snag.
bool isContractorClosedStatus(const QString &status) {
    const QString lowered = status.trimmed().toLower();
    return lowered == QLatin1String("closed") || lowered == QLatin1String("complete") ||
           lowered == QLatin1String("completed") || lowered == QLatin1String("no action required");
}

} // namespace

// Integers and doubles are tested first because CBOR keeps them as separate types; a coordinate
// such as 0 may arrive as either. Other values go through their text, so " 12.5 " gives 12.5,
// while "abc" gives none.
std::optional<double> doubleOrNull(const QCborValue &value) {
    if (value.isInteger()) {
        return double(value.toInteger());
    }
    if (value.isDouble()) {
        return value.toDouble();
    }
    bool ok = false;
    const double number = jsonValueText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// A record without a meta entry gives a meta with nothing set, not an error. Callers then fall
// back on the record itself, as snagListTitle does with the source and snagListDate with the
// raised day.
MobileSnagMeta snagMetaFor(const ProjectActionItem &record) {
    MobileSnagMeta meta;
    const std::optional<QCborMap> entry = lastJournalEntry(record, siteSnagMetaType);
    if (!entry) {
        return meta;
    }
    meta.listTitle = rows::textForm(entry->value(QStringLiteral("list_title")));
    meta.listType = rows::textForm(entry->value(QStringLiteral("list_type")));
    meta.listDate = siteDateFromValue(entry->value(QStringLiteral("list_date")));
    meta.drawingId = rows::textForm(entry->value(QStringLiteral("drawing_id")));
    meta.drawingTitle = rows::textForm(entry->value(QStringLiteral("drawing_title")));
    const std::optional<double> x = doubleOrNull(entry->value(QStringLiteral("location_x")));
    const std::optional<double> y = doubleOrNull(entry->value(QStringLiteral("location_y")));
    // A pin needs both coordinates. With x = 0.4 and no readable y the location stays unset,
    // rather than placing the pin on an edge with a made-up zero.
    if (x && y) {
        meta.location = QPointF(*x, *y);
    }
    meta.planImage = rows::textForm(entry->value(QStringLiteral("plan_image")));
    meta.planMarker =
        offsetFromXY(entry->value(QStringLiteral("plan_marker_x")), entry->value(QStringLiteral("plan_marker_y")));
    meta.sketchImage = journalEntryText(*entry, QStringLiteral("sketch_image"));
    // Anything but an array counts as no photos. Blank entries are dropped, because a non-empty
    // list is what makes a snag eligible for sign-off or closing; the photos kept are stored
    // untrimmed.
    const QCborValue photos = entry->value(QStringLiteral("completion_photos"));
    if (photos.isArray()) {
        for (const QCborValue &photo : photos.toArray()) {
            const QString photoText = jsonValueText(photo);
            if (!photoText.trimmed().isEmpty()) {
                meta.completionPhotos.append(photoText);
            }
        }
    }
    meta.completionComment = journalEntryText(*entry, QStringLiteral("completion_comment"));
    return meta;
}

QCborMap MobileSnagMeta::toJson() const {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), siteSnagMetaType);
    // Blank texts leave their key out, so they read back as unset. The blank test trims, but the
    // value is written with its spaces intact.
    const auto putText = [&entry](const QString &key, const std::optional<QString> &value) {
        if (!snagTextBlank(value)) {
            entry.insert(key, *value);
        }
    };
    const auto putPoint = [&entry](const QString &xKey, const QString &yKey, const std::optional<QPointF> &point) {
        if (point) {
            entry.insert(xKey, point->x());
            entry.insert(yKey, point->y());
        }
    };
    putText(QStringLiteral("list_title"), listTitle);
    putText(QStringLiteral("list_type"), listType);
    if (listDate) {
        entry.insert(QStringLiteral("list_date"), listDate->toString(QStringLiteral("yyyy-MM-dd")));
    }
    putText(QStringLiteral("drawing_id"), drawingId);
    putText(QStringLiteral("drawing_title"), drawingTitle);
    putPoint(QStringLiteral("location_x"), QStringLiteral("location_y"), location);
    putText(QStringLiteral("plan_image"), planImage);
    putPoint(QStringLiteral("plan_marker_x"), QStringLiteral("plan_marker_y"), planMarker);
    // Tested for empty rather than blank, unlike the texts above.
    if (sketchImage && !sketchImage->isEmpty()) {
        entry.insert(QStringLiteral("sketch_image"), *sketchImage);
    }
    // Written even when the list is empty, so the entry itself states that there are no completion
    // photos.
    entry.insert(QStringLiteral("completion_photos"), QCborArray::fromStringList(completionPhotos));
    putText(QStringLiteral("completion_comment"), completionComment);
    return entry;
}

QCborMap snagCompletionEntry(const QString &comment, bool hasCompletionPhotos,
                             const std::optional<QString> &siteManagerName,
                             const std::optional<QString> &projectManagerName, const QString &ownerText,
                             const QDateTime &savedAt) {
    // The first usable name wins: site manager, project manager, owner text, then this default.
    // With a site manager of "TBC", no project manager and the owner text " Joiner ", the
    // responder is "Joiner".
    QString responder = QStringLiteral("Site team");
    if (const std::optional<QString> siteManager = externalProjectTeamNullable(siteManagerName)) {
        responder = *siteManager;
    } else if (const std::optional<QString> manager = externalProjectTeamNullable(projectManagerName)) {
        responder = *manager;
    } else if (!ownerText.trimmed().isEmpty()) {
        responder = ownerText.trimmed();
    }
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"),
                 hasCompletionPhotos ? QStringLiteral("Completion update") : QStringLiteral("Completion not achieved"));
    entry.insert(QStringLiteral("comment"), comment.trimmed());
    entry.insert(QStringLiteral("responder"), responder);
    // Stored in UTC with milliseconds, so the text does not depend on the time zone of the device
    // that saved it.
    entry.insert(QStringLiteral("created_at"), savedAt.toUTC().toString(Qt::ISODateWithMs));
    return entry;
}

// Pieces keep the order name, company, type, and the first spelling of a repeated piece stays.
// Name "Joiner / Contractor", company "joiner" and type "Contractor" give the pieces "Joiner" and
// "Contractor", then the label "Joiner". The fallback is used when no piece is left at all.
QString cleanSnagOwnerLabel(const std::optional<QString> &name, const std::optional<QString> &company,
                            const std::optional<QString> &type, const QString &fallback) {
    static const QRegularExpression slash(QStringLiteral("\\s*/\\s*"));
    QStringList pieces;
    for (const std::optional<QString> &value : {name, company, type}) {
        if (snagTextBlank(value)) {
            continue;
        }
        for (const QString &piece : value->trimmed().split(slash)) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty() && !pieces.contains(trimmed, Qt::CaseInsensitive)) {
                pieces.append(trimmed);
            }
        }
    }
    QStringList withoutContractor;
    for (const QString &piece : pieces) {
        if (piece.compare(QLatin1String("contractor"), Qt::CaseInsensitive) != 0) {
            withoutContractor.append(piece);
        }
    }
    // When "Contractor" is the sole piece the filtered list is empty, and the unfiltered one is
    // kept so that the label still says something.
    if (!withoutContractor.isEmpty()) {
        pieces = withoutContractor;
    }
    return pieces.isEmpty() ? fallback : pieces.join(QStringLiteral(" / "));
}

QString snagOwner(const ProjectActionItem &record, const QString &fallback) {
    return cleanSnagOwnerLabel(record.ownerName, record.ownerCompany, std::optional<QString>(record.ownerType),
                               fallback);
}

QString snagTitleFromInput(const QString &title, const QString &note, const QDateTime &now) {
    if (!title.trimmed().isEmpty()) {
        return title.trimmed();
    }
    const QString oneLine = note.simplified();
    if (!oneLine.isEmpty()) {
        // The cut leaves room for the three dots: a note of 80 characters becomes 69 + 3 = 72, and
        // one of exactly 72 is left whole.
        return oneLine.size() > 72 ? oneLine.left(69) + QStringLiteral("...") : oneLine;
    }
    return QStringLiteral("Snag - ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The order of the tests decides mixed texts: "Internal pre-handover" gives "Internal", as that
// test comes before "pre". Null, empty and unknown texts give "Handover".
QString normaliseSnagListType(const std::optional<QString> &value) {
    const QString lowered = value.value_or(QString()).trimmed().toLower();
    if (lowered.contains(QLatin1String("defect"))) {
        return QStringLiteral("Defects");
    }
    if (lowered.contains(QLatin1String("internal"))) {
        return QStringLiteral("Internal");
    }
    if (lowered.contains(QLatin1String("pre"))) {
        return QStringLiteral("Pre-handover");
    }
    return QStringLiteral("Handover");
}

QString defaultSnagListTitleForType(const QString &type) {
    const QString normalised = normaliseSnagListType(type);
    if (normalised == QLatin1String("Defects")) {
        return QStringLiteral("Defects snag list");
    }
    if (normalised == QLatin1String("Pre-handover")) {
        return QStringLiteral("Pre-handover snag list");
    }
    if (normalised == QLatin1String("Internal")) {
        return QStringLiteral("Internal snag list");
    }
    return QStringLiteral("Handover snag list");
}

// The source is a usable fallback because saving copies the list title into it. The generic source
// "mobile snag list" names no particular list, so it is passed over.
QString snagListTitle(const ProjectActionItem &snag) {
    if (const std::optional<QString> title = text(snagMetaFor(snag).listTitle)) {
        return *title;
    }
    const QString source = snag.source.trimmed();
    if (!source.isEmpty() && source.compare(QLatin1String("mobile snag list"), Qt::CaseInsensitive) != 0) {
        return source;
    }
    return QStringLiteral("Handover snag list");
}

QDate snagListDate(const ProjectActionItem &snag) {
    return snagMetaFor(snag).listDate.value_or(snag.raisedAt.calendarDate());
}

QString mobileSnagListKey(const QString &title, const QDate &date) { return snagListKeyForTitleAndDate(title, date); }

QList<MobileSnagListGroup> mobileSnagListGroups(const QList<ProjectActionItem> &snags) {
    QList<MobileSnagListGroup> groups;
    // Holds positions in the list, not pointers, since appending a group may move the others in
    // memory.
    QHash<QString, qsizetype> byKey;
    for (const ProjectActionItem &snag : snags) {
        const MobileSnagMeta meta = snagMetaFor(snag);
        const QString title = snagListTitle(snag);
        // The same date rule as snagListDate; the two must agree, or a snag would be grouped under
        // a different day from the one it reports.
        const QDate date = meta.listDate.value_or(snag.raisedAt.calendarDate());
        const QString key = mobileSnagListKey(title, date);
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            // The size before the append is the position the new group is about to take.
            found = byKey.insert(key, groups.size());
            groups.append(MobileSnagListGroup{key, {}, {}, date, {}});
        }
        MobileSnagListGroup &group = groups[*found];
        group.title = title;
        // Without a stored type the title decides: "Defects snag list" gives "Defects".
        group.type = normaliseSnagListType(meta.listType ? meta.listType : std::optional<QString>(title));
        group.snags.append(snag);
    }
    for (MobileSnagListGroup &group : groups) {
        std::stable_sort(
            group.snags.begin(), group.snags.end(),
            [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
    }
    // Must come after the filling loop, because sorting makes the positions in byKey stale.
    std::stable_sort(groups.begin(), groups.end(), [](const MobileSnagListGroup &a, const MobileSnagListGroup &b) {
        if (a.date != b.date) {
            return a.date > b.date;
        }
        return a.title < b.title;
    });
    return groups;
}

QString mobileSnagReportTitle(const MobileSnagListGroup &group) {
    return group.title + QStringLiteral(" - ") + formatDateDottedShort(group.date);
}

bool mobileSnagClientSignedOff(const ProjectActionItem &snag) {
    return trimmedLoweredEquals(snag.clientStatus, QLatin1StringView("signed off"));
}

bool mobileSnagReadyForSignOff(const ProjectActionItem &snag) {
    return snagReadyForSignOff(snag, !snagMetaFor(snag).completionPhotos.isEmpty());
}

// What is neither signed off nor ready for sign-off counts as open, so a new status falls here by
// default.
bool mobileSnagOpen(const ProjectActionItem &snag) {
    return !mobileSnagClientSignedOff(snag) && !mobileSnagReadyForSignOff(snag);
}

bool mobileSnagContractorComplete(const ProjectActionItem &snag) {
    return snag.closedAt.has_value() || isContractorClosedStatus(snag.status);
}

// Looks at the status alone: "Completed" gives "Open" whether or not the client has signed off, so
// the caller must decide when this wording applies.
QString mobileSnagStatusForClientReview(const QString &status) {
    return isContractorClosedStatus(status) ? QStringLiteral("Open") : status;
}

ProjectActionItem mobileSnagRecordForSave(const MobileSnagSaveInput &input, const QDateTime &now) {
    const Instant at = Instant::fromDateTime(now);
    const std::optional<ProjectActionItem> &kept = input.existing;
    // The contractor's tick alone does not close a snag. Ticked without a completion photo or a
    // sign-off, it is saved as "Open", "Amber" and "Contractor action"; a client sign-off closes
    // it even without photos.
    const bool closed = (input.contractorComplete && !input.meta.completionPhotos.isEmpty()) || input.clientSignedOff;
    ProjectActionItem snag;
    snag.id = kept ? kept->id : QStringLiteral("mobile-snag-") + QString::number(at.utcMicroseconds());
    snag.projectId = kept ? kept->projectId : input.projectId;
    snag.workspaceId = kept ? kept->workspaceId : input.workspaceId;
    snag.reference = kept ? kept->reference : std::optional<QString>(input.reference);
    snag.source = input.meta.listTitle.value_or(QString());
    snag.category = QStringLiteral("Snag");
    snag.title = snagTitleFromInput(input.title, input.note, now);
    snag.details = text(input.note);
    snag.ownerType = QStringLiteral("Contractor");
    snag.ownerName = text(input.ownerText).value_or(QStringLiteral("TBC"));
    snag.ownerCompany = snag.ownerName;
    snag.raisedBy =
        kept ? kept->raisedBy : (text(input.siteManagerName) ? input.siteManagerName : input.projectManagerName);
    // The list date places a new snag on its day. Editing that date later changes the meta entry
    // but not the raised time.
    snag.raisedAt =
        kept ? kept->raisedAt : dateWithCurrentTime(input.meta.listDate.value_or(now.toLocalTime().date()), at);
    snag.dueAt = input.dueAt;
    // Saving a closed snag again keeps its first closing time; reopening clears it, so a later
    // closing gets a new one.
    snag.closedAt = closed ? (kept && kept->closedAt ? kept->closedAt : std::optional<Instant>(at)) : std::nullopt;
    snag.status = closed ? QStringLiteral("Completed") : QStringLiteral("Open");
    snag.priority = closed ? QStringLiteral("Green") : QStringLiteral("Amber");
    snag.riskAllocation = closed ? QStringLiteral("Closed out") : QStringLiteral("Contractor action");
    snag.linkedProgrammeTaskId.reset();
    snag.linkedProgrammeActivity = text(input.area);
    snag.linkedCommercialReference = input.drawingId;
    snag.delayDaysClaimed = 0;
    snag.delayDaysAgreed = 0;
    snag.costImpact = QCborValue(qint64(0));
    snag.requiresClientResponse = false;
    snag.evidenceNote = kept ? kept->evidenceNote : std::nullopt;
    snag.photoUrls = input.photos;
    const bool keptSignedOff = kept && mobileSnagClientSignedOff(*kept);
    if (input.clientSignedOff) {
        snag.clientStatus = QStringLiteral("Signed off");
    } else if (keptSignedOff) {
        // The sign-off has been withdrawn, so the kept "Signed off" must not be carried over.
        snag.clientStatus = QStringLiteral("Pending");
    } else {
        const QString keptStatus = kept ? kept->clientStatus : QString();
        snag.clientStatus = keptStatus.isEmpty() ? QStringLiteral("Pending") : keptStatus;
    }
    if (kept) {
        keepSiteEditorFields(*kept, snag, siteSnagMetaType);
    }
    // A response time that is already present stays, so saving a signed-off snag again does not
    // move it.
    if (input.clientSignedOff && !snag.clientRespondedAt) {
        snag.clientRespondedAt = at;
    }
    if (input.completionEntry) {
        snag.clientJournal.append(*input.completionEntry);
    }
    // Has to be the last append: snagMetaFor takes the last entry of this type, so the new details
    // win over older ones.
    snag.clientJournal.append(input.meta.toJson());
    snag.tags = {QStringLiteral("mobile"), QStringLiteral("snag-list")};
    snag.createdAt = kept ? kept->createdAt : at;
    snag.updatedAt = at;
    return snag;
}

} // namespace pellorin::records
