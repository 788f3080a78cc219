#pragma once

#include <QStyledItemDelegate>

namespace pellorin::labour {

// A week cell of the weekly labour schedule: with operatives, a violet box with the count in large
// type over its days; without, a grey plus on a light box. The keyboard's cell carries a ring; the
// cell's right and lower edges are the schedule's rules.
class LabourWeekCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace pellorin::labour
