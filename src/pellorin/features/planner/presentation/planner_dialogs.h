#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "features/planner/domain/planner_editing.h"
#include "model/programme/domain/planner_item.h"
#include "model/programme/domain/programme_movement.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace pellorin::planner {

// The planner's dialogs. Each opens without blocking and answers when it closes; a dialog whose
// parent goes answers none.

// The frame of the timing and split dialogs: an icon tile, the title and a subtitle above a
// scrolling body, the actions at the foot. It keeps 20 of the window free on either side, and over a
// window wider than 650 the header carries the brand logo.
class ProgrammeDialogFrame : public DialogFrame {
    Q_OBJECT

public:
    static constexpr int windowInset = 20;
    static constexpr int logoWindowWidth = 650;

    ProgrammeDialogFrame(QWidget *parent, const QString &title, const QString &subtitle, const QString &symbol,
                         int maxWidth);
    bool showsLogo() const { return m_logo != nullptr; }

private:
    QWidget *m_logo = nullptr;
};

// Asks why a row's dates moved once work has started on site.
class ProgrammeMovementReasonDialog : public DialogFrame {
    Q_OBJECT

public:
    ProgrammeMovementReasonDialog(const PlannerItem &before, const PlannerItem &after, QWidget *parent = nullptr);
    std::optional<ProgrammeMovement> movement() const { return m_movement; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    void save();

private:
    PlannerItem m_before;
    PlannerItem m_after;
    QPlainTextEdit *m_reason;
    QPushButton *m_save;
    std::optional<ProgrammeMovement> m_movement;
};
QCoro::Task<std::optional<ProgrammeMovement>> showProgrammeMovementReasonDialog(QWidget *parent, PlannerItem before,
                                                                                PlannerItem after);

// The working-day offset of a link drawn on the chart, with the follower's dates previewed.
class DependencyTimingDialog : public ProgrammeDialogFrame {
    Q_OBJECT

public:
    DependencyTimingDialog(const QString &predecessorName, const QString &successorName, DependencyType type,
                           std::function<QPair<QDate, QDate>(int)> preview, QWidget *parent = nullptr);
    QLineEdit *lagInput() const { return m_lag; }
    std::optional<int> value() const { return lagValue(m_text); }
    QString description() const;
    QString previewText() const;
    QPushButton *createButton() const { return m_create; }
    void set(int lag);

private:
    void refresh();

    std::function<QPair<QDate, QDate>(int)> m_preview;
    QLineEdit *m_lag;
    QString m_text = QStringLiteral("0");
    QLabel *m_description;
    QLabel *m_previewLabel;
    QPushButton *m_create;
};
QCoro::Task<std::optional<int>> showDependencyTimingDialog(QWidget *parent, QString predecessorName,
                                                           QString successorName, DependencyType type,
                                                           std::function<QPair<QDate, QDate>(int)> preview);

// Every candidate predecessor of a row with a tick, a link type and a lag.
struct DependencyCandidate {
    PlannerItem row;
    bool reverseLink = false; // the candidate already follows the edited row
};
class TaskDependenciesDialog : public DialogFrame {
    Q_OBJECT

public:
    TaskDependenciesDialog(const PlannerItem &row, const QList<DependencyCandidate> &candidates,
                           QWidget *parent = nullptr);
    QList<TaskDependency> links() const;
    // The editor row of a candidate: tick, type and lag.
    void setTicked(qint64 candidateId, bool ticked);
    void setType(qint64 candidateId, DependencyType type);
    void stepLag(qint64 candidateId, int step);
    QString lagText(qint64 candidateId) const;

private:
    void rebuild();

    QList<DependencyCandidate> m_candidates;
    QHash<qint64, TaskDependency> m_links;
    QVBoxLayout *m_rows;
};
QCoro::Task<std::optional<QList<TaskDependency>>> showTaskDependenciesDialog(QWidget *parent, PlannerItem row,
                                                                             QList<DependencyCandidate> candidates);

// A task's bars: dates, working days and labels of each.
struct SplitTaskResult {
    QList<TaskSegment> segments;
    bool useContinuousBar = false;
};
class SplitTaskDialog : public ProgrammeDialogFrame {
    Q_OBJECT

public:
    // A bar's editor narrower than this stacks its controls instead of keeping them on one line.
    static constexpr int stackedEditorWidth = 700;
    // A new bar is brought into view this quickly.
    static constexpr int scrollToNewBarMs = 180;

    SplitTaskDialog(const PlannerItem &task, const PlannerCalendar &calendar, QWidget *parent = nullptr);
    QList<SplitBarDraft> drafts() const { return m_drafts; }
    std::optional<QString> validation() const { return splitBarsValidation(m_drafts); }
    std::optional<SplitTaskResult> result() const { return m_result; }
    void addBar();
    void removeBar(int index);
    void sortBars();
    void pickStart(int index, const QDate &date);
    void pickFinish(int index, const QDate &date);
    void typeDuration(int index, const QString &text);
    void setLabel(int index, const QString &text);
    void save();
    void useContinuousBar();

private:
    void rebuild();
    void scrollToEnd();

    PlannerItem m_task;
    PlannerCalendar m_calendar;
    QList<SplitBarDraft> m_drafts;
    QVBoxLayout *m_bars;
    QLabel *m_summary;
    QWidget *m_strip;
    QLabel *m_validation;
    QPushButton *m_save;
    QPushButton *m_sort;
    std::optional<SplitTaskResult> m_result;
};
QCoro::Task<std::optional<SplitTaskResult>> showSplitTaskDialog(QWidget *parent, PlannerItem task,
                                                                PlannerCalendar calendar);

// One of the twelve section pastels.
QCoro::Task<std::optional<quint32>> showSummaryPastelDialog(QWidget *parent, quint32 current);
// "Restart this programme?": true only for "Restart programme".
QCoro::Task<bool> confirmRestartProgramme(QWidget *parent);
// What the Start on Site chooser answers: the row the programme's Start on Site is anchored to and
// the date it starts on.
struct StartOnSiteChoice {
    qint64 rowId = 0;
    QDate date;
};

// "Choose the Start on Site row": the Start on Site date (a button opening the date picker) and one
// line per offered row (sections as "Summary", other rows as "Activity", each with the date it gives
// the Start on Site), one of them chosen.
class StartOnSiteAnchorDialog : public DialogFrame {
    Q_OBJECT

public:
    // `offered` in the order shown; `rows` the whole programme, for the date each row gives; the
    // chosen row must be one of `offered`. `fromMasterProgramme`: the project record gave the date.
    StartOnSiteAnchorDialog(const QList<PlannerItem> &offered, const QList<PlannerItem> &rows, qint64 chosenRow,
                            const QDate &chosenDate, bool fromMasterProgramme, QWidget *parent = nullptr);

    qint64 chosenRow() const { return m_row; }
    QDate chosenDate() const { return m_date; }
    void chooseRow(qint64 rowId);
    void chooseDate(const QDate &date);
    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *useButton() const { return m_use; }

private:
    QCoro::Task<> pickDate();

    qint64 m_row = 0;
    QDate m_date;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_use = nullptr;
    QHash<qint64, QRadioButton *> m_marks;
};

// Opens the chooser; none when the user cancels or nothing is offered.
QCoro::Task<std::optional<StartOnSiteChoice>> showStartOnSiteAnchorChooser(QWidget *parent, QList<PlannerItem> offered,
                                                                           QList<PlannerItem> rows, qint64 chosenRow,
                                                                           QDate chosenDate, bool fromMasterProgramme);

} // namespace pellorin::planner
