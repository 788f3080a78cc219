#pragma once

#include "pdfkit/blocks.h"
#include "pdfkit/page_format.h"

#include <QCoro/QCoroTask>

namespace pellorin::pdfkit {

struct PageInfo {
    int pageNumber = 1; // from 1
    int pageCount = 1;
    bool isFirst() const { return pageNumber == 1; }
    bool isLast() const { return pageNumber == pageCount; }
};

// Builds the header or footer of one page; it runs on the worker thread that builds the document.
using PageDecoration = std::function<Block(const PageInfo &)>;

// A run of pages with its own page format and decorations, starting on a new page.
struct DocumentSection {
    PageFormat format = PageFormat::a4();
    PageDecoration header;
    PageDecoration footer;
    qreal headerSpacing = 0;
    qreal footerSpacing = 0;
    QList<Block> body;
};

struct Document {
    PageFormat format = PageFormat::a4();
    QString title;
    // Written as the PDF's creator ("Pellorin" when empty): Qt's writer has no author field.
    QString author;
    PageDecoration header;
    PageDecoration firstPageHeader; // when set, used on page 1 instead of `header`
    PageDecoration footer;
    qreal headerSpacing = 0; // between the header and the body
    qreal footerSpacing = 0; // between the body and the footer
    // Flows from page to page.
    QList<Block> body;
    // Further runs of pages after `body` (a landscape appendix after portrait pages, say). Page
    // numbers and the page count of every decoration run over the whole document. A document whose
    // body is empty starts with its first section.
    QList<DocumentSection> sections;
};

// Lays out and writes the document on the calling thread. Throws PdfError.
QByteArray renderPdf(const Document &document);

// Builds the document on a worker thread; the result starts with "%PDF-". Throws PdfError.
QCoro::Task<QByteArray> buildPdf(Document document);

} // namespace pellorin::pdfkit
