/*
 * Shows a PDF in a modal dialog for reading, printing and saving, and offers that dialog to the
 * app through PdfOutput. The page bytes are drawn to images on a worker thread, then laid out as
 * labels on the GUI thread, and the stacked widget switches between loading, pages and failure.
 * Printing and saving share one coroutine and one busy flag, so they can't overlap. The coroutines
 * may outlive the dialog, so they check a QPointer after waiting and before touching it.
 * PdfOutputPreviewScope registers the callbacks that open the dialog over its own window and
 * withdraws them when it is destroyed.
 */
#include "shared/pdf/pdf_review_page.h"
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "core/widgets/clear_layout.h"
#include "shared/kit/scope_child.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/kit_views.h"

#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <poppler-qt6.h>

#include <stdexcept>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// Pages are drawn at twice their size in points: sharp at 1:1 on high-density screens and when zoomed.
constexpr qreal renderScale = 2.0;
// Together with renderScale this decides how sharp the zoom is: at 2 and 2 a zoomed page shows one
// image pixel per logical pixel. A larger factor alone would stretch the image.
constexpr qreal zoomFactor = 2.0;

const QString printFailure = QStringLiteral("The print window could not be opened. Please try again.");
const QString saveFailure = QStringLiteral("The PDF could not be saved or shared. Please try again.");

QLabel *wrappedLabel(const QString &text, const char *role = nullptr) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (role) {
        setStyleRole(label, "textRole", QString::fromLatin1(role));
    }
    return label;
}

} // namespace

namespace detail {

// Runs on a worker thread, so it builds QImage and leaves QPixmap to showPages(). The result is
// all or nothing: a document that is unreadable, locked or without pages, or a single page that
// fails to draw, throws, and renderPreview() turns that into the failure view.
QList<QImage> renderPdfPages(const QByteArray &bytes, qreal scale) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked() || document->numPages() < 1) {
        throw std::runtime_error("The PDF could not be opened.");
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QList<QImage> pages;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // A PDF point is 1/72 inch, so 72 dpi gives one pixel per point. At a scale of 2, a page
        // of 595 x 842 points is drawn at 144 dpi, about 1190 x 1684 pixels.
        QImage image = page ? page->renderToImage(72.0 * scale, 72.0 * scale) : QImage();
        if (image.isNull()) {
            throw std::runtime_error("A page of the PDF could not be drawn.");
        }
        image.setDevicePixelRatio(scale);
        pages.append(image);
    }
    return pages;
}

} // namespace detail

PdfReviewPage::PdfReviewPage(PdfPreviewRequest request, QWidget *parent)
    : QDialog(parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("pdfReviewPage"));
    setWindowTitle(QStringLiteral("PDF Preview"));
    setModal(true);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(insets::flush);
    root->setSpacing(space::none);

    auto *bar = new QWidget;
    setStyleRole(bar, "surface", QStringLiteral("sidebar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(insets::row);
    auto *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close PDF preview"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    barLayout->addWidget(close);
    m_logo = new PellorinLogo(152);
    barLayout->addWidget(m_logo);
    m_title = new QLabel(QStringLiteral("PDF Preview"));
    setStyleRole(m_title, "textRole", QStringLiteral("title"));
    barLayout->addWidget(m_title);
    barLayout->addStretch(1);
    m_printButton = textButton(QStringLiteral("Print"), QStringLiteral("print"));
    m_saveButton = textButton(QStringLiteral("Save PDF"), QStringLiteral("save"));
    m_printIcon = symbolButton(QStringLiteral("print"), QStringLiteral("Print PDF"));
    m_saveIcon = symbolButton(QStringLiteral("save"), QStringLiteral("Save or share PDF"));
    for (QWidget *button : {static_cast<QWidget *>(m_printButton), static_cast<QWidget *>(m_saveButton),
                            static_cast<QWidget *>(m_printIcon), static_cast<QWidget *>(m_saveIcon)}) {
        barLayout->addWidget(button);
    }
    connect(m_printButton, &QPushButton::clicked, this, [this] { async::detach(print(), this, lcApp); });
    connect(m_printIcon, &QToolButton::clicked, this, [this] { async::detach(print(), this, lcApp); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { async::detach(save(), this, lcApp); });
    connect(m_saveIcon, &QToolButton::clicked, this, [this] { async::detach(save(), this, lcApp); });
    root->addWidget(bar);

    m_progress = new QProgressBar;
    // An equal minimum and maximum make QProgressBar show a moving busy indicator, since the
    // length of an action isn't known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    root->addWidget(m_progress);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(space::groups, space::related, space::groups, space::related);
    m_error = wrappedLabel(QString(), "error");
    body->addWidget(m_error);

    // The order in which the three widgets are added fixes their indexes. renderPreview(),
    // pageCount() and setZoomed() use those numbers, so a new view belongs at the end.
    m_stack = new QStackedWidget;
    // 0: drawing the pages.
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    // 1: the pages.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_pagesColumn = new QWidget;
    m_pagesLayout = new QVBoxLayout(m_pagesColumn);
    m_pagesLayout->setSpacing(space::groups);
    m_pagesLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pagesColumn);
    m_stack->addWidget(m_scroll);
    // 2: the pages could not be drawn.
    auto *failed = new QWidget;
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->addStretch(1);
    auto *failedText = new QLabel(QStringLiteral("The PDF preview could not be displayed."));
    failedText->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(failedText);
    auto *retry = outlinedButton(QStringLiteral("Retry preview"), QStringLiteral("refresh"));
    connect(retry, &QPushButton::clicked, this, &PdfReviewPage::retryPreview);
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    m_stack->addWidget(failed);
    body->addWidget(m_stack, 1);

    m_hint = wrappedLabel(QString(), "muted");
    m_hint->setAlignment(Qt::AlignCenter);
    body->addWidget(m_hint);
    root->addLayout(body, 1);

    // On macOS Qt swaps the two modifiers, so CTRL means Command and META means Control there.
    // updateState() doesn't disable these shortcuts; the busy check in runAction() stops a
    // repeated press.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::META | Qt::Key_P)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { async::detach(print(), this, lcApp); });
    }

    // Both calls use the bar, error and hint widgets, so they come after all of them have been
    // made.
    applyWidth();
    updateState();
    // Drawn from the event loop, never inside the constructor.
    QTimer::singleShot(0, this, [this] { async::detach(renderPreview(), this, lcApp); });
}

PdfReviewPage::~PdfReviewPage() { *m_alive = false; }

QString PdfReviewPage::errorText() const { return m_error->text(); }

QString PdfReviewPage::hintText() const { return m_hint->text(); }

// Zero while loading or after a failure, even if m_pages still holds images from an earlier
// preview.
int PdfReviewPage::pageCount() const { return m_stack->currentIndex() == 1 ? int(m_pages.size()) : 0; }

void PdfReviewPage::updateState() {
    for (QWidget *button : {static_cast<QWidget *>(m_printButton), static_cast<QWidget *>(m_saveButton),
                            static_cast<QWidget *>(m_printIcon), static_cast<QWidget *>(m_saveIcon)}) {
        button->setEnabled(!m_busy);
    }
    m_progress->setVisible(m_busy);
    // An empty error label is hidden so that it takes no room above the pages.
    m_error->setHidden(m_error->text().isEmpty());
    m_hint->setText(m_zoomed ? QStringLiteral("Zoom or drag to review. Double-tap to return to all pages.")
                             : QStringLiteral("Scroll to review all pages. Double-tap a page to zoom."));
}

void PdfReviewPage::applyWidth() {
    m_wide = width() >= wideFrom;
    m_title->setVisible(m_wide);
    m_printButton->setVisible(m_wide);
    m_saveButton->setVisible(m_wide);
    m_printIcon->setVisible(!m_wide);
    m_saveIcon->setVisible(!m_wide);
    const int logoWidth = m_wide ? 152 : 100;
    if (m_logo->width() != logoWidth) {
        auto *logo = new PellorinLogo(logoWidth);
        // The cast relies on the logo sitting directly in the bar, whose layout is a QHBoxLayout.
        // The logo is replaced, not resized, because it takes its width when constructed.
        static_cast<QHBoxLayout *>(m_logo->parentWidget()->layout())->replaceWidget(m_logo, logo);
        m_logo->deleteLater();
        m_logo = logo;
    }
}

void PdfReviewPage::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    applyWidth();
}

QCoro::Task<> PdfReviewPage::print() { return runAction(true); }

QCoro::Task<> PdfReviewPage::save() { return runAction(false); }

QCoro::Task<> PdfReviewPage::runAction(bool printing) {
    // Print and save share this flag, so one can't start while the other runs. Nothing is awaited
    // between the check and setting the flag, so two calls on the GUI thread can't both pass.
    if (m_busy) {
        co_return;
    }
    QPointer<PdfReviewPage> guard(this);
    m_busy = true;
    m_error->clear();
    updateState();
    // Copied: the page may close while the action runs, and the action completes without it.
    const auto onPrint = m_request.onPrint;
    const auto onDownload = m_request.onDownload;
    // The outcome is kept in locals until the guard has been checked, because the page may be gone
    // once the action returns.
    std::optional<QString> failure;
    bool printedNow = false;
    try {
        if (printing) {
            printedNow = co_await onPrint();
        } else {
            co_await onDownload();
        }
    } catch (...) {
        failure = printing ? printFailure : saveFailure;
    }
    if (!guard) {
        co_return;
    }
    // Set but not cleared here, so a cancelled second print doesn't undo the record of an earlier
    // one. A print that returns false without throwing shows no error.
    if (printedNow) {
        m_printed = true;
    }
    if (failure) {
        m_error->setText(*failure);
    }
    m_busy = false;
    updateState();
    Q_EMIT actionFinished();
}

void PdfReviewPage::retryPreview() {
    // Makes any drawing still under way out of date: it runs to its end, but renderPreview() then
    // drops its result.
    ++m_generation;
    async::detach(renderPreview(), this, lcApp);
}

QCoro::Task<> PdfReviewPage::renderPreview() {
    QPointer<PdfReviewPage> guard(this);
    const int generation = m_generation;
    m_stack->setCurrentIndex(0);
    // The worker gets its own QByteArray, which shares the data, and so never reads the page
    // object from another thread.
    const QByteArray bytes = m_request.bytes;
    QList<QImage> pages;
    bool ok = true;
    try {
        QFuture<QList<QImage>> rendering =
            QtConcurrent::run([bytes] { return detail::renderPdfPages(bytes, renderScale); });
        pages = co_await rendering;
    } catch (...) {
        ok = false;
    }
    if (!guard || generation != m_generation) {
        co_return; // closed, or a newer preview has started
    }
    if (!ok) {
        m_pages.clear();
        m_stack->setCurrentIndex(2);
    } else {
        showPages(pages);
        m_stack->setCurrentIndex(1);
    }
    Q_EMIT previewReady();
}

void PdfReviewPage::showPages(const QList<QImage> &pages) {
    // Kept so that setZoomed() can lay the pages out again without drawing the PDF anew. That call
    // passes m_pages itself, which makes this a self-assignment; QList allows it.
    m_pages = pages;
    clearLayout(m_pagesLayout);
    for (const QImage &page : pages) {
        auto *label = new QLabel;
        // eventFilter() recognises page labels by this name, so the two must change together.
        label->setObjectName(QStringLiteral("pdfPage"));
        const qreal factor = m_zoomed ? zoomFactor : 1.0;
        QPixmap pixmap = QPixmap::fromImage(page);
        // Zoom changes only how densely the same pixels are shown. An image 1190 pixels wide has
        // ratio 2 and is 595 wide unzoomed; zoomed, the ratio is 1 and it is 1190 wide.
        pixmap.setDevicePixelRatio(renderScale / factor);
        label->setPixmap(pixmap);
        label->setFixedSize(pixmap.deviceIndependentSize().toSize());
        label->installEventFilter(this);
        m_pagesLayout->addWidget(label, 0, Qt::AlignHCenter);
    }
}

void PdfReviewPage::setZoomed(bool zoomed) {
    if (m_zoomed == zoomed) {
        return;
    }
    m_zoomed = zoomed;
    // In the other two views only the flag changes, and showPages() applies it when the pages
    // arrive.
    if (m_stack->currentIndex() == 1) {
        showPages(m_pages);
    }
    updateState();
}

bool PdfReviewPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == QLatin1String("pdfPage")) {
        // After this event: zooming rebuilds the pages, the one clicked among them.
        const int index = m_pagesLayout->indexOf(static_cast<QWidget *>(watched));
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                setZoomed(!m_zoomed);
                if (QLayoutItem *item = m_pagesLayout->itemAt(index); item && item->widget()) {
                    m_scroll->ensureWidgetVisible(item->widget(), 0, 0);
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<bool> showPdfReviewPage(QWidget *parent, PdfPreviewRequest request) {
    QWidget *window = parent ? parent->window() : nullptr;
    QPointer<PdfReviewPage> page = new PdfReviewPage(std::move(request), window);
    // The dialog must survive being closed, since printed() is read afterwards; deleteLater()
    // below removes it instead.
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    if (window) {
        page->setGeometry(window->geometry());
    } else {
        page->resize(1280, 800);
    }
    DialogResult finished(page);
    page->open();
    co_await finished;
    // The parent window may have been destroyed during the wait and taken the dialog with it,
    // which counts as not printed.
    if (!page) {
        co_return false;
    }
    const bool printed = page->printed();
    page->deleteLater();
    co_return printed;
}

namespace {

// Over the scope's window while the scope exists; none once it is gone.
QCoro::Task<std::optional<bool>> presentOver(QPointer<PdfOutputPreviewScope> scope, PdfPreviewRequest request) {
    if (!scope) {
        co_return std::nullopt;
    }
    co_return co_await showPdfReviewPage(scope, std::move(request));
}

// The scope's PDF save place, read when the user saves (the scope is placed in the app after it is
// made).
QCoro::Task<std::optional<QString>> saveOver(QPointer<PdfOutputPreviewScope> scope, QString title, QString fileName) {
    // Held in a local so that the callable outlives the task it returns.
    SaveLocationChooser choose = portOf(scope.data(), pdfSaveLocationPort);
    co_return co_await choose(std::move(title), std::move(fileName));
}

} // namespace

PdfOutputPreviewScope::PdfOutputPreviewScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    setChild(child);
    // The callbacks hold this pointer and not the scope itself, so a copy of them kept beyond the
    // scope's life finds null in presentOver().
    QPointer<PdfOutputPreviewScope> guard(this);
    PdfOutput::registerPreview(
        this, [guard](PdfPreviewRequest request) { return presentOver(guard, std::move(request)); },
        [guard](QString title, QString fileName) { return saveOver(guard, std::move(title), std::move(fileName)); });
}

PdfOutputPreviewScope::~PdfOutputPreviewScope() { PdfOutput::unregisterPreview(this); }

void PdfOutputPreviewScope::setChild(QWidget *child) { replaceScopeChild(this, m_child, child); }

} // namespace pellorin
