#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QPushButton;

// The few view pieces every dashboard panel draws its titles and figures with.
namespace pellorin::dashboard {

// The strip at the top of a panel: the title above the subtitle, a divider along the bottom.
class PanelHeader : public QWidget {
    Q_OBJECT

public:
    PanelHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A centred block at most 520 pixels wide: the icon in a tinted tile, the title, the message, and
// a filled button with a plus icon only when both a label and an action are given.
class DashboardEmptyState : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumBlockWidth = 520;
    DashboardEmptyState(const QString &symbol, const QString &title, const QString &message,
                        const std::optional<QString> &actionLabel = std::nullopt, std::function<void()> action = {},
                        QWidget *parent = nullptr);
    QPushButton *actionButton() const { return m_action; }

protected:
    // Its wrapped texts need the height the width it is given leaves them, more than its size hint
    // (taken at another width) says: it asks for that height once it knows its width, and again
    // when its texts change size (their type is styled when they are first shown).
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void askForItsHeight();

    QPushButton *m_action = nullptr;
};

// A painted square tile tinted with a colour holding a material symbol in that colour. The three
// dashboard tiles differ in size, corner and tint.
class TintedSymbolTile : public QWidget {
    Q_OBJECT

public:
    enum class Shape { cardTitle, metric, clear };
    TintedSymbolTile(Shape shape, const QString &symbol, const QColor &colour, QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    Shape shape() const { return m_shape; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QString m_symbol;
    QColor m_colour;
};

// The icon tile in front of a dashboard card's title: 36 by 36, gradient of the accent.
TintedSymbolTile *cardTitleIcon(const QString &symbol, const QColor &accent);
// A 38-pixel rounded square of the colour holding the icon.
TintedSymbolTile *portfolioMetricIcon(const QString &symbol, const QColor &colour);
// A 28-pixel round check badge.
TintedSymbolTile *portfolioClearIcon(const QColor &colour);

// A label that keeps to one line and cuts its text with an ellipsis when narrow.
class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    // Replaces the whole text (QLabel::setText would set only what is shown).
    void setFullText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
};

// A figure tile: prominent with its icon beside label and value (at least 86 pixels high), or
// compact with a dot in the colour before the label and the value below.
class PortfolioSummaryMetric : public QWidget {
    Q_OBJECT

public:
    static constexpr int prominentMinimumHeight = 86;
    PortfolioSummaryMetric(const QString &label, const QString &value, const QColor &colour, const QString &symbol,
                           bool prominent, QWidget *parent = nullptr);
    ElidingLabel *labelText() const { return m_label; }
    ElidingLabel *valueText() const { return m_value; }
    // The width that shows the whole label and value on their lines, in the type they are drawn in.
    int naturalWidth() const;

private:
    ElidingLabel *m_label;
    ElidingLabel *m_value;
};

// A value that keeps to one line and shrinks its type to fit; the whole value is its tooltip.
class FittedValue : public QWidget {
    Q_OBJECT

public:
    explicit FittedValue(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    // The font the value is drawn in at the present width: bold, scaled down until the value fits.
    QFont fittedFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A small label above a value.
class SmallStack : public QWidget {
    Q_OBJECT

public:
    SmallStack(const QString &label, const QString &value, QWidget *parent = nullptr);
    FittedValue *value() const { return m_value; }

private:
    FittedValue *m_value;
};

// The violet frame of the dashboard's summary panels, light or dark by the theme in force.
class PortfolioSummaryFrame : public QFrame {
    Q_OBJECT

public:
    struct Colours {
        QColor from;
        QColor to;
        QColor border;
    };
    static Colours colours(bool dark);
    // The margin around the frame that its shadow is drawn in.
    static constexpr int shadowRoom = 6;

    explicit PortfolioSummaryFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace pellorin::dashboard
