/*
 * Turns uploaded drawing files into pending drawings and those into closed, record-only action
 * items. An image gives one pending drawing and a PDF one for each page image passed in; in both
 * the picture travels inside the record as a base64 data URL. A shared tag marks the finished
 * records, and gaDrawingRecords() finds them again by it.
 */
#include "features/preconstruction/domain/tender_ga_drawings.h"

#include <QRegularExpression>

namespace pellorin::preconstruction {

// Judges by the file name's ending alone, in any case. Whatever is neither PNG nor WebP counts as
// JPEG, a name without an extension included.
QString tenderDrawingMime(const QString &fileName) {
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".webp")))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

// Removes the last extension only, so "Level 1.rev2.pdf" gives "Level 1.rev2". A file named just
// ".pdf" gives an empty name, which anyBlankPlanName() reports.
QString gaDrawingBaseName(const QString &fileName) {
    static const QRegularExpression extension(QStringLiteral("\\.[^.]+$"));
    QString base = fileName;
    base.remove(extension);
    return base.trimmed();
}

bool isPdfGaDrawing(const QString &fileName) { return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

// Pages count from 1, and the first keeps the plain name: "Ground floor", then "Ground floor -
// page 2".
QString gaPagePlanName(const QString &baseName, int page) {
    return page <= 1 ? baseName : baseName + QStringLiteral(" - page ") + QString::number(page);
}

PendingGaDrawing imageGaDrawing(const QString &fileName, const QByteArray &bytes) {
    return {fileName, gaDrawingBaseName(fileName),
            QStringLiteral("data:") + tenderDrawingMime(fileName) + QStringLiteral(";base64,") +
                QString::fromLatin1(bytes.toBase64())};
}

// The bytes are the page already drawn as PNG, so the type is fixed and not taken from the file
// name, which still ends in ".pdf".
PendingGaDrawing pdfPageGaDrawing(const QString &fileName, int page, const QByteArray &png) {
    return {fileName, gaPagePlanName(gaDrawingBaseName(fileName), page),
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())};
}

// A name of spaces counts as blank, since gaDrawingRecord() trims it to nothing. An empty list
// gives false.
bool anyBlankPlanName(const QList<PendingGaDrawing> &drawings) {
    return std::any_of(drawings.cbegin(), drawings.cend(),
                       [](const PendingGaDrawing &drawing) { return drawing.planName.trimmed().isEmpty(); });
}

QList<ProjectActionItem> gaDrawingRecords(const QList<ProjectActionItem> &items) {
    QList<ProjectActionItem> drawings;
    for (const ProjectActionItem &item : items) {
        if (item.tags.contains(QLatin1String(gaDrawingTag)))
            drawings << item;
    }
    return drawings;
}

// Pads to at least three digits: 7 gives "GA-007", while 1000 gives "GA-1000".
QString gaDrawingReference(int number) {
    return QStringLiteral("GA-") + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// index counts from 0 within one upload and existing is the number to continue from: with 4
// existing, the first two become GA-005 and GA-006.
ProjectActionItem gaDrawingRecord(const PendingGaDrawing &drawing, int index, int existing, const QString &projectId,
                                  const QString &workspaceId, const Instant &now) {
    ProjectActionItem record;
    // Drawings of one upload may share the same now, so the index is what keeps their ids apart.
    record.id = QStringLiteral("precon-ga-") + QString::number(now.utcMicroseconds()) + QLatin1Char('-') +
                QString::number(index);
    record.projectId = projectId;
    record.workspaceId = workspaceId;
    record.reference = gaDrawingReference(existing + index + 1);
    record.source = QStringLiteral("Pre-construction GA drawings");
    record.category = QStringLiteral("Site survey drawing");
    record.title = drawing.planName.trimmed();
    record.details = QStringLiteral("General arrangement plan uploaded from ") + drawing.fileName +
                     QStringLiteral(" for the tender-stage Initial Site Visit.");
    record.ownerType = QStringLiteral("Contractor");
    // The item only keeps the drawing, so it starts out closed, with its raised, closed, created
    // and updated times all equal.
    record.status = QStringLiteral("Closed");
    record.priority = QStringLiteral("Green");
    record.riskAllocation = QStringLiteral("Record only");
    record.raisedAt = now;
    record.closedAt = now;
    record.createdAt = now;
    record.updatedAt = now;
    record.delayDaysClaimed = 0;
    record.delayDaysAgreed = 0;
    record.costImpact = QCborValue(qint64(0));
    record.requiresClientResponse = false;
    record.photoUrls = {drawing.dataUrl};
    record.clientStatus = QStringLiteral("Pending");
    record.clientJournal = {};
    // gaDrawingTag must stay in this list, or gaDrawingRecords() no longer finds the record.
    record.tags = {QStringLiteral("desktop"), QString::fromLatin1(gaDrawingTag), QStringLiteral("project-drawing"),
                   QStringLiteral("site-survey-drawing"), QStringLiteral("preconstruction")};
    return record;
}

} // namespace pellorin::preconstruction
