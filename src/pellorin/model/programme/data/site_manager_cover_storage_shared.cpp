/*
 * Reads and replaces dated cover per project, keeping a JSON copy of the whole workspace map in
 * the app settings beside the backend table. A load tries the table under a time limit and
 * rewrites the copy from its rows; without a backend, or when the read throws, it parses the copy
 * instead. A save starts from such a load, changes one project's entry, writes the copy and only
 * then calls the backend.
 */
#include "model/programme/data/site_manager_cover_storage_shared.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/calendar.h"
#include "model/programme/data/programme_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin {

namespace {

// An empty map removes the setting instead of storing an empty object; localCover reads both as no
// cover.
QCoro::Task<> keepCoverCopy(QString key, SiteManagerCoverMap cover) {
    if (cover.isEmpty()) {
        co_await removeAppSetting(key);
        co_return;
    }
    QJsonObject object;
    for (auto it = cover.cbegin(); it != cover.cend(); ++it) {
        QJsonArray list;
        for (const SiteManagerCoverPeriod &period : it.value()) {
            list.append(period.toJson());
        }
        object.insert(it.key(), list);
    }
    co_await writeAppSetting(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// A missing setting, malformed JSON or a top-level value other than an object all end as an empty
// map. A bad entry is skipped alone, and its project keeps the remaining periods.
SiteManagerCoverMap localCover(const QString &key) {
    const QString text = readAppSetting(key).value_or(QString());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        return {};
    }
    SiteManagerCoverMap cover;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QList<SiteManagerCoverPeriod> periods;
        for (const auto entries = it.value().toArray(); const QJsonValue &entry : entries) {
            if (!entry.isObject()) {
                continue;
            }
            if (auto period = SiteManagerCoverPeriod::fromJson(entry.toObject())) {
                periods.append(*period);
            }
        }
        cover.insert(it.key(), periods);
    }
    return cover;
}

// The map is keyed by text, so an id sent as "42" and one sent as the number 42 both become "42".
// Any other type gives an empty string, which the load takes as a row to skip.
QString projectIdText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return {};
}

} // namespace

QString SiteManagerCoverStorage::localKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.siteManagerCover.v1.") + workspaceId;
}

QCoro::Task<> SiteManagerCoverStorage::shiftLocalSiteManagerCover(QString projectId, QString workspaceId, int days) {
    const QString key = localKey(workspaceId);
    SiteManagerCoverMap cover = localCover(key);
    // The iterator points into the local map, so the loop below edits the periods in place before
    // the whole map is written. With days at 7, a period of 2 to 6 March becomes 9 to 13 March.
    const auto periods = cover.find(projectId);
    if (days == 0 || periods == cover.end()) {
        co_return;
    }
    for (SiteManagerCoverPeriod &period : *periods) {
        period.startDate = period.startDate.addDays(days);
        period.endDate = period.endDate.addDays(days);
    }
    co_await keepCoverCopy(key, cover);
}

QCoro::Task<SiteManagerCoverMap> SiteManagerCoverStorage::loadSiteManagerCoverPeriods(QString workspaceId) {
    const QString key = localKey(workspaceId);
    if (m_remote) {
        // Stays unset when the read throws or times out, which tells a failure from a successful
        // read of zero rows; only the failure goes on to the local copy at the end.
        std::optional<QJsonArray> rows;
        try {
            rows = co_await async::withTimeout(
                m_remote->selectRows(QStringLiteral("project_site_manager_cover"),
                                     QStringLiteral("project_id,manager_name,start_date,end_date"),
                                     QStringLiteral("workspace_id"), workspaceId),
                m_readLimit, QStringLiteral("Reading site manager cover took too long."));
        } catch (const std::exception &error) {
            qCInfo(lcProgramme) << "site manager cover not read:" << failureMessage(error);
        }
        if (rows) {
            SiteManagerCoverMap cover;
            for (const QJsonValue &row : std::as_const(*rows)) {
                const QJsonObject columns = row.toObject();
                const QString projectId = projectIdText(columns.value(QLatin1String("project_id")));
                const auto period = SiteManagerCoverPeriod::fromJson(QJsonObject{
                    {QStringLiteral("managerName"), columns.value(QLatin1String("manager_name"))},
                    {QStringLiteral("startDate"), columns.value(QLatin1String("start_date"))},
                    {QStringLiteral("endDate"), columns.value(QLatin1String("end_date"))},
                });
                if (!projectId.isEmpty() && period) {
                    cover[projectId].append(*period);
                }
            }
            co_await keepCoverCopy(key, cover);
            co_return cover;
        }
    }
    co_return localCover(key);
}

QCoro::Task<> SiteManagerCoverStorage::saveSiteManagerCoverPeriods(QList<SiteManagerCoverPeriod> periods,
                                                                   QString projectId, QString workspaceId) {
    // One setting holds the cover of all the workspace's projects, so the current map is needed
    // first; writing just this project would erase the others.
    SiteManagerCoverMap cover = co_await loadSiteManagerCoverPeriods(workspaceId);
    if (periods.isEmpty()) {
        cover.remove(projectId);
    } else {
        cover.insert(projectId, periods);
    }
    co_await keepCoverCopy(localKey(workspaceId), cover);
    if (!m_remote) {
        m_changes.notifyChanged(); // the local copy the readers fall back to has changed
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    QJsonArray rows;
    for (const SiteManagerCoverPeriod &period : periods) {
        rows.append(QJsonObject{
            {QStringLiteral("manager_name"), period.managerName},
            {QStringLiteral("start_date"), dateOnlyText(period.startDate)},
            {QStringLiteral("end_date"), dateOnlyText(period.endDate)},
        });
    }
    const QJsonObject params{{QStringLiteral("p_project_id"), projectId}, {QStringLiteral("p_periods"), rows}};
    // A refusal leaves here as an exception and the notice below is not sent, though the local
    // copy keeps the new periods until a successful table read replaces it. Clearing a project
    // sends an empty p_periods.
    co_await m_remote->callProcedure(QStringLiteral("replace_project_site_manager_cover"), params);
    m_changes.notifyChanged(projectId);
}

} // namespace pellorin
