/*
 * Builds two supporting panels: one lists commercial rows that carry requested or agreed time, the
 * other queues potential delay signals for review. Both begin with the shared header helper and
 * wrap their column in a PortalPanel. Their content is a snapshot of the values passed in, laid
 * out once during construction; only the card grid rearranges itself later, when its width crosses
 * a threshold. No data is changed here: clicks go to the callbacks in the queue's Input, and an
 * empty callback leaves its button out.
 */
#include "features/project_events/presentation/delay_supporting_panels.h"

#include "core/theme/delay_palette.h"
#include "core/theme/metrics.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/presentation/delay_form_fields.h"
#include "features/project_events/presentation/delay_workspace.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::project_events {

namespace supporting_panels {
namespace {

QString money(double amount) { return formatMoney(amount, 2, QStringLiteral("GBP ")); }

QString date(const QDate &date) { return formatDatePattern(date, u"dd MMM yyyy"); }

// A header of a supporting panel: its icon, title and line, and a count pill at the right.
QWidget *header(const QString &symbol, QRgb colour, const QString &title, const QString &line, DelayMiniPill *pill,
                QWidget *extra = nullptr) {
    // Adding the tile, the texts, the pill and extra to this row makes them children of header, so
    // they are deleted with it. The header itself has no parent until the caller puts it in a
    // layout.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(new DelayIconTile(symbol, colour), 0, Qt::AlignTop);
    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(title, QStringLiteral("title")));
    column->addWidget(roleLabel(line, QStringLiteral("muted")));
    // Only the texts stretch, so they take the spare width and push the pill and extra to the
    // right edge.
    row->addWidget(texts, 1);
    row->addWidget(pill, 0, Qt::AlignTop);
    if (extra) {
        row->addWidget(extra, 0, Qt::AlignTop);
    }
    return header;
}

} // namespace
} // namespace supporting_panels

// The status is turned into a bar colour once, at construction; paintEvent only reuses m_bar, so a
// changed status needs a new row.
DelayLinkedItemRow::DelayLinkedItemRow(const LinkedCommercialEotItem &item, QWidget *parent)
    : QFrame(parent), m_bar(QColor::fromRgba(linkedCommercialStatusColour(item.status))) {
    setObjectName(QStringLiteral("linkedCommercialEotRow"));
    setAccessibleName(item.description);
    auto *rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(space::items, space::related, space::none, space::related);
    rowLayout->setSpacing(space::items);
    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(insets::flush);
    textColumn->setSpacing(space::tight);
    textColumn->addWidget(delayClampedLabel(item.description, QStringLiteral("title"), 2));
    // The section is always the first part, while the others join only when they hold something.
    // Section "Roof" with reference " 3.2 ", a blank requester and no date reads "Roof | B/Q 3.2".
    QStringList where{item.section};
    if (!item.bqRef.trimmed().isEmpty()) {
        where << QStringLiteral("B/Q ") + item.bqRef.trimmed();
    }
    if (!item.requestedBy.trimmed().isEmpty()) {
        where << QStringLiteral("Requested by ") + item.requestedBy.trimmed();
    }
    if (item.requestedDate) {
        where << supporting_panels::date(*item.requestedDate);
    }
    textColumn->addWidget(delayClampedLabel(where.join(QStringLiteral(" | ")), QStringLiteral("caption"), 2));
    rowLayout->addWidget(texts, 1);
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, space::related, Qt::AlignRight);
    flow->addWidget(new DelayMiniPill(QStringLiteral("Status"), item.status));
    // Zero days are still shown here, as "0d", unlike on the signal cards, which leave zero
    // figures out.
    flow->addWidget(new DelayMiniPill(QStringLiteral("Requested"), QString::number(item.requestedDays) + u'd'));
    flow->addWidget(new DelayMiniPill(QStringLiteral("Agreed"), QString::number(item.agreedDays) + u'd'));
    flow->addWidget(new DelayMiniPill(QStringLiteral("Movement"), supporting_panels::money(item.movement)));
    rowLayout->addWidget(pills, 1);
}

// The bar takes the leftmost 4 pixels over the current height, so it follows the row as it grows.
// QFrame's own paintEvent is not run, so a frame shape set on this row would not be drawn.
void DelayLinkedItemRow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 4, height()), m_bar);
}

// Returns a panel without a parent, which the caller must place in a layout or otherwise own. An
// empty list still gives the header with a count of 0, followed by a line of explanation.
QWidget *linkedCommercialEotPanel(const QList<LinkedCommercialEotItem> &items) {
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("linkedCommercialEotPanel"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(supporting_panels::header(
        QStringLiteral("receipt_long"), delaypalette::linkedItemsIcon, QStringLiteral("Linked commercial time items"),
        QStringLiteral("Commercial rows with requested or agreed time are linked into the "
                       "project event position automatically."),
        new DelayMiniPill(QStringLiteral("Linked rows"), QString::number(items.size()))));
    if (items.isEmpty()) {
        layout->addWidget(roleLabel(QStringLiteral("No commercial statement rows currently include requested or "
                                                   "agreed time."),
                                    QStringLiteral("muted")));
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const LinkedCommercialEotItem &item = items.at(i);
        // Dividers go before every row but the first, so three rows get two and none trails at the
        // end.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setProperty("surface", QStringLiteral("divider"));
            divider->setFixedHeight(1);
            layout->addWidget(divider);
        }
        layout->addWidget(new DelayLinkedItemRow(item));
    }
    return new PortalPanel(column, insets::panel, true);
}

// Each callback decides whether its button exists: without onDismiss there is no close button, and
// without onAdd no add button. With neither, the card is for reading only.
DelaySignalCard::DelaySignalCard(const PotentialDelaySignal &signal, std::function<void()> onAdd,
                                 std::function<void()> onDismiss, QWidget *parent)
    : QFrame(parent), m_bar(QColor::fromRgba(signalSourceColour(signal.source))) {
    setObjectName(QStringLiteral("delaySignalCard"));
    setAccessibleName(signal.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space::groups, space::items, space::items, space::items);
    layout->setSpacing(space::related);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::related);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(roleLabel(signal.title, QStringLiteral("title")));
    QStringList line{signal.source, signal.reference};
    if (signal.responseDueDate) {
        line << QStringLiteral("Due ") + supporting_panels::date(signal.responseDueDate->dateOnly());
    }
    texts->addWidget(roleLabel(line.join(QStringLiteral(" | ")), QStringLiteral("caption")));
    top->addLayout(texts, 1);
    if (onDismiss) {
        QToolButton *dismiss =
            delayLightSymbolButton(QStringLiteral("close"), QStringLiteral("Dismiss from potential-event review"));
        dismiss->setObjectName(QStringLiteral("dismissSignal"));
        // The lambda keeps its own copy of the callback, because the constructor's parameter is
        // gone by the time of a click. Using the card as context ends the connection when the card
        // is destroyed.
        connect(dismiss, &QToolButton::clicked, this, [onDismiss] { onDismiss(); });
        top->addWidget(dismiss, 0, Qt::AlignTop);
    }
    layout->addLayout(top);
    // Testing the trimmed text keeps an impact of spaces alone from adding an empty line to the
    // card.
    if (!signal.programmeImpact.trimmed().isEmpty()) {
        layout->addWidget(delayClampedLabel(signal.programmeImpact.trimmed(), QStringLiteral("muted"), 2));
    }
    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, space::related);
    flow->addWidget(new DelayMiniPill(QStringLiteral("Status"), signal.status));
    // The status pill is always present, but a time or cost figure gets one only when it differs
    // from zero. The test is not for a positive value, so a negative figure is shown too.
    if (signal.daysClaimed != 0) {
        flow->addWidget(new DelayMiniPill(QStringLiteral("Time claimed"), QString::number(signal.daysClaimed) + u'd'));
    }
    if (signal.daysAgreed != 0) {
        flow->addWidget(new DelayMiniPill(QStringLiteral("Agreed"), QString::number(signal.daysAgreed) + u'd'));
    }
    if (signal.potentialCost != 0) {
        flow->addWidget(new DelayMiniPill(QStringLiteral("Cost"), supporting_panels::money(signal.potentialCost)));
    }
    layout->addWidget(pills);
    if (onAdd) {
        auto *add = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Add as potential event"),
                                       QStringLiteral("add"));
        add->setObjectName(QStringLiteral("addSignal"));
        connect(add, &QPushButton::clicked, this, [onAdd] { onAdd(); });
        layout->addWidget(add, 0, Qt::AlignLeft);
    }
}

// Draws the same 4-pixel edge bar as the linked rows, but its colour comes from the signal's
// source instead of a status.
void DelaySignalCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, 4, height()), m_bar);
}

// The signals are taken as given, in their order and without filtering, so whatever should stay
// hidden must be left out of input.signals beforehand.
DelaySignalQueuePanel::DelaySignalQueuePanel(Input input, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("delaySignalQueue"));
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    QWidget *toggle = nullptr;
    // The button depends on the count and not on input.signals, so "Show programme" can still be
    // offered while the list is empty. Without a callback there is nothing to flip, and toggle
    // stays null, which the header accepts.
    if (input.programmeMovementCount > 0 && input.toggleProgrammeChanges) {
        auto *button = new PellorinButton(
            PellorinButton::Kind::text,
            input.showProgrammeChanges ? QStringLiteral("Hide programme") : QStringLiteral("Show programme"),
            input.showProgrammeChanges ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
        button->setObjectName(QStringLiteral("toggleProgrammeSignals"));
        const auto flip = input.toggleProgrammeChanges;
        connect(button, &QPushButton::clicked, this, [flip] { flip(); });
        toggle = button;
    }
    // The pill counts the whole list, including signals beyond the limit that get no card below.
    layout->addWidget(supporting_panels::header(
        QStringLiteral("radar"), delaypalette::reviewQueueIcon, QStringLiteral("Potential event review queue"),
        QStringLiteral("Review site records that may require a contract-specific notification "
                       "or formal submission. Adding an item does not determine entitlement."),
        new DelayMiniPill(QStringLiteral("Review"), QString::number(input.signals.size())), toggle));
    if (input.signals.isEmpty()) {
        QLabel *none =
            roleLabel(QStringLiteral("No potential contract events are waiting for review."), QStringLiteral("muted"));
        none->setProperty("notice", QStringLiteral("snack"));
        layout->addWidget(none);
    } else {
        QList<DelaySignalCard *> cards;
        // Naming qsizetype lets std::min compare the limit with the list size even if shown has
        // another integer type.
        for (qsizetype i = 0; i < std::min<qsizetype>(shown, input.signals.size()); ++i) {
            // This is a copy because the lambdas below capture the signal and run on a later
            // click, after input has been destroyed.
            const PotentialDelaySignal signal = input.signals.at(i);
            std::function<void()> add;
            std::function<void()> dismiss;
            // The wrapper is made only around a callback that is set. A lambda around an empty one
            // would itself count as set, so the card would show a button whose click throws
            // std::bad_function_call.
            if (input.add) {
                const auto action = input.add;
                add = [action, signal] { action(signal); };
            }
            if (input.dismiss) {
                const auto action = input.dismiss;
                dismiss = [action, signal] { action(signal); };
            }
            cards << new DelaySignalCard(signal, add, dismiss);
        }
        // m_cardGrid is assigned only in this branch, so code using it has to allow for a queue
        // without signals.
        m_cardGrid = new DelaySignalCardGrid(cards);
        layout->addWidget(m_cardGrid);
        // If shown were 4, six signals would give four cards and "+ 2 further items waiting for
        // review."
        if (input.signals.size() > shown) {
            QLabel *more = roleLabel(QStringLiteral("+ ") + QString::number(input.signals.size() - shown) +
                                         QStringLiteral(" further items waiting for review."),
                                     QStringLiteral("muted"));
            more->setObjectName(QStringLiteral("furtherSignals"));
            layout->addWidget(more);
        }
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(column, insets::panel, true));
}

// The grid takes over the cards: placing them in its layout makes them its children, to be deleted
// with it.
DelaySignalCardGrid::DelaySignalCardGrid(QList<DelaySignalCard *> cards, QWidget *parent)
    : QWidget(parent), m_cards(std::move(cards)) {
    setObjectName(QStringLiteral("delaySignalCards"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(insets::flush);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    for (DelaySignalCard *card : m_cards) {
        // The columns share the width evenly, whatever a card's texts would ask for.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Places the cards before any resize event arrives; resizeEvent corrects the column count once
    // the real width is known.
    arrange(width());
}

void DelaySignalCardGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void DelaySignalCardGrid::arrange(int width) {
    const int columns = width >= twoColumnsFrom ? 2 : 1;
    // Resize events come in quick succession while a window is dragged, so the cards move only
    // when the column count really changes.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // Removing a card from the layout neither deletes it nor changes its parent, so the same
    // widgets can be added again below.
    for (DelaySignalCard *card : m_cards) {
        m_grid->removeWidget(card);
    }
    m_grid->setColumnStretch(0, 1);
    // A grid column keeps its stretch after its cards have left, so column 1 must go back to 0 or
    // it would still claim half the width in the single-column layout.
    m_grid->setColumnStretch(1, columns == 2 ? 1 : 0);
    for (int i = 0; i < m_cards.size(); ++i) {
        // Cards fill row by row: index 3 lands in row 1, column 1 with two columns, and in row 3,
        // column 0 with one.
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    }
}

} // namespace pellorin::project_events
