#pragma once

#include "model/commercial/domain/stored_commercial_line.h"

#include <QJsonArray>

namespace pellorin {

// What a write sends to the variation lines' merge: the variation lines to write (each replaces the
// stored line of its id, or a line stored without one by the position it was read at; a line of a
// new id is added), the stored lines to take out, and the provisional-sum lines to write by id.
// Every key of a line sent goes as it is, known to this build or not.
class VariationLinesMerge {
public:
    // A line sent as it is: by its own id, or added.
    void put(const StoredCommercialLine &line);
    // A line read without an id, written back to the position it was read at.
    void putAtReadPosition(StoredCommercialLine line, int position);
    // Some keys of the stored line read at `position`: named by that line's id, else by the position.
    void change(const StoredCommercialLine &stored, int position, StoredCommercialLine changes);
    // Takes out the stored line read at `position`: by its id, else by the position.
    void remove(const StoredCommercialLine &stored, int position);
    void putProvisionalSum(const StoredCommercialLine &line);

    // The merge's arguments, in the order given.
    const QJsonArray &variations() const { return m_variations; }
    const QJsonArray &removed() const { return m_removed; }
    const QJsonArray &provisionalSums() const { return m_provisionalSums; }

private:
    QJsonArray m_variations;
    QJsonArray m_removed;
    QJsonArray m_provisionalSums;
};

} // namespace pellorin
