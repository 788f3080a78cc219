#include "shared/kit/today_ring_calendar.h"

#include "core/theme/pellorin_theme.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace pellorin {

namespace {

// Draws the day cells as the calendar's own delegate does and rings today's in the accent.
class TodayRingDelegate : public QStyledItemDelegate {
public:
    TodayRingDelegate(QCalendarWidget *calendar, QAbstractItemDelegate *cells, QObject *parent)
        : QStyledItemDelegate(parent), m_calendar(calendar), m_cells(cells) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (m_cells) {
            m_cells->paint(painter, option, index);
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        if (!m_calendar || !isToday(index)) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(PellorinTheme::accent), 1.5));
        const qreal side = std::min(option.rect.width(), option.rect.height()) - 4;
        QRectF ring(0, 0, side, side);
        ring.moveCenter(QRectF(option.rect).center());
        painter->drawEllipse(ring);
        painter->restore();
    }

private:
    // The grid shows up to six weeks under the weekday row; a day number of the shown month sits
    // in the first three weeks when it is 14 or less, and in the third or later otherwise, which
    // tells it from the neighbouring months' days of the same number.
    bool isToday(const QModelIndex &index) const {
        const QDate today = QDate::currentDate();
        if (m_calendar->yearShown() != today.year() || m_calendar->monthShown() != today.month()) {
            return false;
        }
        bool ok = false;
        const int day = index.data(Qt::DisplayRole).toInt(&ok);
        if (!ok || day != today.day()) {
            return false;
        }
        const int week =
            index.row() - (m_calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1);
        return day <= 14 ? week <= 2 : week >= 2;
    }

    QPointer<QCalendarWidget> m_calendar;
    QPointer<QAbstractItemDelegate> m_cells;
};

} // namespace

QDialog *pellorinCalendarBuilder(QWidget *, QDialog *dialog) {
    if (!dialog) {
        return nullptr;
    }
    // The calendar takes the app's one calendar look; this adds the ring around today.
    if (auto *calendar = dialog->findChild<QCalendarWidget *>()) {
        if (auto *view = calendar->findChild<QAbstractItemView *>()) {
            view->setItemDelegate(new TodayRingDelegate(calendar, view->itemDelegate(), view));
        }
    }
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        QFont font = button->font();
        font.setWeight(QFont::ExtraBold);
        button->setFont(font);
    }
    return nullptr;
}

} // namespace pellorin
