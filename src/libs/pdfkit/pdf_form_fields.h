#pragma once

#include "pdfkit/blocks.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pellorin::pdfkit {

// A fillable field of the PDF: a text field with its value, or a choice field (a drop-down of the
// options in order) with the chosen one. The reader edits it; its own appearance shows the value.
struct FormField {
    enum class Kind { Text, Choice };
    Kind kind = Kind::Text;
    QString name; // unique in the document
    QString value;
    QStringList options;
    qreal textSize = 7;

    static FormField text(QString name, QString value, qreal textSize) {
        return FormField{Kind::Text, std::move(name), std::move(value), {}, textSize};
    }
    static FormField choice(QString name, QStringList options, QString value, qreal textSize) {
        return FormField{Kind::Choice, std::move(name), std::move(value), std::move(options), textSize};
    }
};

// Reserves the box of one field, `height` tall and `width` wide (else the width available), and
// places the field's widget there. It draws nothing itself: the field's static look (a box, a caption)
// is made of ordinary blocks around it. Fields are added once the pages are written.
Block formField(FormField field, qreal height, std::optional<qreal> width = std::nullopt);

namespace detail {

// A field where the pages put it: the page index from 0 and its box in points from the page's
// top-left corner.
struct PlacedFormField {
    FormField field;
    int page = 0;
    QRectF box;
};

// Collects the fields painted while a document is written (one per writing thread).
class FormFieldSink {
public:
    // Makes this sink the current one of the thread until it is destroyed.
    FormFieldSink();
    ~FormFieldSink();
    FormFieldSink(const FormFieldSink &) = delete;
    FormFieldSink &operator=(const FormFieldSink &) = delete;

    static FormFieldSink *current();
    void setPage(int page) { page_ = page; }
    void add(const FormField &field, const QRectF &box) { fields_.push_back(PlacedFormField{field, page_, box}); }
    const std::vector<PlacedFormField> &fields() const { return fields_; }

private:
    FormFieldSink *previous_;
    int page_ = 0;
    std::vector<PlacedFormField> fields_;
};

// The document with each field added: its widget annotation with an appearance that shows the
// value, the page's annotations and the catalog's form. Throws PdfError when the bytes cannot be
// read or a field's page does not exist.
QByteArray addFormFields(const QByteArray &pdf, const std::vector<PlacedFormField> &fields);

} // namespace detail
} // namespace pellorin::pdfkit
