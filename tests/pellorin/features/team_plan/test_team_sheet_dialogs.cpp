// The team sheet's dialogs: site resources (search, checks, e-mail copy, cancel), standard hours,
// training days and holidays and sickness.

#include "features/team_plan/domain/team_sheet_dialog_rules.h"
#include "features/team_plan/presentation/team_sheet_operative_dialogs.h"
#include "features/team_plan/presentation/team_sheet_week_dialogs.h"
#include "shared/kit/text_labels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::team_plan;

namespace {

// Sets just the id, name, job and type. The agency and contact fields keep their defaults, so a
// test that needs an agency name or e-mail fills it in afterwards.
TeamSheetOperative dialogPerson(const QString &id, const QString &name, const QString &type = "site_operative") {
    TeamSheetOperative person;
    person.id = id;
    person.name = name;
    person.jobDescription = QStringLiteral("Joiner");
    person.resourceType = type;
    return person;
}

// Compares writtenText() of the buttons, not their raw text, and returns the first match among the
// descendants. It gives nullptr when no button carries the label, which statusDays relies on to
// prove that its save label is shown.
QPushButton *buttonLabelled(QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// Completes without suspending and holds its own copy of the date, so the date callback in
// leaveDialog can return a ready answer where the dialog awaits a task.
QCoro::Task<std::optional<QDate>> answerDate(std::optional<QDate> date) { co_return date; }

} // namespace

// Qt Test runs these private slots in declaration order. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row and reads its columns by name with
// QFETCH, so column names must match the variables there.
class TestTeamSheetDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiedEmails_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("kept, trimmed, lower-cased, sorted")
            << QStringList{" Zed@Site.co ", "amy@firm.uk"} << QStringList{"amy@firm.uk", "zed@site.co"};
        QTest::newRow("duplicates by case") << QStringList{"Amy@Firm.uk", "amy@firm.UK"} << QStringList{"amy@firm.uk"};
        QTest::newRow("@ first") << QStringList{"@firm.uk"} << QStringList{};
        // Length after the @ is what differs here: "f." has two characters and is dropped, while
        // "f.u" has three and stays.
        QTest::newRow("fewer than three after @") << QStringList{"amy@f.", "amy@f.u"} << QStringList{"amy@f.u"};
        // The dot stands before the @ on purpose. A rule that accepted a dot anywhere in the
        // address would wrongly let this one through.
        QTest::newRow("no . after @") << QStringList{"a.my@firmuk"} << QStringList{};
        QTest::newRow("blank") << QStringList{"  "} << QStringList{};
    }
    void copiedEmails() {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, copied);
        QList<TeamSheetOperative> people;
        for (const QString &address : addresses) {
            // Using the address as the id keeps the people distinct. In the duplicate row the ids
            // differ by case, so the single result must come from comparing the addresses.
            TeamSheetOperative person = dialogPerson(address, QStringLiteral("P"));
            // The person is a site operative by type, yet the agency e-mail is still expected in
            // the result, so the address is collected whatever the resource type.
            person.agencyEmail = address;
            people << person;
        }
        QCOMPARE(teamSheetTeamEmails(people, {}), copied);
    }

    // Staff count when active and a site resource.
    void copiedStaffEmails() {
        WorkspaceMember manager;
        manager.accessRole = AccessRole::siteManager;
        manager.invitedEmail = QStringLiteral("sam@firm.uk");
        // Apart from the address, each copy differs from the manager in one respect: this one in
        // its role, the next in its status. Either difference alone must be enough to leave the
        // address out.
        WorkspaceMember office = manager;
        office.accessRole = AccessRole::projectManager;
        office.invitedEmail = QStringLiteral("pm@firm.uk");
        WorkspaceMember gone = manager;
        gone.status = QStringLiteral("removed");
        gone.invitedEmail = QStringLiteral("old@firm.uk");
        QCOMPARE(teamSheetTeamEmails({}, {manager, office, gone}), QStringList{"sam@firm.uk"});
        // One address takes the singular wording; three take the plural, with the rest of the
        // sentence unchanged.
        QCOMPARE(teamSheetEmailsCopiedMessage(1),
                 QStringLiteral("1 email address copied. Paste into To, Cc or Bcc, then press Tab or Enter."));
        QCOMPARE(teamSheetEmailsCopiedMessage(3),
                 QStringLiteral("3 email addresses copied. Paste into To, Cc or Bcc, then press Tab or Enter."));
    }

    // The checks run in order and stop at the first that fails.
    void detailsChecks_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("values"); // name, job, phone, email, agency name
        QTest::addColumn<QString>("outcome");    // the message, or "job=<job description>"
        QTest::newRow("blank name") << "site_operative" << QStringList{" ", "Joiner", "", "", ""}
                                    << "Enter the resource name and job description.";
        QTest::newRow("operative without a job") << "site_operative" << QStringList{"Ann", " ", "", "", ""}
                                                 << "Enter the resource name and job description.";
        // A blank job passes for a site manager and is replaced by "Site Manager", whereas the
        // operative above is refused. The mixed-case e-mail also exercises the lower-casing
        // checked in detailsChecks.
        QTest::newRow("site manager's blank job")
            << "site_manager" << QStringList{"Sam", "", "0700", "Sam@Firm.uk", ""} << "job=Site Manager";
        QTest::newRow("agency without its name")
            << "agency_labour" << QStringList{"Al", "Labourer", "", "", " "} << "Enter the agency company name.";
        // Both the blank phone and the e-mail "x" would fail here. Expecting the phone message
        // fixes that the phone is checked before the e-mail.
        QTest::newRow("site manager without a phone")
            << "site_manager" << QStringList{"Sam", "", " ", "x", ""} << "Enter the Site Manager phone number.";
        QTest::newRow("site manager's e-mail without a dot")
            << "site_manager" << QStringList{"Sam", "", "0700", "sam@firm", ""}
            << "Enter a valid Site Manager email address.";
        QTest::newRow("operative needs no phone or e-mail")
            << "site_operative" << QStringList{"Ann", "Joiner", "", "", ""} << "job=Joiner";
    }
    void detailsChecks() {
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(QString, outcome);
        TeamSheetOperativeFields fields;
        fields.resourceType = type;
        // The positions follow the order given beside the "values" column. at() needs the index to
        // exist, so a row must list five entries even when the later ones are blank.
        fields.name = values.at(0);
        fields.job = values.at(1);
        fields.phone = values.at(2);
        fields.email = values.at(3);
        fields.agencyName = values.at(4);
        // The result holds either the finished operative or the message to show, and the "job="
        // prefix in the outcome decides which of the two the test expects.
        const auto checked = teamSheetOperativeFromFields(fields, QStringLiteral("id-1"));
        if (outcome.startsWith(QLatin1String("job="))) {
            QVERIFY(std::holds_alternative<TeamSheetOperative>(checked));
            const TeamSheetOperative person = std::get<TeamSheetOperative>(checked);
            QCOMPARE(person.jobDescription, outcome.mid(4));
            QCOMPARE(person.id, QStringLiteral("id-1"));
            // The e-mail is compared as an optional that has a value. For the operative who left
            // it blank, the saved contact e-mail is therefore an empty string, not nullopt.
            QCOMPARE(person.contactEmail, std::optional<QString>(fields.email.trimmed().toLower()));
        } else {
            // std::get throws when the variant holds an operative instead, so fields that pass a
            // check they should fail cannot slip through as an empty message.
            QCOMPARE(std::get<QString>(checked), outcome);
        }
    }

    // Switching agency labour to a site operative drops the agency values the fields still hold.
    void switchingFromAgencyDropsItsValues() {
        TeamSheetOperative agency = dialogPerson(QStringLiteral("a1"), QStringLiteral("Al Ash"), "agency_labour");
        agency.agencyName = QStringLiteral("Labour Co");
        agency.agencyEmail = QStringLiteral("desk@labour.co");
        // Passing a person opens the dialog for editing, and that person's id a1 must survive the
        // save. The second dialog below gets nullopt and opens for adding.
        OperativeDetailsDialog dialog(agency, QString(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit site resource"));
        // The entry is found by its stored type key, not its visible label, so rewording the list
        // would not disturb the test.
        dialog.typeBox()->setCurrentIndex(dialog.typeBox()->findData(QStringLiteral("site_operative")));
        // The agency name is still in its field after the switch. The values are dropped when
        // saving, from the type chosen at that moment, so switching back before a save loses
        // nothing typed in this field.
        QCOMPARE(dialog.field(QStringLiteral("agencyName"))->text(), QStringLiteral("Labour Co"));
        dialog.save();
        QVERIFY(dialog.savedOperative());
        QCOMPARE(dialog.savedOperative()->resourceType, QStringLiteral("site_operative"));
        QCOMPARE(dialog.savedOperative()->agencyName, std::nullopt);
        QCOMPARE(dialog.savedOperative()->agencyEmail, std::nullopt);
        QCOMPARE(dialog.savedOperative()->id, QStringLiteral("a1"));

        // Choosing a site manager with a blank job fills it in; a failed check keeps the dialog open.
        OperativeDetailsDialog adding(std::nullopt, QStringLiteral("new-1"), nullptr);
        QCOMPARE(adding.windowTitle(), QStringLiteral("Add site resource"));
        adding.typeBox()->setCurrentIndex(adding.typeBox()->findData(QStringLiteral("site_manager")));
        QCOMPARE(adding.field(QStringLiteral("job"))->text(), QStringLiteral("Site Manager"));
        // The name and phone are still blank, so this save must fail even though the job has been
        // filled in.
        adding.save();
        QVERIFY(!adding.savedOperative());
        // Rejected is also what result() returns for a dialog that has not finished, so this shows
        // that the failed save never accepted it.
        QCOMPARE(adding.result(), int(QDialog::Rejected));
    }

    // The list searches every detail, says why it is empty, and Cancel keeps the removals to itself.
    void manageList() {
        TeamSheetOperative agency = dialogPerson(QStringLiteral("a1"), QStringLiteral("Al Ash"), "agency_labour");
        agency.agencyName = QStringLiteral("Northern Labour");
        // Stored out of alphabetical order, so the first check on the listed names shows that the
        // dialog sorts them by name.
        const QList<TeamSheetOperative> stored{
            dialogPerson(QStringLiteral("z1"), QStringLiteral("Zoe Young")), agency,
            dialogPerson(QStringLiteral("s1"), QStringLiteral("Sam Bell"), "site_manager")};
        ManageOperativesDialog dialog(stored, {}, nullptr);
        QCOMPARE(dialog.listedNames(), (QStringList{"Al Ash", "Sam Bell", "Zoe Young"}));
        // The match is on the agency name, not the person's own, and it ignores case and the
        // spaces around the search text.
        dialog.searchField()->setText(QStringLiteral(" northern "));
        QCOMPARE(dialog.listedNames(), QStringList{"Al Ash"});
        // None of the values given to Sam contains this text. It has to come from wording the list
        // itself adds for a site manager, and the other two resources must not carry it.
        dialog.searchField()->setText(QStringLiteral("non-login"));
        QCOMPARE(dialog.listedNames(), QStringList{"Sam Bell"});
        dialog.searchField()->setText(QStringLiteral("nobody"));
        QCOMPARE(dialog.emptyText(), QStringLiteral("No site resources match this search."));
        dialog.searchField()->clear();
        QCOMPARE(writtenText(dialog.copyButton()), QStringLiteral("Copy all team emails"));
        // Index 0 is used three times because each removal moves the rest up. With nothing left,
        // the empty text changes from the search wording to the one for a list without resources.
        dialog.remove(0);
        dialog.remove(0);
        dialog.remove(0);
        QCOMPARE(dialog.emptyText(), QStringLiteral("No additional site resources added."));
        QCOMPARE(dialog.items().size(), 0);
    }

    // Cancel answers nothing, whatever was removed; saving answers the whole sorted list.
    void manageAnswers_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancel after a removal") << false;
        QTest::newRow("save after a removal") << true;
    }
    void manageAnswers() {
        QFETCH(bool, save);
        QWidget host;
        host.show();
        const QList<TeamSheetOperative> stored{dialogPerson(QStringLiteral("z1"), QStringLiteral("Zoe Young")),
                                               dialogPerson(QStringLiteral("b1"), QStringLiteral("Bo Ash")),
                                               dialogPerson(QStringLiteral("c1"), QStringLiteral("Cy Cole"))};
        // The outer optional tells whether the coroutine has finished; the inner one is the
        // dialog's answer, where nullopt means cancelled. Merging them would make a cancel look
        // the same as a dialog still open.
        std::optional<std::optional<QList<TeamSheetOperative>>> answer;
        // The lambda is a coroutine that captures by reference, and its captures live in the
        // closure. Naming it keeps the closure alive while the coroutine waits for the dialog;
        // calling a temporary lambda would leave it dangling.
        auto run = [&]() -> QCoro::Task<> { answer = co_await showManageOperativesDialog(&host, stored, {}); };
        auto task = run();
        ManageOperativesDialog *dialog = nullptr;
        // The assignment is evaluated again until the dialog turns up among the host's children or
        // the wait times out. The doubled parentheses mark the assignment as intended.
        QTRY_VERIFY((dialog = host.findChild<ManageOperativesDialog *>()));
        // Index 1 refers to the sorted list Bo, Cy, Zoe, so Cy goes. In stored order it would have
        // been Bo, and the names checked at the end tell the two apart.
        dialog->remove(1);
        buttonLabelled(dialog, save ? QStringLiteral("Save site resources") : QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(answer.has_value());
        if (!save) {
            QCOMPARE(*answer, std::nullopt);
            return;
        }
        QVERIFY(answer->has_value());
        QStringList names;
        for (const TeamSheetOperative &person : **answer) {
            names << person.name;
        }
        QCOMPARE(names, (QStringList{"Bo Ash", "Zoe Young"}));
    }

    void hoursFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The hour needs both digits, 00 to 23, and the minutes run from 00 to 59. Spaces around
        // the time do not count against it.
        QTest::newRow("one-digit hour") << "7:00" << false;
        QTest::newRow("24:00") << "24:00" << false;
        QTest::newRow("60 minutes") << "07:60" << false;
        QTest::newRow("midnight") << "00:00" << true;
        QTest::newRow("last minute") << "23:59" << true;
        QTest::newRow("spaces around") << " 07:00 " << true;
    }
    void hoursFormat() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isTeamSheetTime(text), valid);
    }

    // The dialog opens on the stored hours, or the defaults when they do not split in two, and saves
    // the trimmed times only when all four are valid.
    void standardHoursDialog() {
        QCOMPARE(teamSheetHoursParts(QStringLiteral(" 06:30 - 18:00"), "a", "b"),
                 (QPair<QString, QString>{"06:30", "18:00"}));
        QCOMPARE(teamSheetHoursParts(QStringLiteral("06:30"), "a", "b"), (QPair<QString, QString>{"a", "b"}));
        // Three pieces count as unusable, just like one. Both fallbacks are used then, never a
        // mixture of a stored start and a default end.
        QCOMPARE(teamSheetHoursParts(QStringLiteral("06-30-18"), "a", "b"), (QPair<QString, QString>{"a", "b"}));

        TeamSheetHoursSettings stored;
        stored.dayHours = QStringLiteral("06:30-18:00");
        // This has no hyphen to split at, so the night fields open on 19:00 and 07:00 while the
        // day fields keep the stored hours.
        stored.nightHours = QStringLiteral("all night");
        StandardHoursDialog dialog(stored, nullptr);
        QCOMPARE(dialog.field(QStringLiteral("dayStart"))->text(), QStringLiteral("06:30"));
        QCOMPARE(dialog.field(QStringLiteral("nightStart"))->text(), QStringLiteral("19:00"));
        QCOMPARE(dialog.field(QStringLiteral("nightEnd"))->text(), QStringLiteral("07:00"));
        // One bad time is enough to block the save, and the message appears at that field while
        // dayStart stays without one.
        dialog.field(QStringLiteral("dayEnd"))->setText(QStringLiteral("7:00"));
        dialog.save();
        QVERIFY(!dialog.savedHours());
        QCOMPARE(dialog.errorOf(QStringLiteral("dayEnd"))->text(),
                 QStringLiteral("Use 24-hour time, for example 07:00"));
        QVERIFY(dialog.errorOf(QStringLiteral("dayStart"))->text().isEmpty());
        dialog.field(QStringLiteral("dayEnd"))->setText(QStringLiteral(" 17:45 "));
        dialog.save();
        QVERIFY(dialog.savedHours());
        // The parts are joined again with a bare hyphen, the form teamSheetHoursParts can split
        // the next time the dialog opens.
        QCOMPARE(dialog.savedHours()->dayHours, QStringLiteral("06:30-17:45"));
        QCOMPARE(dialog.savedHours()->nightHours, QStringLiteral("19:00-07:00"));
    }

    // Only the selectable days change; a training day can be cleared, and all cleared saves none.
    void statusDays() {
        StatusDaysOptions options;
        options.title = QStringLiteral("Allocate training days");
        options.saveLabel = QStringLiteral("Save training");
        options.name = QStringLiteral("Ann Archer");
        // Day 1 is in neither set, so its chip is disabled. Day 3 is in both and starts checked
        // but can still be switched off, as the clicks below do.
        options.selectable = {2, 3};
        options.selected = {3};
        StatusDaysDialog dialog(options, nullptr);
        QVERIFY(!dialog.chip(1)->isEnabled()); // placed on a live project
        QVERIFY(dialog.chip(3)->isEnabled() && dialog.chip(3)->isChecked());
        dialog.chip(2)->click();
        QCOMPARE(dialog.selected(), (TeamSheetDaySet{2, 3}));
        dialog.chip(2)->click();
        dialog.chip(3)->click();
        QVERIFY(dialog.selected().isEmpty());
        QVERIFY(buttonLabelled(&dialog, QStringLiteral("Save training")));
    }

    // Periods are listed by start whatever the order of adding; deleting all leaves an empty list.
    void leaveDialog() {
        // Taken from the front in the order asked: first and final sick day, then first and final
        // annual day. The later period comes first so that the sorting by start has something to
        // do.
        QList<std::optional<QDate>> answers{QDate(2025, 3, 12), QDate(2025, 3, 14), QDate(2025, 3, 3),
                                            QDate(2025, 3, 4)};
        QStringList asked;
        // The callback stands in for the date picker and notes each prompt with the earliest date
        // it allows. It refers to the two lists above, so they must be declared before the dialog
        // and outlive it.
        OperativeLeaveDialog dialog(QStringLiteral("Ann Archer"), {}, nullptr,
                                    [&answers, &asked](QWidget *, QString help, QDate, QDate first, QDate) {
                                        asked << help + QStringLiteral(" from ") + first.toString(Qt::ISODate);
                                        return answerDate(answers.takeFirst());
                                    });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Holiday and sickness - Ann Archer"));
        QCOMPARE(dialog.lineTexts(), QStringList{"No annual leave or sick leave dates recorded."});
        QTest::qWait(0);
        auto sick = dialog.addPeriod(true);
        auto annual = dialog.addPeriod(false);
        QTRY_COMPARE(dialog.periods().size(), 2);
        QCOMPARE(asked.at(0), QStringLiteral("Choose the first sick leave day from 2000-01-01"));
        // The final day may not precede the first, so the earliest date offered is the 12 March
        // just chosen instead of the general limit of 2000-01-01.
        QCOMPARE(asked.at(1), QStringLiteral("Choose the final sick leave day from 2025-03-12"));
        QCOMPARE(dialog.lineTexts(),
                 (QStringList{"Annual leave · 03 Mar 2025 - 04 Mar 2025", "Sick leave · 12 Mar 2025 - 14 Mar 2025"}));
        QCOMPARE(dialog.periods().first().roleKey, QStringLiteral("siteOperative"));
        QCOMPARE(dialog.periods().last().roleKey, QStringLiteral("siteOperativeSick"));
        QCOMPARE(dialog.periods().last().personName, QStringLiteral("Ann Archer"));
        // After the first removal the remaining period moves to index 0, so the same index empties
        // the list.
        dialog.removePeriod(0);
        dialog.removePeriod(0);
        QVERIFY(dialog.periods().isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestTeamSheetDialogs)
#include "test_team_sheet_dialogs.moc"
