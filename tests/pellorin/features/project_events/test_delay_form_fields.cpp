// The submission editor's input pieces: fields in columns by width, the date button and its picker
// range, the choice, text and number fields and what each hands back.

#include "features/project_events/presentation/delay_form_fields.h"

#include "async/wait_for.h"
#include "shared/kit/form_fields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// What the field asked of its picker in one call: the date to open on and the two ends of the
// range.
struct PickerCall {
    QDate initial;
    QDate first;
    QDate last;
};

// A free function rather than a coroutine lambda: its parameters are copied into the coroutine
// frame, while a lambda's captures would stay in the closure and could be gone when the body runs.
// The list is passed by pointer, so it must outlive the task.
QCoro::Task<std::optional<QDate>> answerPicker(QList<PickerCall> *calls, std::optional<QDate> answer, QDate initial,
                                               QDate first, QDate last) {
    calls->append(PickerCall{initial, first, last});
    co_return answer;
}

class TestDelayFormFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldsInColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("columns");
        // Three fields of 240 take 720 and leave 40 for the two gaps; a fourth would need 960
        // before any gap, so it wraps.
        QTest::newRow("three of 240 in 760") << 760 << 4 << 3;
        // At 1200 there is room for more than two fields of 240, but the column count stops at the
        // number of fields.
        QTest::newRow("no more columns than fields") << 1200 << 2 << 2;
        // 180 is less than the 240 asked for, yet one column remains and the field shrinks to fit
        // it.
        QTest::newRow("narrower than one field") << 180 << 3 << 1;
    }
    void fieldsInColumns() {
        QFETCH(int, width);
        QFETCH(int, fields);
        QFETCH(int, columns);
        QList<QWidget *> widgets;
        for (int i = 0; i < fields; ++i) {
            widgets << new QLineEdit;
        }
        DelayResponsiveFields row(widgets, 240);
        row.resize(width, 200);
        row.show();
        // Geometry is settled only after the show events and the layout have run, so both are
        // forced before columns and widths are read.
        QCoreApplication::processEvents();
        row.layout()->activate();
        QCOMPARE(row.columns(), columns);
        // The columns share what is left after the gaps between them. One column in 180 has no gap
        // and gets all 180. The check below allows one pixel either way for the remainder of the
        // division.
        const int expected = (width - (columns - 1) * DelayResponsiveFields::gap) / columns;
        QVERIFY2(qAbs(widgets.first()->width() - expected) <= 1,
                 qPrintable(QString::number(widgets.first()->width()) + " != " + QString::number(expected)));
        // With four fields in three columns, the field at index 3 opens the second row. When
        // fields equal columns there is no such index, so the check is skipped.
        if (fields > columns) {
            QVERIFY(widgets.at(columns)->geometry().top() > widgets.first()->geometry().bottom());
        }
    }

    // Eight years either side of this year's first day; the field's date or today first.
    void datePicker_data() {
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::addColumn<std::optional<QDate>>("answer");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QString>("shown");
        // Without a date the picker opens on the fixed today, 18 December 2026, and the field then
        // shows the answer.
        QTest::newRow("chosen from today") << std::optional<QDate>() << std::optional<QDate>(QDate(2027, 2, 3))
                                           << QDate(2026, 12, 18) << "03 Feb 2027";
        // An empty answer stands for a dismissed picker: the field keeps its date and reports no
        // change.
        QTest::newRow("cancelled") << std::optional<QDate>(QDate(2026, 5, 1)) << std::optional<QDate>()
                                   << QDate(2026, 5, 1) << "01 May 2026";
    }
    void datePicker() {
        QFETCH(std::optional<QDate>, date);
        QFETCH(std::optional<QDate>, answer);
        QFETCH(QDate, initial);
        QFETCH(QString, shown);
        QList<QDate> changes;
        DelayDateField field(QStringLiteral("Response due"), date, QStringLiteral("dd MMM yyyy"),
                             [&changes](QDate chosen) { changes << chosen; });
        QCOMPARE(field.dateText(), date ? formatDatePatternForTest(*date) : QStringLiteral("Not set"));
        QList<PickerCall> calls;
        field.setPicker([&calls, answer](QWidget *, QDate from, QDate first, QDate last) {
            return answerPicker(&calls, answer, from, first, last);
        });
        // Today is fixed so that the range does not depend on the machine's clock: 2026 less 8
        // gives 1 January 2018, and 2026 plus 8 gives 1 January 2034.
        field.setToday([] { return QDate(2026, 12, 18); });
        async::waitForTask(field.choose());
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().initial, initial);
        QCOMPARE(calls.first().first, QDate(2018, 1, 1));
        QCOMPARE(calls.first().last, QDate(2034, 1, 1));
        QCOMPARE(changes, answer ? QList<QDate>{*answer} : QList<QDate>());
        QCOMPARE(field.dateText(), shown);
    }

    void choiceField() {
        QStringList chosen;
        DelayChoiceField field(QStringLiteral("Time unit"), QStringLiteral("Fortnights"),
                               {QStringLiteral("Working days"), QStringLiteral("Calendar days")},
                               [&chosen](QString value) { chosen << value; });
        // "Fortnights" is not among the options, so the first option is shown in its place. The
        // change handler is not called for that substitution.
        QCOMPARE(field.shownValue(), QStringLiteral("Working days"));
        QVERIFY(chosen.isEmpty());
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test
        // moves the index and then emits the signal itself.
        field.dropdown()->box()->setCurrentIndex(1);
        Q_EMIT field.dropdown()->box()->activated(1);
        QCOMPARE(chosen, QStringList{"Calendar days"});
        // A value outside the options is ignored and leaves the list of reported choices as it
        // was.
        field.choose(QStringLiteral("Weeks"));
        QCOMPARE(chosen, QStringList{"Calendar days"});
    }

    void textFieldLabels_data() {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("labelAbove");
        QTest::addColumn<bool>("above");
        QTest::addColumn<int>("minLines");
        // The label goes above when it is asked for or when the field may hold several lines. One
        // line keeps a minimum of one; a maximum of four starts at two.
        QTest::newRow("one line, label inside") << 1 << false << false << 1;
        QTest::newRow("one line, label above") << 1 << true << true << 1;
        QTest::newRow("several lines") << 4 << false << true << 2;
    }
    void textFieldLabels() {
        QFETCH(int, maxLines);
        QFETCH(bool, labelAbove);
        QFETCH(bool, above);
        QFETCH(int, minLines);
        QStringList changes;
        DelayTextField::Options options;
        options.key = QStringLiteral("delay-1-title");
        options.label = QStringLiteral("Title");
        options.initial = QStringLiteral("Late steel");
        options.onChange = [&changes](QString text) { changes << text; };
        options.maxLines = maxLines;
        options.labelAbove = labelAbove;
        DelayTextField field(options);
        QCOMPARE(field.objectName(), QStringLiteral("delay-1-title"));
        QCOMPARE(field.labelShownAbove(), above);
        QCOMPARE(field.minimumLines(), minLines);
        QCOMPARE(field.input()->text(), QStringLiteral("Late steel"));
        // Filling in the initial text does not count as a change; the first report comes from the
        // edit below.
        QVERIFY(changes.isEmpty());
        field.input()->setText(QStringLiteral("Late steel delivery"));
        QCOMPARE(changes.last(), QStringLiteral("Late steel delivery"));
    }

    void numberFieldHandsBackTheRawText() {
        QStringList changes;
        DelayNumberField field(
            QStringLiteral("delay-1-cost"), QStringLiteral("Amount claimed"), QStringLiteral("0"),
            [&changes](QString text) { changes << text; }, QStringLiteral("£"));
        // keyClicks sends one character at a time after the initial "0", so each key gives its own
        // report: "01", "01," and "01,2". The leading zero and the comma stay in, and the pound
        // sign is not part of the text.
        QTest::keyClicks(field.editor(), QStringLiteral("1,2"));
        QCOMPARE(changes, (QStringList{"01", "01,", "01,2"}));
    }

private:
    // Spells out the pattern given to the field, so the expected text is worked out apart from the
    // field's own formatting.
    static QString formatDatePatternForTest(const QDate &date) { return date.toString(QStringLiteral("dd MMM yyyy")); }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayFormFields)
#include "test_delay_form_fields.moc"
