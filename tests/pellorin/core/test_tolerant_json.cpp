/*
 * Runs one table of texts through parseJsonValue, parseJsonObject and parseJsonArray and compares
 * each answer with its own column. A text must hold exactly one JSON value, with white space
 * allowed round it, and the object and array readers answer only for their own kind. An undefined
 * QJsonValue in the table stands for no answer, which the test matches against an undefined value
 * or an empty optional.
 */
#include "core/values/tolerant_json.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

class TestTolerantJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheTextHolds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonValue>("value");  // undefined: the text holds no one value
        QTest::addColumn<QJsonValue>("object"); // parseJsonObject; undefined: none
        QTest::addColumn<QJsonValue>("array");  // parseJsonArray; undefined: none
        const QJsonObject map{{"vat_rate", "20"}, {"lines", QJsonArray{1, 2}}};
        const QJsonArray list{"a", QJsonValue(), 2.5};
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("map") << R"({"vat_rate":"20","lines":[1,2]})" << QJsonValue(map) << QJsonValue(map) << none;
        QTest::newRow("map with spaces round it")
            << " \n{\"vat_rate\": \"20\", \"lines\": [1, 2]}\t" << QJsonValue(map) << QJsonValue(map) << none;
        QTest::newRow("list") << R"(["a",null,2.5])" << QJsonValue(list) << none << QJsonValue(list);
        QTest::newRow("empty map") << "{}" << QJsonValue(QJsonObject()) << QJsonValue(QJsonObject()) << none;
        QTest::newRow("empty list") << " [ ] " << QJsonValue(QJsonArray()) << none << QJsonValue(QJsonArray());
        QTest::newRow("number") << "12" << QJsonValue(12) << none << none;
        QTest::newRow("text") << R"("RFI 12")" << QJsonValue("RFI 12") << none << none;
        // QJsonValue() is null, not undefined: the text "null" holds a value, while the blank and
        // empty texts below hold none.
        QTest::newRow("null") << "null" << QJsonValue() << none << none;
        QTest::newRow("false") << " false " << QJsonValue(false) << none << none;
        QTest::newRow("blank") << "  " << none << none << none;
        QTest::newRow("empty") << "" << none << none << none;
        QTest::newRow("two values") << "1, 2" << none << none << none;
        // Put between brackets, "1, 2" would turn into a valid list of two, and this text into
        // "[1],[2]". Neither may pass for one value.
        QTest::newRow("two values closing the list early") << "1],[2" << none << none << none;
        QTest::newRow("cut short") << R"({"vat_rate":"20")" << none << none << none;
        QTest::newRow("trailing junk") << "{}x" << none << none << none;
        QTest::newRow("bare word") << "Acme" << none << none << none;
        QTest::newRow("single quotes") << "{'a':1}" << none << none << none;
    }

    void readsWhatTheTextHolds() {
        QFETCH(QString, text);
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, object);
        QFETCH(QJsonValue, array);
        const QJsonValue read = parseJsonValue(text);
        // The type is compared first, so that a mix-up of null and undefined shows up as a
        // difference in type.
        QCOMPARE(read.type(), value.type());
        QCOMPARE(read, value);
        const std::optional<QJsonObject> map = parseJsonObject(text);
        QCOMPARE(map.has_value(), object.isObject());
        // For rows without a map both sides fall back to an empty object, so has_value() above is
        // what tells "{}" from no map at all.
        QCOMPARE(map.value_or(QJsonObject()), object.toObject());
        const std::optional<QJsonArray> list = parseJsonArray(text);
        QCOMPARE(list.has_value(), array.isArray());
        QCOMPARE(list.value_or(QJsonArray()), array.toArray());
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestTolerantJson)
#include "test_tolerant_json.moc"
