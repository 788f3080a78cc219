/*
 * Decides what a project's reports page works from: the tab a route opens, the action items in the
 * potential event register, the formal submissions held in a stored delay document, and the
 * variation figures to print. The functions work on the values passed in and keep no changing
 * state between calls. earlyWarningRegister filters through isEarlyWarningActionItem, so a change
 * to that test changes the register too. Missing or unreadable delay text gives an empty list
 * rather than an error.
 */
#include "features/reports/domain/project_reports_rules.h"

#include "core/values/tolerant_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace pellorin::reports::project_reports_rules {

std::optional<ReportsTab> tabFromSection(const std::optional<QString> &section) {
    if (!section) {
        return std::nullopt;
    }
    const QString name = section->trimmed().toLower();
    if (name == QLatin1String("operations") || name == QLatin1String("progress") ||
        name == QLatin1String("progress-report")) {
        return ReportsTab::operations;
    }
    if (name == QLatin1String("commercial") || name == QLatin1String("commercial-reports")) {
        return ReportsTab::commercial;
    }
    return std::nullopt;
}

bool isEarlyWarningActionItem(const ProjectActionItem &item) {
    QStringList parts{item.category, item.source};
    if (item.reference) {
        parts << *item.reference;
    }
    parts << item.title;
    if (item.details) {
        parts << *item.details;
    }
    parts << item.tags;
    // The text is lower-cased here, so a marker added below must be written in lower case or it
    // will not match.
    const QString text = parts.join(QLatin1Char(' ')).toLower();
    static const QStringList markers{
        QStringLiteral("early warning"),
        QStringLiteral("early-warning"),
        QStringLiteral("early_warning"),
        QStringLiteral("potential event"),
        QStringLiteral("potential-event"),
        QStringLiteral("potential-contract-event"),
        QStringLiteral("ewn"),
    };
    for (const QString &marker : markers) {
        if (text.contains(marker)) {
            return true;
        }
    }
    // Only the start of the display reference counts: "EW-004" qualifies, while "REVIEW-2" does
    // not, although it contains "ew".
    return item.displayReference().toLower().startsWith(QLatin1String("ew"));
}

QList<ProjectActionItem> earlyWarningRegister(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> warnings;
    for (const ProjectActionItem &record : records) {
        if (isEarlyWarningActionItem(record)) {
            warnings.append(record);
        }
    }
    std::stable_sort(warnings.begin(), warnings.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return a.createdAt.utcMicroseconds() > b.createdAt.utcMicroseconds();
    });
    return warnings;
}

QString earlyWarningClientText(const ProjectActionItem &item) {
    QStringList parts;
    for (const std::optional<QString> &part : {item.ownerName, item.ownerCompany}) {
        const QString text = part.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            parts << text;
        }
    }
    return parts.join(QStringLiteral(" / "));
}

QList<ProjectFormalSubmissionRecord> formalSubmissionsFromDelayState(const std::optional<QString> &stateJson) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> document = parseJsonObject(*stateJson);
    if (!document || !document->value(QLatin1String("events")).isArray()) {
        return {};
    }
    // The try block surrounds the whole loop, so a throw from fromJson also drops the submissions
    // already read: if the third of five events has a text as its attachments, the result is
    // empty, not the first two. Entries that are not objects are skipped without failing.
    try {
        QList<ProjectFormalSubmissionRecord> submissions;
        // Holding the array in a const local makes the loop use const iterators, so the array is
        // not detached.
        for (const auto list = document->value(QLatin1String("events")).toArray(); const QJsonValue &event : list) {
            if (event.isObject()) {
                submissions.append(ProjectFormalSubmissionRecord::fromJson(event.toObject()));
            }
        }
        return submissions;
    } catch (const std::exception &) {
        return {};
    }
}

ReportVariations chooseReportVariations(const QList<VariationLog> &registerLogs,
                                        const std::optional<VariationFinancialSummary> &registerSummary,
                                        bool documentRead, const QList<VariationLog> &documentLogs,
                                        const std::optional<VariationFinancialSummary> &documentSummary) {
    ReportVariations chosen;
    // Lines and summary are chosen separately and may come from different sources. A document that
    // was read but has no lines gives the register's rows together with the document's summary,
    // and that summary stays empty if the document had none.
    chosen.logs = documentLogs.isEmpty() ? registerLogs : documentLogs;
    chosen.summary = documentRead ? documentSummary : registerSummary;
    return chosen;
}

} // namespace pellorin::reports::project_reports_rules
