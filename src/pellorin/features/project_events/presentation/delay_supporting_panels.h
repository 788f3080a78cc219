#pragma once

#include "features/project_events/domain/linked_commercial_eot_items.h"
#include "features/project_events/domain/potential_delay_signal.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace pellorin::project_events {

// One commercial row with requested or agreed time, read-only: a bar in its status colour, its
// description and where it comes from, and its status, days and movement.
class DelayLinkedItemRow : public QFrame {
    Q_OBJECT

public:
    explicit DelayLinkedItemRow(const LinkedCommercialEotItem &item, QWidget *parent = nullptr);
    QColor barColour() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bar;
};

// The linked commercial time items, one row each in the order given, and their count.
QWidget *linkedCommercialEotPanel(const QList<LinkedCommercialEotItem> &items);

// One signal waiting for review: its source bar, what it is, its figures, and the ways to add it as
// a potential event or dismiss it.
class DelaySignalCard : public QFrame {
    Q_OBJECT

public:
    DelaySignalCard(const PotentialDelaySignal &signal, std::function<void()> onAdd, std::function<void()> onDismiss,
                    QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bar;
};

// The cards of the review queue sharing the width they are given: two a row, each (width - 12) / 2
// wide, from 980; one a row at full width below; 12 between cards and rows.
class DelaySignalCardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoColumnsFrom = 980;
    static constexpr int gap = 12;

    explicit DelaySignalCardGrid(QList<DelaySignalCard *> cards, QWidget *parent = nullptr);
    int columns() const { return m_columns; }
    const QList<DelaySignalCard *> &cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    QList<DelaySignalCard *> m_cards;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// The review queue: the first eight signals as cards and a line for the rest; the way to show or
// hide programme changes while any was found.
class DelaySignalQueuePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int shown = 8;

    struct Input {
        QList<PotentialDelaySignal> signals;
        bool showProgrammeChanges = true;
        qsizetype programmeMovementCount = 0;
        std::function<void(PotentialDelaySignal)> add;     // absent when the register cannot change
        std::function<void(PotentialDelaySignal)> dismiss; // likewise
        std::function<void()> toggleProgrammeChanges;
    };
    explicit DelaySignalQueuePanel(Input input, QWidget *parent = nullptr);
    // None when there is no signal to show.
    DelaySignalCardGrid *cardGrid() const { return m_cardGrid; }

private:
    DelaySignalCardGrid *m_cardGrid = nullptr;
};

} // namespace pellorin::project_events
