/*
 * Merges a local programme document into the server's copy, using their common base to tell who
 * changed what. Local rows that share a new id with a different server row are renumbered first,
 * because the merge by id would otherwise fold the two rows into one. A recursive merge then walks
 * objects by member and lists by id, with an Undefined value standing for a member or element that
 * is absent. Last, nextId is raised if a kept row has reached it.
 */
#include "model/programme/domain/planner_merge.h"

#include "core/values/canonical_json.h"
#include "model/programme/domain/planner_document.h"

#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// Empty when the value does not read as an integer. Rows with such an id are never renumbered and
// count as 0 in the search for the largest id.
std::optional<qint64> mergeRowId(const QJsonValue &value) { return intFromState(QCborValue::fromJsonValue(value)); }

// An empty list passes, so a list that was emptied or is filled for the first time still merges by
// element. A single element without an id makes the whole list fail.
bool mergeListHasIds(const QJsonArray &list) {
    return std::all_of(list.begin(), list.end(), [](const QJsonValue &element) {
        return element.isObject() && element.toObject().contains(QStringLiteral("id")) &&
               !element.toObject().value(QStringLiteral("id")).isNull();
    });
}

// Identity of a list element: its "id" in the app's canonical encoding.
QByteArray mergeIdentity(const QJsonValue &element) {
    return canonicalJson(element.toObject().value(QStringLiteral("id")));
}

QHash<QByteArray, QJsonValue> mergeIndexById(const QJsonArray &list) {
    QHash<QByteArray, QJsonValue> index;
    for (const QJsonValue &element : list) {
        index.insert(mergeIdentity(element), element); // a later element with the same id wins
    }
    return index;
}

// Walks the server's list first, so its order is kept, and appends local additions at the end.
// With base ids 1, 2, local 1, 3 and remote 2, 1, 4, row 2 is dropped as deleted locally, 1 is
// merged, 4 is kept and 3 is appended, giving 1, 4, 3.
QJsonArray mergeListsById(const QJsonArray &base, const QJsonArray &local, const QJsonArray &remote) {
    const auto baseIndex = mergeIndexById(base);
    const auto localIndex = mergeIndexById(local);
    const auto remoteIndex = mergeIndexById(remote);
    QJsonArray merged;
    for (const QJsonValue &element : remote) {
        const QByteArray id = mergeIdentity(element);
        if (baseIndex.contains(id) && !localIndex.contains(id)) {
            continue; // deleted locally
        }
        if (localIndex.contains(id)) {
            // An element both sides added has no base, so Undefined is passed and its local
            // members count as changes laid over the server's.
            merged.append(detail::mergeJsonChanges(baseIndex.value(id, QJsonValue(QJsonValue::Undefined)),
                                                   localIndex.value(id), element));
        } else {
            merged.append(element);
        }
    }
    // An id that the base holds but the server lacks was deleted there. It is not added back, even
    // if the local copy was edited.
    for (const QJsonValue &element : local) {
        const QByteArray id = mergeIdentity(element);
        if (!remoteIndex.contains(id) && !baseIndex.contains(id)) {
            merged.append(element); // added locally
        }
    }
    return merged;
}

// Anything that is not an integer, or not in the map, comes back as it was, so a null section id
// passes through unharmed.
QJsonValue renumberedId(const QJsonValue &value, const QHash<qint64, qint64> &renumbered) {
    const auto id = mergeRowId(value);
    if (!id || !renumbered.contains(*id)) {
        return value;
    }
    return QJsonValue(renumbered.value(*id));
}

QJsonArray renumberedIds(const QJsonArray &values, const QHash<qint64, qint64> &renumbered) {
    QJsonArray result;
    for (const QJsonValue &value : values) {
        result.append(renumberedId(value, renumbered));
    }
    return result;
}

// Works on its own copy of the row. Links that are not objects or have no predecessorId are
// carried over as they are, so the list keeps its length and order.
QJsonObject renumberRowReferences(QJsonObject row, const QHash<qint64, qint64> &renumbered, bool ownId) {
    if (ownId) {
        row.insert(QStringLiteral("id"), renumberedId(row.value(QStringLiteral("id")), renumbered));
    }
    if (row.contains(QStringLiteral("sectionId"))) {
        row.insert(QStringLiteral("sectionId"), renumberedId(row.value(QStringLiteral("sectionId")), renumbered));
    }
    if (row.value(QStringLiteral("dependencies")).isArray()) {
        QJsonArray links;
        for (const auto entries = row.value(QStringLiteral("dependencies")).toArray();
             const QJsonValue &entry : entries) {
            QJsonObject link = entry.toObject();
            if (entry.isObject() && link.contains(QStringLiteral("predecessorId"))) {
                link.insert(QStringLiteral("predecessorId"),
                            renumberedId(link.value(QStringLiteral("predecessorId")), renumbered));
                links.append(link);
            } else {
                links.append(entry);
            }
        }
        row.insert(QStringLiteral("dependencies"), links);
    }
    return row;
}

// Gives 0 for an empty list, so a caller that adds one starts at id 1.
qint64 largestMergedRowId(const QJsonArray &rows) {
    qint64 largest = 0;
    for (const QJsonValue &row : rows) {
        largest = std::max(largest, mergeRowId(row.toObject().value(QStringLiteral("id"))).value_or(0));
    }
    return largest;
}

} // namespace

namespace detail {

// A value unchanged locally yields the server's value. A changed one is merged deeper if it is an
// object or a list with ids, and otherwise the local value wins whole. With base {a:1, b:1}, local
// {a:2, b:1} and remote {a:1, b:3}, the result is {a:2, b:3}.
QJsonValue mergeJsonChanges(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote) {
    if (jsonEquals(base, local)) {
        return remote;
    }
    // An absent or null base reads as an empty object, so every local member counts as added. If
    // the server's value is not an object, the local one replaces it.
    if (local.isObject() && (base.isUndefined() || base.isNull() || base.isObject()) && remote.isObject()) {
        const QJsonObject b = base.toObject();
        const QJsonObject l = local.toObject();
        // Starting from the server's object keeps members that only the server added, since the
        // loop below visits just the names in base and local.
        QJsonObject merged = remote.toObject();
        QStringList names = b.keys();
        for (const QString &name : l.keys()) {
            if (!b.contains(name)) {
                names << name;
            }
        }
        for (const QString &name : names) {
            const QJsonValue baseValue = b.value(name);
            const QJsonValue localValue = l.value(name);
            // Presence is compared apart from the value, because an absent member and one holding
            // null would both look like null below.
            const bool presentInBoth = b.contains(name) == l.contains(name);
            const QJsonValue baseOrNull = b.contains(name) ? baseValue : QJsonValue();
            const QJsonValue localOrNull = l.contains(name) ? localValue : QJsonValue();
            if (presentInBoth && jsonEquals(baseOrNull, localOrNull)) {
                continue;
            }
            if (l.contains(name)) {
                // If the server removed a member that was changed locally, Undefined goes in as
                // the remote value and the local value returns. A deleted list element is treated
                // the other way: it stays deleted.
                merged.insert(
                    name,
                    mergeJsonChanges(b.contains(name) ? baseValue : QJsonValue(QJsonValue::Undefined), localValue,
                                     merged.contains(name) ? merged.value(name) : QJsonValue(QJsonValue::Undefined)));
            } else {
                merged.remove(name);
            }
        }
        return merged;
    }
    // All three sides must be lists with ids. A list that the base did not have is therefore taken
    // whole from the local copy.
    if (local.isArray() && base.isArray() && remote.isArray() && mergeListHasIds(local.toArray()) &&
        mergeListHasIds(base.toArray()) && mergeListHasIds(remote.toArray())) {
        return mergeListsById(base.toArray(), local.toArray(), remote.toArray());
    }
    return local;
}

// Suppose the base holds rows 1 and 2, both sides add a different row 3, and both state nextId 4.
// The local row 3 becomes 4, local references to 3 become 4, and nextId becomes 5. Without such a
// collision the local document is returned untouched.
QJsonValue separateRowsAddedOnBothSides(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote) {
    if (!local.isObject() || !remote.isObject()) {
        return local;
    }
    const QString tasksKey = QStringLiteral("tasks");
    const QJsonArray localRows = local.toObject().value(tasksKey).toArray();
    const QJsonArray remoteRows = remote.toObject().value(tasksKey).toArray();
    const QJsonArray baseRows = base.toObject().value(tasksKey).toArray();
    QSet<qint64> baseIds;
    for (const QJsonValue &row : baseRows) {
        if (const auto id = mergeRowId(row.toObject().value(QStringLiteral("id")))) {
            baseIds.insert(*id);
        }
    }
    QHash<qint64, QJsonObject> remoteAdded;
    for (const QJsonValue &row : remoteRows) {
        const auto id = mergeRowId(row.toObject().value(QStringLiteral("id")));
        if (id && !baseIds.contains(*id) && !remoteAdded.contains(*id)) {
            remoteAdded.insert(*id, row.toObject());
        }
    }
    // Fresh ids start above every id in all three documents and no lower than either stated
    // nextId. The base counts too: a new local row that took the id of a row since deleted would
    // look like that old row, and the list merge would drop it.
    qint64 next =
        std::max({largestMergedRowId(localRows), largestMergedRowId(remoteRows), largestMergedRowId(baseRows)}) + 1;
    for (const QJsonValue &document : {local, remote}) {
        next = std::max(next, mergeRowId(document.toObject().value(QStringLiteral("nextId"))).value_or(0));
    }
    QHash<qint64, qint64> renumbered;
    for (const QJsonValue &row : localRows) {
        const auto id = mergeRowId(row.toObject().value(QStringLiteral("id")));
        // Equal rows keep their shared id, and the merge then yields them once. A local id that
        // occurs twice gets only one new number.
        if (id && remoteAdded.contains(*id) && !renumbered.contains(*id) &&
            !jsonEquals(row, QJsonValue(remoteAdded.value(*id)))) {
            renumbered.insert(*id, next++);
        }
    }
    if (renumbered.isEmpty()) {
        return local;
    }
    QJsonObject document = local.toObject();
    QJsonArray rows;
    for (const QJsonValue &row : localRows) {
        const auto id = mergeRowId(row.toObject().value(QStringLiteral("id")));
        // Only rows the server does not hold refer to the renumbered ids by their old numbers in
        // this copy; every local row's references are to local rows, so all of them follow.
        rows.append(row.isObject()
                        ? QJsonValue(renumberRowReferences(row.toObject(), renumbered, id && renumbered.contains(*id)))
                        : row);
    }
    document.insert(tasksKey, rows);
    for (const char *key : {"startOnSiteAnchorItemId", "selectedSummaryId", "selectedSummaryFilterId"}) {
        const QString name = QString::fromLatin1(key);
        if (document.contains(name)) {
            document.insert(name, renumberedId(document.value(name), renumbered));
        }
    }
    if (document.value(QStringLiteral("collapsedSummaryIds")).isArray()) {
        document.insert(QStringLiteral("collapsedSummaryIds"),
                        renumberedIds(document.value(QStringLiteral("collapsedSummaryIds")).toArray(), renumbered));
    }
    if (document.value(QStringLiteral("programmeMovements")).isArray()) {
        const QJsonArray baseMovements = base.toObject().value(QStringLiteral("programmeMovements")).toArray();
        // Movements are matched to the base by their own id, not by taskId, so only those recorded
        // since the base follow their row to its new number.
        QSet<QByteArray> baseMovementIds;
        for (const QJsonValue &movement : baseMovements) {
            baseMovementIds.insert(canonicalJson(movement.toObject().value(QStringLiteral("id"))));
        }
        QJsonArray movements;
        for (const auto entries = document.value(QStringLiteral("programmeMovements")).toArray();
             const QJsonValue &entry : entries) {
            QJsonObject movement = entry.toObject();
            // Movements recorded before the collision was made refer to other rows.
            if (entry.isObject() && !baseMovementIds.contains(canonicalJson(movement.value(QStringLiteral("id"))))) {
                movement.insert(QStringLiteral("taskId"),
                                renumberedId(movement.value(QStringLiteral("taskId")), renumbered));
                movements.append(movement);
            } else {
                movements.append(entry);
            }
        }
        document.insert(QStringLiteral("programmeMovements"), movements);
    }
    // By now next lies one past the last id handed out, so the next row added cannot take a number
    // used here.
    document.insert(QStringLiteral("nextId"), next);
    return document;
}

} // namespace detail

// The renumbered local document is merged against the original base, so its fresh ids count as
// local additions and land after the server's rows.
QJsonValue mergeProgrammeDocuments(const QJsonValue &base, const QJsonValue &local, const QJsonValue &remote) {
    const QJsonValue separated = detail::separateRowsAddedOnBothSides(base, local, remote);
    QJsonValue merged = detail::mergeJsonChanges(base, separated, remote);
    if (merged.isObject() && merged.toObject().value(QStringLiteral("tasks")).isArray()) {
        // Both sides may have handed out ids: the next one must follow every row kept.
        QJsonObject document = merged.toObject();
        const qint64 next = largestMergedRowId(document.value(QStringLiteral("tasks")).toArray()) + 1;
        const auto stated = mergeRowId(document.value(QStringLiteral("nextId")));
        // As a plain number, nextId is taken from the local side whenever that side changed it,
        // which can be too low. If local states 4 but the server's rows run up to 5, it is raised
        // to 6. A higher value is kept, and an absent or unreadable one is not filled in.
        if (stated && *stated < next) {
            document.insert(QStringLiteral("nextId"), next);
            merged = document;
        }
    }
    return merged;
}

} // namespace pellorin
