/*
 * Stores and removes the files attached to a commercial line and keeps track of what one dialog
 * run has stored. A session's upload() sends the picked files one at a time and notes each path in
 * m_stored, and end() or the destructor removes the noted paths that the result does not keep. An
 * upload can outlive the session across a co_await, so it works from copies and looks at the
 * session again after each wait. Removal runs detached, and its failures end in the log.
 */
#include "features/commercial/presentation/commercial_line_files.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_logging.h"

#include <QCoreApplication>
#include <QPointer>

namespace pellorin::commercial {

namespace line_files {
namespace {

// Both parameters are taken by value because the coroutine runs detached: its frame must own the
// callback and the paths after the caller has returned. The paths are passed on as a copy, so
// their count is still there for the warning.
QCoro::Task<> removeFiles(std::function<QCoro::Task<>(QStringList)> remove, QStringList paths) {
    try {
        co_await remove(paths);
    } catch (const std::exception &error) {
        qCWarning(lcCommercial) << "Removing" << paths.size() << "unused line file(s) failed:" << failureMessage(error);
    }
}

} // namespace
} // namespace line_files

QStringList attachmentPaths(const QList<CommercialAttachment> &attachments) {
    QStringList paths;
    for (const CommercialAttachment &attachment : attachments) {
        paths.append(attachment.storagePath);
    }
    return paths;
}

// Blank paths are skipped and a repeated path is listed once, so with a, b, b and an empty path
// before and only a after, the answer is just b.
QStringList droppedAttachmentPaths(const QList<CommercialAttachment> &before,
                                   const QList<CommercialAttachment> &after) {
    const QStringList kept = attachmentPaths(after);
    QStringList dropped;
    for (const CommercialAttachment &attachment : before) {
        const QString &path = attachment.storagePath;
        if (!path.trimmed().isEmpty() && !kept.contains(path) && !dropped.contains(path)) {
            dropped.append(path);
        }
    }
    return dropped;
}

void removeLineFilesQuietly(const CommercialLineFileServices &services, QStringList paths) {
    // Comparing with QString() matches null and empty strings alike, so entries without a path do
    // not reach the remove callback.
    paths.removeAll(QString());
    if (paths.isEmpty() || !services.remove) {
        return;
    }
    // The application object is the context rather than a dialog or session, since this is also
    // called while a session is being destroyed.
    async::detach(line_files::removeFiles(services.remove, std::move(paths)), QCoreApplication::instance(),
                  lcCommercial);
}

CommercialLineFileSession::CommercialLineFileSession(CommercialLineFileServices services, QString projectId,
                                                     qint64 lineId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_projectId(std::move(projectId)), m_lineId(lineId) { }

// Does nothing when end() has already run, because m_ended is then set.
CommercialLineFileSession::~CommercialLineFileSession() { end({}); }

void CommercialLineFileSession::removeQuietly(QStringList paths) const {
    removeLineFilesQuietly(m_services, std::move(paths));
}

void CommercialLineFileSession::end(const QStringList &keptPaths) {
    if (m_ended) {
        return;
    }
    // Set before anything is removed, so an upload still waiting sees it on resuming and disposes
    // of its file in flight, which is not yet in m_stored.
    m_ended = true;
    QStringList unused;
    for (const QString &path : std::as_const(m_stored)) {
        if (!keptPaths.contains(path)) {
            unused.append(path);
        }
    }
    m_stored.clear();
    removeQuietly(unused);
}

QCoro::Task<CommercialLineFileSession::Outcome>
CommercialLineFileSession::upload(QList<PickedFile> files, std::function<QString(const QString &)> contentType) {
    Outcome outcome;
    // A second upload during a running one, or a missing upload callback, gives an empty outcome
    // with neither failure nor stopped set; only an ended run reports stopped.
    if (m_uploading || m_ended || !m_services.upload) {
        outcome.stopped = m_ended;
        co_return outcome;
    }
    // The session may be destroyed during the co_await below, so what the loop needs is copied
    // into the coroutine's frame and members are touched only after `self` has been checked.
    const QPointer<CommercialLineFileSession> self(this);
    const CommercialLineFileServices services = m_services;
    const QString projectId = m_projectId;
    const qint64 lineId = m_lineId;
    m_uploading = true;
    Q_EMIT uploadingChanged(true);
    QStringList stored; // this pick's
    for (const PickedFile &file : files) {
        if (file.bytes.isEmpty()) {
            continue;
        }
        const QString type = contentType(file.name);
        QString path;
        try {
            path = co_await services.upload(file.bytes, type, file.name, lineId, projectId);
        } catch (const std::exception &error) {
            outcome.failure = failureMessage(error);
        }
        if (!self || self->m_ended) {
            // Nobody will record this pick: what it stored goes, and the rest is not sent.
            if (!path.isEmpty()) {
                stored.append(path);
            }
            // Calls the free function with the copied services, as the session's own
            // removeQuietly() cannot be used once the session is gone.
            removeLineFilesQuietly(services, stored);
            if (self) {
                self->m_stored.removeIf([&stored](const QString &p) { return stored.contains(p); });
                self->m_uploading = false;
                Q_EMIT self->uploadingChanged(false);
            }
            outcome.added.clear();
            outcome.stopped = true;
            co_return outcome;
        }
        if (outcome.failure) {
            break;
        }
        stored.append(path);
        m_stored.append(path);
        CommercialAttachment attachment;
        attachment.fileName = file.name;
        attachment.storagePath = path;
        attachment.contentType = type;
        attachment.uploadedAt = services.now().toIsoUtc();
        outcome.added.append(attachment);
    }
    // If the second of three files fails, the first is removed, the third is not sent and `added`
    // comes back empty.
    if (outcome.failure) {
        // A failed pick lists nothing, so nothing it stored may stay.
        m_stored.removeIf([&stored](const QString &p) { return stored.contains(p); });
        removeQuietly(stored);
        outcome.added.clear();
    }
    m_uploading = false;
    Q_EMIT uploadingChanged(false);
    co_return outcome;
}

} // namespace pellorin::commercial
