// The legibility check on texts widgets paint themselves: the recorder sees every text whoever
// draws it, and the check judges each against what it lands on, in its real colours.

#include "legibility_check.h"
#include "test_registry.h"
#include "text_recorder.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>

using namespace pellorin;

namespace {

// A widget that paints what it is given, on its own background colour.
class Canvas : public QWidget {
public:
    // The draw callback is stored and run again on each paint event, so it has to produce the same
    // picture each time and must own whatever it uses. The fixed size of 360 by 120 keeps the
    // coordinates used by the callbacks below valid whatever layout the canvas is put in.
    Canvas(QColor background, std::function<void(QPainter &)> draw)
        : m_background(background), m_draw(std::move(draw)) {
        setFixedSize(360, 120);
    }

protected:
    // The background is filled first, so the callback's texts land on a known colour. The painter
    // is new for each event, so a font, pen or transform set by the callback does not carry over
    // into the next paint.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        m_draw(painter);
    }

private:
    QColor m_background;
    std::function<void(QPainter &)> m_draw;
};

// Sizes are set in pixels, not points, so they don't vary with the screen's DPI. The surfaces
// below sit on both sides of the large text limits (24 px, or 18.66 px when bold), and a point
// size could land on the other side on another machine.
QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Text of the given size and colour painted on black.
Canvas *textOnBlack(const QString &text, const QColor &ink, const QFont &font) {
    // The captures are copies because the lambda runs at paint time, long after the references
    // passed in here may have gone. The point given to drawText is the left end of the baseline,
    // so the glyphs stand mostly above y = 60.
    return new Canvas(Qt::black, [=](QPainter &p) {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QPointF(12, 60), text);
    });
}

// A delegate that draws its cell's text from a role of its own, in its own ink.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paint is not called, so neither the display text nor a selection background
    // is drawn, and the ink lands on the view's own base colour. Text kept under UserRole is also
    // missing from the item's ordinary text, so it can be found just by watching what is painted.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The view uses one painter for its cells, so the pen set here must be undone or it would
        // leak into whatever is painted next.
        painter->save();
        painter->setPen(QColor(0x33, 0x33, 0x33));
        painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::UserRole).toString());
        painter->restore();
    }
};

// A card that is one button and paints its title itself (a tile of a grid), in the ink given on a
// dark card. Keeping its title as the button's text as well, it holds a text it never draws.
class PaintedTitleCard : public QAbstractButton {
public:
    // With keepsText set, the button's own text property holds the title too, though paintEvent
    // draws from m_title and doesn't read that property. This sets up the case where a check that
    // reads text() finds words that no paint call puts on screen. The accessible name is set in
    // both cases.
    PaintedTitleCard(QString title, QColor ink, bool keepsText) : m_title(std::move(title)), m_ink(std::move(ink)) {
        if (keepsText) {
            setText(m_title);
        }
        setAccessibleName(m_title);
        setFixedSize(240, 110);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1f, 0x29, 0x37));
        // At 20 px in the heaviest weight the title counts as large text, being bold and above
        // 18.66 px, so it is held to 3:1 and not 4.5:1.
        painter.setFont(pixelFont(20, QFont::Black));
        painter.setPen(m_ink);
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                         m_title);
    }

private:
    QString m_title;
    QColor m_ink;
};

// Gives an empty line edit, since a placeholder is shown just while there is no text. The field
// comes back without a parent, and the layout it is added to gives it one.
QLineEdit *placeholderField(const QColor &placeholder) {
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Search projects by name or number"));
    QPalette palette = field->palette();
    // Base and Text are fixed along with the placeholder colour, so the contrast doesn't depend on
    // the desktop's theme.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    field->setPalette(palette);
    // Leaves room for the placeholder, whose first words are quoted in the expected problem.
    field->setMinimumWidth(320);
    return field;
}

// Builds the widget for one row of judgesPaintedTexts. The names must match the strings in that
// test's data exactly; an unknown name gives a null pointer, which the test catches before it
// builds a Page. The widget has no parent yet, and Page takes it over.
QWidget *surfaceNamed(const QString &surface) {
    if (surface == "dark text on black") {
        return textOnBlack(QStringLiteral("Mobilisation complete"), QColor(0x30, 0x30, 0x30), pixelFont(14));
    }
    if (surface == "light text on black") {
        return textOnBlack(QStringLiteral("Mobilisation complete"), QColor(0xe5, 0xe7, 0xeb), pixelFont(14));
    }
    // #666666 on black is 3.66:1: enough for large text only.
    if (surface == "grey at 24 px") {
        return textOnBlack(QStringLiteral("Portfolio"), QColor(0x66, 0x66, 0x66), pixelFont(24));
    }
    if (surface == "grey at 19 px bold") {
        return textOnBlack(QStringLiteral("Portfolio"), QColor(0x66, 0x66, 0x66), pixelFont(19, QFont::Bold));
    }
    // The same 3.66:1 grey and the same size as the bold case, but in normal weight the large text
    // limit is 24 px, so 4.5:1 applies and the text fails. The pair shows that weight alone
    // changes the verdict.
    if (surface == "grey at 19 px") {
        return textOnBlack(QStringLiteral("Portfolio"), QColor(0x66, 0x66, 0x66), pixelFont(19));
    }
    // Both texts are white on black, so contrast can't be the problem. The second starts 28 px to
    // the right and 4 px lower, well within the 14 px line of the first, so the overlap is the one
    // thing to report.
    if (surface == "two texts over each other") {
        return new Canvas(Qt::black, [](QPainter &p) {
            p.setFont(pixelFont(14));
            p.setPen(Qt::white);
            p.drawText(QPointF(12, 60), QStringLiteral("Forecast margin"));
            p.drawText(QPointF(40, 64), QStringLiteral("Variance"));
        });
    }
    if (surface == "shadowed text") {
        // A dark shadow a pixel below a white text: read as the white text.
        return new Canvas(QColor(0x1e, 0x3a, 0x8a), [](QPainter &p) {
            p.setFont(pixelFont(14, QFont::Bold));
            // The shadow must be drawn first so that the white text ends up on top. Judged alone,
            // black on this navy is about 2:1 and would fail, while white is about 10:1. The two
            // boxes also overlap almost fully, so this surface tests that a shadow counts neither
            // as a faint text nor as a second text.
            p.setPen(Qt::black);
            p.drawText(QPointF(13, 61), QStringLiteral("Slab pour"));
            p.setPen(Qt::white);
            p.drawText(QPointF(12, 60), QStringLiteral("Slab pour"));
        });
    }
    if (surface == "text under a child painted over it") {
        // #222222 on black is about 1.3:1 and would be reported if it could be seen. The cover
        // spans y = 30 to 80, which hides the 14 px text on its baseline at 60. The cover is a
        // child widget, so it is painted after the canvas.
        auto *canvas = textOnBlack(QStringLiteral("Behind the editor"), QColor(0x22, 0x22, 0x22), pixelFont(14));
        auto *cover = new QWidget(canvas);
        cover->setAutoFillBackground(true);
        QPalette palette = cover->palette();
        palette.setColor(QPalette::Window, Qt::white);
        cover->setPalette(palette);
        cover->setGeometry(0, 30, 360, 50);
        return canvas;
    }
    if (surface == "rich text on navy") {
        return new Canvas(QColor(0x0b, 0x1a, 0x3a), [](QPainter &p) {
            QTextDocument document;
            document.setDefaultFont(pixelFont(14));
            // The width makes the text wrap, so the document is drawn as several runs: bold,
            // italic, coloured and plain, on more than one line. Neighbouring runs must not be
            // taken for texts lying over each other.
            document.setTextWidth(300);
            document.setHtml(QStringLiteral("<b>Tender returns</b> in the next <i>14 days</i>: "
                                            "<span style='color:#cbd5e1'>3 packages</span> awaiting "
                                            "approval from the commercial lead before issue"));
            QAbstractTextDocumentLayout::PaintContext context;
            // Runs without a colour of their own take the context palette's Text colour; the span
            // keeps its #cbd5e1. Without this line the plain runs would use the default palette,
            // which may be dark on the navy.
            context.palette.setColor(QPalette::Text, QColor(0xf8, 0xfa, 0xfc));
            p.translate(10, 10);
            document.documentLayout()->draw(&p, context);
        });
    }
    if (surface == "dark delegate cell on a dark view") {
        auto *list = new QListWidget;
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
        list->setPalette(palette);
        // A view does not take ownership of its delegate, so the list is also passed as the
        // delegate's parent and deletes it.
        list->setItemDelegate(new StatusDelegate(list));
        auto *item = new QListWidgetItem(list);
        // The display role stays empty, so StatusDelegate is the sole source of the cell's text.
        // Its #333333 on the #101010 base comes to about 1.5:1.
        item->setData(Qt::UserRole, QStringLiteral("Awaiting sign-off"));
        list->setFixedSize(300, 80);
        return list;
    }
    if (surface == "line edit with its text selected") {
        auto *field = new QLineEdit(QStringLiteral("Riverside Quarter, phase 2"));
        field->setMinimumWidth(320);
        field->selectAll();
        QPalette palette = field->palette();
        // setColor without a colour group sets the active, inactive and disabled groups alike, so
        // the selection keeps these colours even if the test window doesn't get the focus. White
        // on this navy is about 10:1, so the field passes if the text is judged against the
        // highlight and not against the field's base.
        palette.setColor(QPalette::Highlight, QColor(0x1e, 0x3a, 0x8a));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        field->setPalette(palette);
        return field;
    }
    if (surface == "card painting a white title") {
        return new PaintedTitleCard(QStringLiteral("Daily Site Diary"), Qt::white, false);
    }
    if (surface == "card painting a faint title") {
        return new PaintedTitleCard(QStringLiteral("Daily Site Diary"), QColor(0x4b, 0x55, 0x63), false);
    }
    if (surface == "card keeping a text it does not draw") {
        return new PaintedTitleCard(QStringLiteral("Daily Site Diary"), Qt::white, true);
    }
    if (surface == "faint placeholder") {
        return placeholderField(QColor(0x99, 0x99, 0x99)); // 2.85:1 on white
    }
    if (surface == "readable placeholder") {
        return placeholderField(QColor(0x59, 0x59, 0x59)); // 7:1 on white
    }
    return nullptr;
}

// A shown window of `content` on black, with `where` for its problems.
struct Page {
    QWidget window;
    explicit Page(QWidget *content) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(content);
        // The stretch takes up the spare height, so the content keeps to the top of the window.
        column->addStretch(1);
        window.resize(420, 220);
        // show() just asks for the window. Whoever builds a Page still has to wait until it is
        // exposed before reading anything painted.
        window.show();
    }
};

} // namespace

// The first two tests check the recorder's raw output: place, size, ink and owner of each text.
// The last feeds whole windows to the legibility check and compares the problems it reports.
// Methods ending in _data supply the rows for the test of the same name, which runs once per row.
class TestLegibilityCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The recorder keeps a text where the window shows it, however the painter was moved and
    // scaled, in its font's size on screen and its pen's colour.
    void recordsATextWhereTheWindowShowsIt() {
        QWidget window;
        window.resize(400, 300);
        auto *canvas = new Canvas(Qt::black, [](QPainter &p) {
            // The translation comes before the scaling, so the offset of 10, 5 isn't doubled while
            // the baseline's y = 20 is. In the other order the text would sit at 20, 10 plus the
            // scaled point.
            p.translate(10, 5);
            p.scale(2, 2);
            p.setFont(pixelFont(10));
            p.setPen(QColor(0xfa, 0xcc, 0x15));
            p.drawText(QPointF(0, 20), QStringLiteral("Scaled"));
        });
        // The parent is set before the window is shown, so the canvas is shown along with it. A
        // child added to a window already on screen would stay hidden until its own show().
        canvas->setParent(&window);
        canvas->move(50, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<testing::PaintedText> texts = testing::recordPaintedTexts(&window);
        QCOMPARE(texts.size(), 1);
        const testing::PaintedText &text = texts.first();
        QCOMPARE(text.text, QStringLiteral("Scaled"));
        QCOMPARE(text.widget.data(), canvas);
        QCOMPARE(text.ink, QColor(0xfa, 0xcc, 0x15));
        // A 10 px font under a scale of 2 is 20 px on screen, and that is the size the large text
        // limits have to be applied to.
        QCOMPARE(text.pixelSize, 20.0);
        const QFontMetricsF metrics(pixelFont(10));
        // The baseline is at 40 + 5 + 2 * 20 in the window; the box is twice the font's.
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) < 0.5; };
        QVERIFY2(near(text.rect.left(), 60.0), qPrintable(QString::number(text.rect.left())));
        QVERIFY(near(text.rect.top(), 85.0 - 2 * metrics.ascent()));
        QVERIFY(near(text.rect.height(), 2 * (metrics.ascent() + metrics.descent())));
        QVERIFY(near(text.rect.width(), 2 * metrics.horizontalAdvance(QStringLiteral("Scaled"))));
        // The glyphs lie inside the box in the window as shown.
        const QImage shown = window.grab().toImage();
        int inkInside = 0;
        for (int y = canvas->y(); y < canvas->y() + canvas->height(); ++y) {
            for (int x = canvas->x(); x < canvas->x() + canvas->width(); ++x) {
                // The canvas is black and the ink's red is 0xfa, so a red above 0x80 marks a pixel
                // mostly covered by a glyph. Reading the image at window coordinates relies on a
                // device pixel ratio of 1. The box is widened by a pixel for smoothed glyph edges.
                if (qRed(shown.pixel(x, y)) > 0x80) {
                    QVERIFY2(text.rect.adjusted(-1, -1, 1, 1).contains(QPointF(x, y)),
                             qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                    ++inkInside;
                }
            }
        }
        // If nothing had been drawn, the loop above would have had no pixel to test and would
        // pass. This count makes sure there was ink to compare.
        QVERIFY(inkInside > 20);
    }

    // Texts the style draws are recorded under the widget that paints them; a text under a
    // graphics effect is recorded too, faded as the effect fades it.
    void recordsTextsTheStyleAndEffectsDraw_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("painter"); // the objectName of the widget that paints it
        QTest::addColumn<double>("alpha");
        QTest::newRow("a table's cell") << "table"
                                        << "Groundworks"
                                        << "cells" << 1.0;
        QTest::newRow("a table's header") << "table"
                                          << "Package"
                                          << "headings" << 1.0;
        QTest::newRow("a line edit's text") << "line edit"
                                            << "Riverside Quarter"
                                            << "field" << 1.0;
        // A placeholder in a colour of half alpha keeps its alpha.
        QTest::newRow("a line edit's placeholder") << "placeholder"
                                                   << "Search projects"
                                                   << "field" << 0.5;
        QTest::newRow("a combo box's current text") << "combo box"
                                                    << "Awaiting approval"
                                                    << "choice" << 1.0;
        QTest::newRow("a label under a drop shadow") << "shadow"
                                                     << "Signed off"
                                                     << "shadowed" << 1.0;
        QTest::newRow("a label in a faded panel") << "faded"
                                                  << "Managed by your admin"
                                                  << "dimmed" << 0.4;
    }
    void recordsTextsTheStyleAndEffectsDraw() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, painter);
        QFETCH(double, alpha);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        if (kind == "table") {
            auto *table = new QTableWidget(2, 1);
            table->setHorizontalHeaderLabels({QStringLiteral("Package")});
            table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Groundworks")));
            // Item views and their headers paint on a viewport, not on the view itself, so the
            // names the rows expect go on the viewports.
            table->viewport()->setObjectName(QStringLiteral("cells"));
            table->horizontalHeader()->viewport()->setObjectName(QStringLiteral("headings"));
            column->addWidget(table);
        } else if (kind == "line edit" || kind == "placeholder") {
            // In the placeholder row the field is left empty, so the placeholder gets drawn. In
            // the line edit row the real text takes its place, and the same placeholder stays
            // unseen.
            auto *field = new QLineEdit(kind == "line edit" ? text : QString());
            field->setPlaceholderText(QStringLiteral("Search projects"));
            QPalette palette = field->palette();
            palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
            field->setPalette(palette);
            field->setObjectName(QStringLiteral("field"));
            column->addWidget(field);
        } else if (kind == "combo box") {
            auto *box = new QComboBox;
            box->addItems({QStringLiteral("Awaiting approval"), QStringLiteral("Approved")});
            box->setObjectName(QStringLiteral("choice"));
            column->addWidget(box);
        } else {
            auto *label = new QLabel(text);
            label->setObjectName(kind == "shadow" ? QStringLiteral("shadowed") : QStringLiteral("dimmed"));
            if (kind == "shadow") {
                label->setGraphicsEffect(new QGraphicsDropShadowEffect);
            } else {
                auto *fade = new QGraphicsOpacityEffect;
                fade->setOpacity(0.4);
                label->setGraphicsEffect(fade);
            }
            column->addWidget(label);
        }
        window.resize(360, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<testing::PaintedText> texts = testing::recordPaintedTexts(&window);
        QStringList seen;
        for (const testing::PaintedText &painted : texts) {
            // Collects what has been recorded so far, so that a failure can show what was found
            // instead. A text without a widget is listed under "?".
            seen << QStringLiteral("\"%1\" by %2")
                        .arg(painted.text, painted.widget ? painted.widget->objectName() : "?");
            if (painted.text == text) {
                QVERIFY(painted.widget);
                QCOMPARE(painted.widget->objectName(), painter);
                // Alpha is compared in whole hundredths because colours hold it in coarse steps:
                // the placeholder's 128 of 255 is 0.502, which rounds to 50, as does the row's
                // 0.5. For the faded panel, opaque ink under an opacity of 0.4 gives 40.
                QCOMPARE(qRound(painted.ink.alphaF() * 100), qRound(alpha * 100));
                const QRect place(painted.widget->mapTo(&window, QPoint(0, 0)), painted.widget->size());
                // The text's box just has to touch the widget that painted it, so a box that
                // reaches a little past the widget's edge still passes.
                QVERIFY2(place.intersects(painted.rect.toAlignedRect()), qPrintable(seen.last()));
                // Switched off for the recording only.
                if (auto *effect = painted.widget->graphicsEffect()) {
                    // The recorder must leave the effect enabled again, or taking a recording
                    // would change how the window looks afterwards. Rows without an effect skip
                    // this check.
                    QVERIFY(effect->isEnabled());
                }
                // The first recorded text that matches settles the row, so the failure after the
                // loop is reached when none matched.
                return;
            }
        }
        QFAIL(qPrintable("not recorded; recorded: " + seen.join(", ")));
    }

    // Painted texts are judged in their own colours against what they land on, and one widget's
    // texts must not lie over each other.
    void judgesPaintedTexts_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("fault"); // a part of the one problem expected; empty for none
        QTest::newRow("dark text painted on black") << "dark text on black"
                                                    << "paints #303030 on #000000: \"Mobilisation complete\" has "
                                                       "contrast 1.59:1, needs 4.5:1 (body text, 14.0 px)";
        QTest::newRow("light text painted on black") << "light text on black"
                                                     << "";
        QTest::newRow("large text held to 3:1") << "grey at 24 px"
                                                << "";
        QTest::newRow("bold text from 18.66 px held to 3:1") << "grey at 19 px bold"
                                                             << "";
        // Regular 19 px text is below 24 px, so the row expects the 4.5:1 limit to be named along
        // with the measured 3.66:1.
        QTest::newRow("the same grey below large") << "grey at 19 px"
                                                   << "has contrast 3.66:1, needs 4.5:1";
        QTest::newRow("two painted texts over each other")
            << "two texts over each other"
            << "paints \"Forecast margin\" and \"Variance\" over each other";
        QTest::newRow("a shadow under its text") << "shadowed text"
                                                 << "";
        QTest::newRow("a text hidden under a child") << "text under a child painted over it"
                                                     << "";
        QTest::newRow("rich text on navy in light ink") << "rich text on navy"
                                                        << "";
        // The problem is expected under the QListWidget's name, although the cell is painted on
        // the view's viewport, so the message points to the widget a reader would look for.
        QTest::newRow("a dark delegate cell on a dark view") << "dark delegate cell on a dark view"
                                                             << "QListWidget paints #333333 on #101010: \"Awaiting "
                                                                "sign-off\"";
        QTest::newRow("a line edit's selected text") << "line edit with its text selected"
                                                     << "";
        // A card that paints its title is judged on the title it draws, in the colours it draws it.
        QTest::newRow("a card button's painted title, white") << "card painting a white title"
                                                              << "";
        // #4b5563 on #1f2937 is about 1.9:1, below even the 3:1 allowed for large text, so the row
        // fails whichever limit applies.
        QTest::newRow("a card button's painted title, faint")
            << "card painting a faint title"
            << "paints #4b5563 on #1f2937: \"Daily Site Diary\" has contrast";
        // A button text that is never drawn changes no pixel when taken away: read as invisible.
        QTest::newRow("a card button's text it never draws") << "card keeping a text it does not draw"
                                                             << "\"Daily Site Diary\" has contrast 1.00:1";
        QTest::newRow("a placeholder in its faint colour") << "faint placeholder"
                                                           << "paints #999999 on #ffffff: \"Search projects by name";
        QTest::newRow("a placeholder in a readable colour") << "readable placeholder"
                                                            << "";
    }
    void judgesPaintedTexts() {
        QFETCH(QString, surface);
        QFETCH(QString, fault);
        QWidget *content = surfaceNamed(surface);
        // Stops the row when a name in the data has no surface, since Page would otherwise add a
        // null widget to its layout.
        QVERIFY(content);
        Page page(content);
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        const QStringList problems = testing::legibilityProblems(&page.window, surface);
        if (fault.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            // Requiring exactly one problem keeps an extra, unexpected report from hiding behind
            // the expected one. The wording is matched as a part, so a row can leave out whatever
            // it doesn't test.
            QVERIFY2(problems.size() == 1, qPrintable(problems.join('\n')));
            QVERIFY2(problems.first().contains(fault), qPrintable(problems.first()));
        }
    }
};

// The class has Q_OBJECT but is declared in a .cpp file, so its generated meta-object code has to
// be included here, in the .moc line that follows.
PELLORIN_TEST_MAIN(TestLegibilityCheck)
#include "test_legibility_check.moc"
