/*
 * Lets the user split a variation's approved client value over CVR rows in a window-modal dialog,
 * and hands the edited list back to an awaiting caller. The dialog works on its own copy of the
 * allocations, and the widgets are only a view of that copy. Adding or removing an allocation
 * rebuilds the rows, while edits inside a row write straight to the list and leave the widgets
 * standing. Handlers find their allocation by id at the moment they run. The caller gets a list
 * only after a save that passed the check; any other ending gives no value.
 */
#include "features/commercial/presentation/commercial_cvr_allocation_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/ids.h"
#include "core/theme/metrics.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pellorin::commercial {

namespace {

class CvrAllocationDialog : public DialogFrame {
public:
    CvrAllocationDialog(QWidget *parent, CvrAllocationDialogInput input)
        : DialogFrame(parent, QStringLiteral("Allocate variation value to the CVR"), 720), m_input(std::move(input)),
          m_approved(commercial::approvedClientValue(m_input.line)) {
        setObjectName(QStringLiteral("cvrAllocationDialog"));
        const QString item = m_input.line.item.isEmpty() ? QStringLiteral("Variation") : m_input.line.item;
        QLabel *heading =
            commercialPlainLabel(item + QStringLiteral(" \u00B7 ") + m_input.line.description +
                                     QStringLiteral("\nApproved client value: ") + commercial::moneyText(m_approved),
                                 "title");
        heading->setObjectName(QStringLiteral("cvrAllocationHeading"));
        content()->addWidget(heading);
        content()->addWidget(
            commercialPlainLabel(QStringLiteral("Split the client value across any CVR rows. Each allocation will "
                                                "request its own forecast cost unless it is marked value only.")));
        m_rowsHost = new QWidget;
        m_rows = new QVBoxLayout(m_rowsHost);
        m_rows->setContentsMargins(insets::flush);
        m_rows->setSpacing(space::related);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setProperty("surface", QStringLiteral("clear"));
        scroll->setWidget(m_rowsHost);
        scroll->setMaximumHeight(340);
        content()->addWidget(scroll);
        auto *footer = new QHBoxLayout;
        PellorinButton *add = outlinedButton(QStringLiteral("Add allocation"), QStringLiteral("add"));
        add->setObjectName(QStringLiteral("cvrAddAllocation"));
        connect(add, &QPushButton::clicked, this, [this] {
            CommercialCvrAllocation allocation;
            // The id must differ from those already listed, because the row handlers look
            // allocations up by it and the first match wins.
            allocation.id = QStringLiteral("allocation-") + QString::number(uniqueMicrosecondStamp());
            // The prefill is worked out before the append, so the new, still empty allocation does
            // not count among those it is measured against.
            allocation.amount = commercial::cvrAllocationPrefill(m_approved, m_input.allocations);
            m_input.allocations.append(allocation);
            rebuild();
        });
        footer->addWidget(add);
        footer->addStretch(1);
        m_summary = commercialPlainLabel(QString());
        m_summary->setObjectName(QStringLiteral("cvrAllocationSummary"));
        footer->addWidget(m_summary);
        content()->addLayout(footer);
        m_error = commercialPlainLabel(QString(), QStringLiteral("error"));
        m_error->setObjectName(QStringLiteral("cvrAllocationError"));
        content()->addWidget(m_error);
        addRejectButton(QStringLiteral("Cancel"));
        PellorinButton *save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save allocations"));
        save->setObjectName(QStringLiteral("cvrSaveAllocations"));
        // A refusal is shown and the dialog stays open with the entries untouched. The saved flag
        // is set before accept(), so result() already holds the list when the code waiting on the
        // dialog runs.
        connect(save, &QPushButton::clicked, this, [this] {
            const std::optional<QString> refusal =
                commercial::cvrAllocationSaveRefusal(m_input.allocations, m_approved);
            if (refusal) {
                setError(*refusal);
                return;
            }
            m_saved = true;
            accept();
        });
        // Shows the notice for a zero approved value from the start, or else hides the still empty
        // error label. Both calls need the labels and the row layout created above.
        reevaluateError();
        rebuild();
        setWindowModality(Qt::WindowModal);
    }

    std::optional<QList<CommercialCvrAllocation>> result() const {
        return m_saved ? std::optional(m_input.allocations) : std::nullopt;
    }

private:
    // An empty text hides the label, so it takes no room in the dialog.
    void setError(const QString &text) {
        m_error->setText(text);
        m_error->setVisible(!text.isEmpty());
    }
    // Runs after an edit to an amount or destination, so a refusal left by the last save attempt
    // goes away. The zero-value notice comes back each time, since no edit here can change the
    // approved value.
    void reevaluateError() {
        setError(commercial::cvrAllocationPence(m_approved) == 0 ? commercial::noApprovedValueMessage : QString());
    }

    // Remaining goes negative when too much is allocated. With 1200 approved, allocations of 700
    // and 500 leave 0 and show as success, while 700 and 600 leave -100 and show as a warning,
    // just as too little does.
    void refreshSummary() {
        const double allocated = commercial::allocatedValue(m_input.allocations);
        const double remaining = m_approved - allocated;
        m_summary->setText(QStringLiteral("Allocated ") + commercial::moneyText(allocated) +
                           QStringLiteral(" \u00B7 Remaining ") + commercial::moneyText(remaining));
        // Less than half a penny either way counts as settled, so floating-point residue from the
        // sum does not raise a warning.
        m_summary->setProperty("notice",
                               std::abs(remaining) < 0.005 ? QStringLiteral("success") : QStringLiteral("warning"));
        // A changed property does not restyle a widget by itself; polishing again makes the style
        // sheet rules for "notice" apply.
        m_summary->style()->unpolish(m_summary);
        m_summary->style()->polish(m_summary);
    }

    // Rows keep ids because positions shift: after the first of three allocations is removed, the
    // second sits at 0. Gives -1 when the id is no longer listed, which callers must check.
    qsizetype indexOf(const QString &id) const {
        for (qsizetype i = 0; i < m_input.allocations.size(); ++i) {
            if (m_input.allocations.at(i).id == id) {
                return i;
            }
        }
        return -1;
    }

    void rebuild() {
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            // The trailing stretch is an item without a widget. Row widgets are deleted later, not
            // at once, because a rebuild can be started by the remove button inside one of them,
            // whose click handler is still running.
            if (item->widget()) {
                item->widget()->deleteLater();
            }
            delete item;
        }
        if (m_input.allocations.isEmpty()) {
            QLabel *none =
                commercialPlainLabel(QStringLiteral("No CVR allocations added yet."), QStringLiteral("muted"));
            none->setAlignment(Qt::AlignCenter);
            none->setObjectName(QStringLiteral("cvrNoAllocations"));
            m_rows->addWidget(none);
        }
        for (qsizetype i = 0; i < m_input.allocations.size(); ++i) {
            m_rows->addWidget(row(i));
        }
        // Takes up the spare height so that few rows stay at the top.
        m_rows->addStretch(1);
        refreshSummary();
    }

    // The handlers capture a copy of the id and not the allocation reference, which would dangle
    // once the list changes.
    QWidget *row(qsizetype position) {
        const CommercialCvrAllocation &allocation = m_input.allocations.at(position);
        const QString id = allocation.id;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("cvrAllocationRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(insets::flush);
        auto *destinationColumn = new QVBoxLayout;
        destinationColumn->addWidget(
            commercialPlainLabel(QStringLiteral("CVR destination"), QStringLiteral("caption")));
        auto *destination = new QComboBox;
        destination->setObjectName(QStringLiteral("cvrDestination"));
        int shown = -1;
        for (int i = 0; i < m_input.destinations.size(); ++i) {
            destination->addItem(m_input.destinations.at(i).shown());
            if (m_input.destinations.at(i).lineId == allocation.cvrLineId) {
                shown = i;
            }
        }
        // Needed even for -1: filling an empty combo box selects its first entry, which would show
        // a destination the allocation does not have.
        destination->setCurrentIndex(shown); // a row the CVR no longer has shows nothing and stays
        // The activated signal comes only from a user's choice, so showing the stored destination
        // never writes to the list.
        connect(destination, &QComboBox::activated, this, [this, id](int index) {
            const qsizetype at = indexOf(id);
            if (at < 0 || index < 0 || index >= m_input.destinations.size()) {
                return;
            }
            commercial::setCvrAllocationDestination(m_input.allocations[at], m_input.destinations.at(index));
            reevaluateError();
        });
        destinationColumn->addWidget(destination);
        layout->addLayout(destinationColumn, 3);
        auto *valueColumn = new QVBoxLayout;
        valueColumn->addWidget(commercialPlainLabel(QStringLiteral("Client value"), QStringLiteral("caption")));
        auto *valueRow = new QHBoxLayout;
        valueRow->addWidget(commercialPlainLabel(QStringLiteral("\u00A3 ")));
        auto *amount = new QLineEdit(allocation.amount);
        amount->setObjectName(QStringLiteral("cvrAllocationAmount"));
        // The text is stored as typed, half-finished amounts included. Only the error and summary
        // are refreshed, because a rebuild would replace this field and take the focus from the
        // user.
        connect(amount, &QLineEdit::textEdited, this, [this, id](const QString &text) {
            const qsizetype at = indexOf(id);
            if (at >= 0) {
                m_input.allocations[at].amount = text;
                reevaluateError();
                refreshSummary();
            }
        });
        valueRow->addWidget(amount, 1);
        valueColumn->addLayout(valueRow);
        layout->addLayout(valueColumn, 2);
        auto *valueOnly = new QCheckBox(QStringLiteral("Value only"));
        valueOnly->setObjectName(QStringLiteral("cvrValueOnly"));
        valueOnly->setChecked(allocation.valueOnly);
        // Connected after setChecked, so the initial state does not fire it. The flag enters
        // neither the total nor the notice, so nothing else is refreshed.
        connect(valueOnly, &QCheckBox::toggled, this, [this, id](bool on) {
            const qsizetype at = indexOf(id);
            if (at >= 0) {
                m_input.allocations[at].valueOnly = on;
            }
        });
        layout->addWidget(valueOnly, 0, Qt::AlignBottom);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove allocation"));
        remove->setObjectName(QStringLiteral("cvrRemoveAllocation"));
        connect(remove, &QToolButton::clicked, this, [this, id] {
            const qsizetype at = indexOf(id);
            if (at >= 0) {
                m_input.allocations.removeAt(at);
                rebuild();
            }
        });
        layout->addWidget(remove, 0, Qt::AlignBottom);
        return row;
    }

    // The working copy; cancelling simply drops it. It must stay declared before m_approved, whose
    // initialiser reads the line from it after the constructor argument has been moved away.
    CvrAllocationDialogInput m_input;
    double m_approved;
    bool m_saved = false;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace

// Opens the dialog without blocking and suspends until it finishes. No value means cancelled or
// closed, whereas an engaged but empty list means the user saved with no allocations, if the save
// check allows that.
QCoro::Task<std::optional<QList<CommercialCvrAllocation>>> showCvrAllocationDialog(QWidget *parent,
                                                                                   CvrAllocationDialogInput input) {
    // The parent owns the dialog and may be destroyed during the wait; the guarded pointer then
    // reads null, and the call ends with no value.
    QPointer<CvrAllocationDialog> dialog = new CvrAllocationDialog(parent, std::move(input));
    dialog->open();
    DialogResult finished(dialog);
    const int code = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<QList<CommercialCvrAllocation>> result = code == QDialog::Accepted ? dialog->result() : std::nullopt;
    // The result has been copied out by now. Deferred deletion keeps the dialog alive until
    // control returns to the event loop, in case one of its own signals is still being delivered.
    dialog->deleteLater();
    co_return result;
}

} // namespace pellorin::commercial
