#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/commercial_document.h"
#include "shared/kit/file_contents_picker.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::commercial {

// Where the line dialogs keep their files: the breakdown attachments bucket, under the line's folder.
// The page's ports bind the app's storage; tests bind their own.
struct CommercialLineFileServices {
    // Stores one file and answers its path.
    std::function<QCoro::Task<QString>(QByteArray bytes, QString contentType, QString fileName, qint64 lineId,
                                       QString projectId)>
        upload;
    // Removes stored files (best effort callers log a failure and go on).
    std::function<QCoro::Task<>(QStringList paths)> remove;
    // Opens a stored file for the signed-in member in the system's viewer.
    std::function<QCoro::Task<>(QString path)> open;
    // Several files with one of the extensions, read; none when cancelled.
    std::function<QCoro::Task<QList<PickedFile>>(QWidget *parent, QString title, QStringList extensions)> pick;
    std::function<Instant()> now = [] { return Instant::now(); };
};

// One dialog run's files, so that storage and the line agree whatever the user does: files go to
// storage when picked, one after another; a pick that fails takes its stored files away again;
// closing stops a pick after the file in flight; and what this run stored but the result does not
// list is removed when the run ends. Files the line already listed are never removed here: the page
// removes those the result dropped once the statement holding the result is stored.
class CommercialLineFileSession : public QObject {
    Q_OBJECT

public:
    CommercialLineFileSession(CommercialLineFileServices services, QString projectId, qint64 lineId,
                              QObject *parent = nullptr);
    // Ending without `end()` keeps nothing of this run.
    ~CommercialLineFileSession() override;

    struct Outcome {
        QList<CommercialAttachment> added; // empty after a failure
        std::optional<QString> failure;    // the error's text
        bool stopped = false;              // the run ended meanwhile: nothing is to be recorded
    };
    // Stores the non-empty files in order, each with the content type `contentType` gives its name.
    QCoro::Task<Outcome> upload(QList<PickedFile> files, std::function<QString(const QString &)> contentType);
    bool isUploading() const { return m_uploading; }
    // The run is over: files it stored that are not among `keptPaths` are removed.
    void end(const QStringList &keptPaths);
    const CommercialLineFileServices &services() const { return m_services; }

Q_SIGNALS:
    void uploadingChanged(bool uploading);

private:
    void removeQuietly(QStringList paths) const;

    CommercialLineFileServices m_services;
    QString m_projectId;
    qint64 m_lineId;
    QStringList m_stored; // this run's uploads, in order
    bool m_uploading = false;
    bool m_ended = false;
};

// The stored files of `before` that `after` no longer lists: what the page removes once the result is
// stored.
QStringList droppedAttachmentPaths(const QList<CommercialAttachment> &before, const QList<CommercialAttachment> &after);
QStringList attachmentPaths(const QList<CommercialAttachment> &attachments);

// Removes stored files without waiting; a failure is logged, never shown (the file only stays).
void removeLineFilesQuietly(const CommercialLineFileServices &services, QStringList paths);

} // namespace pellorin::commercial
