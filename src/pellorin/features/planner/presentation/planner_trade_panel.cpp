/*
 * Shows the trade key as a row of chips and runs the dialogs that pick, style, edit and save
 * trades. A chip opens the edit dialog, which can open the style picker on top of itself; the
 * result travels back through the coroutines to the panel, which hands it to the page. Each dialog
 * keeps its pending answer in shared state that its handlers fill and a small read function
 * returns at the end, so the dialogs change no programme data themselves. The panel stores no
 * trades and redraws its chips from the page in refresh().
 */
#include "core/theme/pellorin_theme.h"
#include "shared/kit/typed_input_guard.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"
#include "core/widgets/clear_layout.h"
#include "features/planner/presentation/planner_trade_panel.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/series_palette.h"
#include "features/planner/presentation/planner_dialog_run.h"
#include "features/planner/presentation/planner_look.h"
#include "features/planner/presentation/planner_painters.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::planner {

namespace {

// A trade's name and its style, shown as a chip that opens the trade's editor.
class TradeChip : public QPushButton {
public:
    // The preview and labels lie in a layout inside the button and do not handle the mouse, so a
    // press on them reaches the button and the whole chip acts as one control.
    TradeChip(const TradeStyle &trade, QWidget *parent = nullptr) : QPushButton(parent), m_trade(trade) {
        setObjectName(QStringLiteral("trade-chip-") + trade.name);
        setStyleRole(this, "variant", QStringLiteral("outlined"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::chip);
        row->addWidget(new TradeStylePreview(trade.color, trade.pattern, QSize(28, 14)));
        row->addWidget(new QLabel(trade.name));
        row->addWidget(new QLabel(QStringLiteral("✎")));
        setMinimumHeight(34);
    }
    // A push button works out its size from its own text and icon and ignores a layout placed
    // inside it. This button has no text of its own, so without the override the chip would be too
    // small for its contents.
    QSize sizeHint() const override { return layout()->sizeHint(); }

private:
    TradeStyle m_trade;
};

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order here is the order of the swatches in the style picker.
const QList<quint32> &tradeColourPalette() {
    using H = SeriesHue;
    static const QList<quint32> palette = [] {
        QList<quint32> rgbs;
        for (const SeriesHue hue :
             {H::Violet, H::Indigo,    H::Blue,     H::Royal,    H::Ocean,  H::Sky,     H::Azure,      H::Cyan,
              H::Teal,   H::Lagoon,    H::Emerald,  H::Green,    H::Olive,  H::Lime,    H::Chartreuse, H::Yellow,
              H::Amber,  H::Ember,     H::Orange,   H::Oak,      H::Pine,   H::Red,     H::Crimson,    H::Rose,
              H::Pink,   H::Raspberry, H::Purple,   H::Grape,    H::Orchid, H::Magenta, H::Mahogany,   H::Umber,
              H::Rust,   H::Stone,     H::Graphite, H::Charcoal, H::Ink}) {
            rgbs << seriesRgb(hue);
        }
        return rgbs;
    }();
    return palette;
}

// Sets which patterns the style picker offers and in what order. A pattern missing from this list
// cannot be chosen there, even if it has labels and can be drawn.
QList<BarPattern> allBarPatterns() {
    return {BarPattern::solid,     BarPattern::hatched,  BarPattern::crossHatched, BarPattern::dotted,
            BarPattern::checkered, BarPattern::brick,    BarPattern::wood,         BarPattern::tile,
            BarPattern::water,     BarPattern::electric, BarPattern::ducting,      BarPattern::vertical,
            BarPattern::horizontal};
}

// Looks the label up by the pattern's numeric value, so the texts must follow the order of the
// enum: "Vertical stripes" at index 11 needs a pattern whose value is 11. A value past the end
// gives an empty string. A new pattern needs an entry here, in barPatternChipLabel() and in
// allBarPatterns().
QString barPatternLongLabel(BarPattern pattern) {
    static const QStringList labels{
        QStringLiteral("Solid bar"),         QStringLiteral("Diagonal hatch"), QStringLiteral("Cross hatch"),
        QStringLiteral("Dotted bar"),        QStringLiteral("Chequered bar"),  QStringLiteral("Brick pattern"),
        QStringLiteral("Wood grain"),        QStringLiteral("Tile grid"),      QStringLiteral("Water waves"),
        QStringLiteral("Electric bolt"),     QStringLiteral("Ducting ribs"),   QStringLiteral("Vertical stripes"),
        QStringLiteral("Horizontal stripes")};
    return labels.value(int(pattern));
}

// Follows the same order rule as the long labels. The style picker also builds the object names of
// its chips from these texts, so rewording one renames its chip.
QString barPatternChipLabel(BarPattern pattern) {
    static const QStringList labels{
        QStringLiteral("Solid"),     QStringLiteral("Hatch"),     QStringLiteral("Cross hatch"),
        QStringLiteral("Dots"),      QStringLiteral("Chequered"), QStringLiteral("Brick"),
        QStringLiteral("Wood"),      QStringLiteral("Tiles"),     QStringLiteral("Water"),
        QStringLiteral("Electric"),  QStringLiteral("Ducting"),   QStringLiteral("Vertical"),
        QStringLiteral("Horizontal")};
    return labels.value(int(pattern));
}

// Sorts a copy and leaves the caller's list alone. The sort ignores case and is stable, so names
// that differ only in case keep the order they came in.
QList<TradeStyle> sortedTrades(const QList<TradeStyle> &trades) {
    QList<TradeStyle> sorted = trades;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TradeStyle &a, const TradeStyle &b) { return a.name.toLower() < b.name.toLower(); });
    return sorted;
}

// An empty or blank query keeps every trade, because every name contains the empty string. The
// query is trimmed, so " brick " finds "Brickwork". Matches stay in the order of the list passed
// in.
QList<TradeStyle> matchingTrades(const QList<TradeStyle> &trades, const QString &query) {
    const QString wanted = query.trimmed().toLower();
    QList<TradeStyle> matches;
    for (const TradeStyle &trade : trades) {
        if (trade.name.contains(wanted, Qt::CaseInsensitive)) {
            matches << trade;
        }
    }
    return matches;
}

TradeStylePreview::TradeStylePreview(quint32 color, BarPattern pattern, QSize size, QWidget *parent)
    : QWidget(parent), m_color(color), m_pattern(pattern), m_size(size) {
    setFixedSize(size);
}

// Only schedules a repaint, so several changes in one handler are drawn together.
void TradeStylePreview::setStyle(quint32 color, BarPattern pattern) {
    m_color = color;
    m_pattern = pattern;
    update();
}

void TradeStylePreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulls the shape in by half the 1.5 pixel pen, so the outline is not cut off at the widget's
    // edge. At 88 by 24 the pill is 86.5 by 22.5 with a radius of 11.25, which makes the ends full
    // half circles.
    const QRectF pill = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double radius = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    const QColor colour = QColor::fromRgba(m_color);
    painter.fillPath(shape, look::withAlpha(colour, 0.18));
    // The clip keeps the square-cornered fill and the pattern inside the rounded shape. It must be
    // undone before the outline is drawn, or the outer half of the line would be clipped away.
    painter.save();
    painter.setClipPath(shape);
    // Only the left half gets the full colour; the right half keeps the pale tint, so the pill
    // resembles a partly filled bar. The pattern is then painted on top.
    painter.fillRect(QRectF(pill.left(), pill.top(), pill.width() / 2, pill.height()), colour);
    PatternPainter(m_color, m_pattern).paint(painter, size());
    painter.restore();
    painter.setPen(QPen(colour, 1.5));
    painter.drawPath(shape);
}

ColourSwatch::ColourSwatch(quint32 color, bool selected, int diameter, QWidget *parent)
    : QAbstractButton(parent), m_color(color), m_diameter(diameter) {
    setCheckable(true);
    setChecked(selected);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is wider when checked, and the circle is pulled in by half its width so that it
    // stays inside the widget. A checked swatch of 30 pixels insets by 1.5 and leaves a circle 27
    // across.
    const double ring = isChecked() ? 3 : 2;
    painter.setPen(QPen(isChecked() ? QColor::fromRgba(look::ink) : QColor::fromRgba(look::onBar), ring));
    painter.setBrush(QColor::fromRgba(m_color));
    painter.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    if (isChecked()) {
        // Picks the tick's colour from the swatch's colour, so that it suits light and dark
        // swatches alike.
        painter.setPen(look::labelColourFor(m_color));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("✓"));
    }
}

// Returns a trade name, a request to add a new trade, or nothing if the dialog is closed without a
// choice. It takes its lists and strings by value because a coroutine may go on after the caller's
// own variables are gone.
QCoro::Task<std::optional<TradePickerChoice>> showSearchableTradePicker(QWidget *parent, QList<TradeStyle> trades,
                                                                        QString current) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Choose trade"), 430);
    dialog->setObjectName(QStringLiteral("tradePicker"));
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("tradeSearch"));
    TypedInputGuard::exclude(search);
    search->setPlaceholderText(QStringLiteral("Search trades"));
    dialog->content()->addWidget(search);
    dialog->content()->addWidget(
        roleLabel(QStringLiteral("Trades are listed alphabetically."), QStringLiteral("muted")));
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("tradeList"));
    list->setMinimumHeight(320);
    dialog->content()->addWidget(list);
    auto *none = roleLabel(QStringLiteral("No matching trades"), QStringLiteral("muted"));
    dialog->content()->addWidget(none);
    // Stays empty until a row or the add button is clicked. The read function can therefore return
    // it as it is, without looking at how the dialog ended. It is shared because the handlers and
    // the read function each hold a copy.
    auto choice = std::make_shared<std::optional<TradePickerChoice>>();
    const auto fill = [list, none, trades, current](const QString &query) {
        list->clear();
        for (const TradeStyle &trade : matchingTrades(trades, query)) {
            // The tick belongs to the visible text only. The plain name is stored as item data and
            // is what a click returns, so choosing the current trade gives "Joinery" and not
            // "Joinery  ✓".
            auto *item = new QListWidgetItem(trade.name == current ? trade.name + QStringLiteral("  ✓") : trade.name);
            item->setData(Qt::UserRole, trade.name);
            item->setIcon([&]() {
                QPixmap dot(16, 16);
                dot.fill(Qt::transparent);
                QPainter painter(&dot);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(trade.color));
                painter.drawEllipse(0, 0, 16, 16);
                return QIcon(dot);
            }());
            list->addItem(item);
            if (trade.name == current) {
                list->setCurrentItem(item);
            }
        }
        none->setVisible(list->count() == 0);
    };
    // Fills the list once by hand, since textChanged fires only when the search text changes. Each
    // later change clears the list and fills it again.
    fill(QString());
    QObject::connect(search, &QLineEdit::textChanged, dialog, fill);
    // The choice is written before accept(), so it is already in place when the read function
    // runs. The add button below keeps the same order.
    QObject::connect(list, &QListWidget::itemClicked, dialog, [dialog, choice](QListWidgetItem *item) {
        *choice = TradePickerChoice{item->data(Qt::UserRole).toString(), false};
        dialog->accept();
    });
    auto *add = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("Add a new trade"));
    QObject::connect(add, &QPushButton::clicked, dialog, [dialog, choice]() {
        *choice = TradePickerChoice{QString(), true};
        dialog->accept();
    });
    dialog->addRejectButton(QStringLiteral("Cancel"));
    search->setFocus();
    const auto read = [choice](DialogFrame &) { return *choice; };
    co_return co_await runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<TradeStyleChoice>> showTradeStylePicker(QWidget *parent, quint32 color, BarPattern pattern) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Choose trade style"), 520);
    dialog->setObjectName(QStringLiteral("tradeStylePicker"));
    // Starts from the style passed in, so applying without touching anything returns that same
    // style, and changing only the colour keeps the pattern.
    auto state = std::make_shared<TradeStyleChoice>(TradeStyleChoice{color, pattern});
    auto *preview = new TradeStylePreview(color, pattern, QSize(88, 24));
    auto *previewLabel = new QLabel(barPatternLongLabel(pattern));
    auto *previewRow = new QHBoxLayout;
    previewRow->addWidget(preview);
    previewRow->addWidget(previewLabel, 1);
    dialog->content()->addLayout(previewRow);
    dialog->content()->addWidget(roleLabel(QStringLiteral("Colour"), QStringLiteral("section")));
    auto *swatches = new QWidget;
    auto *flow = new FlowLayout(swatches, 6);
    // A button group is exclusive by default, so checking one swatch unchecks the last. If the
    // current colour is not in the palette, no swatch starts checked and the state keeps that
    // colour until one is clicked.
    auto *colours = new QButtonGroup(swatches);
    for (quint32 colour : tradeColourPalette()) {
        auto *swatch = new ColourSwatch(colour, colour == color, 30);
        swatch->setObjectName(QStringLiteral("swatch-") + plannerHexColor(colour));
        colours->addButton(swatch);
        // Updates the shared state first and redraws the preview from it, so the preview shows the
        // new colour with whatever pattern is chosen at that time.
        QObject::connect(swatch, &QAbstractButton::clicked, dialog, [state, preview, colour]() {
            state->color = colour;
            preview->setStyle(state->color, state->pattern);
        });
        flow->addWidget(swatch);
    }
    dialog->content()->addWidget(swatches);
    dialog->content()->addWidget(roleLabel(QStringLiteral("Pattern"), QStringLiteral("section")));
    auto *chips = new QWidget;
    auto *chipFlow = new FlowLayout(chips, 6);
    auto *patterns = new QButtonGroup(chips);
    for (BarPattern value : allBarPatterns()) {
        auto *chip = new QPushButton(barPatternChipLabel(value));
        chip->setObjectName(QStringLiteral("pattern-") + barPatternChipLabel(value));
        setStyleRole(chip, "variant", QStringLiteral("segment"));
        chip->setCheckable(true);
        chip->setChecked(value == pattern);
        patterns->addButton(chip);
        QObject::connect(chip, &QPushButton::clicked, dialog, [state, preview, previewLabel, value]() {
            state->pattern = value;
            preview->setStyle(state->color, state->pattern);
            previewLabel->setText(barPatternLongLabel(value));
        });
        chipFlow->addWidget(chip);
    }
    dialog->content()->addWidget(chips);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Apply style"));
    // The state holds a style from the start, so it cannot show by itself that the user cancelled.
    // The dialog's result has to decide.
    const auto read = [state](DialogFrame &d) -> std::optional<TradeStyleChoice> {
        if (d.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return *state;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

QCoro::Task<std::optional<TradeEdit>> showTradeEditDialog(QWidget *parent, TradeStyle trade, bool otherTradeExists) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Edit trade key item"), 520);
    dialog->setObjectName(QStringLiteral("tradeEdit"));
    // Collects the pending edit, starting as an unchanged copy of the trade with the delete flag
    // off. Style changes go in as they are picked; the name goes in only on saving.
    auto edit = std::make_shared<TradeEdit>(TradeEdit{trade.name, trade.color, trade.pattern, false});
    dialog->content()->addWidget(roleLabel(QStringLiteral("Trade name"), QStringLiteral("caption")));
    auto *name = new QLineEdit(trade.name);
    name->setObjectName(QStringLiteral("tradeName"));
    dialog->content()->addWidget(name);
    auto *style = new QPushButton;
    style->setObjectName(QStringLiteral("tradeStyleButton"));
    setStyleRole(style, "variant", QStringLiteral("outlined"));
    auto *styleRow = new QHBoxLayout(style);
    auto *preview = new TradeStylePreview(trade.color, trade.pattern, QSize(88, 24));
    auto *styleLabel = new QLabel(QStringLiteral("Trade style\n") + barPatternLongLabel(trade.pattern));
    styleRow->addWidget(preview);
    styleRow->addWidget(styleLabel, 1);
    styleRow->addWidget(new QLabel(QStringLiteral("Choose style")));
    // Gives the button its height by hand, because its own size hint does not count the layout
    // inside it.
    style->setMinimumHeight(52);
    QObject::connect(style, &QPushButton::clicked, dialog, [dialog, edit, preview, styleLabel]() {
        // The pointers are passed as parameters, not captured, so they live in the coroutine's
        // frame while the style picker is open.
        async::detach(
            [](QPointer<DialogFrame> owner, std::shared_ptr<TradeEdit> state, QPointer<TradeStylePreview> shown,
               QPointer<QLabel> label) -> QCoro::Task<> {
                const auto picked = co_await showTradeStylePicker(owner, state->color, state->pattern);
                // The edit dialog may have been closed while the picker was open, so its widgets
                // are checked after the wait. A cancelled picker leaves the pending edit as it
                // was.
                if (!picked || !owner || !shown) {
                    co_return;
                }
                state->color = picked->color;
                state->pattern = picked->pattern;
                shown->setStyle(state->color, state->pattern);
                label->setText(QStringLiteral("Trade style\n") + barPatternLongLabel(state->pattern));
            }(dialog, edit, preview, styleLabel),
            dialog, lcProgramme);
    });
    dialog->content()->addWidget(style);
    // Deleting is offered only while another trade exists, so the last trade cannot be removed
    // through this dialog.
    if (otherTradeExists) {
        dialog->content()->addWidget(wrappedLabel(QStringLiteral(
            "Deleting this item leaves any programme rows using it unassigned and shows their bars in grey until "
            "another trade is selected.")));
        auto *remove = dialog->addButton(PellorinButton::Kind::destructive, QStringLiteral("Delete trade"));
        // Replaces the whole pending edit with the original trade and the delete flag, dropping
        // any style picked before. The original name tells the caller which trade is meant, even
        // if the name field has been altered.
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, edit, trade]() {
            *edit = TradeEdit{trade.name, trade.color, trade.pattern, true};
            dialog->accept();
        });
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    // A plain button with its own handler, because saving must be able to refuse: a blank name
    // returns without accepting, and the dialog stays open.
    auto *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save changes"));
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, edit, name]() {
        if (name->text().trimmed().isEmpty()) {
            return;
        }
        edit->name = name->text().trimmed();
        dialog->accept();
    });
    name->setFocus();
    // Cancelling also drops a style picked in the nested dialog, since that was written only to
    // the pending edit.
    const auto read = [edit](DialogFrame &d) -> std::optional<TradeEdit> {
        if (d.result() != QDialog::Accepted) {
            return std::nullopt;
        }
        return *edit;
    };
    co_return co_await runPlannerDialog(dialog, read);
}

// The answer has three values: empty for cancelled, false for this project only and true for the
// standard for future projects. Callers must test whether there is a value before reading it, as
// false is a real choice.
QCoro::Task<std::optional<bool>> showTradeKeySaveScopeDialog(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Save trade key"), 480);
    dialog->setObjectName(QStringLiteral("tradeKeySaveScope"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral("Where should these trade key changes apply?")));
    auto scope = std::make_shared<std::optional<bool>>();
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *project = dialog->addButton(PellorinButton::Kind::outlined, QStringLiteral("This project only"));
    QObject::connect(project, &QPushButton::clicked, dialog, [dialog, scope]() {
        *scope = false;
        dialog->accept();
    });
    auto *future = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Standard for future projects"));
    QObject::connect(future, &QPushButton::clicked, dialog, [dialog, scope]() {
        *scope = true;
        dialog->accept();
    });
    const auto read = [scope](DialogFrame &) { return *scope; };
    co_return co_await runPlannerDialog(dialog, read);
}

// Builds the fixed parts once; only the chips and the next style's preview change afterwards, in
// refresh(). The page must be able to give its new trade style here, because the preview is
// created from it.
PlannerTradePanel::PlannerTradePanel(ProgrammePlannerPage *page, QWidget *parent) : QWidget(parent), m_page(page) {
    setObjectName(QStringLiteral("tradeKeyPanel"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::groups);
    m_chips = new QWidget;
    // The layout is owned by m_chips, and refresh() gets it back through m_chips->layout(), so no
    // member is kept for it.
    new FlowLayout(m_chips, 6);
    row->addWidget(m_chips, 1);
    auto *side = new QWidget;
    side->setFixedWidth(420);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(insets::flush);
    auto *addRow = new QHBoxLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("addTradeName"));
    m_name->setPlaceholderText(QStringLiteral("Add trade"));
    auto *add = primaryButton(QStringLiteral("Add trade"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addTrade"));
    addRow->addWidget(m_name, 1);
    addRow->addWidget(add);
    column->addLayout(addRow);
    auto *style = new QPushButton;
    style->setObjectName(QStringLiteral("newTradeStyle"));
    setStyleRole(style, "variant", QStringLiteral("outlined"));
    auto *styleRow = new QHBoxLayout(style);
    m_nextStyle = new TradeStylePreview(page->newTradeColor(), page->newTradePattern(), QSize(88, 24));
    styleRow->addWidget(m_nextStyle);
    styleRow->addWidget(new QLabel(QStringLiteral("Trade style")), 1);
    styleRow->addWidget(new QLabel(QStringLiteral("Choose style")));
    style->setMinimumHeight(44);
    column->addWidget(style);
    column->addWidget(roleLabel(QStringLiteral("Use Save trade key to choose whether changes apply here only or "
                                               "become the standard for future projects."),
                                QStringLiteral("muted")));
    auto *buttons = new QHBoxLayout;
    auto *standard = outlinedButton(QStringLiteral("Use company standard"));
    standard->setObjectName(QStringLiteral("useCompanyStandard"));
    auto *save = primaryButton(QStringLiteral("Save trade key"));
    save->setObjectName(QStringLiteral("saveTradeKey"));
    buttons->addWidget(standard);
    buttons->addWidget(save);
    column->addLayout(buttons);
    row->addWidget(side);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::card));

    // The handlers hold a guarded pointer, which turns null if the page is destroyed before the
    // panel, and each of them tests it before use.
    QPointer<ProgrammePlannerPage> guard = page;
    // Shared by the Enter key and the button, so both add the same text. The text is passed on as
    // typed, without trimming.
    const auto addTrade = [this, guard]() {
        if (guard) {
            guard->addTrade(m_name->text());
        }
    };
    connect(m_name, &QLineEdit::returnPressed, this, addTrade);
    connect(add, &QPushButton::clicked, this, addTrade);
    connect(style, &QPushButton::clicked, this, [guard]() {
        if (!guard) {
            return;
        }
        async::detach(
            [](QPointer<ProgrammePlannerPage> page) -> QCoro::Task<> {
                // The picker opens with the style now set for new trades. After the wait the page
                // is tested again, and a cancelled picker leaves that style alone.
                const auto picked = co_await showTradeStylePicker(page, page->newTradeColor(), page->newTradePattern());
                if (page && picked) {
                    page->setNewTradeStyle(picked->color, picked->pattern);
                }
            }(guard),
            guard, lcProgramme);
    });
    connect(standard, &QPushButton::clicked, this, [guard]() {
        if (guard) {
            async::detach(guard->loadStandardTradeTemplate(), QCoreApplication::instance(), lcProgramme);
        }
    });
    connect(save, &QPushButton::clicked, this, [guard]() {
        if (guard) {
            async::detach(guard->chooseTradeKeySaveScope(), QCoreApplication::instance(), lcProgramme);
        }
    });
    // Comes last, because refresh() uses both m_chips and m_nextStyle.
    refresh();
}

// Call this after the page's trades or its new trade style change; the panel does not watch for
// changes by itself. The chips appear in the page's own order, without sorting.
void PlannerTradePanel::refresh() {
    QLayout *flow = m_chips->layout();
    clearLayout(flow);
    const QList<TradeStyle> trades = m_page->programme().trades;
    QPointer<ProgrammePlannerPage> guard = m_page;
    for (const TradeStyle &trade : trades) {
        auto *chip = new TradeChip(trade);
        // Tells the edit dialog whether to offer deletion: with a single trade this is false and
        // the delete button is left out.
        const bool others = trades.size() > 1;
        // Each chip carries a copy of its trade as it was when the chips were built, so the dialog
        // opens with those values.
        connect(chip, &QPushButton::clicked, this, [guard, trade, others]() {
            async::detach(
                [](QPointer<ProgrammePlannerPage> page, TradeStyle style, bool otherExists) -> QCoro::Task<> {
                    const auto edit = co_await showTradeEditDialog(page, style, otherExists);
                    if (page && edit) {
                        // Passes the name from before the edit along with the result, which may
                        // hold a new one. Renaming "Electrical" to "Electrics" sends "Electrical"
                        // as the first argument and "Electrics" inside the edit.
                        page->updateTrade(style.name, *edit);
                    }
                }(guard, trade, others),
                guard, lcProgramme);
        });
        flow->addWidget(chip);
    }
    m_nextStyle->setStyle(m_page->newTradeColor(), m_page->newTradePattern());
}

} // namespace pellorin::planner
