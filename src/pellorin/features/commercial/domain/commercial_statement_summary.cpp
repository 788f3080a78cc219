/*
 * Turns a project and its raw commercial JSON into the totals, movements, client submissions and
 * cost sections of a statement summary. The entry point reads each line's status and money once,
 * then reuses those figures for the whole project and for every named statement. CVR records go
 * through a selection first, and both the update time and the cost sections are taken from that
 * same selection, so they describe the same records. Profit and margin are worked out on request
 * from the stored totals and stay empty when no CVR record was chosen.
 */
#include "features/commercial/domain/commercial_statement_summary.h"

#include "features/commercial/domain/commercial_money.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace commercial {

namespace {

const QString combinedStatementId = QStringLiteral("combined-project");

// Text that is not an ISO date gives none, just like a blank, so callers treat an unreadable date
// as absent and can move on to another key or record.
std::optional<QDateTime> summaryDateTime(const QJsonValue &value) {
    const QString text = trimmedText(value);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// CVR records.
bool isCombinedRecord(const QJsonObject &record) {
    const QJsonValue id = record.value(QLatin1String("financial_statement_id"));
    return id.isString() && id.toString() == combinedStatementId;
}
bool isClosedRecord(const QJsonObject &record) {
    return !trimmedText(record.value(QLatin1String("closed_at"))).isEmpty();
}

// The first readable date wins, not the latest one: a record with a readable update time is ranked
// by it even if its closing date is later.
std::optional<QDateTime> sortDateOf(const QJsonObject &record) {
    for (const char *key : {"updated_at", "closed_at", "period_ending"}) {
        if (const auto date = summaryDateTime(record.value(QLatin1String(key)))) {
            return date;
        }
    }
    return std::nullopt;
}

// On equal dates the earlier record in the list stays. An undated record is kept only until a
// dated one turns up, and if none has a date the first is returned. The result is empty only for
// an empty list; callers dereference it directly, so they must pass at least one record.
std::optional<QJsonObject> latestRecord(const QList<QJsonObject> &records) {
    std::optional<QJsonObject> kept;
    std::optional<QDateTime> keptDate;
    for (const QJsonObject &record : records) {
        const auto date = sortDateOf(record);
        if (!kept || (date && (!keptDate || *date > *keptDate))) {
            kept = record;
            keptDate = date;
        }
    }
    return kept;
}

// A custom section id takes precedence over the standard section, so a line carrying both is filed
// under the custom one.
QString sectionKeyOf(const QJsonObject &line) {
    const QString custom = trimmedText(line.value(QLatin1String("custom_section_id")));
    return custom.isEmpty() ? trimmedText(line.value(QLatin1String("section"))) : custom;
}

// A record whose sections are not an array keeps all its object lines. Once there is an array,
// only lines whose section is listed in it count, so an empty array leaves no lines at all.
QList<QJsonObject> activeCvrLines(const QJsonObject &record) {
    const QJsonValue lines = record.value(QLatin1String("lines"));
    if (!lines.isArray()) {
        return {};
    }
    const QJsonValue sections = record.value(QLatin1String("sections"));
    QSet<QString> sectionIds;
    for (const QJsonValue &section : sections.toArray()) {
        const QString id = trimmedText(section.toObject().value(QLatin1String("id")));
        if (!id.isEmpty()) {
            sectionIds.insert(id);
        }
    }
    QList<QJsonObject> out;
    for (const QJsonValue &line : lines.toArray()) {
        if (line.isObject() && (!sections.isArray() || sectionIds.contains(sectionKeyOf(line.toObject())))) {
            out.append(line.toObject());
        }
    }
    return out;
}

// A readable pence amount wins over pounds, even when it is 0. With pence 12300 and pounds 50 the
// result is 123; without pence it is 50, and with neither it is 0.
double lineAmount(const QJsonObject &line, QLatin1StringView pounds, QLatin1StringView pence) {
    if (const auto wholePence = optionalNumber(line.value(pence))) {
        return *wholePence / 100;
    }
    return optionalNumber(line.value(pounds)).value_or(0);
}

struct CvrLineCost {
    double actual = 0;
    double forecast = 0;
};

// The forecast is the larger of the committed cost and the sum of actual, accrued and still to
// come. With actual 400, accrued 100, to complete 200 and committed 900, the sum is 700 and the
// forecast 900.
CvrLineCost costOf(const QJsonObject &line) {
    const double actual = lineAmount(line, QLatin1StringView("actual_cost"), QLatin1StringView("actual_cost_pence"));
    const double toDate =
        actual + lineAmount(line, QLatin1StringView("accrued_cost"), QLatin1StringView("accrued_cost_pence")) +
        lineAmount(line, QLatin1StringView("forecast_to_complete"), QLatin1StringView("forecast_to_complete_pence"));
    return {actual, std::max(toDate, lineAmount(line, QLatin1StringView("committed_cost"),
                                                QLatin1StringView("committed_cost_pence")))};
}

// An unknown section key is shown as it stands and a blank one gets a general name, so the result
// is never empty.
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

// Picks the CVR records whose costs count, so that a combined record and the statement records are
// never added together. An open combined record wins alone. Otherwise there is one record per
// statement, and closed combined records matter only when no statement record exists. For example,
// a closed combined record beside records for statements A and B yields two records, one for A and
// one for B.
QList<QJsonObject> selectedAuthoritativeCvrRecords(const QJsonObject &document) {
    const QList<QJsonObject> records = linesOf(document, QStringLiteral("cvr_records"));
    if (records.isEmpty()) {
        return {};
    }
    QList<QJsonObject> openCombined, combined, statementRecords;
    for (const QJsonObject &record : records) {
        if (isCombinedRecord(record)) {
            combined.append(record);
            if (!isClosedRecord(record)) {
                openCombined.append(record);
            }
        } else {
            statementRecords.append(record);
        }
    }
    if (!openCombined.isEmpty()) {
        return {*latestRecord(openCombined)};
    }
    if (statementRecords.isEmpty()) {
        return {*latestRecord(combined)};
    }
    // The hash has no dependable order, so this list keeps the statements in the order they first
    // appear, which later decides the order of the cost sections.
    QStringList order;
    QHash<QString, QList<QJsonObject>> groups;
    int legacy = 0;
    for (const QJsonObject &record : statementRecords) {
        QString key = trimmedText(record.value(QLatin1String("financial_statement_id")));
        // Records without a statement id each get a group of their own (legacy-0, legacy-1). Under
        // one shared blank key, all but one of them would be dropped.
        if (key.isEmpty()) {
            key = QStringLiteral("legacy-") + QString::number(legacy++);
        }
        if (!groups.contains(key)) {
            order.append(key);
        }
        groups[key].append(record);
    }
    QList<QJsonObject> chosen;
    for (const QString &key : order) {
        // Within a statement, open records come before closed ones whatever their dates; the
        // closed ones are considered only when none is open.
        QList<QJsonObject> open;
        for (const QJsonObject &record : groups.value(key)) {
            if (!isClosedRecord(record)) {
                open.append(record);
            }
        }
        chosen.append(*latestRecord(open.isEmpty() ? groups.value(key) : open));
    }
    return chosen;
}

// Only the update time is looked at here, without the fallbacks used for ranking, so records that
// merely have a closing or period date leave this empty.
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

// Adds up line costs per section across the chosen records. Sections are matched by displayed name
// without case, not by id, so "Plant" in one record and "plant" in another become one row, which
// keeps the key and name met first.
QList<CommercialCvrSectionSummary> cvrSectionSummaries(const QList<QJsonObject> &chosen) {
    QList<CommercialCvrSectionSummary> out;
    QHash<QString, qsizetype> bucketIndex;
    for (const QJsonObject &record : chosen) {
        QHash<QString, QString> sectionNames;
        for (const QJsonValue &section : record.value(QLatin1String("sections")).toArray()) {
            const QString id = trimmedText(section.toObject().value(QLatin1String("id")));
            const QString name = trimmedText(section.toObject().value(QLatin1String("name")));
            // A section without a name is left out of the map, so its lines fall back to the
            // default name below instead of a blank one.
            if (!id.isEmpty() && !name.isEmpty()) {
                sectionNames.insert(id, name);
            }
        }
        for (const QJsonObject &line : activeCvrLines(record)) {
            const QString key = sectionKeyOf(line);
            // The fallback is built from the line's standard section even when the line was filed
            // under a custom id, so an unnamed custom section is shown under the standard name.
            const QString name =
                sectionNames.value(key, defaultSectionName(trimmedText(line.value(QLatin1String("section")))));
            const QString bucket = name.trimmed().toLower();
            if (bucket.isEmpty()) {
                continue;
            }
            const CvrLineCost cost = costOf(line);
            auto found = bucketIndex.constFind(bucket);
            if (found == bucketIndex.constEnd()) {
                found = bucketIndex.insert(bucket, out.size());
                out.append(CommercialCvrSectionSummary{key, name});
            }
            // Taken only after the append above, since growing the list may move its elements; for
            // the same reason the hash holds positions, not pointers.
            CommercialCvrSectionSummary &summary = out[*found];
            summary.actualCost += cost.actual;
            // Clamped per line, so one line cannot lower another's remaining cost. A negative
            // accrual can push the forecast below the actual: actual 500 with accrued -100 and
            // nothing else gives 400, and remaining counts as 0.
            summary.remainingCost += std::max(0.0, cost.forecast - cost.actual);
            summary.forecastCost += cost.forecast;
        }
    }
    return out;
}

} // namespace commercial

namespace {

using commercial::linesOf;
using commercial::trimmedText;

// What a summary needs of a line, worked out once: its status is read once and its money once.
struct LineFigures {
    double add = 0;  // effective
    double omit = 0; // effective
    bool approved = false;
    bool pending = false;
    QString statementId; // trimmed
};

// The status is matched by words it contains, without case, and "rejected" overrides the rest. A
// rejected line keeps zero money, so it drops out of the adds and omits as well as the movements.
// A status matching neither group still counts in the adds and omits but in no movement.
LineFigures figuresOf(const QJsonObject &line) {
    LineFigures figures;
    const QString status = commercial::lineStatus(line).toLower();
    const bool rejected = status.contains(QLatin1String("rejected"));
    figures.approved =
        !rejected && (status.contains(QLatin1String("approved")) || status.contains(QLatin1String("agreed")));
    figures.pending =
        !rejected && (status.contains(QLatin1String("pending")) || status.contains(QLatin1String("review")) ||
                      status.contains(QLatin1String("disputed")));
    if (!rejected) {
        figures.add = commercial::moneyValue(line.value(QLatin1String("add")));
        figures.omit = commercial::moneyValue(line.value(QLatin1String("omit")));
    }
    figures.statementId = trimmedText(line.value(QLatin1String("financial_statement_id")));
    return figures;
}

// Net movement is add less omit: an approved line with add 1000 and omit 250 raises the approved
// figure by 750. The two tests are independent, so a status containing both "approved" and
// "review" counts on both sides.
struct Movements {
    double approved = 0;
    double pending = 0;
    void add(const LineFigures &line) {
        if (line.approved) {
            approved += line.add - line.omit;
        }
        if (line.pending) {
            pending += line.add - line.omit;
        }
    }
};

// A blank id belongs to the project's only statement. With several statements it belongs to none
// of them, because there is no telling which was meant.
bool belongsTo(const QJsonValue &statementId, const QString &id, bool single) {
    const QString own = trimmedText(statementId);
    return own == id || (own.isEmpty() && single);
}

// The client's own status comes first. A missing or null line status reads as "Submitted", while
// one that is present but blank stays blank and is skipped by the caller.
QString submissionStatusOf(const QJsonObject &line) {
    const QString client = trimmedText(line.value(QLatin1String("client_status")));
    if (!client.isEmpty()) {
        return client;
    }
    const QJsonValue status = line.value(QLatin1String("status"));
    return status.isNull() || status.isUndefined() ? QStringLiteral("Submitted") : trimmedText(status);
}

// Gathers answered lines into submissions, one per responder and minute: answers by the same
// person at 10:15:05 and 10:15:40 form one group, which carries the time of its first line. Lines
// without a readable response time are left out.
QList<CommercialClientSubmissionSummary> clientSubmissionSummaries(const QList<QJsonObject> &lines) {
    struct Group {
        QDateTime at;
        QString responder;
        QList<QJsonObject> lines;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> index;
    for (const QJsonObject &line : lines) {
        const QString text = trimmedText(line.value(QLatin1String("client_responded_at")));
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (text.isEmpty() || !at.isValid()) {
            continue;
        }
        // The signature outranks the responder's name, and since the name is part of the key, it
        // also decides which lines are grouped.
        QString responder = trimmedText(line.value(QLatin1String("client_signature")));
        if (responder.isEmpty()) {
            responder = trimmedText(line.value(QLatin1String("client_responder")));
        }
        if (responder.isEmpty()) {
            responder = QStringLiteral("Client");
        }
        // Times with an offset are brought to UTC, so 11:15+01:00 and 10:15Z give the same key. A
        // time without an offset keeps its own clock reading.
        const QDateTime own = at.timeSpec() == Qt::LocalTime ? at : at.toUTC();
        const QString key = own.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('|') + responder;
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, groups.size());
            groups.append(Group{at, responder, {}});
        }
        groups[*found].lines.append(line);
    }
    QList<CommercialClientSubmissionSummary> out;
    for (const Group &group : groups) {
        CommercialClientSubmissionSummary summary;
        summary.clientRespondedAt = group.at;
        summary.responder = group.responder;
        if (group.lines.size() == 1) {
            const QJsonObject &line = group.lines.first();
            summary.title = trimmedText(line.value(QLatin1String("item")));
            if (summary.title.isEmpty()) {
                summary.title = trimmedText(line.value(QLatin1String("description")));
            }
            if (summary.title.isEmpty()) {
                summary.title = QStringLiteral("Commercial review");
            }
        } else {
            summary.title = QStringLiteral("Commercial review (%1 items)").arg(group.lines.size());
        }
        QStringList statuses;
        for (const QJsonObject &line : group.lines) {
            const QString status = submissionStatusOf(line);
            if (!status.isEmpty() && !statuses.contains(status)) {
                statuses.append(status);
            }
        }
        // One distinct status among the lines is shown as it is; mixed statuses, or none at all,
        // get the neutral wording.
        summary.status = statuses.size() == 1 ? statuses.first() : QStringLiteral("Client response");
        out.append(summary);
    }
    // Newest first. The stable sort keeps submissions with equal times in the order of their
    // lines.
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
    // Without a document the rest runs on an empty object, so the contract sum still comes from
    // the project's own values; hasStatement is what tells the two cases apart.
    const QJsonObject doc = document.value_or(QJsonObject());
    const QList<ProjectFinancialStatement> statements = projectFinancialStatements(project, doc);
    for (const ProjectFinancialStatement &statement : statements) {
        summary.contractSum += statement.authorisedValue;
    }
    summary.hasStatement = document.has_value();

    const QList<QJsonObject> provisional = linesOf(doc, QStringLiteral("provisional_sums"));
    const QList<QJsonObject> variationLines = linesOf(doc, QStringLiteral("variations"));
    // Provisional sums must come first: the loop below tells the two kinds apart by comparing the
    // index with their count.
    const QList<QJsonObject> allLines = provisional + variationLines;
    QList<LineFigures> figures;
    figures.reserve(allLines.size());
    Movements whole;
    for (qsizetype i = 0; i < allLines.size(); ++i) {
        figures.append(figuresOf(allLines[i]));
        const LineFigures &line = figures.last();
        (i < provisional.size() ? summary.provisionalSumAdds : summary.variationAdds) += line.add;
        (i < provisional.size() ? summary.provisionalSumOmits : summary.variationOmits) += line.omit;
        whole.add(line);
    }
    summary.approvedMovement = whole.approved;
    summary.pendingMovement = whole.pending;

    const QList<QJsonObject> entries = linesOf(doc, QStringLiteral("valuation_invoice_entries"));
    for (const QJsonObject &entry : entries) {
        summary.valuationEntries.append({commercial::entryDate(entry.value(QLatin1String("date"))),
                                         commercial::optionalNumber(entry.value(QLatin1String("value"))).value_or(0)});
    }
    // Entries outrank the stored totals even when they add up to 0. Without entries, the net
    // invoiced figure is used, and the older key is read only when that one is missing or null,
    // not when it is unreadable.
    if (!summary.valuationEntries.isEmpty()) {
        double sum = 0;
        for (const auto &entry : summary.valuationEntries) {
            sum += entry.value;
        }
        summary.currentValuation = sum;
    } else {
        const QJsonValue net = doc.value(QLatin1String("current_valuation_net_invoiced"));
        summary.currentValuation = commercial::optionalNumber(
            net.isNull() || net.isUndefined() ? doc.value(QLatin1String("current_valuation")) : net);
    }

    const bool single = statements.size() == 1;
    for (const ProjectFinancialStatement &statement : statements) {
        CommercialNamedStatementSummary named{statement.id, statement.name, statement.authorisedValue};
        Movements own;
        for (const LineFigures &line : figures) {
            // The same rule as belongsTo, applied to the id already trimmed in the line's figures.
            // With several statements, a line without an id counts in the project's movement but
            // in no statement's.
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

    summary.clientSubmissions = clientSubmissionSummaries(allLines);
    const QList<QJsonObject> chosen = commercial::selectedAuthoritativeCvrRecords(doc);
    summary.cvrUpdatedAt = commercial::cvrUpdatedAt(chosen);
    summary.cvrSections = commercial::cvrSectionSummaries(chosen);
    // Every active line lands in a section (a display name is never blank), so the sections'
    // forecasts add up to the forecast cost without costing the lines twice.
    if (!chosen.isEmpty()) {
        double forecast = 0;
        for (const CommercialCvrSectionSummary &section : summary.cvrSections) {
            forecast += section.forecastCost;
        }
        // Set only when a record was chosen, so that "no CVR" stays distinct from a forecast cost
        // of 0 and does not show the whole contract sum as profit.
        summary.cvrForecastCost = forecast;
    }
    return summary;
}

// Pending movement is left out. A contract sum of 100000 with 5000 approved and a forecast cost of
// 90000 gives a profit of 15000.
std::optional<double> CommercialStatementSummary::forecastProfit() const {
    if (!cvrForecastCost) {
        return std::nullopt;
    }
    return contractSum + approvedMovement - *cvrForecastCost;
}

std::optional<double> CommercialStatementSummary::forecastMarginPercent() const {
    const double base = contractSum + approvedMovement;
    // A zero base would divide by zero. The cost test has to stay as well, because the profit is
    // dereferenced below and is empty without a cost. A profit of 15000 on a base of 120000 gives
    // 12.5.
    if (base == 0 || !cvrForecastCost) {
        return std::nullopt;
    }
    return *forecastProfit() / base * 100;
}

} // namespace pellorin
