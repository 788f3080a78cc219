/*
 * Turns a report export log into what a list of issued PDFs displays: day groups, pills, text
 * lines and the label of the issue each entry replaces. PdfIssueLogView::of drives it: it takes
 * the entries, works out the current ids, types and superseded labels over the whole log, and only
 * then filters while grouping by day. The row functions work from a single entry and keep no
 * state, while SupersededLabels must first be built by over() before of() can answer. Instants are
 * turned into local time here, so days and texts depend on the machine's time zone.
 */
#include "features/reports/domain/pdf_issue_log.h"

#include "core/values/en_gb_format.h"

#include <QDateTime>

#include <ctime>

#include <algorithm>

namespace pellorin::reports::pdf_issue_log {

namespace {

// Unset and whitespace-only text count alike, so a false result also tells the caller that the
// optional may be dereferenced.
bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

QDate localDayOf(const Instant &at) {
    // The C library's local-time conversion: a refresh of a long log converts every issue, and a
    // QDateTime conversion costs several times as much.
    const qint64 micros = at.utcMicroseconds();
    // Rounds down to the whole second before 1970 too, where plain division would round towards
    // zero: -1 microsecond gives -(1000000 / 1000000) = -1, the last second of 31 December 1969,
    // not second 0 of the next day.
    const time_t seconds = time_t(micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000));
    tm local{};
    if (!localtime_r(&seconds, &local)) {
        return at.toUtc().toLocalTime().date();
    }
    // The C struct counts years from 1900 and months from 0, so 126 and 0 mean January 2026.
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The entries that `accept` passes, grouped by local day, newest day first, each day in the
// entries' order; each entry copied once.
template<typename Accept>
QList<PdfIssueLogDateGroup> groupedByLocalDay(const QList<ReportExportLogEntry> &entries, Accept accept) {
    // Maps a day to its position in groups. The positions hold only while groups is appended to,
    // so the sort has to wait until the loop is done.
    QHash<QDate, qsizetype> indexOfDay;
    QList<PdfIssueLogDateGroup> groups;
    for (const ReportExportLogEntry &entry : entries) {
        if (!accept(entry)) {
            continue;
        }
        const QDate day = localDayOf(entry.generatedAt);
        const auto found = indexOfDay.constFind(day);
        if (found == indexOfDay.constEnd()) {
            indexOfDay.insert(day, groups.size());
            groups.append(PdfIssueLogDateGroup{day, {entry}});
        } else {
            groups[*found].entries.append(entry);
        }
    }
    // Only the days are reordered here; entries inside a day are never sorted by time, so their
    // order is the caller's responsibility.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PdfIssueLogDateGroup &a, const PdfIssueLogDateGroup &b) { return a.date > b.date; });
    return groups;
}

} // namespace

QDate localDay(const Instant &at) { return localDayOf(at); }

QString localText(const Instant &at, QStringView pattern) {
    return formatDateTimePattern(at.toUtc().toLocalTime(), pattern);
}

QString pdfCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 PDF") : QString::number(count) + QStringLiteral(" PDFs");
}

// The caller supplies today, which must be a local day like those from localDay for the match to
// hold. A day after today falls through to the full date.
QString dayLabel(const QDate &day, const QDate &today) {
    if (day == today) {
        return QStringLiteral("Today");
    }
    if (day == today.addDays(-1)) {
        return QStringLiteral("Yesterday");
    }
    return formatDatePattern(day, u"EEEE d MMM yyyy");
}

QStringList reportTypes(const QList<ReportExportLogEntry> &entries) {
    QSet<QString> seen;
    QStringList types;
    for (const ReportExportLogEntry &entry : entries) {
        const QString type = entry.reportType.trimmed();
        if (!type.isEmpty() && !seen.contains(type)) {
            seen.insert(type);
            types << type;
        }
    }
    // The comparison is case-sensitive and ignores the locale, so types differing only in case
    // stay separate and capitals come before small letters.
    std::sort(types.begin(), types.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    return types;
}

QList<PdfIssueLogDateGroup> dateGroups(const QList<ReportExportLogEntry> &entries) {
    return groupedByLocalDay(entries, [](const ReportExportLogEntry &) { return true; });
}

std::optional<QString> reportPeriod(const ReportExportLogEntry &entry) {
    const auto day = [](const Instant &at) { return localText(at, u"dd MMM yyyy"); };
    if (entry.periodStart && entry.periodEnd) {
        return day(*entry.periodStart) + QStringLiteral(" - ") + day(*entry.periodEnd);
    }
    if (entry.periodStart) {
        return QStringLiteral("From ") + day(*entry.periodStart);
    }
    if (entry.periodEnd) {
        return QStringLiteral("To ") + day(*entry.periodEnd);
    }
    return std::nullopt;
}

std::optional<QString> fileSize(const ReportExportLogEntry &entry) {
    // A recorded size wins even when it is zero, in which case no size is given although bytes may
    // be held; the bytes are measured only when nothing was recorded.
    std::optional<qint64> size = entry.fileSizeBytes;
    if (!size && entry.pdfBytes) {
        size = entry.pdfBytes->size();
    }
    if (!size || *size <= 0) {
        return std::nullopt;
    }
    if (*size < 1024) {
        return QString::number(*size) + QStringLiteral(" bytes");
    }
    // Units step by 1024: 1536 bytes is 1.5 KB, and 1572864 bytes is 1536 KB and so goes on to 1.5
    // MB.
    const double kilobytes = double(*size) / 1024.0;
    if (kilobytes < 1024.0) {
        return formatDecimal(kilobytes, 1, false) + QStringLiteral(" KB");
    }
    return formatDecimal(kilobytes / 1024.0, 1, false) + QStringLiteral(" MB");
}

// ---- superseded labels ---------------------------------------------------------------------------

SupersededLabels SupersededLabels::over(const QList<ReportExportLogEntry> &entries) {
    // Positions in m_entries tie the tables together: m_seriesOf, m_indexById and each Issue refer
    // to an entry by its index, so the copy of the log must not be reordered after this.
    SupersededLabels labels;
    labels.m_entries = entries;
    labels.m_seriesOf.reserve(entries.size());
    labels.m_indexById.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ReportExportLogEntry &entry = entries.at(i);
        const QString series = entry.effectiveRevisionSeriesKey();
        labels.m_seriesOf << series;
        labels.m_seriesIssues[series].append(Issue{entry.generatedAt.utcMicroseconds(), i});
    }
    for (auto it = labels.m_seriesIssues.begin(); it != labels.m_seriesIssues.end(); ++it) {
        // Equal times keep the log's order (newest listed first).
        std::stable_sort(it->begin(), it->end(),
                         [](const Issue &a, const Issue &b) { return a.issuedAt < b.issuedAt; });
    }
    // The first of two entries with one id is the one the log answers for it.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        // Walking backwards lets an earlier entry overwrite a later one with the same id, because
        // insert replaces the value already stored.
        labels.m_indexById.insert(entries.at(i).id, i);
    }
    return labels;
}

std::optional<QString> SupersededLabels::of(const ReportExportLogEntry &entry) const {
    // The entry is looked up by id, and the position found gives its series without working out
    // the key again.
    const qsizetype index = m_indexById.value(entry.id, -1);
    if (index < 0) {
        return std::nullopt;
    }
    const ReportExportLogEntry *predecessor = nullptr;
    if (entry.supersedesEntryId) {
        // A named predecessor is taken as it stands, with no check of its series or time. An id
        // the log doesn't hold falls back to the search by time.
        const qsizetype named = m_indexById.value(*entry.supersedesEntryId, -1);
        if (named >= 0) {
            predecessor = &m_entries.at(named);
        }
    }
    if (!predecessor) {
        const QList<Issue> &issues = m_seriesIssues[m_seriesOf.at(index)];
        const qint64 issuedAt = entry.generatedAt.utcMicroseconds();
        // The last issue strictly before this one; among several at that time, the one listed first
        // (the newest as loaded).
        auto after = std::lower_bound(issues.cbegin(), issues.cend(), issuedAt,
                                      [](const Issue &issue, qint64 at) { return issue.issuedAt < at; });
        if (after != issues.cbegin()) {
            const qint64 latest = std::prev(after)->issuedAt;
            auto first = std::lower_bound(issues.cbegin(), after, latest,
                                          [](const Issue &issue, qint64 at) { return issue.issuedAt < at; });
            predecessor = &m_entries.at(first->index);
        }
    }
    if (!predecessor) {
        return std::nullopt;
    }
    return predecessor->reference + QStringLiteral(" (") + predecessor->revisionLabel() + QLatin1Char(')');
}

// ---- rows ----------------------------------------------------------------------------------------

QList<LogPill> rowPills(const ReportExportLogEntry &entry, bool isCurrent) {
    QList<LogPill> pills;
    pills << LogPill{entry.issueStatus, LogPillTone::status};
    pills << (isCurrent ? LogPill{QStringLiteral("Current issue"), LogPillTone::current}
                        : LogPill{QStringLiteral("Superseded"), LogPillTone::superseded});
    pills << LogPill{entry.reportType, LogPillTone::reportType};
    pills << LogPill{entry.reference, LogPillTone::reference};
    pills << LogPill{entry.revisionLabel(), LogPillTone::revision};
    if (const std::optional<QString> period = reportPeriod(entry)) {
        pills << LogPill{*period, LogPillTone::period};
    }
    // An uploaded copy takes precedence over one held here, so an entry with both shows only the
    // cloud pill.
    if (entry.hasRemotePdfCopy()) {
        pills << LogPill{QStringLiteral("Secure cloud copy"), LogPillTone::cloud};
    } else if (entry.hasPdfCopy()) {
        pills << LogPill{QStringLiteral("Waiting to sync"), LogPillTone::waiting};
    } else {
        pills << LogPill{QStringLiteral("PDF can be recreated"), LogPillTone::waiting};
    }
    if (entry.hasIntegrityFingerprint()) {
        // Dereferencing fileSha256 relies on hasIntegrityFingerprint() being true only when the
        // value is set.
        pills << LogPill{QStringLiteral("Verified ") + entry.fileSha256->trimmed().left(12), LogPillTone::verified};
    }
    return pills;
}

QString issueLine(const ReportExportLogEntry &entry) {
    const QString recipient = isBlank(entry.issuedTo) ? QStringLiteral("Not recorded") : entry.issuedTo->trimmed();
    QString line = QStringLiteral("Issued ") + localText(entry.generatedAt, u"dd MMM yyyy HH:mm") +
                   QStringLiteral(" to ") + recipient;
    if (!isBlank(entry.issuedBy)) {
        line += QStringLiteral(" by ") + entry.issuedBy->trimmed();
    }
    return line;
}

QString fileLine(const ReportExportLogEntry &entry) {
    const std::optional<QString> size = fileSize(entry);
    return size ? entry.fileName + QStringLiteral(" • ") + *size : entry.fileName;
}

QString reprintLabel(const ReportExportLogEntry &entry, bool reprinting) {
    if (reprinting) {
        return QStringLiteral("Opening...");
    }
    return entry.hasPdfCopy() || entry.hasRemotePdfCopy() ? QStringLiteral("Reprint PDF")
                                                          : QStringLiteral("Create PDF");
}

// ---- the view ------------------------------------------------------------------------------------

PdfIssueLogView PdfIssueLogView::of(QList<ReportExportLogEntry> entries, const std::optional<QString> &selectedType,
                                    bool currentOnly) {
    PdfIssueLogView view;
    view.entries = std::move(entries);
    // From here on the work reads view.entries, since the parameter has been moved from.
    view.currentIds = currentReportRevisionEntryIds(view.entries);
    // The qualified name is needed because the member reportTypes hides the function inside this
    // struct.
    view.reportTypes = pdf_issue_log::reportTypes(view.entries);
    view.anySuperseded = std::any_of(view.entries.cbegin(), view.entries.cend(),
                                     [&view](const auto &entry) { return !view.currentIds.contains(entry.id); });
    // A choice the log no longer has is dropped, so the view shows all types rather than an empty
    // list.
    if (selectedType && view.reportTypes.contains(*selectedType)) {
        view.selectedType = selectedType;
    }
    view.currentOnly = currentOnly;
    // Built over the unfiltered log, so a shown row can still name a predecessor that the filters
    // hide.
    view.supersededLabels = SupersededLabels::over(view.entries);
    // The filter reads selectedType, currentOnly and currentIds from the view, so these must be
    // set before the grouping runs.
    view.groups = groupedByLocalDay(view.entries, [&view](const ReportExportLogEntry &entry) {
        return (!view.selectedType || entry.reportType == *view.selectedType) &&
               (!view.currentOnly || view.currentIds.contains(entry.id));
    });
    return view;
}

// Counts the entries left after filtering, not the whole log; zero when no group remains.
qsizetype PdfIssueLogView::shownCount() const {
    qsizetype count = 0;
    for (const PdfIssueLogDateGroup &group : groups) {
        count += group.entries.size();
    }
    return count;
}

} // namespace pellorin::reports::pdf_issue_log
