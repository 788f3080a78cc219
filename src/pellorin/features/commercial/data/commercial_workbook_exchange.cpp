/*
 * Prepares the data for a client workbook and judges the answers that come back. On the way out,
 * workbookData picks the whole document or one statement's view and passes each provisional sum
 * and variation through commercialXlsxLine. On the way in, responseKey builds the key under which
 * lineLookup files a line, and responseDiffers compares the answer with that line. Both directions
 * reduce statuses to the same six labels, so a label changed in one must change in the other.
 * Nothing here modifies the document.
 */
#include "features/commercial/data/commercial_workbook_exchange.h"

#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_journal.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/commercial/domain/statement_selection.h"

#include <QDateTime>

namespace pellorin::commercial {

QString CommercialExcelImportTiming::storedValue() const {
    if (!time) {
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Rebuilding the time from hour and minute drops the seconds: 14:35:50 is stored as 14:35:00.
    return QDateTime(date, QTime(time->hour(), time->minute()), Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

namespace workbook_exchange {

namespace {

// Wrapped in a JSON value because that is what moneyValue takes; the document keeps quantities,
// rates and values as text.
double parse(const QString &text) { return commercial::moneyValue(QJsonValue(text)); }

// A date-time as written, without conversion between zones; none when it does not read.
std::optional<QDate> writtenDay(const QString &text) {
    // The day is taken in the zone the text itself names: "2024-03-01T23:30:00Z" is 1 March on any
    // machine, so comparisons do not depend on the local zone.
    const QString trimmed = text.trimmed();
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    }
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.date();
}

} // namespace

// Searches within the status, so longer wordings still match, and the order of the tests decides
// when several words occur: a status holding both "agreed" and "disputed" becomes "Approved".
QString excelClientApprovalStatus(const CommercialLine &line) {
    const QString status = commercial::effectiveLineStatus(line).toLower();
    if (status.contains(QLatin1String("approved")) || status.contains(QLatin1String("agreed"))) {
        return QStringLiteral("Approved");
    }
    if (status.contains(QLatin1String("rejected")) || status.contains(QLatin1String("withdrawn"))) {
        return QStringLiteral("Rejected");
    }
    if (status.contains(QLatin1String("disputed"))) {
        return QStringLiteral("Disputed");
    }
    if (status.contains(QLatin1String("clarification"))) {
        return QStringLiteral("Needs clarification");
    }
    if (status.contains(QLatin1String("breakdown"))) {
        return QStringLiteral("Breakdown requested");
    }
    return QStringLiteral("Pending");
}

QString excelClientResponseDate(const QString &text) {
    const QString trimmed = text.trimmed();
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return QString();
    }
    // Unlike writtenDay this converts to local time, so "2024-03-01T23:30:00Z" shows as 02/03/2024
    // on a machine one hour ahead of UTC.
    return parsed.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

CommercialXlsxLine commercialXlsxLine(const CommercialLine &line, const std::optional<QString> &statementName) {
    CommercialXlsxLine out;
    // The decimal text of the id is the same form lineLookup uses in its keys; changing one
    // without the other breaks the matching.
    out.id = QString::number(line.id);
    const QString name = statementName.value_or(QString()).trimmed();
    // Item "Lift" of statement "Block A" becomes "[Block A] Lift". A missing name and a blank one
    // both leave the item as it is.
    out.item = name.isEmpty() ? line.item : QLatin1Char('[') + name + QStringLiteral("] ") + line.item;
    out.description = line.description;
    out.bqRef = line.bqRef;
    out.quantity = workbook_exchange::parse(line.quantity);
    out.unit = line.unit;
    out.rate = workbook_exchange::parse(line.rate);
    out.omit = commercial::effectiveOmit(line);
    out.add = commercial::effectiveAdd(line);
    out.status = commercial::effectiveLineStatus(line);
    out.contractorComments = commercial::commentsWithClientResponse(line);
    out.clientApprovalStatus = excelClientApprovalStatus(line);
    out.clientResponseDate = excelClientResponseDate(line.clientRespondedAt);
    out.clientComments = line.clientComment;
    return out;
}

CommercialFinancialXlsxData workbookData(const CommercialExcelSelection &selection, const CommercialDocument &document,
                                         const Project &project, const ProgrammeTitleDefaults &defaults,
                                         const QDate &today) {
    // A selection without a statement counts as combined, so selection.statement is dereferenced
    // below only when it holds a value.
    const bool combined = selection.combined || !selection.statement;
    const CommercialDocument source =
        combined ? document : commercial::financialStatementView(document, selection.statement->id);
    // Collected from the full document, not from `source`. The sum is used only for the combined
    // project: statements of 100000 and 25000 give a contract sum of 125000.
    QHash<QString, QString> names;
    double combinedSum = 0;
    for (const ProjectFinancialStatement &statement : document.financialStatements) {
        names.insert(statement.id, statement.name);
        combinedSum += statement.authorisedValue;
    }
    // Gives no name for a single statement, where a prefix would repeat the same name on each
    // line, nor for a line whose statement id is unknown.
    const auto nameOf = [&](const QString &id) -> std::optional<QString> {
        if (!combined || !names.contains(id)) {
            return std::nullopt;
        }
        return names.value(id);
    };

    CommercialFinancialXlsxData data;
    data.projectId = project.id;
    data.statementId = combined ? combinedStatementId : selection.statement->id;
    data.companyName = defaults.companyName;
    data.projectName = project.projectName;
    data.statementName = combined ? combinedStatementName : selection.statement->name;
    const QString client = project.clientName.value_or(QString()).trimmed();
    // A missing client name and a blank one are treated alike; the job number follows the same
    // rule.
    data.clientName = client.isEmpty() ? QStringLiteral("Not set") : client;
    const QString job = project.jobNumber.value_or(QString()).trimmed();
    data.jobNumber = job.isEmpty() ? QStringLiteral("Not set") : job;
    data.issueDate = today.toString(QStringLiteral("dd/MM/yyyy"));
    data.contractSum = combined ? combinedSum : selection.statement->authorisedValue;
    data.vatRate = workbook_exchange::parse(source.vatRate);
    for (const CommercialLine &line : source.provisionalSums) {
        data.provisionalSums << commercialXlsxLine(line, nameOf(line.financialStatementId));
    }
    for (const CommercialLine &line : source.variations) {
        data.variations << commercialXlsxLine(line, nameOf(line.financialStatementId));
    }
    for (const CommercialValuationEntry &entry : source.valuationEntries) {
        CommercialXlsxValuation valuation;
        // In the combined workbook the entry's work package is looked up as a statement id. Unlike
        // a line, an entry with no match still gets a prefix, "[Project] ".
        valuation.description = combined
                                    ? QLatin1Char('[') + names.value(entry.workPackage, QStringLiteral("Project")) +
                                          QStringLiteral("] ") + entry.description
                                    : entry.description;
        valuation.date = entry.date;
        valuation.netValue = workbook_exchange::parse(entry.value);
        data.valuations << valuation;
    }
    data.accentColour = defaults.accentColour;
    data.logoBytes = defaults.companyLogoBytes();
    return data;
}

// The decision words must be the whole text here, unlike in excelClientApprovalStatus: " Agreed "
// becomes "Approved", but "approved in part" becomes "Pending". Only clarification and breakdown
// are searched for within longer text.
QString normaliseImportedExcelStatus(const QString &text) {
    const QString status = text.trimmed().toLower();
    if (status == QLatin1String("approved") || status == QLatin1String("agreed")) {
        return QStringLiteral("Approved");
    }
    if (status == QLatin1String("rejected") || status == QLatin1String("withdrawn")) {
        return QStringLiteral("Rejected");
    }
    if (status == QLatin1String("disputed")) {
        return QStringLiteral("Disputed");
    }
    if (status.contains(QLatin1String("clarification"))) {
        return QStringLiteral("Needs clarification");
    }
    if (status.contains(QLatin1String("breakdown"))) {
        return QStringLiteral("Breakdown requested");
    }
    return QStringLiteral("Pending");
}

// Works in two rounds, because whether an id is unique is known only after both sections are
// counted. With provisional sum 7 and variations 7 and 9, the keys are "provisional:7",
// "variation:7", "variation:9" and "9". The addresses are positions in this view, so they hold
// only while its lists keep their order.
QHash<QString, LineAddress> lineLookup(const CommercialDocument &view) {
    QHash<QString, LineAddress> table;
    QHash<QString, int> idCounts;
    for (qsizetype i = 0; i < view.provisionalSums.size(); ++i) {
        const QString id = QString::number(view.provisionalSums[i].id);
        table.insert(QStringLiteral("provisional:") + id, LineAddress{true, i});
        ++idCounts[id];
    }
    for (qsizetype i = 0; i < view.variations.size(); ++i) {
        const QString id = QString::number(view.variations[i].id);
        table.insert(QStringLiteral("variation:") + id, LineAddress{false, i});
        ++idCounts[id];
    }
    for (qsizetype i = 0; i < view.provisionalSums.size(); ++i) {
        const QString id = QString::number(view.provisionalSums[i].id);
        // A shared id gets no bare key, so a response without a section finds no line instead of
        // possibly the wrong one.
        if (idCounts.value(id) == 1) {
            table.insert(id, LineAddress{true, i});
        }
    }
    for (qsizetype i = 0; i < view.variations.size(); ++i) {
        const QString id = QString::number(view.variations[i].id);
        if (idCounts.value(id) == 1) {
            table.insert(id, LineAddress{false, i});
        }
    }
    return table;
}

// Must produce exactly the key format of lineLookup: section "variation" and line "7" give
// "variation:7".
QString responseKey(const CommercialXlsxClientResponse &response) {
    return response.section.isEmpty() ? response.lineId : response.section + QLatin1Char(':') + response.lineId;
}

bool responseDiffers(const CommercialXlsxClientResponse &response, const CommercialLine &line) {
    // Both sides are brought to the same labels first, so "agreed" in the workbook does not differ
    // from a line that is approved.
    if (normaliseImportedExcelStatus(response.clientApprovalStatus) != excelClientApprovalStatus(line)) {
        return true;
    }
    if (line.clientComment.trimmed() != response.clientComments.trimmed()) {
        return true;
    }
    const std::optional<QDate> returned = workbook_exchange::writtenDay(response.clientResponseDate);
    // A response without a readable date is no difference in itself; status and comment have
    // already matched at this point.
    if (!returned) {
        return false;
    }
    const std::optional<QDate> stored = workbook_exchange::writtenDay(line.clientRespondedAt);
    // The client gave a date and the line has no readable one, so importing would add something.
    if (!stored) {
        return true;
    }
    // Only days count: a returned "2024-03-01T00:00:00Z" equals a stored "2024-03-01T15:20:00".
    return *returned != *stored;
}

} // namespace workbook_exchange
} // namespace pellorin::commercial
