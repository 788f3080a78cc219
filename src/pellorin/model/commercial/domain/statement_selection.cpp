/*
 * Decides which parts of a document and which project records belong to one financial statement.
 * financialStatementView matches stored entries by the statement id they carry, whereas
 * recordBelongsToStatement goes by a record's tags. targetStatementId picks the statement for new
 * work, and nextValuationDescription numbers a new valuation. None of them changes its arguments.
 */
#include "model/commercial/domain/statement_selection.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::commercial {

namespace {
const QString kStatementTag = QStringLiteral("financial-statement:");
} // namespace

CommercialDocument financialStatementView(const CommercialDocument &document,
                                          const std::optional<QString> &statementId) {
    if (!statementId || document.financialStatements.size() <= 1) {
        return document;
    }
    // Ids are compared exactly, and the first match wins if an id is repeated.
    const auto found = std::find_if(document.financialStatements.cbegin(), document.financialStatements.cend(),
                                    [&](const ProjectFinancialStatement &s) { return s.id == *statementId; });
    if (found == document.financialStatements.cend()) {
        return document;
    }
    CommercialDocument view;
    view.hasReadMarker = false;
    view.readRevision = QJsonValue();
    view.vatRate = document.vatRate;
    view.financialIssueLog = document.financialIssueLog;
    view.cvrRecords = document.cvrRecords;
    view.procurementSchedule = document.procurementSchedule;
    view.procurementExcludedTrades = document.procurementExcludedTrades;
    view.documentDefaults = document.documentDefaults;
    view.financialStatements = {*found};
    for (const CommercialValuationEntry &entry : document.valuationEntries) {
        if (entry.workPackage == *statementId) {
            view.valuationEntries.append(entry);
        }
    }
    for (const CommercialLine &line : document.provisionalSums) {
        if (line.financialStatementId == *statementId) {
            view.provisionalSums.append(line);
        }
    }
    for (const CommercialLine &line : document.variations) {
        if (line.financialStatementId == *statementId) {
            view.variations.append(line);
        }
    }
    return view;
}

QString nextValuationDescription(const QList<CommercialValuationEntry> &entries) {
    static const QRegularExpression numbered(QStringLiteral("^Valuation\\s+(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The highest number counts, not the number of entries: "Valuation 2", "valuation 7" and
    // "Final" give "Valuation 8", so gaps are not filled.
    qint64 highest = 0;
    for (const CommercialValuationEntry &entry : entries) {
        const QRegularExpressionMatch match = numbered.match(entry.description.trimmed());
        if (match.hasMatch()) {
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // A run of digits too long for 64 bits fails the conversion and is left out.
            if (ok) {
                highest = std::max(highest, number);
            }
        }
    }
    return QStringLiteral("Valuation ") + QString::number(highest + 1);
}

std::optional<QString> taggedFinancialStatement(const QStringList &tags) {
    for (const QString &tag : tags) {
        if (tag.startsWith(kStatementTag)) {
            // A tag with nothing after the prefix gives an empty id, not none, so its record does
            // not fall back to the first statement.
            return tag.mid(kStatementTag.size());
        }
    }
    return std::nullopt;
}

bool recordBelongsToStatement(const QStringList &tags, const QString &statementId,
                              const std::optional<QString> &firstStatementId) {
    // A tag settles the matter even when it names another statement. With first statement "a", a
    // record tagged for "b" counts only towards "b", and an untagged one only towards "a".
    if (const std::optional<QString> tagged = taggedFinancialStatement(tags)) {
        return *tagged == statementId;
    }
    return firstStatementId && *firstStatementId == statementId;
}

QString targetStatementId(const CommercialDocument &document, const std::optional<QString> &selected,
                          const QString &fallback) {
    // The selected id is returned as given, without a lookup in the document.
    if (selected) {
        return *selected;
    }
    if (!document.financialStatements.isEmpty()) {
        return document.financialStatements.first().id;
    }
    return fallback;
}

} // namespace pellorin::commercial
