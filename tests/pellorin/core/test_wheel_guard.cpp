// Turning the mouse wheel over a page changes no value: combo boxes, spin boxes, date edits and
// sliders take the wheel only while they have the focus, a turn never gives them the focus, and a
// turn over one without the focus scrolls the page instead.

#include "core/widgets/wheel_guard.h"

#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace pellorin;

namespace {

// One wheel notch down over the centre of the widget, delivered as the application delivers it.
void turnWheelOver(QWidget *widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

QString valueOf(QWidget *widget) {
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        return combo->currentText();
    }
    if (auto *slider = qobject_cast<QSlider *>(widget)) {
        return QString::number(slider->value());
    }
    return static_cast<QAbstractSpinBox *>(widget)->text();
}

// A tall page in a scroll area with the control near its top, below a search field that holds the
// focus as a page's first field would.
struct ScrolledPage {
    QScrollArea area;
    QLineEdit *search = new QLineEdit;
    QWidget *control = nullptr;

    explicit ScrolledPage(const QString &kind) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        if (kind == QLatin1String("combo")) {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("Open"), QStringLiteral("Awaiting response"), QStringLiteral("Closed")});
            control = combo;
        } else if (kind == QLatin1String("spin")) {
            auto *spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(10);
            control = spin;
        } else if (kind == QLatin1String("slider")) {
            // The site progress slider: a percentage.
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(40);
            control = slider;
        } else {
            control = new QDateEdit(QDate(2027, 1, 4));
        }
        layout->addWidget(search);
        layout->addWidget(control);
        layout->addSpacing(3000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
    }
};

} // namespace

class TestWheelGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installWheelGuard(*qApp); }

    void wheelChangesOnlyAFocusedControl_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("combo box") << QStringLiteral("combo");
        QTest::newRow("spin box") << QStringLiteral("spin");
        QTest::newRow("date edit") << QStringLiteral("date");
        QTest::newRow("slider") << QStringLiteral("slider");
    }
    void wheelChangesOnlyAFocusedControl() {
        QFETCH(QString, kind);
        ScrolledPage page(kind);
        page.area.show();
        page.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page.area));
        page.search->setFocus();
        QTRY_VERIFY(page.search->hasFocus());
        // A wheel turn must not be able to give the control the focus.
        QCOMPARE(page.control->focusPolicy(), Qt::StrongFocus);

        const QString before = valueOf(page.control);
        QScrollBar *scroll = page.area.verticalScrollBar();
        QCOMPARE(scroll->value(), 0);
        turnWheelOver(page.control);
        QCOMPARE(valueOf(page.control), before);
        QVERIFY2(scroll->value() > 0, "the turn scrolls the page");
        QVERIFY(!page.control->hasFocus());

        page.control->setFocus();
        QTRY_VERIFY(page.control->hasFocus());
        scroll->setValue(0);
        turnWheelOver(page.control);
        QVERIFY2(valueOf(page.control) != before, "a focused control still answers the wheel");
        QCOMPARE(scroll->value(), 0);
    }

    void installedOnce() {
        installWheelGuard(*qApp);
        QCOMPARE(qApp->findChildren<QObject *>(QStringLiteral("pellorinWheelGuard"), Qt::FindDirectChildrenOnly).size(),
                 1);
    }
};

PELLORIN_TEST_MAIN(TestWheelGuard)
#include "test_wheel_guard.moc"
