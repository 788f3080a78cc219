/*
 * Stacks a panel header and the optional content in one column and wraps that column in a padded
 * portal panel.
 */
#include "features/settings/presentation/settings_panel_header.h"

#include "shared/kit/panel_header.h"
#include "shared/portal/portal_panel.h"

#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

QWidget *settingsPanel(const QString &symbol, const QString &title, const QString &text, QWidget *content) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(new PanelHeader(symbol, title, text));
    if (content) {
        // The layout makes `content` a child of `inner`, so the caller gives up ownership here.
        column->addWidget(content);
    }
    return new PortalPanel(inner, insets::panel);
}

} // namespace pellorin::settings
