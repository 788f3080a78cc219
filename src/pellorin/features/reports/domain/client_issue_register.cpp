/*
 * Narrows a project's report export log to the issues a register lists, orders them for reading
 * and turns each into labelled text. registerEntries filters the log, registerDateGroups arranges
 * entries by day, and entryDetails describes a single entry, calling copyState for its last box.
 * The functions keep no state; the caller decides which issue is current and what it supersedes.
 */
#include "features/reports/domain/client_issue_register.h"

#include "model/records/domain/record_text.h"

#include <algorithm>

namespace pellorin::reports::client_issue_register {

QList<ReportExportLogEntry> registerEntries(const QList<ReportExportLogEntry> &log) {
    QList<ReportExportLogEntry> entries;
    entries.reserve(log.size());
    for (const ReportExportLogEntry &entry : log) {
        // The comparison is case-sensitive and untrimmed, so a type stored as "client issue
        // register" would stay in the list.
        if (entry.reportType != QLatin1String(reportType)) {
            entries << entry;
        }
    }
    return entries;
}

QList<PdfIssueLogDateGroup> registerDateGroups(const QList<ReportExportLogEntry> &entries) {
    QList<PdfIssueLogDateGroup> groups = pdf_issue_log::dateGroups(entries);
    for (PdfIssueLogDateGroup &group : groups) {
        // Reorders only inside a group, leaving the day order from dateGroups alone; stable, so
        // issues with the same generatedAt keep the order they arrived in.
        std::stable_sort(
            group.entries.begin(), group.entries.end(),
            [](const ReportExportLogEntry &a, const ReportExportLogEntry &b) { return a.generatedAt < b.generatedAt; });
    }
    return groups;
}

QString issueCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 issue") : QString::number(count) + QStringLiteral(" issues");
}

QString registerFileName(const QString &projectName) {
    return records::slug(projectName) + QStringLiteral("-client-issue-register.pdf");
}

QString copyState(const ReportExportLogEntry &entry) {
    // Tested first, so an entry with both a local and a remote copy is reported as saved on the
    // device.
    if (entry.hasPdfCopy()) {
        return QStringLiteral("Saved on this device");
    }
    if (entry.hasRemotePdfCopy()) {
        return QStringLiteral("Secure cloud copy");
    }
    return QStringLiteral("Metadata only");
}

QList<RegisterDetail> entryDetails(const ReportExportLogEntry &entry, bool isCurrent,
                                   const std::optional<QString> &supersededLabel) {
    // Text of only spaces counts as not recorded, like a missing value.
    const auto orNotRecorded = [](const std::optional<QString> &text) {
        const QString trimmed = text.value_or(QString()).trimmed();
        return trimmed.isEmpty() ? QStringLiteral("Not recorded") : trimmed;
    };
    QList<RegisterDetail> details;
    details << RegisterDetail{QStringLiteral("Reference"), entry.reference};
    details << RegisterDetail{QStringLiteral("Status"),
                              entry.issueStatus + QStringLiteral(" - ") +
                                  (isCurrent ? QStringLiteral("Current issue") : QStringLiteral("Superseded"))};
    details << RegisterDetail{QStringLiteral("Revision"), entry.revisionLabel()};
    // Tests presence, not content: an empty label would still add a box.
    if (supersededLabel) {
        details << RegisterDetail{QStringLiteral("Supersedes"), *supersededLabel};
    }
    if (const std::optional<QString> period = pdf_issue_log::reportPeriod(entry)) {
        details << RegisterDetail{QStringLiteral("Report period"), *period};
    }
    details << RegisterDetail{QStringLiteral("Issued to"), orNotRecorded(entry.issuedTo)};
    details << RegisterDetail{QStringLiteral("Issued by"), orNotRecorded(entry.issuedBy)};
    if (const std::optional<QString> size = pdf_issue_log::fileSize(entry)) {
        details << RegisterDetail{QStringLiteral("File size"), *size};
    }
    if (entry.hasIntegrityFingerprint()) {
        // The dereference relies on hasIntegrityFingerprint being true only when fileSha256 holds
        // a value.
        details << RegisterDetail{QStringLiteral("SHA-256"), *entry.fileSha256};
    }
    details << RegisterDetail{QStringLiteral("Copy"), copyState(entry)};
    return details;
}

} // namespace pellorin::reports::client_issue_register
