/*
 * Turns one day of a person's week into a small look (mark, text, colours, tooltip) and paints
 * that look as a button. The look functions hold no state: they run through their checks in a
 * fixed order and the first match decides, so moving a check changes which fact wins. A caller
 * passes the result to the cell's setLook, which stores it and asks for a repaint, and paintEvent
 * then draws from the stored look and the button's own text. Clicking changes no data here; the
 * look's toggles flag only tells others that a tap may change the day, and decides whether a
 * disabled cell is paled.
 */
#include "features/team_plan/presentation/team_sheet_day_cell.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/team_sheet_palette.h"
#include "shared/kit/material_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pellorin::team_plan {

using namespace teamsheetlook;

namespace {

// Takes its arguments in the order of the struct's fields. The three colours share one type, so
// swapping fill, border and ink still compiles and shows up only on screen.
TeamSheetCellLook cellLook(QString symbol, QString text, QRgb fill, QRgb border, QRgb ink, QString tooltip,
                           bool toggles) {
    TeamSheetCellLook look;
    look.symbol = std::move(symbol);
    look.text = std::move(text);
    look.fill = fill;
    look.border = border;
    look.ink = ink;
    look.tooltip = std::move(tooltip);
    look.toggles = toggles;
    return look;
}

} // namespace

TeamSheetCellLook teamSheetAssignmentDayLook(const TeamSheetAssignment &row, int day, const TeamSheetDaySet &annual,
                                             const TeamSheetDaySet &sick, int count) {
    // Leave is tested before any work, so a day that is both worked and on leave shows the leave
    // and cannot be toggled.
    if (sick.contains(day)) {
        return cellLook({}, QStringLiteral("SL"), sickLeaveFill, sickLeave, sickLeave,
                        QStringLiteral("Sick leave — unavailable"), false);
    }
    if (annual.contains(day)) {
        return cellLook({}, QStringLiteral("AL"), annualLeaveFill, annualLeave, annualLeave,
                        QStringLiteral("Annual leave — unavailable"), false);
    }
    const bool working = row.days.contains(day);
    const bool night = row.nightDays.contains(day);
    // The split look needs this row itself to claim the day. With a count of 2, a row that works
    // the day at night shows "N2", while another row of the same person without the day falls
    // through to the free look.
    if (working && count >= 2) {
        const QString text = (night ? QStringLiteral("N") : QStringLiteral("D")) + QString::number(count);
        const QString tooltip =
            night ? QStringLiteral("Split night allocation. Click to remove this project allocation; Hours and "
                                   "Comments describe the work.")
                  : QStringLiteral("Split day allocation. Click to change this project row to a night shift.");
        return cellLook(QStringLiteral("call_split"), text, splitShift, neutralBorder, lightInk, tooltip, true);
    }
    // A day found in nightDays but not in days does not count as a night shift; it ends up as a
    // free day below.
    if (working && night) {
        return cellLook(QStringLiteral("bedtime"), {}, nightShift, neutralBorder, lightInk,
                        QStringLiteral("Night shift. Click to remove this day and return it to the labour pool."),
                        true);
    }
    if (working) {
        return cellLook(QStringLiteral("check"), {}, dayShift, neutralBorder, dayShiftInk,
                        QStringLiteral("Day shift. Click to change it to a night shift."), true);
    }
    return cellLook({}, {}, freeDay, neutralBorder, mutedInk,
                    QStringLiteral("Add this day using the current shift pattern"), true);
}

// The weekday default applies only when there is no schedule at all. A stored schedule with no
// days shows the whole week free, whereas without one days 1 to 5 show a day shift and day 6 is
// free. Nights need a stored schedule.
TeamSheetCellLook teamSheetManagerDayLook(const std::optional<TeamSheetAssignment> &schedule, int day) {
    const bool working = schedule ? schedule->days.contains(day) : (day >= 1 && day <= 5);
    const bool night = schedule && schedule->nightDays.contains(day);
    const QString tooltip = QStringLiteral("Select off, day or night shift");
    if (working && night) {
        return cellLook(QStringLiteral("bedtime"), {}, nightShift, neutralBorder, lightInk, tooltip, true);
    }
    if (working) {
        return cellLook(QStringLiteral("check"), {}, dayShift, neutralBorder, dayShiftInk, tooltip, true);
    }
    return cellLook({}, {}, freeDay, neutralBorder, mutedInk, tooltip, true);
}

// No look from here toggles, since these cells only report a state. A day in several sets shows
// the first match: one in both training and available reads "TR", not "TP".
TeamSheetCellLook teamSheetToPlaceDayLook(int day, const TeamSheetDaySet &annual, const TeamSheetDaySet &sick,
                                          const TeamSheetDaySet &training, const TeamSheetDaySet &available) {
    if (annual.contains(day)) {
        return cellLook({}, QStringLiteral("AL"), annualLeaveFill, annualLeave, annualLeave,
                        QStringLiteral("Annual leave"), false);
    }
    if (sick.contains(day)) {
        return cellLook({}, QStringLiteral("SL"), sickLeaveFill, sickLeave, sickLeave, QStringLiteral("Sick leave"),
                        false);
    }
    if (training.contains(day)) {
        // The parameter named training hides the palette colour of the same name, so the colour
        // has to be written with its namespace.
        return cellLook({}, QStringLiteral("TR"), teamsheetlook::training, trainingBorder, lightInk,
                        QStringLiteral("Training"), false);
    }
    if (available.contains(day)) {
        return cellLook({}, QStringLiteral("TP"), annualLeaveFill, toPlace, annualLeave, QStringLiteral("To place"),
                        false);
    }
    return cellLook({}, QStringLiteral("–"), freeDay, neutralBorder, mutedInk, QStringLiteral("No allocation required"),
                    false);
}

// The button is created without a parent, so the caller must place it in a layout or give it one,
// or nothing will delete it.
QToolButton *teamSheetMarkButton(const QString &symbol, const QString &tooltip, QRgb ink) {
    auto *button = new QToolButton;
    setStyleRole(button, "variant", QStringLiteral("icon"));
    button->setIcon(materialIcon(symbol, colour(ink), 20));
    button->setIconSize(QSize(20, 20));
    if (button->icon().isNull()) {
        button->setText(tooltip); // without the icon font the button says what it does
    }
    // The colour is kept as a property as well, because it cannot be read back from the finished
    // icon.
    button->setProperty("markColour", colour(ink));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

TeamSheetDayCell::TeamSheetDayCell(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TeamSheetDayCell::setLook(const TeamSheetCellLook &look) {
    // The comparison covers every field, so a change of tooltip alone still gets through, while an
    // identical look costs no repaint.
    if (look == m_look) {
        return;
    }
    m_look = look;
    setText(look.text);
    setToolTip(look.tooltip);
    update();
}

// The hint is the same for every look, so a cell does not ask for more room when its text or mark
// changes.
QSize TeamSheetDayCell::sizeHint() const { return QSize(38, 30); }

void TeamSheetDayCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the widest border. A 2 pixel pen reaches 1 pixel outside the path,
    // so 1.5 keeps it within the widget; at the hinted 38 by 30 the box is 35 by 27.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius::control - 2, radius::control - 2);
    painter.fillPath(shape, colour(m_look.fill));
    // Focus is shown by a doubled border in the cell's own ink.
    painter.setPen(QPen(colour(hasFocus() ? m_look.ink : m_look.border), hasFocus() ? 2.0 : 1.0));
    painter.drawPath(shape);
    painter.setPen(colour(m_look.ink));
    const QString glyph = m_look.symbol.isEmpty() ? QString() : materialSymbol(m_look.symbol);
    QFont textFont = font();
    textFont.setBold(true);
    textFont.setPixelSize(11);
    // The button's own text is what is drawn, so what reads it (an accessibility tool, a check of the
    // rendered page) reads what shows.
    const QString shown = text();
    if (!glyph.isEmpty() && !shown.isEmpty()) {
        // A split day: the mark, then "D2" or "N2" beside it.
        const QRectF left(box.left(), box.top(), box.width() * 0.45, box.height());
        // The text takes what the mark leaves. In a box 35 wide the mark gets 15.75 and the text
        // 19.25, and their alignments push both towards the shared edge so they read as one.
        const QRectF right(left.right(), box.top(), box.width() - left.width(), box.height());
        painter.setFont(materialSymbolFont(13));
        painter.drawText(left, Qt::AlignRight | Qt::AlignVCenter, glyph);
        painter.setFont(textFont);
        painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, shown);
    } else if (!glyph.isEmpty()) {
        painter.setFont(materialSymbolFont(16));
        painter.drawText(box, Qt::AlignCenter, glyph);
    } else if (!shown.isEmpty()) {
        painter.setFont(textFont);
        painter.drawText(box, Qt::AlignCenter, shown);
    }
    // This runs last so that the veil also covers the mark and the text. Looks that never toggle,
    // such as leave, keep their full colours when the cell is disabled.
    if (!isEnabled() && m_look.toggles) {
        // An inert cell of a sheet the member may not change keeps its colours, only paler.
        painter.fillPath(shape, QColor::fromRgba(teamsheetlook::inertVeil));
    }
}

} // namespace pellorin::team_plan
