// The formal submission editor's rules: the save check and its message, the hand-over dates it
// shows, and the four texts it shows cleaned of stock early-warning wording; and the texts the
// register PDF works out: the project week and a labelled value of a notice's details.

#include "features/project_events/domain/eot_submission_rules.h"
#include "features/project_events/domain/project_event_register.h"

#include <QTest>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::delayProjectWeekLabel;
using pellorin::project_events::eotAmountText;
using pellorin::project_events::eotCommercialPositionText;
using pellorin::project_events::eotDayCountText;
using pellorin::project_events::eotMitigationActionText;
using pellorin::project_events::eotProgrammeImpactText;
using pellorin::project_events::EotShownHandoverDates;
using pellorin::project_events::eotShownHandoverDates;
using pellorin::project_events::eotSupportingEvidenceText;
using pellorin::project_events::eventRegisterDate;
using pellorin::project_events::formalSubmissionRecordFileName;
using pellorin::project_events::missingSubmissionFields;
using pellorin::project_events::missingSubmissionMessage;
using pellorin::project_events::noticeMetadataLine;
using pellorin::project_events::potentialEventRecordFileName;
using pellorin::project_events::projectEventRegisterFileName;
using pellorin::project_events::projectEventRegisterReference;

namespace {

// A submission that passes the check.
DelayEotEvent completeSubmission() {
    // The rows below each spoil a copy of this, so the fields named in a message come from that
    // row's change alone.
    DelayEotEvent event;
    event.id = QStringLiteral("delay-1");
    event.contractType = QStringLiteral("JCT");
    event.submissionType = QStringLiteral("Extension of time application");
    event.reference = QStringLiteral("EOT-001");
    event.title = QStringLiteral("Late steel");
    event.letterRecipient = QStringLiteral("Contract Administrator");
    event.noticeDate = QDate(2025, 3, 4);
    return event;
}

class TestEotSubmissionRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSaveCheckNamesWhatIsMissing_data() {
        QTest::addColumn<DelayEotEvent>("event");
        QTest::addColumn<QString>("message");
        // Clears reference, title and date explicitly so the row doesn't depend on their defaults.
        // The submission type is left at its default and isn't named in the message. The names
        // follow a fixed order, joined by commas.
        DelayEotEvent draft;
        draft.reference.clear();
        draft.title.clear();
        draft.noticeDate.reset();
        QTest::newRow("a new draft") << draft
                                     << "Complete the required fields: contract framework, reference, submission "
                                        "subject, submitted / sent to, submission date.";
        DelayEotEvent two = completeSubmission();
        two.reference.clear();
        two.noticeDate.reset();
        QTest::newRow("reference and date") << two << "Complete the required fields: reference, submission date.";
        // Blanks alone count as missing, and a single missing field turns "fields" into "field" in
        // the message.
        DelayEotEvent blanks = completeSubmission();
        blanks.reference = QStringLiteral("   ");
        QTest::newRow("a reference of blanks") << blanks << "Complete the required field: reference.";
        DelayEotEvent other = completeSubmission();
        other.submissionType = QStringLiteral("Other contractual notice or submission");
        QTest::newRow("another kind of submission") << other << QString();
        // The check asks only that a framework is stored, not that the choice box offers it.
        // Tightening this would block the saving of events that already hold another framework.
        DelayEotEvent unoffered = completeSubmission();
        unoffered.contractType = QStringLiteral("FIDIC");
        QTest::newRow("a framework the choice does not offer") << unoffered << QString();
    }
    void theSaveCheckNamesWhatIsMissing() {
        QFETCH(DelayEotEvent, event);
        QFETCH(QString, message);
        // This covers the passing rows too: an empty list of missing fields must give an empty
        // message.
        QCOMPARE(missingSubmissionMessage(missingSubmissionFields(event)), message);
    }

    void theHandoverDatesFallBack_data() {
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<qint64>("agreed");
        QTest::addColumn<std::optional<QDate>>("revised");
        // The claimed days win over the agreed ones: 10 March plus 5 is 15 March, where the 3
        // agreed days would have given the 13th.
        QTest::newRow("claimed") << qint64(5) << qint64(3) << std::optional<QDate>(QDate(2025, 3, 15));
        QTest::newRow("one day claimed, nothing agreed")
            << qint64(1) << qint64(0) << std::optional<QDate>(QDate(2025, 3, 11));
        // With no days claimed the agreed ones count instead: 10 March plus 3 is 13 March. A zero
        // therefore means "not stated", not "no extension".
        QTest::newRow("agreed only") << qint64(0) << qint64(3) << std::optional<QDate>(QDate(2025, 3, 13));
        QTest::newRow("neither") << qint64(0) << qint64(0) << std::optional<QDate>();
    }
    void theHandoverDatesFallBack() {
        QFETCH(qint64, claimed);
        QFETCH(qint64, agreed);
        QFETCH(std::optional<QDate>, revised);
        DelayEotEvent event = completeSubmission();
        // If the unit were applied, a claim of 5 would mean 35 days and move the date to 14 April
        // instead of 15 March.
        event.timeUnit = QStringLiteral("Weeks"); // days all the same
        event.daysClaimed = claimed;
        event.daysAgreed = agreed;
        // The event has no dates of its own yet, so the contract date comes from the second
        // argument and the forecast from the third.
        const EotShownHandoverDates shown = eotShownHandoverDates(event, QDate(2025, 3, 10), QDate(2025, 4, 1));
        QCOMPARE(shown.contract, std::optional<QDate>(QDate(2025, 3, 10)));
        QCOMPARE(shown.forecast, std::optional<QDate>(QDate(2025, 4, 1)));
        QCOMPARE(shown.revised, revised);
        // The event's own dates come first.
        event.baselineHandoverDate = QDate(2025, 6, 1);
        // The own revised date beats the sum. For the row with 5 days claimed, counting from the
        // own contract date would give 6 June, yet 1 July must be shown.
        event.revisedHandoverDate = QDate(2025, 7, 1);
        // Without a forecast passed in there is none to show; the contract date is not used in its
        // place.
        const EotShownHandoverDates own = eotShownHandoverDates(event, QDate(2025, 3, 10), std::nullopt);
        QCOMPARE(own.contract, std::optional<QDate>(QDate(2025, 6, 1)));
        QCOMPARE(own.revised, std::optional<QDate>(QDate(2025, 7, 1)));
        QCOMPARE(own.forecast, std::optional<QDate>());
    }

    void derivedTextsHideStockWording_data() {
        QTest::addColumn<QString>("impact");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("shownImpact");
        QTest::addColumn<QString>("shownEvidence");
        // Compared character for character, so any change to the wording in the rules has to be
        // made here as well.
        const QString background = QStringLiteral(
            "It is relied upon as the background notice; current supporting records should be listed here, including "
            "site records, photos, correspondence, instructions, specialist records, certificates and programme "
            "records.");
        // The impact is stock wording and shows as nothing. From the evidence, only the reference,
        // issue date and recipient are kept, as a new first line; the rest, "Photos attached"
        // included, gives way to the background sentence.
        QTest::newRow("notice with its issue line")
            << "The EWN identified a delay to the roof"
            << "Source Early Warning Notice EWN EW-003 issued 04/03/2025 to Client CA. Photos attached" << QString()
            << "Early warning relied upon: EWN EW-003, issued 04/03/2025 to Client CA.\n" + background;
        // The impact is the user's own, so it is kept, with its line breaks and run of blanks
        // reduced to one blank. The reference is recognised in lower case and shown in capitals;
        // with no issue details, the line ends right after it.
        QTest::newRow("lower-case reference") << "Roof delayed\n\n  by rain"
                                              << "Supporting notice: ewn ew-12"
                                              << "Roof delayed by rain"
                                              << "Early warning relied upon: EWN EW-12.\n" + background;
        // The old phrase marks the text as stock, but there is no reference to quote, so the
        // background sentence stands alone and no "relied upon" line is made.
        QTest::newRow("legacy text without a reference")
            << ""
            << "Original matter notified: scaffold" << QString() << background;
        // Evidence without stock wording gets no background sentence added; only its line break is
        // turned into a blank.
        QTest::newRow("own words") << "Two weeks on the roof"
                                   << "Photos\nand emails"
                                   << "Two weeks on the roof"
                                   << "Photos and emails";
    }
    void derivedTextsHideStockWording() {
        QFETCH(QString, impact);
        QFETCH(QString, evidence);
        QFETCH(QString, shownImpact);
        QFETCH(QString, shownEvidence);
        DelayEotEvent event = completeSubmission();
        event.programmeImpact = impact;
        event.evidenceSummary = evidence;
        QCOMPARE(eotProgrammeImpactText(event), shownImpact);
        QCOMPARE(eotSupportingEvidenceText(event), shownEvidence);
    }

    // These two texts have no replacement wording: stock text shows as empty, while the user's own
    // is kept and put on one line.
    void theOtherDerivedTexts() {
        DelayEotEvent event = completeSubmission();
        event.actionRequired = QStringLiteral("Please confirm the client assessment of the time effect.");
        event.commercialNote = QStringLiteral("The Early Warning Notice preserves position on cost.");
        QCOMPARE(eotMitigationActionText(event), QString());
        QCOMPARE(eotCommercialPositionText(event), QString());
        event.actionRequired = QStringLiteral("Instruct\nthe re-sequence");
        event.commercialNote = QStringLiteral("Prolongation to follow");
        QCOMPARE(eotMitigationActionText(event), QStringLiteral("Instruct the re-sequence"));
        QCOMPARE(eotCommercialPositionText(event), QStringLiteral("Prolongation to follow"));
    }

    // Zero gives an empty text so that an untouched field starts blank instead of showing a 0 to
    // delete. Amounts always carry two decimals and no grouping.
    void numberFieldsStartFromTheirValues() {
        QCOMPARE(eotDayCountText(0), QString());
        QCOMPARE(eotDayCountText(12), QStringLiteral("12"));
        QCOMPARE(eotAmountText(0), QString());
        QCOMPARE(eotAmountText(1250.5), QStringLiteral("1250.50"));
    }

    // A project starting on Monday 3 March 2025.
    void theProjectWeekCountsCalendarDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        // From the start on, the week is the whole sevens passed plus one: 9 March is 6 days on, 6
        // / 7 + 1 = 1, and 10 March is 7 days on, giving 2.
        QTest::newRow("the start") << QDate(2025, 3, 3) << "Week 1";
        QTest::newRow("the first Sunday") << QDate(2025, 3, 9) << "Week 1";
        QTest::newRow("the next Monday") << QDate(2025, 3, 10) << "Week 2";
        // There is no week 0. Days before the start count in sevens away from it: 1 to 7 days
        // before are week -1, and 8 days before, 23 February, begins week -2.
        QTest::newRow("the day before") << QDate(2025, 3, 2) << "Week -1";
        QTest::newRow("seven days before") << QDate(2025, 2, 24) << "Week -1";
        QTest::newRow("eight days before") << QDate(2025, 2, 23) << "Week -2";
    }
    void theProjectWeekCountsCalendarDays() {
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QCOMPARE(delayProjectWeekLabel(QDate(2025, 3, 3), day), label);
        // Without a start date there is nothing to count from, whatever the day.
        QCOMPARE(delayProjectWeekLabel(std::nullopt, day), QStringLiteral("Not set"));
    }

    void aNoticeValueIsReadFromItsLabel_data() {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("value");
        // When a label is repeated the last one counts, and blanks after its value are dropped.
        QTest::newRow("twice: the last") << "Contract framework: JCT\nSubject: roof\nContract framework: NEC  \n"
                                         << "NEC";
        // An empty rest of line sends the search on past blank lines to the next text, which is
        // returned without its indent.
        QTest::newRow("on the next line") << "Contract framework:\n\n   Bespoke amendments\nSubject: x"
                                          << "Bespoke amendments";
        // Only the label is matched without regard to case; the value comes back as written.
        QTest::newRow("any letter case") << "CONTRACT FRAMEWORK: JCT 2016"
                                         << "JCT 2016";
        // The line after an empty label is itself a label and must not be taken as the value, or
        // the result would be "Contract framework: NEC".
        QTest::newRow("a label followed by the next") << "Contract framework:\nContract framework: NEC"
                                                      << "NEC";
        QTest::newRow("none") << "Subject: roof" << QString();
        QTest::newRow("blank") << "   " << QString();
    }
    void aNoticeValueIsReadFromItsLabel() {
        QFETCH(QString, details);
        QFETCH(QString, value);
        QCOMPARE(noticeMetadataLine(details, QStringLiteral("Contract framework:")), value);
    }

    void registerNamesAndDates() {
        Project project;
        project.projectName = QStringLiteral("Hall & Annex");
        // The name is put in lower case, and the blank, ampersand and blank between the words
        // become one hyphen, not three.
        QCOMPARE(projectEventRegisterFileName(project), QStringLiteral("hall-annex-project-event-register.pdf"));
        QCOMPARE(formalSubmissionRecordFileName(project, QStringLiteral("EOT 001")),
                 QStringLiteral("hall-annex-eot-001-formal-submission-record.pdf"));
        QCOMPARE(potentialEventRecordFileName(project, QStringLiteral("EW-3")),
                 QStringLiteral("hall-annex-ew-3-potential-event-record.pdf"));
        // Day, month and year, then hour and minute, each padded with zeros: 9:05 becomes 0905.
        // Two registers made within the same minute get the same reference.
        QCOMPARE(projectEventRegisterReference(QDateTime(QDate(2025, 3, 4), QTime(9, 5))),
                 QStringLiteral("PER-04032025-0905"));
        QCOMPARE(eventRegisterDate(QDate(2025, 3, 4)), QStringLiteral("04.03.2025"));
        QCOMPARE(eventRegisterDate(std::nullopt), QStringLiteral("Not set"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestEotSubmissionRules)
#include "test_eot_submission_rules.moc"
