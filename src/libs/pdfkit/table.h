#pragma once

#include "pdfkit/blocks.h"

namespace pellorin::pdfkit {

struct TableColumn {
    enum class Kind { Fixed, Flex, Fraction, Content };
    Kind kind = Kind::Flex;
    qreal value = 1;
    TextAlign align = TextAlign::Left;

    // A width in points.
    static TableColumn fixed(qreal points, TextAlign align = TextAlign::Left) { return {Kind::Fixed, points, align}; }
    // A share of the width that fixed and fractional columns leave.
    static TableColumn flex(qreal factor = 1, TextAlign align = TextAlign::Left) { return {Kind::Flex, factor, align}; }
    // A fraction (0..1) of the table's width.
    static TableColumn fraction(qreal part, TextAlign align = TextAlign::Left) { return {Kind::Fraction, part, align}; }
    // As wide as its widest cell (text on its longest line, or a block at its natural width, with the
    // cell padding), at most the width that fixed and fractional columns leave; flexible columns
    // share what remains. Cells spanning several columns do not count.
    static TableColumn content(TextAlign align = TextAlign::Left) { return {Kind::Content, 0, align}; }
};

enum class VerticalAlign { Top, Middle, Bottom };

struct TableCell {
    TableCell() = default;
    TableCell(QString text) : text(std::move(text)) { }
    TableCell(const char *text) : text(QString::fromUtf8(text)) { }
    TableCell(QString text, TextStyle style) : text(std::move(text)), style(std::move(style)) { }
    TableCell(Block block) : block(std::move(block)) { }

    TableCell withSpan(int columns) const {
        auto c = *this;
        c.span = columns;
        return c;
    }
    TableCell withBackground(QColor colour) const {
        auto c = *this;
        c.background = colour;
        return c;
    }

    QString text;                   // used when there is no block
    std::optional<TextStyle> style; // default: the table's text style (alignment from the column)
    std::optional<Block> block;
    int span = 1;
    std::optional<QColor> background;
};

struct TableRow {
    TableRow() = default;
    TableRow(QList<TableCell> cells) : cells(std::move(cells)) { }
    TableRow withBackground(QColor colour) const {
        auto r = *this;
        r.background = colour;
        return r;
    }

    QList<TableCell> cells;
    std::optional<QColor> background; // over the zebra background
};

struct TableStyle {
    TextStyle text = TextStyle{8};
    TextStyle headerText = TextStyle{8, true};
    QMarginsF cellPadding = QMarginsF(4, 3, 4, 3);
    VerticalAlign verticalAlign = VerticalAlign::Top;
    std::optional<QColor> headerBackground;
    // Body rows take these backgrounds in turn (row 0 the first); empty: no zebra.
    QList<QColor> zebra;
    Border outer;
    Border horizontal; // between rows
    Border vertical;   // between cells

    static TableStyle ruled(qreal width = 0.4, QColor colour = QColor(0xD7, 0xDE, 0xE9)) {
        TableStyle style;
        style.outer = style.horizontal = style.vertical = Border{width, colour};
        return style;
    }
};

// Header rows are repeated at the top of every page the table runs onto. Rows stay whole across
// page breaks; a row taller than a page is split between its text lines.
struct Table {
    QList<TableColumn> columns;
    QList<TableRow> headerRows;
    QList<TableRow> rows;
    TableStyle style;
};

Block table(Table table);

} // namespace pellorin::pdfkit
