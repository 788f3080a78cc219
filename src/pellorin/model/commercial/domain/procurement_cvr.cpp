/*
 * Ties procurement rows to the subcontractor lines of the CVR periods held in the commercial
 * document. Work passes through three steps: a read-only one lists the lines a row may go to, a
 * second links the row to one of them, and a third, on save, turns placed orders into line
 * budgets. Linking writes no value; it leaves a line id in the row, and the save step finds the
 * line by that id. Rows without a link meet their line through the normalised trade instead. The
 * source key prefixes stored in the lines tell the save step which lines it may remove.
 */
#include "model/commercial/domain/procurement_cvr.h"

#include "core/values/row_reader.h"
#include "model/commercial/domain/financial_statements.h"
#include "core/values/money.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sync.h"

#include <QJsonArray>

namespace pellorin {

namespace {

// These prefixes are stored in the documents, so a changed spelling would no longer match the
// lines already saved. The rest of the key is a row id after this one and a trade key after the
// other two. "procurement-package:" does not begin with "procurement:", since a hyphen stands
// where the colon would be, so a prefix test cannot mix the two up.
const QString pcvrLinePrefix = QStringLiteral("procurement:");
const QString pcvrTradePrefix = QStringLiteral("trade:");
const QString pcvrPackagePrefix = QStringLiteral("procurement-package:");
const QLatin1StringView pcvrRecordsKey("cvr_records");

// Pounds held as a whole number of pence, through the value's shortest round-trip text.
double pcvrWholePence(double pounds) { return double(penceOf(pounds)) / 100; }

// The period's own section names come first, so a renamed section shows its new name. The built-in
// display name serves only when no section of the period has the line's section id.
QString pcvrSectionLabel(const CvrRecord &record, const CvrCostLine &line) {
    const QString id = line.sectionId();
    for (const CvrSectionDefinition &section : record.sections) {
        if (section.id == id) {
            return section.name;
        }
    }
    return cvrSectionDisplayName(line.section);
}

QList<QJsonObject> pcvrRecordMaps(const QJsonObject &document) {
    QList<QJsonObject> out;
    // Entries that are not objects are skipped, so a position in the result need not be the
    // position in the stored array. A missing key gives an empty list.
    for (const auto items = document.value(pcvrRecordsKey).toArray(); const QJsonValue &item : items) {
        if (item.isObject()) {
            out.append(item.toObject());
        }
    }
    return out;
}

bool pcvrIsSubcontract(const CvrCostLine &line) { return line.section == CvrSection::subcontractors; }

// The trade a subcontractor line stands for: the key of a "trade:" source, else its description.
QString pcvrLineTrade(const CvrCostLine &line) {
    // The source key wins over the description, so a "trade:" line still belongs to its trade
    // after its description is edited.
    if (line.sourceKey && line.sourceKey->startsWith(pcvrTradePrefix)) {
        return normaliseProcurementTrade(line.sourceKey->mid(pcvrTradePrefix.size()));
    }
    return normaliseProcurementTrade(line.description);
}

// The line's id is not set here; linkProcurementRowToCvr reads it from the finished line. The
// managed flag is what lets the save step value the line by its trade and remove it later.
CvrCostLine pcvrNewSubcontractLine(const QString &description, const QString &sourceKey) {
    CvrCostLine line;
    line.description = description;
    line.section = CvrSection::subcontractors;
    line.sourceKey = sourceKey;
    line.sourceManaged = true;
    return line;
}

// The stored form of a period the save step changed, built from what changed only: the period's
// own keys are written anew; each line the step left equal to its stored model keeps its stored
// map, and one whose budget alone changed gets that budget (and its pence) set in it (a period
// holds hundreds of lines; a save changes a few). The step only removes lines, changes them in
// place and appends new ones, so the kept lines are found in order.
QJsonObject pcvrChangedPeriodMap(const QJsonObject &stored, const CvrRecord &before, const CvrRecord &after) {
    QList<QJsonObject> storedLines; // one per line of `before`, as CvrRecord::fromJson read them
    // The filter has to skip the same entries as the parsed record does, because positions in this
    // list are used as positions in `before.lines`.
    for (const auto items = stored.value(QLatin1StringView("lines")).toArray(); const QJsonValue &item : items) {
        if (item.isObject()) {
            storedLines.append(item.toObject());
        }
    }
    // Emptying the lines first keeps toJson from writing hundreds of them that the insert at the
    // end would replace.
    CvrRecord shell = after;
    shell.lines.clear();
    QJsonObject out = shell.toJson();
    // Each line: the index of its kept stored map, or -1 to take the next of the changed lines.
    QList<qsizetype> kept;
    QList<CvrCostLine> changed;
    qsizetype next = 0;
    for (const CvrCostLine &line : after.lines) {
        // The search starts after the last match, so lines in order cost one pass. With A, B, C
        // before and A, C after, C is sought from position 1 and found at 2. A new line runs to
        // the end without a match and leaves `next` alone, so the lines after it are still found.
        qsizetype match = next;
        while (match < before.lines.size() && before.lines.at(match).id != line.id) {
            ++match;
        }
        // A matched line without a stored map at the same position is written anew.
        if (match < before.lines.size() && match < storedLines.size()) {
            next = match + 1;
            CvrCostLine budgetOnly = before.lines.at(match);
            if (budgetOnly == line) {
                kept.append(match);
                continue;
            }
            // What the step itself changes on a line it keeps: the budget, set in place.
            budgetOnly.originalBudget = line.originalBudget;
            if (budgetOnly == line) {
                // Both forms of the budget are set together so that they agree: 1250.5 pounds goes
                // with 125050 pence.
                storedLines[match].insert(QLatin1StringView("original_budget"), line.originalBudget);
                storedLines[match].insert(QLatin1StringView("original_budget_pence"), penceOf(line.originalBudget));
                kept.append(match);
                continue;
            }
        }
        kept.append(-1);
        changed.append(line);
    }
    const QJsonArray changedMaps = cvrCostLinesJson(changed);
    QJsonArray lines;
    qsizetype nextChanged = 0;
    for (const qsizetype index : std::as_const(kept)) {
        // Kept values of 0, -1, 2 give stored map 0, the first changed line, then stored map 2.
        // This relies on cvrCostLinesJson giving one entry per line in the same order.
        lines.append(index >= 0 ? QJsonValue(storedLines.at(index)) : changedMaps.at(nextChanged++));
    }
    out.insert(QLatin1StringView("lines"), lines);
    return out;
}

} // namespace

// Changes nothing in the document. A blank period made here lives only in the returned choices;
// linkProcurementRowToCvr adds a real one if its statement is picked.
QList<ProcurementCvrChoiceGroup> procurementCvrDestinationChoices(const StoredCommercialDocument &stored,
                                                                  const ProcurementScheduleRow &row) {
    const QJsonObject &document = stored.json();
    QHash<QString, QString> names;
    QString firstStatementId;
    for (const auto items = document.value(QLatin1StringView("financial_statements")).toArray();
         const QJsonValue &item : items) {
        const QJsonObject statement = item.toObject();
        // The id is trimmed only to test for blanks. It is kept as stored, because the periods'
        // statement ids are compared with it exactly.
        const QString id = rows::textForm(statement.value(QLatin1StringView("id"))).value_or(QString());
        if (id.trimmed().isEmpty()) {
            continue;
        }
        const QString name = rows::textForm(statement.value(QLatin1StringView("name"))).value_or(QString()).trimmed();
        // When an id occurs twice the later name replaces the earlier one.
        names.insert(id, name.isEmpty() ? financial_statement_ids::projectStatementName : name);
        if (firstStatementId.isEmpty()) {
            firstStatementId = id;
        }
    }

    QList<CvrRecord> offered;
    for (const QJsonObject &map : pcvrRecordMaps(document)) {
        CvrRecord record = CvrRecord::fromJson(map);
        if (!record.isClosed()) {
            offered.append(std::move(record));
        }
    }
    // Also the case when periods exist but all of them are closed.
    if (offered.isEmpty()) {
        offered.append(CvrRecord::blank(firstStatementId.isEmpty() ? cvrCombinedStatementId : firstStatementId));
    }

    QList<ProcurementCvrChoiceGroup> out;
    for (const CvrRecord &record : offered) {
        ProcurementCvrChoiceGroup group;
        const QString statementId = record.financialStatementId;
        // A period whose statement is not in the list still gets a heading: a fixed one for the
        // combined statement, otherwise the bare id.
        group.heading = names.contains(statementId)             ? names.value(statementId)
                        : statementId == cvrCombinedStatementId ? QStringLiteral("Project CVR")
                                                                : statementId;
        for (const CvrCostLine *line : record.activeLines()) {
            ProcurementCvrChoice choice;
            choice.title = line->description;
            choice.subtitle = pcvrSectionLabel(record, *line);
            choice.destination = {statementId, line->id};
            // Both ids have to match. A row without a link holds no ids, so none of its choices is
            // selected.
            choice.selected = row.cvrFinancialStatementId == statementId && row.cvrLineId == line->id;
            group.choices.append(choice);
        }
        ProcurementCvrChoice create;
        create.title = QStringLiteral("Create new \u201C") + row.trade + QStringLiteral("\u201D line");
        create.subtitle = QStringLiteral("Subcontractors");
        // The empty line id is what tells linkProcurementRowToCvr to make a line.
        create.destination = {statementId, std::nullopt};
        create.create = true;
        group.choices.append(create);
        out.append(group);
    }
    return out;
}

// Changes the document's periods and the caller's row, but not the row's entry in the stored
// schedule. The caller has to save the row as well, or the link is lost and the next save removes
// a line created here.
void linkProcurementRowToCvr(StoredCommercialDocument &stored, ProcurementScheduleRow &row,
                             const ProcurementCvrDestination &destination) {
    QJsonObject document = stored.json();
    QList<CvrRecord> records;
    for (const QJsonObject &map : pcvrRecordMaps(document)) {
        records.append(CvrRecord::fromJson(map));
    }
    qsizetype target = -1;
    // Stops at the first open period of the statement; closed ones are passed over even when they
    // come earlier.
    for (qsizetype i = 0; i < records.size() && target < 0; ++i) {
        if (!records[i].isClosed() && records[i].financialStatementId == destination.statementId) {
            target = i;
        }
    }
    if (target < 0) {
        records.append(CvrRecord::blank(destination.statementId));
        target = records.size() - 1;
    }
    QString lineId;
    if (destination.lineId) {
        lineId = *destination.lineId;
    } else {
        // The row id goes into the source key, so a row "proc-17-3" gives "procurement:proc-17-3".
        // The line then stays for as long as some row links to its id.
        const CvrCostLine line = pcvrNewSubcontractLine(row.trade, pcvrLinePrefix + row.id);
        records[target].lines.append(line);
        lineId = line.id;
    }
    row.status = ProcurementQuoteStatus::orderPlaced;
    row.cvrFinancialStatementId = destination.statementId;
    row.cvrLineId = lineId;
    QJsonArray written;
    for (const CvrRecord &record : records) {
        written.append(record.toJson());
    }
    document.insert(pcvrRecordsKey, written);
    stored = StoredCommercialDocument::ofJson(std::move(document));
}

// The steps inside depend on their order. Exclusions and removals come before the trade index is
// built, because removing a line shifts the positions after it; later steps only append.
void applyOrderValuesToExistingCvrs(StoredCommercialDocument &storedDocument, const QList<ProcurementScheduleRow> &rows,
                                    const QSet<QString> &programmeTradeKeys, const Instant &now) {
    const QJsonValue stored = storedDocument.json().value(pcvrRecordsKey);
    // A document without a list of periods is left alone; this step does not create the first one.
    if (!stored.isArray()) {
        return;
    }

    // Every linked line is noted here, even when its row has no placed value, so the line survives
    // and its budget falls to 0. Rows sharing a line add up: 1000 and 250.50 give 1250.50.
    QSet<QString> linkedLineIds;
    QHash<QString, double> valueByLine;
    QList<ProcurementScheduleRow> unlinkedRows;
    for (const ProcurementScheduleRow &row : rows) {
        if (!row.isLinkedToCvrLine()) {
            unlinkedRows.append(row);
            continue;
        }
        linkedLineIds.insert(*row.cvrLineId);
        if (row.isPlaced() && row.orderValue && *row.orderValue > 0) {
            valueByLine[*row.cvrLineId] += *row.orderValue;
        }
    }
    // Only unlinked rows count towards the trade totals, or a linked order would be added to its
    // trade's line as well.
    const ProcurementTradeTotals valueByTrade = placedProcurementOrderValues(unlinkedRows);
    // The list keeps the order in which trades first appear, which is the order new lines are
    // appended in; the set answers the lookups.
    QStringList unlinkedTrades;
    QSet<QString> unlinkedTradeSet;
    for (const ProcurementScheduleRow &row : unlinkedRows) {
        const QString key = normaliseProcurementTrade(row.trade);
        if (!key.isEmpty() && !unlinkedTradeSet.contains(key)) {
            unlinkedTradeSet.insert(key);
            unlinkedTrades.append(key);
        }
    }
    const QStringList excluded = storedDocument.procurementExcludedTrades();

    QJsonArray written;
    for (const auto items = stored.toArray(); const QJsonValue &item : items) {
        if (!item.isObject()) {
            written.append(item);
            continue;
        }
        const QJsonObject stored = item.toObject();
        CvrRecord record = CvrRecord::fromJson(stored);
        if (record.isClosed()) {
            written.append(item); // closed periods are never changed
            continue;
        }
        // Copied before the exclusions run, so that a line they change also counts as a change to
        // the period.
        const CvrRecord before = record;

        if (!excluded.isEmpty()) {
            applyProcurementTradeExclusions(record, excluded);
        }
        // Lines that are unmanaged, outside the subcontractor section or without a source key
        // stay. A package line goes once neither an unlinked row nor the programme has its trade,
        // and a line made for a row goes once no row links to it. Lines with a "trade:" key are
        // not removed here.
        record.lines.removeIf([&](const CvrCostLine &line) {
            if (!line.sourceManaged || !pcvrIsSubcontract(line) || !line.sourceKey) {
                return false;
            }
            if (line.sourceKey->startsWith(pcvrPackagePrefix)) {
                const QString key = normaliseProcurementTrade(line.sourceKey->mid(pcvrPackagePrefix.size()));
                return !unlinkedTradeSet.contains(key) && !programmeTradeKeys.contains(key);
            }
            return line.sourceKey->startsWith(pcvrLinePrefix) && !linkedLineIds.contains(line.id);
        });
        for (CvrCostLine &line : record.lines) {
            if (linkedLineIds.contains(line.id)) {
                // A linked line is valued whether or not it is managed, and gets 0 when none of
                // its rows has a placed order with a value.
                line.originalBudget = pcvrWholePence(valueByLine.value(line.id, 0));
            }
        }
        // The first subcontractor line of each trade takes that trade's orders; each line's trade
        // is worked out once.
        QHash<QString, qsizetype> firstLineOfTrade;
        // Positions are kept rather than pointers, because appending a line below can move the
        // whole list in memory.
        for (qsizetype i = 0; i < record.lines.size(); ++i) {
            if (pcvrIsSubcontract(record.lines.at(i))) {
                const QString trade = pcvrLineTrade(record.lines.at(i));
                if (!firstLineOfTrade.contains(trade)) {
                    firstLineOfTrade.insert(trade, i);
                }
            }
        }
        for (const QString &key : unlinkedTrades) {
            qsizetype index = firstLineOfTrade.value(key, -1);
            if (index < 0) {
                // The period's exclusions only stop a new line from being made; a line that is
                // already there is still valued.
                if (record.excludedProgrammeTrades.contains(key)) {
                    continue;
                }
                // The prefix decides how long the line lasts. With "roofing" in the programme the
                // key is "trade:roofing" and the removal above leaves it alone; otherwise it is
                // "procurement-package:roofing", which can go with its rows. The label "Roofing"
                // normalises back to the same trade.
                record.lines.append(pcvrNewSubcontractLine(
                    procurementTradeLabel(key),
                    (programmeTradeKeys.contains(key) ? pcvrTradePrefix : pcvrPackagePrefix) + key));
                index = record.lines.size() - 1;
                firstLineOfTrade.insert(key, index);
            }
            // The reference is taken after the append, which could have left an earlier one
            // dangling.
            CvrCostLine &found = record.lines[index];
            // An unmanaged line keeps its own budget, yet its presence still prevents a second
            // line for the trade.
            if (found.sourceManaged) {
                found.originalBudget = pcvrWholePence(valueByTrade.value(key).value_or(0));
            }
        }
        // The loop above reaches only the first line of a trade. This one clears every managed
        // line of a trade that has unlinked rows but no placed value; further lines of a trade
        // with a value keep their budgets.
        for (CvrCostLine &line : record.lines) {
            if (line.sourceManaged && pcvrIsSubcontract(line)) {
                const QString trade = pcvrLineTrade(line);
                if (unlinkedTradeSet.contains(trade) && !valueByTrade.contains(trade)) {
                    line.originalBudget = 0;
                }
            }
        }
        // Runs on every save: a period the rows leave as it was is kept as stored, and a changed
        // one gets its new time with only its changed lines written anew.
        if (record == before) {
            written.append(item);
            continue;
        }
        // The time is set only after the comparison, or every open period would differ from
        // `before` and be rewritten on each save.
        record.updatedAt = now;
        written.append(pcvrChangedPeriodMap(stored, before, record));
    }
    QJsonObject document = storedDocument.json();
    document.insert(pcvrRecordsKey, written);
    storedDocument = StoredCommercialDocument::ofJson(std::move(document));
}

} // namespace pellorin
