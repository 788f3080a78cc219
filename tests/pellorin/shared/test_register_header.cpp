#include "shared/register/register_header.h"
#include "test_registry.h"
#include "text_recorder.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <cstdlib>

using namespace pellorin;

namespace registerheadertest {

const QColor paper(Qt::white);
const QColor income(0xDC, 0xFC, 0xE7);
const QColor outgoings(0xFF, 0xED, 0xD5);

bool nearly(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

RegisterHeaderLook testLook() {
    RegisterHeaderLook look;
    look.band = paper;
    look.ink = Qt::black;
    look.mutedInk = QColor(0x64, 0x74, 0x8B);
    look.padding = QMargins(10, 4, 10, 4);
    look.groupTop = 8;
    look.groupHeight = 30;
    look.groupGap = 3;
    look.groupTint = QColor(0xE0, 0xE7, 0xFF);
    look.symbolSize = 16;
    look.markSize = 14;
    look.symbolGap = 6;
    return look;
}

// Six columns 100 wide under a header 104 high: a title column outside the groups, then "Income"
// over columns 1 to 3 and "Outgoings" over 4 and 5.
struct Header {
    QStandardItemModel model{0, 6};
    RegisterHeader header{testLook()};

    Header() {
        const QStringList titles{QStringLiteral("Description"), QStringLiteral("Client income"),
                                 QStringLiteral("Variations"),  QStringLiteral("Value"),
                                 QStringLiteral("Budget"),      QStringLiteral("Margin")};
        for (int column = 0; column < titles.size(); ++column) {
            model.setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::DisplayRole);
        }
        header.setModel(&model);
        header.setFixedHeight(104);
        header.resize(600, 104);
        for (int column = 0; column < 6; ++column) {
            header.resizeSection(column, 100);
        }
    }
    void group(int from, int to, const QString &title, const QColor &tint) {
        for (int column = from; column <= to; ++column) {
            model.setHeaderData(column, Qt::Horizontal, title, registerheaderrole::group);
            model.setHeaderData(column, Qt::Horizontal, tint, registerheaderrole::groupTint);
        }
    }
    void groupAll() {
        group(1, 3, QStringLiteral("Income"), income);
        group(4, 5, QStringLiteral("Outgoings"), outgoings);
    }
    QImage painted() { return header.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    // How many pixels of the area are neither `base` (the ground unless named) nor near it.
    static int markedIn(const QImage &image, const QRect &area, const QColor &base = paper) {
        int marked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!nearly(image.pixelColor(x, y), base)) {
                    ++marked;
                }
            }
        }
        return marked;
    }
};

} // namespace registerheadertest

using namespace registerheadertest;

class TestRegisterHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A group's band runs over all its columns, across their borders, in its own tint, with the
    // look's gap of ground after it; a column outside the groups has none.
    void aGroupsBandSpansItsColumns() {
        Header h;
        h.groupAll();
        QCOMPARE(h.header.groupBandRect(1), QRect(100, 8, 297, 30));
        QCOMPARE(h.header.groupBandRect(3), h.header.groupBandRect(1));
        QCOMPARE(h.header.groupBandRect(5), QRect(400, 8, 197, 30));
        QVERIFY(h.header.groupBandRect(0).isEmpty());

        const QImage image = h.painted();
        QVERIFY(nearly(image.pixelColor(250, 23), income)); // over the second column, past the title
        QVERIFY(nearly(image.pixelColor(200, 23), income)); // on the border of two columns
        QVERIFY(nearly(image.pixelColor(380, 23), income));
        QCOMPARE(image.pixelColor(398, 23), paper); // the gap after the band
        QVERIFY(nearly(image.pixelColor(550, 23), outgoings));
        QCOMPARE(image.pixelColor(250, 4), paper);  // above the bands
        QCOMPARE(image.pixelColor(250, 40), paper); // under them
        QCOMPARE(image.pixelColor(50, 23), paper);  // no band over the column outside the groups
        // The group's title once, at the band's start, and not again over its later columns.
        QVERIFY(Header::markedIn(image, QRect(110, 12, 60, 22), income) > 0);
        QCOMPARE(Header::markedIn(image, QRect(210, 12, 80, 22), income), 0);
    }

    // A group's title keeps clear of what covers the header's leading edge (a register's frozen
    // columns) while its band shows past it.
    void aGroupsTitleSlidesClearOfTheCoveredEdge() {
        Header h;
        h.groupAll();
        h.header.setCoveredLeft(150);
        const QImage image = h.painted();
        QCOMPARE(Header::markedIn(image, QRect(104, 12, 50, 22), income), 0); // under the cover: no title
        QVERIFY(Header::markedIn(image, QRect(160, 12, 60, 22), income) > 0);
        QVERIFY(Header::markedIn(image, QRect(410, 12, 60, 22), outgoings) > 0); // a band past it stays put
    }

    // A hidden column neither joins a band nor breaks it; columns are grouped as they are shown.
    void aHiddenColumnLeavesItsGroupWhole() {
        Header h;
        h.groupAll();
        h.header.hideSection(2);
        QCOMPARE(h.header.groupBandRect(1), QRect(100, 8, 197, 30));
        QCOMPARE(h.header.groupBandRect(3), h.header.groupBandRect(1));
        QVERIFY(h.header.groupBandRect(2).isEmpty());
        h.header.moveSection(h.header.visualIndex(4), h.header.visualIndex(1)); // Budget before Income
        QCOMPARE(h.header.groupBandRect(4), QRect(100, 8, 97, 30));
        QCOMPARE(h.header.groupBandRect(1), QRect(200, 8, 197, 30));
    }

    // Once any column is grouped, grouped titles stand under the band and a column outside the
    // groups keeps the header's whole height; a header without groups draws no band at all.
    void titlesMakeRoomForTheBands_data() {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("no groups") << false;
        QTest::newRow("groups") << true;
    }
    void titlesMakeRoomForTheBands() {
        QFETCH(bool, grouped);
        Header h;
        if (grouped) {
            h.groupAll();
        }
        for (const int column : {0, 2}) {
            h.model.setHeaderData(column, Qt::Horizontal, QStringLiteral("Help"), registerheaderrole::help);
        }
        const int middle = h.header.helpMarkRect(0).center().y();
        QVERIFY(std::abs(middle - 52) <= 3); // outside the groups: in the middle of the whole height
        const int under = h.header.helpMarkRect(2).center().y();
        QVERIFY(std::abs(under - (grouped ? 38 + (104 - 38) / 2 : 52)) <= 3);
        const QImage image = h.painted();
        QCOMPARE(Header::markedIn(image, QRect(100, 8, 500, 30)) > 0, grouped);
    }

    // A leading symbol stands before the first line, the help's mark after it, and the help shows
    // as the title area's tooltip, the title and the help on two lines.
    // A title longer than its column is drawn whole up to the column's edge and ends in "…"; one
    // that fits is drawn as it is.
    void aTitleTooLongForItsColumnEndsInAnEllipsis() {
        Header h;
        h.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("PACKAGE / DISCIPLINE"), Qt::DisplayRole);
        h.header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.header));
        QString description;
        QString package;
        for (const pellorin::testing::PaintedText &painted : pellorin::testing::recordPaintedTexts(&h.header)) {
            if (painted.rect.center().x() < 100) {
                description = painted.text;
            } else if (painted.rect.center().x() < 200) {
                package = painted.text;
                QVERIFY2(painted.rect.right() <= 200, qPrintable(QString::number(painted.rect.right())));
            }
        }
        QCOMPARE(description, QStringLiteral("Description"));
        QVERIFY2(package.endsWith(QChar(0x2026)) && package.size() > 2, qPrintable(package));
        QVERIFY(QStringLiteral("PACKAGE / DISCIPLINE").startsWith(package.chopped(1)));
    }

    void theSymbolAndTheHelpMarkStandAroundTheTitle_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("help");
        QTest::newRow("neither") << QString() << QString();
        QTest::newRow("a symbol") << QStringLiteral("view_column") << QString();
        QTest::newRow("help") << QString() << QStringLiteral("What the column holds.");
        QTest::newRow("both") << QStringLiteral("view_column") << QStringLiteral("What the column holds.");
    }
    void theSymbolAndTheHelpMarkStandAroundTheTitle() {
        QFETCH(QString, symbol);
        QFETCH(QString, help);
        Header h;
        h.model.setHeaderData(0, Qt::Horizontal, QStringLiteral(" "), Qt::DisplayRole); // no ink of its own
        h.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Value"), Qt::DisplayRole);
        for (const int column : {0, 1}) {
            h.model.setHeaderData(column, Qt::Horizontal, symbol, registerheaderrole::symbol);
        }
        h.model.setHeaderData(1, Qt::Horizontal, help, registerheaderrole::help);
        const QImage image = h.painted();
        // The symbol's place, at the section's padding.
        QCOMPARE(Header::markedIn(image, QRect(10, 44, 16, 16)) > 0, !symbol.isEmpty());

        const QRect mark = h.header.helpMarkRect(1);
        QCOMPARE(mark.isEmpty(), help.isEmpty());
        QCOMPARE(h.header.helpText(1), help.isEmpty() ? QString() : QStringLiteral("Value\n") + help);
        if (help.isEmpty()) {
            return;
        }
        QFont bold = h.header.font();
        bold.setWeight(QFont::Bold);
        const int textEnd =
            110 + (symbol.isEmpty() ? 0 : 22) + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Value"));
        QVERIFY(mark.left() >= textEnd);
        QVERIFY(mark.right() < 200);
        QVERIFY(Header::markedIn(image, mark) > 0);

        h.header.show();
        QHelpEvent tip(QEvent::ToolTip, mark.center(), h.header.viewport()->mapToGlobal(mark.center()));
        QApplication::sendEvent(h.header.viewport(), &tip);
        QVERIFY(QToolTip::text().contains(help));
        QToolTip::hideText();
    }
};

PELLORIN_TEST_MAIN(TestRegisterHeader)
#include "test_register_header.moc"
