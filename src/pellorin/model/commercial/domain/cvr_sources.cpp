/*
 * Turns the commercial JSON document and the programme state into the plain lists and maps that a
 * CVR record is synced from: provisional sums, approved variations, variation movements,
 * procurement trades and trade progress. Commercial rows are first narrowed by statement or by
 * trade, then their text and amounts go through tolerant converters with a fallback, so one bad
 * cell does not end the read. The source keys built here are what a later sync finds its lines by,
 * so a change to their form cuts existing lines off from their sources. Trades are compared by
 * their normalised key, not by their spelling. Nothing is kept between calls.
 */
#include "model/commercial/domain/cvr_sources.h"

#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "core/values/money.h"
#include "model/commercial/domain/commercial_line_status.h"
#include "model/programme/domain/programme_state_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// Entries that are not objects are skipped one by one, so a stray value does not lose its
// neighbours; a missing value or one of another kind gives an empty list.
QList<QJsonObject> srcMaps(const QJsonValue &value) {
    QList<QJsonObject> out;
    if (!value.isArray()) {
        return out;
    }
    for (const auto items = value.toArray(); const QJsonValue &item : items) {
        if (item.isObject()) {
            out.append(item.toObject());
        }
    }
    return out;
}

// The statement part of a source key as well as the filter value: a row without a statement gives
// keys with an empty middle, such as "provisional::7".
QString srcRowStatement(const QJsonObject &row) {
    return jsonValueText(row.value(QStringLiteral("financial_statement_id")));
}

// Rows without a statement belong to every statement; the combined view takes every row.
bool srcCountsFor(const QJsonObject &row, const QString &statementId) {
    if (statementId == cvrCombinedStatementId) {
        return true;
    }
    const QString own = srcRowStatement(row);
    // A row without a statement is counted once in the combined view but again in each single
    // statement, so the statements' figures need not add up to the combined one.
    return own.isEmpty() || own == statementId;
}

// Rows of one statement that share this value also share a source key, and SyncOffered in the sync
// then keeps only the later one's values.
QString srcRowId(const QJsonObject &row) {
    if (const std::optional<QString> id = rows::textForm(row.value(QStringLiteral("id")))) {
        return *id;
    }
    return jsonValueText(row.value(QStringLiteral("item")));
}

// The client's answer when there is one, else the contractor's status; trimmed, lower case.
std::optional<QString> srcVariationStatus(const QJsonObject &row) {
    // A client status of blanks counts as no answer and falls through to the row's own status.
    const QString client = jsonValueText(row.value(QStringLiteral("client_status"))).trimmed();
    if (!client.isEmpty()) {
        return client.toLower();
    }
    const std::optional<QString> status = rows::textForm(row.value(QStringLiteral("status")));
    if (!status) {
        return std::nullopt;
    }
    return status->trimmed().toLower();
}

// Text that does not parse gives no date; the variation it belongs to is still offered, only
// undated.
std::optional<QDateTime> srcDateTime(const QString &text) {
    const std::optional<Instant> instant = Instant::parse(text);
    return instant ? std::optional<QDateTime>(instant->toDateTime()) : std::nullopt;
}

// Sums add minus omit over the statement's rows whose status passes `counts`, in unrounded pounds.
// A row with add 500 and omit 120 moves the total by 380; one with only an omit moves it down.
double srcVariationMovement(const QJsonObject &document, const QString &statementId,
                            bool (*counts)(CommercialLineStatus)) {
    double movement = 0;
    for (const QJsonObject &row : srcMaps(document.value(QStringLiteral("variations")))) {
        if (!srcCountsFor(row, statementId)) {
            continue;
        }
        const std::optional<QString> status = srcVariationStatus(row);
        // The line-status parser decides here, whereas approvedVariationSourcesFromCommercial
        // compares two exact words. A change to what the parser accepts alters these totals and
        // not that list.
        if (status && counts(parseCommercialLineStatus(*status))) {
            movement += jsonReal(row.value(QStringLiteral("add")), 0, NumberText::amount) -
                        jsonReal(row.value(QStringLiteral("omit")), 0, NumberText::amount);
        }
    }
    return movement;
}

// The rows of the schedule the CVR follows by trade: not tied to a line, trade not excluded.
QList<ProcurementScheduleRow> srcFreeProcurementRows(const QJsonObject &document) {
    const QStringList excluded = procurementExcludedTradeKeysFromCommercialJson(document);
    QList<ProcurementScheduleRow> out;
    for (const ProcurementScheduleRow &row : procurementRowsFromCommercialJson(document)) {
        if (row.isLinkedToCvrLine()) {
            continue;
        }
        const QString key = normaliseCvrTrade(row.trade);
        // The excluded list is searched with the normalised key, so its entries match only in that
        // form. A trade without a key has nothing to be matched by and is dropped too.
        if (!key.isEmpty() && !excluded.contains(key)) {
            out.append(row);
        }
    }
    return out;
}

// Carries both forms of the trade because the callers need different ones: progress is grouped by
// the key, while the trade list shows the text as written.
struct SrcTradeTask {
    ProgrammeStateRow task;
    QString trade; // as written, trimmed
    QString key;   // normaliseCvrTrade of it
};

// The task rows of a programme state that name a programme trade (section rows left out). A
// programme names a few trades over thousands of tasks, so each trade's key is worked out once.
QList<SrcTradeTask> srcTradeTasks(const ProgrammeStateDocument &state) {
    QList<SrcTradeTask> out;
    QHash<QString, QString> keys; // empty for a trade that is no programme trade
    for (const ProgrammeStateRow &task : state.rows()) {
        // Only the word "section", in any letter case, is left out; a row without a type counts as
        // a task.
        if (task.type().text().value_or(QString()).toLower() == QLatin1String("section")) {
            continue;
        }
        const QString trade = task.trade().text().value_or(QString()).trimmed();
        auto known = keys.constFind(trade);
        if (known == keys.constEnd()) {
            // A refused trade is stored with an empty key, so the refusal is remembered as well.
            // The cache goes by spelling: "Roofing" and "roofing" are two entries with the same
            // key.
            known = keys.insert(trade, includeProgrammeTrade(trade) ? normaliseCvrTrade(trade) : QString());
        }
        if (!known->isEmpty()) {
            out.append({task, trade, *known});
        }
    }
    return out;
}

} // namespace

QList<CvrProvisionalSource> provisionalSourcesFromCommercial(const QJsonObject &document, const QString &statementId) {
    QList<CvrProvisionalSource> out;
    for (const QJsonObject &row : srcMaps(document.value(QStringLiteral("provisional_sums")))) {
        if (!srcCountsFor(row, statementId)) {
            continue;
        }
        const QString description = jsonValueText(row.value(QStringLiteral("description"))).trimmed();
        // A row without a description is not offered, whatever its value.
        if (description.isEmpty()) {
            continue;
        }
        // The quantity falls back to 1 and not 0, so a row that gives only a rate is worth that
        // rate.
        const double quantity = jsonReal(row.value(QStringLiteral("quantity")), 1, NumberText::amount);
        const double rate = jsonReal(row.value(QStringLiteral("rate")), 0, NumberText::amount);
        const double add = jsonReal(row.value(QStringLiteral("add")), 0, NumberText::amount);
        // The rate decides which figure is used: quantity 3 at rate 250 gives 750, whatever `add`
        // holds, and `add` is used only at rate 0. Quantity 0 with a rate gives 0 and does not
        // fall back to `add`.
        out.append({QStringLiteral("provisional:%1:%2").arg(srcRowStatement(row), srcRowId(row)), description,
                    rate == 0 ? add : quantity * rate});
    }
    return out;
}

// A variation with allocations gives one source for each usable allocation, tied to a line by id;
// one without gives a single source placed by its trade. The two forms never mix for one
// variation.
QList<CvrApprovedVariationSource> approvedVariationSourcesFromCommercial(const QJsonObject &document,
                                                                         const QString &statementId) {
    QList<CvrApprovedVariationSource> out;
    for (const QJsonObject &row : srcMaps(document.value(QStringLiteral("variations")))) {
        if (!srcCountsFor(row, statementId)) {
            continue;
        }
        const std::optional<QString> status = srcVariationStatus(row);
        if (!status || (*status != QLatin1String("approved") && *status != QLatin1String("agreed"))) {
            continue;
        }
        const QString key = QStringLiteral("variation:%1:%2").arg(srcRowStatement(row), srcRowId(row));
        CvrApprovedVariationSource base;
        const QString description = jsonValueText(row.value(QStringLiteral("description"))).trimmed();
        base.description = description.isEmpty() ? QStringLiteral("Approved variation") : description;
        base.bqRef = jsonValueText(row.value(QStringLiteral("bq_ref"))).trimmed();
        const QString responded = jsonValueText(row.value(QStringLiteral("client_responded_at")));
        // Only an empty answer date falls back to the requested date; an answer date that cannot
        // be read leaves the source undated.
        base.date =
            srcDateTime(responded.isEmpty() ? jsonValueText(row.value(QStringLiteral("requested_date"))) : responded);

        const QList<QJsonObject> allocations = srcMaps(row.value(QStringLiteral("cvr_allocations")));
        // A list holding no objects counts as no allocations. Where allocations exist but all are
        // skipped below, the variation gives nothing, and its cost trade is not used instead.
        if (allocations.isEmpty()) {
            const QString trade = jsonValueText(row.value(QStringLiteral("cost_trade"))).trimmed();
            if (trade.isEmpty()) {
                continue;
            }
            CvrApprovedVariationSource source = base;
            source.sourceKey = key;
            source.trade = trade;
            source.amount = jsonReal(row.value(QStringLiteral("add")), 0, NumberText::amount) -
                            jsonReal(row.value(QStringLiteral("omit")), 0, NumberText::amount);
            out.append(source);
            continue;
        }
        for (qsizetype i = 0; i < allocations.size(); ++i) {
            const QJsonObject &allocation = allocations.at(i);
            const QString lineId = jsonValueText(allocation.value(QStringLiteral("cvr_line_id"))).trimmed();
            const double amount = jsonReal(allocation.value(QStringLiteral("amount")), 0, NumberText::amount);
            if (lineId.isEmpty() || amount == 0) {
                continue;
            }
            const QString allocationId = jsonValueText(allocation.value(QStringLiteral("id"))).trimmed();
            CvrApprovedVariationSource source = base;
            // The position stands in for a missing id, giving for example
            // "variation:S1:7:allocation:0". It counts skipped allocations too, so completing one
            // does not shift its neighbours' keys, but reordering allocations without ids does
            // change them.
            source.sourceKey =
                key + QStringLiteral(":allocation:") + (allocationId.isEmpty() ? QString::number(i) : allocationId);
            source.trade = jsonValueText(allocation.value(QStringLiteral("cvr_line_description"))).trimmed();
            source.amount = amount;
            source.cvrLineId = lineId;
            const QJsonValue valueOnly = allocation.value(QStringLiteral("value_only"));
            // Only a JSON true marks the allocation as value only; the text "true" or the number 1
            // leaves it costed.
            source.costed = !(valueOnly.isBool() && valueOnly.toBool());
            out.append(source);
        }
    }
    return out;
}

double pendingVariationMovementFromCommercial(const QJsonObject &document, const QString &statementId) {
    return srcVariationMovement(document, statementId, awaitsClientAnswer);
}

double approvedVariationMovementFromCommercial(const QJsonObject &document, const QString &statementId) {
    return srcVariationMovement(document, statementId, countsAsApproved);
}

// Gathers the keys from manual and source-managed lines alike; entries typed without a source key
// leave no trace here.
QStringList cvrCostedVariationSourceKeys(const CvrRecord &record) {
    QStringList out;
    for (const CvrCostLine &line : record.lines) {
        for (const CvrApprovedChangeEntry &entry : line.approvedChangeEntries) {
            if (entry.sourceKey) {
                addToCvrSet(out, *entry.sourceKey);
            }
        }
    }
    return out;
}

QList<CvrApprovedVariationSource> uncostedApprovedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                             const QStringList &costedKeys) {
    QList<CvrApprovedVariationSource> out;
    for (const CvrApprovedVariationSource &source : sources) {
        // Keys are compared whole, so a costed "variation:S1:7" says nothing about
        // "variation:S1:7:allocation:0". A source that is not costed is left out whether or not
        // its key is listed.
        if (source.costed && !costedKeys.contains(source.sourceKey)) {
            out.append(source);
        }
    }
    return out;
}

QStringList procurementTradeKeysFromCommercial(const QJsonObject &document) {
    QStringList out;
    for (const ProcurementScheduleRow &row : srcFreeProcurementRows(document)) {
        addToCvrSet(out, normaliseCvrTrade(row.trade));
    }
    return out;
}

// Starts from the same free rows as procurementTradeKeysFromCommercial, so orders of tied rows and
// excluded trades enter neither. The sync reads a scheduled key missing from this map as a budget
// of 0.
QMap<QString, double> procurementOrderValuesFromCommercial(const QJsonObject &document) {
    const ProcurementTradeTotals totals = placedProcurementOrderValues(srcFreeProcurementRows(document));
    QMap<QString, double> out;
    for (const QString &key : totals.keys) {
        out.insert(key, totals.values.value(key));
    }
    return out;
}

QStringList programmeTradesFromState(const std::optional<QString> &stateJson) {
    const std::optional<ProgrammeStateDocument> state = ProgrammeStateDocument::fromText(stateJson);
    return state ? programmeTradesFromState(state->stored()) : QStringList();
}

QStringList programmeTradesFromState(const QJsonObject &state) {
    QSet<QString> keys;
    QStringList out;
    for (const auto &[task, trade, key] : srcTradeTasks(ProgrammeStateDocument(state))) {
        // The first spelling met wins: "Roofing" followed by "ROOFING" lists "Roofing". Sorting
        // waits until the picking is done, so it cannot change which spelling is kept.
        if (!keys.contains(key)) {
            keys.insert(key);
            out.append(trade);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return out;
}

QMap<QString, double> programmeTradeProgressFromState(const std::optional<QString> &stateJson) {
    const std::optional<ProgrammeStateDocument> state = ProgrammeStateDocument::fromText(stateJson);
    return state ? programmeTradeProgressFromState(state->stored()) : QMap<QString, double>();
}

QMap<QString, double> programmeTradeProgressFromState(const QJsonObject &state) {
    QMap<QString, std::pair<double, double>> totals;
    for (const auto &[task, trade, key] : srcTradeTasks(ProgrammeStateDocument(state))) {
        // Progress outside 0 to 100 is pulled to the nearer end, so one mistyped task cannot push
        // the mean out of range. A task without a readable figure counts as 0 and still carries
        // its weight.
        const double percent = std::clamp(jsonReal(task.actual().stored(), 0, NumberText::amount), 0.0, 100.0);
        // Both end days count: the 3rd to the 7th is 4 days apart plus 1, so weight 5. A task with
        // a missing day, or with its end before its start, weighs as one day.
        const std::optional<QDate> start = task.startDate().plannerDay();
        const std::optional<QDate> end = task.endDate().plannerDay();
        // Calendar days, so a task across a clock change keeps its last day.
        const double weight = start && end && *end >= *start ? double(start->daysTo(*end) + 1) : 1.0;
        // A task at 100 over 2 days and one at 40 over 8 days add up to 520 over 10, a mean of 52.
        auto &[weighted, weights] = totals[key];
        weighted += percent * weight;
        weights += weight;
    }
    QMap<QString, double> out;
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        // The divisor is at least 1: a key enters `totals` only together with a task, and no task
        // weighs less than one day.
        out.insert(it.key(), it.value().first / it.value().second);
    }
    return out;
}

} // namespace pellorin
