#pragma once

#include <QLayout>
#include <QList>

namespace pellorin {

// Lays items out in rows, wrapping to the next row when the width runs out; rows are left- or
// right-aligned. Every widget that is not hidden on purpose takes its room, also one just added
// that Qt has not shown yet.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, Qt::Alignment alignment = Qt::AlignLeft);
    ~FlowLayout() override;

    void setRowAlignment(Qt::Alignment alignment);
    void addItem(QLayoutItem *item) override;
    // Puts the widget at `index` among the items (at the end when out of range).
    void insertWidget(int index, QWidget *widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_gap;
    Qt::Alignment m_alignment;
};

} // namespace pellorin
