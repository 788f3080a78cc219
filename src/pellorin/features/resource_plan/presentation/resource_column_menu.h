#pragma once

#include "model/programme/data/master_programme_resource_repository.h"

#include <QList>
#include <QToolButton>

#include <functional>

namespace pellorin::resource_plan {

// The menu button that adds and removes the company's own resource columns: "Add column" (only
// when an add action is given), a divider when there are columns too, then "Remove " + each
// column's name. The page asks before it removes anything.
class ResourceColumnMenu : public QToolButton {
    Q_OBJECT

public:
    using RemoveAction = std::function<void(const MasterProgrammeResourceColumn &)>;
    using AddAction = std::function<void()>;

    ResourceColumnMenu(QList<MasterProgrammeResourceColumn> columns, RemoveAction onRemove, AddAction onAdd = {},
                       bool compact = false, QWidget *parent = nullptr);
};

} // namespace pellorin::resource_plan
