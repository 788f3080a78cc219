#include "core/theme/pellorin_theme.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace pellorin {

namespace {

constexpr auto kThemeProperty = "pellorinTheme"; // "dark" or "light" on the widget that was given one

QString hex(QRgb argb) {
    const QColor c = QColor::fromRgba(argb);
    if (c.alpha() == 255) {
        return c.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Tooltips appear after 350 ms and stay 8 s.
class PellorinStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return 350;
        }
        if (hint == SH_ScrollBar_Transient) {
            return 0; // always visible
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class TooltipDuration : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->toolTipDuration() < 0 && !widget->toolTip().isEmpty()) {
                auto *help = static_cast<QHelpEvent *>(event);
                // A widget may ask for a longer wait than the app's 350 ms (the portal's back button
                // and logo wait 550 ms); the tip then shows only if the pointer is still there.
                const int extra = widget->property(kTooltipDelayProperty).toInt() - 350;
                if (extra > 0) {
                    QPointer<QWidget> target(widget);
                    const QPoint at = help->globalPos();
                    QTimer::singleShot(extra, widget, [target, at] {
                        if (target && target->underMouse()) {
                            QToolTip::showText(at, target->toolTip(), target, {}, 8000);
                        }
                    });
                    return true;
                }
                QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, 8000);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QString buildStyleSheet(bool dark) {
    auto pick = [dark](QRgb d, QRgb l) { return hex(dark ? d : l); };
    const QString accent = hex(PellorinTheme::accent);
    QString css;
    // Tooltips
    css += QStringLiteral("QToolTip { background: #111827; color: white; border: none; border-radius: 8px; "
                          "padding: 6px 10px; font-size: 12px; font-weight: 600; }\n");
    // Dialogs
    css += QStringLiteral("QDialog, QMessageBox { background: %1; }\n"
                          "QDialog QLabel#dialogTitle, QMessageBox QLabel#qt_msgbox_label { font-size: 22px; "
                          "font-weight: 900; color: %2; }\n"
                          "QDialog QLabel, QMessageBox QLabel { font-size: 14px; color: %3; }\n")
               .arg(pick(0xFF20202A, 0xFFFFFFFF), pick(0xFFFFFFFF, 0xFF111827), pick(0xFFE5E7EB, 0xFF475569));
    // Text inputs: white in both themes, dark text.
    css += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox, QDateEdit { "
                          "background: white; color: black; border: 1px solid %1; border-radius: 12px; "
                          "padding: 16px; selection-background-color: %2; }\n"
                          "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, "
                          "QComboBox:focus { border: 1.4px solid %2; }\n"
                          "QComboBox QAbstractItemView { background: white; color: black; }\n")
               .arg(pick(0xFF38415F, 0xFFD0D5DD), accent);
    // Buttons
    css += QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
                          "min-height: 44px; padding: 0px 18px; font-size: 14px; font-weight: 800; }\n"
                          "QPushButton:disabled { background: %2; color: %3; }\n")
               .arg(accent, pick(0xFF202844, 0xFFF2F4F7), pick(0xFF6F7892, 0xFFD0D5DD));
    css += QStringLiteral("QPushButton[variant=\"elevated\"] { min-height: 56px; font-size: 16px; }\n");
    css += QStringLiteral("QPushButton[variant=\"outlined\"] { background: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 22px; }\n"
                          "QPushButton[variant=\"outlined\"]:disabled { color: %4; }\n")
               .arg(pick(0xFF111832, 0xFFFFFFFF), dark ? hex(0xFFD6D8FF) : accent, pick(0xFF5B5FEF, 0xFF98A2B3),
                    pick(0xFF6F7892, 0xFFD0D5DD));
    css += QStringLiteral("QPushButton[variant=\"text\"] { background: transparent; color: %1; min-height: 36px; "
                          "padding: 0px 8px; }\n")
               .arg(dark ? hex(0xFFC7C9FF) : accent);
    css += QStringLiteral("QPushButton[variant=\"segment\"] { background: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 0px; min-height: 40px; font-weight: 700; }\n"
                          "QPushButton[variant=\"segment\"]:checked { background: %4; color: %5; border: 1px solid %6; }\n")
               .arg(pick(0xFF111832, 0xFFFFFFFF), pick(0xFFC3CADC, 0xFF344054), pick(0xFF38415F, 0xFFD0D5DD),
                    pick(0xFF211E3D, 0xFFEDEBFF), dark ? QStringLiteral("white") : accent, accent);
    // Scroll bars: always visible, 12 thick, radius 8.
    css += QStringLiteral("QScrollBar:vertical { width: 12px; background: %1; border: 1px solid %2; border-radius: 8px; margin: 0px; }\n"
                          "QScrollBar:horizontal { height: 12px; background: %1; border: 1px solid %2; border-radius: 8px; margin: 0px; }\n"
                          "QScrollBar::handle { background: #98a2b3; border-radius: 5px; min-height: 24px; min-width: 24px; margin: 1px; }\n"
                          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }\n"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
               .arg(pick(0xFF111832, 0xFFE4E7EC), pick(0xFF283251, 0xFFD0D5DD), accent);
    // Progress
    css += QStringLiteral("QProgressBar { background: #e2e8f0; border: none; border-radius: 2px; text-align: center; }\n"
                          "QProgressBar::chunk { background: %1; border-radius: 2px; }\n")
               .arg(accent);
    return css;
}

} // namespace

PellorinTheme PellorinTheme::base(bool dark, QColor surface, QColor pageBackground) {
    PellorinTheme theme;
    theme.isDark = dark;
    theme.primary = QColor::fromRgba(accent);
    theme.surface = surface;
    theme.pageBackground = pageBackground;
    theme.onSurface = dark ? QColor(0xE6, 0xE1, 0xF9) : QColor(0x1C, 0x1B, 0x1F);
    QPalette p;
    const QColor text = dark ? QColor(Qt::white) : QColor(0xFF111827);
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white); // inputs are white in both themes
    p.setColor(QPalette::AlternateBase, dark ? QColor(0xFF151D37) : QColor(0xFFF8FAFC));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0xFF667085));
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, theme.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF111827));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, theme.primary);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, dark ? QColor(0xFF283251) : QColor(0xFFE1E5EE));
    p.setColor(QPalette::Mid, dark ? QColor(0xFF38415F) : QColor(0xFFD0D5DD));
    p.setColor(QPalette::Dark, dark ? QColor(0xFF070B1F) : QColor(0xFF98A2B3));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(0xFF6F7892) : QColor(0xFF98A2B3));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dark ? QColor(0xFF6F7892) : QColor(0xFFD0D5DD));
    theme.palette = p;
    theme.styleSheet = buildStyleSheet(dark);
    return theme;
}

const PellorinTheme &PellorinTheme::dark() {
    static const PellorinTheme theme = base(true, QColor(0xFF1E1B3A), QColor(0xFF070B1F));
    return theme;
}

const PellorinTheme &PellorinTheme::light() {
    static const PellorinTheme theme = base(false, QColor(Qt::white), QColor(0xFFF4F6FA));
    return theme;
}

void PellorinTheme::applyToApplication(QApplication &app, const PellorinTheme &theme) {
    QFont::insertSubstitution(QStringLiteral("Inter"), QStringLiteral("Roboto"));
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(10.5);
    app.setFont(font);
    if (!dynamic_cast<PellorinStyle *>(app.style())) {
        app.setStyle(new PellorinStyle);
        app.installEventFilter(new TooltipDuration(&app));
    }
    app.setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
    app.setProperty(kThemeProperty, theme.isDark ? "dark" : "light");
}

void PellorinTheme::applyTo(QWidget *widget, const PellorinTheme &theme) {
    widget->setPalette(theme.palette);
    widget->setStyleSheet(theme.styleSheet);
    widget->setProperty(kThemeProperty, theme.isDark ? "dark" : "light");
}

const PellorinTheme &PellorinTheme::of(const QWidget *widget) {
    for (auto *w = widget; w; w = w->parentWidget()) {
        const QVariant marked = w->property(kThemeProperty);
        if (marked.isValid()) {
            return marked.toString() == QLatin1String("light") ? light() : dark();
        }
    }
    if (qApp) {
        const QVariant marked = qApp->property(kThemeProperty);
        if (marked.isValid()) {
            return marked.toString() == QLatin1String("light") ? light() : dark();
        }
    }
    return dark();
}

} // namespace pellorin
