/*
 * Carries a record into its edit form and back. actionEditStateFor spreads the stored record over
 * an ActionEditState, with numbers as text and inline images held apart from other photo
 * references; updatedActionItem parses and joins them again on saving. Site survey details and RFI
 * files live as typed entries in the client journal: they are read out on loading, then removed
 * and written anew on saving. Saving needs the stored record as well as the state, because journal
 * entries, dates and the cost depend on what changed between the two.
 */
#include "features/project_records/domain/record_edit.h"

#include "model/programme/domain/programme_display_text.h"
#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"

#include <QRegularExpression>

#include <cmath>

namespace pellorin::project_records {

namespace {

QString valueOrEmpty(const std::optional<QString> &value) { return value ? *value : QString(); }

// Trims, and turns blank text into no value, so a cleared text box is saved as none rather than as
// an empty string.
std::optional<QString> nonBlank(const QString &value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The text carries no offset, so a reader has to know that it is local time; rfiEvidenceEntry, by
// contrast, writes UTC.
QString localTimeWithoutZone(const QDateTime &now) {
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Instant dayInstant(const QDate &day) { return *Instant::parse(day.toString(Qt::ISODate)); }

QString entryType(const QCborMap &entry) { return entry.value(QStringLiteral("type")).toString(); }

// The type "contractor" keeps these entries in the journal when updatedActionItem removes the
// survey and RFI evidence ones.
QCborMap contractorEntry(const QString &status, const QString &comment, const QString &responder,
                         const QDateTime &now) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("comment"), comment);
    entry.insert(QStringLiteral("responder"), responder);
    entry.insert(QStringLiteral("created_at"), localTimeWithoutZone(now));
    return entry;
}

} // namespace

const QStringList &actionEditTypes() {
    static const QStringList types{QStringLiteral("Action"),
                                   QStringLiteral("RFI"),
                                   QStringLiteral("Early warning"),
                                   QStringLiteral("Variation"),
                                   QStringLiteral("Daily site diary"),
                                   QStringLiteral("Site note"),
                                   QStringLiteral("Photo evidence"),
                                   QStringLiteral("Site survey"),
                                   QStringLiteral("Snag"),
                                   QStringLiteral("H&S")};
    return types;
}

// These texts are also compared literally: updatedActionItem acts on "Approved" and "Closed", and
// actionEditStateFor falls back to "Open". A renamed status has to change there too.
const QStringList &actionEditStatuses() {
    static const QStringList statuses{QStringLiteral("Open"),
                                      QStringLiteral("Awaiting response"),
                                      QStringLiteral("In review"),
                                      QStringLiteral("Issued"),
                                      QStringLiteral("Approved"),
                                      QStringLiteral("Closed"),
                                      QStringLiteral("No action required")};
    return statuses;
}

const QStringList &actionEditOwnerTypes() {
    static const QStringList owners{QStringLiteral("TBC / under review"),
                                    QStringLiteral("Contractor"),
                                    QStringLiteral("Client"),
                                    QStringLiteral("Design team"),
                                    QStringLiteral("Consultant"),
                                    QStringLiteral("Subcontractor"),
                                    QStringLiteral("Supplier")};
    return owners;
}

const QStringList &actionEditRiskOptions() {
    static const QStringList risks{QStringLiteral("TBC / under review"),
                                   QStringLiteral("Contractor risk"),
                                   QStringLiteral("Client risk"),
                                   QStringLiteral("Design team risk"),
                                   QStringLiteral("Shared / mitigation required"),
                                   QStringLiteral("No programme risk"),
                                   QStringLiteral("Record only")};
    return risks;
}

QStringList actionEditTypeOptionsFor(const QString &storedCategory) {
    // Works on a copy, so the shared static list stays as it is. The match is case-sensitive: a
    // stored "snag" is added after "Snag" and the rest, and remains selectable as stored.
    QStringList options = actionEditTypes();
    if (!storedCategory.isEmpty() && !options.contains(storedCategory)) {
        options.append(storedCategory);
    }
    return options;
}

QStringList actionEditRiskOptionsFor(const QString &current) {
    QStringList options = actionEditRiskOptions();
    // There is no test for empty text here as there is for the category; actionEditStateFor has
    // already replaced a blank risk with "TBC / under review".
    if (!options.contains(current)) {
        options.append(current);
    }
    return options;
}

ActionEditState actionEditStateFor(const ProjectActionItem &record, const QList<ProgrammeTask> &tasks) {
    ActionEditState state;
    state.title = record.title;
    state.details = valueOrEmpty(record.details);
    state.ownerName = valueOrEmpty(record.ownerName);
    state.ownerCompany = valueOrEmpty(record.ownerCompany);
    state.raisedBy = valueOrEmpty(record.raisedBy);
    // A category outside the ten is kept: saving must not turn a weather or drawing record into
    // an action behind the user's back.
    state.category = record.category.isEmpty() ? QStringLiteral("Action") : record.category;
    // Unlike the category and the risk, a status or owner type outside its list is not kept: the
    // form starts from the fallback, and saving a record that is not a survey stores that fallback
    // as its status.
    state.status = actionEditStatuses().contains(record.status) ? record.status : QStringLiteral("Open");
    state.priority = records::normalisedRag(record.priority);
    state.ownerType =
        actionEditOwnerTypes().contains(record.ownerType) ? record.ownerType : QStringLiteral("TBC / under review");
    state.risk =
        record.riskAllocation.trimmed().isEmpty() ? QStringLiteral("TBC / under review") : record.riskAllocation;
    state.raisedAt = record.raisedAt.calendarDate();
    // An invalid due time is treated as none, so saving clears it.
    if (record.dueAt && record.dueAt->isValid()) {
        state.dueDate = record.dueAt->calendarDate();
    }
    state.closedTime = record.closedAt;
    state.clientResponse = record.requiresClientResponse;
    state.programmeTaskId = record.linkedProgrammeTaskId;
    // Without a task id the activity name is looked up among the tasks. The match is exact, and
    // the first of several tasks with the same name wins.
    if (!state.programmeTaskId && record.linkedProgrammeActivity) {
        for (const ProgrammeTask &task : tasks) {
            if (task.taskName == *record.linkedProgrammeActivity) {
                state.programmeTaskId = task.id;
                break;
            }
        }
    }
    // The stored activity text is taken even when no task was found, so saving does not lose it.
    state.programme = valueOrEmpty(record.linkedProgrammeActivity);
    state.commercial = valueOrEmpty(record.linkedCommercialReference);
    state.claimed = QString::number(record.delayDaysClaimed);
    state.agreed = QString::number(record.delayDaysAgreed);
    const double cost =
        record.costImpact.isInteger() ? double(record.costImpact.toInteger()) : record.costImpact.toDouble();
    // Two decimals are shown whatever the stored kind: 1250 appears as 1250.00.
    state.cost = QString::number(cost, 'f', 2);
    state.evidence = valueOrEmpty(record.evidenceNote);
    // Inline images must stay out of the text box: a data URL contains a comma, and
    // photoReferencesFromText splits at commas, so it would come back in pieces. Other references
    // are joined one to a line.
    QStringList references;
    for (const QString &photo : record.photoUrls) {
        (records::isInlineImage(photo) ? state.photoEvidence : references).append(photo);
    }
    state.photos = references.join(QLatin1Char('\n'));
    // The entries are kept whole, because saving drops the journal's RFI evidence and puts back
    // what this list holds.
    for (const QCborMap &entry : record.clientJournal) {
        if (entryType(entry) == QLatin1String("rfi-evidence")) {
            state.rfiEvidenceFiles.append(entry);
        }
    }
    const records::SiteSurveyMeta meta = records::siteSurveyMetaForAction(record);
    state.surveyReportTitle = meta.reportTitle.value_or(QStringLiteral("Site Survey"));
    state.surveyReportDate = meta.reportDate.value_or(record.raisedAt.calendarDate());
    state.dimensions = meta.dimensions.value_or(QString());
    // For a survey the commercial reference holds the drawing's id, as updatedActionItem stores it
    // there. It goes before the id in the survey entry, which serves when the reference gives
    // nothing.
    state.surveyDrawingId = records::text(record.linkedCommercialReference);
    if (!state.surveyDrawingId) {
        state.surveyDrawingId = meta.drawingId;
    }
    state.surveyLocation = meta.location;
    state.surveySketch = meta.sketchImage;
    return state;
}

// The type is the one chosen in the form, while the response is looked for in the stored record. A
// Snag that already has a client response therefore shows the card, but a site survey does not,
// even with one.
bool actionEditShowsClientCard(const QString &type, const ProjectActionItem &stored) {
    if (isSiteSurveyType(type)) {
        return false;
    }
    return type == QLatin1String("RFI") || type == QLatin1String("Action") || records::hasClientActionResponse(stored);
}

void chooseProgrammeTask(ActionEditState &state, const std::optional<QString> &taskId,
                         const QList<ProgrammeTask> &tasks) {
    state.programmeTaskId = taskId ? nonBlank(*taskId) : std::nullopt;
    // Cleared before the search, so an id missing from the tasks stays chosen with an empty name
    // instead of keeping the previous task's name.
    state.programme.clear();
    if (!state.programmeTaskId) {
        return;
    }
    for (const ProgrammeTask &task : tasks) {
        if (task.id == *state.programmeTaskId) {
            state.programme = task.taskName;
            return;
        }
    }
}

std::optional<ProjectActionItem> findActionDrawing(const QList<ProjectActionItem> &drawings,
                                                   const std::optional<QString> &id) {
    if (!id) {
        return std::nullopt;
    }
    return records::drawingNamedBy(drawings, *id, records::DrawingNaming::ByIdentityOrReference);
}

double costImpactFromText(const QString &text) {
    // "GBP 1,250.50" loses its comma and currency and becomes " 1250.50", which is why trimming
    // comes after the removals; the result is 1250.5. The letters are matched in upper case, so
    // "gbp 5" does not parse and gives 0.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(',')).remove(QStringLiteral("GBP")).remove(QChar(0x00A3));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    // Qt also parses "inf" and "nan" as numbers, hence the finite test; they give 0 like other
    // unusable text.
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 wholeDaysFromText(const QString &text) {
    bool ok = false;
    // Nothing is rounded or cut: "2.5" and "3 days" both fail to parse and give 0, while " 4 "
    // gives 4.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QStringList photoReferencesFromText(const QString &text) {
    // Commas and line breaks both separate, and a run of them counts once: "a.jpg, b.jpg", an
    // empty line and "c.jpg" give three references.
    static const QRegularExpression separators(QStringLiteral("[\\n,]+"));
    QStringList references;
    for (const QString &piece : text.split(separators)) {
        if (const QString trimmed = piece.trimmed(); !trimmed.isEmpty()) {
            references.append(trimmed);
        }
    }
    return references;
}

QString rfiEvidenceContentType(const QString &fileName) {
    // The text after the last dot decides, in lower case, so "Reply.v2.PDF" is a PDF. A name
    // without a dot or with an extension not listed is taken as a JPEG image.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? fileName.mid(dot + 1).toLower() : QString();
    static const QHash<QString, QString> types{
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("eml"), QStringLiteral("message/rfc822")},
        {QStringLiteral("msg"), QStringLiteral("application/vnd.ms-outlook")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
    };
    return types.value(extension, QStringLiteral("image/jpeg"));
}

QCborMap rfiEvidenceEntry(const QString &fileName, const QString &storagePath, const QString &contentType,
                          const QDateTime &uploadedAtUtc, const QString &responder) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("rfi-evidence"));
    entry.insert(QStringLiteral("file_name"), fileName);
    entry.insert(QStringLiteral("storage_path"), storagePath);
    entry.insert(QStringLiteral("content_type"), contentType);
    // Converted to UTC here, whatever zone the caller's time is in.
    entry.insert(QStringLiteral("uploaded_at"), uploadedAtUtc.toUTC().toString(Qt::ISODateWithMs));
    entry.insert(QStringLiteral("responder"), responder);
    return entry;
}

QString rfiEvidenceResponder(const ActionEditState &state) {
    return nonBlank(state.raisedBy).value_or(nonBlank(state.ownerName).value_or(QStringLiteral("Contractor")));
}

// Accepts "p1/action-7/reply.pdf" for project "p1". The prefix alone is not enough:
// "p1/action-7/../../p2/x" starts correctly but has ".." segments, and "p1/action-7" has two
// segments where three are needed. An empty project id matches nothing.
bool isOwnRecordEvidencePath(const QString &path, const QString &projectId) {
    if (projectId.isEmpty() || !path.startsWith(projectId + QStringLiteral("/action-"))) {
        return false;
    }
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() < 3) {
        return false;
    }
    return std::none_of(segments.cbegin(), segments.cend(), [](const QString &segment) {
        return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
    });
}

QCborMap siteSurveyMetaEntry(const ActionEditState &state, const QList<ProjectActionItem> &drawings) {
    const std::optional<ProjectActionItem> drawing = findActionDrawing(drawings, state.surveyDrawingId);
    std::optional<records::SnagPlanInset> inset;
    // A plan crop needs both a drawing that is found and a marked location; without either, the
    // entry is written without a plan image.
    if (drawing && state.surveyLocation) {
        for (const QString &photo : drawing->photoUrls) {
            if (!records::isInlineImage(photo)) {
                continue;
            }
            if (const std::optional<QByteArray> bytes = records::inlineImageBytes(photo)) {
                inset = records::snagPlanCrop(*bytes, *state.surveyLocation);
            }
            // The first inline image settles it: when its bytes cannot be read, later images are
            // not tried and the inset stays empty.
            break;
        }
    }
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
    entry.insert(QStringLiteral("report_title"),
                 nonBlank(state.surveyReportTitle).value_or(QStringLiteral("Site Survey")));
    entry.insert(QStringLiteral("report_date"), state.surveyReportDate.toString(QStringLiteral("yyyy-MM-dd")));
    if (const std::optional<QString> dimensions = nonBlank(state.dimensions)) {
        entry.insert(QStringLiteral("dimensions"), *dimensions);
    }
    // The id is written even when no drawing matches it, so the link is kept; the title below
    // needs the drawing itself.
    if (state.surveyDrawingId) {
        entry.insert(QStringLiteral("drawing_id"), *state.surveyDrawingId);
    }
    if (drawing) {
        entry.insert(QStringLiteral("drawing_title"), drawing->title.trimmed());
    }
    if (state.surveyLocation) {
        entry.insert(QStringLiteral("location_x"), state.surveyLocation->x());
        entry.insert(QStringLiteral("location_y"), state.surveyLocation->y());
    }
    if (inset) {
        entry.insert(QStringLiteral("plan_image"),
                     QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(inset->imageBytes.toBase64()));
        // This marker comes with the crop, whereas location_x and location_y above are the point
        // given to snagPlanCrop.
        entry.insert(QStringLiteral("plan_marker_x"), inset->marker.x());
        entry.insert(QStringLiteral("plan_marker_y"), inset->marker.y());
    }
    if (state.surveySketch && !state.surveySketch->trimmed().isEmpty()) {
        entry.insert(QStringLiteral("sketch_image"), *state.surveySketch);
    }
    return entry;
}

// Works out the photos first, then the journal, then the fields, because the number of new photos
// feeds both the journal and the client status. The stored record is not changed and serves as the
// baseline for the comparisons.
ProjectActionItem updatedActionItem(const ProjectActionItem &stored, const ActionEditState &state,
                                    const QList<ProjectActionItem> &drawings, const QDateTime &now) {
    const bool survey = isSiteSurveyType(state.category);
    const bool rfi = state.category == QLatin1String("RFI");

    // Inline images come first and the references from the text box after them, whatever their
    // order was in the stored list.
    QStringList photos = state.photoEvidence;
    photos.append(photoReferencesFromText(state.photos));
    // Counts growth, not which photos differ: swapping one photo for another gives 0, removing one
    // and adding two gives 1, and a smaller list is held at 0.
    const qsizetype newPhotos = std::max<qsizetype>(0, photos.size() - stored.photoUrls.size());

    const std::optional<QString> response = nonBlank(state.contractorResponse);
    // The company goes before the owner's name here; rfiEvidenceResponder does not look at the
    // company at all.
    const QString responder =
        nonBlank(state.raisedBy)
            .value_or(nonBlank(state.ownerCompany)
                          .value_or(nonBlank(state.ownerName).value_or(QStringLiteral("Contractor"))));

    QList<QCborMap> journal = stored.clientJournal;
    // One entry covers both causes. A typed response becomes the comment, and the photo count is
    // mentioned only when there is none.
    if (response || newPhotos > 0) {
        journal.append(contractorEntry(QStringLiteral("Response provided"),
                                       response.value_or(QStringLiteral("Additional photo evidence added (") +
                                                         QString::number(newPhotos) + QStringLiteral(" new).")),
                                       responder, now));
    }
    const bool approved = state.status == QLatin1String("Approved");
    const bool rfiClosing = rfi && (approved || state.status == QLatin1String("Closed"));
    // Written when the status changes, so saving an already closed RFI again adds nothing, while
    // going from Approved to Closed adds an entry.
    if (rfiClosing && stored.status != state.status) {
        journal.append(contractorEntry(
            state.status,
            approved ? QStringLiteral("RFI response reviewed and approved using the retained supporting evidence.")
                     : QStringLiteral("RFI reviewed and closed using the retained supporting evidence."),
            responder, now));
    }
    // Has to run before the appends below, or it would remove the fresh entries too. It runs for
    // every category, so a record changed from RFI to Action loses its RFI files, and one changed
    // from a survey loses its survey details.
    journal.removeIf([](const QCborMap &entry) {
        const QString type = entryType(entry);
        return type == QLatin1String("site-survey-meta") || type == QLatin1String("rfi-evidence");
    });
    if (rfi) {
        journal.append(state.rfiEvidenceFiles);
    } else if (survey) {
        journal.append(siteSurveyMetaEntry(state, drawings));
    }

    ProjectActionItem item = stored.editedCopy();
    item.updatedAt = Instant::fromDateTime(now);
    item.category = state.category;
    item.title = nonBlank(state.title).value_or(QStringLiteral("Untitled action"));
    item.details = nonBlank(state.details);
    item.ownerName = nonBlank(state.ownerName);
    item.ownerCompany = nonBlank(state.ownerCompany);
    item.raisedBy = nonBlank(state.raisedBy);
    item.evidenceNote = nonBlank(state.evidence);
    item.ownerType = state.ownerType;
    // The form holds a day without a time. Writing it back only when the day differs keeps the
    // stored time of an untouched date.
    if (state.raisedAt != stored.raisedAt.calendarDate()) {
        item.raisedAt = dayInstant(state.raisedAt);
    }
    if (survey) {
        // A survey gets these values whatever the form holds for them, so it has no due date,
        // closing time, linked task or client request.
        item.status = QStringLiteral("Closed");
        item.priority = QStringLiteral("Green");
        item.riskAllocation = QStringLiteral("Record only");
        item.dueAt.reset();
        item.closedAt.reset();
        item.linkedProgrammeTaskId.reset();
        // The form's commercial text is not used for a survey; this field carries the drawing id
        // that actionEditStateFor reads back.
        item.linkedCommercialReference = state.surveyDrawingId;
        item.requiresClientResponse = false;
        item.clientStatus = QStringLiteral("Not required");
        // Rebuilt without repeats in first-seen order: "a", "a", "b" becomes "a", "b",
        // "site-survey".
        QStringList tags;
        for (const QString &tag : stored.tags) {
            if (!tags.contains(tag)) {
                tags.append(tag);
            }
        }
        if (!tags.contains(QStringLiteral("site-survey"))) {
            tags.append(QStringLiteral("site-survey"));
        }
        item.tags = tags;
    } else {
        item.status = state.status;
        item.priority = state.priority;
        item.riskAllocation = state.risk;
        // As with the raised date, an unchanged due day keeps its stored time.
        if (!state.dueDate) {
            item.dueAt.reset();
        } else if (!stored.dueAt || stored.dueAt->calendarDate() != *state.dueDate) {
            item.dueAt = dayInstant(*state.dueDate);
        }
        // The first closing time survives later saves. Any other status clears it, Approved
        // included, so a record that is reopened and closed again gets a new time.
        if (state.status == QLatin1String("Closed")) {
            item.closedAt = stored.closedAt ? stored.closedAt : std::optional<Instant>(Instant::fromDateTime(now));
        } else {
            item.closedAt.reset();
        }
        item.linkedProgrammeTaskId = programmeDatabaseTaskId(state.programmeTaskId);
        item.linkedCommercialReference = nonBlank(state.commercial);
        // rfiClosing follows the chosen status, not a change of it, so each save of an approved or
        // closed RFI withdraws the client request and copies the status to the client side.
        item.requiresClientResponse = rfiClosing ? false : state.clientResponse;
        if (rfiClosing) {
            item.clientStatus = state.status;
        } else if (response || newPhotos > 0) {
            item.clientStatus = QStringLiteral("Response provided");
        }
    }
    // From here on the fields apply to surveys as well, so a survey keeps its activity name
    // although its task link was reset.
    item.linkedProgrammeActivity = nonBlank(state.programme);
    item.delayDaysClaimed = wholeDaysFromText(state.claimed);
    item.delayDaysAgreed = wholeDaysFromText(state.agreed);
    const double cost = costImpactFromText(state.cost);
    const double storedCost =
        stored.costImpact.isInteger() ? double(stored.costImpact.toInteger()) : stored.costImpact.toDouble();
    // An unchanged amount keeps its stored kind, so the edit baseline does not see a change.
    if (cost != storedCost) {
        // Whole amounts are stored as integers, so 1250.00 becomes 1250 while 1250.5 stays a
        // double. The limit keeps the cast within qint64 and within the range where a double holds
        // each whole number exactly.
        item.costImpact =
            cost == std::floor(cost) && std::abs(cost) < 9.0e15 ? QCborValue(qint64(cost)) : QCborValue(cost);
    }
    item.photoUrls = photos;
    item.clientJournal = journal;
    return item;
}

} // namespace pellorin::project_records
