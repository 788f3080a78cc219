#pragma once

#include "model/projects/domain/project_status.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QLabel;

namespace pellorin {
class ProjectsRepository;
} // namespace pellorin

namespace pellorin::projects {

class ProjectCompletionSignoffHistory;

// "Update Status": moves one project to a status, or completes it on a verbal client sign-off, and
// shows the sign-offs already recorded. A change closes the sheet and marks the project and the
// register stale; a failure stays on the sheet as "Project status could not be updated. …".
class ProjectStatusSheet : public DialogFrame {
    Q_OBJECT

public:
    // Opens the verbal sign-off dialog; true when the project was completed.
    using VerbalDialog = std::function<QCoro::Task<bool>(QWidget *context, QString projectId)>;

    ProjectStatusSheet(ProjectStatus current, QString projectId, QWidget *parent = nullptr);
    ProjectStatusSheet(ProjectStatus current, QString projectId, VerbalDialog verbalDialog, QWidget *parent = nullptr);

    QCoro::Task<> choose(ProjectStatus status);
    QCoro::Task<> recordVerbalSignoff();

    bool isBusy() const { return m_busy; }
    QString errorText() const;
    QPushButton *statusButton(ProjectStatus status) const { return m_buttons.value(int(status)); }
    QPushButton *verbalButton() const { return m_verbal; } // null for a completed project
    ProjectCompletionSignoffHistory *history() const { return m_history; }

private:
    void setBusy(bool busy);

    ProjectStatus m_current;
    QString m_projectId;
    VerbalDialog m_verbalDialog;
    bool m_busy = false;
    QLabel *m_error;
    QPushButton *m_verbal = nullptr;
    ProjectCompletionSignoffHistory *m_history;
    QHash<int, QPushButton *> m_buttons;
};

// Opens the sheet over `context` and completes when it closes.
QCoro::Task<> showStatusSelectorSheet(QWidget *context, ProjectStatus current, QString projectId);

} // namespace pellorin::projects
