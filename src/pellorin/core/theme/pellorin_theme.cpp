#include "core/theme/pellorin_theme.h"

#include "core/theme/density.h"
#include "core/theme/metrics.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace pellorin {

namespace {

constexpr auto kThemeProperty = "pellorinTheme"; // "dark", "light" or "teamSheet" on the widget given one
constexpr QRgb kActionFill = 0xFF5B5FEF;         // filled buttons and other white-on-accent faces
// A chosen calendar day: deep enough that white reads on it even where the platform shades the
// selection lighter towards its top.
constexpr QRgb kSelectionFill = 0xFF4338CA;

QString css(QRgb argb) {
    const QColor c = QColor::fromRgba(argb);
    if (c.alpha() == 255) {
        return c.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The colours of one look. Values the Parts fix are used as they stand; the rest follow them.
struct Tokens {
    bool dark;
    QRgb page, panel, divider, title, body, muted, caption;
    QRgb dialog, dialogTitle, dialogText;
    QRgb inputBorder, disabledFill, disabledText;
    QRgb outlinedFill, outlinedText, outlinedBorder, textButton;
    QRgb segmentOnFill, segmentOnText, segmentOffFill, segmentOffText;
    QRgb scrollTrack, scrollBorder;
    QRgb tileFill, tileText, pillFill, pillText, pillBorder;
    QRgb errorText, snack;
};

Tokens tokens(bool dark) {
    if (dark) {
        return {true,       0xFF070B1F, 0xFF111832, 0xFF283251, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFA9B0C7, 0xFFC3CADC,
                0xFF111832, 0xFFFFFFFF, 0xFFE5E7EB, 0xFF38415F, 0xFF202844, 0xFF6F7892, 0xFF111832, 0xFFD6D8FF,
                0xFF5B5FEF, 0xFFC7C9FF, 0xFF211E3D, 0xFFFFFFFF, 0xFF111832, 0xFFC3CADC, 0xFF111832, 0xFF283251,
                0x336C63FF, 0xFFC7C9FF, 0xFF1D2542, 0xFFE4E7EC, 0xFF2A3351, 0xFFF87171, 0xFF202844};
    }
    return {false,      0xFFF4F6FA, 0xFFFFFFFF, 0xFFE1E5EE, 0xFF111827, 0xFF000000, 0xFF475467, 0xFF344054,
            0xFFFFFFFF, 0xFF111827, 0xFF475569, 0xFFD0D5DD, 0xFFF2F4F7, 0xFFD0D5DD, 0xFFFFFFFF, 0xFF4F46E5,
            0xFF98A2B3, 0xFF4F46E5, 0xFFEDEBFF, 0xFF4F46E5, 0xFFFFFFFF, 0xFF344054, 0xFFE4E7EC, 0xFFD0D5DD,
            0xFFF0EEFF, 0xFF4F46E5, 0xFFF2F4F7, 0xFF344054, 0xFFE4E7EC, 0xFFB42318, 0xFF111827};
}

// Writes rules whose every selector is scoped to the subtrees marked with one look: below a marked
// widget, and on the marked widget itself (a light dialog over the dark app is marked itself; its
// rules must weigh as much as the dark ones that reach it through its parent, and come later).
class SheetWriter {
public:
    SheetWriter(QString scope, QString mark) : m_scope(std::move(scope)), m_mark(std::move(mark)) { }
    void rule(const QString &selectors, const QString &body) {
        QStringList scoped;
        for (const QString &selector : selectors.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString plain = selector.trimmed();
            scoped << m_scope + plain;
            // The mark on the first compound, before its pseudo-states: "QDialog QLabel" also as
            // "QDialog[mark] QLabel".
            qsizetype end = plain.indexOf(QLatin1Char(' '));
            if (end < 0) {
                end = plain.size();
            }
            qsizetype at = end;
            int depth = 0;
            for (qsizetype i = 0; i < end; ++i) {
                const QChar c = plain.at(i);
                if (c == QLatin1Char('[')) {
                    ++depth;
                } else if (c == QLatin1Char(']')) {
                    --depth;
                } else if (c == QLatin1Char(':') && depth == 0) {
                    at = i;
                    break;
                }
            }
            if (end < plain.size()) {
                scoped << plain.left(at) + m_mark + plain.mid(at);
            }
        }
        m_text += scoped.join(QStringLiteral(", ")) + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    }
    QString text() const { return m_text; }

private:
    QString m_scope;
    QString m_mark;
    QString m_text;
};

// The team sheet's own light look: the light colours on a pale grey page, with black text and white
// inputs outlined in black.
Tokens teamSheetTokens() {
    Tokens t = tokens(false);
    t.page = 0xFFF3F4F6;
    t.title = 0xFF000000;
    t.body = 0xFF000000;
    t.caption = 0xFF000000;
    t.inputBorder = 0xFF000000;
    return t;
}

QString lookSheet(const Tokens &t, const char *look) {
    const QString mark = QStringLiteral("[%1=\"%2\"]").arg(kThemeProperty, QLatin1String(look));
    SheetWriter w(QStringLiteral("*") + mark + QStringLiteral(" "), mark);
    const QString accent = css(PellorinTheme::accent);
    const QString danger = css(PellorinTheme::danger);
    auto a = [](QRgb c) { return css(c); };

    // Text.
    w.rule("QToolTip", "background: #111827; color: white; border: none; border-radius: 8px; padding: 6px 10px; "
                       "font-size: 12px; font-weight: 600;");
    w.rule("QLabel[textRole=\"title\"]", QStringLiteral("color: %1; font-weight: 800;").arg(a(t.title)));
    w.rule("QLabel[textRole=\"muted\"]", QStringLiteral("color: %1;").arg(a(t.muted)));
    w.rule("QLabel[textRole=\"caption\"]",
           QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(a(t.caption)));
    w.rule("QLabel[textRole=\"section\"]",
           QStringLiteral("color: %1; font-size: 12px; font-weight: 700; letter-spacing: 1px;").arg(a(t.muted)));
    w.rule("QLabel[textRole=\"note\"]", QStringLiteral("color: %1; font-size: 12px;").arg(a(t.muted)));
    w.rule("QLabel[textRole=\"error\"]", QStringLiteral("color: %1; font-size: 12px;").arg(a(t.errorText)));
    w.rule("QLabel[textRole=\"loadingTitle\"]",
           QStringLiteral("color: %1; font-size: 16px; font-weight: 900;").arg(a(t.title)));
    w.rule("QLabel[textRole=\"portalTitle\"]", QStringLiteral("color: %1;").arg(a(t.title)));
    // A card's large title and its subtitle in the look's title colours (the sign-in card's light
    // body gives them its own below).
    w.rule("QLabel[textRole=\"cardTitle\"]",
           QStringLiteral("color: %1; font-size: 26px; font-weight: 900;").arg(a(t.title)));
    w.rule("QLabel[textRole=\"cardSubtitle\"]",
           QStringLiteral("color: %1; font-size: 15px; font-weight: 800;").arg(a(t.body)));
    w.rule("QDialog QLabel[textRole=\"cardTitle\"]", QStringLiteral("color: %1;").arg(a(t.dialogTitle)));
    // The brand panels are drawn dark whatever the look.
    w.rule("QLabel[textRole=\"brandHeadline\"]", "color: white; font-size: 40px; font-weight: 900;");
    w.rule("QLabel[textRole=\"brandTitle\"]", "color: white; font-weight: 900;");
    w.rule("QLabel[textRole=\"brandLead\"]", "color: #C9CFDD; font-size: 16px;");
    w.rule("QLabel[textRole=\"brandMuted\"]", "color: #98A2B3; font-weight: 700;");
    w.rule("QLabel[textRole=\"brandValue\"]", "color: white; font-size: 26px; font-weight: 900;");
    w.rule("QLabel[textRole=\"sidebarCaption\"]", "color: #98A2B3; font-size: 11px; font-weight: 800;");
    // Texts that size themselves (the touch density's larger type) take only their colour here.
    w.rule("QLabel[textRole=\"primary\"]", QStringLiteral("color: %1;").arg(a(t.title)));
    w.rule("QLabel[textRole=\"secondary\"]", QStringLiteral("color: %1;").arg(a(t.caption)));
    // The touch density (see density.h): pills get more room around their text (the kit's buttons
    // take the touch target's height themselves).
    const QString touchPill = QStringLiteral("padding: %1px %2px;").arg(space::tight).arg(space::items);
    for (const char *tone : {"neutral", "accent", "success", "warning", "live", "brand"}) {
        w.rule(QStringLiteral("QWidget[density=\"touch\"] QLabel[pill=\"%1\"]").arg(QLatin1String(tone)), touchPill);
    }
    // The touch density's full-width actions: the label type of each size (see density.h).
    for (const TouchActionType &type : touchActionTypes) {
        w.rule(QStringLiteral("QPushButton[touchAction=\"%1\"]").arg(QLatin1String(type.name)),
               QStringLiteral("font-size: %1pt; font-weight: %2;")
                   .arg(type.size.labelPoints)
                   .arg(type.size.heavy ? 900 : 600));
    }

    // Pills and the inline messages of forms.
    const QString pill = QStringLiteral("border-radius: 10px; padding: 2px 9px; font-size: 12px; font-weight: 700;");
    w.rule("QLabel[pill=\"neutral\"]", QStringLiteral("background: %1; color: %2; border: 1px solid %3; %4")
                                           .arg(a(t.pillFill), a(t.pillText), a(t.pillBorder), pill));
    w.rule("QLabel[pill=\"accent\"]", QStringLiteral("background: %1; color: %2; border: 1px solid %3; %4")
                                          .arg(a(t.tileFill), a(t.tileText), accent, pill));
    // Edged in its green as the danger pill is in its red: a sheet without a border draws the fill
    // square, whatever the radius.
    w.rule("QLabel[pill=\"success\"]",
           QStringLiteral("background: #ECFDF3; color: #067647; border: 1px solid #22C55E; %1").arg(pill));
    w.rule("QLabel[pill=\"danger\"]",
           QStringLiteral("background: #FEE2E2; color: #991B1B; border: 1px solid #EF4444; %1").arg(pill));
    // A caution in amber (a warm lead), in the colours of the warning notice.
    w.rule("QLabel[pill=\"warning\"]",
           QStringLiteral("background: #FFFAEB; color: #93370D; border: 1px solid #F79009; %1").arg(pill));
    w.rule("QLabel[pill=\"live\"]", QStringLiteral("background: #22C55E; color: #052E16; border: none; %1").arg(pill));
    w.rule("QLabel[pill=\"brand\"]", QStringLiteral("background: #1D2542; color: white; border: none; %1").arg(pill));
    w.rule("QLabel[notice=\"snack\"]",
           QStringLiteral("background: %1; color: white; font-weight: 700; border-radius: 12px; "
                          "padding: 14px 18px;")
               .arg(a(t.snack)));
    w.rule("QPushButton[variant=\"snackAction\"]",
           QStringLiteral("background: transparent; border: none; color: %1; font-weight: 800; padding: 6px 10px;")
               .arg(accent));
    w.rule("QLabel[pill=\"count\"]", "background: #E53935; color: white; border: 2px solid white; border-radius: 12px; "
                                     "font-size: 11px; font-weight: 900; padding: 0px 4px;");
    w.rule("QLabel[notice=\"error\"]",
           "background: #FFF1F2; border: 1px solid #EF4444; border-radius: 8px; padding: 14px; "
           "color: #991B1B; font-weight: 800;");
    w.rule("QLabel[notice=\"warning\"]",
           "background: #FFFAEB; border: 1px solid #F79009; border-radius: 8px; padding: 14px; "
           "color: #93370D; font-weight: 700;");
    w.rule("QLabel[notice=\"success\"]",
           "background: #ECFDF3; border: 1px solid #22C55E; border-radius: 8px; padding: 14px; "
           "color: #166534; font-weight: 800;");

    // Surfaces.
    w.rule("QWidget[surface=\"authScaffold\"], QWidget[surface=\"startup\"]", QStringLiteral("background: #070B1F;"));
    w.rule("QWidget[surface=\"authCard\"]",
           "background: #070B1F; border: 1px solid rgba(255, 255, 255, 46); border-radius: 14px;");
    w.rule("QWidget[surface=\"authCardBody\"]", "background: white; border: none; border-bottom-left-radius: 13px; "
                                                "border-bottom-right-radius: 13px;");
    w.rule("QWidget[surface=\"brandPanel\"]",
           "background: #111832; border: 1px solid rgba(255, 255, 255, 46); border-radius: 14px;");
    w.rule("QWidget[surface=\"statementPanel\"]",
           "background: #111832; border: 1px solid #2A3351; border-radius: 8px;");
    w.rule("QWidget[surface=\"brandPreview\"]", "background: #0D1430; border: 1px solid #2A3351; border-radius: 12px;");
    w.rule("QWidget[surface=\"brandTile\"]", "background: #0B1128; border: 1px solid #2A3351; border-radius: 10px;");
    w.rule("QWidget[surface=\"infoNotice\"]", "background: #EAF5FF; border: 1px solid #8CCFFF; border-radius: 18px;");
    w.rule("QWidget[surface=\"infoNotice\"] QLabel", "color: #101828; background: transparent; border: none;");
    w.rule("QWidget[surface=\"sidebar\"]", "background: #0A102A;");
    w.rule("QWidget[surface=\"sidebar\"] QLabel", "color: white; background: transparent;");
    // A panel drawn light whatever the look (the records register's panels): its texts in the light
    // look's ink, even those placed and styled before the panel took its look.
    w.rule("QWidget[surface=\"lightPanel\"] QLabel", "color: #111827;");
    w.rule("QWidget[surface=\"lightPanel\"] QLabel[textRole=\"muted\"], "
           "QWidget[surface=\"lightPanel\"] QLabel[textRole=\"note\"], "
           "QWidget[surface=\"lightPanel\"] QLabel[textRole=\"caption\"]",
           "color: #475467;");
    w.rule("QWidget[surface=\"lightPanel\"] QLabel[pill=\"brand\"], QWidget[surface=\"lightPanel\"] "
           "QLabel[pill=\"count\"], QWidget[surface=\"lightPanel\"] QLabel[notice=\"snack\"]",
           "color: white;");
    w.rule("QWidget[surface=\"lightPanel\"] QLabel[pill=\"live\"]", "color: #052E16;");
    // A register's dark heading band inside a light panel: its headings white, over the panel's ink.
    w.rule("QWidget[surface=\"gridHeader\"]", "background: #0A102A;");
    w.rule("QWidget[surface=\"gridHeader\"] QLabel, "
           "QWidget[surface=\"lightPanel\"] QWidget[surface=\"gridHeader\"] QLabel",
           "color: white; background: transparent;");
    // A figure tile on a light panel (a register's omit, add and net): a pale face under the panel's ink.
    w.rule("QWidget[surface=\"lightTile\"]", "background: #F2F4F7; border: 1px solid #D0D5DD; border-radius: 12px;");
    w.rule("QWidget[surface=\"projectCard\"]", "background: #111832; border: 1px solid #283251; border-radius: 12px;");
    // A drawing's picture button in the register: a soft slate frame while the picture is loading or
    // when the drawing has none.
    w.rule("QToolButton[surface=\"drawingImage\"]", "border: none; border-radius: 10px; background: #E2E8F0;");
    // The procurement schedule: white work rows (a placed order tinted green, its trade cell edged in
    // teal), the overview figures (an alert figure in rose).
    w.rule("QWidget[surface=\"procurementRow\"]", "background: #FFFFFF; border-bottom: 1px solid #E2E8F0;");
    w.rule("QWidget[surface=\"procurementRow\"][placed=\"true\"]", "background: #F1FAF6;");
    w.rule("QWidget[surface=\"procurementTrade\"]",
           "background: #FFFFFF; border-left: 3px solid #E2E8F0; border-bottom: 1px solid #E2E8F0;");
    w.rule("QWidget[surface=\"procurementTrade\"][placed=\"true\"]",
           "background: #F1FAF6; border-left: 3px solid #14B8A6;");
    w.rule("QWidget[surface=\"procurementRow\"] QLabel, QWidget[surface=\"procurementTrade\"] QLabel",
           "color: #101828; background: transparent; border: none;");
    w.rule("QWidget[surface=\"procurementHeader\"]", "background: #F8FAFC; border-bottom: 1px solid #E2E8F0;");
    w.rule("QWidget[surface=\"procurementHeader\"] QLabel",
           "color: #475467; background: transparent; border: none; font-size: 11px; font-weight: 800;");
    // The labour model's tracking tables: a dark header band of small white capitals, body rows under a
    // thin rule.
    w.rule("QWidget[surface=\"labourTrackingHeader\"]", "background: #172033; border-radius: 6px;");
    w.rule("QWidget[surface=\"labourTrackingHeader\"] QLabel", "color: #FFFFFF; background: transparent;");
    w.rule("QWidget[surface=\"labourTrackingRow\"]", "background: #FFFFFF; border-top: 1px solid #E2E8F0;");
    w.rule("QWidget[surface=\"labourTrackingRow\"] QLabel", "color: #101828; background: transparent; border: none;");
    w.rule("QWidget[surface=\"procurementMetric\"]",
           "background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 10px;");
    w.rule("QWidget[surface=\"procurementMetric\"][alert=\"true\"]", "background: #FFF1F2; border: 1px solid #FECDD3;");
    w.rule("QWidget[surface=\"procurementMetric\"] QLabel",
           "color: #475467; background: transparent; border: none; font-size: 11px; font-weight: 800;");
    w.rule("QWidget[surface=\"procurementMetric\"] QLabel[textRole=\"metricValue\"]",
           "color: #101828; font-size: 22pt; font-weight: 900;");
    w.rule("QWidget[surface=\"procurementMetric\"][wide=\"true\"] QLabel[textRole=\"metricValue\"]",
           "font-size: 15pt;");
    w.rule("QWidget[surface=\"procurementMetric\"][alert=\"true\"] QLabel[textRole=\"metricValue\"]",
           "color: #BE123C;");
    w.rule("QWidget[surface=\"divider\"]", QStringLiteral("background: %1; border: none;").arg(a(t.divider)));
    // A line frame (a rule between rows) is drawn in its foreground, which is the text's colour unless
    // told otherwise: a rule is the divider, never as loud as the text it separates.
    w.rule("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"], QFrame[frameShape=\"HLine\"], "
           "QFrame[frameShape=\"VLine\"]",
           QStringLiteral("color: %1;").arg(a(t.divider)));
    w.rule("QAbstractScrollArea[surface=\"clear\"], QAbstractScrollArea[surface=\"clear\"] > QWidget, "
           "QAbstractScrollArea[surface=\"clear\"] > QWidget > QWidget",
           "background: transparent; border: none;");

    // Dialogs and menus.
    w.rule("QDialog, QMessageBox", QStringLiteral("background: %1;").arg(a(t.dialog)));
    w.rule("QDialog QLabel, QMessageBox QLabel", QStringLiteral("color: %1; font-size: 14px;").arg(a(t.dialogText)));
    w.rule("QDialog QLabel[textRole=\"caption\"]",
           QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(a(t.caption)));
    w.rule("QDialog QLabel[textRole=\"note\"]", QStringLiteral("color: %1; font-size: 12px;").arg(a(t.muted)));
    w.rule("QDialog QLabel[textRole=\"title\"]", QStringLiteral("color: %1; font-weight: 800;").arg(a(t.dialogTitle)));
    // A dialog's own title at the top of its frame.
    w.rule("QLabel[textRole=\"dialogTitle\"]",
           QStringLiteral("color: %1; font-size: 22px; font-weight: 900;").arg(a(t.dialogTitle)));
    w.rule("QDialog QCheckBox, QDialog QRadioButton", QStringLiteral("color: %1;").arg(a(t.dialogText)));
    w.rule("QMenu",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 6px;")
               .arg(a(t.panel), a(t.body), a(t.divider)));
    w.rule("QMenu::item", "padding: 8px 14px; border-radius: 8px;");
    w.rule("QMenu::item:selected", QStringLiteral("background: %1;").arg(a(t.segmentOnFill)));

    // Text inputs: white in both looks, dark text; their height comes from the font and the padding.
    // Text boxes take their ink from the palette (black, placeholders #667085): a sheet that gives a
    // box its colour also paints its placeholder in that colour at half strength, black on white at
    // 4.00:1, too faint to read.
    w.rule("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox",
           QStringLiteral("background: white; border: 1px solid %1; border-radius: 12px; padding: 12px 14px; "
                          "selection-background-color: %2; selection-color: white;")
               .arg(a(t.inputBorder), accent));
    w.rule("QAbstractSpinBox, QComboBox", "color: black;");
    w.rule("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus",
           QStringLiteral("border: 2px solid %1; padding: 11px 13px;").arg(accent));
    w.rule("QLineEdit:disabled, QComboBox:disabled, QTextEdit:disabled, QPlainTextEdit:disabled",
           "background: #F2F4F7; color: #667085;");
    // A text box that is being filled by dictation.
    w.rule("QPlainTextEdit[listening=\"true\"]",
           QStringLiteral("border: 2px solid %1; padding: 11px 13px;").arg(accent));
    // One flat arrow inside the rounded field, never a bevelled button beside it.
    w.rule("QComboBox", "padding-right: 36px;");
    // The dense fields of a register's grid, where a dozen share one row.
    // Their text sits 6 in from the border; a grid drop-down's arrow has its own room (the drop-down
    // below, which its size counts already), so its padding does not hold a second arrow's width.
    w.rule("QLineEdit[density=\"grid\"]", "padding: 8px 6px;");
    w.rule("QLineEdit[density=\"grid\"]:focus", "padding: 7px 5px;");
    w.rule("QComboBox[density=\"grid\"]", "padding: 8px 6px 8px 8px;");
    w.rule("QComboBox[density=\"grid\"]:focus", "padding: 7px 5px 7px 7px;");
    w.rule("QComboBox[density=\"grid\"]::drop-down", "width: 22px;");
    w.rule("QToolButton[variant=\"icon\"][density=\"grid\"]", "padding: 4px;");
    w.rule("QComboBox:focus", "padding-right: 35px;");
    w.rule("QComboBox::drop-down", "subcontrol-origin: padding; subcontrol-position: center right; width: 30px; "
                                   "border: none; background: transparent;");
    w.rule("QComboBox::down-arrow", "image: url(:/pellorin/theme/chevron-down.png); width: 12px; height: 12px;");
    w.rule("QComboBox::down-arrow:disabled", "image: url(:/pellorin/theme/chevron-down-disabled.png);");
    w.rule("QComboBox QAbstractItemView", QStringLiteral("background: white; color: black; border: 1px solid %1; "
                                                         "selection-background-color: #EDEBFF; selection-color: black; "
                                                         "outline: none; padding: 4px;")
                                              .arg(a(t.inputBorder)));
    w.rule("QComboBox QAbstractItemView::item", "min-height: 2em; padding: 0px 10px;");
    w.rule("QComboBox QAbstractItemView::item:disabled", "color: #98A2B3;");
    w.rule("QCheckBox, QRadioButton", QStringLiteral("color: %1; spacing: 10px;").arg(a(t.body)));
    // Calendars, in both looks and wherever they stand: a navy bar with white month and year and
    // light arrows (PellorinStyle draws them), a white grid with dark numbers and a tinted weekday
    // header; days outside the month muted but readable, the chosen day in the accent.
    w.rule("QCalendarWidget QWidget#qt_calendar_navigationbar", "background: #111832; border: none;");
    w.rule("QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton",
           "color: white; background: transparent; border: none; border-radius: 8px; padding: 4px 8px; "
           "font-weight: 800;");
    w.rule("QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton:hover", "background: #1D2542;");
    w.rule("QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton::menu-indicator", "image: none; width: 0px;");
    w.rule("QCalendarWidget QSpinBox",
           "background: white; color: #101828; border: 1px solid #D0D5DD; border-radius: 8px; padding: 2px 6px;");
    w.rule("QCalendarWidget QAbstractItemView",
           QStringLiteral("background: white; color: #101828; alternate-background-color: #EDEBFF; border: none; "
                          "selection-background-color: %1; selection-color: white; outline: none;")
               .arg(css(kSelectionFill)));
    w.rule("QCalendarWidget QAbstractItemView:disabled", "color: #667085;");
    w.rule("QCheckBox[variant=\"tile\"]",
           QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 10px;").arg(a(t.inputBorder)));
    w.rule("QCheckBox[variant=\"tile\"]:checked",
           QStringLiteral("border: 1px solid %1; background: %2; font-weight: 700;").arg(accent, a(t.segmentOnFill)));

    // Buttons: the primary action filled in the accent, secondary ones outlined or as text, the
    // destructive one red. Heights follow the font through the padding.
    // The filled face is the accent deepened so its white text reads at 4.8:1 (the accent itself
    // gives 4.3:1).
    w.rule("QPushButton", QStringLiteral("background: %1; color: white; border: 1px solid %1; border-radius: 12px; "
                                         "padding: 12px 18px; font-size: 14px; font-weight: 800;")
                              .arg(css(kActionFill)));
    w.rule("QPushButton:disabled",
           QStringLiteral("background: %1; border-color: %1; color: %2;").arg(a(t.disabledFill), a(t.disabledText)));
    w.rule("QPushButton:focus", QStringLiteral("border: 1px solid %1;").arg(t.dark ? "white" : "#312E81"));
    w.rule("QPushButton[variant=\"elevated\"]", "padding: 16px 18px; font-size: 16px;");
    w.rule("QPushButton[variant=\"outlined\"]",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 21px;")
               .arg(a(t.outlinedFill), a(t.outlinedText), a(t.outlinedBorder)));
    w.rule("QPushButton[variant=\"outlined\"]:focus", QStringLiteral("border: 2px solid %1;").arg(accent));
    // A tool button that opens a menu beside the outlined buttons (the master programme's "Columns")
    // wears their face, type and height, with room at the right for its chevron.
    w.rule("QToolButton[variant=\"outlined\"]",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 21px; "
                          "padding: 12px 36px 12px 18px; font-size: 14px; font-weight: 800;")
               .arg(a(t.outlinedFill), a(t.outlinedText), a(t.outlinedBorder)));
    w.rule("QToolButton[variant=\"outlined\"]:focus", QStringLiteral("border: 2px solid %1;").arg(accent));
    w.rule("QToolButton[variant=\"outlined\"]::menu-indicator", "right: 14px;");
    w.rule("QPushButton[variant=\"outlined\"]:disabled", QStringLiteral("background: %1; color: %2; border-color: %3;")
                                                             .arg(a(t.outlinedFill), a(t.disabledText), a(t.divider)));
    w.rule("QPushButton[variant=\"text\"]",
           QStringLiteral("background: transparent; color: %1; border: 1px solid transparent; "
                          "padding: 6px 8px;")
               .arg(a(t.textButton)));
    w.rule("QPushButton[variant=\"text\"]:hover", "text-decoration: underline;");
    w.rule("QPushButton[variant=\"text\"]:focus",
           QStringLiteral("border: 1px solid %1; border-radius: 8px;").arg(accent));
    w.rule("QPushButton[variant=\"text\"]:disabled",
           QStringLiteral("background: transparent; color: %1;").arg(a(t.disabledText)));
    w.rule("QPushButton[variant=\"danger\"]",
           QStringLiteral("background: %1; border-color: %1; color: white;").arg(danger));
    w.rule("QPushButton[variant=\"danger\"]:disabled",
           QStringLiteral("background: %1; border-color: %1; color: %2;").arg(a(t.disabledFill), a(t.disabledText)));
    w.rule("QPushButton[variant=\"segment\"], QToolButton[variant=\"segment\"]",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 10px; padding: 10px 12px; font-weight: 700;")
               .arg(a(t.segmentOffFill), a(t.segmentOffText), a(t.inputBorder)));
    w.rule("QPushButton[variant=\"segment\"]:checked, QToolButton[variant=\"segment\"]:checked",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3;")
               .arg(a(t.segmentOnFill), a(t.segmentOnText), accent));
    w.rule("QPushButton[variant=\"pill\"]",
           QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 18px; "
                          "padding: 8px 14px;")
               .arg(t.dark ? "#111832" : "white", t.dark ? "#D6D8FF" : "#111827", t.dark ? "#5B5FEF" : "#D0D5DD"));
    w.rule("QPushButton[variant=\"navigation\"]",
           "background: transparent; color: white; border: none; text-align: left; "
           "border-radius: 10px; padding: 10px 14px; font-weight: 700;");
    w.rule("QPushButton[variant=\"navigation\"]:hover", "background: #1A2442;");
    w.rule("QPushButton[variant=\"navigation\"][active=\"true\"]",
           QStringLiteral("background: %1;").arg(css(kActionFill)));
    w.rule("QToolButton[variant=\"icon\"]",
           QStringLiteral("background: transparent; border: 1px solid %1; border-radius: 12px; "
                          "padding: 8px; color: %2;")
               .arg(a(t.divider), a(t.title)));
    w.rule("QToolButton[variant=\"icon\"]:hover", QStringLiteral("border-color: %1;").arg(accent));
    // The dashboard's compact action buttons.
    w.rule("QPushButton[compact=\"true\"], QToolButton[compact=\"true\"]", "padding: 8px 12px; font-size: 12px;");
    w.rule("QPushButton[compact=\"true\"][density=\"grid\"]", "padding: 8px 8px;");
    w.rule("QPushButton[compact=\"true\"][variant=\"filled\"]",
           QStringLiteral("background: %1; border-color: %1;").arg(css(kActionFill)));
    // A filled button whose action is under way ("Opening...") cannot be pressed again, but it is
    // not greyed out: it keeps its face and its white text, which read on it.
    w.rule("QPushButton[variant=\"filled\"][busy=\"true\"]:disabled",
           QStringLiteral("background: %1; border-color: %1; color: white;").arg(css(kActionFill)));
    // A frameless button: a logo, or a row that opens and closes (a group's header) whose texts keep
    // the colours of the surface they sit on.
    w.rule("QToolButton[variant=\"plain\"], QPushButton[variant=\"plain\"]",
           "background: transparent; border: none; padding: 0px;");

    // A button that is a form's field (the kit's date box): the panel's face inside an input's
    // border, its texts on labels of their own.
    w.rule("QPushButton[variant=\"field\"]",
           QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px; padding: 0px;")
               .arg(a(t.panel), a(t.inputBorder))
               .arg(radius::card));
    w.rule("QPushButton[variant=\"field\"]:focus", QStringLiteral("border: 2px solid %1;").arg(accent));

    // Menu buttons (a push or tool button that opens a menu): one flat chevron inside the rounded
    // border, in room the right padding keeps for it, never the platform's arrow over the border.
    // An icon button that opens a menu (the settings cog) shows no arrow: its symbol says enough.
    w.rule("QPushButton::menu-indicator, QToolButton::menu-indicator",
           "image: url(:/pellorin/theme/chevron-down.png); subcontrol-origin: padding; "
           "subcontrol-position: center right; width: 12px; height: 12px;");
    w.rule("QPushButton::menu-indicator:disabled, QToolButton::menu-indicator:disabled",
           "image: url(:/pellorin/theme/chevron-down-disabled.png);");
    w.rule("QPushButton[menuButton=\"true\"]", "padding-right: 36px;");
    w.rule("QPushButton[menuButton=\"true\"]::menu-indicator", "right: 14px;");
    w.rule("QToolButton[variant=\"icon\"]::menu-indicator", "image: none; width: 0px;");

    // Scroll bars: always visible, 12 thick, radius 8.
    w.rule("QScrollBar:vertical",
           QStringLiteral("width: 12px; background: %1; border: 1px solid %2; border-radius: 6px; margin: 0px;")
               .arg(a(t.scrollTrack), a(t.scrollBorder)));
    w.rule("QScrollBar:horizontal",
           QStringLiteral("height: 12px; background: %1; border: 1px solid %2; border-radius: 6px; margin: 0px;")
               .arg(a(t.scrollTrack), a(t.scrollBorder)));
    w.rule("QScrollBar::handle",
           "background: #98A2B3; border-radius: 4px; min-height: 24px; min-width: 24px; margin: 1px;");
    w.rule("QScrollBar::handle:hover, QScrollBar::handle:pressed", QStringLiteral("background: %1;").arg(accent));
    w.rule("QScrollBar::add-line, QScrollBar::sub-line", "width: 0px; height: 0px; border: none; background: none;");
    w.rule("QScrollBar::add-page, QScrollBar::sub-page", "background: none;");

    // Progress.
    w.rule("QProgressBar", "background: #E2E8F0; border: none; border-radius: 2px; text-align: center;");
    w.rule("QProgressBar::chunk", QStringLiteral("background: %1; border-radius: 2px;").arg(accent));
    w.rule("QProgressBar[tone]", "background: #1D2542; border-radius: 4px;");
    w.rule("QProgressBar[tone]::chunk", "border-radius: 4px;");
    w.rule("QProgressBar[tone=\"success\"]::chunk", "background: #22C55E;");
    w.rule("QProgressBar[tone=\"danger\"]::chunk", "background: #EF4444;");

    // The sign-in card's own light look.
    w.rule("QWidget[surface=\"authCardBody\"] QLabel", "color: #344054;");
    w.rule("QWidget[surface=\"authCardBody\"] QLabel[textRole=\"cardTitle\"]",
           "color: #101828; font-size: 26px; font-weight: 900;");
    w.rule("QWidget[surface=\"authCardBody\"] QLabel[textRole=\"cardSubtitle\"]",
           "color: black; font-size: 15px; font-weight: 800;");
    // The fields keep the palette's ink, as every text box does (see the text inputs above).
    w.rule("QWidget[surface=\"authCardBody\"] QLineEdit",
           "background: #F8FAFC; border: 1px solid #D0D5DD; padding: 14px 14px;");
    w.rule("QWidget[surface=\"authCardBody\"] QLineEdit:focus",
           QStringLiteral("border: 2px solid %1; padding: 13px 13px;").arg(accent));
    w.rule("QWidget[surface=\"authCardBody\"] QPushButton[variant=\"text\"]", "color: #4F46E5;");
    w.rule("QWidget[surface=\"authCardBody\"] QPushButton[variant=\"outlined\"]",
           "background: transparent; color: #4F46E5; border: 1px solid #4F46E5; border-radius: 12px;");
    return w.text();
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

    // One flat chevron for every arrow the style draws, never the platform's bevelled one; one check
    // box everywhere (forms, tiles, list rows).
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        if (option && (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck)) {
            drawCheckBox(*option, painter);
            return;
        }
        if (element != PE_IndicatorArrowDown || !option) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        drawChevron(option->rect, option->state & State_Enabled, painter);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
            return 18;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The calendars' month arrows: light chevrons on their navy bar, not the platform's green ones.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
        if (icon == SP_ArrowLeft || icon == SP_ArrowRight) {
            return sideChevron(icon == SP_ArrowLeft);
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }

private:
    static QIcon sideChevron(bool left) {
        QIcon icon;
        for (const int scale : {1, 2}) {
            QPixmap pixmap(16 * scale, 16 * scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            painter.setPen(QPen(QColor(0xFFD6D8FF), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath chevron;
            const qreal tip = left ? 5.5 : 10.5;
            const qreal back = left ? 10.5 : 5.5;
            chevron.moveTo(back, 3.5);
            chevron.lineTo(tip, 8);
            chevron.lineTo(back, 12.5);
            painter.drawPath(chevron);
            painter.end();
            pixmap.setDevicePixelRatio(scale);
            icon.addPixmap(pixmap);
        }
        return icon;
    }

    // A white box with a clear slate edge; ticked, filled in the accent with a white tick; partly
    // ticked, a white bar. Disabled, all of it greyed.
    static void drawCheckBox(const QStyleOption &option, QPainter *painter) {
        const bool enabled = option.state & State_Enabled;
        const bool on = option.state & State_On;
        const bool partly = option.state & State_NoChange;
        const qreal side = qMin(option.rect.width(), option.rect.height()) - 2;
        const QRectF box(QRectF(option.rect).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        const QColor accent = QColor::fromRgba(enabled ? PellorinTheme::accent : 0xFF98A2B3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (on || partly) {
            painter->setPen(QPen(accent, 1.5));
            painter->setBrush(accent);
        } else {
            painter->setPen(QPen(QColor(enabled ? 0xFF667085 : 0xFFD0D5DD), 1.5));
            painter->setBrush(QColor(enabled ? 0xFFFFFFFF : 0xFFF2F4F7));
        }
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        painter->setPen(QPen(Qt::white, qMax(2.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
            tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        } else if (partly) {
            painter->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                              QPointF(box.right() - side * 0.28, box.center().y()));
        }
        painter->restore();
    }

    static void drawChevron(const QRect &area, bool enabled, QPainter *painter) {
        const QPointF centre = QRectF(area).center();
        const qreal half = qMin(5.0, qMin(area.width(), area.height()) * 0.4);
        QPainterPath chevron;
        chevron.moveTo(centre.x() - half, centre.y() - half / 2);
        chevron.lineTo(centre.x(), centre.y() + half / 2);
        chevron.lineTo(centre.x() + half, centre.y() - half / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(enabled ? QColor(0xFF475467) : QColor(0xFF98A2B3), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
        painter->restore();
    }
};

class TooltipDuration : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && !widget->toolTip().isEmpty()) {
                auto *help = static_cast<QHelpEvent *>(event);
                // Tips stay 8 s unless the widget asks for its own time.
                const int shown = widget->toolTipDuration() >= 0 ? widget->toolTipDuration() : 8000;
                // A widget may ask for a longer wait than the app's 350 ms (the portal's back button
                // and logo wait 550 ms); the tip then shows only if the pointer is still there.
                const int extra = widget->property(kTooltipDelayProperty).toInt() - 350;
                if (extra > 0) {
                    QPointer<QWidget> target(widget);
                    const QPoint at = help->globalPos();
                    QTimer::singleShot(extra, widget, [target, at, shown] {
                        if (target && target->underMouse()) {
                            QToolTip::showText(at, target->toolTip(), target, {}, shown);
                        }
                    });
                    return true;
                }
                QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, shown);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

bool insideFileDialog(const QWidget *widget) {
    for (auto *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QFileDialog *>(w)) {
            return true;
        }
    }
    return false;
}

// Restyles a widget and everything inside it that has been styled already.
void repolishTree(QWidget *widget) {
    QList<QWidget *> tree{widget};
    tree += widget->findChildren<QWidget *>();
    for (QWidget *w : std::as_const(tree)) {
        if (w->testAttribute(Qt::WA_WState_Polished)) {
            w->style()->unpolish(w);
            w->style()->polish(w);
            // Polishing again gives the new colours and font, but a frame (a label, a pill) takes the
            // sheet's padding and border as its margins only on a style change, and a button forgets
            // its measured size only then: without it the widget keeps its unstyled size.
            QEvent restyled(QEvent::StyleChange);
            QCoreApplication::sendEvent(w, &restyled);
            w->updateGeometry();
            w->update();
        }
    }
}

// Every calendar reads the same: weekend days in the grid's own dark text (not the platform's red,
// too faint on white), the weekday header bold on its tint (the sheet gives both colours).
void styleCalendar(QCalendarWidget *calendar) {
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        calendar->setWeekdayTextFormat(day, QTextCharFormat());
    }
    QTextCharFormat header;
    header.setFontWeight(QFont::Bold);
    calendar->setHeaderTextFormat(header);
}

// A field given its text by the app (a stored line, a row read back) shows that text from its start,
// as a label would: Qt leaves the cursor at the end, so a text longer than the field showed only its
// tail ("…ervices allowance" for "Drainage & below-ground services allowance"). While the user types
// in the field, the cursor stays where they put it.
void showTextStart(QLineEdit *field) {
    field->setProperty("showsTextStart", true);
    // A text set by the app leaves the field unmodified; one typed (or inserted, as dictation does)
    // marks it modified and keeps its cursor where the typing left it.
    const auto toStart = [field] {
        if (!field->hasFocus() && !field->isModified()) {
            field->setCursorPosition(0);
        }
    };
    toStart();
    QObject::connect(field, &QLineEdit::textChanged, field, toStart);
}

// Gives every new window the app's look before it is first styled; file dialogs keep the plain look
// of the platform, so they stay unmarked and the sheet's rules never reach them.
class WindowLook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish) {
            if (auto *calendar = qobject_cast<QCalendarWidget *>(watched)) {
                styleCalendar(calendar);
            }
            // A push button that opens a menu keeps room for its chevron (the sheet cannot tell it
            // from a plain button by itself); styled again at once, so its first paint has it.
            if (auto *button = qobject_cast<QPushButton *>(watched);
                button && button->menu() && !button->property("menuButton").isValid()) {
                button->setProperty("menuButton", true);
                button->style()->unpolish(button);
                button->style()->polish(button);
            }
            if (auto *field = qobject_cast<QLineEdit *>(watched);
                field && !field->property("showsTextStart").isValid()) {
                showTextStart(field);
            }
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow() && !widget->parentWidget() &&
                !widget->property(kThemeProperty).isValid() && !insideFileDialog(widget)) {
                widget->setProperty(kThemeProperty, qApp->property(kThemeProperty));
                // What was placed in the window before it took its look was styled without it. A
                // child with a look of its own (a view that took the look while it was a window of
                // its own) was styled by it, and a look around it changes nothing there: each rule
                // of one look has its twin of equal weight in the other.
                for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (!child->property(kThemeProperty).isValid()) {
                        repolishTree(child);
                    }
                }
            }
        }
        // A widget styled before it was placed (a size asked of it, a child shown early) needs no
        // restyling here: with an application style sheet, Qt restyles every styled widget of a moved
        // subtree in its new place itself. Doing it again on each move cost a second full restyle of
        // the subtree per layout level a page is built up through.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PellorinTheme PellorinTheme::base(bool dark, QColor surface, QColor pageBackground) {
    const Tokens t = tokens(dark);
    PellorinTheme theme;
    theme.isDark = dark;
    theme.look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    theme.primary = QColor::fromRgba(accent);
    theme.surface = surface;
    theme.pageBackground = pageBackground;
    theme.onSurface = dark ? QColor(0xE6, 0xE1, 0xF9) : QColor(0x1C, 0x1B, 0x1F);
    theme.mutedText = QColor::fromRgba(t.muted);
    QPalette p;
    const QColor text = QColor::fromRgba(t.title);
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
    p.setColor(QPalette::Light, QColor::fromRgba(t.divider));
    p.setColor(QPalette::Mid, QColor::fromRgba(t.inputBorder));
    p.setColor(QPalette::Dark, dark ? QColor(0xFF070B1F) : QColor(0xFF98A2B3));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(0xFF6F7892) : QColor(0xFF98A2B3));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(t.disabledText));
    // Inputs are white in both looks: their muted text (days outside a calendar's month, disabled
    // entries) stays readable on white.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xFF667085));
    theme.palette = p;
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

const PellorinTheme &PellorinTheme::teamSheet() {
    static const PellorinTheme theme = [] {
        const Tokens t = teamSheetTokens();
        PellorinTheme look = base(false, QColor(Qt::white), QColor::fromRgba(t.page));
        look.look = QStringLiteral("teamSheet");
        // The violet seed the look's scheme grows from; its text and icons are black.
        look.primary = QColor(0xFF6C63FF);
        look.onSurface = Qt::black;
        look.palette.setColor(QPalette::WindowText, Qt::black);
        look.palette.setColor(QPalette::ButtonText, Qt::black);
        return look;
    }();
    return theme;
}

PellorinTheme::Tone PellorinTheme::tone(const QString &name) const {
    if (name == QLatin1String("accent")) {
        return isDark ? Tone{QColor::fromRgba(0x336C63FF), QColor(0xFFC7C9FF)}
                      : Tone{QColor(0xFFF0EEFF), QColor(0xFF6C63FF)};
    }
    if (name == QLatin1String("success")) {
        return isDark ? Tone{QColor::fromRgba(0x3322C55E), QColor(0xFF86EFAC)}
                      : Tone{QColor(0xFFECFDF3), QColor(0xFF067647)};
    }
    if (name == QLatin1String("danger")) {
        return isDark ? Tone{QColor::fromRgba(0x33EF4444), QColor(0xFFFCA5A5)}
                      : Tone{QColor(0xFFFEE4E2), QColor(0xFFB42318)};
    }
    if (name == QLatin1String("warning")) {
        return isDark ? Tone{QColor::fromRgba(0x33F59E0B), QColor(0xFFFCD34D)}
                      : Tone{QColor(0xFFFFFAEB), QColor(0xFFB54708)};
    }
    return isDark ? Tone{QColor(0xFF1D2542), QColor(0xFFC3CADC)} : Tone{QColor(0xFFF2F4F7), QColor(0xFF475467)};
}

QString PellorinTheme::styleSheet() {
    // Light rules come last: inside a light subtree of a dark window both looks match, and the later
    // rule of equal weight wins.
    // The team sheet's rules come after both: it is a light subtree inside the dark app.
    static const QString sheet =
        lookSheet(tokens(true), "dark") + lookSheet(tokens(false), "light") +
        lookSheet(teamSheetTokens(), "teamSheet") +
        QStringLiteral("QDialog[%1=\"dark\"] { background: %2; }\n"
                       "QDialog[%1=\"light\"] { background: white; }\n"
                       // A dialog of the team sheet is white on its grey page: after the page's rule,
                       // which matches a dialog as well and weighs the same.
                       "QWidget[%1=\"teamSheet\"] { background: %3; }\n"
                       "QDialog[%1=\"teamSheet\"] { background: white; }\n"
                       "*[%1=\"teamSheet\"] QLabel { color: black; }\n"
                       "*[%1=\"teamSheet\"] QLineEdit, *[%1=\"teamSheet\"] QPlainTextEdit "
                       "{ background: white; border: 1px solid black; border-radius: 4px; }\n"
                       "*[%1=\"teamSheet\"] QFrame[surface=\"teamSheetCard\"] "
                       "{ background: white; border: 1px solid #D0D5DD; border-radius: 12px; }\n"
                       // The day cells of the board and the day chips of the pool.
                       "*[%1=\"teamSheet\"] QToolButton[cell=\"teamSheetDay\"] { background: white; color: black; "
                       "border: 1px solid #D0D5DD; border-radius: 6px; font-weight: 700; padding: 0px; }\n"
                       "*[%1=\"teamSheet\"] QToolButton[cell=\"teamSheetDay\"]:checked "
                       "{ background: #6C63FF; color: white; border-color: #6C63FF; }\n"
                       "*[%1=\"teamSheet\"] QToolButton[cell=\"teamSheetDay\"]:disabled "
                       "{ background: #F2F4F7; color: #475467; }\n")
            .arg(kThemeProperty, css(tokens(true).dialog), css(teamSheetTokens().page));
    return sheet;
}

void PellorinTheme::applyToApplication(QApplication &app, const PellorinTheme &theme) {
    QFont::insertSubstitution(QStringLiteral("Inter"), QStringLiteral("Roboto"));
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(10.5);
    app.setFont(font);
    if (!dynamic_cast<PellorinStyle *>(app.style())) {
        app.setStyle(new PellorinStyle);
        app.installEventFilter(new TooltipDuration(&app));
        app.installEventFilter(new WindowLook(&app));
    }
    app.setProperty(kThemeProperty, theme.isDark ? "dark" : "light");
    app.setPalette(theme.palette);
    if (app.styleSheet() != styleSheet()) {
        app.setStyleSheet(styleSheet());
    }
    // Windows that already exist follow the theme too.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget() && !insideFileDialog(window)) {
            setStyleRole(window, kThemeProperty, theme.isDark ? QStringLiteral("dark") : QStringLiteral("light"));
        }
    }
}

void PellorinTheme::applyTo(QWidget *widget, const PellorinTheme &theme) {
    widget->setPalette(theme.palette);
    setStyleRole(widget, kThemeProperty, theme.look);
}

void PellorinTheme::takeApplicationLook(QWidget *widget) {
    const QVariant look = qApp ? qApp->property(kThemeProperty) : QVariant();
    if (look.isValid() && !widget->property(kThemeProperty).isValid()) {
        setStyleRole(widget, kThemeProperty, look.toString());
    }
}

const PellorinTheme &PellorinTheme::named(const QString &look) {
    if (look == QLatin1String("teamSheet")) {
        return teamSheet();
    }
    return look == QLatin1String("light") ? light() : dark();
}

const PellorinTheme &PellorinTheme::of(const QWidget *widget) {
    for (auto *w = widget; w; w = w->parentWidget()) {
        const QVariant marked = w->property(kThemeProperty);
        if (marked.isValid()) {
            return named(marked.toString());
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

void setStyleRole(QWidget *widget, const char *property, const QString &value) {
    if (widget->property(property).toString() == value && widget->property(property).isValid()) {
        return;
    }
    widget->setProperty(property, value);
    if (!widget->testAttribute(Qt::WA_WState_Polished)) {
        return; // styled when it is first shown
    }
    // The sheet matches on the property: restyle this widget and everything inside it.
    repolishTree(widget);
}

} // namespace pellorin
