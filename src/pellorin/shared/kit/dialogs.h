#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pellorin {

enum class DatePickerEntryMode { calendar, input };

struct DatePickerOptions {
    std::optional<QString> helpText;    // default "Select date"
    std::optional<QString> cancelText;  // default "Cancel"
    std::optional<QString> confirmText; // default "OK"
    DatePickerEntryMode initialEntryMode = DatePickerEntryMode::calendar;
    // Given the dialog (already in the light theme), may return a widget to show instead; null keeps
    // the dialog as it is.
    std::function<QDialog *(QWidget *context, QDialog *dialog)> builder;
};

// The app's date picker: the standard calendar dialog in the light theme, within [firstDate,
// lastDate]. Answers the chosen date, or none when the user cancels.
QCoro::Task<std::optional<QDate>> showPellorinDatePicker(QWidget *context, QDate initialDate, QDate firstDate,
                                                         QDate lastDate, DatePickerOptions options = {});

struct TimePickerOptions {
    std::optional<QString> helpText;    // default "Select time"
    std::optional<QString> cancelText;  // default "Cancel"
    std::optional<QString> confirmText; // default "OK"
};

// The app's time picker, beside the date picker: hour and minute in 24-hour form, in the light
// theme. Answers the chosen time (seconds 0), or none when the user cancels.
QCoro::Task<std::optional<QTime>> showPellorinTimePicker(QWidget *context, QTime initialTime,
                                                         TimePickerOptions options = {});

// Asks before deleting a list (or record, or report) of project records, then deletes them with
// `deleteRecords`. Answers true when they were deleted; false when the user declined, the screen went
// away meanwhile, or the deletion failed (then a message says so for 4 seconds).
QCoro::Task<bool> confirmDeleteProjectRecords(QWidget *context, int recordCount, QString name,
                                              std::function<QCoro::Task<>()> deleteRecords,
                                              QString kind = QStringLiteral("list"));

// Asks before a guarded action: the message, "Cancel" and the confirm button (red when
// destructive). True only for the confirm button; closing the dialog otherwise answers false.
QCoro::Task<bool> confirmAction(QWidget *context, QString title, QString message, QString confirmLabel,
                                bool destructive = false);

// The same question with its own cancel text, and names a test or the layout check finds it by.
struct ConfirmQuestion {
    QString title;
    QString message;
    QString confirmLabel;
    QString cancelLabel = QStringLiteral("Cancel");
    bool destructive = false;
    QString dialogName = QStringLiteral("confirmActionDialog");
    QString confirmName;
};
QCoro::Task<bool> askToConfirm(QWidget *context, ConfirmQuestion question);

// The one question before a form or sheet closes over what the user entered and did not save:
// "Discard changes?", "Cancel" (keeps it open with what was entered) and a red "Discard". True only
// for "Discard".
inline constexpr auto discardChangesTitle = "Discard changes?";
inline constexpr auto discardChangesText = "What you entered has not been saved. Discard it and close?";
inline constexpr auto discardChangesLabel = "Discard";
QCoro::Task<bool> confirmDiscardChanges(QWidget *context);

namespace detail {
QString deleteRecordsTitle(const QString &kind);
QString deleteRecordsText(const QString &kind, const QString &name, int recordCount);
} // namespace detail

} // namespace pellorin
