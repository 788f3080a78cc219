/*
 * Re-applies a user's local edits to the newest server copy of a record. The baseline, hashes of
 * the fields as the edit began, tells which columns the user changed; rebaseActionChanges lays
 * those over the server row, then merges photos, tags and the journal item by item so that
 * additions from both sides survive. The result carries the server's update time and a baseline of
 * the server row, ready for another write or another rebase.
 */
#include "model/records/domain/action_merge.h"

#include "core/values/json_value_text.h"

#include <QCborArray>
#include <QSet>

namespace pellorin {

namespace {

// Columns an edit without a baseline may carry over; everything else comes from the server.
const QStringList columnsEditedWithoutBaseline{
    QStringLiteral("title"),
    QStringLiteral("details"),
    QStringLiteral("owner_type"),
    QStringLiteral("owner_name"),
    QStringLiteral("owner_company"),
    QStringLiteral("due_at"),
    QStringLiteral("closed_at"),
    QStringLiteral("status"),
    QStringLiteral("priority"),
    QStringLiteral("risk_allocation"),
    QStringLiteral("linked_programme_task_id"),
    QStringLiteral("linked_programme_activity"),
    QStringLiteral("linked_commercial_reference"),
    QStringLiteral("evidence_note"),
    QStringLiteral("photo_urls"),
    QStringLiteral("tags"),
    QStringLiteral("client_journal"),
};

// A missing column or a value that is not an array gives an empty array.
QCborArray arrayAt(const QCborMap &row, const QString &key) { return row.value(key).toArray(); }

// Joins both lists, server items first, and drops what the user removed. A baseline item absent
// from the local list counts as removed: with baseline A, B, local A, C and server A, B, D, the
// result is A, D, C. Without a baseline removals cannot be told apart, so the same lists give A,
// B, D, C.
QCborArray mergedList(const QString &column, const QCborMap &server, const QCborMap &local,
                      const std::optional<ActionBaseline> &baseline) {
    const QCborArray serverList = arrayAt(server, column);
    const QCborArray localList = arrayAt(local, column);
    QSet<QString> localHashes;
    for (const QCborValue &item : localList) {
        localHashes.insert(actionFieldHash(item));
    }
    QSet<QString> removed;
    if (baseline) {
        // List items are marked in the baseline by keys made of this prefix and the item's hash,
        // so the hash is read from the key, not the value.
        const QString prefix = QStringLiteral("@%1:").arg(column);
        for (auto it = baseline->constBegin(); it != baseline->constEnd(); ++it) {
            if (it.key().startsWith(prefix)) {
                const QString hash = it.key().mid(prefix.size());
                if (!localHashes.contains(hash)) {
                    removed.insert(hash);
                }
            }
        }
    }
    QCborArray merged;
    QSet<QString> taken;
    for (const QCborArray &list : {serverList, localList}) {
        for (const QCborValue &item : list) {
            const QString hash = actionFieldHash(item);
            if (removed.contains(hash) || taken.contains(hash)) {
                continue;
            }
            taken.insert(hash);
            merged.append(item);
        }
    }
    return merged;
}

QString typeOf(const QCborMap &entry) { return jsonValueText(entry.value(QStringLiteral("type"))); }

// Meta entries by type in order of first appearance; a later entry of a type replaces the content.
struct MetaTable {
    QStringList order;
    QHash<QString, QCborMap> entries;
    void file(const QString &type, const QCborMap &entry) {
        if (!entries.contains(type)) {
            order.append(type);
        }
        entries.insert(type, entry);
    }
};

// Plain entries are united by hash and the baseline is not consulted, so one missing locally stays
// if the server has it. Entries whose type ends in "-meta" are merged key by key and placed after
// the plain ones.
QCborArray mergedJournal(const ProjectActionItem &latest, const ProjectActionItem &local,
                         const std::optional<ActionBaseline> &baseline) {
    QCborArray result;
    QSet<QString> plainHashes;
    MetaTable serverMeta;
    MetaTable localMeta;
    auto walk = [&](const QList<QCborMap> &journal, MetaTable &meta) {
        for (const QCborMap &entry : journal) {
            const QString type = typeOf(entry);
            if (type.endsWith(QLatin1String("-meta"))) {
                meta.file(type, entry);
                continue;
            }
            const QString hash = actionFieldHash(entry);
            if (!plainHashes.contains(hash)) {
                plainHashes.insert(hash);
                result.append(entry);
            }
        }
    };
    // The server's journal is walked first, so its entries keep their order and the local
    // additions follow.
    walk(latest.clientJournal, serverMeta);
    walk(local.clientJournal, localMeta);

    QStringList types = serverMeta.order;
    for (const QString &type : std::as_const(localMeta.order)) {
        if (!types.contains(type)) {
            types.append(type);
        }
    }
    for (const QString &type : std::as_const(types)) {
        // A type known to one side only gives an empty map for the other, and the merge below
        // still works.
        QCborMap merged = serverMeta.entries.value(type);
        const QCborMap mine = localMeta.entries.value(type);
        QStringList keys;
        auto addKey = [&keys](const QString &key) {
            if (!keys.contains(key)) {
                keys.append(key);
            }
        };
        for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
            addKey(it.key().toString());
        }
        for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
            addKey(it.key().toString());
        }
        const QString markPrefix = QStringLiteral("@meta:%1:").arg(type);
        if (baseline) {
            for (auto it = baseline->constBegin(); it != baseline->constEnd(); ++it) {
                if (it.key().startsWith(markPrefix)) {
                    addKey(it.key().mid(markPrefix.size()));
                }
            }
        }
        for (const QString &key : std::as_const(keys)) {
            const bool localHas = mine.contains(key);
            if (baseline && baseline->contains(markPrefix + key)) {
                // A key missing locally is compared as null, so it counts as untouched when the
                // baseline also recorded null.
                const QCborValue localValue = localHas ? mine.value(key) : QCborValue(nullptr);
                // Say the baseline holds the hash of 1 and the server now has 2. A local 1 leaves
                // the 2, a local 3 replaces it, and a key deleted locally is removed from the
                // result.
                if (actionFieldHash(localValue) == baseline->value(markPrefix + key)) {
                    continue; // untouched locally: the server's value stands
                }
                if (localHas) {
                    merged.insert(key, mine.value(key));
                } else {
                    merged.remove(key);
                }
            } else if (localHas) {
                // Without a baseline mark for the key there is nothing to compare, so the local
                // value wins over the server's.
                merged.insert(key, mine.value(key));
            }
        }
        // Removing keys can empty an entry, as when the user dropped it whole; it is then left
        // out.
        if (!merged.isEmpty()) {
            result.append(merged);
        }
    }
    return result;
}

} // namespace

ProjectActionItem rebaseActionChanges(const ProjectActionItem &latest, const ProjectActionItem &local) {
    const QCborMap localRow = local.toDatabaseJson();
    const QCborMap serverRow = latest.toDatabaseJson();
    const std::optional<ActionBaseline> &baseline = local.baseFieldHashes;

    QSet<QString> changed;
    for (auto it = localRow.cbegin(); it != localRow.cend(); ++it) {
        const QString column = it.key().toString();
        // The project and workspace come from the server row, even if the local record differs.
        if (column == QLatin1String("project_id") || column == QLatin1String("workspace_id")) {
            continue;
        }
        if (baseline) {
            // A column the baseline does not know is not treated as an edit, so the server's value
            // stands.
            if (baseline->contains(column) && baseline->value(column) != actionFieldHash(it.value())) {
                changed.insert(column);
            }
        } else if (columnsEditedWithoutBaseline.contains(column)) {
            changed.insert(column);
        }
    }

    QCborMap merged = serverRow;
    for (const QString &column : std::as_const(changed)) {
        merged.insert(column, localRow.value(column));
    }
    // These replace the whole-column copies made above, which would lose items added on the server
    // meanwhile. A list the user left alone keeps the server's value.
    for (const QString &column : {QStringLiteral("photo_urls"), QStringLiteral("tags")}) {
        if (changed.contains(column)) {
            merged.insert(column, mergedList(column, serverRow, localRow, baseline));
        }
    }
    if (changed.contains(QStringLiteral("client_journal"))) {
        merged.insert(QStringLiteral("client_journal"), mergedJournal(latest, local, baseline));
    }

    const QString updated = latest.updatedAt.toIsoText();
    merged.insert(QStringLiteral("id"), latest.id);
    merged.insert(QStringLiteral("created_at"), latest.createdAt.toIsoText());
    merged.insert(QStringLiteral("updated_at"), updated);
    // The base time must be the server's newest, since the next write's optimistic check compares
    // against the row's update time.
    merged.insert(QStringLiteral("_base_updated_at"), updated);
    QCborMap hashes;
    // Hashes come from the server row, not the merged one, so the user's edits still count as
    // changes if another rebase is needed. With server title A and local title B, the baseline
    // holds the hash of A and B remains an edit.
    const ActionBaseline serverBaseline = captureActionBaseline(serverRow);
    for (auto it = serverBaseline.constBegin(); it != serverBaseline.constEnd(); ++it) {
        hashes.insert(it.key(), it.value());
    }
    merged.insert(QStringLiteral("_base_field_hashes"), hashes);
    ProjectActionItem result = ProjectActionItem::fromJson(merged);
    // The server's revision text stays exact (the ISO text above is the same instant).
    result.updatedAt = latest.updatedAt;
    result.baseUpdatedAt = latest.updatedAt;
    result.createdAt = latest.createdAt;
    return result;
}

// Compares only what toDatabaseJson writes, so a difference it leaves out does not count.
bool sameActionContent(const ProjectActionItem &a, const ProjectActionItem &b) {
    return actionValueFingerprint(a.toDatabaseJson()) == actionValueFingerprint(b.toDatabaseJson());
}

} // namespace pellorin
