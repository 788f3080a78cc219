/*
 * Lists the PDFs retained against a reference and lets the user preview, download or print each
 * one. The dialogs reach the backend, printer and file system only through the functions in
 * CorrespondenceLibraryServices, which standard() fills with the real ones. Each button starts a
 * detached coroutine that first fetches the bytes by storage path and then hands them on, so a
 * dialog can be closed while its work is still running; the coroutines check a QPointer after
 * waiting for that reason. Failures travel as exceptions and end as a transient message.
 */
#include "features/project_events/presentation/correspondence_library.h"

#include "async/detach.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/session/backend_client_provider.h"
#include "core/theme/metrics.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace {

constexpr int libraryMaxWidth = 720;
constexpr int previewWidth = 980;
constexpr int previewHeight = 760;

// Leads the failure messages of both dialogs, whether fetching, drawing, saving or printing
// failed.
const QString correspondenceErrorLead = QStringLiteral("The uploaded correspondence could not open. ");

QLabel *boldLabel(const QString &text) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The file name in bold on at most two lines, the rest cut with an ellipsis.
QLabel *fileNameLabel(const QString &name) {
    auto *label = boldLabel(name);
    // An estimate from the dialog's maximum width, not the label's real one: page margins on both
    // sides and a further allowance for the rest of the row come off. Widening the row's other
    // contents means revisiting it, or names may wrap onto a third line.
    const int lineWidth = libraryMaxWidth - 2 * space::page - 4 * space::sections;
    label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, 2 * lineWidth));
    // Keeps the full name within reach when the visible text is cut.
    label->setToolTip(name);
    return label;
}

QString uploadedText(const Instant &uploadedAt) {
    return QStringLiteral("Uploaded ") + uploadedAt.toUtc().toLocalTime().toString(QStringLiteral("dd MMM yyyy HH:mm"));
}

// Finds the client at the moment of use and throws AppError when the widget is gone, has no
// container above it or the container has no client. Callers therefore get a usable reference or
// an exception, which the dialog's coroutines turn into a message.
backend::BackendClient &clientAbove(const QPointer<QWidget> &context) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *client;
}

} // namespace

CorrespondenceLibraryServices CorrespondenceLibraryServices::standard(QWidget *context, const QString &projectId) {
    // Held weakly because the services are copied into dialogs and may be called after this widget
    // is destroyed; clientAbove() then reports a missing backend instead of following a dangling
    // pointer.
    const QPointer<QWidget> scope(context);
    CorrespondenceLibraryServices services;
    services.fetch = [scope, projectId](QString storagePath) -> QCoro::Task<QByteArray> {
        ProjectEventCorrespondenceRepository repository(clientAbove(scope));
        co_return co_await repository.downloadPdf(storagePath, projectId);
    };
    // The bytes are already a finished PDF, so the layout callback ignores the page format it is
    // handed and returns the same document each time.
    services.print = [](QByteArray bytes, QString fileName) -> QCoro::Task<> {
        // A copy per call: the review page may lay the document out again.
        PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) -> QCoro::Task<QByteArray> {
            const QByteArray copy = bytes;
            co_return copy;
        };
        co_await PdfOutput::layoutPdf(std::move(layout), pdfkit::PageFormat::a4(), fileName);
    };
    services.save = [](QWidget *where, QByteArray bytes, QString fileName) -> QCoro::Task<bool> {
        co_return co_await downloadBinaryFile(where, std::move(bytes), fileName, QStringLiteral("application/pdf"));
    };
    return services;
}

CorrespondenceLibraryDialog::CorrespondenceLibraryDialog(QWidget *parent, QList<ProjectEventAttachment> attachments,
                                                         const QString &reference,
                                                         CorrespondenceLibraryServices services)
    : QDialog(parent), m_attachments(std::move(attachments)), m_services(std::move(services)) {
    setWindowTitle(QStringLiteral("Submission correspondence"));
    setMaximumWidth(libraryMaxWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::page);
    layout->setSpacing(space::items);
    layout->addWidget(
        boldLabel(QStringLiteral("Review, download or print the PDFs retained against ") + reference + u'.'));

    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(insets::flush);
    rowsLayout->setSpacing(space::related);
    // The index i ties a row together: the button handlers capture it, and the title, detail and
    // button lists are filled in the same order as m_attachments. Skipping a row or reordering one
    // list would make a button act on another file.
    for (qsizetype i = 0; i < m_attachments.size(); ++i) {
        const ProjectEventAttachment &file = m_attachments.at(i);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(insets::row);
        rowLayout->setSpacing(space::items);
        auto *icon = new QLabel(QStringLiteral("PDF"));
        rowLayout->addWidget(icon);
        auto *text = new QVBoxLayout;
        text->setSpacing(space::hairline);
        text->addWidget(fileNameLabel(file.fileName));
        // The full name is kept here, while the label beside it may show a shortened one.
        m_titles << file.fileName;
        m_details << uploadedText(file.uploadedAt);
        text->addWidget(new QLabel(m_details.last()));
        rowLayout->addLayout(text, 1);
        QPushButton *preview = outlinedButton(QStringLiteral("Preview"));
        QToolButton *download = symbolButton(QStringLiteral("download"), QStringLiteral("Download PDF"));
        QToolButton *print = symbolButton(QStringLiteral("print"), QStringLiteral("Print PDF"));
        rowLayout->addWidget(preview);
        rowLayout->addWidget(download);
        rowLayout->addWidget(print);
        m_preview << preview;
        m_download << download;
        m_print << print;
        // The click returns at once and the task runs on by itself; the method called catches its
        // own fetch and display errors.
        connect(preview, &QPushButton::clicked, this,
                [this, i] { async::detach(previewCorrespondence(i), this, lcProjectEvents); });
        connect(download, &QToolButton::clicked, this,
                [this, i] { async::detach(downloadCorrespondence(i), this, lcProjectEvents); });
        connect(print, &QToolButton::clicked, this,
                [this, i] { async::detach(printCorrespondence(i), this, lcProjectEvents); });
        rowsLayout->addWidget(row);
    }
    rowsLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *close = textButton(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    layout->addLayout(actions);
}

// value() gives an empty string for a row out of range, where at() would assert.
QString CorrespondenceLibraryDialog::rowTitle(qsizetype row) const { return m_titles.value(row); }
QString CorrespondenceLibraryDialog::rowDetail(qsizetype row) const { return m_details.value(row); }

void CorrespondenceLibraryDialog::showCorrespondenceError(const QString &message) {
    showTransientMessage(this, correspondenceErrorLead + message);
}

QCoro::Task<> CorrespondenceLibraryDialog::previewCorrespondence(qsizetype row) {
    // Copied into the coroutine, so the path and name do not depend on the dialog's list after a
    // wait. A row out of range gives a default attachment.
    const ProjectEventAttachment file = m_attachments.value(row);
    QPointer<CorrespondenceLibraryDialog> self(this);
    QByteArray bytes;
    try {
        bytes = co_await m_services.fetch(file.storagePath);
    } catch (const std::exception &error) {
        // The dialog may have been closed during the fetch; there is then nowhere to show the
        // message and the failure is dropped.
        if (self) {
            self->showCorrespondenceError(failureMessage(error));
        }
        co_return;
    }
    // Nothing below waits again, so after this one check the members can be used directly.
    if (!self) {
        co_return;
    }
    try {
        // The constructor draws the pages and throws on an unreadable PDF, in which case open() is
        // never reached and the user sees a message instead of an empty window. Passing this
        // dialog as parent also makes it the place where print failures from the preview appear.
        auto *preview = new CorrespondencePreviewDialog(this, bytes, file.fileName, m_services.print);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->open();
    } catch (const std::exception &error) {
        showCorrespondenceError(failureMessage(error));
    }
}

QCoro::Task<> CorrespondenceLibraryDialog::downloadCorrespondence(qsizetype row) {
    const ProjectEventAttachment file = m_attachments.value(row);
    QPointer<CorrespondenceLibraryDialog> self(this);
    try {
        QByteArray bytes = co_await m_services.fetch(file.storagePath);
        // Closing the library during the fetch cancels the save: no file is offered once the
        // window is gone.
        if (!self) {
            co_return;
        }
        co_await self->m_services.save(self, std::move(bytes), file.fileName);
    } catch (const std::exception &error) {
        // Checked again because saving waits too, and the dialog may have gone since the first
        // check.
        if (self) {
            self->showCorrespondenceError(failureMessage(error));
        }
    }
}

// Prints straight from the row without opening a preview, so the PDF is not drawn here first and
// an unreadable file is not caught by that step.
QCoro::Task<> CorrespondenceLibraryDialog::printCorrespondence(qsizetype row) {
    const ProjectEventAttachment file = m_attachments.value(row);
    QPointer<CorrespondenceLibraryDialog> self(this);
    try {
        QByteArray bytes = co_await m_services.fetch(file.storagePath);
        if (!self) {
            co_return;
        }
        co_await self->m_services.print(std::move(bytes), file.fileName);
    } catch (const std::exception &error) {
        if (self) {
            self->showCorrespondenceError(failureMessage(error));
        }
    }
}

CorrespondencePreviewDialog::CorrespondencePreviewDialog(QWidget *parent, QByteArray bytes, QString fileName,
                                                         std::function<QCoro::Task<>(QByteArray, QString)> print)
    : QDialog(parent) {
    setWindowTitle(fileName);
    resize(previewWidth, previewHeight);
    // Drawn before anything shows: a file that is not a readable PDF fails here, for the caller.
    const QList<QImage> pages = pellorin::detail::renderPdfPages(bytes, 1.0);
    m_pages = pages.size();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::panel);
    layout->setSpacing(space::items);
    auto *sheets = new QWidget;
    auto *sheetsLayout = new QVBoxLayout(sheets);
    sheetsLayout->setSpacing(space::groups);
    for (const QImage &page : pages) {
        auto *sheet = new QLabel;
        sheet->setPixmap(QPixmap::fromImage(page));
        sheet->setAlignment(Qt::AlignHCenter);
        sheetsLayout->addWidget(sheet);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(sheets);
    layout->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_printButton = primaryButton(QStringLiteral("Print"), QStringLiteral("print"));
    actions->addWidget(m_printButton);
    layout->addLayout(actions);
    // Messages go to the parent rather than to this preview, so a print failure can still be shown
    // after the preview has closed. The pointer is weak because the parent may go as well.
    const QPointer<QWidget> owner(parent);
    connect(m_printButton, &QPushButton::clicked, this, [this, bytes, fileName, print, owner] {
        // Everything the coroutine needs is passed as a parameter, since parameters are copied
        // into its frame. Captures would live in this local lambda object, which is destroyed when
        // the click handler returns, while printing may still be waiting.
        auto printing = [](QByteArray document, QString name, std::function<QCoro::Task<>(QByteArray, QString)> run,
                           QPointer<QWidget> shownOn) -> QCoro::Task<> {
            try {
                co_await run(document, name);
            } catch (const std::exception &error) {
                if (shownOn) {
                    showTransientMessage(shownOn, correspondenceErrorLead + failureMessage(error));
                }
            }
        };
        async::detach(printing(bytes, fileName, print, owner), this, lcProjectEvents);
    });
}

CorrespondenceLibraryDialog *showCorrespondenceLibrary(QWidget *parent,
                                                       const QList<ProjectEventAttachment> &attachments,
                                                       const QString &emptyMessage, const QString &reference,
                                                       CorrespondenceLibraryServices services) {
    // Returns null both here and for an empty list, where the message is shown in place of a
    // dialog, so callers must expect no dialog.
    if (!parent) {
        return nullptr;
    }
    if (attachments.isEmpty()) {
        showTransientMessage(parent, emptyMessage);
        return nullptr;
    }
    auto *library = new CorrespondenceLibraryDialog(parent, attachments, reference, std::move(services));
    // The dialog deletes itself when closed, and open() returns without waiting for that. A caller
    // that keeps the returned pointer needs a QPointer or must drop it on close.
    library->setAttribute(Qt::WA_DeleteOnClose);
    library->open();
    return library;
}

CorrespondenceLibraryDialog *showCorrespondenceLibrary(QWidget *parent,
                                                       const QList<ProjectEventAttachment> &attachments,
                                                       const QString &emptyMessage, const QString &reference) {
    // The parent doubles as the context for finding the backend client, so it has to sit below a
    // provider container for fetching to work.
    return showCorrespondenceLibrary(parent, attachments, emptyMessage, reference,
                                     CorrespondenceLibraryServices::standard(parent));
}

} // namespace pellorin::project_events
