// The small inputs of the site app's capture editors: the photo row, the text field and the date
// button.

#include "features/site/presentation/snag_inputs.h"

#include "event_turns.h"
#include "snag_fixtures.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::snagfixtures;

namespace {

// Each test builds one input directly, presses its buttons through click() and compares the texts
// shown and the values handed to the callbacks. The photo row and the text field answer at once,
// while the date button runs its picker as a coroutine, so that test lets queued work run before
// it looks. Lists and counters that the callbacks write to are locals captured by reference and
// declared before the widget, so they outlive it.
class SnagInputsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void photoRowHeaderAndButton_data() {
        // The header adds a count once there is a picture. The button reads "Add" on an empty row
        // of either kind, then "More" on a photo row but "Edit" on a sketch row.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sketchRow");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("button");
        QTest::newRow("empty photo row") << 0 << false << "Photo (required)"
                                         << "Add";
        QTest::newRow("empty sketch row") << 0 << true << "Photo (required)"
                                          << "Add";
        QTest::newRow("one photo") << 1 << false << "Photo (required) - 1 attached"
                                   << "More";
        QTest::newRow("two photos") << 2 << false << "Photo (required) - 2 attached"
                                    << "More";
        QTest::newRow("sketch held") << 1 << true << "Photo (required) - 1 attached"
                                     << "Edit";
    }
    void photoRowHeaderAndButton() {
        QFETCH(int, count);
        QFETCH(bool, sketchRow);
        QStringList images;
        for (int i = 0; i < count; ++i) {
            images << snagPhoto(i == 0 ? Qt::red : Qt::blue);
        }
        int adds = 0;
        MobileSnagPhotoRow row(
            QStringLiteral("Photo (required)"), images, [&adds] { ++adds; }, {}, {}, sketchRow);
        QTEST(row.headerText(), "header");
        QTEST(row.addButton()->text(), "button");
        QCOMPARE(row.removeButtons().size(), count);
        row.addButton()->click();
        QCOMPARE(adds, 1);
    }

    void photoRowButtonsNameAndHandOverTheirPicture() {
        // The first and third pictures are made from the same colour, so the numbers in the
        // tooltips have to come from the position in the row, not from the picture.
        const QStringList images{snagPhoto(Qt::red), snagPhoto(Qt::green), snagPhoto(Qt::red)};
        QStringList removed;
        QStringList markedUp;
        MobileSnagPhotoRow row(
            QStringLiteral("Completion photo"), images, {}, [&removed](QString image) { removed << image; },
            [&markedUp](QString image) { markedUp << image; });
        QStringList tips;
        for (QToolButton *button : row.removeButtons()) {
            tips << button->toolTip();
        }
        for (QToolButton *button : row.markUpButtons()) {
            tips << button->toolTip();
        }
        QCOMPARE(tips, (QStringList{"Remove Completion photo 1", "Remove Completion photo 2",
                                    "Remove Completion photo 3", "Mark up Completion photo 1",
                                    "Mark up Completion photo 2", "Mark up Completion photo 3"}));
        // The callbacks receive the picture itself, not its index: the second remove button hands
        // over images.at(1), the third mark-up button images.at(2).
        row.removeButtons().at(1)->click();
        row.markUpButtons().at(2)->click();
        QCOMPARE(removed, QStringList{images.at(1)});
        QCOMPARE(markedUp, QStringList{images.at(2)});
        // A row without actions ignores its buttons.
        MobileSnagPhotoRow bare(QStringLiteral("Sketch (optional)"), {images.first()}, {}, {}, {}, true);
        // All three callbacks were passed empty, so a click has to do nothing instead of calling
        // an empty function.
        bare.removeButtons().first()->click();
        bare.markUpButtons().first()->click();
        bare.addButton()->click();
    }

    void textFieldLinesAndKeyboard_data() {
        // The field becomes multi-line when more than one line is allowed at most, not by its
        // minimum: the note starts at one line but may grow to four.
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("one line") << 1 << 1 << false;
        QTest::newRow("note") << 1 << 4 << true;
        QTest::newRow("completion comment") << 2 << 3 << true;
    }
    void textFieldLinesAndKeyboard() {
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        QFETCH(bool, multiLine);
        MobileSnagTextField field(QStringLiteral("Snag title"), QStringLiteral("title"), minLines, maxLines);
        QCOMPARE(field.multiLine(), multiLine);
        QCOMPARE(field.keyboard(),
                 multiLine ? Qt::InputMethodHints(Qt::ImhMultiLine) : Qt::InputMethodHints(Qt::ImhNone));
        // The kind of editor follows the same choice, a QPlainTextEdit for several lines and a
        // QLineEdit for one. The cast has to match, since qobject_cast gives null for any other
        // type.
        if (multiLine) {
            QCOMPARE(qobject_cast<QPlainTextEdit *>(field.editor())->placeholderText(), QStringLiteral("Snag title"));
        } else {
            QCOMPARE(qobject_cast<QLineEdit *>(field.editor())->placeholderText(), QStringLiteral("Snag title"));
        }
        field.setText(QStringLiteral("Cracked tile"));
        QCOMPARE(field.text(), QStringLiteral("Cracked tile"));
    }

    void dateButtonOpensThePickerAndTakesThePickedDay() {
        QList<QDate> changes;
        QList<QDate> opened;
        // What the fake picker answers. Empty stands for a picker closed without a choice; it is
        // captured by reference, so the test can change it between presses.
        std::optional<QDate> answer;
        DateSelect button(
            QStringLiteral("Snag list date"), QDate(2025, 1, 31), [&changes](QDate date) { changes << date; },
            &snagDateText);
        QCOMPARE(button.dateText(), QStringLiteral("31 Jan 25"));
        button.setPicker([&](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            opened << initial << first << last;
            co_return answer;
        });
        button.click();
        // The click only starts the picker; its answer is taken up once the queued work has run.
        runQueuedWork();
        // The picker opens on the date shown and is limited to the days from 1 January 2020 to 1
        // January 2100.
        QCOMPARE(opened, (QList<QDate>{QDate(2025, 1, 31), QDate(2020, 1, 1), QDate(2100, 1, 1)}));
        // No answer means no callback and no change, so the button keeps 31 January.
        QVERIFY(changes.isEmpty());
        QCOMPARE(button.date(), std::optional<QDate>(QDate(2025, 1, 31)));
        answer = QDate(2026, 3, 3);
        button.click();
        runQueuedWork();
        QCOMPARE(changes, QList<QDate>{QDate(2026, 3, 3)});
        QCOMPARE(button.dateText(), QStringLiteral("03 Mar 26"));
        // The next picker opens on the date now shown.
        opened.clear();
        // Answers nothing again, so this press only shows which date the picker was opened on: the
        // 3 March just taken, not the 31 January the button was built with.
        answer.reset();
        button.click();
        runQueuedWork();
        QCOMPARE(opened.value(0), QDate(2026, 3, 3));
    }
};

} // namespace

PELLORIN_TEST_MAIN(SnagInputsTest)
#include "test_snag_inputs.moc"
