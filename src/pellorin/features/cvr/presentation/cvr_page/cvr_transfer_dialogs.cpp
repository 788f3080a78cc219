/*
 * Builds the modal dialogs for moving income, cost budget or contra-charges between CVR lines, and
 * for listing what has been posted. Each entry point returns a QCoro task: it opens a dialog,
 * suspends until that closes, and yields an optional that is empty unless the dialog was accepted.
 * The dialogs delete themselves on close, so answers are collected in shared state held by both
 * the coroutine and the widgets' callbacks, and nothing reads a widget after the wait. The menu,
 * posting and register dialogs only report what the user chose and leave acting on it to the
 * caller. Deletion is the exception, since it runs from inside the open register through the
 * caller's access callbacks.
 */
#include "features/cvr/presentation/cvr_page/cvr_transfer_dialogs.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace pellorin::cvr {

namespace {

// Each item shows the line's label and carries its id as item data, so callers read ids back by
// index. The combo has no parent until a layout adopts it.
QComboBox *cvrLinePicker(const CvrRecord &record, const QString &selected, const QString &name) {
    auto *picker = new QComboBox;
    picker->setObjectName(name);
    for (const CvrLineChoice &choice : cvrLineChoices(record)) {
        picker->addItem(choice.label, choice.id);
    }
    // An id that is not among the choices makes findData return -1, which clears the selection
    // instead of leaving the combo on the first line.
    picker->setCurrentIndex(picker->findData(selected));
    return picker;
}

QPushButton *cvrMenuChoice(const QString &title, const QString &subtitle, const QString &value) {
    auto *choice = new QPushButton(title + QStringLiteral("\n") + subtitle);
    choice->setObjectName(QStringLiteral("cvrTransfersChoice"));
    // The click handler in showCvrTransfersMenu reads this property back as the menu's answer, so
    // the value must be one that the menu's caller recognises.
    choice->setProperty("choice", value);
    setStyleRole(choice, "variant", QStringLiteral("outlined"));
    return choice;
}

// Yields true only when the delete button accepts the dialog; cancelling yields false. The label
// is taken by value so the coroutine owns its own copy.
QCoro::Task<bool> askCvrDeleteTransfer(QWidget *parent, QString label) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Delete transfer?"), 460);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrDeleteTransferDialog"));
    dialog->content()->addWidget(wrappedLabel(cvrDeleteTransferText(label)));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete transfer"));
    DialogResult finished(dialog);
    dialog->open();
    co_return co_await finished == QDialog::Accepted;
}

// Asks before removing the entry; the open register then shows the shorter list.
QCoro::Task<> deleteFromCvrRegister(QPointer<DialogFrame> register_, CvrRegisterAccess access,
                                    std::shared_ptr<std::function<void()>> fill, CvrRegisterRow entry) {
    if (!register_) {
        co_return;
    }
    // The register is the parent, so the question opens over it and the register stays open while
    // this coroutine waits.
    QCoro::Task<bool> asking = askCvrDeleteTransfer(register_, entry.deletionLabel);
    const bool confirmed = co_await std::move(asking);
    // Everything is checked again after the wait, because the register may have closed meanwhile.
    // The pointer is then null once the dialog is destroyed, and the function inside fill is
    // already emptied when the register's own coroutine has resumed.
    if (!register_ || !confirmed || !access.remove || !*fill) {
        co_return;
    }
    // The list is rebuilt only when the removal reports success; otherwise the rows stay as they
    // are. Rebuilding discards the row whose button started this, which is why the entry and fill
    // are held by value here.
    if (access.remove(entry.kind, entry.entryId)) {
        (*fill)();
    }
}

} // namespace

// Yields "review", "income", "budget" or "contra" for the button clicked, or nothing on cancel.
// The number of existing entries is only shown in the first button's subtitle.
QCoro::Task<std::optional<QString>> showCvrTransfersMenu(QWidget *parent, qsizetype existingEntries) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("What would you like to transfer?"), 460);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrTransfersMenuDialog"));
    auto chosen = std::make_shared<std::optional<QString>>();
    // This helper captures locals by reference because it runs only before the first suspension.
    // The click handler outlives that, so it copies its pointers and shares the answer.
    const auto add = [&](QPushButton *choice) {
        // The answer is stored before accept, so that it is in place when the waiting coroutine
        // resumes.
        QObject::connect(choice, &QPushButton::clicked, dialog, [dialog, chosen, choice] {
            *chosen = choice->property("choice").toString();
            dialog->accept();
        });
        dialog->content()->addWidget(choice);
    };
    add(cvrMenuChoice(QStringLiteral("Review existing transfers"),
                      QString::number(existingEntries) + QStringLiteral(" existing entries"),
                      QStringLiteral("review")));
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    setStyleRole(divider, "surface", QStringLiteral("divider"));
    dialog->content()->addWidget(divider);
    add(cvrMenuChoice(QStringLiteral("Transfer client value"), QStringLiteral("Move income between two CVR rows"),
                      QStringLiteral("income")));
    add(cvrMenuChoice(QStringLiteral("Transfer cost budget"),
                      QStringLiteral("Move cost allowance between two CVR rows"), QStringLiteral("budget")));
    add(cvrMenuChoice(QStringLiteral("Post contra-charge"),
                      QStringLiteral("Move cost responsibility between contractors"), QStringLiteral("contra")));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *chosen;
}

// One form serves all three kinds of posting; the kind selects the texts and whether a status is
// asked for. The record only fills the pickers and is not changed. The result is the edited copy
// of the form, or nothing on cancel, so the caller's form is never touched.
QCoro::Task<std::optional<CvrPostingForm>> showCvrPostingDialog(QWidget *parent, CvrPostingKind kind, CvrRecord record,
                                                                CvrPostingForm form, bool amending) {
    const CvrPostingTexts texts = cvrPostingTexts(kind, amending);
    auto *dialog = new DialogFrame(parent, texts.title, 560);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrPostingDialog"));
    // The form lives outside the dialog: it is gone by the time the answer is read.
    auto working = std::make_shared<CvrPostingForm>(form);
    QVBoxLayout *content = dialog->content();
    content->addWidget(wrappedLabel(texts.firstPicker));
    QComboBox *first = cvrLinePicker(record, form.firstLineId, QStringLiteral("cvrPostingFirst"));
    content->addWidget(first);
    content->addWidget(wrappedLabel(texts.secondPicker));
    QComboBox *second = cvrLinePicker(record, form.secondLineId, QStringLiteral("cvrPostingSecond"));
    content->addWidget(second);
    // The activated signal fires for a user's choice, not when the index is set in code. Until
    // someone picks, the working form keeps the line id it was given, even if the picker shows no
    // selection.
    QObject::connect(first, &QComboBox::activated, dialog,
                     [working, first](int index) { working->firstLineId = first->itemData(index).toString(); });
    QObject::connect(second, &QComboBox::activated, dialog,
                     [working, second](int index) { working->secondLineId = second->itemData(index).toString(); });

    content->addWidget(wrappedLabel(texts.amountLabel));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("GBP ")));
    // A new posting starts with a blank field, while an amendment shows the existing amount.
    auto *amount = new QLineEdit(amending ? formatDecimal(form.amount, 2, false) : QString());
    amount->setObjectName(QStringLiteral("cvrPostingAmount"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountRow->addWidget(amount, 1);
    content->addLayout(amountRow);
    // Matches the blank field: without this, an amount already in the passed form would be
    // returned although the user had typed nothing.
    if (!amending) {
        working->amount = 0;
    }
    // Connected after the initial text is set, so an amendment whose amount is left alone returns
    // the original number and not one parsed back from the formatted text.
    QObject::connect(amount, &QLineEdit::textChanged, dialog,
                     [working](const QString &text) { working->amount = cvrParse(text); });

    // Only contra-charges offer a status; for the other kinds the form's status passes through
    // unchanged.
    if (kind == CvrPostingKind::contra) {
        content->addWidget(wrappedLabel(QStringLiteral("Status")));
        auto *status = new QComboBox;
        status->setObjectName(QStringLiteral("cvrPostingStatus"));
        // The enum travels as an int in the item data, and the handler below casts it back.
        status->addItem(QStringLiteral("Pending — record only"), int(CvrContraChargeStatus::pending));
        status->addItem(QStringLiteral("Agreed — apply to forecast costs"), int(CvrContraChargeStatus::agreed));
        status->setCurrentIndex(status->findData(int(form.status)));
        QObject::connect(status, &QComboBox::activated, dialog, [working, status](int index) {
            working->status = CvrContraChargeStatus(status->itemData(index).toInt());
        });
        content->addWidget(status);
    }
    content->addWidget(wrappedLabel(QStringLiteral("Reason / reference")));
    auto *note = new QLineEdit(form.note);
    note->setObjectName(QStringLiteral("cvrPostingNote"));
    QObject::connect(note, &QLineEdit::textChanged, dialog, [working](const QString &text) { working->note = text; });
    content->addWidget(note);
    QLabel *explanation = wrappedLabel(texts.explanation);
    setStyleRole(explanation, "textRole", QStringLiteral("muted"));
    content->addWidget(explanation);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, texts.confirm);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Safe to read although the dialog deletes itself, since the coroutine shares ownership of the
    // working form.
    co_return *working;
}

QCoro::Task<std::optional<CvrPostingForm>> showCvrBudgetTransferDialog(QWidget *parent, CvrRecord record,
                                                                       CvrPostingForm form, bool amending) {
    // Not a coroutine itself: it fixes the kind and hands on the task, moving its own copies of
    // the record and form into the shared dialog.
    return showCvrPostingDialog(parent, CvrPostingKind::budget, std::move(record), std::move(form), amending);
}

QCoro::Task<std::optional<CvrPostingForm>> showCvrIncomeTransferDialog(QWidget *parent, CvrRecord record,
                                                                       CvrPostingForm form, bool amending) {
    return showCvrPostingDialog(parent, CvrPostingKind::income, std::move(record), std::move(form), amending);
}

QCoro::Task<std::optional<CvrPostingForm>> showCvrContraChargeDialog(QWidget *parent, CvrRecord record,
                                                                     CvrPostingForm form, bool amending) {
    return showCvrPostingDialog(parent, CvrPostingKind::contra, std::move(record), std::move(form), amending);
}

// Yields the kind and id of the entry whose edit button was clicked, or nothing when closed.
// Amending is left to the caller, whereas deletions happen while the register stays open and
// refresh its list.
QCoro::Task<std::optional<CvrRegisterEdit>> showCvrTransferRegister(QWidget *parent, CvrRegisterAccess access) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Review transfers and contra-charges"), 640);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrTransferRegister"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("cvrRegisterList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(insets::flush);
    rows->setSpacing(space::related);
    dialog->content()->addWidget(list);
    auto chosen = std::make_shared<std::optional<CvrRegisterEdit>>();
    // The function is held through a shared pointer so that the rows' delete handlers can call the
    // same function that creates them.
    auto fill = std::make_shared<std::function<void()>>();
    QPointer<DialogFrame> guard(dialog);
    *fill = [=] {
        // Taking an item out of a layout passes its ownership to the caller and does not delete
        // its widget, so both are disposed of here. Hiding and unparenting remove the old row at
        // once, while deleteLater puts off its destruction until control returns to the event
        // loop.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        // The record is fetched again on each fill, so a refill after a deletion shows the current
        // postings. A missing callback or a null record gives the same message as an empty list.
        const CvrRecord *record = access.record ? access.record() : nullptr;
        const QList<CvrRegisterRow> entries = record ? cvrTransferRegisterRows(*record) : QList<CvrRegisterRow>();
        if (entries.isEmpty()) {
            QLabel *empty = wrappedLabel(QStringLiteral("No transfers or contra-charges have been posted yet."));
            empty->setObjectName(QStringLiteral("cvrRegisterEmpty"));
            setStyleRole(empty, "textRole", QStringLiteral("muted"));
            rows->addWidget(empty);
        }
        const PellorinTheme &theme = PellorinTheme::of(dialog);
        for (const CvrRegisterRow &entry : entries) {
            // These defaults stand for budget transfers. Income gets its own symbol in the success
            // tone, and a contra-charge takes the success tone once agreed and the warning tone
            // before that.
            QColor colour = QColor(namedColour::blue);
            QString symbol = QStringLiteral("swap_horiz");
            if (entry.kind == CvrPostingKind::income) {
                colour = theme.tone(QStringLiteral("success")).ink;
                symbol = QStringLiteral("compare_arrows");
            } else if (entry.kind == CvrPostingKind::contra) {
                colour = theme.tone(entry.agreed ? QStringLiteral("success") : QStringLiteral("warning")).ink;
                symbol = QStringLiteral("folder");
            }
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("cvrRegisterRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(insets::flush);
            auto *icon = new QLabel;
            icon->setPixmap(materialPixmap(symbol, colour, 20));
            line->addWidget(icon);
            auto *titles = new QVBoxLayout;
            QLabel *title = wrappedLabel(entry.title);
            title->setObjectName(QStringLiteral("cvrRegisterTitle"));
            // Plain text stops the label from treating an entry's wording as markup, so a title
            // containing "<b>" appears exactly as typed.
            title->setTextFormat(Qt::PlainText);
            titles->addWidget(title);
            QLabel *subtitle = wrappedLabel(entry.subtitle);
            subtitle->setTextFormat(Qt::PlainText);
            setStyleRole(subtitle, "textRole", QStringLiteral("muted"));
            titles->addWidget(subtitle);
            line->addLayout(titles, 1);
            line->addWidget(new QLabel(cvrMoney(entry.amount)));
            QToolButton *edit = symbolButton(QStringLiteral("edit"), QStringLiteral("Amend transfer"));
            edit->setObjectName(QStringLiteral("cvrRegisterEdit"));
            QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Delete transfer"));
            remove->setObjectName(QStringLiteral("cvrRegisterDelete"));
            remove->setIcon(materialIcon(u"delete", theme.tone(QStringLiteral("danger")).ink, 18));
            // Only deletion depends on the entry; the edit button stays enabled for every row.
            remove->setEnabled(entry.deletable);
            QObject::connect(edit, &QToolButton::clicked, dialog, [dialog, chosen, entry] {
                *chosen = CvrRegisterEdit{entry.kind, entry.entryId};
                dialog->accept();
            });
            // The handler starts the deletion and returns without waiting for the answer. It holds
            // copies of all it passes on, with the register behind a guarded pointer.
            QObject::connect(remove, &QToolButton::clicked, dialog, [guard, access, fill, entry] {
                async::detach(deleteFromCvrRegister(guard, access, fill, entry), guard.data(), lcCvr);
            });
            line->addWidget(edit);
            line->addWidget(remove);
            rows->addWidget(row);
        }
    };
    (*fill)();
    dialog->addRejectButton(QStringLiteral("Close"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    *fill = nullptr; // the rows' callbacks hold it; break the cycle
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *chosen;
}

} // namespace pellorin::cvr
