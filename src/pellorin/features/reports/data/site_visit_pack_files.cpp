/*
 * Builds the PDFs of a site visit's report pack, along with the names, titles and log entries that
 * go with them. buildVisitPackFiles drives the work: it reads the project and title defaults anew,
 * derives the visit's own records, carried-forward items, photos and programme rows once, then
 * makes one file per selected type. The site notes come from a direct call, while the programme,
 * photo log and progress PDFs come from the callbacks in VisitPackBuilders. Finished files can
 * then go through packFileExport for the log and clientReportPackFiles for the client pack store.
 */
#include "features/reports/data/site_visit_pack_files.h"

#include "core/errors/app_error.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_text.h"
#include "features/reports/data/site_visit_notes_pdf.h"
#include "features/reports/domain/site_visit_selection.h"

#include <QRegularExpression>
#include <QSet>

namespace pellorin::reports::site_visit_pack_files {

namespace {

// The week slot of file and zip names. Only a number is inserted, so the result needs no pass
// through fileNameSafe.
QString weekPart(const ProjectActionItem &visit) {
    const std::optional<int> week = site_visit_selection::weekNumber(visit);
    return week ? QStringLiteral("Week %1").arg(*week) : QStringLiteral("Site Visit");
}

// Makes an absent text and a blank one look alike, so a single isEmpty check covers both.
QString trimmed(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// The site notes, RFIs and actions of the progress report all use this mapping, so a change here
// shows in all three lists.
ProgressReportTextItem progressTextItem(const ProjectActionItem &record) {
    ProgressReportTextItem item;
    item.title = record.title;
    item.reference = record.displayReference();
    item.status = record.status;
    item.date = record.raisedAt.toDateTime().toLocalTime();
    if (record.dueAt) {
        item.dueDate = record.dueAt->calendarDate();
    }
    item.notes = record.details;
    // Only the parts that are present are joined: activity "Roofing", 3 days claimed and risk
    // "Client" give "Linked activity: Roofing. 3 delay days noted. Risk: Client". With no part at
    // all, programmeRisk keeps its default.
    QStringList note;
    if (!trimmed(record.linkedProgrammeActivity).isEmpty()) {
        note << QStringLiteral("Linked activity: ") + *record.linkedProgrammeActivity;
    }
    if (record.delayDaysClaimed > 0) {
        note << QString::number(record.delayDaysClaimed) + QStringLiteral(" delay days noted");
    }
    if (!record.riskAllocation.trimmed().isEmpty()) {
        note << QStringLiteral("Risk: ") + record.riskAllocation;
    }
    if (!note.isEmpty()) {
        item.programmeRisk = note.join(QStringLiteral(". "));
    }
    return item;
}

} // namespace

// progressSummary breaks out to the final return, so an enumerator added without its own case
// would also be labelled "Progress report". packReportKey and packFileTitle fall through in the
// same way.
QString packLabel(site_visit_exports::VisitReportType type) {
    switch (type) {
    case site_visit_exports::VisitReportType::programme: return QStringLiteral("Adjusted programme");
    case site_visit_exports::VisitReportType::siteNotes: return QStringLiteral("Site meeting notes");
    case site_visit_exports::VisitReportType::photoLog: return QStringLiteral("Photo log");
    case site_visit_exports::VisitReportType::progressSummary: break;
    }
    return QStringLiteral("Progress report");
}

// Kept apart from the label and title so that the displayed wording can change without altering
// the key held in client pack storage.
QString packReportKey(site_visit_exports::VisitReportType type) {
    switch (type) {
    case site_visit_exports::VisitReportType::programme: return QStringLiteral("programme");
    case site_visit_exports::VisitReportType::siteNotes: return QStringLiteral("site-notes");
    case site_visit_exports::VisitReportType::photoLog: return QStringLiteral("photo-log");
    case site_visit_exports::VisitReportType::progressSummary: break;
    }
    return QStringLiteral("progress");
}

QString packFileTitle(site_visit_exports::VisitReportType type) {
    switch (type) {
    case site_visit_exports::VisitReportType::programme: return QStringLiteral("Programme PDF");
    case site_visit_exports::VisitReportType::siteNotes: return QStringLiteral("Site notes PDF");
    case site_visit_exports::VisitReportType::photoLog: return QStringLiteral("Photo log PDF");
    case site_visit_exports::VisitReportType::progressSummary: break;
    }
    return QStringLiteral("Progress report PDF");
}

// The meeting notes and the progress report can be built without a snapshot or photos, so they
// have no such text.
QString packUnavailableText(site_visit_exports::VisitReportType type) {
    if (type == site_visit_exports::VisitReportType::programme) {
        return QStringLiteral("No programme snapshot is saved for this visit.");
    }
    if (type == site_visit_exports::VisitReportType::photoLog) {
        return QStringLiteral("No photos are linked to this visit.");
    }
    return QString();
}

// The order of the replacements matters. Unsafe characters become hyphens first, so that the
// hyphen step can merge them with hyphens already there: "A / - B" turns into "A - - B" and then
// "A - B". A single hyphen does not match that step, so "Mill/Lane" ends as "Mill-Lane".
QString fileNameSafe(const QString &part) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]+"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression hyphens(QStringLiteral("\\s*-\\s*-+\\s*"));
    static const QRegularExpression trailing(QStringLiteral("[. ]+$"));
    QString safe = part.trimmed();
    safe.replace(unsafe, QStringLiteral("-"));
    safe.replace(whitespace, QStringLiteral(" "));
    safe.replace(hyphens, QStringLiteral(" - "));
    // Runs last because the hyphen step can itself leave a space at the end: "Block A --" becomes
    // "Block A - " and then "Block A -".
    safe.remove(trailing);
    return safe.isEmpty() ? QStringLiteral("Pellorin") : safe;
}

// The project name and label are cleaned separately, and the separators are added afterwards. The
// date uses hyphens because a slash cannot stand in a file name; packLogReference, which is only
// text, uses slashes.
QString packFileName(const Project &project, const ProjectActionItem &visit, site_visit_exports::VisitReportType type) {
    return fileNameSafe(project.projectName) + QStringLiteral(" - ") + fileNameSafe(packLabel(type)) +
           QStringLiteral(" - ") + weekPart(visit) + QStringLiteral(" - ") +
           site_visit_selection::localDay(visit.raisedAt).toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral(".pdf");
}

QString packZipName(const Project &project, const ProjectActionItem &visit) {
    return fileNameSafe(project.projectName) + QStringLiteral(" - ") + weekPart(visit) +
           QStringLiteral(" - Progress Report.zip");
}

QString packLogReference(const ProjectActionItem &visit) {
    const QString date = site_visit_selection::localDay(visit.raisedAt).toString(QStringLiteral("dd/MM/yyyy"));
    const std::optional<int> week = site_visit_selection::weekNumber(visit);
    return week ? QStringLiteral("Week %1 - ").arg(*week) + date : date;
}

// Falls back to the visit's title as entered, which is not cleaned for file names; weekPart is the
// form used there.
QString packWeekLabel(const ProjectActionItem &visit) {
    const std::optional<int> week = site_visit_selection::weekNumber(visit);
    return week ? QStringLiteral("Week %1").arg(*week) : visit.title;
}

// The log entry covers the visit's day alone, so the period starts and ends on the same date,
// unlike the seven days that progressPeriod gives the progress report. The issuer is whoever
// raised the visit, or the project manager when that is blank.
PdfReportExport packFileExport(const VisitPackFile &file, const Project &project, const ProjectActionItem &visit) {
    PdfReportExport pdf;
    pdf.bytes = file.bytes;
    pdf.fileName = file.fileName;
    pdf.reportType = file.title;
    pdf.title = file.title;
    pdf.reference = packLogReference(visit);
    pdf.issuedTo = project.clientName;
    pdf.issuedBy = records::hasText(visit.raisedBy) ? visit.raisedBy : project.projectManagerName;
    pdf.projectId = project.id;
    pdf.workspaceId = project.workspaceId;
    pdf.periodStart = site_visit_selection::localDay(visit.raisedAt);
    pdf.periodEnd = pdf.periodStart;
    return pdf;
}

// Accepts both a data URI and bare base64: "data:image/png;base64,AAEC" and "AAEC" both give the
// bytes 0, 1, 2.
std::optional<QByteArray> bytesFromImageSource(const QString &source) {
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    const QString payload = (comma < 0 ? source : source.mid(comma + 1)).trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty input decodes without an error, so it needs its own test to count as no image.
    if (!decoded || payload.isEmpty()) {
        return std::nullopt;
    }
    return *decoded;
}

std::pair<QDate, QDate> progressPeriod(const ProjectActionItem &visit) {
    // Calendar days, not 24-hour periods: a clock change inside the week moves no day.
    const QDate end = site_visit_selection::localDay(visit.raisedAt);
    // Both ends are included, hence 6 and not 7: a visit on 4 March 2025 covers 26 February to 4
    // March.
    return {end.addDays(-6), end};
}

ProgressReportPack visitProgressPack(const QList<ProjectActionItem> &carried, const ProgrammeTitleDefaults &defaults,
                                     const QList<ProjectActionItem> &visitRecords,
                                     const QList<DesktopPhotoLogEntry> &photos, const QList<ProgrammeTask> &rows,
                                     const Project &project, const ProjectActionItem &visit) {
    // These records feed two places: all of them become site note items, and the open ones also
    // compete for the action and RFI lists.
    const QList<ProjectActionItem> siteNotes = recordsForSiteNotes(visitRecords);
    QList<ProjectActionItem> open;
    // Maps a record id to its position in open. A position stays valid when append reallocates the
    // list, which a pointer would not.
    QHash<QString, qsizetype> openAt;
    // Carried items go first so that the visit's own copy of the same record overrides them below.
    for (const QList<ProjectActionItem> *list : {&carried, &siteNotes}) {
        for (const ProjectActionItem &record : *list) {
            if (record.isClosed()) {
                continue;
            }
            const QString category = record.category.trimmed().toLower();
            const QString reference = record.reference.value_or(QString()).trimmed();
            // A record outside the two categories still counts when its reference starts with
            // "act" or is blank: a "note" with reference "ACT-004" or none is kept, one with
            // "DEL-2" is dropped.
            const bool kept =
                category == QStringLiteral("action") || category == QStringLiteral("rfi") ||
                (reference.isEmpty() ? QStringLiteral("act") : reference.toLower()).startsWith(QStringLiteral("act"));
            if (!kept) {
                continue;
            }
            // A repeated id replaces the earlier copy in place, so the record is listed once, with
            // the later content at the earlier position.
            if (const auto seen = openAt.constFind(record.id); seen != openAt.constEnd()) {
                open[*seen] = record;
            } else {
                openAt.insert(record.id, open.size());
                open.append(record);
            }
        }
    }
    ProgressReportPack pack;
    pack.project = project;
    pack.programmeTasks = rows;
    const auto [start, end] = progressPeriod(visit);
    pack.reportStartDate = start;
    pack.reportEndDate = end;
    pack.reportDate = visit.raisedAt.toDateTime().toLocalTime();
    pack.projectStartDate = project.projectStartDate;
    pack.reportReference = visit.displayReference();
    pack.revision = defaults.revisionReference;
    // First choice is who raised the visit, then the project manager's name if one is set, then
    // the company.
    if (!trimmed(visit.raisedBy).isEmpty()) {
        pack.preparedBy = trimmed(visit.raisedBy);
    } else if (project.projectManagerName) {
        pack.preparedBy = *project.projectManagerName;
    } else {
        pack.preparedBy = defaults.companyName;
    }
    pack.clientName = project.clientName.value_or(QString());
    pack.summary = trimmed(visit.details).isEmpty()
                       ? QStringLiteral("Progress update from the recorded site visit. See the programme, site notes "
                                        "and outstanding actions below.")
                       : trimmed(visit.details);
    pack.companyName = defaults.companyName;
    pack.projectManagerTitle = defaults.projectManagerTitle;
    pack.siteManagerTitle = defaults.siteManagerTitle;
    pack.companyLogo = defaults.companyLogoBytes();
    for (const ProjectActionItem &record : siteNotes) {
        pack.siteNoteItems << progressTextItem(record);
    }
    // Records kept through their reference rather than their category land with the actions.
    for (const ProjectActionItem &record : open) {
        (record.category.toLower() == QStringLiteral("rfi") ? pack.rfiItems : pack.actionItems)
            << progressTextItem(record);
    }
    for (const DesktopPhotoLogEntry &entry : photos) {
        ProgressReportPhoto photo;
        photo.takenAt = entry.record.raisedAt.toDateTime().toLocalTime();
        photo.caption = entry.record.title;
        // A source that does not decode does not drop the photo: its time and caption are still
        // added.
        photo.bytes = bytesFromImageSource(entry.photo);
        pack.progressPhotos << photo;
    }
    pack.rainThresholdMm = 3;
    pack.windThresholdMph = 23;
    pack.coldThresholdC = 3;
    // The sections are fixed for a visit pack and do not depend on whether their lists hold
    // anything.
    pack.includeProgramme = true;
    pack.includeRfis = true;
    pack.includeActions = true;
    pack.includeSiteNotes = true;
    pack.includePhotos = true;
    pack.includeProgrammeChanges = false;
    pack.includeWeather = false;
    pack.includeVariations = false;
    return pack;
}

// The parameters are taken by value because the coroutine suspends: references to the caller's
// objects could dangle by the time it resumes.
QCoro::Task<QList<VisitPackFile>> buildVisitPackFiles(VisitPackBuilders builders, QList<ProjectActionItem> records,
                                                      Project project, ProjectActionItem visit,
                                                      QList<site_visit_exports::VisitReportType> selected) {
    // From here on the fresh copy is used for names, programme rows and PDFs, so that they agree
    // with each other.
    const Project fresh = co_await builders.latestProject(project);
    const ProgrammeTitleDefaults defaults = co_await builders.loadTitleDefaults();
    const QList<ProjectActionItem> own = site_visit_selection::visitItems(records, visit);
    const QList<ProjectActionItem> carried = site_visit_selection::carriedForwardItems(records, visit);
    const QList<DesktopPhotoLogEntry> photos =
        site_visit_selection::photoEntriesForVisit(visit, desktop_photo_log::entries(records), records);
    const QList<ProgrammeTask> rows = site_visit_selection::programmeTasksFromSnapshot(
        fresh, site_visit_selection::programmeSnapshotSource(visit, records));
    QList<VisitPackFile> files;
    // Walking the fixed list of types, not the selection, sets the build order and makes a type
    // selected twice yield one file.
    for (const site_visit_exports::VisitReportType type : site_visit_exports::visitReportTypes) {
        if (!selected.contains(type)) {
            continue;
        }
        VisitPackFile file;
        file.reportKey = packReportKey(type);
        file.title = packFileTitle(type);
        file.fileName = packFileName(fresh, visit, type);
        if (type == site_visit_exports::VisitReportType::programme) {
            // Only the programme PDF insists on rows; the progress report is built without them.
            // The exception ends the whole build, and files already made are discarded with the
            // local list.
            if (rows.isEmpty()) {
                throw AppError(QString::fromUtf8(noProgrammeSnapshotMessage));
            }
            file.bytes = co_await builders.previewProgramme(
                site_visit_exports::visitProgrammeOptions(fresh, defaults, visit),
                site_visit_exports::programmeOrientation(defaults.orientation),
                site_visit_exports::programmePageSize(defaults.pageSize), fresh, rows);
        } else if (type == site_visit_exports::VisitReportType::siteNotes) {
            file.bytes = co_await buildSharedSiteVisitNotesPdf(carried, defaults, own, fresh, visit);
        } else if (type == site_visit_exports::VisitReportType::photoLog) {
            const site_visit_selection::VisitPhotoLogRecords photoLog =
                site_visit_selection::photoLogRecordsForVisit(visit, photos);
            // The full and the printed records have the same type in this callback, so swapping
            // them would still compile.
            file.bytes = co_await builders.buildPhotoLogPdf(photoLog.all, defaults, fresh, photoLog.printed);
        } else {
            file.bytes = co_await builders.buildProgressPdf(
                visitProgressPack(carried, defaults, own, photos, rows, fresh, visit));
        }
        files.append(file);
    }
    co_return files;
}

QList<ClientReportPackFile> clientReportPackFiles(const QList<VisitPackFile> &files) {
    QList<ClientReportPackFile> packFiles;
    for (const VisitPackFile &file : files) {
        // Filled by position, and the first three members are all strings, so the order here must
        // match the struct's.
        packFiles.append(ClientReportPackFile{file.reportKey, file.title, file.fileName, file.bytes});
    }
    return packFiles;
}

} // namespace pellorin::reports::site_visit_pack_files
