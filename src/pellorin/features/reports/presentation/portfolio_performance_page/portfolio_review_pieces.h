#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QScrollArea;

// The building blocks of the portfolio review: section cards, painted tiles, the report table and
// its empty state. None holds state beyond what it shows; texts are cut with an ellipsis, never
// wrapped.
namespace pellorin::reports::portfolio_review_pieces {

// A white card with rounded corners and a light border: the title in large heavy type, the subtitle
// in grey under it, then the content.
class SectionCard : public QFrame {
    Q_OBJECT

public:
    SectionCard(const QString &title, const QString &subtitle, QWidget *content, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// One line of a tile.
struct TileLine {
    QString text;
    int points = 10;
    QFont::Weight weight = QFont::Normal;
    QColor colour;
    bool wraps = false; // onto further lines in a tile of fixed width, rather than cut
};

// A painted tile: lines one under the other, optionally under a small accent bar or after a
// coloured dot on the first line, on a tint of its colour. A width of 0 takes what the layout gives.
class ReviewTile : public QWidget {
    Q_OBJECT

public:
    enum class Mark { none, bar, dot };
    ReviewTile(int width, QColor colour, Mark mark, QList<TileLine> lines, bool tinted = true,
               QWidget *parent = nullptr);

    QStringList texts() const;
    QColor colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int contentHeight() const;
    // The height of a line in the tile: one line's, or what a wrapping line needs at the fixed width.
    int lineHeight(qsizetype index) const;

    int m_width;
    QColor m_colour;
    Mark m_mark;
    QList<TileLine> m_lines;
    bool m_tinted;
};

// The review's tiles.
ReviewTile *metricCard(const QString &label, const QString &value, QColor accent);
ReviewTile *stageCard(const QString &label, int count, qint64 valuePence, QColor colour);
ReviewTile *outcomeTile(const QString &label, int count, qint64 valuePence, QColor colour);
ReviewTile *coverageCard(const QString &label, int count, int total);
// Green from a share of 0.9, amber from 0.6, red below.
QColor coverageColour(double share);

// Cards that wrap onto further lines when the width runs out.
QWidget *cardFlow(const QList<QWidget *> &cards, int gap = 12);

// "No records fall within this reporting period." on a light panel.
class EmptyReportState : public QFrame {
    Q_OBJECT

public:
    explicit EmptyReportState(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The painted cells of a report table.
class ReportTableCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52; // within 48..58
    static constexpr int firstMin = 130, firstMax = 250, otherMin = 90, otherMax = 190;

    ReportTableCanvas(QStringList headings, QList<QStringList> rows, QWidget *parent = nullptr);

    // Each column's width before the table is stretched to the space it is given.
    QList<int> naturalWidths() const { return m_natural; }
    int naturalWidth() const;
    int tableHeight() const { return rowHeight * int(m_rows.size() + 1); }
    QString cellText(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measure();
    QList<int> columnWidths() const;

    QStringList m_headings;
    QList<QStringList> m_rows;
    QList<int> m_natural;
};

// A table with one column per heading ("–" filling a short row) that scrolls sideways when wider
// than its space; the empty state instead when there are no rows.
class ReportTable : public QWidget {
    Q_OBJECT

public:
    ReportTable(QStringList headings, QList<QStringList> rows, QWidget *parent = nullptr);

    bool isEmptyState() const { return m_canvas == nullptr; }
    int rowCount() const { return m_rowCount; }
    // Null for the empty state.
    ReportTableCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    ReportTableCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_rowCount = 0;
};

// One delivery project: its name over client and status, then four captioned figures.
class FinancialProjectRow : public QWidget {
    Q_OBJECT

public:
    FinancialProjectRow(QString name, QString detail, QList<QPair<QString, QString>> values, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QStringList values() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_detail;
    QList<QPair<QString, QString>> m_values;
};

// "Management controls carried into the report" with its five lines.
QWidget *managementActions();

} // namespace pellorin::reports::portfolio_review_pieces
