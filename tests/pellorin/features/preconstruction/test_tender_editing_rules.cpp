// Correcting a tender and handing it over, as pure rules: the edited value reader, the exact columns
// and journal entries both edits write (the margin only where it is offered, an emptied one cleared),
// the project manager that is no longer listed, the programme choices and what carries across, the
// tender once won and the summary paragraph.

#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_handover.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <QJsonDocument>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace tendereditingrules {

// The record that most tests below start from. Some fields are set so that a rule has something to
// act on: a value with a fraction, a manager who is on no list, a start date that an edit can
// clear and the submitted status that an edit of the controls must keep.
TenderRecord heldTender() {
    TenderRecord tender;
    tender.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
    tender.opportunityId = QStringLiteral("lead-1");
    tender.name = QStringLiteral("Quay offices");
    tender.client = QStringLiteral("Harbour Estates");
    // The fraction must not reach the dialog: tenderControls expects the text "1500000" for
    // 1500000.4.
    tender.tenderValue = 1500000.4;
    tender.returnDate = QDateTime(QDate(2027, 1, 20), QTime(12, 0));
    tender.workstream = QStringLiteral("Fit-out");
    tender.tenderMargin = 6.4;
    // This name is missing from the list in projectInformation, so the defaults there must replace
    // it and not show it.
    tender.projectManager = QStringLiteral("Gone Manager");
    tender.proposedStartDate = QDate(2027, 3, 10).startOfDay();
    tender.status = TenderWorkStatus::submitted;
    return tender;
}

} // namespace tendereditingrules
} // namespace

using namespace tendereditingrules;

// Each _data function fills the table for the test of the same name, which runs once for each row.
// QFETCH finds a column by its name and needs the exact type it was added with, so both places
// change together.
class TestTenderEditingRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the zone before a test builds a local date and time; tzset makes the C library read TZ
    // again. The expected return time depends on it: 17:30 on 1 March 2027 is written as 17:30 UTC
    // only because London is not yet on summer time.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // An empty optional means the text could not be read. Blanks around the number and commas are
    // accepted, while a currency sign makes the whole text unreadable.
    void editedValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("separators") << "1,250,000" << std::optional<double>(1250000);
        QTest::newRow("pound sign is unreadable") << "£1,250,000" << std::optional<double>();
        // Zero is a value and not a missing one, so the result must be an optional holding 0. Code
        // that tests the number itself instead of has_value() would mix this row up with the empty
        // text.
        QTest::newRow("zero counts") << "0" << std::optional<double>(0);
        QTest::newRow("negative counts") << " -500 " << std::optional<double>(-500);
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void editedValue() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(readEditedTenderValue(text), expected);
    }

    // The exact map, event and summary; the margin follows the member's access.
    void tenderControls_data() {
        QTest::addColumn<bool>("marginVisible");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("expectedColumns");
        QTest::addColumn<std::optional<double>>("heldMargin");
        // The columns shared by the three rows, without braces: each row adds the margin or
        // nothing and then closes the object.
        const QString base = QStringLiteral("\"region\":\"North\",\"tender_return_at\":\"2027-03-01T17:30:00.000000Z\","
                                            "\"tender_value\":1250000,\"workstream\":\"Hotel\"");
        QTest::newRow("margin entered") << true << "7.5"
                                        << "{" + base + ",\"tender_margin\":7.5}" << std::optional<double>(7.5);
        // One blank counts as emptied. The column is still written, as null, and the held margin
        // goes from 6.4 to none.
        QTest::newRow("margin emptied") << true << " "
                                        << "{" + base + ",\"tender_margin\":null}" << std::optional<double>();
        // The margin text is empty here too, but without access that must not read as clearing:
        // the column is left out altogether and the held 6.4 stays.
        QTest::newRow("no margin access") << false << ""
                                          << "{" + base + "}" << std::optional<double>(6.4);
    }
    // Fills the entry from the tender, checks those defaults, then overwrites the fields as a user
    // would and compares both halves of the update: the columns to write and the tender as held
    // afterwards.
    void tenderControls() {
        QFETCH(bool, marginVisible);
        QFETCH(QString, margin);
        QFETCH(QString, expectedColumns);
        QFETCH(std::optional<double>, heldMargin);
        TenderRecord tender = heldTender();
        tender.marginVisible = marginVisible;
        TenderControlsEntry entry = tenderControlsDefaults(tender);
        QCOMPARE(entry.value, QStringLiteral("1500000"));
        // The default carries the margin even in the row without access; it is
        // tenderControlsUpdate that keeps it out of the columns.
        QCOMPARE(entry.margin, QStringLiteral("6.4"));
        entry.value = QStringLiteral("1,250,000");
        entry.workstream = QStringLiteral(" Hotel ");
        entry.region = QStringLiteral("North");
        entry.margin = margin;
        entry.returnAt = QDateTime(QDate(2027, 3, 1), QTime(17, 30));
        const std::optional<TenderUpdate> update = tenderControlsUpdate(tender, entry);
        // Must come before the arrows below, since the update is an optional and QVERIFY leaves
        // the test when it is empty.
        QVERIFY(update);
        QJsonObject columns = update->columns;
        // Compared as parsed objects, so the order of keys in the expected text does not matter,
        // but one column too many or too few fails.
        QCOMPARE(QJsonDocument::fromJson(expectedColumns.toUtf8()).object(), columns);
        QCOMPARE(update->eventType, QStringLiteral("tender_controls_updated"));
        QCOMPARE(update->summary, QStringLiteral("Tender value and return controls updated."));
        QCOMPARE(update->tender.tenderValue, 1250000.0);
        QCOMPARE(update->tender.workstream, std::optional<QString>(QStringLiteral("Hotel")));
        QCOMPARE(update->tender.tenderMargin, heldMargin);
        QCOMPARE(update->tender.status, TenderWorkStatus::submitted);

        // One unreadable value refuses the whole edit: the other fields of this entry are still
        // the good ones from above, yet no update comes back.
        entry.value = QStringLiteral("£1,250,000");
        QVERIFY(!tenderControlsUpdate(tender, entry));
    }

    // An empty problem marks a row that must be accepted. Such a row needs a handover date,
    // because the test reads it without checking when it builds the expected columns.
    void projectInformation_data() {
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<QString>("problem");
        // Only a handover strictly before the start is refused: 9 March against 10 March fails,
        // while the next row has 10 March for both and passes.
        QTest::newRow("H/O a day before SOS")
            << std::optional<QDate>(QDate(2027, 3, 10)) << std::optional<QDate>(QDate(2027, 3, 9))
            << "Anticipated H/O cannot be before anticipated SOS.";
        QTest::newRow("same day") << std::optional<QDate>(QDate(2027, 3, 10))
                                  << std::optional<QDate>(QDate(2027, 3, 10)) << "";
        // With no start there is nothing to compare the handover with, so the check is skipped and
        // the start is written as null.
        QTest::newRow("SOS cleared") << std::optional<QDate>() << std::optional<QDate>(QDate(2027, 9, 1)) << "";
    }
    void projectInformation() {
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(QString, problem);
        const TenderRecord tender = heldTender();
        const QStringList managers{QStringLiteral("To be confirmed"), QStringLiteral("Pat Manager")};
        ProjectInformationEntry entry = projectInformationDefaults(tender, managers);
        // "Gone Manager" is not among the choices, so the entry falls back to "To be confirmed".
        // Saving then writes that over the old name, as the expected columns below show.
        QCOMPARE(entry.projectManager, QStringLiteral("To be confirmed"));
        QCOMPARE(entry.start, std::optional<QDate>(QDate(2027, 3, 10)));
        entry.siteAddress = QStringLiteral(" 1 Quay Street ");
        entry.start = start;
        entry.handover = handover;
        // The result is a variant holding either the text of the problem or the update. std::get
        // throws when the other one is held, so a row that is wrongly accepted or refused cannot
        // pass unnoticed.
        const auto checked = projectInformationUpdate(tender, entry);
        if (!problem.isEmpty()) {
            QCOMPARE(std::get<QString>(checked), problem);
            return;
        }
        const TenderUpdate update = std::get<TenderUpdate>(checked);
        // The address loses its blanks, contact fields left empty are written as empty text and
        // not as null, and dates go out as plain days such as 2027-09-01. Only the cleared start
        // becomes null.
        const QJsonObject expected{
            {"site_address", "1 Quay Street"},
            {"client_contact_name", ""},
            {"client_phone", ""},
            {"client_email", ""},
            {"proposed_start_date", start ? QJsonValue(start->toString(Qt::ISODate)) : QJsonValue()},
            {"proposed_handover_date", handover->toString(Qt::ISODate)},
            {"proposed_project_manager", "To be confirmed"}};
        QCOMPARE(update.columns, expected);
        QCOMPARE(update.eventType, QStringLiteral("project_information_updated"));
        QCOMPARE(update.summary, QStringLiteral("Pre-construction project information updated."));
        QCOMPARE(update.tender.projectManager, std::optional<QString>(QStringLiteral("To be confirmed")));
        QCOMPARE(update.tender.proposedStartDate.has_value(), start.has_value());
    }

    void programmeChoices() {
        // The namespace is spelled out because this test slot has the same name, and inside the
        // class the plain name would find the slot and not the rule.
        QCOMPARE(preconstruction::programmeChoices(false),
                 (QStringList{"Start blank", "Duplicate previous project", "Import programme"}));
        QCOMPARE(preconstruction::programmeChoices(true).first(), QStringLiteral("Use tender programme"));
        QCOMPARE(initialProgrammeChoice(false), QStringLiteral("Start blank"));
        QCOMPARE(initialProgrammeChoice(true), QStringLiteral("Use tender programme"));
        QCOMPARE(programmeChoiceDatabaseValue("Use tender programme"), QStringLiteral("use_tender"));
        QCOMPARE(programmeChoiceDatabaseValue("Start blank"), QStringLiteral("blank"));
        QCOMPARE(programmeChoiceDatabaseValue("Duplicate previous project"), QStringLiteral("duplicate"));
        QCOMPARE(programmeChoiceDatabaseValue("Import programme"), QStringLiteral("import"));
        // A label that matches none of the choices is stored like "Use tender programme", not like
        // a blank start.
        QCOMPARE(programmeChoiceDatabaseValue("Something else"), QStringLiteral("use_tender"));
        QCOMPARE(handoverNote("  "), QStringLiteral("Tender secured."));
        QCOMPARE(handoverNote(" Price "), QStringLiteral("Price"));
        // The first asset follows the chosen programme and not the flag: it is not carried for an
        // import although the flag is true, and below it is carried for the tender programme
        // although the flag is false.
        const QList<HandoverAssetRow> assets = handoverAssets(QStringLiteral("Import programme"), true);
        QCOMPARE(assets.size(), 3);
        QVERIFY(!assets.at(0).carried);
        QVERIFY(assets.at(1).carried);
        QVERIFY(assets.at(2).carried);
        QVERIFY(handoverAssets(QStringLiteral("Use tender programme"), false).first().carried);
    }

    // The tender held once won leaves both registers; an unchosen date is cleared.
    void wonTenderLeavesTheRegisters() {
        // The start is left unset on purpose. The held tender starts on 10 March 2027, and that
        // date must be gone from the won one instead of surviving as a fallback.
        HandoverEntry entry;
        entry.projectManager = QStringLiteral("Pat Manager");
        entry.programmeChoice = QStringLiteral("Start blank");
        entry.handover = QDate(2027, 9, 1);
        const TenderRecord won = wonTender(heldTender(), entry, QStringLiteral("project-9"));
        QCOMPARE(won.status, TenderWorkStatus::won);
        QCOMPARE(won.progress, 1.0);
        QVERIFY(won.plannedProjectCreated);
        QVERIFY(!won.proposedStartDate);
        // The entry holds a day but the tender holds a date and time, so the day becomes its local
        // midnight.
        QCOMPARE(won.proposedHandoverDate, std::optional<QDateTime>(QDate(2027, 9, 1).startOfDay()));
        QCOMPARE(won.projectManager, std::optional<QString>(QStringLiteral("Pat Manager")));
        QCOMPARE(won.projectProgrammeChoice, QStringLiteral("Start blank"));
        QCOMPARE(won.planningProjectId, std::optional<QString>(QStringLiteral("project-9")));
        QVERIFY(!isTenderingRecord(won));
        QVERIFY(!isSubmittedRecord(won));
    }

    // The expected paragraph is split into an opening, a middle and a fixed ending that the test
    // adds. The parts are joined as they stand, so the first two must end with a blank.
    void summary_data() {
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("labourModel");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("middle");
        QTest::newRow("no SOS, start blank")
            << std::optional<QDate>() << "Start blank" << false
            << "Quay offices has been handed over with SOS still to be confirmed and To be confirmed as project "
               "manager. "
            << "The project programme will start blank. ";
        QTest::newRow("SOS, tender programme, labour model")
            << std::optional<QDate>(QDate(2027, 3, 10)) << "Use tender programme" << true
            << "Quay offices has been handed over with a planned SOS of 10 Mar 2027 and To be confirmed as project "
               "manager. "
            << "The same tender Programme is now the editable live project baseline. The same Operations Labour "
               "Model continues in the project workspace and remains editable. ";
        // Apart from the tender programme, which has its own sentence, the choice is set into the
        // text in lower case: "Import programme" gives "will import programme".
        QTest::newRow("import") << std::optional<QDate>() << "Import programme" << false
                                << "Quay offices has been handed over with SOS still to be confirmed and To be "
                                   "confirmed as project manager. "
                                << "The project programme will import programme. ";
    }
    // Date and manager come from the entry, not from the tender: the held record has a start and
    // another manager, yet a row without a start must read "still to be confirmed".
    void summary() {
        QFETCH(std::optional<QDate>, start);
        QFETCH(QString, choice);
        QFETCH(bool, labourModel);
        QFETCH(QString, opening);
        QFETCH(QString, middle);
        TenderRecord tender = heldTender();
        tender.labourModelPrepared = labourModel;
        HandoverEntry entry;
        entry.projectManager = QStringLiteral("To be confirmed");
        entry.programmeChoice = choice;
        entry.start = start;
        QCOMPARE(handoverSummary(tender, entry),
                 opening + middle +
                     QStringLiteral("Tender procurement quotations remain in the live Procurement Schedule, with any "
                                    "missing programme trades added automatically. Once the live programme is "
                                    "updated, its dates take precedence on the Master Programme."));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
PELLORIN_TEST_MAIN(TestTenderEditingRules)
#include "test_tender_editing_rules.moc"
