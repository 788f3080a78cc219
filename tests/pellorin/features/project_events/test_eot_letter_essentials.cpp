// The submission editor's panel as the user types: texts typed survive updates of other fields,
// number fields read what is typed and show it back in their own form, derived texts show cleaned
// and stay stored until typed over, the optional sections make their fields afresh, and the dates
// show their fallbacks and the overdue colour.

#include "features/project_events/presentation/eot_letter_essentials_panel.h"

#include "features/project_events/presentation/delay_form_fields.h"
#include "shared/kit/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;

namespace {

// A panel over one working event, as the dialog drives it.
struct PanelFixture {
    // The panel never writes to this directly: each change arrives through the update callback
    // below. It is declared before panel, so the panel is destroyed first and its callback can't
    // reach an event that is already gone.
    DelayEotEvent event;
    std::unique_ptr<EotLetterEssentialsPanel> panel;

    // The update callback captures this, so a fixture must stay where it was built; moving it
    // would leave the panel calling into the old object.
    explicit PanelFixture(DelayEotEvent start, std::optional<QDate> proposed = std::nullopt) : event(std::move(start)) {
        EotLetterEssentialsPanel::Input input;
        input.event = event;
        input.projectProposedHandover = proposed;
        // A fixed day keeps the overdue check independent of the clock of the machine that runs
        // the tests.
        input.today = [] { return QDate(2025, 3, 10); };
        // Each edit goes full circle: the change is applied to the event, and the panel is then
        // given the result. This is what lets a test see whether an update of one field disturbs
        // another. The panel pointer is set only once make_unique has returned, so the callback
        // can run only after the panel's constructor has finished.
        input.update = [this](std::function<void(DelayEotEvent &)> change) {
            change(event);
            panel->setEvent(event, false);
        };
        panel = std::make_unique<EotLetterEssentialsPanel>(input);
        panel->resize(1000, 1600);
        panel->show();
    }

    // Fields are found by object name, the event id plus a suffix, such as
    // "delay-5-letter-reference". The result is null when no such field exists, for instance while
    // its section is closed, because qobject_cast passes a null pointer through.
    QWidget *editorOf(const QString &suffix) const {
        auto *field = panel->findChild<QWidget *>(event.id + suffix);
        if (auto *text = qobject_cast<DelayTextField *>(field)) {
            return text->input()->editor();
        }
        if (auto *number = qobject_cast<DelayNumberField *>(field)) {
            return number->editor();
        }
        return nullptr;
    }
    // A missing field gives a marker text instead of an empty one, so a test can tell a field that
    // shows nothing from a field that isn't there.
    QString shown(const QString &suffix) const {
        QWidget *editor = editorOf(suffix);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            return line->text();
        }
        if (auto *box = qobject_cast<QPlainTextEdit *>(editor)) {
            return box->toPlainText();
        }
        return QStringLiteral("<no field>");
    }
    // Replaces the whole text in one step rather than key by key. QLineEdit::setText emits
    // textChanged but not textEdited, so only code listening to the former hears of it. A suffix
    // without a field is passed over silently, which leaves it to the checks that follow to
    // notice.
    void type(const QString &suffix, const QString &text) const {
        QWidget *editor = editorOf(suffix);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(text);
        } else if (auto *box = qobject_cast<QPlainTextEdit *>(editor)) {
            box->setPlainText(text);
        }
    }
    // The shown date fields by label.
    DelayDateField *date(const QString &label) const {
        // isHidden asks whether the field itself is hidden, not whether it can be seen on screen,
        // so a field that merely lies outside the visible area is still found.
        for (DelayDateField *field : panel->findChildren<DelayDateField *>()) {
            if (field->label() == label && !field->isHidden()) {
                return field;
            }
        }
        return nullptr;
    }
    QString choice(const QString &label) const {
        for (QComboBox *box : panel->findChildren<QComboBox *>()) {
            // Boxes are matched by accessible name in full, so the asterisk in "Contract framework
            // *" is part of the key.
            if (box->accessibleName() == label) {
                return box->currentText();
            }
        }
        return QStringLiteral("<no choice>");
    }
};

DelayEotEvent panelEvent() {
    DelayEotEvent event;
    event.id = QStringLiteral("delay-5");
    event.reference = QStringLiteral("EOT-005");
    event.title = QStringLiteral("Late steel");
    return event;
}

class TestEotLetterEssentials : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The text ends in a blank on purpose: if the update caused by the days field wrote the
    // reference back trimmed, or built the field again, the blank or the pointer compared below
    // would differ.
    void typedTextSurvivesOtherChanges() {
        PanelFixture fixture(panelEvent());
        QWidget *reference = fixture.editorOf(QStringLiteral("-letter-reference"));
        fixture.type(QStringLiteral("-letter-reference"), QStringLiteral("EOT-005 rev A "));
        fixture.type(QStringLiteral("-letter-days-claimed"), QStringLiteral("4"));
        // Compares addresses: the same editor object must still be in place, since a new one would
        // lose the cursor and focus of someone typing.
        QCOMPARE(fixture.editorOf(QStringLiteral("-letter-reference")), reference);
        QCOMPARE(fixture.shown(QStringLiteral("-letter-reference")), QStringLiteral("EOT-005 rev A "));
        QCOMPARE(fixture.event.reference, QStringLiteral("EOT-005 rev A ")); // as typed, untrimmed
        QCOMPARE(fixture.event.daysClaimed, 4);
    }

    void numbersAreReadAsTyped_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shownNext");
        // A half rounds up here: 2.5 is stored as 3, and a field made from that value shows "3".
        QTest::newRow("days rounded") << "-letter-days-claimed"
                                      << "2.5" << 3.0 << "3";
        QTest::newRow("days cleared") << "-letter-days-claimed"
                                      << "" << 0.0 << "";
        // The comma is accepted as grouping when read but isn't put back: 1250.5 comes back with
        // two decimals as "1250.50".
        QTest::newRow("amount with grouping") << "-letter-cost-impact"
                                              << "1,250.5" << 1250.5 << "1250.50";
        // Text that is no number is stored as zero rather than leaving the old 99 in place, and
        // zero is shown as an empty field.
        QTest::newRow("amount unreadable") << "-letter-cost-impact"
                                           << "abc" << 0.0 << "";
    }
    void numbersAreReadAsTyped() {
        QFETCH(QString, suffix);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shownNext);
        DelayEotEvent start = panelEvent();
        // Both values start away from zero, so the rows that expect 0 prove that something was
        // written.
        start.daysClaimed = 9;
        start.potentialCost = 99;
        PanelFixture fixture(start);
        fixture.type(suffix, typed);
        const double value = suffix.contains(u"days") ? double(fixture.event.daysClaimed) : fixture.event.potentialCost;
        QCOMPARE(value, stored);
        // A second panel is built from the stored event because the first still holds the text as
        // typed; only a fresh field shows the number in its own form.
        PanelFixture next(fixture.event);
        QCOMPARE(next.shown(suffix), shownNext);
    }

    // Stock early-warning wording is shown empty, kept until typed over, and a text typed over
    // several lines is stored so but shown on one line when the section is made again.
    void derivedTextsAreOnlyShown() {
        DelayEotEvent start = panelEvent();
        start.programmeImpact = QStringLiteral("The EWN identified a delay to the roof");
        PanelFixture fixture(start);
        // The supporting section starts closed, and its fields don't exist until it is opened.
        QCOMPARE(fixture.shown(QStringLiteral("-letter-impact")), QStringLiteral("<no field>"));
        fixture.panel->setSectionOpen(EotLetterEssentialsPanel::Section::supporting, true);
        QCOMPARE(fixture.shown(QStringLiteral("-letter-impact")), QString());
        // The impact field is showing an empty text at this point. An update from another field
        // must not carry that empty text back into the event, or the stored wording would be lost
        // without anyone touching it.
        fixture.type(QStringLiteral("-letter-reference"), QStringLiteral("EOT-006"));
        QCOMPARE(fixture.event.programmeImpact, start.programmeImpact);

        fixture.type(QStringLiteral("-letter-evidence"), QStringLiteral("Photos\n  and emails"));
        QCOMPARE(fixture.event.evidenceSummary, QStringLiteral("Photos\n  and emails"));
        // Closing and opening again forces the field to be made from the stored text, where the
        // line break and the two blanks become a single blank.
        fixture.panel->setSectionOpen(EotLetterEssentialsPanel::Section::supporting, false);
        QVERIFY(!fixture.panel->isSectionOpen(EotLetterEssentialsPanel::Section::supporting));
        fixture.panel->setSectionOpen(EotLetterEssentialsPanel::Section::supporting, true);
        // QTRY_COMPARE keeps the event loop running until the text matches or time runs out, so
        // work queued by the section change has a chance to finish.
        QTRY_COMPARE(fixture.shown(QStringLiteral("-letter-evidence")), QStringLiteral("Photos and emails"));
    }

    // A stored value the boxes don't offer shows as a fallback, "Draft" or "Not set". The fallback
    // is display only: after an edit elsewhere, the event must still hold "agreed" and "FIDIC".
    void choicesShowWhatTheyOffer() {
        DelayEotEvent start = panelEvent();
        start.status = QStringLiteral("agreed");
        start.contractType = QStringLiteral("FIDIC");
        PanelFixture fixture(start);
        QCOMPARE(fixture.choice(QStringLiteral("Submission status")), QStringLiteral("Draft"));
        QCOMPARE(fixture.choice(QStringLiteral("Contract framework *")), QStringLiteral("Not set"));
        fixture.type(QStringLiteral("-letter-title"), QStringLiteral("Late steel frame"));
        QCOMPARE(fixture.event.status, QStringLiteral("agreed"));
        QCOMPARE(fixture.event.contractType, QStringLiteral("FIDIC"));
    }

    void theAssessmentSectionFollowsTheEvent() {
        DelayEotEvent start = panelEvent();
        start.daysClaimed = 5;
        start.timeUnit = QStringLiteral("Weeks");
        // The project's proposed date is given here because the event has no contract hand-over
        // date of its own; it is what the "Contract handover" field shows.
        PanelFixture fixture(start, QDate(2025, 3, 10));
        QVERIFY(!fixture.date(QStringLiteral("Revised handover requested")));
        fixture.panel->setSectionOpen(EotLetterEssentialsPanel::Section::assessment, true);
        QStringList labels;
        for (QLabel *label : fixture.panel->findChildren<QLabel *>(QStringLiteral("delayFieldLabel"))) {
            labels << label->text();
        }
        QVERIFY(labels.contains(QStringLiteral("Time assessed (Weeks)")));
        QVERIFY(labels.contains(QStringLiteral("Time agreed (Weeks)")));
        QCOMPARE(fixture.date(QStringLiteral("Contract handover"))->dateText(), QStringLiteral("10 Mar 2025"));
        // The unit appears in the labels but not in the sum: 10 March plus 5 gives 15 March,
        // counted in days although the unit says weeks.
        QCOMPARE(fixture.date(QStringLiteral("Revised handover requested"))->dateText(), QStringLiteral("15 Mar 2025"));
        // Clearing the claim stores 0 days, and with nothing agreed either there is no date to
        // work out.
        fixture.type(QStringLiteral("-letter-days-claimed"), QString());
        QCOMPARE(fixture.date(QStringLiteral("Revised handover requested"))->dateText(), QStringLiteral("Not set"));
        // The worked-out date was only shown; the event's own revised date was not filled in along
        // the way.
        QVERIFY(!fixture.event.revisedHandoverDate);
    }

    void aResponseDueYesterdayIsOverdue_data() {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<bool>("alert");
        // Measured against the fixture's day of 10 March 2025: a response due on that very day is
        // not yet late, one due the day before is.
        QTest::newRow("yesterday") << QDate(2025, 3, 9) << true;
        QTest::newRow("today") << QDate(2025, 3, 10) << false;
    }
    void aResponseDueYesterdayIsOverdue() {
        QFETCH(QDate, due);
        QFETCH(bool, alert);
        DelayEotEvent start = panelEvent();
        start.responseDueDate = due;
        PanelFixture fixture(start);
        QCOMPARE(fixture.date(QStringLiteral("Response due"))->isAlert(), alert);
    }
};

} // namespace

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc must be included after
// it; without that the meta-object code is missing and the program doesn't link.
PELLORIN_TEST_MAIN(TestEotLetterEssentials)
#include "test_eot_letter_essentials.moc"
