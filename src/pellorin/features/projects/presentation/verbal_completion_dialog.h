#pragma once

#include "model/projects/domain/completion_signoff.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pellorin {
class ProjectsRepository;
} // namespace pellorin

namespace pellorin::projects {

// "Pellorin · Verbal client sign-off": records who approved the outstanding snags, what they said and
// the user's confirmation, then completes the project. One request id is made when the dialog opens
// and every attempt from it sends that id, so a retry after a lost answer cannot complete twice.
// Closes accepted once the project is completed; while a save runs it cannot be closed.
class VerbalCompletionDialog : public DialogFrame {
    Q_OBJECT

public:
    VerbalCompletionDialog(QString projectId, std::shared_ptr<ProjectsRepository> repository,
                           QWidget *parent = nullptr);

    // The save behind the main button: nothing without the confirmation or with an invalid field.
    QCoro::Task<> save();

    QString requestId() const { return m_requestId; }
    bool isSaving() const { return m_saving; }
    QString errorText() const;
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *commentField() const { return m_comment; }
    QCheckBox *confirmBox() const { return m_confirm; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *commentError() const { return m_commentError; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool validate();
    void setSaving(bool saving);
    void setError(const QString &text);

    QString m_projectId;
    std::shared_ptr<ProjectsRepository> m_repository;
    QString m_requestId;
    bool m_saving = false;
    QLineEdit *m_name;
    QPlainTextEdit *m_comment;
    QCheckBox *m_confirm;
    QLabel *m_nameError;
    QLabel *m_commentError;
    QLabel *m_error;
    PellorinButton *m_cancel;
    PellorinButton *m_save;
};

// Opens the dialog over `context` with the projects repository of its provider scope; true when the
// project was completed, false when the dialog was cancelled or closed.
QCoro::Task<bool> showVerbalCompletionDialog(QWidget *context, QString projectId);

// A project's recorded verbal sign-offs, newest first, read through the sign-off provider: nothing
// while loading or when there are none, a line when the read failed.
class ProjectCompletionSignoffHistory : public QWidget {
    Q_OBJECT

public:
    explicit ProjectCompletionSignoffHistory(QString projectId, QWidget *parent = nullptr);
    // What the panel shows, block by block ("" while it shows nothing).
    QStringList shownBlocks() const { return m_blocks; }

private:
    void showRows(const QList<CompletionSignoff> &rows);
    void showFailure();
    void clear();

    QString m_projectId;
    QStringList m_blocks;
};

} // namespace pellorin::projects
