/*
 * Runs a dialog that edits the cost breakdown of one statement line on working copies and hands
 * the outcome back through a coroutine. Typed rows go straight from their controls into m_items,
 * and the figures are worked out again from that list; adding, removing or changing the unit of a
 * row rebuilds the row widgets from it. Uploads pass through a file session that lives with the
 * dialog. finish() gathers the result and closes the dialog, after which the waiting coroutine
 * copies the result, ends the session with the paths to keep and deletes the dialog, in that
 * order.
 */
#include "features/commercial/presentation/commercial_breakdown_dialog.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "features/commercial/domain/line_breakdown.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/dialog_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::commercial {

namespace breakdown_dialog {
namespace {

// The instant is shown in the zone of the machine: 23:30 UTC reads as 00:30 of the next day on a
// machine one hour ahead.
QString uploadedText(const CommercialAttachment &attachment) {
    return QStringLiteral("Uploaded ") +
           attachment.uploadedInstant().toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm"));
}

// The dialog's working state and its widgets. Rows are copies made through their JSON, so nothing
// typed reaches the line before the page applies the result.
class CommercialBreakdownDialog : public DialogFrame {
public:
    // The project is read for its id alone. The line is copied into m_line and not written
    // afterwards, so it can still say what the breakdown held when the dialog opened.
    CommercialBreakdownDialog(QWidget *parent, const Project &project, const CommercialLine &line,
                              CommercialLineFileServices files)
        : DialogFrame(parent, QStringLiteral("Cost breakdown"), 1040), m_line(line),
          m_files(new CommercialLineFileSession(std::move(files), project.id, line.id, this)) {
        setObjectName(QStringLiteral("commercialBreakdownDialog"));
        for (const CommercialBreakdownItem &item : line.breakdownItems) {
            m_items.append(CommercialBreakdownItem::fromJson(item.toJson()));
        }
        // A line without a breakdown opens with one blank row to type into. This holds at opening
        // only: removing the last row later leaves the list empty until a row is added.
        if (m_items.isEmpty()) {
            m_items.append(CommercialBreakdownItem::blank());
        }
        // The working list of files. m_line keeps the list as it was at opening, and finish()
        // compares the two to find what was taken off.
        m_attachments = line.breakdownAttachments;

        const QString description = line.description.trimmed();
        content()->addWidget(
            commercialPlainLabel(description.isEmpty() ? QStringLiteral("Commercial statement item") : description,
                                 QStringLiteral("title")));

        auto *strip = new QHBoxLayout;
        // The three labels start empty and are filled by refreshFigures(), so they have to exist
        // before the first rebuildRows() below.
        m_target = metric(strip, QStringLiteral("Client review value"), QStringLiteral("breakdownClientValue"));
        m_total = metric(strip, QStringLiteral("Breakdown total"), QStringLiteral("breakdownTotal"));
        m_difference = metric(strip, QStringLiteral("Difference"), QStringLiteral("breakdownDifference"));
        content()->addLayout(strip);

        content()->addWidget(commercialPlainLabel(QStringLiteral("Breakdown rows"), QStringLiteral("section")));
        m_rows = new QVBoxLayout;
        content()->addLayout(m_rows);
        PellorinButton *addRow = outlinedButton(QStringLiteral("Add breakdown row"), QStringLiteral("add"));
        addRow->setObjectName(QStringLiteral("breakdownAddRow"));
        // The new row goes into the list first and the widgets follow from it. Nothing typed in
        // the other rows is lost, as their handlers have already written it to m_items.
        connect(addRow, &QPushButton::clicked, this, [this] {
            m_items.append(CommercialBreakdownItem::blank());
            rebuildRows();
        });
        content()->addWidget(addRow, 0, Qt::AlignLeft);

        content()->addWidget(commercialPlainLabel(QStringLiteral("Supporting explanation"), QStringLiteral("section")));
        m_notes = new QPlainTextEdit(line.breakdownNotes);
        m_notes->setObjectName(QStringLiteral("breakdownNotes"));
        m_notes->setPlaceholderText(QStringLiteral("Explain the basis of the rates, quotations or assumptions used."));
        // The box is sized in lines of its own font, from three to six plus 12 pixels: with a line
        // spacing of 16 it stays between 60 and 108 pixels high.
        const int spacing = m_notes->fontMetrics().lineSpacing();
        m_notes->setMinimumHeight(spacing * 3 + 12);
        m_notes->setMaximumHeight(spacing * 6 + 12);
        content()->addWidget(m_notes);

        auto *documents = new QHBoxLayout;
        documents->addWidget(commercialPlainLabel(QStringLiteral("Supporting documents"), QStringLiteral("section")),
                             1);
        m_upload = outlinedButton(QStringLiteral("Upload files"), QStringLiteral("upload_file"));
        m_upload->setObjectName(QStringLiteral("breakdownUploadFiles"));
        // A slot cannot wait for a coroutine, so the task is detached and goes on while the picker
        // is open and the files upload. The dialog stays usable meanwhile and may even be closed.
        connect(m_upload, &QPushButton::clicked, this,
                [this] { async::detach(uploadAttachments(), this, lcCommercial); });
        documents->addWidget(m_upload);
        content()->addLayout(documents);
        m_attachmentList = new QVBoxLayout;
        content()->addLayout(m_attachmentList);

        m_error = commercialPlainLabel(QString());
        m_error->setObjectName(QStringLiteral("breakdownError"));
        m_error->setProperty("notice", QStringLiteral("error"));
        m_error->hide();
        content()->addWidget(m_error);

        addRejectButton(QStringLiteral("Cancel"));
        PellorinButton *draft = addButton(PellorinButton::Kind::outlined, QStringLiteral("Save draft"));
        draft->setObjectName(QStringLiteral("breakdownSaveDraft"));
        // Both saving buttons end in finish(). The flag adds the checks made before a resubmission
        // and is carried into the result, so the page can tell the two apart.
        connect(draft, &QPushButton::clicked, this, [this] { finish(false); });
        PellorinButton *resubmit = addButton(PellorinButton::Kind::primary, QStringLiteral("Resubmit to client"));
        resubmit->setObjectName(QStringLiteral("breakdownResubmit"));
        connect(resubmit, &QPushButton::clicked, this, [this] { finish(true); });

        // These come last because they fill widgets made above: the rows need m_rows and the three
        // figure labels, the attachments need m_attachmentList.
        rebuildRows();
        rebuildAttachments();
        // Set before the dialog is opened, since Qt does not apply a change of modality to a
        // window that is already visible.
        setWindowModality(Qt::WindowModal);
    }

    // Empty until finish() has accepted the dialog, and so still empty after a cancel or a refused
    // resubmission.
    const std::optional<CommercialBreakdownResult> &result() const { return m_result; }
    CommercialLineFileSession *files() const { return m_files; }

private:
    // Puts a caption over an empty value label and returns the label for refreshFigures() to fill.
    // The equal stretch gives the three columns of the strip the same share of its width.
    QLabel *metric(QHBoxLayout *strip, const QString &label, const QString &name) {
        auto *column = new QVBoxLayout;
        column->addWidget(commercialPlainLabel(label, QStringLiteral("caption")));
        QLabel *value = commercialPlainLabel(QString(), QStringLiteral("title"));
        value->setObjectName(name);
        column->addWidget(value);
        strip->addLayout(column, 1);
        return value;
    }

    // Works out the strip and the row totals from m_items, not from the widgets, so a handler must
    // store its text before calling this. The difference is target less total: a target of 1200
    // against rows of 1000 leaves 200, and rows above the target give a negative figure.
    void refreshFigures() {
        const double target = commercial::breakdownTarget(m_line);
        const double total = commercial::breakdownRowsTotal(m_items);
        m_target->setText(commercial::moneyText(target));
        m_total->setText(commercial::moneyText(total));
        m_difference->setText(commercial::moneyText(target - total));
        // The role is set in both cases, so the label returns to its usual look once the
        // difference is no longer flagged.
        setStyleRole(m_difference, "textRole",
                     commercial::breakdownDifferenceFlagged(target, total) ? QStringLiteral("error")
                                                                           : QStringLiteral("title"));
        // Label i belongs to row i. Testing both sizes keeps at() within range should the two
        // lists differ in length.
        for (int i = 0; i < m_lineTotals.size() && i < m_items.size(); ++i) {
            m_lineTotals.at(i)->setText(commercial::moneyText(commercial::breakdownRowValue(m_items.at(i))));
        }
    }

    // One line of controls per row; built again only when rows come or go, so typing keeps its caret.
    void rebuildRows() {
        // A rebuild can be started by a control inside a row being removed, such as its unit box
        // or delete button. deleteLater() lets that control finish its signal first; deleting it
        // here would destroy the sender in the middle of its own call. The layout item is not a
        // QObject and takeAt() hands over its ownership, so it is deleted directly.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (item->widget()) {
                item->widget()->deleteLater();
            }
            delete item;
        }
        // The old labels go with their rows. The list must be empty before rowEditor() appends the
        // new ones, or the indexes would no longer match m_items.
        m_lineTotals.clear();
        for (int i = 0; i < m_items.size(); ++i) {
            m_rows->addWidget(rowEditor(i));
        }
        // The new line total labels are still blank at this point.
        refreshFigures();
    }

    // The validator lets a sum be typed, such as "2 x 3.5", and keeps out letters other than x and
    // currency signs. It governs typing, not the text the field is created with, so a stored value
    // with other characters is still shown. The validator is a child of the field and goes with
    // it.
    QLineEdit *numberField(const QString &text, const QString &name) {
        auto *field = new QLineEdit(text);
        field->setObjectName(name);
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,+\\-*/x ]*")), field));
        return field;
    }

    // Builds the controls of row `index`. The editing handlers keep that index, so it must stay
    // true for as long as the widget is in use: whatever adds or removes a row has to call
    // rebuildRows() afterwards.
    QWidget *rowEditor(int index) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("breakdownRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(insets::flush);
        // Good only while this method runs, as a later change to m_items may move its rows. For
        // that reason the handlers below capture the index or the id and not this reference.
        const CommercialBreakdownItem &item = m_items.at(index);
        // Returns the caption so that a caller can go on to name it, as the rate field does. The
        // stretch numbers share out the row: the description takes 6 parts, the cost type 3 and
        // the others 2.
        auto labelled = [layout](const QString &label, QWidget *field, int stretch) {
            auto *column = new QVBoxLayout;
            QLabel *caption = commercialPlainLabel(label, QStringLiteral("caption"));
            column->addWidget(caption);
            column->addWidget(field);
            layout->addLayout(column, stretch);
            return caption;
        };
        auto *category = new QComboBox;
        category->setObjectName(QStringLiteral("breakdownCategory"));
        category->addItems(commercial::breakdownCategories());
        category->setCurrentText(commercial::shownBreakdownCategory(item.category));
        // textActivated comes from a choice made by the user, not from setCurrentText() above, so
        // showing a row does not rewrite its stored category.
        connect(category, &QComboBox::textActivated, this, [this, index](const QString &text) {
            m_items[index].category = text.isEmpty() ? QStringLiteral("Other") : text;
        });
        labelled(QStringLiteral("Cost type"), category, 3);
        auto *description = new QLineEdit(item.description);
        description->setObjectName(QStringLiteral("breakdownDescription"));
        connect(description, &QLineEdit::textEdited, this,
                [this, index](const QString &text) { m_items[index].description = text; });
        labelled(QStringLiteral("Description"), description, 6);
        // A lump sum has its quantity shown as 1 and locked, and its rate captioned "Total".
        const bool lumpSum = item.unit == commercial::lumpSumUnit;
        QLineEdit *quantity =
            numberField(lumpSum ? QStringLiteral("1") : item.quantity, QStringLiteral("breakdownQuantity"));
        quantity->setEnabled(!lumpSum);
        connect(quantity, &QLineEdit::textEdited, this, [this, index](const QString &text) {
            m_items[index].quantity = text;
            refreshFigures();
        });
        labelled(QStringLiteral("Quantity"), quantity, 2);
        auto *unit = new QComboBox;
        unit->setObjectName(QStringLiteral("breakdownUnit"));
        unit->addItems(commercial::breakdownUnits());
        unit->setCurrentText(commercial::shownBreakdownUnit(item.unit));
        connect(unit, &QComboBox::textActivated, this, [this, index](const QString &text) {
            m_items[index].unit = text.isEmpty() ? QStringLiteral("items") : text;
            // The 1 is written into the row itself, so a row changed from a lump sum back to
            // another unit starts from 1 and not from its earlier quantity.
            if (text == commercial::lumpSumUnit) {
                m_items[index].quantity = QStringLiteral("1");
            }
            // The quantity field is made again so that it shows the row's quantity and lock.
            rebuildRows();
        });
        labelled(QStringLiteral("Unit"), unit, 2);
        QLineEdit *rate = numberField(item.rate, QStringLiteral("breakdownRate"));
        rate->setPlaceholderText(QStringLiteral("\u00A3 "));
        connect(rate, &QLineEdit::textEdited, this, [this, index](const QString &text) {
            m_items[index].rate = text;
            refreshFigures();
        });
        QLabel *rateCaption = labelled(lumpSum ? QStringLiteral("Total") : QStringLiteral("Rate"), rate, 2);
        rateCaption->setObjectName(QStringLiteral("breakdownRateLabel"));
        QLabel *lineTotal = commercialPlainLabel(QString());
        lineTotal->setWordWrap(false);
        lineTotal->setObjectName(QStringLiteral("breakdownLineTotal"));
        // rebuildRows() calls this method in index order, which is what puts this label at the
        // row's own index.
        m_lineTotals.append(lineTotal);
        labelled(QStringLiteral("Line total"), lineTotal, 2);
        QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove row"));
        remove->setObjectName(QStringLiteral("breakdownRemoveRow"));
        // The id is copied into the handler because the row it was read from is about to be
        // removed. Removing by id also does not rest on the row's position.
        connect(remove, &QToolButton::clicked, this, [this, id = item.id] {
            m_items.removeIf([&id](const CommercialBreakdownItem &row) { return row.id == id; });
            rebuildRows();
        });
        layout->addWidget(remove, 0, Qt::AlignBottom);
        return row;
    }

    // Builds the list again from m_attachments. As with the rows, the old widgets go by
    // deleteLater(), because the button that was clicked may be one of them.
    void rebuildAttachments() {
        while (QLayoutItem *item = m_attachmentList->takeAt(0)) {
            if (item->widget()) {
                item->widget()->deleteLater();
            }
            delete item;
        }
        if (m_attachments.isEmpty()) {
            QLabel *none =
                commercialPlainLabel(QStringLiteral("No supporting documents uploaded."), QStringLiteral("muted"));
            none->setObjectName(QStringLiteral("breakdownNoDocuments"));
            m_attachmentList->addWidget(none);
        }
        for (const CommercialAttachment &attachment : std::as_const(m_attachments)) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("breakdownAttachment"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(insets::flush);
            auto *texts = new QVBoxLayout;
            texts->addWidget(commercialPlainLabel(attachment.fileName));
            texts->addWidget(commercialPlainLabel(breakdown_dialog::uploadedText(attachment), QStringLiteral("muted")));
            layout->addLayout(texts, 1);
            QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove attachment"));
            remove->setObjectName(QStringLiteral("breakdownRemoveAttachment"));
            connect(remove, &QToolButton::clicked, this, [this, path = attachment.storagePath] {
                // Only off the list: the stored file goes once the statement without it is stored.
                m_attachments.removeIf([&path](const CommercialAttachment &a) { return a.storagePath == path; });
                rebuildAttachments();
            });
            layout->addWidget(remove);
            m_attachmentList->addWidget(row);
        }
    }

    // An empty text hides the label, so it takes no room while there is nothing to report.
    void setError(const QString &text) {
        m_error->setText(text);
        m_error->setVisible(!text.isEmpty());
    }

    void setUploading(bool uploading) {
        m_upload->setEnabled(!uploading);
        m_upload->setText(uploading ? QStringLiteral("Uploading") : QStringLiteral("Upload files"));
        m_upload->setSymbol(uploading ? QStringLiteral("hourglass_empty") : QStringLiteral("upload_file"));
    }

    // Picks files, uploads them and adds them to the list. The dialog can be destroyed during
    // either wait, so `self` is tested after each one before a member is touched.
    QCoro::Task<> uploadAttachments() {
        const QPointer<CommercialBreakdownDialog> self(this);
        // Covers a second start while a run is going on, and services that come without a file
        // picker.
        if (m_files->isUploading() || !m_files->services().pick) {
            co_return;
        }
        const QList<PickedFile> picked = co_await m_files->services().pick(
            this, QStringLiteral("Upload supporting documents"), commercial::breakdownAttachmentExtensions());
        // An empty list means that nothing was picked, and the button has not been changed yet.
        if (!self || picked.isEmpty()) {
            co_return;
        }
        setUploading(true);
        const CommercialLineFileSession::Outcome outcome =
            co_await m_files->upload(picked, commercial::breakdownAttachmentContentType);
        if (!self || outcome.stopped) {
            co_return;
        }
        if (outcome.failure) {
            setError(QStringLiteral("Upload failed: ") + *outcome.failure);
        } else {
            // The new files join the list only when the outcome carries no failure; m_attachments
            // is what finish() hands back.
            m_attachments.append(outcome.added);
            rebuildAttachments();
        }
        setUploading(false);
    }

    // A draft is accepted as it stands. A resubmission must first pass the refusal check, and a
    // refusal leaves the dialog open with its reason shown.
    void finish(bool resubmit) {
        const QList<CommercialBreakdownItem> kept = commercial::keptBreakdownRows(m_items);
        if (resubmit) {
            // The check gets the rows worth keeping, but a total over all the rows, the same total
            // the strip shows to the user.
            const std::optional<QString> refusal = commercial::breakdownResubmitRefusal(
                kept, commercial::breakdownRowsTotal(m_items), commercial::breakdownTarget(m_line));
            if (refusal) {
                setError(*refusal);
                return;
            }
        }
        // The last value compares the files at opening with those listed now: opened with A and B
        // and left with B and C, it gives A.
        m_result = CommercialBreakdownResult{kept, m_notes->toPlainText().trimmed(), m_attachments, resubmit,
                                             droppedAttachmentPaths(m_line.breakdownAttachments, m_attachments)};
        // The result must be in place before this call, because closing the dialog is what lets
        // the waiting coroutine go on to read it.
        accept();
    }

    CommercialLine m_line;
    CommercialLineFileSession *m_files;
    QList<CommercialBreakdownItem> m_items;
    QList<CommercialAttachment> m_attachments;
    std::optional<CommercialBreakdownResult> m_result;
    QLabel *m_target = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_difference = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QLabel *> m_lineTotals;
    QPlainTextEdit *m_notes = nullptr;
    PellorinButton *m_upload = nullptr;
    QVBoxLayout *m_attachmentList = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace
} // namespace breakdown_dialog

// The project, line and services are taken by value: the coroutine outlives the call that starts
// it, and references to the caller's objects could dangle across the wait.
QCoro::Task<std::optional<CommercialBreakdownResult>>
showCommercialBreakdownDialog(QWidget *parent, Project project, CommercialLine line, CommercialLineFileServices files) {
    // The parent owns the dialog and may delete it during the wait. The pointer then turns null,
    // which is tested before the dialog is used again.
    QPointer<breakdown_dialog::CommercialBreakdownDialog> dialog =
        new breakdown_dialog::CommercialBreakdownDialog(parent, project, line, std::move(files));
    // open() returns at once, and the wait is set up before control goes back to the event loop,
    // so the user cannot close the dialog unnoticed in between.
    dialog->open();
    DialogResult finished(dialog);
    const int code = co_await finished;
    if (!dialog) {
        co_return std::nullopt; // went with its parent: the run's files went with it
    }
    // Copied out while the dialog still exists; anything but acceptance gives no result.
    std::optional<CommercialBreakdownResult> result =
        code == QDialog::Accepted ? dialog->result() : std::optional<CommercialBreakdownResult>();
    // The session is told which stored paths the result still lists. After a cancel that list is
    // empty, as nothing from this run is kept.
    dialog->files()->end(result ? attachmentPaths(result->attachments) : QStringList());
    dialog->deleteLater();
    co_return result;
}

} // namespace pellorin::commercial
