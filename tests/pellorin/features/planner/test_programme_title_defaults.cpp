// The title-block defaults record: reading stored documents tolerantly, refusing wrong types,
// writing every key back, and the logo's decoding.

#include "model/company/domain/programme_title_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::obj;

// Reading is lenient about missing or blank text but strict about the type of flags, colours and
// images. Most checks compare whole records, so a field added to the record should take part in
// its equality too.
class TestProgrammeTitleDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyAndBlankFieldsReadAsBuiltInDefaults() {
        const auto fromEmpty = ProgrammeTitleDefaults::fromJson({});
        QCOMPARE(fromEmpty, ProgrammeTitleDefaults::builtIn());
        QCOMPARE(fromEmpty.companyName, QStringLiteral("Pellorin"));
        QCOMPARE(fromEmpty.subtitle, QStringLiteral("Programme of Works"));
        QCOMPARE(fromEmpty.revisionReference, QStringLiteral("Draft 1"));
        QCOMPARE(fromEmpty.pageSize, QStringLiteral("A3"));
        QCOMPARE(fromEmpty.orientation, QStringLiteral("Landscape"));
        QVERIFY(fromEmpty.showTradeKey && fromEmpty.showProgrammeFocus);
        QCOMPARE(fromEmpty.accentColour, QRgb(0xFF6C63FF));
        QCOMPARE(fromEmpty.companyLogoBase64, std::nullopt);

        // Null, empty and blank text all fall back to the built-in value, while real text is
        // trimmed. A number in a text field is accepted and becomes "7"; for flags and images the
        // same leniency does not hold, as wrongTypesAreRefused shows.
        const auto blank = ProgrammeTitleDefaults::fromJson(
            obj(R"({"companyName":"   ","subtitle":"","siteManagerTitle":null,"showTradeKey":null,
                      "projectManagerTitle":"  Contracts Lead  ","pageSize":"B2","revisionReference":7})"));
        QCOMPARE(blank.companyName, QStringLiteral("Pellorin"));
        QCOMPARE(blank.subtitle, QStringLiteral("Programme of Works"));
        QCOMPARE(blank.siteManagerTitle, QStringLiteral("Site Manager"));
        QVERIFY(blank.showTradeKey);
        QCOMPARE(blank.projectManagerTitle, QStringLiteral("Contracts Lead"));
        QCOMPARE(blank.pageSize, QStringLiteral("B2")); // kept as stored, even when not offered
        QCOMPARE(blank.revisionReference, QStringLiteral("7"));
    }

    void writesEveryKeyAndReadsItBack() {
        ProgrammeTitleDefaults d;
        d.companyName = "Acme Build";
        d.showTradeKey = false;
        d.pageSize = "A1";
        // With the top bit set this value is 2148606515, above the largest signed 32-bit integer,
        // so it would turn negative if it passed through an int on the way to JSON.
        d.accentColour = 0x80112233;
        d.companyLogoBase64 = "iVBORw0KGgo=";
        const QJsonObject json = d.toJson();
        // The count includes keys whose value is null: an unset image is written out as null, not
        // left out. A new key means changing this number.
        QCOMPARE(json.size(), 14);
        QCOMPARE(json["accentColour"].toInteger(), qint64(0x80112233));
        QCOMPARE(json["showPellorinLogo"], QJsonValue(false));
        QVERIFY(json["quantitySurveyorSignatureBase64"].isNull());
        // Reading back must turn those nulls into absent values again, or the two records would
        // differ.
        QCOMPARE(ProgrammeTitleDefaults::fromJson(json), d);

        // The default colour travels as its unsigned ARGB integer.
        QCOMPARE(ProgrammeTitleDefaults::builtIn().toJson()["accentColour"].toInteger(), qint64(4285293567));
        QVERIFY(ProgrammeTitleDefaults::builtIn().toJson()["companyLogoBase64"].isNull());
    }

    // A stored true has no effect: the key is written as false, and the record equals the built-in
    // one.
    void showPellorinLogoIsNeverRead() {
        const auto d = ProgrammeTitleDefaults::fromJson(obj(R"({"showPellorinLogo":true})"));
        QCOMPARE(d.toJson()["showPellorinLogo"], QJsonValue(false));
        QCOMPARE(d, ProgrammeTitleDefaults::builtIn());
    }

    void wrongTypesAreRefused_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("flag as text") << QByteArray(R"({"showTradeKey":"yes"})");
        QTest::newRow("flag as number") << QByteArray(R"({"showProgrammeFocus":1})");
        QTest::newRow("colour as text") << QByteArray(R"({"accentColour":"0xFF000000"})");
        // A fraction is refused, not rounded to a nearby colour.
        QTest::newRow("colour with a fraction") << QByteArray(R"({"accentColour":1.5})");
        QTest::newRow("logo as number") << QByteArray(R"({"companyLogoBase64":12})");
        QTest::newRow("signature as object") << QByteArray(R"({"quantitySurveyorSignatureBase64":{}})");
    }
    void wrongTypesAreRefused() {
        QFETCH(QByteArray, json);
        // If a row's JSON were malformed this object would be empty, which reads as the defaults
        // without throwing, so the test would fail rather than pass by accident.
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        QVERIFY_THROWS_EXCEPTION(ProgrammeDefaultsFormatError, ProgrammeTitleDefaults::fromJson(object));
    }

    // A null QByteArray stands for "no logo", which the test recognises with isNull.
    void logoBytes_data() {
        QTest::addColumn<QJsonValue>("logo");
        QTest::addColumn<QByteArray>("bytes"); // null: no logo
        // A default QJsonValue is null, not undefined, so this row stores the key with a null
        // value.
        QTest::newRow("absent") << QJsonValue() << QByteArray();
        QTest::newRow("empty") << QJsonValue("") << QByteArray();
        QTest::newRow("blank") << QJsonValue("  \n") << QByteArray();
        QTest::newRow("valid") << QJsonValue("UE5HIGRhdGE=") << QByteArray("PNG data");
        QTest::newRow("valid, padded with white space") << QJsonValue(" UE5HIGRhdGE=\n") << QByteArray("PNG data");
        QTest::newRow("not base64") << QJsonValue("not base64!") << QByteArray();
        // The part after the comma would decode by itself, but the prefix is not stripped, so the
        // whole text counts as unreadable.
        QTest::newRow("data address") << QJsonValue("data:image/png;base64,UE5H") << QByteArray();
    }
    void logoBytes() {
        QFETCH(QJsonValue, logo);
        QFETCH(QByteArray, bytes);
        const auto d = ProgrammeTitleDefaults::fromJson(QJsonObject{{"companyLogoBase64", logo}});
        // Having a logo means that its text can be decoded, not merely that some text is stored.
        QCOMPARE(d.hasCompanyLogo(), !bytes.isNull());
        QCOMPARE(d.companyLogoBytes().value_or(QByteArray()), bytes);
        // The stored text is kept as it is, readable or not.
        QCOMPARE(d.toJson()["companyLogoBase64"], logo.isUndefined() ? QJsonValue() : logo);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestProgrammeTitleDefaults)
#include "test_programme_title_defaults.moc"
