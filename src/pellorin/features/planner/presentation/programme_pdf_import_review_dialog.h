#pragma once

#include "model/programme/domain/programme_task.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QScrollArea;

namespace pellorin::planner {

// Shows what a programme PDF import found before anything is kept: the file, how many activities
// and their date range, and every task with its section, trade and dates. Closes accepted with
// "Review in planner", rejected with "Cancel" (or any other way out).
class ProgrammePdfImportReviewDialog : public DialogFrame {
    Q_OBJECT

public:
    ProgrammePdfImportReviewDialog(const QString &fileName, const QList<ProgrammeTask> &tasks, QWidget *parent);

    QString summaryText() const;
    QScrollArea *taskList() const { return m_list; }
    // Each listed task as its two lines, name first.
    QStringList listedTasks() const { return m_listed; }

    // The dialog's two texts of one task: its name, and its section · trade · dates line.
    static QString detailLine(const ProgrammeTask &task);

private:
    QString m_summary;
    QScrollArea *m_list;
    QStringList m_listed;
};

// Opens the review over `parent`; true when the user chose "Review in planner".
QCoro::Task<bool> showProgrammePdfImportReviewDialog(QWidget *parent, QString fileName, QList<ProgrammeTask> tasks);

} // namespace pellorin::planner
