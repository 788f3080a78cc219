#pragma once

#include "model/projects/domain/project.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::detailoverrides {

// Project details entered on this device are kept in one JSON document per project (keys are the
// column names of `projects`) and laid over the backend row on every read. Each saved key also
// records when this device saved it (under `saved_at`), so an override gives way to later changes
// made elsewhere and disappears once the backend holds the same value.

QString settingKey(const QString &projectId);

struct Applied {
    Project project;
    // The document without the keys that expired (the row holds the same value, or the row was
    // changed after the key was saved); none when nothing expired.
    std::optional<QJsonObject> keptDocument;
};

// Lays the stored document `storedText` over `project`, which was read from `row`. A key applies when
// the row lacks its column, or when it was saved on this device after the row's last update. A text
// that is not a JSON object, or a text key holding anything but text, leaves the project unchanged.
Applied apply(Project project, const QJsonObject &row, const std::optional<QString> &storedText);

// The document of a full save after a create or update: the values of `values`, saved at `savedAt`.
QJsonObject fullSave(const Project &values, const QDateTime &savedAt);

// `document` with every key of `patch` added or replaced, each marked as saved at `savedAt`.
QJsonObject patched(const QJsonObject &document, const QJsonObject &patch, const QDateTime &savedAt);

} // namespace pellorin::detailoverrides
