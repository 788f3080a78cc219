/*
 * Reads, saves and watches a project's labour model through the backend client. Each read or save
 * runs one remote procedure and unpacks the JSON object in its answer. The text calls have two
 * forms: the base class converts through QJsonDocument around read() and save(), while the client
 * class hands the document's bytes through unconverted. Watching is separate: a feed owns one
 * realtime channel for its lifetime and passes on no data, so a listener has to read the model
 * again to learn what changed.
 */
#include "model/labour/data/project_labour_model_remote.h"

#include "backend/backend_client.h"
#include "backend/realtime.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

namespace pellorin {

namespace {

// One realtime channel per feed, so two feeds of one project never share (and later remove) one
// channel. The change row carries no document: each event is a bare signal.
class ChannelLabourModelFeed : public LabourModelChangesFeed {
public:
    ChannelLabourModelFeed(backend::BackendClient &client, const QString &projectId, std::function<void()> onChange,
                           std::function<void(const QString &)> onError)
        : m_client(&client) {
        m_channel = client.channel(QStringLiteral("labour-model:") + projectId + QLatin1Char(':') +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The handler is attached before subscribe(), so it is in place by the time a join is
        // reported.
        m_channel->onPostgresChanges(
            backend::PostgresChangeEvent::All, QStringLiteral("public"), QStringLiteral("project_labour_model_changes"),
            QStringLiteral("project_id=eq.") + projectId, [onChange](const backend::PostgresChange &) { onChange(); });
        // Every join counts: the first opens the stream, a rejoin may have missed changes.
        m_channel->subscribe([onChange, onError](backend::ChannelStatus status, const QString &message) {
            // A join calls onChange even when nothing changed, so the listener must tolerate extra
            // calls. A status that is neither a join nor one of the two failures is ignored.
            if (status == backend::ChannelStatus::Subscribed) {
                onChange();
            } else if (status == backend::ChannelStatus::ChannelError || status == backend::ChannelStatus::TimedOut) {
                onError(message);
            }
        });
    }
    ~ChannelLabourModelFeed() override {
        if (m_client && m_channel) {
            m_client->removeChannel(m_channel.data());
        }
    }

private:
    // Both pointers turn null when their object is destroyed, so a feed that outlives the client
    // or the channel removes nothing in its destructor.
    QPointer<backend::BackendClient> m_client;
    QPointer<backend::RealtimeChannel> m_channel;
};

} // namespace

// The id is taken by value because the coroutine may still need it after the caller's own string
// is gone.
QCoro::Task<QJsonObject> ClientProjectLabourModelRemote::read(QString projectId) {
    const backend::RestQuery query =
        m_client.rpc(QStringLiteral("project_labour_model"), QJsonObject{{QStringLiteral("p_project_id"), projectId}});
    const backend::RestResponse response = co_await query.execute();
    // An answer that is not a JSON object comes back as an empty one, not as an error.
    co_return response.data.toObject();
}

QCoro::Task<LabourModelAnswerText> ProjectLabourModelRemote::readText(QString projectId) {
    const QJsonObject answer = co_await read(projectId);
    LabourModelAnswerText text;
    text.commercial = answer.value(QStringLiteral("commercial")).toBool(false);
    const QJsonValue model = answer.value(QStringLiteral("model_json"));
    // Anything but an object, a missing key included, leaves the text at its default "null".
    if (model.isObject()) {
        text.modelText = QJsonDocument(model.toObject()).toJson(QJsonDocument::Compact);
    }
    co_return text;
}

QCoro::Task<LabourModelAnswerText> ClientProjectLabourModelRemote::readText(QString projectId) {
    backend::RestQuery query =
        m_client.rpc(QStringLiteral("project_labour_model"), QJsonObject{{QStringLiteral("p_project_id"), projectId}});
    query.rawColumns({QStringLiteral("model_json")});
    const backend::RestResponse response = co_await query.execute();
    LabourModelAnswerText text;
    text.commercial = response.data.toObject().value(QStringLiteral("commercial")).toBool(false);
    // The document is taken from the raw row and the flag from the decoded data. Without a row, or
    // without the column in it, the text stays "null".
    if (!response.rawRows.isEmpty()) {
        text.modelText = response.rawRows.first().value(QStringLiteral("model_json"), text.modelText);
    }
    co_return text;
}

QCoro::Task<QJsonObject> ClientProjectLabourModelRemote::save(QString projectId, QJsonObject model) {
    const backend::RestQuery query =
        m_client.rpc(QStringLiteral("save_project_labour_model"),
                     QJsonObject{{QStringLiteral("p_project_id"), projectId}, {QStringLiteral("p_model_json"), model}});
    const backend::RestResponse response = co_await query.execute();
    co_return response.data.toObject();
}

QCoro::Task<QJsonObject> ProjectLabourModelRemote::saveText(QString projectId, QByteArray modelText) {
    // The text must hold a JSON object: an array, or text that fails to parse, would reach save()
    // as an empty object.
    co_return co_await save(std::move(projectId), QJsonDocument::fromJson(modelText).object());
}

QCoro::Task<QJsonObject> ClientProjectLabourModelRemote::saveText(QString projectId, QByteArray modelText) {
    backend::RestQuery query = m_client.rpc(QStringLiteral("save_project_labour_model"),
                                            QJsonObject{{QStringLiteral("p_project_id"), projectId}});
    // The document is left out of the JSON arguments above because it joins the call here as
    // bytes.
    query.rawArgument(QStringLiteral("p_model_json"), std::move(modelText));
    const backend::RestResponse response = co_await query.execute();
    co_return response.data.toObject();
}

std::unique_ptr<LabourModelChangesFeed>
ClientProjectLabourModelRemote::watch(QString projectId, std::function<void()> onChange,
                                      std::function<void(const QString &)> onError) {
    return std::make_unique<ChannelLabourModelFeed>(m_client, projectId, std::move(onChange), std::move(onError));
}

} // namespace pellorin
