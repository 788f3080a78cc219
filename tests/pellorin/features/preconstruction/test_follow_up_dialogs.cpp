// The lead action dialog and the submitted tender follow-up with its journal: what they offer,
// what they give back, which inputs are refused and what a failed save says.

#include "scoped_time_zone.h"
#include "event_turns.h"

#include "async/wait_for.h"
#include "features/preconstruction/presentation/lead_action_dialog.h"
#include "features/preconstruction/presentation/tender_follow_up.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <utility>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// A wall-clock moment in the zone the cases run in.
QDateTime londonTime(int year, int month, int day, int hour = 12, int minute = 0) {
    // The zone is the process's local one, which the test class sets to London. Expected UTC texts
    // depend on it: noon on 1 July is 11:00Z, while noon in early March stays 12:00Z.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

struct PickerCall {
    QDate initial;
    QDate first;
    QDate last;
};

// A picker that records what it was asked and answers a set day.
struct FollowUpPicker {
    QList<PickerCall> calls;
    // Left empty, the picker returns no day at all; a test sets it before the dialog asks.
    std::optional<QDate> answer;
    FollowUpDatePicker picker() {
        // The returned function holds a pointer to this object, so the picker must outlive each
        // dialog or service set that was given it. In return, an answer set later is still seen.
        return [this](QWidget *, QDate initial, QDate first, QDate last,
                      DatePickerOptions) -> QCoro::Task<std::optional<QDate>> {
            calls << PickerCall{initial, first, last};
            // Handing the answer out as const makes it a copy, so it is still there for the next
            // pick; leadActionDialog() picks twice on one answer.
            co_return std::as_const(answer);
        };
    }
};

// The summary doubles as the id, so entries need distinct summaries to have distinct ids. The day,
// in April 2026, is what gives them their order.
LeadActionJournalEntry dialogEntry(const QString &summary, int day) {
    LeadActionJournalEntry entry;
    entry.id = summary;
    entry.summary = summary;
    entry.recordedAt = londonTime(2026, 4, day);
    return entry;
}

// Hidden dialogs are passed over, so one that has closed but still exists is not found again. The
// cast also accepts subclasses, and with several matches the last one wins, so the cases keep one
// dialog open at a time. Returns null when there is none.
template<typename T>
T *openDialog() {
    T *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible()) {
            found = dialog;
        }
    }
    return found;
}

// Stands in for the screen, the store and the clock of the follow-up functions. The service
// callbacks keep a pointer to the fixture, so it must outlive the tasks started with them. They
// read the failure flags and data when called, so a test can change these between two runs.
struct FollowUpFixture {
    QWidget screen;
    QStringList updates; // "id|fields|event|summary"
    QJsonObject sent;
    bool updateFails = false;
    bool listFails = false;
    QList<PreconstructionTenderEvent> events;
    FollowUpPicker picker;
    // A fixed clock makes the sent times predictable. London is still on GMT on 10 March, so this
    // moment is also 15:20Z.
    QDateTime now = londonTime(2026, 3, 10, 15, 20);

    FollowUpFixture() {
        screen.resize(900, 700);
        screen.show();
    }
    TenderFollowUpServices services() {
        TenderFollowUpServices s;
        s.updateTender = [this](QString id, QJsonObject fields, QString event, QString summary) -> QCoro::Task<> {
            // Throws before anything is recorded, so a failed save leaves both `sent` and
            // `updates` as they were.
            if (updateFails) {
                throw AppError(QStringLiteral("The tender was changed elsewhere."));
            }
            // Holds the fields of the latest save only, whereas `updates` grows with each one.
            sent = fields;
            // The entry has three parts, id, event and summary; the fields are found in `sent`.
            updates << id + QLatin1Char('|') + event + QLatin1Char('|') + summary;
            co_return;
        };
        s.listEvents = [this](QString) -> QCoro::Task<QList<PreconstructionTenderEvent>> {
            if (listFails) {
                throw AppError(QStringLiteral("offline"));
            }
            // Copied out, so the list survives the call and journal() can add to it and open the
            // journal again.
            co_return std::as_const(events);
        };
        s.pickDate = picker.picker();
        s.now = [this] { return now; };
        return s;
    }
    // Nothing on show gives an empty text, so a test expecting "" checks that no message appeared.
    QString message() {
        TransientMessage *shown = TransientMessage::current(&screen);
        return shown ? shown->text() : QString();
    }
    // Opens the follow-up dialog, lets `fill` change it, presses "Save status" and waits; false
    // when the dialog never opened.
    [[nodiscard]] bool save(const PreconstructionTenderSummary &tender,
                            const std::function<void(TenderFollowUpDialog *)> &fill) {
        // The task is started but not awaited yet: it cannot finish until the dialog is answered,
        // so waiting for it here would block the click below.
        auto task = updateTenderFollowUp(&screen, tender, services());
        TenderFollowUpDialog *dialog = nullptr;
        // Runs the event loop until the dialog is visible, and gives up after Qt Test's time
        // limit.
        if (!QTest::qWaitFor([&dialog] { return (dialog = openDialog<TenderFollowUpDialog>()) != nullptr; })) {
            return false;
        }
        fill(dialog);
        dialog->saveButton()->click();
        // By the time this returns the save has run to its end, so the caller can check `sent`,
        // `updates` and the message at once.
        waitForTask(std::move(task));
        return true;
    }
};

// No last or next follow-up and no probability are set; followUpDates() relies on these gaps in
// its first half, and followUpSave() adds a probability itself.
PreconstructionTenderSummary followUpTender() {
    PreconstructionTenderSummary tender;
    tender.id = QStringLiteral("t-1");
    tender.name = QStringLiteral("Harbour School");
    tender.status = QStringLiteral("submitted");
    tender.returnDate = londonTime(2026, 7, 1, 12, 0);
    tender.followUpStatus = QStringLiteral("Awaiting decision");
    return tender;
}

// The zone guard is a member, so London time holds for as long as the test object lives, across
// all its cases.
class TestFollowUpDialogs : public QObject {
    Q_OBJECT

    ScopedTimeZone m_zone{"Europe/London"};

private Q_SLOTS:

    void leadActionDialog() {
        QWidget screen;
        screen.show();
        PotentialLeadSummary lead;
        lead.name = QStringLiteral("Harbour School");
        lead.latestActionContactName = QStringLiteral("Sam Price");
        FollowUpPicker picker;
        // Taken from the real current date because this dialog is given no clock, unlike the
        // tender follow-up with its `now` service.
        picker.answer = QDate::currentDate().addDays(3);
        LeadActionUpdateDialog dialog(&screen, lead,
                                      {dialogEntry("First", 1), dialogEntry("Second", 2), dialogEntry("Third", 3)},
                                      picker.picker());
        dialog.show();
        // Focus arrives through the event loop after show(), so it is polled for and not read
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.actionEdit()));
        QCOMPARE(dialog.contactEdit()->text(), QStringLiteral("Sam Price"));
        QVERIFY(!dialog.saveButton()->isEnabled());
        // Spaces alone do not count as an action, so saving stays disabled until there is real
        // text.
        dialog.actionEdit()->setPlainText(QStringLiteral("   "));
        QVERIFY(!dialog.saveButton()->isEnabled());
        dialog.actionEdit()->setPlainText(QStringLiteral(" Called the client "));
        QVERIFY(dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.result()->contactName, std::optional<QString>(QStringLiteral("Sam Price")));

        // Unticking hides the contact and leaves it out of the result, but the typed name is kept
        // and comes back when the box is ticked again.
        dialog.contactedBox()->setChecked(false);
        QVERIFY(dialog.contactField()->isHidden());
        QCOMPARE(dialog.result()->contacted, false);
        QVERIFY(!dialog.result()->contactName);
        dialog.contactedBox()->setChecked(true);
        QCOMPARE(dialog.contactEdit()->text(), QStringLiteral("Sam Price"));

        QStringList order;
        for (const LeadActionJournalLine *line : dialog.findChildren<LeadActionJournalLine *>()) {
            order << line->summary();
        }
        // The entries were passed oldest first, so this order shows that the dialog puts the
        // newest on top.
        QCOMPARE(order, (QStringList{"Third", "Second", "First"}));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("actionJournalHeading")));

        waitForTask(dialog.pickFollowUpDate());
        const QDate today = QDate::currentDate();
        QCOMPARE(picker.calls.first().first, today);
        // The range ends on 1 January five years on, so a run in 2026 would allow days up to 1
        // January 2031.
        QCOMPARE(picker.calls.first().last, QDate(today.year() + 5, 1, 1));
        QCOMPARE(picker.calls.first().initial, today);
        QCOMPARE(dialog.result()->nextFollowUp, picker.answer);
        QVERIFY(dialog.followUpButton()->text().startsWith(QStringLiteral("Next follow-up · ")));
        waitForTask(dialog.pickFollowUpDate());
        // The second pick opens on the day chosen before; the first had none and opened on today.
        QCOMPARE(picker.calls.last().initial, *picker.answer);

        // With no entries the journal heading is left out altogether, and a lead without a latest
        // contact gives an empty field.
        LeadActionUpdateDialog empty(&screen, PotentialLeadSummary(), {}, picker.picker());
        QVERIFY(!empty.findChild<QLabel *>(QStringLiteral("actionJournalHeading")));
        QVERIFY(empty.contactEdit()->text().isEmpty());
    }

    void followUpSave_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("likelihood");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("returnAt"); // empty: nothing sent
        QTest::addColumn<QJsonValue>("probability");
        // A blank status ends the dialog with neither a message nor an update, even though the
        // time and likelihood are valid.
        QTest::newRow("empty status closes silently") << "  "
                                                      << "12:00"
                                                      << "50"
                                                      << ""
                                                      << "" << QJsonValue();
        // A one-digit hour is allowed, and 9:05 in July goes out as 08:05Z. The likelihood field
        // is emptied, so null is sent in place of the tender's 40.
        QTest::newRow("9:05 accepted") << "Chased"
                                       << "9:05"
                                       << ""
                                       << ""
                                       << "2026-07-01T08:05:00.000Z" << QJsonValue(QJsonValue::Null);
        QTest::newRow("24:00 refused") << "Chased"
                                       << "24:00"
                                       << ""
                                       << "Enter the tender return time as HH:mm."
                                       << "" << QJsonValue();
        // Minutes need both digits, and the next row shows that the colon is required too.
        QTest::newRow("9:5 refused") << "Chased"
                                     << "9:5"
                                     << ""
                                     << "Enter the tender return time as HH:mm."
                                     << "" << QJsonValue();
        QTest::newRow("0905 refused") << "Chased"
                                      << "0905"
                                      << ""
                                      << "Enter the tender return time as HH:mm."
                                      << "" << QJsonValue();
        // Zero is a real likelihood and goes out as the number 0, not as the null that an empty
        // field gives. Together with the 100 row it shows that both ends of the range are allowed.
        QTest::newRow("likelihood 0") << "Chased"
                                      << "12:00"
                                      << "0"
                                      << ""
                                      << "2026-07-01T11:00:00.000Z" << QJsonValue(0);
        QTest::newRow("likelihood 100") << "Chased"
                                        << "12:00"
                                        << "100"
                                        << ""
                                        << "2026-07-01T11:00:00.000Z" << QJsonValue(100);
        QTest::newRow("likelihood 101") << "Chased"
                                        << "12:00"
                                        << "101"
                                        << "Enter a likelihood between 0% and 100%."
                                        << "" << QJsonValue();
        QTest::newRow("likelihood -1") << "Chased"
                                       << "12:00"
                                       << "-1"
                                       << "Enter a likelihood between 0% and 100%."
                                       << "" << QJsonValue();
    }
    void followUpSave() {
        QFETCH(QJsonValue, probability);
        QFETCH(QString, message);
        QFETCH(QString, returnAt);
        QFETCH(QString, status);
        QFETCH(QString, time);
        QFETCH(QString, likelihood);
        FollowUpFixture f;
        PreconstructionTenderSummary tender = followUpTender();
        // A probability already on the tender is what makes the null in the "9:05 accepted" row
        // mean that the field was cleared.
        tender.masterProgrammeProbability = 40;
        QVERIFY(f.save(tender, [&](TenderFollowUpDialog *dialog) {
            dialog->statusEdit()->setPlainText(status);
            dialog->timeEdit()->setText(time);
            dialog->likelihoodEdit()->setText(likelihood);
        }));
        QCOMPARE(f.message(), message);
        // A refused row must send nothing at all, not a partial update with the valid fields.
        QCOMPARE(f.updates.size(), returnAt.isEmpty() ? 0 : 1);
        if (!returnAt.isEmpty()) {
            // The typed status becomes the summary of the recorded event.
            QCOMPARE(f.updates.first(), QStringLiteral("t-1|submitted_tender_follow_up|Chased"));
            QCOMPARE(f.sent.value("tender_return_at").toString(), returnAt);
            QCOMPARE(f.sent.value("master_programme_probability"), probability);
        }
    }

    void followUpDates() {
        FollowUpFixture f;
        PreconstructionTenderSummary tender = followUpTender();
        // No contact recorded yet: the moment the dialog opened; no next follow-up stays none.
        QString likelihood = QStringLiteral("unread");
        QString time;
        QVERIFY(f.save(tender, [&](TenderFollowUpDialog *dialog) {
            likelihood = dialog->likelihoodEdit()->text();
            time = dialog->timeEdit()->text();
        }));
        // The variable started as "unread", so an empty string proves the field was read: a
        // missing probability shows as blank and not as 0.
        QCOMPARE(likelihood, QString());
        QCOMPARE(time, QStringLiteral("12:00"));
        QCOMPARE(f.sent.value("last_follow_up_at").toString(), QStringLiteral("2026-03-10T15:20:00.000Z"));
        QVERIFY(f.sent.value("next_follow_up_at").isNull());
        QVERIFY(f.sent.value("master_programme_probability").isNull());

        // London is on summer time by 2 April, so 9:00 is sent as 08:00Z; the contact on 1 March
        // is before the change and keeps its hour.
        tender.nextFollowUpAt = londonTime(2026, 4, 2, 9, 0);
        tender.lastFollowUpAt = londonTime(2026, 3, 1, 10, 0);
        // Picking a return date replaces the day only. The time stays at 12:00, which on 30 June
        // is 11:00Z.
        f.picker.answer = QDate(2026, 6, 30);
        QVERIFY(f.save(tender, [](TenderFollowUpDialog *dialog) { waitForTask(dialog->pickReturnDate()); }));
        QCOMPARE(f.sent.value("next_follow_up_at").toString(), QStringLiteral("2026-04-02T08:00:00.000Z"));
        QCOMPARE(f.sent.value("last_follow_up_at").toString(), QStringLiteral("2026-03-01T10:00:00.000Z"));
        QCOMPARE(f.sent.value("tender_return_at").toString(), QStringLiteral("2026-06-30T11:00:00.000Z"));
        // Unlike the next follow-up in the lead dialog, whose range opens today, a return date can
        // be picked in the past.
        QCOMPARE(f.picker.calls.last().first, QDate(2020, 1, 1));
        QCOMPARE(f.picker.calls.last().last, QDate(2031, 1, 1));
    }

    void followUpFailureIsSaid() {
        FollowUpFixture f;
        f.updateFails = true;
        QVERIFY(f.save(followUpTender(), [](TenderFollowUpDialog *) {}));
        // The error's own text follows the fixed sentence, so the user sees the reason for the
        // refusal.
        QCOMPARE(f.message(), QStringLiteral("Tender follow-up could not be saved. The tender was changed elsewhere."));
    }

    void journal() {
        FollowUpFixture f;
        // Neither event type belongs to the submitted tender's journal, so the list is not empty
        // and the dialog must still show its empty text.
        f.events = {{"update", "Edited", londonTime(2026, 5, 1)},
                    {"bid_decision_recorded", "Go", londonTime(2026, 5, 2)}};
        auto task = viewTenderJournal(&f.screen, followUpTender(), f.services());
        DialogFrame *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<DialogFrame>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Harbour School · status journal"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("emptyJournal")));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("emptyJournal"))->text(),
                 QStringLiteral("No submitted-tender updates recorded yet."));
        // Closing the dialog lets the task end. Waiting for it before the next opening keeps
        // openDialog() from finding this one again.
        dialog->reject();
        waitForTask(std::move(task));

        f.events << PreconstructionTenderEvent{"tender_submitted", "Sent in", londonTime(2026, 5, 3, 9, 30)}
                 << PreconstructionTenderEvent{"submitted_tender_follow_up", "Chased", londonTime(2026, 5, 6, 14, 0)};
        task = viewTenderJournal(&f.screen, followUpTender(), f.services());
        QTRY_VERIFY((dialog = openDialog<DialogFrame>()));
        QStringList details;
        for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("journalDetail"))) {
            details << label->text();
        }
        // The events were added oldest first and appear newest first, each type replaced by its
        // label. The two earlier events are still left out.
        QCOMPARE(details,
                 (QStringList{"6 May 2026 · 14:00 · Client follow-up", "3 May 2026 · 09:30 · Tender submitted"}));
        dialog->reject();
        waitForTask(std::move(task));

        f.listFails = true;
        // No dialog opens when loading fails, so the task ends by itself and can be awaited
        // directly. The message is the fixed sentence alone; the error's "offline" is not shown,
        // unlike in a failed save.
        waitForTask(viewTenderJournal(&f.screen, followUpTender(), f.services()));
        QCOMPARE(f.message(), QStringLiteral("The tender journal could not be loaded."));
        QVERIFY(!openDialog<DialogFrame>());
    }
};

} // namespace

// The moc output must be included in this same source: the class sits in an unnamed namespace and
// cannot be named from another one.
PELLORIN_TEST_MAIN(TestFollowUpDialogs)
#include "test_follow_up_dialogs.moc"
