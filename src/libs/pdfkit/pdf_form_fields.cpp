/*
 * Turns form field blocks into fillable PDF fields in two passes. While pages are painted, each
 * laid-out field hands its box to the thread's current sink, which stores it with the page number
 * last set. Afterwards addFormFields opens the finished bytes with qpdf and adds one widget for
 * each stored field. A sink must therefore exist, with its page set, before a page is painted.
 */
#include "pdfkit/pdf_form_fields.h"

#include "pdfkit/layout_internal.h"
#include "pdfkit/theme.h"

#include <QPainter>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace pellorin::pdfkit {

namespace detail {

namespace {

// One slot per thread keeps documents written at the same time from collecting each other's
// fields.
thread_local FormFieldSink *currentSink = nullptr;

struct FormFieldLaid : Laid {
    FormField field;
    void paint(QPainter &painter, QPointF topLeft) const override {
        // Without a current sink nothing is recorded and the block merely takes up its space.
        if (FormFieldSink *sink = FormFieldSink::current()) {
            // The transform carries the offsets and scaling of enclosing blocks into the box.
            // addFormFields reads the result as points from the top-left corner, so the painter's
            // device units have to be points. Under a rotation, mapRect gives the upright
            // rectangle around the box.
            sink->add(field, painter.transform().mapRect(QRectF(topLeft, QSizeF(width, height))));
        }
    }
    // A field is one widget: it moves to the next page whole.
    Split split(qreal, bool fresh) const override {
        // A fresh page takes the field even when it is taller than the room available, because
        // another page would offer no more. The cast is needed as split() is const while Split
        // holds mutable pointers.
        if (fresh) {
            return {std::const_pointer_cast<Laid>(shared_from_this()), nullptr};
        }
        return {};
    }
};

struct FormFieldNode : Node {
    FormField field;
    qreal height = 0;
    std::optional<qreal> width;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override {
        auto laid = std::make_shared<FormFieldLaid>();
        laid->field = field;
        // A wanted width of 200 with 150 available gives 150; no width gives 150 as well, and a
        // negative one gives 0.
        laid->width = std::max<qreal>(width ? std::min(*width, maxWidth) : maxWidth, 0);
        laid->height = std::max<qreal>(height, 0);
        return laid;
    }
};

std::string utf8(const QString &text) { return text.toStdString(); }

// The value as the appearance's standard font encodes it: one line, Latin-1, other characters as "?".
std::string appearanceText(const QString &value) {
    QString line = value;
    // Each character is replaced by itself, so a CR LF pair becomes two spaces.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::string out;
    out.reserve(std::size_t(line.size()));
    for (const QChar c : line) {
        // The loop sees UTF-16 units: U+0142 gives one "?", a character beyond U+FFFF gives two.
        out.push_back(c.unicode() < 0x100 ? char(c.unicode()) : '?');
    }
    return out;
}

// Fixed notation, since PDF numbers allow no exponent, and always with a dot, whatever the locale.
QString number(qreal value) { return QString::number(value, 'f', 2); }

// The widget's normal appearance: the value in the field's text size, clipped to the box, over a
// transparent background so that the page's own look shows through.
QPDFObjectHandle appearanceStream(QPDF &pdf, const PlacedFormField &placed, QPDFObjectHandle resources) {
    const qreal w = placed.box.width();
    const qreal h = placed.box.height();
    const qreal size = placed.field.textSize;
    // Centres the text roughly by its size: a box 20 high with size 7 puts the baseline at 6.5 +
    // 1.54 = 8.04. Text taller than its box could fall below the edge, so the baseline is kept at
    // 1 or more.
    const qreal baseline = std::max<qreal>((h - size) / 2 + size * 0.22, 1);
    // unparse() writes a complete PDF string token, so a bracket or backslash in the value cannot
    // end the string early.
    const std::string literal = QPDFObjectHandle::newString(appearanceText(placed.field.value)).unparse();
    // The clip leaves 1 point free on each side, so a 100 by 20 box shows 98 by 18. The literal is
    // appended after arg() has run; otherwise a value containing "%1" would be taken for a
    // placeholder.
    const QString content =
        QStringLiteral("/Tx BMC\nq\n1 1 %1 %2 re W n\nBT\n/Helv %3 Tf 0 g\n2 %4 Td\n")
            .arg(number(std::max<qreal>(w - 2, 0)), number(std::max<qreal>(h - 2, 0)), number(size), number(baseline)) +
        QString::fromStdString(literal) + QStringLiteral(" Tj\nET\nQ\nEMC\n");
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content.toStdString());
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // The same size as the widget's /Rect, so that the appearance is shown unscaled.
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
    dict.replaceKey("/Resources", resources);
    return stream;
}

} // namespace

FormFieldSink::FormFieldSink() : previous_(currentSink) { currentSink = this; }
// Restoring the previous sink allows nesting, provided sinks are destroyed in reverse order and on
// the thread that created them.
FormFieldSink::~FormFieldSink() { currentSink = previous_; }
FormFieldSink *FormFieldSink::current() { return currentSink; }

QByteArray addFormFields(const QByteArray &bytes, const std::vector<PlacedFormField> &fields) {
    // With nothing to add, the bytes come back unparsed, so unreadable input raises no error here.
    if (fields.empty()) {
        return bytes;
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf reads from this buffer instead of copying it, so the bytes have to stay alive until
        // the writer is done.
        pdf.processMemoryFile("document.pdf", bytes.constData(), std::size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();

        QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/Helv", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        // One indirect object serves all the appearances and the form's /DR, so the font is stored
        // once and /Helv means the same in both.
        resources = pdf.makeIndirectObject(resources);

        QPDFObjectHandle formFields = QPDFObjectHandle::newArray();
        for (const PlacedFormField &placed : fields) {
            if (placed.page < 0 || std::size_t(placed.page) >= pages.size()) {
                throw PdfError(QStringLiteral("A form field lies on a page the document does not have."));
            }
            QPDFPageObjectHelper &page = pages[std::size_t(placed.page)];
            const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
            // Boxes are measured down from the top-left corner, PDF rectangles up from the bottom.
            // On a media box of 0 0 595 842, a 200 by 20 box at (50, 100) becomes 50 722 250 742.
            // Using llx and ury also covers pages whose media box does not start at 0.
            const qreal left = media.llx + placed.box.left();
            const qreal top = media.ury - placed.box.top();
            const QPDFObjectHandle::Rectangle rect(left, top - placed.box.height(), left + placed.box.width(), top);

            QPDFObjectHandle widget = QPDFObjectHandle::newDictionary();
            widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
            widget.replaceKey("/Rect", QPDFObjectHandle::newArray(rect));
            widget.replaceKey("/F", QPDFObjectHandle::newInteger(4)); // printed
            widget.replaceKey("/P", page.getObjectHandle());
            widget.replaceKey("/T", QPDFObjectHandle::newUnicodeString(utf8(placed.field.name)));
            widget.replaceKey(
                "/DA", QPDFObjectHandle::newString("/Helv " + number(placed.field.textSize).toStdString() + " Tf 0 g"));
            if (placed.field.kind == FormField::Kind::Choice) {
                widget.replaceKey("/FT", QPDFObjectHandle::newName("/Ch"));
                widget.replaceKey("/Ff", QPDFObjectHandle::newInteger(1 << 17)); // a drop-down
                QPDFObjectHandle options = QPDFObjectHandle::newArray();
                for (const QString &option : placed.field.options) {
                    options.appendItem(QPDFObjectHandle::newUnicodeString(utf8(option)));
                }
                widget.replaceKey("/Opt", options);
            } else {
                widget.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
            }
            // An empty field gets no /V, yet it still receives an appearance, with an empty
            // string.
            if (!placed.field.value.isEmpty()) {
                widget.replaceKey("/V", QPDFObjectHandle::newUnicodeString(utf8(placed.field.value)));
            }
            QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
            appearances.replaceKey("/N", appearanceStream(pdf, placed, resources));
            widget.replaceKey("/AP", appearances);
            // Made indirect before it is used twice: the page's annotations and the form's field
            // list must refer to the same object, or they would hold separate copies.
            widget = pdf.makeIndirectObject(widget);

            QPDFObjectHandle pageObject = page.getObjectHandle();
            // Annotations the page already has, such as links, are kept; an array is created only
            // where there is none.
            if (!pageObject.getKey("/Annots").isArray()) {
                pageObject.replaceKey("/Annots", QPDFObjectHandle::newArray());
            }
            pageObject.getKey("/Annots").appendItem(widget);
            formFields.appendItem(widget);
        }
        QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
        form.replaceKey("/Fields", formFields);
        // Size 0 means automatic sizing in PDF. It is only a fallback, as each widget has its own
        // /DA with its text size.
        form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        form.replaceKey("/DR", resources);
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // QByteArray copies the data here, so the result outlives the writer's buffer.
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const PdfError &) {
        // Passed on as it is; the prefix below is for other failures, such as qpdf's own.
        throw;
    } catch (const std::exception &error) {
        throw PdfError(QStringLiteral("The form fields could not be added to the PDF: ") +
                       QString::fromLocal8Bit(error.what()));
    }
}

} // namespace detail

Block formField(FormField field, qreal height, std::optional<qreal> width) {
    auto node = std::make_shared<detail::FormFieldNode>();
    node->field = std::move(field);
    // Stored unchecked; the limits are applied at layout, when the available width is known.
    node->height = height;
    node->width = width;
    return Block(std::shared_ptr<const detail::Node>(std::move(node)));
}

} // namespace pellorin::pdfkit
