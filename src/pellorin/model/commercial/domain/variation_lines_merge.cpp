#include "model/commercial/domain/variation_lines_merge.h"

namespace pellorin {

namespace {

// The key by which the merge names a line stored without an id (commercialLinePositionKey of the
// storage, which this domain does not see).
const QLatin1StringView readPositionKey("__pellorin_position");

} // namespace

void VariationLinesMerge::put(const StoredCommercialLine &line) { m_variations.append(line.json()); }

void VariationLinesMerge::putAtReadPosition(StoredCommercialLine line, int position) {
    QJsonObject map = line.json();
    map.insert(readPositionKey, position);
    m_variations.append(map);
}

void VariationLinesMerge::change(const StoredCommercialLine &stored, int position, StoredCommercialLine changes) {
    if (!stored.has(LineKey::id)) {
        putAtReadPosition(std::move(changes), position);
        return;
    }
    changes.set(LineKey::id, stored.value(LineKey::id));
    put(changes);
}

void VariationLinesMerge::remove(const StoredCommercialLine &stored, int position) {
    if (!stored.has(LineKey::id)) {
        m_removed.append(QJsonObject{{readPositionKey, position}});
        return;
    }
    m_removed.append(stored.value(LineKey::id));
}

void VariationLinesMerge::putProvisionalSum(const StoredCommercialLine &line) { m_provisionalSums.append(line.json()); }

} // namespace pellorin
