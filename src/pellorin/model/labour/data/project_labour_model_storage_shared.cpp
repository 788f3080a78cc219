#include "model/labour/data/project_labour_model_storage_shared.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "model/labour/data/labour_logging.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtConcurrent/QtConcurrentRun>

namespace pellorin {

namespace {

const QString copyUserKey = QStringLiteral("user");
const QString copyModelKey = QStringLiteral("model");

// The copy's text: the user it was written for and the stored document as it stands, its keys in
// the document's order.
QByteArray labourCopyText(const std::optional<QString> &userId, const QByteArray &documentText) {
    QByteArray user = QByteArrayLiteral("null");
    if (userId) {
        // ["<id>"] less its brackets: the id as JSON text, escaped by the writer.
        const QByteArray list = QJsonDocument(QJsonArray{QJsonValue(*userId)}).toJson(QJsonDocument::Compact);
        user = list.mid(1, list.size() - 2);
    }
    return QByteArrayLiteral("{\"user\":") + user + QByteArrayLiteral(",\"model\":") + documentText +
           QByteArrayLiteral("}");
}

// Whether a document's JSON text is an object: only one is a stored model.
bool labourTextIsObject(const QByteArray &text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return c == '{';
        }
    }
    return false;
}

// Whether writing the model's text takes long enough to be worth a worker: past a few thousand
// weeks and entries (a few milliseconds).
bool labourModelIsLarge(const ProjectLabourModel &model) {
    constexpr qsizetype largeRecords = 2000;
    qsizetype records =
        model.actualEntries.size() + model.archivedActualEntries.size() + model.forecastOverrides.size();
    for (const LabourRolePlan &role : model.roles) {
        records += role.weeks.size();
        for (const LabourWeekMap &plan : role.commercialWeeks) {
            records += plan.size();
        }
        for (const LabourWeekMap &plan : role.commercialExtensionWeeks) {
            records += plan.size();
        }
    }
    return records > largeRecords;
}

// The stored model read from its text, and the text its local copy takes; or the message of a
// document of the wrong shape (exceptions do not cross the worker as themselves).
struct LabourDecoded {
    ProjectLabourModel model;
    QByteArray text;
    std::optional<QString> formatError;
};

LabourDecoded labourDecoded(const QByteArray &modelText) {
    LabourDecoded decoded;
    try {
        decoded.model = ProjectLabourModel::fromJsonText(modelText);
        decoded.text = decoded.model.toJsonText();
    } catch (const LabourModelFormatError &error) {
        decoded.formatError = error.message();
    }
    return decoded;
}

} // namespace

LabourModelCopyStore LabourModelCopyStore::appSettings() {
    return {[](const QString &key) { return readAppSetting(key); },
            [](QString key, QString text) { return writeAppSetting(std::move(key), std::move(text)); }};
}

ProjectLabourModelStorage::ProjectLabourModelStorage(std::shared_ptr<ProjectLabourModelRemote> remote,
                                                     std::optional<QString> userId, LabourCvrSync cvrSync,
                                                     LabourModelCopyStore copies, Limits limits,
                                                     state::ChangeNotifier changes)
    : m_remote(std::move(remote)), m_userId(std::move(userId)), m_cvrSync(std::move(cvrSync)),
      m_copies(std::move(copies)), m_limits(limits), m_changes(std::move(changes)) { }

QString ProjectLabourModelStorage::localKey(const QString &projectId) {
    return QStringLiteral("pellorin.projectLabourModel.v1.") + projectId;
}

QCoro::Task<SavedProjectLabourModel> ProjectLabourModelStorage::saveProjectLabourModel(ProjectLabourModel model) {
    const auto self = shared_from_this();
    if (!m_remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    model.updatedAt = Instant::now();
    // A large model takes a while to write out, so that happens off the caller's thread (a small one
    // is written at once: the hop would cost more). The text goes to the server as it stands, never
    // parsed back into objects here.
    QByteArray text;
    if (labourModelIsLarge(model)) {
        QFuture<QByteArray> writing = QtConcurrent::run([model] { return model.toJsonText(); });
        text = co_await writing;
    } else {
        text = model.toJsonText();
    }
    const QJsonObject answer = co_await async::withTimeout(m_remote->saveText(model.projectId, text), m_limits.save,
                                                           QStringLiteral("Saving the labour model took too long."));
    co_await writeCopy(model.projectId, text);
    m_changes.notifyChanged(model.projectId);
    SavedProjectLabourModel saved;
    saved.updatedAt = Instant::parse(answer.value(QStringLiteral("updated_at")).toString());
    saved.commercial = answer.value(QStringLiteral("commercial")).toBool(false);
    // The CVR lines live in the commercial document, which only commercial members may use; the
    // next save by one of them brings the lines up to date.
    if (saved.commercial) {
        co_await m_cvrSync.syncSavedLabourCvrs(model);
    }
    co_return saved;
}

QCoro::Task<ProjectLabourModel> ProjectLabourModelStorage::loadProjectLabourModel(QString projectId) {
    const LoadedProjectLabourModel loaded = co_await loadProjectLabourModelForEditing(projectId);
    co_return loaded.model;
}

QCoro::Task<LoadedProjectLabourModel> ProjectLabourModelStorage::loadProjectLabourModelForEditing(QString projectId) {
    const auto self = shared_from_this();
    LoadedProjectLabourModel loaded;
    bool serverRead = false;
    bool unreadable = false;
    try {
        if (!m_remote) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        const LabourModelAnswerText answer = co_await async::withTimeout(
            m_remote->readText(projectId), m_limits.read, QStringLiteral("Loading the labour model took too long."));
        loaded.commercial = answer.commercial;
        if (!labourTextIsObject(answer.modelText)) {
            serverRead = true;
        } else {
            // A large model takes a while to read and write out, so both happen off the caller's thread.
            QFuture<LabourDecoded> decoding = QtConcurrent::run(labourDecoded, answer.modelText);
            const LabourDecoded decoded = co_await decoding;
            if (decoded.formatError) {
                unreadable = true;
                qCWarning(lcLabour) << "stored labour model of" << projectId
                                    << "is unreadable:" << *decoded.formatError;
            } else {
                co_await writeCopy(projectId, decoded.text);
                loaded.model = decoded.model;
                loaded.source = LabourModelSource::Server;
                co_return loaded;
            }
        }
    } catch (const std::exception &error) {
        qCInfo(lcLabour) << "labour model read from its local copy:" << failureMessage(error);
    }
    const std::optional<ProjectLabourModel> copy = readCopy(projectId);
    loaded.model = copy ? *copy : ProjectLabourModel::blank(projectId);
    if (unreadable) {
        loaded.source = LabourModelSource::UnreadableStored;
    } else if (serverRead) {
        loaded.source = LabourModelSource::NoStoredModel;
    } else {
        loaded.source = copy ? LabourModelSource::LocalCopy : LabourModelSource::Blank;
    }
    co_return loaded;
}

std::optional<ProjectLabourModel>
ProjectLabourModelStorage::readCachedProjectLabourModel(const QString &projectId) const {
    std::optional<ProjectLabourModel> copy = readCopy(projectId);
    if (!copy || copy->projectId != projectId) {
        return std::nullopt;
    }
    return copy;
}

std::unique_ptr<LabourModelChangesFeed>
ProjectLabourModelStorage::watchProjectLabourModel(QString projectId, std::function<void()> onChange,
                                                   std::function<void(const QString &)> onError) {
    if (!m_remote) {
        onError(QString::fromUtf8(noBackendMessage));
        return nullptr;
    }
    return m_remote->watch(projectId, std::move(onChange), std::move(onError));
}

std::optional<ProjectLabourModel> ProjectLabourModelStorage::readCopy(const QString &projectId) const {
    const QString text = m_copies.read(localKey(projectId)).value_or(QString());
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject copy = document.object();
    const QJsonValue user = copy.value(copyUserKey);
    const bool sameUser = m_userId ? user.isString() && user.toString() == *m_userId : user.isNull();
    const QJsonValue model = copy.value(copyModelKey);
    if (!sameUser || !model.isObject()) {
        return std::nullopt;
    }
    try {
        return ProjectLabourModel::fromJson(model.toObject());
    } catch (const std::exception &error) {
        qCInfo(lcLabour) << "local labour model copy is unreadable:" << failureMessage(error);
        return std::nullopt;
    }
}

QCoro::Task<> ProjectLabourModelStorage::writeCopy(QString projectId, QByteArray documentText) {
    const QByteArray text = labourCopyText(m_userId, documentText);
    co_await m_copies.write(localKey(projectId), QString::fromUtf8(text));
}

} // namespace pellorin
