#include "shared/kit/dialogs.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_result.h"
#include "shared/kit/transient_message.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin {

namespace detail {

QString deleteRecordsTitle(const QString &kind) {
    return QStringLiteral("Delete this ") + kind + QStringLiteral("?");
}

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

QCoro::Task<std::optional<QDate>> showPellorinDatePicker(QWidget *context, QDate initialDate, QDate firstDate,
                                                         QDate lastDate, DatePickerOptions options) {
    QPointer<QWidget> guard(context);
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("pellorinDatePicker"));
    dialog->setWindowTitle(options.helpText.value_or(QStringLiteral("Select date")));
    PellorinTheme::applyTo(dialog, PellorinTheme::light()); // every date picker is light
    auto *layout = new QVBoxLayout(dialog);
    auto *header = new QHBoxLayout;
    auto *help = new QLabel(options.helpText.value_or(QStringLiteral("Select date")));
    help->setObjectName(QStringLiteral("datePickerHelp"));
    header->addWidget(help, 1);
    auto *modeToggle = new QToolButton;
    modeToggle->setObjectName(QStringLiteral("datePickerMode"));
    header->addWidget(modeToggle);
    layout->addLayout(header);

    auto *pages = new QStackedWidget;
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setDateRange(firstDate, lastDate);
    calendar->setSelectedDate(initialDate);
    calendar->setGridVisible(false);
    calendar->setFirstDayOfWeek(Qt::Monday);
    auto *input = new QDateEdit(initialDate);
    input->setObjectName(QStringLiteral("datePickerInput"));
    input->setDateRange(firstDate, lastDate);
    input->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    pages->addWidget(calendar);
    pages->addWidget(input);
    layout->addWidget(pages);
    auto setMode = [pages, modeToggle, calendar, input](DatePickerEntryMode mode) {
        if (mode == DatePickerEntryMode::calendar) {
            calendar->setSelectedDate(input->date());
            pages->setCurrentIndex(0);
            modeToggle->setText(QStringLiteral("\u270E"));
            modeToggle->setToolTip(QStringLiteral("Switch to input"));
        } else {
            input->setDate(calendar->selectedDate());
            pages->setCurrentIndex(1);
            modeToggle->setText(QStringLiteral("\u25A6"));
            modeToggle->setToolTip(QStringLiteral("Switch to calendar"));
        }
    };
    setMode(options.initialEntryMode);
    QObject::connect(modeToggle, &QToolButton::clicked, dialog, [pages, setMode] {
        setMode(pages->currentIndex() == 0 ? DatePickerEntryMode::input : DatePickerEntryMode::calendar);
    });

    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(options.cancelText.value_or(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    cancel->setProperty("variant", "text");
    auto *confirm = buttons->addButton(options.confirmText.value_or(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    confirm->setProperty("variant", "text");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    QPointer<QDialog> shown = dialog;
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
        chosen = pages->currentIndex() == 0 ? calendar->selectedDate() : input->date();
    }
    if (dialog) {
        dialog->deleteLater();
    }
    if (shown) {
        shown->deleteLater();
    }
    if (!guard) {
        co_return std::nullopt;
    }
    co_return chosen;
}

QCoro::Task<bool> confirmDeleteProjectRecords(QWidget *context, int recordCount, QString name,
                                              std::function<QCoro::Task<>()> deleteRecords, QString kind) {
    QPointer<QWidget> guard(context);
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("confirmDeleteRecords"));
    dialog->setWindowTitle(detail::deleteRecordsTitle(kind));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(detail::deleteRecordsTitle(kind));
    title->setObjectName(QStringLiteral("dialogTitle"));
    auto *text = new QLabel(detail::deleteRecordsText(kind, name, recordCount));
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setProperty("variant", "text");
    auto *remove = buttons->addButton(QStringLiteral("Delete ") + kind, QDialogButtonBox::AcceptRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #e11d48; color: white; }"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted || !guard) {
        co_return false;
    }
    try {
        auto work = deleteRecords();
        co_await std::move(work);
    } catch (...) {
        if (guard) {
            showTransientMessage(guard, QStringLiteral("The list could not be deleted. Sync any pending edits, check "
                                                       "your connection and permissions, then try again."),
                                 std::chrono::seconds(4));
        }
        co_return false;
    }
    co_return true;
}

} // namespace pellorin
