/*
 * Shows the two dialogs about a variation's internal resources: one asks the site team for them,
 * the other lists what they sent. Both build a DialogFrame and leave opening, waiting and deletion
 * to one shared helper, then turn its result code into their answer. Because the helper schedules
 * the frame's deletion, anything wanted from the fields has to be taken while the dialog is being
 * accepted.
 */
#include "features/commercial/presentation/commercial_estimate_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"
#include "features/commercial/domain/internal_estimate.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace estimate_dialogs {
namespace {

// Opens the finished dialog, waits for it to close and gives its result code. Afterwards the
// caller must treat the dialog and its child widgets as gone.
QCoro::Task<int> run(QPointer<DialogFrame> dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The parent window may have been closed during the wait and have taken the dialog with it.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace
} // namespace estimate_dialogs

QCoro::Task<std::optional<QString>> showRequestResourceBreakdownDialog(QWidget *parent, ProjectActionItem record) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Request resource breakdown?"), 480);
    dialog->setObjectName(QStringLiteral("requestResourceBreakdownDialog"));
    dialog->content()->addWidget(commercialPlainLabel(
        record.displayReference() + QStringLiteral(" \u2014 ") + record.title, QStringLiteral("title")));
    dialog->content()->addWidget(commercialPlainLabel(QStringLiteral(
        "The site or project manager will be asked to add the expected labour, materials and plant in the mobile "
        "Variation Review. This information remains internal and is not sent to the client.")));
    dialog->content()->addWidget(commercialPlainLabel(QStringLiteral("QS note (optional)"), QStringLiteral("caption")));
    auto *note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("resourceRequestNote"));
    note->setPlaceholderText(QStringLiteral("Explain any particular information required."));
    const int line = note->fontMetrics().lineSpacing();
    // Two to four text lines plus 12 pixels: a line spacing of 16 gives a field 44 to 76 pixels
    // high.
    note->setMinimumHeight(line * 2 + 12);
    note->setMaximumHeight(line * 4 + 12);
    dialog->content()->addWidget(note);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Send request"), QStringLiteral("send"))
        ->setObjectName(QStringLiteral("sendResourceRequest"));
    note->setFocus();
    // Read before the dialog can go: the text is what the accepted dialog held.
    auto text = std::make_shared<QString>();
    // The shared string belongs to the handler and the coroutine together, so it outlasts the
    // dialog and its note field.
    QObject::connect(dialog, &QDialog::accepted, dialog, [note, text] { *text = note->toPlainText().trimmed(); });
    const int result = co_await estimate_dialogs::run(dialog);
    // Separates cancelling from an empty note: cancelling gives none, while sending without a note
    // gives an empty string.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *text;
}

// The estimate is taken by value because the coroutine is suspended while the dialog is open. The
// labels are built from it before the wait, so later changes elsewhere do not show.
QCoro::Task<bool> showInternalEstimateDialog(QWidget *parent, VariationResourceEstimate estimate) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Internal site resource estimate"), 560);
    dialog->setObjectName(QStringLiteral("internalEstimateDialog"));
    QLabel *note = commercialPlainLabel(
        QStringLiteral("Internal information from the Site Manager / Project Manager. It is provided "
                       "to help the QS price the variation and is never included on a client link "
                       "or report."));
    note->setProperty("notice", QStringLiteral("warning"));
    dialog->content()->addWidget(note);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("internalEstimateItems"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(insets::flush);
    for (qsizetype i = 0; i < estimate.items.size(); ++i) {
        const VariationResourceItem &item = estimate.items.at(i);
        // Dividers go between items only: three items get two, and a single item gets none.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setProperty("surface", QStringLiteral("divider"));
            divider->setFixedHeight(1);
            rows->addWidget(divider);
        }
        auto *row = new QHBoxLayout;
        QLabel *icon = new QLabel;
        // Labour has its own symbol; every other resource type shares the second one.
        icon->setPixmap(materialPixmap(item.type == VariationResourceType::labour ? QStringLiteral("group")
                                                                                  : QStringLiteral("inventory_2"),
                                       PellorinTheme::light().mutedText, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QLabel *description = commercialPlainLabel(item.description);
        // Only the weight changes; family and size stay as the label had them.
        QFont bold = description->font();
        bold.setBold(true);
        description->setFont(bold);
        texts->addWidget(description);
        QLabel *detail = commercialPlainLabel(commercial::internalEstimateItemLine(item), QStringLiteral("muted"));
        detail->setObjectName(QStringLiteral("internalEstimateItemLine"));
        texts->addWidget(detail);
        // The stretch gives the texts the remaining width, so the icon keeps its own size at the
        // top left.
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    auto *scroll = new QScrollArea;
    // Lets the list follow the scroll area's width, so only its height can outgrow the view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("surface", QStringLiteral("clear"));
    scroll->setWidget(list);
    // A long estimate scrolls within 360 pixels, which keeps the notes and buttons below it on
    // screen.
    scroll->setMaximumHeight(360);
    dialog->content()->addWidget(scroll);
    // Notes of spaces only add no empty label. They stand outside the scroll area and stay visible
    // while the items scroll.
    if (!estimate.notes.trimmed().isEmpty()) {
        dialog->content()->addWidget(commercialPlainLabel(estimate.notes.trimmed()));
    }
    dialog->addRejectButton(QStringLiteral("Close"));
    dialog
        ->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Copy into QS draft breakdown"),
                          QStringLiteral("content_copy"))
        ->setObjectName(QStringLiteral("copyEstimateIntoBreakdown"));
    // The await binds tighter than the comparison, so the result code is compared, not the task.
    // Closing in any way other than the copy button gives false.
    co_return co_await estimate_dialogs::run(dialog) == QDialog::Accepted;
}

} // namespace pellorin::commercial
