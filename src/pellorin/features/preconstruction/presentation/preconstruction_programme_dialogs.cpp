/*
 * Builds the master programme's three dialogs and hands each answer back through a coroutine. Each
 * one sets up its fields, waits in confirmed(), tests its QPointer, copies the fields into an
 * entry and releases the dialog with deleteLater(). That order matters because the fields belong
 * to the dialog and can be read only while it exists. The tender return has no input field: it
 * lives in a shared QDateTime that the return button changes and the waiting coroutine reads at
 * the end.
 */
#include "features/preconstruction/presentation/preconstruction_programme_dialogs.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "async/detach.h"

#include "core/values/en_gb_format.h"
#include "features/preconstruction/presentation/preconstruction_programme_views.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include "core/theme/metrics.h"

namespace pellorin::preconstruction {

namespace preconstruction_programme_dialogs {
namespace {

// Outer limits of the return date picker. The edit dialog offers the whole range, so a return
// already past can be picked; the add dialog starts at today and shares only the upper limit.
const QDate earliestDay(2020, 1, 1);
const QDate latestDay(2100, 1, 1);

QLineEdit *tenderLineField(QVBoxLayout *layout, const QString &label, const QString &name) {
    layout->addWidget(roleLabel(label, QStringLiteral("caption"), false));
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setAccessibleName(label);
    layout->addWidget(field);
    return field;
}

// Unlike tenderLineField(), this adds nothing to a layout, so the caller has to place the field.
// There is no caption: the hint is both placeholder and accessible name.
QPlainTextEdit *notesField(const QString &hint, const QString &name) {
    auto *field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // The height runs from two to four text lines plus 16 pixels: a line spacing of 17 gives 50 to
    // 84 pixels. Longer text scrolls inside the field.
    field->setMinimumHeight(2 * line + 16);
    field->setMaximumHeight(4 * line + 16);
    return field;
}

QWidget *programmeSideBySide(QWidget *a, QWidget *b) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(a, 1);
    layout->addWidget(b, 1);
    return row;
}

// The return button: shows the return in `pattern` and moves it to a picked day; `atNoon` sets
// 12:00 (the add dialog), otherwise the hour and minute stay.
PellorinButton *returnButton(QDialog *dialog, std::shared_ptr<QDateTime> value, const char16_t *pattern, QDate firstDay,
                             bool atNoon) {
    auto *button = outlinedButton(QString(), QStringLiteral("flag"));
    button->setObjectName(QStringLiteral("tenderReturnButton"));
    // Reads the shared value when called, so one lambda serves the first text and each later
    // change. The button starts without text and needs the call below.
    const auto show = [button, value, pattern] {
        button->setText(QStringLiteral("Tender return · ") + formatDateTimePattern(*value, pattern));
    };
    show();
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, button, value, show, firstDay, atNoon]() {
        // The inner lambda captures nothing and takes what it needs as parameters. Parameters live
        // in the coroutine frame, whereas captures would stay in the closure, a temporary that is
        // gone by the time the picker answers.
        async::detach(
            [](QPointer<QDialog> guard, QWidget *context, std::shared_ptr<QDateTime> value, auto show, QDate firstDay,
               bool atNoon) -> QCoro::Task<> {
                DatePickerOptions options;
                options.helpText = QStringLiteral("Tender return date");
                // The picker has to open on a day inside its range. With a stored return of 3
                // March and a first day of 10 March it opens on 10 March; the stored value changes
                // only when a day is picked.
                const QDate initial = std::clamp(value->date(), firstDay, latestDay);
                const std::optional<QDate> picked =
                    co_await showPellorinDatePicker(context, initial, firstDay, latestDay, options);
                // The dialog, and the button with it, may have been destroyed while the picker was
                // open, so this test comes before either is touched. A cancelled picker leaves the
                // return as it was.
                if (!guard || !picked) {
                    co_return;
                }
                *value = atNoon ? QDateTime(*picked, QTime(12, 0)) : withPickedDay(*value, *picked);
                show();
            }(QPointer<QDialog>(dialog), button, value, show, firstDay, atNoon),
            dialog, lcPreconstruction);
    });
    return button;
}

// Opens the dialog and waits for it; true when it was confirmed. The dialog still exists after.
QCoro::Task<bool> confirmed(DialogFrame *dialog) {
    // open() returns at once, so the waiting is done by the co_await while the event loop keeps
    // running. The waiter is bound to the dialog before it opens.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

} // namespace
} // namespace preconstruction_programme_dialogs

using namespace preconstruction_programme_dialogs;

// The entry is taken by value so that it lives as long as the coroutine. The three text fields
// come back as typed, neither trimmed nor parsed.
QCoro::Task<std::optional<AddTenderEntry>> showAddTenderDialog(QWidget *parent, AddTenderEntry initial) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Add tender to pre-construction"), 580);
    dialog->setObjectName(QStringLiteral("addTenderDialog"));
    QVBoxLayout *layout = dialog->content();
    layout->addWidget(wrappedLabel(QStringLiteral("Add a newly received tender directly to the live pre-construction "
                                                  "programme.")));
    QLineEdit *name = tenderLineField(layout, QStringLiteral("Tender / project name"), QStringLiteral("tenderName"));
    QLineEdit *client = tenderLineField(layout, QStringLiteral("Client"), QStringLiteral("tenderClient"));
    QLineEdit *value = tenderLineField(layout, QStringLiteral("Tender value"), QStringLiteral("tenderValue"));
    value->setPlaceholderText(QStringLiteral("£ "));
    value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    name->setText(initial.name);
    client->setText(initial.client);
    value->setText(initial.value);

    auto returnAt = std::make_shared<QDateTime>(initial.returnAt);
    // Today is the first day on offer. Picking 14 March stores 14 March 12:00; if the button is
    // not used, the initial return keeps its own time of day.
    layout->addWidget(returnButton(dialog, returnAt, u"d MMM yyyy", QDate::currentDate(), true));
    auto *start = new ProgrammeDateButton(QStringLiteral("Anticipated SOS"), initial.start, QStringLiteral("event"));
    start->setObjectName(QStringLiteral("startDate"));
    auto *handover =
        new ProgrammeDateButton(QStringLiteral("Anticipated H/O"), initial.handover, QStringLiteral("event"));
    handover->setObjectName(QStringLiteral("handoverDate"));
    layout->addWidget(programmeSideBySide(start, handover));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add to programme"));

    const bool accepted = co_await confirmed(dialog);
    // A null pointer means the dialog was destroyed during the wait. Its fields are gone too, so
    // this test has to come before any of them is read.
    if (!dialog) {
        co_return std::nullopt;
    }
    AddTenderEntry entry{name->text(), client->text(), value->text(), *returnAt, start->date(), handover->date()};
    dialog->deleteLater();
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return entry;
}

// The editable values come from initial; the row supplies only the heading and the note under the
// duration. Each member of estimators is offered, so the caller must narrow the list first.
QCoro::Task<std::optional<EditProgrammeEntry>> showEditProgrammeDialog(QWidget *parent, PreconstructionProgrammeRow row,
                                                                       QList<WorkspaceMember> estimators,
                                                                       EditProgrammeEntry initial) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Edit tender programme"), 620);
    dialog->setObjectName(QStringLiteral("editProgrammeDialog"));
    QVBoxLayout *layout = dialog->content();
    QLabel *title = roleLabel(row.name, QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    layout->addWidget(title);

    QPlainTextEdit *scope = notesField(QStringLiteral("Scope summary to be confirmed"), QStringLiteral("scope"));
    scope->setPlainText(initial.scope);
    layout->addWidget(scope);

    auto *estimatorColumn = new QWidget;
    auto *estimatorLayout = new QVBoxLayout(estimatorColumn);
    estimatorLayout->setContentsMargins(insets::flush);
    estimatorLayout->addWidget(roleLabel(QStringLiteral("Lead estimator"), QStringLiteral("caption"), false));
    auto *estimator = new QComboBox;
    estimator->setObjectName(QStringLiteral("leadEstimator"));
    estimator->setAccessibleName(QStringLiteral("Lead estimator"));
    // This item carries an invalid QVariant, which tells the choice of no estimator apart from a
    // member id when the box is read after the wait.
    estimator->addItem(QStringLiteral("Unallocated"), QVariant());
    for (const WorkspaceMember &member : estimators) {
        estimator->addItem(member.displayName(), member.id);
    }
    // Limits the open list to about 280 pixels, counting each item as the font height plus 8: a
    // height of 16 gives 280 / 24, so 11 items. The inner max prevents a division by zero, the
    // outer one keeps at least one item.
    estimator->setMaxVisibleItems(std::max(1, 280 / std::max(1, estimator->fontMetrics().height() + 8)));
    if (initial.estimatorMemberId) {
        // findData() gives -1 for an id that is not among the estimators; the max turns that into
        // 0, the Unallocated item, so the box always has a selection.
        estimator->setCurrentIndex(std::max(0, estimator->findData(*initial.estimatorMemberId)));
    }
    estimatorLayout->addWidget(estimator);

    auto *durationColumn = new QWidget;
    durationColumn->setFixedWidth(170);
    auto *durationLayout = new QVBoxLayout(durationColumn);
    durationLayout->setContentsMargins(insets::flush);
    durationLayout->addWidget(roleLabel(QStringLiteral("Tender duration"), QStringLiteral("caption"), false));
    auto *durationRow = new QHBoxLayout;
    auto *duration = new QLineEdit(initial.duration);
    duration->setObjectName(QStringLiteral("duration"));
    duration->setAccessibleName(QStringLiteral("Tender duration"));
    duration->setInputMethodHints(Qt::ImhDigitsOnly);
    durationRow->addWidget(duration, 1);
    durationRow->addWidget(roleLabel(QStringLiteral("weeks"), QStringLiteral("muted"), false));
    durationLayout->addLayout(durationRow);
    durationLayout->addWidget(roleLabel(row.hasManualDuration
                                            ? QStringLiteral("Manual override")
                                            : QStringLiteral("Calculated from tender receipt to return"),
                                        QStringLiteral("caption")));
    auto *pair = new QWidget;
    auto *pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(insets::flush);
    pairLayout->setSpacing(space::items);
    pairLayout->addWidget(estimatorColumn, 1);
    pairLayout->addWidget(durationColumn, 0, Qt::AlignTop);
    layout->addWidget(pair);

    auto returnAt = std::make_shared<QDateTime>(initial.returnAt);
    // Here the time of day is shown and kept: a return of 14 March 10:30 moved to 20 March becomes
    // 20 March 10:30.
    layout->addWidget(returnButton(dialog, returnAt, u"d MMM yyyy · HH:mm", earliestDay, false));
    auto *start = new ProgrammeDateButton(QStringLiteral("Proposed SOS"), initial.start, QStringLiteral("event"));
    start->setObjectName(QStringLiteral("startDate"));
    auto *handover = new ProgrammeDateButton(QStringLiteral("Proposed H/O"), initial.handover, QStringLiteral("event"));
    handover->setObjectName(QStringLiteral("handoverDate"));
    layout->addWidget(programmeSideBySide(start, handover));
    if (estimators.isEmpty()) {
        layout->addWidget(roleLabel(QStringLiteral("Add or edit a person in Team Access and select Estimator under "
                                                   "Project functions to allocate them here."),
                                    QStringLiteral("note")));
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save programme"));

    const bool accepted = co_await confirmed(dialog);
    if (!dialog) {
        co_return std::nullopt;
    }
    EditProgrammeEntry entry;
    entry.scope = scope->toPlainText();
    const QVariant chosen = estimator->currentData();
    if (chosen.isValid()) {
        entry.estimatorMemberId = chosen.toString();
    }
    entry.duration = duration->text();
    entry.returnAt = *returnAt;
    entry.start = start->date();
    entry.handover = handover->date();
    dialog->deleteLater();
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return entry;
}

// The row is used only for its name in the heading; the caller joins the answer to the tender.
QCoro::Task<std::optional<ArchiveTenderEntry>> showArchiveTenderDialog(QWidget *parent,
                                                                       PreconstructionProgrammeRow row) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Archive tender"), 520);
    dialog->setObjectName(QStringLiteral("archiveTenderDialog"));
    QVBoxLayout *layout = dialog->content();
    layout->addWidget(headingLabel(row.name));
    layout->addWidget(roleLabel(QStringLiteral("Outcome"), QStringLiteral("caption"), false));
    auto *outcome = new QComboBox;
    outcome->setObjectName(QStringLiteral("outcome"));
    outcome->setAccessibleName(QStringLiteral("Outcome"));
    // The second argument is the value handed back, so the visible wording can change without
    // affecting the caller. The first item is selected from the start, so confirming an untouched
    // box answers "lost".
    outcome->addItem(QStringLiteral("Tender lost"), QStringLiteral("lost"));
    outcome->addItem(QStringLiteral("Withdrawn / no longer proceeding"), QStringLiteral("withdrawn"));
    layout->addWidget(outcome);
    layout->addWidget(roleLabel(QStringLiteral("Reason / outcome note"), QStringLiteral("caption"), false));
    // The sample sentence is only a placeholder: a note left untouched comes back empty.
    QPlainTextEdit *note = notesField(QStringLiteral("Client awarded to another contractor"), QStringLiteral("note"));
    layout->addWidget(note);
    layout->addWidget(wrappedLabel(QStringLiteral("This removes the tender from every live programme and "
                                                  "pre-construction view while retaining its reporting and audit "
                                                  "history.")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Archive tender"));

    const bool accepted = co_await confirmed(dialog);
    if (!dialog) {
        co_return std::nullopt;
    }
    ArchiveTenderEntry entry{outcome->currentData().toString(), note->toPlainText()};
    dialog->deleteLater();
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return entry;
}

} // namespace pellorin::preconstruction
