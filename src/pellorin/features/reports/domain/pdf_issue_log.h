#pragma once

#include "model/report_log/domain/report_export_log_entry.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the PDF issue log and the client issue register show of a project's report export log,
// without widgets. Times of issues are read in local time, and days are local calendar days.
namespace pellorin::reports {

// One day of a log: the local calendar day and its entries.
struct PdfIssueLogDateGroup {
    QDate date;
    QList<ReportExportLogEntry> entries;
};

namespace pdf_issue_log {

// The local calendar day of an instant, and the instant formatted in local time.
QDate localDay(const Instant &at);
QString localText(const Instant &at, QStringView pattern);

// "1 PDF", "3 PDFs".
QString pdfCount(qsizetype count);
// "Today", "Yesterday", else "Monday 5 Jan 2026".
QString dayLabel(const QDate &day, const QDate &today);

// The report types of the entries: trimmed, blank ones dropped, each once, in code-unit order.
QStringList reportTypes(const QList<ReportExportLogEntry> &entries);
// The entries grouped by the local day of their issue, newest day first; a day keeps the entries'
// order.
QList<PdfIssueLogDateGroup> dateGroups(const QList<ReportExportLogEntry> &entries);

// The report period in local days, "dd MMM yyyy": "From " a start, "To " an end, else "start -
// end" (also for one day); none without either.
std::optional<QString> reportPeriod(const ReportExportLogEntry &entry);
// The PDF's size, from the recorded size or else the bytes held: "1023 bytes", "1.0 KB", "1.0 MB";
// none when it is unknown, zero or negative.
std::optional<QString> fileSize(const ReportExportLogEntry &entry);

// The issue each entry of a log replaces: the entry its supersedesEntryId names when the log holds
// it, else the newest other entry of its series issued strictly before it. Built once per log, so
// that a log of thousands answers every row without searching it again.
class SupersededLabels {
public:
    static SupersededLabels over(const QList<ReportExportLogEntry> &entries);
    // The predecessor's reference followed by its revision label in brackets; none for the first
    // issue of a series (and for an entry not of this log).
    std::optional<QString> of(const ReportExportLogEntry &entry) const;

private:
    struct Issue {
        qint64 issuedAt = 0;
        qsizetype index = 0;
    };
    QList<ReportExportLogEntry> m_entries;
    QHash<QString, qsizetype> m_indexById;
    QList<QString> m_seriesOf;                   // by index
    QHash<QString, QList<Issue>> m_seriesIssues; // oldest first
};

// The colours of the row pills, named for what they mean.
enum class LogPillTone {
    status,
    current,
    superseded,
    reportType,
    reference,
    revision,
    period,
    cloud,
    waiting,
    verified
};
struct LogPill {
    QString text;
    LogPillTone tone;
    bool operator==(const LogPill &) const = default;
};
// The pills of a row, in their order: status, current or superseded, type, reference, revision, the
// period when there is one, the copy state, and "Verified " with the fingerprint's first 12
// characters when there is one.
QList<LogPill> rowPills(const ReportExportLogEntry &entry, bool isCurrent);
// "Issued 05 Jan 2026 09:30 to Client by Company": the recipient "Not recorded" when blank, the
// issuer left out when blank.
QString issueLine(const ReportExportLogEntry &entry);
// The file name, followed by " • " and the size when it is known.
QString fileLine(const ReportExportLogEntry &entry);
// "Opening..." while a reprint runs, "Reprint PDF" when a copy is held here or uploaded, else
// "Create PDF".
QString reprintLabel(const ReportExportLogEntry &entry, bool reprinting);

// The log as the panel shows it for one choice of filters. Everything but the groups is worked out
// over all the entries, so the filters and labels stay the same whatever is chosen.
struct PdfIssueLogView {
    QList<ReportExportLogEntry> entries; // as loaded, newest first
    QSet<QString> currentIds;
    QStringList reportTypes;
    bool anySuperseded = false;
    std::optional<QString> selectedType; // the choice when the log still has that type, else none
    bool currentOnly = false;
    QList<PdfIssueLogDateGroup> groups; // of the entries that pass the filters
    SupersededLabels supersededLabels;  // asked only for the rows made

    static PdfIssueLogView of(QList<ReportExportLogEntry> entries, const std::optional<QString> &selectedType,
                              bool currentOnly);
    bool showsFilters() const { return reportTypes.size() >= 2 || anySuperseded; }
    qsizetype shownCount() const;
};

} // namespace pdf_issue_log
} // namespace pellorin::reports
