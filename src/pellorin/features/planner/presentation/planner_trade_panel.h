#pragma once

#include "features/planner/domain/planner_commands.h"
#include "model/programme/domain/planner_item.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace pellorin::planner {

class ProgrammePlannerPage;

// The colours the trade style picker offers, in order.
const QList<quint32> &tradeColourPalette();
QString barPatternLongLabel(BarPattern pattern);
QString barPatternChipLabel(BarPattern pattern);
QList<BarPattern> allBarPatterns();
// The trades A to Z, ignoring case.
QList<TradeStyle> sortedTrades(const QList<TradeStyle> &trades);
// The trades whose name holds the query (trimmed, ignoring case); all for a blank query.
QList<TradeStyle> matchingTrades(const QList<TradeStyle> &trades, const QString &query);

// A trade's bar look: the pill in its colour with the pattern over it.
class TradeStylePreview : public QWidget {
    Q_OBJECT

public:
    TradeStylePreview(quint32 color, BarPattern pattern, QSize size, QWidget *parent = nullptr);
    void setStyle(quint32 color, BarPattern pattern);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color;
    BarPattern m_pattern;
    QSize m_size;
};

// A round colour swatch; the selected one carries a dark ring.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT

public:
    ColourSwatch(quint32 color, bool selected, int diameter, QWidget *parent = nullptr);
    quint32 color() const { return m_color; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_color;
    int m_diameter;
};

struct TradePickerChoice {
    QString name;
    bool addNew = false;
};
QCoro::Task<std::optional<TradePickerChoice>> showSearchableTradePicker(QWidget *parent, QList<TradeStyle> sortedTrades,
                                                                        QString current);
struct TradeStyleChoice {
    quint32 color = 0;
    BarPattern pattern = BarPattern::solid;
};
QCoro::Task<std::optional<TradeStyleChoice>> showTradeStylePicker(QWidget *parent, quint32 color, BarPattern pattern);
QCoro::Task<std::optional<TradeEdit>> showTradeEditDialog(QWidget *parent, TradeStyle trade, bool otherTradeExists);
// "Save trade key": this programme only (false) or the company standard (true).
QCoro::Task<std::optional<bool>> showTradeKeySaveScopeDialog(QWidget *parent);

// The trade key under the chart while it is open: a chip per trade, the add row, the style for the
// next trade, and the company standard's two buttons.
class PlannerTradePanel : public QWidget {
    Q_OBJECT

public:
    explicit PlannerTradePanel(ProgrammePlannerPage *page, QWidget *parent = nullptr);
    void refresh();
    QLineEdit *nameField() const { return m_name; }

private:
    ProgrammePlannerPage *m_page;
    QWidget *m_chips;
    QLineEdit *m_name;
    TradeStylePreview *m_nextStyle;
};

} // namespace pellorin::planner
