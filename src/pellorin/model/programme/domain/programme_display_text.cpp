/*
 * Turns loosely shaped programme data into a one-line name, a list of linkable tasks or a checked
 * row id. The name reader calls itself for nested maps and for text that holds a JSON map, while
 * the task list looks its names up with a simpler helper of its own. Unusable input ends in the
 * caller's fallback, a skipped row or no value.
 */
#include "model/programme/domain/programme_display_text.h"

#include "core/values/json_number.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

const QStringList displayNameKeys = {
    QStringLiteral("name"),  QStringLiteral("task_name"),   QStringLiteral("taskName"), QStringLiteral("title"),
    QStringLiteral("label"), QStringLiteral("description"), QStringLiteral("text")};

// The first key that is present and not null settles the result, even when its text is blank: with
// "name" set to "" and "task_name" to "Roof", the name is blank and the row is left out.
std::optional<QString> linkTaskText(const QJsonObject &entry, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = entry.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull()) {
            return rows::textForm(value);
        }
    }
    return std::nullopt;
}

int linkTaskActual(const QJsonValue &value) {
    const std::optional<double> number = jsonReal(value, NumberText::finite);
    if (!number || !std::isfinite(*number)) {
        return 0;
    }
    // Truncates, so 99.9 gives 99 and 100 is kept for complete rows. Clamping first keeps the
    // value within the range of the cast.
    return static_cast<int>(std::trunc(std::clamp(*number, 0.0, 100.0)));
}

} // namespace

QString programmeDisplayText(const QJsonValue &value, const QString &fallback) {
    if (value.isObject()) {
        const QJsonObject map = value.toObject();
        for (const QString &key : displayNameKeys) {
            // Called without the fallback, so an empty result means that this key gave no name and
            // the next is tried. A non-empty fallback passed on here would end the search at the
            // first key.
            const QString text = programmeDisplayText(map.value(key));
            if (!text.isEmpty()) {
                return text;
            }
        }
        return fallback;
    }
    if (!value.isString()) {
        return fallback;
    }
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty()) {
        return fallback;
    }
    // Text that opens with a bracket but parses to neither a map nor a list falls through and is
    // kept as a plain name.
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
        const QJsonValue document = parseJsonValue(trimmed);
        if (document.isObject()) {
            return programmeDisplayText(document.toObject(), fallback);
        }
        if (document.isArray()) {
            return fallback;
        }
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return QString(trimmed).replace(whiteSpace, QStringLiteral(" "));
}

std::optional<QList<ProgrammeTask>> programmeActionLinkTasks(const std::optional<QString> &stateJson,
                                                             const QString &projectId) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> document = parseJsonObject(*stateJson);
    if (!document) {
        return std::nullopt;
    }
    const QJsonValue rows = document->value(QStringLiteral("tasks"));
    if (!rows.isArray()) {
        return std::nullopt;
    }
    QList<ProgrammeTask> tasks;
    QSet<QString> seen;
    for (const auto list = rows.toArray(); const QJsonValue &row : list) {
        if (!row.isObject()) {
            continue;
        }
        const QJsonObject entry = row.toObject();
        const QString id = linkTaskText(entry, {"id"}).value_or(QString()).trimmed();
        const QString name = linkTaskText(entry, {"name", "task_name", "taskName"}).value_or(QString()).trimmed();
        const QString type = linkTaskText(entry, {"type", "task_type"}).value_or(QStringLiteral("task"));
        if (id.isEmpty() || name.isEmpty() || type.toLower() == QLatin1String("section") || seen.contains(id)) {
            continue;
        }
        // Noted only once a row is accepted, so a section or an unnamed row does not block a later
        // usable row with the same id. Among usable rows the first one wins.
        seen.insert(id);
        ProgrammeTask task;
        task.id = id;
        task.projectId = projectId;
        task.taskName = name;
        task.taskType = type;
        task.progressPercentage = linkTaskActual(entry.value(QStringLiteral("actual")));
        tasks << task;
    }
    return tasks;
}

std::optional<QString> programmeDatabaseTaskId(const std::optional<QString> &id) {
    // Checks the grouping of hex digits only, not the UUID's version or variant digits.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (!id || !uuid.match(*id).hasMatch()) {
        return std::nullopt;
    }
    return id;
}

} // namespace pellorin
