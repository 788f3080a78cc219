/*
 * Holds the rules for exporting a register as PDF and for sending review links to clients and
 * trades. For a PDF, pdfExportPlan settles the document kind, title, file name and drawings from
 * the section label, and recordsForMediaResolution uses that plan to gather the records whose
 * images are needed; withResolvedRecords then puts the resolved copies back into a list. For a
 * link, the scope and record selection come first, then the address, then a journal entry that is
 * stamped on copies of the records. The functions take their inputs as arguments, the current day
 * or time included, and return new values without changing the records passed in.
 */
#include "model/records/domain/register_exports.h"
#include "model/records/domain/record_link_stamp.h"

#include "core/values/date_forms.h"
#include "core/values/canonical_json.h"
#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_sections.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/register_csv.h"
#include "model/records/domain/site_snag_record.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <algorithm>

namespace pellorin::registerexport {

namespace {
namespace exportrules {

bool isSection(const QString &label, const char *name) { return label == QLatin1String(name); }

// Records collected by id: a later record with an id already taken replaces it in its place.
class RecordsById {
public:
    // Adding A, B and then a newer A gives the newer A followed by B: the content is the latest,
    // the order is that of first arrival.
    void add(const ProjectActionItem &record) {
        const auto found = m_places.constFind(record.id);
        if (found != m_places.cend()) {
            m_records[*found] = record;
            return;
        }
        // The size is read before the append, so it is the index the new record is about to take.
        // Swapping the two lines would store a place one too high.
        m_places.insert(record.id, m_records.size());
        m_records.append(record);
    }
    void add(const QList<ProjectActionItem> &records) {
        for (const ProjectActionItem &record : records) {
            add(record);
        }
    }
    QList<ProjectActionItem> records() const { return m_records; }

private:
    QList<ProjectActionItem> m_records;
    // Maps a record id to its index in m_records. The indexes stay right because records are only
    // appended or overwritten, never removed or moved.
    QHash<QString, qsizetype> m_places;
};

QString issueDay(const QDate &today) { return formatDateDotted(today); }

} // namespace exportrules
} // namespace

PdfExportPlan pdfExportPlan(const QString &projectName, const QString &sectionLabel, const PdfExportOptions &options) {
    using exportrules::isSection;
    PdfExportPlan plan;
    // These three labels get a document of their own; every other label, unknown ones included,
    // becomes an action register. The flags also decide the page orientation and the drawings
    // below.
    const bool photo = isSection(sectionLabel, "Photo Evidence");
    const bool all = isSection(sectionLabel, "All");
    const bool diary = isSection(sectionLabel, "Daily Site Diary");
    plan.document = photo   ? RecordDocument::photoLog
                    : all   ? RecordDocument::progressMeeting
                    : diary ? RecordDocument::dailyDiary
                            : RecordDocument::actionRegister;
    // An override is taken as it stands, even when it is empty; only an unset one lets the section
    // choose the title.
    if (options.titleOverride) {
        plan.title = *options.titleOverride;
    } else if (photo) {
        plan.title = QStringLiteral("Photo Log Report");
    } else if (all) {
        plan.title = QStringLiteral("Progress Meeting Report");
    } else {
        plan.title = sectionPdfTitle(sectionLabel);
    }
    QString body = sectionSlug(sectionLabel);
    // A blank suffix is skipped so that the name does not end in a stray hyphen. For project
    // "Kings Road" and section "RFIs" without a suffix, the name is "kings-road-rfis.pdf".
    if (options.fileNameSuffix && !options.fileNameSuffix->trimmed().isEmpty()) {
        body += QLatin1Char('-') + records::slug(*options.fileNameSuffix);
    }
    plan.fileName = records::slug(projectName) + QLatin1Char('-') + body + QStringLiteral(".pdf");
    // True exactly when the document is the action register; the other three kinds are portrait.
    plan.landscape = !(photo || all || diary);
    // Media is skipped in one case only: a daily diary exported without its photos. The photo
    // option has no effect on other sections.
    plan.loadsMedia = !(diary && !options.includeDailyDiaryPhotos);
    plan.drawings = isSection(sectionLabel, "Site Survey") ? ExportDrawings::siteSurvey
                    : (photo || all || diary)              ? ExportDrawings::none
                                                           : ExportDrawings::snag;
    return plan;
}

QList<ProjectActionItem> siteSurveySelectableDrawingItems(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> drawings;
    for (const ProjectActionItem &record : records) {
        // A drawing record with no inline image is left out, even if it has other photo
        // references. One inline image anywhere in the list is enough.
        if ((records::isSiteSurveyDrawingItem(record) || records::isSnagDrawingItem(record)) &&
            std::any_of(record.photoUrls.cbegin(), record.photoUrls.cend(), records::isInlineImage)) {
            drawings.append(record);
        }
    }
    // Titles compare by character code, so "Zone" comes before "attic". The stable sort keeps
    // drawings with equal titles in the order they had in the records.
    std::stable_sort(drawings.begin(), drawings.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.title < b.title; });
    return drawings;
}

QList<ProjectActionItem> exportDrawingsOf(const QList<ProjectActionItem> &contextRecords, ExportDrawings drawings) {
    switch (drawings) {
    case ExportDrawings::siteSurvey: return siteSurveySelectableDrawingItems(contextRecords);
    case ExportDrawings::snag: return records::snagSelectableDrawingItems(contextRecords);
    // No drawings wanted means an empty list, which lets recordsForMediaResolution add the result
    // without a special case.
    case ExportDrawings::none: break;
    }
    return {};
}

QList<ProjectActionItem> recordsForMediaResolution(const QList<ProjectActionItem> &reportRecords,
                                                   const QList<ProjectActionItem> &contextRecords,
                                                   const QString &sectionLabel, const PdfExportPlan &plan) {
    exportrules::RecordsById collected;
    // Report records go in first and so keep the leading places, but a context record with the
    // same id replaces the report's copy. Report A, B with context B2, C, where B2 shares B's id,
    // gives A, B2, C.
    collected.add(reportRecords);
    if (exportrules::isSection(sectionLabel, "All") || exportrules::isSection(sectionLabel, "Photo Evidence")) {
        collected.add(contextRecords);
    } else {
        // A section such as "Snag List" needs only the plan's drawings from the context, not all
        // of its records. For the diary the plan asks for none, so only the report records are
        // collected.
        collected.add(exportDrawingsOf(contextRecords, plan.drawings));
    }
    return collected.records();
}

QList<ProjectActionItem> withResolvedRecords(const QList<ProjectActionItem> &records,
                                             const QList<ProjectActionItem> &resolved) {
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        // If an id occurs twice in the resolved list, the last one wins, because insert overwrites
        // the earlier index.
        byId.insert(resolved.at(i).id, i);
    }
    QList<ProjectActionItem> replaced;
    replaced.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        const auto found = byId.constFind(record.id);
        // The result has the same length and order as the input. A record without a resolved copy
        // is kept as it is, and resolved records that were not asked for, such as added drawings,
        // are ignored.
        replaced.append(found == byId.cend() ? record : resolved.at(*found));
    }
    return replaced;
}

QList<ProjectActionItem> reportItemsForDate(const QList<ProjectActionItem> &allRecords, const QDate &date,
                                            const QList<ProjectActionItem> &groupRecords) {
    // The first site report raised on that day is used. The day is taken in the machine's local
    // time, unlike diaryEntryDay, so a report raised at 23:30 UTC belongs to the next day on a
    // machine one hour ahead.
    const auto report = std::find_if(allRecords.cbegin(), allRecords.cend(), [&date](const ProjectActionItem &record) {
        return records::isSiteReportItem(record) && record.raisedAt.isValid() &&
               record.raisedAt.toDateTime().toLocalTime().date() == date;
    });
    exportrules::RecordsById collected;
    collected.add(groupRecords);
    if (report != allRecords.cend()) {
        collected.add(*report);
        // Records point to their report by a tag holding its id. Tags are built for the report's
        // creation ids as well, so a record tagged with one of those is still found.
        QStringList reportTags{QStringLiteral("site-report:") + report->id};
        for (const QString &creationId : records::creationIdsOf(*report)) {
            reportTags.append(QStringLiteral("site-report:") + creationId);
        }
        for (const ProjectActionItem &record : allRecords) {
            if (std::any_of(reportTags.cbegin(), reportTags.cend(),
                            [&record](const QString &tag) { return record.tags.contains(tag); })) {
                // The group may already hold this record; adding by id then overwrites it in place
                // and the list gets no duplicate. When the day has no report, the group records
                // are returned on their own.
                collected.add(record);
            }
        }
    }
    return collected.records();
}

QString dayExportSection(const QString &sectionLabel, const QList<ProjectActionItem> &dayRecords) {
    const bool allDiary =
        !dayRecords.isEmpty() && std::all_of(dayRecords.cbegin(), dayRecords.cend(), records::isDailyDiaryItem);
    return allDiary ? QStringLiteral("Daily Site Diary") : sectionLabel;
}

std::optional<QString> dayExportTitle(const QString &exportSection) {
    if (exportrules::isSection(exportSection, "All")) {
        return QStringLiteral("Progress Meeting Report");
    }
    // Left unset rather than empty: pdfExportPlan would take an empty override as the title, while
    // an unset one makes it use the section's own.
    return std::nullopt;
}

QString exportLogReference(const QString &title, const QDate &today) {
    return title + QStringLiteral(" - ") + formatDateNumericFull(today);
}

QList<ProjectActionItem> collatableDiaryEntries(const QList<ProjectActionItem> &allRecords) {
    QList<ProjectActionItem> entries;
    for (const ProjectActionItem &record :
         records::itemsForSection(allRecords, records::recordSectionForLabel(QStringLiteral("Daily Site Diary")))) {
        // The section's records are narrowed further: an entry needs either the diary tag or the
        // diary category, and the category is compared without regard to case.
        if (records::hasTag(record, QStringLiteral("daily-site-diary")) ||
            record.category.toLower() == QLatin1String("daily site diary")) {
            entries.append(record);
        }
    }
    return entries;
}

QList<ProjectActionItem> collatablePhotoRecords(const QList<ProjectActionItem> &allRecords) {
    return records::itemsForSection(allRecords, records::recordSectionForLabel(QStringLiteral("Photo Evidence")));
}

// Diary entries are dated by when they were raised and photo records by when they were created.
// Pass the same one of these two functions to dayBounds and recordsWithinDays, or the range and
// the selection will rest on different dates.
QDate diaryEntryDay(const ProjectActionItem &record) { return record.raisedAt.calendarDate(); }

QDate photoRecordDay(const ProjectActionItem &record) { return record.createdAt.calendarDate(); }

std::optional<DayRange> dayBounds(const QList<ProjectActionItem> &records,
                                  const std::function<QDate(const ProjectActionItem &)> &dayOf) {
    std::optional<DayRange> bounds;
    for (const ProjectActionItem &record : records) {
        const QDate day = dayOf(record);
        // Undated records do not count towards the range. If no record has a valid day, bounds
        // stays unset, so a caller must test the result before using it.
        if (!day.isValid()) {
            continue;
        }
        if (!bounds) {
            bounds = DayRange{day, day};
        } else {
            bounds->first = std::min(bounds->first, day);
            bounds->last = std::max(bounds->last, day);
        }
    }
    return bounds;
}

QList<ProjectActionItem> recordsWithinDays(const QList<ProjectActionItem> &records,
                                           const std::function<QDate(const ProjectActionItem &)> &dayOf,
                                           const DayRange &range) {
    QList<ProjectActionItem> kept;
    for (const ProjectActionItem &record : records) {
        const QDate day = dayOf(record);
        // Both end days are included, so the range from dayBounds keeps every dated record of the
        // same list. Undated records are dropped, and a range whose first day is after its last
        // keeps nothing.
        if (day.isValid() && day >= range.first && day <= range.last) {
            kept.append(record);
        }
    }
    return kept;
}

QString dayRangeSuffix(const DayRange &range) {
    // The range 1 to 7 March 2024 gives "2024-03-01-to-2024-03-07".
    return range.first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("-to-") +
           range.last.toString(QStringLiteral("yyyy-MM-dd"));
}

ClientReviewScope clientReviewScope(const QString &sectionLabel, const std::optional<QString> &snagListTitle,
                                    const QDate &today) {
    const QString day = QStringLiteral(" - ") + exportrules::issueDay(today);
    if (exportrules::isSection(sectionLabel, "RFIs")) {
        return {QStringLiteral("rfi"), QStringLiteral("RFI Schedule") + day, QStringLiteral("RFI"),
                QStringLiteral("There are no open RFIs to send to the client.")};
    }
    if (exportrules::isSection(sectionLabel, "Actions")) {
        return {QStringLiteral("action"), QStringLiteral("Action Tracker") + day, QStringLiteral("Actions"),
                QStringLiteral("There are no open actions to send to the client.")};
    }
    if (exportrules::isSection(sectionLabel, "Snag List")) {
        // A blank list title counts as missing and becomes "Snag List". A title with text is used
        // as typed, surrounding spaces included.
        const QString title =
            snagListTitle && !snagListTitle->trimmed().isEmpty() ? *snagListTitle : QStringLiteral("Snag List");
        return {QStringLiteral("snag"), title + QStringLiteral(" Sign-off") + day, title,
                QStringLiteral("There are no open snags to send to the client.")};
    }
    return {QStringLiteral("action"), QStringLiteral("Client Review") + day, QStringLiteral("action/RFI"),
            QStringLiteral("There are no open records to send to the client.")};
}

QList<ProjectActionItem> clientReviewItems(const QList<ProjectActionItem> &records, const QString &sectionLabel) {
    QList<ProjectActionItem> offered;
    for (const ProjectActionItem &record : records) {
        bool offer = false;
        if (exportrules::isSection(sectionLabel, "RFIs")) {
            offer = record.category == QLatin1String("RFI");
        } else if (exportrules::isSection(sectionLabel, "Actions")) {
            offer = record.category == QLatin1String("Action");
        } else if (exportrules::isSection(sectionLabel, "Snag List")) {
            // Snags are recognised by the shared snag rule, not by comparing the category as the
            // other branches do. Closed records are still offered at this stage;
            // clientReviewRecords does the narrowing.
            offer = records::isSnagItem(record);
        } else {
            offer = record.category == QLatin1String("Action") || record.category == QLatin1String("RFI");
        }
        if (offer) {
            offered.append(record);
        }
    }
    return offered;
}

QList<ProjectActionItem> clientReviewRecords(const QList<ProjectActionItem> &records, const QString &sectionLabel,
                                             const std::optional<QString> &snagListKey) {
    const bool snags = exportrules::isSection(sectionLabel, "Snag List");
    QList<ProjectActionItem> covered;
    for (const ProjectActionItem &record : clientReviewItems(records, sectionLabel)) {
        // The two kinds are filtered differently. Snags must belong to the named list, and closed
        // ones on it stay in; without a list key no snag is kept. Other records are kept while
        // they are not closed, and the key is ignored.
        const bool keep = snags ? snagListKey && records::snagMatchesListKey(record, *snagListKey) : !record.isClosed();
        if (keep) {
            covered.append(record);
        }
    }
    return covered;
}

QString reviewQueryComponent(const QString &value) {
    // Spaces are held back from percent encoding and then turned into plus signs. A typed plus has
    // already become %2B by then, so the two stay distinct: "A+B 1" gives "A%2BB+1".
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString reviewLink(const QUrl &webAppAddress, const QList<std::pair<QString, QString>> &query) {
    QUrl base = webAppAddress;
    // Only the front of the address is kept: its own path, query and fragment are dropped. Without
    // that, an existing query or fragment would stand before the question mark added below and
    // spoil the link.
    base.setPath(QStringLiteral("/"));
    base.setQuery(QString());
    base.setFragment(QString());
    QStringList pairs;
    for (const auto &[name, value] : query) {
        pairs << reviewQueryComponent(name) + QLatin1Char('=') + reviewQueryComponent(value);
    }
    // The pairs are joined as text after the base has been encoded, so the encoding done by
    // reviewQueryComponent goes into the link unchanged. They keep the order the caller gave.
    return base.toString(QUrl::FullyEncoded) + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString clientActionReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                               const QString &type, const std::optional<QString> &snagListKey) {
    QList<std::pair<QString, QString>> query{{QStringLiteral("clientActionsReview"), projectId},
                                             {QStringLiteral("token"), token},
                                             {QStringLiteral("type"), type}};
    // The list parameter is left out when the key is blank. Otherwise the key is sent untrimmed,
    // as clientReviewRecords also compares it untrimmed.
    if (snagListKey && !snagListKey->trimmed().isEmpty()) {
        query.append({QStringLiteral("snagList"), *snagListKey});
    }
    return reviewLink(webAppAddress, query);
}

QString tradeSnagReviewLink(const QUrl &webAppAddress, const QString &projectId, const QString &token,
                            const QString &snagListKey) {
    return reviewLink(webAppAddress, {{QStringLiteral("tradeSnagList"), projectId},
                                      {QStringLiteral("token"), token},
                                      {QStringLiteral("type"), QStringLiteral("trade-snag")},
                                      {QStringLiteral("snagList"), snagListKey}});
}

QString reviewLinkIssuer(const Project &project) {
    // The order is the order of preference: project manager, quantity surveyor, then the project's
    // creator. A name that externalProjectTeamValue turns into empty text is passed over, and
    // "Contractor" stands in when none is left.
    for (const std::optional<QString> &name :
         {project.projectManagerName, project.quantitySurveyorName, project.createdBy}) {
        const QString confirmed = externalProjectTeamValue(name);
        if (!confirmed.isEmpty()) {
            return confirmed;
        }
    }
    return QStringLiteral("Contractor");
}

QCborMap clientLinkIssuedEntry(const QString &sectionLabel, const ClientReviewScope &scope, const QString &issuer,
                               const Instant &at) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), records::recordLinkStampText(records::RecordLinkStamp::clientLinkIssued));
    // Snag lists have a sentence of their own, so a list labelled "Block A" reads "Sign-off link
    // issued to the client for Block A." Other sections name the link first and end with "review."
    entry.insert(QStringLiteral("comment"),
                 exportrules::isSection(sectionLabel, "Snag List")
                     ? QStringLiteral("Sign-off link issued to the client for ") + scope.scopeLabel + QLatin1Char('.')
                     : scope.linkLabel + QStringLiteral(" issued to the client for ") + scope.scopeLabel +
                           QStringLiteral(" review."));
    entry.insert(QStringLiteral("responder"), issuer);
    entry.insert(QStringLiteral("created_at"), at.toIsoUtc());
    return entry;
}

QCborMap tradeLinkIssuedEntry(const QString &displayLabel, const QString &issuer, const Instant &at) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), records::recordLinkStampText(records::RecordLinkStamp::tradeLinkIssued));
    entry.insert(QStringLiteral("comment"),
                 QStringLiteral("Trade snag completion link issued for ") + displayLabel + QLatin1Char('.'));
    entry.insert(QStringLiteral("responder"), issuer);
    entry.insert(QStringLiteral("created_at"), at.toIsoUtc());
    return entry;
}

QList<ProjectActionItem> clientLinkStampedRecords(const QList<ProjectActionItem> &records,
                                                  const QString &sectionLabel) {
    // Only snags can be left out here: one the client has already signed off gets no new stamp.
    // Records of other sections are returned unchanged.
    if (!exportrules::isSection(sectionLabel, "Snag List")) {
        return records;
    }
    QList<ProjectActionItem> stamped;
    for (const ProjectActionItem &record : records) {
        if (!records::clientSignedOffSnag(record)) {
            stamped.append(record);
        }
    }
    return stamped;
}

ProjectActionItem withClientLinkIssued(const ProjectActionItem &record, const QString &sectionLabel,
                                       const QCborMap &entry) {
    ProjectActionItem stamped = record.editedCopy();
    stamped.clientJournal.append(entry);
    // A snag the client has signed off keeps its status even if it is passed in, though it still
    // gets the journal entry. Outside the snag list the status is never touched here.
    if (exportrules::isSection(sectionLabel, "Snag List") && !records::clientSignedOffSnag(record)) {
        stamped.status = records::mobileSnagStatusForClientReview(record.status);
    }
    return stamped;
}

ProjectActionItem withTradeLinkIssued(const ProjectActionItem &snag, const QCborMap &entry, const Instant &at) {
    ProjectActionItem stamped = snag.editedCopy();
    stamped.clientJournal.append(entry);
    // The caller supplies the time, so the same instant can be used for the journal entry and for
    // the record's update time.
    stamped.updatedAt = at;
    return stamped;
}

QString snagListDisplayLabel(const records::DesktopSnagListGroup &group) {
    return group.title + QStringLiteral(" - ") + exportrules::issueDay(group.date);
}

std::optional<QString> actionPdfSnapshotDataUrl(const QString &imageDataUrl) {
    const std::optional<QByteArray> bytes = records::inlineImageBytes(imageDataUrl);
    if (!bytes) {
        return std::nullopt;
    }
    QImage image = records::decodeUprightImage(*bytes);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The image is fitted inside 1800 by 1200 with its proportions kept: 3600 by 1200 becomes 1800
    // by 600, and 1000 by 2400 becomes 500 by 1200. Smaller images are not enlarged.
    if (image.width() > 1800 || image.height() > 1200) {
        image = image.scaled(QSize(1800, 1200), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the image is first converted to a format without an alpha
    // channel. The result is JPEG whatever the input format was, which is why the prefix below is
    // fixed.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 78)) {
        return std::nullopt;
    }
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

ProjectActionItem snagWithEmbeddedPlanSnapshot(const ProjectActionItem &snag,
                                               const QList<ProjectActionItem> &allRecords, const Instant &now) {
    const records::SnagMeta meta = records::snagMetaForAction(snag);
    // All three parts must be present for the snag to count as done; if one is missing, the
    // snapshot is built again. From here on, each step that cannot be completed returns the snag
    // unchanged.
    if (meta.planImage && meta.planFullImage && meta.planMarker) {
        return snag;
    }
    const QString linked = snag.linkedCommercialReference.value_or(QString()).trimmed();
    // The reference on the record itself goes before the drawing id in the snag's meta. Blank text
    // counts as no reference, so the meta is then used.
    const std::optional<QString> drawingId = !linked.isEmpty() ? std::optional<QString>(linked) : meta.drawingId;
    if (!drawingId || !meta.location) {
        return snag;
    }
    const std::optional<ProjectActionItem> drawing = records::drawingNamedBy(
        records::snagSelectableDrawingItems(allRecords), *drawingId, records::DrawingNaming::ByIdentityOrReference);
    if (!drawing) {
        return snag;
    }
    // The first inline image of the drawing serves as the plan, for both the crop and the full
    // picture, so the two show the same sheet.
    const auto source = std::find_if(drawing->photoUrls.cbegin(), drawing->photoUrls.cend(), records::isInlineImage);
    if (source == drawing->photoUrls.cend()) {
        return snag;
    }
    const std::optional<QByteArray> bytes = records::inlineImageBytes(*source);
    if (!bytes) {
        return snag;
    }
    const std::optional<records::SnagPlanInset> crop = records::snagPlanCrop(*bytes, *meta.location);
    if (!crop) {
        return snag;
    }
    records::SnagMetaOverrides overrides;
    overrides.drawingId = *drawingId;
    // A drawing title already held in the meta is kept; the drawing's current title only fills a
    // gap.
    overrides.drawingTitle = meta.drawingTitle ? meta.drawingTitle : std::optional<QString>(drawing->title);
    overrides.location = meta.location;
    overrides.planImage = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(crop->imageBytes.toBase64());
    // If the reduced copy cannot be made, the full plan falls back to the drawing's original data
    // URL, so the field is set either way.
    overrides.planFullImage = actionPdfSnapshotDataUrl(*source).value_or(*source);
    overrides.planMarker = crop->marker;

    ProjectActionItem embedded = snag.editedCopy();
    embedded.clientJournal.clear();
    for (const QCborMap &entry : snag.clientJournal) {
        // Old snag-meta entries are dropped and one new entry is added at the end, so the journal
        // holds a single, current one. The other entries keep their order.
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String("snag-meta")) {
            embedded.clientJournal.append(entry);
        }
    }
    // The completion comment and photos are read from the untouched snag, because the copy has
    // already lost its snag-meta entries. Reading them from the copy could lose what those entries
    // held.
    embedded.clientJournal.append(records::snagMetaJson(meta, records::snagCompletionComment(snag),
                                                        records::snagCompletionPhotos(snag), overrides));
    embedded.updatedAt = now;
    return embedded;
}

bool clientJournalChanged(const ProjectActionItem &before, const ProjectActionItem &after) {
    // The sizes are compared first, which also makes the shared index in the loop valid for both
    // journals.
    if (before.clientJournal.size() != after.clientJournal.size()) {
        return true;
    }
    for (qsizetype i = 0; i < before.clientJournal.size(); ++i) {
        // Entries are compared pair by pair as canonical JSON text. The same entries in a
        // different order therefore count as a change.
        if (canonicalJson(QCborValue(before.clientJournal.at(i))) !=
            canonicalJson(QCborValue(after.clientJournal.at(i)))) {
            return true;
        }
    }
    return false;
}

QString clientLinkReadyMessage(const ClientReviewScope &scope, bool copied) {
    // The scope is named only when the link was not copied; the copied wording leaves it out.
    return copied ? scope.linkLabel + QStringLiteral(" is ready to send and has also been copied.")
                  : scope.linkLabel + QStringLiteral(" is ready to send for ") + scope.scopeLabel +
                        QStringLiteral(" review.");
}

QString tradeLinkReadyMessage(const QString &displayLabel, bool copied) {
    return displayLabel + (copied ? QStringLiteral(" trade link is ready to send and has also been copied.")
                                  : QStringLiteral(" trade link is ready to send to the trades."));
}

} // namespace pellorin::registerexport
