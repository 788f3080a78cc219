// A widget built and styled before it reaches its place (a size asked of it, a child shown early, a
// panel moved between pages) reads as if it had been made there: the look's rules that depend on
// where it sits (the light or dark look around it) follow it to its new place.

#include "core/theme/pellorin_theme.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

using namespace pellorin;

namespace {

enum class Place { darkWindow, lightPanel };

// The places a label can sit in: a window in the app's dark look, and a panel in the light look
// inside another.
struct Places {
    QWidget darkWindow;
    QWidget lightWindow;
    QWidget *lightPanel = new QWidget(&lightWindow);

    Places() {
        new QVBoxLayout(&darkWindow);
        new QVBoxLayout(lightPanel);
        PellorinTheme::applyTo(lightPanel, PellorinTheme::light());
        darkWindow.ensurePolished();
        lightWindow.ensurePolished();
    }
    QWidget *host(Place place) { return place == Place::darkWindow ? &darkWindow : lightPanel; }
};

QColor textColour(QLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

class TestThemePlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    void movedWidgetTakesTheLookOfItsNewPlace_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Place>("from");
        QTest::addColumn<Place>("to");
        QTest::newRow("dark window to light panel") << "muted" << Place::darkWindow << Place::lightPanel;
        QTest::newRow("light panel to dark window") << "muted" << Place::lightPanel << Place::darkWindow;
        QTest::newRow("dark window to light panel, title") << "title" << Place::darkWindow << Place::lightPanel;
    }
    // The label sits in a box, styled in its first place, then the box moves: the label reads as
    // one made in the new place does, and no longer as one of the first place.
    void movedWidgetTakesTheLookOfItsNewPlace() {
        QFETCH(QString, role);
        QFETCH(Place, from);
        QFETCH(Place, to);
        Places places;
        auto *box = new QWidget;
        auto *moved = roleLabel(QStringLiteral("Moved"), role, false);
        (new QVBoxLayout(box))->addWidget(moved);
        places.host(from)->layout()->addWidget(box);
        moved->sizeHint(); // styled where it first sits
        QVERIFY(moved->testAttribute(Qt::WA_WState_Polished));
        const QColor before = textColour(moved);

        auto *madeThere = roleLabel(QStringLiteral("Made there"), role, false);
        places.host(to)->layout()->addWidget(madeThere);
        madeThere->ensurePolished();
        QVERIFY2(textColour(madeThere) != before, "the two places must differ for the move to show");

        places.host(to)->layout()->addWidget(box);
        QCOMPARE(textColour(moved), textColour(madeThere));
    }

    void windowTakesItsLookOverWhatWasStyledBefore_data() {
        QTest::addColumn<bool>("contentStyledAsWindow");
        QTest::newRow("content styled before it had a look") << false;
        QTest::newRow("content that took the look as a window of its own") << true;
    }
    // Content built before its window exists (the app's view, before the host's window) reads as
    // content made in a window once that window is first styled.
    void windowTakesItsLookOverWhatWasStyledBefore() {
        QFETCH(bool, contentStyledAsWindow);
        auto *content = new QWidget;
        if (contentStyledAsWindow) {
            content->ensurePolished();
        }
        auto *early = roleLabel(QStringLiteral("Early"), QStringLiteral("muted"), false);
        (new QVBoxLayout(content))->addWidget(early);
        early->sizeHint();
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(content);
        window.ensurePolished();

        QWidget reference;
        auto *madeThere = roleLabel(QStringLiteral("Made there"), QStringLiteral("muted"), false);
        (new QVBoxLayout(&reference))->addWidget(madeThere);
        reference.ensurePolished();
        QCOMPARE(textColour(early), textColour(madeThere));
        QVERIFY(textColour(madeThere) != QLabel().palette().color(QPalette::WindowText));
    }
};

PELLORIN_TEST_MAIN(TestThemePlacement)
#include "test_theme_placement.moc"
