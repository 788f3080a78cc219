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
};

// Lays out and writes the document on the calling thread. Throws PdfError.
QByteArray renderPdf(const Document &document);

// Builds the document on a worker thread; the result starts with "%PDF-". Throws PdfError.
QCoro::Task<QByteArray> buildPdf(Document document);

} // namespace pellorin::pdfkit
