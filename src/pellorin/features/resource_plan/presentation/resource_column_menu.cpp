/*
 * Builds a tool button whose menu is filled once, in the constructor, from the columns and
 * callbacks handed in. The button changes no column itself: a chosen entry calls onAdd or passes
 * its column to onRemove.
 */
#include "features/resource_plan/presentation/resource_column_menu.h"

#include "core/theme/kit_palette.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QMenu>

namespace pellorin::resource_plan {

ResourceColumnMenu::ResourceColumnMenu(QList<MasterProgrammeResourceColumn> columns, RemoveAction onRemove,
                                       AddAction onAdd, bool compact, QWidget *parent)
    : QToolButton(parent) {
    setToolTip(QStringLiteral("Manage resource columns"));
    // A plain click opens the menu; the default mode would ask for a press and hold.
    setPopupMode(QToolButton::InstantPopup);
    if (compact) {
        setText(QStringLiteral("⋮"));
        setAutoRaise(true);
    } else {
        // The outlined look of the buttons beside it: a column mark, the label and the menu's chevron.
        setText(QStringLiteral("Columns"));
        setStyleRole(this, "variant", QStringLiteral("outlined"));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const bool dark = PellorinTheme::of(this).isDark;
        setIcon(materialIcon(u"view_column",
                             QColor::fromRgba(dark ? kitRole::secondarySymbolOnDark : kitRole::secondarySymbolOnLight),
                             18));
        setIconSize(QSize(18, 18));
        setCursor(Qt::PointingHandCursor);
    }
    // The button is made the menu's parent because setMenu() does not take ownership; without a
    // parent the menu would outlive the button.
    auto *menu = new QMenu(this);
    if (onAdd) {
        QAction *add = menu->addAction(QStringLiteral("Add column"));
        add->setData(QStringLiteral("add"));
        connect(add, &QAction::triggered, this, [onAdd] { onAdd(); });
        if (!columns.isEmpty()) {
            menu->addSeparator();
        }
    }
    for (const MasterProgrammeResourceColumn &column : columns) {
        // A menu reads a single "&" as a shortcut letter; the column's own "&" is shown as written.
        QAction *remove = menu->addAction(QStringLiteral("Remove ") +
                                          QString(column.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        remove->setData(column.id);
        // The column is captured by value, since the list is gone once the constructor returns.
        // With no onRemove the entries are still listed, but choosing one does nothing.
        connect(remove, &QAction::triggered, this, [onRemove, column] {
            if (onRemove) {
                onRemove(column);
            }
        });
    }
    setMenu(menu);
}

} // namespace pellorin::resource_plan
