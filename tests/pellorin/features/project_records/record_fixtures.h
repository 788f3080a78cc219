/*
 * Builds ready-made records for tests through plain value helpers: a base record is made first,
 * then passed by value through further helpers that return a changed copy. The ids, dates and
 * project are fixed, so expected values can be written out in full in a test. The metatype
 * declaration at the end lets a whole record travel in a QVariant, such as a test data column.
 */
#pragma once

// Small record makers for the register's tests: a record of a category with a reference, and the
// few fields a case needs set afterwards.

#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QString>
#include <QStringList>
#include <QMetaType>

namespace pellorin::recordfixtures {

// The parse result is dereferenced unchecked, so the text must be a readable date or time.
inline Instant at(const QString &text) { return *Instant::parse(text); }

inline ProjectActionItem record(const QString &id, const QString &category = QStringLiteral("Action"),
                                const QString &reference = QString()) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p-1");
    item.workspaceId = QStringLiteral("w-1");
    item.category = category;
    item.title = id;
    if (!reference.isEmpty()) {
        item.reference = reference;
    }
    item.raisedAt = at(QStringLiteral("2026-01-05"));
    item.createdAt = at(QStringLiteral("2026-01-05T09:00:00Z"));
    item.updatedAt = item.createdAt;
    return item;
}

inline ProjectActionItem withTags(ProjectActionItem item, const QStringList &tags) {
    item.tags = tags;
    return item;
}

inline ProjectActionItem withJournal(ProjectActionItem item, QList<QCborMap> journal) {
    item.clientJournal = std::move(journal);
    return item;
}

// A repeated key keeps its last value, because insert replaces.
inline QCborMap entry(std::initializer_list<std::pair<QString, QCborValue>> values) {
    QCborMap map;
    for (const auto &[key, value] : values) {
        map.insert(key, value);
    }
    return map;
}

} // namespace pellorin::recordfixtures

Q_DECLARE_METATYPE(pellorin::ProjectActionItem)
