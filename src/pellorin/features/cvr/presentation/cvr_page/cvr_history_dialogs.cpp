/*
 * Builds and runs one dialog that lists a CVR line's client variations, budget adjustments or
 * costs and lets the user add and delete entries. showCvrHistory lays out the widgets, and their
 * handlers share one CvrHistoryParts that its coroutine frame keeps alive until the dialog
 * finishes. Handlers that edit look the line up afresh through the access callbacks, change it
 * directly and end in cvrHistoryEdited, which notifies the page before refreshCvrHistory rebuilds
 * the list. Matching, ordering and form reading are left to the history rules, so this code
 * handles widgets, lifetimes and the order of notices.
 */
#include "features/cvr/presentation/cvr_page/cvr_history_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/data/cvr_logging.h"
#include "features/cvr/presentation/cvr_page/cvr_history_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace pellorin::cvr {

namespace {

// The parts of one open history dialog that its callbacks share.
struct CvrHistoryParts {
    // Fixed when the dialog is built. It decides which entry list is shown and which of the
    // optional widgets below exist, so code touching those must branch on it first.
    CvrLineHistory kind = CvrLineHistory::costs;
    CvrHistoryAccess access;
    // Turns null when the dialog is destroyed. The raw widget pointers below do not, so code that
    // can resume after the dialog has gone must test this before using them.
    QPointer<DialogFrame> dialog;
    // The date the next added entry will carry. The picker sets it, as does a chosen variation
    // that has a date, and it survives an add so that several entries of one date can follow each
    // other.
    QDate date = QDate::currentDate();
    // The offered variation behind the budget adjustment being typed. It stays set through later
    // edits of the fields and through a refused add, until an entry is added.
    std::optional<CvrApprovedVariationSource> chosen;
    QPushButton *dateButton = nullptr;
    QLineEdit *first = nullptr; // description or supplier
    QLineEdit *reference = nullptr;
    QLineEdit *amount = nullptr;
    QLineEdit *notes = nullptr;
    QLabel *message = nullptr;
    // Null unless the kind is budgetAdjustments, as is the column below.
    QWidget *offered = nullptr;
    QVBoxLayout *offeredColumn = nullptr;
    QVBoxLayout *rows = nullptr;
    QLabel *footer = nullptr;
    // Null unless the kind is costs, as is the forecast field.
    QLineEdit *accrual = nullptr;
    QLineEdit *forecast = nullptr;
};

// The pound sign is a separate label beside the field, so the text handed to the parser holds only
// what was typed or set.
QLineEdit *cvrHistoryField(QVBoxLayout *column, const QString &label, const QString &name, bool money) {
    column->addWidget(wrappedLabel(label));
    auto *field = new QLineEdit;
    field->setObjectName(name);
    if (money) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("£ ")));
        row->addWidget(field, 1);
        column->addLayout(row);
    } else {
        column->addWidget(field);
    }
    return field;
}

// Handles items that are direct widgets, which is all that the rows and the offers column hold.
// Widgets inside a nested layout would be left behind.
void cvrClearHistoryLayout(QVBoxLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden and unparented now so the old row leaves the dialog at once, but destroyed
            // later: a refresh is often started by a click on a button inside this very row, which
            // must outlive its own signal.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget it
        // wrapped.
        delete item;
    }
}

// An empty `remove` gives a row without a delete button, which is how linked variations and
// opening balances are shown as read-only.
QWidget *cvrHistoryRow(const CvrHistoryRowTexts &texts, std::function<void()> remove, const QString &removeTip,
                       const QWidget *themed) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("cvrHistoryRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    const QStringList cells{texts.date, texts.main, texts.reference, texts.detail, texts.amount};
    for (qsizetype i = 0; i < cells.size(); ++i) {
        auto *cell = new QLabel(cells.at(i));
        // Descriptions and notes are typed by users, so anything in them that resembles markup is
        // shown literally.
        cell->setTextFormat(Qt::PlainText);
        // Cells 1 and 3, the main text and the detail, wrap and share the spare width; date,
        // reference and amount keep their natural width.
        cell->setWordWrap(i == 1 || i == 3);
        line->addWidget(cell, i == 1 || i == 3 ? 1 : 0);
    }
    if (remove) {
        QToolButton *button = symbolButton(QStringLiteral("delete"), removeTip);
        button->setObjectName(QStringLiteral("cvrHistoryDelete"));
        button->setIcon(materialIcon(u"delete", PellorinTheme::of(themed).tone(QStringLiteral("danger")).ink, 18));
        QObject::connect(button, &QToolButton::clicked, row, std::move(remove));
        line->addWidget(button);
    }
    return row;
}

// Declared ahead because the two functions depend on each other: cvrHistoryEdited calls the
// refresh, and the delete handlers made by the refresh call cvrHistoryEdited.
void refreshCvrHistory(const std::shared_ptr<CvrHistoryParts> &parts);

// After an edit: the page takes the change and the dialog shows it.
void cvrHistoryEdited(const std::shared_ptr<CvrHistoryParts> &parts) {
    // The page is told first, and the refresh then looks the line up again. Callers must finish
    // with their own CvrCostLine pointer before coming here, since the page may react by changing
    // what that pointer refers to.
    if (parts->access.changed) {
        parts->access.changed();
    }
    refreshCvrHistory(parts);
}

void refreshCvrHistory(const std::shared_ptr<CvrHistoryParts> &parts) {
    // With the line or the dialog gone, nothing is touched and the old content stays as it is. The
    // accrual and forecast fields are not written here, so a refresh during typing leaves their
    // text and cursor alone.
    CvrCostLine *line = parts->access.line ? parts->access.line() : nullptr;
    if (!line || !parts->dialog) {
        return;
    }
    parts->dateButton->setText(parts->date.toString(QStringLiteral("dd/MM/yyyy")));
    cvrClearHistoryLayout(parts->rows);
    const QString lineId = line->id;
    // Handlers hold the parts weakly so that widgets do not prolong their life; once nothing owns
    // the parts, lock() gives null and a late signal does nothing.
    std::weak_ptr<CvrHistoryParts> weak = parts;
    // Wraps a removal into a click handler that finds the line at the time of the click, not at
    // the time the row was drawn, and gives up quietly if it has gone.
    const auto entryRemover = [weak, lineId](std::function<void(CvrCostLine &)> remove) {
        return [weak, remove] {
            std::shared_ptr<CvrHistoryParts> held = weak.lock();
            CvrCostLine *target = held && held->access.line ? held->access.line() : nullptr;
            if (!target) {
                return;
            }
            remove(*target);
            // The accrual callback runs before the change notice, while `target` is still known to
            // be good. Client variations skip it, just as they do when an entry is added.
            if (held->kind != CvrLineHistory::clientVariations && held->access.refreshSuggestedAccrual) {
                held->access.refreshSuggestedAccrual(target->id);
            }
            cvrHistoryEdited(held);
        };
    };
    const QList<CvrApprovedVariationSource> sources =
        parts->access.approvedSources ? parts->access.approvedSources() : QList<CvrApprovedVariationSource>();
    switch (parts->kind) {
    case CvrLineHistory::clientVariations: {
        const QList<CvrApprovedVariationSource> linked = cvrLinkedVariations(sources, *line);
        for (const CvrApprovedVariationSource &source : linked) {
            const std::optional<QDate> date = source.date ? std::optional<QDate>(source.date->date()) : std::nullopt;
            // Linked rows come from the statement and not from the line's own entries, so they get
            // no remover. They stand above the manual ones, in the statement's order.
            parts->rows->addWidget(cvrHistoryRow(
                cvrApprovedChangeRowTexts(date, source.description, source.bqRef,
                                          QStringLiteral("Financial Statement · linked"), source.amount, std::nullopt),
                {}, {}, parts->dialog));
        }
        for (const CvrClientVariationEntry &entry : cvrNewestFirst(line->clientVariationEntries)) {
            // Copied because `entry` refers into the sorted copy, which is gone when the loop
            // ends, long before a click can arrive.
            const QString id = entry.id;
            parts->rows->addWidget(
                cvrHistoryRow(cvrApprovedChangeRowTexts(entry.date, entry.description, entry.reference, entry.notes,
                                                        entry.amount, std::nullopt),
                              entryRemover([id](CvrCostLine &target) { target.removeClientVariationEntry(id); }),
                              QStringLiteral("Delete approved change"), parts->dialog));
        }
        if (linked.isEmpty() && line->clientVariationEntries.isEmpty()) {
            parts->rows->addWidget(wrappedLabel(QStringLiteral("No client variations have been added.")));
        }
        // Linked and manual sums are added as whole pence and divided once. Linked 1250.50 and
        // manual 99.99 give 125050 + 9999 = 135049, shown as 1350.49.
        const qint64 linkedPence = cvrClientVariationTotalPence(linked);
        parts->footer->setText(QStringLiteral("Linked ") + cvrMoney(double(linkedPence) / 100) +
                               QStringLiteral(" · Manual ") + cvrMoney(line->manualClientVariations()) +
                               QStringLiteral(" · Total ") +
                               cvrMoney(double(linkedPence + line->manualClientVariationsPence()) / 100));
        break;
    }
    case CvrLineHistory::budgetAdjustments: {
        const double opening = cvrApprovedChangeOpening(*line);
        // The opening is a difference of doubles, so less than half a penny counts as none. A
        // figure of 0.3 with entries 0.1 and 0.2 leaves about -0.00000000000000006, which must not
        // become a row.
        if (line->approvedChangeEntries.isEmpty() && std::abs(opening) < 0.005) {
            parts->rows->addWidget(wrappedLabel(QStringLiteral("No budget adjustments have been entered.")));
        } else if (std::abs(opening) >= 0.005) {
            parts->rows->addWidget(cvrHistoryRow(
                cvrApprovedChangeRowTexts(std::nullopt, QStringLiteral("Opening / brought-forward adjustment"),
                                          QStringLiteral("Existing CVR value"), QString(), opening, std::nullopt),
                {}, {}, parts->dialog));
        }
        for (const CvrApprovedChangeEntry &entry : cvrNewestFirst(line->approvedChangeEntries)) {
            const QString id = entry.id;
            parts->rows->addWidget(
                cvrHistoryRow(cvrApprovedChangeRowTexts(entry.date, entry.description, entry.reference, entry.notes,
                                                        entry.amount, entry.clientApprovedValue),
                              entryRemover([id](CvrCostLine &target) { target.removeApprovedChangeEntry(id); }),
                              QStringLiteral("Delete approved change"), parts->dialog));
        }
        parts->footer->setText(QStringLiteral("Budget adjustments ") + cvrMoney(line->approvedChanges));
        // Rebuilt on each refresh, because adding or deleting an adjustment changes which
        // variations are still free to offer.
        cvrClearHistoryLayout(parts->offeredColumn);
        const QList<CvrApprovedVariationSource> offered =
            parts->access.record ? cvrOfferedVariations(sources, *parts->access.record(), *line)
                                 : QList<CvrApprovedVariationSource>();
        parts->offered->setVisible(!offered.isEmpty());
        for (const CvrApprovedVariationSource &source : offered) {
            auto *button =
                new QPushButton((source.bqRef.isEmpty() ? QStringLiteral("Approved variation") : source.bqRef) +
                                QStringLiteral(" · ") + source.trade + QStringLiteral("\n") + source.description +
                                QStringLiteral(" · client ") + cvrMoney(source.amount));
            button->setObjectName(QStringLiteral("cvrOfferedVariation"));
            button->setProperty("sourceKey", source.sourceKey);
            // Fills the form but leaves the amount empty: the client value on the button is what
            // the client approved, while the budget adjustment is for the user to decide. Nothing
            // is added to the line until the add button is pressed.
            QObject::connect(button, &QPushButton::clicked, button, [weak, source] {
                std::shared_ptr<CvrHistoryParts> held = weak.lock();
                if (!held) {
                    return;
                }
                held->first->setText(source.description);
                held->reference->setText(source.bqRef);
                if (source.date) {
                    held->date = source.date->date();
                }
                held->chosen = source;
                // Redraws the date button. This also discards the clicked button, which survives
                // until its handler returns because its deletion is deferred.
                refreshCvrHistory(held);
            });
            parts->offeredColumn->addWidget(button);
        }
        break;
    }
    case CvrLineHistory::costs: {
        const double opening = cvrCostOpening(*line);
        if (line->costEntries.isEmpty() && opening == 0) {
            parts->rows->addWidget(wrappedLabel(QStringLiteral("No costs have been entered for this line.")));
        } else if (std::abs(opening) > 0.005) {
            parts->rows->addWidget(
                cvrHistoryRow(cvrCostHistoryRowTexts(std::nullopt, QStringLiteral("Opening / brought-forward cost"),
                                                     QStringLiteral("Existing CVR value"), QString(), opening),
                              {}, {}, parts->dialog));
        }
        for (const CvrCostEntry &entry : cvrNewestFirst(line->costEntries)) {
            const QString id = entry.id;
            parts->rows->addWidget(cvrHistoryRow(
                cvrCostHistoryRowTexts(entry.date, entry.supplier, entry.reference, entry.notes, entry.amount),
                entryRemover([id](CvrCostLine &target) { target.removeCostEntry(id); }),
                QStringLiteral("Delete cost entry"), parts->dialog));
        }
        // The footer shows the line's own figure, which equals the opening plus the entries: an
        // opening of 400 with costs of 500 and 300 gives 1200.
        parts->footer->setText(QStringLiteral("Costs to date ") + cvrMoney(line->actualCost));
        break;
    }
    }
}

// Reads the form through the rule for its kind, stores the entry if the rule accepts it, then
// resets the form and sends out the change.
void addCvrHistoryEntry(const std::shared_ptr<CvrHistoryParts> &parts) {
    CvrCostLine *line = parts->access.line ? parts->access.line() : nullptr;
    if (!line) {
        return;
    }
    const QString notes = parts->notes->text();
    bool added = false;
    QString refusal;
    switch (parts->kind) {
    case CvrLineHistory::clientVariations:
        if (auto entry = readCvrClientVariation(parts->date, parts->first->text(), parts->reference->text(),
                                                parts->amount->text(), notes)) {
            line->clientVariationEntries.append(*entry);
            added = true;
        }
        refusal = cvrClientVariationRefusal;
        break;
    case CvrLineHistory::budgetAdjustments:
        if (auto entry = readCvrBudgetAdjustment(parts->date, parts->first->text(), parts->reference->text(),
                                                 parts->amount->text(), notes, parts->chosen)) {
            line->addApprovedChangeEntry(*entry);
            added = true;
        }
        refusal = cvrBudgetAdjustmentRefusal;
        break;
    case CvrLineHistory::costs:
        if (auto entry = readCvrCostEntry(parts->date, parts->first->text(), parts->reference->text(),
                                          parts->amount->text(), notes)) {
            line->addCostEntry(*entry);
            added = true;
        }
        refusal = cvrCostEntryRefusal;
        break;
    }
    if (!added) {
        // A refusal leaves the line and the typed text untouched, so the user can correct the form
        // and try again.
        parts->message->setText(refusal);
        parts->message->show();
        return;
    }
    if (parts->kind != CvrLineHistory::clientVariations && parts->access.refreshSuggestedAccrual) {
        parts->access.refreshSuggestedAccrual(line->id);
    }
    parts->message->hide();
    parts->message->clear();
    // Without this reset the next adjustment would be stored with the previous variation's source
    // key and client value.
    parts->chosen.reset();
    if (parts->kind != CvrLineHistory::costs) {
        parts->first->clear(); // the supplier stays for the next cost
    }
    parts->reference->clear();
    parts->amount->clear();
    parts->notes->clear();
    cvrHistoryEdited(parts);
}

// Takes the parts by value as a shared pointer, so they stay alive in this coroutine while the
// picker is open, even if the history dialog closes meanwhile.
QCoro::Task<> pickCvrHistoryDate(std::shared_ptr<CvrHistoryParts> parts, QString helpText) {
    QPointer<DialogFrame> dialog = parts->dialog;
    if (!dialog) {
        co_return;
    }
    DatePickerOptions options;
    options.helpText = helpText;
    QCoro::Task<std::optional<QDate>> picking =
        showPellorinDatePicker(dialog, parts->date, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    const std::optional<QDate> picked = co_await std::move(picking);
    // The dialog can be destroyed during the wait, leaving the widget pointers in `parts`
    // dangling, so it is tested again before the refresh. An empty result keeps the earlier date.
    if (!dialog || !picked) {
        co_return;
    }
    parts->date = *picked;
    refreshCvrHistory(parts);
}

// The parameters are taken by value because the coroutine outlives the call that starts it. `line`
// is used only while the dialog is being built, before the first suspension; the handlers look it
// up for themselves.
QCoro::Task<> showCvrHistory(QWidget *parent, CvrHistoryAccess access, CvrLineHistory kind) {
    CvrCostLine *line = access.line ? access.line() : nullptr;
    if (!line) {
        co_return;
    }
    struct Texts {
        QString suffix, information, dateHelp, first, reference, amount, add, name;
    };
    const Texts texts = [&]() -> Texts {
        switch (kind) {
        case CvrLineHistory::clientVariations:
            return {QStringLiteral(" · client variations"),
                    QStringLiteral("Approved Financial Statement allocations linked to this CVR row appear "
                                   "automatically. Separate manual client-income variations can also be recorded "
                                   "below."),
                    QStringLiteral("CLIENT VARIATION DATE"),
                    QStringLiteral("Approved client variation"),
                    QStringLiteral("Reference"),
                    QStringLiteral("Client value"),
                    QStringLiteral("Add client variation"),
                    QStringLiteral("cvrClientVariationHistory")};
        case CvrLineHistory::budgetAdjustments:
            return {QStringLiteral(" · budget adjustments"),
                    QStringLiteral("Enter only the increase or reduction to the baseline budget, not the full revised "
                                   "budget. Use a positive adjustment for extra allowance and a negative adjustment "
                                   "for a reduction. Approved client-variation allocations are suggested here and "
                                   "may be placed on another row when commercially appropriate."),
                    QStringLiteral("BUDGET ADJUSTMENT DATE"),
                    QStringLiteral("Budget adjustment"),
                    QStringLiteral("Instruction / reference"),
                    QStringLiteral("Adjustment amount (+/−)"),
                    QStringLiteral("Add budget adjustment"),
                    QStringLiteral("cvrApprovedChangeHistory")};
        // Costs take the texts after the switch, which also gives the lambda a return on every
        // path.
        case CvrLineHistory::costs: break;
        }
        return {QStringLiteral(" · cost history"),
                QStringLiteral("Add each invoice, payment or cost adjustment when it is recorded. Every entry is "
                               "retained below and the Costs to date total updates automatically."),
                QStringLiteral("COST ENTRY DATE"),
                QStringLiteral("Supplier / payee"),
                QStringLiteral("Invoice / reference"),
                QStringLiteral("Amount"),
                QStringLiteral("Add cost"),
                QStringLiteral("cvrCostHistory")};
    }();
    auto *dialog = new DialogFrame(parent, line->description + texts.suffix, 760);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(texts.name);
    auto parts = std::make_shared<CvrHistoryParts>();
    parts->kind = kind;
    parts->access = std::move(access);
    parts->dialog = dialog;
    QVBoxLayout *content = dialog->content();
    QLabel *information = wrappedLabel(texts.information);
    setStyleRole(information, "textRole", QStringLiteral("muted"));
    content->addWidget(information);
    std::weak_ptr<CvrHistoryParts> weak = parts;
    if (kind == CvrLineHistory::costs) {
        auto *live = new QHBoxLayout;
        auto *accrualColumn = new QVBoxLayout;
        parts->accrual = cvrHistoryField(accrualColumn, QStringLiteral("Accrual (optional)"),
                                         QStringLiteral("cvrHistoryAccrual"), true);
        auto *forecastColumn = new QVBoxLayout;
        parts->forecast = cvrHistoryField(forecastColumn, QStringLiteral("Forecast remaining"),
                                          QStringLiteral("cvrHistoryForecast"), true);
        live->addLayout(accrualColumn, 1);
        live->addLayout(forecastColumn, 1);
        content->addLayout(live);
        parts->accrual->setText(formatDecimal(line->accruedCost, 2, false));
        parts->forecast->setText(formatDecimal(line->forecastToComplete, 2, false));
        // textEdited fires for typing and not for setText, so filling either field from code never
        // marks its value as a manual override.
        QObject::connect(parts->accrual, &QLineEdit::textEdited, dialog, [weak](const QString &text) {
            std::shared_ptr<CvrHistoryParts> held = weak.lock();
            CvrCostLine *target = held && held->access.line ? held->access.line() : nullptr;
            if (!target) {
                return;
            }
            // True means that the forecast was recalculated from the new accrual, so its field has
            // to be brought into line. An overridden forecast is left as the user typed it.
            if (setCvrAccrualFromHistory(*target, text)) {
                held->forecast->setText(formatDecimal(target->forecastToComplete, 2, false));
            }
            cvrHistoryEdited(held);
        });
        QObject::connect(parts->forecast, &QLineEdit::textEdited, dialog, [weak](const QString &text) {
            std::shared_ptr<CvrHistoryParts> held = weak.lock();
            CvrCostLine *target = held && held->access.line ? held->access.line() : nullptr;
            if (!target) {
                return;
            }
            // The field is not written back, because reformatting it after each keystroke would
            // disturb the typing.
            setCvrForecastFromHistory(*target, text);
            cvrHistoryEdited(held);
        });
    }
    if (kind == CvrLineHistory::budgetAdjustments) {
        parts->offered = new QWidget;
        parts->offered->setObjectName(QStringLiteral("cvrOfferedVariations"));
        auto *offeredColumn = new QVBoxLayout(parts->offered);
        offeredColumn->setContentsMargins(insets::flush);
        offeredColumn->addWidget(wrappedLabel(QStringLiteral("Approved client variations available")));
        parts->offeredColumn = new QVBoxLayout;
        offeredColumn->addLayout(parts->offeredColumn);
        // Must be in the dialog before the first refresh, which may show it; a widget without a
        // parent would open as a window of its own.
        content->addWidget(parts->offered);
    }
    parts->dateButton = outlinedButton(QString(), QStringLiteral("calendar_today"));
    parts->dateButton->setObjectName(QStringLiteral("cvrHistoryDate"));
    TypedInputGuard::markAsField(parts->dateButton);
    // The handler returns while the picker is still open. Passing `held` by value gives the
    // detached coroutine its own share of the parts.
    QObject::connect(parts->dateButton, &QPushButton::clicked, dialog, [weak, help = texts.dateHelp] {
        if (std::shared_ptr<CvrHistoryParts> held = weak.lock(); held && held->dialog) {
            async::detach(pickCvrHistoryDate(held, help), held->dialog.data(), lcCvr);
        }
    });
    content->addWidget(parts->dateButton, 0, Qt::AlignLeft);
    parts->first = cvrHistoryField(content, texts.first, QStringLiteral("cvrHistoryFirst"), false);
    parts->reference = cvrHistoryField(content, texts.reference, QStringLiteral("cvrHistoryReference"), false);
    parts->amount = cvrHistoryField(content, texts.amount, QStringLiteral("cvrHistoryAmount"), true);
    parts->notes =
        cvrHistoryField(content, QStringLiteral("Notes (optional)"), QStringLiteral("cvrHistoryNotes"), false);
    PellorinButton *add = primaryButton(texts.add, QStringLiteral("add"));
    add->setObjectName(QStringLiteral("cvrHistoryAdd"));
    QObject::connect(add, &QPushButton::clicked, dialog, [weak] {
        if (std::shared_ptr<CvrHistoryParts> held = weak.lock()) {
            addCvrHistoryEntry(held);
        }
    });
    content->addWidget(add, 0, Qt::AlignLeft);
    parts->message = new QLabel;
    parts->message->setObjectName(QStringLiteral("cvrHistoryMessage"));
    parts->message->setTextFormat(Qt::PlainText);
    setStyleRole(parts->message, "notice", QStringLiteral("error"));
    parts->message->hide();
    content->addWidget(parts->message);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("cvrHistoryList"));
    parts->rows = new QVBoxLayout(list);
    parts->rows->setContentsMargins(insets::flush);
    content->addWidget(list);
    parts->footer = new QLabel;
    parts->footer->setObjectName(QStringLiteral("cvrHistoryFooter"));
    parts->footer->setTextFormat(Qt::PlainText);
    content->addWidget(parts->footer);
    // The first fill comes only after the date button, rows, footer and any offers block exist,
    // since the refresh writes to them without null checks.
    refreshCvrHistory(parts);
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Done"));
    DialogResult finished(dialog);
    dialog->open();
    // Waiting here keeps `parts`, the only lasting owner, alive while the dialog is open. No
    // result is passed back because edits are already in the line; text typed into the form but
    // not added is dropped.
    co_await finished;
}

} // namespace

// Not a coroutine itself: it moves the access into showCvrHistory, whose frame then owns it, so
// the caller's copy need not outlive the call.
QCoro::Task<> showCvrLineHistory(QWidget *parent, CvrLineHistory which, CvrHistoryAccess access) {
    return showCvrHistory(parent, std::move(access), which);
}

QCoro::Task<> showCvrClientVariationHistory(QWidget *parent, CvrHistoryAccess access) {
    return showCvrHistory(parent, std::move(access), CvrLineHistory::clientVariations);
}

// "Approved change" and "budget adjustment" name the same entries here: this kind lists and edits
// the line's approvedChangeEntries.
QCoro::Task<> showCvrApprovedChangeHistory(QWidget *parent, CvrHistoryAccess access) {
    return showCvrHistory(parent, std::move(access), CvrLineHistory::budgetAdjustments);
}

QCoro::Task<> showCvrCostHistory(QWidget *parent, CvrHistoryAccess access) {
    return showCvrHistory(parent, std::move(access), CvrLineHistory::costs);
}

} // namespace pellorin::cvr
