#pragma once

#include "features/site/presentation/site_form_controls.h"
#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin::site {

// What the defects close-out reaches outside itself; `standard` binds the
// app's.
struct MobileDefectsWorkflowServices {
    // Stores the workflow document (a completed one completes the project in the
    // same step, or is refused with a ProjectCompletionException).
    std::function<QCoro::Task<>(QString projectId, QString json)> saveWorkflow;
    std::function<QCoro::Task<>(QString projectId, ProjectStatus status)> updateStatus;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    static MobileDefectsWorkflowServices standard(QWidget *context);
};

// "Defects review": the four stages, the scheduled date of a dated stage and
// the save, which hands the new state to chosen().
class MobileDefectsWorkflowSheet : public QWidget {
    Q_OBJECT

public:
    explicit MobileDefectsWorkflowSheet(
        DefectsWorkflowState state, std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); },
        QWidget *parent = nullptr);

    DefectsWorkflowStage stage() const { return m_stage; }
    std::optional<QDate> scheduledDate() const { return m_date; }
    QColor accent() const;
    void selectStage(DefectsWorkflowStage stage);
    // The date button's text; empty while no dated stage is chosen.
    QString dateText() const;
    bool completionNoteShown() const;
    PellorinButton *saveButton() const { return m_save; }
    QList<QPushButton *> stageChoices() const { return m_choices; }
    // The picker the date button opens (the app's unless a test puts another in).
    void setPicker(DateSelect::Picker picker) { m_picker = std::move(picker); }
    QCoro::Task<> pickDate();
    // The new state, or none while a dated stage has no date.
    std::optional<DefectsWorkflowState> result() const;
    void save();

Q_SIGNALS:
    void chosen(pellorin::DefectsWorkflowState state);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    DefectsWorkflowState m_original;
    DefectsWorkflowStage m_stage;
    std::optional<QDate> m_date;
    std::function<QDateTime()> m_now;
    DateSelect::Picker m_picker;
    QList<QPushButton *> m_choices;
    QPushButton *m_dateButton;
    QLabel *m_note;
    PellorinButton *m_save;
};

// Stores a chosen state: the document, then (completed) the project's status,
// then the reads again, then the message over `context`. A refused completion
// shows the backend's reason.
QCoro::Task<> saveMobileDefectsWorkflow(QWidget *context, MobileDefectsWorkflowServices services, Project project,
                                        DefectsWorkflowState state);

// Opens the sheet on the watched workflow and stores what it returns.
QCoro::Task<> showMobileDefectsWorkflowSheet(QWidget *context, Project project, DefectsWorkflowState state,
                                             std::optional<MobileDefectsWorkflowServices> services = std::nullopt);

inline constexpr auto defectsStageFailedMessage =
    "The defects stage could not be updated. Check the connection and try "
    "again.";
inline constexpr auto defectsCompletedMessage =
    "Defects completed. This project has been removed from the Defects panel.";

} // namespace pellorin::site
