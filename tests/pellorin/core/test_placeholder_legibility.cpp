// A text box's placeholder reads on the box's own fill (4.5:1) under the app's sheet: a sheet that
// gives a box its text colour paints the placeholder in that colour at half strength (black on white
// at 4.00:1), so the app's sheet leaves text boxes their palette's ink.

#include "core/theme/contrast.h"
#include "core/theme/pellorin_theme.h"

#include "test_registry.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace pellorin;

namespace {

enum class Box { line, plain };

// The darkest colour painted inside the box's text area: the placeholder's ink, the box being empty.
QColor darkestInk(QWidget *box) {
    const QImage shot = box->grab().toImage();
    const QRect inside = box->rect().adjusted(16, 8, -16, -8);
    QColor darkest = Qt::white;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (contrast::relativeLuminance(c) < contrast::relativeLuminance(darkest)) {
                darkest = c;
            }
        }
    }
    return darkest;
}

QColor fillOf(QWidget *box) {
    const QImage shot = box->grab().toImage();
    return shot.pixelColor(box->width() - 12, box->height() / 2);
}

class TestPlaceholderLegibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    void placeholderReadsOnItsFill_data() {
        QTest::addColumn<Box>("box");
        QTest::addColumn<QString>("placeSheet"); // a sheet of the box's place, over the app's
        QTest::addColumn<bool>("restyled");      // the place's sheet set again once shown
        QTest::newRow("line edit, app sheet") << Box::line << QString() << false;
        QTest::newRow("plain text, app sheet") << Box::plain << QString() << false;
        QTest::newRow("line edit, its own fill")
            << Box::line << QStringLiteral("QLineEdit { background: #F8FAFC; }") << false;
        QTest::newRow("line edit, restyled once shown")
            << Box::line << QStringLiteral("QLineEdit { background: white; }") << true;
    }
    void placeholderReadsOnItsFill() {
        QFETCH(Box, box);
        QFETCH(QString, placeSheet);
        QFETCH(bool, restyled);
        QWidget place;
        auto *layout = new QVBoxLayout(&place);
        QWidget *field = nullptr;
        if (box == Box::line) {
            auto *edit = new QLineEdit;
            edit->setPlaceholderText(QStringLiteral("WWWWWWWWWWWW"));
            field = edit;
        } else {
            auto *edit = new QPlainTextEdit;
            edit->setPlaceholderText(QStringLiteral("WWWWWWWWWWWW"));
            field = edit;
        }
        field->setMinimumSize(320, 56);
        layout->addWidget(field);
        place.setStyleSheet(placeSheet);
        place.show();
        QVERIFY(QTest::qWaitForWindowExposed(&place));
        if (restyled) {
            place.setStyleSheet(placeSheet + QStringLiteral(" QLineEdit { border: 2px solid black; }"));
            QCoreApplication::processEvents();
        }
        QWidget *painted = box == Box::plain ? static_cast<QPlainTextEdit *>(field)->viewport() : field;
        const QColor fill = fillOf(painted);
        const QColor ink = darkestInk(painted);
        const double ratio = contrast::ratio(ink, fill);
        QVERIFY2(ratio >= contrast::readableText, qPrintable(QStringLiteral("placeholder %1 on %2 reads at %3:1")
                                                                 .arg(ink.name(), fill.name())
                                                                 .arg(ratio, 0, 'f', 2)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlaceholderLegibility)
#include "test_placeholder_legibility.moc"
