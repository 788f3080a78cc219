/*
 * Flows a document's blocks into pages and writes them as a PDF. The body and the sections become
 * runs; the paginator lays out one block at a time and puts it, its split pieces or a shrunken
 * form of it on the current page, opening pages as needed. That phase only collects laid-out
 * pieces and their positions; painting starts once the page count and decoration heights agree or
 * the retries are used up. The coroutine runs the same synchronous renderer on a worker thread and
 * hands its exceptions back to the awaiting caller.
 */
#include "pdfkit/document.h"

#include "pdfkit/pdf_form_fields.h"

#include "pdfkit/layout_internal.h"
#include "pdfkit/theme.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <exception>
#include <variant>

namespace pellorin::pdfkit {

namespace {

using detail::epsilon;
using detail::LaidPtr;
using detail::LayoutContext;

// No x is stored, because each body piece is painted at the left edge of its page's content area.
struct Placed {
    LaidPtr laid;
    qreal y = 0; // from the top of the page
};

struct Page {
    // Index into the paginator's runs, from which the page's format and decoration builders are
    // looked up again after the flow.
    int run = 0;
    LaidPtr header;
    LaidPtr footer;
    std::vector<Placed> body;
};

// The document's own body and each of its sections, as the paginator sees them.
struct Run {
    const PageFormat *format = nullptr;
    const PageDecoration *header = nullptr;
    const PageDecoration *firstPageHeader = nullptr;
    const PageDecoration *footer = nullptr;
    qreal headerSpacing = 0;
    qreal footerSpacing = 0;
    const QList<Block> *body = nullptr;
};

// The result is never empty: a document without body and sections still gets its own run, and so
// one page. The runs point into the document, which must therefore outlive them.
std::vector<Run> runsOf(const Document &document) {
    std::vector<Run> runs;
    if (!document.body.isEmpty() || document.sections.isEmpty()) {
        runs.push_back(Run{&document.format, &document.header, &document.firstPageHeader, &document.footer,
                           document.headerSpacing, document.footerSpacing, &document.body});
    }
    for (const DocumentSection &section : document.sections) {
        // Sections have no first-page header of their own. When the document's body is empty and a
        // section supplies page 1, that page gets the section's ordinary header.
        runs.push_back(Run{&section.format, &section.header, nullptr, &section.footer, section.headerSpacing,
                           section.footerSpacing, &section.body});
    }
    return runs;
}

class Paginator {
public:
    Paginator(const Document &document, LayoutContext &context) : context_(context), runs_(runsOf(document)) { }

    // Flows the body with headers and footers built for `pageCount` pages (0 while still unknown).
    std::vector<Page> run(int pageCount) {
        // Each call starts over from no pages, so the same paginator can flow the document again
        // with a better count.
        pageCount_ = pageCount;
        pages_.clear();
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            run_ = int(r);
            // Opened before the body is looked at, so a run with an empty body still yields a page
            // with its decorations.
            openPage();
            const Run &current = runs_[r];
            for (const Block &block : *current.body) {
                const auto &node = block.node();
                if (node.isPageBreak()) {
                    // A break on a page whose body is still empty does nothing, so a leading break
                    // or two in a row leave no blank page.
                    if (!pages_.back().body.empty())
                        openPage();
                    continue;
                }
                if (const qreal needed = node.roomNeeded(); needed > 0) {
                    // The empty-page check also covers a demand larger than a whole page: it
                    // causes one page change at most, and the block after it is then placed as
                    // usual.
                    if (!pages_.back().body.empty() && bottom_ - y_ < needed)
                        openPage();
                    continue;
                }
                place(node.layout(context_, current.format->contentWidth(), true));
            }
        }
        return std::move(pages_);
    }

    const PageFormat &format(const Page &page) const { return *runs_[std::size_t(page.run)].format; }

    // Builds and lays out one header or footer, or returns null when there is no builder. It is
    // called while pages are opened and again when the count is known, so a builder runs more than
    // once for the same page.
    LaidPtr decoration(int runIndex, int pageNumber, int pageCount, bool footer) const {
        const Run &current = runs_[std::size_t(runIndex)];
        // While the count is still unknown (0), the page number stands in for it, so page 3 is
        // built as "3 of 3" and the count is never below the number.
        const PageInfo info{pageNumber, std::max(pageCount, pageNumber)};
        const PageDecoration *builder = nullptr;
        if (footer)
            builder = current.footer;
        else if (pageNumber == 1 && current.firstPageHeader && *current.firstPageHeader)
            builder = current.firstPageHeader;
        else
            builder = current.header;
        if (!builder || !*builder)
            return nullptr;
        const Block block = (*builder)(info);
        return block.node().layout(context_, current.format->contentWidth(), true);
    }

private:
    void openPage() {
        Page page;
        page.run = run_;
        const Run &current = runs_[std::size_t(run_)];
        // Numbered over all runs, because the page list is not reset between them.
        const int number = int(pages_.size()) + 1;
        page.header = decoration(run_, number, pageCount_, false);
        page.footer = decoration(run_, number, pageCount_, true);
        const QRectF content = current.format->contentRect();
        // The body's limits depend on the decoration heights, so both decorations must be laid out
        // first. The spacing counts only where a decoration exists.
        top_ = content.top() + (page.header ? page.header->height + current.headerSpacing : 0);
        bottom_ = content.bottom() - (page.footer ? page.footer->height + current.footerSpacing : 0);
        // Decorations taller than the page still leave some room, so that the body always progresses.
        if (bottom_ - top_ < 1) {
            top_ = content.top();
            bottom_ = content.bottom();
        }
        y_ = top_;
        pages_.push_back(std::move(page));
    }

    void put(LaidPtr laid) {
        pages_.back().body.push_back(Placed{laid, y_});
        y_ += laid->height;
    }

    // Puts one laid-out piece on as many pages as it needs. Forced breaks are dealt with before
    // any height is compared, since a piece that would fit must still be divided at them.
    void place(LaidPtr laid) {
        if (const auto forced = laid->forcedSplit()) {
            if (forced->head)
                place(forced->head);
            if (!pages_.back().body.empty())
                openPage();
            // The tail may hold further breaks; the recursion finds them one at a time.
            if (forced->tail)
                place(forced->tail);
            return;
        }
        while (laid) {
            const qreal available = bottom_ - y_;
            if (laid->height <= available + epsilon) {
                put(laid);
                return;
            }
            // Tells the piece that the page holds nothing yet, so moving on to another page would
            // gain no room.
            const bool fresh = pages_.back().body.empty();
            const detail::Split cut = laid->split(available, fresh);
            // A split that leaves as much behind as it started with would repeat on every page.
            const bool progresses =
                cut.head && cut.head->height > 0 && (!cut.tail || cut.tail->height < laid->height - epsilon);
            if (progresses) {
                put(cut.head);
                if (!cut.tail)
                    return;
                openPage();
                laid = cut.tail;
                continue;
            }
            // The retry sees an empty page, so this branch is taken at most once before the piece
            // is split or shrunk.
            if (!fresh) {
                openPage();
                continue;
            }
            // Nothing of it breaks and it is taller than an empty page: shrink it (or clip a painter).
            put(laid->fitTo(available));
            return;
        }
    }

    LayoutContext &context_;
    std::vector<Run> runs_;
    std::vector<Page> pages_;
    int run_ = 0;
    int pageCount_ = 0;
    qreal top_ = 0;
    qreal bottom_ = 0;
    qreal y_ = 0;
};

// A missing decoration matches only another missing one: even a header of height 0 differs from
// none, because its spacing moves the body.
bool sameHeight(const LaidPtr &a, const LaidPtr &b) {
    if (!a || !b)
        return !a && !b;
    return std::abs(a->height - b->height) < epsilon;
}

} // namespace

QByteArray renderPdf(const Document &document) {
    const PdfTheme &theme = pdfTheme();
    const PageFormat &format = document.format;
    // Every format is checked before anything is laid out, since the flow would have no room to
    // work with on a page without area.
    const auto positive = [](const PageFormat &f) { return f.size.width() > 0 && f.size.height() > 0; };
    if (!positive(format) || !std::all_of(document.sections.cbegin(), document.sections.cend(),
                                          [&positive](const DocumentSection &s) { return positive(s.format); }))
        throw PdfError(QStringLiteral("The page size of the document must be positive."));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit is one point, so layout, measuring and drawing all speak points.
    writer.setResolution(72);
    const auto layoutOf = [](const PageFormat &f) {
        return QPageLayout(QPageSize(f.size, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
    };
    writer.setTitle(document.title);
    writer.setCreator(document.author.isEmpty() ? QStringLiteral("Pellorin") : document.author);

    LayoutContext context(theme, &writer);
    Paginator paginator(document, context);

    // "Page n of m" needs the page count before the decorations are final: flow once, then rebuild
    // the decorations with the real count and flow again only if their heights changed.
    std::vector<Page> pages = paginator.run(0);
    // The first page exists as soon as painting begins, so its layout has to be set before that;
    // later pages get theirs just before they are started.
    writer.setPageLayout(layoutOf(paginator.format(pages.front())));
    // The first flow may build "1 of 1" on a document of 12 pages. If "1 of 12" then wraps to a
    // second line, the body has less room and must flow again, which can change the count once
    // more. The limit ends a document whose heights keep changing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::size_t count = pages.size();
        bool stable = true;
        std::vector<std::pair<LaidPtr, LaidPtr>> decorations; // header and footer of each page
        decorations.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Page &page = pages[i];
            LaidPtr header = paginator.decoration(page.run, int(i) + 1, int(count), false);
            LaidPtr footer = paginator.decoration(page.run, int(i) + 1, int(count), true);
            stable = stable && sameHeight(header, page.header) && sameHeight(footer, page.footer);
            decorations.emplace_back(std::move(header), std::move(footer));
        }
        if (stable) {
            // Equal heights mean the body positions still hold, so only the decorations are
            // exchanged for those built with the real count.
            for (std::size_t i = 0; i < count; ++i) {
                pages[i].header = std::move(decorations[i].first);
                pages[i].footer = std::move(decorations[i].second);
            }
            break;
        }
        pages = paginator.run(int(count));
    }

    detail::FormFieldSink fields;
    QPainter painter;
    if (!painter.begin(&writer))
        throw PdfError(QStringLiteral("The PDF writer could not start."));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        const PageFormat &pageFormat = paginator.format(page);
        if (i > 0) {
            // A new page layout applies to the page that newPage() starts.
            if (!(pageFormat == paginator.format(pages[i - 1])))
                writer.setPageLayout(layoutOf(pageFormat));
            if (!writer.newPage())
                throw PdfError(QStringLiteral("The PDF writer could not add a page."));
        }
        // Set before any block of the page is painted; the index counts from 0, unlike the page
        // numbers given to decorations.
        fields.setPage(int(i));
        const QRectF content = pageFormat.contentRect();
        if (page.header)
            page.header->paint(painter, content.topLeft());
        for (const auto &placed : page.body)
            placed.laid->paint(painter, QPointF(content.left(), placed.y));
        // The footer is measured up from the bottom of the content area, which matches the space
        // the paginator kept free for it.
        if (page.footer)
            page.footer->paint(painter, QPointF(content.left(), content.bottom() - page.footer->height));
    }
    // Ending the painter completes the PDF in the buffer, so the bytes may be read only after
    // this.
    if (!painter.end())
        throw PdfError(QStringLiteral("The PDF writer could not finish the document."));
    buffer.close();
    if (!bytes.startsWith("%PDF-"))
        throw PdfError(QStringLiteral("The PDF writer produced no document."));
    // The Qt writer has no form fields: they are added to what it wrote.
    return detail::addFormFields(bytes, fields.fields());
}

// The document is taken by value and moved into the worker's closure, so the caller's copy may go
// away while the work is running.
QCoro::Task<QByteArray> buildPdf(Document document) {
    // Fonts are registered on the calling thread; the worker only uses them.
    pdfTheme();
    using Outcome = std::variant<QByteArray, std::exception_ptr>;
    // Qt's futures carry only exceptions derived from QException with their type intact. Returning
    // the exception as a value lets the caller catch the original PdfError.
    auto future = QtConcurrent::run([document = std::move(document)]() -> Outcome {
        try {
            return renderPdf(document);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto *error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<QByteArray>(std::move(outcome));
}

} // namespace pellorin::pdfkit
