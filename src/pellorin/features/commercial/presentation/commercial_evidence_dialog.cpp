/*
 * Lets the user add and remove the evidence files of one variation, in two lists: breakdowns
 * issued to the client and client approvals. The dialog edits its own copies of the lists, and
 * Save turns them into a result that also names the files no longer listed. Uploads run through a
 * file session owned by the dialog, which is told at the end which paths the result holds.
 * Picking, uploading and opening are coroutines, so each checks after waiting that its widget
 * still exists.
 */
#include "features/commercial/presentation/commercial_evidence_dialog.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"
#include "model/commercial/data/commercial_logging.h"
#include "features/commercial/domain/line_breakdown.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_view_parts.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::commercial {

namespace evidence_dialog {
namespace {

// Takes everything by value, as the row that was clicked can be rebuilt away while the file opens.
// Runs detached, so a failure is caught here and shown as a message rather than passed on.
QCoro::Task<> open(QPointer<QWidget> over, CommercialLineFileServices files, CommercialAttachment attachment) {
    if (!files.open) {
        co_return;
    }
    try {
        co_await files.open(attachment.storagePath);
    } catch (const std::exception &error) {
        // The button may have been deleted during the wait; with no widget left to find a window
        // from, the failure is not shown.
        if (over) {
            showTransientMessage(over->window(),
                                 QStringLiteral("The attachment could not open. ") + failureMessage(error));
        }
    }
}

enum class EvidenceKind { breakdown, approval };

// Keeps the line as it was on opening beside the two edited lists. Nothing reaches the caller's
// line from here: the changes leave only through result(), which stays empty until Save.
class VariationEvidenceDialog : public DialogFrame {
public:
    VariationEvidenceDialog(QWidget *parent, const Project &project, const CommercialLine &line,
                            CommercialLineFileServices files)
        : DialogFrame(parent, QStringLiteral("Variation evidence"), 640), m_line(line),
          m_files(new CommercialLineFileSession(std::move(files), project.id, line.id, this)) {
        setObjectName(QStringLiteral("variationEvidenceDialog"));
        // Working copies, so cancelling needs no undo.
        m_lists[0] = line.externalBreakdownAttachments;
        m_lists[1] = line.approvalEvidenceAttachments;
        // A line without a reference still gets a readable heading, "Variation" followed by its
        // description.
        const QString reference = line.bqRef.isEmpty() ? QStringLiteral("Variation") : line.bqRef;
        QLabel *heading =
            commercialPlainLabel(reference + QStringLiteral(" \u2014 ") + line.description, QStringLiteral("title"));
        heading->setObjectName(QStringLiteral("evidenceHeading"));
        content()->addWidget(heading);
        content()->addWidget(commercialPlainLabel(QStringLiteral(
            "Use this area when correspondence is exchanged by email rather than through the Pellorin client link. "
            "The files remain attached to this variation for the project evidence trail.")));
        section(EvidenceKind::breakdown, QStringLiteral("Breakdown supplied to client"),
                QStringLiteral("Upload the cost breakdown, quotation or substantiation that was actually issued."),
                QStringLiteral("Upload breakdown"), QStringLiteral("evidenceUploadBreakdown"));
        section(EvidenceKind::approval, QStringLiteral("Client approval evidence"),
                QStringLiteral("Upload the client approval email, saved email file, letter or signed PDF."),
                QStringLiteral("Upload approval"), QStringLiteral("evidenceUploadApproval"));
        m_error = commercialPlainLabel(QString());
        m_error->setObjectName(QStringLiteral("evidenceError"));
        m_error->setProperty("notice", QStringLiteral("error"));
        m_error->hide();
        content()->addWidget(m_error);
        m_cancel = addRejectButton(QStringLiteral("Cancel"));
        m_save = addButton(PellorinButton::Kind::primary, QStringLiteral("Save evidence"));
        m_save->setObjectName(QStringLiteral("evidenceSave"));
        // Joins both kinds before and after editing to find the dropped paths. Opened with A and
        // B, then B removed and C added, the dialog compares A, B with A, C. The result is set
        // before accept(), because the waiting function reads it after the close.
        connect(m_save, &QPushButton::clicked, this, [this] {
            m_result = VariationEvidenceResult{
                m_lists[0], m_lists[1],
                droppedAttachmentPaths(m_line.externalBreakdownAttachments + m_line.approvalEvidenceAttachments,
                                       m_lists[0] + m_lists[1])};
            accept();
        });
        // Needs the layouts that section() has stored, so the lists are filled only after both
        // sections exist.
        rebuildList(EvidenceKind::breakdown);
        rebuildList(EvidenceKind::approval);
        setWindowModality(Qt::WindowModal);
    }

    // Hides QDialog::result(), which gives the integer code; the caller gets that code from its
    // wait instead.
    const std::optional<VariationEvidenceResult> &result() const { return m_result; }
    CommercialLineFileSession *files() const { return m_files; }

private:
    // The one place that ties a kind to its index. The lists, layouts and upload buttons all use
    // it, so their order must stay the same.
    static int at(EvidenceKind kind) { return kind == EvidenceKind::breakdown ? 0 : 1; }

    void section(EvidenceKind kind, const QString &title, const QString &explanation, const QString &upload,
                 const QString &name) {
        content()->addWidget(commercialPlainLabel(title, QStringLiteral("section")));
        content()->addWidget(commercialPlainLabel(explanation, QStringLiteral("muted")));
        PellorinButton *button = outlinedButton(upload, QStringLiteral("upload_file"));
        button->setObjectName(name);
        // The parameter `upload` is the button's text and hides the method of that name, hence
        // this->upload.
        connect(button, &QPushButton::clicked, this,
                [this, kind] { async::detach(this->upload(kind), this, lcCommercial); });
        m_uploads[at(kind)] = button;
        content()->addWidget(button, 0, Qt::AlignLeft);
        auto *list = new QVBoxLayout;
        m_listLayouts[at(kind)] = list;
        content()->addLayout(list);
    }

    // Rebuilds the whole list of one kind from its working copy. Call it after each change to that
    // copy, as the rows do not follow it by themselves.
    void rebuildList(EvidenceKind kind) {
        QVBoxLayout *list = m_listLayouts[at(kind)];
        while (QLayoutItem *item = list->takeAt(0)) {
            if (item->widget()) {
                // Deleted later, not at once: the remove button whose click led here sits in one
                // of these rows and is still sending its signal. The layout item is no widget and
                // belongs to the caller after takeAt(), so it is deleted directly.
                item->widget()->deleteLater();
            }
            delete item;
        }
        const QString prefix =
            kind == EvidenceKind::breakdown ? QStringLiteral("evidenceBreakdown") : QStringLiteral("evidenceApproval");
        if (m_lists[at(kind)].isEmpty()) {
            QLabel *none = commercialPlainLabel(QStringLiteral("No evidence uploaded yet."), QStringLiteral("muted"));
            none->setObjectName(prefix + QStringLiteral("None"));
            list->addWidget(none);
        }
        for (const CommercialAttachment &attachment : std::as_const(m_lists[at(kind)])) {
            auto *row = new QWidget;
            row->setObjectName(prefix + QStringLiteral("File"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(insets::flush);
            auto *texts = new QVBoxLayout;
            texts->addWidget(commercialPlainLabel(attachment.fileName));
            texts->addWidget(commercialPlainLabel(
                QStringLiteral("Uploaded ") +
                    attachment.uploadedInstant().toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm")),
                "muted"));
            layout->addLayout(texts, 1);
            // A copy for the button's handler, which then does not reach into the session when it
            // is clicked.
            const CommercialLineFileServices files = m_files->services();
            layout->addWidget(
                new ClientBreakdownAttachmentButton(attachment, [files](QWidget *over, CommercialAttachment file) {
                    async::detach(evidence_dialog::open(over, files, std::move(file)), over, lcCommercial);
                }));
            QToolButton *remove = symbolButton(QStringLiteral("delete"), QStringLiteral("Remove evidence"));
            remove->setObjectName(QStringLiteral("evidenceRemove"));
            // The path is captured by value, since the attachment it comes from is an element of
            // the list that the handler changes.
            connect(remove, &QToolButton::clicked, this, [this, kind, path = attachment.storagePath] {
                // Only off the list: the stored file goes once the statement without it is stored.
                m_lists[at(kind)].removeIf([&path](const CommercialAttachment &a) { return a.storagePath == path; });
                rebuildList(kind);
            });
            layout->addWidget(remove);
            list->addWidget(row);
        }
    }

    // Blocks both upload buttons, Cancel and Save together, so these buttons cannot end the dialog
    // or start a second batch while files are on their way.
    void setUploading(bool uploading) {
        for (PellorinButton *button : m_uploads) {
            button->setEnabled(!uploading);
        }
        m_cancel->setEnabled(!uploading);
        m_save->setEnabled(!uploading);
        m_save->setText(uploading ? QStringLiteral("Uploading") : QStringLiteral("Save evidence"));
        m_save->setSymbol(uploading ? QStringLiteral("hourglass_empty") : QString());
    }

    QCoro::Task<> upload(EvidenceKind kind) {
        const QPointer<VariationEvidenceDialog> self(this);
        // Without a picker service the button does nothing, and a batch that is already running is
        // not joined by another.
        if (m_files->isUploading() || !m_files->services().pick) {
            co_return;
        }
        const QList<PickedFile> picked = co_await m_files->services().pick(this, QStringLiteral("Upload evidence"),
                                                                           commercial::variationEvidenceExtensions());
        // The dialog can be destroyed while the picker is open, so self is tested before any
        // member is used. Picking nothing leaves the dialog as it was.
        if (!self || picked.isEmpty()) {
            co_return;
        }
        // Set only after the picker has returned files, so a cancelled choice never locks the
        // buttons. The previous error is cleared for the new attempt.
        setUploading(true);
        m_error->hide();
        const CommercialLineFileSession::Outcome outcome =
            co_await m_files->upload(picked, commercial::variationEvidenceContentType);
        // Tests self first: after the wait, even the error label may be gone.
        if (!self || outcome.stopped) {
            co_return;
        }
        // The list grows only when the batch reports no failure. Otherwise it stays as it was and
        // the reason is shown, with the buttons freed again in both cases.
        if (outcome.failure) {
            m_error->setText(QStringLiteral("The evidence could not be uploaded. ") + *outcome.failure);
            m_error->show();
        } else {
            m_lists[at(kind)].append(outcome.added);
            rebuildList(kind);
        }
        setUploading(false);
    }

    CommercialLine m_line;
    // A child of the dialog and deleted with it, so it must not be used once the dialog is gone.
    CommercialLineFileSession *m_files;
    QList<CommercialAttachment> m_lists[2];
    QVBoxLayout *m_listLayouts[2] = {nullptr, nullptr};
    PellorinButton *m_uploads[2] = {nullptr, nullptr};
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
    QLabel *m_error = nullptr;
    std::optional<VariationEvidenceResult> m_result;
};

} // namespace
} // namespace evidence_dialog

QCoro::Task<std::optional<VariationEvidenceResult>>
showVariationEvidenceDialog(QWidget *parent, Project project, CommercialLine line, CommercialLineFileServices files) {
    QPointer<evidence_dialog::VariationEvidenceDialog> dialog =
        new evidence_dialog::VariationEvidenceDialog(parent, project, line, std::move(files));
    dialog->open();
    DialogResult finished(dialog);
    const int code = co_await finished;
    // The result and the file session went with the dialog, so this counts as cancelled.
    if (!dialog) {
        co_return std::nullopt;
    }
    // Copied out while the dialog still exists. Any close other than Save gives none.
    std::optional<VariationEvidenceResult> result =
        code == QDialog::Accepted ? dialog->result() : std::optional<VariationEvidenceResult>();
    // Every close that leaves the dialog alive ends the session: after Save with the paths of all
    // files in the result, after Cancel with an empty list. It comes before deleteLater() because
    // the session is the dialog's child.
    dialog->files()->end(result ? attachmentPaths(result->breakdowns + result->approvals) : QStringList());
    dialog->deleteLater();
    co_return result;
}

} // namespace pellorin::commercial
