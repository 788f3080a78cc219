/*
 * Shows a PDF's pages as a list of check boxes with small previews and gives back the chosen page
 * indexes. showDrawingPageSelectionSheet opens the sheet and waits for it to close. The check
 * boxes, Select all and Clear change m_selected, and refresh carries that set back to the boxes
 * and the Add button. Showing, scrolling and resizing ask for previews of the rows in view: the
 * previewer's future delivers PNG bytes, and a watcher owned by the sheet turns them into the
 * picture. Page indexes count from 0; the row labels count from 1.
 */
#include "shared/input/drawing_page_selection.h"

#include "core/values/count_text.h"
#include "core/theme/pellorin_theme.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <poppler-qt6.h>

#include <algorithm>
#include <mutex>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// At 28 dots per inch, a page of 8 by 11 inches renders as 224 by 308 pixels.
constexpr double kPreviewDpi = 28.0;
constexpr int kRowHeight = DrawingPageSelectionSheet::previewSide + 16;

// The document and the lock that lets one of its pages render at a time (poppler renders one page
// of a document at a time safely). The pages render on the application's pool, where all the app's
// background work runs, not on a thread of their own that nothing else knows of.
struct PopplerPages {
    std::unique_ptr<Poppler::Document> document;
    std::mutex rendering;
};

// Runs on a pool thread and must be called with pages.rendering held. It returns PNG bytes rather
// than a QPixmap, which belongs to the GUI thread. Empty bytes stand for failure: no document, one
// still locked, an index out of range or a page that does not render.
QByteArray renderPagePng(PopplerPages &pages, int pageIndex) {
    if (!pages.document || pages.document->isLocked() || pageIndex < 0 || pageIndex >= pages.document->numPages()) {
        return {};
    }
    std::unique_ptr<Poppler::Page> page(pages.document->page(pageIndex));
    if (!page) {
        return {};
    }
    const QImage image = page->renderToImage(kPreviewDpi, kPreviewDpi);
    if (image.isNull()) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The square a preview is drawn in: the page fitted on white, an hourglass while it renders, a
// document symbol when it could not be rendered.
class PreviewBox : public QWidget {
public:
    PreviewBox() { setFixedSize(DrawingPageSelectionSheet::previewSide, DrawingPageSelectionSheet::previewSide); }
    void display(DrawingPageSelectionSheet::PreviewState state, const QPixmap &image) {
        m_state = state;
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const PellorinTheme &light = PellorinTheme::light();
        painter.fillRect(rect(), light.surface);
        if (m_state == DrawingPageSelectionSheet::PreviewState::ready && !m_image.isNull()) {
            // Fits the whole page and centres it: in a box of 100, a 200 by 100 image is drawn 100
            // by 50, starting 25 from the top.
            const QSize drawn = m_image.size().scaled(size(), Qt::KeepAspectRatio);
            painter.drawPixmap(QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn),
                               m_image);
            return;
        }
        const bool failed = m_state == DrawingPageSelectionSheet::PreviewState::failed;
        const QPixmap icon =
            materialPixmap(failed ? u"description" : u"hourglass_empty", light.mutedText, 28, devicePixelRatioF());
        if (!icon.isNull()) {
            painter.drawPixmap(QPoint((width() - 28) / 2, (height() - 28) / 2), icon);
        }
    }

private:
    DrawingPageSelectionSheet::PreviewState m_state = DrawingPageSelectionSheet::PreviewState::notAsked;
    QPixmap m_image;
};

} // namespace

namespace detail {

QString addDrawingPagesText(int count) {
    return QStringLiteral("Add ") + countText(count, QStringLiteral("page"), QStringLiteral("pages"));
}

} // namespace detail

// The returned function and each job it starts share the document and its lock, so both outlive a
// sheet closed while a page renders. Bytes that cannot be loaded leave document null, and each
// page then comes back empty.
DrawingPagePreviewer popplerPagePreviewer(const QByteArray &pdfBytes) {
    auto pages = std::make_shared<PopplerPages>();
    pages->document = Poppler::Document::loadFromData(pdfBytes);
    if (pages->document) {
        pages->document->setRenderHint(Poppler::Document::Antialiasing);
        pages->document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    return [pages](int pageIndex) {
        return QtConcurrent::run([pages, pageIndex] {
            // Taken inside the job, so the caller does not wait for it; jobs for one document
            // queue here, each holding its pool thread until its turn.
            const std::lock_guard<std::mutex> one(pages->rendering);
            return renderPagePng(*pages, pageIndex);
        });
    };
}

DrawingPageSelectionSheet::DrawingPageSelectionSheet(QByteArray pdfBytes, int pageCount, QWidget *parent,
                                                     DrawingPagePreviewer previewer)
    : DialogFrame(parent, QStringLiteral("Choose drawing pages"), 480), m_pdf(std::move(pdfBytes)),
      m_pageCount(std::max(0, pageCount)), m_previewer(std::move(previewer)) {
    setObjectName(QStringLiteral("drawingPageSelection"));
    if (!m_previewer) {
        m_previewer = popplerPagePreviewer(m_pdf);
    }
    auto *intro = wrappedLabel(
        QStringLiteral("Each selected page will be added as a separate drawing. You can rename it afterwards."));
    intro->setObjectName(QStringLiteral("drawingPagesIntro"));
    content()->addWidget(intro);

    auto *tools = new QHBoxLayout;
    auto *all = textButton(QStringLiteral("Select all"));
    all->setObjectName(QStringLiteral("drawingPagesSelectAll"));
    auto *clear = textButton(QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("drawingPagesClear"));
    tools->addWidget(all);
    tools->addWidget(clear);
    tools->addStretch(1);
    content()->addLayout(tools);
    connect(all, &QPushButton::clicked, this, &DrawingPageSelectionSheet::selectAll);
    connect(clear, &QPushButton::clicked, this, &DrawingPageSelectionSheet::clearSelection);

    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("drawingPageList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    setStyleRole(m_list, "surface", QStringLiteral("clear"));
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    // m_rows, m_checks and m_boxes grow together, so one index reaches a page's row, check box and
    // preview. All rows exist from the start; rendering waits until a row is in view.
    for (int i = 0; i < m_pageCount; ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("drawingPageRow"));
        row->setFixedHeight(kRowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(space::none, space::related, space::none, space::related);
        auto *box = new PreviewBox;
        box->setObjectName(QStringLiteral("drawingPagePreview"));
        line->addWidget(box);
        auto *check = new QCheckBox(QStringLiteral("Page %1").arg(i + 1));
        check->setObjectName(QStringLiteral("drawingPageCheck"));
        line->addWidget(check, 1);
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) { setPageSelected(i, on); });
        column->addWidget(row);
        m_rows.append(row);
        m_checks.append(check);
        m_boxes.append(box);
    }
    column->addStretch(1);
    m_list->setWidget(rows);
    // Counts four rows at most: 2 pages give 2 * (kRowHeight + 4) + 4, while 10 pages get the
    // height for 4 and scroll.
    m_list->setFixedHeight(std::min(m_pageCount, 4) * (kRowHeight + 4) + 4);
    m_list->viewport()->installEventFilter(this);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DrawingPageSelectionSheet::requestVisiblePreviews);
    content()->addWidget(m_list);

    addRejectButton(QStringLiteral("Cancel"));
    m_add = addAcceptButton(PellorinButton::Kind::primary, detail::addDrawingPagesText(0));
    m_add->setObjectName(QStringLiteral("drawingPagesAdd"));
    refresh();
}

QList<int> DrawingPageSelectionSheet::selectedPages() const {
    // A QSet has no order, so the indexes are sorted to give the pages in document order.
    QList<int> pages(m_selected.cbegin(), m_selected.cend());
    std::sort(pages.begin(), pages.end());
    return pages;
}

void DrawingPageSelectionSheet::setPageSelected(int pageIndex, bool selected) {
    // An index outside the document is ignored, so selectedPages does not have to check the range
    // again.
    if (pageIndex < 0 || pageIndex >= m_pageCount) {
        return;
    }
    if (selected) {
        m_selected.insert(pageIndex);
    } else {
        m_selected.remove(pageIndex);
    }
    refresh();
}

void DrawingPageSelectionSheet::selectAll() {
    for (int i = 0; i < m_pageCount; ++i) {
        m_selected.insert(i);
    }
    refresh();
}

void DrawingPageSelectionSheet::clearSelection() {
    m_selected.clear();
    refresh();
}

QString DrawingPageSelectionSheet::addButtonText() const { return m_add->text().trimmed(); }

bool DrawingPageSelectionSheet::addEnabled() const { return m_add->isEnabled(); }

DrawingPageSelectionSheet::PreviewState DrawingPageSelectionSheet::previewState(int pageIndex) const {
    const auto it = m_previews.constFind(pageIndex);
    return it == m_previews.cend() ? PreviewState::notAsked : it->state;
}

void DrawingPageSelectionSheet::refresh() {
    for (int i = 0; i < m_checks.size(); ++i) {
        // Without the blocker, setChecked would emit toggled and call setPageSelected, which calls
        // refresh again from inside this loop.
        const QSignalBlocker quiet(m_checks.at(i));
        m_checks.at(i)->setChecked(m_selected.contains(i));
    }
    m_add->setText(detail::addDrawingPagesText(int(m_selected.size())));
    m_add->setEnabled(!m_selected.isEmpty());
}

// Requests made before the sheet is visible are dropped by requestVisiblePreviews, so the first
// rows are asked for here.
void DrawingPageSelectionSheet::showEvent(QShowEvent *event) {
    DialogFrame::showEvent(event);
    requestVisiblePreviews();
}

bool DrawingPageSelectionSheet::eventFilter(QObject *watched, QEvent *event) {
    // A taller viewport uncovers rows without any scrolling. The event is only watched and still
    // goes on to the base class.
    if (watched == m_list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        requestVisiblePreviews();
    }
    return DialogFrame::eventFilter(watched, event);
}

void DrawingPageSelectionSheet::requestVisiblePreviews() {
    if (!isVisible()) {
        return;
    }
    const QRect view = m_list->viewport()->rect();
    for (int i = 0; i < m_rows.size(); ++i) {
        // The row's place as seen through the viewport: a row 300 down the list, scrolled by 250,
        // stands at 50, and rows scrolled past have negative positions. A row partly in view
        // counts.
        const QRect row(m_rows.at(i)->mapTo(m_list->viewport(), QPoint(0, 0)), m_rows.at(i)->size());
        if (row.intersects(view)) {
            requestPreview(i);
        }
    }
}

void DrawingPageSelectionSheet::requestPreview(int pageIndex) {
    if (m_previews.contains(pageIndex)) {
        return; // rendered, or rendering, once per page while the sheet is open
    }
    // Recorded before the job starts, so scrolling back while it runs finds the entry. It stays
    // after a failure too, and the page is not tried again.
    m_previews.insert(pageIndex, Preview{});
    auto *box = static_cast<PreviewBox *>(m_boxes.at(pageIndex));
    box->display(PreviewState::pending, {});
    // A child of the sheet: if the sheet is destroyed first, the watcher goes with it and the
    // handler, which uses box, does not run.
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, pageIndex, box] {
        watcher->deleteLater();
        QByteArray png;
        // A job that was cancelled or threw has no result to take; png then stays empty and the
        // page shows as failed.
        if (watcher->future().isValid() && watcher->future().resultCount() > 0) {
            png = watcher->future().result();
        }
        QPixmap image;
        const bool ok = !png.isEmpty() && image.loadFromData(png, "PNG");
        Preview &preview = m_previews[pageIndex];
        preview.state = ok ? PreviewState::ready : PreviewState::failed;
        preview.image = image;
        box->display(preview.state, preview.image);
    });
    // Set after the connection, so that finished cannot be missed when the future is already done.
    watcher->setFuture(m_previewer(pageIndex));
}

QCoro::Task<std::optional<QList<int>>> showDrawingPageSelectionSheet(QWidget *context, QByteArray pdfBytes,
                                                                     int pageCount) {
    // The sheet may be destroyed during the wait, for instance along with its parent; the QPointer
    // then reads null and the answer is none.
    QPointer<DrawingPageSelectionSheet> sheet = new DrawingPageSelectionSheet(std::move(pdfBytes), pageCount, context);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    DialogResult finished(sheet);
    const int result = co_await finished;
    std::optional<QList<int>> chosen;
    if (sheet) {
        // Cancelling gives none, and so does accepting with nothing selected, so a caller that
        // gets a list finds at least one page in it.
        if (result == QDialog::Accepted && !sheet->selectedPages().isEmpty()) {
            chosen = sheet->selectedPages();
        }
        sheet->deleteLater();
    }
    co_return chosen;
}

} // namespace pellorin
