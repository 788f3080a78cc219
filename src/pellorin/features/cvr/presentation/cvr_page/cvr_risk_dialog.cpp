/*
 * Asks for a risk or an opportunity in a dialog and hands the answer back through a coroutine. The
 * typed fields go through readCvrRiskOpportunityForm when the confirm button is pressed, and only
 * a form that passes closes the dialog as accepted. The caller can then turn that form into an
 * entry with cvrRiskOpportunityFrom, which needs no widgets.
 */
#include "features/cvr/presentation/cvr_page/cvr_risk_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>
#include <memory>

namespace pellorin::cvr {

std::optional<CvrRiskOpportunityForm> readCvrRiskOpportunityForm(CvrRiskOpportunityType type,
                                                                 const QString &description, const QString &valueText,
                                                                 const QString &notes) {
    const double value = cvrParse(valueText);
    const QString trimmed = description.trimmed();
    // Written as a negated test so that a value that is not a number is refused too, since it
    // compares false with everything. A description of spaces only is empty after trimming.
    if (trimmed.isEmpty() || !(value > 0)) {
        return std::nullopt;
    }
    return CvrRiskOpportunityForm{type, trimmed, std::abs(value), notes.trimmed()};
}

CvrRiskOpportunity cvrRiskOpportunityFrom(const CvrRiskOpportunityForm &form,
                                          std::optional<CvrRiskOpportunity> existing) {
    // Starting from a copy of the existing entry keeps whatever the form does not carry, such as
    // the id. Only the four fields below are overwritten.
    CvrRiskOpportunity entry = existing ? *existing : CvrRiskOpportunity();
    entry.type = form.type;
    entry.description = form.description;
    entry.value = form.value;
    entry.notes = form.notes;
    return entry;
}

// The existing entry is taken by value, so the coroutine holds its own copy while it is suspended
// and the caller's may go away.
QCoro::Task<std::optional<CvrRiskOpportunityForm>>
showCvrRiskOpportunityDialog(QWidget *parent, std::optional<CvrRiskOpportunity> existing,
                             CvrRiskOpportunityType initialType) {
    // Guards every use of the existing entry below; without one the optional is empty and must not
    // be read.
    const bool editing = existing.has_value();
    auto *dialog = new DialogFrame(
        parent, editing ? QStringLiteral("Edit risk or opportunity") : QStringLiteral("Add risk or opportunity"), 520);
    // Closing destroys the dialog together with its fields, so none of the widget pointers may be
    // used after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrRiskDialog"));
    QVBoxLayout *content = dialog->content();

    content->addWidget(wrappedLabel(QStringLiteral("Type")));
    auto *type = new QComboBox;
    type->setObjectName(QStringLiteral("cvrRiskType"));
    type->addItem(QStringLiteral("Risk · reduces projected profit"), int(CvrRiskOpportunityType::risk));
    type->addItem(QStringLiteral("Opportunity · increases projected profit"), int(CvrRiskOpportunityType::opportunity));
    // The row is found by its stored type value, so the items can be reordered without selecting
    // the wrong one.
    type->setCurrentIndex(type->findData(int(editing ? existing->type : initialType)));
    content->addWidget(type);

    content->addWidget(wrappedLabel(QStringLiteral("Description")));
    auto *description = new QLineEdit(editing ? existing->description : QString());
    description->setObjectName(QStringLiteral("cvrRiskDescriptionField"));
    description->setPlaceholderText(QStringLiteral("e.g. Delay to project or subcontractor remeasure"));
    content->addWidget(description);

    content->addWidget(wrappedLabel(QStringLiteral("Forecast impact value")));
    auto *valueRow = new QHBoxLayout;
    auto *prefix = new QLabel(QStringLiteral("£ "));
    valueRow->addWidget(prefix);
    auto *value = new QLineEdit(editing ? formatDecimal(existing->value, 2, false) : QString());
    value->setObjectName(QStringLiteral("cvrRiskValue"));
    value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    valueRow->addWidget(value, 1);
    content->addLayout(valueRow);

    content->addWidget(wrappedLabel(QStringLiteral("Notes / mitigation (optional)")));
    auto *notes = new QPlainTextEdit(editing ? existing->notes : QString());
    notes->setObjectName(QStringLiteral("cvrRiskNotesField"));
    // Room for three lines of text in the current font, plus 16 pixels for the edges.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 3 + 16);
    content->addWidget(notes);

    auto *message = new QLabel;
    message->setObjectName(QStringLiteral("cvrRiskMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    setStyleRole(message, "notice", QStringLiteral("error"));
    // Hidden until a form is refused, so it takes no room in the layout at first.
    message->hide();
    content->addWidget(message);

    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *confirm = dialog->addButton(PellorinButton::Kind::primary,
                                                editing ? QStringLiteral("Save changes") : QStringLiteral("Add item"));
    confirm->setObjectName(QStringLiteral("cvrRiskConfirm"));
    // The answer is kept outside the dialog: it is gone by the time the answer is read.
    auto answer = std::make_shared<std::optional<CvrRiskOpportunityForm>>();
    // The lambda copies the field pointers and its share of the answer, because the local
    // variables cannot be relied on once the coroutine is suspended. With the dialog as context,
    // the connection ends when the dialog does.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=] {
        *answer = readCvrRiskOpportunityForm(CvrRiskOpportunityType(type->currentData().toInt()), description->text(),
                                             value->text(), notes->toPlainText());
        // A refused form leaves the dialog open with everything typed still in place. The dialog
        // is refitted because the message now needs space.
        if (!*answer) {
            message->setText(cvrRiskOpportunityRefusal);
            message->show();
            dialog->fitToContent();
            return;
        }
        dialog->accept();
    });
    // Set up before the dialog opens, so that it is there to see the dialog finish.
    DialogResult finished(dialog);
    dialog->open();
    description->setFocus();
    const int result = co_await finished;
    // Any other ending answers none, even if something was typed.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // The click handler stores the form before it calls accept(), so an accepted dialog finds it
    // filled.
    co_return *answer;
}

} // namespace pellorin::cvr
