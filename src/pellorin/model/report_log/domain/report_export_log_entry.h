#pragma once

#include "core/values/instant.h"

#include <QByteArray>
#include <QCborMap>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pellorin {

// Refused when a revision label is issued twice in one series.
class DuplicateReportRevisionException : public std::runtime_error {
public:
    explicit DuplicateReportRevisionException(QString label);
    const QString &label() const { return m_label; }

private:
    QString m_label;
};

// What a new PDF of a series gets: its series, its number in it, its label and the entry it
// replaces as the current one.
struct ReportRevisionAssignment {
    QString seriesKey;
    qint64 sequence = 1;
    QString revisionReference;
    std::optional<QString> supersedesEntryId;
};

// What an issuing screen knows of a PDF it has just issued.
struct ReportExportDraft {
    QByteArray pdfBytes;
    QString fileName;
    QString projectId;
    std::optional<QString> workspaceId;
    QString reportType;
    QString title;
    QString reference;
    std::optional<QString> issuedTo;
    std::optional<QString> issuedBy;
    std::optional<QString> revisionReference;
    std::optional<QString> revisionSeriesKey;
    std::optional<qint64> revisionSequence;
    std::optional<QString> supersedesEntryId;
    std::optional<Instant> periodStart;
    std::optional<Instant> periodEnd;
    // The bytes' SHA-256 when the caller takes it itself (a large PDF's takes tens of milliseconds,
    // which a recorder spends on a worker while it keeps the bytes); none: `create` takes it.
    std::optional<QString> fileSha256;
};

// A PDF kept on this computer, read only when asked for: a log of thousands of issues does not hold
// every PDF in memory. Reading gives none when the copy has gone.
struct StoredPdfCopy {
    std::function<std::optional<QByteArray>()> read;
};

// One issued PDF of a project's report export log. A value: copies share the PDF bytes and never
// change them. The fingerprint is always that of the PDF as issued.
struct ReportExportLogEntry {
    QString id; // "pdf-" + microseconds since the epoch at issue
    QString projectId;
    std::optional<QString> workspaceId; // none: kept on this computer only
    QString reportType;
    QString title;
    QString reference;
    std::optional<QString> issuedTo;
    std::optional<QString> issuedBy;
    QString issueStatus = QStringLiteral("Issued");
    std::optional<QString> revisionReference;
    std::optional<QString> revisionSeriesKey;
    std::optional<qint64> revisionSequence;
    std::optional<QString> supersedesEntryId;
    std::optional<Instant> periodStart;
    std::optional<Instant> periodEnd;
    QString fileName;
    Instant generatedAt;
    std::optional<qint64> fileSizeBytes;
    std::optional<QString> fileSha256;
    std::optional<QByteArray> pdfBytes;             // in memory; never written to JSON
    std::shared_ptr<const StoredPdfCopy> storedPdf; // the copy kept here, when pdfBytes is not held
    std::optional<QString> remoteId;
    std::optional<QString> remoteStoragePath;
    // The user signed in when it was recorded; none when nobody was (such an entry stays on this
    // computer). Kept in the local form only, never sent with the metadata.
    std::optional<QString> recordedBy;

    // A new entry issued now: its id and time from one clock reading, status "Issued", size and
    // SHA-256 of the bytes (the draft's when it carries one).
    static ReportExportLogEntry create(ReportExportDraft draft);
    // Tolerant: every missing or unreadable value takes its default. Throws std::invalid_argument
    // only for "pdfBase64" text that is not base64.
    static ReportExportLogEntry fromJson(const QJsonObject &json);
    // The same over a value that keeps its numbers' kinds (parseKindedJson): a real where an integer
    // belongs ("revisionSequence": 2.0) reads as absent.
    static ReportExportLogEntry fromJson(const QCborMap &json);
    // Every metadata key, null when absent; times as UTC ISO-8601 text. Never the PDF bytes.
    QJsonObject toRemoteMetadataJson() const;
    // The metadata as compact JSON text with its keys in their fixed order ("id" first,
    // "generatedAt" last); QJsonObject would sort them.
    QByteArray toRemoteMetadataText() const;
    // The metadata followed by "remoteId", "remoteStoragePath" and "recordedBy": the form kept on
    // this computer, keys in that order.
    QCborMap toLocalJson() const;

    // A copy holding these bytes in memory (the size follows them; the fingerprint stays).
    ReportExportLogEntry withPdfBytes(QByteArray bytes) const;
    // A copy with the backend's row id and storage path where given.
    ReportExportLogEntry withRemote(std::optional<QString> remoteId, std::optional<QString> storagePath) const;

    // Bytes in memory, or a copy kept on this computer.
    bool hasPdfCopy() const { return (pdfBytes && !pdfBytes->isEmpty()) || storedPdf; }
    // The PDF: the bytes in memory, else the kept copy read now; none when there is neither.
    std::optional<QByteArray> pdfCopy() const;
    bool hasRemotePdfCopy() const;
    // Waiting for upload: it belongs to a workspace, was recorded by a signed-in user and has no
    // uploaded copy.
    bool isPendingUpload() const;
    bool hasIntegrityFingerprint() const;
    // True without a fingerprint; else whether the bytes' SHA-256 is the fingerprint.
    bool matchesPdfBytes(const QByteArray &bytes) const;
    bool localPdfMatchesFingerprint() const;
    // The label as issued, "Issue N" from the sequence, else "Original issue".
    QString revisionLabel() const;
    QString effectiveRevisionSeriesKey() const;
};

// Reduces a label or key part to lower-case letters and digits separated by single spaces
// ("Rev. B" and "rev-b" both read "rev b").
QString normaliseReportKeyPart(const QString &text);

// The revision series a PDF belongs to: one per project for the programme, evidence report,
// close-out review and client issue register; one per period for weather reports; otherwise one per
// document reference.
QString reportRevisionSeriesKey(const std::optional<Instant> &periodEnd, const std::optional<Instant> &periodStart,
                                const QString &reference, const QString &reportType);

// The revision a new PDF of the series gets from the log `entries`; throws
// DuplicateReportRevisionException when the asked-for label (or, when none is asked for, "Issue N")
// is already issued in the series.
ReportRevisionAssignment assignReportRevision(const QList<ReportExportLogEntry> &entries,
                                              const std::optional<Instant> &periodEnd,
                                              const std::optional<Instant> &periodStart, const QString &reference,
                                              const QString &reportType,
                                              const std::optional<QString> &revisionReference);

// The first label at or after `preferredRevision` ("Issue 1" when blank) not yet issued in the
// series, stepping with incrementReportRevisionLabel; after 100 taken labels, the last one followed by
// " - " and `nowMilliseconds`.
QString suggestReportRevision(const QList<ReportExportLogEntry> &entries, const std::optional<Instant> &periodEnd,
                              const std::optional<Instant> &periodStart, const QString &preferredRevision,
                              const QString &reference, const QString &reportType, qint64 nowMilliseconds);

// The label after `label`: Rev A -> Rev B, Rev Z -> Rev AA, Issue 1 -> Issue 2, draft -> Draft 2,
// v1 -> V2, C04 -> C5, Final -> Final 2.
QString incrementReportRevisionLabel(const QString &label);

// The id of the current entry of each series: the highest sequence, the later issue on a tie.
QSet<QString> currentReportRevisionEntryIds(const QList<ReportExportLogEntry> &entries);

// A calendar date as the log holds a period bound: the start of that day in local time, a moment
// that is shown in local time as that day again (stored, it is written in UTC like every time).
Instant reportPeriodInstant(const QDate &date);

} // namespace pellorin
