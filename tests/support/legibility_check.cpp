#include "legibility_check.h"

#include "text_recorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QApplication>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QSet>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace pellorin::testing {

namespace {

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

QString shortText(QString text) {
    text = text.simplified();
    if (text.size() > 48) {
        text = text.left(45) + QStringLiteral("...");
    }
    return text;
}

QString describedWidget(const QWidget *w, const QString &text) {
    return QStringLiteral("%1%2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->objectName().isEmpty() ? QString() : QStringLiteral("#") + w->objectName(), shortText(text));
}

QString sizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Large text in WCAG's sense: 18 pt, or bold from 14 pt; symbols of the icon font are graphics,
// held to the same 3:1.
bool isLarge(const QWidget *w, const QFont &font) {
    if (font.family().contains(QLatin1String("Material"), Qt::CaseInsensitive)) {
        return true;
    }
    double points = font.pointSizeF();
    if (points <= 0) {
        points = font.pixelSize() * 72.0 / w->logicalDpiY();
    }
    return points >= 18.0 || (font.weight() >= QFont::Bold && points >= 14.0);
}

// The part of `w` that can be seen in its window, in window coordinates (empty when scrolled away
// or clipped by an ancestor).
QRect visibleInWindow(const QWidget *w) {
    QRect rect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget *a = w->parentWidget(); a && !a->isWindow(); a = a->parentWidget()) {
        rect &= QRect(a->mapTo(a->window(), QPoint(0, 0)), a->size());
    }
    return rect & w->window()->rect();
}

// Whether a widget partly scrolled out of view sideways shows less than the whole of its text's line
// (a label's text placed by its alignment, else from the widget's left).
bool cutSideways(const QWidget *w, const QRect &place, const QString &text) {
    if (place.width() >= w->width()) {
        return false;
    }
    const QSize line(w->fontMetrics().horizontalAdvance(text), w->fontMetrics().height());
    QRect textBox(QPoint(0, 0), line);
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        textBox = QStyle::alignedRect(label->layoutDirection(), label->alignment(), line, label->contentsRect());
    }
    const int shownLeft = w->mapFrom(w->window(), place.topLeft()).x();
    return textBox.left() < shownLeft || textBox.right() > shownLeft + place.width() - 1;
}

// Whether a widget cut at its top or foot (by a scroll area's edge) shows its text's line only in
// part: a one-line text centred in a tall label is cut although more than a line of the label shows.
bool cutAcross(const QWidget *w, const QRect &place, const QString &text) {
    if (place.height() >= w->height()) {
        return false;
    }
    const QSize line(w->fontMetrics().horizontalAdvance(text), w->fontMetrics().height());
    QRect textBox(QPoint(0, 0), line);
    if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->wordWrap()) {
        textBox = QStyle::alignedRect(label->layoutDirection(), label->alignment(), line, label->contentsRect());
    }
    const int shownTop = w->mapFrom(w->window(), place.topLeft()).y();
    return textBox.top() < shownTop || textBox.bottom() > shownTop + place.height() - 1;
}

// The ink of the pixels that differ between two renderings of one place, against what is behind
// them there: the greatest contrast any changed pixel reaches (a glyph's core carries the text's
// colour; its anti-aliased edges less).
double inkContrast(const QImage &with, const QImage &without) {
    double best = 1.0;
    const int h = qMin(with.height(), without.height());
    const int wd = qMin(with.width(), without.width());
    for (int y = 0; y < h; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(with.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = 0; x < wd; ++x) {
            if (a[x] != b[x]) {
                best = qMax(best, contrastRatio(a[x], b[x]));
            }
        }
    }
    return best;
}

// For a text drawn where it cannot be taken away: the commonest colour of the place is its
// background, the pixel farthest from it its ink.
double dominantContrast(const QImage &image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++counts[line[x] | 0xFF000000u];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = qMax(best, contrastRatio(it.key(), background));
    }
    return best;
}

QImage grabbed(QWidget *window, const QRect &rect) {
    return window->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

// A single "&" (not "&&") in a text that Qt reads for a shortcut letter.
bool holdsLoneAmpersand(const QString &text) {
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return true;
        }
    }
    return false;
}

bool insideQtDialog(const QWidget *w) {
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QFileDialog *>(w)) {
            return true;
        }
    }
    return false;
}

// Reads the style options a field paints with.
// A field's style options come from its protected initStyleOption. Named through this class the
// member may be called on any field, so the field itself is never cast to a type it is not.
struct FieldOptions : QLineEdit {
    static void of(const QLineEdit *field, QStyleOptionFrame *option) {
        (field->*(&FieldOptions::initStyleOption))(option);
    }
};

class Inspector {
public:
    Inspector(QWidget *root, QString where) : m_root(root), m_window(root->window()), m_where(std::move(where)) {
        m_whole = grabbed(m_window, m_window->rect());
        m_painted = recordPaintedTexts(m_window);
    }

    QStringList run() {
        visit(m_root);
        checkPaintedTexts();
        return m_problems;
    }

private:
    void visit(QWidget *w) {
        if (!w->isVisible() || visibleInWindow(w).isEmpty()) {
            return;
        }
        if (w->isEnabled()) {
            inspect(w);
        }
        for (QObject *child : w->children()) {
            auto *c = qobject_cast<QWidget *>(child);
            if (c && !c->isWindow()) {
                visit(c);
            }
        }
    }

    void inspect(QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->text().isEmpty()) {
                checkMnemonic(w, label->text(), label->buddy() != nullptr && label->textFormat() != Qt::RichText);
                checkRoom(label);
                checkRemovable(w, label->text(), [label](const QString &t) { label->setText(t); });
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            QMenu *menu = nullptr;
            if (auto *push = qobject_cast<QPushButton *>(w)) {
                menu = push->menu();
            } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
                menu = tool->menu();
            }
            if (menu) {
                for (const QAction *action : menu->actions()) {
                    checkMnemonic(w, action->text(), true);
                }
            }
            if (!button->text().isEmpty()) {
                checkMnemonic(w, button->text(), true);
                checkRemovable(w, button->text(), [button](const QString &t) { button->setText(t); });
            }
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            if (!box->currentText().isEmpty() && !box->isEditable()) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = false;
                const QRect field =
                    box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
                checkPlace(w, box->currentText(), box->font(), field);
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            checkMnemonic(w, group->title(), true);
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                    checkMnemonic(w, tabs->tabText(i), true);
                    checkPlace(w, tabs->tabText(i), tabs->font(), tabs->tabRect(i).adjusted(4, 4, -4, -4));
                }
            }
        } else if (auto *field = qobject_cast<QLineEdit *>(w)) {
            checkFieldStart(field);
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            checkHeader(header);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            checkCells(view);
        }
        for (QAction *action : w->actions()) {
            if (qobject_cast<QMenu *>(w) || action->menu()) {
                checkMnemonic(w, action->text(), true);
            }
        }
    }

    void checkMnemonic(const QWidget *w, const QString &text, bool readsShortcut) {
        // Qt's own dialogs give their labels shortcut letters on purpose.
        if (readsShortcut && holdsLoneAmpersand(text) && !insideQtDialog(w)) {
            fail(w, text,
                 QStringLiteral("holds a single \"&\", drawn as a shortcut underline with the \"&\" lost (%1)")
                     .arg(QString(text).remove(QLatin1Char('&'))));
        }
        // A text written with "&&" and doubled again by the kit shows "&&".
        if (readsShortcut && text.contains(QStringLiteral("&&&&")) && !insideQtDialog(w)) {
            fail(w, text, QStringLiteral("shows a doubled \"&\" (its \"&\" was doubled twice)"));
        }
    }

    // A field the user is not typing in shows its text from the start, as a label does: one that
    // shows only the tail of a text too long for it reads as a cut word ("e & below-ground").
    void checkFieldStart(QLineEdit *field) {
        const QString text = field->displayText();
        if (field->hasFocus() || text.isEmpty() || field->cursorPosition() == 0) {
            return;
        }
        QStyleOptionFrame option;
        FieldOptions::of(field, &option);
        const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        const int shown = room.width() - margins.left() - margins.right();
        const int beforeCursor = field->fontMetrics().horizontalAdvance(text.left(field->cursorPosition()));
        if (beforeCursor > shown) {
            fail(field, text,
                 QStringLiteral("shows the end of its text and hides its start (%1 px of text before the "
                                "cursor, %2 px shown)")
                     .arg(beforeCursor)
                     .arg(shown));
        }
    }

    // A label that does not wrap shows its whole text or ends it with an ellipsis.
    void checkRoom(QLabel *label) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            return;
        }
        QString shown = label->text();
        if (shown.contains(QChar(0x2026)) || shown.contains(QLatin1Char('\n'))) {
            return;
        }
        if (label->buddy()) {
            shown.remove(QLatin1Char('&'));
        }
        const int needed = label->fontMetrics().horizontalAdvance(shown) + 2 * label->margin() +
                           (label->indent() > 0 ? label->indent() : 0);
        const int room = label->contentsRect().width();
        if (needed > room + 1) {
            fail(label, label->text(),
                 QStringLiteral("is cut: its text needs %1 px across and the label shows %2 (no ellipsis)")
                     .arg(needed)
                     .arg(room));
        }
    }

    // The widget rendered in its place with and without its text: the pixels that change are the
    // text's ink, what is there without it its background.
    void checkRemovable(QWidget *w, const QString &text, const std::function<void(const QString &)> &set) {
        const QRect place = visibleInWindow(w);
        const QImage with = m_whole.copy(place);
        set(QString());
        const QImage without = grabbed(m_window, place);
        set(text);
        // A widget partly scrolled or cut out of view, whose text changes none of the pixels that
        // show or shows less than a line's height (or, cut sideways or across, only part of its
        // text's line), has its text (or most of it) in the hidden part: it is read once scrolled
        // into view, not here. (A text drawn in its background's colour on a widget in full view
        // still fails.)
        if (place.size() != w->size() && (with == without || place.height() < w->fontMetrics().height() ||
                                          cutSideways(w, place, text) || cutAcross(w, place, text))) {
            return;
        }
        judge(w, text, w->font(), inkContrast(with, without));
    }

    // A text in a part of a widget: the part's commonest colour against the colour farthest from it.
    void checkPlace(QWidget *w, const QString &text, const QFont &font, const QRect &local) {
        if (text.trimmed().isEmpty()) {
            return;
        }
        const QRect whole(w->mapTo(m_window, local.topLeft()), local.size());
        const QRect place = whole & visibleInWindow(w);
        if (place.width() < 4 || place.height() < 4) {
            return;
        }
        // A part cut by a scroll area (a table's last row at the foot of a page) so that less than a
        // line of it shows is read once scrolled into view, as a cut widget is.
        if (place.size() != whole.size() && place.height() < QFontMetrics(font).height()) {
            return;
        }
        judge(w, text, font, dominantContrast(m_whole.copy(place)));
    }

    void checkHeader(QHeaderView *header) {
        const auto *model = header->model();
        if (!model || header->isHidden()) {
            return;
        }
        const int count = header->count();
        for (int logical = 0; logical < count; ++logical) {
            if (header->isSectionHidden(logical)) {
                continue;
            }
            const QString text = model->headerData(logical, header->orientation()).toString();
            const int at = header->sectionViewportPosition(logical);
            const int length = header->sectionSize(logical);
            const QRect section = header->orientation() == Qt::Horizontal
                                      ? QRect(at, 0, length, header->viewport()->height())
                                      : QRect(0, at, header->viewport()->width(), length);
            if (!section.intersects(header->viewport()->rect())) {
                continue;
            }
            checkPlace(header->viewport(), text, header->font(), section.adjusted(3, 3, -3, -3));
        }
    }

    void checkCells(QAbstractItemView *view) {
        const auto *model = view->model();
        if (!model) {
            return;
        }
        const QRect shown = view->viewport()->rect();
        const int rows = qMin(model->rowCount(view->rootIndex()), 200);
        const int columns = qMin(model->columnCount(view->rootIndex()), 20);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                const QRect cell = view->visualRect(index);
                if (!cell.isValid() || !shown.contains(cell)) {
                    continue;
                }
                if (!(model->flags(index) & Qt::ItemIsEnabled)) {
                    continue;
                }
                checkPlace(view->viewport(), index.data(Qt::DisplayRole).toString(), view->viewport()->font(),
                           cell.adjusted(2, 2, -2, -2));
            }
        }
    }

    void judge(const QWidget *w, const QString &text, const QFont &font, double ratio) {
        const bool large = isLarge(w, font);
        const double needed = large ? 3.0 : 4.5;
        if (ratio + 1e-6 < needed) {
            m_contrastFailed.insert({w, text});
            fail(w, text,
                 QStringLiteral("has contrast %1:1 against its background, needs %2:1 (%3 text, %4 pt%5)")
                     .arg(ratio, 0, 'f', 2)
                     .arg(needed, 0, 'f', 1)
                     .arg(large ? QStringLiteral("large") : QStringLiteral("body"))
                     .arg(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75, 0, 'f', 1)
                     .arg(font.weight() >= QFont::Bold ? QStringLiteral(", bold") : QString()));
        }
    }

    void fail(const QWidget *w, const QString &text, const QString &what) {
        m_problems << QStringLiteral("%1: %2 %3 (%4 in a %5 window)")
                          .arg(m_where, describedWidget(w, text), what, sizeText(w->size()),
                               sizeText(m_window->size()));
    }

    // ---- texts as their widgets paint them ----

    // Every painted text of a widget inside the root is judged on the pixels it lands on, and the
    // texts one widget paints must not lie over each other. Labels and buttons are left to the
    // checks above, which take their text away and see exactly what it changed; a text the checks
    // above already found too faint is not named twice.
    void checkPaintedTexts() {
        QHash<const QWidget *, QList<Placed>> byWidget;
        QHash<const QWidget *, QRect> visible; // where each painting widget shows, empty when it is not judged
        for (qsizetype i = 0; i < m_painted.size(); ++i) {
            const PaintedText &painted = m_painted.at(i);
            const QWidget *w = painted.widget;
            if (!w || painted.text.trimmed().isEmpty()) {
                continue;
            }
            auto place = visible.constFind(w);
            if (place == visible.cend()) {
                const bool judged = (w == m_root || m_root->isAncestorOf(w)) && w->isVisible() && w->isEnabled();
                place = visible.insert(w, judged ? visibleInWindow(w) : QRect());
            }
            QRectF box = painted.rect;
            if (!painted.clip.isNull()) {
                box &= painted.clip;
            }
            const QRect shown = box.toAlignedRect() & place.value();
            if (shown.width() < 2 || shown.height() < 2) {
                continue;
            }
            byWidget[w] << Placed{i, shown};
        }
        for (auto it = byWidget.cbegin(); it != byWidget.cend(); ++it) {
            const QList<Placed> &placed = it.value();
            for (qsizetype k = 0; k < placed.size(); ++k) {
                if (!coveredByItsTwin(placed, k)) {
                    judgePainted(m_painted.at(placed.at(k).index), placed.at(k).shown);
                }
            }
            checkOverlaps(it.key(), placed);
        }
    }

    struct Placed {
        qsizetype index; // in m_painted
        QRect shown;     // what of it can be seen, in window coordinates
    };

    // One text drawn again over itself (a shadow under the text, an outline): the same text at the
    // same place within 2 px.
    bool sameTextAtSamePlace(const PaintedText &a, const PaintedText &b) const {
        const QPointF shift = a.rect.topLeft() - b.rect.topLeft();
        return a.text.trimmed() == b.text.trimmed() && qAbs(shift.x()) <= 2 && qAbs(shift.y()) <= 2 &&
               qAbs(a.rect.width() - b.rect.width()) <= 2 && qAbs(a.rect.height() - b.rect.height()) <= 2;
    }

    // Whether a later drawing of the same text at the same place covers all that shows of this one
    // (a shadow is read through the text drawn over it; a selection drawn over part of a line
    // leaves the rest of the line as it was).
    bool coveredByItsTwin(const QList<Placed> &placed, qsizetype k) const {
        const PaintedText &text = m_painted.at(placed.at(k).index);
        for (qsizetype later = k + 1; later < placed.size(); ++later) {
            if (sameTextAtSamePlace(text, m_painted.at(placed.at(later).index)) &&
                placed.at(later).shown.adjusted(-2, -2, 2, 2).contains(placed.at(k).shown)) {
                return true;
            }
        }
        return false;
    }

    // The texts a widget leaves to the widget-kind checks above.
    bool judgedAbove(const QWidget *w, const QString &text) const {
        if (qobject_cast<const QLabel *>(w)) {
            return true;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            QString own = button->text();
            own.remove(QLatin1Char('&'));
            QString painted = text.trimmed();
            painted.remove(QChar(0x2026));
            if (own.contains(painted)) {
                return true;
            }
        }
        return m_contrastFailed.contains({w, text}) || m_contrastFailed.contains({w, text.trimmed()});
    }

    // A scroll area's viewport (an item view's, a text box's) stands for its area, in what is
    // checked and in what is named.
    static const QWidget *owner(const QWidget *w) {
        if (const auto *area =
                w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) : nullptr;
            area && area->viewport() == w) {
            return area;
        }
        return w;
    }

    // A disabled cell of an item view is drawn greyed on purpose, as a disabled widget is.
    static bool inDisabledCell(const QWidget *w, const QRect &shown) {
        const auto *view = qobject_cast<const QAbstractItemView *>(owner(w));
        if (!view || view == w || !view->model()) {
            return false;
        }
        const QModelIndex index = view->indexAt(w->mapFrom(w->window(), shown.center()));
        return index.isValid() && !(index.flags() & Qt::ItemIsEnabled);
    }

    // The text's ink is its pen over what lies behind it; what lies behind it is the commonest
    // colour of its box in the window as shown, once the pixels of the ink itself are left out
    // (the glyphs' cores carry the ink, their edges blends of ink and background, which spread over
    // many colours and never make the commonest). A text whose ink shows nowhere in its box is
    // hidden under what was painted after it (a cell under its editor) and is not judged.
    void judgePainted(const PaintedText &text, const QRect &shown) {
        const QWidget *w = text.widget;
        if (judgedAbove(w, text.text) || inDisabledCell(w, shown) || !text.solidInk) {
            return;
        }
        const QImage place = m_whole.copy(shown);
        QHash<QRgb, int> counts;
        for (int y = 0; y < place.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(place.constScanLine(y));
            for (int x = 0; x < place.width(); ++x) {
                ++counts[line[x] | 0xFF000000u];
            }
        }
        const auto commonest = [&counts](const std::function<bool(QRgb)> &counted) {
            std::optional<QRgb> best;
            int most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > most && counted(it.key())) {
                    most = it.value();
                    best = it.key();
                }
            }
            return best;
        };
        const QRgb first = commonest([](QRgb) { return true; }).value_or(0xFF000000u);
        const QRgb firstInk = over(text.ink, first);
        const QRgb background =
            commonest([firstInk](QRgb c) { return distance(c, firstInk) > inkTolerance; }).value_or(first);
        const QRgb ink = over(text.ink, background);
        const int seenWithin = qMax(inkTolerance, distance(ink, background) * 2 / 5);
        bool seen = false;
        for (auto it = counts.cbegin(); it != counts.cend() && !seen; ++it) {
            seen = distance(it.key(), ink) <= seenWithin;
        }
        if (!seen) {
            return;
        }
        const double ratio = contrastRatio(ink, background);
        const bool bold = text.font.weight() >= QFont::Bold;
        const bool large = text.font.family().contains(QLatin1String("Material"), Qt::CaseInsensitive) ||
                           text.pixelSize >= 24.0 || (bold && text.pixelSize >= 18.66);
        const double needed = large ? 3.0 : 4.5;
        if (ratio + 1e-6 < needed) {
            m_problems << QStringLiteral("%1: %2 paints %3 on %4: \"%5\" has contrast %6:1, needs %7:1 (%8 text, "
                                         "%9 px%10) (at %11,%12 in a %13 window)")
                              .arg(m_where, describedPainter(w), QColor(ink).name(), QColor(background).name(),
                                   shortText(text.text))
                              .arg(ratio, 0, 'f', 2)
                              .arg(needed, 0, 'f', 1)
                              .arg(large ? QStringLiteral("large") : QStringLiteral("body"))
                              .arg(text.pixelSize, 0, 'f', 1)
                              .arg(bold ? QStringLiteral(", bold") : QString())
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(sizeText(m_window->size()));
        }
    }

    // Two texts of one widget over each other by more than 3 px each way (and more than a quarter
    // of the lower text's height): lines a little closer than their fonts' full height still read.
    void checkOverlaps(const QWidget *w, QList<Placed> placed) {
        std::sort(placed.begin(), placed.end(),
                  [](const Placed &a, const Placed &b) { return a.shown.top() < b.shown.top(); });
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const PaintedText &a = m_painted.at(placed.at(i).index);
            for (qsizetype j = i + 1; j < placed.size() && placed.at(j).shown.top() <= placed.at(i).shown.bottom();
                 ++j) {
                const PaintedText &b = m_painted.at(placed.at(j).index);
                const QRect both = placed.at(i).shown & placed.at(j).shown;
                const int tolerance = qMax(3, qMin(placed.at(i).shown.height(), placed.at(j).shown.height()) / 4);
                if (both.width() <= 3 || both.height() <= tolerance || sameTextAtSamePlace(a, b)) {
                    continue;
                }
                m_problems << QStringLiteral("%1: %2 paints \"%3\" and \"%4\" over each other (%5 px overlap at "
                                             "%6,%7 in a %8 window)")
                                  .arg(m_where, describedPainter(w), shortText(a.text), shortText(b.text),
                                       sizeText(both.size()))
                                  .arg(both.x())
                                  .arg(both.y())
                                  .arg(sizeText(m_window->size()));
            }
        }
    }

    static QString describedPainter(const QWidget *w) {
        const QWidget *named = owner(w);
        return QString::fromLatin1(named->metaObject()->className()) +
               (named->objectName().isEmpty() ? QString() : QStringLiteral("#") + named->objectName());
    }

    // How far apart two colours are: the largest difference of a channel.
    static int distance(QRgb a, QRgb b) {
        return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
    }
    // Pixels this close to the ink are taken for ink.
    static constexpr int inkTolerance = 24;

    // A colour with alpha laid over an opaque one.
    static QRgb over(const QColor &ink, QRgb below) {
        const double a = ink.alphaF();
        const auto mix = [a](int top, int bottom) { return qRound(top * a + bottom * (1.0 - a)); };
        return qRgb(mix(ink.red(), qRed(below)), mix(ink.green(), qGreen(below)), mix(ink.blue(), qBlue(below)));
    }

    QWidget *m_root;
    QWidget *m_window;
    QString m_where;
    QImage m_whole;
    QList<PaintedText> m_painted;
    QSet<QPair<const QWidget *, QString>> m_contrastFailed; // the texts judge() found too faint
    QStringList m_problems;
};

// Counts the events that carry work to the widgets (posted calls, layout requests, polish, property
// and style changes), leaving out the ticks of timers and the repaints they ask for, which a spinner
// keeps sending.
class WorkEvents : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint: break;
        default: ++count;
        }
        return false;
    }
};

bool animated(const QWidget *w) {
    for (; w; w = w->parentWidget()) {
        if (w->property("animated").toBool()) {
            return true;
        }
    }
    return false;
}

} // namespace

double contrastRatio(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QStringList legibilityProblems(QWidget *root, const QString &where) { return Inspector(root, where).run(); }

void settle(QWidget *window) {
    WorkEvents work;
    QCoreApplication::instance()->installEventFilter(&work);
    // A bounded number of rounds: a page that keeps posting work to itself never settles, and the
    // comparison after the wait then shows it.
    for (int round = 0; round < 50; ++round) {
        work.count = 0;
        // Work handed to other threads (decoding pictures, reading files) finishes and its result
        // is posted back; the bound only guards against a task that never ends.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        for (QWidget *w : window->findChildren<QWidget *>()) {
            w->ensurePolished();
        }
        QCoreApplication::sendPostedEvents();
        if (work.count == 0) {
            break;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&work);
}

PaintSnapshot firstPaint(QWidget *window) {
    QApplication::setCursorFlashTime(0); // a blinking caret is not a late style
    settle(window);
    PaintSnapshot snapshot{grabbed(window, window->rect()), {}};
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisible() && !w->isWindow()) {
            snapshot.places.insert(w, visibleInWindow(w));
        }
    }
    return snapshot;
}

QStringList lateStyleProblems(QWidget *window, const PaintSnapshot &first, const QString &where) {
    // Styles that arrive after the first paint are what this looks for: they get the time to.
    QTest::qWait(500);
    settle(window);
    const QImage later = grabbed(window, window->rect());
    if (later.size() != first.image.size()) {
        return {QStringLiteral("%1: the window was %2 at its first paint and %3 after 500 ms")
                    .arg(where, sizeText(first.image.size()), sizeText(later.size()))};
    }
    const auto changed = [&](const QWidget *w) {
        const QRect place = visibleInWindow(w);
        const QRect before = first.places.value(w);
        return place != before || first.image.copy(place) != later.copy(place);
    };
    const auto excused = [](const QWidget *w) {
        return animated(w) || QByteArray(w->metaObject()->className()).startsWith("QLineEditIconButton");
    };
    // The innermost widgets that changed: a parent changes with its child and is not named again.
    QStringList problems;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->isWindow() || !first.places.contains(w) || excused(w) ||
            visibleInWindow(w).isEmpty() || !changed(w)) {
            continue;
        }
        bool inner = false;
        // A child that changed, or that was shown since (new content), accounts for the change.
        for (QWidget *child : w->findChildren<QWidget *>()) {
            if (child->isVisible() && !child->isWindow() && !visibleInWindow(child).isEmpty() &&
                (!first.places.contains(child) || excused(child) || changed(child))) {
                inner = true;
                break;
            }
        }
        if (inner) {
            continue;
        }
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
        }
        const QRect before = first.places.value(w);
        const QRect now = visibleInWindow(w);
        problems << (before == now ? QStringLiteral("%1: %2 (%3) painted differently 500 ms after the first paint: "
                                                    "a style applied late")
                                         .arg(where, describedWidget(w, text), sizeText(w->size()))
                                   : QStringLiteral("%1: %2 moved or resized from %3 at %4,%5 to %6 at %7,%8 in the "
                                                    "500 ms after the first paint")
                                         .arg(where, describedWidget(w, text), sizeText(before.size()))
                                         .arg(before.x())
                                         .arg(before.y())
                                         .arg(sizeText(now.size()))
                                         .arg(now.x())
                                         .arg(now.y()));
    }
    return problems;
}

} // namespace pellorin::testing
