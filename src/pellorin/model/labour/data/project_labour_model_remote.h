#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace pellorin {

namespace backend {
class BackendClient;
}

// A live feed of a project's labour model changes; it stops when destroyed.
class LabourModelChangesFeed {
public:
    virtual ~LabourModelChangesFeed() = default;
};

// `project_labour_model`'s answer with its document left as text: "null" when none is stored.
struct LabourModelAnswerText {
    QByteArray modelText = QByteArrayLiteral("null");
    bool commercial = false;
};

// The backend calls of the labour model: its two procedures and the stream of its change row. The
// app's backend client implements it; tests use a fake. Values are bound by the client, never
// spliced into a query; time limits are the storage's.
class ProjectLabourModelRemote {
public:
    virtual ~ProjectLabourModelRemote() = default;

    // `project_labour_model`: {"model_json": object or null, "commercial": boolean}.
    virtual QCoro::Task<QJsonObject> read(QString projectId) = 0;
    // The same answer with the document as its JSON text, for the text reader. By default read()'s
    // answer with the document written back as compact text.
    virtual QCoro::Task<LabourModelAnswerText> readText(QString projectId);
    // `save_project_labour_model`: {"updated_at", "commercial"}.
    virtual QCoro::Task<QJsonObject> save(QString projectId, QJsonObject model) = 0;
    // The same call with the document as its stored text (a JSON object), for the storage, which
    // has just written it. By default the text is parsed and handed to save().
    virtual QCoro::Task<QJsonObject> saveText(QString projectId, QByteArray modelText);
    // Calls `onChange` once the stream is open, for every change of the project's model and after
    // every rejoin that may have missed one; `onError` when the channel fails.
    virtual std::unique_ptr<LabourModelChangesFeed> watch(QString projectId, std::function<void()> onChange,
                                                          std::function<void(const QString &)> onError) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientProjectLabourModelRemote : public ProjectLabourModelRemote {
public:
    explicit ClientProjectLabourModelRemote(backend::BackendClient &client) : m_client(client) { }

    QCoro::Task<QJsonObject> read(QString projectId) override;
    // The document comes through as the text the backend sent, never decoded by the client.
    QCoro::Task<LabourModelAnswerText> readText(QString projectId) override;
    QCoro::Task<QJsonObject> save(QString projectId, QJsonObject model) override;
    // The text goes into the call's body as it stands, never parsed or written again by the client.
    QCoro::Task<QJsonObject> saveText(QString projectId, QByteArray modelText) override;
    std::unique_ptr<LabourModelChangesFeed> watch(QString projectId, std::function<void()> onChange,
                                                  std::function<void(const QString &)> onError) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
