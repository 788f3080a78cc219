/*
 * Loads and saves the annual leave of a workspace. A load asks the leave table, then a shared
 * settings row, then a copy in the app settings, and moves on only when a source gives no list. A
 * save loads the whole list that way, swaps the periods of one person in one role, and writes the
 * result to the local copy, the table and the shared row in that order. Without a remote only the
 * local copy is used.
 */
#include "model/programme/data/resource_leave_storage_shared.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/calendar.h"
#include "model/programme/data/programme_logging.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace pellorin {

namespace {

QJsonArray leaveListJson(const QList<ResourceLeavePeriod> &periods) {
    QJsonArray list;
    for (const ResourceLeavePeriod &period : periods) {
        list.append(period.toJson());
    }
    return list;
}

// An empty list removes the key, which localLeave reads back as an empty list, so both forms mean
// the same. The arguments are taken by value because the coroutine may outlive the caller's own
// variables.
QCoro::Task<> keepLeaveCopy(QString key, QList<ResourceLeavePeriod> periods) {
    if (periods.isEmpty()) {
        co_await removeAppSetting(key);
    } else {
        co_await writeAppSetting(
            key, QString::fromUtf8(QJsonDocument(leaveListJson(periods)).toJson(QJsonDocument::Compact)));
    }
}

// Missing, blank or damaged text and JSON that is not an array all give an empty list; this is the
// last source, so there is nothing further to fall back to.
QList<ResourceLeavePeriod> localLeave(const QString &key) {
    const QString text = readAppSetting(key).value_or(QString());
    if (text.trimmed().isEmpty()) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return resourceLeaveFromList(document.isArray() ? QJsonValue(document.array()) : QJsonValue())
        .value_or(QList<ResourceLeavePeriod>());
}

} // namespace

// No value means the input was not a list at all, while an empty list is a valid answer. Unusable
// entries are skipped one by one: a valid period, the number 5 and an object that fromJson rejects
// give one period.
std::optional<QList<ResourceLeavePeriod>> resourceLeaveFromList(const QJsonValue &value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    QList<ResourceLeavePeriod> periods;
    for (const auto entries = value.toArray(); const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        if (auto period = ResourceLeavePeriod::fromJson(entry.toObject())) {
            periods.append(*period);
        }
    }
    return periods;
}

QString ResourceLeaveStorage::localKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.resourceLeave.v1.") + workspaceId;
}

QString ResourceLeaveStorage::sharedRowId(const QString &workspaceId) {
    return QStringLiteral("resource-leave-") + workspaceId;
}

// No value stands for a failed or late read and sends the loader on to the shared row. A table
// without rows gives an empty list, which ends the search.
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> ResourceLeaveStorage::readTable(QString workspaceId) {
    try {
        const QJsonArray rows = co_await async::withTimeout(
            m_remote->selectRows(QStringLiteral("workspace_resource_leave"),
                                 QStringLiteral("role_key,person_name,start_date,end_date,cover_person_name"),
                                 QStringLiteral("workspace_id"), workspaceId),
            m_readLimit, QStringLiteral("Reading annual leave took too long."));
        QList<ResourceLeavePeriod> periods;
        for (const QJsonValue &row : rows) {
            const QJsonObject columns = row.toObject();
            // The columns are renamed to the keys used in the stored lists, so that one parser
            // serves the table, the shared row and the local copy.
            const auto period = ResourceLeavePeriod::fromJson(QJsonObject{
                {QStringLiteral("roleKey"), columns.value(QLatin1String("role_key"))},
                {QStringLiteral("personName"), columns.value(QLatin1String("person_name"))},
                {QStringLiteral("startDate"), columns.value(QLatin1String("start_date"))},
                {QStringLiteral("endDate"), columns.value(QLatin1String("end_date"))},
                {QStringLiteral("coverPersonName"), columns.value(QLatin1String("cover_person_name"))},
            });
            if (period) {
                periods.append(*period);
            }
        }
        co_return periods;
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "annual leave table not read:" << failureMessage(error);
    }
    co_return std::nullopt;
}

// Gives no value when the read fails, when the setting does not exist and when it holds something
// other than a list; the loader then turns to the local copy.
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> ResourceLeaveStorage::readSharedRow(QString workspaceId) {
    try {
        const std::optional<QJsonValue> value =
            co_await async::withTimeout(m_remote->readSharedSetting(sharedRowId(workspaceId)), m_readLimit,
                                        QStringLiteral("Reading shared annual leave took too long."));
        if (value) {
            co_return resourceLeaveFromList(*value);
        }
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "shared annual leave not read:" << failureMessage(error);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<ResourceLeavePeriod>> ResourceLeaveStorage::loadResourceLeavePeriods(QString workspaceId) {
    const QString key = localKey(workspaceId);
    if (m_remote) {
        if (auto fromTable = co_await readTable(workspaceId)) {
            // An empty answer counts too: it removes the local copy, so leave deleted on the
            // server does not return when the table cannot be read.
            co_await keepLeaveCopy(key, *fromTable);
            co_return *fromTable;
        }
        if (auto fromShared = co_await readSharedRow(workspaceId)) {
            // Returned without refreshing the local copy, which on a load follows the table alone.
            co_return *fromShared;
        }
    }
    co_return localLeave(key);
}

QCoro::Task<> ResourceLeaveStorage::saveResourceLeavePeriods(QList<ResourceLeavePeriod> periods, QString personName,
                                                             QString roleKey, QString workspaceId) {
    // The local copy and the shared row hold the leave of the whole workspace, so the other
    // people's periods must be loaded before either is rewritten.
    QList<ResourceLeavePeriod> all = co_await loadResourceLeavePeriods(workspaceId);
    // The role must match exactly, the name in any letter case: saving for "ANN" replaces the
    // periods of "Ann" in that role and keeps those she has in another. With no new periods this
    // clears the person's leave.
    all.removeIf([&](const ResourceLeavePeriod &period) {
        return period.roleKey == roleKey && period.personName.compare(personName, Qt::CaseInsensitive) == 0;
    });
    all.append(periods);
    // Written before the server is asked, so the change is already kept locally if the call below
    // throws.
    co_await keepLeaveCopy(localKey(workspaceId), all);
    if (!m_remote) {
        m_changes.notifyChanged(); // the local copy the readers fall back to has changed
        throw AppError(QString::fromLatin1(noBackendMessage));
    }

    QJsonArray rows;
    for (const ResourceLeavePeriod &period : periods) {
        // Name and role are not repeated in the rows, because the procedure takes them once as
        // parameters. A period without cover sends null.
        rows.append(QJsonObject{
            {QStringLiteral("start_date"), dateOnlyText(period.startDate)},
            {QStringLiteral("end_date"), dateOnlyText(period.endDate)},
            {QStringLiteral("cover_person_name"),
             period.coverPersonName ? QJsonValue(*period.coverPersonName) : QJsonValue()},
        });
    }
    const QJsonObject params{{QStringLiteral("p_workspace_id"), workspaceId},
                             {QStringLiteral("p_role_key"), roleKey},
                             {QStringLiteral("p_person_name"), personName},
                             {QStringLiteral("p_periods"), rows}};
    // Receives only this person's periods, not the whole list. A failure reaches the caller and
    // leaves the shared row as it was.
    co_await m_remote->callProcedure(QStringLiteral("replace_resource_leave"), params);
    try {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The shared row is only the second source for loads, and the procedure has already
        // succeeded, so a failure here is logged and the save still counts as done.
        co_await m_remote->writeSharedSetting(sharedRowId(workspaceId), leaveListJson(all), stamp);
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "shared annual leave not written:" << failureMessage(error);
    }
    m_changes.notifyChanged();
}

} // namespace pellorin
