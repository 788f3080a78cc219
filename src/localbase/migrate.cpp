/*
 * Brings a database up to date from folders of .sql files, using a table in the database itself as
 * the record of what has run. Each file gets its own transaction, so a failure stops the run but
 * leaves the files before it applied and recorded.
 */
#include "migrate.h"

#include "pg.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace localbase {

QStringList applyMigrations(PgConnection &c, const QList<QPair<QString, QString>> &folders) {
    // Runs on each call, so every statement must tolerate being repeated.
    c.execScript("create schema if not exists localbase;"
                 "create table if not exists localbase.migrations ("
                 "  name text primary key, applied_at timestamptz not null default now());"
                 "revoke all on schema localbase from public;");
    QStringList applied;
    for (const auto &[label, path] : folders) {
        QDir dir(path);
        // The app's own migrations folder may not exist yet; a folder named on the command line must.
        if (!dir.exists() && label == "migrations") {
            continue;
        }
        if (!dir.exists()) {
            throw std::runtime_error(
                QStringLiteral("localbase: migrations folder %1 does not exist").arg(path).toStdString());
        }
        const QStringList files = dir.entryList({"*.sql"}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            // The label is part of the key: 001.sql under label "migrations" is stored as
            // "migrations/001.sql", so renaming a file or label makes it run again.
            const QString name = label + "/" + file;
            auto seen = c.exec("select 1 from localbase.migrations where name = $1", {name.toUtf8()});
            if (seen.rows() > 0) {
                continue;
            }
            QFile f(dir.filePath(file));
            if (!f.open(QIODevice::ReadOnly)) {
                throw std::runtime_error(QStringLiteral("localbase: cannot read migration %1").arg(name).toStdString());
            }
            const QByteArray sql = f.readAll();
            try {
                c.exec("BEGIN");
                c.execScript(sql);
                // Recorded inside the same transaction as the script, so that both take effect or
                // neither does.
                c.exec("insert into localbase.migrations (name) values ($1)", {name.toUtf8()});
                c.exec("COMMIT");
            } catch (const PgError &e) {
                c.rollback();
                QString text = QStringLiteral("localbase: migration %1 failed: %2").arg(name, e.message);
                if (!e.detail.isEmpty()) {
                    text += "\n" + e.detail;
                }
                throw std::runtime_error(text.toStdString());
            }
            applied.append(name);
        }
    }
    return applied;
}

} // namespace localbase
