/*
 * Maps window sizes and form flags to the paddings, widths and metrics the site screens use. The
 * wide form is decided once from the sizes, and the metric functions take it as a flag instead of
 * working it out again. Where a function has both wide and phone values, it tests the wide flag
 * first, so that flag overrides the width.
 */
#include "features/site/domain/site_layout.h"
#include "core/theme/site_palette.h"

#include <algorithm>

namespace pellorin::site {

bool showsTwoPanes(int width) { return width >= twoPaneMinimumWidth; }

bool contentIsWide(int rowWidth, QSize display) {
    // A 900 by 400 window shows two panes but is not wide, as its shorter side is 400.
    return showsTwoPanes(rowWidth) && std::min(display.width(), display.height()) >= wideMinimumShortSide;
}

bool displayIsWide(QSize display) { return contentIsWide(display.width(), display); }

bool isCompactPhoneWidth(int width) { return width <= compactPhoneMaximumWidth; }

QMargins pagePadding(bool wide, int width) {
    if (wide) {
        return {24, 20, 24, 32};
    }
    // A width this large can still arrive without the wide flag, for example in a low, broad
    // window.
    if (width >= 700) {
        return {28, 26, 28, 42};
    }
    if (isCompactPhoneWidth(width)) {
        return {12, 10, 12, 22};
    }
    return {20, 18, 20, 34};
}

int navigationWidth(bool projectListShowing, int width) {
    if (!projectListShowing) {
        return 240;
    }
    return width >= 1000 ? 360 : 300;
}

double frameMaximumWidth(double maxWidth, bool wide) { return wide ? std::max(maxWidth, 1100.0) : maxWidth; }

IconBadgeMetrics iconBadgeMetrics(bool wide, bool compactPhone) {
    if (wide) {
        return {40, 22};
    }
    if (compactPhone) {
        return {42, 23};
    }
    return {52, 28};
}

PrimaryButtonMetrics primaryButtonMetrics(bool wide, bool compact, bool compactPhone) {
    if (wide) {
        TouchActionSize size = touchAction::wide;
        if (compact || compactPhone) {
            // Only the side padding shrinks; the other measures stay those of the wide form.
            size.sidePadding = touchAction::compact.sidePadding;
        }
        return size;
    }
    if (compact) {
        return touchAction::compact;
    }
    return compactPhone ? touchAction::phone : touchAction::regular;
}

int wideSheetMaximumHeight(int windowHeight, int keyboardInset) {
    // An 800 high window with a 300 high keyboard leaves 436; a 500 high one would leave 136 and
    // is raised to 200.
    return std::max(200, windowHeight - keyboardInset - 64);
}

int sheetTitlePoints(bool wide, bool hasFooter) {
    if (wide) {
        return 20;
    }
    return hasFooter ? 22 : 26;
}

QColor withOpacity(const QColor &colour, double opacity) {
    QColor result = colour;
    // Multiplies the existing alpha, so a half-transparent colour at 0.5 ends up at about a
    // quarter.
    result.setAlphaF(colour.alphaF() * opacity);
    return result;
}

PanelDecoration mobilePanelDecoration(std::optional<QColor> colour, std::optional<QColor> borderColour) {
    return PanelDecoration{colour.value_or(QColor::fromRgba(siteRole::panel)),
                           borderColour.value_or(siteColour(siteRole::onSurface, 0.08)), 18};
}

} // namespace pellorin::site
