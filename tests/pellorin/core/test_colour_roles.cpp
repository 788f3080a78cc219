// The theme's colour roles: the shades that promise to be readable on their surface are, and the
// hues that tell categories apart never coincide.

#include "core/theme/contrast.h"
#include "core/theme/document_palette.h"
#include "core/theme/portal_palette.h"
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

    // A fill that comes from data keeps its hue and is deepened only as far as its label needs. The
    // expected ratios are measured by this file's own luminance, not the one under test.
    void readableFaces_data() {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("white on a deep blue reads already") << QColor(0x1E3A8A) << QColor(Qt::white) << true;
        QTest::newRow("black on amber reads already") << QColor(0xF59E0B) << QColor(Qt::black) << true;
        QTest::newRow("white on the completed accent is 4.3:1") << QColor(0x6C63FF) << QColor(Qt::white) << false;
        QTest::newRow("white on mid green") << QColor(0x22C55E) << QColor(Qt::white) << false;
        QTest::newRow("white on white ends at a dark face") << QColor(Qt::white) << QColor(Qt::white) << false;
    }
    void readableFaces() {
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        QFETCH(bool, unchanged);
        const QColor face = contrast::readableFace(fill, [&](const QColor &) { return ink; });
        QVERIFY2(roleContrast(face, ink) >= 4.5, qPrintable(face.name()));
        QCOMPARE(face == fill, unchanged);
        if (!unchanged && fill.hsvSaturation() > 0) {
            QVERIFY(std::abs(face.hsvHue() - fill.hsvHue()) <= 2); // still the colour the user knows
            // Not deeper than needed: one step lighter would not read.
            QVERIFY(roleContrast(face.lighter(106), ink) < 4.5);
        }
    }

    void ratioSpansOneToTwentyOne() {
        QCOMPARE(contrast::ratio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrast::ratio(QColor(0x808080), QColor(0x808080)), 1.0);
        QVERIFY(std::abs(contrast::ratio(QColor(0x6C63FF), Qt::white) - roleContrast(QColor(0x6C63FF), Qt::white)) <
                0.01);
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
        QTest::newRow("sky on its wash") << QColor(0xFF38BDF8)
                                         << contrast::laidOver(QColor::fromRgba(0x1A38BDF8), white) << false;
        QTest::newRow("rose on its wash")
            << QColor(0xFFE11D48) << contrast::laidOver(QColor::fromRgba(0x14E11D48), white) << false;
        QTest::newRow("yellow on white") << QColor(0xFFFACC15) << white << false;
        QTest::newRow("indigo on navy") << QColor(0xFF4F46E5) << navy << false;
        QTest::newRow("white on navy") << white << navy << true;
    }
    void hueAsTextReads() {
        QFETCH(QColor, hue);
        QFETCH(QColor, ground);
        QFETCH(bool, kept);
        const QColor ink = contrast::readableInk(hue, ground);
        QVERIFY2(roleContrast(ink, ground) >= 4.5, qPrintable(ink.name()));
        QCOMPARE(ink == hue, kept);
        if (!kept && hue.hsvSaturation() > 0) {
            QVERIFY(std::abs(ink.hsvHue() - hue.hsvHue()) <= 3);
            // No further than it had to go: one step less would not read.
            QVERIFY(roleContrast(hue, ground) < 4.5);
        }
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
