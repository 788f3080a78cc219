#pragma once

// A project row as the backend sends it: the columns every row has, and what a test adds.

#include <QJsonObject>
#include <QString>

namespace pellorin::testing {

inline QJsonObject row(const QString &id, QJsonObject extra = {}) {
    QJsonObject r{{"id", id}, {"project_name", "Project " + id}, {"workspace_id", "w1"}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        r.insert(it.key(), it.value());
    }
    return r;
}

} // namespace pellorin::testing
