#pragma once

#include "model/records/domain/tender_workflow.h"

#include <QCoroTask>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace pellorin {
class DialogFrame;
class PellorinButton;
class PreconstructionWorkflowRow;
} // namespace pellorin

namespace pellorin::design {

// The status control of one tender workflow step: the stored status in bold ("Set status" while
// none is stored) and a menu to mark it completed, not applicable or open again, each confirmed in
// a dialog with an optional note. It follows the tender's workflow map; a save refreshes every
// control of that tender.
class WorkflowStepStatusButton : public QToolButton {
    Q_OBJECT

public:
    WorkflowStepStatusButton(QString tenderId, QString step, QString stepLabel, bool hideStatusText = false,
                             QWidget *parent = nullptr);

    // What the button shows: "Set status", or the stored status's text.
    QString statusText() const;
    // Runs the edit of `status` ("completed", "na" or "open"): reads the current map, asks for the
    // note and saves. Stops quietly when the button goes away meanwhile.
    QCoro::Task<> edit(QString status);

private:
    void follow();
    void refresh();

    QString m_tenderId;
    QString m_step;
    QString m_label;
    bool m_hideStatusText;
    TenderWorkflow m_workflow;
};

// The dialog of a step status change: the note (starting from `startingNote`) and "Save status",
// which calls `save` with the trimmed note. Answers true once saved, false when cancelled.
QCoro::Task<bool> showWorkflowStepDialog(QWidget *parent, QString status, QString stepLabel, QString startingNote,
                                         std::function<QCoro::Task<>(QString note)> save);

// One numbered step of a tender's workflow: the step's own progress, overridden by the status a
// user stored for it, with the status control at its end.
class TenderWorkflowRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString tenderId;
        QString step;
        QString label;
        QString description;
        int number = 1;
        QString icon;
        bool completedByDefault = false;
        bool notApplicableByDefault = false;
        std::function<void()> onTap;
        QString defaultStatusText;
    };
    explicit TenderWorkflowRow(Options options, QWidget *parent = nullptr);

    const TenderWorkflowRowState &state() const { return m_state; }
    PreconstructionWorkflowRow *row() const { return m_row; }

private:
    void present(const TenderWorkflow &workflow);

    Options m_options;
    TenderWorkflowRowState m_state;
    PreconstructionWorkflowRow *m_row = nullptr;
};

} // namespace pellorin::design
