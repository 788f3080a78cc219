#pragma once

#include "core/values/instant.h"
#include "model/labour/data/labour_cvr_sync_storage.h"
#include "model/labour/data/project_labour_model_remote.h"
#include "model/labour/domain/project_labour_model.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// Where a loaded labour model came from. Only a model read from the server, or the local copy or
// blank model of a project with no stored model, may be saved over the stored document: the other
// two stand in for a document the editor could not read.
enum class LabourModelSource {
    Server,           // the stored document
    NoStoredModel,    // no document stored yet: the local copy, else the blank model
    LocalCopy,        // the server could not be read: the local copy
    Blank,            // the server could not be read and there is no usable local copy
    UnreadableStored, // a document is stored but fails to read: the local copy, else the blank model
};

struct LoadedProjectLabourModel {
    ProjectLabourModel model;
    LabourModelSource source = LabourModelSource::Blank;
    // Whether the reader may see the commercial figures; false unless the server said so.
    bool commercial = false;

    // The editor treats these as a failed load and never saves over the stored document.
    bool isFallbackAfterFailure() const {
        return source == LabourModelSource::Blank || source == LabourModelSource::LocalCopy ||
               source == LabourModelSource::UnreadableStored;
    }
};

// What a save stored: the server's time of the save and whether the saver has commercial access
// (without it the server kept the stored figures, and the CVR lines were not touched).
struct SavedProjectLabourModel {
    std::optional<Instant> updatedAt;
    bool commercial = false;
};

// The device's copy of a project's labour model, kept per signed-in user. Reads are immediate;
// writes complete when stored and throw when they cannot be.
struct LabourModelCopyStore {
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<QCoro::Task<>(QString key, QString text)> write;
    static LabourModelCopyStore appSettings();
};

struct ProjectLabourModelStorageLimits {
    std::chrono::milliseconds read{std::chrono::seconds(4)};
    std::chrono::milliseconds save{std::chrono::seconds(4)};
};

// A project's labour model: one document on the server, moved only through its two procedures, with
// a copy of the last good document on the device so that the model opens without a connection.
//
// Members without commercial access read the document without its rates, actual entries and
// forecast overrides, and their saves keep the stored ones. The local copy carries the id of the
// user it was written for: a copy written under another user reads as absent, so one user's figures
// never reach another on a shared computer.
//
// Keep it in a shared_ptr: calls keep the storage alive until they end.
class ProjectLabourModelStorage : public std::enable_shared_from_this<ProjectLabourModelStorage> {
public:
    using Limits = ProjectLabourModelStorageLimits;

    // Without a remote, loads read the local copy and saves fail. `userId` is the signed-in user
    // whose copies are read and written. A stored model tells the model's readers (`changes`, by
    // project id) once its local copy is written.
    ProjectLabourModelStorage(std::shared_ptr<ProjectLabourModelRemote> remote, std::optional<QString> userId,
                              LabourCvrSync cvrSync, LabourModelCopyStore copies = LabourModelCopyStore::appSettings(),
                              Limits limits = {}, state::ChangeNotifier changes = {});

    static QString localKey(const QString &projectId);

    // Sets the model's time, stores it (4 s), then the local copy, then the CVR lines when the saver
    // has commercial access. Raises the first failure: when the store fails, neither the copy nor
    // the CVR lines are touched; when the copy fails, the CVR lines are not touched; a CVR failure
    // comes after the model was stored.
    QCoro::Task<SavedProjectLabourModel> saveProjectLabourModel(ProjectLabourModel model);

    // The stored model, else the local copy, else the blank model; never fails. A reader without
    // commercial access receives the model without costings, entries or overrides.
    QCoro::Task<ProjectLabourModel> loadProjectLabourModel(QString projectId);
    // The same, saying where the model came from, for the editor.
    QCoro::Task<LoadedProjectLabourModel> loadProjectLabourModelForEditing(QString projectId);
    // The local copy alone, only when it is the signed-in user's and names this project.
    std::optional<ProjectLabourModel> readCachedProjectLabourModel(const QString &projectId) const;

    // A bare signal when the stream opens, for every change of the project's model and after every
    // rejoin.
    std::unique_ptr<LabourModelChangesFeed> watchProjectLabourModel(QString projectId, std::function<void()> onChange,
                                                                    std::function<void(const QString &)> onError);

private:
    // The local copy's model whatever project it names; none when absent, another user's or
    // unreadable.
    std::optional<ProjectLabourModel> readCopy(const QString &projectId) const;
    QCoro::Task<> writeCopy(QString projectId, QByteArray documentText);

    std::shared_ptr<ProjectLabourModelRemote> m_remote;
    std::optional<QString> m_userId;
    LabourCvrSync m_cvrSync;
    LabourModelCopyStore m_copies;
    Limits m_limits;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
