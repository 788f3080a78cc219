#pragma once

#include "features/records/domain/project_action_item.h"
#include "features/records/domain/snag_meta.h"
#include "features/records/presentation/record_row_card.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin {

// The Snag List section of the register: the close-out counts over every snag, the snag lists as
// cards, and one open list with its snags in three groups (ready for sign-off, signed off by the
// client, the rest). Stateless: every command goes back to the page.
class DesktopSnagOverview : public QWidget {
    Q_OBJECT

public:
    using GroupCommand = std::function<void(const records::DesktopSnagListGroup &)>;
    struct Inputs {
        QList<ProjectActionItem> snags;     // the section's records
        std::optional<QString> selectedKey; // the open list, if any
        QString dateFormat = QStringLiteral("dd MMM yyyy");
        std::function<void(const QString &)> openList;
        std::function<void()> closeList;
        GroupCommand deleteList;
        GroupCommand pdf;
        GroupCommand clientLink;
        GroupCommand tradeLink;
        RecordRowCommands rowCommands;
        // The plan drawings panel, shown while no list is open; none shows none.
        std::function<QWidget *()> drawingPanel;
    };
    explicit DesktopSnagOverview(Inputs inputs, QWidget *parent = nullptr);

    // The open list, none while the chooser shows.
    std::optional<records::DesktopSnagListGroup> openGroup() const { return m_open; }

private:
    std::optional<records::DesktopSnagListGroup> m_open;
};

} // namespace pellorin
