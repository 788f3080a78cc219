// The theme's colour roles: the shades that promise to be readable on their surface are, and the
// hues that tell categories apart never coincide.

#include "core/theme/document_palette.h"
#include "core/theme/portal_palette.h"
#include "core/theme/readable_ink.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"

#include <QColor>
#include <QSet>

#include <cmath>

#include "test_registry.h"

using namespace pellorin;

namespace {

double roleLuminance(const QColor &colour) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double roleContrast(const QColor &a, const QColor &b) {
    const double la = roleLuminance(a);
    const double lb = roleLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class TestColourRoles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tonesOnPaper_data() {
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("success") << StatusTone::Success;
        QTest::newRow("warning") << StatusTone::Warning;
        QTest::newRow("danger") << StatusTone::Danger;
        QTest::newRow("info") << StatusTone::Info;
        QTest::newRow("neutral") << StatusTone::Neutral;
        QTest::newRow("accent") << StatusTone::Accent;
    }
    // A tone's deep shade draws lines, dots and bold type on white (3:1); the design register prints
    // its status as plain text on paper (4.5:1).
    void tonesOnPaper() {
        QFETCH(StatusTone, tone);
        const QColor paper = QColor::fromRgba(docpalette::paper);
        QVERIFY2(roleContrast(statusToneDeepColour(tone), paper) >= 3.0, qPrintable(statusToneDeepColour(tone).name()));
        QVERIFY2(roleContrast(statusToneDeepColour(tone), statusToneWash(tone)) >= 3.0, "deep shade on its own wash");
        const QColor design = QColor::fromRgba(docpalette::design::statusRgb(tone));
        QVERIFY2(roleContrast(design, paper) >= 4.5, qPrintable(design.name()));
    }

    void portalTextIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void portalTextIsReadable() {
        QFETCH(bool, dark);
        const PortalPalette &look = portalPalette(dark);
        for (const QColor &surface : {look.pageBackground, look.panelBackground, look.softSurface, look.hoverSurface}) {
            QVERIFY2(roleContrast(look.titleText, surface) >= 4.5, qPrintable(surface.name()));
            QVERIFY2(roleContrast(look.bodyText, surface) >= 4.5, qPrintable(surface.name()));
        }
        const RecordFormPalette &form = recordFormPalette(dark);
        QVERIFY(roleContrast(form.bodyText, form.fill) >= 4.5);
        QVERIFY(roleContrast(form.labelText, form.fill) >= 4.5);
        QVERIFY(roleContrast(form.accent, form.fill) >= 3.0);
    }

    // A hue as text keeps its colour where it reads, and is deepened on a light ground or lifted on
    // a dark one just until it does, keeping its hue.
    void hueAsTextReads_data() {
        QTest::addColumn<QColor>("hue");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("kept");
        const QColor white(Qt::white);
        const QColor navy(0xFF111832);
        QTest::newRow("deep blue on white") << QColor(0xFF1D4ED8) << white << true;
        QTest::newRow("sky on its wash") << QColor(0xFF38BDF8) << laidOver(QColor::fromRgba(0x1A38BDF8), white)
                                         << false;
        QTest::newRow("rose on its wash")
            << QColor(0xFFE11D48) << laidOver(QColor::fromRgba(0x14E11D48), white) << false;
        QTest::newRow("yellow on white") << QColor(0xFFFACC15) << white << false;
        QTest::newRow("indigo on navy") << QColor(0xFF4F46E5) << navy << false;
        QTest::newRow("white on navy") << white << navy << true;
    }
    void hueAsTextReads() {
        QFETCH(QColor, hue);
        QFETCH(QColor, ground);
        QFETCH(bool, kept);
        const QColor ink = readableInk(hue, ground);
        QVERIFY2(contrastOf(ink, ground) >= 4.5, qPrintable(ink.name()));
        QCOMPARE(ink == hue, kept);
        if (!kept && hue.hsvSaturation() > 0) {
            QVERIFY(std::abs(ink.hsvHue() - hue.hsvHue()) <= 3);
            // No further than it had to go: one step less would not read.
            QVERIFY(contrastOf(hue, ground) < 4.5);
        }
        QCOMPARE(contrastOf(ink, ground), roleContrast(ink, ground));
    }

    // Two categories drawn in one chart or key must never share a colour by accident.
    void seriesHuesAreDistinct() {
        QSet<QRgb> seen;
        const int count = int(SeriesHue::Cornflower) + 1;
        for (int i = 0; i < count; ++i) {
            const QRgb value = seriesRgb(SeriesHue(i));
            QVERIFY2(!seen.contains(value), qPrintable(QStringLiteral("hue %1 repeats %2").arg(i).arg(value, 8, 16)));
            seen.insert(value);
        }
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestColourRoles)
#include "test_colour_roles.moc"
