#pragma once

#include <QString>
#include <QStringList>

namespace localbase {

class PgConnection;

// Applies the .sql files of each folder in name order, each once, recording them in
// localbase.migrations. Throws std::runtime_error naming the failing file and the database error.
// Returns the names applied now.
QStringList applyMigrations(PgConnection &c, const QList<QPair<QString, QString>> &folders);

} // namespace localbase
