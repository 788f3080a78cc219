// The register's row card and day groups: lateness colours, what a survey or weather record shows,
// evidence photos, the figures line, and day headers.

#include "core/theme/pellorin_theme.h"
#include "model/records/domain/daily_diary.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "features/project_records/presentation/daily_diary_dialog.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/record_view_parts.h"
#include "record_fixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include "test_registry.h"

namespace {
namespace registerviewstest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;

// A photo held inside the record as a data address, so a card can draw it without fetching
// anything. The rows below set it against a storage address, which the card treats differently.
const QString tinyPng =
    QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
                   "z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// Takes the record by value and returns the changed copy. The due date is counted from today, so
// the expected lateness is the same whatever day the tests run.
ProjectActionItem dueOffset(ProjectActionItem item, int days) {
    item.dueAt = Instant::parse(QDate::currentDate().addDays(days).toString(Qt::ISODate));
    return item;
}

// Gives empty text both for a missing label and for an empty one. A row that expects "" therefore
// accepts either; tests that need the label to be absent look for the widget itself.
QString labelText(const QWidget *card, const QString &name) {
    const auto *label = card->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Collects the accessible name of each widget that has one and holds a "record-meta-value" label
// somewhere below it. Containers without an accessible name are passed over, though they hold such
// labels too. The order is that of findChildren, and the comparisons depend on it.
QStringList metaValues(const QWidget *card) {
    QStringList values;
    for (const QWidget *item : card->findChildren<QWidget *>()) {
        if (!item->accessibleName().isEmpty() && item->findChild<QLabel *>(QStringLiteral("record-meta-value"))) {
            values << item->accessibleName();
        }
    }
    return values;
}

// Builds cards, day groups and dialogs from made-up records and reads back what they show, by
// object name or through their own accessors. Most of it needs no visible window; the last test
// shows its widgets, because it measures their laid-out sizes. That test also changes the style of
// the whole application, so it has to stay last.
class TestRegisterViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An invalid QColor stands for a card with no tint. The amber edge lies between the rows for 7
    // and 8 days ahead, and a closed record is never late, however old its due date.
    void lateness_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QString>("dateSuffix");
        QTest::newRow("overdue") << dueOffset(record("a"), -3) << QColor(0xFFEF4444) << " (3d late)";
        QTest::newRow("due in 7") << dueOffset(record("b"), 7) << QColor(0xFFF59E0B) << "";
        QTest::newRow("due in 8") << dueOffset(record("c"), 8) << QColor() << "";
        ProjectActionItem closed = dueOffset(record("d"), -3);
        closed.status = QStringLiteral("Closed");
        QTest::newRow("closed and past") << closed << QColor() << "";
        // Weather keeps the ordinary surface but still says how late it is.
        QTest::newRow("weather overdue") << dueOffset(record("e", "Weather"), -2) << QColor() << " (2d late)";
    }
    void lateness() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QColor, tint);
        QFETCH(QString, dateSuffix);
        const ActionRowCard card(item, QStringLiteral("dd MMM yyyy"), {});
        QCOMPARE(card.lateness(), tint);
        const QString date = labelText(&card, QStringLiteral("record-date"));
        // Every text ends with an empty suffix, so this line alone proves nothing for the rows
        // that expect none. The next one does, by requiring that "late" is absent there.
        QCOMPARE(date.endsWith(dateSuffix), true);
        QCOMPARE(date.contains(QLatin1String("late")), !dateSuffix.isEmpty());
    }

    // Compares a survey and an RFI that both have an approved client answer. The survey shows its
    // owner and nothing about the client, a status or a date; the RFI shows the lot.
    void whatACardShows() {
        ProjectActionItem survey = record("s", "Site survey");
        survey.requiresClientResponse = true;
        survey.clientStatus = QStringLiteral("Approved");
        const ActionRowCard surveyCard(survey, QStringLiteral("dd MMM yyyy"), {});
        QCOMPARE(metaValues(&surveyCard), QStringList{"Owner: Unassigned"});
        // Looked up as widgets rather than through labelText, so that an empty label would fail as
        // well.
        QVERIFY(!surveyCard.findChild<ActionStatusSelectField *>());
        QVERIFY(!surveyCard.findChild<QLabel *>(QStringLiteral("record-journal")));
        QVERIFY(!surveyCard.findChild<QLabel *>(QStringLiteral("record-date")));

        ProjectActionItem answered = record("r", "RFI");
        // The spaces are there to be trimmed: the card must read "Owner: Sam".
        answered.ownerName = QStringLiteral(" Sam ");
        answered.requiresClientResponse = true;
        answered.clientStatus = QStringLiteral("Approved");
        answered.riskAllocation = QStringLiteral("Client risk");
        answered.priority = QStringLiteral("high");
        answered.status = QStringLiteral("Pending");
        const ActionRowCard card(answered, QStringLiteral("dd MMM yyyy"), {});
        // The order counts. The priority "high" appears as "RAG: Red", and the client gives two
        // values, one for the request and one for the answer.
        QCOMPARE(metaValues(&card), (QStringList{"Owner: Sam", "Risk: Client risk", "RAG: Red",
                                                 "Client: Response required", "Client: Approved"}));
        QCOMPARE(labelText(&card, QStringLiteral("record-journal")), QStringLiteral("Client response - Approved."));
        // The stored status is "Pending", which the field shows as its choice "Open".
        QCOMPARE(card.findChild<ActionStatusSelectField *>()->currentText(), QStringLiteral("Open"));
        // An RFI without a due date says so, while the survey above has no date label at all.
        QCOMPARE(labelText(&card, QStringLiteral("record-date")), QStringLiteral("No due date"));
    }

    void evidenceAndFigures_data() {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QString>("photoCount");
        QTest::addColumn<int>("thumbnails");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("figures");
        // A storage address is not counted as an attached photo and gets no thumbnail. A negative
        // cost with no days claimed gives no figures line.
        QTest::newRow("stored photos only, negative cost")
            << QStringList{"storage://project-media/p/1.jpg"} << "" << 0 << qint64(0) << -50.0 << "";
        // The count names all three photos while the strip stops at two thumbnails. A cost alone
        // is enough for the line, and the days then read 0.
        QTest::newRow("three inline photos and a cost")
            << QStringList{tinyPng, tinyPng, tinyPng} << "3 photos attached" << 2 << qint64(0) << 1250.0
            << "0d claimed / 0d agreed \u2022 GBP 1,250.00";
        // Days alone are enough too, and the cost is then written as "GBP 0.00" rather than left
        // out.
        QTest::newRow("one photo, days claimed") << QStringList{tinyPng} << "1 photo attached" << 1 << qint64(4) << 0.0
                                                 << "4d claimed / 0d agreed \u2022 GBP 0.00";
    }
    void evidenceAndFigures() {
        QFETCH(QStringList, photos);
        QFETCH(QString, photoCount);
        QFETCH(int, thumbnails);
        QFETCH(qint64, claimed);
        QFETCH(double, cost);
        QFETCH(QString, figures);
        ProjectActionItem item = record("x", "Variation");
        item.photoUrls = photos;
        item.delayDaysClaimed = claimed;
        // The field holds a CBOR value, so the number is wrapped before it is stored.
        item.costImpact = QCborValue(cost);
        const ActionRowCard card(item, QStringLiteral("dd MMM yyyy"), {});
        QCOMPARE(labelText(&card, QStringLiteral("record-photo-count")), photoCount);
        const auto *strip = card.findChild<ActionPhotoStrip *>();
        // A card without photos may have no strip, and that counts as zero thumbnails.
        QCOMPARE(strip ? strip->thumbnailCount() : 0, thumbnails);
        QCOMPARE(labelText(&card, QStringLiteral("record-figures")), figures);
    }

    // Checks how records are split by day, what a header click opens and when the PDF button
    // exists. The same inputs are changed and used again for each further list.
    void dayGroupsStartClosed() {
        RecordDayExport exportDay = [](const QDate &, const QList<ProjectActionItem> &) {};
        ActionRegister::Inputs inputs;
        inputs.section = records::recordSectionForLabel(QStringLiteral("All"));
        ProjectActionItem diary = record("d", "Daily site diary");
        ProjectActionItem other = record("o", "Site note");
        ProjectActionItem earlier = record("e", "Site note");
        // Moves this record to a day of its own, which leaves the other two together: groups of 2
        // and 1.
        earlier.raisedAt = at(QStringLiteral("2026-01-04"));
        inputs.records = {diary, other, earlier};
        inputs.exportDay = exportDay;
        ActionRegister list(inputs);
        QCOMPARE(list.groups().size(), 2);
        QCOMPARE(list.groups()[0]->countText(), QStringLiteral("2 records"));
        QCOMPARE(list.groups()[1]->countText(), QStringLiteral("1 record"));
        QVERIFY(!list.groups()[0]->expanded() && !list.groups()[1]->expanded());
        QVERIFY(list.groups()[0]->findChild<QWidget *>(QStringLiteral("record-day-pdf")));
        // The click opens its own day and must leave the other closed.
        list.groups()[0]->header()->click();
        QVERIFY(list.groups()[0]->expanded());
        QVERIFY(!list.groups()[1]->expanded());
        // A diary entry gets the diary card, in any section's list.
        QVERIFY(list.findChild<DailyDiaryDesktopCard *>(QStringLiteral("diary-card-d")));
        QVERIFY(list.findChild<ActionRowCard *>(QStringLiteral("record-row-o")));

        // An empty callback means the day cannot be exported, so the header must come without the
        // button.
        inputs.exportDay = {};
        ActionRegister withoutExport(inputs);
        QVERIFY(!withoutExport.findChild<QWidget *>(QStringLiteral("record-day-pdf")));

        // With no records the list shows its message in place of groups, and the wording is the
        // general one even under "Variations".
        inputs.records = {};
        inputs.section = records::recordSectionForLabel(QStringLiteral("Variations"));
        ActionRegister empty(inputs);
        QCOMPARE(labelText(&empty, QStringLiteral("empty-actions-title")),
                 QStringLiteral("No project records captured yet"));
    }

    void formColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("light") << false << QColor(Qt::white) << QColor(0xFF6C63FF);
        QTest::newRow("dark") << true << QColor(0xFF0B122B) << QColor(0xFF8B83FF);
    }
    void formColours() {
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(QColor, accent);
        QCOMPARE(actionFormColours(dark).fill, fill);
        QCOMPARE(actionFormColours(dark).accent, accent);
        // Forcing the light form wins over any theme.
        QWidget form;
        // The second argument forces the light form, so the answer is false without looking at the
        // widget's theme.
        QVERIFY(!actionFormIsDark(&form, true));
        applyActionFormTheme(&form, true);
        // The colours land in the widget's own palette: Base has the fill and Highlight the
        // accent, the same values as in the "light" row.
        QCOMPARE(form.palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(form.palette().color(QPalette::Highlight), QColor(0xFF6C63FF));
    }

    // The record answers one question of nine. The card must still list nine, with "progress" in
    // the fourth place, trimmed, and the placeholder in the other eight.
    void diaryCardShowsEveryQuestion() {
        const ProjectActionItem diary = withJournal(
            record("d", "Daily site diary"),
            {entry({{"type", "daily-site-diary-meta"}, {"answers", entry({{"progress", " Roof felted "}})}})});
        const DailyDiaryDesktopCard card(diary, {}, {});
        QStringList expected(9, QStringLiteral("Nothing recorded"));
        expected[3] = QStringLiteral("Roof felted");
        QCOMPARE(card.shownAnswers(), expected);
    }

    // Controls sized from their text keep all of it in a narrow register: the status field has room
    // for its longest choice whichever is shown, the day's PDF button and the diary's photo button for
    // their labels. Last: it puts the app's own style in place.
    void controlsKeepTheirWholeText() {
        // Sizes depend on the style and its fonts, so it is put in place before any of the widgets
        // below is made.
        PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark());
        // Gathers the texts that do not fit, so one run names each of them instead of stopping at
        // the first.
        QStringList cut;
        // A button is whole when it is at least as wide and as high as its size hint. A missing
        // button is added to the list as well, so it cannot pass unnoticed.
        const auto wholeButton = [&cut](const QPushButton *button) {
            if (!button || button->width() < button->sizeHint().width() ||
                button->height() < button->sizeHint().height()) {
                cut << (button ? button->text() : QStringLiteral("a missing button"));
            }
        };

        ProjectActionItem answered = record("r", "RFI");
        answered.status = QStringLiteral("Awaiting response");
        ActionRowCard card(answered, QStringLiteral("dd MMM yyyy"), {});
        card.resize(520, card.sizeHint().height());
        card.show();
        // The layout gives the children their final sizes when the window is shown, so nothing is
        // measured before that.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *status = card.findChild<ActionStatusSelectField *>();
        QVERIFY(status && status->count() > 1);
        // Each choice is made current in turn, because the field must have room for the longest
        // one whichever is shown.
        for (int i = 0; i < status->count(); ++i) {
            status->setCurrentIndex(i);
            QStyleOptionComboBox option;
            // initFrom fills in what any widget has, such as its rectangle and font. The text and
            // icon of a combo box are added by hand.
            option.initFrom(status);
            option.currentText = status->currentText();
            option.currentIcon = status->itemIcon(i);
            option.iconSize = status->iconSize();
            // The style answers with the part left for the text once the frame and arrow are taken
            // off, which is narrower than the widget.
            const QRect field =
                status->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, status);
            // Icon, a gap of 4 and the text have to fit together: with an icon 12 wide and a text
            // of 90, the field needs at least 106.
            if (field.width() <
                status->iconSize().width() + 4 + status->fontMetrics().horizontalAdvance(status->itemText(i))) {
                cut << status->itemText(i);
            }
        }

        ActionRegister::Inputs inputs;
        inputs.section = records::recordSectionForLabel(QStringLiteral("All"));
        inputs.records = {record("d", "Daily site diary"), record("o", "Site note")};
        inputs.exportDay = [](const QDate &, const QList<ProjectActionItem> &) {};
        ActionRegister list(inputs);
        // A narrow register, where the day header has to share its width with the button.
        list.resize(420, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        wholeButton(list.findChild<QPushButton *>(QStringLiteral("record-day-pdf")));

        records::DailyDiaryDraft draft = records::dailyDiaryDraftFor(record("d", "Daily site diary"));
        draft.photos = {tinyPng};
        DailyDiaryDialog diary(draft, {});
        diary.resize(640, diary.sizeHint().height());
        diary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&diary));
        auto *photos = diary.findChild<QPushButton *>(QStringLiteral("diary-photos"));
        // One photo gives the singular label. A missing button reads as empty text here, so the
        // comparison fails without following a null pointer.
        QCOMPARE(photos ? photos->text() : QString(), QStringLiteral("10. 1 photo selected"));
        wholeButton(photos);

        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(QStringLiteral(", "))));
    }
};

} // namespace registerviewstest

using registerviewstest::TestRegisterViews;

} // namespace

PELLORIN_TEST_MAIN(TestRegisterViews)
#include "test_register_views.moc"
