#pragma once

#include "features/action_log/domain/action_groups.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace pellorin {
class KeyedWidgetsColumn;
class KeyedWidgetsModel;
} // namespace pellorin

namespace pellorin::action_log {

// One project's card of the action log: its name (a tap opens or closes the card), "Open project"
// unless it is a lead, the open and closed counts, and while open the programme and margin line and
// the rows under "LIVE ACTIONS" and "COMPLETED / CLOSE-OUT REVIEW". The card stays across layouts:
// a group shown again changes only the texts and rows that differ, so a row being edited keeps its
// text and focus.
class ActionLogProjectCard : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> toggle;
        std::function<void()> openProject; // none: no "Open project"
        // What a row shows besides its record: a row whose text changes is made again.
        std::function<QString(const DesignRecord &, const DesignActionGroup &)> rowShown;
        std::function<QWidget *(const DesignRecord &, const DesignActionGroup &)> makeRow;
        // Hands a row the record it shows now.
        std::function<void(const DesignRecord &)> refreshRow;
    };

    ActionLogProjectCard(const DesignActionGroup &group, bool open, Actions actions, QWidget *parent = nullptr);

    void showGroup(const DesignActionGroup &group);
    bool isOpen() const { return m_open; }

private:
    QWidget *makeEntry(const QString &key, const QString &shown);

    bool m_open;
    Actions m_actions;
    DesignActionGroup m_group;
    QPushButton *m_toggle = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_chips = nullptr;
    KeyedWidgetsModel *m_rowModel = nullptr;
    KeyedWidgetsColumn *m_rowColumn = nullptr;
};

} // namespace pellorin::action_log
