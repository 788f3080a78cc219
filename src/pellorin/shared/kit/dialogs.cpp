/*
 * Builds the app's modal questions, for a date, a time, a deletion or a plain yes or no, on
 * DialogFrame and answers each through a coroutine. The pickers and the deletion share one course:
 * open the dialog, await its result, read the widgets while the dialog still exists, schedule its
 * deletion, then check that the context survived the wait. The plain questions all end in
 * askToConfirm(), which needs only the result code and lets the dialog delete itself.
 */
#include "shared/kit/dialogs.h"
#include "core/theme/kit_palette.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace detail {

QString deleteRecordsTitle(const QString &kind) { return QStringLiteral("Delete this ") + kind + QStringLiteral("?"); }

// For the kind "record" the count is left out. Any other kind names it: "Walls" with 3 gives
// “Walls” and its 3 records, with 1 it says "1 record", and 0 takes the plural.
QString deleteRecordsText(const QString &kind, const QString &name, int recordCount) {
    if (kind == QLatin1String("record")) {
        return QStringLiteral("Delete \u201C") + name +
               QStringLiteral("\u201D? This cannot be undone. Other project records will remain.");
    }
    return QStringLiteral("Delete \u201C") + name + QStringLiteral("\u201D and its ") + QString::number(recordCount) +
           QStringLiteral(" record") + (recordCount == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral("? This cannot be undone. Other lists and project drawings will remain.");
}

} // namespace detail

// The calendar and the typed field are two pages of one stack, each with its own date. They are
// brought level only when the mode changes, so the visible page is the one that holds the user's
// latest choice.
QCoro::Task<std::optional<QDate>> showPellorinDatePicker(QWidget *context, QDate initialDate, QDate firstDate,
                                                         QDate lastDate, DatePickerOptions options) {
    QPointer<QWidget> guard(context);
    const QString help = options.helpText.value_or(QStringLiteral("Select date"));
    QPointer<DialogFrame> dialog = new DialogFrame(context, help, 380);
    dialog->setObjectName(QStringLiteral("pellorinDatePicker"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light()); // every date picker is light
    auto *header = new QHBoxLayout;
    auto *helpLabel = roleLabel(help, QStringLiteral("caption"));
    helpLabel->setObjectName(QStringLiteral("datePickerHelp"));
    header->addWidget(helpLabel, 1);
    auto *modeToggle = new QToolButton;
    modeToggle->setObjectName(QStringLiteral("datePickerMode"));
    setStyleRole(modeToggle, "variant", QStringLiteral("icon"));
    header->addWidget(modeToggle);
    dialog->content()->addLayout(header);

    auto *pages = new QStackedWidget;
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setDateRange(firstDate, lastDate);
    calendar->setSelectedDate(initialDate);
    calendar->setGridVisible(false);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // No week-number column: the month grid alone fits the picker's width in every UI font.
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto *input = new QDateEdit(initialDate);
    input->setObjectName(QStringLiteral("datePickerInput"));
    input->setDateRange(firstDate, lastDate);
    input->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    pages->addWidget(calendar);
    pages->addWidget(input);
    dialog->content()->addWidget(pages);
    // Copies the date from the page being left to the page being shown, so a switch keeps the
    // choice: 14/03 typed in the field is selected when the calendar appears. Both pages start
    // from initialDate, so the first call may copy in either direction.
    auto setMode = [pages, modeToggle, calendar, input](DatePickerEntryMode mode) {
        const bool toCalendar = mode == DatePickerEntryMode::calendar;
        if (toCalendar) {
            calendar->setSelectedDate(input->date());
        } else {
            input->setDate(calendar->selectedDate());
        }
        pages->setCurrentIndex(toCalendar ? 0 : 1);
        // The icon follows the font: a height of 16 gives a 20 pixel square.
        const int size = modeToggle->fontMetrics().height() + 4;
        modeToggle->setIcon(
            materialIcon(toCalendar ? u"edit" : u"calendar_today", QColor::fromRgba(kitRole::dialogIcon), size));
        modeToggle->setIconSize(QSize(size, size));
        modeToggle->setToolTip(toCalendar ? QStringLiteral("Switch to input") : QStringLiteral("Switch to calendar"));
        // Without an icon the button would be blank, so the tooltip's words stand in as its text.
        modeToggle->setText(modeToggle->icon().isNull() ? modeToggle->toolTip() : QString());
    };
    setMode(options.initialEntryMode);
    // The current page is the only record of the mode, so there is no separate flag to keep in
    // step. With the dialog as context object the connection ends when the dialog does.
    QObject::connect(modeToggle, &QToolButton::clicked, dialog, [pages, setMode] {
        setMode(pages->currentIndex() == 0 ? DatePickerEntryMode::input : DatePickerEntryMode::calendar);
    });

    // Goes through the frame's closeByUser(), so Cancel can first ask about input entered by hand,
    // while the accept button closes without asking.
    dialog->addRejectButton(options.cancelText.value_or(QStringLiteral("Cancel")));
    dialog->addAcceptButton(PellorinButton::Kind::primary, options.confirmText.value_or(QStringLiteral("OK")));

    // The dialog opened and awaited may be the builder's own, but the date is still read from the
    // pages in `dialog`. Both are therefore tracked separately, and the frame has to outlive the
    // wait for a date to be returned.
    QPointer<QDialog> shown = dialog.data();
    if (options.builder) {
        if (QDialog *built = options.builder(context, dialog)) {
            shown = built;
        }
    }
    shown->setWindowModality(Qt::WindowModal);
    shown->open();
    DialogResult finished(shown);
    const int result = co_await finished;
    std::optional<QDate> chosen;
    if (result == QDialog::Accepted && dialog) {
        // Only the visible page is current; the hidden one may still hold the date from before the
        // last switch.
        chosen = pages->currentIndex() == 0 ? calendar->selectedDate() : input->date();
    }
    if (dialog) {
        dialog->deleteLater();
    }
    // Without a builder this is the same object as `dialog`; a repeated deleteLater() still
    // deletes it once.
    if (shown) {
        shown->deleteLater();
    }
    // A null context ends here too, so the picker then answers none whatever was chosen.
    if (!guard) {
        co_return std::nullopt;
    }
    co_return chosen;
}

QCoro::Task<std::optional<QTime>> showPellorinTimePicker(QWidget *context, QTime initialTime,
                                                         TimePickerOptions options) {
    QPointer<QWidget> guard(context);
    const QString help = options.helpText.value_or(QStringLiteral("Select time"));
    QPointer<DialogFrame> dialog = new DialogFrame(context, help, 320);
    dialog->setObjectName(QStringLiteral("pellorinTimePicker"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light()); // as the date picker
    auto *helpLabel = roleLabel(help, QStringLiteral("caption"));
    helpLabel->setObjectName(QStringLiteral("timePickerHelp"));
    dialog->content()->addWidget(helpLabel);
    // Seconds are dropped on the way in, so 09:41:37 opens as 09:41. An invalid time opens at
    // 12:00.
    auto *input = new QTimeEdit(initialTime.isValid() ? QTime(initialTime.hour(), initialTime.minute()) : QTime(12, 0));
    input->setObjectName(QStringLiteral("timePickerInput"));
    input->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog->content()->addWidget(input);
    dialog->addRejectButton(options.cancelText.value_or(QStringLiteral("Cancel")));
    dialog->addAcceptButton(PellorinButton::Kind::primary, options.confirmText.value_or(QStringLiteral("OK")))
        ->setObjectName(QStringLiteral("timePickerConfirm"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    input->setFocus();
    DialogResult finished(dialog);
    const int result = co_await finished;
    std::optional<QTime> chosen;
    if (result == QDialog::Accepted && dialog) {
        chosen = QTime(input->time().hour(), input->time().minute());
    }
    if (dialog) {
        dialog->deleteLater();
    }
    if (!guard) {
        co_return std::nullopt;
    }
    co_return chosen;
}

// The parameters are taken by value and so live in the coroutine's frame: `deleteRecords` and
// whatever it captured stay alive until the awaited deletion ends.
QCoro::Task<bool> confirmDeleteProjectRecords(QWidget *context, int recordCount, QString name,
                                              std::function<QCoro::Task<>()> deleteRecords, QString kind) {
    QPointer<QWidget> guard(context);
    QPointer<DialogFrame> dialog = new DialogFrame(context, detail::deleteRecordsTitle(kind), 440);
    dialog->setObjectName(QStringLiteral("confirmDeleteRecords"));
    auto *text = wrappedLabel(detail::deleteRecordsText(kind, name, recordCount));
    text->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *remove = dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete ") + kind,
                                           QStringLiteral("delete"));
    remove->setObjectName(QStringLiteral("confirmDelete"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    // Nothing is deleted unless the user accepted and the context still exists; a null context
    // therefore always answers false.
    if (result != QDialog::Accepted || !guard) {
        co_return false;
    }
    // Covers both a throw from the call itself and one that surfaces when the task is awaited.
    try {
        auto work = deleteRecords();
        co_await std::move(work);
    } catch (...) {
        // Checked again because the context may have been destroyed during the deletion; the
        // failure is then answered without a message.
        if (guard) {
            showTransientMessage(guard,
                                 QStringLiteral("The list could not be deleted. Sync any pending edits, check "
                                                "your connection and permissions, then try again."),
                                 std::chrono::seconds(4));
        }
        co_return false;
    }
    // Reports that the deletion finished, whether or not the context is still there; a caller that
    // goes on to use its widget has to check that itself.
    co_return true;
}

// Not a coroutine itself: it fills in a question and hands back the task of askToConfirm(),
// leaving the cancel label and the dialog's name at their defaults.
QCoro::Task<bool> confirmAction(QWidget *context, QString title, QString message, QString confirmLabel,
                                bool destructive) {
    ConfirmQuestion question;
    question.title = std::move(title);
    question.message = std::move(message);
    question.confirmLabel = std::move(confirmLabel);
    question.destructive = destructive;
    return askToConfirm(context, std::move(question));
}

QCoro::Task<bool> askToConfirm(QWidget *context, ConfirmQuestion question) {
    auto *dialog = new DialogFrame(context, question.title, 440);
    dialog->setObjectName(question.dialogName);
    // Closing deletes the dialog, so nothing after the wait may touch it or its widgets; the
    // answer rests on `result` alone.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QLabel *message = wrappedLabel(question.message);
    message->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(message);
    dialog->addRejectButton(question.cancelLabel);
    // The frame makes a button of either kind the default one, so Enter confirms, destructive or
    // not.
    PellorinButton *confirm = dialog->addAcceptButton(question.destructive ? PellorinButton::Kind::destructive
                                                                           : PellorinButton::Kind::primary,
                                                      question.confirmLabel);
    if (!question.confirmName.isEmpty()) {
        confirm->setObjectName(question.confirmName);
    }
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Cancel, Escape and the window's close button all end as a rejection and answer false.
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> confirmDiscardChanges(QWidget *context) {
    return confirmAction(context, QString::fromUtf8(discardChangesTitle), QString::fromUtf8(discardChangesText),
                         QString::fromUtf8(discardChangesLabel), true);
}

} // namespace pellorin
