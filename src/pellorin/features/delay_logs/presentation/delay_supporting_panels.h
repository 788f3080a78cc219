#pragma once

#include "features/delay_logs/domain/linked_commercial_eot_items.h"
#include "features/delay_logs/domain/potential_delay_signal.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace pellorin {

// The commercial rows with requested or agreed time, read-only: description, where it stands and its
// days and movement.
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

// The review queue: the first eight signals as cards, two a row from 980 wide, and a line for the
// rest; the way to show or hide programme changes while any was found.
class DelaySignalQueuePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int shown = 8;
    static constexpr int twoColumnsFrom = 980;

    struct Input {
        QList<PotentialDelaySignal> signals;
        bool showProgrammeChanges = true;
        qsizetype programmeMovementCount = 0;
        std::function<void(PotentialDelaySignal)> add;     // absent when the register cannot change
        std::function<void(PotentialDelaySignal)> dismiss; // likewise
        std::function<void()> toggleProgrammeChanges;
    };
    explicit DelaySignalQueuePanel(Input input, QWidget *parent = nullptr);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    QList<DelaySignalCard *> m_cards;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
};

} // namespace pellorin
