/*
 * Builds the planner's dialogs and, for most of them, a coroutine that opens one and hands back
 * its answer through runPlannerDialog. The editing dialogs keep their state in plain members such
 * as a list of drafts, a map of links or a lag text. Widget signals call small setters that change
 * this state, and rebuild() or refresh() then redraws the widgets from it. Constructors therefore
 * create the labels and buttons first and make the first redraw last. Date and calendar rules come
 * from the domain functions, so the code here decides when to apply them and how to show the
 * outcome. A cancelled or destroyed dialog answers with an empty optional, or false for the
 * restart question.
 */
#include "features/planner/presentation/planner_dialogs.h"
#include "shared/kit/typed_input_guard.h"
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "async/detach.h"
#include "core/widgets/clear_layout.h"
#include "model/programme/data/programme_logging.h"
#include "model/programme/domain/planner_anchor.h"
#include "features/planner/domain/planner_commands.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_updates.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "features/planner/presentation/planner_look.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "shared/kit/dialogs.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// Fixed to British English, so month names do not follow the user's system: 4 March 2025 gives "4
// Mar". The year is left out.
QString dayMonth(const QDate &date) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, QStringLiteral("d MMM"));
}

// The split dialog's strip: one block per bar, placed by its days within the span of all bars.
class SplitPreviewStrip : public QWidget {
public:
    // The height matches the 22 pixel blocks drawn in paintEvent(); change both together.
    explicit SplitPreviewStrip(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(22); }
    // Keeps its own copy of the list, so later edits in the dialog show up here once
    // SplitTaskDialog::rebuild() passes the drafts in again.
    void setDrafts(const QList<SplitBarDraft> &drafts) {
        m_drafts = drafts;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // first() below needs at least one element.
        if (m_drafts.isEmpty()) {
            return;
        }
        // Bars may stand in any date order, so the earliest start and latest end are searched for
        // rather than taken from the two ends of the list.
        QDate first = m_drafts.first().start;
        QDate last = m_drafts.first().end;
        for (const SplitBarDraft &draft : m_drafts) {
            first = std::min(first, draft.start);
            last = std::max(last, draft.end);
        }
        // Both end days count: 3 March to 12 March is 9 by daysTo(), plus 1 gives 10. The floor of
        // 1 keeps the divisions below from meeting zero or a negative span.
        const double span = std::max<qint64>(1, first.daysTo(last) + 1);
        const double w = width();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < m_drafts.size(); ++i) {
            // With a 200 pixel strip and a span of 10 days, a bar starting 3 days after the first
            // lands at 3 / 10 * 200 = 60. The upper bound leaves 4 pixels for the block, and the
            // inner max keeps that bound from falling below 0, which std::clamp does not allow.
            const double left =
                std::clamp(double(first.daysTo(m_drafts[i].start)) / span * w, 0.0, std::max(0.0, w - 4));
            // The last day counts as well, so a bar from one day to the next is 2 days, or 40
            // pixels of 200 in a 10 day span. Very short bars are widened to 4 pixels to stay
            // visible.
            const double blockWidth = std::max(4.0, double(m_drafts[i].start.daysTo(m_drafts[i].end) + 1) / span * w);
            const QRectF block(left, 0, blockWidth, 22);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(look::accent));
            painter.drawRoundedRect(block, 6, 6);
            painter.setPen(QColor::fromRgba(look::onBar));
            // Numbered by list position, like the "Bar 1" headings of the editors, so the two
            // match even when the bars are not in date order.
            painter.drawText(block, Qt::AlignCenter, QString::number(i + 1));
        }
    }

private:
    QList<SplitBarDraft> m_drafts;
};

// One bar's controls. Narrower than the dialog allows for one line, it stacks: the heading with the
// remove button, then start, working days and finish side by side, then the label.
class SplitBarEditor : public QWidget {
public:
    // Widgets made by SplitTaskDialog::rebuild() without a parent. Placing them in a layout of the
    // editor makes them its children, which is how they come to be owned.
    struct Controls {
        QWidget *heading, *start, *days, *finish, *label, *remove;
    };

    // A new editor has no laid out width yet, so the caller supplies the one to expect. A good
    // estimate spares a second arrangement at the first resize.
    SplitBarEditor(Controls controls, int expectedWidth) : m_controls(controls) {
        arrange(expectedWidth < SplitTaskDialog::stackedEditorWidth);
    }

protected:
    // Called for each change of size, but arrange() returns at once unless the width has crossed
    // the stacking threshold.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        arrange(width() < SplitTaskDialog::stackedEditorWidth);
    }

private:
    void arrange(bool stacked) {
        // The layout() test lets the first call through: m_stacked starts as false, so a wide
        // editor would otherwise look already arranged and get no layout.
        if (layout() && stacked == m_stacked) {
            return;
        }
        m_stacked = stacked;
        // A widget takes a new layout only after the old one is gone. Deleting a layout also
        // deletes its nested layouts but leaves the controls alive as children of the editor, so
        // typed text and signal connections carry over to the new shape.
        delete layout();
        const Controls &c = m_controls;
        if (stacked) {
            auto *column = new QVBoxLayout(this);
            column->setContentsMargins(insets::flush);
            auto *top = new QHBoxLayout;
            top->addWidget(c.heading, 1);
            top->addWidget(c.remove);
            column->addLayout(top);
            auto *dates = new FlowLayout(nullptr, 8);
            column->addLayout(dates);
            for (QWidget *control : {c.start, c.days, c.finish}) {
                dates->addWidget(control);
            }
            column->addWidget(c.label);
        } else {
            auto *row = new QHBoxLayout(this);
            row->setContentsMargins(insets::flush);
            for (QWidget *control : {c.heading, c.start, c.days, c.finish}) {
                row->addWidget(control);
            }
            // The label takes the spare width; the other controls have no stretch.
            row->addWidget(c.label, 1);
            row->addWidget(c.remove);
        }
    }

    Controls m_controls;
    bool m_stacked = false;
};

// Fits a dialog to the window it opens over: the window's width less an inset on both sides, at
// most maxWidth and at least 320. The lower limit wins, so a 300 pixel window still gets a 320
// pixel dialog. Without a parent there is nothing to measure and maxWidth is used as it is.
int programmeDialogWidth(const QWidget *parent, int maxWidth) {
    const QWidget *over = parent ? parent->window() : nullptr;
    if (!over) {
        return maxWidth;
    }
    return std::max(320, std::min(maxWidth, over->width() - 2 * ProgrammeDialogFrame::windowInset));
}

} // namespace

// Adds the header row to the content before a derived constructor runs, so whatever that
// constructor adds ends up below it. The width is worked out once, at construction.
ProgrammeDialogFrame::ProgrammeDialogFrame(QWidget *parent, const QString &title, const QString &subtitle,
                                           const QString &symbol, int maxWidth)
    : DialogFrame(parent, title, programmeDialogWidth(parent, maxWidth)) {
    auto *header = new QHBoxLayout;
    header->addWidget(new PanelHeader(symbol, title, subtitle), 1);
    const QWidget *over = parent ? parent->window() : nullptr;
    // The window behind the dialog is measured, not the dialog, whose own width is capped. Without
    // a parent no logo is added.
    if (over && over->width() > logoWindowWidth) {
        m_logo = new PellorinLogo(90, !PellorinTheme::of(this).isDark);
        header->addWidget(m_logo, 0, Qt::AlignRight | Qt::AlignTop);
    }
    content()->addLayout(header);
}

// Shows what a date change does and asks for a reason. Both versions of the row are kept as
// copies, because save() needs them again to build the movement record.
ProgrammeMovementReasonDialog::ProgrammeMovementReasonDialog(const PlannerItem &before, const PlannerItem &after,
                                                             QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Programme date movement"), 520), m_before(before), m_after(after) {
    setObjectName(QStringLiteral("programmeMovementReason"));
    content()->addWidget(roleLabel(after.name, QStringLiteral("title")));
    auto *text = roleLabel(movementText(before, after), QStringLiteral("cardTitle"));
    text->setObjectName(QStringLiteral("movementText"));
    content()->addWidget(text);
    // A date gets a line only if it changed: when the finish alone moves, the start line is left
    // out. The same test is made for the finish below.
    if (before.startDate != after.startDate) {
        auto *line = wrappedLabel(QStringLiteral("Start: ") + plannerDateText(before.startDate) +
                                  QStringLiteral(" to ") + plannerDateText(after.startDate));
        line->setObjectName(QStringLiteral("movementStart"));
        content()->addWidget(line);
    }
    if (before.endDate != after.endDate) {
        auto *line = wrappedLabel(QStringLiteral("Finish: ") + plannerDateText(before.endDate) +
                                  QStringLiteral(" to ") + plannerDateText(after.endDate));
        line->setObjectName(QStringLiteral("movementFinish"));
        content()->addWidget(line);
    }
    content()->addWidget(roleLabel(QStringLiteral("Reason for date movement"), QStringLiteral("caption")));
    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("movementReason"));
    m_reason->setPlaceholderText(QStringLiteral(
        "Example: client instruction, late information, access issue, sequencing change or acceleration."));
    m_reason->setFixedHeight(96);
    content()->addWidget(m_reason);
    content()->addWidget(roleLabel(QStringLiteral("This will be saved as evidence and can feed the Project Event "
                                                  "Register and Progress Reports."),
                                   QStringLiteral("muted")));
    addRejectButton(QStringLiteral("Cancel change"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save reason and apply"));
    // Set by hand because textChanged has not fired for the empty field yet.
    m_save->setEnabled(false);
    // Blanks and line breaks alone do not count as a reason; save() trims and tests the text in
    // the same way.
    connect(m_reason, &QPlainTextEdit::textChanged, this,
            [this]() { m_save->setEnabled(!m_reason->toPlainText().trimmed().isEmpty()); });
    connect(m_save, &QPushButton::clicked, this, &ProgrammeMovementReasonDialog::save);
    m_reason->setFocus();
}

// Stores the movement before accept(), so that it is ready when the waiting coroutine reads it.
// Cancelling does not come through here, and the stored movement then stays as it was constructed.
void ProgrammeMovementReasonDialog::save() {
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        return;
    }
    m_movement = programmeMovementFor(m_before, m_after, reason, Instant::now());
    accept();
}

// The rows are taken by value because the coroutine is suspended while the dialog is open and the
// caller's objects may be gone by then. The reader needs no check of the dialog code, since the
// movement is filled in by save() alone.
QCoro::Task<std::optional<ProgrammeMovement>> showProgrammeMovementReasonDialog(QWidget *parent, PlannerItem before,
                                                                                PlannerItem after) {
    QPointer<ProgrammeMovementReasonDialog> dialog = new ProgrammeMovementReasonDialog(before, after, parent);
    const auto read = [](ProgrammeMovementReasonDialog &d) { return d.movement(); };
    co_return co_await runPlannerDialog(dialog, read);
}

// m_text is the state here; the number, the description, the preview and the Create button are all
// derived from it in refresh(). The preview function receives a lag in working days and returns
// the successor's start and finish.
DependencyTimingDialog::DependencyTimingDialog(const QString &predecessorName, const QString &successorName,
                                               DependencyType type, std::function<QPair<QDate, QDate>(int)> preview,
                                               QWidget *parent)
    : ProgrammeDialogFrame(parent, QStringLiteral("Set dependency timing"),
                           QStringLiteral("Choose a gap or overlap in working days."), QStringLiteral("account_tree"),
                           580),
      m_preview(std::move(preview)) {
    setObjectName(QStringLiteral("dependencyTiming"));
    auto *card = new QWidget;
    auto *cardRow = new QHBoxLayout(card);
    auto side = [](const QString &caption, const QString &name) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(insets::flush);
        column->addWidget(roleLabel(caption, QStringLiteral("caption")));
        column->addWidget(roleLabel(name, QStringLiteral("title")));
        return box;
    };
    cardRow->addWidget(side(QStringLiteral("PREDECESSOR"), predecessorName), 1);
    cardRow->addWidget(roleLabel(QStringLiteral("→"), QStringLiteral("title")));
    cardRow->addWidget(side(QStringLiteral("SUCCESSOR"), successorName), 1);
    content()->addWidget(card);
    content()->addWidget(
        roleLabel(dependencyTypeShortLabel(type) + QStringLiteral(" · ") + dependencyTypeLongLabel(type),
                  QStringLiteral("muted")));
    content()->addWidget(roleLabel(QStringLiteral("WORKING DAY OFFSET"), QStringLiteral("caption")));
    auto *steps = new QHBoxLayout;
    auto *minus = new QToolButton;
    minus->setObjectName(QStringLiteral("dependency-lag-minus"));
    minus->setText(QStringLiteral("−"));
    minus->setToolTip(QStringLiteral("Reduce offset by one working day"));
    // Starts from the initial text of m_text, so that field and state agree before the first edit.
    m_lag = new QLineEdit(m_text);
    m_lag->setObjectName(QStringLiteral("dependency-lag-input"));
    m_lag->setPlaceholderText(QStringLiteral("0"));
    m_lag->setAlignment(Qt::AlignCenter);
    auto *plus = new QToolButton;
    plus->setObjectName(QStringLiteral("dependency-lag-plus"));
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(QStringLiteral("Increase offset by one working day"));
    steps->addWidget(minus);
    steps->addWidget(m_lag, 1);
    steps->addWidget(roleLabel(QStringLiteral("days"), QStringLiteral("muted")));
    steps->addWidget(plus);
    content()->addLayout(steps);
    m_description = roleLabel(QString(), QStringLiteral("muted"));
    m_description->setObjectName(QStringLiteral("dependency-lag-description"));
    content()->addWidget(m_description);
    auto *quick = new QHBoxLayout;
    // Negative offsets are overlaps, positive ones are gaps, and 0 means the link has neither.
    const QList<QPair<QString, int>> quickSteps{
        {QStringLiteral("Overlap 1 day"), -1}, {QStringLiteral("No gap"), 0}, {QStringLiteral("Gap 1 day"), 1}};
    for (const auto &[label, lag] : quickSteps) {
        auto *button = outlinedButton(label);
        // A plain copy of the structured binding for the lambda to capture. Inside this loop,
        // value is this number and not the member function value().
        const int value = lag;
        connect(button, &QPushButton::clicked, this, [this, value]() { set(value); });
        quick->addWidget(button);
    }
    content()->addLayout(quick);
    m_previewLabel = roleLabel(QString(), QStringLiteral("cardTitle"));
    m_previewLabel->setObjectName(QStringLiteral("dependency-successor-dates"));
    content()->addWidget(m_previewLabel);
    addRejectButton(QStringLiteral("Cancel link"));
    m_create = addButton(PellorinButton::Kind::primary, QStringLiteral("Create link"), QStringLiteral("link"));
    // The value is tested again on the click, so accept() is not reached with text that gives no
    // number, whatever state the button is in.
    connect(m_create, &QPushButton::clicked, this, [this]() {
        if (value()) {
            accept();
        }
    });
    // Text that holds no number counts as 0, so this button then gives -1 and the plus button 1.
    // set() keeps the result within its limits: plus at 999 stays at 999.
    connect(minus, &QToolButton::clicked, this, [this]() { set(value().value_or(0) - 1); });
    connect(plus, &QToolButton::clicked, this, [this]() { set(value().value_or(0) + 1); });
    // textEdited reports typing but not setText(), so putting back the old text inside this
    // handler does not call it again.
    connect(m_lag, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Only an optional sign and up to three digits are taken; anything else keeps the last text.
        if (isAcceptableLagText(text)) {
            m_text = text;
        } else {
            // The rejected character has already moved the cursor on by one. Typing x between the
            // digits of "12" gives "1x2" with the cursor at 2; this steps back to 1, so it is
            // between the digits again. setText() moves the cursor to the end, hence the order,
            // and the min below keeps it inside the restored text.
            const int cursor = std::max(0, m_lag->cursorPosition() - 1);
            m_lag->setText(m_text);
            m_lag->setCursorPosition(std::min(cursor, int(m_text.size())));
        }
        refresh();
    });
    // Has to come last: it writes to the description, the preview label and the Create button made
    // above.
    refresh();
}

// Used by the quick buttons and the steppers. The limits match the three digits that can be typed,
// and refresh() is called directly because setText() does not trigger the textEdited handler.
void DependencyTimingDialog::set(int lag) {
    m_text = QString::number(std::clamp(lag, -999, 999));
    m_lag->setText(m_text);
    refresh();
}

QString DependencyTimingDialog::description() const { return lagDescription(value()); }

// isVisible() also needs the dialog itself to be on screen, so this is empty before it opens as
// well as when there is no preview to show.
QString DependencyTimingDialog::previewText() const {
    return m_previewLabel->isVisible() ? m_previewLabel->text() : QString();
}

// Brings everything that depends on m_text up to date. Call it after each change of the text;
// without a number the link cannot be created and the preview is hidden.
void DependencyTimingDialog::refresh() {
    m_description->setText(description());
    const auto lag = value();
    m_create->setEnabled(lag.has_value());
    // The preview function may be empty, and calling an empty std::function throws.
    if (lag && m_preview) {
        const auto [start, finish] = m_preview(*lag);
        m_previewLabel->setText(QStringLiteral("SUCCESSOR DATES  ") + plannerDateText(start) + QStringLiteral("  →  ") +
                                plannerDateText(finish));
        m_previewLabel->show();
    } else {
        m_previewLabel->hide();
    }
}

QCoro::Task<std::optional<int>> showDependencyTimingDialog(QWidget *parent, QString predecessorName,
                                                           QString successorName, DependencyType type,
                                                           std::function<QPair<QDate, QDate>(int)> preview) {
    QPointer<DependencyTimingDialog> dialog =
        new DependencyTimingDialog(predecessorName, successorName, type, std::move(preview), parent);
    // value() still holds a number after Cancel, so the dialog code decides whether it counts as
    // an answer.
    const auto read = [](DependencyTimingDialog &d) {
        return d.result() == QDialog::Accepted ? d.value() : std::nullopt;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

// Edits a copy of the row's links, held in m_links by predecessor id. Nothing is written back to
// the row; the outcome is read through links().
TaskDependenciesDialog::TaskDependenciesDialog(const PlannerItem &row, const QList<DependencyCandidate> &candidates,
                                               QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Task dependencies"), 780), m_candidates(candidates) {
    setObjectName(QStringLiteral("taskDependencies"));
    for (const TaskDependency &link : row.dependencies) {
        // One link is kept for each predecessor. If the row lists the same one twice, the later
        // entry replaces the earlier.
        m_links.insert(link.predecessorId, link);
    }
    content()->addWidget(roleLabel(row.name, QStringLiteral("title")));
    content()->addWidget(wrappedLabel(
        QStringLiteral("Untick a predecessor to delete that dependency, or change its link type and lead/lag days.")));
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(insets::flush);
    content()->addWidget(list);
    addRejectButton(QStringLiteral("Cancel"));
    addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save links"));
    rebuild();
}

// Walks the candidates rather than the map, so the result follows the order on screen and holds
// links to offered candidates only.
QList<TaskDependency> TaskDependenciesDialog::links() const {
    QList<TaskDependency> links;
    for (const DependencyCandidate &candidate : m_candidates) {
        if (m_links.contains(candidate.row.id)) {
            links << m_links.value(candidate.row.id);
        }
    }
    return links;
}

// Ticking starts a fresh finish to start link with no lag. Unticking drops the stored link, so a
// type or lag set earlier does not come back when the box is ticked again.
void TaskDependenciesDialog::setTicked(qint64 candidateId, bool ticked) {
    if (ticked) {
        m_links.insert(candidateId, TaskDependency{candidateId, DependencyType::finishStart, 0, {}, {}});
    } else {
        m_links.remove(candidateId);
    }
    rebuild();
}

void TaskDependenciesDialog::setType(qint64 candidateId, DependencyType type) {
    // The check matters because operator[] would insert a default link for a row that is not
    // ticked.
    if (m_links.contains(candidateId)) {
        m_links[candidateId].type = type;
        rebuild();
    }
}

// Adds the step to the stored lag, so a lag of 2 stepped by -1 becomes 1. Rows without a link are
// ignored, as in setType().
void TaskDependenciesDialog::stepLag(qint64 candidateId, int step) {
    if (m_links.contains(candidateId)) {
        m_links[candidateId].lagDays += step;
        rebuild();
    }
}

// A row without a link reads as lag 0, the same default that rebuild() shows for it.
QString TaskDependenciesDialog::lagText(qint64 candidateId) const {
    return lagStepperText(
        m_links.value(candidateId, TaskDependency{candidateId, DependencyType::finishStart, 0, {}, {}}).lagDays);
}

// Recreates each row from m_candidates and m_links. The handlers capture the candidate's id and
// not its position, so they look up the current link when they fire.
void TaskDependenciesDialog::rebuild() {
    // This can run inside a signal sent by one of the widgets being cleared, so the sender has to
    // outlive that signal.
    clearLayout(m_rows);
    for (const DependencyCandidate &candidate : m_candidates) {
        const qint64 id = candidate.row.id;
        const bool ticked = m_links.contains(id);
        const TaskDependency shown = m_links.value(id, TaskDependency{id, DependencyType::finishStart, 0, {}, {}});
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("dependency-editor-") + QString::number(id));
        auto *row = new QHBoxLayout(line);
        auto *tick = new QCheckBox;
        // Set before the connection below is made; otherwise building a ticked row would call
        // setTicked(), which resets the link and starts another rebuild.
        tick->setChecked(ticked);
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
        row->addWidget(tick);
        auto *texts = new QVBoxLayout;
        texts->addWidget(roleLabel(candidate.row.name, QStringLiteral("cardTitle")));
        texts->addWidget(roleLabel(candidate.row.trade + QStringLiteral(" | ") +
                                       plannerDateText(candidate.row.startDate) + QStringLiteral(" - ") +
                                       plannerDateText(candidate.row.endDate),
                                   QStringLiteral("muted")));
        // Just a notice: ticking changes m_links for this direction alone, and links() does not
        // report the reverse link.
        if (candidate.reverseLink && ticked) {
            texts->addWidget(roleLabel(QStringLiteral("Reverse link will be replaced to keep the chain valid."),
                                       QStringLiteral("note")));
        }
        row->addLayout(texts, 1);
        auto *type = new QComboBox;
        type->setFixedWidth(138);
        for (DependencyType value : {DependencyType::finishStart, DependencyType::startStart,
                                     DependencyType::finishFinish, DependencyType::startFinish}) {
            type->addItem(dependencyTypeShortLabel(value), int(value));
        }
        // Found by the enum value stored with each item, so the order of the entries is free to
        // differ from the enum's.
        type->setCurrentIndex(type->findData(int(shown.type)));
        type->setEnabled(ticked);
        // activated fires for a choice made by the user and not for setCurrentIndex() above, so
        // filling the box does not start a rebuild.
        connect(type, &QComboBox::activated, this,
                [this, id, type](int at) { setType(id, DependencyType(type->itemData(at).toInt())); });
        row->addWidget(type);
        auto *minus = new QToolButton;
        minus->setText(QStringLiteral("−"));
        minus->setEnabled(ticked);
        connect(minus, &QToolButton::clicked, this, [this, id]() { stepLag(id, -1); });
        auto *lag = roleLabel(lagStepperText(shown.lagDays), QStringLiteral("cardTitle"));
        auto *plus = new QToolButton;
        plus->setText(QStringLiteral("+"));
        plus->setEnabled(ticked);
        connect(plus, &QToolButton::clicked, this, [this, id]() { stepLag(id, 1); });
        row->addWidget(minus);
        row->addWidget(lag);
        row->addWidget(plus);
        m_rows->addWidget(line);
    }
}

// An empty list and no value mean different things. Saving with nothing ticked gives an empty
// list, which removes the links, while Cancel gives no value.
QCoro::Task<std::optional<QList<TaskDependency>>> showTaskDependenciesDialog(QWidget *parent, PlannerItem row,
                                                                             QList<DependencyCandidate> candidates) {
    QPointer<TaskDependenciesDialog> dialog = new TaskDependenciesDialog(row, candidates, parent);
    const auto read = [](TaskDependenciesDialog &d) {
        return d.result() == QDialog::Accepted ? std::optional<QList<TaskDependency>>(d.links()) : std::nullopt;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

// m_drafts is the state and has to hold at least one bar: addBar() reads the last one and
// rebuild() the first, and removeBar() refuses to take the only one left. Each edit changes a
// draft and then calls rebuild().
SplitTaskDialog::SplitTaskDialog(const PlannerItem &task, const PlannerCalendar &calendar, QWidget *parent)
    : ProgrammeDialogFrame(parent, QStringLiteral("Edit row bars"), task.name, QStringLiteral("call_split"), 820),
      m_task(task), m_calendar(calendar), m_drafts(splitBarDraftsFor(task, calendar)) {
    setObjectName(QStringLiteral("splitBars"));
    content()->addWidget(wrappedLabel(QStringLiteral(
        "Set the dates for each visible bar. Start and Finish follow the first and last bar automatically.")));
    m_summary = roleLabel(QString(), QStringLiteral("cardTitle"));
    m_summary->setObjectName(QStringLiteral("split-bar-summary"));
    content()->addWidget(m_summary);
    m_strip = new SplitPreviewStrip;
    content()->addWidget(m_strip);
    auto *bars = new QWidget;
    m_bars = new QVBoxLayout(bars);
    m_bars->setContentsMargins(insets::flush);
    content()->addWidget(bars);
    m_validation = roleLabel(QString(), QStringLiteral("error"));
    m_validation->setObjectName(QStringLiteral("split-bar-validation"));
    content()->addWidget(m_validation);
    auto *buttons = new QHBoxLayout;
    auto *add = outlinedButton(QStringLiteral("Add another bar"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("add-another-split-bar"));
    connect(add, &QPushButton::clicked, this, &SplitTaskDialog::addBar);
    m_sort = textButton(QStringLiteral("Sort by date"), QStringLiteral("sort"));
    connect(m_sort, &QPushButton::clicked, this, &SplitTaskDialog::sortBars);
    buttons->addWidget(add);
    buttons->addWidget(m_sort);
    buttons->addStretch();
    content()->addLayout(buttons);
    // Offered only when the task already has segments, since there is nothing to merge otherwise.
    if (!task.segments.isEmpty()) {
        auto *continuous = addButton(PellorinButton::Kind::text, QStringLiteral("Use one continuous bar"));
        continuous->setObjectName(QStringLiteral("use-continuous-bar"));
        connect(continuous, &QPushButton::clicked, this, &SplitTaskDialog::useContinuousBar);
    }
    addRejectButton(QStringLiteral("Cancel"));
    m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save bars"));
    connect(m_save, &QPushButton::clicked, this, &SplitTaskDialog::save);
    rebuild();
}

// The new bar is worked out from the last one in the list, which need not be the latest by date if
// the bars have not been sorted.
void SplitTaskDialog::addBar() {
    m_drafts << nextSplitBar(m_drafts.last(), m_calendar);
    rebuild();
    // Once the new editor is laid out, the body glides to it.
    QTimer::singleShot(0, this, &SplitTaskDialog::scrollToEnd);
}

// Runs one turn of the event loop after addBar(). The start position is read once, after
// fitToContent(), and the end position on each step.
void SplitTaskDialog::scrollToEnd() {
    fitToContent();
    QScrollBar *bar = scrollArea()->verticalScrollBar();
    auto *glide = new QVariantAnimation(this);
    glide->setDuration(scrollToNewBarMs);
    glide->setEasingCurve(QEasingCurve::OutCubic);
    glide->setStartValue(0.0);
    glide->setEndValue(1.0);
    const int from = bar->value();
    // The end is read on every step: the body may still settle while the glide runs.
    connect(glide, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant &progress) {
        // Moves by a share of the distance from the start to the current maximum. From 100 with a
        // maximum of 300, half way is 200; if the maximum grows to 340 meanwhile, half way is 220.
        // At 1.0 it lands on the maximum itself.
        bar->setValue(from + int(std::lround((bar->maximum() - from) * progress.toDouble())));
    });
    // Each added bar starts its own animation, and this frees it when it ends instead of keeping
    // it until the dialog goes.
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Ignores an index outside the list and any attempt to remove the only bar.
void SplitTaskDialog::removeBar(int index) {
    if (m_drafts.size() > 1 && index >= 0 && index < m_drafts.size()) {
        m_drafts.removeAt(index);
        rebuild();
    }
}

void SplitTaskDialog::sortBars() {
    sortSplitBars(m_drafts);
    rebuild();
}

// The index has to be valid, as it is not checked here; the date button tests it again after its
// picker closes. The calendar is passed on so that the draft's other values can be brought into
// line, and rebuild() shows them.
void SplitTaskDialog::pickStart(int index, const QDate &date) {
    splitBarStartPicked(m_drafts[index], date, m_calendar);
    rebuild();
}

void SplitTaskDialog::pickFinish(int index, const QDate &date) {
    splitBarFinishPicked(m_drafts[index], date, m_calendar);
    rebuild();
}

// Runs at each key press. rebuild() replaces the very field being typed in, which is why it puts
// focus and cursor back afterwards.
void SplitTaskDialog::typeDuration(int index, const QString &text) {
    splitBarDurationTyped(m_drafts[index], text, m_calendar);
    rebuild();
}

// Leaves out rebuild(), so typing a label does not replace the editors. The draft still has to be
// updated here, because the next rebuild fills the field from it. The limit is the same 80
// characters as the field's.
void SplitTaskDialog::setLabel(int index, const QString &text) { m_drafts[index].label = text.left(80); }

// Asks validation() again rather than relying on the disabled button, and stores the result before
// accept() so the waiting coroutine finds it.
void SplitTaskDialog::save() {
    if (validation()) {
        return;
    }
    m_result = SplitTaskResult{segmentsFromSplitBars(m_drafts), false};
    accept();
}

// Skips validation because the drafts are discarded, so it works even while they cannot be saved.
// The empty list comes with true to mark it as a deliberate return to one bar.
void SplitTaskDialog::useContinuousBar() {
    m_result = SplitTaskResult{{}, true};
    accept();
}

// Replaces all the bar editors, then updates the summary, the strip, the message and the buttons
// from m_drafts. Focus is noted before the old widgets go and restored once the new ones exist.
void SplitTaskDialog::rebuild() {
    // Handed to the date pickers, which can still be open when the dialog is destroyed.
    QPointer<SplitTaskDialog> self = this;
    const QWidget *focused = focusWidget();
    // The name is remembered, not the pointer, because the focused widget is about to be replaced.
    // Names hold the bar's position, so the new field at the same position gets the focus.
    QString focusedName = focused ? focused->objectName() : QString();
    int cursor = 0;
    if (const auto *edit = qobject_cast<const QLineEdit *>(focused)) {
        cursor = edit->cursorPosition();
    }
    // New editors start in the shape the current ones have, or the dialog's width suggests.
    const int shownWidth = m_bars->parentWidget()->width();
    // Before the dialog is shown the bar area has no real width, so the dialog's own width less
    // its two margins stands in for it.
    const int editorWidth = m_bars->parentWidget()->isVisible() && shownWidth > 0 ? shownWidth : width() - 2 * margin;
    clearLayout(m_bars);
    for (int i = 0; i < m_drafts.size(); ++i) {
        const SplitBarDraft &draft = m_drafts[i];
        const QString prefix = QStringLiteral("split-bar-") + QString::number(i);
        auto *heading = roleLabel(QStringLiteral("Bar ") + QString::number(i + 1), QStringLiteral("cardTitle"));
        // Captures by reference and is called only within this pass of the loop. The click handler
        // inside outlives the pass and so copies the index, the date and the flag.
        auto dateButton = [&](const QString &caption, const QDate &date, bool start) {
            auto *button =
                outlinedButton(caption + QStringLiteral(" ") + plannerDateText(date), QStringLiteral("event"));
            button->setObjectName(prefix + (start ? QStringLiteral("-start") : QStringLiteral("-finish")));
            connect(button, &QPushButton::clicked, this, [self, i, date, start]() {
                // The inner lambda captures nothing and gets its data as parameters. A coroutine
                // keeps copies of its parameters while suspended, but captures live in the lambda
                // object, which is a temporary here and gone long before a date is picked.
                async::detach(
                    [](QPointer<SplitTaskDialog> dialog, int index, QDate current, bool isStart) -> QCoro::Task<> {
                        DatePickerOptions options;
                        options.helpText = QStringLiteral("Select bar ") + QString::number(index + 1) +
                                           (isStart ? QStringLiteral(" start") : QStringLiteral(" finish"));
                        const auto picked = co_await showPellorinDatePicker(dialog, current, QDate(2000, 1, 1),
                                                                            QDate(2100, 1, 1), options);
                        // Things may have changed while the picker was open: the dialog may be
                        // gone, the pick cancelled or bars removed. If the third bar (index 2) was
                        // clicked and two bars are left, 2 >= 2 stops it.
                        if (!dialog || !picked || index >= dialog->m_drafts.size()) {
                            co_return;
                        }
                        if (isStart) {
                            dialog->pickStart(index, *picked);
                        } else {
                            dialog->pickFinish(index, *picked);
                        }
                    }(self, i, date, start),
                    self, lcProgramme);
            });
            return button;
        };
        auto *start = dateButton(QStringLiteral("Start"), draft.start, true);
        auto *days = new QLineEdit(draft.durationText);
        days->setObjectName(prefix + QStringLiteral("-duration"));
        days->setPlaceholderText(QStringLiteral("Days"));
        days->setMaxLength(3);
        days->setFixedWidth(64);
        // Characters other than digits are dropped, so "1a2" is passed on as "12". The field is
        // then filled again from the draft's text by rebuild().
        connect(days, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            QString digits;
            for (const QChar c : text) {
                if (c.isDigit()) {
                    digits += c;
                }
            }
            typeDuration(i, digits);
        });
        auto *finish = dateButton(QStringLiteral("Finish"), draft.end, false);
        auto *label = new QLineEdit(draft.label);
        label->setObjectName(prefix + QStringLiteral("-label"));
        label->setPlaceholderText(QStringLiteral("e.g. Install or commission"));
        label->setMaxLength(80);
        connect(label, &QLineEdit::textEdited, this, [this, i](const QString &text) { setLabel(i, text); });
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("remove-split-bar-") + QString::number(i));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(QStringLiteral("Remove this bar"));
        // Mirrors the rule in removeBar() that one bar has to stay.
        remove->setEnabled(m_drafts.size() > 1);
        connect(remove, &QToolButton::clicked, this, [this, i]() { removeBar(i); });
        auto *editor = new SplitBarEditor({heading, start, days, finish, label, remove}, editorWidth);
        editor->setObjectName(QStringLiteral("split-bar-editor-") + QString::number(i));
        m_bars->addWidget(editor);
    }
    if (!focusedName.isEmpty()) {
        // Looks for line edits only, so focus on a date button is not restored here, nor is that
        // of a field whose bar no longer exists.
        if (auto *again = findChild<QLineEdit *>(focusedName); again && again->isVisibleTo(this)) {
            again->setFocus();
            // The text may be shorter than before: with the cursor at 3 and "12" in the field it
            // goes to 2.
            again->setCursorPosition(std::min(cursor, int(again->text().size())));
        }
    }
    // Searched over all bars, as the strip does, because the list may be out of date order.
    // first() relies on there being at least one draft.
    QDate first = m_drafts.first().start;
    QDate last = m_drafts.first().end;
    for (const SplitBarDraft &draft : m_drafts) {
        first = std::min(first, draft.start);
        last = std::max(last, draft.end);
    }
    m_summary->setText(splitBarsSummary(m_drafts, m_calendar) + QStringLiteral("    ") + dayMonth(first) +
                       QStringLiteral(" – ") + dayMonth(last));
    // The cast holds because the constructor puts a SplitPreviewStrip there and nothing here
    // replaces it. The type is local to this source file.
    static_cast<SplitPreviewStrip *>(m_strip)->setDrafts(m_drafts);
    // No message means the bars can be saved. Label and Save button follow the same answer, so a
    // disabled button comes with its explanation.
    const auto message = validation();
    m_validation->setText(message.value_or(QString()));
    m_validation->setVisible(message.has_value());
    m_save->setEnabled(!message);
    m_sort->setVisible(m_drafts.size() >= 2);
}

QCoro::Task<std::optional<SplitTaskResult>> showSplitTaskDialog(QWidget *parent, PlannerItem task,
                                                                PlannerCalendar calendar) {
    QPointer<SplitTaskDialog> dialog = new SplitTaskDialog(task, calendar, parent);
    // This result() gives the SplitTaskResult stored by save() or useContinuousBar(), not the
    // dialog code. It needs no check for acceptance, as both store it just before accepting.
    const auto read = [](SplitTaskDialog &d) { return d.result(); };
    co_return co_await runPlannerDialog(dialog, read);
}

// Offers twelve section colours and marks the one equal to the current colour; if none is equal,
// none is marked. A click on a swatch is the answer, so there is no separate save button.
QCoro::Task<std::optional<quint32>> showSummaryPastelDialog(QWidget *parent, quint32 current) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Summary colour"), 420);
    dialog->setObjectName(QStringLiteral("summaryPastel"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral("Choose a pastel section colour for this summary row.")));
    auto *swatches = new QWidget;
    auto *flow = new FlowLayout(swatches, 8);
    // Shared by the click handlers and the reader below. It stays empty until a swatch is clicked,
    // which is how Cancel comes to answer with no value.
    auto chosen = std::make_shared<std::optional<quint32>>();
    for (qint64 i = 0; i < 12; ++i) {
        const quint32 colour = sectionPastelColor(i);
        auto *swatch = new ColourSwatch(colour, colour == current, 36);
        swatch->setObjectName(QStringLiteral("pastel-") + QString::number(i));
        swatch->setToolTip(QStringLiteral("Use this colour"));
        // The choice is stored before accept(), which ends the wait in runPlannerDialog.
        QObject::connect(swatch, &QAbstractButton::clicked, dialog, [dialog, chosen, colour]() {
            *chosen = colour;
            dialog->accept();
        });
        flow->addWidget(swatch);
    }
    dialog->content()->addWidget(swatches);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    const auto read = [chosen](DialogFrame &) { return *chosen; };
    co_return co_await runPlannerDialog(dialog, read);
}

// Only asks; the caller has to do the restart. If the dialog is destroyed with its parent the
// answer is the empty value of bool, false, so the programme is kept.
QCoro::Task<bool> confirmRestartProgramme(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Restart this programme?"), 480);
    dialog->setObjectName(QStringLiteral("restartProgramme"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral(
        "This removes the current programme and returns to programme setup so you can build a fresh programme or "
        "import a new PDF. The project record, tender history and labour model remain unchanged.")));
    dialog->addRejectButton(QStringLiteral("Keep current programme"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Restart programme"),
                            QStringLiteral("restart_alt"));
    const auto read = [](DialogFrame &d) { return d.result() == QDialog::Accepted; };
    co_return co_await runPlannerDialog(dialog, read);
}

// The offered rows become the radio buttons, while the full list of rows is used to work out the
// date printed on each. Row and date are held separately in m_row and m_date, starting from the
// values passed in.
StartOnSiteAnchorDialog::StartOnSiteAnchorDialog(const QList<PlannerItem> &offered, const QList<PlannerItem> &rows,
                                                 qint64 chosenRow, const QDate &chosenDate, bool fromMasterProgramme,
                                                 QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Choose the Start on Site row"), 520), m_row(chosenRow), m_date(chosenDate) {
    setObjectName(QStringLiteral("startOnSiteAnchor"));
    content()->addWidget(wrappedLabel(
        QStringLiteral("Select the summary or activity that represents the project Start on Site. Its wording can be "
                       "anything. Pre-construction activities will stay before this date.")));
    m_dateButton = outlinedButton(QString(), QStringLiteral("event"));
    m_dateButton->setObjectName(QStringLiteral("startOnSiteDate"));
    TypedInputGuard::markAsField(m_dateButton);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { async::detach(pickDate(), this, lcProgramme); });
    content()->addWidget(m_dateButton, 0, Qt::AlignLeft);
    if (fromMasterProgramme) {
        content()->addWidget(wrappedLabel(QStringLiteral(
            "This date has been brought through from the Master Programme. Change it here only if required.")));
    }
    auto *list = new QWidget;
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(insets::flush);
    lines->setSpacing(space::none);
    auto *marks = new QButtonGroup(this);
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const PlannerItem &row = offered.at(i);
        // Dividers go between rows only: three rows get two.
        if (i > 0) {
            auto *rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            setStyleRole(rule, "surface", QStringLiteral("divider"));
            lines->addWidget(rule);
        }
        // One line per row: the mark and name, its kind and the date it would give below.
        auto *mark =
            new QRadioButton(row.name.trimmed() + QLatin1Char('\n') +
                             (row.type == ItemType::section ? QStringLiteral("Summary") : QStringLiteral("Activity")) +
                             QStringLiteral(" · ") + plannerDateText(startOnSiteDateForItem(rows, row)));
        mark->setObjectName(QStringLiteral("startOnSiteRow-") + QString::number(row.id));
        marks->addButton(mark);
        m_marks.insert(row.id, mark);
        const qint64 id = row.id;
        // Changing the choice sends two signals, one from the mark that loses its tick. That one
        // is ignored, so the order in which they arrive does not matter.
        connect(mark, &QRadioButton::toggled, this, [this, id](bool on) {
            if (on) {
                m_row = id;
            }
        });
        lines->addWidget(mark);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumHeight(240);
    content()->addWidget(scroll);
    addRejectButton(QStringLiteral("Cancel"));
    m_use = addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Use as Start on Site"));
    // Has to follow the loop, since it looks the mark up in m_marks. The call after it gives the
    // date button its first text.
    chooseRow(chosenRow);
    chooseDate(chosenDate);
}

// An id that was not offered has no mark: value() returns null, and both the ticked mark and m_row
// stay as they are. The date is not touched in any case.
void StartOnSiteAnchorDialog::chooseRow(qint64 rowId) {
    if (QRadioButton *mark = m_marks.value(rowId)) {
        mark->setChecked(true);
        m_row = rowId;
    }
}

// Changes the date and the button's text together; going through here keeps the button from
// showing an old date.
void StartOnSiteAnchorDialog::chooseDate(const QDate &date) {
    m_date = date;
    m_dateButton->setText(QStringLiteral("Start on Site: ") + plannerDateText(date));
}

// The dialog may be destroyed while the picker is open, so after the wait it is reached only
// through the guarded pointer. Cancelling the picker keeps the old date.
QCoro::Task<> StartOnSiteAnchorDialog::pickDate() {
    QPointer<StartOnSiteAnchorDialog> self = this;
    DatePickerOptions options;
    options.helpText = QStringLiteral("Choose the new Start on Site date");
    const auto picked = co_await showPellorinDatePicker(this, m_date, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    if (self && picked) {
        self->chooseDate(*picked);
    }
}

QCoro::Task<std::optional<StartOnSiteChoice>> showStartOnSiteAnchorChooser(QWidget *parent, QList<PlannerItem> offered,
                                                                           QList<PlannerItem> rows, qint64 chosenRow,
                                                                           QDate chosenDate, bool fromMasterProgramme) {
    // With no rows to choose from no dialog is opened, and the caller gets the same answer as for
    // Cancel.
    if (offered.isEmpty()) {
        co_return std::nullopt;
    }
    QPointer<StartOnSiteAnchorDialog> dialog =
        new StartOnSiteAnchorDialog(offered, rows, chosenRow, chosenDate, fromMasterProgramme, parent);
    // The dialog holds its starting row and date even when cancelled, so the dialog code has to be
    // checked first. The return type is spelled out because the two returns have different types.
    const auto read = [](StartOnSiteAnchorDialog &d) -> std::optional<StartOnSiteChoice> {
        if (d.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return StartOnSiteChoice{d.chosenRow(), d.chosenDate()};
    };
    co_return co_await runPlannerDialog(dialog, read);
}

} // namespace pellorin::planner
