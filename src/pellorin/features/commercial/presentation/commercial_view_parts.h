#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;

namespace pellorin::commercial {

// Small building blocks of the statement view.

// A narrow vertical bar in an accent colour.
class CommercialAccentBar : public QWidget {
public:
    explicit CommercialAccentBar(QColor colour, int width = 4, QWidget *parent = nullptr);
    void setColour(QColor colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

// Lays its widgets out in a grid whose column count follows its own width (`columnsFor`), re-placing
// them only when that count changes.
class CommercialResponsiveGrid : public QWidget {
public:
    CommercialResponsiveGrid(std::function<int(int width)> columnsFor, int spacing, QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    int columns() const { return m_columns; }
    // Places the cells for `width` now (also done on every resize).
    void placeFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<int(int)> m_columnsFor;
    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
    int m_columns = 0;
};

// Two parts side by side, the leading one taking the spare width, while the row is wide enough for
// the trailing one's whole width beside `leadRoom` (or the leading part's own minimum, when more) of
// the leading one; narrower, the trailing part goes under the leading one, from the left. So a row
// of a title and its buttons never asks its page for more than the wider of the two.
class CommercialWrapRow : public QWidget {
public:
    CommercialWrapRow(QWidget *lead, QWidget *trail, int leadRoom = 0, QWidget *parent = nullptr);
    bool stacked() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_lead;
    QWidget *m_trail;
    int m_leadRoom;
};

// A label that shows user text as plain text.
QLabel *commercialPlainLabel(const QString &text, const QString &role = {});

} // namespace pellorin::commercial
