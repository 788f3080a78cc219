/*
 * Lays out tables, paints them and splits them across pages. Column widths are settled first, from
 * the measured content columns and the total width, and every row is then laid out against those
 * same widths so that cells line up. The resulting TableLaid holds finished rows and only stacks,
 * rules and divides them. A split yields further TableLaid parts that share the header rows, which
 * is how headers repeat.
 */
#include "pdfkit/table.h"

#include "pdfkit/layout_internal.h"

#include <QPainter>

#include <algorithm>

namespace pellorin::pdfkit {

namespace detail {

namespace {

// Parts made by splitting share these row objects through pointers, so changing a row after layout
// would show in every part that holds it.
struct TableLaid : Laid {
    std::vector<std::shared_ptr<RowLaid>> header;
    std::vector<std::shared_ptr<RowLaid>> rows;
    Border outer;
    Border horizontal;
    Border vertical;

    // Has to run again whenever header or rows change: the outer border is drawn from this height.
    void computeHeight() {
        height = 0;
        for (const auto &r : header)
            height += r->height;
        for (const auto &r : rows)
            height += r->height;
    }

    qreal headerHeight() const {
        qreal total = 0;
        for (const auto &r : header)
            total += r->height;
        return total;
    }

    void paint(QPainter &painter, QPointF topLeft) const override {
        // Header and body are painted as one sequence, so the boundary between them gets a
        // horizontal rule like any other.
        std::vector<const RowLaid *> all;
        for (const auto &r : header)
            all.push_back(r.get());
        for (const auto &r : rows)
            all.push_back(r.get());
        qreal y = topLeft.y();
        for (const auto *r : all) {
            r->paint(painter, QPointF(topLeft.x(), y));
            y += r->height;
        }
        // Rules go over the cell backgrounds, centred on the boundaries between rows and cells.
        y = topLeft.y();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const RowLaid *r = all[i];
            // The first row has no rule above it; that edge belongs to the outer border. A rule
            // 0.4 wide on a boundary at y = 100 covers 99.8 to 100.2.
            if (i > 0 && horizontal.isVisible())
                painter.fillRect(QRectF(topLeft.x(), y - horizontal.width / 2, width, horizontal.width),
                                 horizontal.colour);
            if (vertical.isVisible()) {
                // The last cell's right edge is left to the outer border. The rules follow the
                // cells of each row, not the columns, so none runs through a spanning cell.
                for (std::size_t c = 0; c + 1 < r->children.size(); ++c) {
                    const auto &cell = r->children[c];
                    const qreal x = topLeft.x() + cell.x + cell.laid->width;
                    painter.fillRect(QRectF(x - vertical.width / 2, y, vertical.width, r->height), vertical.colour);
                }
            }
            y += r->height;
        }
        // Drawn last, over the ends of the inner rules, and wholly inside the table's box, so it
        // adds nothing to the size. Every part of a split table gets a complete frame.
        if (outer.isVisible()) {
            const QRectF rect(topLeft, QSizeF(width, height));
            const qreal w = outer.width;
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), w), outer.colour);
            painter.fillRect(QRectF(rect.left(), rect.bottom() - w, rect.width(), w), outer.colour);
            painter.fillRect(QRectF(rect.left(), rect.top(), w, rect.height()), outer.colour);
            painter.fillRect(QRectF(rect.right() - w, rect.top(), w, rect.height()), outer.colour);
        }
    }

    std::shared_ptr<TableLaid> withRows(std::vector<std::shared_ptr<RowLaid>> newRows) const {
        auto part = std::make_shared<TableLaid>();
        // The width is carried over, not measured again, so columns stay aligned from page to
        // page.
        part->width = width;
        part->header = header;
        part->rows = std::move(newRows);
        part->outer = outer;
        part->horizontal = horizontal;
        part->vertical = vertical;
        part->computeHeight();
        return part;
    }

    Split split(qreal available, bool fresh) const override {
        const qreal head = headerHeight();
        // Every part repeats the header, so its height is used up before any row. With a header of
        // 20, rows of 30 and 100 available, two rows fit (80) and the third would reach 110.
        qreal y = head;
        std::size_t fitted = 0;
        // The epsilon keeps a rounding error from pushing out a row that fits exactly.
        while (fitted < rows.size() && y + rows[fitted]->height <= available + epsilon) {
            y += rows[fitted]->height;
            ++fitted;
        }
        // This also catches a table without body rows, which is returned whole; below this point
        // rows.front() exists.
        if (fitted == rows.size())
            return {withRows(rows), nullptr};
        if (fitted > 0) {
            return {withRows({rows.begin(), rows.begin() + std::ptrdiff_t(fitted)}),
                    withRows({rows.begin() + std::ptrdiff_t(fitted), rows.end()})};
        }
        // Rows stay whole; only a row that does not fit on an empty page is cut between its lines.
        if (!fresh)
            return {};
        // The row may use only what the header leaves: with 700 available and a header of 20, it
        // is cut at 680.
        const Split cut = rows.front()->split(available - head, true);
        if (!cut.head)
            return {};
        std::vector<std::shared_ptr<RowLaid>> rest;
        // The rest of the cut row goes before the untouched rows to keep the order. The unchecked
        // casts rely on RowLaid::split() returning rows for both parts.
        if (cut.tail)
            rest.push_back(std::static_pointer_cast<RowLaid>(cut.tail));
        rest.insert(rest.end(), rows.begin() + 1, rows.end());
        // A null tail says that nothing remains; an empty part would print a header with no rows
        // under it.
        return {withRows({std::static_pointer_cast<RowLaid>(cut.head)}),
                rest.empty() ? nullptr : withRows(std::move(rest))};
    }
};

// `contentWidths` holds the widest cell of each content-sized column (0 for the others).
std::vector<qreal> columnWidths(const QList<TableColumn> &columns, qreal total,
                                const std::vector<qreal> &contentWidths = {}) {
    // With a total of 500, a fixed 100, a fraction of 0.2 (100), a content column wanting 80 and
    // flex factors 1 and 2, 220 remain for the flexible columns, which get 73.3 and 146.7.
    std::vector<qreal> widths(std::size_t(columns.size()), 0);
    qreal taken = 0, flexTotal = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto &column = columns[i];
        switch (column.kind) {
        case TableColumn::Kind::Fixed: widths[std::size_t(i)] = std::max<qreal>(column.value, 0); break;
        case TableColumn::Kind::Fraction: widths[std::size_t(i)] = std::max<qreal>(column.value, 0) * total; break;
        case TableColumn::Kind::Flex: flexTotal += std::max<qreal>(column.value, 0); break;
        case TableColumn::Kind::Content: break;
        }
        // Flexible and content columns still count as 0 here, so only fixed and fractional widths
        // are summed.
        taken += widths[std::size_t(i)];
    }
    // Content columns take their measure, in order, from what fixed and fractional ones leave.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].kind != TableColumn::Kind::Content)
            continue;
        const qreal wanted = std::size_t(i) < contentWidths.size() ? contentWidths[std::size_t(i)] : 0;
        // Earlier columns come first: if 100 are left and two content columns want 70 and 60, they
        // get 70 and 30.
        widths[std::size_t(i)] = std::clamp<qreal>(wanted, 0, std::max<qreal>(total - taken, 0));
        taken += widths[std::size_t(i)];
    }
    // Fixed and fractional widths are never reduced. If they exceed the total, content and
    // flexible columns get 0 and the table is wider than the total.
    const qreal free = std::max<qreal>(total - taken, 0);
    // Factors that are all zero or negative add up to 0; the test avoids dividing by it and leaves
    // those columns at 0.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].kind == TableColumn::Kind::Flex && flexTotal > 0)
            widths[std::size_t(i)] = free * std::max<qreal>(columns[i].value, 0) / flexTotal;
    return widths;
}

struct TableNode : Node {
    Table table;

    std::shared_ptr<RowLaid> layoutRow(LayoutContext &context, const TableRow &row, const std::vector<qreal> &widths,
                                       qreal tableWidth, bool isHeader, std::optional<QColor> background) const {
        const TableStyle &style = table.style;
        auto laid = std::make_shared<RowLaid>();
        laid->cross = CrossAlign::Stretch;
        laid->width = tableWidth;
        const VAlign align = style.verticalAlign == VerticalAlign::Middle   ? VAlign::Middle
                             : style.verticalAlign == VerticalAlign::Bottom ? VAlign::Bottom
                                                                            : VAlign::Top;
        laid->children.reserve(widths.size());
        std::size_t column = 0;
        qreal x = 0;
        // Adds a cell at the current column and moves on by its span; a null cell stands for an
        // empty one. The cell is as wide as its columns together: 60 and 40 with a padding of 4 on
        // each side leave 92 for the content.
        auto addCell = [&](const TableCell *cell, std::size_t span) {
            qreal width = 0;
            for (std::size_t k = column; k < column + span; ++k)
                width += widths[k];
            BoxStyle boxStyle;
            boxStyle.padding = style.cellPadding;
            // The nearest setting wins: the cell's, then the row's, then the header or zebra
            // colour passed in.
            boxStyle.background = cell && cell->background ? cell->background
                                  : row.background         ? row.background
                                                           : background;
            const qreal inner = std::max<qreal>(width - style.cellPadding.left() - style.cellPadding.right(), 0);
            LaidPtr content;
            if (cell && cell->block) {
                content = cell->block->node().layout(context, inner, true);
            } else {
                // A cell's own style replaces the table's completely, alignment included.
                // Otherwise the alignment comes from the column, for a spanning cell from its
                // first one.
                TextStyle textStyle = isHeader ? style.headerText : style.text;
                if (cell && cell->style)
                    textStyle = *cell->style;
                else
                    textStyle.align = table.columns[qsizetype(column)].align;
                const QList<Span> spans{Span::of(cell ? cell->text : QString(), textStyle)};
                content = layoutText(context, spans, textStyle, inner, true);
            }
            laid->children.push_back(RowLaid::Child{makeBox(boxStyle, content, width, align), x});
            x += width;
            column += span;
        };
        for (const auto &cell : row.cells) {
            // A surplus cell is an error, while a span that is too long is merely cut: in a table
            // of three columns, a span of 2 starting at the last becomes 1. The check must come
            // first, since std::clamp needs an upper bound of at least 1.
            if (column >= widths.size())
                throw PdfError(QStringLiteral("A table row has more cells than the table has columns."));
            const std::size_t span =
                std::clamp<std::size_t>(std::size_t(std::max(cell.span, 1)), 1, widths.size() - column);
            addCell(&cell, span);
        }
        // The filler cells carry backgrounds and vertical rules through to the table's right edge.
        while (column < widths.size()) // short rows are completed with empty cells
            addCell(nullptr, 1);
        // Comes after the last cell, because the row's height depends on all of them.
        laid->settle();
        return laid;
    }

    // The widest single-column cell of each content-sized column, padding included.
    std::vector<qreal> contentWidths(LayoutContext &context, qreal maxWidth) const {
        std::vector<qreal> widths(std::size_t(table.columns.size()), 0);
        // Measuring lays out cell blocks an extra time, so it is skipped when no column needs it.
        const bool any = std::any_of(table.columns.cbegin(), table.columns.cend(), [](const TableColumn &column) {
            return column.kind == TableColumn::Kind::Content;
        });
        if (!any)
            return widths;
        const qreal padding = table.style.cellPadding.left() + table.style.cellPadding.right();
        const auto measureRow = [&](const TableRow &row, bool isHeader) {
            std::size_t column = 0;
            for (const TableCell &cell : row.cells) {
                const std::size_t span = std::size_t(std::max(cell.span, 1));
                // Spans are not cut here and the count may run past the last column, hence the
                // range test. Such cells are ignored, and layoutRow reports a surplus one.
                if (column < widths.size() && span == 1 &&
                    table.columns[qsizetype(column)].kind == TableColumn::Kind::Content) {
                    qreal width = 0;
                    if (cell.block) {
                        // Laid out at the full width just to learn its natural width; the result
                        // is dropped, and layoutRow lays the block out again at the final width.
                        width = cell.block->node().layout(context, std::max<qreal>(maxWidth, 0), false)->width;
                    } else {
                        const TextStyle style = cell.style ? *cell.style
                                                : isHeader ? table.style.headerText
                                                           : table.style.text;
                        const LayoutContext::Face &face = context.face(style.size, style.bold);
                        // Only explicit line breaks count: "ab\nabcd" measures as wide as "abcd".
                        for (const QString &line : cell.text.split(QLatin1Char('\n')))
                            width = std::max(width, face.advance(line));
                    }
                    // The padding is added because layoutRow takes it off again. The epsilon
                    // leaves a little slack, so that rounding does not wrap the very line that set
                    // the width.
                    widths[column] = std::max(widths[column], width + padding + epsilon);
                }
                column += span;
            }
        };
        for (const auto &row : table.headerRows)
            measureRow(row, true);
        for (const auto &row : table.rows)
            measureRow(row, false);
        return widths;
    }

    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool) const override {
        if (table.columns.isEmpty())
            throw PdfError(QStringLiteral("A table needs at least one column."));
        const auto widths = columnWidths(table.columns, std::max<qreal>(maxWidth, 0), contentWidths(context, maxWidth));
        qreal total = 0;
        for (qreal w : widths)
            total += w;
        auto laid = std::make_shared<TableLaid>();
        // The sum of the columns, not maxWidth: two fixed columns of 100 make a table 200 wide
        // even where 500 are available.
        laid->width = total;
        laid->outer = table.style.outer;
        laid->horizontal = table.style.horizontal;
        laid->vertical = table.style.vertical;
        for (const auto &row : table.headerRows)
            laid->header.push_back(layoutRow(context, row, widths, total, true, table.style.headerBackground));
        laid->rows.reserve(std::size_t(table.rows.size()));
        const auto &zebra = table.style.zebra;
        for (qsizetype i = 0; i < table.rows.size(); ++i) {
            std::optional<QColor> background;
            // The index counts body rows only, so with two colours row 5 takes the second. Colours
            // are set before any split, so a row keeps its own on whichever page it lands.
            if (!zebra.isEmpty())
                background = zebra[i % zebra.size()];
            laid->rows.push_back(layoutRow(context, table.rows[i], widths, total, false, background));
        }
        // Needs all rows in place, as their heights are summed here.
        laid->computeHeight();
        return laid;
    }
};

} // namespace

} // namespace detail

Block table(Table value) {
    auto node = std::make_shared<detail::TableNode>();
    node->table = std::move(value);
    return Block(std::shared_ptr<const detail::Node>(std::move(node)));
}

} // namespace pellorin::pdfkit
