/*
 * Keeps a project's contract settings as a backend row and a local text copy, with a separate
 * local mark for a save the backend has not confirmed. A save writes the copy, then the mark, then
 * tries the upload, and a successful upload clears the mark. Loading and the bulk upload look at
 * the marks first and send the local copy, so that an older server row does not replace an unsent
 * edit.
 */
#include "model/projects/data/contract_settings_storage.h"
#include <QCoreApplication>
#include "model/projects/data/projects_logging.h"
#include "async/detach.h"

#include "async/timeout.h"
#include "core/platform/app_settings.h"
#include "core/values/instant.h"
#include "core/values/tolerant_json.h"

#include <QJsonDocument>
#include <QLoggingCategory>

namespace pellorin {

namespace {

Q_LOGGING_CATEGORY(lcContractSettings, "pellorin.projects.contractSettings")

const QString contractSettingsTable = QStringLiteral("project_contract_settings");

// The settings of a row's `settings_json`: an object, or text holding one; else none.
std::optional<ProjectContractSettings> settingsOfRow(const QJsonObject &row) {
    // Both forms are accepted because the column may come back as a JSON object or as text; a
    // missing, null or unparsable value gives no settings.
    const QJsonValue value = row.value(QLatin1String("settings_json"));
    std::optional<QJsonObject> map;
    if (value.isObject()) {
        map = value.toObject();
    } else if (value.isString()) {
        map = parseJsonObject(value.toString());
    }
    return map ? std::optional<ProjectContractSettings>(ProjectContractSettings::fromJson(*map)) : std::nullopt;
}

// Used for the local copy only; the backend row is given the JSON object itself.
QString encoded(const ProjectContractSettings &settings) {
    return QString::fromUtf8(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

// The new key wins whenever it has an entry, even an empty one. Otherwise the old key's text is
// answered at once, while the move to the new key runs detached.
std::optional<QString> LocalTextStore::readMoved(const QString &key, const QString &oldKey) const {
    if (auto text = read(key)) {
        return text;
    }
    auto old = read(oldKey);
    if (old) {
        async::detach(write(key, *old), QCoreApplication::instance(), lcProjects);
        async::detach(remove(oldKey), QCoreApplication::instance(), lcProjects);
    }
    return old;
}

LocalTextStore LocalTextStore::appSettings() {
    return LocalTextStore{[](const QString &key) { return readAppSetting(key); },
                          [](QString key, QString text) { return writeAppSetting(std::move(key), std::move(text)); },
                          [](QString key) { return removeAppSetting(std::move(key)); },
                          [](const QString &prefix) {
                              QStringList keys;
                              // The list is named and const so that it outlives the loop and
                              // iterating it does not detach a copy.
                              for (const auto list = appSettingKeys(); const QString &key : list) {
                                  if (key.startsWith(prefix)) {
                                      keys.append(key);
                                  }
                              }
                              keys.sort();
                              return keys;
                          }};
}

ContractSettingsStorage::ContractSettingsStorage(std::shared_ptr<ProjectDataRemote> remote, LocalTextStore store,
                                                 std::chrono::milliseconds limit)
    : m_remote(std::move(remote)), m_store(std::move(store)), m_limit(limit) { }

QString ContractSettingsStorage::localKey(const QString &projectId) {
    return QStringLiteral("pellorin.projectContractSettings.v1.") + projectId;
}

QString ContractSettingsStorage::pendingKey(const QString &projectId) { return pendingPrefix() + projectId; }

// "Pending" stands before ".v1.", so a scan for this prefix does not pick up the keys of the local
// copies.
QString ContractSettingsStorage::pendingPrefix() {
    return QStringLiteral("pellorin.projectContractSettingsPending.v1.");
}

QCoro::Task<int> ContractSettingsStorage::uploadPending() {
    const auto self = shared_from_this();
    int uploaded = 0;
    const QString prefix = pendingPrefix();
    // Marks are sent one after another, each upload with its own limit: three marks against a
    // silent backend can take about 15 seconds at the default 5.
    for (const QString &key : m_store.keysWithPrefix(prefix)) {
        // What follows the prefix is the project id: a key ending in ".v1.p7" gives "p7".
        const QString projectId = key.mid(prefix.size());
        const auto local = localCopy(projectId);
        // A mark whose copy is absent, blank or unparsable has nothing to send; it is removed and
        // not counted.
        if (!local) {
            co_await m_store.remove(key);
            continue;
        }
        const bool sent = co_await upload(projectId, *local);
        uploaded += sent ? 1 : 0;
    }
    co_return uploaded;
}

std::optional<ProjectContractSettings> ContractSettingsStorage::localCopy(const QString &projectId) const {
    try {
        const auto text = m_store.read(localKey(projectId));
        if (!text || text->trimmed().isEmpty()) {
            return std::nullopt;
        }
        const auto map = parseJsonObject(*text);
        return map ? std::optional<ProjectContractSettings>(ProjectContractSettings::fromJson(*map)) : std::nullopt;
    } catch (const std::exception &error) {
        qCDebug(lcContractSettings) << "local copy unreadable:" << error.what();
        return std::nullopt;
    }
}

// Answers false for a missing remote, a refusal or a timeout instead of throwing, so callers need
// only test the result.
QCoro::Task<bool> ContractSettingsStorage::upload(QString projectId, ProjectContractSettings settings) {
    const auto self = shared_from_this();
    if (!m_remote) {
        co_return false;
    }
    try {
        const QJsonObject row{{QStringLiteral("project_id"), projectId},
                              {QStringLiteral("settings_json"), settings.toJson()},
                              {QStringLiteral("updated_at"), formatUtcIso(QDateTime::currentDateTimeUtc())}};
        auto call = m_remote->upsert(contractSettingsTable, row, QStringLiteral("project_id"));
        co_await async::withTimeout(std::move(call), m_limit,
                                    QStringLiteral("Saving the contract settings timed out."));
        // The mark goes only after the row was accepted. If removing it throws, the answer is
        // false and the same row is sent again later, which the upsert on project_id allows.
        co_await m_store.remove(pendingKey(projectId));
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcContractSettings) << "contract settings not uploaded:" << error.what();
        co_return false;
    }
}

QCoro::Task<ProjectContractSettings> ContractSettingsStorage::load(QString projectId) {
    const auto self = shared_from_this();
    const auto local = localCopy(projectId);
    // Only the mark's presence counts; its text is not looked at.
    if (m_store.read(pendingKey(projectId))) {
        if (!local) {
            co_await m_store.remove(pendingKey(projectId)); // nothing left to send
        } else {
            const bool uploaded = co_await upload(projectId, *local);
            if (!uploaded) {
                // Returning before the server is read matters: its row lacks the unsent edit and
                // would be written over the local copy below.
                co_return *local;
            }
        }
    }
    std::optional<ProjectContractSettings> remote;
    if (m_remote) {
        try {
            ProjectRowsRead read;
            read.table = contractSettingsTable;
            read.columns = QStringLiteral("settings_json");
            read.filters = {eqFilter("project_id", projectId)};
            read.limit = 1;
            auto call = m_remote->select(read);
            const QJsonArray rows = co_await async::withTimeout(
                std::move(call), m_limit, QStringLiteral("Loading the contract settings timed out."));
            if (!rows.isEmpty()) {
                remote = settingsOfRow(rows.first().toObject());
            }
        } catch (const std::exception &error) {
            qCDebug(lcContractSettings) << "contract settings not read:" << error.what();
        }
    }
    // Empty after no backend, a failed read, no row, or a row without usable settings; each of
    // these falls through to the local copy.
    if (remote) {
        try {
            // A failed local write is only logged, because the server's settings are already in
            // hand.
            co_await m_store.write(localKey(projectId), encoded(*remote));
        } catch (const std::exception &error) {
            qCDebug(lcContractSettings) << "local copy not written:" << error.what();
        }
        co_return *remote;
    }
    co_return local.value_or(ProjectContractSettings{});
}

QCoro::Task<> ContractSettingsStorage::save(QString projectId, ProjectContractSettings settings) {
    const auto self = shared_from_this();
    // The copy is written before the mark. In the other order, a failed copy would leave a mark
    // that sends the older settings as if they were the new ones.
    co_await m_store.write(localKey(projectId), encoded(settings));
    co_await m_store.write(pendingKey(projectId), QStringLiteral("1"));
    // The result is not needed: after a failure the mark written above stays and brings the upload
    // back.
    co_await upload(projectId, settings);
}

} // namespace pellorin
