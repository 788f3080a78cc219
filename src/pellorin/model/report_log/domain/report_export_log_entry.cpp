/*
 * Turns an issued PDF into a log entry, writes entries out and reads them back as keyed maps, and
 * works out where an entry stands among the revisions of one report. The written forms share
 * metadataMap, and fromJson reads the same keys with defaults for what is missing. Revisions hang
 * on the series key: assignReportRevision gathers the entries with that key, picks the next number
 * and throws on a label already used, and suggestReportRevision calls it with stepped labels until
 * it stops throwing. The log itself is not held here; callers pass its entries in.
 */
#include "model/report_log/domain/report_export_log_entry.h"

#include "core/values/canonical_json.h"
#include "core/values/digest.h"
#include "core/values/ids.h"
#include "core/values/json_value_text.h"

#include <QCborValue>
#include <QJsonValue>
#include <QRegularExpression>
#include <QHash>

#include <algorithm>

namespace pellorin {

namespace {

// The text form of a stored value, trimmed; none when it is missing, null, a container or blank.
std::optional<QString> storedText(const QCborMap &json, const QString &key) {
    const QString text = jsonScalarText(json.value(key)).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// The fallback stands in for blank text as well as for a missing key: a title of spaces comes back
// as "PDF report".
QString storedTextOr(const QCborMap &json, const QString &key, const QString &fallback) {
    return storedText(json, key).value_or(fallback);
}

// A decimal integer: a real number (2.0 included) or a text that is not all digits reads as none.
std::optional<qint64> storedInteger(const QCborMap &json, const QString &key) {
    // Tested on the value itself, before it becomes text, where the kind of number could no longer
    // be told.
    if (json.value(key).isDouble()) {
        return std::nullopt;
    }
    const std::optional<QString> text = storedText(json, key);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    // Text counts as well as a number, so "12" and 12 both give 12. A number too large for qint64
    // clears ok and reads as none instead of wrapping.
    const qint64 number = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<Instant> storedInstant(const QCborMap &json, const QString &key) {
    const std::optional<QString> text = storedText(json, key);
    if (!text) {
        return std::nullopt;
    }
    return Instant::parse(*text);
}

// Null keeps the key in the map, and storedText reads null back as none, so an absent value
// survives being written and read.
QCborValue optionalTextValue(const std::optional<QString> &text) {
    return text ? QCborValue(*text) : QCborValue(nullptr);
}
QCborValue integerOrNull(const std::optional<qint64> &number) {
    return number ? QCborValue(*number) : QCborValue(nullptr);
}
QString utcText(const Instant &instant) { return Instant::fromUtcMicroseconds(instant.utcMicroseconds()).toIsoText(); }
QCborValue instantOrNull(const std::optional<Instant> &instant) {
    return instant && instant->isValid() ? QCborValue(utcText(*instant)) : QCborValue(nullptr);
}

bool isBlankLogText(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// The word "undated" holds the place of a missing bound, so a key built from two bounds keeps its
// shape. Padding gives the parts a fixed width: month 3 is written "03".
QString dateKeyPart(const std::optional<Instant> &instant) {
    if (!instant || !instant->isValid()) {
        return QStringLiteral("undated");
    }
    const QDate date = instant->calendarDate();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Decimal digits plus one, without leading zeros; any length.
QString incrementDigits(const QString &digits) {
    QString result = digits;
    int index = int(result.size()) - 1;
    while (index >= 0) {
        if (result[index] == QLatin1Char('9')) {
            result[index] = QLatin1Char('0');
            --index;
            continue;
        }
        result[index] = QChar(result[index].unicode() + 1);
        break;
    }
    // The carry ran off the left end: "99" has become "00" and gets its leading 1, "100". Empty
    // text also comes here and gives "1".
    if (index < 0) {
        result.prepend(QLatin1Char('1'));
    }
    while (result.size() > 1 && result.startsWith(QLatin1Char('0'))) {
        result.remove(0, 1);
    }
    return result;
}

// Upper-cased letters counted up as base 26: A -> B, Z -> AA, AZ -> BA.
QString incrementLetters(const QString &letters) {
    QString result = letters.toUpper();
    int index = int(result.size()) - 1;
    while (index >= 0) {
        if (result[index] == QLatin1Char('Z')) {
            result[index] = QLatin1Char('A');
            --index;
            continue;
        }
        result[index] = QChar(result[index].unicode() + 1);
        break;
    }
    if (index < 0) {
        result.prepend(QLatin1Char('A'));
    }
    return result;
}

// The entries of one series, oldest first. Entries without a stored key are matched by the key
// worked out from their own fields. The sort is stable, so entries issued at the same moment keep
// their order in the log.
QList<ReportExportLogEntry> seriesOf(const QList<ReportExportLogEntry> &entries, const QString &key) {
    QList<ReportExportLogEntry> series;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(series),
                 [&key](const ReportExportLogEntry &entry) { return entry.effectiveRevisionSeriesKey() == key; });
    std::stable_sort(series.begin(), series.end(), [](const ReportExportLogEntry &a, const ReportExportLogEntry &b) {
        return a.generatedAt < b.generatedAt;
    });
    return series;
}

} // namespace

// The base is initialised before m_label, so the message is built from label before the move
// empties it.
DuplicateReportRevisionException::DuplicateReportRevisionException(QString label)
    : std::runtime_error(
          (QStringLiteral("Revision \"") + label + QStringLiteral("\" has already been issued for this report."))
              .toStdString()),
      m_label(std::move(label)) { }

// remoteId, remoteStoragePath and recordedBy stay none here, so isPendingUpload is false until a
// caller sets recordedBy on an entry that has a workspace.
ReportExportLogEntry ReportExportLogEntry::create(ReportExportDraft draft) {
    const qint64 micros = uniqueMicrosecondStamp();
    ReportExportLogEntry entry;
    entry.id = QStringLiteral("pdf-") + QString::number(micros);
    entry.generatedAt = Instant::fromUtcMicroseconds(micros);
    entry.projectId = std::move(draft.projectId);
    entry.workspaceId = std::move(draft.workspaceId);
    entry.reportType = std::move(draft.reportType);
    entry.title = std::move(draft.title);
    entry.reference = std::move(draft.reference);
    entry.issuedTo = std::move(draft.issuedTo);
    entry.issuedBy = std::move(draft.issuedBy);
    entry.revisionReference = std::move(draft.revisionReference);
    entry.revisionSeriesKey = std::move(draft.revisionSeriesKey);
    entry.revisionSequence = draft.revisionSequence;
    entry.supersedesEntryId = std::move(draft.supersedesEntryId);
    entry.periodStart = draft.periodStart;
    entry.periodEnd = draft.periodEnd;
    entry.fileName = std::move(draft.fileName);
    // The size and the digest are taken while the draft still holds the bytes; they must come
    // before the move into entry.pdfBytes.
    entry.fileSizeBytes = draft.pdfBytes.size();
    entry.fileSha256 = draft.fileSha256 ? std::move(draft.fileSha256) : sha256Hex(draft.pdfBytes);
    entry.pdfBytes = std::move(draft.pdfBytes);
    return entry;
}

ReportExportLogEntry ReportExportLogEntry::fromJson(const QJsonObject &json) {
    return fromJson(QCborMap::fromJsonObject(json));
}

ReportExportLogEntry ReportExportLogEntry::fromJson(const QCborMap &json) {
    ReportExportLogEntry entry;
    // Read first because fileSizeBytes may fall back on these bytes further down. The writers here
    // do not put out this key; it is met in maps that carry the PDF inline.
    if (const std::optional<QString> encoded = storedText(json, QStringLiteral("pdfBase64"))) {
        std::optional<QByteArray> bytes = fromBase64(*encoded);
        if (!bytes) {
            throw std::invalid_argument("The stored PDF copy is not valid base64.");
        }
        if (!bytes->isEmpty()) {
            entry.pdfBytes = std::move(*bytes);
        }
    }
    if (std::optional<QString> id = storedText(json, QStringLiteral("id"))) {
        entry.id = std::move(*id);
    } else {
        entry.id = QStringLiteral("pdf-") + QString::number(Instant::now().utcMicroseconds());
    }
    entry.projectId = storedTextOr(json, QStringLiteral("projectId"), QString());
    entry.workspaceId = storedText(json, QStringLiteral("workspaceId"));
    entry.reportType = storedTextOr(json, QStringLiteral("reportType"), QStringLiteral("PDF report"));
    entry.title = storedTextOr(json, QStringLiteral("title"), QStringLiteral("PDF report"));
    entry.reference = storedTextOr(json, QStringLiteral("reference"), QStringLiteral("Not recorded"));
    entry.issuedTo = storedText(json, QStringLiteral("issuedTo"));
    entry.issuedBy = storedText(json, QStringLiteral("issuedBy"));
    entry.issueStatus = storedTextOr(json, QStringLiteral("issueStatus"), QStringLiteral("Issued"));
    entry.revisionReference = storedText(json, QStringLiteral("revisionReference"));
    entry.revisionSeriesKey = storedText(json, QStringLiteral("revisionSeriesKey"));
    entry.revisionSequence = storedInteger(json, QStringLiteral("revisionSequence"));
    entry.supersedesEntryId = storedText(json, QStringLiteral("supersedesEntryId"));
    entry.periodStart = storedInstant(json, QStringLiteral("periodStart"));
    entry.periodEnd = storedInstant(json, QStringLiteral("periodEnd"));
    entry.fileName = storedTextOr(json, QStringLiteral("fileName"), QStringLiteral("report.pdf"));
    // An entry without a readable time takes the moment of reading, so it sorts as newly issued
    // and a second reading gives a later time.
    if (std::optional<Instant> generated = storedInstant(json, QStringLiteral("generatedAt"))) {
        entry.generatedAt = *generated;
    } else {
        entry.generatedAt = Instant::now();
    }
    entry.fileSizeBytes = storedInteger(json, QStringLiteral("fileSizeBytes"));
    if (!entry.fileSizeBytes && entry.pdfBytes) {
        entry.fileSizeBytes = entry.pdfBytes->size();
    }
    entry.fileSha256 = storedText(json, QStringLiteral("fileSha256"));
    entry.remoteId = storedText(json, QStringLiteral("remoteId"));
    entry.remoteStoragePath = storedText(json, QStringLiteral("remoteStoragePath"));
    entry.recordedBy = storedText(json, QStringLiteral("recordedBy"));
    return entry;
}

namespace {

// The metadata keys in their fixed order.
QCborMap metadataMap(const ReportExportLogEntry &entry) {
    // QCborMap keeps the order of insertion, so moving a line here changes the text
    // toRemoteMetadataText gives. recordedBy is not among the keys, which keeps it out of the
    // metadata for the backend.
    QCborMap map;
    map.insert(QStringLiteral("id"), entry.id);
    map.insert(QStringLiteral("projectId"), entry.projectId);
    map.insert(QStringLiteral("workspaceId"), optionalTextValue(entry.workspaceId));
    map.insert(QStringLiteral("reportType"), entry.reportType);
    map.insert(QStringLiteral("title"), entry.title);
    map.insert(QStringLiteral("reference"), entry.reference);
    map.insert(QStringLiteral("issuedTo"), optionalTextValue(entry.issuedTo));
    map.insert(QStringLiteral("issuedBy"), optionalTextValue(entry.issuedBy));
    map.insert(QStringLiteral("issueStatus"), entry.issueStatus);
    map.insert(QStringLiteral("revisionReference"), optionalTextValue(entry.revisionReference));
    map.insert(QStringLiteral("revisionSeriesKey"), optionalTextValue(entry.revisionSeriesKey));
    map.insert(QStringLiteral("revisionSequence"), integerOrNull(entry.revisionSequence));
    map.insert(QStringLiteral("supersedesEntryId"), optionalTextValue(entry.supersedesEntryId));
    map.insert(QStringLiteral("periodStart"), instantOrNull(entry.periodStart));
    map.insert(QStringLiteral("periodEnd"), instantOrNull(entry.periodEnd));
    map.insert(QStringLiteral("fileName"), entry.fileName);
    map.insert(QStringLiteral("fileSizeBytes"), integerOrNull(entry.fileSizeBytes));
    map.insert(QStringLiteral("fileSha256"), optionalTextValue(entry.fileSha256));
    map.insert(QStringLiteral("generatedAt"), utcText(entry.generatedAt));
    return map;
}

} // namespace

QJsonObject ReportExportLogEntry::toRemoteMetadataJson() const { return metadataMap(*this).toJsonObject(); }

QByteArray ReportExportLogEntry::toRemoteMetadataText() const { return kindedJsonText(metadataMap(*this)); }

QCborMap ReportExportLogEntry::toLocalJson() const {
    QCborMap map = metadataMap(*this);
    // A field added here stays in the local form; one added to metadataMap also goes into both
    // remote forms. Either way fromJson needs a matching line, or the value is lost on reading.
    map.insert(QStringLiteral("remoteId"), optionalTextValue(remoteId));
    map.insert(QStringLiteral("remoteStoragePath"), optionalTextValue(remoteStoragePath));
    map.insert(QStringLiteral("recordedBy"), optionalTextValue(recordedBy));
    return map;
}

ReportExportLogEntry ReportExportLogEntry::withPdfBytes(QByteArray bytes) const {
    ReportExportLogEntry copy = *this;
    copy.fileSizeBytes = bytes.size();
    copy.pdfBytes = std::move(bytes);
    // The old kept copy is dropped so that pdfCopy cannot fall back on it when the new bytes are
    // empty.
    copy.storedPdf.reset();
    return copy;
}

std::optional<QByteArray> ReportExportLogEntry::pdfCopy() const {
    if (pdfBytes && !pdfBytes->isEmpty()) {
        return pdfBytes;
    }
    // The read function itself may be unset, so it is tested before the call. The bytes are not
    // kept in pdfBytes, so a later call reads the copy again.
    if (storedPdf && storedPdf->read) {
        std::optional<QByteArray> bytes = storedPdf->read();
        if (bytes && !bytes->isEmpty()) {
            return bytes;
        }
    }
    return std::nullopt;
}

// None means leave as it is, so this cannot clear a row id or path, and the two can be set in
// separate calls without losing either.
ReportExportLogEntry ReportExportLogEntry::withRemote(std::optional<QString> remote,
                                                      std::optional<QString> storagePath) const {
    ReportExportLogEntry copy = *this;
    if (remote) {
        copy.remoteId = std::move(remote);
    }
    if (storagePath) {
        copy.remoteStoragePath = std::move(storagePath);
    }
    return copy;
}

bool ReportExportLogEntry::hasRemotePdfCopy() const { return !isBlankLogText(remoteStoragePath); }

bool ReportExportLogEntry::isPendingUpload() const {
    return !isBlankLogText(workspaceId) && !isBlankLogText(recordedBy) && !hasRemotePdfCopy();
}

// Takes exactly 64 lower-case hex digits after trimming. Any other text counts as having no
// fingerprint, and matchesPdfBytes then has nothing to compare and answers true.
bool ReportExportLogEntry::hasIntegrityFingerprint() const {
    if (!fileSha256) {
        return false;
    }
    const QString digest = fileSha256->trimmed();
    return digest.size() == 64 && std::all_of(digest.cbegin(), digest.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

bool ReportExportLogEntry::matchesPdfBytes(const QByteArray &bytes) const {
    return !hasIntegrityFingerprint() || sha256Hex(bytes) == fileSha256->trimmed();
}

bool ReportExportLogEntry::localPdfMatchesFingerprint() const {
    if (!hasPdfCopy()) {
        return true;
    }
    // hasPdfCopy is true as soon as storedPdf is set, yet its read can still give none; a copy
    // that has gone counts as a match. Otherwise the whole PDF is hashed on each call.
    const std::optional<QByteArray> bytes = pdfCopy();
    return !bytes || matchesPdfBytes(*bytes);
}

// Also the text compared for duplicates, so an entry with no label but sequence 3 blocks a new
// "Issue 3".
QString ReportExportLogEntry::revisionLabel() const {
    if (!isBlankLogText(revisionReference)) {
        return revisionReference->trimmed();
    }
    if (revisionSequence) {
        return QStringLiteral("Issue ") + QString::number(*revisionSequence);
    }
    return QStringLiteral("Original issue");
}

// A stored key wins, so an entry that has one stays in its series even if the rules in
// reportRevisionSeriesKey change; entries without one follow the rules as they stand.
QString ReportExportLogEntry::effectiveRevisionSeriesKey() const {
    if (revisionSeriesKey) {
        return *revisionSeriesKey;
    }
    return reportRevisionSeriesKey(periodEnd, periodStart, reference, reportType);
}

// The second trim removes spaces left by punctuation at the ends: "(Rev-C)" turns into " rev c "
// and then "rev c". Accented letters fall outside a-z and act as separators too.
QString normaliseReportKeyPart(const QString &text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return text.trimmed().toLower().replace(others, QStringLiteral(" ")).trimmed();
}

QString reportRevisionSeriesKey(const std::optional<Instant> &periodEnd, const std::optional<Instant> &periodStart,
                                const QString &reference, const QString &reportType) {
    const QString type = normaliseReportKeyPart(reportType);
    // Compared with the normalised type, so these must be lower case without punctuation: "Project
    // Close-Out Review" matches as "project close out review".
    static const QStringList projectWide{QStringLiteral("programme"), QStringLiteral("project evidence report"),
                                         QStringLiteral("project close out review"),
                                         QStringLiteral("client issue register")};
    if (projectWide.contains(type)) {
        return type;
    }
    // The reference plays no part here. With neither bound known the key is "weather and rainfall
    // report|undated|undated".
    if (type == QLatin1String("weather and rainfall report")) {
        return type + QLatin1Char('|') + dateKeyPart(periodStart) + QLatin1Char('|') + dateKeyPart(periodEnd);
    }
    // The bar cannot occur in a normalised part, so type and reference stay apart: "Site Report"
    // with "SR-07" gives "site report|sr 07".
    return type + QLatin1Char('|') + normaliseReportKeyPart(reference);
}

ReportRevisionAssignment assignReportRevision(const QList<ReportExportLogEntry> &entries,
                                              const std::optional<Instant> &periodEnd,
                                              const std::optional<Instant> &periodStart, const QString &reference,
                                              const QString &reportType,
                                              const std::optional<QString> &revisionReference) {
    ReportRevisionAssignment assignment;
    assignment.seriesKey = reportRevisionSeriesKey(periodEnd, periodStart, reference, reportType);
    const QList<ReportExportLogEntry> series = seriesOf(entries, assignment.seriesKey);
    qint64 highest = 0;
    for (const ReportExportLogEntry &entry : series) {
        highest = std::max(highest, entry.revisionSequence.value_or(0));
    }
    // The number must pass both the highest sequence and the count of entries, since some may
    // carry no sequence. Sequences 1 and 5 give max(6, 3) = 6; three unnumbered entries give
    // max(1, 4) = 4.
    assignment.sequence = std::max(highest + 1, qint64(series.size()) + 1);
    assignment.revisionReference = isBlankLogText(revisionReference)
                                       ? QStringLiteral("Issue ") + QString::number(assignment.sequence)
                                       : revisionReference->trimmed();
    // Compared in normalised form, so "issue-2" is refused once "Issue 2" exists. The default
    // label is checked as well, since an earlier entry may already carry it as its own label.
    const QString wanted = normaliseReportKeyPart(assignment.revisionReference);
    for (const ReportExportLogEntry &entry : series) {
        if (normaliseReportKeyPart(entry.revisionLabel()) == wanted) {
            throw DuplicateReportRevisionException(assignment.revisionReference);
        }
    }
    // seriesOf puts the latest issue last. In an empty series there is nothing to replace and the
    // field stays none.
    if (!series.isEmpty()) {
        assignment.supersedesEntryId = series.constLast().id;
    }
    return assignment;
}

QString suggestReportRevision(const QList<ReportExportLogEntry> &entries, const std::optional<Instant> &periodEnd,
                              const std::optional<Instant> &periodStart, const QString &preferredRevision,
                              const QString &reference, const QString &reportType, qint64 nowMilliseconds) {
    QString label = preferredRevision.trimmed();
    if (label.isEmpty()) {
        label = QStringLiteral("Issue 1");
    }
    // The exception is what moves the search on. With "Issue 1" and "Issue 2" in the series and a
    // blank preference, two attempts throw and the third returns "Issue 3". Nothing is added to
    // the log, so the label is not reserved.
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            return assignReportRevision(entries, periodEnd, periodStart, reference, reportType, label)
                .revisionReference;
        } catch (const DuplicateReportRevisionException &) {
            label = incrementReportRevisionLabel(label);
        }
    }
    // Reached after 100 refusals with a label stepped 100 times, from "Issue 1" to "Issue 101" for
    // example. The result is not tried against the series; the appended time sets it apart.
    return label.trimmed() + QStringLiteral(" - ") + QString::number(nowMilliseconds);
}

QString incrementReportRevisionLabel(const QString &label) {
    const QString text = label.trimmed();
    static const QRegularExpression revision(QStringLiteral("^(?:rev|revision)\\s+([A-Za-z]+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numbered(QStringLiteral("^(draft|issue|version|v)\\s*([0-9]+)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The first group is lazy so that the second takes all the closing digits: "C19" splits into
    // "C" and "19" and gives "C20". A greedy group would take "C1" and give "C110".
    static const QRegularExpression trailingDigits(QStringLiteral("^(.*?)([0-9]+)$"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = revision.match(text); match.hasMatch()) {
        return QStringLiteral("Rev ") + incrementLetters(match.captured(1));
    }
    // Must come before trailingDigits, which "v3" fits too: that branch would keep the small
    // letter and give "v4" instead of "V4".
    if (const QRegularExpressionMatch match = numbered.match(text); match.hasMatch()) {
        const QString word = match.captured(1).toLower();
        const QString number = match.captured(2).isEmpty() ? QStringLiteral("2") : incrementDigits(match.captured(2));
        if (word == QLatin1String("v")) {
            return QStringLiteral("V") + number;
        }
        return word.left(1).toUpper() + word.mid(1) + QLatin1Char(' ') + number;
    }
    if (const QRegularExpressionMatch match = trailingDigits.match(text); match.hasMatch()) {
        return match.captured(1) + incrementDigits(match.captured(2));
    }
    return text + QStringLiteral(" 2");
}

QSet<QString> currentReportRevisionEntryIds(const QList<ReportExportLogEntry> &entries) {
    // Holds pointers into entries, so the list must not change until the ids are collected.
    QHash<QString, const ReportExportLogEntry *> kept;
    for (const ReportExportLogEntry &entry : entries) {
        const QString key = entry.effectiveRevisionSeriesKey();
        const ReportExportLogEntry *current = kept.value(key);
        const qint64 sequence = entry.revisionSequence.value_or(0);
        // A missing sequence counts as 0, and the sequence outranks the time. Among sequences 1, 2
        // and 2 the later of the two 2s is kept; if their times are equal too, the first in the
        // list stays.
        if (!current || sequence > current->revisionSequence.value_or(0) ||
            (sequence == current->revisionSequence.value_or(0) && current->generatedAt < entry.generatedAt)) {
            kept.insert(key, &entry);
        }
    }
    QSet<QString> ids;
    for (const ReportExportLogEntry *entry : std::as_const(kept)) {
        ids.insert(entry->id);
    }
    return ids;
}

// startOfDay gives the first moment that exists on the date, which is not 00:00 where a clock
// change skips midnight.
Instant reportPeriodInstant(const QDate &date) { return Instant::fromDateTime(date.startOfDay()); }

} // namespace pellorin
