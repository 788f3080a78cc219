/*
 * Builds the actual labour log and the future labour panel as plain widget trees, with no state
 * kept between calls. Each panel function selects the lines to show, puts a heading with an add
 * button on top, and then adds either an empty notice or a header row and body rows from
 * labourTrackingRow(), wrapped for sideways scrolling. Header and body cells take their widths
 * from one shared list, which is what keeps the columns aligned. Clicks go out through the
 * callbacks in the actions structs; nothing here changes the model.
 */
#include "features/labour/presentation/labour_tracking_tables.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "features/labour/domain/labour_number_text.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

namespace pellorin::labour {

namespace tracking_tables {
namespace {

// One width per column, in the order of the header texts further down, with the buttons' column
// last. Each list adds up to 1395, and that sum is the fixed width given to the rows, so a changed
// width moves the table's width with it.
const QList<int> actualWidths{155, 210, 240, 230, 120, 130, 160, 150};
const QList<int> futureWidths{155, 210, 240, 120, 150, 130, 190, 200};

QString week(const QDate &date) { return formatDatePattern(date, u"d MMM yyyy"); }

// The rows in a frame of their full width, scrolling sideways when the panel is narrower.
QWidget *table(QWidget *rows, int width, int maximumHeight = 0) {
    // The scroll area is told not to resize its content, so the rows need a size of their own: the
    // width is fixed here, and adjustSize() below settles the height once the layout is filled.
    rows->setFixedWidth(width);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without a maximum height the area is made as tall as its rows, so there is nothing to scroll
    // vertically. With one, the rows may be taller than the area and need the bar.
    scroll->setVerticalScrollBarPolicy(maximumHeight > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    rows->adjustSize();
    const int bar = scroll->horizontalScrollBar()->sizeHint().height();
    const int height = rows->sizeHint().height();
    // The horizontal bar's height is always added, so that the bar doesn't cover the last row when
    // it appears. With a bar of 14 and a maximum of 480, rows of 700 give 494 and rows of 300 give
    // 314; without a maximum, rows of 700 give 714.
    scroll->setFixedHeight((maximumHeight > 0 ? std::min(height, maximumHeight) : height) + bar);
    return scroll;
}

QToolButton *iconButton(const QString &symbol, const QString &tooltip, const QString &name, bool danger = false) {
    QToolButton *button = symbolButton(symbol, tooltip);
    button->setObjectName(name);
    // The icon is drawn again in the delete colour at the size the button already uses. A button
    // that came without an icon is left as it is.
    if (danger && !button->icon().isNull()) {
        button->setIcon(
            materialIcon(symbol, QColor::fromRgba(labourpalette::deleteAction), button->iconSize().width()));
    }
    return button;
}

// Adding the controls to the layout makes them children of the box, which then owns them. The
// stretch at the end keeps them together at the left of their column.
QWidget *actions(std::initializer_list<QWidget *> controls) {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    for (QWidget *control : controls) {
        row->addWidget(control);
    }
    row->addStretch(1);
    return box;
}

QWidget *heading(const QString &title, const QString &text, QWidget *action) {
    return new LabourTableHeading(title, text, action);
}

} // namespace
} // namespace tracking_tables

// Builds one cell per width, not per text. A cell past the end of `cells` comes out blank through
// value(i), so a body row can pass seven texts for eight widths and let `action` fill the eighth.
// The row takes ownership of `action`.
QWidget *labourTrackingRow(const QList<int> &widths, const QStringList &cells, bool header, QWidget *action) {
    auto *row = new QWidget;
    row->setObjectName(header ? QStringLiteral("labourTrackingHeader") : QStringLiteral("labourTrackingRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(row, "surface", header ? QStringLiteral("labourTrackingHeader") : QStringLiteral("labourTrackingRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(insets::flush);
    line->setSpacing(space::none);
    for (int i = 0; i < widths.size(); ++i) {
        const bool last = i == widths.size() - 1;
        QWidget *cell = nullptr;
        if (last && action) {
            cell = action;
            cell->setContentsMargins(insets::row);
        } else {
            auto *label = new QLabel(cells.value(i));
            // QLabel otherwise guesses whether a text is rich text, and a stored name that looks
            // like markup would not appear as it was typed.
            label->setTextFormat(Qt::PlainText);
            label->setContentsMargins(space::items, space::items, space::items, space::items);
            label->setAlignment((i < 4 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
            QFont font = label->font();
            if (header) {
                font.setPixelSize(11);
                font.setWeight(QFont::Black);
                font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            } else {
                // Weight goes by position, not by heading: index 2 is the operative or the
                // forecast basis, index 6 the cost. A column inserted before them would shift the
                // emphasis to its neighbour.
                font.setWeight(i == 2 || i == 6 ? QFont::Bold : QFont::DemiBold);
            }
            label->setFont(font);
            cell = label;
        }
        // The action cell gets its column's width too; otherwise the buttons would not line up
        // under their heading.
        cell->setFixedWidth(widths.at(i));
        line->addWidget(cell);
    }
    line->addStretch(1);
    return row;
}

QWidget *labourActualLogPanel(const ProjectLabourModel &model, const QList<LabourActualEntry> &entries,
                              const QStringList &weekKeys, const std::optional<QString> &weekInForce,
                              const QDate &today, const LabourActualLogActions &actions) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labourActualLog"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *add = primaryButton(QStringLiteral("Add actual labour"), QStringLiteral("person_add"));
    add->setObjectName(QStringLiteral("labourAddActual"));
    // The callbacks are captured by value, because the `actions` reference belongs to the caller
    // and the click comes long after this function has returned. With a week in force the new
    // entry starts there; with all weeks shown an invalid date is passed on, and the receiver
    // picks the week.
    QObject::connect(add, &QPushButton::clicked, add, [actions, weekInForce] {
        actions.add(weekInForce ? QDate::fromString(*weekInForce, Qt::ISODate) : QDate());
    });
    column->addWidget(tracking_tables::heading(
        QStringLiteral("Actual labour log"),
        QStringLiteral("People allocated on this project\u2019s Team Plan for the current and previous weeks appear "
                       "here automatically, ready for hours and rates. They remain locally editable, and the CVR "
                       "collates entries with the same trade."),
        add));

    // Entries are matched by week key, the same text the filter's items carry as their data. Their
    // order is kept from the caller.
    QList<LabourActualEntry> shown;
    for (const LabourActualEntry &entry : entries) {
        if (!weekInForce || labourWeekKey(entry.weekStart) == *weekInForce) {
            shown.append(entry);
        }
    }
    auto *filter = new QHBoxLayout;
    filter->setSpacing(space::items);
    auto *weeks = new QComboBox;
    weeks->setObjectName(QStringLiteral("labourActualWeek"));
    weeks->setAccessibleName(QStringLiteral("Week commencing"));
    weeks->setFixedWidth(280);
    weeks->addItem(QStringLiteral("All weeks"), QString());
    const QString current = labourWeekKey(today);
    for (const QString &key : weekKeys) {
        weeks->addItem(tracking_tables::week(QDate::fromString(key, Qt::ISODate)) +
                           (key == current ? QStringLiteral(" \u00B7 This week") : QString()),
                       key);
    }
    // findData() answers -1 for a key that isn't in the list, and std::max turns that into index
    // 0, since -1 would leave the box with nothing chosen.
    weeks->setCurrentIndex(weekInForce ? std::max(0, weeks->findData(*weekInForce)) : 0);
    // `activated` fires for a choice made by the user and not for setCurrentIndex(), so building
    // the panel doesn't call chooseWeek(). The first item has no key and is passed on as nullopt.
    QObject::connect(weeks, &QComboBox::activated, weeks, [weeks, actions](int index) {
        const QString key = weeks->itemData(index).toString();
        actions.chooseWeek(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    });
    auto *weekLabel = new QLabel(QStringLiteral("Week commencing"));
    weekLabel->setBuddy(weeks);
    filter->addWidget(weekLabel);
    filter->addWidget(weeks);
    // Each entry's cost goes through penceOf() before it is added, just as each row's cost does
    // below, so the total agrees with the sum of the costs on show.
    qint64 pence = 0;
    for (const LabourActualEntry &entry : shown) {
        pence += penceOf(entry.hours * entry.hourlyRate);
    }
    // The ending is attached to "entr": 1 gives "1 entry", 0 and 2 give "0 entries" and "2
    // entries".
    auto *count = new QLabel(QString::number(shown.size()) + QStringLiteral(" entr") +
                             (shown.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies")) +
                             QStringLiteral(" \u00B7 ") + labourMoney(pence));
    count->setObjectName(QStringLiteral("labourActualCount"));
    filter->addWidget(count);
    filter->addStretch(1);
    column->addLayout(filter);

    // The filter and the count are already in the column, so another week can still be chosen from
    // an empty one; only the table is left out.
    if (shown.isEmpty()) {
        column->addWidget(new LabourEmptyState(QStringLiteral("receipt_long"),
                                               QStringLiteral("No actual labour is logged for the selected week.")));
        return new PortalPanel(box, insets::page);
    }
    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(insets::flush);
    rowColumn->setSpacing(space::none);
    rowColumn->addWidget(labourTrackingRow(
        tracking_tables::actualWidths,
        {"WEEK COMMENCING", "TRADE", "OPERATIVE", "SUPPLY", "HOURS", "RATE", "ACTUAL COST", "ACTIONS"}, true));
    for (const LabourActualEntry &entry : shown) {
        // An entry linked to a labour type shows that type's present name, so a renamed type shows
        // here as well. The entry's own trade name stands in when there is no link or the type is
        // gone.
        const LabourRolePlan *role = entry.sourceRoleId ? model.roleById(*entry.sourceRoleId) : nullptr;
        QToolButton *edit = tracking_tables::iconButton(QStringLiteral("edit"), QStringLiteral("Edit actual labour"),
                                                        QStringLiteral("labourActualEdit"));
        QToolButton *remove =
            tracking_tables::iconButton(QStringLiteral("delete"), QStringLiteral("Delete actual labour"),
                                        QStringLiteral("labourActualDelete"), true);
        // The id is copied for the handlers, because `entry` refers to the local `shown` list,
        // which ends with this function.
        const QString id = entry.id;
        QObject::connect(edit, &QToolButton::clicked, edit, [actions, id] { actions.edit(id); });
        QObject::connect(remove, &QToolButton::clicked, remove, [actions, id] { actions.remove(id); });
        rowColumn->addWidget(labourTrackingRow(
            tracking_tables::actualWidths,
            {tracking_tables::week(entry.weekStart), role ? role->name : entry.tradeName, entry.operativeName,
             entry.isAgency ? QStringLiteral("Agency \u00B7 ") + entry.agencyName : QStringLiteral("Direct labour"),
             labourDecimalText(entry.hours), labourMoney(penceOf(entry.hourlyRate)),
             labourMoney(penceOf(entry.hours * entry.hourlyRate))},
            false, tracking_tables::actions({edit, remove})));
    }
    column->addWidget(tracking_tables::table(
        rows, std::accumulate(tracking_tables::actualWidths.begin(), tracking_tables::actualWidths.end(), 0)));
    return new PortalPanel(box, insets::page);
}

QWidget *labourFutureLabourPanel(const QList<LabourForecastLine> &lines, const LabourFutureLabourActions &actions) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("labourFutureLabour"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    auto *add = primaryButton(QStringLiteral("Add future in-house labour"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("labourAddForecast"));
    QObject::connect(add, &QPushButton::clicked, add, [actions] { actions.add(); });
    column->addWidget(tracking_tables::heading(
        QStringLiteral("Additional future in-house labour"),
        QStringLiteral("Forecast follows the commercial weekly plan. Add expected extra in-house labour for future "
                       "weeks here; labour already on site belongs in the Actual Labour Log."),
        add));
    // Only lines marked as overrides are listed. Forecast lines that come straight from the weekly
    // plan are passed over, so a full forecast can still lead to the empty notice.
    QList<LabourForecastLine> manual;
    for (const LabourForecastLine &line : lines) {
        if (line.isOverride) {
            manual.append(line);
        }
    }
    if (manual.isEmpty()) {
        column->addWidget(new LabourEmptyState(
            QStringLiteral("event_available"),
            QStringLiteral("No additional future labour has been added. The weekly plan above supplies the base "
                           "forecast.")));
        return new PortalPanel(box, insets::page);
    }
    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(insets::flush);
    rowColumn->setSpacing(space::none);
    rowColumn->addWidget(labourTrackingRow(
        tracking_tables::futureWidths,
        {"WEEK COMMENCING", "TRADE", "FORECAST BASIS", "OPERATIVES", "TOTAL HOURS", "RATE", "FORECAST COST", "ACTIONS"},
        true));
    for (const LabourForecastLine &line : manual) {
        auto *edit = outlinedButton(QStringLiteral("Edit"), QStringLiteral("tune"));
        edit->setObjectName(QStringLiteral("labourForecastEdit"));
        // The same callback has two meanings for the user. A line tied to a labour type replaces a
        // prediction, so removing it brings the prediction back; a line without one is an extra
        // and simply goes. The object name is the same for both.
        QToolButton *remove =
            line.sourceRoleId
                ? tracking_tables::iconButton(QStringLiteral("settings_backup_restore"),
                                              QStringLiteral("Restore original prediction"),
                                              QStringLiteral("labourForecastDelete"), true)
                : tracking_tables::iconButton(QStringLiteral("delete"), QStringLiteral("Delete extra forecast"),
                                              QStringLiteral("labourForecastDelete"), true);
        // The whole line is captured by value, unlike the log's handlers, which pass an id: the
        // callbacks take a LabourForecastLine.
        QObject::connect(edit, &QPushButton::clicked, edit, [actions, line] { actions.edit(line); });
        QObject::connect(remove, &QToolButton::clicked, remove, [actions, line] { actions.remove(line); });
        rowColumn->addWidget(labourTrackingRow(
            tracking_tables::futureWidths,
            {tracking_tables::week(line.weekStart), line.tradeName,
             line.isAgency ? QStringLiteral("Agency \u00B7 ") + line.agencyName : QStringLiteral("Manual override"),
             QString::number(line.quantity), labourDecimalText(line.hours), labourMoney(penceOf(line.hourlyRate)),
             labourMoney(penceOf(line.cost))},
            false, tracking_tables::actions({edit, remove})));
    }
    // This table is held to 480 plus the scroll bar and scrolls vertically beyond that, while the
    // log above grows with its entries.
    column->addWidget(tracking_tables::table(
        rows, std::accumulate(tracking_tables::futureWidths.begin(), tracking_tables::futureWidths.end(), 0), 480));
    return new PortalPanel(box, insets::page);
}

} // namespace pellorin::labour
