/*
 * Turns the tasks read from a programme PDF into a summary, a list of two-line rows and a pair of
 * answer buttons, then waits for the user's choice. The constructor builds everything once from
 * the task list, and nothing is refreshed later. One function makes the detail text for both the
 * visible rows and the recorded list, so the two agree. The coroutine at the end creates the
 * dialog, opens it without blocking the event loop and turns its result code into a yes or no.
 */
#include "features/planner/presentation/programme_pdf_import_review_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/values/date_forms.h"
#include "core/values/count_text.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QFrame>
#include <QScrollArea>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// A missing date gives empty text, so a task with neither date shows just the dash between them.
QString reviewDate(const std::optional<QDate> &date) { return date ? formatDateNumericFull(*date) : QString(); }

// The tallest the task list grows before it scrolls.
constexpr int reviewListMaxHeight = 340;

QWidget *reviewRow(const ProgrammeTask &task) {
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(space::none, space::related, space::none, space::related);
    column->setSpacing(space::hairline);
    column->addWidget(roleLabel(task.taskName, QStringLiteral("title")));
    column->addWidget(roleLabel(ProgrammePdfImportReviewDialog::detailLine(task), QStringLiteral("muted")));
    return row;
}

} // namespace

QString ProgrammePdfImportReviewDialog::detailLine(const ProgrammeTask &task) {
    // A trade of spaces alone counts as missing. One with text is shown as stored, untrimmed.
    const QString trade =
        task.trade && !task.trade->trimmed().isEmpty() ? *task.trade : QStringLiteral("Trade to confirm");
    // A task in section "Roof" with no trade reads "Roof · Trade to confirm · start–finish".
    // Without a section the line begins with the separator.
    return task.summarySection.value_or(QString()) + QStringLiteral(" · ") + trade + QStringLiteral(" · ") +
           reviewDate(task.startDate) + QStringLiteral("–") + reviewDate(task.endDate);
}

ProgrammePdfImportReviewDialog::ProgrammePdfImportReviewDialog(const QString &fileName,
                                                               const QList<ProgrammeTask> &tasks, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Review imported programme"), 760) {
    setObjectName(QStringLiteral("programmePdfImportReview"));
    // The earliest start and latest finish are found independently, so they may come from
    // different tasks: 3–10 March and 1–5 March give 1 to 10 March. Undated tasks are passed over.
    std::optional<QDate> first;
    std::optional<QDate> last;
    for (const ProgrammeTask &task : tasks) {
        if (task.startDate && (!first || *task.startDate < *first)) {
            first = task.startDate;
        }
        if (task.endDate && (!last || *task.endDate > *last)) {
            last = task.endDate;
        }
    }
    m_summary = fileName + QLatin1Char('\n') +
                countText(tasks.size(), QStringLiteral("activity"), QStringLiteral("activities")) +
                QStringLiteral(" found · ") + reviewDate(first) + QStringLiteral(" to ") + reviewDate(last);
    content()->addWidget(wrappedLabel(m_summary));
    content()->addWidget(roleLabel(QStringLiteral("Actual progress starts at 0%. Review names, trades and dates in the "
                                                  "planner. PDF imports only retain dependencies explicitly written "
                                                  "in the source."),
                                   QStringLiteral("note")));

    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(space::none, space::none, space::items, space::none);
    column->setSpacing(space::none);
    for (const ProgrammeTask &task : tasks) {
        // A row is recorded at the end of each pass, so the list is empty only before the first
        // row, and three tasks get two dividers.
        if (!m_listed.isEmpty()) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setProperty("divider", true);
            column->addWidget(divider);
        }
        column->addWidget(reviewRow(task));
        m_listed << task.taskName + QLatin1Char('\n') + detailLine(task);
    }
    column->addStretch();
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("importedTasks"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidget(rows);
    // The rows have no real width yet, so their height is worked out for the width they will get.
    // The 760 repeats the figure passed to DialogFrame above; the two must change together.
    const int rowsWidth = 760 - 2 * DialogFrame::margin;
    const int needed = column->hasHeightForWidth() ? column->heightForWidth(rowsWidth) : rows->sizeHint().height();
    m_list->setFixedHeight(std::min(needed, reviewListMaxHeight));
    content()->addWidget(m_list);

    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Review in planner"), QStringLiteral("timeline"));
}

QString ProgrammePdfImportReviewDialog::summaryText() const { return m_summary; }

QCoro::Task<bool> showProgrammePdfImportReviewDialog(QWidget *parent, QString fileName, QList<ProgrammeTask> tasks) {
    QPointer<ProgrammePdfImportReviewDialog> dialog = new ProgrammePdfImportReviewDialog(fileName, tasks, parent);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog is a child of the parent widget, so it may have been destroyed with it during the
    // wait; the guarded pointer is then null.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::planner
