/*
 * Builds three modal dialogs for labour planning as coroutines: each assembles a DialogFrame,
 * opens it and suspends until it finishes, then turns the result code into an answer. Where there
 * is more to return than yes or no, the button and field handlers write into a shared object that
 * the coroutine also holds, so the answer can still be read once the dialog has deleted itself.
 * Anything other than QDialog::Accepted discards that object. The caller applies the answer, as no
 * model is touched here.
 */
#include "features/labour/presentation/labour_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace pellorin::labour {

namespace dialogs {
namespace {

// Plain text format matters because role names typed by users reach these labels, and Qt would
// otherwise try to detect rich text in them. The label is made without a parent and gets one when
// a layout adopts it, so a caller that never adds it would leak it.
QLabel *textLabel(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

} // namespace
} // namespace dialogs

// The strings are taken by value because the coroutine outlives the calling expression: a
// reference to a temporary would dangle after the first suspension.
QCoro::Task<std::optional<QString>> showLabourTypeDialog(QWidget *parent, QString title, QString name,
                                                         bool offerDelete) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, title, 420);
    dialog->setObjectName(QStringLiteral("labourTypeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = dialogs::textLabel(QStringLiteral("Labour / trade type"));
    auto *field = new QLineEdit(name, dialog);
    field->setObjectName(QStringLiteral("labourTypeName"));
    field->setAccessibleName(QStringLiteral("Labour / trade type"));
    label->setBuddy(field);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(field);
    // Stays empty until a button handler fills it, and is shared because the dialog may already be
    // gone when the coroutine reads it.
    auto answer = std::make_shared<std::optional<QString>>();
    // Stores the answer before accept(), so an accepted result implies a filled answer. The raw
    // dialog pointer is enough here: the connections using this lambda have the dialog as their
    // context and end with it.
    const auto closeWith = [dialog = dialog.data(), answer](const QString &text) {
        *answer = text;
        dialog->accept();
    };
    // Delete closes as an accepted dialog too, so the caller has to compare the text with
    // labourDeleteMarker before treating it as a name.
    if (offerDelete) {
        PellorinButton *remove =
            dialog->addButton(PellorinButton::Kind::destructive, QStringLiteral("Delete"), QStringLiteral("delete"));
        remove->setObjectName(QStringLiteral("labourTypeDelete"));
        QObject::connect(remove, &QPushButton::clicked, dialog, [closeWith] { closeWith(labourDeleteMarker); });
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("labourTypeSave"));
    // Trimming turns "  Joiner " into "Joiner", and a field of spaces into an empty string. That
    // is still an engaged optional, so the caller can tell a blank save from a cancel and has to
    // decide what blank means.
    const auto submit = [closeWith, field] { closeWith(field->text().trimmed()); };
    QObject::connect(save, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    field->setFocus();
    // open() returns at once, unlike exec(), so the wait happens at co_await while the event loop
    // keeps running. The result object is attached before the dialog is shown.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

// Needs no shared answer because the result code says it all: closing the dialog in any way but
// the confirm button counts as no.
QCoro::Task<bool> showDeleteLabourTypeDialog(QWidget *parent, QString roleName) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Delete labour type?"), 440);
    dialog->setObjectName(QStringLiteral("deleteLabourTypeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(
        dialogs::textLabel(QStringLiteral("Delete ") + roleName +
                           QStringLiteral(" and all of its weekly allowances and commercial pricing? "
                                          "This cannot be undone.")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog
        ->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete labour type"),
                          QStringLiteral("delete"))
        ->setObjectName(QStringLiteral("deleteLabourTypeConfirm"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<LabourWeekEdit>> showLabourWeekDialog(QWidget *parent, LabourWeekDialogRequest request) {
    const QString title = (request.extension ? QStringLiteral("Overrun forecast \u00B7 ") : QString()) +
                          request.roleName + QStringLiteral(" \u00B7 w/c ") +
                          request.week.toString(QStringLiteral("d MMM yyyy"));
    QPointer<DialogFrame> dialog = new DialogFrame(parent, title, 460);
    dialog->setObjectName(QStringLiteral("labourWeekDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // The working copy that the handlers below change as the user types and toggles. It starts
    // from the request, so saving without a change returns the starting quantity and days, with
    // the week passed through labourMondayOf.
    auto edit = std::make_shared<LabourWeekEdit>();
    edit->week = labourMondayOf(request.week);
    edit->quantity = request.start.quantity;
    edit->days = request.start.workingDays;

    auto *operativesLabel = dialogs::textLabel(QStringLiteral("Number of operatives"));
    auto *operatives = new QLineEdit(dialog);
    operatives->setObjectName(QStringLiteral("labourWeekOperatives"));
    operatives->setAccessibleName(QStringLiteral("Number of operatives"));
    operatives->setInputMethodHints(Qt::ImhDigitsOnly);
    // Zero shows as an empty field, not "0". The text is set before textChanged is connected, so
    // filling the field does not run the handler.
    operatives->setText(edit->quantity == 0 ? QString() : QString::number(edit->quantity));
    operativesLabel->setBuddy(operatives);
    dialog->content()->addWidget(operativesLabel);
    dialog->content()->addWidget(operatives);

    dialog->content()->addSpacing(space::related);
    dialog->content()->addWidget(dialogs::textLabel(QStringLiteral("Working days"), QStringLiteral("section")));
    auto *dayRow = new QWidget(dialog);
    auto *days = new QHBoxLayout(dayRow);
    days->setContentsMargins(insets::flush);
    days->setSpacing(space::tight);
    static const QStringList dayNames{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                      QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                      QStringLiteral("Sun")};
    QList<QPushButton *> toggles;
    // Days are numbered 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek(), while the names
    // and toggles are indexed from 0. Thursday is day 4 at index 3.
    for (int day = 1; day <= 7; ++day) {
        auto *toggle = new QPushButton(dayNames.at(day - 1), dayRow);
        toggle->setObjectName(QStringLiteral("labourWeekDay%1").arg(day));
        toggle->setCheckable(true);
        // The initial check comes before the toggled connections below, so it only mirrors
        // edit->days and does not modify it.
        toggle->setChecked(edit->days.contains(day));
        setStyleRole(toggle, "variant", QStringLiteral("segment"));
        days->addWidget(toggle);
        toggles.append(toggle);
    }
    dialog->content()->addWidget(dayRow);
    dialog->content()->addWidget(dialogs::textLabel(
        request.extension
            ? QStringLiteral("Accepted additional labour changes the forecast cost to complete. The original CVR "
                             "baseline is unchanged.")
            : QStringLiteral("Choose any days required for this labour budget, including weekends. This does not "
                             "change the programme calendar."),
        QStringLiteral("muted")));
    auto *summary = dialogs::textLabel(QString(), QStringLiteral("primary"));
    QFont summaryFont = summary->font();
    summaryFont.setBold(true);
    summary->setFont(summaryFont);
    summary->setObjectName(QStringLiteral("labourWeekSummary"));
    dialog->content()->addWidget(summary);

    // Captures the shared edit, not a copy of it, so each call sees the current quantity and
    // number of days.
    const auto refresh = [summary, edit] {
        summary->setText(labourWeekSummary(edit->quantity, int(edit->days.size())));
    };
    // Called once by hand, since no change signal has fired yet and the summary would otherwise
    // open blank.
    refresh();
    QObject::connect(operatives, &QLineEdit::textChanged, dialog, [edit, refresh](const QString &text) {
        edit->quantity = labourOperativesFromText(text);
        refresh();
    });
    for (int day = 1; day <= 7; ++day) {
        QObject::connect(toggles.at(day - 1), &QPushButton::toggled, dialog, [edit, refresh, day](bool on) {
            // Removing the day first keeps the list free of duplicates, and sorting after an
            // append keeps it in week order. With days 1, 3, 5, switching Tuesday on gives 1, 3,
            // 5, 2 and then 1, 2, 3, 5; switching Wednesday off then leaves 1, 2, 5.
            edit->days.removeAll(day);
            if (on) {
                edit->days.append(day);
                std::sort(edit->days.begin(), edit->days.end());
            }
            refresh();
        });
    }

    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save week"))
        ->setObjectName(QStringLiteral("labourWeekSave"));
    operatives->setFocus();
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The edit has been changing while the dialog was open, so this check is what makes Cancel
    // drop those changes.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Returned without validation: a quantity of 0 or an empty day list reaches the caller as it
    // stands.
    co_return *edit;
}

} // namespace pellorin::labour
