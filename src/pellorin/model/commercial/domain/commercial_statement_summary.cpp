/*
 * Builds the summary of a project's commercial figures from the project and its optional JSON
 * document. One half picks the CVR records that count and folds their lines into sections merged
 * by name. The other half reads each provisional sum and variation line once into LineFigures,
 * from which the project totals, the per-statement totals and the client submissions are all
 * derived. fromProjectAndJson drives both halves, and the forecast profit and margin are then
 * computed from the fields it filled.
 */
#include "model/commercial/domain/commercial_statement_summary.h"

#include "core/values/json_value_text.h"
#include "core/values/row_columns.h"
#include "model/commercial/domain/commercial_line_status.h"
#include "model/commercial/domain/commercial_money.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace commercial {

namespace {

// A CVR record with exactly this id covers the whole project; while one is open it displaces every
// record of a single statement.
const QString combinedStatementId = QStringLiteral("combined-project");

// A template because it is called both with values read through a column set and with a plain
// QJsonValue. Blank and unreadable text both give none, so callers can move on to another date
// instead of comparing an invalid QDateTime.
template<typename Value>
std::optional<QDateTime> summaryDateTime(const Value &value) {
    const QString text = jsonScalarText(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QDateTime parsed = isoDateTime(text);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// The columns of a CVR record that choosing among records reads, in the order of RecordColumn.
enum class RecordColumn { statementId, closedAt, updatedAt, periodEnding };

// Each enumerator is cast to an index into the values read through this set, so names and
// enumerators must be added, removed or moved together; otherwise a value is silently taken from
// the wrong column.
const rows::ColumnSet &recordColumns() {
    static const rows::ColumnSet columns{"financial_statement_id", "closed_at", "updated_at", "period_ending"};
    return columns;
}

// A CVR record with what choosing among records needs of it, read once.
struct RecordFacts {
    QJsonObject record;
    QString statementKey; // trimmed
    bool combined = false;
    bool closed = false;
    std::optional<QDateTime> sortDate;

    explicit RecordFacts(const QJsonObject &from) : record(from) {
        const rows::StoredValues v = recordColumns().stored(record);
        const auto at = [&v](RecordColumn column) { return v[qsizetype(column)]; };
        const rows::StoredValue id = at(RecordColumn::statementId);
        const QString idText = jsonScalarText(id);
        // Compared before trimming and only for a string, so an id with spaces around it makes the
        // record a statement's record, grouped under the trimmed id.
        combined = id.isString() && idText == combinedStatementId;
        statementKey = idText.trimmed();
        closed = !jsonScalarText(at(RecordColumn::closedAt)).trimmed().isEmpty();
        // The first readable date wins, not the latest one: updated_at 1 March with closed_at 5
        // March sorts as 1 March. An unreadable updated_at falls through to closed_at, then to
        // period_ending; with none readable the record stays undated.
        for (const RecordColumn column :
             {RecordColumn::updatedAt, RecordColumn::closedAt, RecordColumn::periodEnding}) {
            if ((sortDate = summaryDateTime(at(column)))) {
                break;
            }
        }
    }
};

// The list must hold at least one record, since the result is dereferenced unchecked. A dated
// record beats an undated one, and a tie keeps the earlier in the list: for none, 3 May, 3 May the
// second record is returned.
const RecordFacts &latestRecord(const QList<const RecordFacts *> &records) {
    const RecordFacts *kept = nullptr;
    for (const RecordFacts *record : records) {
        if (!kept || (record->sortDate && (!kept->sortDate || *record->sortDate > *kept->sortDate))) {
            kept = record;
        }
    }
    return *kept;
}

// The columns of a CVR line that its section and cost read, in the order of CvrColumn.
enum class CvrColumn {
    customSection,
    section,
    actual,
    actualPence,
    accrued,
    accruedPence,
    forecastToComplete,
    forecastToCompletePence,
    committed,
    committedPence,
};

const rows::ColumnSet &cvrLineColumns() {
    static const rows::ColumnSet columns{"custom_section_id",    "section",
                                         "actual_cost",          "actual_cost_pence",
                                         "accrued_cost",         "accrued_cost_pence",
                                         "forecast_to_complete", "forecast_to_complete_pence",
                                         "committed_cost",       "committed_cost_pence"};
    return columns;
}

// The pence column wins whenever it holds a number, even 0: pence 12345 gives 123.45 and pence 0
// gives 0, whatever the pounds column says. Pounds are read only when pence has no number, and
// neither gives 0.
double lineAmount(const rows::StoredValues &v, CvrColumn pounds, CvrColumn pence) {
    if (const auto wholePence = optionalNumber(v[qsizetype(pence)])) {
        return *wholePence / 100;
    }
    return optionalNumber(v[qsizetype(pounds)]).value_or(0);
}

struct CvrLineCost {
    double actual = 0;
    double forecast = 0;
};

// The forecast is actual plus accrued plus forecast to complete, but never less than what is
// committed. Actual 100, accrued 20 and to complete 30 make 150; with 200 committed the forecast
// is 200, with 120 committed it stays 150.
CvrLineCost costOf(const rows::StoredValues &v) {
    const double actual = lineAmount(v, CvrColumn::actual, CvrColumn::actualPence);
    const double toDate = actual + lineAmount(v, CvrColumn::accrued, CvrColumn::accruedPence) +
                          lineAmount(v, CvrColumn::forecastToComplete, CvrColumn::forecastToCompletePence);
    return {actual, std::max(toDate, lineAmount(v, CvrColumn::committed, CvrColumn::committedPence))};
}

// The lookup is case-sensitive and an unknown section is shown under its own text: "plant" gives
// "Plant", "scaffolding" stays "scaffolding", and an empty one gives "Other costs".
QString defaultSectionName(const QString &base) {
    static const QHash<QString, QString> names{{QStringLiteral("provisionalSums"), QStringLiteral("Provisional Sums")},
                                               {QStringLiteral("preliminaries"), QStringLiteral("Preliminaries")},
                                               {QStringLiteral("subcontractors"), QStringLiteral("Subcontractors")},
                                               {QStringLiteral("materials"), QStringLiteral("Materials")},
                                               {QStringLiteral("plant"), QStringLiteral("Plant")},
                                               {QStringLiteral("labour"), QStringLiteral("Labour")},
                                               {QStringLiteral("contingency"), QStringLiteral("Contingency")}};
    if (base.isEmpty()) {
        return QStringLiteral("Other costs");
    }
    return names.value(base, base);
}

} // namespace

// An open combined record is returned alone. Without one, each statement contributes one record
// and closed combined records are ignored, unless there are no statement records at all, when the
// latest closed combined one is used. This keeps combined and per-statement costs from being added
// together.
QList<QJsonObject> selectedAuthoritativeCvrRecords(const QJsonObject &document) {
    std::vector<RecordFacts> records;
    // Iterated const: a temporary list would copy itself before its first element is read.
    const QJsonArray list = document.value(QLatin1String("cvr_records")).toArray();
    records.reserve(std::size_t(list.size()));
    for (const QJsonValueConstRef item : list) {
        if (item.isObject()) {
            records.emplace_back(item.toObject());
        }
    }
    if (records.empty()) {
        return {};
    }
    // These lists point into the records vector, so nothing may be added to it from here on. What
    // is returned are copies of the JSON objects, which outlive the vector.
    QList<const RecordFacts *> openCombined, combined, statementRecords;
    for (const RecordFacts &record : records) {
        if (record.combined) {
            combined.append(&record);
            if (!record.closed) {
                openCombined.append(&record);
            }
        } else {
            statementRecords.append(&record);
        }
    }
    if (!openCombined.isEmpty()) {
        return {latestRecord(openCombined).record};
    }
    // Any combined record left here is closed. At least one exists, because records is not empty
    // and none belongs to a statement, so latestRecord gets the non-empty list it needs.
    if (statementRecords.isEmpty()) {
        return {latestRecord(combined).record};
    }
    // QHash has no defined iteration order, so the keys are also kept in the order first met; that
    // order decides the order of the chosen records and, later, of the sections.
    QStringList order;
    QHash<QString, QList<const RecordFacts *>> groups;
    int legacy = 0;
    for (const RecordFacts *record : statementRecords) {
        QString key = record->statementKey;
        if (key.isEmpty()) {
            // Each record without an id gets a key of its own, so two such records are both chosen
            // instead of competing as versions of one statement.
            key = QStringLiteral("legacy-") + QString::number(legacy++);
        }
        auto group = groups.find(key);
        if (group == groups.end()) {
            order.append(key);
            group = groups.insert(key, {});
        }
        group->append(record);
    }
    QList<QJsonObject> chosen;
    for (const QString &key : order) {
        const QList<const RecordFacts *> &group = groups[key];
        QList<const RecordFacts *> open;
        for (const RecordFacts *record : group) {
            if (!record->closed) {
                open.append(record);
            }
        }
        // An open record beats a closed one of the same statement even when the closed one is
        // newer; the closed ones compete only when none is open. A group is created together with
        // its first record, so it is never empty.
        chosen.append(latestRecord(open.isEmpty() ? group : open).record);
    }
    return chosen;
}

// Only updated_at counts here, without the fallback to the other dates used when choosing records.
// None when no chosen record has a readable one.
std::optional<QDateTime> cvrUpdatedAt(const QList<QJsonObject> &chosen) {
    std::optional<QDateTime> latest;
    for (const QJsonObject &record : chosen) {
        const auto date = summaryDateTime(record.value(QLatin1String("updated_at")));
        if (date && (!latest || *date > *latest)) {
            latest = date;
        }
    }
    return latest;
}

QList<CommercialCvrSectionSummary> cvrSectionSummaries(const QList<QJsonObject> &chosen) {
    QList<CommercialCvrSectionSummary> out;
    // Maps a trimmed, lower-case section name to its index in out. It lives across all the
    // records, so "Plant" in one record and "plant " in another add up in one summary, while the
    // section ids and names below belong to one record only.
    QHash<QString, qsizetype> bucketIndex;
    for (const QJsonObject &record : chosen) {
        const QJsonValue lines = record.value(QLatin1String("lines"));
        if (!lines.isArray()) {
            continue;
        }
        const QJsonValue sections = record.value(QLatin1String("sections"));
        QSet<QString> sectionIds;
        QHash<QString, QString> sectionNames;
        // A value that is not an array gives an empty list here. The later isArray test still
        // tells the cases apart: with no section list every line is eligible, with an empty list
        // none is.
        const QJsonArray sectionList = sections.toArray();
        for (const QJsonValueConstRef section : sectionList) {
            const QJsonObject fields = section.toObject();
            const QString id = jsonScalarText(fields.value(QLatin1String("id"))).trimmed();
            if (id.isEmpty()) {
                continue;
            }
            sectionIds.insert(id);
            // A section with a blank name is still listed, so its lines are kept and take the
            // default name of their section column.
            const QString name = jsonScalarText(fields.value(QLatin1String("name"))).trimmed();
            if (!name.isEmpty()) {
                sectionNames.insert(id, name);
            }
        }
        // The summary a line lands in depends only on its section key and section, so it is
        // worked out once per pair (-1: the record does not list the line's section, or the
        // line's name is blank, and it lands nowhere).
        QHash<std::pair<QString, QString>, qsizetype> landing;
        const QJsonArray lineList = lines.toArray();
        for (const QJsonValueConstRef item : lineList) {
            if (!item.isObject()) {
                continue;
            }
            const rows::StoredValues v = cvrLineColumns().stored(item.toObject());
            const QString section = jsonScalarText(v[qsizetype(CvrColumn::section)]).trimmed();
            const QString custom = jsonScalarText(v[qsizetype(CvrColumn::customSection)]).trimmed();
            // The custom section identifies the line when it has one, but the default name comes
            // from the plain section. Two lines with custom id "c1", no listed name, and sections
            // "plant" and "labour" therefore land in "Plant" and "Labour", which is why landing is
            // keyed by both.
            const QString &key = custom.isEmpty() ? section : custom;
            auto lands = landing.constFind({key, section});
            if (lands == landing.constEnd()) {
                qsizetype index = -1;
                // A record that lists its sections keeps only the lines of those sections.
                if (!sections.isArray() || sectionIds.contains(key)) {
                    const auto named = sectionNames.constFind(key);
                    const QString name = named != sectionNames.constEnd() ? *named : defaultSectionName(section);
                    const QString bucket = name.trimmed().toLower();
                    if (!bucket.isEmpty()) {
                        auto found = bucketIndex.constFind(bucket);
                        if (found == bucketIndex.constEnd()) {
                            // The index is out.size() before the append, so the two statements
                            // must stay in this order. The summary keeps the key and spelling of
                            // the first line that reached it.
                            found = bucketIndex.insert(bucket, out.size());
                            out.append(CommercialCvrSectionSummary{key, name});
                        }
                        index = *found;
                    }
                }
                lands = landing.insert({key, section}, index);
            }
            if (*lands < 0) {
                continue;
            }
            const CvrLineCost cost = costOf(v);
            // The reference is taken only after any append for this line, since growing the list
            // can move its elements; for the same reason the maps hold indexes and not pointers.
            CommercialCvrSectionSummary &summary = out[*lands];
            summary.actualCost += cost.actual;
            // Clamped line by line, so a line forecast below its actual cost does not reduce what
            // remains on others. Forecasts of 150 and 70 against actuals of 100 and 100 leave 50 +
            // 0 = 50, not 20.
            summary.remainingCost += std::max(0.0, cost.forecast - cost.actual);
            summary.forecastCost += cost.forecast;
        }
    }
    return out;
}

} // namespace commercial

namespace {

using commercial::linesOf;

// The columns of a variation or provisional sum line that a summary reads, in the order of
// LineColumn.
enum class LineColumn {
    clientStatus,
    status,
    add,
    omit,
    statementId,
    clientRespondedAt,
    clientSignature,
    clientResponder,
    item,
    description,
};

// Read by index through LineColumn, so both lists must keep the same order.
const rows::ColumnSet &lineColumns() {
    static const rows::ColumnSet columns{
        "client_status",    "status",           "add",  "omit",       "financial_statement_id", "client_responded_at",
        "client_signature", "client_responder", "item", "description"};
    return columns;
}

// A client's answer to a line: when, by whom, and how it reads in the submissions list.
struct LineResponse {
    QDateTime at;
    QString responder;
    QString title;  // the line's item, else its description; may be empty
    QString status; // the client's status, else the contractor's; "Submitted" when there is none
};

// What a summary needs of a line, worked out once from one read of its columns.
struct LineFigures {
    double add = 0;  // effective
    double omit = 0; // effective
    bool approved = false;
    bool pending = false;
    QString statementId; // trimmed
    std::optional<LineResponse> response;
};

// A line counts as answered only when client_responded_at holds a valid date-time; a client status
// alone gives no response. The responder is the signature, else the named responder, else
// "Client".
std::optional<LineResponse> responseOf(const rows::StoredValues &v) {
    const auto at = [&v](LineColumn column) { return v[qsizetype(column)]; };
    const QString text = jsonScalarText(at(LineColumn::clientRespondedAt)).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    LineResponse response;
    response.at = commercial::isoDateTime(text);
    if (!response.at.isValid()) {
        return std::nullopt;
    }
    response.responder = jsonScalarText(at(LineColumn::clientSignature)).trimmed();
    if (response.responder.isEmpty()) {
        response.responder = jsonScalarText(at(LineColumn::clientResponder)).trimmed();
    }
    if (response.responder.isEmpty()) {
        response.responder = QStringLiteral("Client");
    }
    response.title = jsonScalarText(at(LineColumn::item)).trimmed();
    if (response.title.isEmpty()) {
        response.title = jsonScalarText(at(LineColumn::description)).trimmed();
    }
    response.status = jsonScalarText(at(LineColumn::clientStatus)).trimmed();
    if (response.status.isEmpty()) {
        // Only a missing or null contractor status becomes "Submitted". One that is present but
        // blank stays empty, and the grouping of submissions then leaves it out of the statuses.
        const rows::StoredValue status = at(LineColumn::status);
        response.status =
            status.isNull() || status.isUndefined() ? QStringLiteral("Submitted") : jsonScalarText(status).trimmed();
    }
    return response;
}

// Whether a line's status counts as approved or pending movement; a rejected line counts as neither
// and adds nothing.
struct StatusCounts {
    bool rejected = false;
    bool approved = false;
    bool pending = false;
};

StatusCounts statusCounts(const QString &text) {
    const CommercialLineStatus status = parseCommercialLineStatus(text);
    return {status == CommercialLineStatus::rejected, countsAsApproved(status), countsAsPending(status)};
}

// Everything the summary takes from a line is gathered here, so the totals, the statements and the
// submissions agree on its status and amounts.
LineFigures figuresOf(const QJsonObject &line) {
    const rows::StoredValues v = lineColumns().stored(line);
    const auto at = [&v](LineColumn column) { return v[qsizetype(column)]; };
    LineFigures figures;
    const StatusCounts counts =
        statusCounts(commercial::lineStatus(at(LineColumn::clientStatus), at(LineColumn::status)));
    figures.approved = counts.approved;
    figures.pending = counts.pending;
    // A rejected line keeps 0 for both amounts, which leaves it out of the gross adds and omits as
    // well as the movements. Its response is still recorded below, so the rejection shows among
    // the submissions.
    if (!counts.rejected) {
        figures.add = commercial::moneyValue(at(LineColumn::add));
        figures.omit = commercial::moneyValue(at(LineColumn::omit));
    }
    figures.statementId = jsonScalarText(at(LineColumn::statementId)).trimmed();
    figures.response = responseOf(v);
    return figures;
}

struct Movements {
    double approved = 0;
    double pending = 0;
    // The movement is net: an approved line with add 500 and omit 120 raises approved by 380, and
    // one that only omits 120 lowers it by 120.
    void add(const LineFigures &line) {
        if (line.approved) {
            approved += line.add - line.omit;
        }
        if (line.pending) {
            pending += line.add - line.omit;
        }
    }
};

// A blank id is attributed only when the project has a single statement. With several, such an
// entry is in the project's figures but in no statement's.
bool belongsTo(const QJsonValue &statementId, const QString &id, bool single) {
    const QString own = jsonScalarText(statementId).trimmed();
    return own == id || (own.isEmpty() && single);
}

// Answers given in the same minute by the same responder are one submission.
QList<CommercialClientSubmissionSummary> clientSubmissionSummaries(const QList<LineFigures> &lines) {
    // first points into the lines passed in, which must stay unchanged while the groups are in
    // use. It supplies the date, the responder and the title of a single item.
    struct Group {
        const LineResponse *first = nullptr;
        qsizetype count = 0;
        QStringList statuses;
    };
    QList<Group> groups;
    QHash<std::pair<qint64, QString>, qsizetype> index;
    for (const LineFigures &line : lines) {
        if (!line.response) {
            continue;
        }
        const LineResponse &response = *line.response;
        // Times with an explicit offset are brought to UTC so that equal instants share a minute:
        // 10:15+01:00 and 09:15Z fall together. Local times are kept as they are.
        const QDateTime own = response.at.timeSpec() == Qt::LocalTime ? response.at : response.at.toUTC();
        const QTime time = own.time();
        // Counts calendar minutes, not distance in time: 10:15:05 and 10:15:59 are one submission,
        // while 10:15:59 and 10:16:00 are two. The Julian day keeps the same minute of different
        // days apart.
        const qint64 minute = own.date().toJulianDay() * 1440 + time.hour() * 60 + time.minute();
        auto found = index.constFind({minute, response.responder});
        if (found == index.constEnd()) {
            found = index.insert({minute, response.responder}, groups.size());
            groups.append(Group{&response, 0, {}});
        }
        Group &group = groups[*found];
        ++group.count;
        if (!response.status.isEmpty() && !group.statuses.contains(response.status)) {
            group.statuses.append(response.status);
        }
    }
    QList<CommercialClientSubmissionSummary> out;
    out.reserve(groups.size());
    for (const Group &group : groups) {
        CommercialClientSubmissionSummary summary;
        summary.clientRespondedAt = group.first->at;
        summary.responder = group.first->responder;
        if (group.count == 1) {
            summary.title = group.first->title.isEmpty() ? QStringLiteral("Commercial review") : group.first->title;
        } else {
            summary.title = QStringLiteral("Commercial review (%1 items)").arg(group.count);
        }
        // A status is shown only when the group has exactly one distinct non-blank status. Two
        // "Approved" answers give "Approved"; "Approved" with "Rejected", or no status at all,
        // gives "Client response".
        summary.status = group.statuses.size() == 1 ? group.statuses.first() : QStringLiteral("Client response");
        out.append(summary);
    }
    // Newest first. The sort is stable, so submissions with equal times stay in the order their
    // first lines were read.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.clientRespondedAt > b.clientRespondedAt; });
    return out;
}

} // namespace

CommercialStatementSummary CommercialStatementSummary::fromProjectAndJson(const Project &project,
                                                                          const std::optional<QJsonObject> &document) {
    CommercialStatementSummary summary;
    summary.projectId = project.id;
    summary.projectName = project.projectName;
    summary.status = project.status;
    // A missing document is treated as an empty one, so the project's own figures are still filled
    // in; hasStatement records the difference.
    const QJsonObject doc = document.value_or(QJsonObject());
    const QList<ProjectFinancialStatement> statements = projectFinancialStatements(project, doc);
    for (const ProjectFinancialStatement &statement : statements) {
        summary.contractSum += statement.authorisedValue;
    }
    summary.hasStatement = document.has_value();

    // Provisional sums first, then variations; each line's columns are read once.
    const QJsonArray lineLists[] = {doc.value(QLatin1String("provisional_sums")).toArray(),
                                    doc.value(QLatin1String("variations")).toArray()};
    // Kept in reading order, because the first line of a submission gives its date and title. The
    // list is complete before the statements and submissions read it.
    QList<LineFigures> figures;
    figures.reserve(lineLists[0].size() + lineLists[1].size());
    Movements whole;
    for (const bool provisional : {true, false}) {
        for (const QJsonValueConstRef item : lineLists[provisional ? 0 : 1]) {
            if (!item.isObject()) {
                continue;
            }
            figures.append(figuresOf(item.toObject()));
            const LineFigures &line = figures.last();
            (provisional ? summary.provisionalSumAdds : summary.variationAdds) += line.add;
            (provisional ? summary.provisionalSumOmits : summary.variationOmits) += line.omit;
            whole.add(line);
        }
    }
    summary.approvedMovement = whole.approved;
    summary.pendingMovement = whole.pending;

    const QList<QJsonObject> entries = linesOf(doc, QStringLiteral("valuation_invoice_entries"));
    for (const QJsonObject &entry : entries) {
        // An entry is kept even when its date or value cannot be read: the date is then none and
        // the value 0.
        summary.valuationEntries.append({commercial::entryDate(entry.value(QLatin1String("date"))),
                                         commercial::optionalNumber(entry.value(QLatin1String("value"))).value_or(0)});
    }
    // Having any entry decides the source, not their sum: entries adding up to 0 give a valuation
    // of 0 and the document's own valuation fields are not consulted.
    if (!summary.valuationEntries.isEmpty()) {
        double sum = 0;
        for (const auto &entry : summary.valuationEntries) {
            sum += entry.value;
        }
        summary.currentValuation = sum;
    } else {
        // Falls back to current_valuation only when the net figure is missing or null. A net
        // figure of 0 is used, and text with no number in it gives no valuation instead of the
        // fallback.
        const QJsonValue net = doc.value(QLatin1String("current_valuation_net_invoiced"));
        summary.currentValuation = commercial::optionalNumber(
            net.isNull() || net.isUndefined() ? doc.value(QLatin1String("current_valuation")) : net);
    }

    const bool single = statements.size() == 1;
    for (const ProjectFinancialStatement &statement : statements) {
        CommercialNamedStatementSummary named{statement.id, statement.name, statement.authorisedValue};
        Movements own;
        for (const LineFigures &line : figures) {
            // The same rule as belongsTo, applied to the id already trimmed in the figures. A line
            // naming an unknown statement counts in the project's movements but in no statement's.
            if (line.statementId == statement.id || (line.statementId.isEmpty() && single)) {
                own.add(line);
            }
        }
        named.approvedMovement = own.approved;
        named.pendingMovement = own.pending;
        for (const QJsonObject &entry : entries) {
            if (belongsTo(entry.value(QLatin1String("work_package")), statement.id, single)) {
                named.netInvoiced += commercial::optionalNumber(entry.value(QLatin1String("value"))).value_or(0);
            }
        }
        summary.statements.append(named);
    }

    summary.clientSubmissions = clientSubmissionSummaries(figures);
    const QList<QJsonObject> chosen = commercial::selectedAuthoritativeCvrRecords(doc);
    summary.cvrUpdatedAt = commercial::cvrUpdatedAt(chosen);
    summary.cvrSections = commercial::cvrSectionSummaries(chosen);
    // Every active line lands in a section (a display name is never blank), so the sections'
    // forecasts add up to the forecast cost without costing the lines twice.
    if (!chosen.isEmpty()) {
        // Set only when a CVR record was chosen, so chosen records without lines give a real
        // forecast of 0, while no record leaves it unset and the profit unknown.
        double forecast = 0;
        for (const CommercialCvrSectionSummary &section : summary.cvrSections) {
            forecast += section.forecastCost;
        }
        summary.cvrForecastCost = forecast;
    }
    return summary;
}

// Pending movement is left out. A contract sum of 100,000 with 5,000 approved and a forecast cost
// of 84,000 gives 21,000.
std::optional<double> CommercialStatementSummary::forecastProfit() const {
    if (!cvrForecastCost) {
        return std::nullopt;
    }
    return contractSum + approvedMovement - *cvrForecastCost;
}

// Profit as a percentage of contract sum plus approved movement: 21,000 on 105,000 is 20. A base
// of 0 gives none to avoid dividing by it, and the check of cvrForecastCost guarantees that
// forecastProfit has a value to dereference.
std::optional<double> CommercialStatementSummary::forecastMarginPercent() const {
    const double base = contractSum + approvedMovement;
    if (base == 0 || !cvrForecastCost) {
        return std::nullopt;
    }
    return *forecastProfit() / base * 100;
}

} // namespace pellorin
