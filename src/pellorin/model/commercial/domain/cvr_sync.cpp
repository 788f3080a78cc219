/*
 * Brings the lines of a CVR record into step with the provisional sums, subcontract trades and
 * labour offered to it, matching them mainly by source key. The syncs add, refresh and remove only
 * source-managed lines; one whose source has gone stays, with source figures cleared, if it holds
 * logs, notes or postings. syncCvrSources runs exclusions, provisional sums, subcontract trades
 * and sorting in that order, while labour has its own entry point. The set of posted line ids,
 * taken from the transfers and contra-charges, is shared by the steps that may remove a line. Two
 * further functions carry the structure of one record over to another.
 */
#include "model/commercial/domain/cvr_sync.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

// The syncs ask the record for these section ids before they offer or add lines, so a section
// removed from the record gets no new source lines.
const QString provisionalSectionId = QStringLiteral("provisionalSums");
const QString subcontractorSectionId = QStringLiteral("subcontractors");
const QString labourSectionId = QStringLiteral("labour");
// "trade:" marks a line for a trade the caller passed in, "procurement-package:" one known only
// from the schedule. The normalised trade key follows the prefix. The difference matters later,
// since only package lines are removed when their trade disappears.
const QString tradePrefix = QStringLiteral("trade:");
const QString packagePrefix = QStringLiteral("procurement-package:");

// Removes the lines the predicate picks; the predicate sees each line once, in order, and may
// change the lines it keeps.
template<typename Pick>
void syncRemoveLines(CvrRecord &record, Pick pick) {
    // Kept lines are moved out while the loop runs, so until the end record.lines holds emptied
    // lines. The predicate must work from the line it is given and not look into record.lines.
    QList<CvrCostLine> kept;
    kept.reserve(record.lines.size());
    for (CvrCostLine &line : record.lines) {
        if (!pick(line)) {
            kept.append(std::move(line));
        }
    }
    record.lines = std::move(kept);
}

// Ids of the lines a transfer or contra-charge names.
QSet<QString> syncPostedLineIds(const CvrRecord &record) {
    QSet<QString> out;
    for (const CvrTransfer &transfer : record.transfers) {
        out << transfer.fromLineId << transfer.toLineId;
    }
    for (const CvrTransfer &transfer : record.incomeTransfers) {
        out << transfer.fromLineId << transfer.toLineId;
    }
    for (const CvrContraCharge &charge : record.contraCharges) {
        out << charge.responsibleLineId << charge.affectedLineId;
    }
    return out;
}

// A line holding what a user entered, which a sync must never take away.
bool syncHoldsUserWork(const CvrCostLine &line, const QSet<QString> &postedLineIds) {
    // Logs, notes with more than blanks, and postings are what counts here. The line's figures are
    // not looked at; syncIsUntouchedMoneyFree is the test that reads those.
    return !line.costEntries.isEmpty() || !line.approvedChangeEntries.isEmpty() ||
           !line.clientVariationEntries.isEmpty() || !line.notes.trimmed().isEmpty() || postedLineIds.contains(line.id);
}

// Both prefixes are needed, as "labour-trade:" does not begin with "labour:".
bool syncIsLabourKey(const std::optional<QString> &key) {
    return key && (key->startsWith(QLatin1String("labour:")) || key->startsWith(QLatin1String("labour-trade:")));
}

// Later colons stay in the result: "labour:a:b" gives "a:b". A key without a colon gives an empty
// text.
QString syncAfterFirstColon(const QString &key) {
    const qsizetype colon = key.indexOf(u':');
    return colon < 0 ? QString() : key.mid(colon + 1);
}

// Sources keyed by their source key in the order first offered; a later source with the same key
// replaces the values but keeps the place.
template<typename Source>
struct SyncOffered {
    // `index` holds positions in `order`, and `taken` runs parallel to it, so the two lists must
    // grow together.
    QList<Source> order;
    QHash<QString, qsizetype> index;
    QList<bool> taken;

    void offer(const Source &source) {
        const auto found = index.constFind(source.sourceKey);
        if (found != index.constEnd()) {
            // The taken mark is not reset by a replacement, so all offers have to be made before
            // the first take.
            order[*found] = source;
            return;
        }
        index.insert(source.sourceKey, order.size());
        order.append(source);
        taken.append(false);
    }
    bool contains(const std::optional<QString> &key) const { return key && index.contains(*key); }
    // The source with the key, unless taken already; marks it taken.
    const Source *take(const QString &key) {
        const auto found = index.constFind(key);
        if (found == index.constEnd() || taken[*found]) {
            return nullptr;
        }
        taken[*found] = true;
        // The pointer leads into `order` and holds only until the next offer, which may move the
        // list's storage.
        return &order[*found];
    }
};

// The sourceManaged mark is what lets later syncs refresh or remove the line; the source key alone
// is not enough. Figures start at 0, and the caller fills in those its source provides.
CvrCostLine syncNewSourceLine(CvrSection section, const QString &description, const QString &key) {
    CvrCostLine line;
    line.section = section;
    line.description = description;
    line.sourceKey = key;
    line.sourceManaged = true;
    return line;
}

// Works in three passes: lines without a source go first, the remaining ones are refreshed, and
// sources that no line took are appended as new lines.
void syncProvisionalSums(const QList<CvrProvisionalSource> &sources, CvrRecord &record,
                         const QSet<QString> &postedLineIds) {
    SyncOffered<CvrProvisionalSource> offered;
    // Without the section nothing is offered, so every source-managed provisional line loses its
    // source and is removed, or kept with its client value cleared if it holds user work.
    if (record.hasSection(provisionalSectionId)) {
        for (const CvrProvisionalSource &source : sources) {
            if (!record.excludedSourceKeys.contains(source.sourceKey)) {
                offered.offer(source);
            }
        }
    }
    syncRemoveLines(record, [&](CvrCostLine &line) {
        if (line.section != CvrSection::provisionalSums || !line.sourceManaged || offered.contains(line.sourceKey)) {
            return false;
        }
        if (syncHoldsUserWork(line, postedLineIds)) {
            // The client value came from the source that is now gone; the line's logs, notes and
            // budget are left alone.
            line.clientValue = 0;
            return false;
        }
        return true;
    });
    for (CvrCostLine &line : record.lines) {
        if (line.section != CvrSection::provisionalSums || !line.sourceManaged || !line.sourceKey) {
            continue;
        }
        // If two lines carry the same key, only the first gets the source; the second is passed
        // over and keeps its values.
        const CvrProvisionalSource *source = offered.take(*line.sourceKey);
        if (!source) {
            continue;
        }
        line.description = source->description;
        // A budget that only repeated the source's value (to the half penny) gives way to the
        // client value; one the user typed differently stays.
        if (line.clientValue == 0 && std::abs(line.originalBudget - source->value) < 0.005) {
            // A line with client value 0 and budget 5000 against a source of 5000 ends with client
            // value 5000 and budget 0; a budget of 4800 would stay. Once the client value is no
            // longer 0, a budget equal to the source is left as it is.
            line.originalBudget = 0;
        }
        line.clientValue = source->value;
    }
    for (qsizetype i = 0; i < offered.order.size(); ++i) {
        if (!offered.taken[i]) {
            const CvrProvisionalSource &source = offered.order[i];
            CvrCostLine line = syncNewSourceLine(CvrSection::provisionalSums, source.description, source.sourceKey);
            line.clientValue = source.value;
            record.lines.append(line);
        }
    }
}

// A "trade:" line keeps its trade even if its description is changed. Package lines, and lines
// without such a key, go by their description, so a new description there changes which order
// value they receive.
QString syncSubcontractTradeKey(const CvrCostLine &line) {
    if (line.sourceKey && line.sourceKey->startsWith(tradePrefix)) {
        return normaliseCvrTrade(line.sourceKey->mid(tradePrefix.size()));
    }
    return normaliseCvrTrade(line.description);
}

// The caller's trades are collected before any removal, because a package line survives if its
// trade is on the schedule or among them. New lines come next, and budgets last, so that lines
// added in this run pass through the same budget rule as older ones.
void syncSubcontractTrades(const QStringList &trades, CvrRecord &record, const CvrSourceSyncOptions &options,
                           const QSet<QString> &postedLineIds) {
    const QSet<QString> schedule(options.procurementScheduleTrades.begin(), options.procurementScheduleTrades.end());
    QList<std::pair<QString, QString>> candidates; // key, label
    QHash<QString, qsizetype> candidateIndex;
    QSet<QString> callerKeys;
    for (const QString &trade : trades) {
        const QString key = normaliseCvrTrade(trade);
        if (key.isEmpty()) {
            continue;
        }
        callerKeys.insert(key);
        const auto found = candidateIndex.constFind(key);
        if (found != candidateIndex.constEnd()) {
            // The last spelling of a repeated trade becomes the label, while the trade keeps its
            // first place.
            candidates[*found].second = trade;
        } else {
            candidateIndex.insert(key, candidates.size());
            candidates.append({key, trade});
        }
    }
    syncRemoveLines(record, [&](CvrCostLine &line) {
        if (!line.sourceManaged || line.section != CvrSection::subcontractors || !line.sourceKey ||
            !line.sourceKey->startsWith(packagePrefix)) {
            // Only package lines can be removed here; a "trade:" line stays even when the caller
            // no longer names its trade.
            return false;
        }
        const QString key = normaliseCvrTrade(line.sourceKey->mid(packagePrefix.size()));
        if (schedule.contains(key) || callerKeys.contains(key)) {
            return false;
        }
        if (syncHoldsUserWork(line, postedLineIds)) {
            // The line is kept for the user's work, but its trade is no longer on the schedule, so
            // the budget is cleared.
            line.originalBudget = 0;
            return false;
        }
        return true;
    });
    // Built from the descriptions of manual lines as well, so a trade the user already entered by
    // hand does not get a second, source-managed line.
    QSet<QString> existing;
    for (const CvrCostLine &line : record.lines) {
        if (line.section == CvrSection::subcontractors) {
            existing.insert(normaliseCvrTrade(line.description));
        }
    }
    // These entries are used as keys without being normalised, so they must arrive in normalised
    // form. Trades the caller also named are skipped, which lets the caller's spelling win over a
    // label made from the key.
    for (const QString &key : options.procurementScheduleTrades) {
        if (!key.isEmpty() && !candidateIndex.contains(key)) {
            candidateIndex.insert(key, candidates.size());
            candidates.append({key, procurementTradeLabel(key)});
        }
    }
    // Without the section no lines are added, but those already on the record stay and still get
    // their budgets below.
    if (record.hasSection(subcontractorSectionId)) {
        for (const auto &[key, label] : candidates) {
            if (options.excludedProcurementTrades.contains(key) || existing.contains(key) ||
                record.excludedProgrammeTrades.contains(key)) {
                continue;
            }
            CvrCostLine line = syncNewSourceLine(CvrSection::subcontractors, label,
                                                 (callerKeys.contains(key) ? tradePrefix : packagePrefix) + key);
            line.originalBudget = options.subcontractorOrderValues.value(key, 0);
            record.lines.append(line);
            existing.insert(key);
        }
    }
    // Placed orders set the budgets of the trades they cover; a trade on the schedule without one
    // has no budget yet. Manual lines are the user's.
    for (CvrCostLine &line : record.lines) {
        if (line.section != CvrSection::subcontractors || !line.sourceManaged) {
            continue;
        }
        const QString key = syncSubcontractTradeKey(line);
        // For a scheduled trade an order value of 12000 sets a budget of 12000, and no order sets
        // 0. Off the schedule only an existing order value is applied, and a trade with neither
        // keeps the budget it has.
        if (schedule.contains(key)) {
            line.originalBudget = options.subcontractorOrderValues.value(key, 0);
        } else if (options.subcontractorOrderValues.contains(key)) {
            line.originalBudget = options.subcontractorOrderValues.value(key);
        }
    }
}

// Any single figure other than 0 is enough to fail, the budget included, so a source line that has
// received an order value no longer counts as untouched.
bool syncIsUntouchedMoneyFree(const CvrCostLine &line) {
    for (double value : {line.clientValue, line.originalBudget, line.approvedChanges, line.budgetTransfer,
                         line.incomeTransfer, line.contraChargeAdjustment, line.committedCost, line.actualCost,
                         line.accruedCost, line.forecastToComplete}) {
        if (value != 0) {
            return false;
        }
    }
    return line.clientVariationEntries.isEmpty() && line.approvedChangeEntries.isEmpty() &&
           line.costEntries.isEmpty() && line.notes.trimmed().isEmpty() && line.reference.trimmed().isEmpty() &&
           !line.accrualManualOverride && !line.forecastManualOverride;
}

} // namespace

// Removes untouched source lines of the excluded trades. A line with figures, logs, notes or
// postings stays although its trade is excluded, and a closed record is left as it is.
void applyProcurementTradeExclusions(CvrRecord &record, const QStringList &excludedTrades) {
    if (record.isClosed() || excludedTrades.isEmpty()) {
        return;
    }
    const QSet<QString> posted = syncPostedLineIds(record);
    record.lines.removeIf([&](const CvrCostLine &line) {
        if (!line.sourceManaged || line.section != CvrSection::subcontractors || !line.sourceKey ||
            !(line.sourceKey->startsWith(tradePrefix) || line.sourceKey->startsWith(packagePrefix))) {
            return false;
        }
        // Either match is enough: a line keyed "trade:roofing" but described as "Top floor works"
        // still goes when roofing is excluded. The excluded entries have to be normalised keys.
        const bool excluded = excludedTrades.contains(normaliseCvrTrade(syncAfterFirstColon(*line.sourceKey))) ||
                              excludedTrades.contains(normaliseCvrTrade(line.description));
        return excluded && !posted.contains(line.id) && syncIsUntouchedMoneyFree(line);
    });
}

void syncCvrSources(const QStringList &trades, const QList<CvrProvisionalSource> &provisionalSources, CvrRecord &record,
                    const CvrSourceSyncOptions &options) {
    // Runs first so that an excluded line is gone before the trades are synced; that step skips
    // excluded trades when adding, so the line does not come back.
    applyProcurementTradeExclusions(record, options.excludedProcurementTrades);
    // One set serves both syncs, because neither changes the transfers or contra-charges, and the
    // lines they add have new ids that no posting names yet.
    const QSet<QString> posted = syncPostedLineIds(record);
    syncProvisionalSums(provisionalSources, record, posted);
    syncSubcontractTrades(trades, record, options, posted);
    // New lines were appended at the end of the list, so the sort has to come last to bring them
    // into their sections.
    sortCvrSourceSections(record);
}

// Unlike the provisional sums, removal and refresh happen in one pass, inside the predicate. A
// line takes its source by key or else by name, and sources left untaken become new lines.
void syncCvrLabourSources(const QList<LabourCvrSource> &sources, CvrRecord &record) {
    SyncOffered<LabourCvrSource> offered;
    if (record.hasSection(labourSectionId)) {
        QSet<QString> excludedTrades;
        for (const QString &key : record.excludedSourceKeys) {
            if (syncIsLabourKey(key)) {
                // An exclusion is also turned into a trade name, so it still holds when the same
                // trade is offered under the other prefix or another key.
                excludedTrades.insert(normaliseLabourTrade(syncAfterFirstColon(key)));
            }
        }
        for (const LabourCvrSource &source : sources) {
            if (!record.excludedSourceKeys.contains(source.sourceKey) &&
                !excludedTrades.contains(normaliseLabourTrade(source.name))) {
                offered.offer(source);
            }
        }
    }
    const QSet<QString> posted = syncPostedLineIds(record);
    syncRemoveLines(record, [&](CvrCostLine &line) {
        if (line.section != CvrSection::labour || !line.sourceManaged || !syncIsLabourKey(line.sourceKey)) {
            return false;
        }
        const LabourCvrSource *source = offered.take(*line.sourceKey);
        if (!source) {
            // The labour trade may have been keyed afresh while its name stayed.
            const QString trade = normaliseLabourTrade(line.description);
            // Looks for the first untaken source of the same name: a line keyed "labour:3" and
            // described as "Bricklayer" takes over "labour:9" of that name, and the new key is
            // stored on it below. This keeps the line's id and logs, which a removal and a new
            // line would lose.
            for (qsizetype i = 0; i < offered.order.size() && !source; ++i) {
                if (!offered.taken[i] && normaliseLabourTrade(offered.order[i].name) == trade) {
                    source = offered.take(offered.order[i].sourceKey);
                }
            }
        }
        if (!source) {
            if (!syncHoldsUserWork(line, posted)) {
                return true;
            }
            // These three figures came from the source, so they are cleared with it, while the
            // user's entries remain.
            line.originalBudget = 0;
            line.actualCost = 0;
            line.forecastToComplete = 0;
            return false;
        }
        line.sourceKey = source->sourceKey;
        line.description = source->name;
        line.originalBudget = source->budget;
        line.actualCost = source->actual;
        line.forecastToComplete = source->forecast;
        // Both override flags are set together with the source's figures. New lines below get the
        // same flags, their accrual being 0 from the start.
        line.accruedCost = 0;
        line.accrualManualOverride = true;
        line.forecastManualOverride = true;
        return false;
    });
    for (qsizetype i = 0; i < offered.order.size(); ++i) {
        if (!offered.taken[i]) {
            // Sets the same source figures as the refresh above. A figure added to one place
            // belongs in the other too, or a new line would differ until the next sync.
            const LabourCvrSource &source = offered.order[i];
            CvrCostLine line = syncNewSourceLine(CvrSection::labour, source.name, source.sourceKey);
            line.originalBudget = source.budget;
            line.actualCost = source.actual;
            line.forecastToComplete = source.forecast;
            line.accrualManualOverride = true;
            line.forecastManualOverride = true;
            record.lines.append(line);
        }
    }
    sortCvrSourceSections(record);
}

// Orders the lines by their section's place in the record, and subcontractor lines within a
// section by description in lower case. Other lines keep the order they had, so an order arranged
// by the user survives a sync.
void sortCvrSourceSections(CvrRecord &record) {
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < record.sections.size(); ++i) {
        positions.insert(record.sections[i].id, i);
    }
    // Sorting these small keys lets each description be lower-cased once and each line be moved
    // once, instead of at every comparison or swap.
    struct SortKey {
        qsizetype position;
        bool subcontractor;
        QString description;
        qsizetype index;
    };
    std::vector<SortKey> keys;
    keys.reserve(size_t(record.lines.size()));
    for (qsizetype i = 0; i < record.lines.size(); ++i) {
        const CvrCostLine &line = record.lines[i];
        // A line whose section is not on the record gets a position past the last one, for example
        // 3 with three sections, so it goes to the end and is not lost.
        keys.push_back({positions.value(line.sectionId(), record.sections.size()),
                        line.section == CvrSection::subcontractors, line.description.toLower(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) {
        if (a.position != b.position) {
            return a.position < b.position;
        }
        return a.subcontractor && b.subcontractor && a.description < b.description;
    });
    QList<CvrCostLine> sorted;
    sorted.reserve(record.lines.size());
    for (const SortKey &key : keys) {
        // Each index occurs once among the keys, so no line is moved from twice.
        sorted.append(std::move(record.lines[key.index]));
    }
    record.lines = std::move(sorted);
}

// Starts a new period from the structure of an existing record: manual lines lose their figures
// and logs and get new ids. Source-managed and provisional lines are not copied, because the sync
// creates them afresh from the sources given. Labour sources need a separate call to
// syncCvrLabourSources.
CvrRecord duplicateCvrForProject(const CvrRecord &record, const QString &statementId, const QStringList &trades,
                                 const QList<CvrProvisionalSource> &provisionalSources) {
    CvrRecord out = CvrRecord::blank(statementId);
    for (const CvrCostLine &line : record.lines) {
        if (line.section != CvrSection::provisionalSums && !line.sourceManaged) {
            out.lines.append(line.copyStructure());
        }
    }
    out.targetMarginPercent = record.targetMarginPercent;
    out.proposedMarginPercent = record.proposedMarginPercent;
    // Has to come before the sync, which checks these sections before adding lines and sorts by
    // their order.
    out.sections = record.sections;
    syncCvrSources(trades, provisionalSources, out);
    return out;
}

// Replaces the target's manual preliminaries with empty copies of the source's, and takes over the
// section name. The figures and logs of the replaced lines are lost; source-managed lines stay.
// The arguments must be two different records, since the removal would otherwise clear the lines
// before they are copied.
void copyCvrPrelimsStructure(const CvrRecord &source, CvrRecord &target) {
    const QString prelims = QStringLiteral("preliminaries");
    const auto sourceSection = std::find_if(source.sections.begin(), source.sections.end(),
                                            [&](const CvrSectionDefinition &s) { return s.id == prelims; });
    const auto targetSection = std::find_if(target.sections.begin(), target.sections.end(),
                                            [&](const CvrSectionDefinition &s) { return s.id == prelims; });
    // Both records need the section; if either lacks it, the target is left unchanged.
    if (sourceSection == source.sections.end() || targetSection == target.sections.end()) {
        return;
    }
    targetSection->name = sourceSection->name;
    target.lines.removeIf([&](const CvrCostLine &line) { return line.sectionId() == prelims && !line.sourceManaged; });
    for (const CvrCostLine &line : source.lines) {
        if (line.sectionId() == prelims && !line.sourceManaged) {
            CvrCostLine copy = line.copyStructure();
            // With the custom id gone, the copy's sectionId() comes from its built-in section.
            copy.customSectionId.reset();
            target.lines.append(copy);
        }
    }
    sortCvrSourceSections(target);
}

} // namespace pellorin
