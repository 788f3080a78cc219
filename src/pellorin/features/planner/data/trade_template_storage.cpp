/*
 * Keeps the trade template in two places: a local app setting and a remote row in app_settings.
 * Loading reads both, picks one by the time stamp inside the document and writes the choice back
 * to the local setting. Saving writes locally first and then uploads if a user is signed in. A
 * failed remote read counts as no remote copy and a failed upload is only logged, whereas a failed
 * local write during a save reaches the caller.
 */
#include "features/planner/data/trade_template_storage.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/canonical_json.h"
#include "core/values/instant.h"
#include "core/values/tolerant_json.h"
#include "model/programme/data/programme_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin::planner {

namespace {

const QString tradeTemplateBaseKey = QStringLiteral("pellorin.standardTradeTemplate.v1");
const QString tradeTemplateName = QStringLiteral("standard_trade_template");

// Gives nothing when the text is not a JSON object or its updatedAt is missing or not a string.
std::optional<Instant> tradeTemplateTime(const QString &json) {
    const QJsonValue updatedAt = parseJsonObject(json).value_or(QJsonObject()).value(QStringLiteral("updatedAt"));
    if (!updatedAt.isString()) {
        return std::nullopt;
    }
    return Instant::parse(updatedAt.toString());
}

// Text of nothing but whitespace counts as no template.
bool blankTemplate(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// The document without its own time stamp, for telling a real change from a re-save.
std::optional<QJsonObject> tradeTemplateContent(const std::optional<QString> &json) {
    if (!json) {
        return std::nullopt;
    }
    std::optional<QJsonObject> content = parseJsonObject(*json);
    if (!content) {
        return std::nullopt;
    }
    // Only the top-level stamp goes; an updatedAt nested deeper still counts as content.
    content->remove(QStringLiteral("updatedAt"));
    return content;
}

// The row's updated_at is the moment of upload. Loading selects only the value column, so the
// updatedAt inside the document decides which copy is newer.
QJsonObject templateRow(const QString &id, const QJsonObject &value) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("updated_at"), Instant::now().toIsoUtc()}};
}

} // namespace

namespace detail {

// When both copies are blank the local one comes back as it is, so callers still have to test the
// result for blankness.
std::optional<QString> newestTradeTemplate(const std::optional<QString> &remote, const std::optional<QString> &local) {
    if (blankTemplate(remote)) {
        return local;
    }
    if (blankTemplate(local)) {
        return remote;
    }
    const auto remoteTime = tradeTemplateTime(*remote);
    const auto localTime = tradeTemplateTime(*local);
    // The local copy wins only if it is strictly newer: local 10:05 against remote 10:00 gives
    // local, while equal times or a missing stamp on either side give remote.
    if (remoteTime && localTime && *localTime > *remoteTime) {
        return local;
    }
    return remote;
}

} // namespace detail

// The workspace decides first, then the signed-in user, then the bare key. Workspace "w1" gives
// "pellorin.standardTradeTemplate.v1.workspace.w1", and " w1 " gives the same key because the id
// is trimmed.
QString TradeTemplateStorage::localKey(const QString &workspaceId) const {
    if (!workspaceId.trimmed().isEmpty()) {
        return tradeTemplateBaseKey + QStringLiteral(".workspace.") + workspaceId.trimmed();
    }
    if (const auto user = m_remote->signedInUserId(); user && !user->trimmed().isEmpty()) {
        return tradeTemplateBaseKey + QStringLiteral(".user.") + *user;
    }
    return tradeTemplateBaseKey;
}

// Workspace "w1" gives "workspace:w1:standard_trade_template". With no workspace and no user the
// user part is empty, but that id is never sent, because reading and uploading both stop when
// nobody is signed in.
QString TradeTemplateStorage::remoteId(const QString &workspaceId) const {
    if (!workspaceId.trimmed().isEmpty()) {
        return QStringLiteral("workspace:") + workspaceId.trimmed() + QLatin1Char(':') + tradeTemplateName;
    }
    return QStringLiteral("user:") + m_remote->signedInUserId().value_or(QString()) + QLatin1Char(':') +
           tradeTemplateName;
}

QCoro::Task<std::optional<QString>> TradeTemplateStorage::loadRemote(QString workspaceId) const {
    const auto user = m_remote->signedInUserId();
    if (!user || user->trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const auto remote = m_remote;
    ProgrammeRowRead read = ProgrammeRowRead::of(QStringLiteral("app_settings"), QStringLiteral("value"),
                                                 QStringLiteral("id"), QStringList(remoteId(workspaceId)));
    read.limit = 1;
    try {
        const QJsonArray rows = co_await async::withTimeout(
            remote->select(read), m_readLimit, QStringLiteral("The trade template took too long to load."));
        if (rows.isEmpty()) {
            co_return std::nullopt;
        }
        const QJsonValue value = rows.at(0).toObject().value(QStringLiteral("value"));
        // The column may hold the document as an object or as a string of text; both come back as
        // text, and any other kind counts as no template.
        if (value.isObject()) {
            co_return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        }
        if (value.isString()) {
            co_return value.toString();
        }
        co_return std::nullopt;
    } catch (...) {
        // A timeout or a failed request looks the same as a missing row, so the load goes on with
        // the local copy.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> TradeTemplateStorage::loadTradeTemplateJson(QString workspaceId) const {
    const QString key = localKey(workspaceId);
    // Both keys are worked out before the remote read suspends, so a change of user during the
    // wait cannot redirect them.
    const QString userKey = localKey(QString());
    const std::optional<QString> local = readAppSetting(key);
    const std::optional<QString> remote = co_await loadRemote(workspaceId);
    const std::optional<QString> chosen = detail::newestTradeTemplate(remote, local);
    if (!blankTemplate(chosen)) {
        try {
            co_await writeAppSetting(key, *chosen);
        } catch (...) {
            // The copy is still good to use; the next load writes it again.
            qCWarning(lcProgramme) << "Storing the trade template copy failed:"
                                   << failureMessage(std::current_exception());
        }
        co_return chosen;
    }
    // A workspace without a template gets none, rather than one kept for the user or under the
    // bare key.
    if (!workspaceId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    if (auto older = readAppSetting(userKey)) {
        co_return older;
    }
    // The bare key is where localKey puts a template saved with no workspace and nobody signed in,
    // so a user who signs in later still finds it.
    co_return readAppSetting(tradeTemplateBaseKey);
}

QCoro::Task<bool> TradeTemplateStorage::saveTradeTemplateJson(QString json, QString workspaceId) const {
    const QString key = localKey(workspaceId);
    const auto stored = tradeTemplateContent(readAppSetting(key));
    const auto content = tradeTemplateContent(json);
    // Documents that differ only in updatedAt cause no write and no upload. If either side is not
    // a JSON object the comparison is skipped and the text is saved.
    if (stored && content && jsonEquals(QJsonValue(*stored), QJsonValue(*content))) {
        co_return false;
    }
    // The remote and the row id are taken before the first suspension, so the steps after it no
    // longer read this object's members.
    const auto remote = m_remote;
    const QString id = remoteId(workspaceId);
    co_await writeAppSetting(key, json);
    const auto user = remote->signedInUserId();
    const std::optional<QJsonObject> document = parseJsonObject(json);
    // Text that is not a JSON object stays local, since the row's value has to be an object.
    if (!user || user->trimmed().isEmpty() || !document) {
        co_return true;
    }
    try {
        co_await remote->upsert(QStringLiteral("app_settings"), templateRow(id, *document), QStringLiteral("id"));
    } catch (...) {
        // The next change brings the remote copy up to date.
        qCWarning(lcProgramme) << "Uploading the trade template failed:" << failureMessage(std::current_exception());
    }
    // True means the local copy was written, whether or not the upload succeeded.
    co_return true;
}

} // namespace pellorin::planner
