/*
 * Keeps the density as a dynamic property on a subtree's root and finds it again by walking up the
 * parents, so the nearest marked widget wins.
 */
#include "core/theme/density.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace pellorin {

void setDensity(QWidget *root, Density density) {
    if (!root) {
        return;
    }
    // Set before the restyling below, which matches the rules against the new value.
    root->setProperty(kDensityProperty,
                      density == Density::touch ? QStringLiteral("touch") : QStringLiteral("compact"));
    // Rules that depend on an ancestor's property are matched when a widget is polished.
    const QList<QWidget *> restyled = QList<QWidget *>{root} + root->findChildren<QWidget *>();
    for (QWidget *widget : restyled) {
        // A widget not yet polished is skipped: its first polish will match the new value anyway.
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
}

Density densityOf(const QWidget *widget) {
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        const QVariant value = at->property(kDensityProperty);
        // An invalid value means the property was never set here, so the walk goes on.
        if (value.isValid()) {
            return value.toString() == QLatin1String("touch") ? Density::touch : Density::compact;
        }
    }
    return Density::compact;
}

} // namespace pellorin
