#pragma once

#include <QColor>
#include "core/theme/kit_palette.h"
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace pellorin {

// What the fill colour of a displayed value means.
enum class PellorinValueKind { manual, calculated, linked, attention, locked };

struct PellorinValueKindInfo {
    QColor fill;
    QString icon; // a material symbol name
    QString title;
    QString description;
};
PellorinValueKindInfo valueKindInfo(PellorinValueKind kind);
QList<PellorinValueKind> allValueKinds();

// The "Value key" pill; a tap opens a menu that explains each value kind (every item disabled).
class PellorinValueKeyButton : public QPushButton {
    Q_OBJECT

public:
    explicit PellorinValueKeyButton(bool onDark = false, QWidget *parent = nullptr);
    QMenu *buildMenu(); // the menu a tap shows (for the caller that wants to inspect it)
};

// Shows its child with a tooltip of the label, the formula and, when given, the source.
class PellorinCalculationTooltip : public QWidget {
    Q_OBJECT

public:
    PellorinCalculationTooltip(QString label, QString formula, QString source, QWidget *child,
                               QWidget *parent = nullptr);
    static QString tooltipText(const QString &label, const QString &formula, const QString &source);
};

// A centred spinner with a title and an optional detail line, announced as a live region.
class PellorinLoadingState : public QWidget {
    Q_OBJECT

public:
    explicit PellorinLoadingState(QString title, std::optional<QString> detail = std::nullopt,
                                  QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; } // null when there is no detail

private:
    QLabel *m_title;
    QLabel *m_detail = nullptr;
};

// An indeterminate circular spinner in the accent colour.
class PellorinSpinner : public QWidget {
    Q_OBJECT

public:
    explicit PellorinSpinner(int size = 34, qreal stroke = 3, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    qreal m_stroke;
    int m_angle = 0;
    int m_timer = 0;
};

// One numbered step of a pre-construction workflow; a wide row from 760 wide, a list entry below.
class PreconstructionWorkflowRow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        int number = 1;
        QString title;
        QString detail;
        QString icon; // a material symbol name
        bool ready = false;
        bool notRequired = false;
        std::optional<QString> statusLabel;
        QWidget *statusButton = nullptr;
        std::function<void()> onTap;
    };
    explicit PreconstructionWorkflowRow(Options options, QWidget *parent = nullptr);
    QString statusText() const;
    QString numberText() const;
    bool wideLayout() const { return m_wide; }
    QString titleLine() const;    // as shown in the current layout
    QString subtitleLine() const; // the narrow layout's subtitle

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild(bool wide);
    Options m_options;
    bool m_wide = true;
    bool m_built = false;
};

// The Pellorin mark and name: the dark variant for light backgrounds, the light one otherwise.
class PellorinLogo : public QLabel {
    Q_OBJECT

public:
    explicit PellorinLogo(int width, bool dark = false, QWidget *parent = nullptr);
    static QPixmap render(int width, bool dark, qreal devicePixelRatio = 1.0);
    // The report logo: the dark variant as PNG bytes, for documents printed on white. Drawn on the
    // first call, which must come from the UI thread.
    static QByteArray reportPng();
    bool isDarkVariant() const { return m_dark; }

private:
    bool m_dark;
};

// Fills its area with a colour behind its child; in a dark theme adds a cyan glow near the top-right.
class PellorinAmbientBackground : public QWidget {
    Q_OBJECT

public:
    PellorinAmbientBackground(QWidget *child, QColor colour, bool subtle = false, QWidget *parent = nullptr);
    void setColour(QColor colour);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    QColor m_colour;
    bool m_subtle;
};

// The 24-pixel square guide grid of the photo markup canvases.
struct SketchGridGuidePainter {
    static constexpr int pitch = 24;
    static constexpr QRgb lineColour = kitRole::sketchGridLine;
    static void paint(QPainter &painter, const QSizeF &size);
    static bool shouldRepaint() { return false; }
};

// The grid as an overlay that lets every pointer event through.
class SketchGridGuide : public QWidget {
    Q_OBJECT

public:
    explicit SketchGridGuide(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace pellorin
