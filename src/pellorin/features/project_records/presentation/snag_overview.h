#pragma once

#include "model/records/domain/project_action_item.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/record_row_card.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin::project_records {

class SnagRowsModel;
class SnagRowsView;

// The Snag List section of the register: the close-out counts over every snag, the snag lists as
// cards, and one open list with its snags in three groups (ready for sign-off, signed off by the
// client, the rest). Every command goes back to the page.
//
// The page hands it new inputs on every refresh (setInputs); it redraws only the parts whose
// content changed, and the snags of the open list reach their cards through item models, so a
// refresh with the same snags leaves every card, its selection and its focus as they were.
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
        // The plan drawings panel, shown while no list is open; none shows none. It is made again
        // only when `drawingsKey` (what the panel shows) changes.
        std::function<QWidget *()> drawingPanel;
        QString drawingsKey;
    };
    explicit DesktopSnagOverview(Inputs inputs, QWidget *parent = nullptr);
    ~DesktopSnagOverview() override;

    void setInputs(Inputs inputs);

    // The open list, none while the chooser shows.
    std::optional<records::DesktopSnagListGroup> openGroup() const { return m_open; }
    // The snag rows of a group panel of the open list ("ready", "signed-off", "rest"); none when
    // that group is not shown.
    SnagRowsView *rowsView(const QString &group) const;

private:
    struct GroupPanel;
    void showHeader();
    void showDrawings();
    void showBody();
    void showGroups();
    void runGroupCommand(const QString &key, GroupCommand Inputs::*command) const;

    Inputs m_inputs;
    QList<records::DesktopSnagListGroup> m_groups;
    std::optional<records::DesktopSnagListGroup> m_open;
    QVBoxLayout *m_column = nullptr;
    // Each part sits in a slot of its own, so it can be made again in its place.
    QWidget *m_headerSlot = nullptr;
    QWidget *m_drawingsSlot = nullptr;
    QWidget *m_bodySlot = nullptr;
    QString m_headerShown;
    std::optional<QString> m_drawingsShown;
    QString m_bodyShown;
    QList<GroupPanel *> m_panels; // ready, signed off, the rest
};

} // namespace pellorin::project_records
