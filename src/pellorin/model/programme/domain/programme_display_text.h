#pragma once

#include "model/programme/domain/programme_task.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// One clean line for whatever a programme row holds as its name: plain text, a map with a name
// key, or text that is itself JSON. White space runs become one space; anything else gives
// `fallback`.
QString programmeDisplayText(const QJsonValue &value, const QString &fallback = {});

// The rows of a programme state document that a project record can be linked to. None for a
// missing or unusable document; an empty list for a document without linkable rows.
std::optional<QList<ProgrammeTask>> programmeActionLinkTasks(const std::optional<QString> &stateJson,
                                                             const QString &projectId);

// The id when it has the form of a `programme_tasks` row id (a UUID, either case, untrimmed).
std::optional<QString> programmeDatabaseTaskId(const std::optional<QString> &id);

} // namespace pellorin
